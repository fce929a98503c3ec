#include "features/boards/board_canvas_model.h"

#include "core/registry/registries.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::Json;

struct Canvas {
    ResearchBoardContent content;
    int reports = 0;
    BoardCanvasModel model{content, [this](ResearchBoardContent& c) {
                               EXPECT_EQ(&c, &content);
                               ++reports;
                           }};
    CanvasElement& add(const char* id, ElementType type, QPointF at, QSizeF size = {250, 100},
                       const char* group = nullptr) {
        content.elements.emplace_back(QString::fromLatin1(id), type, at, size,
                                      QStringLiteral("text %1").arg(QLatin1String(id)),
                                      group ? std::optional<QString>(QString::fromLatin1(group)) : std::nullopt);
        return content.elements.back();
    }
    const CanvasElement& at(const char* id) { return *content.find(QString::fromLatin1(id)); }
};

QString id(const char* s) { return QString::fromLatin1(s); }

TEST(BoardCanvasModelTest, AddedElementsTheirSizesAndSelection) {
    Canvas c;
    c.model.addElement(ElementType::text, {0, 0});
    c.model.addElement(ElementType::text, {0, 0});
    ASSERT_EQ(c.content.elements.size(), 2u);
    EXPECT_EQ(c.content.elements[0].content, QStringLiteral("New Note"));
    EXPECT_EQ(c.content.elements[1].position, QPointF(120, 120));  // stepped aside from the first
    const auto& g = c.model.addElement(ElementType::group, {10, 10});
    EXPECT_EQ(g.size, QSizeF(200, 150));
    EXPECT_EQ(g.color, std::optional<std::uint32_t>(c.model.primaryColor));
    c.model.snapToGrid = true;
    const auto& line = c.model.addShapeElement(QStringLiteral("arrow"), QPointF(74, 26));
    EXPECT_EQ(line.size, QSizeF(200, 24));
    EXPECT_EQ(line.position, QPointF(50, 50));
    EXPECT_EQ(c.model.addShapeElement(QStringLiteral("ellipse"), std::nullopt).position,
              QPointF(200, 200));  // not laid out yet
    const auto& pic = c.model.addImageElement(std::nullopt, QStringLiteral("http://x/files/1"));
    EXPECT_EQ(pic.properties["image_url"], Json("http://x/files/1"));
    EXPECT_EQ(c.model.selectedId(), pic.id);
    EXPECT_EQ(c.reports, 6);
}

TEST(BoardCanvasModelTest, ConnectionsNeverRepeatAPair) {
    Canvas c;
    c.add("a", ElementType::text, {0, 0});
    c.add("b", ElementType::text, {300, 0});
    c.model.startConnecting(id("a"));
    c.model.tapElement(id("b"), false);
    ASSERT_EQ(c.content.connections.size(), 1u);
    EXPECT_FALSE(c.model.connectingFromId());
    c.model.startConnecting(id("b"));
    c.model.tapElement(id("a"), false);  // B to A when A to B exists
    EXPECT_EQ(c.content.connections.size(), 1u);
    EXPECT_EQ(c.model.connectingFromId(), id("b"));
    c.model.tapElement(id("b"), false);  // itself
    EXPECT_EQ(c.content.connections.size(), 1u);
    c.model.tapBoard();
    EXPECT_FALSE(c.model.connectingFromId());
}

