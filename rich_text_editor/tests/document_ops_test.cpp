// Document operations, the change stream and the history's undo steps.
#include "delta_literals.h"
#include "delta/errors.h"
#include "document/document.h"
#include "tree_invariants.h"

#include <QCoreApplication>

#include "test_wait.h"

#include <gmock/gmock.h>

using namespace rich_text_editor;
using namespace rich_text_editor::test_support;

namespace {

// Edits documents through insert, replace, remove, format and compose, and checks the resulting
// text, the change each call returns and the changes its listeners receive. Those are queued and
// arrive only when the event loop runs, so a test drains events before it looks at what was
// recorded. The history tests replace the clock with a number they advance by hand, which makes
// the grouping of edits into undo steps independent of real time.
std::string json(const Delta& d) { return dumpJson(d.toJson()); }

// Collects the changes a document announces. The listener captures this, so a recorder must stay
// at its address and be alive whenever events are delivered.
struct Recorder {
    std::vector<DocChange> changes;
    explicit Recorder(Document& document) {
        document.changes().listen([this](const DocChange& c) { changes.push_back(c); });
    }
};

TEST(DocumentOps, InsertingEmptyTextDoesNothing) {
    Document document;
    Recorder recorder(document);
    EXPECT_TRUE(document.insert(0, QString()).isEmpty());
    // Without this the list would be empty even if a change had been queued, and the next check
    // would prove nothing.
    tessarine_testing::drainEvents();
    EXPECT_TRUE(recorder.changes.empty());
    EXPECT_FALSE(document.hasUndo());
}

TEST(DocumentOps, ReplaceInsertsAfterTheRangeThenDeletesIt) {
    auto document = Document::fromJson(parse(R"([{"insert":"abc\n"}])"));
    Recorder recorder(*document);
    document->replace(0, 3, u"xy"_qs);
    EXPECT_EQ(document->toPlainText(), u"xy\n"_qs);
    tessarine_testing::drainEvents();
    ASSERT_EQ(recorder.changes.size(), 2u);
    // Inserting at 3 first gives "abcxy\n"; deleting the first three characters then leaves
    // "xy\n". Listeners therefore see two changes, and the offsets of the second refer to the text
    // after the first.
    EXPECT_EQ(json(recorder.changes[0].change), R"([{"retain":3},{"insert":"xy"}])");
    EXPECT_EQ(json(recorder.changes[1].change), R"([{"delete":3}])");
}

TEST(DocumentOps, ReplaceWithADeltaAsksNoRule) {
    auto document = Document::fromJson(parse(R"([{"insert":"abc\n"}])"));
    // Nothing is replaced, as the length is 0, so the returned change is the given delta moved
    // behind a retain of 2.
    EXPECT_EQ(json(document->replace(2, 0, delta(R"([{"insert":"Q"}])"))), R"([{"retain":2},{"insert":"Q"}])");
    EXPECT_EQ(document->toPlainText(), u"abQc\n"_qs);
}

TEST(DocumentOps, DeleteKeepsTheFinalNewline) {
    auto document = Document::fromJson(parse(R"([{"insert":"ab\n"}])"));
    // The range covers "b" and the final newline, but the newline must stay, so the change deletes
    // one character instead of two.
    EXPECT_EQ(json(document->remove(1, 2)), R"([{"retain":1},{"delete":1}])");
    EXPECT_EQ(document->toPlainText(), u"a\n"_qs);
    // Only the final newline is left in the range, which makes the change empty.
    EXPECT_TRUE(document->remove(1, 1).isEmpty());
    EXPECT_EQ(document->toPlainText(), u"a\n"_qs);
}

TEST(DocumentOps, FormatPutsAttributesWhereTheyBelong) {
    auto document = Document::fromJson(parse(R"([{"insert":"ab\ncd\n"}])"));
    // The range covers "b", the newline and "c". Bold is an inline attribute, so it goes on the
    // two letters and skips the newline between them.
    document->format(1, 3, Attribute::bold());
    EXPECT_EQ(
        json(document->toDelta()),
        R"([{"insert":"a"},{"insert":"b","attributes":{"bold":true}},{"insert":"\n"},{"insert":"c","attributes":{"bold":true}},{"insert":"d\n"}])");
    // A header belongs to the line. The range ends after "c", short of that line's newline at 5,
    // yet the whole line becomes a header, as the lookup at offset 4 shows.
    document->format(1, 3, Attribute::header(2));
    EXPECT_EQ(test_support::checkInvariants(*document), "");
    EXPECT_EQ(document->queryChild(4).node->style().attribute("header")->value(), 2);
    try {
        // No format rule takes an attribute of this scope, and that is reported as an error
        // instead of being passed over.
        document->format(0, 1, Attribute("width", AttributeScope::Ignore, "9"));
        ADD_FAILURE() << "formatted";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "Apply delta rules failed. No matching rule found for type: RuleType.format");
    }
    EXPECT_TRUE(document->format(1, 0, Attribute::bold()).isEmpty());
}

