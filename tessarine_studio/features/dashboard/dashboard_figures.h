#pragma once

// What the dashboard computes from the author's records, without widgets: the library's figures
// (each book counted by its active draft), the community's, the quest banner and completed
// quests, the two task lists and their order, the sidebar's relative times, the greeting, and
// the look of each kind of activity.

#include "protocol/date_time.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/discussion_and_favourite_records.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/quest_records.h"
#include "protocol/definitions/task_record.h"
#include "protocol/record_enums.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tessarine_studio {

class Registries;

struct LibraryFigures {
    std::int64_t projects = 0;
    std::int64_t books = 0;
    std::int64_t drafts = 0;  // every draft
    std::int64_t chapters = 0;
    std::int64_t scenes = 0;
    std::int64_t words = 0;  // a negative count counts as 0
    // Truncated; 0 without scenes.
    std::int64_t averagePerScene() const { return scenes > 0 ? words / scenes : 0; }
};
// Chapters, scenes and words are those of each book's active draft (else its newest, the last
// listed), so that copies in other drafts do not count twice; "Drafts" counts every draft.
LibraryFigures libraryFigures(const std::vector<tessarine_client::Project>& projects);

struct CommunityFigures {
    std::int64_t posts = 0;
    std::int64_t comments = 0;
    std::int64_t upvotes = 0;
};
CommunityFigures communityFigures(const std::vector<tessarine_client::DiscussionPost>& ownPosts);

// Entries whose completions this period reach their quest's repeatable count.
int completedQuests(const tessarine_client::QuestBoard& board);

struct QuestBanner {
    double fraction = 0;          // of the current level reached, 0..1
    std::int64_t remaining = 0;   // points to the next level
    std::int64_t nextLevel = 1;
};
// The level starts at 50 * L * (L - 1) points; the span to nextLevelAt is at least 1.
QuestBanner questBanner(std::int64_t level, std::int64_t points, std::int64_t nextLevelAt);

// "high" 0, "medium" 1, anything else 2.
int taskRank(const std::string& priority);
// Rank, then the earlier due date (a dated task before an undated one), then the lower-cased
// titles by character code when neither has a date.
bool taskBefore(const tessarine_client::Task& a, const tessarine_client::Task& b);
// The local calendar date of the due date is today.
bool isDueToday(const tessarine_client::Task& task, const QDate& today);
std::vector<tessarine_client::Task> tasksInProgress(const std::vector<tessarine_client::Task>& tasks);
std::vector<tessarine_client::Task> tasksDueToday(const std::vector<tessarine_client::Task>& tasks, const QDate& today);
// "high" and "medium" 0xFF6366F1, any other 0xFF6F8A7A.
QColor priorityColour(const std::string& priority);

// "Just now", "5m ago", "3h ago", "6d ago", then the local date as "MMM d"; empty without a time.
QString formatTimestamp(const std::optional<tessarine_client::DateTime>& time, const tessarine_client::DateTime& now);

// The pen name as it stands, or "Author" without a profile or with a blank one.
QString greetingName(const tessarine_client::AuthorProfile* profile);

struct ComponentStyle {
    QString icon;
    QColor colour;
    QString label;
};
// The look of a component's activity: the registered kind's that answers to it, else the
// dashboard's own.
ComponentStyle componentStyle(const Registries& registries, tessarine_client::EventComponent component);
// Every component, in the type's order.
const std::vector<tessarine_client::EventComponent>& allComponents();
// componentStyle of every component, in the type's order.
std::vector<ComponentStyle> componentStyles(const Registries& registries);

}  // namespace tessarine_studio
