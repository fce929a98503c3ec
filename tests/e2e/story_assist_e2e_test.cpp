// Story assist in the comic studio against a local server, as an author pastes a script: a comic
// of three spreads; "Story assist" with a two-page script pasted; the review with its page and
// art counts; a re-run on the same text, then on the text with a trailing space; page 2 accepted
// alone, then a new run accepted whole; the autosave stores the panels, balloons and artwork with
// their source links; one undo takes back the last accept. Eight unmarked narration lines show
// the overflow warning. Screenshots land in the build folder's screenshots/.

#include "signed_up_author.h"

#include "features/comics/comic_book_provider.h"
#include "features/comics/comic_book_studio.h"
#include "features/comics/comic_studio_state.h"
#include "features/picture_books/picture_book_actions.h"
#include "features/picture_books/picture_book_studio.h"
#include "features/picture_books/picture_book_studio_model.h"
#include "features/story_assist/story_assist_dialog.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_section.h"

#include "shell/main_screen/main_content_frame.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "protocol/client.h"
#include "protocol/definitions/comic_book_records.h"
#include "protocol/definitions/picture_book_records.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using tessarine_client::ComicBookDocument;
using tessarine_client::ComicBookSpread;
using tessarine_client::Json;
using tessarine_client::RecordList;
using tessarine_client::UuidValue;
using tessarine_testing::await;
using tessarine_testing::click;
using tessarine_testing::saveShot;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

// The expected results below follow from this text: two page marks give "2 pages", and three panel
// marks (two on page 1, one on page 2) give three art placeholders. The rain line comes back as an
// artwork note and Hero's question as a balloon traced to page 1, panel 1, so changing a line here
// means changing those checks too.
const QString kScript = QStringLiteral(
    "[PAGE 1]\n"
    "[PANEL 1]\n"
    "// rain over the harbour\n"
    "Hero: Who goes there?\n"
    "The storm breaks over the pier.\n"
    "[PANEL 2]\n"
    "Stranger: Only a friend.\n"
    "[PAGE 2]\n"
    "[PANEL 1]\n"
    "# lightning\n"
    "Hero: Then step into the light.\n");

// Whether a thread of this process has the name (as the kernel keeps it, cut to 15 bytes).
bool threadNamed(const QByteArray& name) {
    // Linux lists one folder per thread here, each with a comm file holding the name and a line
    // break, hence the trim. The comparison is exact, so a longer name has to be passed already
    // cut. A thread that ends between the listing and the open is skipped because its file no
    // longer opens.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name) return true;
    }
    return false;
}

