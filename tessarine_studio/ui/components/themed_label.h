#pragma once

// The one label factory (ui): a QLabel with its font size, weight, family and colour set.

#include <QColor>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace tessarine_studio {

struct LabelStyle {
    int pixelSize = 14;
    bool bold = false;
    bool italic = false;
    QString family;               // empty: the label's own font
    std::optional<QColor> color;  // none: the palette's text colour
};

QLabel* themedLabel(const QString& text, const LabelStyle& style, QWidget* parent);

}  // namespace tessarine_studio
