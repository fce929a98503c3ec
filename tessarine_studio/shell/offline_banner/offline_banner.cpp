/*
 * Draws a coloured strip with an icon, a line of text and a Retry button, and hides it when there
 * is nothing to say. A binding runs render(), which gathers the online flag, the queue,
 * backOnline_ and the network state and lets offlineBannerContent() turn them into kind, text and
 * colour. Queue changes pass through onQueue(), which reloads after a finished replay or opens the
 * conflict dialog. Connectivity changes pass through onConnectivity(), which sets backOnline_,
 * runs its timer and asks for a new render.
 */
#include "shell/offline_banner/offline_banner.h"

#include "ui/components/dialogs/tessarine_dialog.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/user_data_refresh.h"
#include "core/providers/write_queue_provider.h"
#include "ui/components/shell_icons.h"
#include "core/state/guarded.h"
#include "core/state/widget_binding.h"

#include "protocol/client.h"
#include "protocol/definitions/project_record.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace tessarine_studio {

namespace {

class BannerIcon : public QWidget {
public:
    explicit BannerIcon(QWidget* parent) : QWidget(parent) {
        setFixedSize(14, 14);
        spin_ = new QTimer(this);
        spin_->setInterval(60);
        QObject::connect(spin_, &QTimer::timeout, this, [this] {
            // 30 degrees every 60 ms makes 12 steps a turn, so one turn takes about 720 ms; the
            // modulo brings 330 + 30 back to 0.
            phase_ = (phase_ + 30) % 360;
            update();
        });
    }
    void setKind(OfflineBannerKind kind) {
        kind_ = kind;
        if (kind == OfflineBannerKind::syncing && isVisible()) spin_->start();
        else spin_->stop();
        update();
    }

protected:
    // A kind set while hidden does not start the timer, so it is applied again when the widget
    // appears; with hideEvent() the timer runs only on screen.
    void showEvent(QShowEvent*) override { setKind(kind_); }
    void hideEvent(QHideEvent*) override { spin_->stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        switch (kind_) {
            case OfflineBannerKind::offline:
                paintShellIcon(p, ShellIcon::wifiOff, QRectF(rect()), Qt::white);
                break;
            case OfflineBannerKind::backOnline:
                paintShellIcon(p, ShellIcon::wifi, QRectF(rect()), Qt::white);
                break;
            case OfflineBannerKind::failed:
                paintShellIcon(p, ShellIcon::syncProblem, QRectF(rect()), Qt::white);
                break;
            case OfflineBannerKind::syncing:
                p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
                // Qt counts arc angles in sixteenths of a degree, anticlockwise when positive. The
                // negative start turns the arc clockwise: phase 30 starts at -480, and the span of
                // 4320 is three quarters of a circle.
                p.drawArc(QRectF(1, 1, 12, 12), -phase_ * 16, 270 * 16);
                break;
            case OfflineBannerKind::hidden:
                break;
        }
    }

private:
    OfflineBannerKind kind_ = OfflineBannerKind::hidden;
    QTimer* spin_;
    int phase_ = 0;
};

}  // namespace

OfflineBanner::OfflineBanner(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 8, 4);
    row->setSpacing(8);
    icon_ = new BannerIcon(this);
    row->addWidget(icon_);
    text_ = new QLabel(this);
    QFont f = text_->font();
    f.setPixelSize(12);
    text_->setFont(f);
    text_->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(text_, 1);
    retry_ = new QPushButton(QStringLiteral("Retry"), this);
    retry_->setFlat(true);
    retry_->setCursor(Qt::PointingHandCursor);
    retry_->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; padding: 2px 10px; }"));
    QObject::connect(retry_, &QPushButton::clicked, this, [this] {
        runGuarded(QStringLiteral("OfflineBanner"),
                   [&] { container_.read(writeQueueProvider.notifier()).startFlush(); });
    });
    row->addWidget(retry_);

    hideTimer_ = new QTimer(this);
    hideTimer_->setSingleShot(true);
    hideTimer_->setInterval(kBackOnlineMs);
    QObject::connect(hideTimer_, &QTimer::timeout, this, [this] {
        backOnline_ = false;
        binding_->markNeedsRender();
    });

    lastOnline_ = isOnline(container_);
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref); });
    binding_->listen(connectivityProvider, [this](const AsyncValue<bool>* prev, const AsyncValue<bool>& next) {
        // A missing previous value, an error or a value not there yet counts as online, so a first
        // report of true is no return from offline and does not show "Back online."
        const auto onlineOf = [](const AsyncValue<bool>* v) {
            return !v || v->hasError() || !v->valueOrNull() ? true : *v->valueOrNull();
        };
        onConnectivity(onlineOf(prev), onlineOf(&next));
    });
}

