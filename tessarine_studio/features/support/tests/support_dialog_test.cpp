// The support dialog and its feedback twin over a scripted server: filing with attachments
// (too large ones never sent, failed ones reported, fifty sent one at a time), a failed filing
// that keeps the form, answers for a ticket no longer selected, the description's type, the
// growing reply field, the eased scroll to a new reply, and the feedback form's title, types and
// narrow layout.

#include "features/support/support_dialog.h"

#include "controller/rich_controller.h"
#include "document/attribute.h"
#include "document/document.h"
#include "editor/default_styles.h"
#include "editor/rich_editor.h"
#include "ui/theme/tessarine_colors.h"

#include "test_wait.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace tessarine_studio {
namespace {

using tessarine_client::UuidValue;
using tessarine_testing::waitUntil;

// Sets only id, title, description and creation time; the other fields keep their defaults.
// submit() starts from this and then sets number, description and type over it.
ReportItem itemOf(const char* id, const char* title) {
    ReportItem item;
    item.id = UuidValue::parse(id);
    item.title = title;
    item.description = "[]";
    item.createdAt = tessarine_client::DateTime::now();
    return item;
}

const char* const kFirst = "11111111-1111-4111-8111-111111111111";
// submit() gives this id to each ticket it makes, so a test that lists kSecond and also files a
// ticket would end up with two items under one id.
const char* const kSecond = "22222222-2222-4222-8222-222222222222";

// Answers as scripted; calls for an id that is held wait until it is released.
class ScriptedBackend final : public ReportBackend {
public:
    // The tests that need tickets fill this before open(), which returns only once the list has
    // loaded.
    std::vector<ReportItem> listed;
    // Keyed by the text UuidValue::toString() gives; a key written in another form would simply
    // never be found.
    std::map<std::string, std::vector<ReportComment>> commentsOf;
    // An entry here is what makes wait() suspend; an id without one is answered straight away.
    std::map<std::string, std::shared_ptr<QTimer>> held;
    bool failSubmit = false;
    // A count, not a flag: each failing upload takes one off. With 1 the first upload fails and
    // the second goes through.
    int failUploads = 0;
    // Uploads wait a turn of the event loop, so that two at once would show.
    bool slowUploads = false;
    // Both counters move only while slowUploads is set; otherwise they stay at 0.
    int uploadsInFlight = 0;
    int mostUploadsInFlight = 0;
    std::vector<ReportDraft> submitted;
    // Holds successful uploads only, in the order they finished, because a failing one throws
    // before it is recorded.
    std::vector<std::pair<std::string, QByteArray>> uploaded;
    // Filled after the wait, so its size also tells a test that a held reply has gone through.
    std::vector<std::string> posted;

    // Held calls wait on a timer of the id's own; the timers stay until the backend goes, so
    // none is destroyed while it wakes its waiters.
    void hold(const char* id) {
        auto timer = std::make_shared<QTimer>();
        timer->setSingleShot(true);
        timers.push_back(timer);
        // Holding an id that is already held replaces its timer. Calls waiting on the earlier one
        // would then stay stuck, since release() starts only the timer found here.
        held[id] = timer;
    }
    // Lets the waiting calls go on; later calls for the id answer at once.
    void release(const char* id) {
        // Started rather than fired directly, so the waiters wake from the event loop and not
        // inside release(). at() throws for an id that is not held.
        held.at(id)->start(0);
        // Erased before the timer fires: a call made in between no longer waits and may finish
        // ahead of the older ones.
        held.erase(id);
    }
    std::vector<std::shared_ptr<QTimer>> timers;

    // The reference is read only before the suspension; the callers await this with an id kept in
    // their own coroutine frame.
    QCoro::Task<void> wait(const UuidValue& id) {
        auto it = held.find(id.toString());
        if (it == held.end()) co_return;
        // Taken out of the map before suspending, because release() erases the entry the iterator
        // points to.
        QTimer* timer = it->second.get();
        co_await qCoro(timer, &QTimer::timeout);
    }

