#pragma once

// A selectable chip: a rounded, checkable label with a check mark while selected. Styled by
// object name ("choiceChip"), so a page can re-theme it.

#include <QToolButton>

namespace tessarine_studio {

class ChoiceChip : public QToolButton {
    Q_OBJECT
public:
    explicit ChoiceChip(const QString& label, QWidget* parent = nullptr);
};

}  // namespace tessarine_studio
