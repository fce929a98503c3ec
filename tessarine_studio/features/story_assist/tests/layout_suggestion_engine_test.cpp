// The layout engine: page and panel groups, templates, element frames and ids, reading order,
// the picture book's weights, stacks, deltas and warnings.

#include "features/story_assist/layout_suggestion_engine.h"
#include "features/story_assist/story_beat_parser.h"
#include "features/story_assist/tests/story_test_support.h"

#include "features/fixed_layout/reading_order.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using story_test::beat;

// A margin of 36 is 36/576 = 0.0625 of the width and 36/720 = 0.05 of the height, the fractions
// that the picture-book frames below start from.
const PageSizeMetrics kPage{576, 720, 36};

// Goes through the real parser, so page and panel numbers come from markers in the script. The
// parser yields no scene_beat or panel_beat; tests that need those build their beats by hand.
LayoutProposal comic(const char16_t* script, const char* direction = "leftToRight") {
    return LayoutSuggestionEngine::suggestForComic(StoryBeatParser::parseFreeformText(QString::fromUtf16(script)),
                                                   kPage, QString::fromLatin1(direction));
}

// Keeps the stored order of the elements, so comparing the result checks the reading order along
// with the ids.
std::vector<std::string> ids(const ProposalPanel& panel) {
    std::vector<std::string> out;
    for (const auto& e : panel.elements) out.push_back(e.id.toStdString());
    return out;
}

// The height has a wider tolerance than the other three because some expected heights are rounded:
// 0.2757 stands for 0.8272 / 3 = 0.27573..., which 1e-9 would reject.
void expectFrame(const NormalizedRect& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x, x, 1e-9);
    EXPECT_NEAR(r.y, y, 1e-9);
    EXPECT_NEAR(r.width, w, 1e-9);
    EXPECT_NEAR(r.height, h, 1e-4);
}

TEST(PageSizeMetrics, SafeArea) {
    // The margin is taken off both sides: 1 - 2 * 0.0625 = 0.875 wide and 1 - 2 * 0.05 = 0.9 high.
    expectFrame(PageSizeMetrics{576, 720, 36}.safeArea(), 0.0625, 0.05, 0.875, 0.9);
    const NormalizedRect whole = PageSizeMetrics{576, 720, 0}.safeArea();
    EXPECT_EQ(whole, (NormalizedRect{0, 0, 1, 1}));
    // 400/576 and 400/720 are both over one half, so the margins would meet and leave a negative
    // size. Each is capped at 0.49, which leaves 1 - 2 * 0.49 = 0.02.
    const NormalizedRect capped = PageSizeMetrics{576, 720, 400}.safeArea();
    EXPECT_DOUBLE_EQ(capped.x, 0.49);
    EXPECT_NEAR(capped.width, 0.02, 1e-12);
    EXPECT_DOUBLE_EQ(capped.y, 0.49);
    EXPECT_NEAR(capped.height, 0.02, 1e-12);
}

