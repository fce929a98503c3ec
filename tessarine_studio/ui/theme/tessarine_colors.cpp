/*
 * Stores the shared colours as writable statics that start from constants and are replaced
 * together by apply. Apply only assigns: it sends no event and repaints nothing, so colours
 * already copied elsewhere stay as they were.
 */
#include "ui/theme/tessarine_colors.h"

#include "core/preferences/tessarine_palette.h"

namespace tessarine_studio {

// The classic palette's values, so that views painted before the root runs look right.
QColor TessarineColors::inkBlack = QColor::fromRgba(0xFF0A0B12);
// The values read 0xAARRGGBB, so the leading FF makes each colour opaque; here red is 0x13, green
// 0x14 and blue 0x1F.
QColor TessarineColors::surface1 = QColor::fromRgba(0xFF13141F);
QColor TessarineColors::surface2 = QColor::fromRgba(0xFF1A1C29);
QColor TessarineColors::surface3 = QColor::fromRgba(0xFF262A3C);
QColor TessarineColors::editorBackground = QColor::fromRgba(0xFF10111B);
QColor TessarineColors::midnight = QColor::fromRgba(0xFF141838);
QColor TessarineColors::interfaceBlue = QColor::fromRgba(0xFF0E1022);
QColor TessarineColors::interfaceSecondary = QColor::fromRgba(0xFF181B34);
QColor TessarineColors::storm = QColor::fromRgba(0xFF26294D);
QColor TessarineColors::deepSlate = QColor::fromRgba(0xFF30344B);
QColor TessarineColors::mist = QColor::fromRgba(0xFF9CA0C0);
QColor TessarineColors::ink = QColor::fromRgba(0xFF262A3C);
QColor TessarineColors::softInk = QColor::fromRgba(0xFF666B88);
QColor TessarineColors::info = QColor::fromRgba(0xFF3B82F6);

// A role added to the struct needs a line here too, or it keeps its starting value through every
// palette change.
void TessarineColors::apply(const TessarinePalette& p) {
    inkBlack = p.inkBlack();
    surface1 = p.surface1();
    surface2 = p.surface2();
    surface3 = p.surface3();
    editorBackground = p.editorBackground();
    midnight = p.midnight();
    interfaceBlue = p.interfaceBlue();
    interfaceSecondary = p.interfaceSecondary();
    storm = p.storm();
    deepSlate = p.deepSlate();
    mist = p.mist();
    ink = p.ink();
    softInk = p.softInk();
    info = p.info();
}

}  // namespace tessarine_studio
