// The export screens against a real local server, driven as an author would: a book seeded with
// two drafts, a part, scenes with bold text, footnotes and hostile text, three matter pages (one
// off) and an uploaded cover is exported from the Import / Export section as EPUB, DOCX,
// manuscript PDF and a project folder; the files pass the outside checkers where the machine has
// them. Print files without a print cover and a server that stops mid-export fail with their
// messages and write nothing. A formatting theme is built, saved, assigned, offered by the EPUB
// dialog and deleted; another author's shared theme is found and copied; a 150,000-word draft is
// previewed on two devices. Screenshots land in the build folder.

#include "studio_harness.h"
#include "signed_up_author.h"
#include "studio_project.h"
#include "fake_file_dialogs.h"

#include "core/events/app_event.h"
#include "core/providers/book_formats_provider.h"
#include "core/providers/current_author.h"
#include "core/providers/project_providers.h"
#include "core/providers/core_providers.h"
#include "core/session/app_session.h"
#include "core/registry/registries.h"
#include "features/workspace/tree/workspace_tree.h"
#include "core/state/guarded.h"
#include "features/export/book_format_dialog.h"
#include "features/export/book_preview_screen.h"
#include "features/export/format_builder_rules.h"
#include "features/export/format_builder_screen.h"
#include "features/export/shared_formats_gallery.h"
#include "features/export/import_export_section.h"
#include "features/export/project_export_dialog.h"
#include "features/export/prose_export_dialog.h"
#include "features/export/prose_print_preview.h"
#include "features/import/docx_import_dialog.h"
#include "features/import/markdown_import_dialog.h"
#include "features/manuscript/document_editor.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/workspace/workspace_tab.h"
#include "editor/rich_editor.h"
#include "cover/cover_templates.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/dialogs/dialog_action_button.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/book_format.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/illustration_assets_and_generation_history.h"
#include "protocol/definitions/project_record.h"
#include "toolbar/flow_layout.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTextBrowser>
#include <QStandardPaths>
#include <QTest>
#include <QTemporaryDir>

namespace export_e2e {

using namespace tessarine_studio;
using namespace tessarine_studio::export_screens;
using namespace tessarine_testing;

// The outcome of one outside program. An exit code of -1 stands for a run that timed out or did
// not end normally, so a check for 0 fails on both.
struct Run {
    int exitCode = -1;
    QString output;
};

// Runs an outside checker; none when the machine does not have it.
std::optional<Run> runTool(const QString& program, const QStringList& args) {
    // The program is looked up on the PATH first, so callers can tell a missing tool (no value)
    // from one that ran and failed (a Run whose code is not 0). They wrap the call in an if and
    // leave the check out when there is no value.
    if (QStandardPaths::findExecutable(program).isEmpty()) return std::nullopt;
    QProcess process;
    // Error output is merged into standard output, so the text shown by a failing check also holds
    // what the tool wrote to stderr.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(120))) {
        process.kill();
        return Run{-1, QStringLiteral("timed out")};
    }
    // QProcess gives a meaningful exit code only after a normal exit. After a crash the number
    // could be anything, so -1 replaces it.
    return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               QString::fromUtf8(process.readAll())};
}

// Makes a plain 600 x 900 picture, the 2:3 shape of a 6 x 9 inch cover, encoded in memory so that
// no fixture file is needed.
QByteArray pngCover() {
    QImage image(600, 900, QImage::Format_RGB32);
    // A QImage made from a size alone holds uninitialised pixels, so the fill is what makes the
    // picture the same in each run.
    image.fill(QColor(0x2b, 0x4a, 0x6f));
    QByteArray bytes;
    // The buffer writes into the byte array it points at. The array must therefore outlive the
    // buffer, and it holds the finished PNG once save has run.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Front artwork at 300 dpi for a 6 x 9 inch book: night sea, a lighthouse and its beam.
QByteArray pngArtwork() {
    // 6 inches x 300 dots gives 1800 and 9 x 300 gives 2700.
    QImage image(1800, 2700, QImage::Format_RGB32);
    image.fill(QColor(0x12, 0x23, 0x3d));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 1900, 1800, 800), QColor(0x1d, 0x4e, 0x6b));
    p.setBrush(QColor(0xf2, 0xd0, 0x6b));
    // Without this the shapes below would get the default one-pixel black outline.
    p.setPen(Qt::NoPen);
    // Later shapes cover earlier ones, so the order matters: the beam's point at (900, 1150) goes
    // under the tower, and the lamp, reaching from y 1030 to 1210, is drawn over the tower's top
    // edge at 1150.
    p.drawPolygon(QPolygon({QPoint(900, 1150), QPoint(0, 900), QPoint(0, 1400)}));
    p.setBrush(QColor(0xe8, 0xe4, 0xda));
    p.drawRect(820, 1150, 160, 800);
    p.setBrush(QColor(0xf2, 0xd0, 0x6b));
    p.drawEllipse(QPoint(900, 1120), 90, 90);
    // Painting ends before the image is encoded, so the painter no longer holds the image when it
    // is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The stored cover: the artwork over the whole front with the title on it, a blurb on the back and
// the title along a spine made for 240 pages.
std::string printCoverJson(const std::string& artworkId) {
    // Builds one text element. What the three texts share (font, colour, centring, no rotation) is
    // fixed here, and the caller gives the id, the surface, the box, the words, the size and the
    // weight.
    const auto text = [](const char* id, const char* surface, double x, double y, double w, double h, const char* words,
                         double size, bool bold) {
        return nlohmann::ordered_json{{"id", id},
                                      {"type", "text"},
                                      {"surface", surface},
                                      {"sortOrder", 0},
                                      {"x", x},
                                      {"y", y},
                                      {"width", w},
                                      {"height", h},
                                      {"rotationDegrees", 0.0},
                                      {"opacity", 1.0},
                                      {"locked", false},
                                      {"text", words},
                                      {"fontKey", "ebGaramond"},
                                      {"fontSizePt", size},
                                      {"lineHeight", 1.2},
                                      {"letterSpacingPt", 0.0},
                                      {"bold", bold},
                                      {"italic", false},
                                      {"color", "#F5EFE0"},
                                      {"alignment", "center"}};
    };
    // The spine text is built apart from the other two because the helper sets the rotation to 0.
    // The next statement replaces that value, and the element is then put into the list with its
    // turn already made.
    auto spine = text("0f000000-0000-4000-8000-000000000003", "spine", 0.1, 0.1, 0.8, 0.8,
                      "THE TIDE KEEPER · ADA QUILL", 12, true);
    spine["rotationDegrees"] = 90.0;
    // The manual count of 240 pages sets the spine's width, whatever the length of the draft. On
    // cream paper at 0.18 pt a page that is 240 x 0.18 = 43.2 pt, a number the print test relies
    // on when it measures the finished wrap.
    return nlohmann::ordered_json{
        {"version", 2},
        {"paperPreset", "kdpCream"},
        {"bleedPt", 9.0},
        {"safeMarginPt", 18.0},
        {"surfaces",
         {{"front", {{"background", "#12233D"}, {"assetId", artworkId}}},
          {"back", {{"background", "#12233D"}}},
          {"spine", {{"background", "#0B1626"}}}}},
        {"elements",
         nlohmann::ordered_json::array(
             {text("0f000000-0000-4000-8000-000000000001", "front", 0.1, 0.08, 0.8, 0.2, "The Tide Keeper", 36, true),
              text("0f000000-0000-4000-8000-000000000002", "back", 0.1, 0.2, 0.8, 0.3,
                   "A keeper, a storm,\nand one light left burning.", 16, false),
              spine})},
        {"showBarcodeGuide", true},
        {"prosePagination", {{"mode", "manual"}, {"manualPageCount", 240}}}}
        .dump();
}

// Whether a PDF view shows its pages yet: the cover's night blue or the interior's black text.
bool showsPages(QPdfView* view) {
    // A document that is still loading has no pages to draw, so a dark pixel seen before Ready
    // would prove nothing. Callers poll this function until it returns true.
    if (view->document()->status() != QPdfDocument::Status::Ready) return false;
    // Taking the viewport alone keeps the view's frame and scroll bars out of the picture, whose
    // dark pixels could pass for page content.
    const QImage shot = view->viewport()->grab().toImage();
    // Looking at each third pixel both ways reads about a ninth of the picture, which is enough
    // for a filled cover or lines of text. The front's #12233D has a grey value of (18 x 11 + 35 x
    // 16 + 61 x 5) / 32 = 33, below the limit of 60, while white paper has 255.
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            if (qGray(shot.pixel(x, y)) < 60) return true;
    return false;
}