TEST(DocumentOps, InsertsEmbeds) {
    Document document;
    document.insert(0, BlockEmbed::image(u"p.png"_qs));
    EXPECT_EQ(json(document.toDelta()), R"([{"insert":{"image":"p.png"}},{"insert":"\n"}])");
    // An embed counts as one character in the plain text, so offsets in the text and in the delta
    // agree.
    EXPECT_EQ(document.toPlainText(), QString(QChar(0xFFFC)) + u"\n"_qs);
}

TEST(DocumentOps, IsEmpty) {
    EXPECT_TRUE(Document().isEmpty());
    EXPECT_TRUE(Document::fromJson(parse(R"([{"insert":"\n","attributes":{"list":"bullet"}}])"))->isEmpty());
    EXPECT_FALSE(Document::fromJson(parse(R"([{"insert":"\n\n"}])"))->isEmpty());
    EXPECT_FALSE(Document::fromJson(parse(R"([{"insert":{"image":"x"}},{"insert":"\n"}])"))->isEmpty());
}

TEST(DocumentOps, ChangesArriveAfterTheCallInOrder) {
    auto document = Document::fromJson(parse(R"([{"insert":"abc\n"}])"));
    const Delta before = document->toDelta();
    Recorder recorder(*document);
    document->insert(1, u"X"_qs);
    // Applied to "aXbc\n", this removes "b". The offsets count the X just inserted, although no
    // listener has heard of it yet.
    document->compose(delta(R"([{"retain":2},{"delete":1}])"), ChangeSource::Silent);
    EXPECT_TRUE(recorder.changes.empty());
    tessarine_testing::drainEvents();
    ASSERT_EQ(recorder.changes.size(), 2u);
    // Each change carries the document as it was before that change, so for the first one this is
    // the loaded content.
    EXPECT_EQ(recorder.changes[0].before, before);
    EXPECT_EQ(recorder.changes[0].source, ChangeSource::Local);
    // A silent change is still delivered; the source lets a listener tell it apart.
    EXPECT_EQ(recorder.changes[1].source, ChangeSource::Silent);
    EXPECT_EQ(toString(ChangeSource::Silent), "ChangeSource.silent");
    // A listener added now sees only later changes.
    Recorder late(*document);
    tessarine_testing::drainEvents();
    EXPECT_TRUE(late.changes.empty());
}

TEST(DocumentOps, ChangesThatDoNotFitAreRefusedBeforeAnythingChanges) {
    auto document = Document::fromJson(parse(R"([{"insert":"ab\n"}])"));
    const Delta before = document->toDelta();
    // The document is 3 long and this change reaches to 7. The next reaches to 9, and the last
    // inserts a number, which is neither text nor an embed.
    EXPECT_THROW(document->compose(delta(R"([{"retain":2},{"delete":5}])"), ChangeSource::Local), StateError);
    EXPECT_THROW(document->compose(delta(R"([{"retain":9,"attributes":{"bold":true}}])"), ChangeSource::Local),
                 StateError);
    EXPECT_THROW(document->compose(delta(R"([{"insert":7}])"), ChangeSource::Local), TypeError);
    // Delta, tree and history must all be as before: a refused change may not be applied in part
    // or leave an undo step behind.
    EXPECT_EQ(document->toDelta(), before);
    EXPECT_EQ(test_support::checkInvariants(*document), "");
    EXPECT_FALSE(document->hasUndo());
}

TEST(DocumentOps, ClosedDocumentsTakeNoChanges) {
    Document document;
    document.insert(0, u"a"_qs);
    // Closing drops the undo steps and refuses further edits, while the text can still be read.
    document.close();
    EXPECT_FALSE(document.hasUndo());
    EXPECT_THROW(document.insert(0, u"b"_qs), StateError);
    EXPECT_EQ(document.toPlainText(), u"a\n"_qs);
}

// ---- history ----

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        document = Document::fromJson(parse(R"([{"insert":"Hello world\n"}])"));
        // The lambda reads the fixture's field at each call, so a test moves time on by adding
        // milliseconds to it.
        document->history().setClock([this] { return now; });
    }
    std::unique_ptr<Document> document;
    qint64 now = 1'000'000;
};

