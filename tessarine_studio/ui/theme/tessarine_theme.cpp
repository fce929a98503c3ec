/*
 * Builds the light theme from an accent colour and the current ink colours, turns text styles into
 * scaled fonts, and holds the one theme in use. A theme is a plain value with its colours copied
 * in, so a later change to TessarineColors reaches it only when a new theme is built and passed to
 * setCurrentTheme.
 */
#include "ui/theme/tessarine_theme.h"

#include "ui/theme/tessarine_colors.h"
#include "core/preferences/ui_scale.h"

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

// Replaces the colour's own alpha rather than multiplying it. Opacity is clamped to 0..1 first;
// 0.12 gives 30.6, which rounds to an alpha of 31.
QColor withOpacity(const QColor& color, double opacity) {
    QColor c = color;
    c.setAlpha(static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255.0)));
    return c;
}

// Rounds to whole pixels: size 15 at scale 1.25 is 18.75, so 19. The floor of 1 matters because
// QFont rejects a pixel size of zero or less.
int TextStyle::pixelSize(double scale) const { return std::max(1, static_cast<int>(std::lround(size * scale))); }

QFont TextStyle::font(double scale) const {
    QFont f;
    // An empty family leaves the application's default font family in place.
    if (!family.isEmpty()) f.setFamilies({family});
    f.setPixelSize(pixelSize(scale));
    f.setWeight(static_cast<QFont::Weight>(weight));
    // Spacing is in pixels, so it has to grow with the text: -1.2 at scale 1.5 becomes -1.8.
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing * scale);
    return f;
}

QFont TextStyle::font() const { return font(globalUiScaleFactor()); }

TessarineTheme TessarineTheme::lightEditorial(const QColor& accent) {
    const QColor ink = TessarineColors::ink;
    const QColor softInk = TessarineColors::softInk;
    const QColor white = QColor::fromRgba(0xFFFFFFFF);
    const QColor black = QColor::fromRgba(0xFF000000);
    const QColor page = QColor::fromRgba(0xFFEDEEF8);
    const QColor field = QColor::fromRgba(0xFFF7F7FC);
    const QColor parchmentLine = QColor::fromRgba(0xFFE4D9C8);

    TessarineTheme t;
    // Filled by position, so the order must match the member order of the scheme; swapping two
    // colours would still compile.
    t.colorScheme = {
        accent, white, QColor::fromRgba(0xFF6F8A7A), black, QColor::fromRgba(0xFF9D4E45), white, field, ink,
        white,  black};
    t.scaffoldBackground = page;
    t.cursorColor = accent;
    t.selectionHandleColor = accent;
    t.selectionColor = withOpacity(black, 0.30);

    t.displayLarge = {displayFontFamily(), 46, 500, -1.2, 1.05, ink};
    t.titleLarge = {QString(), 20, 700, 0, 0, ink};
    t.titleMedium = {QString(), 15, 700, 0, 0, ink};
    t.bodyLarge = {QString(), 18, QFont::Normal, 0, 1.72, ink};
    t.bodyMedium = {QString(), 14, QFont::Normal, 0, 1.5, softInk};
    t.labelMedium = {QString(), 11, 800, 1.0, 0, accent};

    t.filledButton = {8, QColor(), QColor(), 0};
    t.elevatedButton = {8, QColor(), QColor(), 0};
    t.textButton = {8, softInk, QColor(), 0};
    t.outlinedButton = {8, QColor(), parchmentLine, 1};

    t.dialog.background = page;
    t.dialog.elevation = 0;
    t.dialog.cornerRadius = 16;
    t.dialog.borderColor = withOpacity(ink, 0.10);
    t.dialog.borderWidth = 1;
    t.dialog.titleStyle = {displayFontFamily(), 22, 700, 0, 0, ink};
    t.dialog.contentStyle = {QString(), 14, QFont::Normal, 0, 1.5, softInk};
    t.dialog.actionsPadding = QMargins(24, 0, 24, 20);

    auto& in = t.inputDecoration;
    in.filled = true;
    in.fillColor = field;
    in.contentPadding = QMargins(16, 14, 16, 14);
    in.labelColor = softInk;
    in.hintColor = withOpacity(softInk, 0.65);
    in.borderRadius = 8;
    in.borderColor = withOpacity(ink, 0.12);
    in.borderWidth = 1;
    in.focusedBorderColor = accent;
    in.focusedBorderWidth = 1.5;

    t.chipBorderColor = parchmentLine;
    return t;
}

namespace {
// Built on first use rather than at program start, so the TessarineColors statics of another
// source file are not read before they are initialised. The starting accent lasts until
// setCurrentTheme replaces it.
TessarineTheme& themeSlot() {
    static TessarineTheme theme = TessarineTheme::lightEditorial(QColor::fromRgba(0xFF6366F1));
    return theme;
}
}  // namespace

const TessarineTheme& currentTheme() { return themeSlot(); }
// Assigns into the same object, so references obtained from currentTheme stay valid and show the
// new values, while copies keep the old ones.
void setCurrentTheme(TessarineTheme theme) { themeSlot() = std::move(theme); }

}  // namespace tessarine_studio