// The fixture the export tests share: a studio signed in to a local server, with faked file
// dialogs and a record of app events. Tests set up their data first (mostly with seedBook), move
// to the section with goToSection, open a dialog with openCard and then read the files, the shell
// message and the dialog requests. The members hold what one step leaves for the next, such as the
// seeded book and its active draft.
class ExportE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    // No project is made at sign-up, because the tests create their own with the names and
    // contents they check for.
    ExportE2E()
        : SignedUpAuthorWithProject({.email = "export@example.org", .size = {1280, 860}, .withProject = false}) {}

    // The fake dialogs and the event listener are in place before the base class starts the
    // studio, so a file dialog or an event during start-up already reaches them.
    void SetUp() override {
        dialogs = std::make_shared<FakeFileDialogs>();
        scoped = std::make_unique<tessarine_studio::ScopedFileDialogs>(dialogs);
        // Events are kept as their text, so that tests can compare them with the wording an author
        // would read.
        subscription = appEventBus.listen([this](const AppEventPtr& e) { events << e->toString(); });
        ASSERT_NO_FATAL_FAILURE(SignedUpAuthorWithProject::SetUp());
    }
    // The listener captures this fixture, so it is dropped first and cannot be called while the
    // studio is being taken down. The studio goes before the fake dialogs, so its widgets never
    // outlive the dialogs they may ask.
    void TearDown() override {
        subscription = {};
        studio.reset();
        scoped.reset();
    }

    // Turns the list of insert operations into the JSON text that scenes and matter pages are
    // stored as. dump() escapes control characters such as U+0001, and it throws if a string is
    // not valid UTF-8.
    static std::string delta(const nlohmann::ordered_json& ops) { return ops.dump(); }

    // Writes the test book straight through the client and then makes the studio load it. It uses
    // fatal assertions, which only leave this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void seedBook() {
        using namespace tessarine_client;
        const auto authUser = container().read(authSessionProvider)->currentSession()->authUserId;
        auto profile = await(client().author.getAuthorProfile(authUser));
        ASSERT_TRUE(profile);
        await(client().author.updateProfile(profile->id, "Ada Quill", std::nullopt, std::nullopt, std::nullopt, false));
        // The profile is read again after the update, because the project request below carries a
        // copy of it and the first copy still has the old name.
        profile = await(client().author.getAuthorProfile(authUser));
        NewProjectRequest request;
        request.authorProfile = *profile;
        // The colon and the question mark are there on purpose: the project export must drop them
        // from the suggested file name, giving "Harbour Lights.zip".
        request.name = "Harbour: Lights?";
        project = await(client().projects.createProject(request));
        // The title holds the characters that XML escapes and that file names may refuse. Exports
        // must keep it whole in the event text but offer "The Tide & Keeper" as a file name.
        auto made = await(client().projects.createBook({.project = project, .title = "The <Tide> & \"Keeper\""}));
        // The picture is uploaded before the book is updated, because the book refers to it by the
        // path the upload returns.
        const auto coverPath = await(client().fileUpload.uploadCover(pngCover(), "cover.png"));
        made = made.copyWith({.frontCoverPath = coverPath});
        await(client().projects.updateBook(made));
        // The copy kept here already has the cover path. storePrintCover builds its update from
        // this copy, so a book without the path would lose its front cover there.
        book = made;
        // Two drafts are made, and the later one becomes active. A dialog that simply took the
        // first draft would show "Early" and fail the check for "Second".
        const auto early =
            await(client().projects.createDraft({.name = "Early", .bookId = book.id, .skipInitialContent = true}));
        const auto second =
            await(client().projects.createDraft({.name = "Second", .bookId = book.id, .skipInitialContent = true}));
        (void)early;
        await(client().projects.setDraftActive(second.id));
        draftId = second.id;
        // The first chapter belongs to a part and the second to none, so one export covers both
        // cases.
        const auto part = await(client().bookPart.createPart(second.id, "Part One: Arrival"));
        const auto one = await(client().projects.createChapter(
            {.draftId = second.id, .title = "Landfall", .skipInitialScene = true, .partId = part.id}));
        const auto two = await(client().projects.createChapter(
            {.draftId = second.id, .title = "Fog & <Bells>", .skipInitialScene = true}));
        // Two scenes go to the first chapter and one to the second. The first has a bold run and a
        // footnote. The second has a script tag, the end mark of a CDATA section, the control
        // character U+0001, which XML 1.0 does not allow, and U+202E, which reverses the direction
        // of text.
        const std::vector<std::pair<UuidValue, nlohmann::ordered_json>> scenes = {
            {one.id, nlohmann::ordered_json::array(
                         {{{"insert", "The harbour was "}},
                          {{"insert", "loud"}, {"attributes", {{"bold", true}}}},
                          {{"insert", " that night"}, {"attributes", {{"footnote", "Every night, in truth."}}}},
                          {{"insert", ".\n"}}})},
            {one.id, nlohmann::ordered_json::array(
                         {{{"insert", "Hostile: <script>alert('x')</script> & ]]> \x01 \"quotes\" \u202e\n"}}})},
            {two.id, nlohmann::ordered_json::array({{{"insert", "Second chapter text.\n"}}})},
        };
        int n = 0;
        // The scene number runs on across chapters, so the second chapter's scene is called "Scene
        // 3".
        for (const auto& [chapter, ops] : scenes) {
            const auto scene =
                await(client().projects.createScene({.chapterId = chapter, .name = "Scene " + std::to_string(++n)}));
            ASSERT_TRUE(scene);
            await(client().projects.saveSceneContent(scene->id, delta(ops), 5, 5, 30));
            ++sceneCount;
        }
        // Adds one matter page to the seeded book. The order given here is the order in which the
        // export dialog is expected to list the pages.
        const auto addPage = [&](FrontMatterPageType type, std::int64_t order, bool enabled, std::string title,
                                 std::string content) {
            FrontMatterPage page;
            page.bookId = book.id;
            page.pageType = type;
            page.sortOrder = order;
            page.isEnabled = enabled;
            page.title = title;
            page.content = content;
            return await(client().frontMatter.createPage(page));
        };
        addPage(FrontMatterPageType::dedication, 0, true, "Dedication",
                delta(nlohmann::ordered_json::array({{{"insert", "For the lighthouse keepers.\n"}}})));
        // The epigraph has no title, so its row in the dialog must fall back to the name of its
        // page type, "Epigraph".
        addPage(FrontMatterPageType::epigraph, 1, true, "",
                delta(nlohmann::ordered_json::array({{{"insert", "The sea remembers.\n"}}})));
        // This page is switched off, so the dialog must still list it but leave its box unticked.
        addPage(FrontMatterPageType::aboutAuthor, 2, false, "About Ada",
                delta(nlohmann::ordered_json::array({{{"insert", "Ada writes.\n"}}})));
        // The current project is set on the server before the studio's cached values are thrown
        // away. The other way round, the reload could still find the author without this project.
        await(client().projects.setAuthorCurrentProject(*profile, project.id));
        container().invalidate(authorProfileProvider);
        container().invalidate(initialLoadProvider);
        // A provider that is reloading may still hold its old value, so the wait asks for both:
        // loading over and a value present. That value is a pointer to an optional project whose
        // book list is optional too, so each layer is tested before the next is opened.
        ASSERT_TRUE(waitForServer([&] {
            const auto v = container().read(initialLoadProvider);
            return !v.isLoading() && v.valueOrNull() && v.valueOrNull()->has_value() && (*v.valueOrNull())->books &&
                   !(*v.valueOrNull())->books->empty();
        }));
    }

    // Looks the section up anew on each call and returns null when none is visible. Calls such as
    // section()->card(...) therefore count on goToSection having waited for it.
    ImportExportSection* section() {
        for (auto* s : studio->findChildren<ImportExportSection*>())
            if (s->isVisible()) return s;
        return nullptr;
    }

    // A book row's menu entry in the project tree, as the author chooses it.
    void runBookEntry(const tessarine_client::UuidValue& bookId, const QString& label) {
        MainScreen* main = mainScreenOf(*studio);
        ASSERT_TRUE(main);
        RailItem* entry = main->rail()->entryFor(TessarineSection::workspace);
        ASSERT_TRUE(entry);
        click(entry);
        WorkspaceTree* tree = nullptr;
        const TreeNode* row = nullptr;
        // The tree is searched with the id in lower case, so the text is brought to that form
        // first.
        const QString id = QString::fromStdString(bookId.toString()).toLower();
        // The tree and the row are both looked up again on each try, since the click above may
        // still be building the workspace and the row comes only once its book is listed.
        ASSERT_TRUE(waitUntil([&] {
            tree = studio->findChild<WorkspaceTree*>();
            return tree && (row = tree->findNode(id)) != nullptr;
        }));
        // The first entry with this label is run and the function returns at once. Reaching the
        // end of the loop means the menu has no such entry, which fails the test with the label
        // that was missing.
        for (const TreeMenuItem& e : tree->menuEntries(*row))
            if (e.label == label) return tree->runAction(e, row);
        FAIL() << "no entry " << label.toStdString();
    }

    // Clicks the rail entry and waits until the section is visible, which is the state openCard
    // needs.
    void goToSection() {
        MainScreen* main = mainScreenOf(*studio);
        ASSERT_TRUE(main);
        RailItem* entry = main->rail()->entryFor(TessarineSection::importExport);
        ASSERT_TRUE(entry);
        click(entry);
        ASSERT_TRUE(waitUntil([&] { return section() != nullptr; }));
    }

    // Presses a card and returns its export dialog once it is ready to use. The function returns a
    // pointer, so it cannot use ASSERT and notes a timeout with EXPECT; callers must still check
    // the result for null.
    ProseExportDialog* openCard(const QString& title, const char* dialogName) {
        section()->card(title)->click();
        ProseExportDialog* dialog = nullptr;
        // Dialogs that were closed may still be among the studio's children, so they are passed
        // over. The wait also covers the loading of the book, the draft and the matter pages,
        // because the tests read and change those right away.
        EXPECT_TRUE(waitForServer([&] {
            for (auto* d : studio->findChildren<TessarineDialog*>(QString::fromLatin1(dialogName)))
                if (!d->isClosed()) dialog = d->findChild<ProseExportDialog*>();
            return dialog && dialog->selectedBook() && !dialog->isLoadingPages() && dialog->selectedDraft();
        }));
        return dialog;
    }

    // The text the studio currently shows in its shell message. The tests compare it with the
    // expected wording and also print it when a file did not appear, as it then tells why the
    // export failed.
    QString message() { return currentShellMessage(studio.get()); }

    // Saves the book's print cover on the server and waits until the studio has it.
    void storePrintCover(const std::string& json) {
        // The ISBN has a correct check digit: weighting the first twelve digits 1 and 3 in turn
        // gives 104, and the final 6 brings that to 110, a multiple of ten.
        book = book.copyWith({.isbn = std::string("978-1-4028-9462-6"), .printCoverJson = json});
        await(client().projects.updateBook(book));
        // The book was changed through the client and not through a screen, so the studio's loaded
        // copy is stale until it is thrown away here.
        container().invalidate(initialLoadProvider);
        // Waiting for the cover itself matters, since the stale project also has a book and would
        // satisfy a check for books alone. The front book is the right one because seedBook made
        // just one.
        ASSERT_TRUE(waitForServer([&] {
            const auto v = container().read(initialLoadProvider);
            return !v.isLoading() && v.valueOrNull() && v.valueOrNull()->has_value() && (*v.valueOrNull())->books &&
                   !(*v.valueOrNull())->books->empty() && (*v.valueOrNull())->books->front().printCoverJson;
        }));
    }

    // Picks an entry as a user would. setCurrentIndex does not emit activated, which Qt keeps for
    // choices made by the user, so the signal is sent by hand for code that listens to it. A text
    // that is not in the list gives index -1 and fails before anything changes.
    static void choose(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }

    // A press and release on the preview's cover tab, as the pointer gives them; waits for its page.
    static void showCoverTab(ProsePrintPreviewDialog* preview) {
        // The cover is the second tab, index 1. The events go to the tab bar and not to the tab
        // widget, because the bar is what handles the pointer.
        QTabBar* bar = preview->tabs()->tabBar();
        const QPointF at = QRectF(bar->tabRect(1)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &press);
        // In a release event the button that changed is the left one, but no button is held any
        // more, so the fifth argument differs from that of the press.
        QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &release);
        ASSERT_EQ(preview->tabs()->currentIndex(), 1);
        ASSERT_TRUE(waitUntil([&] { return showsPages(preview->coverPreview()->view()); }));
    }

    // Presses Export and waits until the dialog closed or came back to its settings.
    bool exportAndWait(ProseExportDialog* dialog) {
        // A finished export may close and delete the dialog, so it is watched through a QPointer,
        // which turns null with it. True means that the export ended, not that it succeeded: a
        // refused export also comes back to its settings and returns true. Callers check the file
        // and the message for the result.
        QPointer<ProseExportDialog> alive(dialog);
        click(dialog->exportButton());
        return waitForServer([&] { return !alive || !alive->isExporting(); }, std::chrono::seconds(120));
    }

    // Exports are written to this folder, which is deleted together with the fixture.
    QTemporaryDir out;
    // Shared with the scoped replacement below, so that a test can queue the path the next dialog
    // returns and read afterwards which dialogs were asked for.
    std::shared_ptr<FakeFileDialogs> dialogs;
    std::unique_ptr<tessarine_studio::ScopedFileDialogs> scoped;
    ZenBusSubscription<AppEventPtr> subscription;
    // The texts of the app events in the order they arrived since SetUp.
    QStringList events;
    // The book as last sent to the server; changes start from this copy.
    tessarine_client::Book book;
    // The active draft, "Second", with which the print test compares the report in the package.
    tessarine_client::UuidValue draftId;
    int sceneCount = 0;
};

