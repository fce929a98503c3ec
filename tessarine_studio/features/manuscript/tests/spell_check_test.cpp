/*
 * Tests spell checking in three layers: a checker that reads a word list, a service that chooses
 * between a host channel and that checker, and a checker that turns answers into underlines for an
 * editor's document. The first two run on a temporary word list and preference file created for
 * each test. The underline tests replace the real check with a scripted one that records each
 * question and can hold back its answer, so edits can be made while a check is running. A last
 * test covers which preference store is used as editors come and go.
 */
#include "features/manuscript/rich_spell_checker.h"
#include "features/manuscript/spell_check_service.h"

#include "core/platform/method_channel.h"
#include "core/preferences/preference_store.h"

#include "controller/rich_controller.h"
#include "document/document.h"
#include "document/nodes/leaf.h"
#include "document/nodes/line.h"
#include "document/attribute.h"
#include "editor/text_line.h"

#include "test_task.h"
#include "test_wait.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using namespace Qt::Literals::StringLiterals;

using tessarine_testing::waitForTask;
using tessarine_testing::waitUntil;

class DictionaryTest : public ::testing::Test {
protected:
    // The directory outlives the preference store because members are destroyed in reverse order.
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> prefs;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QFile list(dir.filePath(QStringLiteral("en_words.txt")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        // Capitals never match; one-letter lines are dropped; "cat" twice stays twice.
        list.write(
            "writer\nwriters\ndon't\nrock\nroll\nthe\nthen\nthem\nthey\ncat\ncat\nCapital\na\n  spaced  \n"
            "cart\ncast\nchat\ncoat\ncut\nact\n");
        // Closing flushes the list to disk before a checker opens the file by path.
        list.close();
        prefs = std::make_unique<PreferenceStore>(dir.filePath(QStringLiteral("prefs.ini")));
    }
    // Each call gives a fresh checker over the same word list and preferences, so a second call
    // acts as a restart. The getter holds a bare pointer, so the checker must not outlive prefs.
    std::unique_ptr<DictionarySpellChecker> checker() {
        PreferenceStore* store = prefs.get();
        return std::make_unique<DictionarySpellChecker>(dir.filePath(QStringLiteral("en_words.txt")),
                                                        [store] { return store; });
    }
    // Turns ranges back into the words they cover, so a wrong offset shows up as a wrong word.
    static QStringList words(const QString& text, const std::vector<SpellRange>& ranges) {
        QStringList out;
        for (const SpellRange& r : ranges) out << text.mid(r.start, r.length);
        return out;
    }
};

// Words are compared in lower case with entries kept as written: "The" matches "the", while
// "Capital" in the list matches neither spelling. In "cat's' 3cats" the possessive passes, the
// digit is left out and only "cats" is flagged.
TEST_F(DictionaryTest, FlagsWordsThatAreNotKnown) {
    auto dict = checker();
    struct Case {
        QString text;
        QStringList flagged;
    };
    const std::vector<Case> cases = {
        {u""_s, {}},
        {u"a I x"_s, {}},                                      // single letters never
        {u"The writer's cat"_s, {}},                           // capitalised, possessive
        {u"writers' don't don\u2019t"_s, {}},                  // both apostrophes
        {u"rock-n-roll"_s, {}},                                // n is one letter
        {u"Capital capital"_s, {u"Capital"_s, u"capital"_s}},  // a list entry with capitals never matches
        {u"teh cat sat"_s, {u"teh"_s, u"sat"_s}},
        {u"spaced"_s, {}},                 // entries are trimmed
        {u"cat's' 3cats"_s, {u"cats"_s}},  // digits separate words
    };
    for (const Case& c : cases) {
        const auto ranges = waitForTask(dict->check(c.text));
        EXPECT_EQ(words(c.text, ranges), c.flagged) << c.text.toStdString();
    }
}

TEST_F(DictionaryTest, RangesCountUtf16UnitsPastSurrogatePairs) {
    auto dict = checker();
    const QString text = QStringLiteral("\U0001F600 teh");
    const auto ranges = waitForTask(dict->check(text));
    ASSERT_EQ(ranges.size(), 1u);
    // The emoji takes two UTF-16 units, 0 and 1, and the blank is at 2, so "teh" starts at 3.
    // Counting code points would give 2.
    EXPECT_EQ(ranges[0], (SpellRange{3, 3}));
}

// A known word has no suggestions. For "cta" the nearest is "cat", one swap away and given twice
// because the list holds it twice. Then come "act", "chat" and "coat" at distance 2, and "cut",
// equally near but later in the alphabet, is cut off by the limit of five.
TEST_F(DictionaryTest, SuggestsAtMostFiveNearestThenAlphabetical) {
    auto dict = checker();
    EXPECT_TRUE(waitForTask(dict->suggestions(QStringLiteral("cat"))).isEmpty());
    EXPECT_EQ(waitForTask(dict->suggestions(QStringLiteral("cta"))),
              (QStringList{u"cat"_s, u"cat"_s, u"act"_s, u"chat"_s, u"coat"_s}));
    EXPECT_EQ(waitForTask(dict->suggestions(QStringLiteral("thay"))),
              (QStringList{u"they"_s, u"chat"_s, u"the"_s, u"them"_s, u"then"_s}));
    EXPECT_TRUE(waitForTask(dict->suggestions(QStringLiteral("   "))).isEmpty());
}

// Swapping two neighbours is one edit, so "cat" to "cta" is 1 and "abcd" to "badc", two swaps, is
// 2. The rows that give 3 lie just beyond the two edits that suggestions reach.
TEST(BoundedEditDistance, CountsEditsUpToTwo) {
    struct Case {
        const char* a;
        const char* b;
        int d;
    };
    for (const Case& c : std::vector<Case>{{"cat", "cat", 0},
                                           {"cat", "cta", 1},
                                           {"cat", "cart", 1},
                                           {"cat", "dog", 3},
                                           {"ab", "abcde", 3},
                                           {"", "ab", 2},
                                           {"kitten", "sitting", 3},
                                           {"abcd", "badc", 2}})
        EXPECT_EQ(DictionarySpellChecker::boundedEditDistance(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.d)
            << c.a << " " << c.b;
}

TEST_F(DictionaryTest, LearnedWordsSurviveARestartIgnoredOnesDoNot) {
    {
        // The inner block destroys this checker before the next one is made, so only what reached
        // the preferences can carry over.
        auto dict = checker();
        waitForTask(dict->learnWord(QStringLiteral("Tessarine")));
        dict->ignoreWord(QStringLiteral("zorb"));
        EXPECT_TRUE(waitForTask(dict->check(QStringLiteral("tessarine zorb"))).empty());
        const auto stored = prefs->getString(QString::fromLatin1(kLearnedWordsKey));
        ASSERT_TRUE(stored);
        // The word was learned as "Tessarine" but is stored in lower case, the form in which
        // checked words are compared. The ignored word is not written at all.
        EXPECT_EQ(*stored, QStringLiteral(R"(["tessarine"])"));
        // Learning it again leaves the stored list alone.
        prefs->setString(QString::fromLatin1(kLearnedWordsKey), QStringLiteral(R"(["tessarine","marker"])"));
        // The extra "marker" entry was put in the store behind the checker's back. Writing the
        // list again from the checker's own memory would lose it, so its survival shows that a
        // known word causes no write.
        waitForTask(dict->learnWord(QStringLiteral("tessarine")));
        EXPECT_EQ(*prefs->getString(QString::fromLatin1(kLearnedWordsKey)),
                  QStringLiteral(R"(["tessarine","marker"])"));
    }
    auto restarted = checker();
    const QString text = QStringLiteral("tessarine zorb");
    // "tessarine" comes back from the preferences, while "zorb" was ignored only in the memory of
    // the first checker and is flagged again.
    EXPECT_EQ(words(text, waitForTask(restarted->check(text))), QStringList{u"zorb"_s});
    // A learned word is no suggestion and has none.
    EXPECT_TRUE(waitForTask(restarted->suggestions(QStringLiteral("tessarine"))).isEmpty());
}

TEST_F(DictionaryTest, AMissingWordListFailsChecksButNotIgnore) {
    // The preference getter returns null here, so these calls also have to work without a store.
    DictionarySpellChecker dict(dir.filePath(QStringLiteral("absent.txt")), [] { return nullptr; });
    EXPECT_THROW(waitForTask(dict.check(QStringLiteral("word"))), std::exception);
    EXPECT_THROW(waitForTask(dict.suggestions(QStringLiteral("word"))), std::exception);
    dict.ignoreWord(QStringLiteral("word"));
    // Empty text is answered without needing the word list, even after earlier checks have failed.
    EXPECT_TRUE(waitForTask(dict.check(QString())).empty());
}

// ---- routing ----

class RoutingTest : public DictionaryTest {
protected:
    MethodChannelRegistry channels;
    int checks = 0;
    // Sets the channel's handler, replacing an earlier one, so a test can change how the host
    // behaves in the middle of a run.
    void serve(std::function<MethodResult(const MethodCall&)> handler) {
        channels.setHandler(QString::fromLatin1(kSpellCheckChannel), std::move(handler));
    }
};

// Only a probe that succeeds with true selects the host. False, an empty success, an error, not
// implemented and no handler at all lead to the dictionary.
TEST_F(RoutingTest, ProbeRoutesOnceForTheRun) {
    struct Case {
        const char* name;
        std::optional<MethodResult> probe;  // none: no handler at all
        bool native;
    };
    const std::vector<Case> cases = {
        {"no handler", std::nullopt, false},
        {"answers false", MethodResult::success(false), false},
        {"answers nothing", MethodResult::success(), false},
        {"not implemented", MethodResult::notImplemented(), false},
        {"error", MethodResult::error(QStringLiteral("E")), false},
        {"answers true", MethodResult::success(true), true},
    };
    for (const Case& c : cases) {
        MethodChannelRegistry registry;
        int probes = 0;
        // Without a probe result nothing is registered, so the channel has no handler.
        if (c.probe) {
            const MethodResult probe = *c.probe;
            registry.setHandler(QString::fromLatin1(kSpellCheckChannel), [&probes, probe](const MethodCall& call) {
                if (call.method == QLatin1String("isAvailable")) {
                    ++probes;
                    return probe;
                }
                // The host marks {0, 3}, which is "cat" in the text used below. The dictionary
                // would mark "teh" at {4, 3}, so the ranges alone show who answered.
                return MethodResult::success(QVariantList{QVariantMap{{u"start"_s, 0}, {u"length"_s, 3}}});
            });
        }
        auto dict = checker();
        // Each case needs a new service because the outcome of the probe is kept for the service's
        // lifetime.
        SpellCheckService service(registry, *dict);
        EXPECT_TRUE(waitForTask(service.check(QString())).empty()) << c.name;
        EXPECT_EQ(probes, 0) << c.name << ": an empty text asks nothing";
        const auto ranges = waitForTask(service.check(QStringLiteral("cat teh")));
        // The second check must reuse the first routing decision, so the probe count below stays
        // at 1.
        const auto again = waitForTask(service.check(QStringLiteral("cat teh")));
        EXPECT_EQ(ranges, again);
        const std::vector<SpellRange> expected =
            c.native ? std::vector<SpellRange>{{0, 3}} : std::vector<SpellRange>{{4, 3}};
        EXPECT_EQ(ranges, expected) << c.name;
        EXPECT_EQ(probes, c.probe ? 1 : 0) << c.name;
    }
}

TEST_F(RoutingTest, AfterATrueProbeErrorsGiveNothingAndAMissingHandlerFallsBack) {
    auto dict = checker();
    SpellCheckService service(channels, *dict);
    // Here the host is chosen but then fails. An error means no ranges and no suggestions. It does
    // not send the text to the dictionary, which would have flagged "teh".
    serve([](const MethodCall& call) {
        if (call.method == QLatin1String("isAvailable")) return MethodResult::success(true);
        return MethodResult::error(QStringLiteral("INVALID_ARGS"));
    });
    EXPECT_TRUE(waitForTask(service.check(QStringLiteral("teh"))).empty());
    EXPECT_TRUE(waitForTask(service.suggestions(QStringLiteral("teh"))).isEmpty());
    // An empty function leaves the channel without a handler. This case does fall back to the
    // dictionary, although the probe had already answered true.
    serve({});
    EXPECT_EQ(waitForTask(service.check(QStringLiteral("teh"))), (std::vector<SpellRange>{{0, 3}}));
    EXPECT_FALSE(waitForTask(service.suggestions(QStringLiteral("thay"))).isEmpty());
    // A success whose value is not a list of ranges is neither an empty result nor a reason to
    // fall back: the check throws.
    serve([](const MethodCall& call) {
        if (call.method == QLatin1String("check")) return MethodResult::success(QStringLiteral("nonsense"));
        return MethodResult::success(true);
    });
    EXPECT_THROW(waitForTask(service.check(QStringLiteral("teh"))), std::exception);
}

TEST_F(RoutingTest, LongTextsGoToTheHostInSlicesAtLineBreaksWithOffsetsKept) {
    auto dict = checker();
    SpellCheckService service(channels, *dict);
    // A small limit makes slicing visible in a short text. The second line is 14 units long and
    // still goes out whole, since slices end at line breaks.
    service.setSliceLength(10);
    QStringList sent;
    serve([&sent](const MethodCall& call) {
        if (call.method == QLatin1String("isAvailable")) return MethodResult::success(true);
        const QString text = call.arguments.toMap().value(QStringLiteral("text")).toString();
        sent << text;
        QVariantList ranges;
        // Offsets in the reply count from the start of the slice received, so the service has to
        // add where that slice begins in the full text.
        for (qsizetype at = text.indexOf(QLatin1String("teh")); at >= 0;
             at = text.indexOf(QLatin1String("teh"), at + 1))
            ranges << QVariantMap{{u"start"_s, qlonglong(at)}, {u"length"_s, 3}};
        return MethodResult::success(ranges);
    });
    const QString text = QStringLiteral("one teh\ntwo three teh\nteh\n");
    const auto ranges = waitForTask(service.check(text));
    EXPECT_EQ(sent, (QStringList{u"one teh\n"_s, u"two three teh\n"_s, u"teh\n"_s}));
    // The slices start at 0, 8 and 22. The "teh" at 4, 10 and 0 within them becomes 4, 18 and 22.
    EXPECT_EQ(ranges, (std::vector<SpellRange>{{4, 3}, {18, 3}, {22, 3}}));
}

// ---- underlines ----

struct ScriptedChecks {
    std::vector<QString> asked;
    std::map<QString, std::vector<SpellRange>> answers;
    std::shared_ptr<QTimer> gate;  // when set, answers wait for it
    // The returned function keeps a pointer to this object, so the script must outlive the checker
    // that uses it. The tests declare it first for that reason.
    RichSpellChecker::CheckFn fn() {
        return [this](QString text) -> QCoro::Task<std::vector<SpellRange>> {
            // Recorded before the wait, so a test can see that a question is out while its answer
            // is still held back.
            asked.push_back(text);
            // The local copy of the shared pointer keeps the timer alive while the coroutine
            // waits, even if gate is changed meanwhile.
            if (auto g = gate) co_await qCoro(g.get(), &QTimer::timeout);
            // Looked up only after the wait, so an answer can be scripted until then. Text without
            // a scripted answer gives no ranges.
            co_return answers[text];
        };
    }
};

// The holder owns the controller and the returned pointer is only a shortcut, valid while the
// holder keeps it. The text must end in a newline, as a document does.
rich_text_editor::RichController* controllerWith(std::unique_ptr<rich_text_editor::RichController>& holder,
                                                 const QString& text) {
    holder = std::make_unique<rich_text_editor::RichController>(std::shared_ptr<rich_text_editor::Document>(
        rich_text_editor::Document::fromDelta(rich_text_editor::Delta().insert(text))));
    return holder.get();
}

TEST(RichSpellCheckerTest, RunsAreCutAtMisspeltRanges) {
    std::unique_ptr<rich_text_editor::RichController> holder;
    auto* c = controllerWith(holder, QStringLiteral("Hello wrold and teh end\n"));
    ScriptedChecks checks;
    checks.answers[QStringLiteral("Hello wrold and teh end\n")] = {{6, 5}, {16, 3}};
    RichSpellChecker checker(*c, checks.fn());
    // The check starts at once but its answer may arrive later, hence the wait for errors before
    // spans are built.
    checker.forceRecheck();
    ASSERT_TRUE(waitUntil([&] { return !checker.errors().empty(); }));
    const auto* leaf = c->document().root().first();
    ASSERT_NE(leaf, nullptr);
    const auto* text =
        static_cast<const rich_text_editor::RichText*>(static_cast<const rich_text_editor::Line*>(leaf)->firstLeaf());
    rich_text_editor::TextStyle bold;
    bold.fontWeight = 700;
    struct Case {
        int offset;
        QString text;
        QStringList pieces;
        std::vector<bool> wavy;
    };
    // Offsets place a run within the document. The run "old an" starts at 8 and "wrold" covers 6
    // to 10, so units 8 to 10 are wavy and " an" is a plain piece of its own.
    const std::vector<Case> cases = {
        {0,
         u"Hello wrold and teh end"_s,
         {u"Hello "_s, u"wrold"_s, u" and "_s, u"teh"_s, u" end"_s},
         {false, true, false, true, false}},
        {7, u"rol"_s, {u"rol"_s}, {true}},       // wholly inside one range: one piece
        {0, u"Hello"_s, {u"Hello"_s}, {false}},  // touches none
        {8, u"old an"_s, {u"old"_s, u" an"_s}, {true, false}},
    };
    for (const Case& k : cases) {
        rich_text_editor::TextSpanRequest request{text, k.offset, k.text, &bold, false};
        const auto spans = checker.buildSpan(request);
        QStringList pieces;
        std::vector<bool> wavy;
        for (const auto& s : spans) {
            pieces << s.text;
            // The decoration is a set of flags, so the wavy bit is tested alone and other
            // decorations do not disturb the result.
            wavy.push_back((s.style.decoration.value_or(0) & rich_text_editor::DecorationWavy) != 0);
            EXPECT_EQ(s.style.fontWeight, 700) << "the run's style is kept";
        }
        EXPECT_EQ(pieces, k.pieces) << k.text.toStdString();
        EXPECT_EQ(wavy, k.wavy) << k.text.toStdString();
    }
    checker.setUnderlinesEnabled(false);
    // With underlines off, a run that contains an error comes back uncut.
    EXPECT_EQ(checker.buildSpan({text, 0, QStringLiteral("Hello wrold"), &bold, false}).size(), 1u);
}

TEST(RichSpellCheckerTest, AnAnswerForTextThatChangedMeanwhileIsDropped) {
    std::unique_ptr<rich_text_editor::RichController> holder;
    auto* c = controllerWith(holder, QStringLiteral("teh\n"));
    ScriptedChecks checks;
    // The gate holds the first answer so that the text can change while that check is still
    // running.
    checks.gate = std::make_shared<QTimer>();
    checks.gate->setSingleShot(true);
    checks.answers[QStringLiteral("teh\n")] = {{0, 3}};
    checks.answers[QStringLiteral("ok teh\n")] = {{3, 3}};
    RichSpellChecker checker(*c, checks.fn());
    checker.forceRecheck();
    ASSERT_EQ(checks.asked.size(), 1u);
    c->replaceText(0, 0, QStringLiteral("ok "), std::nullopt);
    EXPECT_TRUE(checker.pending());
    checks.gate->start(0);
    // Releasing the first answer makes the checker notice the changed text and ask again, with the
    // new text.
    ASSERT_TRUE(waitUntil([&] { return checks.asked.size() == 2; }));
    // The first answer ({0,3}) never showed: it would underline "ok ".
    EXPECT_TRUE(checker.errors().empty());
    // The timer is single-shot and the second check waits on it too, so it has to be started
    // again.
    checks.gate->start(0);
    ASSERT_TRUE(waitUntil([&] { return !checker.pending(); }));
    EXPECT_EQ(checker.errors(), (std::vector<SpellRange>{{3, 3}}));
}

// The view redraws only where underlines came or went, at the offsets of the text as it is now.
TEST(RichSpellCheckerTest, UnderlineChangesNameTheirRangesInTheCurrentText) {
    std::unique_ptr<rich_text_editor::RichController> holder;
    auto* c = controllerWith(holder, QStringLiteral("teh cat and dgo\n"));
    ScriptedChecks checks;
    checks.answers[QStringLiteral("teh cat and dgo\n")] = {{0, 3}, {12, 3}};
    RichSpellChecker checker(*c, checks.fn());
    std::vector<std::vector<SpellRange>> told;
    // Connected before the first check, so the announcement of its two ranges is recorded as well.
    QObject::connect(&checker, &RichSpellChecker::underlinesChanged,
                     [&told](const std::vector<SpellRange>& ranges) { told.push_back(ranges); });
    checker.forceRecheck();
    ASSERT_TRUE(waitUntil([&] { return !checker.pending() && checker.errors().size() == 2; }));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], (std::vector<SpellRange>{{0, 3}, {12, 3}}));
    // Typing between the two: the first stays, the second moved by the two characters, and the
    // first keystroke only (the underlines are gone until the next answer).
    c->replaceText(7, 0, QStringLiteral("s!"), std::nullopt);
    c->replaceText(9, 0, QStringLiteral("?"), std::nullopt);
    ASSERT_EQ(told.size(), 2u);
    // "s!" goes in at 7, before "dgo", whose range moves from 12 to 14, while "teh" at 0 stays.
    // The later "?" adds no signal because no underlines are left to remove.
    EXPECT_EQ(told[1], (std::vector<SpellRange>{{0, 3}, {14, 3}}));
    // An edit inside a marked word covers the edited stretch.
    checks.answers[QStringLiteral("teh cats!? and dgo\n")] = {{0, 3}};
    // The new answer could still be scripted after the edits because the check that follows them
    // runs only during this wait.
    ASSERT_TRUE(waitUntil([&] { return !checker.pending(); }));
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[2], (std::vector<SpellRange>{{0, 3}}));
    c->replaceText(1, 1, QStringLiteral("he"), std::nullopt);
    ASSERT_EQ(told.size(), 4u);
    // One character inside the word is replaced by two, so the marked range of 3 becomes 3 - 1 + 2
    // = 4.
    EXPECT_EQ(told[3], (std::vector<SpellRange>{{0, 4}}));
    // Switched off and on while shown: the same lines.
    checks.answers[QStringLiteral("thhe cats!? and dgo\n")] = {};
    ASSERT_TRUE(waitUntil([&] { return !checker.pending(); }));
    const auto before = told.size();
    checker.setUnderlinesEnabled(false);
    EXPECT_EQ(told.size(), before) << "no errors: nothing to draw again";
}

