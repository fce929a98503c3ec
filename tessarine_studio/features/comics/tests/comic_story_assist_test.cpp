// Story assist's accepted pages in the comic studio: appended after the book's spreads in one
// undo step, selected, confirmed; and read back by the comic layout with their source links.

#include "features/comics/tests/comic_test_records.h"
#include "features/comics/comic_layout.h"
#include "features/comics/comic_story_assist.h"
#include "features/comics/comic_studio_state.h"
#include "features/fixed_layout/tests/manual_autosave_timer.h"
#include "features/story_assist/layout_suggestion_engine.h"
#include "features/story_assist/story_assist_accept.h"
#include "features/story_assist/story_assist_flow.h"
#include "features/story_assist/story_beat_parser.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::ComicBookDocument;
using tessarine_client::ComicBookPage;
using tessarine_client::ComicBookSpread;
using tessarine_client::DateTime;
using tessarine_client::Json;
using tessarine_client::RecordList;

// A coroutine that ends at once with the given value, for services that need no waiting. The value
// is taken by copy, so it lives in the coroutine's own frame and not in the caller's.
template <typename T>
QCoro::Task<T> answer(T value) {
    co_return value;
}

ComicBookDocument book() { return comic_test::stormBook(); }

// One page on each spread, with sort orders 0 to 2, so the next spreads have to get 3 and 4. The
// pages are optional and have to be made before one is added.
RecordList<ComicBookSpread> threeSpreads(const ComicBookDocument& d) {
    RecordList<ComicBookSpread> spreads;
    for (int i = 0; i < 3; ++i) {
        ComicBookSpread spread;
        spread.documentId = d.id;
        spread.sortOrder = i;
        spread.createdAt = d.createdAt;
        ComicBookPage page;
        page.spreadId = spread.id;
        page.createdAt = d.createdAt;
        spread.pages.emplace();
        spread.pages->push_back(page);
        spreads.push_back(spread);
    }
    return spreads;
}

// Runs the real parser and the real layout engine on a script, so the tests start from what an
// author would be offered and not from pages written by hand.
std::vector<ProposalPage> proposed(const char* script) {
    return LayoutSuggestionEngine::suggestForComic(StoryBeatParser::parseFreeformText(QString::fromUtf8(script)),
                                                   storyAssistPageSize(477, 738, 0), QStringLiteral("leftToRight"))
        .pages;
}

class ComicStoryAssistTest : public ::testing::Test {
protected:
    // Opens a studio whose services answer at once: a save returns its document, a question is
    // answered with yes, and a conflict gets no choice. The hand-driven timer lets a test find the
    // autosave still pending.
    std::unique_ptr<ComicStudioState> open() {
        ComicStudioServices s;
        s.saveLayout = [](ComicBookDocument d, RecordList<ComicBookSpread>) { return answer(std::move(d)); };
        s.fetchLatest = [](tessarine_client::UuidValue) { return answer(ComicBookLatest{}); };
        s.confirm = [](QString, QString) { return answer(true); };
        s.chooseConflict = [](bool) { return answer(std::optional<ComicConflictChoice>()); };
        s.makeTimer = [] { return std::unique_ptr<AutosaveTimer>(new tessarine_testing::ManualAutosaveTimer); };
        // One document serves both the state and the spreads. A second call of book() is avoided
        // so that the spreads carry the id of the very document they are opened with.
        const auto d = book();
        return std::make_unique<ComicStudioState>(d, threeSpreads(d), s);
    }
};

TEST_F(ComicStoryAssistTest, AcceptedPagesFollowTheBooksSpreadsInOneUndoStep) {
    const auto state = open();
    ASSERT_FALSE(state->canUndo());
    // The two page headings make two pages, and each gets a spread of its own: 3 + 2 = 5.
    const QString notice = acceptComicStoryAssist(*state, proposed("[PAGE 1]\nHero: Hi\n[PAGE 2]\n// rain\nRain."));
    EXPECT_EQ(notice, u"Inserted 2 pages.");
    const auto& spreads = state->spreads();
    ASSERT_EQ(spreads.spreadCount(), 5u);
    EXPECT_EQ(spreads.spread(3).sortOrder, 3);
    EXPECT_EQ(spreads.spread(4).sortOrder, 4);
    // The selection lands on the last inserted spread and its first page, with no panel or element
    // selected.
    EXPECT_EQ(state->selectedSpreadId(), spreads.spread(4).id);
    EXPECT_EQ(state->selectedPageId(), spreads.page(4, 0).id);
    EXPECT_EQ(state->selectedPanelId(), std::nullopt);
    EXPECT_EQ(state->selectedElementId(), std::nullopt);
    EXPECT_TRUE(state->isDirty());
    EXPECT_TRUE(state->autosave().pending());
    // A single undo removes both spreads. That nothing is left to undo afterwards shows that they
    // were not added in two steps.
    state->undo();
    EXPECT_EQ(state->spreads().spreadCount(), 3u);
    EXPECT_FALSE(state->canUndo());
}

