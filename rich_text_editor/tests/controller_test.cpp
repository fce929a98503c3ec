// The controller's selection, toggled style, listeners, copy memory and paste chain.
#include "delta_literals.h"
#include "controller/rich_controller.h"
#include "delta/errors.h"
#include "fake_clipboard.h"
#include "tree_invariants.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>

using namespace rich_text_editor;
using namespace rich_text_editor::test_support;

namespace {

// Malformed JSON makes the parse throw, so a typing mistake in a literal fails the test at once.
std::shared_ptr<Document> doc(const char* json) { return Document::fromJson(Json::parse(json)); }

// GoogleTest builds a new fixture for each test, so clipboard contents set in one do not reach the
// next. Tests fill the fake's fields directly to play the part of another application.
class Controller : public testing::Test {
protected:
    std::shared_ptr<test_support::FakeClipboard> clipboard = test_support::FakeClipboard::install();
};

TEST_F(Controller, ASelectionPastTheEndStandsOnTheFinalNewline) {
    RichController controller(doc(R"([{"insert":"abc\n"}])"));
    // The text is 4 long with its newline, so the last caret position is 3. The extent 99 is cut
    // to 3 and the base 1 stays.
    controller.updateSelection(TextSelection::range(1, 99));
    EXPECT_EQ(controller.selection(), TextSelection::range(1, 3));
}

TEST_F(Controller, ClampedAndShiftedSelectionsKeepTheirKind) {
    RichController controller(doc(R"([{"insert":"abc\n"}])"));
    TextSelection drag = TextSelection::range(0, 99);
    drag.dragFirstHandle = true;
    drag.isDirectional = true;
    controller.updateSelection(drag);
    EXPECT_EQ(controller.selection().dragFirstHandle, std::optional<bool>(true));
    EXPECT_TRUE(controller.selection().isDirectional);
    // The clamped range is 0 to 3. Two characters inserted at 0 leave the base where it is and
    // push the extent to 3 + 2 = 5, and the drag flag must survive this second change too.
    controller.compose(delta(R"([{"insert":"xy"}])"), controller.selection(), ChangeSource::Local);
    EXPECT_EQ(controller.selection().baseOffset, 0);
    EXPECT_EQ(controller.selection().extentOffset, 5);
    EXPECT_EQ(controller.selection().dragFirstHandle, std::optional<bool>(true));
}

TEST_F(Controller, ComposeKeepsTheCaretBeforeTextInsertedAtIt) {
    RichController controller(doc(R"([{"insert":"abc\n"}])"));
    controller.updateSelection(TextSelection::collapsed(1));
    // The insertion is exactly at the caret, which stays at 1. The selection passed in says 0, so
    // the result shows that the controller's own caret is what gets carried over.
    controller.compose(delta(R"([{"retain":1},{"insert":"X"}])"), TextSelection::collapsed(0), ChangeSource::Silent);
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(1));
    // This insertion lies before the caret, so the caret moves from 1 to 2.
    controller.compose(delta(R"([{"insert":"Y"}])"), TextSelection::collapsed(0), ChangeSource::Local);
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(2));
    EXPECT_EQ(controller.document().toPlainText(), u"YaXbc\n"_qs);
}

TEST_F(Controller, SettingADocumentPutsTheCaretAtTheStartAndKeepsTheToggledStyle) {
    RichController controller(doc(R"([{"insert":"abc\n"}])"));
    controller.updateSelection(TextSelection::collapsed(2));
    // With a bare caret there is no text to format, so italic is held as the toggled style for the
    // next typing. That is why it can outlive the change of document.
    controller.formatSelection(Attribute::italic());
    controller.setDocument(doc(R"([{"insert":"xyz\n"}])"));
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(0));
    EXPECT_TRUE(controller.toggledStyle().containsKey("italic"));
}

TEST_F(Controller, ALinkAtACaretIsNotToggled) {
    RichController controller(doc(R"([{"insert":"abc\n"}])"));
    controller.updateSelection(TextSelection::collapsed(1));
    // Unlike italic at a caret, a link is neither remembered for the next typing nor written to
    // the document.
    controller.formatSelection(Attribute::link("https://a.io"));
    EXPECT_TRUE(controller.toggledStyle().isEmpty());
    EXPECT_EQ(controller.document().toDelta(), delta(R"([{"insert":"abc\n"}])"));
}

TEST_F(Controller, AFailedFormatPropagates) {
    RichController controller(doc(R"([{"insert":"abc\n"}])"));
    // A range is needed here: at a caret, styles can be held as toggled instead of being applied
    // to the document.
    controller.updateSelection(TextSelection::range(0, 1));
    EXPECT_THROW(controller.formatSelection(Attribute("width", AttributeScope::Ignore, "3")), FormatError);
}

TEST_F(Controller, ClearLeavesOneEmptyLine) {
    RichController controller(doc(R"([{"insert":"abc"},{"insert":"\n","attributes":{"header":1}}])"));
    controller.updateSelection(TextSelection::collapsed(3));
    // The caret stood at 3, past the end of what remains, so it has to move to 0 along with the
    // change.
    controller.clear();
    EXPECT_EQ(controller.document().toPlainText(), u"\n"_qs);
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(0));
}

