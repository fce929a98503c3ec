/*
 * Makes application events known and reads fields from the records they carry. Firing runs in a
 * fixed order: bus listeners first, then the activity-log providers are invalidated, then the
 * notification hook runs if one is set.
 */
#include "core/events/app_event.h"

#include "core/state/guarded.h"

namespace tessarine_studio {

namespace {

AppEventHook& notificationHook() {
    static AppEventHook hook;
    return hook;
}

}  // namespace

ZenBus<AppEventPtr> appEventBus;

std::optional<QString> EventRecord::text(std::string_view key) const {
    if (!json_.is_object()) return std::nullopt;
    const auto found = json_.find(key);
    if (found == json_.end() || !found->is_string()) return std::nullopt;
    return QString::fromStdString(found->get_ref<const std::string&>());
}

// Returns a copy of the nested object. Because a missing one becomes an empty record, calls can be
// chained: text() on that empty record simply gives nothing.
EventRecord EventRecord::nested(std::string_view key) const {
    if (!json_.is_object()) return EventRecord();
    const auto found = json_.find(key);
    if (found == json_.end() || !found->is_object()) return EventRecord();
    return EventRecord(*found);
}

AppEvent::AppEvent(EventComponent component)
    : component_(component), timestamp_(tessarine_client::DateTime::now().toUtc()) {}

void AppEvent::fire(ProviderContainer& container, const AppEventPtr& event) {
    appEventBus.fire(event);
    container.invalidateTagged(kActivityLogTag);
    // An empty function tests false, which is how setNotificationHook({}) turns notifications off.
    if (const auto& hook = notificationHook()) {
        // The hook stores notifications on the server; its failures are its own.
        runGuarded(QStringLiteral("AppEvent"), [&] { hook(event); });
    }
}

void setNotificationHook(AppEventHook hook) { notificationHook() = std::move(hook); }

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

}  // namespace tessarine_studio
