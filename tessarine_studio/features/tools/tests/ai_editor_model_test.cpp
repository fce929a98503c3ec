// The AI editor without widgets: reading a reply, applying its edits, and what the output pane
// derives from the results.
#include "features/tools/ai_editor_model.h"

#include "features/tools/ai_prompts.h"
#include "features/tools/local_llm_service.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/definitions/server_exceptions_and_greeting.h"
#include "protocol/endpoint_call_exception.h"
#include "protocol/errors.h"

#include <gtest/gtest.h>

using namespace tessarine_studio;
using namespace tessarine_studio::ai_editor;

namespace {

// Builds a suggestion by hand, without the decoder. Explanation, severity and the applied flag
// keep the defaults of Suggestion. The type matters to counting and filtering but not to applying,
// so callers may leave it out.
Suggestion edit(const char* original, const char* suggested, const char* type = "style") {
    Suggestion s;
    s.type = QString::fromUtf8(type);
    s.original = QString::fromUtf8(original);
    s.suggested = QString::fromUtf8(suggested);
    return s;
}

TEST(AiEditorReply, DecodesWhatItCanAndFailsOnTheWrongKinds) {
    struct Case {
        const char* name;
        const char* reply;
        // An absent summary and an empty one must stay apart: std::nullopt stands for a missing
        // key or a JSON null, an empty QString for "summary":"" in the reply.
        std::optional<QString> summary;
        std::vector<std::pair<QString, QString>> kept;  // original → suggested
        bool fails = false;
    };
    // The decoder is lenient about whole entries and strict about kinds. From a list of "a", 3,
    // null and one object it keeps just the object, and it drops an object whose suggested text is
    // empty. A field of the wrong kind inside an object, such as "severity":2, fails the whole
    // reply, as does a top level that is not an object.
    const std::vector<Case> cases = {
        {"summary and one edit",
         R"({"summary":"Tight.","suggestions":[{"type":"pacing","original":"It was","suggested":"It felt",)"
         R"("explanation":"x","severity":"moderate"}]})",
         QStringLiteral("Tight."), {{QStringLiteral("It was"), QStringLiteral("It felt")}}},
        {"an empty suggestion is dropped",
         R"({"summary":"S","suggestions":[{"original":"a","suggested":""},{"original":"b","suggested":"c"}]})",
         QStringLiteral("S"), {{QStringLiteral("b"), QStringLiteral("c")}}},
        {"a plain string in the list is skipped", R"({"suggestions":["a", 3, null, {"original":"a","suggested":"b"}]})",
         std::nullopt, {{QStringLiteral("a"), QStringLiteral("b")}}},
        {"nulls count as absent", R"({"summary":null,"suggestions":null})", std::nullopt, {}},
        {"no keys at all", R"({})", std::nullopt, {}},
        {"an empty summary is a summary", R"({"summary":""})", QString(), {}},
        {"not JSON", "The passage reads well.", std::nullopt, {}, true},
        {"a fenced object from a server is not cut down", "```json\n{\"summary\":\"x\"}\n```", std::nullopt, {}, true},
        {"an array", R"([{"summary":"x"}])", std::nullopt, {}, true},
        {"a summary that is a number", R"({"summary":3})", std::nullopt, {}, true},
        {"suggestions that are an object", R"({"suggestions":{"original":"a"}})", std::nullopt, {}, true},
        {"a field that is a number", R"({"suggestions":[{"original":"a","suggested":"b","severity":2}]})",
         std::nullopt, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fails) {
            // Rows that fail leave summary and kept unread. The exception type is what counts
            // here, not its wording.
            EXPECT_THROW(decodeAnalysis(QString::fromUtf8(c.reply)), tessarine_client::ProtocolError);
            continue;
        }
        const Analysis a = decodeAnalysis(QString::fromUtf8(c.reply));
        EXPECT_EQ(a.summary, c.summary);
        // The loop below indexes a.suggestions up to the size of c.kept, so a shorter list would
        // be read past its end. ASSERT_EQ leaves the whole test on a mismatch, and the later rows
        // do not run.
        ASSERT_EQ(a.suggestions.size(), c.kept.size());
        for (std::size_t i = 0; i < c.kept.size(); ++i) {
            EXPECT_EQ(a.suggestions[i].original, c.kept[i].first);
            EXPECT_EQ(a.suggestions[i].suggested, c.kept[i].second);
            EXPECT_FALSE(a.suggestions[i].applied);
        }
    }
    // Absent fields take their defaults; present ones pass unchanged, unknown values too.
    const Analysis a = decodeAnalysis(QStringLiteral(
        R"({"suggestions":[{"original":"a","suggested":"b"},{"type":"tone","original":"c","suggested":"d","severity":"critical","explanation":"Why."}]})"));
    // The first entry has just its two texts and gets "style", "minor" and an empty explanation.
    // The second carries "critical", which the decoder passes on as it is; severityColor() gives
    // that value the same colour as "minor".
    ASSERT_EQ(a.suggestions.size(), 2u);
    EXPECT_EQ(a.suggestions[0].type, QStringLiteral("style"));
    EXPECT_EQ(a.suggestions[0].severity, QStringLiteral("minor"));
    EXPECT_EQ(a.suggestions[0].explanation, QString());
    EXPECT_EQ(a.suggestions[1].type, QStringLiteral("tone"));
    EXPECT_EQ(a.suggestions[1].severity, QStringLiteral("critical"));
    EXPECT_EQ(a.suggestions[1].explanation, QStringLiteral("Why."));
}

// A local model's reply takes two steps: extractJsonObject() cuts the object out of the prose and
// fence around it, then decodeAnalysis() reads it. The decoder alone does not accept a fence, as
// the table above shows.
TEST(AiEditorReply, ALocalModelsFencedReplyYieldsResultsAndABracelessOneTheFormatError) {
    const QString fenced = QStringLiteral("Sure!\n```json\n{\"summary\":\"Good.\",\"suggestions\":[]}\n```\nBye");
    EXPECT_EQ(decodeAnalysis(AiPrompts::extractJsonObject(fenced)).summary, QStringLiteral("Good."));
    // EXPECT_THROW would not do here, because failureText() needs the exception itself, and
    // std::current_exception() gives it only inside the handler. FAIL() returns from the test and
    // by default throws nothing, so the catch-all does not swallow it.
    try {
        AiPrompts::extractJsonObject(QStringLiteral("No braces here."));
        FAIL() << "extracted an object from prose";
    } catch (...) {
        EXPECT_EQ(failureText(std::current_exception()), QStringLiteral("Exception: Unexpected response format"));
    }
    try {
        // The error is built without "Exception: " in front; the text from failureText() has it.
        throw LocalLlmError(QStringLiteral("Local model error 500: overloaded"));
    } catch (...) {
        EXPECT_EQ(failureText(std::current_exception()), QStringLiteral("Exception: Local model error 500: overloaded"));
    }
}

// A failed call reads as the studio's other screens say it, never as the call's own wording
// (class name, status code); the editor's own failures keep their "Exception: " form.
TEST(AiEditorReply, AFailedCallReadsInPlainWords) {
    using tessarine_client::EndpointCallException;
    // Holding std::exception_ptr lets one table carry errors of different types, and
    // make_exception_ptr needs no try block. The rows differ in how much of the error reaches the
    // user: "boom" from a 500 is replaced, the words sent with a 400 are shown as they are, and
    // status -1 reads as a server that could not be reached.
    const struct {
        const char* name;
        std::exception_ptr error;
        QString shown;
    } cases[] = {
        {"server error", std::make_exception_ptr(EndpointCallException::forStatus(500, "boom")),
         QStringLiteral("The server ran into a problem. Try again later.")},
        {"unreachable", std::make_exception_ptr(EndpointCallException("Connection refused", -1)),
         QStringLiteral("Could not reach the server.")},
        {"refused with the server's words",
         std::make_exception_ptr(EndpointCallException::forStatus(400, "The excerpt is too long.")),
         QStringLiteral("The excerpt is too long.")},
        {"time-out", std::make_exception_ptr(tessarine_client::CallTimeoutException(20)),
         QStringLiteral("The server did not answer in time.")},
        {"AI turned off", std::make_exception_ptr(tessarine_client::AiDisabledException()),
         QStringLiteral("This AI feature is turned off for your account.")},
        {"braceless reply", std::make_exception_ptr(UnexpectedResponseFormat()),
         QStringLiteral("Exception: Unexpected response format")},
        {"local model", std::make_exception_ptr(LocalLlmError(QStringLiteral("Local model error 500: overloaded"))),
         QStringLiteral("Exception: Local model error 500: overloaded")},
        {"reply of the wrong kind",
         std::make_exception_ptr(tessarine_client::TypeError("The analysis's \"summary\" is not a text.")),
         QStringLiteral("The analysis's \"summary\" is not a text.")},
    };
    for (const auto& c : cases) {
        const QString shown = failureText(c.error);
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_FALSE(shown.contains(QStringLiteral("statusCode"))) << c.name;
    }
}

TEST(AiEditorApply, EachEditReplacesTheFirstOccurrenceOfWhatItQuotes) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<Suggestion> suggestions;
        std::vector<int> applyInOrder;  // indices applied one by one; empty: Apply All
        const char* after;
        // The final flag of each suggestion, by its index in suggestions and not by the order of
        // applying.
        std::vector<bool> applied;
    };
    // Matching is by exact text, case included, in the text as it stands at that moment. In the
    // row applied as 1, 0, 1, "black night" is not in "A dark night." at first and nothing
    // changes; edit 0 then gives "A black night." and the second try of edit 1 gives "A moonless
    // night."
    const std::vector<Case> cases = {
        {"the first of two occurrences", "the the cat sat. the the end.", {edit("the the", "the", "grammar")}, {0},
         "the cat sat. the the end.", {true}},
        {"an edited passage stays unapplied", "It was cold.", {edit("very cold", "cold")}, {0}, "It was cold.", {false}},
        {"case matters", "It was Very cold.", {edit("very cold", "cold")}, {0}, "It was Very cold.", {false}},
        {"all: a later edit quotes an earlier one's result", "It was very very cold.",
         {edit("very very", "so"), edit("so cold", "freezing")}, {}, "It was freezing.", {true, true}},
        {"the second alone first does nothing until the first is in", "A dark night.",
         {edit("dark night", "black night"), edit("black night", "moonless night")}, {1, 0, 1}, "A moonless night.",
         {true, true}},
        {"all leaves the missing one and writes the others", "A dark night. A bright day.",
         {edit("gone passage", "x"), edit("dark", "black"), edit("bright", "pale")}, {},
         "A black night. A pale day.", {false, true, true}},
        {"an applied edit is not applied again", "old old old", {edit("old", "new")}, {0, 0}, "new old old", {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = QString::fromUtf8(c.text);
        // Applying sets flags and the row is const, so the work is done on a copy.
        std::vector<Suggestion> suggestions = c.suggestions;
        if (c.applyInOrder.empty()) {
            // applyAll() returns one edit for each suggestion it could place, so the size must
            // equal the number of true flags: 2 of 3 in the row with "gone passage".
            const auto expected = std::size_t(std::count(c.applied.begin(), c.applied.end(), true));
            EXPECT_EQ(applyAll(text, suggestions).size(), expected);
        } else {
            // In the row with {0, 0} the second call could find another "old", but the applied
            // flag stops it. Without that check the text would end as "new new old".
            for (int i : c.applyInOrder) applySuggestion(text, suggestions[std::size_t(i)]);
        }
        EXPECT_EQ(text, QString::fromUtf8(c.after));
        for (std::size_t i = 0; i < c.applied.size(); ++i) EXPECT_EQ(suggestions[i].applied, c.applied[i]) << i;
    }
}

TEST(AiEditorApply, EditsSayWhereEachReplacementWentInTheTextAsItStoodThen) {
    QString text = QStringLiteral("It was very very cold.");
    std::vector<Suggestion> list = {edit("gone", "x"), edit("very very", "so"), edit("so cold", "freezing")};
    const std::vector<TextEdit> edits = applyAll(text, list);
    // Offsets belong to the text at the time of each edit. "very very" starts at 7 and is 9 long,
    // and replacing it gives "It was so cold."; there "so cold" starts at 7 and is 7 long. "gone"
    // is not found and adds no entry.
    EXPECT_EQ(edits, (std::vector<TextEdit>{{7, 9, QStringLiteral("so")}, {7, 7, QStringLiteral("freezing")}}));
    // Replayed in order on the original, they give the same text.
    QString replayed = QStringLiteral("It was very very cold.");
    // The order matters, because {7, 7} is right only in the text that the first edit left. Run
    // first on the original, it would cut out "very ve".
    for (const TextEdit& e : edits) replayed.replace(e.at, e.removed, e.inserted);
    EXPECT_EQ(replayed, text);
    Suggestion again = edit("It", "That");
    EXPECT_EQ(applySuggestion(text, again), (TextEdit{0, 2, QStringLiteral("That")}));
    // The second call has two reasons to do nothing: the flag is set, and "That was freezing." no
    // longer contains "It".
    EXPECT_EQ(applySuggestion(text, again), std::nullopt);
}

TEST(AiEditorResults, FilterAndCountsKeepTheOrderOfFirstAppearance) {
    std::vector<Suggestion> list = {edit("a", "b", "grammar"), edit("c", "d", "style"), edit("e", "f", "grammar"),
                                    edit("g", "h", "show_vs_tell")};
    // One applied edit among four shows which functions look at the flag: unappliedCount() gives
    // 3, while typeCounts() still gives 2 for grammar and the filter still lists index 0.
    list[0].applied = true;
    EXPECT_EQ(typeCounts(list), (std::vector<std::pair<QString, int>>{
                                    {QStringLiteral("grammar"), 2}, {QStringLiteral("style"), 1}, {QStringLiteral("show_vs_tell"), 1}}));
    // The result holds indices into the full list, not copies, so a filtered view can still reach
    // the real suggestion. std::nullopt means no filter; a type that no entry has gives an empty
    // list rather than everything.
    EXPECT_EQ(visibleSuggestions(list, std::nullopt), (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(visibleSuggestions(list, QStringLiteral("grammar")), (std::vector<std::size_t>{0, 2}));
    EXPECT_TRUE(visibleSuggestions(list, QStringLiteral("pacing")).empty());
    EXPECT_EQ(unappliedCount(list), 3);
    EXPECT_TRUE(typeCounts({}).empty());
}

TEST(AiEditorResults, LabelsAndColoursOfTypesAndSeverities) {
    struct Case {
        const char* type;
        const char* label;
        QColor colour;
    };
    // "tone", which is not one of the focus areas, still gets a readable label, but it shares its
    // colour with the empty type, shown as "Other".
    const Case types[] = {
        {"clarity", "Clarity", TessarineColors::info},        {"pacing", "Pacing", QColor::fromRgba(0xFFB88A3B)},
        {"dialogue", "Dialogue", QColor::fromRgba(0xFF6F8A7A)}, {"style", "Style", QColor::fromRgba(0xFF7A5EA8)},
        {"grammar", "Grammar", QColor::fromRgba(0xFF8A4A4A)},   {"show_vs_tell", "Show vs Tell", QColor::fromRgba(0xFF5C8A64)},
        {"tone", "Tone", QColor::fromRgba(0xFF9698B4)},         {"", "Other", QColor::fromRgba(0xFF9698B4)},
    };
    for (const Case& c : types) {
        EXPECT_EQ(typeLabel(QString::fromUtf8(c.type)), QString::fromUtf8(c.label)) << c.type;
        EXPECT_EQ(typeColor(QString::fromUtf8(c.type)), c.colour) << c.type;
    }
    // Cards carry their tag in capitals; the screen test finds them by texts such as "GRAMMAR".
    EXPECT_EQ(typeLabel(QStringLiteral("tone")).toUpper(), QStringLiteral("TONE"));
    // An unknown severity keeps its own name in the tooltip but takes the colour of "minor", as
    // "critical" shows. An empty value gets that colour too, and the tooltip "Unrated severity".
    const std::tuple<const char*, QRgb, const char*> severities[] = {
        {"significant", 0xFF8A4A4A, "Significant severity"}, {"moderate", 0xFFB88A3B, "Moderate severity"},
        {"minor", 0xFF9698B4, "Minor severity"},             {"critical", 0xFF9698B4, "Critical severity"},
        {"", 0xFF9698B4, "Unrated severity"},
    };
    for (const auto& [severity, colour, tooltip] : severities) {
        EXPECT_EQ(severityColor(QString::fromUtf8(severity)), QColor::fromRgba(colour)) << severity;
        EXPECT_EQ(severityTooltip(QString::fromUtf8(severity)), QString::fromUtf8(tooltip));
    }
}

TEST(AiEditorResults, ReadabilityBandsAndRounding) {
    // Each band includes its lower bound, so 80, 70, 60, 50 and 30 belong to the easier side. The
    // score is not rounded first: 79.99 is still "Easy", although it would round to 80.
    const std::pair<double, const char*> bands[] = {
        {100, "Very easy"}, {80, "Very easy"},    {79.99, "Easy"},     {70, "Easy"},          {69.9, "Plain"},
        {60, "Plain"},      {55, "Fairly hard"},  {50, "Fairly hard"}, {49.99, "Hard"},       {30, "Hard"},
        {29.99, "Very hard"}, {0, "Very hard"},
    };
    for (const auto& [ease, band] : bands) EXPECT_EQ(readabilityBand(ease), QString::fromUtf8(band)) << ease;
    // A half goes away from zero on both sides; rounding to even would give 2 and -2 here.
    EXPECT_EQ(roundHalfAway(2.5), 3);
    EXPECT_EQ(roundHalfAway(-2.5), -3);
    EXPECT_EQ(roundHalfAway(2.49), 2);
}

TEST(AiEditorResults, WarningsStartPastTheirLimits) {
    struct Case {
        int words, adverbs, sentences, passives;
        bool adverbWarns, passiveWarns;
    };
    // The first two rows bracket the limits: 4 adverbs in 100 words pass and 5 warn, 1 passive in
    // 4 sentences passes and 2 warn. The row of zeros has no words or sentences to measure against
    // and must not warn.
    const Case cases[] = {
        {100, 4, 4, 1, false, false},
        {100, 5, 4, 2, true, true},
        {0, 0, 0, 0, false, false},
        {1, 1, 1, 1, true, true},
    };
    for (const Case& c : cases) {
        // Filling in the counts by hand keeps TextStats::analyze() out, so a row tests the limits
        // alone.
        TextStats s;
        s.wordCount = c.words;
        s.adverbCount = c.adverbs;
        s.sentenceCount = c.sentences;
        s.passiveCount = c.passives;
        EXPECT_EQ(adverbWarning(s), c.adverbWarns) << c.words << " " << c.adverbs;
        EXPECT_EQ(passiveWarning(s), c.passiveWarns) << c.sentences << " " << c.passives;
    }
}

TEST(AiEditorResults, SubtitlePillsAndWordCount) {
    EXPECT_EQ(statsSubtitle(std::nullopt), QStringLiteral("Instant on-device style stats."));
    // A text of digits alone gets the same line as no stats at all.
    EXPECT_EQ(statsSubtitle(TextStats::analyze(QStringLiteral("12 34 56"))), QStringLiteral("Instant on-device style stats."));
    TextStats s;
    // 72.4 falls in the band from 70 to below 80, "Easy", and 14.5 is rounded away from zero to
    // 15.
    s.wordCount = 240;
    s.readingEase = 72.4;
    s.avgWordsPerSentence = 14.5;
    EXPECT_EQ(statsSubtitle(s), QStringLiteral("Easy readability \u00b7 240 words \u00b7 avg 15 words/sentence"));

    // The flag decides about a count of one: with true it is left out, with false it is shown.
    EXPECT_EQ(frequencyPill({QStringLiteral("quickly"), 1}, true), QStringLiteral("quickly"));
    EXPECT_EQ(frequencyPill({QStringLiteral("quickly"), 2}, true), QStringLiteral("quickly \u00d72"));
    EXPECT_EQ(frequencyPill({QStringLiteral("door"), 1}, false), QStringLiteral("door \u00d71"));

    // Words are the runs between whitespace, so leading, trailing and repeated spaces add nothing.
    // The last row has a no-break space and an em space, which separate words too.
    const std::pair<const char*, int> counts[] = {
        {"", 0}, {"    ", 0}, {"one", 1}, {"  two\twords \n", 2}, {"a  b\n\nc", 3}, {"\u00a0x\u2003y", 2},
    };
    for (const auto& [text, n] : counts) EXPECT_EQ(wordCount(QString::fromUtf8(text)), n) << text;
}

TEST(AiEditorFocus, AreasKeepTheOrderInWhichTheyWereChosen) {
    QStringList areas = EditorState().focusAreas;
    EXPECT_EQ(areas, (QStringList{QStringLiteral("Clarity"), QStringLiteral("Pacing"), QStringLiteral("Style")}));
    // Removing an area and choosing it again puts it at the end, so Clarity, Pacing, Style becomes
    // Clarity, Style, Pacing. The analysis request carries the areas in that order.
    toggleFocusArea(areas, QStringLiteral("Pacing"));
    toggleFocusArea(areas, QStringLiteral("Pacing"));
    EXPECT_EQ(areas, (QStringList{QStringLiteral("Clarity"), QStringLiteral("Style"), QStringLiteral("Pacing")}));
    // The loop walks a copy because toggleFocusArea() removes from areas; walking areas itself
    // would leave the iterators and the reference to the current area dangling.
    for (const QString& area : QStringList(areas)) toggleFocusArea(areas, area);
    EXPECT_TRUE(areas.isEmpty());
    EXPECT_EQ(focusAreaChoices(), (QStringList{QStringLiteral("Clarity"), QStringLiteral("Pacing"), QStringLiteral("Dialogue"),
                                               QStringLiteral("Style"), QStringLiteral("Show vs Tell"), QStringLiteral("Grammar")}));
}

}  // namespace
