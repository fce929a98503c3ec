/*
 * Holds the logic of the AI editor without widgets: it decodes a JSON analysis into suggestions,
 * applies them to a text, and gives the labels, colours and statistics lines to show. The caller
 * owns the text and the suggestions. Applying one changes both, setting its applied flag, and the
 * counts and filters are worked out afresh from the list on each call.
 */
#include "features/tools/ai_editor_model.h"

#include "core/state/guarded.h"
#include "features/tools/ai_prompts.h"
#include "features/tools/local_llm_service.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/errors.h"
#include "protocol/json.h"

#include <cmath>

namespace tessarine_studio::ai_editor {

namespace {

using tessarine_client::Json;

// A present value must be a text; absent or null keeps the default.
void readText(const Json& object, const char* key, QString& into) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return;
    if (!it->is_string())
        throw tessarine_client::TypeError(std::string("The suggestion's \"") + key + "\" is " +
                                          std::string(tessarine_client::jsonKindName(*it)) + ", not a text.");
    into = QString::fromStdString(it->get_ref<const std::string&>());
}

// Raises the first letter and leaves the rest, so "pacing" becomes "Pacing". The empty test
// matters because front() needs a character.
QString capitalised(const QString& text) { return text.isEmpty() ? text : text.front().toUpper() + text.mid(1); }

}  // namespace

// Throws when the text is not valid JSON or a known field has the wrong kind, which gives up the
// whole analysis. Missing or null suggestions are fine and leave an empty list.
Analysis decodeAnalysis(const QString& jsonText) {
    const Json reply = tessarine_client::parseJson(jsonText.toStdString());
    if (!reply.is_object())
        throw tessarine_client::TypeError("The analysis is " + std::string(tessarine_client::jsonKindName(reply)) +
                                          ", not an object.");
    Analysis analysis;
    if (const auto summary = reply.find("summary"); summary != reply.end() && !summary->is_null()) {
        if (!summary->is_string()) throw tessarine_client::TypeError("The analysis's \"summary\" is not a text.");
        analysis.summary = QString::fromStdString(summary->get_ref<const std::string&>());
    }
    const auto list = reply.find("suggestions");
    if (list == reply.end() || list->is_null()) return analysis;
    if (!list->is_array()) throw tessarine_client::TypeError("The analysis's \"suggestions\" is not a list.");
    for (const Json& element : *list) {
        // A list element that is not an object is skipped, while an object with a field of the
        // wrong kind throws from readText.
        if (!element.is_object()) continue;
        Suggestion s;
        readText(element, "type", s.type);
        readText(element, "original", s.original);
        readText(element, "suggested", s.suggested);
        readText(element, "explanation", s.explanation);
        readText(element, "severity", s.severity);
        // An empty original would be found at position 0 of whatever text it is applied to, so
        // such an entry must not get through; one without a replacement is dropped as well.
        if (!s.original.isEmpty() && !s.suggested.isEmpty()) analysis.suggestions.push_back(std::move(s));
    }
    return analysis;
}

const QStringList& focusAreaChoices() {
    static const QStringList choices{QStringLiteral("Clarity"), QStringLiteral("Pacing"),       QStringLiteral("Dialogue"),
                                     QStringLiteral("Style"),   QStringLiteral("Show vs Tell"), QStringLiteral("Grammar")};
    return choices;
}

void toggleFocusArea(QStringList& selected, const QString& area) {
    // removeOne tells whether the area was there, so one call both tests and removes. An area
    // chosen again goes to the end, which keeps the list in order of choice.
    if (!selected.removeOne(area)) selected.append(area);
}

int wordCount(QStringView text) {
    // One pass without copies: it runs on every keystroke of excerpts of a whole book.
    int words = 0;
    bool inWord = false;
    for (const QChar ch : text) {
        const bool space = ch.isSpace();
        // A word is counted at its first character after a space or the start, so "a  b-c" gives 2
        // and blank text gives 0.
        if (!space && !inWord) ++words;
        inWord = !space;
    }
    return words;
}

// Replaces the first occurrence, searched for now, so earlier edits that shifted the text do no
// harm. When the original is no longer found, the text stays as it is and the suggestion remains
// unapplied.
std::optional<TextEdit> applySuggestion(QString& text, Suggestion& suggestion) {
    if (suggestion.applied) return std::nullopt;
    const qsizetype at = text.indexOf(suggestion.original);
    if (at < 0) return std::nullopt;
    text.replace(at, suggestion.original.size(), suggestion.suggested);
    suggestion.applied = true;
    return TextEdit{at, suggestion.original.size(), suggestion.suggested};
}

// Each edit's position counts in the text left by the edits before it, so they must be replayed in
// this order. In "big red dog", turning "big" into "huge" gives position 0, and "red" is then
// found at 5, not 4.
std::vector<TextEdit> applyAll(QString& text, std::vector<Suggestion>& suggestions) {
    std::vector<TextEdit> edits;
    for (Suggestion& s : suggestions)
        if (auto edit = applySuggestion(text, s)) edits.push_back(std::move(*edit));
    return edits;
}