// Runs each format in turn in one studio, so a dialog must be closed again before the next card is
// opened. Outside tools are used where they are installed; the checks of files, messages and names
// run without them.
TEST_F(ExportE2E, ExportsEveryProseFormatAndTheProjectFromTheSection) {
    ASSERT_NO_FATAL_FAILURE(seedBook());
    ASSERT_NO_FATAL_FAILURE(goToSection());
    saveShot(*studio, QStringLiteral("section_wide"));

    // EPUB: target Print, theme Fantasy, the epigraph unticked.
    auto* epub = openCard(QStringLiteral("EPUB"), "epubExportDialog");
    ASSERT_TRUE(epub);
    // The active draft is chosen, although "Early" was made first.
    EXPECT_EQ(epub->selectedDraft()->name, "Second");
    // Changing the index alone does not count as a choice by the user, so activated is emitted
    // too, here and for the theme below.
    epub->targetBox()->setCurrentIndex(1);
    Q_EMIT epub->targetBox()->activated(1);
    const int fantasy = epub->themeBox()->findText(QStringLiteral("Fantasy"));
    ASSERT_GE(fantasy, 0);
    epub->themeBox()->setCurrentIndex(fantasy);
    Q_EMIT epub->themeBox()->activated(fantasy);
    const auto rows = epub->matterRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1]->label(), QStringLiteral("Epigraph"));
    EXPECT_FALSE(rows[2]->checkBox()->isChecked());
    // Clicking the row unticks the epigraph. Of the three pages one was off from the start and one
    // is now, which leaves only the dedication enabled.
    click(rows[1]);
    EXPECT_EQ(epub->enabledPageIds().size(), 1u);
    saveShot(*studio, QStringLiteral("epub_dialog"));
    const QString epubPath = out.filePath(QStringLiteral("tide.epub"));
    // The path is queued before Export is pressed, because the save dialog is asked for while the
    // export runs.
    dialogs->answer(epubPath);
    ASSERT_TRUE(exportAndWait(epub));
    ASSERT_TRUE(QFile::exists(epubPath)) << message().toStdString();
    // The message names the suggested file, not the "tide.epub" that was chosen. The angle
    // brackets and the quotes are gone from the name and the ampersand stays, while the event
    // checked next keeps the title exactly as the author wrote it.
    EXPECT_EQ(message(), QStringLiteral("Exported \"The Tide & Keeper.epub\" successfully."));
    EXPECT_TRUE(events.contains(QStringLiteral("Exported \"The <Tide> & \"Keeper\"\" (Second) as EPUB")))
        << events.join(QLatin1Char('\n')).toStdString();
    saveShot(*studio, QStringLiteral("epub_exported"));
    // The Debian epubcheck is a jar; run through java where binfmt does not know jars.
    const bool jar = QFile::exists(QStringLiteral("/usr/share/java/epubcheck.jar"));
    // Without java, or without epubcheck where there is no jar, the result has no value and the
    // block is skipped.
    if (const auto check =
            jar ? runTool(QStringLiteral("java"),
                          {QStringLiteral("-jar"), QStringLiteral("/usr/share/java/epubcheck.jar"), epubPath})
                : runTool(QStringLiteral("epubcheck"), {epubPath})) {
        EXPECT_EQ(check->exitCode, 0) << check->output.toStdString();
        // Two wordings of a good result are accepted. This comes on top of the exit code, so that
        // warnings fail the test too.
        EXPECT_TRUE(check->output.contains(QStringLiteral("0 fatals / 0 errors / 0 warnings")) ||
                    check->output.contains(QStringLiteral("No errors or warnings detected")))
            << check->output.toStdString();
    }

    // DOCX: the document's XML is well formed, and LibreOffice opens it where installed.
    auto* docx = openCard(QStringLiteral("DOCX"), "docxExportDialog");
    ASSERT_TRUE(docx);
    saveShot(*studio, QStringLiteral("docx_dialog"));
    const QString docxPath = out.filePath(QStringLiteral("tide.docx"));
    dialogs->answer(docxPath);
    ASSERT_TRUE(exportAndWait(docx));
    ASSERT_TRUE(QFile::exists(docxPath)) << message().toStdString();
    // The last request is the one this export made, so the title proves that the DOCX dialog was
    // asked for and not the one before it.
    EXPECT_EQ(dialogs->requests.last().title, QStringLiteral("Save DOCX"));
    const QDir unpacked(out.filePath(QStringLiteral("docx")));
    if (const auto unzip =
            runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), docxPath, QStringLiteral("-d"), unpacked.path()})) {
        ASSERT_EQ(unzip->exitCode, 0) << unzip->output.toStdString();
        // With --noout the files are only parsed, and output appears just for errors. The hostile
        // scene makes this check count: a raw U+0001 or an unescaped tag from it would break the
        // document. The footnote in the first scene is why the footnotes part is read as well.
        const auto lint = runTool(QStringLiteral("xmllint"),
                                  {QStringLiteral("--noout"), unpacked.filePath(QStringLiteral("word/document.xml")),
                                   unpacked.filePath(QStringLiteral("word/footnotes.xml"))});
        // Once unzip has been found, xmllint is required too, unlike the other tools here.
        ASSERT_TRUE(lint);
        EXPECT_EQ(lint->exitCode, 0) << lint->output.toStdString();
    }
    // LibreOffice names its result after the input, so tide.docx becomes office/tide.txt. The file
    // is checked as well as the exit code, because it is the proof that the document was opened
    // and converted.
    if (const auto office =
            runTool(QStringLiteral("soffice"),
                    {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("txt"),
                     QStringLiteral("--outdir"), out.filePath(QStringLiteral("office")), docxPath})) {
        EXPECT_EQ(office->exitCode, 0) << office->output.toStdString();
        EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("office/tide.txt"))));
    } else {
        std::cout << "soffice is not installed: the DOCX was not opened in LibreOffice\n";
    }

    // Manuscript PDF with the uploaded cover as its first page.
    auto* pdf = openCard(QStringLiteral("PDF"), "pdfExportDialog");
    ASSERT_TRUE(pdf);
    // The uploaded picture is left out unless this box is ticked, so the click turns it on and the
    // next check confirms it.
    pdf->digitalCoverCheck()->click();
    EXPECT_TRUE(pdf->includeDigitalCover());
    saveShot(*studio, QStringLiteral("pdf_dialog"));
    const QString pdfPath = out.filePath(QStringLiteral("tide.pdf"));
    dialogs->answer(pdfPath);
    ASSERT_TRUE(exportAndWait(pdf));
    ASSERT_TRUE(QFile::exists(pdfPath)) << message().toStdString();
    EXPECT_EQ(dialogs->requests.last().suggestedName, QStringLiteral("The Tide & Keeper.pdf"));
    // qpdf ends with 0 only when it found neither errors nor warnings, so this check is stricter
    // than asking whether the file opens.
    if (const auto check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdfPath})) {
        EXPECT_EQ(check->exitCode, 0) << check->output.toStdString();
    }
    if (const auto info = runTool(QStringLiteral("pdfinfo"), {pdfPath})) {
        EXPECT_EQ(info->exitCode, 0) << info->output.toStdString();
        EXPECT_TRUE(info->output.contains(QStringLiteral("Pages:"))) << info->output.toStdString();
    }

    // Interior PDF without a print cover: the message, no file.
    auto* interior = openCard(QStringLiteral("PDF"), "pdfExportDialog");
    ASSERT_TRUE(interior);
    // The second target is Print. The book has an uploaded front picture but no designed print
    // cover, which is the case that must be refused.
    interior->targetBox()->setCurrentIndex(1);
    Q_EMIT interior->targetBox()->activated(1);
    EXPECT_EQ(interior->outputBox()->currentText(), QStringLiteral("Interior PDF"));
    // The count of requests is compared before and after, since earlier exports in this test have
    // already asked for files. An unchanged count shows that the refusal came before any save
    // dialog.
    const int requestsBefore = static_cast<int>(dialogs->requests.size());
    ASSERT_TRUE(exportAndWait(interior));
    EXPECT_EQ(
        message(),
        QStringLiteral("Export failed: Bad state: Design a print cover for this book before exporting print files."));
    EXPECT_EQ(static_cast<int>(dialogs->requests.size()), requestsBefore);
    saveShot(*studio, QStringLiteral("pdf_interior_failed"));
    // A refused export leaves its dialog open, so it is closed here before the next card is used.
    click(interior->cancelButton());

    // The project folder.
    section()->card(QStringLiteral("Project Folder"))->click();
    ProjectExportDialog* folder = nullptr;
    // The dialog may open before the project can be exported, so the wait is for an enabled Export
    // button and not just for the dialog.
    ASSERT_TRUE(waitUntil([&] {
        folder = studio->findChild<ProjectExportDialog*>();
        return folder && folder->exportButton()->isEnabled();
    }));
    saveShot(*studio, QStringLiteral("project_dialog"));
    const QString zipPath = out.filePath(QStringLiteral("project.zip"));
    dialogs->answer(zipPath);
    // Watched through a QPointer for the same reason as in exportAndWait: the dialog may be gone
    // once the export is done.
    QPointer<ProjectExportDialog> alive(folder);
    click(folder->exportButton());
    ASSERT_TRUE(waitForServer([&] { return !alive || !alive->isRunning(); }, std::chrono::seconds(120)));
    ASSERT_TRUE(QFile::exists(zipPath)) << message().toStdString();
    // The project is called "Harbour: Lights?", and the two characters that file names may refuse
    // are left out.
    EXPECT_EQ(dialogs->requests.last().suggestedName, QStringLiteral("Harbour Lights.zip"));
    EXPECT_EQ(message(), QStringLiteral("Exported \"Harbour Lights.zip\" successfully."));
    // The option -Z1 prints one entry name a line and nothing else, so the output can be split
    // into names directly.
    if (const auto list = runTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zipPath})) {
        ASSERT_EQ(list->exitCode, 0) << list->output.toStdString();
        const QStringList entries = list->output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        std::cout << "project archive:\n" << list->output.toStdString();
        // Two signs that the book's text is in the archive: at least one Markdown file, and an
        // entry named after the first chapter, "Landfall".
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                [](const QString& e) { return e.endsWith(QStringLiteral(".md")); }));
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                [](const QString& e) { return e.contains(QStringLiteral("Landfall")); }));
    }

    // Narrow window (as narrow as the studio goes): the cards wrap, none is dropped.
    studio->resize(480, 860);
    // The layout follows the resize later, so the section is looked up and measured again until it
    // is narrower than 900.
    ASSERT_TRUE(waitUntil([&] { return section() && section()->exportFlow()->geometry().width() < 900; }));
    drainEvents();
    // The expected margin is worked out from the width the window really has, since it may not go
    // down to the 480 asked for: 16 below 600 and 48 from there on.
    EXPECT_EQ(section()->sideSpace(), studio->width() < 600 ? 16 : 48) << studio->width();
    // More than one row at the present width means that the cards wrapped. The count of seven that
    // follows shows that none was dropped to make room.
    EXPECT_GT(section()->exportFlow()->rowsAt(section()->exportFlow()->geometry().width()), 1);
    EXPECT_EQ(section()->cards().size(), 7);
    saveShot(*studio, QStringLiteral("section_narrow"));
}

