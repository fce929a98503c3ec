/*
 * Checks the manuscript search from stored scene JSON to the text shown for a hit. Scene deltas
 * become plain text, an index over those texts yields matches as an entry position with start and
 * end offsets, and helpers turn a match into a snippet, a label or the next position. The offsets
 * refer to the unfolded text, so much of the checking is about case folding that must not move
 * them. The loader tests run real timers on the event loop and therefore wait for completion.
 */
#include "features/writing_rail/manuscript_search.h"
#include "features/writing_rail/scene_text_loader.h"

#include "test_wait.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <chrono>
#include <tuple>

using namespace tessarine_studio;

namespace writing_rail_tests {

namespace {

// The number is padded to twelve decimal digits, so 3 ends in 000000000003 and each test number
// gives a distinct, well-formed id.
tessarine_client::UuidValue railSceneId(int n) {
    return tessarine_client::UuidValue::parse(
        QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString());
}

// Ids and scene numbers count from 1 while entry positions count from 0: the third text has
// railSceneId(3) but is entry 2.
ManuscriptSearchIndex searchIndexOf(std::vector<QString> texts) {
    std::vector<SearchEntry> entries;
    for (int i = 0; i < static_cast<int>(texts.size()); ++i)
        entries.push_back({QStringLiteral("Chapter"), railSceneId(i + 1), QString(), i + 1});
    return ManuscriptSearchIndex(std::move(entries), std::move(texts));
}

std::vector<int> matchStarts(const std::vector<SearchMatch>& matches) {
    std::vector<int> s;
    for (const auto& m : matches) s.push_back(m.start);
    return s;
}

TEST(DeltaToPlainText, JoinsTextInsertsAndRejectsOtherShapes) {
    // Only string inserts contribute, joined in order with their line breaks and without
    // attributes. A list element that is no object, or has no insert, is skipped without losing
    // the rest; input that is not a JSON list gives empty text.
    const std::pair<const char*, const char*> cases[] = {
        {R"([{"insert":"Hello "},{"insert":"world","attributes":{"bold":true}},{"insert":"\n"}])", "Hello world\n"},
        {R"([{"insert":"a"},{"insert":{"image":"x.png"}},{"insert":"b"}])", "ab"},  // embeds add nothing
        {R"([{"retain":3},"loose",{"insert":"z"}])", "z"},
        {R"({"ops":[{"insert":"x"}]})", ""},  // not a list
        {"not json", ""},
        {"", ""},
    };
    for (const auto& [json, text] : cases)
        EXPECT_EQ(deltaToPlainText(std::string_view(json)), QString::fromUtf8(text)) << json;
    EXPECT_EQ(deltaToPlainText(std::nullopt), QString());
}

TEST(ManuscriptSearch, OccurrencesNeverOverlap) {
    // The scan resumes after the end of a hit, so "aa" is found in "aaaa" at 0 and 2 but not at 1.
    EXPECT_EQ(findOccurrences(QStringLiteral("aaaa"), QStringLiteral("aa")), (std::vector<int>{0, 2}));
    // An empty needle would fit at every position; it counts as no match.
    EXPECT_EQ(findOccurrences(QStringLiteral("abc"), QString()), std::vector<int>{});
    const auto index = searchIndexOf({QStringLiteral("aaaa")});
    EXPECT_EQ(matchStarts(index.search(QStringLiteral("aa"), false)), (std::vector<int>{0, 2}));
}

TEST(ManuscriptSearch, CaseFoldingKeepsOffsetsAfterDottedCapitalI) {
    // Lowercasing the whole text turns "İ" into two units and shifts every offset behind it.
    const QString text = QStringLiteral("İstanbul and THE end, the close");
    const auto index = searchIndexOf({text});
    const auto matches = index.search(QStringLiteral("the"), false);
    ASSERT_EQ(matches.size(), 2u);
    // Cutting the original text with the offsets proves they were not shifted: "THE" starts at 13,
    // behind the eight units of "İstanbul" and " and ".
    EXPECT_EQ(text.mid(matches[0].start, matches[0].end - matches[0].start), QStringLiteral("THE"));
    EXPECT_EQ(text.mid(matches[1].start, matches[1].end - matches[1].start), QStringLiteral("the"));
    EXPECT_EQ(foldCase(text).size(), text.size());
    // Outside the basic plane too.
    const QString deseret = QString::fromUcs4(U"x\U00010400y");
    // This letter takes two UTF-16 units in either case. Folding unit by unit would leave it
    // unchanged, so the pair has to be folded as one code point.
    EXPECT_EQ(foldCase(deseret), QString::fromUcs4(U"x\U00010428y"));
}

TEST(ManuscriptSearch, CaseSensitivityAndSpaces) {
    const auto index = searchIndexOf({QStringLiteral("Rain, RAIN and rain.  ")});
    EXPECT_EQ(matchStarts(index.search(QStringLiteral("rain"), false)), (std::vector<int>{0, 6, 15}));
    EXPECT_EQ(matchStarts(index.search(QStringLiteral("rain"), true)), (std::vector<int>{15}));
    // The query is not trimmed: two spaces are a real search and hit the pair after the full stop,
    // at 20.
    EXPECT_EQ(matchStarts(index.search(QStringLiteral("  "), false)), (std::vector<int>{20}));
    EXPECT_TRUE(index.search(QString(), false).empty());
}

TEST(ManuscriptSearch, MatchesFollowIndexOrderAndTheLiveSceneText) {
    const auto index =
        searchIndexOf({QStringLiteral("one cat"), QStringLiteral("no match"), QStringLiteral("cat cat")});
    auto matches = index.search(QStringLiteral("cat"), false);
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0].entry, 0);
    EXPECT_EQ(matches[2].entry, 2);
    EXPECT_EQ(matches[2].start, 4);
    // The scene open in the editor is read as it is now.
    const LiveSceneText live = std::make_pair(1, QStringLiteral("a Cat here"));
    // The live text replaces entry 1 for this call only. "no match" had no hit and "a Cat here"
    // has one, so the three matches become four, with the new one between its neighbours.
    matches = index.search(QStringLiteral("cat"), false, live);
    ASSERT_EQ(matches.size(), 4u);
    EXPECT_EQ(matches[1].entry, 1);
    EXPECT_EQ(matches[1].start, 2);
    // The snippet text must come from the same live scene as the search, or the offsets would
    // point into a different string.
    EXPECT_EQ(index.textOf(matches[1], live), QStringLiteral("a Cat here"));
    EXPECT_EQ(index.textOf(matches[0], live), QStringLiteral("one cat"));
    EXPECT_EQ(index.entryOf(railSceneId(3)), 2);
    EXPECT_EQ(index.entryOf(railSceneId(9)), -1);
}