    QCoro::Task<std::vector<ReportItem>> list() override {
        std::vector<ReportItem> answer = listed;  // a copy: the answer is moved, and a dialog opened again reads it too
        co_return answer;
    }
    // Waits first and reads afterwards, so a held call answers with what commentsOf contains on
    // release, not at the time of asking. An unknown id gives an empty list.
    QCoro::Task<std::vector<ReportComment>> comments(UuidValue id) override {
        co_await wait(id);
        std::vector<ReportComment> list = commentsOf[id.toString()];  // a copy: the answer is moved
        co_return list;
    }
    // The id only decides whether to wait: all recorded uploads are listed whichever ticket is
    // asked about.
    QCoro::Task<std::vector<ReportAttachment>> attachments(UuidValue id) override {
        co_await wait(id);
        std::vector<ReportAttachment> out;
        for (const auto& [name, bytes] : uploaded) out.push_back({name, "http://127.0.0.1:1/files/" + name});
        co_return out;
    }
    QCoro::Task<ReportItem> submit(ReportDraft draft) override {
        // Thrown before anything is recorded, so submitted counts accepted filings only. The
        // exception stays in the task and reaches the dialog when it awaits it.
        if (failSubmit) throw std::runtime_error("Connection refused");
        submitted.push_back(draft);
        ReportItem made = itemOf(kSecond, draft.title.c_str());
        made.number = "T-000001";
        made.description = draft.description;
        made.type = draft.type;
        co_return made;
    }
    // The ticket's id is left unnamed and not recorded, so no test can tell from here which ticket
    // a file went to.
    QCoro::Task<void> upload(QByteArray bytes, std::string fileName, UuidValue) override {
        if (slowUploads) {
            // Raised before the suspension and lowered after it, so a second upload started
            // meanwhile would lift the peak to 2.
            ++uploadsInFlight;
            mostUploadsInFlight = std::max(mostUploadsInFlight, uploadsInFlight);
            // Lives in the coroutine frame across the await. A zero timer fires only from the
            // event loop, so its timeout cannot be missed between start and await.
            QTimer turn;
            turn.setSingleShot(true);
            turn.start(0);
            co_await qCoro(&turn, &QTimer::timeout);
            --uploadsInFlight;
        }
        // Checked after the slow turn, so slow and failing uploads can be combined.
        if (failUploads > 0) {
            --failUploads;
            throw std::runtime_error("413");
        }
        uploaded.emplace_back(fileName, bytes);
        co_return;
    }
    // Echoes the body back but does not add it to commentsOf; loading the ticket again gives the
    // scripted comments only.
    QCoro::Task<ReportComment> addComment(UuidValue id, std::string body) override {
        co_await wait(id);
        posted.push_back(body);
        co_return ReportComment{"ana", false, body, tessarine_client::DateTime::now()};
    }
};

class SupportDialogTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without its directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Writes size bytes of 'x' and returns the full path. The same name used again overwrites the
    // earlier file.
    QString file(const QString& name, qint64 size) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(QByteArray(size, 'x')), size);
        f.close();
        return f.fileName();
    }

    // The dialog in a window of that size, as the dialog host places it.
    std::unique_ptr<SupportDialog> open(const ReportFlavor& flavor, QSize size = QSize(920, 640)) {
        // Replacing the window deletes its child widgets, and the dialog is one while the caller's
        // unique_ptr owns it too. A dialog must therefore be gone before the next open(); the
        // looping tests manage this by keeping it local to the loop body.
        window = std::make_unique<QWidget>();
        window->resize(size);
        // The version callback answers a fixed text, which the feedback test expects to find in
        // the draft.
        auto dialog = std::make_unique<SupportDialog>(flavor, backend, [] () -> QCoro::Task<QString> { co_return QStringLiteral("1.4.2"); }, window.get());
        window->show();
        // Once the loading placeholder is gone, items() can be compared with what the backend
        // listed.
        EXPECT_TRUE(waitUntil([&] { return dialog->findChild<QWidget*>(QStringLiteral("reportListLoading")) == nullptr; }));
        return dialog;
    }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<ScriptedBackend> backend = std::make_shared<ScriptedBackend>();
};

