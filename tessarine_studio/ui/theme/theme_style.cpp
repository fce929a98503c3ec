// The Qt-side forms of the theme: the application palette and style sheet.

#include "ui/theme/tessarine_theme.h"

#include <cmath>

namespace tessarine_studio {

namespace {

// Writes the alpha as 0..255, a form Qt style sheets accept: 0x1F262A3C becomes rgba(38,42,60,31).
QString css(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Rounds to the nearest whole pixel: 14 at scale 1.15 is 16.1 and gives 16. Small values can reach
// 0, so callers that need at least one pixel apply their own minimum.
int px(double value, double scale) { return static_cast<int>(std::lround(value * scale)); }

}  // namespace

// setColor without a colour group sets the active, inactive and disabled groups alike, so disabled
// widgets get the same colours from here.
QPalette TessarineTheme::toPalette() const {
    QPalette p;
    const QColor ink = colorScheme.onSurface;
    p.setColor(QPalette::Window, scaffoldBackground);
    p.setColor(QPalette::WindowText, ink);
    p.setColor(QPalette::Base, inputDecoration.fillColor);
    p.setColor(QPalette::AlternateBase, colorScheme.surface);
    p.setColor(QPalette::Text, ink);
    p.setColor(QPalette::PlaceholderText, inputDecoration.hintColor);
    p.setColor(QPalette::Button, colorScheme.surface);
    p.setColor(QPalette::ButtonText, ink);
    p.setColor(QPalette::BrightText, colorScheme.onPrimary);
    p.setColor(QPalette::Highlight, selectionColor);
    // The selection colour is translucent, so selected text keeps the ordinary ink.
    p.setColor(QPalette::HighlightedText, ink);
    p.setColor(QPalette::Link, colorScheme.primary);
    p.setColor(QPalette::ToolTipBase, colorScheme.surface);
    p.setColor(QPalette::ToolTipText, ink);
    return p;
}

QFont TessarineTheme::applicationFont(double scale) const {
    QFont f;
    // QFont refuses a pixel size of 0 or less, hence the minimum of 1.
    f.setPixelSize(std::max(1, px(14, scale)));
    return f;
}

QString TessarineTheme::styleSheet(double scale) const {
    const auto& in = inputDecoration;
    // Qt's style sheets take whole-pixel borders: the focused 1.5-px border is drawn 2 px wide
    // and the padding gives back the extra pixel so the text does not move.
    const int border = std::max(1, px(in.borderWidth, scale));
    // At scale 1.15 the focused border is 1.725, rounded up to 2, and the plain one is 1, so shift
    // is 1 and a side padding of 18 becomes 17. Taking at least the plain border keeps shift from
    // going negative.
    const int focusBorder = std::max(border, static_cast<int>(std::ceil(in.focusedBorderWidth * scale)));
    const int shift = focusBorder - border;
    const QMargins pad = in.contentPadding;
    const QString fields = QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QComboBox");
    QString s;
    // The arg call with several strings fills %1 to %3 in one pass; each later call fills the
    // lowest marker left, so the calls must stay in marker order. The padding order is top, right,
    // bottom, left.
    s += QStringLiteral(
             "%1 { background: %2; color: %3; border: %4px solid %5; border-radius: %6px;"
             " padding: %7px %8px %9px %10px; selection-background-color: %11; }\n")
             .arg(fields, css(in.fillColor), css(colorScheme.onSurface))
             .arg(border)
             .arg(css(in.borderColor))
             .arg(px(in.borderRadius, scale))
             .arg(px(pad.top(), scale))
             .arg(px(pad.right(), scale))
             .arg(px(pad.bottom(), scale))
             .arg(px(pad.left(), scale))
             .arg(css(selectionColor));
    // Each selector needs its own :focus, because a suffix after the whole list would bind to the
    // last name only.
    QString focused;
    for (const QString& f : fields.split(QStringLiteral(", ")))
        focused += (focused.isEmpty() ? QString() : QStringLiteral(", ")) + f + QStringLiteral(":focus");
    // Border plus padding adds up to the same total as in the plain rule, so gaining focus does
    // not move the text.
    s += QStringLiteral("%1 { border: %2px solid %3; padding: %4px %5px %6px %7px; }\n")
             .arg(focused)
             .arg(focusBorder)
             .arg(css(in.focusedBorderColor))
             .arg(px(pad.top(), scale) - shift)
             .arg(px(pad.right(), scale) - shift)
             .arg(px(pad.bottom(), scale) - shift)
             .arg(px(pad.left(), scale) - shift);
    // Button kinds for widgets that ask for one through the "buttonKind" property.
    const int radius = px(filledButton.cornerRadius, scale);
    // Both kinds take their radius from filledButton and their colours from the scheme.
    s += QStringLiteral(
             "QPushButton[buttonKind=\"filled\"], QPushButton[buttonKind=\"elevated\"] {"
             " background: %1; color: %2; border: none; border-radius: %3px; }\n")
             .arg(css(colorScheme.primary), css(colorScheme.onPrimary))
             .arg(radius);
    s += QStringLiteral(
             "QPushButton[buttonKind=\"text\"] { background: transparent; color: %1;"
             " border: none; border-radius: %2px; }\n")
             .arg(css(textButton.foreground))
             .arg(px(textButton.cornerRadius, scale));
    // The minimum keeps the outline visible when a small scale would round its width to 0.
    s += QStringLiteral(
             "QPushButton[buttonKind=\"outlined\"] { background: transparent; color: %1;"
             " border: %2px solid %3; border-radius: %4px; }\n")
             .arg(css(colorScheme.primary))
             .arg(std::max(1, px(outlinedButton.borderWidth, scale)))
             .arg(css(outlinedButton.borderColor))
             .arg(px(outlinedButton.cornerRadius, scale));
    s += QStringLiteral("QToolTip { background: %1; color: %2; border: 1px solid %3; }\n")
             .arg(css(colorScheme.surface), css(colorScheme.onSurface), css(in.borderColor));
    return s;
}

}  // namespace tessarine_studio
