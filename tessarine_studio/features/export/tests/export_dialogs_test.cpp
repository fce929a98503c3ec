// The export dialogs against a canned server: what they offer, how they pick, what they load and
// the files, messages and events an export ends with.

#include "core/providers/tests/studio_test_support.h"

#include "fake_file_dialogs.h"

#include "features/export/book_preview_screen.h"
#include "features/export/export_events.h"
#include "features/export/import_export_section.h"
#include "features/export/project_export_dialog.h"
#include "features/export/prose_export_dialog.h"
#include "features/export/prose_print_preview.h"

#include "core/events/app_event.h"
#include "core/providers/book_formats_provider.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "ui/components/dialogs/dialog_action_button.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "protocol/definitions/book_format.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "toolbar/flow_layout.h"
#include "protocol/definitions/project_record.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPointer>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using namespace tessarine_studio::export_screens;
using namespace tessarine_studio::testing;
using tessarine_client::Book;
using tessarine_client::Chapter;
using tessarine_client::Draft;
using tessarine_client::FrontMatterPage;
using tessarine_client::Project;
using tessarine_client::RecordList;
using tessarine_client::Scene;
using tessarine_client::UuidValue;

// The test gives the name and the active flag; the other fields keep their defaults, and book()
// fills in bookId later.
Draft draft(const char* name, bool active) {
    Draft d;
    d.name = name;
    d.isActive = active;
    return d;
}

// Takes the drafts by value, so the ids are written into copies. The list is assigned even when it
// is empty, so a book built here carries a draft list that is present but may have nothing in it.
Book book(const char* title, std::vector<Draft> drafts) {
    Book b;
    b.title = title;
    RecordList<Draft> list;
    for (auto& d : drafts) {
        // Has to come before push_back, which copies the draft: a bookId set afterwards would not
        // reach the list.
        d.bookId = b.id;
        list.push_back(d);
    }
    b.drafts = list;
    return b;
}

FrontMatterPage page(tessarine_client::FrontMatterPageType type, std::int64_t order, bool enabled,
                     std::optional<std::string> title = std::nullopt) {
    FrontMatterPage p;
    p.pageType = type;
    p.sortOrder = order;
    p.isEnabled = enabled;
    p.title = std::move(title);
    return p;
}

// Joins a scripted server, a fake for the file dialogs, a record of published events and a host
// window. A test usually scripts the server, calls startWith, opens a dialog, queues the file
// dialog's answer and then runs the export; it checks the shell message, the dialog requests, the
// events and the files written.
class ExportDialogsTest : public StudioFixture {
protected:
    // The base class is set up first, and TearDown undoes the steps with the base class last.
    void SetUp() override {
        StudioFixture::SetUp();
        dialogs = std::make_shared<tessarine_testing::FakeFileDialogs>();
        scoped = std::make_unique<ScopedFileDialogs>(dialogs);
        // The listener captures the fixture itself, so the subscription must end before the
        // fixture does; TearDown drops it first.
        subscription = appEventBus.listen([this](const AppEventPtr& e) { events.push_back(e); });
    }
    void TearDown() override {
        subscription = {};
        // Deleting the window deletes the dialogs and screens parented to it. They were built on
        // container(), so they have to go before the base class takes down what it set up.
        window.reset();
        scoped.reset();
        StudioFixture::TearDown();
    }

    // Starts the studio with this project as the result of the initial load; nullopt stands for no
    // open project. Overrides passed in more are kept, and the one for the project is added behind
    // them.
    void startWith(std::optional<Project> project, std::vector<Override> more = {}) {
        more.push_back(initialLoadProvider.overrideWith([project](Ref) -> QCoro::Task<std::optional<Project>> {
            co_return project;
        }));
        start(true, true, std::move(more));
        // Runs the load to its end before a screen is built, so a dialog created afterwards finds
        // the project there and not a load still pending.
        finish(container().read(initialLoadProvider.future()));
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        // The host must be on screen, because Qt reports a child as visible only while its
        // ancestors are visible too, and waitForPreview depends on that.
        window->show();
    }

    // Works on copies of the books: projectId is set in the project's list, while a Book the test
    // still holds keeps its old projectId but the same id. An empty vector gives a project whose
    // book list is present and empty.
    Project projectWith(std::vector<Book> books, const char* name = "Arrakis") {
        Project p;
        p.name = name;
        RecordList<Book> list;
        for (auto& b : books) {
            b.projectId = p.id;
            list.push_back(b);
        }
        p.books = list;
        return p;
    }

    // Builds the frame, embeds it in the host window and returns the export dialog inside it, or
    // nullptr when there is none. The window owns the result, so tests don't delete it. Loading
    // the pages may still be under way on return, so most callers wait for isLoadingPages() to
    // turn false.
    ProseExportDialog* open(ProseExportKind kind) {
        TessarineDialog* frame = ProseExportDialog::create(container(), kind, window.get());
        frame->setParent(window.get());
        frame->layoutFor(window->size());
        // Must follow setParent, since Qt hides a widget when its parent changes.
        frame->show();
        tessarine_testing::drainEvents();
        return frame->findChild<ProseExportDialog*>();
    }

