// The structure dialogs against a canned server: refusals, what each sends, unchanged renames,
// failures kept open with their input, a dialog closed while its write runs, and the mended
// pre-fills (a part's subtitle, a book's own genre and status, a page's plain-text content).
#include "core/providers/tests/studio_test_support.h"

#include "core/providers/connectivity_provider.h"
#include "core/providers/current_author.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "core/registry/studio_commands.h"
#include "features/structure/dialogs/create_dialogs.h"
#include "features/structure/dialogs/custom_page_dialog.h"
#include "features/structure/dialogs/edit_book_dialog.h"
#include "features/structure/dialogs/project_dialogs.h"
#include "features/structure/dialogs/rename_dialogs.h"
#include "features/structure/dialogs/structure_form.h"
#include "ui/components/book_cover_image.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"
#include "ui/utils/image_url.h"

#include "controller/rich_controller.h"
#include "document/document.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

using namespace tessarine_studio;
using namespace tessarine_studio::structure;
using namespace tessarine_studio::testing;
using tessarine_client::UuidValue;

namespace {

// Each kind of record has its own id, so a dialog that sends the wrong one fails the comparison.
const UuidValue kProject = UuidValue::parse("cc000000-0000-4000-8000-000000000001");
const UuidValue kBook = UuidValue::parse("b0000000-0000-4000-8000-000000000001");
const UuidValue kDraft = UuidValue::parse("d0000000-0000-4000-8000-000000000001");
const UuidValue kPart = UuidValue::parse("a1000000-0000-4000-8000-000000000001");
const UuidValue kChapter = UuidValue::parse("c0000000-0000-4000-8000-000000000001");
const UuidValue kScene = UuidValue::parse("5c000000-0000-4000-8000-000000000001");

tessarine_client::Project project() {
    tessarine_client::Project p;
    p.id = kProject;
    p.name = "Dune";
    return p;
}

// Takes the latest call, which matters in tests that send to one route several times. It gives a
// null value when the route was not called.
Json lastBody(CannedServer& server, const std::string& route) {
    const auto calls = server.calls(route);
    return calls.empty() ? Json() : tessarine_client::parseJson(calls.back().body);
}

// Drives each dialog as an author would: a test sets the canned answers, calls startOnline,
// creates a dialog on the container, puts it in a window with host, types, clicks, waits for the
// write, and then checks the request body and the dialog's result.
class DialogsTest : public StudioFixture {
protected:
    // The drafts are read from the fixture's member each time the provider builds, so a test can
    // change them later and invalidate the provider. The tree is copied in and stays fixed.
    void startOnline(std::optional<tessarine_client::Project> tree = std::nullopt) {
        start(
            true, true,
            {connectivityProvider.overrideWith([](Ref, StreamSink<bool> s) { s.add(true); }),
             initialLoadProvider.overrideWith(
                 [tree](Ref) -> QCoro::Task<std::optional<tessarine_client::Project>> { co_return tree; }),
             bookDraftsProvider.overrideWith(
                 [this](Ref, OptionalId) -> QCoro::Task<std::vector<tessarine_client::Draft>> { co_return drafts; })});
        container().read(connectivityProvider);
        // A dialog may look up the tree as it is created, so loading is finished before any dialog
        // exists.
        if (tree) finish(container().read(initialLoadProvider.future()));
        tessarine_testing::drainEvents();
    }
    // Shows the dialog in a window of its own, as the dialog host would.
    void host(TessarineDialog* dialog) {
        // Replacing the window destroys the previous one together with the dialog inside it.
        // Pointers into an earlier hosted dialog must not be used after the next call.
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        dialog->setParent(window.get());
        dialog->layoutFor(window->size());
        window->show();
    }
    // Replaces the whole text, so a pre-filled value is gone and not added to.
    void type(FormField* field, const QString& text) { field->edit()->setText(text); }
    // Stops on success, when the dialog closes, and on failure, when the button is idle again. The
    // caller must check which one happened; a timeout here leaves only this helper and not the
    // test.
    void waitClosedOrIdle(TessarineDialog* dialog, DialogActionButton* primary) {
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return dialog->isClosed() || !primary->isLoading(); }));
    }

    void TearDown() override {
        // No write may outlive the scope it writes through.
        EXPECT_TRUE(tessarine_testing::waitUntil([] { return runningDialogWrites() == 0; }));
        // The dialogs were created on the container, so they go before the base class takes it
        // down.
        window.reset();
        StudioFixture::TearDown();
    }

    std::vector<tessarine_client::Draft> drafts;
    std::unique_ptr<QWidget> window;
};

using Make = std::function<NameDialog(ProviderContainer&)>;

// One row for a dialog with a single name field: how to create it, the route it writes to and the
// words it refuses a blank name with.
struct CreateCase {
    const char* name;
    Make make;
    const char* route;
    QString refusal;
};