// Puts the author in the workspace before each case. The finders below search the widget tree
// again on every call, so they follow whichever book tab or review is visible at that moment, and
// answer null when there is none.
class StoryAssistE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    StoryAssistE2E()
        : SignedUpAuthorWithProject({.email = "assist@example.com", .projectName = "Harbour", .size = QSize(1500, 950)}) {}

    void SetUp() override {
        // A fatal failure inside the base set-up returns from that function alone. The macro stops
        // this one as well, before it reaches for a main screen that may not be there.
        ASSERT_NO_FATAL_FAILURE(SignedUpAuthorWithProject::SetUp());
        RailItem* entry = main()->rail()->entryFor(TessarineSection::workspace);
        ASSERT_TRUE(entry);
        click(entry);
        // The cast in workspace() gives null as long as no workspace screen stands at that
        // position, so this waits for the screen rather than for the click.
        ASSERT_TRUE(waitForServer([&] { return workspace() != nullptr; }));
        // The signed-in studio's client talks through its own network thread: the one the
        // tear-down must see go.
        ASSERT_TRUE(threadNamed(QByteArrayLiteral("QNetworkAccessM")));
    }

    // The closed studio takes its network thread along: one still running when the program's
    // statics went crashed it at exit, after every case had passed.
    void TearDown() override {
        // The base goes first because the check below is about the time after the studio has
        // closed. The wait then gives the thread time to finish, as it need not be gone the moment
        // the tear-down returns.
        SignedUpAuthorWithProject::TearDown();
        EXPECT_TRUE(waitUntil([] { return !threadNamed(QByteArrayLiteral("QNetworkAccessM")); }))
            << "a network thread outlives the closed studio";
    }

    WorkspaceSection* workspace() {
        return dynamic_cast<WorkspaceSection*>(
            main()->contentFrame()->screenAt(contentPosition(TessarineSection::workspace)));
    }
    // Null until a visible comic tab has its view. Hidden tabs are passed over, so with several
    // books open this is the one the author sees.
    ComicStudioView* view() {
        for (auto* s : studio->findChildren<ComicBookStudio*>())
            if (s->isVisible() && s->view()) return s->view();
        return nullptr;
    }
    // Has no null check of its own: call it once view() has answered, as openBookOfThreeSpreads
    // waits for.
    ComicStudioState& state() { return view()->state(); }
    // A closed dialog can stay in the widget tree for a while before it is deleted. Testing
    // visibility makes null mean "closed for the author", which the cases wait for after an accept
    // or a close.
    StoryAssistDialog* review() {
        for (auto* d : studio->findChildren<StoryAssistDialog*>())
            if (d->isVisible()) return d;
        return nullptr;
    }
    // Sends a request on each call, so a wait built on it polls the server and not the studio's
    // own state.
    RecordList<ComicBookSpread> serverSpreads(const UuidValue& id) { return await(client().comicBook.getSpreads(id)); }

    // A book of three one-page spreads, opened in its tab.
    UuidValue openBookOfThreeSpreads() {
        ComicBookDocument book;
        book.projectId = project.id;
        book.title = "Harbour Nights";
        book.trimWidthPt = 477;
        book.trimHeightPt = 738;
        book.createdAt = tessarine_client::DateTime::now().toUtc();
        book = await(ComicBookActions::createDocument(container(), book));
        auto latest = await(ComicBookActions::fetchLatest(container(), book.id));
        RecordList<ComicBookSpread> spreads;
        for (int i = 0; i < 3; ++i) {
            ComicBookSpread spread;
            spread.documentId = book.id;
            // Orders 0, 1 and 2 are taken here, which is why the first accepted page is expected
            // at order 3.
            spread.sortOrder = i;
            spread.createdAt = book.createdAt;
            tessarine_client::ComicBookPage page;
            page.spreadId = spread.id;
            page.createdAt = book.createdAt;
            // The page list is optional and has to be created before a page can be added to it.
            spread.pages.emplace();
            spread.pages->push_back(page);
            spreads.push_back(spread);
        }
        // The layout is stored before the tab opens, so the studio loads three spreads from the
        // server instead of starting from an empty book.
        await(ComicBookActions::saveLayout(container(), latest.document, spreads));
        workspace()->controller().openTab(WorkspaceTab(QStringLiteral("comicBook"),
                                                       tessarine_testing::idTextOf(book.id), QStringLiteral("Harbour")));
        // GoogleTest's ASSERT macros need a void function, and this one returns an id. A failure
        // is therefore recorded and the function carries on.
        EXPECT_TRUE(waitForServer([&] { return view() != nullptr && state().spreads().spreadCount() == 3; }));
        return book.id;
    }

    // "Story assist", the script pasted with Ctrl+V, "Generate layout": the review opens.
    void runStoryAssist(const QString& script, const char* shot = nullptr) {
        click(view()->tool(QStringLiteral("comic-story-assist")));
        pasteIntoSourceDialog(script, shot);
        ASSERT_TRUE(waitUntil([&] { return review() != nullptr; }));
    }

    // Shared by the first run, the re-runs and the picture book, whose dialog differs in its
    // title. It returns right after the click, because the outcome varies: a review opens, a
    // message appears or the revision changes. The caller waits for the one it expects.
    void pasteIntoSourceDialog(const QString& script, const char* shot = nullptr,
                               const QString& title = QStringLiteral("Paste a comic script")) {
        TessarineDialog* source = nullptr;
        // The condition stores the dialog as it tests it, so source is set once the wait succeeds.
        ASSERT_TRUE(waitUntil([&] { return (source = tessarine_testing::openDialogTitled(studio.get(), title)); }));
        auto* field = source->findChild<QPlainTextEdit*>(QStringLiteral("story-assist-source"));
        ASSERT_TRUE(field);
        QApplication::clipboard()->setText(script);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        // Shows that the shortcut really pasted. On a re-run it also demands that no earlier text
        // is left in the field next to the new script.
        ASSERT_EQ(field->toPlainText(), script);
        if (shot) saveShot(*studio, QString::fromLatin1(shot));
        click(tessarine_testing::buttonLabelled(source, QStringLiteral("Generate layout")));
    }

    // A missing label reads as an empty string, so the case fails on the text comparison instead
    // of on a null pointer.
    QString labelText(QWidget* in, const char* name) {
        auto* label = in->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }
    // Check boxes, push buttons and tool buttons all derive from QAbstractButton, so one lookup by
    // object name serves them all.
    QAbstractButton* button(QWidget* in, const QString& name) { return in->findChild<QAbstractButton*>(name); }
};