TEST_F(SupportDialogTest, ATicketIsFiledWithItsFilesButNeverOneTooLarge) {
    auto dialog = open(ReportFlavor::support());
    EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("reportListEmpty")));
    // The blanks at both ends must be gone from the title that is sent.
    dialog->titleField()->setText(QStringLiteral("  Export fails  "));
    // The text has to be there before formatting: the range 0 to 4 covers exactly the four letters
    // of "Bold".
    dialog->descriptionController().replaceText(0, 0, QStringLiteral("Bold"), std::nullopt);
    dialog->descriptionController().formatText(0, 4, rich_text_editor::Attribute::bold());
    const QString small = file(QStringLiteral("shot.png"), 10 * 1024);
    // Picked twice: two chips, two uploads; the large one is marked and stays home.
    dialog->addPickedPaths({small, file(QStringLiteral("huge.bin"), 9 * 1024 * 1024), small});
    // The large file keeps its place at index 1 instead of being dropped from the list.
    ASSERT_EQ(dialog->pendingFiles().size(), 3u);
    EXPECT_TRUE(dialog->pendingFiles()[1].tooLarge);
    bool marked = false;
    for (auto* l : dialog->findChildren<QLabel*>()) marked = marked || l->text() == QStringLiteral("Too large — 8 MB at most");
    EXPECT_TRUE(marked);

    dialog->submit();
    // Waiting for both conditions matters, because a submission that failed would also end with
    // isSubmitting() false.
    ASSERT_TRUE(waitUntil([&] { return !dialog->isSubmitting() && dialog->selected(); }));
    ASSERT_EQ(backend->submitted.size(), 1u);
    EXPECT_EQ(backend->submitted[0].title, "Export fails");
    // Looks only for the word, so the check does not depend on how the bold formatting is
    // serialised.
    EXPECT_NE(backend->submitted[0].description.find("Bold"), std::string::npos);
    // Three picked less the one too large leaves two.
    ASSERT_EQ(backend->uploaded.size(), 2u);
    EXPECT_EQ(backend->uploaded[0].first, "shot.png");
    EXPECT_EQ(backend->uploaded[0].second.size(), 10 * 1024);
    EXPECT_EQ(dialog->items().front().title, "Export fails");
    EXPECT_EQ(dialog->selected()->id, dialog->items().front().id);
    // Waited for separately, since the attachments are asked of the backend in a call of their
    // own.
    EXPECT_TRUE(waitUntil([&] { return dialog->attachments().size() == 2; }));
    // A file held back for its size is not reported as a failed upload.
    EXPECT_TRUE(dialog->messageText().isEmpty()) << dialog->messageText().toStdString();
}

TEST_F(SupportDialogTest, FiftyFilesAreAllSentOneAtATimeInTheOrderPicked) {
    // Needed for the last check: without it the peak would stay at 0 and say nothing about
    // overlap.
    backend->slowUploads = true;
    auto dialog = open(ReportFlavor::support());
    QStringList paths;
    // Number and size both follow the index: 7 gives note-07.txt with 107 bytes. A mix-up of names
    // and contents would therefore show.
    for (int i = 0; i < 50; ++i) paths << file(QStringLiteral("note-%1.txt").arg(i, 2, 10, QLatin1Char('0')), 100 + i);
    dialog->addPickedPaths(paths);
    EXPECT_EQ(dialog->pendingFiles().size(), 50u);
    EXPECT_EQ(dialog->findChildren<QWidget*>(QStringLiteral("pendingAttachment")).size(), 50);
    dialog->submit();
    ASSERT_TRUE(waitUntil([&] { return !dialog->isSubmitting() && dialog->selected(); }));
    ASSERT_EQ(backend->uploaded.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(backend->uploaded[static_cast<std::size_t>(i)].first,
                  QStringLiteral("note-%1.txt").arg(i, 2, 10, QLatin1Char('0')).toStdString());
        EXPECT_EQ(backend->uploaded[static_cast<std::size_t>(i)].second.size(), 100 + i);
    }
    // Exactly 1 shows that the counted path ran and that no two uploads overlapped.
    EXPECT_EQ(backend->mostUploadsInFlight, 1);
    EXPECT_TRUE(waitUntil([&] { return dialog->attachments().size() == 50; }));
    EXPECT_TRUE(dialog->messageText().isEmpty()) << dialog->messageText().toStdString();
}

