// The comic and picture book outputs in the whole studio against a local server, as an author
// works. A US comic (bleed 0.125 in, two spreads of two pages with placed artwork, and in its
// project an unused picture and a rejected draft): "Publication settings" stored; "Preview EPUB"
// without export; "Fixed-layout EPUB" past a warning into a file that epubcheck passes and that
// holds only the placed pictures and the cover; "Print PDF" of four 495 x 756 pt pages; "Print
// cover PDF" opening the designer, then a one-page wrap; a stored cover that cannot be read, said
// and replaced by a new design. A picture book: a blocking finding chosen selects its page and
// element, the print PDF with crop marks, and the accessibility audit before and after a
// description. Screenshots land in the build folder.

#include "signed_up_author.h"
#include "fake_file_dialogs.h"
#include "widget_driving.h"

#include "features/comics/comic_book_outputs.h"
#include "features/comics/comic_book_studio.h"
#include "features/comics/comic_canvas.h"
#include "features/comics/comic_illustrations.h"
#include "features/illustrations/illustration_asset_browser.h"
#include "features/picture_books/picture_book_studio_model.h"
#include "features/covers/cover_composer_controller.h"
#include "features/covers/cover_composer_dialog.h"
#include "features/export/fixed_layout_previews.h"
#include "features/export/prose_print_preview.h"
#include "features/picture_books/picture_book_actions.h"
#include "features/picture_books/picture_book_outputs.h"
#include "features/picture_books/picture_book_studio.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_section.h"
#include "features/workspace/workspace_tab.h"

#include "shell/main_screen/main_screen.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/client.h"

#include "fixed_layout/check_runs.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using namespace tessarine_client;
using tessarine_testing::await;
using tessarine_testing::buttonLabelled;
using tessarine_testing::click;
using tessarine_testing::saveShot;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

QByteArray picture(int w, int h, QColor colour, const char* format = "JPEG") {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

std::string frame(double x, double y, double w, double h) {
    return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + ",\"width\":" + std::to_string(w) +
           ",\"height\":" + std::to_string(h) + "}";
}

// An outside program's exit code and output; -2 when it is not installed.
std::pair<int, QString> runProgram(const QString& name, const QStringList& args) {
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) return {-2, {}};
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(300000)) return {-1, QStringLiteral("timed out")};
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

// Whether a PDF viewer shows its first page drawn: while the page renders on the viewer's thread
// it shows a plain white sheet on the viewer's background. Every page the tests preview is
// covered by a picture.
bool firstPageDrawn(QPdfView* view) {
    if (view->document()->status() != QPdfDocument::Status::Ready || view->document()->pageCount() == 0) return false;
    const QImage shown = view->viewport()->grab().toImage();
    if (shown.isNull()) return false;
    const QRgb background = shown.pixel(0, 0);
    int drawn = 0;
    for (int y = 0; y < shown.height(); y += 4)
        for (int x = 0; x < shown.width(); x += 4)
            if (const QRgb c = shown.pixel(x, y); c != background && qGray(c) < 245) ++drawn;
    return drawn > 1000;
}

// One file of an EPUB, read by python's zipfile as a reading system would unpack it.
std::pair<int, QString> epubEntry(const QString& epub, const QString& name) {
    return runProgram(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, zipfile\nprint(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]).decode())"), epub,
         name});
}

