/*
 * Loads the channel of each notification group, shows a change at once and takes it back when the
 * call fails, and supplies the texts and colours for showing them. last_ is written next to each
 * setState, so a rebuild can start from what was shown; confirmed_ keeps what the server has
 * answered and is what a failed change falls back to. build starts load, load fills both, and
 * setPreference moves last_ first and confirmed_ only once the call succeeds.
 */
#include "features/notifications/notification_preferences.h"

#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/session/auth_invalidation.h"
#include "core/state/guarded.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <cmath>

namespace tessarine_studio {

using tessarine_client::NotificationChannel;
using tessarine_client::NotificationEventGroup;

NotificationPreferenceMap mergeNotificationPreferences(
    const std::vector<tessarine_client::UserNotificationPreference>& stored) {
    std::map<NotificationEventGroup, NotificationChannel> found;
    for (const auto& p : stored) found[p.eventGroup] = p.channel;
    NotificationPreferenceMap out;
    // Walking the fixed groups instead of the stored entries gives exactly four keys, and entries
    // for other groups drop out. Backup stored as email and then as none yields none for backup
    // and both for the other three.
    for (NotificationEventGroup g : kNotificationGroups) {
        auto it = found.find(g);
        out[g] = it == found.end() ? NotificationChannel::both : it->second;
    }
    return out;
}

AsyncValue<NotificationPreferenceMap> NotificationPreferencesNotifier::build() {
    const auto profile = ref().watch(authorProfileProvider);
    if (profile.isLoading() || profile.hasError() || !profile.hasValue()) {
        // last_ is emptied as well; otherwise the next load would start by showing the channels
        // from before the profile went away.
        last_ = AsyncValue<NotificationPreferenceMap>::data({});
        return last_;
    }
    launch(QStringLiteral("NotificationPreferencesNotifier"), load(ref()));
    // What was shown stays while the map loads again.
    last_ = last_.asLoading(false);
    return last_;
}

QCoro::Task<void> NotificationPreferencesNotifier::load(Ref ref) {
    // Yields to the event loop first, so build has returned its loading value before this
    // coroutine can set a state.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!ref.mounted()) co_return;
    AsyncValue<NotificationPreferenceMap> next;
    try {
        auto client = ref.read(clientProvider);
        auto stored = co_await client->notificationPreferences.getPreferences();
        if (!ref.mounted()) co_return;
        confirmed_ = mergeNotificationPreferences(
            std::vector<tessarine_client::UserNotificationPreference>(stored.begin(), stored.end()));
        next = AsyncValue<NotificationPreferenceMap>::data(confirmed_);
    } catch (...) {
        // The call may fail after the ref was unmounted, so the check is repeated here before
        // last_ and the state are touched.
        if (!ref.mounted()) co_return;
        next = AsyncValue<NotificationPreferenceMap>::error(std::current_exception());
    }
    last_ = next;
    setState(std::move(next));
}

// State first, call second, rollback last. Say backup is confirmed as email and none is picked:
// that is choice 1 and none shows. If the call fails while the count is still 1, email returns;
// had inApp been picked meanwhile, the count would be 2 and inApp would stay.
QCoro::Task<std::optional<QString>> NotificationPreferencesNotifier::setPreference(NotificationEventGroup group,
                                                                                   NotificationChannel channel) {
    NotificationPreferenceMap shown = state().valueOr({});
    shown[group] = channel;
    last_ = AsyncValue<NotificationPreferenceMap>::data(std::move(shown));
    setState(last_);
    const std::uint64_t choice = ++choices_[group];
    // The notifier outlives its builds (a reloaded profile rebuilds it): the answer applies to
    // whatever it shows by then.
    const std::weak_ptr<int> alive = alive_;
    try {
        auto client = ref().read(clientProvider);
        (void)co_await client->notificationPreferences.setPreference(group, channel);
        // The notifier may be destroyed while the call runs, so alive is tested before a member is
        // touched. The channel is recorded even when a newer choice is pending, which gives that
        // one something to fall back to.
        if (!alive.expired()) confirmed_[group] = channel;
        co_return std::nullopt;
    } catch (...) {
        const QString error = errorText(std::current_exception());
        // A newer choice for the group stands; otherwise the channel the server has is shown again.
        if (!alive.expired() && choices_[group] == choice) {
            // Starts from the map shown now, not the one from before the call, so changes made to
            // other groups in the meantime survive. With no confirmed channel for the group, its
            // entry is removed.
            NotificationPreferenceMap restored = state().valueOr({});
            if (auto kept = confirmed_.find(group); kept != confirmed_.end()) restored[group] = kept->second;
            else restored.erase(group);
            last_ = AsyncValue<NotificationPreferenceMap>::data(std::move(restored));
            setState(last_);
        }
        co_return error;
    }
}

const NotifierProvider<NotificationPreferencesNotifier> notificationPreferencesProvider{
    "notificationPreferencesProvider", {kUserDataTag}};

// Channels run from 0 to 1 and are made linear before they are weighted. The weights add up to 1,
// so white gives 1, while pure green gives 0.7152 and pure blue 0.0722.
double relativeLuminance(const QColor& color) {
    auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// A grey with its channels at 0.5 has a luminance of about 0.21 and gets white text; pure green,
// at about 0.72, gets the dark ink. Exactly 0.5 still gets white.
QColor selectedSegmentTextColor(const QColor& accent) {
    return relativeLuminance(accent) > 0.5 ? TessarineColors::inkBlack : QColor(Qt::white);
}

// Without a default case, a compiler that checks switches can point at an enumerator that has no
// title. A value outside the cases gets an empty string.
QString notificationGroupTitle(NotificationEventGroup group) {
    switch (group) {
        case NotificationEventGroup::teamMembership: return QStringLiteral("Team membership");
        case NotificationEventGroup::bookCollaboration: return QStringLiteral("Book collaboration");
        case NotificationEventGroup::taskAssignment: return QStringLiteral("Task assignments");
        case NotificationEventGroup::backup: return QStringLiteral("Backups");
    }
    return {};
}

QString notificationGroupDescription(NotificationEventGroup group) {
    switch (group) {
        case NotificationEventGroup::teamMembership:
            return QStringLiteral("Invites, joins, role changes and removals for your teams.");
        case NotificationEventGroup::bookCollaboration:
            return QStringLiteral("Collaboration invites, responses and role changes on your books.");
        case NotificationEventGroup::taskAssignment: return QStringLiteral("When a task is assigned to you or your team.");
        case NotificationEventGroup::backup:
            return QStringLiteral("When a scheduled cloud-storage backup completes or fails.");
    }
    return {};
}

// The channel none is a real setting and reads "Off"; the empty string is left for values outside
// the cases.
QString notificationChannelLabel(NotificationChannel channel) {
    switch (channel) {
        case NotificationChannel::both: return QStringLiteral("Both");
        case NotificationChannel::inApp: return QStringLiteral("In-app");
        case NotificationChannel::email: return QStringLiteral("Email");
        case NotificationChannel::none: return QStringLiteral("Off");
    }
    return {};
}

}  // namespace tessarine_studio