TEST_F(SupportDialogTest, DescriptionsReadAtThirteenPointsOneAndAHalfLinesHigh) {
    backend->listed = {itemOf(kFirst, "First")};
    backend->listed[0].description = "Plain words";
    for (const ReportFlavor* flavor : {&ReportFlavor::support(), &ReportFlavor::feedbackReports()}) {
        auto dialog = open(*flavor);
        ASSERT_EQ(dialog->items().size(), 1u);
        dialog->selectReport(dialog->items()[0]);
        // The form's editor and the selected one's view.
        const auto editors = dialog->findChildren<rich_text_editor::RichEditor*>();
        // Two, because the form's editor stays among the dialog's children while a ticket is
        // selected.
        ASSERT_EQ(editors.size(), 2) << flavor->title.toStdString();
        for (const rich_text_editor::RichEditor* editor : editors) {
            EXPECT_EQ(editor->config().padding, rich_text_editor::EdgeInsets{});
            const auto& paragraph = editor->styles().paragraph;
            ASSERT_TRUE(paragraph);
            EXPECT_EQ(paragraph->style.fontSize, 13.0);
            EXPECT_EQ(paragraph->style.height, 1.5);
            ASSERT_TRUE(paragraph->style.color);
            // rgb() leaves out the alpha, which is why that is checked by itself below, with a
            // tolerance for the rounding in QColor's storage.
            EXPECT_EQ(paragraph->style.color->rgb(), QColor(TessarineColors::ink).rgb());
            EXPECT_NEAR(paragraph->style.color->alphaF(), 0.85, 0.01);
            EXPECT_EQ(paragraph->verticalSpacing, rich_text_editor::VerticalSpacing{});
            EXPECT_EQ(paragraph->lineSpacing, rich_text_editor::VerticalSpacing{});
            EXPECT_EQ(paragraph->horizontalSpacing, rich_text_editor::HorizontalSpacing{});
        }
    }
}

TEST_F(SupportDialogTest, TheReplyFieldGrowsFromOneLineToTwoAndReturnSends) {
    backend->listed = {itemOf(kFirst, "First")};
    auto dialog = open(ReportFlavor::support());
    ASSERT_EQ(dialog->items().size(), 1u);
    dialog->selectReport(dialog->items()[0]);
    QPlainTextEdit* field = dialog->replyField();
    ASSERT_TRUE(field);
    // The height and width used below mean something only after the field has been shown and laid
    // out.
    ASSERT_TRUE(waitUntil([&] { return field->isVisible(); }));
    // Measured rather than written as a number, so the test holds for whatever font is in use.
    const int oneLine = field->height();
    field->setPlainText(QStringLiteral("Short"));
    EXPECT_EQ(field->height(), oneLine);
    // Wrapped past the field's width: two lines.
    QString longer;
    while (field->fontMetrics().horizontalAdvance(longer) < field->width() * 3 / 2) longer += QStringLiteral("word ");
    // The text is now at least one and a half field widths long: for a field of 400 pixels the
    // loop stops at 600 or just above, too much for one line but within two.
    field->setPlainText(longer);
    const int twoLines = field->height();
    EXPECT_GT(twoLines, oneLine);
    // More never makes it taller: it scrolls.
    field->setPlainText(longer + longer + longer);
    EXPECT_EQ(field->height(), twoLines);

    // Shift+Return breaks the line; Return sends the reply.
    field->clear();
    EXPECT_EQ(field->height(), oneLine);
    field->setFocus();
    // Real key events from here on, since setPlainText() would bypass the handling of Return.
    QTest::keyClicks(field, QStringLiteral("Thanks"));
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field, QStringLiteral("again"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("Thanks\nagain"));
    // A typed line break counts towards the height just as a wrapped line does.
    EXPECT_EQ(field->height(), twoLines);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return backend->posted.size() == 1; }));
    EXPECT_EQ(backend->posted[0], "Thanks\nagain");
    // Waited for as well, so that nothing is assumed about whether the field empties in the same
    // turn as the post.
    ASSERT_TRUE(waitUntil([&] { return field->toPlainText().isEmpty(); }));
    EXPECT_EQ(field->height(), oneLine);
}

