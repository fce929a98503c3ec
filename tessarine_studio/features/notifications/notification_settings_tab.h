#pragma once

// The "Notifications" tab of the profile settings: one row per group of events with a segmented
// choice of where its notifications go. A choice is sent at once; a failed one goes back and
// says so.

#include "features/notifications/notification_preferences.h"

#include <QWidget>

#include <map>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace tessarine_studio {

class ConsumerRef;
class ProviderContainer;
class WidgetBinding;

class NotificationSettingsTab final : public QWidget {
    Q_OBJECT
public:
    NotificationSettingsTab(ProviderContainer& container, QWidget* parent = nullptr);

    // The segment of a group's channel (tests press it as the author would).
    QAbstractButton* segment(tessarine_client::NotificationEventGroup group,
                             tessarine_client::NotificationChannel channel) const;
    // The channel shown as chosen for the group; none while the rows are not shown.
    std::optional<tessarine_client::NotificationChannel> shownChannel(
        tessarine_client::NotificationEventGroup group) const;
    QString messageText() const;
    // The centred text shown instead of the rows (loading error), empty when the rows show.
    QString stateText() const;

private:
    void render(ConsumerRef& ref);
    void choose(tessarine_client::NotificationEventGroup group, tessarine_client::NotificationChannel channel);

    ProviderContainer& container_;
    QVBoxLayout* column_;
    QLabel* message_;
    QLabel* state_;
    QWidget* rows_;
    std::map<std::pair<int, int>, QAbstractButton*> segments_;
    WidgetBinding* binding_ = nullptr;
};

}  // namespace tessarine_studio
