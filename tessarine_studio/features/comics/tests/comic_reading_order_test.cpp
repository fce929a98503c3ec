/*
 * Tests the functions behind the reading order lists without a window. Rows are made from a page
 * in reading order, a move is named by two places in those rows, and the answer is a new page with
 * fresh numbers. samplePage() is the common start: its panels are stored in another order than
 * they are read, and two of its elements share a number, so mixing up stored place and reading
 * place shows at once.
 */
#include "features/comics/comic_reading_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tessarine_studio {
namespace {

// The text defaults to an empty string and not to none. A test that wants an element without a
// text has to pass std::nullopt itself.
ComicElementData elementOf(std::string id, ComicElementType type, std::int64_t readingOrder,
                           std::optional<std::string> panelId = std::nullopt, std::optional<std::string> text = "") {
    ComicElementData e;
    e.id = std::move(id);
    e.type = type;
    e.readingOrder = readingOrder;
    e.panelId = std::move(panelId);
    e.text = std::move(text);
    return e;
}

ComicPanelData panelOf(std::string id, std::int64_t sortOrder, std::int64_t readingOrder) {
    ComicPanelData p;
    p.id = std::move(id);
    p.sortOrder = sortOrder;
    p.readingOrder = readingOrder;
    return p;
}

std::vector<std::string> titles(const std::vector<ComicReadingOrderRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.title);
    return out;
}

TEST(ComicReadingOrder, LabelsEachKind) {
    EXPECT_EQ(comicElementOrderLabel(elementOf("a", ComicElementType::artwork, 0)), "Artwork");
    EXPECT_EQ(comicElementOrderLabel(elementOf("a", ComicElementType::balloon, 0, {}, "Hi")), "Balloon: Hi");
    // A missing text gives the same label as an empty one: the kind, the colon and the space.
    EXPECT_EQ(comicElementOrderLabel(elementOf("a", ComicElementType::caption, 0, {}, std::nullopt)), "Caption: ");
    EXPECT_EQ(comicElementOrderLabel(elementOf("a", ComicElementType::soundEffect, 0, {}, "BAM")), "Sound effect: BAM");
    EXPECT_EQ(comicElementOrderLabel(elementOf("a", ComicElementType::text, 0)), "Page text");
    const std::string fifty(50, 'x');
    // "Balloon: " is 9 characters, so the whole label would be 59. It is cut to 9 + 32 = 41
    // characters, and the ellipsis makes it 42.
    EXPECT_EQ(comicElementOrderLabel(elementOf("a", ComicElementType::balloon, 0, {}, fifty)),
              "Balloon: " + std::string(32, 'x') + "\u2026");
    // 44 characters stay whole; 45 are cut. Characters, not bytes: "é" is one.
    EXPECT_EQ(comicElementOrderLabel(elementOf("a", ComicElementType::caption, 0, {}, std::string(35, 'y'))),
              "Caption: " + std::string(35, 'y'));
    std::string accented;
    for (int i = 0; i < 36; ++i) accented += "\u00e9";
    // 9 + 36 is 45 characters, one too many, so the label is cut. An "é" takes two bytes in UTF-8,
    // so the 32 characters kept are 64 bytes, and a cut by bytes would keep half as many.
    EXPECT_EQ(comicElementOrderLabel(elementOf("a", ComicElementType::caption, 0, {}, accented)),
              "Caption: " + accented.substr(0, 2 * 32) + "\u2026");
}

// The panels are stored as p1, p2, p3 but read as p2, p1, p3. The elements e1 and e0 both have
// reading order 1, which tries how a tie is settled.
ComicPageData samplePage() {
    ComicPageData page;
    page.id = "page";
    page.panels = {panelOf("p1", 0, 1), panelOf("p2", 1, 0), panelOf("p3", 2, 2)};
    page.panels[1].elements = {elementOf("e3", ComicElementType::balloon, 0, "p2", "Two")};
    page.panels[0].elements = {elementOf("e2", ComicElementType::caption, 2, "p1", "One")};
    page.elements = {elementOf("e1", ComicElementType::text, 1), elementOf("e0", ComicElementType::artwork, 1)};
    return page;
}

TEST(ComicReadingOrder, ListsPanelsAndElementsInReadingOrder) {
    const ComicPageData page = samplePage();
    const auto panels = comicOrderPanelRows(page);
    EXPECT_EQ(titles(panels), (std::vector<std::string>{"Panel 2", "Panel 1", "Panel 3"}));
    EXPECT_EQ(panels[0].key, "comic-order-panel-p2");
    const auto elements = comicOrderElementRows(page);
    // The numbers are 0, 1, 1, 2. In the tie e0 comes before e1 although e1 is stored first, so
    // the stored place does not decide it.
    EXPECT_EQ(titles(elements), (std::vector<std::string>{"Balloon: Two", "Artwork", "Page text", "Caption: One"}));
    EXPECT_EQ(elements[0].subtitle, "Panel 2");
    EXPECT_EQ(elements[1].subtitle, "Page");
    EXPECT_EQ(elements[1].key, "comic-order-element-e0");
    EXPECT_TRUE(comicOrderPanelRows(ComicPageData{}).empty());
    EXPECT_TRUE(comicOrderElementRows(ComicPageData{}).empty());
}

TEST(ComicReadingOrder, DraggingTheLastPanelToTheTopRenumbersAll) {
    const ComicPageData page = samplePage();
    // The numbers 2 and 0 are places in the reading list, not in the stored vector. The list p2,
    // p1, p3 becomes p3, p2, p1, so p1 gets 2, p2 gets 1 and p3 gets 0.
    const ComicPageData out = reorderComicPanels(page, 2, 0);
    // Panels by sort order, p3 first in reading order, the others one down.
    ASSERT_EQ(out.panels.size(), 3u);
    EXPECT_EQ(out.panels[0].id, "p1");
    EXPECT_EQ(out.panels[0].readingOrder, 2);
    EXPECT_EQ(out.panels[1].readingOrder, 1);
    EXPECT_EQ(out.panels[2].readingOrder, 0);
    EXPECT_EQ(titles(comicOrderPanelRows(out)), (std::vector<std::string>{"Panel 3", "Panel 2", "Panel 1"}));
    EXPECT_EQ(out.elements[0].readingOrder, page.elements[0].readingOrder);  // elements untouched
    // A drop past the end lands last.
    EXPECT_EQ(reorderComicPanels(page, 0, 99).panels[1].readingOrder, 2);
}

TEST(ComicReadingOrder, ElementsAreRenumberedTogetherWhateverTheirOwner) {
    const ComicPageData out = reorderComicElements(samplePage(), 3, 0);  // the caption of panel 1 to the top
    EXPECT_EQ(titles(comicOrderElementRows(out)),
              (std::vector<std::string>{"Caption: One", "Balloon: Two", "Artwork", "Page text"}));
    // Collects the numbers of both owners into one list. Sorted, they have to be 0 to 3 without a
    // gap or a repeat, so the tie of the sample page is gone as well.
    std::vector<std::int64_t> orders;
    for (const auto& e : out.elements) orders.push_back(e.readingOrder);
    for (const auto& p : out.panels)
        for (const auto& e : p.elements) orders.push_back(e.readingOrder);
    std::sort(orders.begin(), orders.end());
    EXPECT_EQ(orders, (std::vector<std::int64_t>{0, 1, 2, 3}));
    // The caption now reads first on the whole page but still lies in panel 1: a move changes the
    // number and not the owner.
    EXPECT_EQ(out.panels[0].elements[0].readingOrder, 0);
}

}  // namespace
}  // namespace tessarine_studio
