// Illustrations in the whole studio against a local server, as an author works on a landscape
// picture book of three pages: a PNG uploaded from the file dialog is placed on the page and
// given alt text; a character sheet with two traits and a style bible saved from "References";
// "Illustrate this page" opens landscape, drafts two candidates from the chosen sheet, bible and
// picture, one rejected, the other varied and approved onto the page; "Generate all pages" drafts
// the two described pages of three in page order, both approved and placed as one undo step.
// A comic's "Art": an upload becomes artwork, a picture that cannot be had shows as broken, and a
// picture placed three times is replaced and deleted. Screenshots land in the build folder.

#include "fake_file_dialogs.h"
#include "signed_up_author.h"
#include "studio_harness.h"
#include "test_task.h"

#include "features/comics/comic_book_editing.h"
#include "features/comics/comic_book_provider.h"
#include "features/comics/comic_book_studio.h"
#include "features/comics/comic_illustrations.h"
#include "features/comics/comic_layout.h"
#include "features/comics/comic_studio_state.h"
#include "features/illustrations/batch_illustration_dialog.h"
#include "features/illustrations/illustration_asset_browser.h"
#include "features/illustrations/illustration_generation_dialog.h"
#include "features/illustrations/illustration_provider.h"
#include "features/illustrations/illustration_texts.h"
#include "features/illustrations/visual_references_panel.h"
#include "features/fixed_layout/layout_recovery_store.h"
#include "features/picture_books/picture_book_actions.h"
#include "features/picture_books/picture_book_layout.h"
#include "features/picture_books/picture_book_studio.h"
#include "features/picture_books/picture_book_studio_model.h"
#include "features/picture_books/picture_book_tree_pages.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/workspace/workspace_tab.h"
#include "features/writing_rail/editor_right_toolbar.h"

#include "core/preferences/display_preferences.h"
#include "core/preferences/tessarine_palette.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/controls/segmented_control.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/picture_source.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include "protocol/client.h"
#include "ui/utils/image_url.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using tessarine_client::DateTime;
using tessarine_client::ComicBookDocument;
using tessarine_client::ComicBookSpread;
using tessarine_client::IllustrationAsset;
using tessarine_client::Json;
using tessarine_client::PictureBookDocument;
using tessarine_client::UuidValue;
using tessarine_testing::await;
using tessarine_testing::click;
using tessarine_testing::mainScreenOf;
using tessarine_testing::saveShot;
using tessarine_testing::typeInto;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

