// The screenplay tab in the whole studio against the local server, driven as an author would:
// the script toolbar on the editor's background, the goals panel's progress card with new
// targets stored on the server and the counts read again after typing, the export dialog for
// Final Draft (gated by "Export anyway"; xmllint reads the file), PDF (qpdf checks it, the text is
// in it), Word (the archive reads), a server that stops mid-export ("Export failed", then "Try
// again" once it is back), and a Final Draft import through the import feature's review dialog.
// Screenshots land in the build folder.

#include "fake_file_dialogs.h"
#include "signed_up_author.h"
#include "studio_harness.h"

#include "core/providers/core_providers.h"
#include "core/providers/current_author.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/registry/workspace_commands.h"
#include "core/session/app_session.h"
#include "features/import/fdx_import_dialog.h"
#include "features/screenplay/screenplay_export_dialog.h"
#include "features/screenplay/screenplay_rail.h"
#include "features/screenplay/screenplay_workspace.h"
#include "features/screenplay/script_editor.h"
#include "features/screenplay/script_page_view.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/creative_progress_card.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/creative_progress_review_and_revision_records.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/screenplay_records.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

namespace screenplay_export_e2e {

using namespace Qt::Literals::StringLiterals;
using namespace tessarine_studio;
using namespace tessarine_testing;
using tessarine_client::DateTime;
using tessarine_client::RecordList;
using tessarine_client::ScreenplayBlock;
using tessarine_client::ScreenplayDocument;
using tessarine_client::UuidValue;

// The result of one checker run. The code is -1 for a run that crashed or timed out, so a
// comparison with 0 fails in both cases.
struct Run {
    int exitCode = -1;
    QString output;
};

// Runs an outside checker; none when the machine does not have it.
std::optional<Run> runTool(const QString& program, const QStringList& args) {
    // A missing tool gives nullopt. Callers test the result with if, so that check is skipped and
    // the test still runs on a machine without the tool.
    if (QStandardPaths::findExecutable(program).isEmpty()) return std::nullopt;
    QProcess process;
    // Error messages join the normal output, so a failed check can print a single text.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    // One minute is the limit; past it the process is killed and the answer is -1 with "timed out"
    // as its output.
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(60))) {
        process.kill();
        return Run{-1, u"timed out"_s};
    }
    // After a crash the exit code that QProcess reports means nothing, so it is replaced by -1.
    return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               QString::fromUtf8(process.readAll())};
}

