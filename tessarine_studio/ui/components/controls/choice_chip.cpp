#include "ui/components/controls/choice_chip.h"

#include "ui/components/material_icon.h"

namespace tessarine_studio {

ChoiceChip::ChoiceChip(const QString& label, QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("choiceChip"));
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto refresh = [this](bool on) {
        setIcon(on ? materialIcon(QStringLiteral("check"), 14, palette().color(QPalette::HighlightedText)) : QIcon());
    };
    connect(this, &QToolButton::toggled, this, refresh);
}

}  // namespace tessarine_studio