// Fixture of the tests below. The helpers come in three kinds: finders that look at visible
// widgets, seeders that write books and pictures to the server without going through the dialogs,
// and openers that add a tab and wait for its studio. The void helpers use fatal assertions, which
// end the helper alone and not the test, so a caller that depends on one wraps it in
// ASSERT_NO_FATAL_FAILURE.
class IllustrationE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    // The window size is given again where a test starts a second studio, so both runs lay their
    // panels out in the same space.
    IllustrationE2E()
        : SignedUpAuthorWithProject({.email = "illustrations@example.com", .projectName = "River", .size = QSize(1500, 950)}) {}

    // A fatal failure in the base's SetUp would only return from that call, so it is checked
    // before the rail is touched. The workspace must be the current section because openComic and
    // openWithPages accept only studios that are visible.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedUpAuthorWithProject::SetUp());
        RailItem* entry = main()->rail()->entryFor(TessarineSection::workspace);
        ASSERT_TRUE(entry);
        click(entry);
        ASSERT_TRUE(waitForServer([&] { return main()->currentSection() == TessarineSection::workspace; }));
    }

    // Waits for the dialog, since it may open some events after the click that asks for it. Closed
    // dialogs can still be children of the studio and are skipped, so a title used twice in a test
    // finds the new one. Null when the wait runs out; callers assert on it.
    TessarineDialog* dialogTitled(const QString& title) {
        TessarineDialog* found = nullptr;
        waitUntil([&] {
            for (auto* d : studio->findChildren<TessarineDialog*>())
                if (d->isVisible() && !d->isClosed() && d->title() == title) found = d;
            return found != nullptr;
        });
        return found;
    }
    // Answers at once, without waiting. This is the one to poll for a dialog going away:
    // dialogTitled would sit out its whole wait when the dialog is absent.
    bool dialogOpen(const QString& title) {
        for (auto* d : studio->findChildren<TessarineDialog*>())
            if (d->isVisible() && !d->isClosed() && d->title() == title) return true;
        return false;
    }
    // The nth visible widget of the type whose accessible name, tooltip or (buttons) text is `name`.
    template <typename W>
    W* named(QWidget* root, const QString& name, int nth = 0) {
        int seen = 0;
        for (auto* w : root->findChildren<W*>()) {
            bool match = w->accessibleName() == name || w->toolTip() == name;
            // Which text counts is settled by W and not by the widget's real type. A line edit is
            // never matched by what is typed in it, and named<QWidget> matches a button by
            // accessible name or tooltip alone.
            if constexpr (std::is_base_of_v<QAbstractButton, W>) match = match || w->text() == name;
            // The visibility test comes before seen++, so hidden matches are not counted. With
            // three widgets called "Kind" of which the first is hidden, nth 0 gives the second and
            // nth 1 the third.
            if (match && w->isVisible() && seen++ == nth) return w;
        }
        return nullptr;
    }
    // Asks the server anew on each call and keeps the order it answers in. The list is copied out,
    // so the result does not depend on the reply.
    std::vector<IllustrationAsset> serverAssets() {
        std::vector<IllustrationAsset> out;
        for (const auto& a : await(client().pictureBook.getAssetsForProject(project.id))) out.push_back(a);
        return out;
    }
    // Counts in the open studio's model, which can be ahead of the server until the autosave has
    // run. Tests that need the stored count fetch the spreads themselves.
    int placements(PictureBookStudio* s, const UuidValue& assetId) {
        return PictureBookEditing::countAssetReferences(s->model()->spreads(), assetId);
    }
    // A flat picture saved in the test's folder, for the file dialog to answer with.
    static QString pictureFile(const QTemporaryDir& dir, const QString& name, QColor colour, QSize size = QSize(300, 400)) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = dir.filePath(name);
        return picture.save(path, "PNG") ? path : QString();
    }
    // A comic of one page, saved; with an asset, the page holds it as artwork.
    ComicBookDocument comicOfOnePage(const char* title, std::optional<UuidValue> artworkAsset = std::nullopt) {
        ComicBookDocument book;
        book.projectId = project.id;
        book.title = title;
        book.trimWidthPt = 477;
        book.trimHeightPt = 738;
        book.createdAt = DateTime::now().toUtc();
        // The record that comes back replaces the local one, so the links below use the id and
        // times of the stored book.
        book = await(ComicBookActions::createDocument(container(), book));
        auto latest = await(ComicBookActions::fetchLatest(container(), book.id));
        ComicBookSpread spread;
        spread.documentId = book.id;
        spread.createdAt = book.createdAt;
        tessarine_client::ComicBookPage page;
        page.spreadId = spread.id;
        page.createdAt = book.createdAt;
        // The list is optional in the record. It is created even for a page without artwork, so
        // the page is saved with an empty list and not with none, and push_back has something to
        // add to.
        page.elements.emplace();
        if (artworkAsset) {
            tessarine_client::ComicElement artwork;
            artwork.pageId = page.id;
            artwork.type = "artwork";
            artwork.geometryJson = tessarine_client::dumpJson(comicGeometryJson({0.1, 0.1, 0.8, 0.8}, 0));
            // The asset id in this payload is what ties the page to the picture. It is the one
            // placement the server counts when it refuses to delete a picture that this comic
            // uses.
            artwork.payloadJson =
                tessarine_client::dumpJson(Json{{"assetId", artworkAsset->toString()}, {"crop", NormalizedCrop{}.toJson()}});
            artwork.createdAt = book.createdAt;
            page.elements->push_back(artwork);
        }
        spread.pages.emplace();
        spread.pages->push_back(page);
        // The layout is saved against the document as just fetched. The caller gets the record
        // from the creation, which is enough for opening the comic and for looking up its spreads.
        await(ComicBookActions::saveLayout(container(), latest.document, tessarine_client::RecordList<ComicBookSpread>{spread}));
        return book;
    }
    // A square picture book of the project, not yet saved.
    PictureBookDocument squareBook(const char* title) const {
        PictureBookDocument book;
        book.projectId = project.id;
        book.title = title;
        book.trimWidthPt = 576;
        book.trimHeightPt = 576;
        book.createdAt = DateTime::now().toUtc();
        return book;
    }
    // Flat pictures of the given names and colours uploaded to the project, in that order.
    void uploadPictures(const QTemporaryDir& dir, std::initializer_list<std::pair<const char*, QColor>> pictures) {
        // The pictures go straight to the server, past any studio. A library that is already open
        // would not know of them, so the tests call this before they open a book.
        for (const auto& [name, colour] : pictures) {
            // When the picture could not be written the path is empty, the open fails, and the
            // assertion below ends the helper.
            QFile file(pictureFile(dir, QString::fromLatin1(name), colour));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            await(client().fileUpload.uploadPictureBookIllustration(file.readAll(), name, project.id));
        }
    }
    void openTab(const QString& kind, const UuidValue& id, const std::string& title) {
        // The tab's id is the lower-case form of the uuid. The layout recovery store is asked with
        // the same form further down, so the two must be written alike.
        container().read(workspaceControllerProvider)
            ->openTab(WorkspaceTab(kind, QString::fromStdString(id.toString()).toLower(), QString::fromStdString(title)));
    }
    // The comic opened in its tab, its first page selected; null when it did not open.
    ComicStudioView* openComic(const ComicBookDocument& book) {
        openTab(QStringLiteral("comicBook"), book.id, book.title);
        ComicStudioView* view = nullptr;
        // Being visible is not enough: the view appears before its comic is loaded, and a selected
        // page shows that loading is done. Studios in tabs behind the current one are hidden and
        // passed over.
        waitForServer([&] {
            for (auto* candidate : studio->findChildren<ComicBookStudio*>())
                if (candidate->isVisible() && candidate->view() && candidate->view()->state().selectedPageId())
                    view = candidate->view();
            return view != nullptr;
        });
        return view;
    }
    // The book saved with `pages` one-page spreads and opened in its tab; null when it did not open.
    PictureBookStudio* openWithPages(PictureBookDocument book, int pages) {
        book = await(PictureBookActions::createDocument(container(), book));
        for (int i = 0; i < pages; ++i) {
            // saveLayout takes the full list of spreads, so each round starts from what the round
            // before stored. For three pages the saves hold one, two and three spreads. Appending
            // to an older list would drop the spreads saved since.
            auto latest = await(PictureBookActions::fetchLatest(container(), book.id));
            auto added = appendOnePageSpread(latest.spreads, latest.document, DateTime::now().toUtc());
            await(PictureBookActions::saveLayout(container(), latest.document, added.spreads));
        }
        openTab(QStringLiteral("pictureBook"), book.id, book.title);
        PictureBookStudio* opened = nullptr;
        // The model is null until the book is loaded, and the count of spreads then tells the
        // finished book from one still filling. The caller's own document is not updated, since
        // `book` is a copy here.
        waitForServer([&] {
            for (auto* candidate : studio->findChildren<PictureBookStudio*>())
                if (candidate->isVisible() && candidate->model() &&
                    candidate->model()->spreads().size() == std::size_t(pages))
                    opened = candidate;
            return opened != nullptr;
        });
        return opened;
    }
    // Clicks into a field with the studio's window in front, so the field takes the focus.
    void clickInto(QPlainTextEdit* field) {
        // A widget gets the focus only in the active window, so the window is brought to the front
        // and waited for before the click. Without that the focus ring would not be drawn and the
        // framing check would fail.
        studio->activateWindow();
        studio->raise();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == studio.get(); }));
        // The click goes to the viewport because a scrolling text field takes its mouse events
        // there and not on its outer frame.
        QTest::mouseClick(field->viewport(), Qt::LeftButton, {}, QPoint(8, 8));
        ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    }
    // A multi-line field drawn as the studio's line fields are: its edge in the theme's border
    // colour (the accent while focused), set apart from its fill.
    static void expectFramedField(QPlainTextEdit* field, bool focused) {
        ASSERT_TRUE(field);
        // The field is painted into an image and two of its pixels are read. For an image of 300
        // by 80 they are (150, 0), the middle of the top edge and away from the corners, and (150,
        // 40), the centre. The centre must be bare, so the text typed before this check has to
        // stay short enough not to reach it.
        const QImage look = field->grab().toImage();
        const QColor edge = look.pixelColor(look.width() / 2, 0);
        const QColor fill = look.pixelColor(look.width() / 2, look.height() / 2);
        EXPECT_EQ(fill.rgb(), currentTheme().inputDecoration.fillColor.rgb()) << field->accessibleName().toStdString();
        // The focused edge must be exactly the theme's focus colour. The unfocused one is only
        // held to differ from the fill, so it passes with any border that can be told from the
        // field.
        if (focused) EXPECT_EQ(edge.rgb(), currentTheme().inputDecoration.focusedBorderColor.rgb());
        else EXPECT_NE(edge.rgb(), fill.rgb()) << field->accessibleName().toStdString();
        // The lines it is made for show without a scroll bar.
        EXPECT_FALSE(field->verticalScrollBar()->isVisible()) << field->accessibleName().toStdString();
    }
    // The server runs on this machine, so a test can look into its data folder to see whether a
    // delete took the file too, or remove a file behind the server's back.
    QString storedFile(const IllustrationAsset& asset) const {
        return machine.server.dataDir() + QLatin1Char('/') + QString::fromStdString(asset.storagePath);
    }
};

