#pragma once

// Where each group of notifications is delivered (in the app, by e-mail, both or not at all):
// kept on the server, shown and changed by the preferences tab. Nothing filters the list by it.

#include "core/state/async_value.h"
#include "core/state/provider.h"

#include "protocol/definitions/notification_and_activity_records.h"
#include "protocol/record_enums.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tessarine_studio {

using NotificationPreferenceMap = std::map<tessarine_client::NotificationEventGroup, tessarine_client::NotificationChannel>;

// The groups in the order the tab shows them.
inline constexpr std::array<tessarine_client::NotificationEventGroup, 4> kNotificationGroups{
    tessarine_client::NotificationEventGroup::teamMembership, tessarine_client::NotificationEventGroup::bookCollaboration,
    tessarine_client::NotificationEventGroup::taskAssignment, tessarine_client::NotificationEventGroup::backup};

// Each of the four groups with its stored channel (a later entry for a group wins), "both" where
// none is stored.
NotificationPreferenceMap mergeNotificationPreferences(
    const std::vector<tessarine_client::UserNotificationPreference>& stored);

// The map of the signed-in author: empty while no profile is loaded; loaded again whenever the
// profile changes.
class NotificationPreferencesNotifier : public Notifier<AsyncValue<NotificationPreferenceMap>> {
public:
    AsyncValue<NotificationPreferenceMap> build() override;
    // Shows the choice at once and sends it. On failure the group goes back to its channel from
    // the server holds (unless a newer choice for it followed) and the error text is answered.
    QCoro::Task<std::optional<QString>> setPreference(tessarine_client::NotificationEventGroup group,
                                                      tessarine_client::NotificationChannel channel);

private:
    QCoro::Task<void> load(Ref ref);
    std::map<tessarine_client::NotificationEventGroup, std::uint64_t> choices_;
    AsyncValue<NotificationPreferenceMap> last_;
    NotificationPreferenceMap confirmed_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // what the server holds, as far as this client knows
};
extern const NotifierProvider<NotificationPreferencesNotifier> notificationPreferencesProvider;

// Relative luminance (0 black … 1 white) of a colour.
double relativeLuminance(const QColor& color);
// The label colour on a segment filled with the accent: dark on light accents, white otherwise.
QColor selectedSegmentTextColor(const QColor& accent);

QString notificationGroupTitle(tessarine_client::NotificationEventGroup group);
QString notificationGroupDescription(tessarine_client::NotificationEventGroup group);
QString notificationChannelLabel(tessarine_client::NotificationChannel channel);

}  // namespace tessarine_studio