    // One chapter of two scenes, their contents and the book's pages as the server answers them.
    void serveDraft(const std::vector<FrontMatterPage>& pages) {
        server.onJson("frontMatter.getPagesForBook", jsonList(pages));
        Chapter chapter;
        chapter.title = "Arrival";
        Scene a;
        a.title = "One";
        a.sortOrder = 0;
        Scene b;
        b.title = "Two";
        b.sortOrder = 1;
        chapter.scenes = RecordList<Scene>{a, b};
        server.onJson("projects.getChaptersAndScenesForDraft", jsonList(std::vector<Chapter>{chapter}));
        // The content is JSON inside a JSON string, so it is decoded twice: the first pass turns
        // \\n into \n, the second turns that into a line break. The result is one paragraph, "The
        // desert was loud.", with "loud" in bold. Both scenes get this same text.
        server.on(
            "projects.getSceneContent",
            R"("[{\"insert\":\"The desert was \"},{\"insert\":\"loud\",\"attributes\":{\"bold\":true}},{\"insert\":\".\\n\"}]")");
    }

    // The draft of serveDraft with the cover file answered as given; GETs carry no JSON body.
    void serveDraftAndCover(int status, std::string body, std::string contentType) {
        // Parsed once here and captured by value, because the handler runs long after this
        // function has returned.
        const Json chapters = tessarine_client::parseJson(draftChaptersJson());
        server.peer.setHandler([=, this](const tessarine_client::testing::PeerRequest& r)
                                   -> std::optional<tessarine_client::testing::PeerResponse> {
            // Tested before the body is parsed: the cover is fetched by its path, and its request
            // has no JSON to read a method from.
            if (r.path.starts_with("/files/"))
                return tessarine_client::testing::PeerResponse{status, body, contentType};
            const std::string method = tessarine_client::parseJson(r.body).value("method", std::string());
            // Counts one per scene, so a run over this draft of two scenes adds 2.
            if (method == "getSceneContent") ++sceneRequests;
            if (method == "getPagesForBook") return tessarine_client::testing::PeerResponse{200, "[]"};
            if (method == "getChaptersAndScenesForDraft")
                return tessarine_client::testing::PeerResponse{200, tessarine_client::dumpJson(chapters)};
            if (method == "getSceneContent")
                return tessarine_client::testing::PeerResponse{200, R"("[{\"insert\":\"Dunes.\\n\"}]")"};
            // A method not listed above gets an error and not an empty success, so an unexpected
            // request doesn't pass for an answer with no data.
            return tessarine_client::testing::PeerResponse{500, "{}"};
        });
    }
    // One chapter with two default scenes, as the JSON text the server would send. The scenes need
    // no titles, since the tests using it look at counts, messages and file headers.
    std::string draftChaptersJson() {
        Chapter chapter;
        chapter.title = "Arrival";
        chapter.scenes = RecordList<Scene>{Scene{}, Scene{}};
        return tessarine_client::dumpJson(jsonList(std::vector<Chapter>{chapter}));
    }

    // Reads the message the window currently shows; it compares equal to an empty QString when no
    // message was posted.
    QString message() { return currentShellMessage(window.get()); }
    // Counted by serveDraftAndCover alone; tests built on serveDraft use server.calls for the same
    // question.
    int sceneRequests = 0;

    // Shared with the scoped installer, so a test can queue answers before an export and read the
    // recorded requests after it.
    std::shared_ptr<tessarine_testing::FakeFileDialogs> dialogs;
    std::unique_ptr<ScopedFileDialogs> scoped;
    std::unique_ptr<QWidget> window;
    std::vector<AppEventPtr> events;
    ZenBusSubscription<AppEventPtr> subscription;
    // A directory of its own for each test, removed with its contents when the fixture is
    // destroyed.
    QTemporaryDir out;
};

TEST_F(ExportDialogsTest, AProjectWithoutBooksOffersNothingToExport) {
    startWith(projectWith({}));
    auto* dialog = open(ProseExportKind::epub);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->frame()->title(), QStringLiteral("Export to EPUB"));
    EXPECT_EQ(dialog->bookBox()->placeholderText(), QStringLiteral("No books in this project"));
    EXPECT_FALSE(dialog->bookBox()->isEnabled());
    EXPECT_EQ(dialog->draftBox()->placeholderText(), QStringLiteral("Select a book first"));
    EXPECT_FALSE(dialog->draftBox()->isEnabled());
    EXPECT_FALSE(dialog->exportButton()->isEnabled());
    // isVisibleTo asks whether the note would show if the dialog did, so the check tests the
    // note's own state and does not depend on the window being on screen.
    EXPECT_FALSE(dialog->pageNumberNote()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->themeBox()->currentText(), QStringLiteral("Classic (serif)"));
}

TEST_F(ExportDialogsTest, TheFirstBookIsSelectedItsPagesSortedAndTheFirstDraftPreselected) {
    // Sent in the order 2, 0, 1, so the expected row order can come only from sorting by sortOrder
    // and not from the order of the answer.
    serveDraft({page(tessarine_client::FrontMatterPageType::dedication, 2, false),
                page(tessarine_client::FrontMatterPageType::titlePage, 0, true),
                page(tessarine_client::FrontMatterPageType::copyright, 1, true, "Legal")});
    // Neither draft is active, which leaves the first in the list as the one to preselect.
    startWith(projectWith({book("Dune", {draft("First", false), draft("Second", false)})}));
    auto* dialog = open(ProseExportKind::epub);
    // The book is selected at once but its pages come from the server, so both conditions are
    // needed before the rows can be read.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return dialog->selectedBook() && !dialog->isLoadingPages(); }));
    ASSERT_TRUE(dialog->selectedDraft());
    EXPECT_EQ(dialog->selectedDraft()->name, "First");
    EXPECT_EQ(dialog->draftBox()->currentText(), QStringLiteral("First"));
    const auto rows = dialog->matterRows();
    tessarine_testing::drainEvents();
    QStringList labels;
    QList<bool> checked;
    for (auto* row : dialog->matterRows()) {
        labels << row->label();
        checked << row->checkBox()->isChecked();
    }
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("Title Page"), QStringLiteral("Legal"), QStringLiteral("Dedication")}));
    EXPECT_EQ(checked, (QList<bool>{true, true, false}));
    EXPECT_EQ(dialog->enabledPageIds().size(), 2u);
    EXPECT_TRUE(dialog->pageNumberNote()->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->exportButton()->isEnabled());
    (void)rows;
}

// The end of the page load preselects a draft. A choice made while the request is out has to win
// over that, so the pick is made between hold and release.
TEST_F(ExportDialogsTest, ADraftPickedWhilePagesLoadIsKept) {
    serveDraft({});
    // The pages answer only once the draft is picked: a fast answer would end the load first.
    server.hold("frontMatter.getPagesForBook");
    startWith(projectWith({book("Dune", {draft("First", true), draft("Second", false)})}));
    auto* dialog = open(ProseExportKind::docx);
    ASSERT_TRUE(dialog->selectedBook());
    ASSERT_TRUE(dialog->isLoadingPages());
    // The second draft is the one a preselection would not give: "First" is both first in the list
    // and active. The assertion on selectedBook() above makes the dereference valid.
    dialog->pickDraft(*std::next(dialog->selectedBook()->drafts->begin()));
    server.release("frontMatter.getPagesForBook");
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !dialog->isLoadingPages(); }));
    EXPECT_EQ(dialog->selectedDraft()->name, "Second");
    EXPECT_EQ(dialog->matterSectionText(), QStringLiteral("No front matter pages configured for this book."));
}

