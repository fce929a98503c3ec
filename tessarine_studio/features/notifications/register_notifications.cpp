/*
 * Adds four entries to the registry under one owner name: two widget factories, a watch on the
 * notification stream, and a handler that follows the desktop bar. Nothing is created at
 * registration; the lambdas do their work when called, with the container or ref they are given.
 */
#include "features/notifications/register_notifications.h"

#include "features/notifications/discussion_poll_service.h"
#include "features/notifications/notification_bell.h"
#include "features/notifications/notification_providers.h"
#include "features/notifications/notification_settings_tab.h"

#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"
#include "core/state/consumer.h"

namespace tessarine_studio {

void registerNotifications(Registries& registries) {
    const QString owner = QStringLiteral("notifications");
    registries.addCommand(commands::notificationBell, owner,
                          std::function<QWidget*(ProviderContainer&, QWidget*)>(
                              [](ProviderContainer& c, QWidget* parent) -> QWidget* { return new NotificationBell(c, parent); }));
    // The watched value carries nothing and is dropped; the watch itself is the point, tying the
    // stream notifier to the caller's ref.
    registries.addCommand(commands::authorStreams, owner,
                          std::function<void(ConsumerRef&)>([](ConsumerRef& ref) { (void)ref.watch(notificationStreamProvider); }));
    // Showing the bar again replaces the event hook instead of adding a second one, so one event
    // is not stored twice.
    registries.addCommand(commands::desktopBarShown, owner,
                          std::function<void(ProviderContainer&, bool)>([](ProviderContainer& c, bool shown) {
                              const auto service = c.read(discussionPollServiceProvider);
                              // Hiding the bar stops the poll but leaves the event hook as it is.
                              if (!shown) {
                                  service->stop();
                                  return;
                              }
                              // Events fired from now on become notifications; then the poll starts.
                              setupNotifications(c);
                              service->start(c);
                          }));
    registries.addCommand(commands::notificationSettingsTab, owner,
                          std::function<QWidget*(ProviderContainer&, QWidget*)>(
                              [](ProviderContainer& c, QWidget* parent) -> QWidget* {
                                  return new NotificationSettingsTab(c, parent);
                              }));
}

}  // namespace tessarine_studio