// Follows print files from the settings through the preview to the saved package, then measures
// what was saved. The expected sizes come from the 6 x 9 inch trim chosen in the dialog and from
// the stored cover's 240 pages and 9 pt bleed.
TEST_F(ExportE2E, PrintFilesGoThroughThePreviewAndCarryTheBooksCover) {
    ASSERT_NO_FATAL_FAILURE(seedBook());
    using namespace tessarine_client;
    // The artwork is uploaded first because the cover refers to it by the id the server gives.
    const auto artwork =
        await(client().fileUpload.uploadPictureBookIllustration(pngArtwork(), "harbour.png", project.id));
    ASSERT_NO_FATAL_FAILURE(storePrintCover(printCoverJson(artwork.id.toString())));
    ASSERT_NO_FATAL_FAILURE(goToSection());
    // Waits for a visible preview and returns it. It returns a value, so a timeout is only noted
    // with EXPECT, and callers assert the pointer before using it. The pointer must be fetched
    // again after each export, since closing the preview ends that dialog.
    const auto waitForPreview = [&] {
        ProsePrintPreviewDialog* preview = nullptr;
        EXPECT_TRUE(waitForServer(
            [&] {
                preview = studio->findChild<ProsePrintPreviewDialog*>();
                return preview && preview->isVisible();
            },
            std::chrono::seconds(120)));
        return preview;
    };

    // The complete package, 6 x 9 inches, for print.
    auto* pdf = openCard(QStringLiteral("PDF"), "pdfExportDialog");
    ASSERT_TRUE(pdf);
    ASSERT_NO_FATAL_FAILURE(choose(pdf->targetBox(), QStringLiteral("Print")));
    ASSERT_NO_FATAL_FAILURE(choose(pdf->outputBox(), QStringLiteral("Complete print package")));
    ASSERT_NO_FATAL_FAILURE(choose(pdf->trimBox(), QStringLiteral("6\" \u00D7 9\"")));
    // The button's wording follows the chosen output, so this also shows that the choices above
    // reached the dialog.
    EXPECT_EQ(pdf->exportButton()->text(), QStringLiteral("Export package"));
    saveShot(*studio, QStringLiteral("pdf_print_package_settings"));
    // exportAndWait would not fit here: the export still counts as running while the preview is
    // open, and it ends only when the author saves or goes back.
    click(pdf->exportButton());
    auto* preview = waitForPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->tabs()->currentIndex(), 0);
    EXPECT_EQ(preview->saveButton()->text(), QStringLiteral("Save package"));
    // Pages are drawn some time after the preview opens, so the screenshot waits until text can be
    // seen in the view.
    ASSERT_TRUE(waitUntil([&] { return showsPages(preview->interiorPreview()->view()); }));
    saveShot(*studio, QStringLiteral("print_preview_interior"));
    ASSERT_NO_FATAL_FAILURE(showCoverTab(preview));
    saveShot(*studio, QStringLiteral("print_preview_cover"));

    // Back to the settings: every choice kept, nothing saved.
    const int requestsBefore = static_cast<int>(dialogs->requests.size());
    click(preview->closeButton());
    // Leaving the preview ends the export without a file. The same settings dialog is then used
    // again, which is why its pointer stays in use below.
    ASSERT_TRUE(waitUntil([&] { return !pdf->isExporting(); }));
    EXPECT_EQ(pdf->output(), PdfOutput::package);
    EXPECT_EQ(pdf->trimSize(), tessarine_export::TrimSize::s6x9);
    EXPECT_EQ(static_cast<int>(dialogs->requests.size()), requestsBefore);

    const QString zipPath = out.filePath(QStringLiteral("print.zip"));
    dialogs->answer(zipPath);
    click(pdf->exportButton());
    preview = waitForPreview();
    ASSERT_TRUE(preview);
    click(preview->saveButton());
    // Waits for the file and for the preview to be gone, because the dialog closes as a separate
    // step from writing the file.
    ASSERT_TRUE(
        waitForServer([&] { return QFile::exists(zipPath) && !studio->findChild<ProsePrintPreviewDialog*>(); }));
    EXPECT_EQ(dialogs->requests.last().title, QStringLiteral("Save ZIP"));
    EXPECT_EQ(dialogs->requests.last().suggestedName, QStringLiteral("The Tide & Keeper-print-package.zip"));
    // The success message may come a little after the file, so it has a wait of its own.
    ASSERT_TRUE(waitUntil([&] {
        return message() == QStringLiteral("Exported \"The Tide & Keeper-print-package.zip\" successfully.");
    })) << message().toStdString();
    EXPECT_TRUE(events.contains(QStringLiteral("Exported \"The <Tide> & \"Keeper\"\" (Second) as PDF")))
        << events.join(QLatin1Char('\n')).toStdString();

    // The package: the interior, the wrap and the report of the cover checks.
    const QString unpacked = out.filePath(QStringLiteral("print"));
    // The option -o makes unzip overwrite without asking. A question on the console would hold the
    // test up until the time limit.
    const auto unzip =
        runTool(QStringLiteral("unzip"), {QStringLiteral("-o"), zipPath, QStringLiteral("-d"), unpacked});
    // Without unzip the rest of the test is left out, including the export of the cover alone;
    // what was checked up to here still counts.
    if (!unzip) GTEST_SKIP() << "unzip is not installed";
    ASSERT_EQ(unzip->exitCode, 0) << unzip->output.toStdString();
    const QStringList entries = QDir(unpacked).entryList(QDir::Files, QDir::Name);
    std::cout << "print package: " << entries.join(QStringLiteral(", ")).toStdString() << "\n";
    // The three files are the interior, the cover and preflight.json. The two PDFs are then found
    // by the ends of their names, so the part taken from the title does not matter.
    ASSERT_EQ(entries.size(), 3) << entries.join(QLatin1Char(' ')).toStdString();
    QString interiorPdf, coverPdf;
    for (const QString& e : entries) {
        if (e.endsWith(QStringLiteral("-interior.pdf"))) interiorPdf = QDir(unpacked).filePath(e);
        if (e.endsWith(QStringLiteral("-cover.pdf"))) coverPdf = QDir(unpacked).filePath(e);
    }
    ASSERT_FALSE(interiorPdf.isEmpty());
    ASSERT_FALSE(coverPdf.isEmpty());
    QFile reportFile(QDir(unpacked).filePath(QStringLiteral("preflight.json")));
    ASSERT_TRUE(reportFile.open(QIODevice::ReadOnly));
    const auto report = nlohmann::ordered_json::parse(reportFile.readAll().toStdString());
    std::cout << "preflight.json:\n" << report.dump(2) << "\n";
    EXPECT_EQ(report["bookId"], book.id.toString());
    EXPECT_EQ(report["draftId"], draftId.toString());
    EXPECT_EQ(report["pageCountMode"], "manual");
    EXPECT_EQ(report["coverPageCount"], 240);
    // The cover was designed for 240 pages, but the seeded draft has three short scenes and fills
    // far fewer. The mismatch must be reported, yet it must not stop the export.
    EXPECT_EQ(report["manualMismatch"], true);
    // Issues are allowed as long as they are warnings. An empty list passes too.
    for (const auto& issue : report["issues"]) EXPECT_EQ(issue["severity"], "warning") << issue.dump();

    // Checks a PDF's structure with qpdf and returns what pdfinfo says about it. The text is empty
    // when pdfinfo is missing, which is how callers know to leave their measurements out.
    const auto check = [&](const QString& path) {
        if (const auto q = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path})) {
            EXPECT_EQ(q->exitCode, 0) << q->output.toStdString();
        }
        const auto info = runTool(QStringLiteral("pdfinfo"), {path});
        return info ? info->output : QString();
    };
    const QString interiorInfo = check(interiorPdf);
    if (!interiorInfo.isEmpty()) {
        // A point is 1/72 inch, so 6 x 9 inches is 432 x 648 pt. The interior has the plain trim
        // size, without bleed.
        EXPECT_TRUE(interiorInfo.contains(QRegularExpression(QStringLiteral("Page size:\\s+432 x 648 pts"))))
            << interiorInfo.toStdString();
        // The page count is compared with the automatic count in the report and not with the
        // cover's 240, because the interior has as many pages as its text fills.
        EXPECT_TRUE(interiorInfo.contains(
            QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(report["automaticPageCount"].get<int>()))))
            << interiorInfo.toStdString();
    }
    const QString coverInfo = check(coverPdf);
    if (!coverInfo.isEmpty()) {
        // Two 432 pt panels, 9 pt of bleed each side and 240 cream pages of 0.18 pt: 925.2 x 666.
        EXPECT_TRUE(coverInfo.contains(QRegularExpression(QStringLiteral("Page size:\\s+925.2 x 666 pts"))))
            << coverInfo.toStdString();
        // Back, spine and front lie side by side on one sheet, so the file has a single page.
        EXPECT_TRUE(coverInfo.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
            << coverInfo.toStdString();
    }
    // The dash sends the text to standard output. Finding the words shows that the wrap holds them
    // as real text and not as part of a picture; one phrase is from the front and one from the
    // back.
    if (const auto text = runTool(QStringLiteral("pdftotext"), {coverPdf, QStringLiteral("-")})) {
        EXPECT_TRUE(text->output.contains(QStringLiteral("The Tide Keeper"))) << text->output.toStdString();
        EXPECT_TRUE(text->output.contains(QStringLiteral("one light left burning"))) << text->output.toStdString();
    }

    // The cover alone: the preview opens on its tab and the wrap is saved.
    auto* coverDialog = openCard(QStringLiteral("PDF"), "pdfExportDialog");
    ASSERT_TRUE(coverDialog);
    ASSERT_NO_FATAL_FAILURE(choose(coverDialog->targetBox(), QStringLiteral("Print")));
    ASSERT_NO_FATAL_FAILURE(choose(coverDialog->outputBox(), QStringLiteral("Print cover PDF")));
    ASSERT_NO_FATAL_FAILURE(choose(coverDialog->trimBox(), QStringLiteral("6\" \u00D7 9\"")));
    const QString coverPath = out.filePath(QStringLiteral("cover.pdf"));
    dialogs->answer(coverPath);
    click(coverDialog->exportButton());
    preview = waitForPreview();
    ASSERT_TRUE(preview);
    // With the cover as the only output, the preview must start on the second tab without a click.
    EXPECT_EQ(preview->tabs()->currentIndex(), 1);
    EXPECT_EQ(preview->saveButton()->text(), QStringLiteral("Save PDF"));
    click(preview->saveButton());
    ASSERT_TRUE(waitForServer([&] { return QFile::exists(coverPath); }));
    EXPECT_EQ(dialogs->requests.last().suggestedName, QStringLiteral("The Tide & Keeper-cover.pdf"));
    // The wrap saved alone must have the same size as the one inside the package.
    const QString savedInfo = check(coverPath);
    if (!savedInfo.isEmpty()) {
        EXPECT_TRUE(savedInfo.contains(QRegularExpression(QStringLiteral("Page size:\\s+925.2 x 666 pts"))))
            << savedInfo.toStdString();
    }
}