class FixedLayoutE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    FixedLayoutE2E()
        : SignedUpAuthorWithProject({.email = "outputs@example.com", .projectName = "Lantern", .size = QSize(1500, 950)}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedUpAuthorWithProject::SetUp());
        dialogs = std::make_shared<tessarine_testing::FakeFileDialogs>();
        scoped = std::make_unique<ScopedFileDialogs>(dialogs);
        tessarine_testing::goToSection(*studio, TessarineSection::workspace);
    }
    void TearDown() override {
        scoped.reset();
        SignedUpAuthorWithProject::TearDown();
    }

    IllustrationAsset upload(const std::string& name, QByteArray bytes, std::optional<std::string> alt) {
        IllustrationAsset a = await(client().fileUpload.uploadPictureBookIllustration(bytes, name, project.id));
        if (alt) a = await(client().pictureBook.updateAssetAltText(a.id, *alt));
        return a;
    }
    WorkspaceSection* workspace() {
        for (auto* w : studio->findChildren<WorkspaceSection*>())
            if (w->isVisible()) return w;
        return nullptr;
    }
    template <typename Dialog>
    Dialog* shown() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    TessarineDialog* dialogTitled(const QString& title) {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<TessarineDialog*>(w); d && d->isVisible() && !d->isClosed() && d->title() == title)
                return d;
        return nullptr;
    }
    // Opens a title-bar menu with the pointer and chooses the entry, as a hand does.
    void choose(QToolButton* button, const QString& label) {
        ASSERT_TRUE(button);
        // The last run ends after its dialog has gone.
        ASSERT_TRUE(waitUntil([&] { return button->isEnabled(); }));
        QTimer::singleShot(0, [label] {
            waitUntil([] { return QApplication::activePopupWidget() != nullptr; });
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                for (QAction* a : menu->actions())
                    if (a->text() == label) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        });
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Clicks the button of that label in the open dialog of that title.
    void press(const QString& dialogTitle, const QString& label) {
        ASSERT_TRUE(waitForServer([&] { return dialogTitled(dialogTitle) != nullptr; })) << dialogTitle.toStdString();
        auto* button = buttonLabelled(dialogTitled(dialogTitle), label);
        ASSERT_TRUE(button) << label.toStdString();
        click(button);
    }
    // Waits for the preview and leaves it with its close button, or exports into `path`.
    void leavePreview(const QString& title, const QString& shot, const QString& exportTo = {}) {
        ASSERT_TRUE(waitForServer([&] {
            auto* p = shown<FixedLayoutPreviewDialog>();
            return p && p->accessibleName() == title;
        })) << title.toStdString();
        auto* preview = shown<FixedLayoutPreviewDialog>();
        // A PDF's pages render on the viewer's thread: the shot waits for the first one drawn.
        if (auto* pdf = qobject_cast<export_screens::ProsePdfPreview*>(preview->body()); pdf && !shot.isEmpty()) {
            ASSERT_TRUE(waitForServer([&] { return firstPageDrawn(pdf->view()); })) << title.toStdString();
        }
        if (!shot.isEmpty()) saveShot(*studio, shot);
        if (exportTo.isEmpty()) {
            EXPECT_FALSE(preview->exportButton());
            click(preview->closeButton());
        } else {
            ASSERT_TRUE(preview->exportButton());
            dialogs->answer(exportTo);
            click(preview->exportButton());
        }
        ASSERT_TRUE(waitUntil([&] { return shown<FixedLayoutPreviewDialog>() == nullptr; }));
    }
    void typeField(TessarineDialog* d, const char* key, const QString& text) {
        auto* field = d->findChild<QLineEdit*>(QLatin1String(key));
        ASSERT_TRUE(field) << key;
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        tessarine_testing::typeInto(field, text);
    }

    std::shared_ptr<tessarine_testing::FakeFileDialogs> dialogs;
    std::unique_ptr<ScopedFileDialogs> scoped;
    QTemporaryDir out;
};