TEST(ManuscriptSearch, MatchesReadInAnyOrderEqualEveryOccurrence) {
    // The empty scene and the one without a hit lie between scenes that match, so turning a flat
    // match number into an entry has to step over scenes that hold none.
    const std::vector<QString> texts{QStringLiteral("The tide, the TIDE."), QString(), QStringLiteral("no hit"),
                                     QStringLiteral("aaaa tt t"), QStringLiteral("İt is the end")};
    const auto index = searchIndexOf(texts);
    const LiveSceneText live = std::make_pair(2, QStringLiteral("now T is here"));
    struct Case {
        const char* query;
        bool caseSensitive;
        bool withLive;
    };
    // Query "aa" gives two matches, both in entry 3 at 0 and 2. Query "T" with case kept gives 0
    // and 14 in entry 0 and skips the lowercase letters between them.
    for (const Case& c :
         {Case{"t", false, false}, Case{"t", false, true}, Case{"T", true, false}, Case{"aa", false, false},
          Case{"tide", false, false}, Case{"x", false, false}, Case{"i", false, true}}) {
        const QString query = QString::fromUtf8(c.query);
        // The oracle: every occurrence in every text, in order.
        std::vector<SearchMatch> expected;
        for (int i = 0; i < int(texts.size()); ++i) {
            const QString& text = c.withLive && i == live->first ? live->second : texts[i];
            const QString hay = c.caseSensitive ? text : foldCase(text);
            for (int at : findOccurrences(hay, c.caseSensitive ? query : foldCase(query)))
                expected.push_back(SearchMatch{i, at, at + int(query.size())});
        }
        const SearchMatches lazy = index.searchLazily(query, c.caseSensitive, c.withLive ? live : std::nullopt);
        // The sizes have to agree before the loop below, which uses the same index for both lists.
        ASSERT_EQ(lazy.size(), int(expected.size())) << c.query;
        // Backwards, so that every read places its scene anew.
        for (int i = lazy.size() - 1; i >= 0; --i) {
            const SearchMatch m = lazy[i];
            EXPECT_EQ(std::tie(m.entry, m.start, m.end),
                      std::tie(expected[i].entry, expected[i].start, expected[i].end))
                << c.query << " #" << i;
        }
        // Reading everything at once must agree with the reads by index.
        EXPECT_EQ(lazy.all().size(), expected.size());
    }
    // Out of range reads give an empty match rather than reading past the end.
    const SearchMatches none = index.searchLazily(QStringLiteral("zzz"), false);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none[0].end, 0);
}