// Two page requests overlap and are answered in reverse order. The dialog must match an answer to
// the book it was asked for; taking whichever arrives last would show the first book's pages under
// the second book.
TEST_F(ExportDialogsTest, ALateAnswerForABookNoLongerSelectedIsDropped) {
    const Book first = book("First book", {draft("A", true)});
    const Book second = book("Second book", {draft("B", true)});
    const auto firstPages =
        std::vector<FrontMatterPage>{page(tessarine_client::FrontMatterPageType::epigraph, 0, true)};
    const auto secondPages =
        std::vector<FrontMatterPage>{page(tessarine_client::FrontMatterPageType::preface, 0, true)};
    // The first book's pages answer only after the second book's.
    std::optional<tessarine_client::testing::PeerResponse> held;
    bool secondAnswered = false;
    server.peer.setHandler(
        [&](const tessarine_client::testing::PeerRequest& r) -> std::optional<tessarine_client::testing::PeerResponse> {
            const auto body = tessarine_client::parseJson(r.body);
            // Tells the two requests apart by book id. This works because projectWith copies the
            // books without changing their ids.
            if (body.value("bookId", std::string()) == first.id.toString())
                return secondAnswered ? std::optional(tessarine_client::testing::PeerResponse{
                                            200, tessarine_client::dumpJson(jsonList(firstPages))})
                                      : std::nullopt;
            // Set while the second book is being answered, which from then on lets the first
            // book's request through.
            secondAnswered = true;
            return tessarine_client::testing::PeerResponse{200, tessarine_client::dumpJson(jsonList(secondPages))};
        });
    startWith(projectWith({first, second}));
    auto* dialog = open(ProseExportKind::epub);
    // Opening the dialog already selected the first book and sent its request, so this second
    // selection leaves that request outdated.
    dialog->selectBook(second);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !dialog->isLoadingPages(); }));
    // The load counts as finished once the second book's pages are in; draining the queue gives
    // the late answer its chance to arrive and do damage before the checks.
    tessarine_testing::drainEvents();
    ASSERT_EQ(dialog->pages().size(), 1u);
    // An epigraph here would mean that the first book's answer had replaced the second's.
    EXPECT_EQ(dialog->pages().front().pageType, tessarine_client::FrontMatterPageType::preface);
    EXPECT_EQ(dialog->selectedDraft()->name, "B");
}

TEST_F(ExportDialogsTest, EveryTargetSetsItsLineHeightAndThePdfOutputFollowsTheTarget) {
    serveDraft({});
    startWith(projectWith({book("Dune", {draft("First", true)})}));
    auto* dialog = open(ProseExportKind::pdf);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !dialog->isLoadingPages(); }));
    // The values before a target is picked: double spacing and four outputs. Picking print takes
    // the outputs down to three.
    EXPECT_EQ(dialog->exportFormat().lineHeight, 2.0);
    EXPECT_EQ(dialog->outputBox()->count(), 4);
    // Switched on before the change of target, so that the false expected below shows the effect
    // of picking print and not just a default.
    dialog->digitalCoverCheck()->setChecked(true);
    dialog->pickTarget(PublishingTarget::print);
    EXPECT_EQ(dialog->output(), PdfOutput::interior);
    EXPECT_FALSE(dialog->includeDigitalCover());
    EXPECT_EQ(dialog->outputBox()->count(), 3);
    EXPECT_EQ(dialog->exportFormat().lineHeight, 1.25);
    dialog->pickTarget(PublishingTarget::submission);
    EXPECT_EQ(dialog->output(), PdfOutput::interior);
    dialog->pickOutput(PdfOutput::package);
    EXPECT_EQ(dialog->exportButton()->text(), QStringLiteral("Export package"));
    // The trim size and print layout are picked after the target, so the spec is checked for
    // exactly these picks together with the target's own line height of 1.15.
    dialog->pickTarget(PublishingTarget::selfPublishing);
    dialog->pickTrimSize(tessarine_export::TrimSize::s6x9);
    dialog->printLayoutCheck()->setChecked(true);
    const auto spec = dialog->exportFormat();
    EXPECT_EQ(spec.lineHeight, 1.15);
    EXPECT_EQ(spec.trimSize, tessarine_export::TrimSize::s6x9);
    EXPECT_TRUE(spec.mirrorMargins);
}

// Runs the same dialog twice: first with the save cancelled, then with a path. A missing cover
// must not stop either run, and the cancelled one must leave the dialog ready for the next.
TEST_F(ExportDialogsTest, AnEpubWithAMissingCoverUsesTheDefaultAndIsSaved) {
    serveDraftAndCover(404, "gone", "text/plain");
    Book b = book("Dune", {draft("First", true)});
    // The stored path has no leading slash; the request for it arrives as /files/..., which is
    // what the handler matches.
    b.frontCoverPath = "files/0b000000-0000-4000-8000-000000000001";
    startWith(projectWith({b}));
    auto* dialog = open(ProseExportKind::epub);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !dialog->isLoadingPages(); }));
    // The save is cancelled: the cover's message stays, nothing is written, the settings return.
    dialogs->cancelNext();
    auto done = finishVoid(dialog->runExport());
    ASSERT_FALSE(done.error) << done.message();
    EXPECT_EQ(message(),
              QStringLiteral("Cover image could not be downloaded (Exception: HTTP 404) — using the default cover."));
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests[0].title, QStringLiteral("Save EPUB"));
    EXPECT_EQ(dialogs->requests[0].suggestedName, QStringLiteral("Dune.epub"));
    EXPECT_EQ(dialogs->requests[0].extensions, QStringList{QStringLiteral("epub")});
    EXPECT_FALSE(dialog->isExporting());
    EXPECT_TRUE(events.empty());
    // Both scenes are loaded before the save dialog appears, so a cancelled run has fetched them
    // too. The check stands before the second run, which could raise the count.
    EXPECT_EQ(sceneRequests, 2);

    const QString path = out.filePath(QStringLiteral("chosen.epub"));
    dialogs->answer(path);
    // A successful export closes the dialog. The QPointer turns null if closing also deletes it,
    // so the checks below don't touch a dangling pointer.
    QPointer<ProseExportDialog> alive(dialog);
    done = finishVoid(dialog->runExport());
    ASSERT_FALSE(done.error) << done.message();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An EPUB is a ZIP container, and a ZIP file begins with the letters PK.
    EXPECT_TRUE(file.readAll().startsWith("PK"));
    // The message gives the suggested name, "Dune.epub", although the file was saved as
    // chosen.epub. It also replaces the cover warning.
    EXPECT_EQ(message(), QStringLiteral("Exported \"Dune.epub\" successfully."));
    // One event after two runs: the cancelled run published none.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->toString(), QStringLiteral("Exported \"Dune\" (First) as EPUB"));
    ASSERT_TRUE(alive);
    EXPECT_TRUE(alive->frame()->isClosed());
}