TEST_F(FixedLayoutE2E, AComicGoesToPrintAndToEbookStores) {
    const auto art = upload("night-city.jpg", picture(1000, 1550, QColor(40, 60, 120)), "A city at night");
    const auto cover = upload("cover.jpg", picture(1000, 1550, QColor(200, 40, 40)), std::nullopt);
    const auto unused = upload("unused.png", picture(300, 300, QColor(10, 200, 10), "PNG"), "Never placed");
    const auto drafts = await(client().illustration.generate(project.id, "A lantern", "square", 1, std::nullopt,
                                                             std::nullopt, {}, {}, {}, std::nullopt));
    for (const auto& draft : drafts.assets) await(client().illustration.rejectAsset(draft.id));

    ComicBookDocument draftBook;
    draftBook.projectId = project.id;
    draftBook.title = "Lantern: Night/Shift";
    draftBook.trimWidthPt = 477;
    draftBook.trimHeightPt = 738;
    draftBook.bleedPt = 9;
    draftBook.createdAt = DateTime::now().toUtc();
    ComicBookDocument comic = await(client().comicBook.createDocument(draftBook));
    RecordList<ComicBookSpread> spreads;
    UuidValue balloonId;
    for (int s = 0; s < 2; ++s) {
        ComicBookSpread spread;
        spread.documentId = comic.id;
        spread.sortOrder = s;
        spread.layout = "facing";
        spread.createdAt = comic.createdAt;
        spread.pages.emplace();
        for (int p = 0; p < 2; ++p) {
            ComicBookPage page;
            page.spreadId = spread.id;
            page.sortOrder = p;
            page.createdAt = comic.createdAt;
            ComicElement e;
            e.pageId = page.id;
            e.type = "artwork";
            e.geometryJson = frame(0, 0, 1, 1);
            e.payloadJson = "{\"assetId\":\"" + art.id.toString() + "\"}";
            e.createdAt = comic.createdAt;
            page.elements.emplace();
            page.elements->push_back(e);
            if (s == 0 && p == 0) {
                // One balloon over the first page's art: its lettering sits in the balloon's body.
                ComicElement balloon = e;
                balloon.id = UuidValue::random();
                balloon.type = "balloon";
                balloon.sortOrder = 1;
                balloon.readingOrder = 1;
                balloon.geometryJson = frame(0.2, 0.15, 0.6, 0.25);
                balloon.payloadJson = R"({"text":"The lanterns are out tonight.","style":{"fontSize":20}})";
                balloonId = balloon.id;
                page.elements->push_back(balloon);
            }
            spread.pages->push_back(page);
        }
        spreads.push_back(spread);
    }
    comic = await(client().comicBook.saveDocumentLayout(comic, spreads));
    workspace()->controller().openTab(
        WorkspaceTab(QStringLiteral("comicBook"), QString::fromStdString(comic.id.toString()), QStringLiteral("Lantern")));
    ComicStudioView* view = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        for (auto* v : studio->findChildren<ComicStudioView*>())
            if (v->isVisible() && v->illustrations() && v->illustrations()->assets().size() >= 3) view = v;
        return view != nullptr;
    }));

    // The balloon picked on the canvas, its lettering retyped on two lines in the selection
    // inspector, Return between them.
    const UuidValue firstPage = spreads[0].pages->front().id;
    const QRectF pageRect = view->canvas()->viewRectOfPage(firstPage);
    ASSERT_FALSE(pageRect.isEmpty());
    QTest::mouseClick(view->canvas(), Qt::LeftButton, {},
                      (pageRect.topLeft() + QPointF(pageRect.width() * 0.5, pageRect.height() * 0.25)).toPoint());
    ASSERT_EQ(view->state().selectedElementId(), std::optional<UuidValue>(balloonId));
    tessarine_testing::showRailPanel(view->toolRail(), QStringLiteral("selection"));
    QPlainTextEdit* lettering = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        lettering =
            view->findChild<QPlainTextEdit*>(QStringLiteral("comic-text-") + tessarine_testing::idTextOf(balloonId));
        return lettering && lettering->isVisible();
    }));
    lettering->setFocus();
    QTest::keyClick(lettering, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(lettering, QStringLiteral("The lanterns"));
    QTest::keyClick(lettering, Qt::Key_Return);
    QTest::keyClicks(lettering, QStringLiteral("are out tonight."));
    saveShot(*studio, QStringLiteral("comic_lettering_two_lines"));
    ASSERT_TRUE(waitForServer([&] {
        const auto* e = view->state().element();
        return e && e->payloadJson.find("lanterns\\nare out tonight.") != std::string::npos &&
               !view->state().isDirty() && !view->state().isSaving();
    }));

    // Publication settings: the identity typed, the cover chosen from the library.
    click(view->tool(QStringLiteral("comic-publication")));
    ASSERT_TRUE(waitUntil([&] { return dialogTitled(QStringLiteral("Publication settings")) != nullptr; }));
    TessarineDialog* settings = dialogTitled(QStringLiteral("Publication settings"));
    typeField(settings, "publication-language", QStringLiteral(" en-US "));
    typeField(settings, "publication-isbn", QStringLiteral("0-306-40615-2"));
    typeField(settings, "publication-date", QStringLiteral("2024-05-01"));
    auto* coverChoice = settings->findChild<QComboBox*>(QStringLiteral("publication-cover"));
    ASSERT_TRUE(coverChoice);
    coverChoice->setFocus();
    while (coverChoice->currentText() != QStringLiteral("cover.jpg") && coverChoice->currentIndex() < coverChoice->count() - 1)
        QTest::keyClick(coverChoice, Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return settings->findChild<QWidget*>(QStringLiteral("coverProof")) != nullptr; }));
    saveShot(*studio, QStringLiteral("publication_settings"));
    press(QStringLiteral("Publication settings"), QStringLiteral("Apply"));
    ASSERT_TRUE(waitForServer([&] {
        const auto stored = await(client().comicBook.getDocument(comic.id));
        return stored && stored->isbn == std::optional<std::string>("0306406152");
    }));
    const auto stored = *await(client().comicBook.getDocument(comic.id));
    EXPECT_EQ(stored.language, "en-US");
    EXPECT_EQ(stored.publicationDate->toIso8601Utc(), "2024-05-01T00:00:00.000Z");
    EXPECT_EQ(stored.coverAssetId, cover.id);

    // "Preview EPUB": the pages, no export.
    auto* previewMenu = view->findChild<QToolButton*>(QStringLiteral("comic-preview-menu"));
    auto* exportMenu = view->findChild<QToolButton*>(QStringLiteral("comic-export-menu"));
    // The checks run once: the writer is handed the findings the author saw.
    auto& checks = tessarine_export::fixed_layout::checkRuns();
    const int epubChecks = checks.comicEpub;
    choose(previewMenu, QStringLiteral("Preview EPUB"));
    press(QStringLiteral("Preflight warnings"), QStringLiteral("Preview anyway"));
    ASSERT_NO_FATAL_FAILURE(leavePreview(QStringLiteral("Fixed-layout EPUB preview"), QStringLiteral("comic_epub_preview")));
    EXPECT_TRUE(dialogs->requests.isEmpty());
    EXPECT_EQ(checks.comicEpub - epubChecks, 1);

    // "Fixed-layout EPUB": the cover's missing description is a warning; exported anyway.
    const QString epub = out.filePath(QStringLiteral("lantern.epub"));
    ASSERT_TRUE(waitUntil([&] { return !view->outputs()->exporting(); }));
    choose(exportMenu, QStringLiteral("Fixed-layout EPUB"));
    ASSERT_TRUE(waitForServer([&] { return dialogTitled(QStringLiteral("Preflight warnings")) != nullptr; }));
    saveShot(*studio, QStringLiteral("comic_preflight_warnings"));
    press(QStringLiteral("Preflight warnings"), QStringLiteral("Export anyway"));
    ASSERT_NO_FATAL_FAILURE(leavePreview(QStringLiteral("Fixed-layout EPUB preview"), {}, epub));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(epub); }));
    EXPECT_EQ(dialogs->requests.back().title, QStringLiteral("Save fixed-layout comic EPUB"));
    EXPECT_EQ(dialogs->requests.back().suggestedName, QStringLiteral("Lantern NightShift.epub"));
    const auto [zipCode, listing] = runProgram(
        QStringLiteral("python3"),
        {QStringLiteral("-c"), QStringLiteral("import sys, zipfile\nfor n in zipfile.ZipFile(sys.argv[1]).namelist():\n"
                                              "    print(n) if n.startswith('EPUB/images/') else None"),
         epub});
    ASSERT_EQ(zipCode, 0) << listing.toStdString();
    const QStringList pictures = listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(pictures.size(), 2) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QString::fromStdString(art.id.toString()))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QString::fromStdString(cover.id.toString()))) << listing.toStdString();
    EXPECT_FALSE(listing.contains(QString::fromStdString(unused.id.toString())));
    const QString checker = QStandardPaths::findExecutable(QStringLiteral("epubcheck"));
    if (!checker.isEmpty()) {
        const auto [code, report] = runProgram(QStringLiteral("java"), {QStringLiteral("-jar"), QFileInfo(checker).canonicalFilePath(), epub});
        EXPECT_EQ(code, 0) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("No errors or warnings detected"))) << report.toStdString();
    }

    // "Print PDF": four pages of the trim plus the bleed.
    const QString pdf = out.filePath(QStringLiteral("lantern.pdf"));
    const int printChecks = checks.comicPrint;
    choose(exportMenu, QStringLiteral("Print PDF"));
    ASSERT_NO_FATAL_FAILURE(leavePreview(QStringLiteral("Comic print preview"), QStringLiteral("comic_pdf_preview"), pdf));
    EXPECT_EQ(checks.comicPrint - printChecks, 1);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(pdf); }));
    EXPECT_EQ(runProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).first, 0);
    const QString info = runProgram(QStringLiteral("pdfinfo"), {pdf}).second;
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\b")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("495 x 756 pts"))) << info.toStdString();
    // The balloon's lettering stands in the balloon's body on the printed page and in the ebook.
    const QString printed = tessarine_testing::screenshotPath(QStringLiteral("comic_pdf_page_1"));
    EXPECT_EQ(runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                                      QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                      QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                                      printed.chopped(4)})
                  .first,
              0);
    // Printed, the lines break where the author broke them.
    EXPECT_TRUE(runProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                    .second.contains(QStringLiteral("The lanterns\nare out tonight.")));
    const auto [pageCode, pageText] = epubEntry(epub, QStringLiteral("EPUB/pages/page-0001.xhtml"));
    ASSERT_EQ(pageCode, 0) << pageText.toStdString();
    // 286.2 x 184.5 px: inset 28.62 at the sides, 18.45 above and 44.28 below, over the tail. The
    // author's two lines stay two: the lettering keeps its line feed, and breaks there.
    EXPECT_TRUE(
        pageText.contains(QStringLiteral("padding:18.45px 28.62px 44.28px 28.62px\">The lanterns\nare out tonight.")))
        << pageText.toStdString();
    const auto [cssCode, css] = epubEntry(epub, QStringLiteral("EPUB/styles/comic.css"));
    ASSERT_EQ(cssCode, 0) << css.toStdString();
    EXPECT_TRUE(css.contains(QRegularExpression(QStringLiteral("\\n\\.lettering \\{[^}]*white-space: pre-wrap;"))))
        << css.toStdString();

    // "Print cover PDF" without a cover opens the designer; applied, the cover exports.
    choose(exportMenu, QStringLiteral("Print cover PDF"));
    ASSERT_TRUE(waitForServer([&] { return shown<CoverComposerDialog>() != nullptr; }));
    click(shown<CoverComposerDialog>()->applyButton());
    ASSERT_TRUE(waitUntil([&] { return shown<CoverComposerDialog>() == nullptr && view->state().document().printCoverJson; }));
    ASSERT_TRUE(waitUntil([&] { return !view->outputs()->exporting(); }));
    // Four pages make a thin spine: the Classic spine lines do not fit, a blocking finding. Chosen,
    // it opens the designer on that line, which the author deletes; then the cover exports.
    const QString wrap = out.filePath(QStringLiteral("lantern-cover.pdf"));
    for (int round = 0;; ++round) {
        ASSERT_LT(round, 6);
        choose(exportMenu, QStringLiteral("Print cover PDF"));
        ASSERT_TRUE(waitForServer([&] {
            return shown<FixedLayoutPreviewDialog>() != nullptr || dialogTitled(QStringLiteral("Preflight warnings")) != nullptr ||
                   dialogTitled(QStringLiteral("Export needs attention")) != nullptr;
        })) << view->banner()->text().toStdString();
        TessarineDialog* attention = dialogTitled(QStringLiteral("Export needs attention"));
        if (!attention) break;
        if (round == 0) saveShot(*studio, QStringLiteral("print_cover_findings"));
        QAbstractButton* overflow = nullptr;
        for (auto* row : attention->findChildren<QAbstractButton*>(QStringLiteral("issueRow")))
            if (!overflow && row->accessibleName() == QStringLiteral("Text does not fit inside its frame.")) overflow = row;
        ASSERT_TRUE(overflow);
        click(overflow);
        ASSERT_TRUE(waitForServer([&] { return shown<CoverComposerDialog>() != nullptr; }));
        CoverComposerDialog* designer = shown<CoverComposerDialog>();
        ASSERT_TRUE(designer->controller().selectedId().has_value());
        QTest::keyClick(designer, Qt::Key_Delete);
        click(designer->applyButton());
        ASSERT_TRUE(waitUntil([&] { return shown<CoverComposerDialog>() == nullptr && !view->outputs()->exporting(); }));
    }
    if (dialogTitled(QStringLiteral("Preflight warnings"))) press(QStringLiteral("Preflight warnings"), QStringLiteral("Export anyway"));
    ASSERT_NO_FATAL_FAILURE(leavePreview(QStringLiteral("Print cover preview"), {}, wrap));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(wrap); }));
    EXPECT_EQ(dialogs->requests.back().suggestedName, QStringLiteral("Lantern NightShift-print-cover.pdf"));
    EXPECT_TRUE(runProgram(QStringLiteral("pdfinfo"), {wrap}).second.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));

    // A stored cover that cannot be read is said as such; a new design replaces it.
    auto broken = view->state().document();
    broken.printCoverJson = "[]";
    view->state().replaceDocument(broken);
    click(view->tool(QStringLiteral("comic-print-cover")));
    ASSERT_TRUE(waitUntil([&] { return dialogTitled(QStringLiteral("Print cover")) != nullptr; }));
    auto* said = dialogTitled(QStringLiteral("Print cover"))->findChild<QLabel*>(QStringLiteral("unreadableCover"));
    ASSERT_TRUE(said);
    EXPECT_EQ(said->text(), QStringLiteral("The stored print cover cannot be read: Print-cover settings must be an object."));
    saveShot(*studio, QStringLiteral("unreadable_print_cover"));
    press(QStringLiteral("Print cover"), QStringLiteral("New design"));
    ASSERT_TRUE(waitForServer([&] { return shown<CoverComposerDialog>() != nullptr; }));
    EXPECT_EQ(view->state().document().printCoverJson, std::optional<std::string>("[]"));
    click(shown<CoverComposerDialog>()->applyButton());
    ASSERT_TRUE(waitUntil([&] {
        const auto& text = view->state().document().printCoverJson;
        return shown<CoverComposerDialog>() == nullptr && text && text->starts_with("{");
    }));
}

