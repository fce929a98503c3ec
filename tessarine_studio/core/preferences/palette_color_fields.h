#pragma once

// The editable colour roles that the custom colour-scheme editor lists, grouped by purpose.

#include "core/preferences/tessarine_palette.h"

#include <QString>

#include <vector>

namespace tessarine_studio {

struct PaletteColorField {
    QString label;
    QString group;
    PaletteRole role;

    QColor read(const TessarinePalette& palette) const { return palette.color(role); }
    // A new palette that differs from the given one only in this role.
    TessarinePalette write(const TessarinePalette& palette, const QColor& color) const {
        return palette.withColor(role, color);
    }
};

// The 17 fields in the editor's order; groups appear as "Backgrounds", "Surfaces",
// "Structure", "Text", "Accent".
const std::vector<PaletteColorField>& paletteColorFields();

}  // namespace tessarine_studio