TEST(ManuscriptSearch, SnippetEllipsesAndLineBreaks) {
    // The match spans 60 to 63 with 60 characters on each side. 45 of them are kept, and an
    // ellipsis marks each end where 15 were dropped.
    const QString longText = QString(60, QLatin1Char('x')) + QStringLiteral("HIT") + QString(60, QLatin1Char('y'));
    SearchSnippet s = searchSnippet(longText, 60, 63);
    EXPECT_EQ(s.before, QStringLiteral("…") + QString(45, QLatin1Char('x')));
    EXPECT_EQ(s.match, QStringLiteral("HIT"));
    EXPECT_EQ(s.after, QString(45, QLatin1Char('y')) + QStringLiteral("…"));

    // A carriage return and line feed become one space, not two. Both ends of the text lie within
    // 45 characters, so no ellipsis is added.
    s = searchSnippet(QStringLiteral("HIT at start\r\nand end"), 0, 3);
    EXPECT_EQ(s.before, QString());
    EXPECT_EQ(s.after, QStringLiteral(" at start and end"));
}

TEST(ManuscriptSearch, LabelsAndWrapAround) {
    EXPECT_EQ(searchResultLabel(QStringLiteral("One"), QStringLiteral("Dawn"), 3), QStringLiteral("One · Dawn"));
    // A scene without a title is named by its number instead.
    EXPECT_EQ(searchResultLabel(QStringLiteral("One"), QString(), 3), QStringLiteral("One · Scene 3"));
    EXPECT_EQ(nextMatchIndex(0, 3), 1);
    EXPECT_EQ(nextMatchIndex(2, 3), 0);
    EXPECT_EQ(previousMatchIndex(0, 3), 2);
    EXPECT_EQ(previousMatchIndex(0, 1), 0);
    // With no matches there is no position to move to, and -1 says so. The modulo by the count
    // must not be reached with 0.
    EXPECT_EQ(nextMatchIndex(0, 0), -1);
}

TEST(SceneTextLoader, KeepsAtMostEightLoadsInFlightAndTurnsFailuresIntoEmptyText) {
    SceneTextLoader loader;
    // Counted by the test itself, so that the loader's own peakInFlight is checked against an
    // independent figure.
    int inFlight = 0;
    int peak = 0;
    loader.start(40, [&](int entry) -> QCoro::Task<QString> {
        ++inFlight;
        peak = std::max(peak, inFlight);
        // The one millisecond wait suspends each load and lets others start beside it. Loads that
        // returned at once would not overlap, and the limit of 8 would not be put to the test.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(1);
        co_await timer;
        --inFlight;
        if (entry == 5) throw std::runtime_error("offline");
        co_return QStringLiteral("scene %1").arg(entry);
    });
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return loader.isFinished(); }));
    EXPECT_EQ(peak, 8);
    EXPECT_EQ(loader.peakInFlight(), 8);
    // The failed load keeps its slot, so entry 39 still holds scene 39 and the texts stay in step
    // with the index entries.
    ASSERT_EQ(loader.texts().size(), 40u);
    EXPECT_EQ(loader.texts()[0], QStringLiteral("scene 0"));
    EXPECT_EQ(loader.texts()[5], QString());
    EXPECT_EQ(loader.texts()[39], QStringLiteral("scene 39"));
}

TEST(SceneTextLoader, NothingToLoadFinishesToo) {
    SceneTextLoader loader;
    bool finished = false;
    // Connected before start, so the signal is caught even if it is sent from inside that call.
    QObject::connect(&loader, &SceneTextLoader::finished, [&] { finished = true; });
    loader.start(0, [](int) -> QCoro::Task<QString> { co_return QString(); });
    EXPECT_TRUE(tessarine_testing::waitUntil([&] { return finished; }));
}

}  // namespace

}  // namespace writing_rail_tests
