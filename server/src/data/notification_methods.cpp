// An author's notifications (their own only, newest first, pushed to their open streams as they
// are stored), where each group of notifications is delivered, the activity log and the daily
// word goal.

#include "data/data_service_impl.h"

#include "protocol/date_time.h"
#include "protocol/uuid_value.h"

#include <algorithm>
#include <limits>

namespace tessarine_server::data {

namespace {

constexpr std::int64_t kMaxNotifications = 100;
constexpr std::int64_t kMaxDailyWordGoal = 1'000'000;

// Microseconds of a stored time; the oldest possible for one that does not read.
std::int64_t timeOf(const Json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end() || !it->is_string()) return std::numeric_limits<std::int64_t>::min();
    try {
        return tessarine_client::DateTime::parse(it->get_ref<const std::string&>()).microsecondsSinceEpoch();
    } catch (const std::exception&) {
        return std::numeric_limits<std::int64_t>::min();
    }
}

}  // namespace

void DataServiceImpl::registerNotifications() {
    // Only the caller's own: the author argument is checked against the session before this runs.
    auto own = [this](Call& c) { return store_.listByOwner("AppNotification", c.author()); };

    add("notifications", "getNotifications", [own](Call& c) {
        auto records = own(c);
        // Newest first; equal times keep the order they were stored in, newest first too.
        std::reverse(records.begin(), records.end());
        std::stable_sort(records.begin(), records.end(), [](const StoredRecord& a, const StoredRecord& b) {
            return timeOf(a.body, "createdAt") > timeOf(b.body, "createdAt");
        });
        const auto limit = std::clamp<std::int64_t>(c.integer("limit"), 1, kMaxNotifications);
        if (static_cast<std::int64_t>(records.size()) > limit) records.resize(static_cast<std::size_t>(limit));
        Json out = Json::array();
        for (const auto& r : records) out.push_back(r.body);
        return out;
    });

    add("notifications", "createNotification", [this](Call& c) {
        const StoredRecord made = create("AppNotification", c.arg("notification"), c.session);
        if (onNotification) onNotification(made.owner, made.body);
        return made.body;
    });

    // One already gone (deleted from another window) is nothing to mark or delete.
    auto ownNote = [this](Call& c) -> std::optional<StoredRecord> {
        auto note = store_.get(tessarine_client::UuidValue::parse(c.text("notificationId")).toString());
        if (!note || note->className != "AppNotification") return std::nullopt;
        if (note->owner != c.author()) throw ApiError(403, "Forbidden");
        return note;
    };
    add("notifications", "markAsRead", [this, ownNote](Call& c) -> Json {
        auto note = ownNote(c);
        if (note && !flagOf(note->body, "isRead")) {
            note->body["isRead"] = true;
            store_.put(*note);
        }
        return nullptr;
    });
    add("notifications", "markAllAsRead", [this, own](Call& c) -> Json {
        for (auto& note : own(c)) {
            if (flagOf(note.body, "isRead")) continue;
            note.body["isRead"] = true;
            store_.put(note);
        }
        return nullptr;
    });
    add("notifications", "deleteNotification", [this, ownNote](Call& c) -> Json {
        if (auto note = ownNote(c)) store_.remove(note->id);
        return nullptr;
    });
    add("notifications", "deleteAllNotifications", [this, own](Call& c) -> Json {
        for (const auto& note : own(c)) store_.remove(note.id);
        return nullptr;
    });

    // The caller's activity, newest first; equal times keep the later-logged first.
    add("activityLog", "getActivitiesForAuthor", [this](Call& c) {
        auto records = store_.listByOwner("ActivityLog", c.author());
        std::reverse(records.begin(), records.end());
        std::stable_sort(records.begin(), records.end(), [](const StoredRecord& a, const StoredRecord& b) {
            return timeOf(a.body, "timestamp") > timeOf(b.body, "timestamp");
        });
        Json out = Json::array();
        for (const auto& r : records) out.push_back(r.body);
        return out;
    });

    // One preference per group and author: setting a group again replaces its channel.
    add("notificationPreferences", "getPreferences", [this](Call& c) {
        Json out = Json::array();
        for (const auto& p : store_.listByOwner("UserNotificationPreference", c.author())) out.push_back(p.body);
        return out;
    });
    add("notificationPreferences", "setPreference", [this](Call& c) {
        const Json group = c.arg("group");
        for (const auto& p : store_.listByOwner("UserNotificationPreference", c.author())) {
            if (p.body.value("eventGroup", Json()) != group) continue;
            Json body = p.body;
            body["channel"] = c.arg("channel");
            return update(p, std::move(body), c.session).body;
        }
        return create("UserNotificationPreference",
                      {{"authorId", c.author()}, {"eventGroup", group}, {"channel", c.arg("channel")}}, c.session)
            .body;
    });

    // The goal is kept with the profile and becomes today's target at once, so that the goal
    // shown for today follows the change rather than waiting for tomorrow.
    add("author", "updateDailyWordGoal", [this](Call& c) -> Json {
        const std::int64_t goal = c.integer("newGoal");
        if (goal < 0 || goal > kMaxDailyWordGoal) throw ApiError(400, "The daily word goal must lie between 0 and 1000000");
        StoredRecord profile = load(c.author(), "AuthorProfile", c.session);
        profile.body["dailyWordGoal"] = goal;
        profile.body["updatedAt"] = now();
        store_.put(profile);

        const auto today = now().substr(0, 10);
        for (const auto& g : store_.listBy("AuthorWordGoal", "authorId", c.author())) {
            if (!g.body.value("createdAt", std::string()).starts_with(today)) continue;
            Json body = g.body;
            body["targetWordCount"] = goal;
            update(g, std::move(body), c.session);
            return nullptr;
        }
        create("AuthorWordGoal", {{"authorId", c.author()}, {"currentWordCount", 0}, {"targetWordCount", goal}},
               c.session);
        return nullptr;
    });
}

}  // namespace tessarine_server::data