TEST(LayoutSuggestionEngine, ComicPagesOfOnePanelEach) {
    const auto p = comic(u"[PAGE 1]\nA: hi\n[PAGE 2]\nB: yo");
    EXPECT_EQ(p.revision, 1);
    EXPECT_EQ(p.sourceDigest, std::nullopt);
    EXPECT_TRUE(p.warnings.empty());
    ASSERT_EQ(p.pages.size(), 2u);
    // n is the page number and also the first number in the ids, both counted from 1, while panels
    // and lettering count from 0.
    for (int n = 1; n <= 2; ++n) {
        const ProposalPage& page = p.pages[n - 1];
        EXPECT_EQ(page.number, n);
        EXPECT_EQ(page.kind, u"comic");
        EXPECT_TRUE(page.elements.empty());
        EXPECT_TRUE(page.warnings.empty());
        ASSERT_EQ(page.panels.size(), 1u);
        const ProposalPanel& panel = page.panels[0];
        EXPECT_EQ(panel.id, QStringLiteral("panel-%1-0").arg(n));
        EXPECT_EQ(panel.index, 0);
        expectFrame(panel.frame, 0.03, 0.03, 0.94, 0.94);
        ASSERT_EQ(panel.elements.size(), 2u);
        const ProposalElement& art = panel.elements[0];
        EXPECT_EQ(art.id, QStringLiteral("art-%1-0").arg(n));
        EXPECT_EQ(art.kind, u"artwork");
        EXPECT_EQ(art.frame, panel.frame);
        EXPECT_TRUE(art.isPlaceholder);
        // The optional is set here, holding an empty string; an unset one would not compare equal
        // to a QString. The balloon below has it unset.
        EXPECT_EQ(art.assetId, QString());
        EXPECT_EQ(art.source, std::nullopt);
        EXPECT_TRUE(art.metadata.empty());
        const ProposalElement& balloon = panel.elements[1];
        EXPECT_EQ(balloon.id, QStringLiteral("balloon-%1-0-0").arg(n));
        EXPECT_EQ(balloon.kind, u"balloon");
        EXPECT_FALSE(balloon.isPlaceholder);
        EXPECT_EQ(balloon.assetId, std::nullopt);
        // The lettering is inset by 6% of the panel: 0.03 + 0.06 * 0.94 = 0.0864, leaving 0.88 *
        // 0.94 = 0.8272. Its height is a third of that, one of three rows.
        expectFrame(balloon.frame, 0.0864, 0.0864, 0.8272, 0.2757);
        EXPECT_EQ(balloon.text, n == 1 ? u"hi" : u"yo");
        EXPECT_EQ(balloon.metadata, (tessarine_client::Json{{"speaker", n == 1 ? "A" : "B"}}));
        // The script has page markers but no panel marker, so the source reference carries the
        // page and leaves the panel unset.
        EXPECT_EQ(balloon.source, (ProposalSourceRef{QStringLiteral("dialogue"), balloon.text.value(), n, std::nullopt}));
    }
}

TEST(LayoutSuggestionEngine, EightUnmarkedLinesOverflowIntoTheSixthPanel) {
    // Without panel markers each line makes its own panel, eight in all. The seventh and eighth
    // join the sixth, which therefore holds three captions, "six", "seven" and "eight", behind its
    // artwork.
    const auto p = comic(u"one\ntwo\nthree\nfour\nfive\nsix\nseven\neight");
    ASSERT_EQ(p.pages.size(), 1u);
    EXPECT_THAT(p.warnings, ::testing::ElementsAre(QStringLiteral(
                                "Page 1 has 8 panels; only 6 fit on a comic page. Extra panels were merged into the "
                                "last panel.")));
    const auto& panels = p.pages[0].panels;
    ASSERT_EQ(panels.size(), 6u);
    // sixGrid in reading order: left, right, row by row.
    expectFrame(panels[1].frame, 0.515, 0.03, 0.455, 0.293);
    // Two columns with a gap of 0.03 are (0.94 - 0.03) / 2 = 0.455 wide, so the right one starts
    // at 0.03 + 0.455 + 0.03 = 0.515.
    expectFrame(panels[5].frame, 0.515, 0.677, 0.455, 0.293);
    EXPECT_THAT(ids(panels[5]), ::testing::ElementsAre("art-1-5", "caption-1-5-0", "caption-1-5-1", "caption-1-5-2"));
    EXPECT_EQ(panels[5].elements[3].text, u"eight");
    // The merge is reported on the proposal and not repeated on the page.
    EXPECT_TRUE(p.pages[0].warnings.empty());
}

TEST(LayoutSuggestionEngine, NotesBecomeTheArtworkNote) {
    // The first panel has a note and nothing else, so it gets artwork but no lettering. The second
    // has two notes, one in each marker style, which are joined by a space.
    auto p = comic(u"[PANEL 1]\n// rain\n[PANEL 2]\n// a\n# b\nHero: Hi");
    ASSERT_EQ(p.pages.size(), 1u);
    ASSERT_EQ(p.pages[0].panels.size(), 2u);
    const auto& alone = p.pages[0].panels[0];
    ASSERT_EQ(alone.elements.size(), 1u);
    EXPECT_EQ(alone.elements[0].metadata, (tessarine_client::Json{{"note", "rain"}}));
    const auto& joined = p.pages[0].panels[1];
    EXPECT_EQ(joined.elements[0].metadata, (tessarine_client::Json{{"note", "a b"}}));
    // Notes take no place in the count of the lettering.
    EXPECT_THAT(ids(joined), ::testing::ElementsAre("art-1-1", "balloon-1-1-0"));
}