// The spread count tells the story: 3 at the start, 4 after page 2 is accepted alone, 6 after the
// whole script is accepted, and 4 again after one undo.
TEST_F(StoryAssistE2E, AnAuthorPastesAScriptReviewsItAndAcceptsPages) {
    const UuidValue id = openBookOfThreeSpreads();
    runStoryAssist(kScript, "story_assist_source_dialog");
    // One pointer serves until the accept, since a re-run updates this same dialog: its revision
    // goes from 1 to 2 without a new review opening.
    StoryAssistDialog* dialog = review();
    EXPECT_EQ(labelText(dialog, "story-assist-page-count"), u"2 pages");
    EXPECT_EQ(labelText(dialog, "story-assist-art-count"), u"3 art placeholders");

    // The same text again: nothing to do.
    click(button(dialog, QStringLiteral("story-assist-rerun")));
    pasteIntoSourceDialog(kScript);
    ASSERT_TRUE(waitUntil([&] { return currentShellMessage(dialog).startsWith(u"Source unchanged"); }));
    // The revision is checked as well as the message: identical text must not count as a new
    // proposal.
    EXPECT_EQ(dialog->proposal().revision, 1);

    // One trailing space: a new revision, nothing selected.
    click(button(dialog, QStringLiteral("story-page-check-2")));
    // Something has to be selected before the re-run, or the empty selection checked after it
    // would prove nothing.
    ASSERT_EQ(dialog->selection().size(), 1u);
    click(button(dialog, QStringLiteral("story-assist-rerun")));
    // The space follows the final line break and changes no page or panel, so this shows that the
    // source is compared as exact text. The page count in the message stays at 2.
    pasteIntoSourceDialog(kScript + u' ');
    ASSERT_TRUE(waitUntil([&] { return dialog->proposal().revision == 2; }));
    EXPECT_EQ(currentShellMessage(dialog), u"Regenerated from the updated source (2 pages). Review and accept.");
    EXPECT_TRUE(dialog->selection().empty());

    // The source of a balloon: page and panel.
    click(button(dialog, QStringLiteral("source-trace-balloon-1-0-0")));
    TessarineDialog* trace = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (trace = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Source reference"))); }));
    EXPECT_EQ(trace->findChild<QLabel*>(QStringLiteral("story-source-text"))->text(),
              QString::fromUtf16(u"\u2026\npage 1 \u00B7 panel 1\n\u2026"));
    saveShot(*studio, QStringLiteral("story_assist_source_trace"));
    click(tessarine_testing::buttonLabelled(trace, QStringLiteral("Close")));
    // Waits for the reference to go, so that the next clicks on the review are not made while it
    // is still open.
    ASSERT_TRUE(waitUntil([&] { return !tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Source reference")); }));

    // Page 2 alone.
    click(button(dialog, QStringLiteral("story-page-check-2")));
    // The re-run cleared the earlier tick, so this one tick makes the count in the button's text 1
    // again.
    auto* acceptSelected = button(dialog, QStringLiteral("accept-selected"));
    EXPECT_EQ(acceptSelected->text(), u"Accept selected (1)");
    click(acceptSelected);
    ASSERT_TRUE(waitUntil([&] { return review() == nullptr; }));
    // Three spreads plus one accepted page. Positions count from zero, so the new spread stands at
    // index 3 and continues the sort order with 3.
    ASSERT_EQ(state().spreads().spreadCount(), 4u);
    EXPECT_EQ(state().spreads().spread(3).sortOrder, 3);
    // The selection moves to the inserted spread and its page, so the author lands on what was
    // just added.
    EXPECT_EQ(state().selectedSpreadId(), state().spreads().spread(3).id);
    EXPECT_EQ(state().selectedPageId(), state().spreads().page(3, 0).id);
    EXPECT_EQ(currentShellMessage(view()), u"Inserted 1 page.");
    saveShot(*studio, QStringLiteral("story_assist_inserted_page"));

    // A new run, cut to its first page and back before it is accepted whole: one page reads as
    // one page.
    runStoryAssist(kScript);
    // Keeps everything before the second page mark: page 1 with both its panels.
    const QString firstPage = kScript.left(kScript.indexOf(QStringLiteral("[PAGE 2]")));
    click(button(review(), QStringLiteral("story-assist-rerun")));
    pasteIntoSourceDialog(firstPage);
    // Waits on the number of pages, which differs between the two texts, so each wait can end only
    // when its own re-run has arrived.
    ASSERT_TRUE(waitUntil([&] { return review()->proposal().pages.size() == 1; }));
    EXPECT_EQ(labelText(review(), "story-assist-page-count"), u"1 page");
    EXPECT_EQ(currentShellMessage(review()), u"Regenerated from the updated source (1 page). Review and accept.");
    saveShot(*studio, QStringLiteral("story_assist_one_page"));
    click(button(review(), QStringLiteral("story-assist-rerun")));
    pasteIntoSourceDialog(kScript);
    ASSERT_TRUE(waitUntil([&] { return review()->proposal().pages.size() == 2; }));
    EXPECT_EQ(labelText(review(), "story-assist-page-count"), u"2 pages");
    click(button(review(), QStringLiteral("accept-all")));
    ASSERT_TRUE(waitUntil([&] { return review() == nullptr; }));
    // The four spreads from before plus both pages of the script, which take indexes and sort
    // orders 4 and 5.
    ASSERT_EQ(state().spreads().spreadCount(), 6u);
    EXPECT_EQ(state().spreads().spread(4).sortOrder, 4);
    EXPECT_EQ(state().spreads().spread(5).sortOrder, 5);
    EXPECT_EQ(currentShellMessage(view()), u"Inserted 2 pages.");

    // The autosave stores them.
    ASSERT_TRUE(waitForServer([&] { return serverSpreads(id).size() == 6; }));
    // Kept in a local list because fifth points into it. The spread is then found by its sort
    // order, so the order in which the server lists them does not matter.
    RecordList<ComicBookSpread> stored = serverSpreads(id);
    // Sort order 4 is page 1 of the script from the second accept, hence the two panels. Order 3
    // holds page 2 from the first accept.
    const ComicBookSpread* fifth = nullptr;
    for (const auto& s : stored)
        if (s.sortOrder == 4) fifth = &s;
    ASSERT_TRUE(fifth && fifth->pages && fifth->pages->size() == 1);
    const auto& page = fifth->pages->front();
    ASSERT_TRUE(page.panels && page.panels->size() == 2);
    // Compared as plain text, so the order of the keys and the spacing count too. The source link
    // below is compared as parsed JSON.
    EXPECT_EQ(page.panels->front().styleJson, R"({"borderColor":"#000000","borderWidth":2,"cornerRadius":0,"gutter":8,)"
                                              R"("clipContent":true,"backgroundColor":"#FFFFFF"})");
    bool balloonWithSource = false;
    bool artworkWithNote = false;
    for (const auto& element : *page.elements) {
        // The defaults passed to value() let an element without a speaker or a note read as an
        // empty string and be passed over.
        const Json payload = Json::parse(element.payloadJson);
        if (element.type == "balloon" && payload.value("speaker", "") == "Hero")
            balloonWithSource = payload["sourceRef"] == Json::parse(R"({"beatKind":"dialogue","body":"Who goes there?","page":1,"panel":1})");
        if (element.type == "artwork" && payload.value("note", "") == "rain over the harbour") artworkWithNote = true;
    }
    EXPECT_TRUE(balloonWithSource);
    EXPECT_TRUE(artworkWithNote);

    // One undo takes back both spreads of the last accept.
    click(view()->tool(QStringLiteral("comic-undo")));
    // Six less the two spreads of the last accept. The page accepted earlier stays, being an undo
    // step of its own.
    EXPECT_EQ(state().spreads().spreadCount(), 4u);
}

TEST_F(StoryAssistE2E, EightUnmarkedLinesShowTheOverflowWarning) {
    openBookOfThreeSpreads();
    QString lines;
    // Without page or panel marks each line becomes a panel of its own on page 1. Eight panels
    // against a limit of six leave two to merge.
    for (int i = 1; i <= 8; ++i) lines += QStringLiteral("The tide turns, beat %1.\n").arg(i);
    runStoryAssist(lines);
    auto* warnings = review()->findChild<QLabel*>(QStringLiteral("story-assist-warnings"));
    ASSERT_TRUE(warnings);
    EXPECT_TRUE(warnings->isVisible());
    // Both surplus panels are reported in a single warning, with the details in its tooltip.
    EXPECT_EQ(warnings->text(), u"1 warning");
    EXPECT_EQ(warnings->toolTip(), u"Page 1 has 8 panels; only 6 fit on a comic page. Extra panels were merged into "
                                   u"the last panel.");
    saveShot(*studio, QStringLiteral("story_assist_review_warning"));
    click(button(review(), QStringLiteral("story-assist-close")));
    ASSERT_TRUE(waitUntil([&] { return review() == nullptr; }));
    // Closing the review without accepting leaves the book at its three spreads, overflow or not.
    EXPECT_EQ(state().spreads().spreadCount(), 3u);
}

// The picture book's "Story assist": a pasted manuscript, accepted whole, arrives as new spreads
// after the book's own, saved, and one undo takes them back.
TEST_F(StoryAssistE2E, APictureBookTakesAPastedManuscriptAsNewSpreads) {
    tessarine_client::PictureBookDocument book;
    book.projectId = project.id;
    book.title = "Lantern Fox";
    book.trimWidthPt = 576;
    book.trimHeightPt = 576;
    book.createdAt = tessarine_client::DateTime::now().toUtc();
    book = await(PictureBookActions::createDocument(container(), book));
    auto latest = await(PictureBookActions::fetchLatest(container(), book.id));
    tessarine_client::PictureBookSpread spread;
    spread.documentId = book.id;
    spread.createdAt = book.createdAt;
    tessarine_client::PictureBookPage page;
    page.spreadId = spread.id;
    page.createdAt = book.createdAt;
    spread.pages.emplace();
    spread.pages->push_back(page);
    await(PictureBookActions::saveLayout(container(), latest.document, PictureBookSpreads{spread}));
    workspace()->controller().openTab(WorkspaceTab(QStringLiteral("pictureBook"), tessarine_testing::idTextOf(book.id),
                                                   QStringLiteral("Lantern Fox")));
    // Set inside the wait, once a visible picture book has a model with a selected page.
    // Everything below relies on that model being loaded.
    PictureBookStudio* s = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        for (auto* found : studio->findChildren<PictureBookStudio*>())
            if (found->isVisible() && found->model() && found->model()->selectedPage()) s = found;
        return s != nullptr;
    }));

    // The title bar's actions wait for the first render of the loaded book.
    ASSERT_TRUE(waitUntil([&] { return s->action(QStringLiteral("Story assist"))->isEnabled(); }));
    click(s->action(QStringLiteral("Story assist")));
    ASSERT_NO_FATAL_FAILURE(pasteIntoSourceDialog(
        QStringLiteral("Once there was a fox.\n// fox with a lantern\nFox: Hello, moon.\n\nThe moon said nothing.\n"),
        "story_assist_picture_book_source", QStringLiteral("Paste a manuscript")));
    ASSERT_TRUE(waitUntil([&] { return review() != nullptr; }));
    click(button(review(), QStringLiteral("accept-all")));
    ASSERT_TRUE(waitUntil([&] { return review() == nullptr; }));
    // The book began with one spread, so the rest came from the manuscript. The text has no page
    // marks, so the case takes the number from the model and asks for at least one.
    const std::size_t added = s->model()->spreads().size() - 1;
    ASSERT_GE(added, 1u);
    EXPECT_EQ(s->model()->selectedSpreadId(), s->model()->spreads().back().id);
    // The book's own spread comes first at order 0. With two added the orders run 0, 1, 2, so the
    // last order equals the number added.
    EXPECT_EQ(s->model()->spreads().back().sortOrder, static_cast<std::int64_t>(added));
    EXPECT_EQ(currentShellMessage(s), added == 1 ? QStringLiteral("Inserted 1 page.")
                                                 : QStringLiteral("Inserted %1 pages.").arg(added));
    saveShot(*studio, QStringLiteral("story_assist_picture_book_inserted"));

    // One undo takes them back, redo brings them again, and the autosave stores them.
    click(s->action(QStringLiteral("Undo")));
    EXPECT_EQ(s->model()->spreads().size(), 1u);
    click(s->action(QStringLiteral("Redo")));
    EXPECT_EQ(s->model()->spreads().size(), added + 1);
    // The stored count includes the book's own spread.
    ASSERT_TRUE(waitForServer([&] { return await(client().pictureBook.getSpreads(book.id)).size() == added + 1; }));
}

}  // namespace
