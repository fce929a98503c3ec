#pragma once

// What the read-mostly panels show, without widgets: the open quests, the style tiles' bands and
// warnings, where a flagged word is in the scene, and a world node's notes as text.

#include "features/tools/text_stats.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tessarine_client {
struct QuestBoard;
struct QuestBoardEntry;
}  // namespace tessarine_client

namespace tessarine_studio {

inline constexpr int kQuestRowsShown = 8;
// The entries still open this period, in board order, at most eight.
std::vector<const tessarine_client::QuestBoardEntry*> openQuestRows(const tessarine_client::QuestBoard& board);
// questPoints ÷ nextLevelAt within 0..1; 0 when nextLevelAt is below 1.
double questLevelProgress(const tessarine_client::QuestBoard& board);
double questRowProgress(const tessarine_client::QuestBoardEntry& entry);

// "Very easy" … "Very hard".
QString readingEaseBand(double readingEase);
bool adverbsWarn(const TextStats& stats);
bool passiveWarns(const TextStats& stats);
// "<word>" for a word used once, else "<word> ×<count>".
QString adverbPillText(const WordFrequency& entry);

// Where the style panel's flagged word or sentence first occurs, ignoring case: (offset,
// length). "…" is dropped and the text trimmed first; none when nothing is left or not found.
std::optional<std::pair<int, int>> findFlaggedText(const QString& sceneText, const QString& flagged);

// The notes as a card shows them: rich-text notes ("[" …) as their text, anything else (and
// notes that cannot be read as rich text) unchanged.
QString worldNotesText(const QString& notes);

}  // namespace tessarine_studio