// A Classic cover for a 24-character title: wrapped as the writer sets it, the title fits (a count
// of its characters once refused it), and the wrap's trim lies the bleed inside its page.
TEST_F(ExportE2E, APrintPackageWithAClassicCoverForALongTitleExports) {
    // The seeded book keeps its own title, so file names still come from "The <Tide> & "Keeper"";
    // the long title exists only on the cover.
    ASSERT_NO_FATAL_FAILURE(seedBook());
    namespace cover = tessarine_export::cover;
    cover::CoverTemplateInput in;
    in.title = "The Keeper of Salt Roads";
    // Guards the test's own input: a shorter title might fit on one line and would no longer test
    // the wrapping.
    ASSERT_EQ(in.title.size(), 24u);
    in.creator = "Ada Quill";
    // The third value is the manual page count. It fixes the spine at 240 pages, and the report is
    // checked for the same number later.
    in.base.prosePagination =
        cover::ProseCoverPagination{cover::CoverPageCountMode::manual, std::nullopt, 240, std::nullopt};
    // The cover comes from the real Classic template and is stored as the JSON it writes, so the
    // template, the stored form and the export are tested together.
    const cover::CoverComposition classic =
        cover::CoverTemplates::byKey(cover::CoverTemplateKey::classic).buildComposition(in);
    ASSERT_NO_FATAL_FAILURE(storePrintCover(classic.toJson().dump()));
    ASSERT_NO_FATAL_FAILURE(goToSection());
    auto* pdf = openCard(QStringLiteral("PDF"), "pdfExportDialog");
    ASSERT_TRUE(pdf);
    ASSERT_NO_FATAL_FAILURE(choose(pdf->targetBox(), QStringLiteral("Print")));
    ASSERT_NO_FATAL_FAILURE(choose(pdf->outputBox(), QStringLiteral("Complete print package")));
    ASSERT_NO_FATAL_FAILURE(choose(pdf->trimBox(), QStringLiteral("6\" \u00D7 9\"")));
    const QString zipPath = out.filePath(QStringLiteral("classic.zip"));
    dialogs->answer(zipPath);
    click(pdf->exportButton());
    ProsePrintPreviewDialog* preview = nullptr;
    // The wait ends when the preview is visible or when the export stops running. A refused cover
    // therefore fails quickly at the next assertion, with the message that says why, and not after
    // two minutes.
    ASSERT_TRUE(waitForServer(
        [&] {
            preview = studio->findChild<ProsePrintPreviewDialog*>();
            return (preview && preview->isVisible()) || !pdf->isExporting();
        },
        std::chrono::seconds(120)))
        << message().toStdString();
    ASSERT_TRUE(preview && preview->isVisible()) << message().toStdString();
    ASSERT_NO_FATAL_FAILURE(showCoverTab(preview));
    saveShot(*studio, QStringLiteral("print_preview_classic_cover"));
    click(preview->saveButton());
    ASSERT_TRUE(
        waitForServer([&] { return QFile::exists(zipPath) && !studio->findChild<ProsePrintPreviewDialog*>(); }));
    ASSERT_TRUE(waitUntil([&] {
        return message() == QStringLiteral("Exported \"The Tide & Keeper-print-package.zip\" successfully.");
    })) << message().toStdString();

    const QString unpacked = out.filePath(QStringLiteral("classic"));
    const auto unzip =
        runTool(QStringLiteral("unzip"), {QStringLiteral("-o"), zipPath, QStringLiteral("-d"), unpacked});
    if (!unzip) GTEST_SKIP() << "unzip is not installed";
    ASSERT_EQ(unzip->exitCode, 0) << unzip->output.toStdString();
    QString coverPdf;
    // Finds the wrap by the end of its name, which is the same whatever the title.
    for (const QString& e : QDir(unpacked).entryList(QDir::Files))
        if (e.endsWith(QStringLiteral("-cover.pdf"))) coverPdf = QDir(unpacked).filePath(e);
    ASSERT_FALSE(coverPdf.isEmpty());
    QFile reportFile(QDir(unpacked).filePath(QStringLiteral("preflight.json")));
    ASSERT_TRUE(reportFile.open(QIODevice::ReadOnly));
    const auto report = nlohmann::ordered_json::parse(reportFile.readAll().toStdString());
    EXPECT_EQ(report["coverPageCount"], 240);
    // A title that did not fit would be reported here, so anything more severe than a warning
    // fails the test with the issue printed.
    for (const auto& issue : report["issues"]) EXPECT_EQ(issue["severity"], "warning") << issue.dump();
    // The option -box makes pdfinfo list the page boxes, which tell the printer where the sheet,
    // the bleed and the cut lie.
    if (const auto info = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-box"), coverPdf})) {
        // 2 x 432 + 2 x 9 + 240 white pages of 0.162144 pt by 648 + 2 x 9; the trim 9 pt inside.
        EXPECT_TRUE(
            info->output.contains(QRegularExpression(QStringLiteral("MediaBox:\\s+0.00\\s+0.00\\s+920.91\\s+666.00"))))
            << info->output.toStdString();
        // The cut lies 9 pt inside on each side: 920.91 - 9 = 911.91 and 666 - 9 = 657.
        EXPECT_TRUE(
            info->output.contains(QRegularExpression(QStringLiteral("TrimBox:\\s+9.00\\s+9.00\\s+911.91\\s+657.00"))))
            << info->output.toStdString();
        // The bleed reaches the edge of the sheet, so this box equals the MediaBox.
        EXPECT_TRUE(
            info->output.contains(QRegularExpression(QStringLiteral("BleedBox:\\s+0.00\\s+0.00\\s+920.91\\s+666.00"))))
            << info->output.toStdString();
    }
    // Only the start of the title is looked for, because the template may break the line before
    // the last word and pdftotext keeps that break.
    if (const auto text = runTool(QStringLiteral("pdftotext"), {coverPdf, QStringLiteral("-")})) {
        EXPECT_TRUE(text->output.contains(QStringLiteral("The Keeper of Salt"))) << text->output.toStdString();
    }
}

// The order is the point of this test: the export must be running before the server is stopped,
// and the studio must then notice the failure without help and come back to its settings.
TEST_F(ExportE2E, AServerStoppingMidExportSavesNothing) {
    ASSERT_NO_FATAL_FAILURE(seedBook());
    ASSERT_NO_FATAL_FAILURE(goToSection());
    auto* docx = openCard(QStringLiteral("DOCX"), "docxExportDialog");
    ASSERT_TRUE(docx);
    const QString path = out.filePath(QStringLiteral("never.docx"));
    // A path is offered so that an export that wrongly went on would leave a file to be found.
    dialogs->answer(path);
    click(docx->exportButton());
    // Killing the server before the export has started would test a different failure.
    ASSERT_TRUE(waitUntil([&] { return docx->isExporting(); }));
    machine.server.kill();
    // The dialog is used without a QPointer here, as a failed export keeps it open.
    ASSERT_TRUE(waitForServer([&] { return !docx->isExporting(); }, std::chrono::seconds(120)));
    // Only the start is compared, since the rest depends on which request was cut off and how.
    EXPECT_TRUE(message().startsWith(QStringLiteral("Export failed: "))) << message().toStdString();
    EXPECT_FALSE(QFile::exists(path));
    // No save dialog was asked for, so the server's data is gathered before the author has to
    // choose a place.
    EXPECT_TRUE(dialogs->requests.isEmpty());
    saveShot(*studio, QStringLiteral("server_stopped"));
}

// The point of the slider's track that stands for the value, and the handle's centre.
QPoint sliderPoint(QSlider* slider, int value) {
    // QSlider's own function for filling this option is protected, so the fields that decide the
    // geometry are set by hand. The wanted value is put in as both position and value, which
    // yields the place the handle would have there and not its present one.
    QStyleOptionSlider opt;
    opt.initFrom(slider);
    opt.orientation = slider->orientation();
    opt.minimum = slider->minimum();
    opt.maximum = slider->maximum();
    opt.sliderPosition = value;
    opt.sliderValue = value;
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, slider);
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider);
    // The handle's left edge can travel the groove's width less the handle's own, and half a
    // handle is added to reach its centre. With a groove of 200, a handle of 20 and a range of 0
    // to 100, the value 50 gives 90 + 10 = 100, the middle of the groove.
    const int span = groove.width() - handle.width();
    const int x =
        groove.x() + QStyle::sliderPositionFromValue(opt.minimum, opt.maximum, value, span) + handle.width() / 2;
    return QPoint(x, handle.center().y());
}

