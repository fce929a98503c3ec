// The export screens against a real local server, driven as an author would: a book seeded with
// two drafts, a part, scenes with bold text, footnotes and hostile text, three matter pages (one
// off) and an uploaded cover is exported from the Import / Export section as EPUB, DOCX,
// manuscript PDF and a project folder; the files pass the outside checkers where the machine has
// them. Print files without a print cover and a server that stops mid-export fail with their
// messages and write nothing. A formatting theme is built, saved, assigned, offered by the EPUB
// dialog and deleted; another author's shared theme is found and copied; a 150,000-word draft is
// previewed on two devices. Screenshots land in the build folder.

#include "studio_harness.h"
#include "fake_file_dialogs.h"

#include "core/events/app_event.h"
#include "core/providers/book_formats_provider.h"
#include "core/providers/current_author.h"
#include "core/providers/project_providers.h"
#include "core/providers/core_providers.h"
#include "core/session/app_session.h"
#include "core/registry/registries.h"
#include "core/registry/workspace_tree_hooks.h"
#include "core/state/guarded.h"
#include "features/export/book_format_dialog.h"
#include "features/export/book_preview_screen.h"
#include "features/export/flow_layout.h"
#include "features/export/format_builder_rules.h"
#include "features/export/format_builder_screen.h"
#include "features/export/shared_formats_gallery.h"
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
#include "protocol/definitions/book_format.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTextBrowser>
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

// The point of the slider's track that stands for the value, and the handle's centre.
QPoint sliderPoint(QSlider* slider, int value) {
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
    const int span = groove.width() - handle.width();
    const int x = groove.x() + QStyle::sliderPositionFromValue(opt.minimum, opt.maximum, value, span) + handle.width() / 2;
    return QPoint(x, handle.center().y());
}

