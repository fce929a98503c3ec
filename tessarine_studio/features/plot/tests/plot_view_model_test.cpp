// The plot editor's view rules as tables: word counts, status colours and labels, the statistics
// strip, act groups, outline sections, the corkboard's and beat grid's order (with a chapter whose
// part is gone), POV columns and colours, and the canvas geometry.
#include "features/plot/plot_texts.h"
#include "features/plot/plot_view_model.h"

#include <gtest/gtest.h>

namespace plot_view_model_test {

using namespace tessarine_studio;
using namespace tessarine_studio::plot_views;
using tessarine_client::UuidValue;

// Reads the literals as UTF-8, so expected lists can hold characters outside ASCII.
QStringList names(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts) out << QString::fromUtf8(t);
    return out;
}

// Turns a small number into a fixed, valid id by padding it to twelve decimal digits: 31 ends in
// 000000000031. Chapters, scenes, parts and books share this number space, and the canvas keys its
// positions by id alone, so numbers must not repeat within one plot.
UuidValue uuid(int n) {
    return UuidValue::parse(
        QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString());
}

// The POV and target stay unset unless a test passes them, so that counts and columns can be
// checked against scenes that have neither.
PlotScene scene(int id, int sortOrder, const char* status = "outlined", std::optional<std::string> pov = std::nullopt,
                std::optional<std::int64_t> target = std::nullopt) {
    PlotScene s;
    s.id = uuid(id);
    s.title = "Scene " + std::to_string(id);
    s.sortOrder = sortOrder;
    s.sceneNumber = sortOrder;
    s.status = status;
    s.povCharacter = std::move(pov);
    s.targetWordCount = target;
    return s;
}

// The part is given by number and need not exist anywhere, which is how the tests make a chapter
// whose part is gone.
PlotChapter chapter(int id, int sortOrder, std::vector<PlotScene> scenes = {},
                    std::optional<std::string> act = std::nullopt, std::optional<int> part = std::nullopt) {
    PlotChapter c;
    c.id = uuid(id);
    c.title = "Chapter " + std::to_string(id);
    c.sortOrder = sortOrder;
    c.chapterNumber = sortOrder;
    c.actLabel = std::move(act);
    if (part) c.plotPartId = uuid(*part);
    // Without scenes the optional list stays unset rather than empty, so the view rules are also
    // run on chapters that have no list at all.
    if (!scenes.empty()) {
        c.scenes.emplace();
        for (auto& s : scenes) c.scenes->push_back(s);
    }
    return c;
}

// Ids start at 100 and the sort order follows the index. With no act labels set, groupIntoActs has
// to divide these chapters by the template.
std::vector<PlotChapter> chapters(int n) {
    std::vector<PlotChapter> out;
    for (int i = 0; i < n; ++i) out.push_back(chapter(100 + i, i));
    return out;
}

// Reduces groups to their chapter counts, keeping empty groups as 0, so that a table row can state
// a whole division.
std::vector<int> sizes(const std::vector<ActGroup>& groups) {
    std::vector<int> out;
    for (const auto& g : groups) out.push_back(int(g.chapters.size()));
    return out;
}

PlotPart part(int id, int sortOrder, std::optional<int> book = std::nullopt) {
    PlotPart p;
    p.id = uuid(id);
    p.title = "Part " + std::to_string(id);
    p.sortOrder = sortOrder;
    if (book) p.plotBookId = uuid(*book);
    return p;
}

// Below 1000 the number is written out, from 1000 to 9999 it has one decimal, and from 10000 on it
// is in whole thousands. The edge is chosen before rounding: 9999 is still in the middle range and
// rounds to "10.0k", while 10000 gives "10k".
TEST(PlotViewModelTest, WordCounts) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},       {950, "950"},    {999, "999"},   {1000, "1.0k"}, {1500, "1.5k"},
        {2400, "2.4k"}, {9999, "10.0k"}, {10000, "10k"}, {12000, "12k"}, {12345, "12k"}};
    for (const auto& [n, expected] : cases) EXPECT_EQ(formatWords(n), QString::fromUtf8(expected)) << n;
}

