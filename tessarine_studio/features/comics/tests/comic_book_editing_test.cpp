/*
 * Checks that editing comic pages hands back new lists, pages or values and leaves the input as it
 * was. Small helpers build the records, a call to ComicBookEditing or copySpreads edits them, and
 * the result is read back through ids and sortOrders, field by field or as exact JSON text. The
 * layer cases share two rules: elements are first put in layer order and then numbered from 0
 * without gaps. Frames are fractions of their owner, a panel or the page, so a change of owner
 * means converting the frame.
 */
#include "features/comics/comic_book_editing.h"

#include "comic_test_records.h"

#include "protocol/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarine_studio {
namespace {

using namespace comic_test;
using tessarine_client::ComicBookPage;
using tessarine_client::ComicBookSpread;
using tessarine_client::ComicElement;
using tessarine_client::parseJson;
using tessarine_client::RecordList;
using tessarine_client::UuidValue;

// Ids whose texts sort as their letters: a < b < c.
const std::string A = "0000000a-0000-4000-8000-000000000000";
const std::string B = "0000000b-0000-4000-8000-000000000000";
const std::string C = "0000000c-0000-4000-8000-000000000000";

// Keeps the order of the list, so comparing the result checks both which elements are there and
// how they are arranged.
std::vector<std::string> ids(const RecordList<ComicElement>& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.id.toString());
    return out;
}

std::vector<std::int64_t> sortOrders(const RecordList<ComicElement>& list) {
    std::vector<std::int64_t> out;
    for (const auto& e : list) out.push_back(e.sortOrder);
    return out;
}

// Stored as B, A, C with sort orders 5, 5, 9 and reading orders 0, 1, 2. The tie at 5 has to be
// settled by id: the expected orders put A below B, although B is stored first and is read first.
RecordList<ComicElement> fiveFiveNine() {
    return {element(B, "caption", 5, 0), element(A, "caption", 5, 1), element(C, "caption", 9, 2)};
}

// The position counts from the bottom layer, 0, and may lie outside the list. The order holds the
// expected ids from bottom to top.
struct LayerCase {
    const char* name;
    std::string moved;
    std::int64_t position;
    std::vector<std::string> order;
};

class LayerMove : public ::testing::TestWithParam<LayerCase> {};

TEST_P(LayerMove, RenumbersByTheNewOrder) {
    const LayerCase& c = GetParam();
    const auto input = fiveFiveNine();
    const auto out = ComicBookEditing::moveElementLayer(input, UuidValue::parse(c.moved), c.position);
    EXPECT_EQ(ids(out), c.order);
    // For the id that is not in the list only the order of the result is checked, not its numbers.
    if (c.moved != "00000000-0000-4000-8000-0000000000ff") {
        EXPECT_EQ(sortOrders(out), (std::vector<std::int64_t>{0, 1, 2}));
    }
    EXPECT_EQ(sortOrders(input), (std::vector<std::int64_t>{5, 5, 9}));  // the input is not changed
    // The reading orders 0, 1 and 2 add up to 3 whichever way the layers were arranged, so one
    // line serves all the cases.
    EXPECT_EQ(out[0].readingOrder + out[1].readingOrder + out[2].readingOrder, 3);  // reading orders untouched
}

// The moved element is taken out of the layer order A, B, C and put back at a position held within
// the list. For A at 99 the others are B, C, so A lands at the end; for C at -4 it lands at 0. An
// id that is not found still gives the list in layer order.
INSTANTIATE_TEST_SUITE_P(Cases, LayerMove,
                         ::testing::Values(LayerCase{"ToTheBottom", C, 0, {C, A, B}},
                                           LayerCase{"BeyondTheEnd", A, 99, {B, C, A}},
                                           LayerCase{"BeforeTheStart", C, -4, {C, A, B}},
                                           LayerCase{"Unknown", "00000000-0000-4000-8000-0000000000ff", 0, {A, B, C}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ComicBookEditing, MovingTheOnlyElementGivesLayerZero) {
    const auto out = ComicBookEditing::moveElementLayer({element(A, "text", 7, 0)}, UuidValue::parse(A), 3);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].sortOrder, 0);
}

// Each next order is one above the largest in use, and the two are found separately: reading
// orders 3 and 1 give 4, sort orders 0 and 7 give 8, though the largest values belong to different
// elements.
TEST(ComicBookEditing, NextOrdersFollowTheLargest) {
    EXPECT_EQ(ComicBookEditing::nextElementOrders({}).readingOrder, 0);
    EXPECT_EQ(ComicBookEditing::nextElementOrders({}).sortOrder, 0);
    const auto next = ComicBookEditing::nextElementOrders({element(A, "text", 0, 3), element(B, "text", 7, 1)});
    EXPECT_EQ(next.readingOrder, 4);
    EXPECT_EQ(next.sortOrder, 8);
    // Numbering starts at 0 at the lowest: a largest sort order of -3 gives 0, not -2.
    const auto negative = ComicBookEditing::nextElementOrders({element(A, "text", -3, -1)});
    EXPECT_EQ(negative.readingOrder, 0);
    EXPECT_EQ(negative.sortOrder, 0);
}

