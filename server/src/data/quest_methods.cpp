// Quests: a catalogue of daily, weekly and monthly goals over the studio's goal types (the
// product's own, or the one a file names), each author's progress per period (the UTC day, the
// ISO week, the month), completions that wait until the author has seen them, points and levels,
// the history and the leaderboard of public profiles.

#include "data/data_service_impl.h"

#include "protocol/uuid_value.h"

#include <QDate>
#include <QDateTime>
#include <QUuid>

#include <algorithm>

namespace tessarine_server {

namespace {

// Builds one catalogue entry in the shape of a stored quest. Every built-in quest is active and
// open from level 1, so these two are fixed here and not passed in.
Json catalogQuest(const char* id, const char* name, const char* description, const char* cadence, const char* goal,
           int amount, int points, int repeatable, const char* icon, int order) {
    return Json{{"__className__", "Quest"}, {"id", id},       {"name", name},           {"description", description},
                {"cadence", cadence},       {"goalType", goal}, {"goalAmount", amount}, {"pointsReward", points},
                {"repeatable", repeatable}, {"active", true},  {"requiredLevel", 1},    {"iconName", icon},
                {"sortOrder", order}};
}

}  // namespace

// The ids are fixed because progress and completion records store them as questId; a changed id
// would start the quest from zero for everyone. The number after the points is how often a quest
// can be completed per period: Task Tamer gives 25 points up to twice a day, so at most 50.
Json builtInQuestCatalog() {
    return Json::array({
        catalogQuest("7a3c0001-0000-4000-8000-000000000001", "Scene Starter", "Create a new scene.", "daily", "scenesCreated", 1,
              20, 1, "movie", 1),
        catalogQuest("7a3c0001-0000-4000-8000-000000000002", "Snapshot Keeper", "Save two scene snapshots.", "daily",
              "snapshotsCreated", 2, 15, 1, "history", 2),
        catalogQuest("7a3c0001-0000-4000-8000-000000000003", "Task Tamer", "Complete three tasks.", "daily", "tasksCompleted", 3,
              25, 2, "task", 3),
        catalogQuest("7a3c0001-0000-4000-8000-000000000004", "Chapter Builder", "Create two chapters.", "weekly",
              "chaptersCreated", 2, 60, 1, "menu_book", 4),
        catalogQuest("7a3c0001-0000-4000-8000-000000000005", "World Weaver", "Add five world nodes.", "weekly",
              "worldNodesCreated", 5, 70, 1, "public", 5),
        catalogQuest("7a3c0001-0000-4000-8000-000000000006", "Critic's Circle", "Leave five comments.", "weekly",
              "commentsCreated", 5, 50, 1, "forum", 6),
        catalogQuest("7a3c0001-0000-4000-8000-000000000007", "Plotter", "Start a plot, a timeline or a mind map.", "weekly",
              "plotsCreated", 1, 40, 1, "flag", 7),
        catalogQuest("7a3c0001-0000-4000-8000-000000000008", "Publisher", "Export a book.", "monthly", "exportsCompleted", 1, 100,
              3, "download", 8),
        catalogQuest("7a3c0001-0000-4000-8000-000000000009", "Drafter", "Start a new draft.", "monthly", "draftsCreated", 1, 80,
              1, "auto_stories", 9),
        catalogQuest("7a3c0001-0000-4000-8000-00000000000a", "Sprinter", "Finish four writing sprints.", "monthly",
              "sprintsCompleted", 4, 120, 1, "bolt", 10),
    });
}

}  // namespace tessarine_server

