#pragma once

// The thin strip under the top bar that says when the machine is offline, how many changes wait,
// shows the replay of the queue, says "Back online." for a moment, reports a failed replay with a
// retry, and asks the author which version to keep when a scene was changed elsewhere.

#include "core/state/consumer.h"
#include "shell/offline_banner/offline_banner_model.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace tessarine_studio {

class WidgetBinding;

class OfflineBanner : public QWidget {
public:
    explicit OfflineBanner(ProviderContainer& container, QWidget* parent = nullptr);

    const OfflineBannerContent& content() const { return content_; }
    bool backOnline() const { return backOnline_; }
    QTimer* hideTimer() const { return hideTimer_; }
    QPushButton* retryButton() const { return retry_; }

    static constexpr int kBackOnlineMs = 4000;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void render(ConsumerRef& ref);
    void onConnectivity(bool wasOnline, bool online);
    void onQueue(const std::optional<WriteQueueView>& previous, const WriteQueueView& next);
    QCoro::Task<void> showConflictDialog();

    ProviderContainer& container_;
    WidgetBinding* binding_ = nullptr;
    OfflineBannerContent content_;
    bool backOnline_ = false;
    bool lastOnline_ = true;
    std::optional<WriteQueueView> lastQueue_;
    QTimer* hideTimer_ = nullptr;
    QWidget* icon_ = nullptr;
    QLabel* text_ = nullptr;
    QPushButton* retry_ = nullptr;
};

}  // namespace tessarine_studio