TEST_F(IllustrationE2E, AnAuthorIllustratesALandscapePictureBook) {
    // A landscape book of three one-page spreads, opened in its tab.
    PictureBookDocument book;
    book.projectId = project.id;
    book.title = "River Song";
    // Wider than tall: the generation dialog has to open on "Landscape" without being told, and
    // the drafts are checked to be wider than tall as well.
    book.trimWidthPt = 792;
    book.trimHeightPt = 576;
    book.bleedPt = 9;
    book.safeMarginPt = 36;
    book.createdAt = DateTime::now().toUtc();
    PictureBookStudio* s = openWithPages(book, 3);
    ASSERT_TRUE(s);

    // A PNG from the file dialog: uploaded, placed on the selected page, saved.
    QTemporaryDir files;
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(0x2B, 0x4C, 0x7E));
    {
        // The painter lives in its own scope so that it has finished with the picture before the
        // picture is saved.
        QPainter painter(&picture);
        painter.setBrush(QColor(0xF6, 0xE2, 0x7F));
        painter.drawEllipse(QPointF(280, 90), 50, 50);
    }
    const QString pngPath = files.filePath(QStringLiteral("moon.png"));
    ASSERT_TRUE(picture.save(pngPath, "PNG"));
    auto dialogs = std::make_shared<tessarine_testing::FakeFileDialogs>();
    // The fake answers in place of the real file dialog while `scoped` lives. `dialogs` is shared
    // with it, so the answer can be set anew later, but it must be set before the click that opens
    // the dialog.
    ScopedFileDialogs scoped(dialogs);
    dialogs->answer(pngPath);
    s->rightRail()->tap(QStringLiteral("illustrations"));
    click(s->library()->headerButton(QStringLiteral("Upload illustration")));
    // The server has the picture before the library has reloaded its list, so both are waited for.
    // Row 0 of the list is used right after.
    ASSERT_TRUE(waitForServer([&] { return serverAssets().size() == 1 && s->library()->shownAssets().size() == 1; }));
    const IllustrationAsset moon = serverAssets().front();
    EXPECT_EQ(moon.mimeType, "image/png");
    EXPECT_EQ(moon.pixelWidth, 400);
    EXPECT_EQ(moon.pixelHeight, 300);
    // The upload placed the picture by itself; nothing has been clicked in the library yet besides
    // the upload button.
    EXPECT_EQ(placements(s, moon.id), 1);
    ASSERT_TRUE(waitForServer([&] { return s->statusText() == QStringLiteral("Saved"); }));

    // Alt text from the tile's button.
    QListView* tiles = s->library()->tiles();
    // The item's rectangle takes in a gap of 10 pixels at the right and the bottom, which is cut
    // off before the button's place is worked out from the tile. An item 160 wide gives a tile 150
    // wide. Untrimmed, a button placed from the right or bottom edge would be looked for too far
    // out.
    const QRect tile = tiles->visualRect(tiles->model()->index(0, 0)).adjusted(0, 0, -10, -10);
    // The tile and its buttons are drawn by the list view and are no widgets, so named() cannot
    // find them. The click is aimed at the button's rectangle inside the viewport.
    QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {},
                      IllustrationAssetBrowser::tileButtonRect(tile, IllustrationAssetBrowser::TileButton::altText).center());
    TessarineDialog* alt = dialogTitled(QStringLiteral("Illustration alt text"));
    ASSERT_TRUE(alt);
    auto* altField = alt->findChild<QPlainTextEdit*>();
    altField->setFocus();
    QTest::keyClicks(altField, QStringLiteral("A yellow moon over a dark blue river"));
    click(named<QPushButton>(alt, QStringLiteral("Save alt text")));
    ASSERT_TRUE(waitForServer([&] { return serverAssets().front().altText == "A yellow moon over a dark blue river"; }));
    saveShot(*studio, QStringLiteral("illustration_library"));

    // "References": a character sheet with two traits and a palette.
    s->rightRail()->tap(QStringLiteral("references"));
    QPushButton* addSheet = nullptr;
    // The button shows once the panel has its data. The condition stores the pointer it finds, so
    // the click below uses the very button that ended the wait.
    ASSERT_TRUE(waitForServer([&] { return (addSheet = named<QPushButton>(s->references(), QStringLiteral("Add character sheet"))) != nullptr; }));
    click(addSheet);
    TessarineDialog* sheetEditor = dialogTitled(QStringLiteral("New character sheet"));
    ASSERT_TRUE(sheetEditor);
    typeInto(named<QLineEdit>(sheetEditor, QStringLiteral("Name")), QStringLiteral("Mira"));
    typeInto(named<QLineEdit>(sheetEditor, QStringLiteral("Kind")), QStringLiteral("Hair"));
    typeInto(named<QLineEdit>(sheetEditor, QStringLiteral("Description")), QStringLiteral("auburn braid"));
    click(named<QPushButton>(sheetEditor, QStringLiteral("Add trait")));
    // The second row of trait fields is made after the click on "Add trait". From here on index 1
    // means the second visible "Kind" and "Description", while index 0 stays with the row already
    // filled in.
    ASSERT_TRUE(waitUntil([&] { return named<QLineEdit>(sheetEditor, QStringLiteral("Kind"), 1) != nullptr; }));
    typeInto(named<QLineEdit>(sheetEditor, QStringLiteral("Kind"), 1), QStringLiteral("Coat"));
    typeInto(named<QLineEdit>(sheetEditor, QStringLiteral("Description"), 1), QStringLiteral("blue boots, muddy"));
    // The palette pasted as an author copies it from elsewhere, over two lines.
    auto* palette = named<QLineEdit>(sheetEditor, QStringLiteral("Palette colors (comma separated hex)"));
    ASSERT_TRUE(palette);
    QApplication::clipboard()->setText(QStringLiteral("#7FB6C4,\n #F4E9CD ,"));
    palette->setFocus();
    // The text is pasted and not typed, because typing could not bring the line break along. The
    // assertion after it catches a paste that never reached the field, which would otherwise show
    // up much later as an empty palette.
    QTest::keyClick(palette, Qt::Key_V, Qt::ControlModifier);
    ASSERT_FALSE(palette->text().isEmpty());
    auto* fragments = named<QPlainTextEdit>(sheetEditor, QStringLiteral("Prompt fragments (one per line)"));
    // A real click, where setFocus served for the alt text: the frame is compared with the focus
    // colour below, so the focus must truly be here.
    ASSERT_NO_FATAL_FAILURE(clickInto(fragments));
    QTest::keyClicks(fragments, QStringLiteral("red scarf"));
    QTest::keyClick(fragments, Qt::Key_Return);
    QTest::keyClicks(fragments, QStringLiteral("blue boots, muddy"));
    expectFramedField(fragments, true);
    expectFramedField(named<QPlainTextEdit>(sheetEditor, QStringLiteral("Notes")), false);
    saveShot(*studio, QStringLiteral("illustration_sheet_editor"));
    click(named<QPushButton>(sheetEditor, QStringLiteral("Save")));
    ASSERT_TRUE(waitForServer([&] { return await(client().illustration.listCharacterSheets(project.id)).size() == 1; }));
    const auto sheet = await(client().illustration.listCharacterSheets(project.id)).front();
    ASSERT_TRUE(sheet.traits);
    ASSERT_EQ(sheet.traits->size(), 2u);
    // The editor fills in traits for a sheet that has no stored record yet, so the link from trait
    // to sheet has to be right once both are saved.
    for (const auto& trait : *sheet.traits) EXPECT_EQ(trait.characterSheetId, sheet.id);
    // The pasted "#7FB6C4,\n #F4E9CD ," splits at the commas into three parts. The line break and
    // the spaces are trimmed off, and the empty part after the last comma is dropped, which leaves
    // two colours.
    EXPECT_EQ(Json::parse(sheet.paletteColors.value_or("")), Json::array({"#7FB6C4", "#F4E9CD"}));
    // Fragments are split at line breaks and not at commas, so "blue boots, muddy" stays one
    // fragment although the palette beside it is split at commas.
    EXPECT_EQ(Json::parse(sheet.promptFragments.value_or("")), Json::array({"red scarf", "blue boots, muddy"}));

    // A style bible from the other tab.
    click(s->references()->tabs()->segment(1));
    QPushButton* addBible = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (addBible = named<QPushButton>(s->references(), QStringLiteral("Add style bible"))) != nullptr; }));
    click(addBible);
    TessarineDialog* bibleEditor = dialogTitled(QStringLiteral("New style bible"));
    ASSERT_TRUE(bibleEditor);
    typeInto(named<QLineEdit>(bibleEditor, QStringLiteral("Name")), QStringLiteral("Watercolour"));
    typeInto(named<QLineEdit>(bibleEditor, QStringLiteral("Art style")), QStringLiteral("soft watercolor storybook"));
    click(named<QPushButton>(bibleEditor, QStringLiteral("Save")));
    ASSERT_TRUE(waitForServer([&] { return await(client().illustration.listStyleBibles(project.id)).size() == 1; }));
    const auto bible = await(client().illustration.listStyleBibles(project.id)).front();
    ASSERT_TRUE(waitUntil([&] { return named<QWidget>(s->references(), QStringLiteral("Watercolour")) != nullptr; }));
    saveShot(*studio, QStringLiteral("illustration_references"));

    // "Illustrate this page": landscape; sheet, bible and picture chosen in that order; two drafts.
    s->rightRail()->tap(QStringLiteral("illustrations"));
    click(s->library()->headerButton(QStringLiteral("Illustrate this page")));
    TessarineDialog* generation = dialogTitled(QStringLiteral("Generate illustration"));
    ASSERT_TRUE(generation);
    auto* view = generation->findChild<IllustrationGenerationView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->aspect()->currentText(), QStringLiteral("Landscape"));
    view->prompt()->setFocus();
    QTest::keyClicks(view->prompt(), QStringLiteral("Mira watches the moon rise over the river"));
    // The order of the clicks matters: each draft's provenance is compared below with sheet, bible
    // and picture in exactly this order.
    for (const QString& chip : {QStringLiteral("Mira"), QStringLiteral("Watercolour"), QStringLiteral("moon.png")}) {
        QPushButton* button = nullptr;
        ASSERT_TRUE(waitForServer([&] { return (button = named<QPushButton>(view, chip)) != nullptr; })) << chip.toStdString();
        click(button);
        // The chip is looked up again on each try and not through `button`, so the check still
        // holds if the view rebuilds its chips on a choice. Waiting for the checked state also
        // settles one choice before the next is made.
        ASSERT_TRUE(waitUntil([&] { auto* b = named<QPushButton>(view, chip); return b && b->isChecked(); }));
    }
    view->count()->setFocus();
    QTest::keyClick(view->count(), Qt::Key_Down);
    EXPECT_EQ(view->count()->currentText(), QStringLiteral("2"));
    click(view->generateButton());
    // Two drafts can be in the list while the view is still busy, and the buttons used next need
    // it to be idle, so both are waited for.
    ASSERT_TRUE(waitForServer([&] { return view->candidates().size() == 2 && !view->busy(); }));
    EXPECT_EQ(view->costLabel()->text(), QStringLiteral("Estimated cost: $0.0800"));
    for (const auto& candidate : view->candidates()) {
        // 64 by 48 is wider than tall, which shows that the aspect chosen in the dialog reached
        // the generator.
        EXPECT_EQ(candidate.pixelWidth, 64);
        EXPECT_EQ(candidate.pixelHeight, 48);
        ASSERT_TRUE(candidate.provenance);
        EXPECT_EQ(candidate.provenance->prompt, "Mira watches the moon rise over the river");
        EXPECT_EQ(Json::parse(candidate.provenance->referenceAssetIds.value_or("")),
                  Json::array({sheet.id.toString(), bible.id.toString(), moon.id.toString()}));
    }
    ASSERT_TRUE(waitUntil([&] { return view->candidateTile(1) && view->candidateTile(1)->isVisible(); }));
    saveShot(*studio, QStringLiteral("illustration_candidates"));
    // The id is copied out because the list changes with the rejection. Comparing with it proves
    // that the right one of the two went.
    const UuidValue rejected = view->candidates()[0].id;
    click(named<QToolButton>(view->candidateTile(0), QStringLiteral("Reject")));
    ASSERT_TRUE(waitForServer([&] { return view->candidates().size() == 1 && view->candidates()[0].id != rejected; }));
    const UuidValue parent = view->candidates()[0].id;
    ASSERT_TRUE(waitUntil([&] { return view->candidateTile(0) && named<QToolButton>(view->candidateTile(0), QStringLiteral("Regenerate variant")); }));
    click(named<QToolButton>(view->candidateTile(0), QStringLiteral("Regenerate variant")));
    // The variant takes its parent's place, so the count is 1 before and after. Only the changed
    // id tells that the new draft has arrived; a wait on the count alone could end too early.
    ASSERT_TRUE(waitForServer([&] { return !view->busy() && view->candidates().size() == 1 && view->candidates()[0].id != parent; }));
    const UuidValue variant = view->candidates()[0].id;
    // The tiles change with the candidates, so tile and button are fetched again before the click.
    ASSERT_TRUE(waitUntil([&] { return view->candidateTile(0) && named<QToolButton>(view->candidateTile(0), QStringLiteral("Approve & place")); }));
    click(named<QToolButton>(view->candidateTile(0), QStringLiteral("Approve & place")));
    // Approving closes the dialog and places the picture, and both are waited for. The statuses on
    // the server are read only after the book reports itself saved.
    ASSERT_TRUE(waitForServer([&] { return !dialogOpen(QStringLiteral("Generate illustration")) && placements(s, variant) == 1; }));
    ASSERT_TRUE(waitForServer([&] { return s->statusText() == QStringLiteral("Saved"); }));
    for (const auto& asset : serverAssets()) {
        if (asset.id == variant) {
            EXPECT_EQ(asset.status, "approved");
        }
        if (asset.id == rejected) {
            EXPECT_EQ(asset.status, "rejected");
        }
    }

    // "Generate all pages" with pages 1 and 3 described: both approved and placed, one undo step.
    click(s->library()->headerButton(QStringLiteral("Generate all pages")));
    TessarineDialog* batch = dialogTitled(QStringLiteral("Generate all page illustrations"));
    ASSERT_TRUE(batch);
    auto* batchView = batch->findChild<BatchIllustrationView*>();
    ASSERT_TRUE(batchView);
    // Nothing is described yet, so there is nothing to draft. The button must come on with the
    // first description.
    EXPECT_FALSE(batchView->generateAllButton()->isEnabled());
    // Rows count from 0, so these are pages 1 and 3. Page 2 stays without a description to show
    // that it is left out of the drafting.
    for (int page : {0, 2}) {
        batchView->description(page)->setFocus();
        QTest::keyClicks(batchView->description(page), page == 0 ? QStringLiteral("The boat leaves at dawn")
                                                                 : QStringLiteral("Home again under the stars"));
    }
    ASSERT_TRUE(batchView->generateAllButton()->isEnabled());
    click(batchView->generateAllButton());
    // Looks the button up afresh on each call, as a row changes its buttons with its state. Null
    // means the row has no such visible button, which is what is expected of the page without a
    // description.
    auto rowButton = [&](int page, const QString& name) { return named<QToolButton>(batchView->row(page), name); };
    ASSERT_TRUE(waitForServer([&] {
        return !batchView->generatingAll() && rowButton(0, QStringLiteral("Approve and place")) &&
               rowButton(2, QStringLiteral("Approve and place"));
    }));
    EXPECT_FALSE(rowButton(1, QStringLiteral("Approve and place")));
    // The drafts were asked for in page order.
    std::vector<std::string> prompts;
    // Uploads have no provenance, and the drafts of the single page are left out by their prompt,
    // so just the batch remains. Nothing is sorted here: the comparison rests on the order in
    // which the server lists its assets.
    for (const auto& asset : serverAssets())
        if (asset.provenance && asset.provenance->prompt != "Mira watches the moon rise over the river")
            prompts.push_back(asset.provenance->prompt);
    EXPECT_EQ(prompts, (std::vector<std::string>{"The boat leaves at dawn", "Home again under the stars"}));
    saveShot(*studio, QStringLiteral("illustration_batch"));
    // Both approved: each row shows its picture placed; "Done" places them in one step.
    std::vector<UuidValue> drafted;
    for (int page : {0, 2}) {
        click(rowButton(page, QStringLiteral("Approve and place")));
        // The approvals grow by one with each click: the first pass waits for 1, the second for 2.
        // The last entry is then the page just approved, so drafted[0] belongs to page 1 and
        // drafted[1] to page 3.
        ASSERT_TRUE(waitForServer([&] { return batchView->approvals().size() == drafted.size() + 1; }));
        drafted.push_back(batchView->approvals().back().second.id);
        EXPECT_EQ(batchView->approvals().back().second.status, "approved");
    }
    auto placedShown = [&](int page) {
        for (auto* label : batchView->row(page)->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == QStringLiteral("Illustration placed")) return true;
        return false;
    };
    EXPECT_TRUE(placedShown(0));
    EXPECT_TRUE(placedShown(2));
    EXPECT_FALSE(placedShown(1));
    // Read after both approvals and right before "Done", so the difference is what placing alone
    // adds: one step for two pictures.
    const std::size_t depthBefore = s->model()->undoDepth();
    click(batchView->doneButton());
    ASSERT_TRUE(waitUntil([&] { return !dialogOpen(QStringLiteral("Generate all page illustrations")); }));
    ASSERT_TRUE(waitUntil([&] { return currentShellMessage(s) == QStringLiteral("2 illustrations placed."); }))
        << currentShellMessage(s).toStdString();
    EXPECT_EQ(s->model()->undoDepth(), depthBefore + 1);
    // Gives the pages in the order of the dialog's rows, so a row number can be turned into the id
    // of its page in the model.
    const auto pages = batchIllustrationPages(s->model()->spreads(), "landscape");
    ASSERT_EQ(pages.size(), 3u);
    auto onPage = [&](int index, const UuidValue& assetId) {
        const auto* page = s->model()->findPage(pages[std::size_t(index)].pageId);
        return page && page->elements &&
               std::any_of(page->elements->begin(), page->elements->end(),
                           [&](const auto& e) { return pictureBookAssetIdOf(e) == assetId.toString(); });
    };
    EXPECT_TRUE(onPage(0, drafted[0]));
    EXPECT_TRUE(onPage(2, drafted[1]));
    // Each picture was just found on its own page, so a sum of 2 leaves no room for a second copy
    // elsewhere.
    EXPECT_EQ(placements(s, drafted[0]) + placements(s, drafted[1]), 2);
    saveShot(*studio, QStringLiteral("illustration_batch_placed"));
    // One undo takes both away and leaves the page's earlier picture.
    click(s->action(QStringLiteral("Undo")));
    EXPECT_EQ(placements(s, drafted[0]), 0);
    EXPECT_EQ(placements(s, drafted[1]), 0);
    // This picture was placed in an earlier step of its own, so undoing the batch must not touch
    // it, although it was approved in the same session.
    EXPECT_EQ(placements(s, variant), 1);
    // The autosave stores the book without them.
    ASSERT_TRUE(waitForServer([&] {
        // "Saved" may still be standing from before the undo, so the stored spreads are counted as
        // well. The status is looked at first to spare the server a call while a save is pending.
        if (s->statusText() != QStringLiteral("Saved")) return false;
        const auto stored = await(client().pictureBook.getSpreads(s->model()->document().id));
        return PictureBookEditing::countAssetReferences(stored, drafted[0]) == 0 &&
               PictureBookEditing::countAssetReferences(stored, drafted[1]) == 0 &&
               PictureBookEditing::countAssetReferences(stored, variant) == 1;
    }));
}