TEST_F(SupportDialogTest, ANewReplyEasesTheConversationToItsEnd) {
    backend->listed = {itemOf(kFirst, "First")};
    // Enough replies to overflow the window, so that there is something to scroll.
    for (int i = 0; i < 30; ++i)
        backend->commentsOf[kFirst].push_back(ReportComment{"Support", i % 2 == 0, "Reply number " + std::to_string(i), {}});
    for (const ReportFlavor* flavor : {&ReportFlavor::support(), &ReportFlavor::feedbackReports()}) {
        backend->posted.clear();
        auto dialog = open(*flavor);
        ASSERT_EQ(dialog->items().size(), 1u);
        dialog->selectReport(dialog->items()[0]);
        // 30 again for the second flavor, because the reply posted in the first pass is not kept
        // in commentsOf.
        ASSERT_TRUE(waitUntil([&] { return dialog->comments().size() == 30; }));
        QScrollBar* bar = dialog->conversationArea()->verticalScrollBar();
        // The range is known only after layout; before that, a value of 0 would not prove that the
        // conversation starts at its top.
        ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; })) << flavor->title.toStdString();
        EXPECT_EQ(bar->value(), 0);
        if (flavor->feedback) dialog->commentField()->setText(QStringLiteral("One more"));
        else dialog->replyField()->setPlainText(QStringLiteral("One more"));
        dialog->postComment();
        // Null until a reply has started a scroll, so a non-null pointer shows that one has begun.
        ASSERT_TRUE(waitUntil([&] { return dialog->conversationScroll() != nullptr; }));
        QPropertyAnimation* scroll = dialog->conversationScroll();
        EXPECT_EQ(scroll->duration(), flavor->feedback ? 200 : 300);
        EXPECT_EQ(scroll->easingCurve().type(), QEasingCurve::OutCubic);
        ASSERT_TRUE(waitUntil([&] { return scroll->state() == QAbstractAnimation::Stopped; }));
        // Tickets aim a little past the end; both stop at it, the new reply in view.
        EXPECT_EQ(scroll->endValue().toInt(), bar->maximum() + (flavor->feedback ? 0 : 80));
        EXPECT_EQ(bar->value(), bar->maximum());
        // Rules out the empty case in which value and maximum are both 0.
        EXPECT_GT(bar->value(), 0);
    }
}

TEST_F(SupportDialogTest, AFailedFilingSaysSoAndKeepsTheForm) {
    backend->failSubmit = true;
    auto dialog = open(ReportFlavor::support());
    dialog->titleField()->setText(QStringLiteral("Sync"));
    dialog->addPickedPaths({file(QStringLiteral("a.txt"), 5)});
    dialog->submit();
    // Waits for the end of submitting alone: selected() would never become true after a failed
    // filing.
    ASSERT_TRUE(waitUntil([&] { return !dialog->isSubmitting(); }));
    EXPECT_EQ(dialog->messageText(), QStringLiteral("Failed to submit. Please try again."));
    EXPECT_EQ(dialog->titleField()->text(), QStringLiteral("Sync"));
    EXPECT_EQ(dialog->pendingFiles().size(), 1u);
    EXPECT_FALSE(dialog->selected());
    // The button is usable again, so the kept form can be sent once more.
    EXPECT_TRUE(dialog->submitButton()->isEnabled());
}

TEST_F(SupportDialogTest, AFailedUploadIsReportedAfterFiling) {
    // a.txt uses up the one failure and b.txt is still sent, so a failed upload does not stop
    // those after it.
    backend->failUploads = 1;
    auto dialog = open(ReportFlavor::support());
    // No title is entered: a support ticket is filed without one, whereas the feedback form keeps
    // its button disabled.
    dialog->addPickedPaths({file(QStringLiteral("a.txt"), 5), file(QStringLiteral("b.txt"), 5)});
    dialog->submit();
    ASSERT_TRUE(waitUntil([&] { return !dialog->isSubmitting(); }));
    EXPECT_EQ(backend->uploaded.size(), 1u);
    EXPECT_EQ(dialog->messageText(), QStringLiteral("1 attachment could not be uploaded."));
    // The ticket itself exists by now, so it is selected even though a file is missing.
    EXPECT_TRUE(dialog->selected());
}

