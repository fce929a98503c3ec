#include "screenplay/script_editor_controller.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tessarine_export;
using namespace Qt::Literals::StringLiterals;
using T = ScriptElementType;

namespace {

ScriptBlock blk(const char16_t* id, T type, const char16_t* text = u"") {
    return ScriptBlock(QString::fromUtf16(id), type, QString::fromUtf16(text));
}

ScriptDocument doc(ScriptBlocks blocks, ScriptFormatProfile profile = ScriptFormatProfile::screen) {
    return ScriptDocument(profile, std::move(blocks));
}

QStringList ids(const ScriptEditorController& c) {
    QStringList out;
    for (const auto& b : c.document().blocks()) out << b.id();
    return out;
}

// Predictable ids for tests that check them.
ScriptEditorController::IdGenerator counter() {
    return [n = 0]() mutable { return u"new"_s + QString::number(++n); };
}

}  // namespace

TEST(ScriptEditorController, EmptyDocument) {
    ScriptEditorController c(doc({}), counter());
    EXPECT_FALSE(c.focusedBlockId().has_value());
    EXPECT_EQ(c.focusedIndex(), -1);
    c.moveFocus(1);
    EXPECT_EQ(c.focusedIndex(), -1);
    EXPECT_FALSE(c.canUndo());
    c.insertBlockAt(5, T::action);
    ASSERT_EQ(c.document().blocks().size(), 1);
    EXPECT_EQ(c.document().blocks()[0].type(), T::action);
    EXPECT_EQ(c.focusedIndex(), 0);
    EXPECT_TRUE(c.canUndo());
}

TEST(ScriptEditorController, MoveFocusWraps) {
    ScriptEditorController c(doc({blk(u"a", T::action), blk(u"b", T::action), blk(u"c", T::action)}));
    EXPECT_EQ(c.focusedBlockId(), u"a"_s);
    c.moveFocus(-1);
    EXPECT_EQ(c.focusedBlockId(), u"c"_s);
    c.moveFocus(1);
    EXPECT_EQ(c.focusedBlockId(), u"a"_s);
    c.moveFocus(-7);  // -7 mod 3 = 2
    EXPECT_EQ(c.focusedBlockId(), u"c"_s);
    c.focusBlock(u"missing"_s);
    EXPECT_EQ(c.focusedBlockId(), u"c"_s);
    EXPECT_FALSE(c.canUndo());  // focus moves are not edits
}

TEST(ScriptEditorController, MoveFocusWithoutFocusStartsAtTheFirst) {
    ScriptEditorController c(doc({blk(u"a", T::action), blk(u"b", T::action)}));
    c.removeBlock(u"a"_s);
    c.undo();  // focus restored to "a"; now make it dangle
    c.updateBlock(u"a"_s, blk(u"z", T::action));
    EXPECT_EQ(c.focusedIndex(), -1);
    c.moveFocus(1);
    EXPECT_EQ(c.focusedBlockId(), u"b"_s);
}

TEST(ScriptEditorController, NoChangeTakesNoUndoStep) {
    ScriptEditorController c(doc({blk(u"a", T::action, u"x"), blk(u"b", T::dialogue)}));
    c.replaceText(u"a"_s, u"x"_s);
    c.changeType(u"a"_s, T::action);
    c.replaceText(u"missing"_s, u"y"_s);
    c.moveBlock(u"a"_s, -1);
    c.moveBlock(u"b"_s, 1);
    c.moveBlock(u"a"_s, 0);
    c.duplicateBlock(u"missing"_s);
    c.removeBlock(u"missing"_s);
    c.insertNewBlockAfter(u"missing"_s);
    EXPECT_FALSE(c.canUndo());
    EXPECT_EQ(ids(c), (QStringList{u"a"_s, u"b"_s}));
}