namespace tessarine_server::data {

namespace {

// Level L begins at 50·L·(L−1) points.
std::int64_t questLevelFor(std::int64_t points) {
    // Climbs while the next level's threshold is reached. With 250 points, level 2 (100) is
    // reached and level 3 (300) is not, so the result is 2. Zero points give level 1, and exactly
    // 100 already give level 2.
    std::int64_t level = 1;
    while (50 * (level + 1) * level <= points) ++level;
    return level;
}
// The points at which the level after the given one begins, by the same formula as the loop above:
// level 2 gives 300. Both must change together, or the board would show a threshold that does not
// match the level.
std::int64_t questNextLevelAt(std::int64_t level) { return 50 * (level + 1) * level; }

// The period a moment belongs to, by cadence.
std::string questPeriodKey(const std::string& cadence, const QDateTime& utc) {
    // The key is compared as text with the stored periodKey, so its form must stay stable. A
    // cadence other than weekly or monthly counts as daily.
    const QDate day = utc.date();
    if (cadence == "weekly") {
        int year = 0;
        // The year comes from the week, not from the date: the last days of December can belong to
        // week 1 of the next year and then share its key with the first days of January. The week
        // is padded to two digits, as in W05.
        const int week = day.weekNumber(&year);
        return QStringLiteral("%1-W%2").arg(year).arg(week, 2, 10, QLatin1Char('0')).toStdString();
    }
    if (cadence == "monthly") return day.toString(QStringLiteral("yyyy-MM")).toStdString();
    return day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

}  // namespace

// Replaces the whole catalogue. Input that is not an array leaves it empty, so the board has no
// entries and actions complete nothing.
void DataServiceImpl::setQuestCatalog(Json catalog) {
    questCatalog_.clear();
    if (!catalog.is_array()) return;
    // Each quest is copied, since the id, the class name and the completed fields are written into
    // it. Entries that are no object or have no name are skipped.
    for (Json q : catalog) {
        if (!q.is_object() || !q.contains("name")) continue;
        // A quest without an id keeps the same one across restarts: it is made from its name.
        if (!q.contains("id"))
            q["id"] = QUuid::createUuidV5(QUuid(), QString::fromStdString(q["name"].get<std::string>()))
                          .toString(QUuid::WithoutBraces)
                          .toStdString();
        q["__className__"] = "Quest";
        schema_.completeRecord("Quest", q);
        // Inactive quests are dropped here, so the handlers can go through the catalogue without
        // asking again. A quest that does not say counts as active.
        if (flagOf(q, "active", true)) questCatalog_.push_back(std::move(q));
    }
}

void DataServiceImpl::registerQuests() {
    // The built-in quests apply until setQuestCatalog is called with another catalogue.
    setQuestCatalog(builtInQuestCatalog());

    // The author's progress record of a quest in the current period (made when missing).
    auto progressOf = [this](const std::string& author, const Json& q, const std::string& period) {
        // Nothing resets progress when a period ends: the new period has a new key, no record
        // matches it, and a record with zero amounts is made. Older records stay in the store.
        const std::string questId = q.value("id", std::string());
        for (const auto& p : store_.listByOwner("QuestProgress", author))
            if (p.body.value("questId", std::string()) == questId && p.body.value("periodKey", std::string()) == period)
                return p;
        const std::string id = tessarine_client::UuidValue::random().toString();
        Json body = {{"id", id}, {"authorId", author}, {"questId", questId}, {"periodKey", period},
                     {"currentAmount", 0}, {"completionsThisPeriod", 0}};
        schema_.completeRecord("QuestProgress", body);
        // The new record is only returned, not stored. recordAction saves it after counting, while
        // getQuestBoard leaves it, so looking at the board writes nothing.
        return StoredRecord{id, "QuestProgress", author, {}, std::move(body)};
    };
    auto profileOf = [this](const std::string& author) {
        // A profile is stored under the author's own id, so no search is needed. The class is
        // checked because the store holds records of all classes under one id space.
        auto profile = store_.get(author);
        if (!profile || profile->className != "AuthorProfile") throw ApiError(404, "Not found");
        return *profile;
    };

    add("quest", "getQuestBoard", [this, progressOf, profileOf](Call& c) {
        const StoredRecord profile = profileOf(c.author());
        // The points are the source of truth; the level is worked out from them on each read, not
        // taken from the profile's questLevel.
        const std::int64_t points = intOf(profile.body, "questPoints");
        const std::int64_t level = questLevelFor(points);
        // One moment serves all quests of the board, so a call that runs across midnight does not
        // mix two periods.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        Json entries = Json::array();
        for (const Json& q : questCatalog_) {
            const StoredRecord p = progressOf(c.author(), q, questPeriodKey(q.value("cadence", std::string("daily")), now));
            entries.push_back({{"__className__", "QuestBoardEntry"},
                               {"quest", q},
                               {"currentAmount", intOf(p.body, "currentAmount")},
                               {"completionsThisPeriod", intOf(p.body, "completionsThisPeriod")}});
        }
        // No method spends points, so every point earned is still to spend.
        return Json{{"__className__", "QuestBoard"}, {"questLevel", level}, {"questPoints", points},
                    {"questPointsBalance", points}, {"nextLevelAt", questNextLevelAt(level)},
                    {"entries", std::move(entries)}};
    });

    add("quest", "recordAction", [this, progressOf, profileOf](Call& c) {
        const std::string goal = c.text("goalType");
        const std::int64_t amount = c.integer("amount");
        // The bounds limit what one call can add to a quest. Zero and negative amounts are
        // refused, so progress never goes backwards through this method.
        if (amount < 1 || amount > 10) throw ApiError(400, "The amount must be from 1 to 10");
        StoredRecord profile = profileOf(c.author());
        // The running total is shared by the whole loop, since several quests can have the same
        // goal type. Each completion adds to it and the next one starts from the new value.
        std::int64_t points = intOf(profile.body, "questPoints");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        Json out = Json::array();
        for (const Json& q : questCatalog_) {
            if (q.value("goalType", std::string()) != goal) continue;
            StoredRecord p = progressOf(c.author(), q, questPeriodKey(q.value("cadence", std::string("daily")), now));
            // Goal and repeat count are at least 1, even when the catalogue says zero or less;
            // with a repeat count of zero the quest could never be completed.
            const std::int64_t goalAmount = std::max<std::int64_t>(1, intOf(q, "goalAmount", 1));
            const std::int64_t repeatable = std::max<std::int64_t>(1, intOf(q, "repeatable", 1));
            std::int64_t completions = intOf(p.body, "completionsThisPeriod");
            if (completions >= repeatable) continue;  // done for this period
            std::int64_t current = intOf(p.body, "currentAmount") + amount;
            // One call completes a quest at most once, and what goes beyond the goal is dropped.
            // With a goal of 3, two calls of 2 make 2 and then 4: one completion, and the amount
            // is back at 0, not 1.
            if (current >= goalAmount) {
                // Completed: the progress starts again for the next completion of the period.
                current = 0;
                ++completions;
                // The level is taken before and after the points are added. From 90 points, a
                // quest of 25 leads to 115, so the level goes from 1 to 2 and leveledUp is true.
                const std::int64_t before = questLevelFor(points);
                points += intOf(q, "pointsReward");
                const std::int64_t after = questLevelFor(points);
                const std::string id = tessarine_client::UuidValue::random().toString();
                Json done = {{"id", id},
                             {"authorId", c.author()},
                             {"questId", q.value("id", std::string())},
                             {"questName", q.value("name", std::string())},
                             {"pointsAwarded", intOf(q, "pointsReward")},
                             {"levelAfter", after},
                             {"leveledUp", after > before},
                             {"acknowledged", false},
                             {"completedAt", now.toString(Qt::ISODateWithMs).toStdString()}};
                schema_.completeRecord("QuestCompletion", done);
                // Stored unacknowledged, so the completion shows up in getPendingCelebrations
                // until the author confirms it. The store gets its copy before the record is moved
                // into the answer.
                store_.put({id, "QuestCompletion", c.author(), {}, done});
                out.push_back(std::move(done));
            }
            // Progress is saved whether or not the quest was completed, and this also stores a
            // record that progressOf has just made.
            p.body["currentAmount"] = current;
            p.body["completionsThisPeriod"] = completions;
            p.body["updatedAt"] = now.toString(Qt::ISODateWithMs).toStdString();
            store_.put(p);
        }
        // Without a completion the points have not changed, so the profile is not written. The
        // level saved here is a copy for readers of the profile; the board and the leaderboard
        // work it out from the points.
        if (!out.empty()) {
            profile.body["questPoints"] = points;
            profile.body["questLevel"] = questLevelFor(points);
            store_.put(profile);
        }
        return out;
    });

    // The author's completions, oldest first, filtered.
    auto completionsOf = [this](const std::string& author, bool pendingOnly) {
        Json out = Json::array();
        // The order is the one in which completions were first stored. Acknowledging one keeps its
        // place, because the store updates the existing row.
        for (const auto& r : store_.listByOwner("QuestCompletion", author))
            if (!pendingOnly || !flagOf(r.body, "acknowledged")) out.push_back(r.body);
        return out;
    };
    add("quest", "getPendingCelebrations", [completionsOf](Call& c) { return completionsOf(c.author(), true); });
    add("quest", "getHistory", [completionsOf](Call& c) {
        Json all = completionsOf(c.author(), false);
        std::reverse(all.begin(), all.end());  // newest first
        return all;
    });
    add("quest", "acknowledgeCompletions", [this](Call& c) {
        const Json& ids = c.arg("ids");
        if (!ids.is_array()) throw ApiError(400, "ids must be a list");
        for (const Json& id : ids) {
            if (!id.is_string()) continue;
            // Ids of records that are missing or of another class are skipped, while a completion
            // of another author ends the call with 403. Acknowledging one twice changes nothing.
            auto r = store_.get(tessarine_client::UuidValue::parse(id.get<std::string>()).toString());
            if (!r || r->className != "QuestCompletion") continue;
            if (r->owner != c.author()) throw ApiError(403, "Forbidden");
            r->body["acknowledged"] = true;
            store_.put(*r);
        }
        return nullptr;
    });
    add("quest", "getLeaderboard", [this](Call& c) {
        const std::int64_t limit = c.integer("limit");
        if (limit < 1 || limit > 100) throw ApiError(400, "The limit must be from 1 to 100");
        std::vector<StoredRecord> authors;
        for (auto& p : store_.listByClass("AuthorProfile"))
            if (flagOf(p.body, "isPublic") || p.id == c.author()) authors.push_back(std::move(p));
        // Only public profiles compete; the caller's own row shows only when public too.
        std::erase_if(authors, [](const StoredRecord& p) { return !flagOf(p.body, "isPublic"); });
        // The sort is stable, so authors with equal points keep the order in which their profiles
        // were first stored and do not swap places between calls.
        std::stable_sort(authors.begin(), authors.end(), [](const StoredRecord& a, const StoredRecord& b) {
            return intOf(a.body, "questPoints") > intOf(b.body, "questPoints");
        });
        Json out = Json::array();
        std::int64_t rank = 0;
        for (const auto& p : authors) {
            // The rank is the position in the list, so authors with equal points still get
            // different ranks. With a limit of 10 the loop ends when it reaches the eleventh.
            if (++rank > limit) break;
            const std::int64_t points = intOf(p.body, "questPoints");
            Json row = {{"__className__", "LeaderboardEntry"}, {"rank", rank}, {"questPoints", points},
                        {"questLevel", questLevelFor(points)}, {"isCurrentUser", p.id == c.author()}};
            // Pen name and avatar are copied only when the profile has them; otherwise the key is
            // left out of the row.
            if (p.body.contains("penName")) row["penName"] = p.body["penName"];
            if (p.body.contains("avatarUrl")) row["avatarUrl"] = p.body["avatarUrl"];
            out.push_back(std::move(row));
        }
        return out;
    });
}

}  // namespace tessarine_server::data