ComicPanelData panelAt(const std::string& id, NormalizedRect frame) {
    ComicPanelData p;
    p.id = id;
    p.frame = frame;
    return p;
}

TEST(ComicBookEditing, ReparentingMovesTheFrameBetweenSpaces) {
    ComicElementData e;
    e.id = "e";
    e.panelId = "p";
    e.frame = {0, 0, 1, 1};
    e.rotationDegrees = 12;
    const ComicPanelData p = panelAt("p", {0.5, 0.5, 0.5, 0.5});
    const ComicPanelData q = panelAt("q", {0, 0, 0.25, 0.25});
    // The two pointers are the old and the new owner, and null stands for the page. The element
    // fills p, so on the page it takes p's own frame: x is 0.5 + 0 * 0.5 and the width is 1 * 0.5.
    // The rotation is carried over as it is.
    const ComicElementData onPage = ComicBookEditing::reparentElementOwner(e, &p, nullptr);
    EXPECT_FALSE(onPage.panelId.has_value());
    EXPECT_EQ(onPage.frame, (NormalizedRect{0.5, 0.5, 0.5, 0.5}));
    EXPECT_EQ(onPage.rotationDegrees, 12);
    const ComicElementData back = ComicBookEditing::reparentElementOwner(onPage, nullptr, &p);
    EXPECT_EQ(back.panelId, "p");
    EXPECT_EQ(back.frame, (NormalizedRect{0, 0, 1, 1}));
    // Into a smaller panel: shrunk and pulled inside.
    const ComicElementData intoQ = ComicBookEditing::reparentElementOwner(e, &p, &q);
    EXPECT_EQ(intoQ.panelId, "q");
    // In page space the element starts at 0.5 and is 0.5 wide. Measured against q, which starts at
    // 0 and is 0.25 wide, that is x 2 and width 2, so the width is cut to 1 and x pulled back to
    // 0.
    EXPECT_EQ(intoQ.frame, reparentFrame(e.frame, p.frame, q.frame));
    EXPECT_EQ(intoQ.frame, (NormalizedRect{0, 0, 1, 1}));
    // The same panel as old and new owner leaves the element equal in all its fields, without a
    // round trip through page space.
    EXPECT_EQ(ComicBookEditing::reparentElementOwner(e, &p, &p), e);
}

// The panels are set even when none are given, so callers may dereference both lists. Each page
// gets the same id, which matters when a book holds two of them.
ComicBookPage pageWith(RecordList<ComicElement> elements, RecordList<tessarine_client::ComicPanel> panels = {}) {
    ComicBookPage page;
    page.id = uuidValue(1, 0xd);
    page.elements = std::move(elements);
    page.panels = std::move(panels);
    return page;
}

TEST(ComicBookEditing, AppliesReadingOrdersFromPageData) {
    const auto p = panel(1, R"({"x":0,"y":0,"width":1,"height":1})", 0, 0);
    ComicBookPage page = pageWith({element(A, "caption", 0, 0), element(B, "caption", 1, 1, "{}", p.id)}, {p});
    // The record keeps one flat element list, while the page data nests it: A, which has no panel,
    // is in wanted.elements and B is inside wanted.panels[0].
    ComicPageData wanted = ComicPageData::fromStorage(page);
    wanted.panels[0].readingOrder = 5;
    wanted.panels[0].elements[0].readingOrder = 0;
    wanted.elements[0].readingOrder = 1;
    const ComicBookPage out = ComicBookEditing::applyReadingOrder(page, wanted);
    // The new orders are gathered from both levels of the page data and written to the flat lists
    // by element. Only the numbers change: A stays in front of B although B is now read first.
    EXPECT_EQ((*out.panels)[0].readingOrder, 5);
    EXPECT_EQ((*out.elements)[0].readingOrder, 1);
    EXPECT_EQ((*out.elements)[1].readingOrder, 0);
    EXPECT_EQ((*page.elements)[0].readingOrder, 0);  // the input is not changed
    EXPECT_EQ(ids(*out.elements), ids(*page.elements));
}

