#pragma once

// Conversions between a palette and the server's custom colour-scheme record.

#include "core/preferences/tessarine_palette.h"

#include "protocol/definitions/custom_colour_schemes.h"

#include <optional>

namespace tessarine_studio {

// The palette of a scheme: id = the scheme's UUID text, name = its name, roles from its fields.
TessarinePalette paletteFromCustom(const tessarine_client::CustomColorScheme& scheme);

// A scheme record with the palette's roles. Without an id the record gets a new random UUID.
// The palette's own id and name are not used; author, usage count and times stay unset.
tessarine_client::CustomColorScheme customFromPalette(const TessarinePalette& palette,
                                                      const tessarine_client::UuidValue& authorId,
                                                      const std::optional<tessarine_client::UuidValue>& id,
                                                      bool isPublic, const QString& name);

}  // namespace tessarine_studio