TEST_F(ComicStoryAssistTest, OnePageAndNoPage) {
    const auto state = open();
    // An empty proposal gives an empty notice and leaves no trace: no undo step and no unsaved
    // change.
    EXPECT_EQ(acceptComicStoryAssist(*state, {}), QString());
    EXPECT_EQ(state->spreads().spreadCount(), 3u);
    EXPECT_FALSE(state->canUndo());
    EXPECT_FALSE(state->isDirty());
    // A script without a page heading still makes one page, and the notice uses the singular.
    EXPECT_EQ(acceptComicStoryAssist(*state, proposed("Hi")), u"Inserted 1 page.");
    EXPECT_EQ(state->spreads().spreadCount(), 4u);
}

TEST(ComicStoryAssist, NoSafeMarginProposesThirtySixPoints) {
    EXPECT_EQ(storyAssistPageSize(477, 738, 0), (PageSizeMetrics{477, 738, 36}));
    // A negative margin is treated like 0. A positive one, such as 18, is taken as it stands.
    EXPECT_EQ(storyAssistPageSize(477, 738, -3), (PageSizeMetrics{477, 738, 36}));
    EXPECT_EQ(storyAssistPageSize(477, 738, 18), (PageSizeMetrics{477, 738, 18}));
}

TEST(ComicStoryAssist, AcceptedRecordsReadBackWithTheirSourceLinks) {
    const auto d = book();
    // One page heading and two panel headings: one spread with one page and two panels. The lines
    // before the second panel heading belong to panel 1.
    const auto spreads = StoryAssistAccept::comicSpreads(
        d, proposed("[PAGE 1]\n[PANEL 1]\nHero: Hi\n// rain\n[PANEL 2]\nThe storm breaks."));
    const ComicBookLayout layout = ComicBookLayout::fromStorage(d, spreads);
    ASSERT_EQ(layout.spreads.size(), 1u);
    const ComicPageData& page = layout.spreads[0].pages.at(0);
    ASSERT_EQ(page.panels.size(), 2u);
    EXPECT_TRUE(page.elements.empty()) << "every element belongs to a panel";
    const auto& first = page.panels[0];
    EXPECT_EQ(first.style.backgroundColor, std::optional<std::string>("#FFFFFF"));
    EXPECT_EQ(first.style.borderWidth, 2);
    ASSERT_EQ(first.elements.size(), 2u);
    // The "// rain" line becomes artwork and comes first in the panel, although it follows the
    // dialogue in the script. It fills the panel's whole frame, and the balloon stands after it.
    const ComicElementData& art = first.elements[0];
    EXPECT_EQ(art.type, ComicElementType::artwork);
    EXPECT_EQ(art.assetId, std::optional<std::string>(""));
    EXPECT_EQ(art.frame, (NormalizedRect{0, 0, 1, 1}));
    EXPECT_EQ(art.extras["note"], "rain");
    const ComicElementData& balloon = first.elements[1];
    EXPECT_EQ(balloon.type, ComicElementType::balloon);
    EXPECT_EQ(balloon.text, std::optional<std::string>("Hi"));
    EXPECT_EQ(balloon.extras["speaker"], "Hero");
    // The link keeps the kind of beat, its text and its page and panel, both counted from 1.
    // Comparing parsed JSON leaves the order of the keys out of it.
    EXPECT_EQ(balloon.extras["sourceRef"], Json::parse(R"({"beatKind":"dialogue","body":"Hi","page":1,"panel":1})"));
    const ComicElementData& caption = page.panels[1].elements.at(1);
    EXPECT_EQ(caption.type, ComicElementType::caption);
    // The second panel's caption carries panel 2, so the number follows the script's panel and
    // does not start again.
    EXPECT_EQ(caption.extras["sourceRef"]["panel"], 2);
}

}  // namespace
}  // namespace tessarine_studio