// Signs up through the base fixture and keeps the project and script made by seed() for the
// helpers below. Exported files go to a temporary folder that is removed with the fixture.
class ScreenplayExportE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    // The base makes no project, because seed() needs one of the screenplay type.
    ScreenplayExportE2E()
        : SignedUpAuthorWithProject({.email = "scripts@example.org", .size = {1400, 900}, .withProject = false}) {}

    void SetUp() override {
        // The fake dialogs are in place before the base starts the studio, so a native file dialog
        // can't open and hold up the run.
        files = std::make_shared<FakeFileDialogs>();
        scoped = std::make_unique<ScopedFileDialogs>(files);
        // A fatal failure in the base returns only from the base's SetUp; the wrapper notices it
        // and stops this one too.
        ASSERT_NO_FATAL_FAILURE(SignedUpAuthorWithProject::SetUp());
    }
    void TearDown() override {
        // The studio goes before the fake dialogs, which it may use as long as it lives.
        studio.reset();
        scoped.reset();
    }

    // Builds the project and script through the client, not the interface, so providers that had
    // loaded before know nothing of them until the last two lines invalidate them.
    void seed() {
        using namespace tessarine_client;
        const auto authUser = container().read(authSessionProvider)->currentSession()->authUserId;
        auto profile = await(client().author.getAuthorProfile(authUser));
        ASSERT_TRUE(profile);
        project = await(client().projects.createProject(
            NewProjectRequest{.authorProfile = *profile, .name = "Harbour Lights", .type = ProjectType::screenplay}));
        await(client().projects.setAuthorCurrentProject(*profile, project.id));
        document = await(client().screenplay.createDocument(project.id, "Lighthouse", DateTime::now().toUtc()));
        RecordList<ScreenplayBlock> blocks;
        // The ampersand and the angle brackets matter to the exports: the Final Draft file has to
        // escape them as XML, while Fountain keeps them as typed.
        const std::vector<std::pair<std::string, std::string>> lines = {
            {"sceneHeading", "INT. LIGHTHOUSE - NIGHT"},
            {"action", "Rain hammers the glass & the lamp turns."},
            {"character", "MARA"},
            {"dialogue", "Is anyone out there? <Over>"},
            {"songLyric", "Oh keeper, keep the light"},
            {"transition", "CUT TO:"}};
        std::int64_t order = 0;
        for (const auto& [type, text] : lines) {
            ScreenplayBlock b;
            b.documentId = document.id;
            // Positions run from 0 to 5 in the order of the list above.
            b.sortOrder = order++;
            b.elementType = type;
            b.text = text;
            b.createdAt = DateTime::now().toUtc();
            blocks.push_back(b);
        }
        // The returned document replaces the local one, so the member follows what the server
        // stored.
        document = await(client().screenplay.saveBlocks(document.id, blocks, DateTime::now().toUtc(), std::nullopt));
        // The export dialog later reads this as a configured title page with the revision "Blue
        // draft", and it adds a page of its own to the PDF.
        document = await(client().screenplay.updateTitlePage(
            document.id, R"({"title":"LIGHTHOUSE","credit":"by Mara Quill","revisionLabel":"Blue draft"})",
            DateTime::now().toUtc()));
        // Both lines must follow the writes: invalidated earlier, the providers could load again
        // before the new project is the current one.
        container().invalidate(authorProfileProvider);
        container().invalidate(initialLoadProvider);
    }

    ScreenplayWorkspace* openScript() {
        MainScreen* main = mainScreenOf(*studio);
        // The function returns a pointer, so ASSERT can't be used here. A failed EXPECT is
        // followed by a plain return of null, and the caller asserts on that.
        EXPECT_TRUE(main);
        if (!main) return nullptr;
        click(main->rail()->entryFor(TessarineSection::workspace));
        // Tabs belong to the current project: open it once the workspace has loaded it.
        const QString projectText = QString::fromStdString(project.id.toString()).toLower();
        // The controller holds the project id in lower case, hence the toLower above.
        EXPECT_TRUE(
            waitForServer([&] { return container().read(workspaceControllerProvider)->projectId() == projectText; }));
        const auto* open = registries(container()).command(commands::openWorkspaceTab);
        EXPECT_TRUE(open);
        if (!open) return nullptr;
        (*open)(container(), u"screenplayDocument"_s, QString::fromStdString(document.id.toString()), u"Lighthouse"_s);
        ScreenplayWorkspace* found = nullptr;
        EXPECT_TRUE(waitForServer([&] {
            // A workspace counts only when it shows this document, has its controller and is
            // visible. Until then the search is repeated; a timeout gives null.
            for (auto* w : studio->findChildren<ScreenplayWorkspace*>())
                if (w->documentId() == document.id && w->controller() && w->isVisible()) found = w;
            return found != nullptr;
        }));
        return found;
    }

    // Opens a new dialog by way of the document panel; the test calls it once for each export
    // section. Null means that the dialog didn't appear in time.
    ScreenplayExportDialog* openExport(ScreenplayWorkspace* ws) {
        ws->toolbar()->railButton(ScreenplayToolbarPanel::document)->click();
        // entry() hands back a more general type, so the cast relies on this entry being a push
        // button.
        static_cast<QPushButton*>(ws->documentPanel()->entry(u"Export screenplay"_s))->click();
        ScreenplayExportDialog* dialog = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            // The title belongs to the frame, and the export dialog is a child inside it, so it
            // takes two lookups.
            if (auto* d = openDialogTitled(studio.get(), u"Export screenplay"_s))
                dialog = d->findChild<ScreenplayExportDialog*>();
            return dialog != nullptr;
        }));
        return dialog;
    }

    // Presses the dialog's button and waits until it closed or came back with an error.
    bool runAndWait(ScreenplayExportDialog* dialog, QWidget* button) {
        // A finished export may delete the dialog between two polls. The QPointer turns null then,
        // where a plain pointer would dangle.
        QPointer<ScreenplayExportDialog> alive(dialog);
        click(button);
        return waitForServer(
            [&] {
                // Ends on either outcome: the dialog is gone, its frame is closed, or it has
                // stopped exporting and shows an error. True therefore doesn't mean success, and
                // callers check for the file or the error text.
                return !alive || alive->frame()->isClosed() || (!alive->isExporting() && !alive->errorText().isEmpty());
            },
            std::chrono::seconds(60));
    }

    QTemporaryDir out;
    std::shared_ptr<FakeFileDialogs> files;
    std::unique_ptr<ScopedFileDialogs> scoped;
    ScreenplayDocument document;
};