TEST_F(Controller, ListenersAreCalledInOrderUntilDisposed) {
    RichController controller(doc(R"([{"insert":"abc\n"}])"));
    std::vector<int> calls;
    controller.addListener([&] { calls.push_back(1); });
    const int second = controller.addListener([&] { calls.push_back(2); });
    controller.updateSelection(TextSelection::collapsed(1));
    controller.removeListener(second);
    controller.updateSelection(TextSelection::collapsed(2));
    // The first selection change calls both listeners in the order they were added; after the
    // removal only the first one answers.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));

    // Nothing to undo: no change and no notification.
    calls.clear();
    RichController fresh(doc(R"([{"insert":"abc\n"}])"));
    fresh.addListener([&] { calls.push_back(3); });
    fresh.undo();
    EXPECT_TRUE(calls.empty());

    controller.dispose();
    // After dispose() a listener is turned away with the id 0, and the document refuses edits with
    // a StateError.
    EXPECT_EQ(controller.addListener([&] { calls.push_back(4); }), 0);
    EXPECT_THROW(controller.document().insert(0, u"x"_qs), StateError);
}

TEST_F(Controller, CopyWithACaretCopiesNothingAndEmptiesTheClipboard) {
    RichController controller(doc(R"([{"insert":"abc\n"}])"));
    clipboard->plain = u"old"_qs;
    controller.updateSelection(TextSelection::collapsed(1));
    EXPECT_FALSE(controller.clipboardSelection(true));
    // The clipboard now holds an empty string, which is not the same as no value: "old" has been
    // overwritten.
    EXPECT_EQ(clipboard->plain, std::optional<QString>(QString()));
}

TEST_F(Controller, CutInReadOnlyModeCopiesButKeepsTheText) {
    RichController controller(doc(R"([{"insert":"abc\n"}])"), true);
    controller.updateSelection(TextSelection::range(0, 2));
    // False reports that the cut did not take place, although the text did reach the clipboard.
    EXPECT_FALSE(controller.clipboardSelection(false));
    EXPECT_EQ(clipboard->plain, std::optional<QString>(u"ab"_qs));
    EXPECT_EQ(controller.document().toPlainText(), u"abc\n"_qs);
}

TEST_F(Controller, ACopyInOneEditorPastesWithItsStylesInAnother) {
    RichController source(doc(R"([{"insert":"x"},{"insert":"bold","attributes":{"bold":true}},{"insert":"\n"}])"));
    source.updateSelection(TextSelection::range(1, 5));
    // The checks below read what this copy stored, so the test stops here if it fails.
    ASSERT_TRUE(source.clipboardSelection(true));
    // The styled copy is read through the class, not through one controller, which is how a second
    // editor can get at it.
    EXPECT_EQ(RichController::pasteDelta(), delta(R"([{"insert":"bold","attributes":{"bold":true}}])"));

    RichController target(doc(R"([{"insert":"ab\n"}])"));
    target.updateSelection(TextSelection::collapsed(1));
    EXPECT_TRUE(target.clipboardPaste());
    EXPECT_EQ(target.document().toDelta(),
              delta(R"([{"insert":"a"},{"insert":"bold","attributes":{"bold":true}},{"insert":"b\n"}])"));
    // Four characters inserted at 1 put the caret at 5, behind the pasted word.
    EXPECT_EQ(target.selection(), TextSelection::collapsed(5));
}

TEST_F(Controller, PlatformInputWithEmbedsGetsThemBackFromTheCopy) {
    RichController source(doc(
        R"([{"insert":"a"},{"insert":{"image":"p.png"}},{"insert":"b","attributes":{"italic":true}},{"insert":"\n"}])"));
    source.updateSelection(TextSelection::range(0, 3));
    ASSERT_TRUE(source.clipboardSelection(true));
    // An embed counts as one character, U+FFFC, so the range 0 to 3 covers the letter, the image
    // and the letter.
    EXPECT_EQ(RichController::pastePlainText(), u"a\uFFFCb"_qs);

    RichController target(doc(R"([{"insert":"\n"}])"));
    // The platform hands over bare text. The remembered copy supplies the image for the
    // placeholder, and the italic of "b" returns with it.
    target.replaceTextWithEmbeds(0, 0, u"a\uFFFCb"_qs, TextSelection::collapsed(3));
    EXPECT_EQ(
        target.document().toDelta(),
        delta(
            R"([{"insert":"a"},{"insert":{"image":"p.png"}},{"insert":"b","attributes":{"italic":true}},{"insert":"\n"}])"));
}