// The lambdas run only when a test calls them, so each dialog is created on the container that
// test has started.
std::vector<CreateCase> nameDialogs() {
    return {
        {"new book", [](auto& s) { return NewBookDialog::create(s, project()); }, "projects.createBook",
         QStringLiteral("Please enter a name")},
        {"new draft", [](auto& s) { return NewDraftDialog::create(s, kBook); }, "projects.createDraft",
         QStringLiteral("Please enter a name")},
        {"new part", [](auto& s) { return NewPartDialog::create(s, kDraft); }, "bookPart.createPart",
         QStringLiteral("Please enter a name")},
        {"new chapter", [](auto& s) { return NewChapterDialog::create(s, kDraft); }, "projects.createChapter",
         QStringLiteral("Please enter a name")},
        {"new scene", [](auto& s) { return NewSceneDialog::create(s, kChapter); }, "projects.createScene",
         QStringLiteral("Please enter a name")},
        {"rename book", [](auto& s) { return RenameBookDialog::create(s, kBook, QStringLiteral("Dune")); },
         "projects.renameBook", QStringLiteral("Please enter a title")},
        {"rename scene", [](auto& s) { return RenameSceneDialog::create(s, kScene, QStringLiteral("S")); },
         "projects.renameScene", QStringLiteral("Please enter a name")},
        {"edit project", [](auto& s) { return EditProjectDialog::create(s, project()); }, "projects.updateProject",
         QStringLiteral("Please enter a name")},
    };
}

// A form field's label stands above it once; it does not float inside the field as well.
TEST_F(DialogsTest, AFormFieldShowsItsLabelOnce) {
    QWidget window;
    auto* field = new FormField(TessarineDialog::inputDecoration(QStringLiteral("Book title"), QStringLiteral("e.g., The Awakening")),
                                {}, &window);
    window.show();
    // The field is filled first, since that is the state in which a label floating inside it would
    // show as a second copy.
    field->edit()->setText(QStringLiteral("Harbour"));
    int shown = 0;
    // Hidden labels are left out, so the count is 1 only if exactly one label with this text can
    // be seen; a missing label fails as well as a doubled one.
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisible() && label->text() == QStringLiteral("Book title")) ++shown;
    EXPECT_EQ(shown, 1);
}

TEST_F(DialogsTest, ABlankNameIsRefusedOnSubmitAndNothingIsSent) {
    startOnline();
    for (const CreateCase& c : nameDialogs()) {
        SCOPED_TRACE(c.name);
        NameDialog d = c.make(container());
        host(d.dialog);
        EXPECT_TRUE(d.field->error().isEmpty());  // never while typing
        // Spaces and a tab: the text is not empty, so the refusal has to come from what is left
        // after trimming.
        type(d.field, QStringLiteral("   \t "));
        EXPECT_TRUE(d.field->error().isEmpty());
        d.primary->click();
        // A request would need the event loop to reach the server, so the events are run before
        // the test claims that none was sent.
        tessarine_testing::drainEvents();
        EXPECT_EQ(d.field->error(), c.refusal);
        EXPECT_FALSE(d.dialog->isClosed());
        // No two rows share a route, so a call found here can only come from this row's dialog.
        EXPECT_TRUE(server.calls(c.route).empty());
    }
}

