#pragma once

// A small turning circle that says "busy" in place of a control or of a button's label, in the
// accent colour of the nearest ancestor that sets the property "accentColor" (as the switches),
// else the palette's Highlight. It turns only while it can be seen.

#include <QWidget>

class QAbstractButton;
class QTimer;

namespace tessarine_studio {

class ProgressCircle : public QWidget {
    Q_OBJECT
public:
    explicit ProgressCircle(int diameter = 18, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    int diameter() const { return diameter_; }
    // True while the circle turns (shown on screen).
    bool isTurning() const;
    // Drawn in the on-accent colour ("onAccentColor", else white): for a circle on an accent fill.
    void setOnAccent(bool onAccent);
    QColor colour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int diameter_;
    int angle_ = 0;
    bool onAccent_ = false;
    QTimer* timer_;
};

// While `busy`, the button shows a progress circle instead of its label (and keeps its width);
// afterwards the label comes back. On a filled button (property "variant" "filled") the circle
// takes the on-accent colour. The button's enabled state is the caller's.
void showProgressInsteadOfLabel(QAbstractButton* button, bool busy);
// While `busy`, the button shows a progress circle where its icon was, its label staying in
// place; afterwards the icon comes back. The button's enabled state is the caller's.
void showProgressInsteadOfIcon(QAbstractButton* button, bool busy);
// The circle a button shows while busy; null when it is not busy.
ProgressCircle* buttonProgressCircle(const QAbstractButton* button);

}  // namespace tessarine_studio