TEST_F(Controller, PastingAMultiLineCopyKeepsItsLineFormats) {
    RichController source(doc(R"([{"insert":"Head"},{"insert":"\n","attributes":{"header":2}},{"insert":"body\n"}])"));
    // "Head" and its newline take 5 characters and "body" 4, so the range ends before the last
    // newline. The target's own newline closes the pasted line.
    source.updateSelection(TextSelection::range(0, 9));
    ASSERT_TRUE(source.clipboardSelection(true));
    RichController target(doc(R"([{"insert":"\n"}])"));
    EXPECT_TRUE(target.clipboardPaste());
    EXPECT_EQ(target.document().toDelta(),
              delta(R"([{"insert":"Head"},{"insert":"\n","attributes":{"header":2}},{"insert":"body\n"}])"));
    EXPECT_EQ(target.selection(), TextSelection::collapsed(9));
}

TEST_F(Controller, HtmlIsPreferredOverPlainText) {
    clipboard->plain = u"plain"_qs;
    clipboard->html = u"<p>rich <b>text</b></p>"_qs;
    RichController controller(doc(R"([{"insert":"\n"}])"));
    EXPECT_TRUE(controller.clipboardPaste());
    EXPECT_EQ(controller.document().toDelta(),
              delta(R"([{"insert":"rich "},{"insert":"text","attributes":{"bold":true}},{"insert":"\n\n"}])"));
    // The paragraph brings its own newline: "rich text" is 9 long, plus 1 makes 10. The second
    // newline in the result is the one the document already had.
    EXPECT_EQ(controller.selection(), TextSelection::collapsed(10));
}

TEST_F(Controller, HtmlWithoutContentFallsBackToThePlainText) {
    clipboard->plain = u"the words"_qs;
    // Style and script contents do not count as text, so this page converts to nothing worth
    // pasting.
    clipboard->html = u"<html><head><style>p{}</style></head><body><script>x</script></body>"_qs;
    RichController controller(doc(R"([{"insert":"\n"}])"));
    EXPECT_TRUE(controller.clipboardPaste());
    EXPECT_EQ(controller.document().toPlainText(), u"the words\n"_qs);
}

TEST_F(Controller, UnsupportedHtmlIsSkipped) {
    // With this flag off the HTML is passed over even though it is set, and the plain text is
    // used.
    clipboard->htmlSupported = false;
    clipboard->html = u"<b>rich</b>"_qs;
    clipboard->plain = u"plain"_qs;
    RichController controller(doc(R"([{"insert":"\n"}])"));
    EXPECT_TRUE(controller.clipboardPaste());
    EXPECT_EQ(controller.document().toPlainText(), u"plain\n"_qs);
}

TEST_F(Controller, CopiedFilesArePastedByTheirExactExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file object is destroyed on return, which closes the file and writes out its contents
    // before the paste reads it. EXPECT is used since ASSERT cannot return from a lambda that
    // yields a value.
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    };
    const QString upper = write(u"shout.MD"_qs, "# Loud\n");
    const QString markdown = write(u"notes.md"_qs, "# Notes\n\nPlain *line*.\n");
    // The upper-case name comes first, yet the result holds only the text of the second file:
    // ".MD" does not match ".md".
    clipboard->files = {upper, markdown};
    RichController controller(doc(R"([{"insert":"\n"}])"));
    EXPECT_TRUE(controller.clipboardPaste());
    EXPECT_EQ(
        controller.document().toDelta(),
        delta(
            R"([{"insert":"Notes"},{"insert":"\n","attributes":{"header":1}},{"insert":"Plain "},{"insert":"line","attributes":{"italic":true}},{"insert":".\n\n"}])"));

    const QString page = write(u"page.html"_qs, "<h2>From a file</h2>");
    clipboard->files = {page};
    RichController other(doc(R"([{"insert":"\n"}])"));
    EXPECT_TRUE(other.clipboardPaste());
    EXPECT_EQ(other.document().toPlainText(), u"From a file\n\n"_qs);
}

TEST_F(Controller, AnUnreadableCopiedFileIsReported) {
    clipboard->files = {u"/nonexistent/dir/notes.md"_qs};
    clipboard->plain = u"plain"_qs;
    RichController controller(doc(R"([{"insert":"\n"}])"));
    // The error reaches the caller instead of giving way to the plain text, and the document stays
    // as it was.
    EXPECT_THROW(controller.clipboardPaste(), std::runtime_error);
    EXPECT_EQ(controller.document().toPlainText(), u"\n"_qs);
}

TEST_F(Controller, PasteIsRefusedQuietlyWhenReadOnlyAndFailsOnAnEmptyClipboard) {
    clipboard->plain = u"text"_qs;
    RichController readOnly(doc(R"([{"insert":"\n"}])"), true);
    // True here means that the paste was dealt with, not that text went in; the next check shows
    // the document unchanged.
    EXPECT_TRUE(readOnly.clipboardPaste());
    EXPECT_EQ(readOnly.document().toPlainText(), u"\n"_qs);

    // Resetting leaves no value at all, unlike an empty string, and with nothing to offer the
    // paste returns false.
    clipboard->plain.reset();
    RichController controller(doc(R"([{"insert":"\n"}])"));
    EXPECT_FALSE(controller.clipboardPaste());
    EXPECT_FALSE(ClipboardServiceProvider::instance().hasClipboardContent());
}

}  // namespace