TEST_F(IllustrationE2E, AComicsArtReplacesAndDeletesAPicturePlacedThreeTimes) {
    // A comic of one page, opened in its tab.
    const ComicBookDocument book = comicOfOnePage("Harbour Lights");
    ComicStudioView* view = openComic(book);
    ASSERT_TRUE(view);
    // A reference into the open view, so the comic's tab has to stay open for the rest of the
    // test.
    ComicStudioState& state = view->state();
    // Two counts of the same thing: `uses` reads the open comic, `storedUses` asks the server.
    // They differ between an edit and its autosave, and the tests below use that to tell what has
    // been saved.
    auto uses = [&](const UuidValue& id) { return ComicBookEditing::countAssetReferences(state.spreads().toRecords(), id); };
    auto storedUses = [&](const UuidValue& id) {
        return ComicBookEditing::countAssetReferences(await(client().comicBook.getSpreads(book.id)), id);
    };

    // "Art": the library with its upload, and no AI entries.
    click(view->toolRail()->button(QStringLiteral("art")));
    IllustrationAssetBrowser* library = view->illustrations()->browser();
    ASSERT_TRUE(waitUntil([&] { return library->isVisible(); }));
    EXPECT_TRUE(library->headerButton(QStringLiteral("Upload illustration")));
    for (const QString& ai : {QStringLiteral("Generate with AI"), QStringLiteral("Illustrate this page"),
                              QStringLiteral("Generate all pages")})
        EXPECT_FALSE(library->headerButton(ai)) << ai.toStdString();

    // An upload becomes artwork on the page; its tile placed twice more makes three.
    QTemporaryDir files;
    const QString harbourPath = pictureFile(files, QStringLiteral("harbour.png"), QColor(0x1F, 0x3A, 0x5F));
    const QString dawnPath = pictureFile(files, QStringLiteral("dawn.png"), QColor(0xE8, 0x9F, 0x71));
    ASSERT_FALSE(harbourPath.isEmpty());
    ASSERT_FALSE(dawnPath.isEmpty());
    auto dialogs = std::make_shared<tessarine_testing::FakeFileDialogs>();
    ScopedFileDialogs scoped(dialogs);
    dialogs->answer(harbourPath);
    ASSERT_TRUE(library->emptyUploadButton()->isVisible());
    click(library->emptyUploadButton());
    ASSERT_TRUE(waitForServer([&] { return library->shownAssets().size() == 1; }));
    // A copy and not a reference: the picture is deleted later, and its id and storage path are
    // still needed to show that it is gone.
    const IllustrationAsset harbour = library->shownAssets().front();
    EXPECT_EQ(harbour.originalFileName, "harbour.png");
    EXPECT_EQ(uses(harbour.id), 1);
    QListView* tiles = library->tiles();
    // The click lands on the body of the tile, away from its buttons, and places the picture at
    // once, so no wait is needed. One from the upload and two from here make three.
    for (int i = 0; i < 2; ++i) {
        const QRect tile = tiles->visualRect(tiles->model()->index(0, 0));
        QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {}, tile.topLeft() + QPoint(30, 30));
    }
    EXPECT_EQ(uses(harbour.id), 3);
    dialogs->answer(dawnPath);
    click(library->headerButton(QStringLiteral("Upload illustration")));
    ASSERT_TRUE(waitForServer([&] { return library->shownAssets().size() == 2; }));
    // The newest upload comes first in the library. That moves the harbour picture to row 1, which
    // is asserted again before its delete button is clicked.
    const IllustrationAsset dawn = library->shownAssets().front();
    EXPECT_EQ(dawn.originalFileName, "dawn.png");
    EXPECT_EQ(uses(dawn.id), 1);
    // Three stored placements are the starting point for the delete: the replacement has to reach
    // the server too, not just the open page.
    ASSERT_TRUE(waitForServer([&] { return !state.isDirty() && storedUses(harbour.id) == 3; }));
    ASSERT_TRUE(QFile::exists(storedFile(harbour))) << storedFile(harbour).toStdString();

    // Deleting the picture placed three times: replaced by the other, saved, then deleted.
    ASSERT_EQ(library->shownAssets()[1].id, harbour.id);
    const QRect harbourTile = tiles->visualRect(tiles->model()->index(1, 0)).adjusted(0, 0, -10, -10);
    QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {},
                      IllustrationAssetBrowser::tileButtonRect(harbourTile, IllustrationAssetBrowser::TileButton::remove).center());
    TessarineDialog* inUse = dialogTitled(QStringLiteral("Illustration is in use"));
    ASSERT_TRUE(inUse);
    bool countShown = false;
    for (auto* label : inUse->findChildren<QLabel*>())
        countShown = countShown || label->text() == QStringLiteral("This illustration appears 3 times in this comic.");
    EXPECT_TRUE(countShown);
    saveShot(*studio, QStringLiteral("illustration_comic_in_use"));
    click(tessarine_testing::buttonLabelled(inUse, QStringLiteral("Replace with another illustration")));
    TessarineDialog* chooser = dialogTitled(QStringLiteral("Choose replacement"));
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(named<QPushButton>(chooser, QStringLiteral("dawn.png")));
    // The picture being deleted must not be offered as its own replacement.
    EXPECT_FALSE(named<QPushButton>(chooser, QStringLiteral("harbour.png")));
    // The choices are laid out once the dialog has shown.
    QPushButton* choice = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        choice = named<QPushButton>(chooser, QStringLiteral("dawn.png"));
        // Before the layout has run the button has an empty rectangle, and a click aimed at its
        // centre would miss. It is looked up again each time in case the list is rebuilt.
        return choice && !choice->rect().isEmpty();
    }));
    click(choice);
    ASSERT_TRUE(waitUntil([&] { return uses(harbour.id) == 0; }));
    // One placement of its own and the three taken over make four.
    EXPECT_EQ(uses(dawn.id), 4);
    ASSERT_TRUE(waitForServer([&] {
        const auto assets = await(client().pictureBook.getAssetsForProject(project.id));
        return assets.size() == 1 && assets.front().id == dawn.id;
    }));
    // No wait here. The server refuses to delete a picture that is still placed, so once the asset
    // is gone the replaced layout must already be stored.
    EXPECT_EQ(storedUses(harbour.id), 0);
    EXPECT_EQ(storedUses(dawn.id), 4);
    EXPECT_FALSE(QFile::exists(storedFile(harbour)));
    EXPECT_TRUE(QFile::exists(storedFile(dawn)));
    ASSERT_TRUE(waitUntil([&] { return library->shownAssets().size() == 1; }));

    // Undo steps back without bringing the deleted picture: the pages show its replacement.
    click(view->tool(QStringLiteral("comic-undo")));
    EXPECT_EQ(uses(harbour.id), 0);
    EXPECT_EQ(uses(dawn.id), 4);
    // This takes back the placement that came with the upload of dawn.png. The three earlier
    // placements remain, now showing dawn.png: 4 - 1 = 3.
    click(view->tool(QStringLiteral("comic-undo")));
    EXPECT_EQ(uses(harbour.id), 0);
    EXPECT_EQ(uses(dawn.id), 3);

    // Another comic of the project places the replacement too: removed here, it is kept there and
    // the server's refusal is said as such.
    comicOfOnePage("Harbour Mornings", dawn.id);
    const QRect dawnTile = tiles->visualRect(tiles->model()->index(0, 0)).adjusted(0, 0, -10, -10);
    QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {},
                      IllustrationAssetBrowser::tileButtonRect(dawnTile, IllustrationAssetBrowser::TileButton::remove).center());
    inUse = dialogTitled(QStringLiteral("Illustration is in use"));
    ASSERT_TRUE(inUse);
    click(tessarine_testing::buttonLabelled(inUse, QStringLiteral("Remove from comic and delete")));
    // The wait looks at the start of the message and the full text is compared afterwards, so a
    // wrong ending fails with both texts shown and not as a bare timeout.
    ASSERT_TRUE(waitForServer([&] {
        return state.statusMessage() && state.statusMessage()->startsWith(QStringLiteral("The illustration is still used by another book: "));
    }));
    // In the server's words, without the call's own (its class, status code).
    EXPECT_EQ(*state.statusMessage(), QStringLiteral("The illustration is still used by another book: 1 placement."));
    // The refusal concerns the delete alone. The picture has left this comic, on the page and in
    // the stored layout, while its file and its asset stay for the other one.
    EXPECT_EQ(uses(dawn.id), 0);
    EXPECT_EQ(storedUses(dawn.id), 0);
    EXPECT_TRUE(QFile::exists(storedFile(dawn)));
    EXPECT_EQ(await(client().pictureBook.getAssetsForProject(project.id)).size(), 1u);

    // A picture whose file the server no longer has shows as a broken tile.
    QImage torn(200, 150, QImage::Format_RGB32);
    torn.fill(QColor(0x6B, 0x8F, 0x71));
    QByteArray bytes;
    {
        // The buffer is closed at the end of its scope, before the bytes are sent.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        torn.save(&buffer, "PNG");
    }
    // Uploaded through the client and not the dialog, so it is not placed on the page and the open
    // library does not know of it yet.
    const IllustrationAsset lost = await(client().fileUpload.uploadPictureBookIllustration(bytes, "lost.png", project.id));
    ASSERT_TRUE(QFile::remove(storedFile(lost)));
    // The order counts: the file is removed first and the list refreshed after it. The other way
    // round the library could fetch the picture while it is still there, and the tile would not be
    // broken.
    container().invalidate(comicBookAssetsProvider(ComicOptionalId(project.id)));
    auto* pictures = view->illustrations()->findChild<PictureLoader*>();
    ASSERT_TRUE(pictures);
    const auto lostUrl = coverImageUrl(QString::fromStdString(lost.storagePath));
    ASSERT_TRUE(lostUrl);
    // The loader is asked by address, so the state belongs to this one picture. That the other
    // becomes ready, below, shows that one broken picture does not hold up the rest.
    ASSERT_TRUE(waitForServer([&] {
        return library->shownAssets().size() == 2 && pictures->state(*lostUrl) == PictureLoader::State::broken;
    }));
    const auto dawnUrl = coverImageUrl(QString::fromStdString(dawn.storagePath));
    ASSERT_TRUE(waitForServer([&] { return pictures->state(*dawnUrl) == PictureLoader::State::ready; }));
    library->imagesChanged();
    saveShot(*studio, QStringLiteral("illustration_library_broken"));
}

