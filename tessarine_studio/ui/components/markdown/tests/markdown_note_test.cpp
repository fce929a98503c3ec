/*
 * Drives the note body and the form field as a user would, with synthetic clicks, format buttons
 * and focus changes, and compares the signals and texts that come out. Tests on a bare
 * MarkdownNoteBody have no owner to pass `changed` back, so they see just what the body reports;
 * the MarkdownTextField test covers the whole round trip. Signals are recorded as they are
 * emitted, and waiting is needed only for showing windows and moving the focus.
 */
#include "ui/components/markdown/markdown_note.h"

#include "test_wait.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using namespace Qt::Literals::StringLiterals;
using tessarine_testing::waitUntil;

// What a signal carried, one entry per emission.
struct Emitted {
    // Filled only by signals that carry an argument; for tapToEdit the count rises and this stays
    // empty.
    QStringList texts;
    int count = 0;
};
// The lambda and the caller share the record, so it outlives whichever goes first. The object is
// also the connection's context, which ends the connection along with it.
template <typename Obj, typename Sig>
std::shared_ptr<Emitted> record(Obj* object, Sig signal) {
    auto out = std::make_shared<Emitted>();
    QObject::connect(object, signal, object, [out](auto... args) {
        ++out->count;
        if constexpr (sizeof...(args) > 0) out->texts << QString(args...);
    });
    return out;
}

// Sends press and release straight to the target, in its own coordinates, so handlers have run
// when this returns. On release the button is named as the cause but no longer listed as held, as
// in a real click.
void clickAt(QWidget* target, QPoint at = QPoint(4, 4)) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }
}

// Relies on the body's own layout being the stacked one that holds its faces.
QWidget* markdownFace(MarkdownNoteBody& body) { return static_cast<QStackedLayout*>(body.layout())->currentWidget(); }

TEST(MarkdownNoteBodyTest, ChecklistBoxesFollowTheMatchingLinesAndSkipFences) {
    MarkdownNoteBody body;
    body.setMarkdown(u"```\n- [ ] code\n```\n- [ ] real\n- [x] done"_s);
    // No box is drawn inside the fence: the second box is the "done" item, not the third line
    // that reads as a task.
    EXPECT_EQ(body.checkboxCount(), 2);
    auto changed = record(&body, &MarkdownNoteBody::changed);
    body.toggleCheckbox(1);
    ASSERT_EQ(changed->count, 1);
    EXPECT_EQ(changed->texts[0], u"```\n- [ ] code\n```\n- [ ] real\n- [ ] done"_s);
    body.toggleCheckbox(5);  // past the lines: nothing
    EXPECT_EQ(changed->count, 1);
}

TEST(MarkdownNoteBodyTest, AClickOnADrawnBoxTicksItAndElsewhereAsksToEdit) {
    MarkdownNoteBody body;
    body.resize(300, 200);
    body.setMarkdown(u"Intro\n\n- [ ] first\n- [ ] second"_s);
    // The text needs a real layout at a known size before block rectangles and text lines can be
    // used for aiming.
    body.show();
    ASSERT_TRUE(waitUntil([&] { return body.isVisible(); }));
    QTextBrowser* view = body.rendered();
    QTextBlock second;
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
        if (b.text() == u"second"_s) second = b;
    ASSERT_TRUE(second.isValid());
    const QRectF rect = view->document()->documentLayout()->blockBoundingRect(second);
    auto changed = record(&body, &MarkdownNoteBody::changed);
    auto edit = record(&body, &MarkdownNoteBody::tapToEdit);
    // Six pixels left of the text falls in the indent where the box is drawn, and six below the
    // top is within the first line. The view is not scrolled, so document coordinates serve as
    // viewport coordinates.
    const QPoint onBox(int(rect.left() + second.layout()->lineAt(0).x()) - 6, int(rect.top() + 6));
    clickAt(view->viewport(), onBox);
    ASSERT_EQ(changed->count, 1);
    EXPECT_EQ(changed->texts[0], u"Intro\n\n- [ ] first\n- [x] second"_s);
    // Same line, but right of where the text starts, so it counts as a click on the text.
    clickAt(view->viewport(), QPoint(int(rect.right()) - 4, int(rect.top() + 6)));
    EXPECT_EQ(edit->count, 1);
    EXPECT_EQ(changed->count, 1);
}