// On the first page the sort orders 4, 1, 2, 3 belong to elements 1 to 4, so the layer order is 2,
// 3, 4, 1. The balloon names the asset too, without being artwork. The second page has no artwork,
// and its two elements are stored against their layer order.
RecordList<ComicBookSpread> bookWithArtwork(const std::string& asset) {
    const std::string art = R"({"before":1,"assetId":")" + asset + R"(","crop":{"x":0,"y":0,"width":1,"height":1}})";
    ComicBookSpread spread;
    spread.pages.emplace();
    spread.pages->push_back(pageWith({element(uuid(1), "artwork", 4, 9, art), element(uuid(2), "caption", 1, 3),
                                      element(uuid(3), "artwork", 2, 0, art),
                                      element(uuid(4), "balloon", 3, 1, R"({"assetId":")" + asset + R"("})")}));
    spread.pages->push_back(pageWith({element(uuid(5), "caption", 7, 2), element(uuid(6), "caption", 3, 8)}));
    return {spread};
}

TEST(ComicBookEditing, CountsOnlyArtworkReferences) {
    const std::string asset = uuid(77, 0xa);
    EXPECT_EQ(ComicBookEditing::countAssetReferences(bookWithArtwork(asset), UuidValue::parse(asset)), 2);
    EXPECT_EQ(ComicBookEditing::countAssetReferences(bookWithArtwork(asset), uuidValue(78, 0xa)), 0);
    auto broken = bookWithArtwork(asset);
    (*broken[0].pages)[0].elements->front().payloadJson = "[]";
    // Caught by hand because the message is checked as well as the type. An artwork payload that
    // is not an object stops the count instead of being left out of it.
    try {
        ComicBookEditing::countAssetReferences(broken, UuidValue::parse(asset));
        FAIL();
    } catch (const tessarine_client::FormatError& e) {
        EXPECT_STREQ(e.what(), "payload must be a JSON object.");
    }
}