// What the author reads when a delete cannot be done because the server is gone, in each of the
// three places that delete (the picture book's library, its references, the comic's Art), and
// when a file that is no picture is chosen for upload: a sentence, never the call's own wording.
TEST_F(IllustrationE2E, FailedUploadsAndDeletesSayWhatWentWrongInPlainWords) {
    QTemporaryDir files;
    // Pictures, sheet, comic and book are all made up front, as nothing can be created once the
    // server is down.
    ASSERT_NO_FATAL_FAILURE(uploadPictures(files, {{"ferry.png", QColor(0x1F, 0x3A, 0x5F)}, {"lamp.png", QColor(0xE8, 0x9F, 0x71)}}));
    tessarine_client::CharacterSheet mira;
    mira.projectId = project.id;
    mira.name = "Mira";
    mira.createdAt = DateTime::now().toUtc();
    await(IllustrationReferenceActions::saveCharacterSheet(container(), project.id, mira, {}));
    const ComicBookDocument comic = comicOfOnePage("Ferry Comic");
    PictureBookStudio* s = openWithPages(squareBook("Night Ferry"), 1);
    ASSERT_TRUE(s);
    // Both panels are visited while the server answers, so their lists are loaded before it goes.
    // Otherwise there would be no sheet and no tile to delete.
    s->rightRail()->tap(QStringLiteral("references"));
    ASSERT_TRUE(waitForServer([&] { return named<QWidget>(s->references(), QStringLiteral("Mira")) != nullptr; }));
    s->rightRail()->tap(QStringLiteral("illustrations"));
    ASSERT_TRUE(waitForServer([&] { return s->library()->isVisible() && s->library()->shownAssets().size() == 2; }));

    // A text file chosen for upload is refused before anything is sent.
    const QString notes = files.filePath(QStringLiteral("notes.png"));
    {
        // The scope closes the file, so the text is on disk before the upload reads it.
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Mira's boat is green.\n");
    }
    auto dialogs = std::make_shared<tessarine_testing::FakeFileDialogs>();
    ScopedFileDialogs scoped(dialogs);
    // An empty file is as no file: nothing is sent and nothing is said.
    const QString empty = files.filePath(QStringLiteral("empty.png"));
    {
        QFile file(empty);
        // Opening for writing creates the file; nothing is written, so it stays at zero bytes.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    dialogs->answer(empty);
    click(s->library()->headerButton(QStringLiteral("Upload illustration")));
    // There is no sign to wait for when nothing should happen, so the pending events are run once
    // and the unchanged state is checked.
    QApplication::processEvents();
    EXPECT_FALSE(s->library()->errorLabel()->isVisible());
    EXPECT_TRUE(s->library()->headerButton(QStringLiteral("Upload illustration"))->isEnabled());
    EXPECT_EQ(serverAssets().size(), 2u);
    dialogs->answer(notes);
    click(s->library()->headerButton(QStringLiteral("Upload illustration")));
    ASSERT_TRUE(waitUntil([&] { return s->library()->errorLabel()->isVisible(); }));
    EXPECT_EQ(s->library()->errorLabel()->text(),
              QStringLiteral("Upload failed: This file is not an image the studio can read."));
    EXPECT_TRUE(s->library()->headerButton(QStringLiteral("Upload illustration"))->isEnabled());
    EXPECT_EQ(serverAssets().size(), 2u);

    // The server gone: a picture no page shows cannot be deleted, and the library says why.
    machine.server.kill();
    // From here until the restart the server cannot be asked, so the checks look at what the
    // library itself shows.
    QListView* tiles = s->library()->tiles();
    const auto& shown = s->library()->shownAssets();
    // The row is found by name, so the test does not depend on how the library sorts the two
    // pictures.
    const int lampRow = shown[0].originalFileName == "lamp.png" ? 0 : 1;
    const QRect lampTile = tiles->visualRect(tiles->model()->index(lampRow, 0)).adjusted(0, 0, -10, -10);
    QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {},
                      IllustrationAssetBrowser::tileButtonRect(lampTile, IllustrationAssetBrowser::TileButton::remove).center());
    // No page shows the lamp, so the plain question comes up and not the "in use" dialog with its
    // choices.
    TessarineDialog* confirm = dialogTitled(QStringLiteral("Delete illustration?"));
    ASSERT_TRUE(confirm);
    click(tessarine_testing::buttonLabelled(confirm, QStringLiteral("Delete")));
    const QString unreachable = QStringLiteral("Could not delete illustration: Could not reach the server.");
    ASSERT_TRUE(waitForServer([&] { return s->library()->errorLabel()->text() == unreachable; }))
        << s->library()->errorLabel()->text().toStdString();
    EXPECT_TRUE(s->library()->errorLabel()->isVisible());
    // The tile must not vanish ahead of the server's answer: after the failed delete both pictures
    // are still listed.
    EXPECT_EQ(s->library()->shownAssets().size(), 2u);
    saveShot(*studio, QStringLiteral("illustration_delete_unreachable"));

    // The references: the sheet stays, and the panel says why.
    s->rightRail()->tap(QStringLiteral("references"));
    QToolButton* deleteSheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (deleteSheet = named<QToolButton>(s->references(), QStringLiteral("Delete sheet"))) != nullptr; }));
    click(deleteSheet);
    confirm = dialogTitled(QStringLiteral("Delete character sheet"));
    ASSERT_TRUE(confirm);
    click(tessarine_testing::buttonLabelled(confirm, QStringLiteral("Delete")));
    ASSERT_TRUE(waitForServer([&] { return s->references()->errorLabel()->isVisible(); }));
    EXPECT_EQ(s->references()->errorLabel()->text(), QStringLiteral("Could not delete: Could not reach the server."));
    EXPECT_TRUE(named<QWidget>(s->references(), QStringLiteral("Mira")));
    saveShot(*studio, QStringLiteral("illustration_references_unreachable"));

    // The comic's Art, opened while the server was there, says the same in its status line.
    machine.server.restart();
    ComicStudioView* view = openComic(comic);
    ASSERT_TRUE(view);
    click(view->toolRail()->button(QStringLiteral("art")));
    IllustrationAssetBrowser* art = view->illustrations()->browser();
    ASSERT_TRUE(waitForServer([&] { return art->isVisible() && art->shownAssets().size() == 2; }));
    machine.server.kill();
    const int comicLampRow = art->shownAssets()[0].originalFileName == "lamp.png" ? 0 : 1;
    const QRect comicLamp = art->tiles()->visualRect(art->tiles()->model()->index(comicLampRow, 0)).adjusted(0, 0, -10, -10);
    QTest::mouseClick(art->tiles()->viewport(), Qt::LeftButton, {},
                      IllustrationAssetBrowser::tileButtonRect(comicLamp, IllustrationAssetBrowser::TileButton::remove).center());
    confirm = dialogTitled(QStringLiteral("Delete illustration?"));
    ASSERT_TRUE(confirm);
    click(tessarine_testing::buttonLabelled(confirm, QStringLiteral("Delete")));
    ComicStudioState& state = view->state();
    ASSERT_TRUE(waitForServer([&] { return state.statusMessage().has_value(); }));
    EXPECT_EQ(*state.statusMessage(), unreachable);
    // An empty file chosen there is as no file, as in the picture book: the line keeps its words.
    dialogs->answer(empty);
    click(art->headerButton(QStringLiteral("Upload illustration")));
    QApplication::processEvents();
    // The empty file must neither clear the message nor put another in its place, so the whole
    // optional is compared and a missing message fails as well.
    EXPECT_EQ(state.statusMessage(), std::optional<QString>(unreachable));
    EXPECT_TRUE(art->headerButton(QStringLiteral("Upload illustration"))->isEnabled());
    // Saving would not redo the delete: the banner offers no Retry.
    auto* bannerAction = view->findChild<QPushButton*>(QStringLiteral("comicBannerAction"));
    ASSERT_TRUE(bannerAction);
    EXPECT_FALSE(bannerAction->isVisible());
    saveShot(*studio, QStringLiteral("illustration_comic_delete_unreachable"));
    machine.server.restart();
    // With the server back, the three failed deletes must have left no trace: both pictures and
    // the sheet are still there.
    EXPECT_EQ(serverAssets().size(), 2u);
    EXPECT_EQ(await(client().illustration.listCharacterSheets(project.id)).size(), 1u);
}