// Drags the handle to the value's place: through the X server where it can, else as the same
// stream of pointer events sent to the slider.
void dragSlider(QSlider* slider, int toValue) {
    const QPoint from = sliderPoint(slider, slider->value());
    const QPoint to = sliderPoint(slider, toValue);
    if (canDragForReal() && realDrag(slider->mapToGlobal(from), slider->mapToGlobal(to))) return;
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(slider->mapToGlobal(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 12; ++i) {
        send(QEvent::MouseMove, from + (to - from) * i / 12, Qt::NoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

template <typename Hook>
QCoro::Task<void> runHook(const Hook& hook, WorkspaceTreeRequest request, ProviderContainer* container) {
    co_await hook(*container, std::move(request));
}

template <typename W>
W* visibleChild(QWidget* root) {
    for (auto* w : root->findChildren<W*>())
        if (w->isVisible()) return w;
    return nullptr;
}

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
    BookFormat hidden = shared;
    hidden.id = UuidValue::random();
    hidden.name = "Harbour Private";
    hidden.isPublic = false;
    await(other.client.bookFormat.saveFormat(bea->id, hidden));

    // The theme dialog, as the project tree opens it.
    const auto* openDialog = registries(container()).command(WorkspaceTreeHooks::bookFormat);
    ASSERT_TRUE(openDialog);
    WorkspaceTreeRequest request;
    request.context = mainScreenOf(*studio);
    request.id = QString::fromStdString(book.id.toString()).toLower();
    launch(QStringLiteral("bookFormat"), runHook(*openDialog, request, &container()));
    BookFormatDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = visibleChild<BookFormatDialog>(studio.get())) != nullptr; }));
    EXPECT_EQ(dialog->frame()->title(), QString::fromUtf8("Formatting Theme — The <Tide> & \"Keeper\""));
    ASSERT_TRUE(dialog->emptyNote());
    saveShot(*studio, QStringLiteral("format_dialog_empty"));

    // New theme…: preset thriller, a Line height drag, a name, Save.
    click(dialog->newThemeButton());
    FormatBuilderScreen* builder = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (builder = visibleChild<FormatBuilderScreen>(studio.get())) != nullptr; }));
    EXPECT_EQ(builder->titleLabel()->text(), QStringLiteral("New Format"));
    auto* presets = builder->dropdown("genrePreset");
    const int thriller = presets->findData(QStringLiteral("thriller"));
    ASSERT_GE(thriller, 0);
    presets->setCurrentIndex(thriller);
    Q_EMIT presets->activated(thriller);
    const double presetLineHeight = builder->working().lineHeight;
    RealSlider* lineHeight = builder->slider("lineHeight");
    ASSERT_TRUE(lineHeight);
    builder->findChild<QWidget*>(QStringLiteral("builderControls"))->setFocus();
    const int loadsBefore = builder->previewLoads();
    ASSERT_NO_FATAL_FAILURE(dragSlider(lineHeight, lineHeight->maximum() * 8 / 10));
    ASSERT_TRUE(waitUntil([&] { return builder->previewLoads() > loadsBefore && builder->working().lineHeight != presetLineHeight; }));
    drainEvents();
    const double dragged = builder->working().lineHeight;
    EXPECT_GT(dragged, 1.6);
    EXPECT_DOUBLE_EQ(dragged, lineHeightFromSlider(dragged));
    EXPECT_TRUE(builder->html().contains(QString::number(dragged, 'f', 2).remove(QRegularExpression(QStringLiteral("0+$")))))
        << dragged;
    typeInto(builder->nameField(), QStringLiteral("Night Crossing"));
    saveShot(*studio, QStringLiteral("builder"));
    QPointer<FormatBuilderScreen> builderAlive(builder);
    click(builder->saveButton());
    ASSERT_TRUE(waitForServer([&] { return builderAlive.isNull(); })) << message().toStdString();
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
    ASSERT_EQ(dialog->selected(), std::optional<UuidValue>(night.id));
    saveShot(*studio, QStringLiteral("format_dialog"));
    click(dialog->assignButton());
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
    EXPECT_EQ(epub->themeBox()->currentText(), QStringLiteral("Night Crossing (saved)"));
    EXPECT_EQ(epub->themeKey(), night.id.toString());
    saveShot(*studio, QStringLiteral("epub_dialog_saved_theme"));
    click(epub->cancelButton());
    ASSERT_TRUE(waitUntil([&] { return !visibleChild<ProseExportDialog>(studio.get()); }));

    // The shared gallery: a search finds the other author's public theme; a copy is saved.
    launch(QStringLiteral("bookFormat"), runHook(*openDialog, request, &container()));
    ASSERT_TRUE(waitUntil([&] { return (dialog = visibleChild<BookFormatDialog>(studio.get())) != nullptr; }));
    EXPECT_TRUE(dialog->choices()[1]->isChecked());
    click(dialog->browseButton());
    SharedFormatsGallery* gallery = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (gallery = visibleChild<SharedFormatsGallery>(studio.get())) != nullptr; }));
    typeInto(gallery->searchField(), QStringLiteral("HARBOUR"));
    click(gallery->searchButton());
    ASSERT_TRUE(waitForServer([&] { return gallery->view() == SharedFormatsGallery::View::results; }));
    ASSERT_EQ(gallery->cards().size(), 1);
    auto* card = gallery->cards()[0];
    EXPECT_EQ(card->format().name, "Harbour Serif Shared");
    EXPECT_EQ(card->authorLabel()->text(), QStringLiteral("by Bea Lark"));
    EXPECT_EQ(card->summaryLabel()->text(), QString::fromUtf8("Lora · 6x9 · drop cap"));
    saveShot(*studio, QStringLiteral("gallery"));
    click(card->copyButton());
    ASSERT_TRUE(waitForServer([&] { return message() == QStringLiteral("Saved \"Harbour Serif Shared\" to your formats."); }))
        << message().toStdString();
    EXPECT_EQ(await(client().bookFormat.listMyFormats(me)).size(), 2u);
    click(buttonLabelled(gallery->window(), QStringLiteral("Done")));
    ASSERT_TRUE(waitUntil([&] { return !visibleChild<SharedFormatsGallery>(studio.get()); }));
    ASSERT_TRUE(waitUntil([&] { return dialog->choices().size() == 3; }));

    // Deleting the assigned theme, confirmed: the choice falls back to the default.
    QAbstractButton* remove = dialog->rowButton(night.id, QStringLiteral("Delete"));
    ASSERT_TRUE(remove);
    click(remove);
    TessarineDialog* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (confirm = openDialogTitled(studio.get(), QStringLiteral("Delete formatting theme?"))) != nullptr; }));
    saveShot(*studio, QStringLiteral("format_delete_confirm"));
    click(buttonLabelled(confirm, QStringLiteral("Delete")));
    ASSERT_TRUE(waitForServer([&] { return dialog->choices().size() == 2; }));
    EXPECT_FALSE(dialog->selected());
    EXPECT_TRUE(dialog->choices()[0]->isChecked());
    const auto left = await(client().bookFormat.listMyFormats(me));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.begin()->name, "Harbour Serif Shared");
    click(dialog->cancelButton());
    ASSERT_TRUE(waitUntil([&] { return !visibleChild<BookFormatDialog>(studio.get()); }));

    // A 150,000-word draft (60 chapters of 5 scenes of 500 words) in the preview.
    auto longBook = await(client().projects.createBook({.project = project, .title = "The Long Harbour"}));
    const auto longDraft = await(client().projects.createDraft({.name = "Full", .bookId = longBook.id, .skipInitialContent = true}));
    await(client().projects.setDraftActive(longDraft.id));
    const std::string sentence = "The keeper climbed the stair and counted every step of it again tonight. ";
    std::string paragraph;
    for (int k = 0; k < 50; ++k) paragraph += sentence;  // 13 words a sentence, 650 words
    const std::string scene500 = paragraph.substr(0, paragraph.size() - 1);
    int words = 0;
    for (int c = 1; c <= 60; ++c) {
        const auto chapter = await(client().projects.createChapter(
            {.draftId = longDraft.id, .title = "Chapter " + std::to_string(c) + (c == 60 ? ": Last Light" : ""), .skipInitialScene = true}));
        for (int s = 1; s <= 5; ++s) {
            const auto scene = await(client().projects.createScene({.chapterId = chapter.id, .name = "Scene " + std::to_string(s)}));
            ASSERT_TRUE(scene);
            // 500 words: the first 500 of the paragraph.
            int seen = 0;
            std::size_t cut = 0;
            for (std::size_t i = 0; i < scene500.size() && seen < 500; ++i)
                if (scene500[i] == ' ' && ++seen == 500) cut = i;
            const std::string text = (c == 60 && s == 5 ? std::string("The last lamp went out over the harbour. ") : std::string()) +
                                     scene500.substr(0, cut);
            words += 500;
            await(client().projects.saveSceneContent(scene->id, delta(nlohmann::ordered_json::array({{{"insert", text + "\n"}}})),
                                                      500, 500, 2800));
        }
    }
    EXPECT_EQ(words, 150000);
    container().invalidate(initialLoadProvider);
    ASSERT_TRUE(waitForServer([&] {
        const auto v = container().read(initialLoadProvider);
        const auto* p = v.valueOrNull();
        return !v.isLoading() && p && *p && (*p)->books && (*p)->books->size() == 2;
    }));
    const auto* openPreview = registries(container()).command(WorkspaceTreeHooks::previewBook);
    ASSERT_TRUE(openPreview);
    WorkspaceTreeRequest previewRequest;
    previewRequest.context = mainScreenOf(*studio);
    previewRequest.id = QString::fromStdString(longBook.id.toString()).toLower();
    previewRequest.parentId = QString::fromStdString(longDraft.id.toString()).toLower();
    launch(QStringLiteral("preview"), runHook(*openPreview, previewRequest, &container()));
    BookPreviewScreen* preview = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (preview = visibleChild<BookPreviewScreen>(studio.get())) != nullptr; }));
    ASSERT_TRUE(waitForServer([&] { return !preview->isLoading() || preview->error(); }, std::chrono::seconds(180)));
    ASSERT_FALSE(preview->error()) << preview->error()->toStdString();
    EXPECT_TRUE(preview->html().contains(QStringLiteral("Chapter 60: Last Light")));
    EXPECT_TRUE(preview->html().contains(QStringLiteral("The last lamp went out over the harbour.")));
    const auto showLastChapter = [&] {
        QTextBrowser* view = preview->view();
        view->moveCursor(QTextCursor::Start);
        ASSERT_TRUE(view->find(QStringLiteral("Chapter 60: Last Light")));
        view->ensureCursorVisible();
        // The chapter's heading at the top of the page, its text below.
        QScrollBar* bar = view->verticalScrollBar();
        bar->setValue(bar->value() + view->cursorRect().top() - 12);
        drainEvents();
    };
    ASSERT_NO_FATAL_FAILURE(showLastChapter());
    saveShot(*studio, QStringLiteral("preview_iphone"));
    const QRect phone = preview->frameRect();
    const int thrillerTheme = preview->themeBox()->findText(QStringLiteral("Thriller"));
    ASSERT_GE(thrillerTheme, 0);
    preview->themeBox()->setCurrentIndex(thrillerTheme);
    Q_EMIT preview->themeBox()->activated(thrillerTheme);
    EXPECT_EQ(preview->themeKey(), "thriller");
    click(buttonLabelled(preview, QString::fromUtf8("Paperback 6×9")));
    EXPECT_EQ(preview->device(), PreviewDevice::paperback);
    EXPECT_NE(preview->frameRect().size(), phone.size());
    ASSERT_NO_FATAL_FAILURE(showLastChapter());
    saveShot(*studio, QStringLiteral("preview_paperback"));
    click(preview->findChild<QWidget*>(QStringLiteral("closeButton")));
    ASSERT_TRUE(waitUntil([&] { return !visibleChild<BookPreviewScreen>(studio.get()); }));
}

}  // namespace export_e2e
