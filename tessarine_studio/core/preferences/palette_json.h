#pragma once

// The JSON form of a palette, used for the locally cached custom palette: "id", "name" and the
// 17 roles in role order, each an unsigned 32-bit ARGB integer.

#include "core/preferences/tessarine_palette.h"

#include "protocol/json.h"

#include <stdexcept>

namespace tessarine_studio {

class PaletteFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

tessarine_client::Json paletteToJson(const TessarinePalette& palette);
// Raises PaletteFormatError for a missing key or a value of the wrong type or range.
TessarinePalette paletteFromJson(const tessarine_client::Json& json);

}  // namespace tessarine_studio