// The answer claims success with status 200 and an image type, yet the body is HTML. The cover is
// therefore judged by whether its bytes can be read as a picture, and the export falls back just
// as it does on a 404.
TEST_F(ExportDialogsTest, ACoverThatIsNoPictureCountsAsAFailedDownload) {
    serveDraftAndCover(200, "<html>sign in</html>", "image/png");
    Book b = book("Dune", {draft("First", true)});
    b.frontCoverPath = "files/0b000000-0000-4000-8000-000000000002";
    startWith(projectWith({b}));
    auto* dialog = open(ProseExportKind::epub);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !dialog->isLoadingPages(); }));
    // Cancelling keeps the cover's message as the last one; a finished export would put its
    // success message in its place.
    dialogs->cancelNext();
    auto done = finishVoid(dialog->runExport());
    ASSERT_FALSE(done.error) << done.message();
    // Checks the start of the message and leaves the reason in the parentheses open.
    EXPECT_TRUE(message().startsWith(QStringLiteral("Cover image could not be downloaded (Exception: ")))
        << message().toStdString();
}

TEST_F(ExportDialogsTest, ADocxOfAnEmptyTitleIsNamedBookAndAWriteFailureSavesNothing) {
    serveDraft({});
    // None of these characters survives in a file name. That leaves nothing of the title, so the
    // name falls back to "book".
    startWith(projectWith({book("<>?*", {draft("First", true)})}));
    auto* dialog = open(ProseExportKind::docx);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !dialog->isLoadingPages(); }));
    EXPECT_EQ(dialog->trimBox()->count(), 2);
    EXPECT_EQ(dialog->trimSize(), tessarine_export::TrimSize::letter);
    // The folder does not exist, so opening the file for writing fails although a path was chosen.
    const QString path = out.filePath(QStringLiteral("missing-folder/book.docx"));
    dialogs->answer(path);
    auto done = finishVoid(dialog->runExport());
    // A failed export is reported through the shell message and not as an error of the task, so
    // the task ends cleanly here too. Tests have to read message() to learn how an export ended.
    ASSERT_FALSE(done.error) << done.message();
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests[0].suggestedName, QStringLiteral("book.docx"));
    EXPECT_TRUE(message().startsWith(QStringLiteral("Export failed: "))) << message().toStdString();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(dialog->isExporting());

    // The same dialog exports again with a usable path, which shows that the failure left it open
    // and its settings intact.
    dialogs->answer(out.filePath(QStringLiteral("book.docx")));
    done = finishVoid(dialog->runExport());
    ASSERT_FALSE(done.error) << done.message();
    EXPECT_EQ(message(), QStringLiteral("Exported \"book.docx\" successfully."));
    EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("book.docx"))));
}

// The book has no print cover. The draft is still loaded first, so the failure comes after two
// scene requests, one per scene, and before a save dialog is asked for.
TEST_F(ExportDialogsTest, PrintFilesWithoutAPrintCoverFailAfterTheContentLoaded) {
    serveDraft({});
    startWith(projectWith({book("Dune", {draft("First", true)})}));
    auto* dialog = open(ProseExportKind::pdf);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !dialog->isLoadingPages(); }));
    dialog->pickTarget(PublishingTarget::print);
    auto done = finishVoid(dialog->runExport());
    ASSERT_FALSE(done.error) << done.message();
    EXPECT_EQ(
        message(),
        QStringLiteral("Export failed: Bad state: Design a print cover for this book before exporting print files."));
    EXPECT_EQ(server.calls("projects.getSceneContent").size(), 2u);
    EXPECT_TRUE(dialogs->requests.isEmpty());
}

// A stored cover: a title on the front, a line on the back and, when given, a picture over the
// whole front.
std::string printCover(std::optional<std::string> frontPicture = std::nullopt) {
    const auto text = [](const char* id, const char* surface, const char* words) {
        return nlohmann::ordered_json{{"id", id},           {"type", "text"},
                                      {"surface", surface}, {"sortOrder", 0},
                                      {"x", 0.1},           {"y", 0.1},
                                      {"width", 0.8},       {"height", 0.3},
                                      {"text", words},      {"fontKey", "liberationSerif"},
                                      {"fontSizePt", 24.0}, {"lineHeight", 1.2},
                                      {"color", "#FFFFFF"}, {"alignment", "center"}};
    };
    // nlohmann reads a brace list of pairs that start with a string as an object, so the double
    // braces matter: single braces would give an array of two strings.
    nlohmann::ordered_json front{{"background", "#203040"}};
    if (frontPicture) front["assetId"] = *frontPicture;
    return nlohmann::ordered_json{
        {"version", 2},
        {"surfaces", {{"front", front}, {"back", {{"background", "#203040"}}}, {"spine", {{"background", "#203040"}}}}},
        {"elements", nlohmann::ordered_json::array({text("0c000000-0000-4000-8000-000000000001", "front", "Dune"),
                                                    text("0c000000-0000-4000-8000-000000000002", "back", "Sand")})}}
        .dump();
}

