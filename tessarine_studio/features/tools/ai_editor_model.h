#pragma once

// What the AI editor knows without widgets: the analysis reply and its suggestions, applying
// them to the excerpt, and the labels, colours and counts its output pane shows. Replies are
// untrusted model output: decoding either gives sound values or raises.

#include "features/tools/text_stats.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace tessarine_studio::ai_editor {

// One proposed edit of the excerpt.
struct Suggestion {
    QString type = QStringLiteral("style");
    QString original;
    QString suggested;
    QString explanation;
    QString severity = QStringLiteral("minor");
    bool applied = false;

    bool operator==(const Suggestion&) const = default;
};

struct Analysis {
    std::optional<QString> summary;
    std::vector<Suggestion> suggestions;
};

// What the editor's panes show. Each analysis or quick check replaces the results whole and
// counts up `results`, so the pane knows its cards are stale.
struct EditorState {
    QStringList focusAreas = {QStringLiteral("Clarity"), QStringLiteral("Pacing"), QStringLiteral("Style")};
    bool showInput = true;
    bool loading = false;
    std::optional<QString> error;
    std::optional<QString> summary;
    std::vector<Suggestion> suggestions;
    std::optional<QString> typeFilter;
    std::optional<TextStats> stats;
    int results = 0;

    // Neither a summary nor statistics: the pane invites an analysis.
    bool isEmpty() const { return !summary && !stats; }
};

// The JSON text of one object with an optional "summary" text and an optional "suggestions"
// list. Elements that are no objects are skipped, and so are those without both an original and
// a suggestion. Raises tessarine_client::FormatError for text that is no JSON and TypeError for
// a value of the wrong kind (the reply as a whole, the summary, the list or a suggestion's field).
Analysis decodeAnalysis(const QString& jsonText);

// The focus chips, in the order shown; their labels are what the server receives.
const QStringList& focusAreaChoices();
// Deselects a selected area, else appends it: the set keeps the order of selection.
void toggleFocusArea(QStringList& selected, const QString& area);

// 0 for blank text, else the pieces between runs of white space.
int wordCount(QStringView text);

// One replacement in a text, at a position of the text as it stood just before it.
struct TextEdit {
    qsizetype at = 0;
    qsizetype removed = 0;
    QString inserted;
    bool operator==(const TextEdit&) const = default;
};

// Replaces the first occurrence of the suggestion's original in `text` and marks it applied.
// None, with nothing changed, when the passage is no longer there (or it was applied already).
std::optional<TextEdit> applySuggestion(QString& text, Suggestion& suggestion);
// Applies every unapplied suggestion in list order to the running text: a later one may quote
// what an earlier one wrote. Answers the edits made, in order.
std::vector<TextEdit> applyAll(QString& text, std::vector<Suggestion>& suggestions);

// Indices of the suggestions shown under a type filter (all of them without one).
std::vector<std::size_t> visibleSuggestions(const std::vector<Suggestion>& suggestions,
                                            const std::optional<QString>& typeFilter);
// Each type and its number of suggestions (applied ones too), in order of first appearance.
std::vector<std::pair<QString, int>> typeCounts(const std::vector<Suggestion>& suggestions);
int unappliedCount(const std::vector<Suggestion>& suggestions);

// "Show vs Tell" for show_vs_tell, else the type with a capital first letter ("Other" when empty).
QString typeLabel(const QString& type);
QColor typeColor(const QString& type);
QColor severityColor(const QString& severity);
// "Moderate severity".
QString severityTooltip(const QString& severity);

// "Very easy" … "Very hard" by the reading ease.
QString readabilityBand(double readingEase);
// Half away from zero.
long long roundHalfAway(double value);
// "<band> readability · <words> words · avg <n> words/sentence", or the line for no statistics.
QString statsSubtitle(const std::optional<TextStats>& stats);
// More than 4 adverbs per 100 words.
bool adverbWarning(const TextStats& stats);
// More passive constructions than a quarter of the sentences.
bool passiveWarning(const TextStats& stats);
// "<word> ×<count>"; the bare word for a single use when bareWhenOnce.
QString frequencyPill(const WordFrequency& entry, bool bareWhenOnce);

// What the author reads of a failed analysis: its own failures as "Exception: <message>"
// ("Exception: Unexpected response format"), a failed call in the studio's plain words.
QString failureText(const std::exception_ptr& error);

inline constexpr QRgb kRed = 0xFF8A4A4A;
inline constexpr QRgb kAmber = 0xFFB88A3B;
inline constexpr QRgb kGreen = 0xFF5C8A64;
inline constexpr QRgb kGrey = 0xFF9698B4;

}  // namespace tessarine_studio::ai_editor