TEST(ScriptEditorController, HundredOneEditsThenHundredUndos) {
    ScriptEditorController c(doc({blk(u"a", T::action)}));
    for (int i = 1; i <= 101; ++i) c.replaceText(u"a"_s, QString::number(i));
    int undos = 0;
    while (c.canUndo()) {
        c.undo();
        ++undos;
    }
    EXPECT_EQ(undos, 100);
    EXPECT_EQ(c.document().blocks()[0].text(), u"1"_s);  // the state after the first edit
    EXPECT_TRUE(c.canRedo());
    int redos = 0;
    while (c.canRedo()) {
        c.redo();
        ++redos;
    }
    EXPECT_EQ(redos, 100);
    EXPECT_EQ(c.document().blocks()[0].text(), u"101"_s);
}

TEST(ScriptEditorController, UndoRedoRestoresDocumentAndFocus) {
    ScriptEditorController c(doc({blk(u"a", T::character, u"MARA"), blk(u"b", T::action)}));
    const ScriptDocument before = c.document();
    c.insertNewBlockAfter(u"a"_s);
    const ScriptDocument after = c.document();
    const auto focusAfter = c.focusedBlockId();
    c.undo();
    EXPECT_EQ(c.document(), before);
    EXPECT_EQ(c.focusedBlockId(), u"a"_s);
    c.redo();
    EXPECT_EQ(c.document(), after);
    EXPECT_EQ(c.focusedBlockId(), focusAfter);
    c.undo();
    c.replaceText(u"b"_s, u"Rain."_s);
    EXPECT_FALSE(c.canRedo());  // an edit after undo clears redo
}

TEST(ScriptEditorController, SnapshotsShareElements) {
    ScriptEditorController c(doc({blk(u"a", T::action, u"x"), blk(u"b", T::action, u"y")}));
    const ScriptBlock b = c.document().blocks()[1];
    c.replaceText(u"a"_s, u"changed"_s);
    // The untouched element is the same object in the live document and the snapshot.
    EXPECT_EQ(&c.document().blocks()[1].text(), &b.text());
    c.undo();
    EXPECT_EQ(&c.document().blocks()[1].text(), &b.text());
}

TEST(ScriptEditorController, InsertAfterUsesNextAfterAndUniqueIds) {
    struct Case {
        T type;
        ScriptFormatProfile profile;
        T expected;
    } cases[] = {
        {T::character, ScriptFormatProfile::screen, T::dialogue},
        {T::dialogue, ScriptFormatProfile::screen, T::action},
        {T::dialogue, ScriptFormatProfile::stage, T::action},
        {T::sceneHeading, ScriptFormatProfile::screen, T::action},
    };
    for (const auto& k : cases) {
        ScriptEditorController c(doc({blk(u"x", k.type), blk(u"y", T::action)}, k.profile));
        c.insertNewBlockAfter(u"x"_s);
        ASSERT_EQ(c.document().blocks().size(), 3);
        EXPECT_EQ(c.document().blocks()[1].type(), k.expected);
        EXPECT_TRUE(c.document().blocks()[1].text().isEmpty());
        EXPECT_EQ(c.focusedIndex(), 1);
    }
    // Two inserts after one element, and a duplicate, all get distinct random UUIDs.
    ScriptEditorController c(doc({blk(u"x", T::character, u"MARA")}));
    c.insertNewBlockAfter(u"x"_s);
    c.insertNewBlockAfter(u"x"_s);
    c.duplicateBlock(u"x"_s);
    const QStringList all = ids(c);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 4);
    static const QRegularExpression v4(u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
    for (int i = 1; i < all.size(); ++i) EXPECT_TRUE(v4.match(all[i]).hasMatch()) << all[i].toStdString();
}

TEST(ScriptEditorController, DuplicateCopiesContentAndFocusesTheCopy) {
    const auto metadata = makeScriptMetadata({{"synopsis", "s"}});
    ScriptEditorController c(doc({ScriptBlock(u"a"_s, T::sceneHeading, u"INT. A"_s, metadata)}), counter());
    c.duplicateBlock(u"a"_s);
    ASSERT_EQ(c.document().blocks().size(), 2);
    const auto& copy = c.document().blocks()[1];
    EXPECT_EQ(copy.id(), u"new1"_s);
    EXPECT_EQ(copy.type(), T::sceneHeading);
    EXPECT_EQ(copy.text(), u"INT. A"_s);
    EXPECT_EQ(copy.metadataPtr().get(), metadata.get());
    EXPECT_EQ(c.focusedBlockId(), u"new1"_s);
}