// Returns indexes into the full list, not copies, so the caller can apply the suggestion itself.
// No filter shows everything; an empty filter text matches the suggestions without a type.
std::vector<std::size_t> visibleSuggestions(const std::vector<Suggestion>& suggestions,
                                            const std::optional<QString>& typeFilter) {
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < suggestions.size(); ++i)
        if (!typeFilter || suggestions[i].type == *typeFilter) shown.push_back(i);
    return shown;
}

// The types come out in the order of their first appearance.
std::vector<std::pair<QString, int>> typeCounts(const std::vector<Suggestion>& suggestions) {
    std::vector<std::pair<QString, int>> counts;
    for (const Suggestion& s : suggestions) {
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == s.type; });
        if (it == counts.end()) counts.emplace_back(s.type, 1);
        else ++it->second;
    }
    return counts;
}

int unappliedCount(const std::vector<Suggestion>& suggestions) {
    return int(std::count_if(suggestions.begin(), suggestions.end(), [](const Suggestion& s) { return !s.applied; }));
}

QString typeLabel(const QString& type) {
    // Handled apart because capitalised would leave the underscores: "Show_vs_tell".
    if (type == QLatin1String("show_vs_tell")) return QStringLiteral("Show vs Tell");
    return type.isEmpty() ? QStringLiteral("Other") : capitalised(type);
}

QColor typeColor(const QString& type) {
    if (type == QLatin1String("clarity")) return TessarineColors::info;
    if (type == QLatin1String("pacing")) return QColor::fromRgba(kAmber);
    if (type == QLatin1String("dialogue")) return QColor::fromRgba(0xFF6F8A7A);
    if (type == QLatin1String("style")) return QColor::fromRgba(0xFF7A5EA8);
    if (type == QLatin1String("grammar")) return QColor::fromRgba(kRed);
    if (type == QLatin1String("show_vs_tell")) return QColor::fromRgba(kGreen);
    return QColor::fromRgba(kGrey);
}

QColor severityColor(const QString& severity) {
    if (severity == QLatin1String("significant")) return QColor::fromRgba(kRed);
    if (severity == QLatin1String("moderate")) return QColor::fromRgba(kAmber);
    return QColor::fromRgba(kGrey);
}

QString severityTooltip(const QString& severity) {
    return (severity.isEmpty() ? QStringLiteral("Unrated") : capitalised(severity)) + QStringLiteral(" severity");
}

QString readabilityBand(double readingEase) {
    // The bounds run downwards and the first that fits wins, each including its own value: 70 is
    // "Easy" and 69.9 is "Plain".
    if (readingEase >= 80) return QStringLiteral("Very easy");
    if (readingEase >= 70) return QStringLiteral("Easy");
    if (readingEase >= 60) return QStringLiteral("Plain");
    if (readingEase >= 50) return QStringLiteral("Fairly hard");
    if (readingEase >= 30) return QStringLiteral("Hard");
    return QStringLiteral("Very hard");
}

// Halves go away from zero: 12.5 gives 13 and -2.5 gives -3.
long long roundHalfAway(double value) { return std::llround(value); }

QString statsSubtitle(const std::optional<TextStats>& stats) {
    // A text without words gets the same hint as missing statistics, since its averages would say
    // nothing.
    if (!stats || stats->wordCount == 0) return QStringLiteral("Instant on-device style stats.");
    return readabilityBand(stats->readingEase) + QStringLiteral(" readability \u00b7 ") +
           QString::number(stats->wordCount) + QStringLiteral(" words \u00b7 avg ") +
           QString::number(roundHalfAway(stats->avgWordsPerSentence)) + QStringLiteral(" words/sentence");
}

bool adverbWarning(const TextStats& stats) {
    // The first test keeps the division from meaning 0 / 0. The limit itself does not warn: 4
    // adverbs in 100 words pass, 5 warn.
    return stats.wordCount >= 1 && double(stats.adverbCount) / double(stats.wordCount) > 0.04;
}

// Multiplying avoids a division by zero sentences. With 8 sentences, 2 passives pass and 3 warn.
bool passiveWarning(const TextStats& stats) { return stats.passiveCount > 0.25 * stats.sentenceCount; }

QString frequencyPill(const WordFrequency& entry, bool bareWhenOnce) {
    if (bareWhenOnce && entry.count == 1) return entry.word;
    return entry.word + QStringLiteral(" \u00d7") + QString::number(entry.count);
}

// Rethrowing is how the type behind the pointer is found, so the pointer must hold an exception;
// rethrow_exception does not allow null.
QString failureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const UnexpectedResponseFormat& e) {
        return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
    } catch (const LocalLlmError& e) {
        return QString::fromUtf8(e.what());  // already "Exception: ..."
    } catch (...) {
        // A failed call reads as everywhere else in the studio, not as the call's own wording.
        return errorText(error);
    }
}

}  // namespace tessarine_studio::ai_editor
