#pragma once

// The process-wide colour roles that views read each time they paint or build. Only the
// application root writes them (through apply), after a palette change; everything else reads.

#include <QColor>

namespace tessarine_studio {

class TessarinePalette;

struct TessarineColors {
    static QColor inkBlack;
    static QColor surface1;
    static QColor surface2;
    static QColor surface3;
    static QColor editorBackground;
    static QColor midnight;
    static QColor interfaceBlue;
    static QColor interfaceSecondary;
    static QColor storm;
    static QColor deepSlate;
    static QColor mist;
    static QColor ink;
    static QColor softInk;
    static QColor info;

    // Copies the palette's 14 view-facing roles (deepInk, editorAlt and gunmetal have none).
    static void apply(const TessarinePalette& palette);
};

// Text and icons on the dark bars and banners, whatever the palette.
inline const QColor kLightInk{0xF7, 0xF7, 0xFC};

}  // namespace tessarine_studio