// Waits for the print preview the running export opens.
ProsePrintPreviewDialog* waitForPreview(QWidget* window) {
    ProsePrintPreviewDialog* preview = nullptr;
    const bool shown = tessarine_testing::waitUntil([&] {
        preview = window->findChild<ProsePrintPreviewDialog*>();
        // Finding the object is not enough, as it may exist before it is shown. The test for
        // visibility also keeps a closed preview of an earlier run from being taken for the new
        // one.
        return preview && preview->isVisible();
    });
    return shown ? preview : nullptr;
}

TEST_F(ExportDialogsTest, ACoverOutputOpensThePreviewOnItsCoverTabAndClosingItKeepsTheSettings) {
    serveDraft({});
    Book b = book("Dune", {draft("First", true)});
    b.printCoverJson = printCover();
    startWith(projectWith({b}));
    auto* dialog = open(ProseExportKind::pdf);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !dialog->isLoadingPages(); }));
    dialog->pickTarget(PublishingTarget::print);
    dialog->pickOutput(PdfOutput::cover);
    dialog->pickTrimSize(tessarine_export::TrimSize::s6x9);
    // Started but not awaited. The task stops at the preview, and the test must use the preview's
    // buttons before it can finish.
    auto task = dialog->runExport();
    auto* preview = waitForPreview(window.get());
    ASSERT_TRUE(preview);
    // A cover without pictures asks the server for none.
    EXPECT_TRUE(server.calls("pictureBook.getAssetsForProject").empty());
    EXPECT_TRUE(dialog->isExporting());
    EXPECT_EQ(preview->tabs()->count(), 2);
    EXPECT_EQ(preview->tabs()->tabText(0), QStringLiteral("Interior PDF"));
    EXPECT_EQ(preview->tabs()->tabText(1), QStringLiteral("Cover PDF"));
    // The chosen output decides the tab: the cover output opens tab 1, while the package test
    // expects tab 0.
    EXPECT_EQ(preview->tabs()->currentIndex(), 1);
    EXPECT_EQ(preview->saveButton()->text(), QStringLiteral("Save PDF"));
    EXPECT_EQ(preview->closeButton()->toolTip(), QStringLiteral("Back to export settings"));
    EXPECT_EQ(preview->interiorPreview()->fileName(), QStringLiteral("interior.pdf"));
    EXPECT_EQ(preview->coverPreview()->fileName(), QStringLiteral("cover.pdf"));
    // The document may still be loading when the dialog appears, so the page size is read only
    // after its single page is there.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return preview->coverPreview()->document()->pageCount() == 1; }));
    // The wrap of a 6 x 9 inch book: two panels, the bleed and a spine.
    EXPECT_GT(preview->coverPreview()->document()->pagePointSize(0).width(), 2 * 432 + 18);
    EXPECT_GE(preview->interiorPreview()->document()->pageCount(), 1);
    // The interior page has exactly the trim width, with no bleed added.
    EXPECT_DOUBLE_EQ(preview->interiorPreview()->document()->pagePointSize(0).width(), 432);

    // Closing ends the export as a cancellation: no save dialog, no event and no message, and the
    // output and trim size stay as picked.
    preview->closeButton()->click();
    auto done = finishVoid(std::move(task));
    ASSERT_FALSE(done.error) << done.message();
    EXPECT_FALSE(dialog->isExporting());
    EXPECT_EQ(dialog->output(), PdfOutput::cover);
    EXPECT_EQ(dialog->trimSize(), tessarine_export::TrimSize::s6x9);
    EXPECT_TRUE(dialogs->requests.isEmpty());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(message(), QString());

    // Saving from the preview writes the cover.
    const QString path = out.filePath(QStringLiteral("Dune-cover.pdf"));
    dialogs->answer(path);
    task = dialog->runExport();
    // Looked up again, since the pointer from the first run refers to the preview that was closed.
    preview = waitForPreview(window.get());
    ASSERT_TRUE(preview);
    preview->saveButton()->click();
    done = finishVoid(std::move(task));
    ASSERT_FALSE(done.error) << done.message();
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests[0].title, QStringLiteral("Save PDF"));
    EXPECT_EQ(dialogs->requests[0].suggestedName, QStringLiteral("Dune-cover.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file begins with this marker, so real output was written and not an empty file.
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    EXPECT_EQ(message(), QStringLiteral("Exported \"Dune-cover.pdf\" successfully."));
    ASSERT_EQ(events.size(), 1u);
}

// A package holds the interior, the cover and a preflight report in one ZIP. The save dialog's
// title, its extension and the suggested name all follow from that output, and the event still
// names the format as PDF.
TEST_F(ExportDialogsTest, APackageIsSavedAsAZipFromThePreview) {
    serveDraft({});
    Book b = book("Dune", {draft("First", true)});
    b.printCoverJson = printCover();
    startWith(projectWith({b}));
    auto* dialog = open(ProseExportKind::pdf);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !dialog->isLoadingPages(); }));
    dialog->pickTarget(PublishingTarget::selfPublishing);
    dialog->pickOutput(PdfOutput::package);
    EXPECT_EQ(dialog->exportButton()->text(), QStringLiteral("Export package"));
    const QString path = out.filePath(QStringLiteral("Dune-print-package.zip"));
    dialogs->answer(path);
    auto task = dialog->runExport();
    auto* preview = waitForPreview(window.get());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->tabs()->currentIndex(), 0);
    EXPECT_EQ(preview->saveButton()->text(), QStringLiteral("Save package"));
    preview->saveButton()->click();
    auto done = finishVoid(std::move(task));
    ASSERT_FALSE(done.error) << done.message();
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests[0].title, QStringLiteral("Save ZIP"));
    EXPECT_EQ(dialogs->requests[0].extensions, QStringList{QStringLiteral("zip")});
    EXPECT_EQ(dialogs->requests[0].suggestedName, QStringLiteral("Dune-print-package.zip"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray zip = file.readAll();
    EXPECT_TRUE(zip.startsWith("PK"));
    // ZIP stores entry names uncompressed, so searching the raw bytes finds them without unpacking
    // the archive.
    for (const char* name : {"Dune-interior.pdf", "Dune-cover.pdf", "preflight.json"})
        EXPECT_TRUE(zip.contains(name)) << name;
    EXPECT_EQ(message(), QStringLiteral("Exported \"Dune-print-package.zip\" successfully."));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->toString(), QStringLiteral("Exported \"Dune\" (First) as PDF"));
}

