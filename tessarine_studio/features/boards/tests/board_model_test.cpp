/*
 * Checks how a board's content turns into JSON text and back, and what the built-in templates
 * produce. Most reading tests patch one valid element through elementJson and pass the text to
 * ResearchBoardContent::deserialize, which either returns a whole board or throws
 * BoardFormatError. The template tests build boards by template id and check their positions, ids,
 * connections and the scaled preview rectangles.
 */
#include "features/boards/board_model.h"
#include "features/boards/board_templates.h"

#include <gtest/gtest.h>

#include <QSet>

#include <limits>

namespace tessarine_studio {
namespace {

using tessarine_client::Json;

// Patches a valid board of one element: each key in overrides replaces the element's value, and
// the special remove string erases the key. This keeps a missing key apart from a key that holds
// null, which is passed as JSON null.
std::string elementJson(const std::string& overrides) {
    Json e = Json::parse(
        R"({"id":"a","type":0,"x":10,"y":20,"width":250,"height":100,"content":"Hi","groupId":null,"color":null,"properties":{}})");
    const Json changes = Json::parse(overrides);
    for (auto& [k, v] : changes.items()) {
        if (v.is_string() && v.get<std::string>() == "<remove>") e.erase(k);
        else e[k] = v;
    }
    return R"({"elements":[)" + e.dump() + R"(],"connections":[]})";
}

TEST(BoardModelTest, EmptyTextIsAnEmptyBoardAndWritesBothLists) {
    const auto board = ResearchBoardContent::deserialize("");
    EXPECT_TRUE(board.elements.empty());
    EXPECT_TRUE(board.connections.empty());
    EXPECT_EQ(board.serialize(), R"({"elements":[],"connections":[]})");
}

TEST(BoardModelTest, WritesEveryKeyInOrderWithRealsAndNulls) {
    ResearchBoardContent board;
    board.elements.emplace_back(QStringLiteral("n1"), ElementType::text, QPointF(80, 80), QSizeF(250, 100),
                                QStringLiteral("Note"));
    board.connections.push_back(
        {QStringLiteral("c1"), QStringLiteral("n1"), QStringLiteral("n2"), QString(), std::nullopt});
    // The comparison is on the exact text, so keys must keep this order, whole coordinates are
    // written as reals such as 80.0, and an absent group or colour is a null, not a missing key.
    EXPECT_EQ(board.serialize(),
              R"({"elements":[{"id":"n1","type":0,"x":80.0,"y":80.0,"width":250.0,"height":100.0,"content":"Note",)"
              R"("groupId":null,"color":null,"properties":{}}],"connections":[{"id":"c1","fromId":"n1","toId":"n2",)"
              R"("label":"","color":null}]})");
}

TEST(BoardModelTest, ElementReadCases) {
    struct Case {
        const char* name;
        std::string overrides;
        QPointF position;
        QSizeF size;
    };
    // Sizes are held between 1 and 40000 on reading, while positions, negative ones too, pass
    // through unchanged.
    const Case cases[] = {
        {"width 0 reads as 1", R"({"width":0})", {10, 20}, {1, 100}},
        {"width 50000 reads as 40000", R"({"width":50000})", {10, 20}, {40000, 100}},
        {"negative position stays", R"({"x":-500,"y":-7.5})", {-500, -7.5}, {250, 100}},
        {"integers and reals both read", R"({"x":3.25,"height":44})", {3.25, 20}, {250, 44}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto board = ResearchBoardContent::deserialize(elementJson(c.overrides));
        ASSERT_EQ(board.elements.size(), 1u);
        EXPECT_EQ(board.elements[0].position, c.position);
        EXPECT_EQ(board.elements[0].size, c.size);
    }
}

TEST(BoardModelTest, NonFiniteNumbersBecomeDefaults) {
    // JSON text cannot carry them (1e400 fails the whole read), but a value built in memory can.
    Json e = Json::parse(elementJson("{}"))["elements"][0];
    e["x"] = std::numeric_limits<double>::infinity();
    e["width"] = std::numeric_limits<double>::quiet_NaN();
    e["height"] = -std::numeric_limits<double>::infinity();
    const auto element = CanvasElement::fromJson(e);
    // x falls back to 0 while the finite y keeps its 20. The size falls back to 200 by 100 and not
    // to the range limits: clamping alone would turn the negative infinite height into 1.
    EXPECT_EQ(element.position, QPointF(0, 20));
    EXPECT_EQ(element.size, QSizeF(200, 100));
}

TEST(BoardModelTest, MissingOptionalKeysReadAsDefaults) {
    const auto board = ResearchBoardContent::deserialize(
        elementJson(R"({"properties":"<remove>","color":"<remove>","groupId":"<remove>"})"));
    auto e = board.elements.at(0);
    EXPECT_TRUE(e.properties.is_object());
    EXPECT_TRUE(e.properties.empty());
    e.properties["shape"] = "line";  // writable
    EXPECT_FALSE(e.color);
    // Missing on reading, yet written back as an explicit null.
    EXPECT_EQ(e.toJson()["color"], Json(nullptr));
    const auto c =
        ResearchBoardContent::deserialize(R"({"elements":[],"connections":[{"id":"c","fromId":"a","toId":"b"}]})");
    EXPECT_EQ(c.connections.at(0).label, QString());
}

TEST(BoardModelTest, ColourRoundTripsAsArgb) {
    // The value is 2164195328, above the largest signed 32-bit number, so the JSON must carry it
    // as a positive 64-bit integer. Alpha is the top byte.
    const std::int64_t argb = 0x80FF0000;
    const auto board = ResearchBoardContent::deserialize(elementJson(R"({"color":)" + std::to_string(argb) + "}"));
    EXPECT_EQ(board.elements.at(0).color, std::optional<std::uint32_t>(0x80FF0000u));
    EXPECT_EQ(board.elements.at(0).toJson()["color"].get<std::int64_t>(), argb);
}

TEST(BoardModelTest, DamagedTextFailsWholeRead) {
    // One bad part rejects the whole board instead of being dropped. An optional key may be
    // missing, but if present it needs the right type: label 5 or groupId 3 throws. Both lists are
    // required here, although entirely empty text reads as an empty board.
    const std::string cases[] = {
        "{",
        "[]",
        R"({"elements":[{"id":"a","type":0,"x":1e400,"y":0,"width":1,"height":1,"content":""}],"connections":[]})",
        R"({"elements":[]})",
        R"({"elements":{},"connections":[]})",
        elementJson(R"({"type":5})"),
        elementJson(R"({"type":"0"})"),
        elementJson(R"({"id":7})"),
        elementJson(R"({"x":"1"})"),
        elementJson(R"({"content":"<remove>"})"),
        elementJson(R"({"groupId":3})"),
        elementJson(R"({"color":"red"})"),
        elementJson(R"({"properties":[]})"),
        R"({"elements":[],"connections":[{"id":"c","fromId":1,"toId":"b"}]})",
        R"({"elements":[],"connections":[{"id":"c","fromId":"a","toId":"b","label":5}]})",
        R"({"elements":[7],"connections":[]})",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ResearchBoardContent::deserialize(text), BoardFormatError);
    }
}

TEST(BoardModelTest, LargeBoardRoundTrips) {
    ResearchBoardContent board;
    // Every seventh element, starting with element 0, names group 0, so element 0 names itself and
    // the group is a text note. Reading keeps such references as they are.
    for (int i = 0; i < 20000; ++i)
        board.elements.emplace_back(QString::number(i), static_cast<ElementType>(i % 5), QPointF(i, -i), QSizeF(10, 20),
                                    QStringLiteral("n%1").arg(i),
                                    i % 7 ? std::nullopt : std::optional<QString>(QStringLiteral("0")));
    for (int i = 1; i < 20000; ++i)
        board.connections.push_back(
            {QStringLiteral("c%1").arg(i), QString::number(i - 1), QString::number(i), QString(), 0xFF000000u});
    const std::string text = board.serialize();
    const auto back = ResearchBoardContent::deserialize(text);
    ASSERT_EQ(back.elements.size(), 20000u);
    EXPECT_EQ(back.connections.size(), 19999u);
    // Equal text covers every written field of all elements and connections without comparing them
    // one by one.
    EXPECT_EQ(back.serialize(), text);
}

TEST(BoardModelTest, TemplateNotePosition) {
    const auto note = boardTemplateNote(2, 1, QStringLiteral("x"));
    // Column 2 and row 1: 80 + 2 * 274 = 628 and 80 + 124 = 204, where a step is the note's size
    // plus 24.
    EXPECT_EQ(note.position, QPointF(628, 204));
    EXPECT_EQ(note.size, QSizeF(250, 100));
    EXPECT_EQ(note.id.size(), 36);
}

TEST(BoardTemplatesTest, ListAndContents) {
    const auto& all = ResearchBoardTemplate::all();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all.front().id, QStringLiteral("blank"));
    EXPECT_TRUE(all.front().build().elements.empty());
    // These four templates share one shape: the first note is the start of all six connections,
    // and the last element is an image placeholder.
    for (const char* id : {"character", "worldbuilding", "scene", "mood"}) {
        SCOPED_TRACE(id);
        const auto c = ResearchBoardTemplate::byId(QString::fromLatin1(id))->build();
        ASSERT_EQ(c.elements.size(), 8u);
        EXPECT_EQ(c.connections.size(), 6u);
        EXPECT_EQ(c.elements[0].position, QPointF(354, 80));
        EXPECT_EQ(c.elements[7].type, ElementType::image);
        EXPECT_EQ(c.elements[7].properties["placeholder"], Json(true));
        for (const auto& conn : c.connections) EXPECT_EQ(conn.fromId, c.elements[0].id);
    }
    const auto inv = ResearchBoardTemplate::byId(QStringLiteral("investigation"))->build();
    ASSERT_EQ(inv.elements.size(), 6u);
    ASSERT_EQ(inv.connections.size(), 4u);
    EXPECT_EQ(inv.elements[2].content, QStringLiteral("Suspect 2"));
    EXPECT_EQ(inv.elements[5].properties["shape"], Json("line"));
    EXPECT_EQ(inv.connections[2].fromId, inv.elements[1].id);
    EXPECT_EQ(inv.connections[2].toId, inv.elements[3].id);
    EXPECT_EQ(inv.connections[3].label, QStringLiteral("evidence"));
}

TEST(BoardTemplatesTest, EachBuildHasFreshIdsAndOwnConnections) {
    const auto* t = ResearchBoardTemplate::byId(QStringLiteral("mood"));
    // Two builds from the same template, so ids that were fixed in the template would show up in
    // both.
    const auto a = t->build(), b = t->build();
    QSet<QString> idsOfB;
    for (const auto& e : b.elements) idsOfB.insert(e.id);
    for (std::size_t i = 0; i < a.elements.size(); ++i) {
        EXPECT_EQ(a.elements[i].content, b.elements[i].content);
        EXPECT_EQ(a.elements[i].position, b.elements[i].position);
        EXPECT_FALSE(idsOfB.contains(a.elements[i].id));
    }
    // A connection must point at elements of its own build; an id kept from another build would
    // lead nowhere on this board.
    for (const auto& c : b.connections) EXPECT_TRUE(idsOfB.contains(c.toId));
}

TEST(BoardTemplatesTest, MiniatureScalesByWidthAndCentres) {
    const auto c = ResearchBoardTemplate::byId(QStringLiteral("character"))->build();
    const auto rects = boardTemplatePreviewRects(c, QSizeF(100, 56));
    ASSERT_EQ(rects.size(), 8u);
    // The contents are 1072 wide, as four notes of 250 with three gaps of 24 are, and must fit
    // into 100 less a margin of 6 on each side. The scale is 88 / 1072, so a note becomes about
    // 20.5 wide.
    const double s = 88.0 / 1072.0;
    EXPECT_NEAR(rects[0].width(), 250 * s, 1e-9);
    double top = 1e9, bottom = -1e9, left = 1e9;
    for (const auto& r : rects)
        top = std::min(top, r.top()), bottom = std::max(bottom, r.bottom()), left = std::min(left, r.left());
    EXPECT_NEAR(left, 6, 1e-9);
    EXPECT_NEAR(top, 56 - bottom, 1e-9);  // centred vertically
    // Without elements there is no extent to scale by, and the answer is an empty list.
    EXPECT_TRUE(boardTemplatePreviewRects(ResearchBoardContent::empty(), QSizeF(100, 56)).empty());
}

}  // namespace
}  // namespace tessarine_studio