TEST(RichSpellCheckerTest, ASuggestionReplacesOnlyTheWordItWasFor) {
    std::unique_ptr<rich_text_editor::RichController> holder;
    auto* c = controllerWith(holder, QStringLiteral("a teh b\n"));
    ScriptedChecks checks;
    checks.answers[QStringLiteral("a teh b\n")] = {{2, 3}};
    RichSpellChecker checker(*c, checks.fn());
    checker.forceRecheck();
    ASSERT_TRUE(waitUntil([&] { return checker.errors().size() == 1; }));
    const SpellRange range = checker.errors()[0];
    // The word is read from the document at the given range. {6, 9} would end at 15, past the 8
    // units of text, so it gives no word.
    EXPECT_EQ(checker.wordFor(range), QStringLiteral("teh"));
    EXPECT_FALSE(checker.wordFor({6, 9}));
    c->replaceText(0, 0, QStringLiteral("xx"), std::nullopt);  // the range now holds "ateh"'s middle
    const auto askedBefore = checks.asked.size();
    // After the insert the range {2, 3} covers "a t" and no longer "teh". The word is compared
    // before anything is replaced, so a stale menu choice cannot overwrite other text.
    EXPECT_FALSE(checker.applyCorrection(range, QStringLiteral("teh"), QStringLiteral("the")));
    EXPECT_EQ(c->document().toPlainText(), QStringLiteral("xxa teh b\n"));
    EXPECT_GT(checks.asked.size(), askedBefore);  // checked again instead
    c->replaceText(0, 2, QString(), std::nullopt);
    // Removing the two characters puts "teh" back at 2, so the same old range is accepted again.
    EXPECT_TRUE(checker.applyCorrection(range, QStringLiteral("teh"), QStringLiteral("the")));
    EXPECT_EQ(c->document().toPlainText(), QStringLiteral("a the b\n"));
}

