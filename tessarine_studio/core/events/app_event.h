#pragma once
// Application events (core): what happened, where, for the activity log and notifications.

#include "core/events/zen_bus.h"
#include "core/state/provider_container.h"

#include "protocol/date_time.h"
#include "protocol/json.h"
#include "protocol/record_enums.h"

#include <QString>

#include <concepts>
#include <functional>
#include <memory>
#include <string_view>

namespace tessarine_studio {

// The part of the studio an event concerns; the activity log and notifications store it. The
// protocol's own enumeration, so that a feature adds its kind there and nowhere in the studio.
using EventComponent = tessarine_client::EventComponent;

// A record an event holds, as its protocol JSON: built from any record with toJson() (or from
// the JSON itself). Texts read its fields when asked.
class EventRecord {
public:
    EventRecord() = default;
    EventRecord(tessarine_client::Json json) : json_(std::move(json)) {}  // NOLINT: implicit
    template <typename R>
    requires requires(const R& r) {
        { r.toJson() } -> std::convertible_to<tessarine_client::Json>;
    }
    EventRecord(const R& record) : json_(record.toJson()) {}  // NOLINT: implicit

    const tessarine_client::Json& json() const { return json_; }
    // The field as text; absent, null or non-text fields give nothing.
    std::optional<QString> text(std::string_view key) const;
    // A nested record; absent or null gives an empty record.
    EventRecord nested(std::string_view key) const;
    bool isEmpty() const { return !json_.is_object(); }

private:
    tessarine_client::Json json_;
};

// Providers that show the author's activity log carry this tag: every AppEvent::fire
// invalidates them.
inline constexpr ProviderTag kActivityLogTag{"activityLog"};

class AppEvent;
using AppEventPtr = std::shared_ptr<const AppEvent>;

// Base of the application events: what the write facades announce after a change. Immutable.
class AppEvent {
public:
    virtual ~AppEvent() = default;

    EventComponent component() const { return component_; }
    // When the event was made, in UTC.
    const tessarine_client::DateTime& timestamp() const { return timestamp_; }
    // The activity text, e.g. Created project "Dune".
    virtual QString toString() const = 0;
    // A second line; the empty text (never a null string) unless the kind has one.
    virtual QString subDescription() const { return QStringLiteral(""); }

    // Exact kind test, for listeners that react to some kinds only.
    template <typename E>
    const E* as() const {
        return dynamic_cast<const E*>(this);
    }

    // Puts the event on appEventBus (listeners run now), invalidates the activity-log providers
    // and hands the event to the notification hook, if one is installed. Waits for nothing.
    static void fire(ProviderContainer& container, const AppEventPtr& event);
    template <typename R>
    requires requires(const R& r) {
        { r.container() } -> std::same_as<ProviderContainer&>;
    }
    static void fire(const R& ref, const AppEventPtr& event) { fire(ref.container(), event); }

protected:
    explicit AppEvent(EventComponent component);

private:
    EventComponent component_;
    tessarine_client::DateTime timestamp_;
};

// The application's one event bus.
extern ZenBus<AppEventPtr> appEventBus;

// The notification hook: called by AppEvent::fire (not by a direct appEventBus.fire) with every
// event. None at start; installing another replaces it, an empty function removes it.
using AppEventHook = std::function<void(const AppEventPtr&)>;
void setNotificationHook(AppEventHook hook);

// "\"" + text + "\"": how event texts quote names.
QString quoted(const QString& text);

}  // namespace tessarine_studio