TEST_F(DialogsTest, CreatesSendTheTrimmedNameAndCloseWithTrue) {
    // The canned answers are full records made with toJson, since a create is answered with the
    // new record and has to be readable as one for the dialog to close.
    tessarine_client::Scene scene;
    scene.id = kScene;
    scene.title = "Opening";
    server.onJson("projects.createScene", scene.toJson());
    tessarine_client::Chapter chapter;
    chapter.id = kChapter;
    server.onJson("projects.createChapter", chapter.toJson());
    tessarine_client::BookPart part;
    part.id = kPart;
    server.onJson("bookPart.createPart", part.toJson());
    startOnline();
    // Each row brings its own check because the requests differ in shape: a scene sends req.name,
    // a chapter req.title and a part a plain title.
    struct Case {
        const char* name;
        Make make;
        const char* route;
        std::function<void(const Json&)> check;
    };
    const std::vector<Case> cases = {
        {"scene", [](auto& s) { return NewSceneDialog::create(s, kChapter); }, "projects.createScene",
         [](const Json& b) {
             EXPECT_EQ(b["req"]["name"], "The Turning Point ✨ עברית");
             EXPECT_EQ(b["req"]["chapterId"], kChapter.toString());
         }},
        {"chapter", [](auto& s) { return NewChapterDialog::create(s, kDraft); }, "projects.createChapter",
         [](const Json& b) {
             EXPECT_EQ(b["req"]["title"], "The Turning Point ✨ עברית");
             // Reading with a null default accepts both a key left out and a key sent as null.
             EXPECT_TRUE(b["req"].value("partId", Json()).is_null());  // in no part
         }},
        {"part", [](auto& s) { return NewPartDialog::create(s, kDraft); }, "bookPart.createPart",
         [](const Json& b) { EXPECT_EQ(b["title"], "The Turning Point ✨ עברית"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NameDialog d = c.make(container());
        host(d.dialog);
        // Two spaces before and three after must go, while the inner spaces, the emoji and the
        // Hebrew letters must reach the server unchanged.
        type(d.field, QStringLiteral("  The Turning Point ✨ עברית   "));
        d.primary->click();
        waitClosedOrIdle(d.dialog, d.primary);
        // The wait also ends on a failed write, so closing is checked before the result is read.
        ASSERT_TRUE(d.dialog->isClosed());
        EXPECT_EQ(d.dialog->result(), std::optional<int>(kWritten));
        c.check(lastBody(server, c.route));
    }
}

// This title is only one of the form's fields, so Enter must not send the form half filled; the
// rename dialogs, with Enter as submit, behave differently.
TEST_F(DialogsTest, NewBookSendsAnEmptySubtitleAndNoGenreAndEnterInTheTitleDoesNotSubmit) {
    tessarine_client::Book book;
    book.id = kBook;
    book.title = "Arrakis";
    server.onJson("projects.createBook", book.toJson());
    startOnline();
    NameDialog d = NewBookDialog::create(container(), project());
    host(d.dialog);
    type(d.field, QStringLiteral(" Arrakis "));
    Q_EMIT d.field->edit()->returnPressed();
    // Gives a wrongly started request time to arrive; without it the next check would pass even if
    // Enter had submitted.
    tessarine_testing::drainEvents();
    EXPECT_TRUE(server.calls("projects.createBook").empty());
    d.primary->click();
    waitClosedOrIdle(d.dialog, d.primary);
    ASSERT_TRUE(d.dialog->isClosed());
    const Json req = lastBody(server, "projects.createBook")["req"];
    EXPECT_EQ(req["title"], "Arrakis");
    // The two optional fields are sent differently when left alone: the subtitle as an empty
    // string, the genre as null or not at all.
    EXPECT_EQ(req["subtitle"], "");
    EXPECT_TRUE(req.value("genre", Json()).is_null());
    EXPECT_EQ(req["project"]["id"], kProject.toString());
}

TEST_F(DialogsTest, AFailureShowsTheSnackBarAndKeepsTheInput) {
    // Any refusal would do; the dialog has to treat it as a failed write and stay open so the
    // author can try again.
    server.on("projects.createScene", R"({"message":"refused"})", 403);
    startOnline();
    NameDialog d = NewSceneDialog::create(container(), kChapter);
    host(d.dialog);
    type(d.field, QStringLiteral("Opening"));
    d.primary->click();
    waitClosedOrIdle(d.dialog, d.primary);
    EXPECT_FALSE(d.dialog->isClosed());
    // Only the start is compared, because the text after the colon comes from the error itself.
    EXPECT_TRUE(currentShellMessage(d.dialog).startsWith(QStringLiteral("Error creating scene: ")))
        << currentShellMessage(d.dialog).toStdString();
    EXPECT_EQ(d.field->edit()->text(), QStringLiteral("Opening"));
    // The field is locked while a write runs, so it must be unlocked again after the failure or
    // the author could not correct the input.
    EXPECT_TRUE(d.field->edit()->isEnabled());
}

TEST_F(DialogsTest, WhileTheWriteRunsTheDialogIsBusyAndClosingItShowsNothingAfterwards) {
    startOnline();
    struct Case {
        const char* name;
        Make make;
        // The dialogs differ here: the scene dialog leaves Cancel usable during the write, the
        // part dialog disables it.
        bool cancelWhileBusy;
    };
    for (const Case& c : {Case{"scene", [](auto& s) { return NewSceneDialog::create(s, kChapter); }, true},
                          Case{"part", [](auto& s) { return NewPartDialog::create(s, kDraft); }, false}}) {
        SCOPED_TRACE(c.name);
        NameDialog d = c.make(container());
        host(d.dialog);
        // Becomes null if the dialog is deleted, which lets the wait below test it without
        // touching freed memory.
        QPointer<TessarineDialog> dialog(d.dialog);
        bool busySeen = false;
        // The server sees the call while the dialog waits; the author closes it then.
        server.peer.setHandler([&](const tessarine_client::testing::PeerRequest&) -> std::optional<PeerResponse> {
            // Taken inside the handler because this is the one moment when the write is known to
            // be under way: field locked, button loading, Cancel as the row expects.
            busySeen =
                !d.field->edit()->isEnabled() && d.primary->isLoading() && d.cancel->isEnabled() == c.cancelWhileBusy;
            dialog->closeWith(std::nullopt);
            // The dialog is already closed when this failure arrives, so showing it would put a
            // message about a dialog that is gone in front of the author.
            return PeerResponse{500, R"({"message":"late"})"};
        });
        type(d.field, QStringLiteral("Opening"));
        d.primary->click();
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return dialog && dialog->isClosed(); }));
        // The write still ends, after the dialog closed.
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return runningDialogWrites() == 0; }));
        tessarine_testing::drainEvents();
        EXPECT_TRUE(busySeen);
        // The late failure must not replace the result the dialog was closed with.
        EXPECT_EQ(dialog->result(), std::nullopt);
        // Looks in the whole window, since a message could have been put there after the dialog
        // closed.
        EXPECT_TRUE(currentShellMessage(window.get()).isEmpty());
    }
}