// Colours ignore case but need the whole word: "COMPLETE" matches, while " final" with its leading
// space and "Done" fall back to 0xFF9698B4.
TEST(PlotViewModelTest, StatusColoursAndLabels) {
    const std::pair<const char*, QRgb> colours[] = {
        {"outline", 0xFF9CA0C0},  {"outlined", 0xFF9CA0C0},  {"planned", 0xFF9CA0C0},     {"Drafted", 0xFF3B82F6},
        {"DRAFT", 0xFF3B82F6},    {"revised", 0xFFB88A3B},   {"Revising", 0xFFB88A3B},    {"Final", 0xFF5C8A64},
        {"COMPLETE", 0xFF5C8A64}, {"completed", 0xFF5C8A64}, {"in progress", 0xFF9698B4}, {"Done", 0xFF9698B4},
        {"", 0xFF9698B4},         {" final", 0xFF9698B4}};
    for (const auto& [status, colour] : colours)
        EXPECT_EQ(plot_texts::statusColor(QString::fromUtf8(status)), colour) << status;
    // A label raises the first letter and leaves the rest alone, so "in progress" becomes "In
    // progress" and "FINAL" stays as it is. An empty status shows a dash.
    const std::pair<const char*, const char*> labels[] = {
        {"", "\u2014"}, {"drafted", "Drafted"}, {"x", "X"}, {"FINAL", "FINAL"}, {"in progress", "In progress"}};
    for (const auto& [status, label] : labels)
        EXPECT_EQ(plot_texts::statusLabel(QString::fromUtf8(status)), QString::fromUtf8(label)) << status;
}

// The choice is compared with the stored text, not with the entry on show. A scene stored as
// "complete" is displayed as "outlined", yet choosing "outlined" still saves. The comparison
// respects case, so "Drafted" to "drafted" is a change as well.
TEST(PlotViewModelTest, StatusDropDownSavesOnlyAChange) {
    struct Case {
        const char* stored;
        const char* chosen;
        std::optional<QString> saved;
    };
    const Case cases[] = {{"complete", "outlined", QStringLiteral("outlined")},
                          {"outlined", "outlined", std::nullopt},
                          {"drafted", "final", QStringLiteral("final")},
                          {"Drafted", "drafted", QStringLiteral("drafted")}};
    for (const Case& k : cases) {
        EXPECT_EQ(statusChange(QString::fromUtf8(k.stored), QString::fromUtf8(k.chosen)), k.saved) << k.stored;
        EXPECT_EQ(plot_texts::shownStatus(QStringLiteral("complete")), QStringLiteral("outlined"));
    }
}

// Targets are summed over the scenes that have one, 400 + 2000 = 2400, shown as "2.4k". The third
// chapter has no scene list and adds only to the chapter count.
TEST(PlotViewModelTest, StatisticsStripCountsTargetsAndStatusesInOrderFirstMet) {
    const auto all = std::vector<PlotChapter>{
        chapter(1, 0, {scene(11, 0, "drafted", std::nullopt, 400), scene(12, 1, "final")}),
        chapter(2, 1, {scene(21, 0, "drafted", std::nullopt, 2000), scene(22, 1, "")}), chapter(3, 2)};
    const Statistics s = statistics(all);
    EXPECT_EQ(s.chapters, 3);
    EXPECT_EQ(s.scenes, 4);
    EXPECT_EQ(formatWords(s.targetWords), QStringLiteral("2.4k"));
    // The legend is a vector because its order matters: statuses appear as first met, not by name
    // or frequency. The empty status keeps an entry of its own, so the counts add up to the four
    // scenes.
    const std::vector<std::pair<QString, int>> legend{
        {QStringLiteral("drafted"), 2}, {QStringLiteral("final"), 1}, {QString(), 1}};
    EXPECT_EQ(s.statuses, legend);
    EXPECT_EQ(statistics({chapter(4, 0, {scene(41, 0)})}).targetWords, 0);
}