TEST_F(HistoryTest, TypingWithin400msIsOneStep) {
    document->insert(0, u"a"_qs);
    now += 150;
    document->insert(1, u"b"_qs);
    now += 150;
    document->insert(2, u"c"_qs);
    // The edits come at 0, 150 and 300 ms, all within 400 ms of the first, so one undo takes back
    // the three letters and one redo restores them.
    EXPECT_EQ(document->history().undoSteps().size(), 1u);
    HistoryChanged result = document->undo();
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(result.offset, 0);
    EXPECT_EQ(document->toPlainText(), u"Hello world\n"_qs);
    EXPECT_TRUE(document->hasRedo());
    document->redo();
    EXPECT_EQ(document->toPlainText(), u"abcHello world\n"_qs);
}

TEST_F(HistoryTest, A400msGapStartsANewStep) {
    document->insert(0, u"a"_qs);
    // The interval runs from the first change of a step, not from the latest. "b" at 399 ms still
    // joins, while "c" at 400 ms starts a new step although it follows "b" by 1 ms.
    now += 399;
    document->insert(1, u"b"_qs);
    now += 1;  // 400 ms after the step's first change
    document->insert(2, u"c"_qs);
    EXPECT_EQ(document->history().undoSteps().size(), 2u);
    document->undo();
    EXPECT_EQ(document->toPlainText(), u"abHello world\n"_qs);
}

TEST_F(HistoryTest, ChangesThatCancelOutLeaveNoStep) {
    document->insert(0, u"a"_qs);
    now += 100;
    document->remove(0, 1);
    // The insert and the delete fall into one step whose sum is no change, so that step is dropped
    // and undo has nothing to do.
    EXPECT_FALSE(document->hasUndo());
    // An earlier, separate step survives.
    now += 1000;
    document->insert(0, u"x"_qs);
    now += 1000;
    document->insert(0, u"a"_qs);
    now += 100;
    document->remove(0, 1);
    // The last two edits cancel out within their own step. What remains is the step that inserted
    // "x", which came a second earlier.
    EXPECT_EQ(document->history().undoSteps().size(), 1u);
    document->undo();
    EXPECT_EQ(document->toPlainText(), u"Hello world\n"_qs);
}

TEST_F(HistoryTest, KeepsTheNewest100Steps) {
    for (int i = 0; i < 101; ++i) {
        // A second between edits keeps each insert in a step of its own.
        now += 1000;
        document->insert(0, u"a"_qs);
    }
    EXPECT_EQ(document->history().undoSteps().size(), 100u);
    while (document->hasUndo()) document->undo();
    // Of 101 steps the oldest was dropped, so its "a" can no longer be undone and stays.
    EXPECT_EQ(document->toPlainText(), u"aHello world\n"_qs);
}

TEST_F(HistoryTest, ANewEditEmptiesRedo) {
    document->insert(0, u"a"_qs);
    document->undo();
    EXPECT_TRUE(document->hasRedo());
    now += 1000;
    document->insert(0, u"b"_qs);
    EXPECT_FALSE(document->hasRedo());
}

TEST_F(HistoryTest, UndoWithNothingToUndo) {
    Recorder recorder(*document);
    HistoryChanged result = document->undo();
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(result.offset, 0);
    tessarine_testing::drainEvents();
    EXPECT_TRUE(recorder.changes.empty());
}

TEST_F(HistoryTest, CaretOffsetsAfterUndo) {
    document->remove(5, 3);  // "Hello" + " wo" removed -> "Hellorld"
    // The caret goes behind the restored text: 5 + 3 = 8.
    EXPECT_EQ(document->undo().offset, 8);
    EXPECT_EQ(document->toPlainText(), u"Hello world\n"_qs);
    now += 1000;
    document->format(5, 3, Attribute::bold());
    // Undoing a format changes no length, yet the caret still goes to the end of the range it
    // touched, again 5 + 3.
    EXPECT_EQ(document->undo().offset, 8);
    EXPECT_EQ(json(document->toDelta()), R"([{"insert":"Hello world\n"}])");
}

TEST_F(HistoryTest, SilentChangesAreRecordedToo) {
    document->compose(delta(R"([{"insert":"s"}])"), ChangeSource::Silent);
    // The silent source affects only how the change is labelled; it can be undone like any other.
    EXPECT_TRUE(document->hasUndo());
    document->undo();
    EXPECT_EQ(document->toPlainText(), u"Hello world\n"_qs);
}

}  // namespace
