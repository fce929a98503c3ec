#pragma once

// An on/off switch: a rounded track with a round thumb. Its colours come from the widget's
// palette (Highlight: the accent; HighlightedText: the thumb when on), so a page re-themes every
// switch on it by its palette alone.

#include <QAbstractButton>

namespace tessarine_studio {

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tessarine_studio
