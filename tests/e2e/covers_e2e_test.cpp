// The prose cover flow in the whole studio against a local server, as an author works: the book
// tab's "Design cover" on a 6 x 9 book opens the Cover Designer on Classic with the title and pen
// name and nothing to undo; the author picks Full-Bleed Artwork, drags the title onto the centre
// guide, retypes it in EB Garamond, puts cropped, locked art on the back and applies: one save of
// the design and two 300-dpi pictures. Reopening reuses the stored page count until a scene
// changes; a manual count shows beside the automatic one; the preview says what blocks a spine too
// thin for its text and shows the wrap once it holds it; Edit Book opens the designer; Remove
// clears the design. A save refused because another device changed the book goes through on
// "Retry"; one that meets a stopped server keeps the design, and it saves once the server is back.
// A book with a plain front cover opens with it on the front and makes it a project picture once,
// when saved. Screenshots land in the build folder.

#include "signed_up_author.h"
#include "studio_harness.h"
#include "widget_driving.h"

#include "features/covers/cover_composer_canvas.h"
#include "features/covers/cover_composer_controller.h"
#include "features/covers/cover_composer_dialog.h"
#include "features/covers/cover_element_inspector.h"
#include "features/export/export_io.h"
#include "features/export/prose_print_preview.h"
#include "features/manuscript/document_editor.h"
#include "features/manuscript/document_editor_state.h"
#include "features/manuscript/review/book_details_view.h"
#include "features/projects_home/project_card.h"
#include "features/projects_home/projects_home_screen.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_section.h"
#include "features/workspace/workspace_tab.h"
#include "features/writing_rail/rail_host.h"

#include "controller/rich_controller.h"
#include "core/providers/book_formats_provider.h"
#include "core/providers/project_providers.h"
#include "cover/prose_print_export.h"
#include "document/document.h"
#include "editor/rich_editor.h"
#include "shell/main_screen/main_content_frame.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/client.h"
#include "protocol/definitions/book_format.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
namespace cover = tessarine_export::cover;
using tessarine_client::Book;
using tessarine_client::BookFormat;
using tessarine_client::NewBookRequest;
using tessarine_client::UuidValue;
using tessarine_testing::await;
using tessarine_testing::chooseFromNextMenu;
using tessarine_testing::chooseInCombo;
using tessarine_testing::click;
using tessarine_testing::drainEvents;
using tessarine_testing::pointerDrag;
using tessarine_testing::saveShot;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

const QColor kArtColour(0x1f, 0x4e, 0x79);
const QColor kLegacyColour(0xc8, 0x5a, 0x1e);

// A picture with some texture, so that its PNG is not trivially small.
QByteArray pngOf(QSize size, const QColor& colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(colour.lighter(108));
    for (int y = 0; y < size.height(); y += 24) p.drawLine(0, y, size.width(), y + size.height() / 5);
    p.end();
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return bytes;
}