// The studio is destroyed (as a test's teardown does, or a quit that cannot wait for the saves)
// right after a picture was placed, before the autosave: nothing reads the gone studio or its
// container, and the placement reaches the server. The library shows its tiles in two columns.
TEST_F(IllustrationE2E, AStudioEndedBeforeTheAutosaveKeepsThePlacedPicture) {
    PictureBookDocument book = squareBook("Night Ferry");
    QTemporaryDir files;
    ASSERT_NO_FATAL_FAILURE(uploadPictures(files, {{"ferry.png", QColor(0x1F, 0x3A, 0x5F)},
                                                   {"lamp.png", QColor(0xE8, 0x9F, 0x71)},
                                                   {"wake.png", QColor(0x5B, 0x8C, 0x6E)}}));
    PictureBookStudio* s = openWithPages(book, 1);
    ASSERT_TRUE(s);
    // openWithPages worked on its own copy, so the stored record is taken from the studio. Its id
    // is needed after the studio is gone.
    book = s->model()->document();
    s->rightRail()->tap(QStringLiteral("illustrations"));
    ASSERT_TRUE(waitForServer([&] { return s->library()->isVisible() && s->library()->shownAssets().size() == 3; }));

    // Three tiles in the rail's panel: two side by side, the third under the first.
    QListView* tiles = s->library()->tiles();
    // The rectangles are compared with one another and not with fixed sizes: same top for the
    // first two, same left for the first and the third.
    const QRect first = tiles->visualRect(tiles->model()->index(0, 0));
    const QRect second = tiles->visualRect(tiles->model()->index(1, 0));
    const QRect third = tiles->visualRect(tiles->model()->index(2, 0));
    EXPECT_EQ(second.top(), first.top());
    EXPECT_GT(second.left(), first.right());
    EXPECT_EQ(third.left(), first.left());
    EXPECT_GT(third.top(), first.bottom());
    saveShot(*studio, QStringLiteral("illustration_library_columns"));

    // A picture another book places cannot go: the refusal in the server's words.
    auto tileOf = [&](const char* name) {
        // Rows of the view and entries of shownAssets run in step, so the index serves for both.
        // It gives -1 for a picture that is not shown, which the callers rule out before they use
        // it.
        const auto& shown = s->library()->shownAssets();
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i].originalFileName == name) return int(i);
        return -1;
    };
    ASSERT_GE(tileOf("wake.png"), 0);
    const IllustrationAsset wake = s->library()->shownAssets()[std::size_t(tileOf("wake.png"))];
    comicOfOnePage("Ferry Comic", wake.id);
    const QRect wakeTile = tiles->visualRect(tiles->model()->index(tileOf("wake.png"), 0)).adjusted(0, 0, -10, -10);
    QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {},
                      IllustrationAssetBrowser::tileButtonRect(wakeTile, IllustrationAssetBrowser::TileButton::remove).center());
    // This book does not place the picture, so the studio asks the plain question. That another
    // book uses it comes to light when the server refuses.
    TessarineDialog* confirm = dialogTitled(QStringLiteral("Delete illustration?"));
    ASSERT_TRUE(confirm);
    click(tessarine_testing::buttonLabelled(confirm, QStringLiteral("Delete")));
    ASSERT_TRUE(waitForServer([&] { return s->library()->errorLabel()->isVisible(); }));
    EXPECT_EQ(s->library()->errorLabel()->text(), QStringLiteral("Could not delete illustration: The picture is still "
                                                                 "used by another book (1 placement)."));
    EXPECT_EQ(serverAssets().size(), 3u);
    saveShot(*studio, QStringLiteral("illustration_delete_refused"));

    // A tile clicked places its picture; the studio ends before the autosave.
    ASSERT_GE(tileOf("ferry.png"), 0);
    const IllustrationAsset placed = s->library()->shownAssets()[std::size_t(tileOf("ferry.png"))];
    // The rectangle is not trimmed here, since only its top left corner is used and trimming would
    // not move that.
    const QRect ferryTile = tiles->visualRect(tiles->model()->index(tileOf("ferry.png"), 0));
    QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {}, ferryTile.topLeft() + QPoint(30, 30));
    ASSERT_EQ(placements(s, placed.id), 1);
    // Checked right after the click and without a wait: had the autosave already run, ending the
    // studio would prove nothing.
    ASSERT_TRUE(s->hasUnsavedChanges());
    // The widgets go with the studio, so `s` and `tiles` must not be used from here on. `placed`
    // and `book` are copies and stay good.
    studio.reset();

    // The next run finds the picture placed on the server, and nothing left on disk to recover.
    studio = machine.startStudio(QSize(1500, 950));
    // The new studio's main screen has to be up before the server is asked about the book.
    ASSERT_TRUE(waitForServer([&] { return mainScreenOf(*studio) != nullptr; }));
    const QString bookId = QString::fromStdString(book.id.toString()).toLower();
    // Both parts are polled together, because the placement may arrive before the recovery copy is
    // cleared. It makes no difference to the check whether the ending studio or the new one sent
    // it.
    EXPECT_TRUE(waitForServer([&] {
        return PictureBookEditing::countAssetReferences(await(client().pictureBook.getSpreads(book.id)), placed.id) == 1 &&
               !LayoutRecoveryStore().load(QStringLiteral("pictureBook"), bookId);
    }));
}

