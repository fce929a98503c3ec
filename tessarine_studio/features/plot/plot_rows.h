#pragma once

// The choice rows of the plot dialogs: the selectable row of the copy dialog (label, second line,
// check mark when chosen) and the option row of the act-label picker (muted for "None").

#include <QAbstractButton>
#include <QColor>

namespace tessarine_studio {

class ChoiceRow : public QAbstractButton {
public:
    enum class Look { selectableRow, labelOption };

    ChoiceRow(Look look, QString label, QString subtitle = {}, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setMuted(bool muted);
    void setAccent(const QColor& accent);
    QString subtitle() const { return subtitle_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    QString subtitle_;
    bool selected_ = false;
    bool muted_ = false;
    QColor accent_;
};

}  // namespace tessarine_studio
