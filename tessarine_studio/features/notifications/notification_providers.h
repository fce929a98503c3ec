#pragma once

// The signed-in author's notifications: the list (newest the server gave, pushed ones in front),
// the actions that mark, delete and create them, the hook that turns task and collaboration
// events into stored notifications, and the live stream that pushes new ones. No widgets here.

#include "features/notifications/notification_list.h"

#include "core/events/app_event.h"
#include "core/state/async_value.h"
#include "core/state/provider.h"

#include "protocol/definitions/notification_and_activity_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace tessarine_studio {

class LiveStreamKeeper;
class LiveUpdateClock;

inline constexpr std::int64_t kNotificationListLimit = 20;

// The author's notifications: loading, loaded or failed. Loads for the signed-in author (an empty
// list without one) and again after every invalidation; while it reloads the previous list stays.
class NotificationsNotifier : public Notifier<AsyncValue<NotificationList>> {
public:
    AsyncValue<NotificationList> build() override;
    // Puts a pushed notification at the head of the loaded list. Dropped while the list loads,
    // when its id is already there, or when it belongs to another author than the one the list
    // was loaded for; a failed list is loaded again instead.
    void addPushed(const tessarine_client::AppNotification& notification);

private:
    QCoro::Task<void> load(Ref ref, tessarine_client::UuidValue authorId);

    AsyncValue<NotificationList> last_;
    std::optional<tessarine_client::UuidValue> loadedFor_;
};
extern const NotifierProvider<NotificationsNotifier> notificationsProvider;

// The list with a pushed notification in front, or none when it must be dropped (see addPushed).
// Costs the same whatever the list's length.
std::optional<NotificationList> withPushed(const NotificationList& list, const tessarine_client::AppNotification& pushed,
                                           const std::optional<tessarine_client::UuidValue>& listAuthor);
// How many are unread.
inline int unreadCount(const NotificationList& list) { return list.unread(); }

// The notification a task or collaboration event becomes for the author; none for any other
// component.
std::optional<tessarine_client::AppNotification> notificationFromEvent(const AppEvent& event,
                                                                       const tessarine_client::AuthorProfile& author);

// The write side. Every operation completes when done and never fails towards its caller; each
// reloads the list afterwards. Without a current author the author-wide ones do nothing.
class NotificationActions {
public:
    explicit NotificationActions(ProviderContainer& container) : container_(container) {}
    QCoro::Task<void> markAsRead(tessarine_client::UuidValue id);
    QCoro::Task<void> markAllAsRead();
    QCoro::Task<void> deleteNotification(tessarine_client::UuidValue id);
    QCoro::Task<void> deleteAll();
    QCoro::Task<void> createFromEvent(AppEventPtr event);

private:
    ProviderContainer& container_;
};

// Fills the event hook: every task or collaboration event fired through AppEvent::fire becomes a
// stored notification of the current author. A later call replaces the earlier hook.
void setupNotifications(ProviderContainer& container);

// Keeps the author's notification stream open while a profile is loaded: pushed notifications go
// to the list; the stream follows another author's profile and closes when the profile goes.
class NotificationStreamNotifier : public Notifier<std::monostate> {
public:
    NotificationStreamNotifier();
    ~NotificationStreamNotifier() override;
    std::monostate build() override;

    // The author the stream is open for; none while closed.
    const std::optional<tessarine_client::UuidValue>& authorId() const { return authorId_; }

private:
    void connectFor(const tessarine_client::UuidValue& authorId);
    void close();

    std::shared_ptr<LiveUpdateClock> clock_;
    std::unique_ptr<LiveStreamKeeper> keeper_;
    std::optional<tessarine_client::UuidValue> authorId_;
    std::shared_ptr<int> alive_;
};
extern const NotifierProvider<NotificationStreamNotifier> notificationStreamProvider;

// The row's time text: "Just now", "5m ago", "3h ago", "6d ago", else day/month/year of the
// time as it carries its zone. `now` in microseconds since the epoch.
QString formatNotificationTime(const tessarine_client::DateTime& createdAt, std::int64_t nowMicros);

}  // namespace tessarine_studio