// Chapters without act labels are divided by position. No chapters give no groups, but from one
// chapter on every act of the template is listed, even an empty one.
TEST(PlotViewModelTest, ActGroupsByTemplate) {
    using T = StructureTemplate;
    struct Case {
        T structure;
        int n;
        std::vector<int> sizes;
    };
    // The rows fit act ends at a fixed share of the count, rounded half up. For threeAct these are
    // 25% and 75%: ten chapters end at 2.5 and 7.5, rounded to 3 and 8, which gives 3, 5, 2. For
    // saveTheCat they are 25%, 50% and 75%. For herosJourney they are 33% and 66%, and the row of
    // 100 tells these from exact thirds: 33, 33, 34 instead of 33, 34, 33.
    const Case cases[] = {
        {T::threeAct, 0, {}},
        {T::threeAct, 1, {0, 1, 0}},
        {T::threeAct, 2, {1, 1, 0}},
        {T::threeAct, 4, {1, 2, 1}},
        {T::threeAct, 6, {2, 3, 1}},
        {T::threeAct, 10, {3, 5, 2}},
        {T::saveTheCat, 2, {1, 0, 1, 0}},
        {T::saveTheCat, 6, {2, 1, 2, 1}},
        {T::saveTheCat, 10, {3, 2, 3, 2}},
        {T::herosJourney, 2, {1, 0, 1}},
        {T::herosJourney, 5, {2, 1, 2}},
        {T::herosJourney, 10, {3, 4, 3}},
        {T::herosJourney, 50, {17, 16, 17}},
        {T::herosJourney, 100, {33, 33, 34}},
        {T::custom, 3, {3}},
    };
    for (const Case& k : cases) EXPECT_EQ(sizes(groupIntoActs(chapters(k.n), k.structure)), k.sizes) << k.n;

    // The custom template has no act labels of its own, so its chapters come back as one group
    // named "All Chapters".
    const std::pair<T, QStringList> labels[] = {{T::threeAct, names({"Act I", "Act II", "Act III"})},
                                                {T::saveTheCat, names({"Act I", "Act IIA", "Act IIB", "Act III"})},
                                                {T::herosJourney, names({"Departure", "Initiation", "Return"})},
                                                {T::custom, names({"All Chapters"})}};
    for (const auto& [structure, expected] : labels) {
        QStringList got;
        for (const auto& g : groupIntoActs(chapters(4), structure)) got << g.label;
        EXPECT_EQ(got, expected);
    }
    // With one chapter the first act is empty, since the chapter falls into the second, but it
    // still has its description.
    EXPECT_EQ(groupIntoActs(chapters(1), T::threeAct)[0].description,
              QStringLiteral("Setup \u2014 the world before the change"));
}

// Act labels on the chapters take precedence over the division by template, so threeAct and custom
// give the same groups. Chapters 1 and 4 join under "Act II" although others lie between them, a
// chapter without a label goes to "Unassigned", and "act i" is not merged with "Act I".
TEST(PlotViewModelTest, ActLabelsGroupInOrderFirstMetWhateverTheTemplate) {
    const std::vector<PlotChapter> list{chapter(1, 0, {}, "Act II"), chapter(2, 1), chapter(3, 2, {}, "Act I"),
                                        chapter(4, 3, {}, "Act II"), chapter(5, 4, {}, "act i")};
    for (auto structure : {StructureTemplate::threeAct, StructureTemplate::custom}) {
        const auto groups = groupIntoActs(list, structure);
        ASSERT_EQ(groups.size(), 4u);
        EXPECT_EQ(groups[0].label, QStringLiteral("Act II"));
        EXPECT_EQ(groups[1].label, QStringLiteral("Unassigned"));
        EXPECT_EQ(groups[2].label, QStringLiteral("Act I"));
        EXPECT_EQ(groups[3].label, QStringLiteral("act i"));
        EXPECT_EQ(sizes(groups), (std::vector<int>{2, 1, 1, 1}));
        EXPECT_TRUE(groups[0].description.isEmpty());
    }
}