TEST_F(DialogsTest, RenamingToTheSameNameWritesNothingButACaseChangeWrites) {
    server.on("projects.renameChapter", "null");
    startOnline();
    struct Case {
        QString typed;
        std::optional<int> result;
        std::size_t calls;
    };
    // The server keeps the calls of earlier rows, so a running total is compared: 0, 0 and then 1.
    std::size_t expectedCalls = 0;
    // The typed name is trimmed and then compared with case counted. "  The Beginning  " becomes
    // the current name and writes nothing, while "The beginning" differs by one letter and is
    // sent.
    for (const Case& c : {Case{QStringLiteral("The Beginning"), kNothingWritten, 0},
                          Case{QStringLiteral("  The Beginning  "), kNothingWritten, 0},
                          Case{QStringLiteral("The beginning"), kWritten, 1}}) {
        SCOPED_TRACE(c.typed.toStdString());
        NameDialog d = RenameChapterDialog::create(container(), kChapter, QStringLiteral("The Beginning"));
        host(d.dialog);
        EXPECT_EQ(d.field->edit()->text(), QStringLiteral("The Beginning"));
        type(d.field, c.typed);
        Q_EMIT d.field->edit()->returnPressed();  // Enter submits
        waitClosedOrIdle(d.dialog, d.primary);
        EXPECT_EQ(d.dialog->result(), c.result);
        expectedCalls += c.calls;
        EXPECT_EQ(server.calls("projects.renameChapter").size(), expectedCalls);
    }
    // A current name with spaces around it never counts as unchanged.
    NameDialog d = RenameChapterDialog::create(container(), kChapter, QStringLiteral(" Spaced "));
    host(d.dialog);
    // Nothing is typed: the field holds " Spaced ", is trimmed to "Spaced", and that differs from
    // the current name as it was passed in, so one write goes out and cleans the name.
    d.primary->click();
    waitClosedOrIdle(d.dialog, d.primary);
    EXPECT_EQ(d.dialog->result(), std::optional<int>(kWritten));
    EXPECT_EQ(lastBody(server, "projects.renameChapter")["newTitle"], "Spaced");
}

// A rename sends title and subtitle together, so a dialog that opened with an empty subtitle would
// wipe the stored one when only the title was changed.
TEST_F(DialogsTest, RenamePartStartsWithTheCurrentSubtitleAndKeepsIt) {
    tessarine_client::BookPart part;
    part.id = kPart;
    server.onJson("bookPart.renamePart", part.toJson());
    startOnline();
    RenamePartDialog d =
        RenamePartDialog::create(container(), kPart, QStringLiteral("Part One"), QStringLiteral("The Gathering"));
    host(d.dialog);
    // Checked before typing, to show that the value comes from the pre-fill.
    EXPECT_EQ(d.subtitle->edit()->text(), QStringLiteral("The Gathering"));
    type(d.title, QStringLiteral(" Part 1 "));
    d.save->click();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return d.dialog->isClosed(); }));
    const Json body = lastBody(server, "bookPart.renamePart");
    EXPECT_EQ(body["title"], "Part 1");
    EXPECT_EQ(body["subtitle"], "The Gathering");

    RenamePartDialog blank = RenamePartDialog::create(container(), kPart, QStringLiteral("Part One"), {});
    // The first dialog is destroyed with its window here, so its checks are all done above.
    host(blank.dialog);
    type(blank.title, QStringLiteral("  "));
    blank.save->click();
    // No events are run between the click and this check, so the refusal must be set during the
    // click itself.
    EXPECT_EQ(blank.title->error(), QStringLiteral("Enter a title"));
    blank.cancel->click();
    // Cancel closes with a result of its own, so the caller can tell it from a rename that was
    // written.
    EXPECT_EQ(blank.dialog->result(), std::optional<int>(kNothingWritten));
}

// The parts are stored in the opposite order to their sortOrder, 2 before 1, so a list shown in
// stored order would fail the test.
TEST_F(DialogsTest, MoveToPartOffersTheDraftsPartsByOrderOrSaysThereAreNone) {
    tessarine_client::BookPart first;
    first.id = kPart;
    first.title = "Second by order";
    first.sortOrder = 2;
    tessarine_client::BookPart second;
    second.id = UuidValue::parse("a2000000-0000-4000-8000-000000000002");
    second.title = "First by order";
    second.sortOrder = 1;
    tessarine_client::Draft draft;
    draft.id = kDraft;
    draft.parts = tessarine_client::RecordList<tessarine_client::BookPart>{first, second};
    tessarine_client::Book book;
    book.id = kBook;
    book.drafts = tessarine_client::RecordList<tessarine_client::Draft>{draft};
    tessarine_client::Project tree = project();
    tree.books = tessarine_client::RecordList<tessarine_client::Book>{book};
    tessarine_client::Chapter moved;
    moved.id = kChapter;
    server.onJson("bookPart.assignChapterToPart", moved.toJson());
    startOnline(tree);

    // This draft id is not in the tree, so no parts are found: there is no list and nothing to
    // submit.
    MoveToPartDialog none =
        MoveToPartDialog::create(container(), kChapter, UuidValue::parse("d9000000-0000-4000-8000-000000000009"));
    EXPECT_EQ(none.choices, nullptr);
    EXPECT_FALSE(none.move->isEnabled());
    // It was never hosted, so no window owns it and the test must delete it.
    delete none.dialog;

    // Row 1 is the part with sortOrder 1, the variable named second; row 0 takes the chapter out
    // of its part.
    for (const int row : {1, 0}) {
        MoveToPartDialog d = MoveToPartDialog::create(container(), kChapter, kDraft);
        host(d.dialog);
        ASSERT_NE(d.choices, nullptr);
        // The ungrouped entry and the two parts.
        ASSERT_EQ(d.choices->count(), 3);
        EXPECT_EQ(d.choices->item(0)->text(), QStringLiteral("None (ungrouped)"));
        EXPECT_EQ(d.choices->item(1)->text(), QStringLiteral("First by order"));
        EXPECT_EQ(d.choices->currentRow(), 0);
        d.choices->setCurrentRow(row);
        d.move->click();
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return d.dialog->isClosed(); }));
        EXPECT_EQ(d.dialog->result(), std::optional<int>(kWritten));
        const Json body = lastBody(server, "bookPart.assignChapterToPart");
        // Ungrouped is sent as null. For row 1 the id must be that of the part shown there, which
        // also proves that list rows and ids were sorted together.
        EXPECT_EQ(body["partId"], row == 1 ? Json(second.id.toString()) : Json());
    }
}