class CoversE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    CoversE2E() : SignedUpAuthorWithProject({.email = "covers@example.com", .projectName = "Harbour", .size = QSize(1500, 1000)}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedUpAuthorWithProject::SetUp());
        book = await(client().projects.createBook(NewBookRequest{.project = project, .title = "Harbour Lights"}));
        // A 6 x 9 inch book: a saved format of that trim, assigned to it.
        const auto me = profile();
        BookFormat format;
        format.authorId = me.id;
        format.name = "Harbour 6x9";
        format.trimSize = "6x9";
        await(client().bookFormat.saveFormat(me.id, format));
        const auto mine = await(client().bookFormat.listMyFormats(me.id));
        ASSERT_EQ(mine.size(), 1u);
        await(client().bookFormat.assignFormatToBook(book.id, mine.begin()->id));
        await(container().read(bookFormatsProvider.notifier()).load());
        penName = me.penName;
        // One scene with a sentence, and one picture in the project for the artwork.
        const auto drafts = await(client().projects.getDraftsForBook(book.id));
        ASSERT_EQ(drafts.size(), 1u);
        const auto chapter = await(client().projects.createChapter(tessarine_client::NewChapterRequest{
            .draftId = drafts.begin()->id, .title = "Harbour", .skipInitialScene = true}));
        scene = *await(client().projects.createScene(tessarine_client::NewSceneRequest{.chapterId = chapter.id, .name = "Dusk"}));
        const std::string text = "The lights came on one by one.";
        await(client().projects.saveSceneContent(scene.id, R"([{"insert":")" + text + R"(\n"}])", 7, 7,
                                                 std::int64_t(text.size())));
        art = await(client().fileUpload.uploadPictureBookIllustration(pngOf(QSize(900, 1350), kArtColour),
                                                                        "harbour-dusk.png", project.id));

        RailItem* entry = main()->rail()->entryFor(TessarineSection::workspace);
        ASSERT_TRUE(entry);
        click(entry);
        ASSERT_TRUE(waitForServer([&] { return main()->currentSection() == TessarineSection::workspace && workspace(); }));
        container().invalidate(initialLoadProvider);
        ASSERT_NO_FATAL_FAILURE(openBookTab());
        // Keys reach the focused field only in the active window.
        ASSERT_TRUE(tessarine_testing::activateForKeys(studio.get()));
    }
    void TearDown() override {
        // The tabs close (and write what they hold) while the studio still runs.
        if (studio && main() && workspace())
            for (const WorkspaceTab& tab : workspace()->controller().tabs()) workspace()->controller().closeTab(tab.id());
        drainEvents();
        studio.reset();
    }

    void openBookTab() {
        workspace()->controller().openTab(
            WorkspaceTab(QStringLiteral("book"), QString::fromStdString(book.id.toString()), QStringLiteral("Harbour Lights")));
        ASSERT_TRUE(waitForServer([&] { return designButton() && designButton()->isEnabled(); }));
    }
    WorkspaceSection* workspace() {
        return dynamic_cast<WorkspaceSection*>(main()->contentFrame()->screenAt(contentPosition(TessarineSection::workspace)));
    }
    QPushButton* detailsButton(const char* name) {
        for (auto* view : studio->findChildren<BookDetailsView*>())
            if (view->isVisible())
                if (auto* b = view->findChild<QPushButton*>(QString::fromLatin1(name)); b && b->isVisible()) return b;
        return nullptr;
    }
    QPushButton* designButton() { return detailsButton("designCover"); }
    // Dialogs stand over whichever window the screen that opened them is in.
    CoverComposerDialog* designer() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<CoverComposerDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    TessarineDialog* operation() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<TessarineDialog*>(w);
                d && d->objectName() == QStringLiteral("coverOperationFrame") && d->isVisible() && !d->isClosed())
                return d;
        return nullptr;
    }
    QLabel* failure() {
        auto* o = operation();
        auto* label = o ? o->findChild<QLabel*>(QStringLiteral("coverOperationFailure")) : nullptr;
        return label && label->isVisible() ? label : nullptr;
    }
    QString failureText() { return failure() ? failure()->text() : QString(); }
    QString banner() {
        auto* label = designer() ? designer()->findChild<QLabel*>(QStringLiteral("cover-pagination-banner")) : nullptr;
        return label ? label->text() : QString();
    }
    template <typename W>
    W* inDesigner(const QString& name) {
        auto* d = designer();
        auto* w = d ? d->findChild<W*>(name) : nullptr;
        return w && w->isVisible() ? w : nullptr;
    }
    // The rail follows the controller a turn later: wait until it shows what was asked of it.
    template <typename W>
    W* waitForInDesigner(const QString& name) {
        W* w = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (w = inDesigner<W>(name)) != nullptr; })) << name.toStdString();
        return w;
    }

    template <typename W>
    W* waitForEnabledInDesigner(const QString& name) {
        W* w = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (w = inDesigner<W>(name)) != nullptr && w->isEnabled(); })) << name.toStdString();
        return w;
    }

    // "Design cover" on the book tab, and the designer once it shows (not a failure).
    CoverComposerDialog* openDesigner() {
        EXPECT_TRUE(waitForServer([&] { return !designer() && !operation() && designButton() && designButton()->isEnabled(); }));
        if (!designButton()) return nullptr;
        click(designButton());
        const bool shown = waitForServer([&] { return designer() != nullptr || failure(); });
        EXPECT_TRUE(shown) << (operation() ? "still preparing" : "no operation dialog");
        EXPECT_FALSE(failure()) << failureText().toStdString();
        if (!designer()) return nullptr;
        drainEvents();
        return designer();
    }
    void cancelDesigner() {
        ASSERT_TRUE(designer());
        click(designer()->cancelButton());
        ASSERT_TRUE(waitUntil([&] { return designer() == nullptr; }));
    }
    // "Apply cover", and the saved book once the server holds a design newer than `after`.
    std::optional<Book> applyAndWaitForSave(const std::optional<std::string>& after) {
        click(designer()->applyButton());
        std::optional<Book> saved;
        const bool reached = waitForServer([&] {
            if (failure()) return true;
            const Book b = serverBook();
            if (b.printCoverJson && b.printCoverJson != after && !designer() && !operation()) saved = b;
            return saved.has_value();
        });
        EXPECT_FALSE(failure()) << failureText().toStdString();
        EXPECT_TRUE(reached) << (operation() ? "still saving" : designer() ? "the designer stayed open" : "no operation dialog");
        return saved;
    }

    Book serverBook() {
        for (const Book& b : await(client().projects.getBooksForProject(project.id)))
            if (b.id == book.id) return b;
        throw std::runtime_error("the book is gone");
    }
    std::size_t projectPictures() { return await(client().pictureBook.getAssetsForProject(project.id)).size(); }
    QImage picture(const std::optional<std::string>& path) {
        const auto address = export_screens::storedImageAddress(path, client().serverAddress());
        if (!address) return {};
        return QImage::fromData(await(export_screens::httpGet(*address)).bytes);
    }
    // The files the server keeps (uploads and cover pictures).
    int storedFiles() {
        return int(QDir(machine.server.dataDir() + QStringLiteral("/files")).entryList(QDir::Files).size());
    }

    const cover::CoverElement* textElement(CoverComposerDialog* d, const QString& text) {
        for (const auto& e : d->controller().composition().elements)
            if (e.type == cover::CoverElementType::text &&
                QString::fromStdString(e.text).compare(text, Qt::CaseInsensitive) == 0)
                return &e;
        return nullptr;
    }
    // Whether the canvas shows the colour at the point of the front (fractions of its trim box).
    bool canvasShows(CoverComposerDialog* d, double x, double y, const QColor& colour) {
        const QImage shown = d->canvas()->grab().toImage();
        const auto g = d->canvas()->geometry();
        const QPoint at =
            d->canvas()->toView(QPointF(g.frontRect.x + g.frontRect.width * x, g.frontRect.y + g.frontRect.height * y)).toPoint();
        const QColor c = shown.pixelColor(at * shown.devicePixelRatio());
        return std::abs(c.red() - colour.red()) < 50 && std::abs(c.green() - colour.green()) < 50 &&
               std::abs(c.blue() - colour.blue()) < 50;
    }
    // A click on the canvas at the element's middle: it selects it.
    void clickElement(CoverComposerDialog* d, const cover::CoverElement& e) {
        CoverComposerCanvas* canvas = d->canvas();
        const QPoint at = canvas->toView(canvas->elementBox(e).center()).toPoint();
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(waitUntil([&] { return d->controller().selectedId() == std::optional(e.id) && d->inspector(); }));
        drainEvents();
    }
    // Replaces the text of the typed field with the keyboard and ends its edit with Enter.
    void retype(QLineEdit* field, const QString& text) {
        ASSERT_TRUE(field);
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        drainEvents();
    }
    // The title retyped in the inspector's text box; the caret ends after it.
    void retypeText(CoverComposerDialog* d, const QString& text) {
        QPlainTextEdit* box = d->inspector() ? d->inspector()->textContent() : nullptr;
        ASSERT_TRUE(box);
        QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == box; }));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        drainEvents();
    }

    rich_text_editor::RichEditor* sceneEditor() {
        for (auto* host : studio->findChildren<ManuscriptTabWithRail*>())
            if (host->isVisible() && host->editor() && host->editor()->state().isLoaded(scene.id))
                return host->editor()->sceneEditor(scene.id);
        return nullptr;
    }

    Book book;
    tessarine_client::Scene scene;
    tessarine_client::IllustrationAsset art;
    std::optional<std::string> penName;
};

