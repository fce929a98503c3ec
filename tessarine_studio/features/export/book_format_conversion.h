#pragma once

// A book layout as a new saved book format: the reverse of BookFormatSettings::fromBookFormat.

#include "format/book_format_settings.h"

#include "protocol/definitions/book_format.h"

#include <optional>
#include <string>

namespace tessarine_studio {

// A new record (fresh id) of the author, not public, used nowhere yet, created and updated now.
tessarine_client::BookFormat bookFormatFromSpec(const tessarine_export::BookFormatSettings& format,
                                                const tessarine_client::UuidValue& authorId, const std::string& name,
                                                const std::optional<std::string>& genrePreset = std::nullopt);

}  // namespace tessarine_studio