// Drags the handle to the value's place: through the X server where it can, else as the same
// stream of pointer events sent to the slider.
void dragSlider(QSlider* slider, int toValue) {
    // Both points are worked out before anything moves, because the first one depends on the
    // slider's present value.
    const QPoint from = sliderPoint(slider, slider->value());
    const QPoint to = sliderPoint(slider, toValue);
    // A real drag that reports failure falls through to the sent events, so the slider is moved
    // either way.
    if (canDragForReal() && realDrag(slider->mapToGlobal(from), slider->mapToGlobal(to))) return;
    // Sends one event with its place in the slider's own coordinates and on the screen. During a
    // move no button changes but the left one is held, which is why the two are separate
    // arguments.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(slider->mapToGlobal(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Twelve equal steps; for a distance of 120 pixels that is 10 pixels a step. The
    // multiplication comes before the division, so the last step, 12 / 12, lands exactly on the
    // target.
    for (int i = 1; i <= 12; ++i) {
        send(QEvent::MouseMove, from + (to - from) * i / 12, Qt::NoButton, Qt::LeftButton);
        // Lets the studio react between the steps, as it would while a hand moves the mouse.
        QCoreApplication::processEvents();
    }
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Returns the first visible child of the type, at any depth, or null. Skipping hidden ones matters
// because a screen that was closed can still exist for a while; tests therefore also use a null
// result to wait until a dialog is gone.
template <typename W>
W* visibleChild(QWidget* root) {
    for (auto* w : root->findChildren<W*>())
        if (w->isVisible()) return w;
    return nullptr;
}

// The paragraphs of a Word document's body, each with its XML.
QStringList docxParagraphs(const QString& documentXml) {
    QStringList out;
    // A space or > must follow the tag's name, so paragraph properties (w:pPr) are not taken for a
    // paragraph. The short match stops at the first closing tag, and the dot may cross line
    // breaks. The expression is built once and kept.
    static const QRegularExpression paragraph(QStringLiteral("<w:p[ >].*?</w:p>"),
                                              QRegularExpression::DotMatchesEverythingOption);
    for (auto it = paragraph.globalMatch(documentXml); it.hasNext();) out << it.next().captured(0);
    return out;
}

// The number format of level 0 of the numbering a paragraph refers to, through numbering.xml.
QString docxListFormat(const QString& paragraphXml, const QString& numberingXml) {
    // Word stores the format three steps away: the paragraph names a numbering, the numbering
    // names an abstract one, and level 0 of that holds the format, such as "bullet" or "decimal".
    // If a step finds nothing, the result is empty, so a paragraph outside a list gives an empty
    // text.
    const auto numId = QRegularExpression(QStringLiteral("<w:numId w:val=\"(\\d+)\"")).match(paragraphXml);
    if (!numId.hasMatch()) return {};
    const auto abstractId = QRegularExpression(QStringLiteral("<w:num w:numId=\"%1\"><w:abstractNumId w:val=\"(\\d+)\"")
                                                   .arg(numId.captured(1)))
                                .match(numberingXml);
    if (!abstractId.hasMatch()) return {};
    const auto format = QRegularExpression(QStringLiteral("<w:abstractNum w:abstractNumId=\"%1\">.*?<w:lvl w:ilvl=\"0\">"
                                                          ".*?<w:numFmt w:val=\"(\\w+)\"")
                                               .arg(abstractId.captured(1)),
                                           QRegularExpression::DotMatchesEverythingOption)
                            .match(numberingXml);
    return format.hasMatch() ? format.captured(1) : QString();
}

// A file that cannot be opened gives an empty text, just like an empty file, so callers test for
// content and need no separate check for the file.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A bulleted and a numbered list typed in a scene with the editor's keys keep their bullets and
// numbers in the EPUB (ul, ol), the DOCX (numbering definitions; the chapter title in Heading 1)
// and the PDF (markers before the items); the exported Word file and a Markdown file with lists
// come back in through the import dialogs with their lists.
TEST_F(ExportE2E, TypedListsSurviveEveryExportAndComeBackThroughImport) {
    using namespace tessarine_client;
    // This test makes its own small project in place of seedBook, so that the only lists and the
    // only "Rope" in it are the ones typed below.
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::makeCurrentProject(*studio, "Ship's Log", project));
    book = await(client().projects.createBook({.project = project, .title = "Provisions"}));
    const auto draft =
        await(client().projects.createDraft({.name = "Draft", .bookId = book.id, .skipInitialContent = true}));
    await(client().projects.setDraftActive(draft.id));
    const auto chapter = await(
        client().projects.createChapter({.draftId = draft.id, .title = "Stores", .skipInitialScene = true}));
    const auto scene = *await(client().projects.createScene({.chapterId = chapter.id, .name = "Loading"}));
    // The book was made through the client, so the studio has to load the project again before it
    // can open the scene.
    container().invalidate(initialLoadProvider);

    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));
    // The controller is read anew on each use, since loading another project may replace it.
    auto workspace = [&] { return container().read(workspaceControllerProvider); };
    ASSERT_TRUE(waitForServer([&] { return workspace() && workspace()->projectId() == idTextOf(project.id); }));
    workspace()->openTab(WorkspaceTab(QStringLiteral("scene"), idTextOf(scene.id), QStringLiteral("Loading")));
    rich_text_editor::RichEditor* editor = nullptr;
    // An editor can be on screen before its text has arrived. Typing waits until the scene is
    // loaded, so that the stored text cannot replace what was typed.
    ASSERT_TRUE(waitForServer([&] {
        for (auto* doc : studio->findChildren<DocumentEditor*>())
            if (auto* e = doc->sceneEditor(scene.id); e && e->isVisible() && doc->state().isLoaded(scene.id)) editor = e;
        return editor != nullptr;
    }));
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::keyClicks(editor, QStringLiteral("Aboard:"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Ctrl+Shift+L turns the empty line into a bulleted item. Return after an item starts the next
    // one, so after "Tar" an empty item is left over.
    QTest::keyClick(editor, Qt::Key_L, ctrlShift);
    for (const char* item : {"Rope", "Tar"}) {
        QTest::keyClicks(editor, QString::fromLatin1(item));
        QTest::keyClick(editor, Qt::Key_Return);
    }
    QTest::keyClick(editor, Qt::Key_Return);  // an empty item ends the list
    QTest::keyClick(editor, Qt::Key_O, ctrlShift);
    for (const char* item : {"Hoist", "Row out"}) {
        QTest::keyClicks(editor, QString::fromLatin1(item));
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // Ends the numbered list in the same way, so that "Then home." is a plain paragraph. The DOCX
    // check depends on that.
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("Then home."));
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    // How a list item is stored: the words come first, and the list type sits on the line break
    // that ends the paragraph. The strings are compared as text with the imported scenes, so the
    // order of the keys matters too.
    const std::string bullets = R"({"insert":"Rope"},{"insert":"\n","attributes":{"list":"bullet"}})";
    const std::string numbers = R"({"insert":"Hoist"},{"insert":"\n","attributes":{"list":"ordered"}})";
    auto stored = [&] { return await(client().projects.getSceneContent(scene.id)).value_or(""); };
    // Waits for the first and the last typed words on the server, so a save made halfway through
    // the typing does not end the wait.
    ASSERT_TRUE(waitForServer([&] {
        const std::string text = stored();
        return text.find("Rope") != std::string::npos && text.find("Then home.") != std::string::npos;
    })) << stored();
    saveShot(*studio, QStringLiteral("lists_typed"));
    const std::string typed = stored();
    EXPECT_NE(typed.find(R"("list":"bullet")"), std::string::npos) << typed;
    EXPECT_NE(typed.find(R"("list":"ordered")"), std::string::npos) << typed;

    ASSERT_NO_FATAL_FAILURE(goToSection());
    // Exports through one card and returns the path. It returns an empty path if the dialog did
    // not open; a failed export is noted, but its path is still returned.
    auto exportAs = [&](const QString& card, const char* dialogName, const QString& file) {
        auto* dialog = openCard(card, dialogName);
        if (!dialog) return QString();
        const QString path = out.filePath(file);
        dialogs->answer(path);
        EXPECT_TRUE(exportAndWait(dialog));
        EXPECT_TRUE(QFile::exists(path)) << message().toStdString();
        return path;
    };
    // False stands for both a missing unzip and a failed run. The first caller skips the test on
    // it, and by the second call unzip is known to be there.
    auto unpack = [&](const QString& archive, const QString& folder) {
        const auto unzip =
            runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), archive, QStringLiteral("-d"),
                                              out.filePath(folder)});
        return unzip && unzip->exitCode == 0;
    };

    // EPUB: a ul of the bullets and an ol of the numbers in the chapter's page.
    const QString epubPath = exportAs(QStringLiteral("EPUB"), "epubExportDialog", QStringLiteral("lists.epub"));
    if (!unpack(epubPath, QStringLiteral("epub"))) GTEST_SKIP() << "unzip is not installed";
    QString chapterPage;
    QDirIterator pages(out.filePath(QStringLiteral("epub")), {QStringLiteral("*.xhtml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    // The chapter's page is found by its content, so the test does not depend on how the EPUB
    // names or orders its files.
    while (pages.hasNext()) {
        const QString text = readText(pages.next());
        if (text.contains(QStringLiteral("Rope"))) chapterPage = text;
    }
    // Allows attributes on the item and white space before it, but nothing between the tags and
    // the words.
    const auto li = [](const char* item) { return QStringLiteral("\\s*<li[^>]*>%1</li>").arg(QLatin1String(item)); };
    // The two items must follow each other directly inside one list. Two lists of one item each,
    // or an extra empty item, would not match.
    EXPECT_TRUE(chapterPage.contains(QRegularExpression(QStringLiteral("<ul>") + li("Rope") + li("Tar") +
                                                        QStringLiteral("\\s*</ul>"))))
        << chapterPage.toStdString();
    EXPECT_TRUE(chapterPage.contains(QRegularExpression(QStringLiteral("<ol>") + li("Hoist") + li("Row out") +
                                                        QStringLiteral("\\s*</ol>"))))
        << chapterPage.toStdString();

    // DOCX: the items point into numbering definitions, bullets and decimals; the chapter's title
    // is a Heading 1 paragraph.
    const QString docxPath = exportAs(QStringLiteral("DOCX"), "docxExportDialog", QStringLiteral("lists.docx"));
    ASSERT_TRUE(unpack(docxPath, QStringLiteral("docx")));
    const QString document = readText(out.filePath(QStringLiteral("docx/word/document.xml")));
    const QString numbering = readText(out.filePath(QStringLiteral("docx/word/numbering.xml")));
    ASSERT_FALSE(numbering.isEmpty()) << "the DOCX has no numbering part";
    // Gathers the format for each item found, so that one comparison below covers them all. An
    // item missing from the document shows up as a missing key.
    std::map<QString, QString> formats;
    bool headingTitle = false;
    for (const QString& p : docxParagraphs(document)) {
        // The first paragraph may give its first letter to a drop cap: it is left out.
        for (const char* item : {"Rope", "Tar", "Hoist", "Row out", "Then home."})
            if (p.contains(QStringLiteral(">%1<").arg(QLatin1String(item))))
                formats[QLatin1String(item)] = docxListFormat(p, numbering);
        // The title is compared without regard to case, so a heading set in capitals still counts.
        if (p.contains(QStringLiteral("<w:pStyle w:val=\"Heading1\"/>")) &&
            p.contains(QStringLiteral(">stores<"), Qt::CaseInsensitive))
            headingTitle = true;
    }
    // The closing line must be there with an empty format, which shows that the numbering ended
    // with the list.
    const std::map<QString, QString> expected = {
        {QStringLiteral("Rope"), QStringLiteral("bullet")},
        {QStringLiteral("Tar"), QStringLiteral("bullet")}, {QStringLiteral("Hoist"), QStringLiteral("decimal")},
        {QStringLiteral("Row out"), QStringLiteral("decimal")}, {QStringLiteral("Then home."), QString()}};
    EXPECT_EQ(formats, expected);
    EXPECT_TRUE(headingTitle) << "the chapter title is no Heading 1 paragraph";
    EXPECT_TRUE(readText(out.filePath(QStringLiteral("docx/word/styles.xml")))
                    .contains(QStringLiteral("w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>")));

    // PDF: a bullet before each bulleted item and the count before each numbered one.
    const QString pdfPath = exportAs(QStringLiteral("PDF"), "pdfExportDialog", QStringLiteral("lists.pdf"));
    if (const auto text = runTool(QStringLiteral("pdftotext"), {pdfPath, QStringLiteral("-")})) {
        ASSERT_EQ(text->exitCode, 0) << text->output.toStdString();
        // White space between marker and words is left open, because pdftotext may put a space or
        // a line break there. The second item must carry 2, which shows that the numbers count on.
        for (const QString& marked : {QStringLiteral("\u2022\\s*Rope"), QStringLiteral("\u2022\\s*Tar"),
                                      QStringLiteral("1\\.\\s*Hoist"), QStringLiteral("2\\.\\s*Row out")})
            EXPECT_TRUE(text->output.contains(QRegularExpression(marked))) << marked.toStdString() << " in\n"
                                                                           << text->output.toStdString();
    } else {
        std::cout << "pdftotext is not installed: the PDF's markers were not read\n";
    }

    // The Word file comes back in with its lists, and so does a Markdown file.
    auto importedScene = [&](const std::string& bookTitle) -> std::string {
        // Reads the project from the server again and searches the book with this title for the
        // scene that holds the list. Books, drafts, chapters and scenes are each optional, so a
        // missing level is passed over. Nothing found gives an empty text, and the checks that
        // follow then fail.
        const auto tree = await(client().projects.getAuthorCurrentProject(profile().id));
        if (!tree || !tree->books) return {};
        for (const Book& b : *tree->books) {
            if (b.title != bookTitle || !b.drafts) continue;
            for (const Draft& d : *b.drafts) {
                if (!d.chapters) continue;
                for (const Chapter& c : *d.chapters) {
                    if (!c.scenes) continue;
                    for (const Scene& s : *c.scenes) {
                        const std::string text = await(client().projects.getSceneContent(s.id)).value_or("");
                        if (text.find("Rope") != std::string::npos) return text;
                    }
                }
            }
        }
        return {};
    };
    // Written for either import dialog, since both offer the same members. Its assertions leave
    // only the lambda, so the calls are wrapped to stop the test.
    auto runImport = [&](auto* dialog, const QString& pick, const QString& file, const QString& title) {
        ASSERT_TRUE(dialog);
        // The path has to be queued before the click, because the button asks for the file at
        // once.
        dialogs->answer(file);
        click(tessarine_testing::buttonLabelled(dialog, pick));
        // The title field is used only after the file has been read and the dialog has moved on to
        // its settings.
        ASSERT_TRUE(waitUntil([&] { return dialog->phase() == ManuscriptImportDialog::Phase::configure; }))
            << dialog->errorMessage().toStdString();
        // Selecting the old text first makes the typed title replace the suggested one and not add
        // to it. The title is how importedScene finds the book again.
        dialog->bookTitleField()->selectAll();
        QTest::keyClicks(dialog->bookTitleField(), title);
        // The frame is taken before the import starts, as the dialog may be deleted when it is
        // done. The wait accepts a frame that is gone as well as one that is closed.
        const QPointer<QWidget> frame(dialog->frame());
        click(dialog->importButton());
        ASSERT_TRUE(waitForServer([&] { return !frame || static_cast<TessarineDialog*>(frame.data())->isClosed(); }))
            << message().toStdString();
    };
    // The dialog's type cannot be worked out from the argument, so callers name it through
    // operator()<...>. Dialogs whose frame is closed are passed over, because the one from an
    // earlier import may still exist.
    auto openImport = [&]<typename D>(const QString& card) -> D* {
        section()->card(card)->click();
        D* found = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            for (D* d : studio->findChildren<D*>())
                if (d->frame() && !d->frame()->isClosed()) found = d;
            return found != nullptr;
        }));
        return found;
    };
    ASSERT_NO_FATAL_FAILURE(runImport(openImport.operator()<DocxImportDialog>(QStringLiteral("Word (DOCX)")),
                                      QStringLiteral("Choose .docx File"), docxPath, QStringLiteral("From Word")));
    const std::string fromWord = importedScene("From Word");
    EXPECT_NE(fromWord.find(bullets), std::string::npos) << fromWord;
    EXPECT_NE(fromWord.find(numbers), std::string::npos) << fromWord;

    const QString markdownPath = out.filePath(QStringLiteral("stores.md"));
    {
        // The inner block ends the file's life, which flushes and closes it before the import
        // reads it.
        QFile md(markdownPath);
        ASSERT_TRUE(md.open(QIODevice::WriteOnly));
        // The indented "spare coil" tests a list within a list: two spaces in Markdown must come
        // back as an indent of 1 on a bulleted line.
        md.write("# Stores\n\nAboard:\n\n- Rope\n- Tar\n  - spare coil\n\n1. Hoist\n2. Row out\n\nThen home.\n");
    }
    ASSERT_NO_FATAL_FAILURE(runImport(openImport.operator()<MarkdownImportDialog>(QStringLiteral("Markdown")),
                                      QStringLiteral("Single File"), markdownPath, QStringLiteral("From Markdown")));
    const std::string fromMarkdown = importedScene("From Markdown");
    EXPECT_NE(fromMarkdown.find(bullets), std::string::npos) << fromMarkdown;
    EXPECT_NE(fromMarkdown.find(numbers), std::string::npos) << fromMarkdown;
    EXPECT_NE(fromMarkdown.find(R"({"insert":"spare coil"},{"insert":"\n","attributes":{"list":"bullet","indent":1}})"),
              std::string::npos)
        << fromMarkdown;
    saveShot(*studio, QStringLiteral("lists_imported"));
}