TEST(BoardCanvasModelTest, DeletionQuestionsAndEffects) {
    Canvas c;
    c.add("g", ElementType::group, {0, 0});
    c.add("n", ElementType::text, {50, 100}, {250, 100}, "g");
    c.add("m", ElementType::text, {500, 100});
    c.add("s", ElementType::shape, {900, 100});
    c.content.connections.push_back({id("c1"), id("n"), id("m"), {}, std::nullopt});
    c.content.connections.push_back({id("c2"), id("m"), id("s"), {}, std::nullopt});
    EXPECT_FALSE(c.model.deleteQuestion());
    c.model.tapElement(id("g"), false);
    EXPECT_EQ(c.model.deleteQuestion()->title, QStringLiteral("Delete item?"));
    c.model.deleteSelection();
    EXPECT_FALSE(c.at("n").groupId);  // members stay, ungrouped
    EXPECT_EQ(c.at("n").position, QPointF(50, 100));
    c.model.tapElement(id("m"), false);
    c.model.deleteSelection();
    EXPECT_TRUE(c.content.connections.empty());
    c.add("x", ElementType::text, {0, 900});
    c.model.tapElement(id("n"), false);
    c.model.tapElement(id("s"), true);
    c.model.tapElement(id("x"), true);
    EXPECT_EQ(c.model.deleteQuestion()->title, QStringLiteral("Delete 3 items?"));
    const int before = c.reports;
    c.model.deleteSelection();
    EXPECT_EQ(c.reports, before + 1);
    EXPECT_TRUE(c.content.elements.empty());
    EXPECT_FALSE(c.model.selectedId());
}

TEST(BoardCanvasModelTest, DragSnapsTheAccumulatedMovement) {
    Canvas c;
    c.add("a", ElementType::text, {100, 100});
    c.add("b", ElementType::text, {150, 700});
    c.model.snapToGrid = true;
    c.model.startElementDrag(id("a"));
    c.model.updateElementPosition(id("a"), {20, 0});
    EXPECT_EQ(c.at("a").position.x(), 100);
    EXPECT_TRUE(c.model.guides().empty());
    c.model.updateElementPosition(id("a"), {20, 0});
    EXPECT_EQ(c.at("a").position.x(), 150);
    EXPECT_EQ(c.reports, 2);
    // Left, centre and right now line up with b's.
    EXPECT_EQ(c.model.guides().size(), 3u);
    EXPECT_EQ(c.model.guides().front(), (AlignmentGuide{true, 150}));
}

TEST(BoardCanvasModelTest, DraggingAGroupCarriesNestedMembersOnce) {
    Canvas c;
    c.add("outer", ElementType::group, {0, 0});
    c.add("inner", ElementType::group, {0, 0}, {1, 1}, "outer");
    c.add("a", ElementType::text, {100, 100}, {100, 100}, "inner");
    c.add("b", ElementType::text, {300, 100}, {100, 100}, "outer");
    c.model.settleGroupFramesOnOpen();
    EXPECT_EQ(c.reports, 1);  // frames corrected and reported as they open
    c.model.tapElement(id("outer"), false);
    c.model.startElementDrag(id("outer"));
    c.model.updateElementPosition(id("outer"), {10, 5});
    EXPECT_EQ(c.at("a").position, QPointF(110, 105));
    EXPECT_EQ(c.at("b").position, QPointF(310, 105));
    EXPECT_EQ(c.at("outer").position, QPointF(110 - 32, 105 - 72));
}

TEST(BoardCanvasModelTest, MultiDragOfAGroupAndItsMemberMovesTheMemberOnce) {
    Canvas c;
    c.add("g", ElementType::group, {0, 0});
    c.add("a", ElementType::text, {100, 100}, {100, 100}, "g");
    c.add("b", ElementType::text, {300, 100}, {100, 100}, "g");
    c.add("other", ElementType::text, {100, 600}, {100, 100});
    c.model.settleGroupFramesOnOpen();
    c.model.tapElement(id("g"), false);
    c.model.tapElement(id("a"), true);
    c.model.startElementDrag(id("g"));
    c.model.updateElementPosition(id("g"), {40, 0});
    EXPECT_EQ(c.at("a").position, QPointF(140, 100));
    EXPECT_EQ(c.at("b").position, QPointF(340, 100));
    EXPECT_EQ(c.at("other").position, QPointF(100, 600));
    c.model.endElementDrag();
    EXPECT_TRUE(c.model.guides().empty());
}

