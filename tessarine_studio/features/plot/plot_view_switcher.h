#pragma once

// The view switcher of the plot editor's toolbar: four tabs in a white rounded box. The current
// tab has a light accent fill with an accent icon and bold label; the fill fades in and out over
// 150 ms when the current tab changes. Tapping a tab, the current one included, reports it.

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QToolButton>

#include <functional>
#include <vector>

class QVariantAnimation;

namespace tessarine_studio {

class PlotViewTab final : public QToolButton {
public:
    static constexpr int kFadeMs = 150;

    PlotViewTab(const QString& icon, const QString& label, QColor accent, QWidget* parent = nullptr);

    // 0: not current … 1: current; in between while fading.
    double fillAmount() const { return amount_; }
    bool isFading() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A tap does not toggle: the switcher makes the tapped tab current.
    void nextCheckState() override {}

private:
    void fadeTo(double target);

    QColor accent_;
    QIcon mutedIcon_;
    QIcon accentIcon_;
    double amount_ = 0;
    QVariantAnimation* fade_ = nullptr;
};

class PlotViewSwitcher final : public QFrame {
public:
    PlotViewSwitcher(QColor accent, QWidget* parent = nullptr);

    // The tab's index in the order corkboard, outline, beat grid, canvas.
    std::function<void(int)> onChoose;
    void setCurrent(int index);
    PlotViewTab* tab(int index) const { return tabs_[std::size_t(index)]; }

private:
    std::vector<PlotViewTab*> tabs_;
};

}  // namespace tessarine_studio