TEST(LayoutSuggestionEngine, RightToLeftPutsTheFirstPanelOnTheRight) {
    const auto p = comic(u"[PANEL 1]\nA\n[PANEL 2]\nB", "rightToLeft");
    const auto& panels = p.pages[0].panels;
    ASSERT_EQ(panels.size(), 2u);
    // The cells are mirrored, not the panels: panels[0] is still the first one read and still
    // holds "A", but it takes the right-hand cell.
    expectFrame(panels[0].frame, 0.515, 0.03, 0.455, 0.94);
    expectFrame(panels[1].frame, 0.03, 0.03, 0.455, 0.94);
    EXPECT_EQ(panels[0].elements[1].text, u"A");
}

TEST(LayoutSuggestionEngine, GroupsPagesAndPanels) {
    // panelsPerPage has one entry per expected page, so comparing the whole vector checks the
    // number of pages as well as the panels on them.
    struct Case {
        const char* name;
        std::vector<StoryBeatInput> beats;
        std::vector<std::size_t> panelsPerPage;
    };
    // A page splits where two neighbouring beats both have a page number and the numbers differ:
    // 1, none, 2 stays one page, while 1, 2, none gives two. A scene beat also closes the page,
    // and two in a row leave no empty page between them. Within a page, beats without any panel
    // number get a panel each; once one has a number, a new group starts where the number changes,
    // so 1, 2, 1 makes three groups.
    const std::vector<Case> cases{
        {"SecondMarkerOfOnePageDoesNotSplit",
         {beat("narration", "a", 1), beat("narration", "b", 1), beat("narration", "c", 1)},
         {3}},
        {"PageChangeAfterAnUnnumberedBeatDoesNotSplit",
         {beat("narration", "a", 1), beat("narration", "b"), beat("narration", "c", 2)},
         {3}},
        {"UnnumberedBeatNeverStartsAPage",
         {beat("narration", "a", 1), beat("narration", "b", 2), beat("narration", "c")},
         {1, 2}},
        {"SceneBeatClosesThePageAndIsNotPlaced",
         {beat("narration", "a"), beat("scene_beat", "cut"), beat("scene_beat", "cut"), beat("narration", "b")},
         {1, 1}},
        {"ReturningPanelNumberOpensANewGroup",
         {beat("narration", "a", 1, 1), beat("narration", "b", 1, 2), beat("narration", "c", 1, 1)},
         {3}},
        {"BeatsBeforeTheFirstNumberShareTheFirstGroup",
         {beat("narration", "a", 1), beat("narration", "b", 1), beat("narration", "c", 1, 1),
          beat("narration", "d", 1, 1)},
         {2}},
        {"FiveGroupsLeaveTheSixthCellEmpty",
         {beat("narration", "1"), beat("narration", "2"), beat("narration", "3"), beat("narration", "4"),
          beat("narration", "5")},
         {5}},
    };
    for (const auto& c : cases) {
        const auto p = LayoutSuggestionEngine::suggestForComic(c.beats, kPage, QStringLiteral("leftToRight"));
        std::vector<std::size_t> counts;
        for (const auto& page : p.pages) counts.push_back(page.panels.size());
        EXPECT_EQ(counts, c.panelsPerPage) << c.name;
    }
}