// A long path through one studio, in which each step builds on the one before: the saved theme is
// assigned, offered by the EPUB dialog and at last deleted, and the long draft is added to the
// same project at the end.
TEST_F(ExportE2E, BuildsAssignsSharesAndDeletesAThemeAndPreviewsALongDraft) {
    using namespace tessarine_client;
    ASSERT_NO_FATAL_FAILURE(seedBook());
    ASSERT_TRUE(currentAuthor());
    const UuidValue me = currentAuthor()->id;

    // Another author shares a theme.
    SignedInClient other(machine.server.address());
    await(machine.server.registerAccount(other.client, "bea@example.org", "another long password"));
    other.signIn("bea@example.org", "another long password");
    auto bea = await(other.client.author.getAuthorProfile(other.session->currentSession()->authUserId));
    ASSERT_TRUE(bea);
    await(other.client.author.updateProfile(bea->id, "Bea Lark", std::nullopt, std::nullopt, std::nullopt, false));
    BookFormat shared;
    shared.authorId = bea->id;
    shared.name = "Harbour Serif Shared";
    shared.isPublic = true;
    shared.bodyFontKey = "lora";
    shared.trimSize = "6x9";
    shared.dropCapEnabled = true;
    await(other.client.bookFormat.saveFormat(bea->id, shared));
    // The private theme also has "Harbour" in its name, so the later search would find it if
    // private themes were listed. It gets a new id to be a theme of its own, since the copy
    // carries the id of the first.
    BookFormat hidden = shared;
    hidden.id = UuidValue::random();
    hidden.name = "Harbour Private";
    hidden.isPublic = false;
    await(other.client.bookFormat.saveFormat(bea->id, hidden));

    // The theme dialog, as the project tree opens it.
    ASSERT_NO_FATAL_FAILURE(runBookEntry(book.id, QStringLiteral("Formatting Theme\u2026")));
    BookFormatDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = visibleChild<BookFormatDialog>(studio.get())) != nullptr; }));
    EXPECT_EQ(dialog->frame()->title(), QString::fromUtf8("Formatting Theme — The <Tide> & \"Keeper\""));
    // The author has no themes yet, so the dialog must say so.
    ASSERT_TRUE(dialog->emptyNote());
    saveShot(*studio, QStringLiteral("format_dialog_empty"));

    // New theme…: preset thriller, a Line height drag, a name, Save.
    click(dialog->newThemeButton());
    FormatBuilderScreen* builder = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (builder = visibleChild<FormatBuilderScreen>(studio.get())) != nullptr; }));
    EXPECT_EQ(builder->titleLabel()->text(), QStringLiteral("New Format"));
    auto* presets = builder->dropdown("genrePreset");
    // The preset is found by its key and not by the text shown, so a change of label does not
    // matter.
    const int thriller = presets->findData(QStringLiteral("thriller"));
    ASSERT_GE(thriller, 0);
    presets->setCurrentIndex(thriller);
    Q_EMIT presets->activated(thriller);
    // Remembered after the preset is applied, so the wait below can tell the drag's change from
    // the preset's.
    const double presetLineHeight = builder->working().lineHeight;
    RealSlider* lineHeight = builder->slider("lineHeight");
    ASSERT_TRUE(lineHeight);
    builder->findChild<QWidget*>(QStringLiteral("builderControls"))->setFocus();
    // Read before the drag, since the preview may load again while the handle is still moving.
    const int loadsBefore = builder->previewLoads();
    // The handle is taken to 80 percent of the slider's maximum. The exact value is not assumed;
    // later checks use what the builder holds afterwards.
    ASSERT_NO_FATAL_FAILURE(dragSlider(lineHeight, lineHeight->maximum() * 8 / 10));
    ASSERT_TRUE(waitUntil(
        [&] { return builder->previewLoads() > loadsBefore && builder->working().lineHeight != presetLineHeight; }));
    drainEvents();
    const double dragged = builder->working().lineHeight;
    EXPECT_GT(dragged, 1.6);
    // Putting the value through the slider's rule again must not change it, which shows that the
    // stored number is already one of the slider's steps.
    EXPECT_DOUBLE_EQ(dragged, lineHeightFromSlider(dragged));
    // The page writes the number without closing zeros, so 1.80 is looked for as 1.8.
    EXPECT_TRUE(
        builder->html().contains(QString::number(dragged, 'f', 2).remove(QRegularExpression(QStringLiteral("0+$")))))
        << dragged;
    typeInto(builder->nameField(), QStringLiteral("Night Crossing"));
    saveShot(*studio, QStringLiteral("builder"));
    // The screen goes away once the server has accepted the theme, so its end is the sign that
    // saving worked. If it stays, the message tells why.
    QPointer<FormatBuilderScreen> builderAlive(builder);
    click(builder->saveButton());
    ASSERT_TRUE(waitForServer([&] { return builderAlive.isNull(); })) << message().toStdString();
    // Asked from the server and not from the screen, to show that the name, the preset and the
    // line height were really stored.
    const auto mine = await(client().bookFormat.listMyFormats(me));
    ASSERT_EQ(mine.size(), 1u);
    const BookFormat night = *mine.begin();
    EXPECT_EQ(night.name, "Night Crossing");
    EXPECT_EQ(night.genrePreset, std::optional<std::string>("thriller"));
    EXPECT_DOUBLE_EQ(night.lineHeight, dragged);

    // The list follows; choose it and assign it to the book.
    ASSERT_TRUE(waitUntil([&] { return dialog->choices().size() == 2; }));
    // The radio button reacts on its circle and label, not the row's empty end: pressed as a button.
    dialog->choices()[1]->click();
    // The first choice is the default and the second is the new theme.
    ASSERT_EQ(dialog->selected(), std::optional<UuidValue>(night.id));
    saveShot(*studio, QStringLiteral("format_dialog"));
    click(dialog->assignButton());
    // The wait looks at the studio's own loaded project, so it covers both the change on the
    // server and the reload that follows. The book is found by its id.
    ASSERT_TRUE(waitForServer([&] {
        const auto v = container().read(initialLoadProvider);
        const auto* p = v.valueOrNull();
        if (!p || !*p || !(*p)->books) return false;
        for (const auto& b : *(*p)->books)
            if (b.id == book.id) return b.formatId == std::optional<UuidValue>(night.id);
        return false;
    }));
    EXPECT_FALSE(visibleChild<BookFormatDialog>(studio.get()));

    // The EPUB dialog starts from the assigned theme.
    ASSERT_NO_FATAL_FAILURE(goToSection());
    auto* epub = openCard(QStringLiteral("EPUB"), "epubExportDialog");
    ASSERT_TRUE(epub);
    // The suffix tells the author's own themes from the built-in ones. A saved theme has its id as
    // key, where a built-in one has a word such as "thriller".
    EXPECT_EQ(epub->themeBox()->currentText(), QStringLiteral("Night Crossing (saved)"));
    EXPECT_EQ(epub->themeKey(), night.id.toString());
    saveShot(*studio, QStringLiteral("epub_dialog_saved_theme"));
    click(epub->cancelButton());
    ASSERT_TRUE(waitUntil([&] { return !visibleChild<ProseExportDialog>(studio.get()); }));

    // The shared gallery: a search finds the other author's public theme; a copy is saved.
    ASSERT_NO_FATAL_FAILURE(runBookEntry(book.id, QStringLiteral("Formatting Theme\u2026")));
    ASSERT_TRUE(waitUntil([&] { return (dialog = visibleChild<BookFormatDialog>(studio.get())) != nullptr; }));
    // Opened again, the dialog must start with the assigned theme chosen and not the default.
    EXPECT_TRUE(dialog->choices()[1]->isChecked());
    click(dialog->browseButton());
    SharedFormatsGallery* gallery = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (gallery = visibleChild<SharedFormatsGallery>(studio.get())) != nullptr; }));
    // Written in capitals to show that the search ignores case.
    typeInto(gallery->searchField(), QStringLiteral("HARBOUR"));
    click(gallery->searchButton());
    ASSERT_TRUE(waitForServer([&] { return gallery->view() == SharedFormatsGallery::View::results; }));
    // Just one card: the private theme with the same word in its name must stay out.
    ASSERT_EQ(gallery->cards().size(), 1);
    auto* card = gallery->cards()[0];
    EXPECT_EQ(card->format().name, "Harbour Serif Shared");
    EXPECT_EQ(card->authorLabel()->text(), QStringLiteral("by Bea Lark"));
    EXPECT_EQ(card->summaryLabel()->text(), QString::fromUtf8("Lora · 6x9 · drop cap"));
    saveShot(*studio, QStringLiteral("gallery"));
    click(card->copyButton());
    ASSERT_TRUE(waitForServer([&] {
        return message() == QStringLiteral("Saved \"Harbour Serif Shared\" to your formats.");
    })) << message().toStdString();
    // The copy now belongs to this author, next to "Night Crossing".
    EXPECT_EQ(await(client().bookFormat.listMyFormats(me)).size(), 2u);
    click(buttonLabelled(gallery->window(), QStringLiteral("Done")));
    ASSERT_TRUE(waitUntil([&] { return !visibleChild<SharedFormatsGallery>(studio.get()); }));
    // The theme dialog behind the gallery must update without being opened again: the default and
    // two themes make three choices.
    ASSERT_TRUE(waitUntil([&] { return dialog->choices().size() == 3; }));

    // Deleting the assigned theme, confirmed: the choice falls back to the default.
    QAbstractButton* remove = dialog->rowButton(night.id, QStringLiteral("Delete"));
    ASSERT_TRUE(remove);
    click(remove);
    TessarineDialog* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (confirm = openDialogTitled(studio.get(), QStringLiteral("Delete formatting theme?"))) != nullptr;
    }));
    saveShot(*studio, QStringLiteral("format_delete_confirm"));
    click(buttonLabelled(confirm, QStringLiteral("Delete")));
    // The choices go from three to two when the server has deleted the theme and the list has been
    // read again.
    ASSERT_TRUE(waitForServer([&] { return dialog->choices().size() == 2; }));
    // No selected id stands for the default theme, which is the first choice.
    EXPECT_FALSE(dialog->selected());
    EXPECT_TRUE(dialog->choices()[0]->isChecked());
    const auto left = await(client().bookFormat.listMyFormats(me));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.begin()->name, "Harbour Serif Shared");
    click(dialog->cancelButton());
    ASSERT_TRUE(waitUntil([&] { return !visibleChild<BookFormatDialog>(studio.get()); }));

    // A 150,000-word draft (60 chapters of 5 scenes of 500 words) in the preview.
    auto longBook = await(client().projects.createBook({.project = project, .title = "The Long Harbour"}));
    const auto longDraft =
        await(client().projects.createDraft({.name = "Full", .bookId = longBook.id, .skipInitialContent = true}));
    await(client().projects.setDraftActive(longDraft.id));
    // The sentence has 13 words, so fifty of them give 650, enough to cut 500 from.
    const std::string sentence = "The keeper climbed the stair and counted every step of it again tonight. ";
    std::string paragraph;
    for (int k = 0; k < 50; ++k) paragraph += sentence;  // 13 words a sentence, 650 words
    // Drops the space after the last sentence.
    const std::string scene500 = paragraph.substr(0, paragraph.size() - 1);
    int words = 0;
    for (int c = 1; c <= 60; ++c) {
        const auto chapter = await(
            client().projects.createChapter({.draftId = longDraft.id,
                                             .title = "Chapter " + std::to_string(c) + (c == 60 ? ": Last Light" : ""),
                                             .skipInitialScene = true}));
        for (int s = 1; s <= 5; ++s) {
            const auto scene =
                await(client().projects.createScene({.chapterId = chapter.id, .name = "Scene " + std::to_string(s)}));
            ASSERT_TRUE(scene);
            // 500 words: the first 500 of the paragraph.
            int seen = 0;
            // Counts spaces and notes where the 500th is; the text before it has exactly 500
            // words. That is 38 whole sentences (494 words) and the first six words of the next.
            std::size_t cut = 0;
            for (std::size_t i = 0; i < scene500.size() && seen < 500; ++i)
                if (scene500[i] == ' ' && ++seen == 500) cut = i;
            // The very last scene starts with a sentence found nowhere else, so the preview can be
            // checked for the end of the draft and not just for its beginning.
            const std::string text =
                (c == 60 && s == 5 ? std::string("The last lamp went out over the harbour. ") : std::string()) +
                scene500.substr(0, cut);
            words += 500;
            await(client().projects.saveSceneContent(
                scene->id, delta(nlohmann::ordered_json::array({{{"insert", text + "\n"}}})), 500, 500, 2800));
        }
    }
    EXPECT_EQ(words, 150000);
    container().invalidate(initialLoadProvider);
    // Waits for two books, because the project loaded earlier has one and would satisfy a looser
    // check.
    ASSERT_TRUE(waitForServer([&] {
        const auto v = container().read(initialLoadProvider);
        const auto* p = v.valueOrNull();
        return !v.isLoading() && p && *p && (*p)->books && (*p)->books->size() == 2;
    }));
    // The preview shows the book's active draft, else its first.
    ASSERT_NO_FATAL_FAILURE(runBookEntry(longBook.id, QStringLiteral("Preview\u2026")));
    BookPreviewScreen* preview = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (preview = visibleChild<BookPreviewScreen>(studio.get())) != nullptr; }));
    // An error ends the wait as well, so a failed load is reported at once with its text and not
    // after three minutes.
    ASSERT_TRUE(waitForServer([&] { return !preview->isLoading() || preview->error(); }, std::chrono::seconds(180)));
    ASSERT_FALSE(preview->error()) << preview->error()->toStdString();
    EXPECT_TRUE(preview->html().contains(QStringLiteral("Chapter 60: Last Light")));
    EXPECT_TRUE(preview->html().contains(QStringLiteral("The last lamp went out over the harbour.")));
    const auto showLastChapter = [&] {
        QTextBrowser* view = preview->view();
        // The search runs forward from the cursor, so it has to start at the top. On the second
        // call the cursor still stands at the match from the first.
        view->moveCursor(QTextCursor::Start);
        ASSERT_TRUE(view->find(QStringLiteral("Chapter 60: Last Light")));
        view->ensureCursorVisible();
        // The chapter's heading at the top of the page, its text below.
        QScrollBar* bar = view->verticalScrollBar();
        // The cursor's place is measured from the top of the visible area, so adding it to the
        // scroll value brings the heading to the top, less a gap of 12 pixels. At a scroll value
        // of 4000 and a heading 512 down, the new value is 4500.
        bar->setValue(bar->value() + view->cursorRect().top() - 12);
        drainEvents();
    };
    ASSERT_NO_FATAL_FAILURE(showLastChapter());
    saveShot(*studio, QStringLiteral("preview_iphone"));
    // The phone's frame is kept to compare with the paperback's, which must differ in size.
    const QRect phone = preview->frameRect();
    const int thrillerTheme = preview->themeBox()->findText(QStringLiteral("Thriller"));
    ASSERT_GE(thrillerTheme, 0);
    preview->themeBox()->setCurrentIndex(thrillerTheme);
    Q_EMIT preview->themeBox()->activated(thrillerTheme);
    EXPECT_EQ(preview->themeKey(), "thriller");
    click(buttonLabelled(preview, QString::fromUtf8("Paperback 6×9")));
    EXPECT_EQ(preview->device(), PreviewDevice::paperback);
    EXPECT_NE(preview->frameRect().size(), phone.size());
    // The heading is searched for again, because another theme and page size lay the text out anew
    // and the old scroll position no longer fits.
    ASSERT_NO_FATAL_FAILURE(showLastChapter());
    saveShot(*studio, QStringLiteral("preview_paperback"));
    click(preview->findChild<QWidget*>(QStringLiteral("closeButton")));
    ASSERT_TRUE(waitUntil([&] { return !visibleChild<BookPreviewScreen>(studio.get()); }));
}

}  // namespace export_e2e