TEST(PlotViewModelTest, OutlineScopeSectionsWithPartsAndAChapterWhosePartIsGone) {
    // Two chapters in the first part, none in the second, one without a part, one naming a part
    // that is not in this scope: the last two both go with the chapters without a part.
    const std::vector<PlotPart> parts{part(900, 0), part(901, 1)};
    const std::vector<PlotChapter> list{chapter(1, 0, {}, std::nullopt, 900), chapter(2, 1, {}, std::nullopt, 900),
                                        chapter(3, 2), chapter(4, 3, {}, std::nullopt, 999)};
    const auto sections = outlineScopeSections(list, parts, StructureTemplate::threeAct);
    // Two sections for the parts and three for the acts of the loose chapters. A part is one
    // section with its acts nested inside, while loose chapters get one section per act.
    ASSERT_EQ(sections.size(), 5u);
    EXPECT_EQ(sections[0].part->id, uuid(900));
    EXPECT_EQ(sections[0].chapterCount, 2);
    // Each part divides its own chapters by the template, so its two chapters land in the first
    // and second act whatever the rest of the scope holds.
    EXPECT_EQ(sizes(sections[0].acts), (std::vector<int>{1, 1, 0}));
    // An empty part keeps its section so that it stays visible, but it has no acts, in line with
    // groupIntoActs returning nothing for no chapters.
    EXPECT_EQ(sections[1].chapterCount, 0);
    EXPECT_TRUE(sections[1].acts.empty());
    std::vector<int> loose;
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_FALSE(sections[i].part);
        loose.push_back(sections[i].chapterCount);
    }
    // The two loose chapters fill the first two acts, and the empty third act is still listed.
    EXPECT_EQ(loose, (std::vector<int>{1, 1, 0}));

    // Without parts: one act section per group; a chapter that names a part still shows.
    const auto bare = outlineScopeSections({chapter(4, 0, {}, std::nullopt, 999)}, {}, StructureTemplate::custom);
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].acts[0].label, QStringLiteral("All Chapters"));
    EXPECT_EQ(bare[0].chapterCount, 1);
}

// The plot is stored out of order on purpose: chapter 31 comes before 30, and scene 301 before
// 302, against their sort orders. A view that skipped sorting would fail. "Ann" and "ann" test
// whether POV names are told apart by case.
Plot fixturePlot() {
    Plot plot;
    plot.id = uuid(1);
    plot.name = "Saga";
    plot.chapters.emplace();
    plot.chapters->push_back(chapter(31, 1, {scene(311, 0, "drafted", "ann")}, std::nullopt, 999));  // part gone
    plot.chapters->push_back(chapter(30, 0, {scene(301, 1, "final", "Ann"), scene(302, 0, "odd", "Ann")}));
    plot.books.emplace();
    tessarine_client::PlotBook book;
    book.id = uuid(50);
    book.title = "One";
    book.bookNumber = 1;
    book.sortOrder = 0;
    book.chapters.emplace();
    // This chapter names part 60, which belongs to the same book; chapter 52 has no part and must
    // follow after the parts of its book.
    book.chapters->push_back(chapter(51, 0, {}, std::nullopt, 60));
    book.chapters->push_back(chapter(52, 1));
    // push_back stores a copy, so the book has to be filled completely before this line.
    plot.books->push_back(book);
    plot.parts.emplace();
    plot.parts->push_back(part(60, 0, 50));
    plot.parts->push_back(part(61, 1));
    return plot;
}