TEST_F(SupportDialogTest, AnswersForATicketNoLongerSelectedAreDropped) {
    backend->listed = {itemOf(kFirst, "First"), itemOf(kSecond, "Second")};
    backend->commentsOf[kFirst] = {ReportComment{"Support", true, "for the first", {}}};
    backend->commentsOf[kSecond] = {ReportComment{"Support", true, "for the second", {}}};
    // Held before the dialog opens, so the first ticket's comments are still outstanding when the
    // second is chosen.
    backend->hold(kFirst);
    auto dialog = open(ReportFlavor::support());
    ASSERT_EQ(dialog->items().size(), 2u);
    dialog->selectReport(dialog->items()[0]);
    dialog->selectReport(dialog->items()[1]);
    ASSERT_TRUE(waitUntil([&] { return dialog->comments().size() == 1; }));
    backend->release(kFirst);
    // That nothing happens cannot be waited for, so the events are run through to give the late
    // answer its chance to arrive.
    tessarine_testing::drainEvents();
    ASSERT_EQ(dialog->comments().size(), 1u);
    // Each ticket has one comment, so the count alone would not reveal the wrong one; the text
    // does.
    EXPECT_EQ(dialog->comments()[0].body, "for the second");

    // A reply whose answer comes after another ticket was chosen stays out of that one.
    dialog->selectReport(dialog->items()[0]);
    ASSERT_TRUE(waitUntil([&] { return dialog->comments().size() == 1; }))
        << dialog->selected()->title << " held " << backend->held.size() << " comments " << dialog->comments().size();
    // Held only now that the comments have loaded, so the reply has to wait but the ticket itself
    // is complete.
    backend->hold(kFirst);
    dialog->replyField()->setPlainText(QStringLiteral("Thanks"));
    dialog->postComment();
    dialog->selectReport(dialog->items()[1]);
    ASSERT_TRUE(waitUntil([&] { return dialog->comments().size() == 1; }));
    backend->release(kFirst);
    // Recorded after the hold, so this shows the reply's call has gone on past its wait.
    ASSERT_TRUE(waitUntil([&] { return backend->posted.size() == 1; }));
    tessarine_testing::drainEvents();
    // A reply added to the wrong ticket would make this 2.
    EXPECT_EQ(dialog->comments().size(), 1u);
    EXPECT_EQ(dialog->comments()[0].body, "for the second");
}

TEST_F(SupportDialogTest, FeedbackNeedsATitleAndSendsTypeAndVersion) {
    auto dialog = open(ReportFlavor::feedbackReports());
    EXPECT_FALSE(dialog->submitButton()->isEnabled());
    EXPECT_EQ(dialog->submitButton()->text(), QStringLiteral("Submit Report"));
    // Blanks alone do not count as a title.
    dialog->titleField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(dialog->submitButton()->isEnabled());
    dialog->titleField()->setText(QStringLiteral("Dark mode"));
    EXPECT_TRUE(dialog->submitButton()->isEnabled());
    // Changing the type rewrites the button and the placeholder but leaves the typed title alone.
    dialog->setReportType("feature_request");
    EXPECT_EQ(dialog->submitButton()->text(), QStringLiteral("Submit Request"));
    EXPECT_EQ(dialog->titleField()->placeholderText(), QStringLiteral("Brief summary of your idea"));
    EXPECT_EQ(dialog->titleField()->text(), QStringLiteral("Dark mode"));
    dialog->submit();
    ASSERT_TRUE(waitUntil([&] { return !dialog->isSubmitting() && dialog->selected(); }));
    ASSERT_EQ(backend->submitted.size(), 1u);
    EXPECT_EQ(backend->submitted[0].type, "feature_request");
    EXPECT_EQ(backend->submitted[0].appVersion, "1.4.2");
    // A new report shows no comments without asking for them.
    EXPECT_TRUE(dialog->comments().empty());
    // Going back to an empty form also resets the type, which was feature_request until now.
    dialog->selectNew();
    EXPECT_EQ(dialog->reportType(), "bug");
    EXPECT_EQ(dialog->submitButton()->text(), QStringLiteral("Submit Report"));
}

TEST_F(SupportDialogTest, ANarrowFeedbackDialogShowsOnePaneAtATime) {
    backend->listed = {itemOf(kFirst, "First")};
    // Narrow enough for the single-pane layout, unlike the 920 pixels open() uses by default.
    auto dialog = open(ReportFlavor::feedbackReports(), QSize(576, 640));
    ASSERT_TRUE(dialog->isNarrow());
    EXPECT_TRUE(dialog->showsList());
    EXPECT_FALSE(dialog->showsRightPane());
    dialog->selectNew();
    EXPECT_FALSE(dialog->showsList());
    EXPECT_TRUE(dialog->showsRightPane());
    // Asks about visibility relative to the dialog, so the state of the window around it plays no
    // part.
    EXPECT_TRUE(dialog->backButton()->isVisibleTo(dialog.get()));
    dialog->goBack();
    EXPECT_TRUE(dialog->showsList());
    EXPECT_FALSE(dialog->selected());
    dialog->selectReport(dialog->items()[0]);
    EXPECT_TRUE(dialog->showsRightPane());
    // Leaving a selected ticket clears the selection, just as leaving the form ends with none.
    dialog->goBack();
    EXPECT_FALSE(dialog->selected());
}

}  // namespace
}  // namespace tessarine_studio
