#pragma once

// The studio's one (light) theme, built around the author's accent colour. It reads the ink
// roles of TessarineColors when it is built, so the root builds it again after a palette change.
// From it come the application's QPalette and style sheet; views that paint themselves read the
// same values. Pure GUI-value code: no widgets.

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPalette>
#include <QString>

namespace tessarine_studio {

// The family of display texts (large titles, dialog titles); bundled under assets/fonts.
inline const QString& displayFontFamily() {
    static const QString family = QStringLiteral("Manrope");
    return family;
}

struct TextStyle {
    QString family;              // empty: the application's default family
    double size = 14;            // logical pixels, before the UI scale
    int weight = QFont::Normal;  // 100..900
    double letterSpacing = 0;    // logical pixels
    double lineHeight = 0;       // multiple of the size; 0 = the font's own
    QColor color;

    // The font at the given scale (the global UI scale factor when not given).
    QFont font(double scale) const;
    QFont font() const;
    // The scaled size in whole pixels, as fonts take it.
    int pixelSize(double scale) const;
};

struct ColorSchemeRoles {
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    QColor error;
    QColor onError;
    QColor surface;
    QColor onSurface;
    QColor background;
    QColor onBackground;
};

struct ButtonStyle {
    double cornerRadius = 8;
    QColor foreground;   // invalid: the button kind's default
    QColor borderColor;  // invalid: no border
    double borderWidth = 0;
};

struct DialogStyle {
    QColor background;
    double elevation = 0;
    double cornerRadius = 16;
    QColor borderColor;
    double borderWidth = 1;
    TextStyle titleStyle;
    TextStyle contentStyle;
    QMargins actionsPadding;
};

struct InputDecorationStyle {
    bool filled = true;
    QColor fillColor;
    QMargins contentPadding;  // left, top, right, bottom
    QColor labelColor;
    QColor hintColor;
    bool floatingLabelAuto = true;
    bool labelAlignedToStart = true;
    bool isDense = false;
    bool isCollapsed = false;
    bool alignLabelWithHint = false;
    double borderRadius = 8;
    QColor borderColor;  // default and enabled
    double borderWidth = 1;
    QColor focusedBorderColor;
    double focusedBorderWidth = 1.5;
};

struct TessarineTheme {
    ColorSchemeRoles colorScheme;
    QColor scaffoldBackground;
    QColor cursorColor;
    QColor selectionHandleColor;
    QColor selectionColor;

    TextStyle displayLarge;
    TextStyle titleLarge;
    TextStyle titleMedium;
    TextStyle bodyLarge;
    TextStyle bodyMedium;
    TextStyle labelMedium;

    ButtonStyle filledButton;
    ButtonStyle elevatedButton;
    ButtonStyle textButton;
    ButtonStyle outlinedButton;
    DialogStyle dialog;
    InputDecorationStyle inputDecoration;
    QColor chipBorderColor;

    static TessarineTheme lightEditorial(const QColor& accent);

    // The application palette: window, base, text, button and highlight roles from the theme.
    QPalette toPalette() const;
    // The style sheet for text fields and button kinds, sizes multiplied by the scale. Mind
    // that any application-wide style sheet makes Qt re-polish widgets without the fonts their
    // containers set; prefer the palette and applicationFont, and set fonts on the widgets
    // themselves where a style sheet is in force.
    QString styleSheet(double scale) const;
    // The default text font of the application at the scale.
    QFont applicationFont(double scale) const;
};

// The theme that views read when they build (Theme.of). The application root sets it on every
// rebuild; until then it is the light theme with the default accent 0xFF6366F1.
const TessarineTheme& currentTheme();
void setCurrentTheme(TessarineTheme theme);

// A colour with its alpha replaced by opacity (0..1), the way the theme tints ink.
QColor withOpacity(const QColor& color, double opacity);

}  // namespace tessarine_studio
