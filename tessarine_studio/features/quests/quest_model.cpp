/*
 * Turns a quest board into the numbers, texts, groups and colours a view shows, and keeps the line
 * of completions waiting to be celebrated. The board helpers keep no state; the entry helpers
 * share one test of whether a quest is done, and check for an entry that carries no quest. The
 * queue does hold state: a completion is offered, taken as the current one, then acknowledged, and
 * its id is refused at each of these stages.
 */
#include "features/quests/quest_model.h"

#include "ui/theme/tessarine_colors.h"

#include <algorithm>

namespace tessarine_studio {

namespace tc = tessarine_client;

// Level L starts at 50 * L * (L - 1) points: 0, 100, 300 for levels 1 to 3. At level 3 with 450
// points and the next level at 600, span is 300, progress 150, fraction 0.5 and pointsLeft 150.
LevelProgress levelProgress(std::int64_t level, std::int64_t points, std::int64_t nextLevelAt) {
    LevelProgress out;
    out.levelStart = 50 * level * (level - 1);
    // At least 1, since fraction divides by it.
    out.span = std::max<std::int64_t>(1, nextLevelAt - out.levelStart);
    out.progress = std::clamp<std::int64_t>(points - out.levelStart, 0, out.span);
    out.fraction = double(out.progress) / double(out.span);
    out.pointsLeft = std::max<std::int64_t>(0, nextLevelAt - points);
    return out;
}

QString pointsToNextLevel(const tc::QuestBoard& board) {
    const LevelProgress p = levelProgress(board.questLevel, board.questPoints, board.nextLevelAt);
    return QStringLiteral("%1 points to level %2").arg(p.pointsLeft).arg(board.questLevel + 1);
}

bool questDone(const tc::QuestBoardEntry& entry) {
    return entry.quest && entry.completionsThisPeriod >= entry.quest->repeatable;
}

double questFraction(const tc::QuestBoardEntry& entry) {
    // Tested first, so a done quest reads full whatever its currentAmount.
    if (questDone(entry)) return 1.0;
    if (!entry.quest || entry.quest->goalAmount <= 0) return 0.0;
    return std::clamp(double(entry.currentAmount) / double(entry.quest->goalAmount), 0.0, 1.0);
}

QString questProgressText(const tc::QuestBoardEntry& entry) {
    if (questDone(entry)) return QStringLiteral("Done");
    return QStringLiteral("%1/%2").arg(entry.currentAmount).arg(entry.quest ? entry.quest->goalAmount : 0);
}

QString cadenceLabel(tc::QuestCadence cadence) {
    switch (cadence) {
        case tc::QuestCadence::daily:
            return QStringLiteral("Daily");
        case tc::QuestCadence::weekly:
            return QStringLiteral("Weekly");
        case tc::QuestCadence::monthly:
            break;
    }
    return QStringLiteral("Monthly");
}

QString questRepeatLine(const tc::QuestBoardEntry& entry) {
    if (!entry.quest || entry.quest->repeatable <= 1) return {};
    return QStringLiteral("Completed %1/%2 times this %3")
        .arg(entry.completionsThisPeriod)
        .arg(entry.quest->repeatable)
        .arg(cadenceLabel(entry.quest->cadence).toLower());
}

// One pass per cadence fixes the group order and keeps the board's order within each group;
// entries without a quest are dropped.
std::vector<CadenceGroup> groupByCadence(const tc::QuestBoard& board) {
    std::vector<CadenceGroup> out;
    for (tc::QuestCadence cadence : {tc::QuestCadence::daily, tc::QuestCadence::weekly, tc::QuestCadence::monthly}) {
        CadenceGroup group{cadence, {}};
        for (const auto& e : board.entries)
            if (e.quest && e.quest->cadence == cadence) group.entries.push_back(e);
        if (!group.entries.empty()) out.push_back(std::move(group));
    }
    return out;
}

QString questIcon(const std::optional<std::string>& iconName) {
    static const std::vector<std::pair<std::string, const char*>> icons = {
        {"bolt", "bolt"},           {"edit", "edit"},         {"flag", "flag"},       {"movie", "movie"},
        {"task", "task_alt"},       {"auto_stories", "auto_stories"}, {"public", "public"}, {"menu_book", "menu_book"},
        {"forum", "forum"},         {"history", "history"},   {"download", "download"},
    };
    if (iconName)
        for (const auto& [name, icon] : icons)
            if (name == *iconName) return QString::fromLatin1(icon);
    // No name, or one not in the table, gets this icon.
    return QStringLiteral("emoji_events");
}

QColor rankColour(std::int64_t rank) {
    if (rank == 1) return QColor::fromRgba(0xFFD4AF37);
    if (rank == 2) return TessarineColors::mist;
    if (rank == 3) return QColor::fromRgba(0xFFB87333);
    return TessarineColors::softInk;
}

bool CelebrationQueue::offer(const tc::QuestCompletion& completion) {
    const std::string id = completion.id.toString();
    // Shown or acknowledged already in this run: a fetch that was under way brings it back.
    if (seen_.contains(id)) return false;
    // The current completion has left queue_ and may not be in seen_ yet, so it needs its own
    // check.
    if (current_ && current_->id == completion.id) return false;
    for (const auto& q : queue_)
        if (q.id == completion.id) return false;
    queue_.push_back(completion);
    return true;
}

std::optional<tc::QuestCompletion> CelebrationQueue::takeNext() {
    if (queue_.empty()) {
        // Cleared so that current_ doesn't keep naming the last completion once nothing is left.
        current_.reset();
        return std::nullopt;
    }
    current_ = queue_.front();
    queue_.pop_front();
    return current_;
}

// Call this before the next takeNext() replaces current_; in between, the same id could be queued
// again. It doesn't remove a completion still waiting in queue_.
void CelebrationQueue::acknowledged(const tc::UuidValue& id) { seen_.insert(id.toString()); }

}  // namespace tessarine_studio