TEST(LayoutSuggestionEngine, PanelBeatOpensAGroupButIsNotPlaced) {
    const auto p = LayoutSuggestionEngine::suggestForComic(
        {beat("narration", "a", 1, 1), beat("panel_beat", "wide", 1, 2), beat("narration", "b", 1, 2)}, kPage,
        QStringLiteral("leftToRight"));
    ASSERT_EQ(p.pages[0].panels.size(), 2u);
    // The panel_beat leaves no element and takes no number, so the caption after it still ends in
    // 0.
    EXPECT_THAT(ids(p.pages[0].panels[1]), ::testing::ElementsAre("art-1-1", "caption-1-1-0"));
    // Three panels: the template of three rows.
    const auto three = comic(u"[PANEL 1]\na\n[PANEL 2]\nb\n[PANEL 3]\nc");
    // The first row ends at 0.03 + 0.293 and a gap of 0.03 follows, so the middle row starts at
    // 0.353.
    expectFrame(three.pages[0].panels[1].frame, 0.03, 0.353, 0.94, 0.294);
    const auto four = comic(u"[PANEL 1]\na\n[PANEL 2]\nb\n[PANEL 3]\nc\n[PANEL 4]\nd");
    // Two by two: both sides of a cell are (0.94 - 0.03) / 2 = 0.455, and the last cell starts at
    // 0.03 + 0.455 + 0.03 = 0.515 both ways.
    expectFrame(four.pages[0].panels[3].frame, 0.515, 0.515, 0.455, 0.455);
}

TEST(LayoutSuggestionEngine, FourthElementGoesBackToTheFirstRowAndReadsByIdThere) {
    const auto p = comic(u"[PANEL 1]\nA: one\nB: two\nthree\nC: four");
    const auto& panel = p.pages[0].panels[0];
    // Rows top to bottom; the first row holds the first and the fourth element, by id.
    EXPECT_THAT(ids(panel),
                ::testing::ElementsAre("art-1-0", "balloon-1-0-0", "balloon-1-0-3", "balloon-1-0-1", "caption-1-0-2"));
    // There are three rows, so the element with index 3 wraps to row 3 mod 3 = 0 and gets exactly
    // the frame of index 0, with no offset. Position cannot order these two, which is why the id
    // decides.
    EXPECT_EQ(panel.elements[2].frame, panel.elements[1].frame);
}

TEST(LayoutSuggestionEngine, LargeMergedPanelReadsAsTheInsertionSortWould) {
    QString script;
    // The script ends in a line break; the parser skips the empty line after it, so 400 beats come
    // out.
    for (int i = 0; i < 400; ++i) script += QStringLiteral("line %1\n").arg(i);
    const auto p = LayoutSuggestionEngine::suggestForComic(StoryBeatParser::parseFreeformText(script), kPage,
                                                           QStringLiteral("leftToRight"));
    const auto& panel = p.pages[0].panels[5];
    // Five panels take one line each and the sixth takes the other 395; with its artwork that
    // makes 396 elements.
    ASSERT_EQ(panel.elements.size(), 396u);
    std::vector<ReadingOrderItem> items;
    // Starts at 1 to leave out the artwork, which is placed first whatever its position.
    for (std::size_t i = 1; i < panel.elements.size(); ++i)
        items.push_back({panel.elements[i].id.toStdString(), panel.elements[i].frame.x, panel.elements[i].frame.y});
    // Reversed so that the expected order has to come from the sort and cannot simply be the order
    // the engine already produced.
    std::reverse(items.begin(), items.end());
    std::vector<std::string> expected;
    for (const auto& item : sortReadingOrder(items, ReadingDirection::leftToRight)) expected.push_back(item.id);
    std::vector<std::string> actual = ids(panel);
    // The artwork was not among the sorted items, so its id has to go before the lists can match.
    actual.erase(actual.begin());
    EXPECT_EQ(actual, expected);
}

// No beats means no page at all, not one blank page. The revision is 1 and the digest unset, just
// as for a script with beats.
TEST(LayoutSuggestionEngine, EmptyBeatsGiveAnEmptyProposal) {
    for (const auto& p : {LayoutSuggestionEngine::suggestForComic({}, kPage, QString()),
                          LayoutSuggestionEngine::suggestForPictureBook({}, kPage)}) {
        EXPECT_TRUE(p.pages.empty());
        EXPECT_TRUE(p.warnings.empty());
        EXPECT_EQ(p.revision, 1);
        EXPECT_EQ(p.sourceDigest, std::nullopt);
    }
}