// An EPUB export replaces a missing cover with a default one, but print files must not go out with
// missing artwork. The export therefore stops before the preview and reports what its checks
// found.
TEST_F(ExportDialogsTest, ACoverPictureThatCannotBeDownloadedBlocksThePrintFiles) {
    const Json chapters = tessarine_client::parseJson(draftChaptersJson());
    const std::string picture = "0d000000-0000-4000-8000-000000000001";
    int assetRequests = 0;
    // The counter and the picture id are used by reference while the test runs; the chapters are
    // copied into the handler.
    server.peer.setHandler([&, chapters](const tessarine_client::testing::PeerRequest& r)
                               -> std::optional<tessarine_client::testing::PeerResponse> {
        // Makes the download of the picture fail, while the asset list further down still
        // describes it as present.
        if (r.path.starts_with("/files/")) return tessarine_client::testing::PeerResponse{404, "gone", "text/plain"};
        const std::string method = tessarine_client::parseJson(r.body).value("method", std::string());
        if (method == "getPagesForBook") return tessarine_client::testing::PeerResponse{200, "[]"};
        if (method == "getChaptersAndScenesForDraft")
            return tessarine_client::testing::PeerResponse{200, tessarine_client::dumpJson(chapters)};
        if (method == "getSceneContent")
            return tessarine_client::testing::PeerResponse{200, R"("[{\"insert\":\"Dunes.\\n\"}]")"};
        if (method == "getAssetsForProject") {
            ++assetRequests;
            // One asset the cover uses, one it does not.
            return tessarine_client::testing::PeerResponse{200, R"([
                {"id":")" + picture + R"(","projectId":"0e000000-0000-4000-8000-000000000001","storagePath":"files/)" +
                                                                    picture + R"(",
                 "originalFileName":"sea.png","mimeType":"image/png","byteSize":3,"pixelWidth":0,"pixelHeight":0,"createdAt":"2026-01-01T00:00:00.000Z"},
                {"id":"0d000000-0000-4000-8000-000000000002","projectId":"0e000000-0000-4000-8000-000000000001","storagePath":"files/x",
                 "originalFileName":"other.png","mimeType":"image/png","byteSize":3,"pixelWidth":0,"pixelHeight":0,"createdAt":"2026-01-01T00:00:00.000Z"}])"};
        }
        return tessarine_client::testing::PeerResponse{500, "{}"};
    });
    Book b = book("Dune", {draft("First", true)});
    b.printCoverJson = printCover(picture);
    startWith(projectWith({b}));
    auto* dialog = open(ProseExportKind::pdf);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !dialog->isLoadingPages(); }));
    dialog->pickTarget(PublishingTarget::print);
    auto done = finishVoid(dialog->runExport());
    ASSERT_FALSE(done.error) << done.message();
    // The asset list is fetched once for the cover, not once per picture or surface.
    EXPECT_EQ(assetRequests, 1);
    // Every finding of the run, warnings included, one per line.
    EXPECT_EQ(message(), QStringLiteral("Export failed: Most paperback printers require at least 24 interior pages.\n"
                                        "Cover artwork is unavailable.\n"
                                        "Full-surface artwork crosses the safe-area boundary.\n"
                                        "The barcode guide is enabled, but the publication has no ISBN."))
        << message().toStdString();
    EXPECT_FALSE(window->findChild<ProsePrintPreviewDialog*>());
    EXPECT_TRUE(dialogs->requests.isEmpty());
    EXPECT_FALSE(dialog->isExporting());
}

TEST_F(ExportDialogsTest, AStoredCoverThatIsNoJsonObjectFailsWithItsReason) {
    serveDraft({});
    Book b = book("Dune", {draft("First", true)});
    // Valid JSON, but an array. It gets through parsing and fails on the check for an object,
    // which has a message of its own.
    b.printCoverJson = "[1, 2]";
    startWith(projectWith({b}));
    auto* dialog = open(ProseExportKind::pdf);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !dialog->isLoadingPages(); }));
    dialog->pickTarget(PublishingTarget::print);
    auto done = finishVoid(dialog->runExport());
    ASSERT_FALSE(done.error) << done.message();
    EXPECT_EQ(message(), QStringLiteral("Export failed: The stored print cover is not a JSON object."));
}

// With no target picked, the PDF goes straight to the save dialog. No preview opens, so the task
// can be awaited directly.
TEST_F(ExportDialogsTest, AManuscriptPdfIsWritten) {
    serveDraft({page(tessarine_client::FrontMatterPageType::dedication, 0, true, "For M.")});
    startWith(projectWith({book("Dune", {draft("First", true)})}));
    auto* dialog = open(ProseExportKind::pdf);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !dialog->isLoadingPages(); }));
    dialogs->answer(out.filePath(QStringLiteral("Dune.pdf")));
    auto done = finishVoid(dialog->runExport());
    ASSERT_FALSE(done.error) << done.message();
    EXPECT_EQ(message(), QStringLiteral("Exported \"Dune.pdf\" successfully."));
    QFile file(out.filePath(QStringLiteral("Dune.pdf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->toString(), QStringLiteral("Exported \"Dune\" (First) as PDF"));
}