TEST(RichSpellCheckerTest, FormattingAloneDoesNotCheckAgain) {
    std::unique_ptr<rich_text_editor::RichController> holder;
    auto* c = controllerWith(holder, QStringLiteral("teh\n"));
    ScriptedChecks checks;
    RichSpellChecker checker(*c, checks.fn());
    checker.forceRecheck();
    // The first check must be finished here, or its own pending state would hide whether the
    // formatting started another.
    ASSERT_TRUE(waitUntil([&] { return checks.asked.size() == 1 && !checker.pending(); }));
    c->formatText(0, 3, rich_text_editor::Attribute("bold", rich_text_editor::AttributeScope::Inline, true));
    c->updateSelection(rich_text_editor::TextSelection::collapsed(2));
    // Neither bold nor a moved cursor changes the plain text, so the earlier answer still holds.
    EXPECT_FALSE(checker.pending());
}

TEST(SpellPreferenceSource, TheNewestLivingEditorsStoreIsUsedAndAGoneOneIsNeverRead) {
    QTemporaryDir dir;
    PreferenceStore first(dir.filePath(QStringLiteral("first.ini")));
    PreferenceStore second(dir.filePath(QStringLiteral("second.ini")));
    int secondReads = 0;
    auto older = std::make_unique<QObject>();
    auto newer = std::make_unique<QObject>();
    // The source is tied to the life of the object passed with it. It captures a store by
    // reference, so it must not be called once that object is gone.
    setSpellPreferenceSource(older.get(), [&first] { return &first; });
    setSpellPreferenceSource(newer.get(), [&] {
        ++secondReads;
        return &second;
    });
    EXPECT_EQ(spellPreferenceStore(), &second);
    // The newer editor goes (its container with it): its source is never called again.
    newer.reset();
    EXPECT_EQ(spellPreferenceStore(), &first);
    // Still 1, from the read made while the newer object was alive.
    EXPECT_EQ(secondReads, 1);
    older.reset();
    // With no living owner left there is no store, and callers get null.
    EXPECT_EQ(spellPreferenceStore(), nullptr);
}

}  // namespace
}  // namespace tessarine_studio