TEST(BoardCanvasModelTest, TapTable) {
    Canvas c;
    c.add("n1", ElementType::text, {0, 0});
    c.add("n2", ElementType::text, {300, 0});
    c.add("s", ElementType::shape, {600, 0});
    c.add("g", ElementType::group, {900, 0});
    c.model.tapElement(id("n1"), false);
    c.model.startEditing(id("n1"));
    c.model.tapElement(id("s"), false);  // a shape keeps the note in edit mode
    EXPECT_EQ(c.model.editingId(), id("n1"));
    c.model.tapElement(id("g"), true);
    EXPECT_EQ(c.model.selectedIds(), (std::vector<QString>{id("s"), id("g")}));
    EXPECT_EQ(c.model.editingId(), id("n1"));
    c.model.tapElement(id("n2"), false);  // another note ends it
    EXPECT_FALSE(c.model.editingId());
    c.model.tapElement(id("n2"), true);  // shift-tapping the only selected element
    EXPECT_FALSE(c.model.selectedId());
    EXPECT_TRUE(c.model.selectedIds().empty());
    c.model.escape();
    EXPECT_EQ(c.reports, 0);  // taps change the view only
}

TEST(BoardCanvasModelTest, MarqueeCases) {
    Canvas c;
    c.add("n", ElementType::text, {0, 0}, {100, 100});
    c.add("g", ElementType::group, {200, 0}, {100, 100});
    c.add("s", ElementType::shape, {400, 0}, {100, 100});
    c.model.tapElement(id("s"), false);
    c.model.marqueePress({50, 50});
    c.model.marqueeMove({53, 53});  // 3 x 3 selects nothing and keeps the selection
    c.model.marqueeRelease();
    EXPECT_EQ(c.model.selectedIds(), std::vector<QString>{id("s")});
    c.model.marqueePress({50, 50});
    c.model.marqueeMove({253, 60});
    ASSERT_TRUE(c.model.marqueeRect());
    c.model.marqueeRelease();
    EXPECT_EQ(c.model.selectedIds(), (std::vector<QString>{id("n"), id("g")}));
    EXPECT_EQ(c.model.selectedId(), id("n"));
    c.model.marqueePress({-10, -10});
    c.model.marqueeMove({-100, -90});  // catches nothing
    c.model.marqueeRelease();
    EXPECT_TRUE(c.model.selectedIds().empty());
    EXPECT_FALSE(c.model.selectedId());
    c.model.marqueePress({0, 0});
    c.model.marqueeMove({500, 500});
    c.model.marqueeCancel();
    EXPECT_TRUE(c.model.selectedIds().empty());
}

TEST(BoardCanvasModelTest, ZoomFitAndSearch) {
    Canvas c;
    c.add("a", ElementType::text, {0, 0}, {200, 100});
    c.model.setViewSize({1000, 800});
    c.model.fitToView();
    EXPECT_DOUBLE_EQ(c.model.scale(), 4.2);
    EXPECT_EQ(c.model.toView({100, 50}), QPointF(500, 400));
    c.model.setTransform(5, {});
    c.model.zoomBy(1.25);
    EXPECT_EQ(c.model.scale(), 5);
    c.model.setTransform(4.5, {});
    c.model.zoomBy(1.25);
    EXPECT_EQ(c.model.scale(), 5);
    c.model.setTransform(2, {});
    c.model.zoomAt(2, {100, 100});
    EXPECT_EQ(c.model.toScene({100, 100}), QPointF(50, 50));

    c.add("b", ElementType::text, {500, 0}, {200, 100});
    c.add("s", ElementType::shape, {900, 0}, {200, 100});
    c.content.elements[0].content = QStringLiteral("Apple");
    c.content.elements[1].content = QStringLiteral("apricot");
    c.model.searchQuery = QStringLiteral(" AP ");
    c.model.centerNextMatch(c.model.searchQuery);
    EXPECT_EQ(c.model.selectedId(), id("a"));
    c.model.centerNextMatch(c.model.searchQuery);
    EXPECT_EQ(c.model.selectedId(), id("b"));
    c.model.centerNextMatch(c.model.searchQuery);
    EXPECT_EQ(c.model.selectedId(), id("s"));  // shapes always match
    c.model.centerNextMatch(c.model.searchQuery);
    EXPECT_EQ(c.model.selectedId(), id("a"));
    EXPECT_EQ(c.model.toView({100, 50}), QPointF(500, 400));  // centred
}