// Writes each entry as its kind and title, so order and kind are compared in one list. The kind
// decides which member may be read; the add entry has none to read.
QStringList describe(const std::vector<BoardEntry>& entries) {
    QStringList out;
    for (const BoardEntry& e : entries) switch (e.kind) {
            case BoardEntry::Kind::book:
                out << QStringLiteral("book:") + text(e.book->title);
                break;
            case BoardEntry::Kind::part:
                out << QStringLiteral("part:") + text(e.part->title);
                break;
            case BoardEntry::Kind::chapter:
                out << QStringLiteral("chapter:") + text(e.chapter->title);
                break;
            case BoardEntry::Kind::addChapter:
                out << QStringLiteral("add");
                break;
        }
    return out;
}

// A book comes first, with its part, that part's chapters and then its chapters without a part.
// After the books come the plot's own part and its remaining chapters, 30 before 31 by sort order.
// Chapter 31 must still appear although part 999 doesn't exist.
TEST(PlotViewModelTest, CorkboardAndBeatGridOrder) {
    const PlotLists lists = PlotLists::of(fixturePlot());
    const QStringList rows = names({"book:One", "part:Part 60", "chapter:Chapter 51", "chapter:Chapter 52",
                                    "part:Part 61", "chapter:Chapter 30", "chapter:Chapter 31"});
    EXPECT_EQ(describe(beatGridRows(lists)), rows);
    EXPECT_EQ(describe(corkboardEntries(lists)), rows + names({"add"}));
    // Scenes by sortOrder inside a column; the grid's cells keep the stored order.
    const auto ordered = scenesInOrder(lists.chapters[0]);
    // Chapter 30 stores scene 301 first, but 302 has the lower sort order and leads the column.
    EXPECT_EQ(ordered[0].id, uuid(302));
    // "Ann" occurs in two scenes and makes one column; "ann" makes another because names are
    // matched exactly as written.
    EXPECT_EQ(povColumns(lists.allChapters()), (names({"Ann", "ann"})));
    EXPECT_TRUE(povColumns({chapter(1, 0, {scene(2, 0)})}).isEmpty());
}

// A POV colour comes from the name alone, so a character keeps it whatever else the plot contains.
// The fixed value for an empty text pins the hash's starting point; changing that would recolour
// existing names.
TEST(PlotViewModelTest, PovColoursAreStableAndFromThePalette) {
    const QColor accent(0x12, 0x34, 0x56);
    EXPECT_EQ(stableHash(QString()), 2166136261u);
    EXPECT_EQ(stableHash(QStringLiteral("Ann")), stableHash(QStringLiteral("Ann")));
    EXPECT_NE(stableHash(QStringLiteral("Ann")), stableHash(QStringLiteral("ann")));
    // The order is part of the rule, since the hash selects by index. Five colours are fixed and
    // the accent takes the sixth place, so names that land there follow the accent.
    const QList<QRgb> palette{0xFF6D8EAD, 0xFFAD6D6D, 0xFF6DAD8E, 0xFFADA06D, 0xFF8E6DAD, accent.rgba()};
    for (const char* name : {"Ann", "ann", "Bo", "Cyrus", ""}) {
        const QString n = QString::fromUtf8(name);
        // The remainder is taken before the cast to int. A hash such as 2166136261 lies beyond the
        // range of int, while its remainder 1 is a valid index.
        EXPECT_EQ(povColor(n, accent).rgba(), palette[int(stableHash(n) % 6)]) << name;
    }
}

