// The export screens against a real local server, driven as an author would: a book seeded with
// two drafts, a part, scenes with bold text, footnotes and hostile text, three matter pages (one
// off) and an uploaded cover is exported from the Import / Export section as EPUB, DOCX,
// manuscript PDF and a project folder; the files pass the outside checkers where the machine has
// them. Print files without a print cover and a server that stops mid-export fail with their
// messages and write nothing. Screenshots land in the build folder.

#include "studio_harness.h"
#include "fake_file_dialogs.h"

#include "core/events/app_event.h"
#include "core/providers/book_formats_provider.h"
#include "core/providers/current_author.h"
#include "core/providers/project_providers.h"
#include "core/providers/core_providers.h"
#include "core/session/app_session.h"
#include "features/export/flow_layout.h"
#include "features/export/import_export_section.h"
#include "features/export/project_export_dialog.h"
#include "features/export/prose_export_dialog.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/dialogs/dialog_action_button.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace export_e2e {

using namespace tessarine_studio;
using namespace tessarine_studio::export_screens;
using namespace tessarine_testing;

struct Run {
    int exitCode = -1;
    QString output;
};

// Runs an outside checker; none when the machine does not have it.
std::optional<Run> runTool(const QString& program, const QStringList& args) {
    if (QStandardPaths::findExecutable(program).isEmpty()) return std::nullopt;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(120))) {
        process.kill();
        return Run{-1, QStringLiteral("timed out")};
    }
    return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               QString::fromUtf8(process.readAll())};
}