TEST(BoardCanvasModelTest, GroupMenuAndToggle) {
    Canvas c;
    c.add("outer", ElementType::group, {100, 100}, {400, 300});
    c.add("inner", ElementType::group, {0, 0}, {100, 100}, "outer");
    c.add("other", ElementType::group, {0, 0}, {100, 100});
    c.content.elements[2].content = QStringLiteral("Clues");
    c.add("n", ElementType::text, {0, 0});
    c.content.elements[0].content.clear();
    auto values = [&](const char* el) {
        std::vector<QString> out;
        for (const auto& e : c.model.groupMenuEntries(id(el))) out.push_back(e.value);
        return out;
    };
    EXPECT_EQ(values("outer"), (std::vector<QString>{id("add_note"), id("other")}));
    EXPECT_EQ(values("inner"), (std::vector<QString>{id("add_note"), id("remove"), id("outer"), id("other")}));
    EXPECT_EQ(c.model.groupMenuEntries(id("n")).at(0).label, QStringLiteral("Untitled Group"));
    c.model.groupMenuChoice(id("n"), id("other"));
    EXPECT_EQ(c.at("n").groupId, id("other"));
    c.model.groupMenuChoice(id("n"), id("other"));  // its own group again takes it out
    EXPECT_FALSE(c.at("n").groupId);
    c.model.groupMenuChoice(id("outer"), id("inner"));  // a cycle is refused
    EXPECT_FALSE(c.at("outer").groupId);
    c.model.groupMenuChoice(id("other"), id("add_note"));
    const CanvasElement added = c.content.elements.back();
    EXPECT_EQ(added.groupId, id("other"));
    EXPECT_EQ(c.at("other").position, added.position - QPointF(32, 72));  // the frame follows its new member
}

TEST(BoardCanvasModelTest, GroupTitleWritesOnlyItsGroup) {
    Canvas c;
    c.add("g1", ElementType::group, {0, 0});
    c.add("g2", ElementType::group, {500, 0});
    c.model.tapElement(id("g1"), false);
    c.model.tapElement(id("g2"), true);
    c.model.setGroupTitle(id("g2"), QStringLiteral("Suspects"));
    EXPECT_EQ(c.at("g1").content, QStringLiteral("text g1"));
    EXPECT_EQ(c.at("g2").content, QStringLiteral("Suspects"));
    EXPECT_EQ(c.reports, 1);
}

TEST(BoardCanvasModelTest, ColourPicks) {
    Canvas c;
    c.add("g", ElementType::group, {0, 0});
    c.add("n", ElementType::text, {0, 0});
    c.add("i", ElementType::image, {0, 0});
    c.model.tapElement(id("g"), false);
    c.model.tapElement(id("n"), true);
    c.model.tapElement(id("i"), true);
    c.model.tapElement(id("g"), true);
    c.model.tapElement(id("g"), true);  // g is primary again, with n and i selected
    c.model.setColor(id("g"), 0xFF6F8A7A);
    EXPECT_EQ(c.at("g").color, std::optional<std::uint32_t>(0xFF6F8A7A));
    EXPECT_EQ(c.at("n").color, std::optional<std::uint32_t>(0xFF6F8A7A));
    EXPECT_FALSE(c.at("i").color);
}

TEST(BoardCanvasModelTest, MeasuredCardSizeIgnoresSelectionAndSmallChanges) {
    Canvas c;
    c.add("n", ElementType::text, {0, 0}, {200, 100});
    EXPECT_TRUE(c.model.applyMeasuredCardSize(id("n"), {248, 44}));
    EXPECT_EQ(c.at("n").size, QSizeF(248, 44));
    c.model.tapElement(id("n"), false);
    EXPECT_FALSE(c.model.applyMeasuredCardSize(id("n"), {248.5, 44.5}));
    EXPECT_FALSE(c.model.applyMeasuredCardSize(id("n"), {40, 44}));
    EXPECT_EQ(c.reports, 1);
}