TEST(MarkdownNoteBodyTest, FormatButtonsEditTheTextAndKeepTheCaret) {
    MarkdownNoteBody body;
    body.setMarkdown(u"a word here"_s);
    body.setEditing(true);
    EXPECT_EQ(markdownFace(body), body.editor()->parentWidget());
    auto changed = record(&body, &MarkdownNoteBody::changed);
    QTextCursor c = body.editor()->textCursor();
    c.setPosition(2);
    // Keeping the anchor at 2 selects characters 2 to 6, "word".
    c.setPosition(6, QTextCursor::KeepAnchor);
    body.editor()->setTextCursor(c);
    body.formatButton(1)->click();  // italic
    EXPECT_EQ(body.editor()->toPlainText(), u"a _word_ here"_s);
    EXPECT_EQ(body.editor()->textCursor().position(), 8);
    body.formatButton(4)->click();  // checklist on the caret's line
    EXPECT_EQ(body.editor()->toPlainText(), u"- [ ] a _word_ here"_s);
    // The six characters of the checklist prefix push the caret from 8 to 14.
    EXPECT_EQ(body.editor()->textCursor().position(), 14);
    // One emission per button: replacing the editor's text raises no extra one.
    EXPECT_EQ(changed->count, 2);
    EXPECT_EQ(changed->texts.last(), u"- [ ] a _word_ here"_s);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(body.formatButton(i)->focusPolicy(), Qt::NoFocus);
}

TEST(MarkdownNoteBodyTest, BlankTextShowsThePlaceholder) {
    MarkdownNoteStyle style;
    style.placeholder = u"Add notes…"_s;
    MarkdownNoteBody body(style);
    // Not an empty string, but blank once trimmed.
    body.setMarkdown(u"   \n"_s);
    EXPECT_EQ(markdownFace(body), body.placeholder());
    EXPECT_EQ(body.placeholder()->text(), u"Add notes…"_s);
    auto edit = record(&body, &MarkdownNoteBody::tapToEdit);
    clickAt(body.placeholder());
    EXPECT_EQ(edit->count, 1);
}

TEST(MarkdownTextFieldTest, EditsOnClickAndRendersAgainWhenTheFocusLeaves) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new MarkdownTextField(u"- [ ] milk"_s, u"Errands"_s,
                                        MarkdownNoteStyle{QColor(Qt::black), 12, 12, QString(), 6}, &window);
    auto* other = new QLineEdit(&window);
    column->addWidget(field);
    column->addWidget(other);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }));
    // A font size of 12 and 6 lines give 12 * 1.6 * 6, rounded to 115.
    EXPECT_GE(field->body()->minimumHeight(), 115);
    EXPECT_FALSE(field->isEditing());
    auto changed = record(field, &MarkdownTextField::changed);

    // Ticking a box while not editing rewrites the text and stays rendered.
    field->body()->toggleCheckbox(0);
    // The field handles the signal directly, so text and editor are up to date without waiting.
    EXPECT_EQ(field->text(), u"- [x] milk"_s);
    EXPECT_EQ(field->body()->editor()->toPlainText(), u"- [x] milk"_s);
    // The editor's text was replaced, which puts the caret at its end: "- [x] milk" has 10
    // characters.
    EXPECT_EQ(field->body()->editor()->textCursor().position(), 10);
    EXPECT_FALSE(field->isEditing());
    ASSERT_EQ(changed->count, 1);

    field->startEditing();
    EXPECT_TRUE(waitUntil([&] { return field->body()->editor()->hasFocus(); }));
    field->body()->editor()->moveCursor(QTextCursor::End);
    // Goes through the editor's textChanged, the same path as typing.
    field->body()->editor()->insertPlainText(u" eggs"_s);
    EXPECT_EQ(field->text(), u"- [x] milk eggs"_s);
    // The line edit is a sibling outside the field, so handing it the focus ends editing.
    other->setFocus();
    EXPECT_TRUE(waitUntil([&] { return !field->isEditing(); }));
    // The text is not blank, so the rendered view comes back, not the placeholder.
    EXPECT_EQ(markdownFace(*field->body()), field->body()->rendered());
}

}  // namespace
}  // namespace tessarine_studio