TEST_F(DialogsTest, NewDraftOffersTheBooksDraftsOnlyWhenThereAreAny) {
    tessarine_client::Draft created;
    created.id = UuidValue::parse("d2000000-0000-4000-8000-000000000002");
    server.onJson("projects.createDraft", created.toJson());
    startOnline();
    {
        NameDialog d = NewDraftDialog::create(container(), kBook);
        host(d.dialog);
        // Lets the drafts finish loading, so the hidden field below is the final state and not
        // just the state before the answer.
        tessarine_testing::drainEvents();
        // Found by object name, because the dialog's result does not offer this field directly. It
        // exists even without drafts and is only hidden.
        auto* source = d.dialog->findChild<FormChoice*>(QStringLiteral("copySource"));
        ASSERT_NE(source, nullptr);
        EXPECT_TRUE(source->isHidden());
        type(d.field, QStringLiteral("Second"));
        d.primary->click();
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return d.dialog->isClosed(); }));
        EXPECT_TRUE(lastBody(server, "projects.createDraft")["req"].value("sourceDraftId", Json()).is_null());
    }
    tessarine_client::Draft first;
    first.id = kDraft;
    first.name = "Draft 1";
    drafts = {first};
    // The provider would go on giving the empty list it loaded for the first dialog; changing the
    // member alone is not enough.
    container().invalidate(bookDraftsProvider);
    NameDialog d = NewDraftDialog::create(container(), kBook);
    host(d.dialog);
    auto* source = d.dialog->findChild<FormChoice*>(QStringLiteral("copySource"));
    // The drafts arrive after the dialog is built, so the field appears only then.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !source->isHidden(); }));
    ASSERT_EQ(source->combo()->count(), 2);
    EXPECT_EQ(source->combo()->itemText(0), QStringLiteral("Start empty"));
    EXPECT_EQ(source->combo()->itemText(1), QStringLiteral("Draft 1"));
    // Index 1 is the first real draft, as index 0 stands for an empty start.
    source->choose(1);
    type(d.field, QStringLiteral("Second"));
    d.primary->click();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return d.dialog->isClosed(); }));
    EXPECT_EQ(lastBody(server, "projects.createDraft")["req"]["sourceDraftId"], kDraft.toString());
}

// Serves both as the book being edited and as the server's answer. Genre and status are parameters
// because the dialog matches those two against its lists.
tessarine_client::Book storedBook(std::string genre, std::string status) {
    tessarine_client::Book book;
    book.id = kBook;
    book.projectId = kProject;
    book.project = project();
    book.title = "Dune";
    book.genre = std::move(genre);
    book.status = std::move(status);
    book.yearPublished = 1965;
    return book;
}

TEST_F(DialogsTest, EditBookKeepsAGenreAndStatusOutsideItsListsUnlessTheAuthorPicksAnother) {
    // The answer is the same for all rows, which does no harm: the checks read what the dialog
    // sent, not what came back.
    server.onJson("projects.updateBook", storedBook("Space Opera", "Revising").toJson());
    startOnline();
    struct Case {
        std::string genre, status;
        QString shownGenre, shownStatus;
    };
    // Three ways a stored value can meet the lists: unknown values are kept as they are,
    // "published" is matched without regard to case and saved as "Published", and empty values
    // give no genre and the status "Draft".
    for (const Case& c : {Case{"Space Opera", "Revising", QStringLiteral("Space Opera"), QStringLiteral("Revising")},
                          Case{"Fantasy", "published", QStringLiteral("Fantasy"), QStringLiteral("Published")},
                          Case{"", "", QString(), QStringLiteral("Draft")}}) {
        SCOPED_TRACE(c.genre + "/" + c.status);
        EditBookDialog d = EditBookDialog::create(container(), storedBook(c.genre, c.status), false, {});
        host(d.dialog);
        EXPECT_EQ(d.genre->chosen().value_or(QString()), c.shownGenre);
        EXPECT_EQ(d.status->chosen(), std::optional(c.shownStatus));
        // The list has 21 entries of its own. A genre it does not know is added as one more,
        // giving 22, or the box could not show it and saving would lose it.
        EXPECT_EQ(d.genre->combo()->count(), c.genre == "Space Opera" ? 22 : 21);
        d.save->click();
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return d.dialog->isClosed(); }));
        const Json book = lastBody(server, "projects.updateBook")["book"];
        // No genre goes out as null and not as an empty string.
        EXPECT_EQ(book.value("genre", Json()), c.shownGenre.isEmpty() ? Json() : Json(c.shownGenre.toStdString()));
        EXPECT_EQ(book["status"], c.shownStatus.toStdString());
    }
    // The added genre must not stick: choosing one from the list replaces it in the request.
    EditBookDialog d = EditBookDialog::create(container(), storedBook("Space Opera", "Revising"), false, {});
    host(d.dialog);
    d.genre->choose(d.genre->combo()->findText(QStringLiteral("Horror")));
    d.save->click();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return d.dialog->isClosed(); }));
    EXPECT_EQ(lastBody(server, "projects.updateBook")["book"]["genre"], "Horror");
}