TEST(BoardCanvasModelTest, LinkPatternAndStaleAnswers) {
    struct Case {
        const char* text;
        std::optional<QString> link;
    };
    const Case cases[] = {{"see https://example.com/a?b=1 now", QStringLiteral("https://example.com/a?b=1")},
                          {"FTP://Files.Example.org", QStringLiteral("FTP://Files.Example.org")},
                          {"mailto:a@b.c and www.example.com", std::nullopt},
                          {"http://a.b/x http://c.d", QStringLiteral("http://a.b/x")},
                          {"at http://127.0.0.1:8080/log.", QStringLiteral("http://127.0.0.1:8080/log.")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(firstLinkInText(QString::fromLatin1(c.text)), c.link);
    }

    Canvas c;
    c.add("n", ElementType::text, {0, 0});
    const QString first = QStringLiteral("http://127.0.0.1/one");
    EXPECT_EQ(c.model.setNoteText(id("n"), QStringLiteral("read ") + first), first);
    EXPECT_EQ(c.at("n").textProperty("link_title"), QStringLiteral("Loading preview..."));
    EXPECT_EQ(c.at("n").textProperty("link_description"), first);
    EXPECT_EQ(c.at("n").size.height(), 220);
    EXPECT_FALSE(
        c.model.setNoteText(id("n"), QStringLiteral("read ") + first + QStringLiteral(" again")));  // no second fetch
    const QString second = QStringLiteral("http://127.0.0.1/two");
    EXPECT_EQ(c.model.setNoteText(id("n"), second), second);
    c.model.applyLinkPreview(id("n"), first, BoardLinkMetadata{QStringLiteral("Old"), std::nullopt, std::nullopt});
    EXPECT_EQ(c.at("n").textProperty("link_title"), QStringLiteral("Loading preview..."));  // stale answer dropped
    c.model.applyLinkPreview(id("n"), second,
                             BoardLinkMetadata{std::nullopt, std::nullopt, QStringLiteral("http://i/p.png")});
    EXPECT_EQ(c.at("n").textProperty("link_title"), QStringLiteral("No Title"));
    EXPECT_EQ(c.at("n").textProperty("link_description"), second);
    EXPECT_EQ(c.at("n").textProperty("link_image"), QStringLiteral("http://i/p.png"));
    const int before = c.reports;
    c.model.applyLinkPreviewFailure(id("n"), second);
    EXPECT_EQ(c.at("n").textProperty("link_title"), QStringLiteral("Preview unavailable"));
    EXPECT_EQ(c.reports, before);  // not reported on its own
    c.model.setNoteText(id("n"), QStringLiteral("no address"));
    for (const char* key : {"link_url", "link_title", "link_description", "link_image"})
        EXPECT_FALSE(c.at("n").properties.contains(key));
    EXPECT_EQ(c.at("n").size.height(), 100);
}

TEST(EntityLinksTest, PropertiesTabKindsAndTitleSync) {
    const EntityLinkTarget node{QStringLiteral("worldNode"), QStringLiteral("id1"), QStringLiteral("Mara"),
                                QStringLiteral("character")};
    EXPECT_EQ(node.toProperties()["worldNodeType"], Json("character"));
    EXPECT_FALSE((EntityLinkTarget{QStringLiteral("scene"), QStringLiteral("id2"), QStringLiteral("N"), std::nullopt}
                      .toProperties()
                      .contains("worldNodeType")));
    const EntityLinkKinds kinds{{id("chapter"), id("menu_book")}, {id("scene"), QString()}};
    EXPECT_EQ(tabKindForEntityKind(kinds, id("chapter")), id("chapter"));
    EXPECT_EQ(tabKindForEntityKind(kinds, id("scene")), id("scene"));  // opened, though it gives no glyph
    EXPECT_FALSE(tabKindForEntityKind(kinds, id("Chapter")));
    EXPECT_FALSE(tabKindForEntityKind(kinds, QString()));

    ResearchBoardContent board;
    board.elements.emplace_back(id("l1"), ElementType::entityLink, QPointF(), QSizeF(250, 64), QString(), std::nullopt,
                                std::nullopt,
                                EntityLinkTarget{id("chapter"), id("c1"), id("Old"), std::nullopt}.toProperties());
    board.elements.emplace_back(id("l2"), ElementType::entityLink, QPointF(), QSizeF(250, 64), QString(), std::nullopt,
                                std::nullopt,
                                EntityLinkTarget{id("scene"), id("gone"), id("Kept"), std::nullopt}.toProperties());
    board.elements.emplace_back(id("l3"), ElementType::entityLink, QPointF(), QSizeF(250, 64), QString(), std::nullopt,
                                std::nullopt, Json{{"entityId", 5}});
    const QHash<QString, QString> titles{{id("c1"), id("Renamed")}};
    EXPECT_TRUE(refreshEntityLinkTitles(board, titles));
    EXPECT_EQ(board.elements[0].textProperty("entityTitle"), id("Renamed"));
    EXPECT_EQ(board.elements[1].textProperty("entityTitle"), id("Kept"));
    EXPECT_FALSE(refreshEntityLinkTitles(board, titles));
    const auto request = entityTabRequest(kinds, board.elements[0]);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->kind, id("chapter"));
    EXPECT_FALSE(entityTabRequest(kinds, board.elements[2]));
    EXPECT_FALSE(entityTabRequest({}, board.elements[0]));  // a kind nobody registered opens nothing
}