TEST_F(CoversE2E, AnAuthorDesignsSavesAndReopensAPrintCover) {
    CoverComposerDialog* d = openDesigner();
    saveShot(*studio, QStringLiteral("covers_opened"));
    ASSERT_TRUE(d);
    const QString creator = penName ? QString::fromStdString(*penName) : QStringLiteral("AUTHOR NAME");
    EXPECT_TRUE(textElement(d, QStringLiteral("Harbour Lights")));
    EXPECT_TRUE(textElement(d, creator)) << creator.toStdString();
    EXPECT_FALSE(d->findChild<QToolButton*>(QStringLiteral("cover-undo-button"))->isEnabled());
    EXPECT_FALSE(d->removeButton());  // nothing stored yet
    EXPECT_TRUE(banner().endsWith(QStringLiteral(" pages · automatic"))) << banner().toStdString();
    saveShot(*studio, QStringLiteral("covers_designer_classic"));

    // Templates → Full-Bleed Artwork on the project's picture; the untouched starter goes without a question.
    click(waitForInDesigner<QToolButton>(QStringLiteral("cover-open-templates-button")));
    ASSERT_TRUE(waitForInDesigner<QPushButton>(QStringLiteral("cover-template-card-fullBleedArtwork")));
    saveShot(*studio, QStringLiteral("covers_templates"));
    click(inDesigner<QPushButton>(QStringLiteral("cover-template-card-fullBleedArtwork")));
    auto* artwork = waitForInDesigner<QComboBox>(QStringLiteral("cover-template-artwork-selector"));
    ASSERT_TRUE(artwork);
    EXPECT_EQ(artwork->currentText(), QStringLiteral("harbour-dusk.png"));
    saveShot(*studio, QStringLiteral("covers_gallery"));
    click(inDesigner<QPushButton>(QStringLiteral("cover-apply-template-button")));
    ASSERT_TRUE(waitUntil([&] { return !d->galleryShown() && inDesigner<QToolButton>(QStringLiteral("cover-add-text")); }));
    const std::string artId = art.id.toString();
    {
        const auto& c = d->controller().composition();
        bool used = c.front.assetId == std::optional(artId);
        for (const auto& e : c.elements) used = used || (e.type == cover::CoverElementType::image && e.assetId == artId);
        EXPECT_TRUE(used) << "Full-Bleed Artwork does not show the picture";
    }
    EXPECT_EQ(d->controller().undoDepth(), 1u);
    ASSERT_TRUE(textElement(d, QStringLiteral("Harbour Lights")));
    // The picture shows on the front once loaded (left of the text frames, inside the safe area).
    ASSERT_TRUE(waitForServer([&] { return canvasShows(d, 0.06, 0.55, kArtColour); }))
        << "the artwork did not show on the canvas";

    // The title dragged near the front's centre line: it snaps onto it, in one undo step.
    const cover::CoverElement before = *textElement(d, QStringLiteral("Harbour Lights"));
    const std::string titleId = before.id;
    {
        CoverComposerCanvas* canvas = d->canvas();
        const auto g = canvas->geometry();
        const QRectF box = canvas->elementBox(before);
        const QPointF from = canvas->toView(box.center());
        // Towards the middle of the front, and three pixels right of its centre line.
        const double down = box.center().y() < g.frontRect.y + g.frontRect.height / 2 ? 60 : -60;
        const QPointF to = canvas->toView(QPointF(g.frontRect.x + g.frontRect.width / 2, box.center().y() + down)) +
                           QPointF(3, 0);
        const std::size_t depth = d->controller().undoDepth();
        ASSERT_NO_FATAL_FAILURE(pointerDrag(canvas, from.toPoint(), to.toPoint()));
        ASSERT_TRUE(waitUntil([&] { return d->controller().element(titleId)->y != before.y; }));
        const cover::CoverElement* moved = d->controller().element(titleId);
        EXPECT_NEAR(moved->x + moved->width / 2, 0.5, 1e-9) << "the title did not snap to the centre line";
        EXPECT_EQ(d->controller().undoDepth(), depth + 1);
        saveShot(*studio, QStringLiteral("covers_title_dragged"));
        const cover::CoverElement dragged = *moved;
        click(waitForEnabledInDesigner<QToolButton>(QStringLiteral("cover-undo-button")));
        ASSERT_TRUE(waitUntil([&] { return *d->controller().element(titleId) == before; }));
        click(waitForEnabledInDesigner<QToolButton>(QStringLiteral("cover-redo-button")));
        ASSERT_TRUE(waitUntil([&] { return *d->controller().element(titleId) == dragged; }));
    }

    // The title retyped in EB Garamond; Backspace in the text box takes a letter, not the layer.
    ASSERT_NO_FATAL_FAILURE(clickElement(d, *d->controller().element(titleId)));
    ASSERT_NO_FATAL_FAILURE(retypeText(d, QStringLiteral("Lights Over the Harbourr")));
    const std::size_t layers = d->controller().composition().elements.size();
    QTest::keyClick(d->inspector()->textContent(), Qt::Key_Backspace);
    drainEvents();
    EXPECT_EQ(d->controller().composition().elements.size(), layers);
    EXPECT_EQ(d->controller().element(titleId)->text, "Lights Over the Harbour");
    ASSERT_NO_FATAL_FAILURE(chooseInCombo(waitForInDesigner<QComboBox>(QStringLiteral("cover-font-family")),
                                          QStringLiteral("EB Garamond")));
    ASSERT_TRUE(waitUntil([&] { return d->controller().element(titleId)->fontKey == "ebGaramond"; }));
    saveShot(*studio, QStringLiteral("covers_text_inspector"));

    // Art on the back, cropped to half its width and locked.
    ASSERT_NO_FATAL_FAILURE(chooseInCombo(waitForInDesigner<QComboBox>(QStringLiteral("cover-add-surface")), QStringLiteral("Back")));
    ASSERT_TRUE(waitUntil([&] { return d->currentSurface() == cover::CoverSurface::back; }));
    // The rail is built again for the back a turn later; its buttons are the new ones then.
    ASSERT_TRUE(waitForInDesigner<QWidget>(QStringLiteral("cover-surface-background-back")));
    auto* addArtwork = waitForInDesigner<QToolButton>(QStringLiteral("cover-add-artwork"));
    ASSERT_TRUE(addArtwork && addArtwork->isEnabled());
    ASSERT_TRUE(chooseFromNextMenu([&] { click(addArtwork); }, QStringLiteral("harbour-dusk.png")));
    std::string backArtId;
    ASSERT_TRUE(waitUntil([&] {
        const auto* e = d->controller().selectedElement();
        if (!e || e->type != cover::CoverElementType::image || e->surface != cover::CoverSurface::back) return false;
        backArtId = e->id;
        return inDesigner<QLineEdit>(QStringLiteral("cover-crop-width-field")) != nullptr;
    }));
    ASSERT_NO_FATAL_FAILURE(retype(inDesigner<QLineEdit>(QStringLiteral("cover-crop-width-field")), QStringLiteral("0.5")));
    EXPECT_DOUBLE_EQ(d->controller().element(backArtId)->crop.width, 0.5);
    click(waitForInDesigner<QWidget>(QStringLiteral("cover-element-lock")));
    ASSERT_TRUE(waitUntil([&] { return d->controller().element(backArtId)->locked; }));
    saveShot(*studio, QStringLiteral("covers_artwork_inspector"));

    // Apply: one save of the design and both pictures.
    const int filesBefore = storedFiles();
    const auto saved = applyAndWaitForSave(std::nullopt);
    ASSERT_TRUE(saved);
    EXPECT_EQ(storedFiles(), filesBefore + 2) << "one save writes the front and the back";
    ASSERT_TRUE(saved->frontCoverPath && saved->backCoverPath);
    const auto stored = cover::ProseCoverService::decodeComposition(saved->printCoverJson);
    ASSERT_TRUE(stored && stored->prosePagination && stored->prosePagination->lastCalculated);
    EXPECT_EQ(cover::Json::parse(*saved->printCoverJson).at("version"), 2);
    const auto drafts = await(client().projects.getDraftsForBook(book.id));
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(stored->prosePagination->draftId, drafts.begin()->id.toString());
    EXPECT_EQ(stored->prosePagination->lastCalculated->inputFingerprint.size(), 64u);
    const cover::CoverElement* storedTitle = nullptr;
    const cover::CoverElement* storedArt = nullptr;
    for (const auto& e : stored->elements) {
        if (e.id == titleId) storedTitle = &e;
        if (e.id == backArtId) storedArt = &e;
    }
    ASSERT_TRUE(storedTitle && storedArt);
    EXPECT_EQ(storedTitle->text, "Lights Over the Harbour");
    EXPECT_EQ(storedTitle->fontKey, "ebGaramond");
    EXPECT_NEAR(storedTitle->x + storedTitle->width / 2, 0.5, 1e-9);
    EXPECT_EQ(storedArt->crop.width, 0.5);
    EXPECT_TRUE(storedArt->locked);
    const QImage front = picture(saved->frontCoverPath);
    EXPECT_EQ(front.size(), QSize(1800, 2700));
    EXPECT_EQ(picture(saved->backCoverPath).size(), QSize(1800, 2700));
    // The printed front shows the artwork left of the text frames.
    const QColor side = front.pixelColor(108, 1485);
    EXPECT_LT(std::abs(side.blue() - kArtColour.blue()), 50) << side.name().toStdString();
    const int pages = stored->prosePagination->lastCalculated->pageCount;

    // Reopened: the stored count is still good.
    d = openDesigner();
    ASSERT_TRUE(d);
    EXPECT_EQ(banner(), QString::number(pages) + QStringLiteral(" pages · cached"));
    EXPECT_TRUE(d->removeButton());
    ASSERT_TRUE(textElement(d, QStringLiteral("Lights Over the Harbour")));
    EXPECT_TRUE(waitForServer([&] { return canvasShows(d, 0.06, 0.55, kArtColour); }))
        << "the reopened designer does not show the artwork";
    saveShot(*studio, QStringLiteral("covers_designer_cached"));
    ASSERT_NO_FATAL_FAILURE(cancelDesigner());

    // The preview of a wrap whose spine is too thin for its text says what blocks it.
    ASSERT_TRUE(waitForServer([&] { return detailsButton("previewCover") && detailsButton("previewCover")->isEnabled(); }));
    click(detailsButton("previewCover"));
    ASSERT_TRUE(waitForServer([&] { return failure() != nullptr; })) << "a spine too thin for its text was previewed";
    EXPECT_TRUE(failureText().endsWith(QStringLiteral("blocking preflight issues.\n• Spine: Text does not fit inside its frame.")))
        << failureText().toStdString();
    saveShot(*studio, QStringLiteral("covers_preview_refused"));
    click(operation()->findChild<QPushButton*>(QStringLiteral("coverOperationBack")));
    ASSERT_TRUE(waitUntil([&] { return !operation(); }));

    // A scene edited with the keyboard: the count is worked out afresh.
    workspace()->controller().openTab(WorkspaceTab(QStringLiteral("scene"), tessarine_testing::idTextOf(scene.id), QStringLiteral("Dusk")));
    ASSERT_TRUE(waitForServer([&] { return sceneEditor() != nullptr; }));
    rich_text_editor::RichEditor* typing = sceneEditor();
    auto* area = qobject_cast<QAbstractScrollArea*>(typing);
    QTest::mouseClick(area ? area->viewport() : typing, Qt::LeftButton, {}, QPoint(40, 20));
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == typing; }));
    QTest::keyClick(typing, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(typing, QStringLiteral(" The gulls slept."));
    QTest::keyClick(typing, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitForServer([&] {
        return await(client().projects.getSceneContent(scene.id)).value_or("").find("gulls slept") != std::string::npos;
    })) << "the scene was not saved";
    ASSERT_NO_FATAL_FAILURE(openBookTab());
    d = openDesigner();
    ASSERT_TRUE(d);
    EXPECT_TRUE(banner().endsWith(QStringLiteral(" pages · automatic"))) << banner().toStdString();
    const int automatic = banner().section(QLatin1Char(' '), 0, 0).toInt();
    EXPECT_GT(automatic, 0) << banner().toStdString();

    // A manual count of 180: saved, and shown beside the automatic count when reopened.
    ASSERT_NO_FATAL_FAILURE(chooseInCombo(waitForInDesigner<QComboBox>(QStringLiteral("cover-pagination-mode")),
                                          QStringLiteral("Manual override")));
    ASSERT_NO_FATAL_FAILURE(retype(waitForInDesigner<QLineEdit>(QStringLiteral("cover-manual-page-count-field")), QStringLiteral("180")));
    ASSERT_TRUE(waitUntil([&] {
        const auto& p = d->controller().composition().prosePagination;
        return p && p->manualPageCount == std::optional(180);
    }));
    const auto manual = applyAndWaitForSave(saved->printCoverJson);
    ASSERT_TRUE(manual);
    const auto manualDesign = cover::ProseCoverService::decodeComposition(manual->printCoverJson);
    ASSERT_TRUE(manualDesign && manualDesign->prosePagination);
    EXPECT_EQ(manualDesign->prosePagination->mode, cover::CoverPageCountMode::manual);
    EXPECT_EQ(manualDesign->prosePagination->manualPageCount, std::optional(180));
    d = openDesigner();
    ASSERT_TRUE(d);
    EXPECT_EQ(banner(), QStringLiteral("180 pages · manual (automatic: %1)").arg(automatic));
    saveShot(*studio, QStringLiteral("covers_designer_manual"));
    ASSERT_NO_FATAL_FAILURE(cancelDesigner());

    // With 180 pages the spine holds its text: the preview shows the whole wrap.
    ASSERT_TRUE(waitForServer([&] { return detailsButton("previewCover") && detailsButton("previewCover")->isEnabled(); }));
    click(detailsButton("previewCover"));
    export_screens::ProsePdfPreview* preview = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        if (failure()) return true;
        for (auto* p : studio->findChildren<export_screens::ProsePdfPreview*>())
            if (p->isVisible() && p->document()->status() == QPdfDocument::Status::Ready) preview = p;
        return preview != nullptr;
    }));
    ASSERT_FALSE(failure()) << failureText().toStdString();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->document()->pageCount(), 1);
    EXPECT_TRUE(preview->fileName().endsWith(QStringLiteral("-print-cover.pdf"))) << preview->fileName().toStdString();
    // The page is drawn once rendered: the dark edge of the back shows left of its picture.
    ASSERT_TRUE(waitForServer([&] {
        const QImage shown = preview->view()->viewport()->grab().toImage();
        return !shown.isNull() && qGray(shown.pixel(shown.width() / 10, shown.height() / 2)) < 100;
    })) << "the wrap was not drawn";
    saveShot(*studio, QStringLiteral("covers_preview"));
    auto* previewFrame = preview->parentWidget();
    ASSERT_TRUE(previewFrame);
    click(previewFrame->findChild<QToolButton*>(QStringLiteral("closeButton")));
    ASSERT_TRUE(waitUntil([&] { return studio->findChildren<export_screens::ProsePdfPreview*>().isEmpty(); }));


    // Edit Book, from the project's details: its button opens the designer.
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::projects));
    auto* home = dynamic_cast<ProjectsHomeScreen*>(main()->contentFrame()->screenAt(contentPosition(TessarineSection::projects)));
    ASSERT_TRUE(home);
    ProjectCard* card = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        for (ProjectCard* c : home->findChildren<ProjectCard*>())
            if (c->data().name == QStringLiteral("Harbour") && c->isVisible()) card = c;
        return card != nullptr;
    }));
    click(card);
    TessarineDialog* details = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (details = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Harbour"))); }));
    QWidget* row = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (row = details->findChild<QWidget*>(QStringLiteral("bookRow"))) != nullptr; }));
    click(row);
    TessarineDialog* editBook = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (editBook = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Edit Book"))); }));
    QPushButton* open = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (open = editBook->findChild<QPushButton*>(QStringLiteral("openCoverDesigner"))) && open->isVisible(); }));
    saveShot(*studio, QStringLiteral("covers_edit_book"));
    click(open);
    ASSERT_TRUE(waitForServer([&] { return designer() != nullptr || failure(); }));
    ASSERT_FALSE(failure()) << failureText().toStdString();
    EXPECT_TRUE(banner().startsWith(QStringLiteral("180 pages · manual"))) << banner().toStdString();
    ASSERT_NO_FATAL_FAILURE(cancelDesigner());
    if (auto* still = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Harbour"))) still->closeWith(std::nullopt);

    // Remove: the design goes, the pictures stay.
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));
    ASSERT_NO_FATAL_FAILURE(openBookTab());
    d = openDesigner();
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->removeButton());
    click(d->removeButton());
    TessarineDialog* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (confirm = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Remove this print cover?"))); }));
    click(tessarine_testing::buttonLabelled(confirm, QStringLiteral("Remove")));
    ASSERT_TRUE(waitForServer([&] { return !serverBook().printCoverJson && !designer() && !operation(); }));
    const Book removed = serverBook();
    EXPECT_EQ(removed.frontCoverPath, manual->frontCoverPath);
    EXPECT_EQ(removed.backCoverPath, manual->backCoverPath);
    ASSERT_TRUE(waitForServer([&] { return detailsButton("previewCover") && !detailsButton("previewCover")->isEnabled(); }))
        << "the book tab still offers a preview of the removed design";
}