TEST_F(DialogsTest, EditBookReadsNumbersAsWholeDecimalsAndRefusesABlankTitle) {
    // Spaces around the digits are accepted, but the rest must be a whole number: "12.5" gives
    // nothing and is not cut to 12, and an empty field means no value.
    for (const auto& [text, value] :
         std::vector<std::pair<QString, std::optional<std::int64_t>>>{{QStringLiteral("2024 "), 2024},
                                                                      {QStringLiteral("MMXXIV"), std::nullopt},
                                                                      {QString(), std::nullopt},
                                                                      {QStringLiteral("12.5"), std::nullopt}})
        EXPECT_EQ(wholeNumber(text), value) << text.toStdString();
    startOnline();
    EditBookDialog d = EditBookDialog::create(container(), storedBook("Fantasy", "Draft"), false, {});
    host(d.dialog);
    type(d.title, QStringLiteral(" "));
    d.save->click();
    // Refused during the click, before any request could start.
    EXPECT_EQ(d.title->error(), QStringLiteral("Title is required"));
    EXPECT_TRUE(server.calls("projects.updateBook").empty());
}

// These helpers need no container or server. Progress is held between 0 and 100, so 1.7 gives
// 100.0% and -0.2 gives 0.0%.
TEST(ProjectDetailsTexts, ProgressTargetsAndCounts) {
    EXPECT_EQ(progressText(0.425), QStringLiteral("42.5% complete"));
    EXPECT_EQ(progressText(0), QStringLiteral("0.0% complete"));
    EXPECT_EQ(progressText(1.7), QStringLiteral("100.0% complete"));
    EXPECT_EQ(progressText(-0.2), QStringLiteral("0.0% complete"));
    EXPECT_EQ(wordsTargetText(80000), QStringLiteral("80k words target"));
    // Rounded to the nearest thousand: 2500 is 2.5 thousand and goes up to 3k, 2499 stays at 2k.
    EXPECT_EQ(wordsTargetText(2500), QStringLiteral("3k words target"));
    EXPECT_EQ(wordsTargetText(2499), QStringLiteral("2k words target"));
    EXPECT_EQ(countLabel(1, QStringLiteral("Book"), QStringLiteral("Books")), QStringLiteral("Book"));
    // Only 1 takes the singular; 0 is plural.
    EXPECT_EQ(countLabel(0, QStringLiteral("Book"), QStringLiteral("Books")), QStringLiteral("Books"));
    tessarine_client::Project p;
    // Noon in local time, so the date shown is the same day in whatever zone the test runs.
    p.updatedAt = tessarine_client::DateTime::local(2025, 5, 20, 12);
    EXPECT_EQ(lastEditedText(p), QStringLiteral("May 20, 2025"));
}

TEST_F(DialogsTest, ProjectDetailsShowTheCountsAndTheBooksAsTheyLoad) {
    tessarine_client::Book book = storedBook("Fantasy", "Draft");
    book.targetWordCount = 80000;
    server.onJson("projects.getBooksForProject", jsonList(std::vector<tessarine_client::Book>{book}));
    startOnline();
    // Chapters, scenes and progress are handed in by the caller and can be shown at once; the
    // books come from the server and fill in later.
    ProjectDetailsArgs args;
    args.chapters = 1;
    args.scenes = 0;
    args.progress = 0.425;
    args.wordsText = QStringLiteral("34,000 / 80,000");
    args.genresText = QStringLiteral("Fantasy");
    ProjectDetailsDialog d = ProjectDetailsDialog::create(container(), project(), args);
    host(d.dialog);
    EXPECT_EQ(d.progressLabel->text(), QStringLiteral("42.5% complete"));
    EXPECT_EQ(d.chaptersCount->text(), QStringLiteral("1"));
    EXPECT_EQ(d.dialog->findChild<QLabel*>(QStringLiteral("chaptersLabel"))->text(), QStringLiteral("Chapter"));
    // A count of 0 takes the plural label, next to the singular one for 1 chapter.
    EXPECT_EQ(d.dialog->findChild<QLabel*>(QStringLiteral("scenesLabel"))->text(), QStringLiteral("Scenes"));
    // Waits for the number itself, because the label and the rows checked below depend on the same
    // answer.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return d.booksCount->text() == QStringLiteral("1"); }));
    EXPECT_EQ(d.dialog->findChild<QLabel*>(QStringLiteral("booksLabel"))->text(), QStringLiteral("Book"));
    const auto rows = d.booksColumn->findChildren<QWidget*>(QStringLiteral("bookRow"));
    ASSERT_EQ(rows.size(), 1);
    bool chipShown = false;
    // The row holds several labels, so it is enough that one of them carries the target, 80000
    // shown as 80k.
    for (QLabel* l : rows[0]->findChildren<QLabel*>()) chipShown |= l->text() == QStringLiteral("80k words target");
    EXPECT_TRUE(chipShown);
}