// A link card shows the glyph its kind registered; a kind that gives none, or that nobody
// registered, shows a broken link.
TEST(EntityLinksTest, CardGlyphsComeFromTheRegisteredKinds) {
    Registries registries;
    KindSpec sketch;
    sketch.storedName = id("sketch");
    sketch.icon = id("brush_outlined");  // its tabs' icon, not its cards'
    sketch.links.icon = id("brush");
    registries.addKind(std::move(sketch), id("sketches"));
    KindSpec plan;
    plan.storedName = id("sketchPlan");
    registries.addKind(std::move(plan), id("sketches"));
    const EntityLinkKinds kinds = entityLinkKinds(registries);
    EXPECT_EQ(kinds.size(), 2);
    for (const auto& [kind, icon] : {std::pair{"sketch", "brush"}, std::pair{"sketchPlan", "link_off"},
                                     std::pair{"doodle", "link_off"}, std::pair{"", "link_off"}})
        EXPECT_EQ(entityLinkIcon(kinds, QString::fromLatin1(kind)), QString::fromLatin1(icon)) << kind;
    EXPECT_EQ(tabKindForEntityKind(kinds, id("sketchPlan")), id("sketchPlan"));
    EXPECT_FALSE(tabKindForEntityKind(kinds, id("doodle")));
}

TEST(EntityLinksTest, PickerFilterAndEmptyTexts) {
    // Rows of one section come together, in the order the sections first come.
    const std::vector<EntityLinkEntry> entries{
        {id("Manuscript"), {id("chapter"), id("c"), id("Chapter One"), std::nullopt}},
        {id("Boards"), {id("researchBoard"), id("b"), id("Clue wall"), std::nullopt}},
        {id("Manuscript"), {id("scene"), id("s"), id("The CLue"), std::nullopt}},
        {id("World"), {id("lore"), id("w"), id("Harbour"), id("location")}},
    };
    const auto kept = filterEntityLinkEntries(entries, id("cl"));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].section, id("Manuscript"));
    EXPECT_EQ(kept[1].section, id("Boards"));
    const auto all = filterEntityLinkEntries(entries, QString());
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1].target.entityId, id("s"));
    EXPECT_EQ(all[3].section, id("World"));
    EXPECT_TRUE(filterEntityLinkEntries(entries, id("zz")).empty());
    EXPECT_EQ(entityLinkEmptyText(id("zz")), QStringLiteral("No results for \"zz\"."));
    EXPECT_EQ(entityLinkEmptyText(QString()), QStringLiteral("No entities found."));
}

}  // namespace
}  // namespace tessarine_studio