TEST_F(CoversE2E, ARefusedOrFailedSaveKeepsTheDesignUntilItSaves) {
    CoverComposerDialog* d = openDesigner();
    ASSERT_TRUE(d);

    // Another device renames the book while the designer is open: the save is refused, and
    // "Retry" saves the design on the book as it is now, keeping the new title.
    tessarine_testing::SignedInClient other(machine.server.address());
    other.signIn(email(), password());
    Book renamed = serverBook();
    renamed.title = "Harbour Lights at Dusk";
    ASSERT_TRUE(await(other.client.projects.updateBook(renamed)));
    click(d->applyButton());
    ASSERT_TRUE(waitForServer([&] { return failure() != nullptr; })) << "the stale save was not refused";
    EXPECT_TRUE(failureText().startsWith(QStringLiteral("The cover operation failed. Your design has not been lost.")))
        << failureText().toStdString();
    EXPECT_TRUE(failureText().contains(QStringLiteral("changed elsewhere"))) << failureText().toStdString();
    EXPECT_FALSE(serverBook().printCoverJson);
    saveShot(*studio, QStringLiteral("covers_conflict"));
    click(operation()->findChild<QPushButton*>(QStringLiteral("coverOperationRetry")));
    ASSERT_TRUE(waitForServer([&] { return failure() || (!operation() && serverBook().printCoverJson); }));
    ASSERT_FALSE(failure()) << failureText().toStdString();
    const Book first = serverBook();
    EXPECT_EQ(first.title, "Harbour Lights at Dusk");
    ASSERT_TRUE(first.frontCoverPath && first.backCoverPath);

    // The server stops while the author applies a change: the failure says the design is kept,
    // "Back to designer" shows it, and once the server is back "Apply cover" saves it.
    d = openDesigner();
    ASSERT_TRUE(d);
    const cover::CoverElement* title = textElement(d, QStringLiteral("Harbour Lights"));
    ASSERT_TRUE(title);
    const std::string titleId = title->id;
    ASSERT_NO_FATAL_FAILURE(clickElement(d, *title));
    ASSERT_NO_FATAL_FAILURE(retypeText(d, QStringLiteral("Night Harbour")));
    machine.server.kill();
    click(d->applyButton());
    ASSERT_TRUE(waitForServer([&] { return failure() != nullptr; }));
    EXPECT_TRUE(failureText().startsWith(QStringLiteral("The cover operation failed. Your design has not been lost.")))
        << failureText().toStdString();
    saveShot(*studio, QStringLiteral("covers_failure"));
    click(operation()->findChild<QPushButton*>(QStringLiteral("coverOperationBack")));
    ASSERT_TRUE(waitUntil([&] { return designer() != nullptr && !operation(); }));
    d = designer();
    ASSERT_TRUE(d->controller().element(titleId));
    EXPECT_EQ(d->controller().element(titleId)->text, "Night Harbour");
    machine.server.restart();
    const auto saved = applyAndWaitForSave(first.printCoverJson);
    ASSERT_TRUE(saved);
    const auto stored = cover::ProseCoverService::decodeComposition(saved->printCoverJson);
    ASSERT_TRUE(stored);
    bool kept = false;
    for (const auto& e : stored->elements) kept = kept || (e.id == titleId && e.text == "Night Harbour");
    EXPECT_TRUE(kept) << "the design typed before the failure was not saved";
}