QByteArray pngCover() {
    QImage image(600, 900, QImage::Format_RGB32);
    image.fill(QColor(0x2b, 0x4a, 0x6f));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ExportE2E : public ::testing::Test {
protected:
    void SetUp() override {
        dialogs = std::make_shared<FakeFileDialogs>();
        scoped = std::make_unique<tessarine_studio::ScopedFileDialogs>(dialogs);
        subscription = appEventBus.listen([this](const AppEventPtr& e) { events << e->toString(); });
        studio = machine.startStudio(QSize(1280, 860));
        ASSERT_NO_FATAL_FAILURE(signUpThroughForm(*studio, machine.server, "export@example.org", "a long enough password"));
    }
    void TearDown() override {
        subscription = {};
        studio.reset();
        scoped.reset();
    }

    ProviderContainer& container() { return containerOf(*studio); }
    tessarine_client::Client& client() { return clientOf(*studio); }

    static std::string delta(const nlohmann::ordered_json& ops) { return ops.dump(); }

    void seedBook() {
        using namespace tessarine_client;
        const auto authUser = container().read(authSessionProvider)->currentSession()->authUserId;
        auto profile = await(client().author.getAuthorProfile(authUser));
        ASSERT_TRUE(profile);
        await(client().author.updateProfile(profile->id, "Ada Quill", std::nullopt, std::nullopt, std::nullopt, false));
        profile = await(client().author.getAuthorProfile(authUser));
        NewProjectRequest request;
        request.authorProfile = *profile;
        request.name = "Harbour: Lights?";
        project = await(client().projects.createProject(request));
        auto made = await(client().projects.createBook({.project = project, .title = "The <Tide> & \"Keeper\""}));
        const auto coverPath = await(client().fileUpload.uploadCover(pngCover(), "cover.png"));
        made = made.copyWith({.frontCoverPath = coverPath});
        await(client().projects.updateBook(made));
        book = made;
        const auto early = await(client().projects.createDraft({.name = "Early", .bookId = book.id, .skipInitialContent = true}));
        const auto second = await(client().projects.createDraft({.name = "Second", .bookId = book.id, .skipInitialContent = true}));
        (void)early;
        await(client().projects.setDraftActive(second.id));
        draftId = second.id;
        const auto part = await(client().bookPart.createPart(second.id, "Part One: Arrival"));
        const auto one = await(client().projects.createChapter(
            {.draftId = second.id, .title = "Landfall", .skipInitialScene = true, .partId = part.id}));
        const auto two = await(client().projects.createChapter({.draftId = second.id, .title = "Fog & <Bells>", .skipInitialScene = true}));
        const std::vector<std::pair<UuidValue, nlohmann::ordered_json>> scenes = {
            {one.id, nlohmann::ordered_json::array({{{"insert", "The harbour was "}},
                                                    {{"insert", "loud"}, {"attributes", {{"bold", true}}}},
                                                    {{"insert", " that night"}, {"attributes", {{"footnote", "Every night, in truth."}}}},
                                                    {{"insert", ".\n"}}})},
            {one.id, nlohmann::ordered_json::array({{{"insert", "Hostile: <script>alert('x')</script> & ]]> \x01 \"quotes\" \u202e\n"}}})},
            {two.id, nlohmann::ordered_json::array({{{"insert", "Second chapter text.\n"}}})},
        };
        int n = 0;
        for (const auto& [chapter, ops] : scenes) {
            const auto scene = await(client().projects.createScene({.chapterId = chapter, .name = "Scene " + std::to_string(++n)}));
            ASSERT_TRUE(scene);
            await(client().projects.saveSceneContent(scene->id, delta(ops), 5, 5, 30));
            ++sceneCount;
        }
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
        addPage(FrontMatterPageType::dedication, 0, true, "Dedication", delta(nlohmann::ordered_json::array({{{"insert", "For the lighthouse keepers.\n"}}})));
        addPage(FrontMatterPageType::epigraph, 1, true, "", delta(nlohmann::ordered_json::array({{{"insert", "The sea remembers.\n"}}})));
        addPage(FrontMatterPageType::aboutAuthor, 2, false, "About Ada", delta(nlohmann::ordered_json::array({{{"insert", "Ada writes.\n"}}})));
        await(client().projects.setAuthorCurrentProject(*profile, project.id));
        container().invalidate(authorProfileProvider);
        container().invalidate(initialLoadProvider);
        ASSERT_TRUE(waitForServer([&] {
            const auto v = container().read(initialLoadProvider);
            return !v.isLoading() && v.valueOrNull() && v.valueOrNull()->has_value() &&
                   (*v.valueOrNull())->books && !(*v.valueOrNull())->books->empty();
        }));
    }

    ImportExportSection* section() {
        for (auto* s : studio->findChildren<ImportExportSection*>())
            if (s->isVisible()) return s;
        return nullptr;
    }

    void goToSection() {
        MainScreen* main = mainScreenOf(*studio);
        ASSERT_TRUE(main);
        RailItem* entry = main->rail()->entryFor(TessarineSection::importExport);
        ASSERT_TRUE(entry);
        click(entry);
        ASSERT_TRUE(waitUntil([&] { return section() != nullptr; }));
    }

    ProseExportDialog* openCard(const QString& title, const char* dialogName) {
        section()->card(title)->click();
        ProseExportDialog* dialog = nullptr;
        EXPECT_TRUE(waitForServer([&] {
            for (auto* d : studio->findChildren<TessarineDialog*>(QString::fromLatin1(dialogName)))
                if (!d->isClosed()) dialog = d->findChild<ProseExportDialog*>();
            return dialog && dialog->selectedBook() && !dialog->isLoadingPages() && dialog->selectedDraft();
        }));
        return dialog;
    }

    QString message() { return currentShellMessage(studio.get()); }

    // Presses Export and waits until the dialog closed or came back to its settings.
    bool exportAndWait(ProseExportDialog* dialog) {
        QPointer<ProseExportDialog> alive(dialog);
        click(dialog->exportButton());
        return waitForServer([&] { return !alive || !alive->isExporting(); }, std::chrono::seconds(120));
    }

    QTemporaryDir out;
    StudioMachine machine;
    std::unique_ptr<AppBootstrap> studio;
    std::shared_ptr<FakeFileDialogs> dialogs;
    std::unique_ptr<tessarine_studio::ScopedFileDialogs> scoped;
    ZenBusSubscription<AppEventPtr> subscription;
    QStringList events;
    tessarine_client::Project project;
    tessarine_client::Book book;
    tessarine_client::UuidValue draftId;
    int sceneCount = 0;
};

TEST_F(ExportE2E, ExportsEveryProseFormatAndTheProjectFromTheSection) {
    ASSERT_NO_FATAL_FAILURE(seedBook());
    ASSERT_NO_FATAL_FAILURE(goToSection());
    saveShot(*studio, QStringLiteral("section_wide"));

    // EPUB: target Print, theme Fantasy, the epigraph unticked.
    auto* epub = openCard(QStringLiteral("EPUB"), "epubExportDialog");
    ASSERT_TRUE(epub);
    EXPECT_EQ(epub->selectedDraft()->name, "Second");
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
    click(rows[1]);
    EXPECT_EQ(epub->enabledPageIds().size(), 1u);
    saveShot(*studio, QStringLiteral("epub_dialog"));
    const QString epubPath = out.filePath(QStringLiteral("tide.epub"));
    dialogs->answer(epubPath);
    ASSERT_TRUE(exportAndWait(epub));
    ASSERT_TRUE(QFile::exists(epubPath)) << message().toStdString();
    EXPECT_EQ(message(), QStringLiteral("Exported \"The Tide & Keeper.epub\" successfully."));
    EXPECT_TRUE(events.contains(QStringLiteral("Exported \"The <Tide> & \"Keeper\"\" (Second) as EPUB"))) << events.join(QLatin1Char('\n')).toStdString();
    saveShot(*studio, QStringLiteral("epub_exported"));
    // The Debian epubcheck is a jar; run through java where binfmt does not know jars.
    const bool jar = QFile::exists(QStringLiteral("/usr/share/java/epubcheck.jar"));
    if (const auto check = jar ? runTool(QStringLiteral("java"), {QStringLiteral("-jar"), QStringLiteral("/usr/share/java/epubcheck.jar"), epubPath})
                               : runTool(QStringLiteral("epubcheck"), {epubPath})) {
        EXPECT_EQ(check->exitCode, 0) << check->output.toStdString();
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
    EXPECT_EQ(dialogs->requests.last().title, QStringLiteral("Save DOCX"));
    const QDir unpacked(out.filePath(QStringLiteral("docx")));
    if (const auto unzip = runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), docxPath, QStringLiteral("-d"), unpacked.path()})) {
        ASSERT_EQ(unzip->exitCode, 0) << unzip->output.toStdString();
        const auto lint = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), unpacked.filePath(QStringLiteral("word/document.xml")),
                                                               unpacked.filePath(QStringLiteral("word/footnotes.xml"))});
        ASSERT_TRUE(lint);
        EXPECT_EQ(lint->exitCode, 0) << lint->output.toStdString();
    }
    if (const auto office = runTool(QStringLiteral("soffice"), {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("txt"),
                                                                 QStringLiteral("--outdir"), out.filePath(QStringLiteral("office")), docxPath})) {
        EXPECT_EQ(office->exitCode, 0) << office->output.toStdString();
        EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("office/tide.txt"))));
    } else {
        std::cout << "soffice is not installed: the DOCX was not opened in LibreOffice\n";
    }

    // Manuscript PDF with the uploaded cover as its first page.
    auto* pdf = openCard(QStringLiteral("PDF"), "pdfExportDialog");
    ASSERT_TRUE(pdf);
    pdf->digitalCoverCheck()->click();
    EXPECT_TRUE(pdf->includeDigitalCover());
    saveShot(*studio, QStringLiteral("pdf_dialog"));
    const QString pdfPath = out.filePath(QStringLiteral("tide.pdf"));
    dialogs->answer(pdfPath);
    ASSERT_TRUE(exportAndWait(pdf));
    ASSERT_TRUE(QFile::exists(pdfPath)) << message().toStdString();
    EXPECT_EQ(dialogs->requests.last().suggestedName, QStringLiteral("The Tide & Keeper.pdf"));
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
    interior->targetBox()->setCurrentIndex(1);
    Q_EMIT interior->targetBox()->activated(1);
    EXPECT_EQ(interior->outputBox()->currentText(), QStringLiteral("Interior PDF"));
    const int requestsBefore = static_cast<int>(dialogs->requests.size());
    ASSERT_TRUE(exportAndWait(interior));
    EXPECT_EQ(message(), QStringLiteral("Export failed: Bad state: Design a print cover for this book before exporting print files."));
    EXPECT_EQ(static_cast<int>(dialogs->requests.size()), requestsBefore);
    saveShot(*studio, QStringLiteral("pdf_interior_failed"));
    click(interior->cancelButton());

    // The project folder.
    section()->card(QStringLiteral("Project Folder"))->click();
    ProjectExportDialog* folder = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        folder = studio->findChild<ProjectExportDialog*>();
        return folder && folder->exportButton()->isEnabled();
    }));
    saveShot(*studio, QStringLiteral("project_dialog"));
    const QString zipPath = out.filePath(QStringLiteral("project.zip"));
    dialogs->answer(zipPath);
    QPointer<ProjectExportDialog> alive(folder);
    click(folder->exportButton());
    ASSERT_TRUE(waitForServer([&] { return !alive || !alive->isRunning(); }, std::chrono::seconds(120)));
    ASSERT_TRUE(QFile::exists(zipPath)) << message().toStdString();
    EXPECT_EQ(dialogs->requests.last().suggestedName, QStringLiteral("Harbour Lights.zip"));
    EXPECT_EQ(message(), QStringLiteral("Exported \"Harbour Lights.zip\" successfully."));
    if (const auto list = runTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zipPath})) {
        ASSERT_EQ(list->exitCode, 0) << list->output.toStdString();
        const QStringList entries = list->output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        std::cout << "project archive:\n" << list->output.toStdString();
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const QString& e) { return e.endsWith(QStringLiteral(".md")); }));
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const QString& e) { return e.contains(QStringLiteral("Landfall")); }));
    }

    // Narrow window (as narrow as the studio goes): the cards wrap, none is dropped.
    studio->resize(480, 860);
    ASSERT_TRUE(waitUntil([&] { return section() && section()->exportFlow()->geometry().width() < 900; }));
    drainEvents();
    EXPECT_EQ(section()->sideSpace(), studio->width() < 600 ? 16 : 48) << studio->width();
    EXPECT_GT(section()->exportFlow()->rowsAt(section()->exportFlow()->geometry().width()), 1);
    EXPECT_EQ(section()->cards().size(), 7);
    saveShot(*studio, QStringLiteral("section_narrow"));
}

TEST_F(ExportE2E, AServerStoppingMidExportSavesNothing) {
    ASSERT_NO_FATAL_FAILURE(seedBook());
    ASSERT_NO_FATAL_FAILURE(goToSection());
    auto* docx = openCard(QStringLiteral("DOCX"), "docxExportDialog");
    ASSERT_TRUE(docx);
    const QString path = out.filePath(QStringLiteral("never.docx"));
    dialogs->answer(path);
    click(docx->exportButton());
    ASSERT_TRUE(waitUntil([&] { return docx->isExporting(); }));
    machine.server.kill();
    ASSERT_TRUE(waitForServer([&] { return !docx->isExporting(); }, std::chrono::seconds(120)));
    EXPECT_TRUE(message().startsWith(QStringLiteral("Export failed: "))) << message().toStdString();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(dialogs->requests.isEmpty());
    saveShot(*studio, QStringLiteral("server_stopped"));
}

}  // namespace export_e2e
