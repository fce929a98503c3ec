/*
 * Draws the tabs and keeps at most one of them checked. A click goes to the switcher, which sets
 * the checked state of every tab and then calls onChoose; a tab whose state changed receives
 * toggled and fades its amount_ towards 0 or 1. Painting reads that amount for fill, icon and text
 * colour, while the bold font follows the checked state directly.
 */
#include "features/plot/plot_view_switcher.h"

#include "features/plot/plot_view_common.h"

#include "core/state/guarded.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace tessarine_studio {

namespace {

// sizeHint and paintEvent both build on these, so the reserved size matches what is drawn.
constexpr int kIconSize = 16;
constexpr int kGap = 6;
constexpr int kPadX = 12;
constexpr int kPadY = 6;

// Linear per channel: t = 0 gives from and t = 1 gives to. Alpha is not carried over; the result
// is opaque.
QColor mixed(const QColor& from, const QColor& to, double t) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

}  // namespace

PlotViewTab::PlotViewTab(const QString& icon, const QString& label, QColor accent, QWidget* parent)
    : QToolButton(parent),
      accent_(accent),
      mutedIcon_(materialIcon(icon, kIconSize, TessarineColors::softInk)),
      accentIcon_(materialIcon(icon, kIconSize, accent)) {
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(kFadeMs);
    fade_->setEasingCurve(QEasingCurve::OutCubic);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        amount_ = v.toDouble();
        update();
    });
    // toggled fires only on a real change, so checking the current tab again starts no fade.
    connect(this, &QToolButton::toggled, this, [this](bool on) { fadeTo(on ? 1.0 : 0.0); });
}

bool PlotViewTab::isFading() const { return fade_->state() == QAbstractAnimation::Running; }

void PlotViewTab::fadeTo(double target) {
    fade_->stop();
    if (!isVisible()) {
        // Nothing to watch: the tab takes its state at once.
        amount_ = target;
        update();
        return;
    }
    // Starts from the amount shown now, so a fade reversed at 0.4 runs back from 0.4 without a
    // jump, again over the full duration.
    fade_->setStartValue(amount_);
    fade_->setEndValue(target);
    fade_->start();
}

// Measured in bold even when the tab is not current, so the tabs do not shift when the current one
// changes. The width is 24 + 16 + 6 = 46 plus the text.
QSize PlotViewTab::sizeHint() const {
    QFont bold = font();
    bold.setBold(true);
    const int textWidth = QFontMetrics(bold).horizontalAdvance(text());
    return {kPadX * 2 + kIconSize + kGap + textWidth, std::max(kIconSize, QFontMetrics(bold).height()) + kPadY * 2};
}

void PlotViewTab::paintEvent(QPaintEvent*) {
    runGuarded(QStringLiteral("PlotViewTab"), [&] {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (amount_ > 0) {
            QColor fill = accent_;
            fill.setAlphaF(0.12 * amount_);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 8, 8);
            p.fillPath(path, fill);
        }
        const QRect iconBox(kPadX, (height() - kIconSize) / 2, kIconSize, kIconSize);
        // The two icons cross-fade with opacities that add up to 1; at either end only one is
        // painted.
        if (amount_ < 1) {
            p.setOpacity(1 - amount_);
            mutedIcon_.paint(&p, iconBox);
        }
        if (amount_ > 0) {
            p.setOpacity(amount_);
            accentIcon_.paint(&p, iconBox);
        }
        // Without this reset the label would inherit the accent icon's opacity during a fade.
        p.setOpacity(1);
        QFont f = font();
        f.setBold(isChecked());
        p.setFont(f);
        p.setPen(mixed(TessarineColors::softInk, accent_, amount_));
        // QRect::right() is left + width - 1, here 27, hence the + 1: the text starts at 34.
        p.drawText(QRect(iconBox.right() + 1 + kGap, 0, width() - iconBox.right() - kGap, height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text());
    });
}

PlotViewSwitcher::PlotViewSwitcher(QColor accent, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("viewSwitcher"));
    // The id selector limits the box style to this frame; it must match the object name, and the
    // tabs inside do not pick it up.
    setStyleSheet(
        QStringLiteral("#viewSwitcher { background:white; border:1px solid rgba(0,0,0,0.12); border-radius:10px; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(2);
    const std::pair<const char*, const char*> tabs[] = {{"grid_view", "Corkboard"},
                                                        {"format_list_bulleted", "Outline"},
                                                        {"dashboard", "Beat Grid"},
                                                        {"account_tree", "Canvas"}};
    for (const auto& [icon, label] : tabs) {
        auto* tab = new PlotViewTab(QString::fromLatin1(icon), QString::fromLatin1(label), accent, this);
        // Read before the push below, so it is the tab's own position; the order of the table
        // above therefore defines the numbers passed to onChoose.
        const int index = int(tabs_.size());
        connect(tab, &QToolButton::clicked, this, [this, index] {
            // The click itself toggles nothing, so the tab is made current here, before the
            // callback runs and can see the new state.
            setCurrent(index);
            if (onChoose) runGuarded(QStringLiteral("PlotViewSwitcher"), [&] { onChoose(index); });
        });
        row->addWidget(tab);
        tabs_.push_back(tab);
    }
}

// Does not call onChoose, so code may set the tab without reporting a choice. An index outside the
// tabs, such as -1, leaves none checked.
void PlotViewSwitcher::setCurrent(int index) {
    for (std::size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->setChecked(int(i) == index);
}

}  // namespace tessarine_studio