// A saved cover is a name relative to the server that stores it; the details' book tile and
// Edit Book's tile show that picture, not the placeholder.
TEST_F(DialogsTest, TheBooksTilesShowTheSavedCoverPicture) {
    QTemporaryDir served;
    // Saving an image does not create missing folders, so the folder must exist first.
    ASSERT_TRUE(QDir(served.path()).mkpath(QStringLiteral("files")));
    // The name has no extension. That is why the format is named when the picture is saved, and
    // why loading cannot go by the file name.
    const QString stored = QStringLiteral("files/7c9e6679-7425-40de-944b-e07fc1f90ae7");
    QImage picture(60, 90, QImage::Format_ARGB32);
    // One flat colour in a lossless format, so any pixel can be compared exactly.
    picture.fill(QColor(0x20, 0x80, 0x40));
    ASSERT_TRUE(picture.save(served.filePath(stored), "PNG"));
    // As start-up does for the server it talks to.
    setImageServerBase(QUrl::fromLocalFile(served.path()).toString());
    BookCoverImage::setUrlResolver(&BookCoverImage::imageServerUrl);
    // The base and the resolver are shared by the whole program. A destructor puts them back even
    // when a failed ASSERT leaves the test early, so later tests do not look for pictures in a
    // deleted folder.
    struct Restore {
        ~Restore() {
            setImageServerBase(QString());
            BookCoverImage::setUrlResolver(nullptr);
        }
    } restore;

    tessarine_client::Book book = storedBook("Fantasy", "Draft");
    book.frontCoverPath = stored.toStdString();
    server.onJson("projects.getBooksForProject", jsonList(std::vector<tessarine_client::Book>{book}));
    startOnline();
    ProjectDetailsDialog d = ProjectDetailsDialog::create(container(), project(), ProjectDetailsArgs{});
    host(d.dialog);
    QList<QWidget*> rows;
    ASSERT_TRUE(tessarine_testing::waitUntil(
        [&] { return (rows = d.booksColumn->findChildren<QWidget*>(QStringLiteral("bookRow"))).size() == 1; }));
    // The picture has no meta-object of its own: found by name, as the row names it.
    auto* tile = static_cast<BookCoverImage*>(rows[0]->findChild<QWidget*>(QStringLiteral("bookCover")));
    ASSERT_TRUE(tile);
    // The placeholder may show while the picture loads, so the tile is judged only once loading
    // has ended.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !tile->isLoading(); }));
    EXPECT_FALSE(tile->showsDefaultCover());
    EXPECT_EQ(tile->picture().size(), QSize(60, 90));
    EXPECT_EQ(tile->picture().pixelColor(30, 45), QColor(0x20, 0x80, 0x40));

    EditBookDialog edit = EditBookDialog::create(container(), book, false, {});
    auto* front = static_cast<BookCoverImage*>(edit.front->findChild<QWidget*>(QStringLiteral("coverPicture")));
    ASSERT_TRUE(front);
    // There is no wait this time: the picture must be there as soon as the dialog is created,
    // after the details tile has already loaded the same one.
    EXPECT_FALSE(front->showsDefaultCover());
    EXPECT_EQ(front->picture().pixelColor(30, 45), QColor(0x20, 0x80, 0x40));
    // Not hosted, so it has no owner to delete it.
    delete edit.dialog;
}

TEST_F(DialogsTest, ACustomPageReadsPlainTextContentAndSavesTheTypesLabelForABlankTitle) {
    // Whatever is stored, the editor's text must end with a newline. Content that is not a list of
    // ops is kept word for word as plain text, even when it is valid JSON such as {"ops":"odd"};
    // in a real list the retain is dropped and the inserts around it are joined.
    for (const auto& [stored, text] : std::vector<std::pair<std::optional<std::string>, QString>>{
             {std::string(R"([{"insert":"To my mother\n"}])"), QStringLiteral("To my mother\n")},
             {std::string("Plain words, not a list"), QStringLiteral("Plain words, not a list\n")},
             {std::string(R"({"ops":"odd"})"), QStringLiteral("{\"ops\":\"odd\"}\n")},
             // A list from another client: no final newline, or ops the editor does not hold.
             {std::string(R"([{"insert":"Dedicated"}])"), QStringLiteral("Dedicated\n")},
             {std::string(R"([{"insert":"For "},{"retain":2},{"insert":"Ada"}])"), QStringLiteral("For Ada\n")},
             {std::nullopt, QStringLiteral("\n")},
             {std::string(), QStringLiteral("\n")}}) {
        const auto controller = pageContentController(stored);
        EXPECT_EQ(controller->plainTextEditingValue().text, text) << stored.value_or("none");
    }

    tessarine_client::FrontMatterPage answer;
    answer.bookId = kBook;
    answer.title = "About the Author";
    server.onJson("frontMatter.createPage", answer.toJson());
    startOnline();
    // The last two arguments return in the request: true becomes the placement "back" and the Back
    // Matter title, and 4 becomes the sortOrder.
    NewCustomPageDialog d = NewCustomPageDialog::create(container(), kBook, QStringLiteral("Dune"), {}, true, 4);
    host(d.dialog);
    EXPECT_EQ(d.dialog->title(), QStringLiteral("New Back Matter Page"));
    EXPECT_EQ(d.type->chosen(), std::optional(QStringLiteral("Custom")));
    // The type is changed from its default first, so the title saved below can only come from the
    // chosen type's label.
    d.type->choose(d.type->combo()->findText(QStringLiteral("About the Author")));
    type(d.title, QStringLiteral("   "));
    d.save->click();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return d.dialog->isClosed() || !d.save->isLoading(); }));
    // If the dialog stayed open, the message it shows and the last request are printed, as they
    // tell a refusal from a request the server could not match.
    ASSERT_TRUE(d.dialog->isClosed()) << currentShellMessage(d.dialog).toStdString() << " "
                                      << (server.peer.requests().empty() ? std::string()
                                                                         : server.peer.requests().back().body);
    const Json page = lastBody(server, "frontMatter.createPage")["page"];
    EXPECT_EQ(page["title"], "About the Author");
    // The request carries the type's own name, while the title uses the label the author sees.
    EXPECT_EQ(page["pageType"], "aboutAuthor");
    EXPECT_EQ(page["placement"], "back");
    EXPECT_EQ(page["sortOrder"], 4);
    // The answered page is handed to the caller through this shared slot, so it must be filled by
    // the time the dialog has closed.
    ASSERT_TRUE(d.saved->has_value());
}

}  // namespace