TEST_F(ExportDialogsTest, TheProjectExportCountsItsStepsAndNamesTheArchive) {
    Book b = book("Dune", {draft("First", true)});
    Chapter chapter;
    chapter.title = "Arrival";
    Scene s1, s2, s3;
    chapter.scenes = RecordList<Scene>{s1, s2, s3};
    // These three scenes sit in the project's own copy of the draft, apart from the two scenes
    // serveDraft answers with. b must be complete before projectWith copies it.
    b.drafts->begin()->chapters = RecordList<Chapter>{chapter};
    serveDraft({});
    // The export asks for these collections as well. An empty list counts as an answer, whereas a
    // failing route ends the export, as the next test shows for world.getAllNodes.
    for (const char* route : {"world.getAllNodes", "planningFolder.getFoldersForProject",
                              "mindMap.getMindMapsForProject", "researchBoard.getResearchBoardsForProject",
                              "timeline.getTimelinesForProject", "plot.getPlotsForProject", "note.getNotesForProject"})
        server.on(route, "[]");
    startWith(projectWith({b}, "My: Novel?"));
    // Given nullopt for the project, the dialog takes the one currently open, as its info text
    // shows.
    auto* frame = ProjectExportDialog::create(container(), std::nullopt, window.get());
    frame->setParent(window.get());
    frame->show();
    tessarine_testing::drainEvents();
    auto* dialog = frame->findChild<ProjectExportDialog*>();
    EXPECT_EQ(dialog->infoText(),
              QStringLiteral("Export \"My: Novel?\" as a ZIP archive that mirrors your workspace structure."));
    dialogs->answer(out.filePath(QStringLiteral("novel.zip")));
    QPointer<ProjectExportDialog> alive(dialog);
    auto done = finishVoid(dialog->runExport());
    ASSERT_FALSE(done.error) << done.message();
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests[0].title, QStringLiteral("Save Project Export"));
    // The colon and the question mark are dropped and the space stays, so "My: Novel?" becomes "My
    // Novel". The info text and the event keep the name as written.
    EXPECT_EQ(dialogs->requests[0].suggestedName, QStringLiteral("My Novel.zip"));
    EXPECT_EQ(message(), QStringLiteral("Exported \"My Novel.zip\" successfully."));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->toString(), QStringLiteral("Exported \"My: Novel?\" as a Markdown/Mermaid folder"));
    EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("novel.zip"))));
}

// Six routes are answered and world.getAllNodes is left out, so that request is the one to fail.
// The project has no books, hence no chapters or scenes to ask for.
TEST_F(ExportDialogsTest, AFailingWorldRequestEndsTheProjectExportWithItsMessage) {
    startWith(projectWith({}));
    auto* frame = ProjectExportDialog::create(container(), std::nullopt, window.get());
    frame->setParent(window.get());
    frame->show();
    tessarine_testing::drainEvents();
    auto* dialog = frame->findChild<ProjectExportDialog*>();
    for (const char* route : {"planningFolder.getFoldersForProject", "mindMap.getMindMapsForProject",
                              "researchBoard.getResearchBoardsForProject", "timeline.getTimelinesForProject",
                              "plot.getPlotsForProject", "note.getNotesForProject"})
        server.on(route, "[]");
    auto done = finishVoid(dialog->runExport());
    ASSERT_FALSE(done.error) << done.message();
    EXPECT_TRUE(message().startsWith(QStringLiteral("Export failed: "))) << message().toStdString();
    EXPECT_FALSE(dialog->isRunning());
    // The dialog can be used again after the failure, and since the data is gathered before a path
    // is asked for, no save dialog has appeared.
    EXPECT_TRUE(dialog->exportButton()->isEnabled());
    EXPECT_TRUE(dialogs->requests.isEmpty());
}

TEST_F(ExportDialogsTest, NoCurrentProjectDisablesTheProjectExport) {
    startWith(std::nullopt);
    auto* frame = ProjectExportDialog::create(container(), std::nullopt, window.get());
    frame->setParent(window.get());
    tessarine_testing::drainEvents();
    auto* dialog = frame->findChild<ProjectExportDialog*>();
    EXPECT_EQ(dialog->infoText(), QStringLiteral("No project is currently open."));
    EXPECT_FALSE(dialog->exportButton()->isEnabled());
    // Deleting a child takes it out of its parent's list, so the window does not delete the frame
    // a second time in TearDown.
    delete frame;
}

TEST_F(ExportDialogsTest, TheSectionWrapsItsCardsAndOpensAPlaceholderForImports) {
    // Registries without the import feature: its cards open the placeholder.
    auto registries = std::make_shared<const Registries>();
    startWith(projectWith({}), {registriesProvider.overrideWithValue(registries)});
    // Owned by the window but not placed in a layout, so its size must be set by hand, here and
    // again when the window shrinks.
    auto* section = new ImportExportSection(container(), window.get());
    section->resize(1200, 800);
    section->show();
    tessarine_testing::drainEvents();
    QStringList titles;
    for (auto* c : section->cards()) titles << c->title();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Scrivener"), QStringLiteral("Markdown"),
                                   QStringLiteral("Word (DOCX)"), QStringLiteral("EPUB"), QStringLiteral("PDF"),
                                   QStringLiteral("DOCX"), QStringLiteral("Project Folder")}));
    EXPECT_EQ(section->sideSpace(), 48);
    // Four cards of 280 with gaps of 20 need 1180.
    EXPECT_EQ(section->exportFlow()->rowsAt(1180), 1);
    // One pixel short of 1180 the fourth card wraps, leaving three and one. At 600 two cards fit
    // in a row, as 2 x 280 + 20 is 580 and a third would need 880; at 300 each card has a row to
    // itself.
    EXPECT_EQ(section->exportFlow()->rowsAt(1179), 2);
    EXPECT_EQ(section->exportFlow()->rowsAt(600), 2);
    EXPECT_EQ(section->exportFlow()->rowsAt(300), 4);
    // Both are resized, because the section does not follow the window by itself. The side space
    // then drops from 48 to 16.
    window->resize(500, 800);
    section->resize(500, 800);
    tessarine_testing::drainEvents();
    EXPECT_EQ(section->sideSpace(), 16);
    // "Markdown" is an import card, so with the empty registries it opens the placeholder; "PDF"
    // is an export card and opens its real dialog.
    section->card(QStringLiteral("Markdown"))->click();
    tessarine_testing::drainEvents();
    auto* placeholder = window->findChild<TessarineDialog*>(QStringLiteral("importPlaceholderDialog"));
    ASSERT_NE(placeholder, nullptr);
    placeholder->closeWith(std::nullopt);
    section->card(QStringLiteral("PDF"))->click();
    tessarine_testing::drainEvents();
    EXPECT_NE(window->findChild<TessarineDialog*>(QStringLiteral("pdfExportDialog")), nullptr);
}