TEST(ScriptEditorController, RemoveFocusesTheNeighbour) {
    ScriptEditorController c(doc({blk(u"a", T::action), blk(u"b", T::action), blk(u"c", T::action)}));
    c.removeBlock(u"c"_s);
    EXPECT_EQ(c.focusedBlockId(), u"b"_s);
    c.removeBlock(u"a"_s);
    EXPECT_EQ(c.focusedBlockId(), u"b"_s);
    c.removeBlock(u"b"_s);
    EXPECT_FALSE(c.focusedBlockId().has_value());
    EXPECT_TRUE(c.document().blocks().isEmpty());
}

TEST(ScriptEditorController, ReplaceChangeUpdateAndCycle) {
    ScriptEditorController c(doc({blk(u"a", T::character, u"MARA"), blk(u"b", T::dialogue, u"Hi")}));
    c.replaceText(u"b"_s, u"Hello."_s);
    EXPECT_EQ(c.document().blocks()[1].text(), u"Hello."_s);
    c.cycleTypeForward();  // focused "a": character -> parenthetical
    EXPECT_EQ(c.document().blocks()[0].type(), T::parenthetical);
    EXPECT_EQ(c.document().blocks()[0].text(), u"MARA"_s);
    c.cycleTypeBackward();
    c.cycleTypeBackward();  // character -> action
    EXPECT_EQ(c.document().blocks()[0].type(), T::action);
    c.updateBlock(u"a"_s, blk(u"a2", T::shot, u"CLOSE ON"));
    EXPECT_EQ(ids(c), (QStringList{u"a2"_s, u"b"_s}));
    EXPECT_EQ(c.document().blocks()[0].type(), T::shot);
    c.changeType(u"b"_s, T::parenthetical);
    EXPECT_EQ(c.document().blocks()[1].type(), T::parenthetical);
}

TEST(ScriptEditorController, MoveBlock) {
    ScriptEditorController c(doc({blk(u"a", T::action), blk(u"b", T::action), blk(u"c", T::action)}));
    c.moveBlock(u"a"_s, 2);
    EXPECT_EQ(ids(c), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
    EXPECT_EQ(c.focusedBlockId(), u"a"_s);
    c.moveBlock(u"a"_s, -1);
    EXPECT_EQ(ids(c), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
    c.moveBlock(u"a"_s, 2);  // beyond the end: nothing
    EXPECT_EQ(ids(c), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
}

TEST(ScriptEditorController, MoveSceneTable) {
    // Leading action "p", then scenes A, B, C, each a heading and its action.
    const auto make = [](T opening) {
        return doc({blk(u"p", T::action), blk(u"A", opening), blk(u"a", T::action), blk(u"B", opening),
                    blk(u"b", T::action), blk(u"C", opening), blk(u"c", T::action)});
    };
    struct Case {
        const char16_t* scene;
        int to;
        const char* expected;
    } cases[] = {
        {u"B", 0, "pBbAaCc"},  {u"A", 1, "pBbAaCc"}, {u"A", 2, "pBbCcAa"}, {u"C", 0, "pCcAaBb"}, {u"A", 3, "pAaBbCc"},
        {u"A", -1, "pAaBbCc"}, {u"A", 0, "pAaBbCc"}, {u"a", 1, "pAaBbCc"}, {u"C", 1, "pAaCcBb"},
    };
    for (T opening : {T::sceneHeading, T::scene, T::act}) {
        for (const auto& k : cases) {
            ScriptEditorController c(make(opening));
            c.moveScene(QString::fromUtf16(k.scene), k.to);
            EXPECT_EQ(ids(c).join(QString()), QString::fromLatin1(k.expected))
                << QString::fromUtf16(k.scene).toStdString() << " to " << k.to;
            const bool moved = QString::fromLatin1(k.expected) != u"pAaBbCc"_s;
            EXPECT_EQ(c.canUndo(), moved);
            if (moved) {
                EXPECT_EQ(c.focusedBlockId(), QString::fromUtf16(k.scene));
            }
        }
    }
}