// In another palette the editors' multi-line fields are framed like their line fields, with the
// focus ring on the field being typed in.
TEST_F(IllustrationE2E, TheEditorsFieldsAreFramedInTheSepiaPalette) {
    const TessarinePalette sepia = TessarinePalette::byId(QStringLiteral("sepiaStudy"));
    tessarine_testing::waitForTask(container().read(themePaletteProvider.notifier()).setPalette(sepia));
    // The palette is applied some time after it is set. The shared colour taking on the sepia
    // value tells that widgets made from now on are drawn in it.
    ASSERT_TRUE(waitForServer([&] { return TessarineColors::midnight == sepia.midnight(); }));
    tessarine_testing::drainEvents();
    // The workspace is chosen again after the palette change, so the test does not rely on the
    // section picked in SetUp surviving it.
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));
    PictureBookStudio* s = openWithPages(squareBook("Night Ferry"), 1);
    ASSERT_TRUE(s);
    s->rightRail()->tap(QStringLiteral("references"));
    // Each editor from its tab's add tile: one field typed in, the other left, a shot, "Cancel".
    auto typeInEditor = [&](const QString& add, const QString& title, const QString& typed, const QString& left,
                            const QString& shot) {
        QPushButton* adder = nullptr;
        ASSERT_TRUE(waitForServer([&] { return (adder = named<QPushButton>(s->references(), add)) != nullptr; }));
        click(adder);
        TessarineDialog* editor = dialogTitled(title);
        ASSERT_TRUE(editor);
        auto* field = named<QPlainTextEdit>(editor, typed);
        ASSERT_TRUE(field);
        // The real click gives this field the focus ring, while the `left` field shows the plain
        // frame in the same dialog and the same shot.
        ASSERT_NO_FATAL_FAILURE(clickInto(field));
        QTest::keyClicks(field, QStringLiteral("Ferry pilot, soft gouache"));
        expectFramedField(field, true);
        expectFramedField(named<QPlainTextEdit>(editor, left), false);
        saveShot(*studio, shot);
        click(named<QPushButton>(editor, QStringLiteral("Cancel")));
        // The editor has to be gone before the next one is opened from the panel behind it.
        ASSERT_TRUE(waitUntil([&] { return !dialogOpen(title); }));
    };
    const QString fragments = QStringLiteral("Prompt fragments (one per line)");
    ASSERT_NO_FATAL_FAILURE(typeInEditor(QStringLiteral("Add character sheet"), QStringLiteral("New character sheet"),
                                         QStringLiteral("Notes"), fragments,
                                         QStringLiteral("illustration_sheet_editor_sepia")));
    s->references()->setTab(1);
    // The two fields swap roles from one editor to the other, so notes and fragments are each seen
    // once with the focus and once without.
    ASSERT_NO_FATAL_FAILURE(typeInEditor(QStringLiteral("Add style bible"), QStringLiteral("New style bible"), fragments,
                                         QStringLiteral("Notes"), QStringLiteral("illustration_bible_editor_sepia")));
}

}  // namespace
