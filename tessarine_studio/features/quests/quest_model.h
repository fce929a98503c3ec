#pragma once
// The quests section's and celebration's rules, without widgets: the level card's arithmetic,
// when a quest is done and how far its bar stands, the cadence groups, icons and rank colours, and
// the celebration queue that shows each completion once.

#include "protocol/definitions/quest_records.h"

#include <QColor>
#include <QString>

#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessarine_studio {

struct LevelProgress {
    std::int64_t levelStart = 0;  // the points at which the current level began
    std::int64_t span = 1;        // the points the level spans (at least 1)
    std::int64_t progress = 0;    // the points within the level, 0..span
    double fraction = 0;          // progress / span
    std::int64_t pointsLeft = 0;  // to the next level, at least 0
};
LevelProgress levelProgress(std::int64_t level, std::int64_t points, std::int64_t nextLevelAt);
// "250 points to level 4".
QString pointsToNextLevel(const tessarine_client::QuestBoard& board);

bool questDone(const tessarine_client::QuestBoardEntry& entry);
// 1 when done, else the amount over the goal, within 0..1.
double questFraction(const tessarine_client::QuestBoardEntry& entry);
// "Done", or "2/5".
QString questProgressText(const tessarine_client::QuestBoardEntry& entry);
// "Completed 2/3 times this weekly"; empty for a quest that repeats once.
QString questRepeatLine(const tessarine_client::QuestBoardEntry& entry);
QString cadenceLabel(tessarine_client::QuestCadence cadence);

struct CadenceGroup {
    tessarine_client::QuestCadence cadence;
    std::vector<tessarine_client::QuestBoardEntry> entries;
};
// Daily, weekly, monthly, each with its entries in the board's order; empty cadences left out.
std::vector<CadenceGroup> groupByCadence(const tessarine_client::QuestBoard& board);

// The Material icon of a quest's icon name; the trophy for any other or none.
QString questIcon(const std::optional<std::string>& iconName);
// Gold, silver (the palette's mist), bronze, else the soft text colour.
QColor rankColour(std::int64_t rank);

// The completions waiting to be celebrated: each once, whether it arrives from an action, again
// from a fetch, or after it was acknowledged in this run.
class CelebrationQueue {
public:
    // False when the completion is dropped.
    bool offer(const tessarine_client::QuestCompletion& completion);
    // The next one to show, now current; none when the queue is empty.
    std::optional<tessarine_client::QuestCompletion> takeNext();
    // The current one has been seen: it is not shown again in this run.
    void acknowledged(const tessarine_client::UuidValue& id);
    const std::optional<tessarine_client::QuestCompletion>& current() const { return current_; }
    void clearCurrent() { current_.reset(); }
    std::size_t waiting() const { return queue_.size(); }

private:
    std::deque<tessarine_client::QuestCompletion> queue_;
    std::optional<tessarine_client::QuestCompletion> current_;
    std::set<std::string> seen_;
};

}  // namespace tessarine_studio