// Only an edge moves the flag: offline to online starts a full kBackOnlineMs, online to offline
// ends it early. Two equal states leave the timer alone and just render again.
void OfflineBanner::onConnectivity(bool wasOnline, bool online) {
    if (!wasOnline && online) {
        hideTimer_->stop();
        backOnline_ = true;
        hideTimer_->start();
    } else if (wasOnline && !online) {
        hideTimer_->stop();
        backOnline_ = false;
    }
    binding_->markNeedsRender();
}

void OfflineBanner::onQueue(const std::optional<WriteQueueView>& previous, const WriteQueueView& next) {
    // A replay must be seen to end with nothing left: {2 pending, replaying} followed by {0, idle}
    // reloads, while a failure, a waiting conflict or a first view with no previous one does not.
    if (previous && previous->replaying && !next.replaying && !next.failed && next.pending == 0 &&
        !next.conflictSceneId) {
        // The replay emptied the queue: every view reloads with the server's ids.
        runGuarded(QStringLiteral("OfflineBanner"), [&] { reloadAfterReplay(container_); });
    }
    // Only the step from no conflict to a conflict opens the dialog, so later changes to pending
    // or replaying do not open another.
    if (next.conflictSceneId && (!previous || !previous->conflictSceneId)) {
        QPointer<OfflineBanner> self(this);
        // This runs inside render(), so the dialog waits for the event loop instead of opening in
        // the middle of a render.
        QTimer::singleShot(0, this, [self] {
            if (self) launch(QStringLiteral("OfflineBanner"), self->showConflictDialog());
        });
    }
}

void OfflineBanner::render(ConsumerRef& ref) {
    const bool online = isOnline(ref);
    const WriteQueueView queue = writeQueueView(ref.watch(writeQueueProvider));
    const std::optional<WriteQueueView> previous = lastQueue_;
    lastQueue_ = queue;
    const bool changed = !previous || previous->pending != queue.pending || previous->replaying != queue.replaying ||
                         previous->failed != queue.failed || previous->conflictSceneId != queue.conflictSceneId;
    if (changed) onQueue(previous, queue);
    lastOnline_ = online;

    // The machine's own network, apart from whether the server answers; a server on this machine
    // needs none.
    const auto source = ref.read(connectivitySourceProvider);
    bool serverHere = false;
    try {
        if (const auto client = ref.read(clientProvider))
            serverHere = isServerOnThisMachine(QString::fromStdString(client->serverAddress()));
    } catch (const ProviderStateError&) {
        // No server client in this container: the network alone tells.
    }
    // A server on this machine counts as network up even when the machine has no network at all,
    // which leads to the "server cannot be reached" text.
    const bool networkUp = serverHere || (source && isOnlineKinds(source->kinds()));
    content_ = offlineBannerContent(online, queue, backOnline_, networkUp);
    const bool shown = content_.kind != OfflineBannerKind::hidden;
    setVisible(shown);
    setFixedHeight(shown ? 28 : 0);
    static_cast<BannerIcon*>(icon_)->setKind(content_.kind);
    text_->setText(content_.text);
    retry_->setVisible(content_.kind == OfflineBannerKind::failed);
}

QCoro::Task<void> OfflineBanner::showConflictDialog() {
    QPointer<OfflineBanner> self(this);
    const QString name = conflictingRecordName(container_);

    auto* message = new QLabel(conflictMessage(name));
    message->setWordWrap(true);
    // The buttons are made before the dialog that takes them, so they reach it through this
    // variable, filled in below; it lives in the coroutine's frame while the dialog is awaited.
    QPointer<TessarineDialog> dialog;
    auto* useServer = TessarineDialog::actionButton(
        QStringLiteral("Use server version"),
        [&dialog] {
            if (dialog) dialog->closeWith(0);
        },
        false);
    auto* keepMine = TessarineDialog::actionButton(
        QStringLiteral("Keep my offline changes"),
        [&dialog] {
            if (dialog) dialog->closeWith(1);
        },
        true);
    dialog = new TessarineDialog(QStringLiteral("Sync Conflict"), message, QList<QWidget*>{useServer, keepMine}, 460);
    // The banner can be destroyed while the dialog is open, hence the test of self before
    // container_ is used. Answer 1 keeps the offline changes, 0 takes the server's version.
    const std::optional<int> choice = co_await showTessarineDialog(this, dialog, false);
    if (!self || !choice) co_return;  // no choice: the conflict stays pending
    self->container_.read(writeQueueProvider.notifier()).resolveConflict(*choice == 1);
}

void OfflineBanner::paintEvent(QPaintEvent*) {
    if (content_.kind == OfflineBannerKind::hidden) return;
    QPainter p(this);
    p.fillRect(rect(), content_.color);
}

}  // namespace tessarine_studio