// layoutAll places chapters 440 apart, starting at (80, 80). Scenes sit 12 right of and 224 below
// their chapter, then 172 apart. Chapter 52 is the fourth, at 80 + 3 * 440 = 1400, and scene 302
// takes the first place at 304 because of its sort order.
TEST(PlotViewModelTest, CanvasInitialLayoutAndInsertion) {
    const PlotLists lists = PlotLists::of(fixturePlot());
    auto all = lists.allChapters();
    CanvasLayout layout = layoutAll(all);
    EXPECT_EQ(layout.positions.at(idText(uuid(30))), QPointF(80, 80));
    EXPECT_EQ(layout.positions.at(idText(uuid(302))), QPointF(92, 304));
    EXPECT_EQ(layout.positions.at(idText(uuid(301))), QPointF(92, 476));
    EXPECT_EQ(layout.positions.at(idText(uuid(31))), QPointF(520, 80));
    EXPECT_EQ(layout.positions.at(idText(uuid(52))), QPointF(1400, 80));

    // Nodes reaching x 960 (scenes at 972): a new chapter lands at (1412, 80).
    CanvasLayout reach = layoutAll({chapter(1, 0, {scene(11, 0)}), chapter(2, 1), chapter(3, 2, {scene(31, 0)})});
    // The same three chapters with one more scene in the first and two new chapters at the end.
    // insertNewNodes changes the layout in place and gives positions to nodes that lack one.
    auto grown = std::vector<PlotChapter>{chapter(1, 0, {scene(11, 0), scene(12, 1)}), chapter(2, 1),
                                          chapter(3, 2, {scene(31, 0)}), chapter(4, 3, {scene(41, 0)}), chapter(5, 4)};
    insertNewNodes(grown, reach);
    EXPECT_EQ(reach.positions.at(idText(uuid(12))), QPointF(92, 476));  // below the placed one at 304
    // The rightmost node is scene 31 at x 972, so the new chapter goes to 972 + 440 = 1412. A
    // complete new layout would have put the fourth chapter at 1400.
    EXPECT_EQ(reach.positions.at(idText(uuid(4))), QPointF(1412, 80));
    EXPECT_EQ(reach.positions.at(idText(uuid(41))), QPointF(1424, 304));  // 224 below its chapter
    EXPECT_EQ(reach.positions.at(idText(uuid(5))), QPointF(1864, 80));    // 440 right of that scene's x

    // A scene added under a chapter the author dragged away lands under its current place.
    CanvasLayout moved = layoutAll({chapter(1, 0)});
    // 500 + 12 and 600 + 224 give (512, 824). Using the chapter's initial place would leave the
    // new scene far from the column it belongs to.
    moved.positions.set(idText(uuid(1)), QPointF(500, 600));
    insertNewNodes({chapter(1, 0, {scene(11, 0)})}, moved);
    EXPECT_EQ(moved.positions.at(idText(uuid(11))), QPointF(512, 824));
}

// Stored positions overwrite those of nodes the layout knows. An entry with an unknown id is
// skipped, even if its value is no position, and doesn't spoil the others.
TEST(PlotViewModelTest, CanvasStoredPositions) {
    CanvasLayout layout = layoutAll({chapter(1, 0), chapter(2, 1)});
    const QString a = idText(uuid(1));
    EXPECT_TRUE(applyStoredPositions(
        QStringLiteral("{\"%1\":[300.0,120.0],\"00000000-0000-4000-8000-000000000777\":\"junk\"}").arg(a), layout));
    EXPECT_EQ(layout.positions.at(a), QPointF(300, 120));
    // Writing covers the nodes in the layout, so the unknown id is gone and chapter 2 is stored at
    // its initial place. Whole coordinates keep a decimal, as in 300.0.
    EXPECT_EQ(storedPositions(layout.positions),
              QStringLiteral("{\"%1\":[300.0,120.0],\"%2\":[520.0,80.0]}").arg(a, idText(uuid(2))));
    CanvasLayout untouched = layoutAll({chapter(1, 0)});
    EXPECT_FALSE(applyStoredPositions(QStringLiteral("{not json"), untouched));
    // Broken JSON and a known id with one coordinate both return false and leave the layout as it
    // was, so the caller can go on with the initial positions.
    EXPECT_FALSE(applyStoredPositions(QStringLiteral("{\"%1\":[1]}").arg(a), untouched));
    EXPECT_EQ(untouched.positions.at(a), QPointF(80, 80));
    EXPECT_EQ(positionsKey(QStringLiteral("abc")), QStringLiteral("canvas_pos_abc"));
}