// Counts page elements, which equals the number of beats because in a picture book a beat becomes
// one element directly on the page, with no panels or extra artwork.
std::vector<std::size_t> beatsPerPage(const LayoutProposal& p) {
    std::vector<std::size_t> out;
    for (const auto& page : p.pages) out.push_back(page.elements.size());
    return out;
}

// The text is replaced after the beat is built, so its length is exactly the given number of
// UTF-16 units, zero included.
StoryBeatInput narrationOf(int length) {
    StoryBeatInput b = beat("narration", "");
    b.text = QString(length, u'x');
    return b;
}

TEST(LayoutSuggestionEngine, PictureBookWeighsBeatsByLinesOf42) {
    // 126 + 84 characters weigh 3 + 2 and fill a page; 42 weighs 1 and opens the next.
    EXPECT_EQ(beatsPerPage(LayoutSuggestionEngine::suggestForPictureBook(
                  {narrationOf(126), narrationOf(84), narrationOf(42)}, kPage)),
              (std::vector<std::size_t>{2, 1}));
    // One character more makes 127 / 42 round up to 4, and 4 + 2 = 6 is over the limit of 5, so
    // the second beat moves to a new page.
    EXPECT_EQ(beatsPerPage(LayoutSuggestionEngine::suggestForPictureBook(
                  {narrationOf(127), narrationOf(84)}, kPage)),
              (std::vector<std::size_t>{1, 1}));
    // Short beats weigh 1 each, so five fill a page and the sixth opens another.
    std::vector<StoryBeatInput> six(6, beat("narration", "short"));
    EXPECT_EQ(beatsPerPage(LayoutSuggestionEngine::suggestForPictureBook(six, kPage)),
              (std::vector<std::size_t>{5, 1}));
    // An empty text still weighs one line; a note always does.
    std::vector<StoryBeatInput> notes(5, beat("illustration_note", "a long note that would weigh more as text "
                                                                   "than one line of forty-two characters"));
    // The five notes already fill the page. If the empty text weighed nothing it would still fit
    // there, and the result would be one page of six.
    notes.push_back(narrationOf(0));
    EXPECT_EQ(beatsPerPage(LayoutSuggestionEngine::suggestForPictureBook(notes, kPage)),
              (std::vector<std::size_t>{5, 1}));
}

TEST(LayoutSuggestionEngine, OversizedBeatStandsAloneWithAWarning) {
    StoryBeatInput big = beat("narration", "");
    // 26 characters and 274 dots make 300, which weighs 300 / 42 rounded up = 8, more than a whole
    // page holds.
    big.text = QStringLiteral("Once upon a time, far away") + QString(274, u'.');
    ASSERT_EQ(big.text.size(), 300);
    const auto p = LayoutSuggestionEngine::suggestForPictureBook({beat("narration", "a"), big, beat("narration", "b")},
                                                                 kPage);
    // The oversized beat neither joins the page of "a" nor lets "b" onto its own.
    EXPECT_EQ(beatsPerPage(p), (std::vector<std::size_t>{1, 1, 1}));
    EXPECT_THAT(p.warnings, ::testing::ElementsAre(QString::fromUtf16(
                                u"Beat \"Once upon a time, far\u2026\" is oversized for a picture-book page.")));
    // A note never is, however long; a 24-character text is shown whole.
    StoryBeatInput note = beat("illustration_note", "");
    note.text = QString(400, u'n');
    StoryBeatInput exact = beat("narration", "");
    // With the spaces added below the text has 275 characters and weighs 7, so the weight counts
    // surrounding white space; trimmed, it would weigh 1 and give no warning. The quoted preview
    // is trimmed, which leaves 24 characters, short enough to show without an ellipsis.
    exact.text = QString(24, u'e');
    exact.text.append(QString(250, u' ')).prepend(u' ');
    EXPECT_TRUE(LayoutSuggestionEngine::suggestForPictureBook({note}, kPage).warnings.empty());
    EXPECT_THAT(LayoutSuggestionEngine::suggestForPictureBook({exact}, kPage).warnings,
                ::testing::ElementsAre(QStringLiteral("Beat \"") + QString(24, u'e') +
                                               QStringLiteral("\" is oversized for a picture-book page.")));
}