// A preview left while its pages render: the view renders on a thread of its own, which reads
// the document, which reads the preview's bytes; both outlive the view.
TEST(ProsePdfPreviewTest, LeavingWhilePagesRenderEndsTheRenderingFirst) {
    QByteArray pdf;
    {
        // The order of these three matters. They are destroyed in reverse: the painter ends first,
        // then the writer and then the buffer, so the PDF in the byte array is complete when the
        // block closes.
        QBuffer bytes(&pdf);
        bytes.open(QIODevice::WriteOnly);
        QPdfWriter writer(&bytes);
        QPainter p(&writer);
        // Pages dense enough that drawing one takes a while.
        for (int page = 0; page < 4; ++page) {
            // A QPdfWriter begins with a page already open, so newPage is skipped for the first
            // one; otherwise there would be five pages, not four.
            if (page > 0) writer.newPage();
            // The remainders wrap at different lengths, which spreads the lines over the page. For
            // i = 100 the line runs from (120, 300) to (3560, 5800).
            for (int i = 0; i < 5000; ++i) p.drawLine(i % 97 * 40, i % 3001 * 3, 4000 - i % 89 * 40, 6000 - i % 2999 * 2);
        }
    }
    QWidget window;
    window.resize(900, 1100);
    auto* preview = new ProsePdfPreview(pdf, QStringLiteral("dense.pdf"), &window);
    preview->resize(window.size());
    window.show();
    // Qt does not paint a window that is not exposed, and a document that is not ready has no
    // pages to draw, so the repaint below needs both.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        return window.windowHandle() && window.windowHandle()->isExposed() &&
               preview->document()->status() == QPdfDocument::Status::Ready;
    }));
    EXPECT_EQ(preview->document()->pageCount(), 4);
    // The pages in sight go to the render thread; the preview is left at once.
    preview->view()->viewport()->repaint();
    // These turn null when their objects are destroyed, which lets the test check after the delete
    // that view and document went with the preview.
    QPointer<QPdfView> view = preview->view();
    QPointer<QPdfDocument> document = preview->document();
    delete preview;
    EXPECT_FALSE(view);
    EXPECT_FALSE(document);
    // Lets events still queued from the rendering be delivered now; one that reached a destroyed
    // object would show up here.
    tessarine_testing::drainEvents();
}

TEST(DeviceScale, FitsTheDeviceWithItsMarginAndNeverGoesBelowZero) {
    struct Case {
        PreviewDevice device;
        QSizeF stage;
        double scale;
    };
    // The scale is the smaller of the two ratios after 64 is taken off each side of the stage. For
    // the iPhone at 2000 x 490 the height decides: 490 - 64 = 426, and 426 / 852 = 0.5. A stage of
    // 40 x 40 leaves -24, which gives 0 and not a negative scale.
    const Case cases[] = {
        {PreviewDevice::iphone, QSizeF(393 + 64, 852 + 64), 1.0},
        {PreviewDevice::iphone, QSizeF(2000, 426 + 64), 0.5},
        {PreviewDevice::ipad, QSizeF(350 + 64, 2000), 0.5},
        {PreviewDevice::paperback, QSizeF(480 * 2 + 64, 720 * 2 + 64), 2.0},
        {PreviewDevice::paperwhite, QSizeF(40, 40), 0.0},
    };
    // The label is added to a failure, since the loop would otherwise not tell which device it
    // was.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(deviceScale(c.device, c.stage), c.scale) << deviceSpec(c.device).label;
    EXPECT_STREQ(deviceSpec(PreviewDevice::paperback).label, "Paperback 6×9");
    EXPECT_EQ(deviceSpec(PreviewDevice::paperback).frameRadius, 4);
}

TEST_F(ExportDialogsTest, ThePreviewShowsTheDraftAndSwitchesThemeAndDevice) {
    serveDraft({page(tessarine_client::FrontMatterPageType::dedication, 0, true, "For the keepers"),
                page(tessarine_client::FrontMatterPageType::aboutAuthor, 1, false, "Hidden page")});
    startWith(projectWith({}));
    // The screen is given its book and draft directly, so the project itself can stay empty.
    Book b = book("Dune", {draft("First", true)});
    auto* screen = new BookPreviewScreen(container(), b, *b.drafts->begin(), window.get());
    screen->setGeometry(window->rect());
    screen->QWidget::show();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !screen->isLoading(); }));
    // "loud" comes from the scene content and "Arrival" from the chapter list, so together they
    // show that both answers reached the page. The disabled page must be left out.
    EXPECT_TRUE(screen->html().contains(QStringLiteral("loud")));
    EXPECT_TRUE(screen->html().contains(QStringLiteral("Arrival")));
    EXPECT_FALSE(screen->html().contains(QStringLiteral("Hidden page")));
    const QString before = screen->html();
    const QRect phone = screen->frameRect();
    screen->selectDevice(PreviewDevice::paperback);
    EXPECT_NE(screen->frameRect().size(), phone.size());
    // A device changes the frame around the text and not the text itself, so the HTML stays the
    // same; a theme does change it, as the last check shows.
    EXPECT_EQ(screen->html(), before);
    const int thriller = screen->themeBox()->findText(QStringLiteral("Thriller"));
    ASSERT_GE(thriller, 0);
    screen->themeBox()->setCurrentIndex(thriller);
    // QComboBox emits activated only when a user picks an entry. setCurrentIndex does not, so the
    // signal is sent by hand to run the code that reacts to a choice.
    Q_EMIT screen->themeBox()->activated(thriller);
    EXPECT_EQ(screen->themeKey(), "thriller");
    EXPECT_NE(screen->html(), before);
}

// No answers are scripted, so the requests of the preview fail.
TEST_F(ExportDialogsTest, AFailedPreviewLoadSaysSo) {
    startWith(projectWith({}));
    Book b = book("Dune", {draft("First", true)});
    auto* screen = new BookPreviewScreen(container(), b, *b.drafts->begin(), window.get());
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return screen->error().has_value(); }));
    // Loading stays true after a failure, so waiting for it to turn false would time out here;
    // error() is what tells that the load has ended.
    EXPECT_TRUE(screen->isLoading());
    EXPECT_FALSE(screen->themeBox()->isEnabled());
}

}  // namespace
