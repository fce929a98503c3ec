#pragma once

// An on/off switch: a rounded track with a round thumb, in the accent colour of the nearest
// ancestor that sets the properties "accentColor" and "onAccentColor" (a page re-themes every
// switch on it so), else in the palette's Highlight and HighlightedText.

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
