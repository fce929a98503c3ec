/*
 * Draws a refresh icon that turns while a full reload runs. A click launches the refresh()
 * coroutine, which starts an endless animation, invalidates the user data and waits for it to
 * return. The animation feeds turns_, from which paintEvent() takes its angle, and finishTurn()
 * brings the icon back to rest.
 */
#include "shell/top_bar/refresh_button.h"

#include "core/providers/user_data_refresh.h"
#include "ui/components/shell_icons.h"
#include "core/state/guarded.h"
#include "core/preferences/ui_scale.h"

#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

#include <cmath>

namespace tessarine_studio {

namespace {
constexpr int kTurnMs = 700;
int scaled(double v) { return static_cast<int>(std::lround(v * globalUiScaleFactor())); }
}  // namespace

RefreshButton::RefreshButton(ProviderContainer& container, QWidget* parent)
    : QAbstractButton(parent), container_(container) {
    setToolTip(QStringLiteral("Reload all data"));
    setAccessibleName(QStringLiteral("Reload all data"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    spin_ = new QVariantAnimation(this);
    QObject::connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        turns_ = v.toDouble();
        update();
    });
    QObject::connect(this, &QAbstractButton::clicked, this,
                     [this] { launch(QStringLiteral("RefreshButton"), refresh()); });
}

QSize RefreshButton::sizeHint() const { return QSize(scaled(28), scaled(28)); }

QCoro::Task<void> RefreshButton::refresh() {
    if (refreshing_) co_return;
    // The button may be destroyed while the coroutine is suspended, so after the wait it is
    // reached only through this guarded pointer.
    QPointer<RefreshButton> self(this);
    refreshing_ = true;
    setCursor(Qt::ArrowCursor);
    spin_->stop();
    spin_->setStartValue(0.0);
    spin_->setEndValue(1.0);
    spin_->setDuration(kTurnMs);
    // A loop count of -1 repeats the turn until stop(), as the length of the reload is unknown.
    spin_->setLoopCount(-1);
    spin_->start();
    update();

    ProviderContainer& container = container_;
    try {
        invalidateAllUserData(container);
        // The inner try swallows a failed wait, so the spin ends normally. An exception from the
        // invalidation reaches the outer handler, which ends the spin and passes the error on to
        // launch().
        try {
            co_await awaitUserDataReload(container);
        } catch (...) {
            // A failed reload shows in the screens that read it.
        }
    } catch (...) {
        if (self) self->finishTurn();
        throw;
    }
    if (self) self->finishTurn();
}

void RefreshButton::finishTurn() {
    // Complete the turn in progress at the usual speed, then rest.
    const double v = turns_ - std::floor(turns_);
    spin_->stop();
    // Cleared before the closing turn has played, so a new click is accepted while the icon is
    // still finishing.
    refreshing_ = false;
    setCursor(Qt::PointingHandCursor);
    // The rest of the turn keeps the same speed: stopped at 0.25, it has 0.75 * 700 = 525 ms to
    // go.
    const int remaining = static_cast<int>(std::lround((1.0 - v) * kTurnMs));
    if (v > 0 && remaining > 0) {
        spin_->setLoopCount(1);
        spin_->setStartValue(v);
        spin_->setEndValue(1.0);
        spin_->setDuration(remaining);
        // The connection serves one closing turn; a lasting one would add another handler after
        // every reload.
        QObject::connect(
            spin_, &QAbstractAnimation::finished, this,
            [this] {
                turns_ = 0;
                update();
            },
            Qt::SingleShotConnection);
        spin_->start();
    } else {
        turns_ = 0;
    }
    update();
}

void RefreshButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(refreshing_ ? 1.0 : 0.7);
    const double side = scaled(19);
    // The origin moves to the centre first, so the rotation turns the icon about its own middle.
    p.translate(rect().center());
    p.rotate(turns_ * 360.0);
    paintShellIcon(p, ShellIcon::refresh, QRectF(-side / 2, -side / 2, side, side), QColor(0xFFF7F7FC));
}

}  // namespace tessarine_studio
