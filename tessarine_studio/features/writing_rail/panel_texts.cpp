/*
 * Works only on the data passed in and keeps no state between calls, so the functions can run in
 * any order. Ratios answer a goal below 1 before dividing and are held to 0..1. Text that cannot
 * be read or found falls back to the input or to an empty result.
 */
#include "features/writing_rail/panel_texts.h"

#include "features/writing_rail/manuscript_search.h"

#include "protocol/definitions/quest_records.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

// The pointers refer to elements of board.entries, so the board must outlive the rows and its
// entries must not be changed meanwhile.
std::vector<const tessarine_client::QuestBoardEntry*> openQuestRows(const tessarine_client::QuestBoard& board) {
    std::vector<const tessarine_client::QuestBoardEntry*> rows;
    for (const auto& entry : board.entries) {
        if (static_cast<int>(rows.size()) == kQuestRowsShown) break;
        // An entry without its quest record counts as doable once: it is open at 0 completions and
        // left out at 1.
        const std::int64_t repeatable = entry.quest ? entry.quest->repeatable : 1;
        if (entry.completionsThisPeriod < repeatable) rows.push_back(&entry);
    }
    return rows;
}

double questLevelProgress(const tessarine_client::QuestBoard& board) {
    if (board.nextLevelAt < 1) return 0;
    // The casts avoid integer division: 150 of 200 gives 0.75, and 250 of 200 is held at 1.
    return std::clamp(static_cast<double>(board.questPoints) / static_cast<double>(board.nextLevelAt), 0.0, 1.0);
}

double questRowProgress(const tessarine_client::QuestBoardEntry& entry) {
    const std::int64_t goal = entry.quest ? entry.quest->goalAmount : 0;
    if (goal < 1) return 0;
    return std::clamp(static_cast<double>(entry.currentAmount) / static_cast<double>(goal), 0.0, 1.0);
}

QString readingEaseBand(double ease) {
    // Tested from the top, so each bound belongs to the easier band: 60 is Plain, 59.9 Fairly
    // hard.
    if (ease >= 80) return QStringLiteral("Very easy");
    if (ease >= 70) return QStringLiteral("Easy");
    if (ease >= 60) return QStringLiteral("Plain");
    if (ease >= 50) return QStringLiteral("Fairly hard");
    if (ease >= 30) return QStringLiteral("Hard");
    return QStringLiteral("Very hard");
}

bool adverbsWarn(const TextStats& stats) {
    // Strictly above 4%: 4 adverbs in 100 words do not warn, 5 do.
    return stats.wordCount >= 1 && static_cast<double>(stats.adverbCount) / static_cast<double>(stats.wordCount) > 0.04;
}

// Of 8 sentences, 2 passives do not warn and 3 do; with no sentences a single passive warns.
bool passiveWarns(const TextStats& stats) { return stats.passiveCount > stats.sentenceCount / 4.0; }

QString adverbPillText(const WordFrequency& entry) {
    if (entry.count < 2) return entry.word;
    return entry.word + QStringLiteral(" ×") + QString::number(entry.count);
}

std::optional<std::pair<int, int>> findFlaggedText(const QString& sceneText, const QString& flagged) {
    QString needle = flagged;
    needle.remove(QStringLiteral("…"));
    needle = needle.trimmed();
    if (needle.isEmpty()) return std::nullopt;
    // Folded rather than lowercased, so the offset is the same in the unchanged text.
    const qsizetype at = foldCase(sceneText).indexOf(foldCase(needle));
    if (at < 0) return std::nullopt;
    return std::make_pair(static_cast<int>(at), static_cast<int>(needle.size()));
}

QString worldNotesText(const QString& notes) {
    // A bracket alone does not prove rich text: "[draft] mill" fails to parse and comes back
    // unchanged from the catch.
    if (!notes.startsWith(QLatin1Char('[')) && !notes.startsWith(QLatin1Char('{'))) return notes;
    try {
        const auto ops = nlohmann::json::parse(notes.toStdString());
        if (!ops.is_array()) return notes;
        std::string text;
        for (const auto& op : ops) {
            if (!op.is_object() || !op.contains("insert")) return notes;
            const auto& insert = op["insert"];
            if (insert.is_string()) text += insert.get<std::string>();
            else if (insert.is_object()) text += "\xEF\xBF\xBC";  // an embed holds its place
            else return notes;
        }
        QString plain = QString::fromStdString(text);
        while (plain.endsWith(QLatin1Char('\n'))) plain.chop(1);
        return plain;
    } catch (const std::exception&) {
        return notes;
    }
}

}  // namespace tessarine_studio