TEST(LayoutSuggestionEngine, OversizedPreviewKeepsASurrogatePairWhole) {
    StoryBeatInput big = beat("narration", "");
    // A long preview keeps 21 UTF-16 units. The emoji takes units 21 and 22, so the cut would fall
    // inside it; the preview drops the whole pair and ends after the 20 letters.
    big.text = QString(20, u'a') + QString::fromUtf16(u"\U0001F98A") + QString(300, u'b');
    const auto p = LayoutSuggestionEngine::suggestForPictureBook({big}, kPage);
    ASSERT_EQ(p.warnings.size(), 1u);
    EXPECT_EQ(p.warnings[0], QStringLiteral("Beat \"") + QString(20, u'a') +
                                 QString::fromUtf16(u"\u2026\" is oversized for a picture-book page."));
}

TEST(LayoutSuggestionEngine, PictureBookStacksElementsInTheSafeArea) {
    const auto p = LayoutSuggestionEngine::suggestForPictureBook(
        StoryBeatParser::parseFreeformText(QStringLiteral("[PAGE 3]\nOnce there was a fox.\n// the fox, "
                                                          "lantern\nFox: Hello \"moon\"")),
        kPage);
    ASSERT_EQ(p.pages.size(), 1u);
    const ProposalPage& page = p.pages[0];
    EXPECT_EQ(page.kind, u"picture-book");
    EXPECT_TRUE(page.panels.empty());
    ASSERT_EQ(page.elements.size(), 3u);
    // Three elements share the safe height of 0.9, 0.3 each, so they start at 0.05, 0.35 and 0.65.
    for (int i = 0; i < 3; ++i) expectFrame(page.elements[i].frame, 0.0625, 0.05 + i * 0.3, 0.875, 0.3);
    // The script says page 3, but ids count the pages of the proposal, so this is page 1. The
    // source reference checked below keeps the 3. Text and images are counted separately, hence
    // txt-1-0, img-1-0, txt-1-1.
    EXPECT_EQ(page.elements[0].id, u"txt-1-0");
    EXPECT_EQ(page.elements[0].kind, u"text");
    EXPECT_FALSE(page.elements[0].isPlaceholder);
    EXPECT_EQ(page.elements[0].delta, QString::fromUtf16(uR"([{"insert":"Once there was a fox.\n"}])"));
    EXPECT_EQ(page.elements[1].id, u"img-1-0");
    EXPECT_EQ(page.elements[1].kind, u"image");
    EXPECT_TRUE(page.elements[1].isPlaceholder);
    // Unset here, unlike the comic's artwork placeholder, which holds an empty string.
    EXPECT_EQ(page.elements[1].assetId, std::nullopt);
    EXPECT_EQ(page.elements[1].delta, std::nullopt);
    EXPECT_EQ(page.elements[1].metadata, (tessarine_client::Json{{"note", "the fox, lantern"}}));
    EXPECT_EQ(page.elements[1].source,
              (ProposalSourceRef{QStringLiteral("illustration_note"), QStringLiteral("the fox, lantern"), 3, {}}));
    EXPECT_EQ(page.elements[2].id, u"txt-1-1");
    // The speaker is an attribute on the words alone. The closing line break is an insert of its
    // own, so the attribute does not extend to it, and the quotes in the words are escaped as JSON
    // needs.
    EXPECT_EQ(page.elements[2].delta,
              QString::fromUtf16(uR"([{"insert":"Hello \"moon\"","attributes":{"speaker":"Fox"}},{"insert":"\n"}])"));
    // The speaker is carried by the delta here, whereas a comic balloon carries it in its
    // metadata.
    EXPECT_TRUE(page.elements[2].metadata.empty());
    // Dialogue is still placed on a picture-book page; it adds a warning to that page and none to
    // the proposal.
    EXPECT_THAT(page.warnings, ::testing::ElementsAre(u"Dialogue by \"Fox\" on a picture-book page."));
    EXPECT_TRUE(p.warnings.empty());
}

}  // namespace
}  // namespace tessarine_studio