// A project picture whose file the server no longer has shows the broken-picture box where it
// stands on the canvas, instead of leaving the cover as if nothing were placed there.
TEST_F(CoversE2E, APictureThatCannotBeLoadedShowsTheBrokenPictureBox) {
    const QString stored = machine.server.dataDir() + QLatin1Char('/') + QString::fromStdString(art.storagePath);
    ASSERT_TRUE(QFile::remove(stored)) << stored.toStdString();
    CoverComposerDialog* d = openDesigner();
    ASSERT_TRUE(d);
    click(waitForInDesigner<QToolButton>(QStringLiteral("cover-open-templates-button")));
    ASSERT_TRUE(waitForInDesigner<QPushButton>(QStringLiteral("cover-template-card-fullBleedArtwork")));
    click(inDesigner<QPushButton>(QStringLiteral("cover-template-card-fullBleedArtwork")));
    ASSERT_TRUE(waitForInDesigner<QComboBox>(QStringLiteral("cover-template-artwork-selector")));
    click(inDesigner<QPushButton>(QStringLiteral("cover-apply-template-button")));
    ASSERT_TRUE(waitUntil([&] { return !d->galleryShown() && inDesigner<QToolButton>(QStringLiteral("cover-add-text")); }));
    const auto boxAt = [&](double x, double y) {
        const QImage shown = d->canvas()->grab().toImage();
        const auto g = d->canvas()->geometry();
        const QPoint at =
            d->canvas()->toView(QPointF(g.frontRect.x + g.frontRect.width * x, g.frontRect.y + g.frontRect.height * y)).toPoint();
        return shown.pixelColor(at * shown.devicePixelRatio()) == QColor(0xE4, 0xE1, 0xDD);
    };
    ASSERT_TRUE(waitForServer([&] { return boxAt(0.06, 0.55); })) << "the lost picture left no mark on the canvas";
    saveShot(*studio, QStringLiteral("covers_broken_picture"));
    cancelDesigner();
}