TEST(ComicBookEditing, RemovingAnIllustrationDropsItsArtworkAndRenumbersEveryPage) {
    const std::string asset = uuid(77, 0xa);
    const auto book = bookWithArtwork(asset);
    const auto out = ComicBookEditing::replaceAssetReferences(book, UuidValue::parse(asset), std::nullopt);
    const auto& first = *(*out[0].pages)[0].elements;
    // With no replacement given, artworks 1 and 3 go. The caption had reading order 3 and the
    // balloon 1, yet they end as 0 and 1: the reading order is rewritten to follow the layers.
    EXPECT_EQ(ids(first), (std::vector<std::string>{uuid(2), uuid(4)}));
    EXPECT_EQ(sortOrders(first), (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(first[0].readingOrder, 0);
    EXPECT_EQ(first[1].readingOrder, 1);
    // This page loses nothing and is still sorted and renumbered: sort orders 7 and 3 put element
    // 6 before element 5.
    const auto& second = *(*out[0].pages)[1].elements;
    EXPECT_EQ(ids(second), (std::vector<std::string>{uuid(6), uuid(5)}));
    EXPECT_EQ(second[1].readingOrder, 1);
    EXPECT_EQ((*book[0].pages)[0].elements->size(), 4u);  // the input is not changed
}

TEST(ComicBookEditing, ReplacingAnIllustrationKeepsTheKeyInPlace) {
    const std::string asset = uuid(77, 0xa);
    const std::string other = uuid(78, 0xa);
    const auto out = ComicBookEditing::replaceAssetReferences(bookWithArtwork(asset), UuidValue::parse(asset),
                                                              UuidValue::parse(other));
    const auto& elements = *(*out[0].pages)[0].elements;
    ASSERT_EQ(elements.size(), 4u);
    // The result is in layer order 2, 3, 4, 1, so index 1 is artwork 3 and index 2 the balloon.
    // The exact text shows that only the id was exchanged and the keys around it kept their
    // places.
    EXPECT_EQ(elements[1].payloadJson,
              R"({"before":1,"assetId":")" + other + R"(","crop":{"x":0,"y":0,"width":1,"height":1}})");
    EXPECT_EQ(elements[2].payloadJson, R"({"assetId":")" + asset + R"("})");  // a balloon is not artwork
    // The payload spoiled here belongs to a caption on the page without artwork, and the whole
    // call still fails.
    auto broken = bookWithArtwork(asset);
    (*broken[0].pages)[1].elements->front().payloadJson = "3";
    EXPECT_THROW(ComicBookEditing::replaceAssetReferences(broken, UuidValue::parse(asset), std::nullopt),
                 tessarine_client::FormatError);
}

TEST(ComicBookEditing, DetachingMovesAPanelsElementsOntoThePage) {
    const auto p = panel(1, R"({"x":0.5,"y":0.5,"width":0.5,"height":0.5})");
    const auto elements = RecordList<ComicElement>{
        element(B, "balloon", 5, 5, R"({"kind":"shout","text":"Hey","scriptLineId":"l1"})", p.id,
                R"({"x":0,"y":0,"width":1,"height":1,"rotationDegrees":30})"),
        element(A, "caption", 5, 4), element(C, "caption", 1, 0)};
    const auto out = ComicBookEditing::detachPanelElements(elements, {0.5, 0.5, 0.5, 0.5}, p.id);
    // Sort order 1 puts C first; A and B tie at 5, and A comes before B. The numbers are then
    // given out again, so the detached balloon has 2 for both its orders.
    EXPECT_EQ(ids(out), (std::vector<std::string>{C, A, B}));
    EXPECT_EQ(sortOrders(out), (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_EQ(out[2].readingOrder, 2);
    const ComicElement& detached = out[2];
    EXPECT_FALSE(detached.panelId.has_value());
    EXPECT_EQ(detached.geometryJson, R"({"x":0.5,"y":0.5,"width":0.5,"height":0.5,"rotationDegrees":30})");
    // The detached element is written anew in the current form: kind becomes shape, and the
    // default tail and an empty style are filled in. The link to the script line has to survive
    // this.
    EXPECT_EQ(detached.payloadJson,
              R"({"scriptLineId":"l1","shape":"shout","text":"Hey","tail":{"x":0.5,"y":1.0},"style":{}})");
    EXPECT_EQ(out[1].payloadJson, "{}");  // others are copied unchanged
}

TEST(ComicBookEditing, DuplicatingAPageMapsPanelIds) {
    const auto p = panel(1, R"({"x":0,"y":0,"width":1,"height":1})", 2, 1);
    // No panel of the page has this id, so there is no new id to map it to, and the copied element
    // ends up directly on the page.
    const auto stray = uuidValue(99, 0xb);
    ComicBookPage source = pageWith({element(A, "caption", 0, 0, R"({"scriptLineId":"l9"})", p.id),
                                     element(B, "caption", 1, 1), element(C, "caption", 2, 2, "{}", stray)},
                                    {p});
    source.backgroundColor = "#123456";
    const ComicBookPage before = source;
    const UuidValue spread = uuidValue(5, 0xc);
    const ComicBookPage copy = ComicBookEditing::duplicatePage(source, 3, spread);
    EXPECT_NE(copy.id, source.id);
    EXPECT_EQ(copy.spreadId, spread);
    EXPECT_EQ(copy.sortOrder, 3);
    EXPECT_EQ(copy.backgroundColor, "#123456");
    EXPECT_FALSE(copy.updatedAt.has_value());
    ASSERT_EQ(copy.panels->size(), 1u);
    const auto& newPanel = (*copy.panels)[0];
    EXPECT_NE(newPanel.id, p.id);
    EXPECT_EQ(newPanel.pageId, copy.id);
    EXPECT_EQ(newPanel.sortOrder, 2);
    EXPECT_EQ(newPanel.readingOrder, 1);
    ASSERT_EQ(copy.elements->size(), 3u);
    // Panels get new ids in the copy, so the element must follow its panel to the new id; the old
    // one would point into the source page.
    EXPECT_EQ((*copy.elements)[0].panelId, newPanel.id);
    EXPECT_EQ((*copy.elements)[0].payloadJson, R"({"scriptLineId":"l9"})");
    EXPECT_FALSE((*copy.elements)[1].panelId.has_value());
    EXPECT_FALSE((*copy.elements)[2].panelId.has_value());  // its panel is not on the page
    for (const auto& e : *copy.elements) {
        EXPECT_EQ(e.pageId, copy.id);
        EXPECT_NE(e.id.toString(), A);
    }
    EXPECT_EQ(source.toJson(), before.toJson());
}

TEST(ComicBookEditing, SpreadCopySharesNothingAndFillsMissingLists) {
    RecordList<ComicBookSpread> spreads;
    // One spread without a page list and one page without panel or element lists: the copy has to
    // hold empty lists in their place, so that they can be used without a check.
    spreads.push_back(ComicBookSpread{});
    ComicBookSpread withPage;
    withPage.pages.emplace();
    withPage.pages->push_back(ComicBookPage{});
    withPage.pages->push_back(pageWith({element(A, "caption", 0, 0)}));
    spreads.push_back(withPage);
    RecordList<ComicBookSpread> copy = copySpreads(spreads);
    ASSERT_TRUE(copy[0].pages.has_value());
    EXPECT_TRUE(copy[0].pages->empty());
    EXPECT_TRUE((*copy[1].pages)[0].panels.has_value());
    EXPECT_TRUE((*copy[1].pages)[0].elements.has_value());
    (*copy[1].pages)[1].elements->front().payloadJson = "changed";
    // The line above wrote through the copy. The source still has its own text, so the elements
    // are not shared.
    EXPECT_EQ((*spreads[1].pages)[1].elements->front().payloadJson, "{}");
    EXPECT_NE(&(*copy[1].pages)[1], &(*spreads[1].pages)[1]);
}

}  // namespace
}  // namespace tessarine_studio