TEST(PlotViewModelTest, CanvasDragZoomFitAndPanel) {
    // A drag is measured on screen and divided by the scale: 10 pixels at scale 0.5 move a node by
    // 20, from 80 to 100. A node without a position starts from the origin.
    EXPECT_EQ(dragged(QPointF(80, 80), QPointF(10, 0), 0.5), QPointF(100, 80));
    EXPECT_EQ(dragged(std::nullopt, QPointF(10, 4), 2), QPointF(5, 2));

    ViewTransform t{1, QPointF(100, -40)};
    // Each step multiplies by 1.25 until the limit: 2.44140625 * 1.25 would be about 3.05, so the
    // fifth step stops at 2.5.
    const double steps[] = {1.25, 1.5625, 1.953125, 2.44140625, 2.5};
    for (double expected : steps) {
        t = zoomStep(t, true);
        EXPECT_DOUBLE_EQ(t.scale, expected);
    }
    // The translation grows by the ratio actually applied, 100 * 2.5 = 250. Had the last step used
    // the full 1.25 despite the limit, it would be about 305 and the view would slip.
    EXPECT_DOUBLE_EQ(t.translation.x(), 250);
    EXPECT_EQ(zoomStep(ViewTransform{0.1, QPointF(7, 7)}, false), (ViewTransform{0.1, QPointF(7, 7)}));

    PositionMap one;
    one.set(QStringLiteral("a"), QPointF(80, 80));
    // The numbers fit a node box of 320 by 180 and a margin of 40 on each side. The width would
    // allow (800 - 80) / 320 = 2.25, but the scale stops at 1.5. Centring then gives x = 400 - 1.5
    // * 240 = 40 and y = 300 - 1.5 * 170 = 45.
    const auto fit = fitToScreen(one, QSizeF(800, 600));
    ASSERT_TRUE(fit);
    EXPECT_DOUBLE_EQ(fit->scale, 1.5);
    EXPECT_EQ(fit->translation, QPointF(40, 45));
    const auto three =
        layoutAll({chapter(1, 0, {scene(11, 0), scene(12, 1)}), chapter(2, 1, {scene(21, 0), scene(22, 1)}),
                   chapter(3, 2, {scene(31, 0), scene(32, 1)})});
    // Here the width decides. The nodes reach from 80 to the last scenes at 972 plus 320, which is
    // 1212, and the margins leave 1200 - 80 = 1120.
    EXPECT_DOUBLE_EQ(fitToScreen(three.positions, QSizeF(1200, 800))->scale, 1120.0 / 1212.0);
    // An empty viewport or an empty map has no fit, and the caller gets nullopt instead of a scale
    // of zero or a division by zero.
    EXPECT_FALSE(fitToScreen(one, QSizeF(0, 0)));
    EXPECT_FALSE(fitToScreen(PositionMap(), QSizeF(800, 600)));

    const QSizeF view(1200, 800);
    // The panel opens 274 right of the card's left edge, 92 + 274 = 366. At x 900 it would end at
    // 1480, past the view, so it moves to the other side: 900 - 14 - 306 = 580. At y 700 it is
    // pushed up to 800 - 460 - 8 = 332.
    EXPECT_EQ(overlayPlacement(QPointF(92, 304), {}, view), QRectF(366, 304, 306, 460));
    EXPECT_EQ(overlayPlacement(QPointF(900, 80), {}, view)->left(), 580);
    EXPECT_EQ(overlayPlacement(QPointF(92, 700), {}, view)->top(), 332);
    EXPECT_FALSE(overlayPlacement(std::nullopt, {}, view));
    // A viewport too small for the panel: pinned 8 from the edges, shortened to scroll.
    EXPECT_EQ(overlayPlacement(QPointF(92, 304), {}, QSizeF(300, 400)), QRectF(8, 8, 284, 384));
}

}  // namespace plot_view_model_test