namespace {

// Every dialog as the author sees it, saved beside the test program for review.
TEST_F(DialogsTest, ScreenshotsOfEachDialog) {
    tessarine_client::Draft first;
    first.id = kDraft;
    first.name = "Draft 1";
    // With a draft present, the new draft dialog has a source to offer and its picture can include
    // that field.
    drafts = {first};
    tessarine_client::BookPart p;
    p.id = kPart;
    p.title = "Part One";
    tessarine_client::Draft d;
    d.id = kDraft;
    d.parts = tessarine_client::RecordList<tessarine_client::BookPart>{p};
    tessarine_client::Book b = storedBook("Space Opera", "Editing");
    b.subtitle = "Book One";
    b.drafts = tessarine_client::RecordList<tessarine_client::Draft>{d};
    tessarine_client::Project tree = project();
    tree.books = tessarine_client::RecordList<tessarine_client::Book>{b};
    server.onJson("projects.getBooksForProject", jsonList(std::vector<tessarine_client::Book>{b}));
    // The tree with one part is loaded before any dialog is made, so the move dialog has a part to
    // list.
    startOnline(tree);
    ProviderContainer& s = container();
    ProjectDetailsArgs args;
    args.chapters = 12;
    args.scenes = 48;
    args.progress = 0.425;
    args.wordsText = QStringLiteral("34,000 / 80,000");
    args.genresText = QStringLiteral("Science Fiction");
    tessarine_client::FrontMatterPage page;
    page.bookId = kBook;
    page.pageType = tessarine_client::FrontMatterPageType::dedication;
    page.title = "For Leto";
    // Plain text and not a list of ops, so this page also goes through the plain-text reading.
    page.content = "To my father, who taught me the desert.";
    // The dialogs are created one by one inside the loop and not here. The lambdas refer to the
    // local records above, which must therefore outlive the loop.
    const std::vector<std::pair<const char*, std::function<TessarineDialog*()>>> dialogs = {
        {"new_project", [&] { return NewProjectDialog::create(s).dialog; }},
        {"new_book", [&] { return NewBookDialog::create(s, project()).dialog; }},
        {"new_draft", [&] { return NewDraftDialog::create(s, kBook).dialog; }},
        {"new_part", [&] { return NewPartDialog::create(s, kDraft).dialog; }},
        {"new_chapter", [&] { return NewChapterDialog::create(s, kDraft).dialog; }},
        {"new_scene", [&] { return NewSceneDialog::create(s, kChapter).dialog; }},
        {"rename_book", [&] { return RenameBookDialog::create(s, kBook, QStringLiteral("Arrakis")).dialog; }},
        {"rename_draft", [&] { return RenameDraftDialog::create(s, kDraft, QStringLiteral("Draft 1")).dialog; }},
        {"rename_chapter",
         [&] { return RenameChapterDialog::create(s, kChapter, QStringLiteral("Beginnings")).dialog; }},
        {"rename_scene", [&] { return RenameSceneDialog::create(s, kScene, QStringLiteral("Opening")).dialog; }},
        {"rename_part",
         [&] {
             return RenamePartDialog::create(s, kPart, QStringLiteral("Part One"), QStringLiteral("The Desert")).dialog;
         }},
        {"move_to_part", [&] { return MoveToPartDialog::create(s, kChapter, kDraft).dialog; }},
        {"edit_book", [&] { return EditBookDialog::create(s, b, false, {}).dialog; }},
        {"edit_project", [&] { return EditProjectDialog::create(s, project()).dialog; }},
        {"project_details", [&] { return ProjectDetailsDialog::create(s, project(), args).dialog; }},
        {"custom_page",
         [&] { return NewCustomPageDialog::create(s, kBook, QStringLiteral("Arrakis"), {}, false, 0, page).dialog; }},
    };
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/structure");
    // Creates the parent folders too, and also succeeds when the folder is left over from an
    // earlier run.
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        TessarineDialog* dialog = make();
        // Also destroys the dialog of the previous row, so only one exists at a time.
        host(dialog);
        // At least the dialog's preferred width and 200 high, and larger if its content asks for
        // more, so that nothing is cut off in the picture.
        dialog->resize(dialog->sizeHint().expandedTo(QSize(dialog->preferredWidth(), 200)));
        // Lets lists that load from the server and pending layout settle before the picture is
        // taken.
        tessarine_testing::drainEvents();
        const QImage shot = dialog->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png");
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
        // Catches a dialog whose layout collapsed, which would still give a picture that is not
        // null.
        EXPECT_GT(shot.width(), 300);
    }
}

}  // namespace