TEST_F(CoversE2E, ALegacyFrontCoverOpensOnTheFrontAndBecomesAProjectPictureOnceSaved) {
    // The book had a plain front cover before it had a design.
    const std::string path = await(client().fileUpload.uploadCover(pngOf(QSize(600, 900), kLegacyColour), "old-front.png"));
    Book withCover = serverBook();
    withCover.frontCoverPath = path;
    ASSERT_TRUE(await(client().projects.updateBook(withCover)));
    const std::size_t picturesBefore = projectPictures();

    CoverComposerDialog* d = openDesigner();
    ASSERT_TRUE(d);
    const auto& opened = d->controller().composition();
    ASSERT_TRUE(opened.front.assetId) << "the old cover is not on the front";
    EXPECT_FALSE(opened.back.assetId);
    EXPECT_FALSE(d->removeButton());
    // Shown on the canvas, not as a missing picture.
    ASSERT_TRUE(waitForServer([&] { return canvasShows(d, 0.5, 0.5, kLegacyColour); }))
        << "the old cover does not show on the front";
    // Listed by a name an author can read, not by the server's id of the stored file.
    auto* surfaceArt = waitForInDesigner<QComboBox>(QStringLiteral("cover-surface-art-front"));
    ASSERT_TRUE(surfaceArt);
    EXPECT_EQ(surfaceArt->currentText(), QStringLiteral("front-cover.png"));
    EXPECT_EQ(surfaceArt->findText(QString::fromStdString(path).section(QLatin1Char('/'), -1)), -1) << path;
    saveShot(*studio, QStringLiteral("covers_legacy_front"));
    ASSERT_NO_FATAL_FAILURE(cancelDesigner());

    // Opened again after Cancel: nothing was uploaded.
    d = openDesigner();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->controller().composition().front.assetId);
    EXPECT_EQ(projectPictures(), picturesBefore);

    // Applied: the old cover became one project picture, which the saved design uses.
    const auto saved = applyAndWaitForSave(std::nullopt);
    ASSERT_TRUE(saved);
    const auto pictures = await(client().pictureBook.getAssetsForProject(project.id));
    ASSERT_EQ(pictures.size(), picturesBefore + 1);
    const auto stored = cover::ProseCoverService::decodeComposition(saved->printCoverJson);
    ASSERT_TRUE(stored && stored->front.assetId);
    bool known = false;
    for (const auto& p : pictures)
        if (p.id.toString() == *stored->front.assetId) {
            known = true;
            EXPECT_EQ(p.originalFileName, "front-cover.png");
        }
    EXPECT_TRUE(known) << "the saved front names no project picture";
    const QColor middle = picture(saved->frontCoverPath).pixelColor(900, 1350);
    EXPECT_LT(std::abs(middle.red() - kLegacyColour.red()), 50) << middle.name().toStdString();
}

}  // namespace