TEST_F(FixedLayoutE2E, APictureBookIsCheckedPrintedAndAudited) {
    const auto art = upload("meadow.jpg", picture(2625, 2625, QColor(90, 160, 80)), std::nullopt);
    PictureBookDocument draftBook;
    draftBook.projectId = project.id;
    draftBook.title = "Meadow";
    draftBook.trimWidthPt = draftBook.trimHeightPt = 612;
    draftBook.bleedPt = 9;
    draftBook.safeMarginPt = 36;
    draftBook.createdAt = DateTime::now().toUtc();
    PictureBookDocument book = await(client().pictureBook.createDocument(draftBook));
    PictureBookSpread spread;
    spread.documentId = book.id;
    spread.layout = "facing";
    spread.createdAt = book.createdAt;
    spread.pages.emplace();
    PictureBookPageElement missing;
    for (int p = 0; p < 2; ++p) {
        PictureBookPage page;
        page.spreadId = spread.id;
        page.sortOrder = p;
        page.createdAt = book.createdAt;
        PictureBookPageElement e;
        e.pageId = page.id;
        e.type = "image";
        e.geometryJson = frame(0, 0, 1, 1);
        // The second page shows a picture the library does not hold.
        e.payloadJson = "{\"assetId\":\"" + (p == 0 ? art.id : UuidValue::random()).toString() + "\"}";
        e.createdAt = book.createdAt;
        if (p == 1) missing = e;
        page.elements.emplace();
        page.elements->push_back(e);
        if (p == 0) {
            // Text over the picture, in a frame twice as tall as its two lines.
            PictureBookPageElement text;
            text.pageId = page.id;
            text.type = "text";
            text.sortOrder = 1;
            text.geometryJson = frame(0.15, 0.1, 0.7, 0.3);
            text.payloadJson = R"({"delta":"[{\"insert\":\"Morning comes to the meadow, slow and green\\n\"}]",)"
                               R"("style":{"fontSize":30},"alignment":"center","color":"#FFFFFF"})";
            text.createdAt = book.createdAt;
            page.elements->push_back(text);
        }
        spread.pages->push_back(page);
    }
    book = await(client().pictureBook.saveDocumentLayout(book, RecordList<PictureBookSpread>{spread}));
    workspace()->controller().openTab(
        WorkspaceTab(QStringLiteral("pictureBook"), QString::fromStdString(book.id.toString()), QStringLiteral("Meadow")));
    PictureBookStudio* pb = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        for (auto* s : studio->findChildren<PictureBookStudio*>())
            if (s->isVisible() && s->model() && s->library() && !s->library()->shownAssets().empty()) pb = s;
        return pb != nullptr;
    }));
    pb->model()->selectSpread(pb->model()->spreads().front().id);
    ASSERT_EQ(pb->model()->selectedPageId(), pb->model()->spreads().front().pages->front().id);

    // The blocking finding, chosen, selects the second page and its picture.
    auto* exportMenu = pb->action(QStringLiteral("Export picture book"));
    choose(qobject_cast<QToolButton*>(exportMenu), QStringLiteral("Print PDF"));
    ASSERT_TRUE(waitForServer([&] { return dialogTitled(QStringLiteral("Export needs attention")) != nullptr; }));
    TessarineDialog* attention = dialogTitled(QStringLiteral("Export needs attention"));
    EXPECT_FALSE(buttonLabelled(attention, QStringLiteral("Export anyway")));
    saveShot(*studio, QStringLiteral("picture_book_preflight"));
    QAbstractButton* row = nullptr;
    for (auto* b : attention->findChildren<QAbstractButton*>(QStringLiteral("issueRow")))
        if (b->accessibleName() == QStringLiteral("The placed illustration is unavailable.")) row = b;
    ASSERT_TRUE(row);
    click(row);
    ASSERT_TRUE(waitUntil([&] { return dialogTitled(QStringLiteral("Export needs attention")) == nullptr; }));
    EXPECT_EQ(pb->model()->selectedPageId(), missing.pageId);
    EXPECT_EQ(pb->model()->selectedElementId(), missing.id);
    EXPECT_TRUE(dialogs->requests.isEmpty());

    // Without it, the print PDF has its bleed and crop marks.
    ASSERT_TRUE(pb->model()->deleteSelectedElement());
    // Saved before the next run, so that run finds no save of its own still going.
    pb->model()->markDirty();
    await(pb->flush());
    ASSERT_TRUE(waitForServer([&] { return !pb->model()->dirty() && !pb->model()->saving(); }));
    const QString pdf = out.filePath(QStringLiteral("meadow.pdf"));
    auto& checks = tessarine_export::fixed_layout::checkRuns();
    const int printChecks = checks.pictureBook;
    choose(qobject_cast<QToolButton*>(exportMenu), QStringLiteral("Print PDF"));
    press(QStringLiteral("Preflight warnings"), QStringLiteral("Export anyway"));
    ASSERT_NO_FATAL_FAILURE(leavePreview(QStringLiteral("Print preview"), QStringLiteral("picture_book_pdf_preview"), pdf));
    EXPECT_EQ(checks.pictureBook - printChecks, 1);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(pdf); }));
    EXPECT_EQ(dialogs->requests.back().title, QStringLiteral("Save picture book PDF"));
    const QString info = runProgram(QStringLiteral("pdfinfo"), {QStringLiteral("-box"), pdf}).second;
    EXPECT_TRUE(info.contains(QStringLiteral("630 x 630 pts"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("TrimBox:\\s+9\\.00\\s+9\\.00\\s+621\\.00\\s+621\\.00"))))
        << info.toStdString();
    const QString page = out.filePath(QStringLiteral("page"));
    runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-f"),
                                            QStringLiteral("2"), QStringLiteral("-singlefile"), pdf, page});
    const QImage second(page + QStringLiteral(".png"));
    ASSERT_FALSE(second.isNull());
    // On the white page the mark runs down the left trim line's extension, in the bleed only.
    bool mark = false;
    for (int dx = -2; dx <= 2; ++dx) mark = mark || qGray(second.pixel(18 + dx, 5)) < 100;
    EXPECT_TRUE(mark);
    EXPECT_EQ(qGray(second.pixel(5, 5)), 255);

    // "Preview EPUB": the text sits at its frame's top, as on the print page; checked once.
    const int epubChecks = checks.pictureBook;
    choose(qobject_cast<QToolButton*>(pb->action(QStringLiteral("Preview picture book"))), QStringLiteral("Preview EPUB"));
    press(QStringLiteral("Preflight warnings"), QStringLiteral("Preview anyway"));
    ASSERT_NO_FATAL_FAILURE(leavePreview(QStringLiteral("Picture-book EPUB preview"), QStringLiteral("picture_book_epub_preview")));
    EXPECT_EQ(checks.pictureBook - epubChecks, 1);
    ASSERT_TRUE(waitUntil([&] { return !pb->outputs()->exporting(); }));

    // The audit: one description missing; described, none.
    click(pb->action(QStringLiteral("Accessibility audit")));
    ASSERT_TRUE(waitForServer([&] { return dialogTitled(QStringLiteral("Accessibility audit")) != nullptr; }));
    auto* summary = dialogTitled(QStringLiteral("Accessibility audit"))->findChild<QLabel*>(QStringLiteral("auditSummary"));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->text(), QStringLiteral("1 description missing."));
    saveShot(*studio, QStringLiteral("accessibility_audit"));
    press(QStringLiteral("Accessibility audit"), QStringLiteral("Done"));
    // Described elsewhere (another window of the author's): the library is read again.
    await(client().pictureBook.updateAssetAltText(art.id, "A green meadow in the morning"));
    container().invalidate(pictureBookAssetsProvider(std::optional<UuidValue>(project.id)));
    ASSERT_TRUE(waitForServer([&] {
        const auto& listed = pb->library()->shownAssets();
        return !listed.empty() && listed.front().altText.has_value();
    }));
    click(pb->action(QStringLiteral("Accessibility audit")));
    ASSERT_TRUE(waitForServer([&] { return dialogTitled(QStringLiteral("Accessibility audit")) != nullptr; }));
    EXPECT_EQ(dialogTitled(QStringLiteral("Accessibility audit"))->findChild<QLabel*>(QStringLiteral("auditSummary"))->text(),
              QStringLiteral("All meaningful artwork has alternative text."));
    press(QStringLiteral("Accessibility audit"), QStringLiteral("Done"));
}

}  // namespace