TEST_F(ScreenplayExportE2E, ProgressTargetsExportsAndAFinalDraftImport) {
    ASSERT_NO_FATAL_FAILURE(seed());
    ScreenplayWorkspace* ws = openScript();
    ASSERT_TRUE(ws);
    saveShot(*studio, u"01_script_toolbar"_s);
    // The toolbar's text reads on the dark editor background.
    auto* pageCount = ws->editor()->findChild<QLabel*>(u"script-page-count"_s);
    ASSERT_TRUE(pageCount);
    EXPECT_EQ(pageCount->text(), u"1 page"_s);
    // Lightness runs from 0 to 1, so more than 0.5 means light text.
    EXPECT_GT(pageCount->palette().color(QPalette::WindowText).lightnessF(), 0.5);

    // ---- goals: the progress card, targets on the server, counts after typing ----
    ws->toolbar()->railButton(ScreenplayToolbarPanel::goals)->click();
    CreativeProgressCard* card = nullptr;
    // The card may appear only after the panel has read the progress, so the pointer is fetched
    // again on each poll.
    ASSERT_TRUE(waitForServer([&] { return (card = ws->goalsPanel()->progressCard()) != nullptr; }));
    // Without a target the card shows the bare count; with one it becomes "1 / 110 pages" below.
    EXPECT_EQ(card->unitText(), u"1 pages"_s);
    const QString wordsBefore = card->wordText();
    EXPECT_TRUE(wordsBefore.endsWith(u" words"_s)) << wordsBefore.toStdString();
    click(card->editButton());
    TessarineDialog* targets = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (targets = openDialogTitled(studio.get(), u"Progress targets"_s)) != nullptr; }));
    targets->findChild<QLineEdit*>(u"creative-progress-word-target"_s)->setText(u"20000"_s);
    // The blanks around 110 have to be trimmed for the number to be stored.
    targets->findChild<QLineEdit*>(u"creative-progress-unit-target"_s)->setText(u" 110 "_s);
    saveShot(*studio, u"02_progress_targets"_s);
    click(buttonLabelled(targets, u"Save"_s));
    ASSERT_TRUE(waitForServer([&] { return card->unitText() == u"1 / 110 pages"_s; }));
    // Asked from the server, so the card's own state can't make the next two checks pass.
    const auto stored = await(
        client().creativeProgress.getCreativeProgress(tessarine_client::CreativeDocumentType::screenplay, document.id));
    EXPECT_EQ(stored.wordTarget, 20000);
    EXPECT_EQ(stored.unitTarget, 110);
    // Typing and saving reads the counts again.
    ws->selectElement(ws->controller()->document().blocks()[1].id());
    // Taken after the selection, which decides the block that the typing lands in.
    QWidget* field = ws->editor()->page()->field();
    for (const QChar c : u" The keeper sleeps through every storm."_s) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
    }
    QKeyEvent save(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::sendEvent(field, &save);
    // Once the last save is in, the card counts what the statistics bar counts.
    ASSERT_TRUE(waitForServer([&] {
        // section() from 0 to 0 takes the text before the first blank: "30 Words" gives "30", so
        // the card must read "30 / 20000 words".
        const QString words = ws->goalsPanel()->statistics()->metricTexts().back();  // "30 Words"
        return card->wordText() == words.section(u' ', 0, 0) + u" / 20000 words"_s && card->wordText() != wordsBefore;
    }));
    saveShot(*studio, u"03_goals_panel"_s);

    // ---- Final Draft: gated by the warnings, then the file reads as XML ----
    ScreenplayExportDialog* dialog = openExport(ws);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->titlePageText(), u"Title page configured"_s);
    EXPECT_EQ(dialog->revisionText(), u"Revision: Blue draft"_s);
    ASSERT_FALSE(dialog->warningTexts().isEmpty());
    // The button is locked while warnings stand unanswered; the override button below unlocks it.
    EXPECT_FALSE(dialog->exportButton()->isEnabled());
    saveShot(*studio, u"04_export_fdx_warnings"_s);
    click(dialog->overrideButton());
    ASSERT_TRUE(dialog->exportButton()->isEnabled());
    const QString fdxPath = out.filePath(u"lighthouse.fdx"_s);
    // The answer is queued before the click, because the export asks for a path while it runs.
    files->answer(fdxPath);
    ASSERT_TRUE(runAndWait(dialog, dialog->exportButton()));
    ASSERT_TRUE(QFile::exists(fdxPath));
    // The suggestion is the document's title with the format's extension, and it doesn't depend on
    // the path answered above.
    EXPECT_EQ(files->requests.last().suggestedName, u"Lighthouse.fdx"_s);
    if (const auto lint = runTool(u"xmllint"_s, {u"--noout"_s, fdxPath})) {
        EXPECT_EQ(lint->exitCode, 0) << lint->output.toStdString();
    }
    QFile fdx(fdxPath);
    ASSERT_TRUE(fdx.open(QIODevice::ReadOnly));
    const QString fdxText = QString::fromUtf8(fdx.readAll());
    // The typed "<Over>" has to arrive escaped, or an XML reader would take it for a tag.
    EXPECT_TRUE(fdxText.contains(u"Is anyone out there? &lt;Over&gt;"_s));
    // Screenplay programs show Number as the scene number: the block ids never go there.
    EXPECT_FALSE(fdxText.contains(QRegularExpression(u"Number=\"[0-9a-f]{8}-"_s))) << fdxText.toStdString();

    // ---- Fountain: the ids stay for the way back, but never between a cue and its speech ----
    dialog = openExport(ws);
    ASSERT_TRUE(dialog);
    // Formats are picked by their data key, so a changed label or order in the box doesn't matter.
    dialog->formatBox()->setCurrentIndex(dialog->formatBox()->findData(u"fountain"_s));
    const QString fountainPath = out.filePath(u"lighthouse.fountain"_s);
    files->answer(fountainPath);
    ASSERT_TRUE(runAndWait(dialog, dialog->exportButton()));
    QFile fountain(fountainPath);
    ASSERT_TRUE(fountain.open(QIODevice::ReadOnly));
    const QString fountainText = QString::fromUtf8(fountain.readAll());
    // In Fountain a speech follows its cue on the very next line; an id comment in between would
    // break the pair. The angle brackets stay as typed, since this format isn't XML.
    EXPECT_TRUE(fountainText.contains(u"\nMARA\nIs anyone out there? <Over>\n"_s)) << fountainText.toStdString();
    // The ids still have to be somewhere in the file, inside comment blocks.
    EXPECT_TRUE(fountainText.contains(u"/* @tessarine:"_s)) << fountainText.toStdString();

    // ---- PDF: drawn by the server; qpdf finds no fault and the text is in it ----
    dialog = openExport(ws);
    ASSERT_TRUE(dialog);
    dialog->formatBox()->setCurrentIndex(dialog->formatBox()->findData(u"pdf"_s));
    EXPECT_EQ(dialog->preflightText(), u"Preflight · PDF · Estimated length: 1 page"_s);
    const QString pdfPath = out.filePath(u"lighthouse.pdf"_s);
    files->answer(pdfPath);
    ASSERT_TRUE(runAndWait(dialog, dialog->exportButton()));
    ASSERT_TRUE(QFile::exists(pdfPath));
    QFile pdf(pdfPath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The first five bytes tell a PDF from some other content saved under that name.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    if (const auto check = runTool(u"qpdf"_s, {u"--check"_s, pdfPath})) {
        EXPECT_EQ(check->exitCode, 0) << check->output.toStdString();
    }
    if (const auto info = runTool(u"pdfinfo"_s, {pdfPath})) {
        EXPECT_EQ(info->exitCode, 0);
        EXPECT_TRUE(info->output.contains(QRegularExpression(u"Pages:\\s+2"_s)))
            << info->output.toStdString();  // title page + script
    }
    // The lone dash sends the text to standard output, where runTool picks it up.
    if (const auto text = runTool(u"pdftotext"_s, {u"-layout"_s, pdfPath, u"-"_s})) {
        EXPECT_TRUE(text->output.contains(u"INT. LIGHTHOUSE - NIGHT"_s)) << text->output.toStdString();
        EXPECT_TRUE(text->output.contains(u"MARA"_s));
        EXPECT_TRUE(text->output.contains(u"by Mara Quill"_s));
    }

    // The pages as a reader sees them, beside the screenshots.
    runTool(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"60"_s, pdfPath, screenshotPath(u"08_pdf_page"_s).chopped(4)});

    // ---- Word: Base64 through the save, the archive reads ----
    dialog = openExport(ws);
    ASSERT_TRUE(dialog);
    dialog->formatBox()->setCurrentIndex(dialog->formatBox()->findData(u"docx"_s));
    const QString docxPath = out.filePath(u"lighthouse.docx"_s);
    files->answer(docxPath);
    ASSERT_TRUE(runAndWait(dialog, dialog->exportButton()));
    ASSERT_TRUE(QFile::exists(docxPath));
    // A DOCX is a ZIP archive, and Python's zipfile module ends with an error for a file that
    // isn't one. Base64 text written without decoding would fail here.
    if (const auto zip = runTool(u"python3"_s, {u"-m"_s, u"zipfile"_s, u"-t"_s, docxPath})) {
        EXPECT_EQ(zip->exitCode, 0) << zip->output.toStdString();
    }

    // ---- the server stops mid-export: the error and "Try again", which works once it is back ----
    dialog = openExport(ws);
    ASSERT_TRUE(dialog);
    dialog->formatBox()->setCurrentIndex(dialog->formatBox()->findData(u"pdf"_s));
    // Stopped only once the dialog is open, so the failure falls into the export and not into
    // opening the dialog.
    machine.server.kill();
    const QString retriedPath = out.filePath(u"retried.pdf"_s);
    // True here comes from the error text, with the dialog still open. No path is queued for this
    // attempt, and no file may come of it.
    ASSERT_TRUE(runAndWait(dialog, dialog->exportButton()));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->errorText().startsWith(u"Export failed: "_s)) << dialog->errorText().toStdString();
    // isHidden asks about the button alone, whatever the visibility of its parents.
    EXPECT_FALSE(dialog->retryButton()->isHidden());
    EXPECT_FALSE(QFile::exists(retriedPath));
    saveShot(*studio, u"05_export_failed"_s);
    machine.server.restart();
    files->answer(retriedPath);
    // The same dialog is used again, so the format chosen before the failure must still hold.
    ASSERT_TRUE(runAndWait(dialog, dialog->retryButton()));
    ASSERT_TRUE(QFile::exists(retriedPath));

    // ---- a Final Draft import from the Document panel, through the review dialog ----
    const QString attic = out.filePath(u"Attic.fdx"_s);
    {
        // The enclosing braces end the QFile's life, which closes and flushes the file before the
        // studio reads it.
        QFile f(attic);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // "Lyric Sheet" is the style that the import can't place by itself; the review dialog asks
        // for its type below.
        f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<FinalDraft DocumentType="Script" Template="No" Version="5"><Content>
<Paragraph Type="Scene Heading"><Text>INT. ATTIC - NIGHT</Text></Paragraph>
<Paragraph Type="Lyric Sheet"><Text>La la la</Text></Paragraph>
</Content></FinalDraft>)");
    }
    files->answer(attic);
    static_cast<QPushButton*>(ws->documentPanel()->entry(u"Final Draft (FDX)"_s))->click();
    FdxImportDialog* review = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        if (auto* d = openDialogTitled(studio.get(), u"Import FDX"_s)) review = d->findChild<FdxImportDialog*>();
        return review != nullptr;
    }));
    // The file has a single unresolved style, so resolver 0 belongs to "Lyric Sheet".
    review->resolver(0)->setCurrentIndex(review->resolver(0)->findData(u"songLyric"_s));
    saveShot(*studio, u"06_fdx_review"_s);
    click(review->importButton());
    ScreenplayWorkspace* imported = nullptr;
    // The new document's id isn't known here, so its tab is recognised as the visible workspace
    // that shows a different document from the seeded one.
    ASSERT_TRUE(waitForServer([&] {
        for (auto* w : studio->findChildren<ScreenplayWorkspace*>())
            if (w->documentId() != document.id && w->controller() && w->isVisible()) imported = w;
        return imported != nullptr;
    }));
    // One block for each Paragraph in the file; the second carries the type chosen in the review.
    ASSERT_EQ(imported->controller()->document().blocks().size(), 2);
    EXPECT_EQ(imported->controller()->document().blocks()[1].type(), tessarine_export::ScriptElementType::songLyric);
    saveShot(*studio, u"07_imported_tab"_s);
}

}  // namespace screenplay_export_e2e
