/*
 * Builds a QLabel and sets a style's font and optional colour on it through its own font and
 * palette.
 */
#include "ui/components/themed_label.h"

#include <QLabel>

namespace tessarine_studio {

QLabel* themedLabel(const QString& text, const LabelStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = style.family.isEmpty() ? label->font() : QFont(style.family);
    f.setPixelSize(style.pixelSize);
    f.setBold(style.bold);
    f.setItalic(style.italic);
    label->setFont(f);
    // With no colour, the label goes on using its inherited palette.
    if (style.color) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, *style.color);
        label->setPalette(pal);
    }
    return label;
}

}  // namespace tessarine_studio
