// Picture books in the whole studio against a local server, as an author works: the tree's "New
// Picture Book" (US Letter) opens the studio on an empty book; "Add the first spread", "Facing
// pages" and "Three-page spread"; "Add text" and typing; a text block and a picture moved,
// resized and turned by pointer, each drag one undo step, undone and redone, also after the
// autosave; one save after the last change, the server holding the pages, orders, layouts and
// texts; the tree's pages, "New Page" and "Delete Page"; the book settings saved against the
// loaded time; another device's save shown in the open studio; and a change saved while another
// device saved the book refused as a conflict, resolved with "Resolve".
// Screenshots land in the build folder.

#include "signed_up_author.h"

#include "features/picture_books/picture_book_actions.h"
#include "features/picture_books/picture_book_canvas.h"
#include "features/picture_books/picture_book_canvas_geometry.h"
#include "features/picture_books/picture_book_inspector.h"
#include "features/picture_books/picture_book_layout.h"
#include "features/picture_books/picture_book_studio.h"
#include "features/picture_books/spread_thumbnail_rail.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/workspace/workspace_section.h"
#include "features/workspace/workspace_tab.h"
#include "features/writing_rail/editor_right_toolbar.h"

#include "core/providers/project_providers.h"
#include "shell/main_screen/main_content_frame.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/creative_goals_panel.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/real_slider.h"

#include "protocol/client.h"
#include "protocol/definitions/picture_book_records.h"

#include <QAbstractButton>
#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QTransform>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using tessarine_client::PictureBookDocument;
using tessarine_client::PictureBookSpread;
using tessarine_client::UuidValue;
using tessarine_testing::await;
using tessarine_testing::click;
using tessarine_testing::saveShot;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

QString idOf(const UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

class PictureBookE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    PictureBookE2E()
        : SignedUpAuthorWithProject({.email = "picturebooks@example.com", .projectName = "Bedtime", .size = QSize(1700, 1000)}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedUpAuthorWithProject::SetUp());
        // The window in front, as the author's is: clicks give focus and Ctrl+W reaches the tab.
        ASSERT_TRUE(tessarine_testing::activateForKeys(studio.get()));
        RailItem* entry = main()->rail()->entryFor(TessarineSection::workspace);
        ASSERT_TRUE(entry);
        click(entry);
        ASSERT_TRUE(waitForServer(
            [&] { return main()->currentSection() == TessarineSection::workspace && tree() && tree()->isReady(); }));
    }

    WorkspaceSection* workspace() {
        return dynamic_cast<WorkspaceSection*>(
            main()->contentFrame()->screenAt(contentPosition(TessarineSection::workspace)));
    }
    WorkspaceTree* tree() { return workspace() ? workspace()->projectTree() : nullptr; }

    // The record's row in the tree, where the pointer finds it.
    tessarine_testing::TreeRowSpot rowOf(const UuidValue& id) {
        tessarine_testing::TreeRowSpot row;
        EXPECT_TRUE(waitForServer([&] {
            row = tessarine_testing::treeRowSpot(*tree(), idOf(id));
            return !row.rect.isEmpty();
        })) << "no row for " << idOf(id).toStdString();
        return row;
    }
    // A right click on the record's row and the entry of its menu.
    void chooseFromMenu(const UuidValue& id, const QString& label) {
        const auto row = rowOf(id);
        ASSERT_TRUE(row.viewport);
        ASSERT_TRUE(tessarine_testing::chooseFromNextMenu(
            [&] { tessarine_testing::rightClick(row.viewport, row.label()); }, label))
            << "no menu entry " << label.toStdString();
    }
    // A click on a card of the spread rail.
    void clickRailCard(PictureBookStudio* s, int row) {
        QListView* list = s->rail()->list();
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        ASSERT_TRUE(waitUntil([&] { return list->viewport()->rect().contains(list->visualRect(index)); }));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    // Ctrl+W closes the open tab; a double click on the book's row opens it again.
    void closeTabOf(PictureBookStudio* s) { QTest::keyClick(s->canvas(), Qt::Key_W, Qt::ControlModifier); }
    void openFromTree(const UuidValue& id) {
        const auto row = rowOf(id);
        ASSERT_TRUE(row.viewport);
        ASSERT_NO_FATAL_FAILURE(tessarine_testing::doubleClick(row.viewport, row.label()));
    }

    PictureBookStudio* studioOf(const UuidValue& id) {
        for (auto* s : studio->findChildren<PictureBookStudio*>())
            if (s->isVisible() && s->model() && s->model()->document().id == id) return s;
        return nullptr;
    }
    std::vector<PictureBookSpread> serverSpreads(const UuidValue& id) {
        std::vector<PictureBookSpread> out;
        for (const auto& s : await(client().pictureBook.getSpreads(id))) out.push_back(s);
        return out;
    }
    std::vector<std::string> serverLayouts(const UuidValue& id) {
        std::vector<std::string> out;
        for (const auto& s : serverSpreads(id)) out.push_back(s.layout);
        return out;
    }
    // Presses, moves in steps and releases on the canvas, as a hand on the mouse does.
    void dragOnCanvas(PictureBookCanvas* canvas, QPoint from, QPoint to) {
        ASSERT_NO_FATAL_FAILURE(tessarine_testing::pointerDrag(canvas, from, to));
    }
    // A square book of one spread of one empty page, made by the client.
    PictureBookDocument bookOfOnePage(const std::string& title) {
        PictureBookDocument book;
        book.projectId = project.id;
        book.title = title;
        book.trimWidthPt = 576;
        book.trimHeightPt = 576;
        book.createdAt = tessarine_client::DateTime::now().toUtc();
        book = await(PictureBookActions::createDocument(container(), book));
        auto latest = await(PictureBookActions::fetchLatest(container(), book.id));
        PictureBookSpread spread;
        spread.documentId = book.id;
        spread.createdAt = book.createdAt;
        tessarine_client::PictureBookPage page;
        page.spreadId = spread.id;
        page.createdAt = book.createdAt;
        spread.pages.emplace();
        spread.pages->push_back(page);
        await(PictureBookActions::saveLayout(container(), latest.document, PictureBookSpreads{spread}));
        return book;
    }
    // The author adds a text and, before the studio's save of it leaves (900 ms after the
    // change), another device saves the book as it stood, with their title: the author's save is
    // refused. Should the studio's save reach the server first, the other device's is refused
    // instead, and both try again on the book as it then stands. Gives how many elements the first
    // page holds in their copy.
    std::size_t editWhileSavedElsewhere(PictureBookStudio* s, const UuidValue& bookId, const std::string& theirTitle) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            EXPECT_TRUE(waitForServer([&] {
                const auto book = await(client().pictureBook.getDocument(bookId));
                return !s->model()->dirty() && !s->model()->saving() && book &&
                       s->model()->document().updatedAt == book->updatedAt;
            }));
            auto elsewhere = await(PictureBookActions::fetchLatest(container(), bookId));
            elsewhere.document.title = theirTitle;
            click(s->action(QStringLiteral("Add text")));
            try {
                await(client().pictureBook.saveDocumentLayout(elsewhere.document, elsewhere.spreads));
                return serverElements(bookId);
            } catch (...) {
                // The studio's save came first.
            }
        }
        ADD_FAILURE() << "the studio's save reached the server first every time";
        return 0;
    }
    // The book opened from the tree, and an edit refused as a conflict.
    void openInConflict(const PictureBookDocument& book, const std::string& theirTitle, PictureBookStudio*& s,
                        std::size_t& theirElements) {
        ASSERT_NO_FATAL_FAILURE(openFromTree(book.id));
        ASSERT_TRUE(waitForServer([&] { return (s = studioOf(book.id)) && s->model()->selectedPage(); }));
        theirElements = editWhileSavedElsewhere(s, book.id, theirTitle);
        ASSERT_TRUE(waitForServer([&] { return s->model()->conflict(); }));
    }
    // Whether the studio's title bar shows the text.
    static bool showsTitle(PictureBookStudio* s, const QString& title) {
        for (auto* label : s->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == title) return true;
        return false;
    }
    std::size_t serverElements(const UuidValue& id) {
        const auto spreads = serverSpreads(id);
        if (spreads.empty() || !spreads[0].pages || spreads[0].pages->empty()) return 0;
        const auto& elements = (*spreads[0].pages)[0].elements;
        return elements ? elements->size() : 0;
    }
    const tessarine_client::PictureBookPageElement* elementOf(PictureBookStudio* s, const UuidValue& id) {
        for (const auto& spread : s->model()->spreads())
            if (spread.pages)
                for (const auto& page : *spread.pages)
                    if (page.elements)
                        for (const auto& e : *page.elements)
                            if (e.id == id) return &e;
        return nullptr;
    }
};

TEST_F(PictureBookE2E, AnAuthorLaysOutABedtimeStory) {
    // The tree's books section: its "+" and "New Picture Book", US Letter.
    QToolButton* add = tessarine_testing::booksSectionAdd(*tree());
    ASSERT_TRUE(add);
    ASSERT_TRUE(tessarine_testing::chooseFromNextMenu([&] { click(add); }, QStringLiteral("New Picture Book")));
    TessarineDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (dialog = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("New Picture Book"))); }));
    auto* title = dialog->findChild<QLineEdit*>(QStringLiteral("title"));
    auto* size = dialog->findChild<QComboBox*>(QStringLiteral("pageSize"));
    auto* width = dialog->findChild<QLineEdit*>(QStringLiteral("width"));
    ASSERT_TRUE(title && size && width);
    EXPECT_FALSE(width->isEnabled());
    tessarine_testing::typeInto(title, QStringLiteral("Goodnight Moon River"));
    size->setFocus();
    for (int i = 0; i < 3; ++i) QTest::keyClick(size, Qt::Key_Down);
    ASSERT_EQ(size->currentIndex(), 3);
    EXPECT_EQ(width->text(), QStringLiteral("8.5"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("height"))->text(), QStringLiteral("11"));
    saveShot(*studio, QStringLiteral("picture_book_new_dialog"));
    QTest::keyClick(title, Qt::Key_Return);

    // The tab opens on the empty book.
    std::optional<UuidValue> bookId;
    ASSERT_TRUE(waitForServer([&] {
        for (const auto& b : await(client().pictureBook.getDocumentsForProject(project.id)))
            if (b.title == "Goodnight Moon River") bookId = b.id;
        return bookId && studioOf(*bookId);
    }));
    PictureBookStudio* s = studioOf(*bookId);
    EXPECT_DOUBLE_EQ(s->model()->document().trimWidthPt, 612);
    EXPECT_DOUBLE_EQ(s->model()->document().trimHeightPt, 792);
    EXPECT_FALSE(s->action(QStringLiteral("Add text"))->isEnabled());
    saveShot(*studio, QStringLiteral("picture_book_empty"));
    // "Goals & Insights": today's words and the book's card.
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::showRailPanel(s->rightRail(), QStringLiteral("goals")));
    ASSERT_TRUE(waitForServer([&] { return s->goalsPanel() && s->goalsPanel()->documentCard(); }));
    EXPECT_EQ(s->goalsPanel()->documentCard()->figures().title, QStringLiteral("Storybook"));
    saveShot(*studio, QStringLiteral("picture_book_goals"));

    // "Add the first spread", then "Facing pages" and "Three-page spread" from the menu.
    click(tessarine_testing::buttonLabelled(s, QStringLiteral("Add the first spread")));
    auto* addSpread = s->action(QStringLiteral("Add spread"));
    ASSERT_TRUE(addSpread && addSpread->menu());
    for (const QString& label : {QStringLiteral("Facing pages"), QStringLiteral("Three-page spread")})
        ASSERT_TRUE(tessarine_testing::chooseFromNextMenu([&] { click(addSpread); }, label));
    ASSERT_EQ(s->model()->spreads().size(), 3u);
    // One save 900 ms after the last change: the server holds the three spreads.
    ASSERT_TRUE(waitForServer([&] { return serverSpreads(*bookId).size() == 3 && s->statusText() == QStringLiteral("Saved"); }));
    EXPECT_EQ(serverLayouts(*bookId), (std::vector<std::string>{"single", "facing", "single"}));
    const auto stored = serverSpreads(*bookId);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i].sortOrder, static_cast<std::int64_t>(i));
        for (std::size_t p = 0; p < stored[i].pages->size(); ++p)
            EXPECT_EQ((*stored[i].pages)[p].sortOrder, static_cast<std::int64_t>(p));
    }
    EXPECT_EQ(stored[2].pages->size(), 3u);
    EXPECT_EQ(s->rail()->rowCount(), 3);
    EXPECT_EQ(s->rail()->rowCount(2), QStringLiteral("3 pages"));

    // A picture seeded by the client on the first page, taken over by the open studio.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(0x2B, 0x4C, 0x7E));
    {
        QPainter painter(&picture);
        painter.setBrush(QColor(0xF6, 0xE2, 0x7F));
        painter.drawEllipse(QPointF(280, 90), 50, 50);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const auto asset = await(client().fileUpload.uploadPictureBookIllustration(png, "moon.png", project.id));
    container().invalidate(pictureBookAssetsProvider(OptionalUuid(project.id)));
    auto latest = await(PictureBookActions::fetchLatest(container(), *bookId));
    const UuidValue imageId = UuidValue::random();
    {
        auto& firstPage = (*latest.spreads[0].pages)[0];
        firstPage.elements = PictureBookEditing::insertIllustration(
            asset.id, tessarine_client::DateTime::now().toUtc(), imageId,
            firstPage.elements.value_or(PictureBookElements{}), firstPage.id);
    }
    await(PictureBookActions::saveLayout(container(), latest.document, latest.spreads));
    ASSERT_TRUE(waitUntil([&] { return elementOf(s, imageId) != nullptr; }));

    // "Add text" on the first page and the story typed in the inspector.
    ASSERT_NO_FATAL_FAILURE(clickRailCard(s, 0));
    ASSERT_EQ(s->model()->selectedSpreadId(), s->model()->spreads()[0].id);
    click(s->action(QStringLiteral("Add text")));
    ASSERT_TRUE(s->model()->selectedElement());
    const UuidValue textId = s->model()->selectedElement()->id;
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::showRailPanel(s->rightRail(), QStringLiteral("selection")));
    QPlainTextEdit* story = s->inspector()->storyText();
    ASSERT_TRUE(story);
    QTest::mouseClick(story->viewport(), Qt::LeftButton, {}, story->viewport()->rect().center());
    EXPECT_TRUE(story->hasFocus());
    QTest::keyClick(story, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(story, QStringLiteral("The moon rose over the sleepy river."));
    // A click on the text block on the canvas takes the focus: the typing burst ends.
    QTest::mouseClick(s->canvas(), Qt::LeftButton, {}, s->canvas()->elementCentreInView(textId)->toPoint());
    EXPECT_TRUE(s->canvas()->hasFocus());
    EXPECT_EQ(s->model()->selectedElementId(), textId);
    EXPECT_EQ(pictureBookStoryText(*s->model()->selectedElement()), "The moon rose over the sleepy river.");
    const std::size_t afterTyping = s->model()->undoDepth();

    // Move, resize and rotate the text block: one undo step per drag. Every point is found through
    // the canvas's own mapping of the page, read after the layout has settled (the view keeps a
    // page whole while the panels beside it open and close), so neither the window's size nor the
    // zoom matters; distances are shares of the page. Turning follows the pointer's run across the
    // screen, so that one is in pixels.
    auto centre = [&](const UuidValue& id) { return s->canvas()->elementCentreInView(id)->toPoint(); };
    const QSizeF page = pictureBookPageSize(s->model()->document().trimWidthPt, s->model()->document().trimHeightPt);
    // The element's unrotated box in page units, around its centre as the canvas places it.
    const auto boxOf = [&](const UuidValue& id) {
        const NormalizedRect frame = PictureBookElementData::fromRecord(*elementOf(s, id)).frame;
        const QSizeF size(frame.width * page.width(), frame.height * page.height());
        const QPointF middle = s->canvas()->mapToScene(*s->canvas()->elementCentreInView(id));
        return QRectF(middle - QPointF(size.width() / 2, size.height() / 2), size);
    };
    // A drag from a point of the page by a distance in shares of the page.
    const auto dragPage = [&](QPointF from, QPointF byShare) {
        const QPointF to = from + QPointF(byShare.x() * page.width(), byShare.y() * page.height());
        dragOnCanvas(s->canvas(), s->canvas()->mapFromScene(from).toPoint(), s->canvas()->mapFromScene(to).toPoint());
    };
    // A selected element resizes from within 28 page units of its bottom-right corner and turns
    // from within 28 of its top edge.
    const QPointF handleInset(14, 14);
    const auto resizeHandle = [&](const UuidValue& id) { return boxOf(id).bottomRight() - handleInset; };
    const auto turnHandle = [&](const UuidValue& id) {
        const QRectF box = boxOf(id);
        return QPointF(box.center().x(), box.top() + handleInset.y());
    };
    const auto turnBy = [&](const UuidValue& id, int pixels) {
        const QPoint from = s->canvas()->mapFromScene(turnHandle(id)).toPoint();
        dragOnCanvas(s->canvas(), from, from + QPoint(pixels, 0));
    };
    const auto before = PictureBookElementData::fromRecord(*elementOf(s, textId));
    tessarine_testing::drainEvents();
    dragPage(boxOf(textId).center(), QPointF(-0.06, -0.38));
    EXPECT_EQ(s->model()->undoDepth(), afterTyping + 1);
    const auto moved = PictureBookElementData::fromRecord(*elementOf(s, textId));
    EXPECT_LT(moved.frame.y, before.frame.y - 0.2);
    // Resize from the bottom-right corner handle, rotate by the top handle.
    tessarine_testing::drainEvents();
    dragPage(resizeHandle(textId), QPointF(-0.15, 0.08));
    EXPECT_EQ(s->model()->undoDepth(), afterTyping + 2);
    const auto resized = PictureBookElementData::fromRecord(*elementOf(s, textId));
    EXPECT_LT(resized.frame.width, moved.frame.width);
    EXPECT_GT(resized.frame.height, moved.frame.height);
    tessarine_testing::drainEvents();
    turnBy(textId, 40);
    EXPECT_EQ(s->model()->undoDepth(), afterTyping + 3);
    const auto turned = PictureBookElementData::fromRecord(*elementOf(s, textId));
    EXPECT_GT(turned.rotationDegrees, 10);
    saveShot(*studio, QStringLiteral("picture_book_rotated_text"));

    // The picture: selected and moved, made smaller, then turned by its handle.
    // Grabbed where the text block, turned, does not lie over it.
    tessarine_testing::drainEvents();
    const QRectF textBox = boxOf(textId);
    const QRectF textCover = QTransform()
                                 .translate(textBox.center().x(), textBox.center().y())
                                 .rotate(turned.rotationDegrees)
                                 .translate(-textBox.center().x(), -textBox.center().y())
                                 .mapRect(textBox);
    const QRectF pictureBox = boxOf(imageId);
    std::optional<QPointF> onPicture;
    for (const QPointF share : {QPointF(0.5, 0.85), QPointF(0.15, 0.85), QPointF(0.85, 0.6), QPointF(0.15, 0.5),
                                QPointF(0.5, 0.5)}) {
        const QPointF at = pictureBox.topLeft() + QPointF(share.x() * pictureBox.width(), share.y() * pictureBox.height());
        if (!textCover.contains(at)) {
            onPicture = at;
            break;
        }
    }
    ASSERT_TRUE(onPicture) << "the text block covers the whole picture";
    dragPage(*onPicture, QPointF(0.05, 0.05));
    EXPECT_EQ(s->model()->selectedElementId(), imageId);
    EXPECT_EQ(s->model()->undoDepth(), afterTyping + 4);
    const auto pictureMoved = PictureBookElementData::fromRecord(*elementOf(s, imageId));
    // Made smaller by its bottom-right corner.
    tessarine_testing::drainEvents();
    dragPage(resizeHandle(imageId), QPointF(-0.1, -0.06));
    EXPECT_EQ(s->model()->undoDepth(), afterTyping + 5);
    const auto picturePlaced = PictureBookElementData::fromRecord(*elementOf(s, imageId));
    EXPECT_LT(picturePlaced.frame.width, pictureMoved.frame.width - 0.02);
    EXPECT_LT(picturePlaced.frame.height, pictureMoved.frame.height - 0.02);
    tessarine_testing::drainEvents();
    turnBy(imageId, -24);
    EXPECT_EQ(s->model()->undoDepth(), afterTyping + 6);
    EXPECT_LT(PictureBookElementData::fromRecord(*elementOf(s, imageId)).rotationDegrees, -10);
    saveShot(*studio, QStringLiteral("picture_book_inspector_picture"));

    // One undo per gesture and redo, after the autosave too.
    ASSERT_TRUE(waitForServer([&] { return s->statusText() == QStringLiteral("Saved"); }));
    click(s->action(QStringLiteral("Undo")));
    EXPECT_EQ(PictureBookElementData::fromRecord(*elementOf(s, imageId)).rotationDegrees, picturePlaced.rotationDegrees);
    click(s->action(QStringLiteral("Redo")));
    EXPECT_LT(PictureBookElementData::fromRecord(*elementOf(s, imageId)).rotationDegrees, -10);
    ASSERT_TRUE(waitForServer([&] { return s->statusText() == QStringLiteral("Saved"); }));
    EXPECT_TRUE(s->action(QStringLiteral("Undo"))->isEnabled());

    // The server holds the texts as JSON.
    const auto saved = serverSpreads(*bookId);
    const auto& firstElements = *(*saved[0].pages)[0].elements;
    ASSERT_EQ(firstElements.size(), 2u);
    EXPECT_EQ(pictureBookStoryText(firstElements[1]), "The moon rose over the sleepy river.");
    EXPECT_NO_THROW(PictureBookElementData::fromRecord(firstElements[1]));

    // The text picked again on the canvas for the inspector's screenshot.
    click(s->action(QStringLiteral("Reset zoom")));
    tessarine_testing::drainEvents();
    QTest::mouseClick(s->canvas(), Qt::LeftButton, Qt::NoModifier, centre(textId));
    ASSERT_EQ(s->model()->selectedElementId(), textId);
    saveShot(*studio, QStringLiteral("picture_book_inspector_text"));

    // The inspector's "Width" slider dragged with the pointer: one undo step for the drag.
    {
        RealSlider* width = s->inspector()->slider(QStringLiteral("Width"));
        ASSERT_TRUE(width);
        s->inspector()->findChild<QScrollArea*>()->ensureWidgetVisible(width);
        ASSERT_TRUE(waitUntil([&] { return width->isVisible(); }));
        const std::size_t depth = s->model()->undoDepth();
        const double was = PictureBookElementData::fromRecord(*elementOf(s, textId)).frame.width;
        QStyleOptionSlider option;
        option.initFrom(width);
        option.minimum = width->minimum();
        option.maximum = width->maximum();
        option.sliderPosition = width->sliderPosition();
        option.sliderValue = width->value();
        const QPoint handle =
            width->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, width).center();
        ASSERT_NO_FATAL_FAILURE(tessarine_testing::pointerDrag(width, handle, handle - QPoint(60, 0)));
        ASSERT_TRUE(waitUntil([&] { return !width || !width->isSliderDown(); }));
        const double narrowed = PictureBookElementData::fromRecord(*elementOf(s, textId)).frame.width;
        EXPECT_LT(narrowed, was - 0.02);
        EXPECT_EQ(s->model()->undoDepth(), depth + 1);
        click(s->action(QStringLiteral("Undo")));
        EXPECT_DOUBLE_EQ(PictureBookElementData::fromRecord(*elementOf(s, textId)).frame.width, was);
        click(s->action(QStringLiteral("Redo")));
        EXPECT_DOUBLE_EQ(PictureBookElementData::fromRecord(*elementOf(s, textId)).frame.width, narrowed);
        ASSERT_TRUE(waitForServer([&] { return s->statusText() == QStringLiteral("Saved"); }));
    }

    // The tree lists the pages; picking one there selects it in the studio.
    {
        const auto middle = rowOf((*saved[2].pages)[1].id);
        ASSERT_TRUE(middle.viewport);
        QTest::mouseClick(middle.viewport, Qt::LeftButton, {}, middle.label());
    }
    ASSERT_TRUE(waitUntil([&] { return s->model()->selectedPageId() == (*saved[2].pages)[1].id; }));
    EXPECT_EQ(s->model()->selectedSpreadId(), saved[2].id);
    // The three pages are in sight as a whole: wider than the canvas at their natural size, they
    // are shown zoomed out.
    ASSERT_TRUE(waitUntil([&] { return s->canvas()->pageCentreInView(2).has_value(); }));
    {
        const double halfWidth = 520.0 * 612 / 792 / 2 * s->canvas()->scale();
        const double left = s->canvas()->pageCentreInView(0)->x() - halfWidth;
        const double right = s->canvas()->pageCentreInView(2)->x() + halfWidth;
        EXPECT_GE(left, -1.0);
        EXPECT_LE(right, s->canvas()->width() + 1.0);
    }
    saveShot(*studio, QStringLiteral("picture_book_three_page_spread"));

    // "New Page" in the tree adds a one-page spread at the end.
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(*bookId, QStringLiteral("New Page")));
    ASSERT_TRUE(waitForServer([&] { return serverSpreads(*bookId).size() == 4 && s->model()->spreads().size() == 4; }));

    // Deleting the middle page of three selects the next.
    const auto third = (*saved[2].pages)[2].id;
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu((*saved[2].pages)[1].id, QStringLiteral("Delete Page")));
    TessarineDialog* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto* d : studio->findChildren<TessarineDialog*>())
            if (d->isVisible() && !d->isClosed()) confirm = d;
        return confirm != nullptr;
    }));
    QAbstractButton* deleteButton = nullptr;
    for (const QString& label : {QStringLiteral("Delete"), QStringLiteral("Delete Page"), QStringLiteral("Delete page")})
        if (!deleteButton) deleteButton = tessarine_testing::buttonLabelled(confirm, label);
    ASSERT_TRUE(deleteButton);
    click(deleteButton);
    ASSERT_TRUE(waitForServer([&] { return (*serverSpreads(*bookId)[2].pages).size() == 2; }));
    // The tree reloads the open tab after a deletion: the studio is built anew on the next page.
    ASSERT_TRUE(waitForServer([&] {
        s = studioOf(*bookId);
        return s && s->model()->selectedPageId() == third;
    }));
    // The tree's highlight follows: from the deleted page to the one now shown.
    EXPECT_EQ(tree()->selectedId(), idOf(third));
    ASSERT_TRUE(waitForServer([&] {
        return tree()->findNode(idOf(third)) != nullptr && tree()->findNode(idOf((*saved[2].pages)[1].id)) == nullptr;
    }));
    EXPECT_EQ(tree()->selectedId(), idOf(third));

    // Book settings: saved against the loaded time (no false conflict).
    ASSERT_TRUE(waitForServer([&] {
        const auto book = await(client().pictureBook.getDocument(*bookId));
        return book && s->model()->document().updatedAt == book->updatedAt;
    })) << s->model()->document().updatedAt->toIso8601Utc() << " vs "
        << await(client().pictureBook.getDocument(*bookId))->updatedAt->toIso8601Utc();
    click(s->action(QStringLiteral("Book settings")));
    TessarineDialog* settings = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (settings = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Picture book settings"))); }));
    EXPECT_EQ(settings->findChild<QLineEdit*>(QStringLiteral("trimWidth"))->text(), QStringLiteral("8.500"));
    auto* titleField = settings->findChild<QLineEdit*>(QStringLiteral("title"));
    QTest::mouseClick(titleField, Qt::LeftButton, {}, titleField->rect().center());
    QTest::keyClick(titleField, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(titleField, QStringLiteral("Goodnight, River"));
    saveShot(*studio, QStringLiteral("picture_book_settings_dialog"));
    click(tessarine_testing::buttonLabelled(settings, QStringLiteral("Apply")));
    ASSERT_TRUE(waitForServer([&] {
        const auto book = await(client().pictureBook.getDocument(*bookId));
        return book && book->title == "Goodnight, River" && s->statusText() == QStringLiteral("Saved");
    })) << s->statusText().toStdString() << " / " << s->model()->document().title;
    EXPECT_FALSE(s->model()->conflict());

    // Another device saves the book while the author only looks at it: the open studio shows
    // their copy at once, their title in its title bar, and stays saved.
    auto elsewhere = await(PictureBookActions::fetchLatest(container(), *bookId));
    elsewhere.document.title = "Changed elsewhere";
    await(client().pictureBook.saveDocumentLayout(elsewhere.document, elsewhere.spreads));
    ASSERT_TRUE(waitForServer([&] {
        return s->model()->document().title == "Changed elsewhere" && showsTitle(s, QStringLiteral("Changed elsewhere"));
    })) << s->model()->document().title;
    EXPECT_EQ(s->statusText(), QStringLiteral("Saved"));
    EXPECT_FALSE(s->model()->conflict());
    // The tab follows the new title too.
    const QString tabId = QStringLiteral("pictureBook:") + QString::fromStdString(bookId->toString()).toLower();
    EXPECT_TRUE(waitForServer([&] {
        const auto workspace = container().read(workspaceControllerProvider);
        const WorkspaceTab* tab = workspace ? workspace->tab(tabId) : nullptr;
        return tab && tab->title() == QStringLiteral("Changed elsewhere");
    }));
    saveShot(*studio, QStringLiteral("picture_book_changed_elsewhere"));

    // Another device saves while the author's change is still to be sent: it is refused, then
    // resolved by keeping the author's layout.
    ASSERT_NO_FATAL_FAILURE(clickRailCard(s, 0));
    ASSERT_TRUE(waitUntil([&] { return s->model()->selectedPageId() == (*saved[0].pages)[0].id; }));
    const std::size_t theirs = editWhileSavedElsewhere(s, *bookId, "Changed elsewhere again");
    ASSERT_TRUE(waitForServer([&] { return s->model()->conflict(); }));
    EXPECT_EQ(s->statusText(), QStringLiteral("This book changed elsewhere. Resolve before saving."));
    EXPECT_EQ(s->action(QStringLiteral("Resolve"))->text(), QStringLiteral("Resolve"));
    click(s->action(QStringLiteral("Resolve")));
    TessarineDialog* resolve = nullptr;
    ASSERT_TRUE(waitForServer(
        [&] { return (resolve = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Resolve editing conflict"))); }));
    saveShot(*studio, QStringLiteral("picture_book_conflict"));
    click(tessarine_testing::buttonLabelled(resolve, QStringLiteral("Keep my changes")));
    ASSERT_TRUE(waitForServer([&] { return !s->model()->dirty() && s->statusText() == QStringLiteral("Saved"); }));
    EXPECT_EQ((*serverSpreads(*bookId)[0].pages)[0].elements->size(), theirs + 1);

    // The safe-area guides hidden and shown again from the toolbar.
    QToolButton* guides = s->action(QStringLiteral("Hide safe-area guides"));
    ASSERT_TRUE(guides);
    click(guides);
    EXPECT_EQ(guides->toolTip(), QStringLiteral("Show guides"));
    click(guides);
    EXPECT_EQ(guides->toolTip(), QStringLiteral("Hide safe-area guides"));
    saveShot(*studio, QStringLiteral("picture_book_guides"));

    // The last spread, one page, picked in the rail and given four more: the rail shows spreads
    // of one, two and five pages.
    const std::size_t last = s->model()->spreads().size() - 1;
    ASSERT_NO_FATAL_FAILURE(clickRailCard(s, int(last)));
    ASSERT_EQ(s->model()->selectedSpreadId(), s->model()->spreads()[last].id);
    for (int i = 0; i < 4; ++i) click(s->action(QStringLiteral("Add page to this spread")));
    ASSERT_EQ(s->model()->spreads()[last].pages->size(), 5u);
    ASSERT_TRUE(waitForServer([&] {
        const auto onServer = serverSpreads(*bookId);
        return onServer.size() == last + 1 && onServer[last].pages->size() == 5u && !s->model()->dirty();
    }));
    saveShot(*studio, QStringLiteral("picture_book_rail"));
}

// Closing the tab while the book is in conflict keeps the layout on disk; opening the book again
// offers it, and keeping it saves it over the server's copy.
TEST_F(PictureBookE2E, ClosingInAConflictKeepsTheLayoutForTheNextOpening) {
    const PictureBookDocument book = bookOfOnePage("Stars");
    PictureBookStudio* s = nullptr;
    std::size_t theirs = 0;
    ASSERT_NO_FATAL_FAILURE(openInConflict(book, "Stars", s, theirs));

    // Closed in conflict: nothing reaches the server, the layout waits on disk.
    closeTabOf(s);
    ASSERT_TRUE(waitUntil([&] { return studioOf(book.id) == nullptr; }));
    EXPECT_EQ(serverElements(book.id), theirs);

    ASSERT_NO_FATAL_FAILURE(openFromTree(book.id));
    TessarineDialog* offer = nullptr;
    ASSERT_TRUE(waitForServer(
        [&] { return (offer = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Unsaved changes found"))); }));
    saveShot(*studio, QStringLiteral("picture_book_unsaved_found"));
    click(tessarine_testing::buttonLabelled(offer, QStringLiteral("Keep my changes")));
    ASSERT_TRUE(waitForServer([&] {
        const auto spreads = serverSpreads(book.id);
        return serverElements(book.id) == theirs + 1;
    })) << (studioOf(book.id) ? studioOf(book.id)->statusText().toStdString() : std::string("no studio"));
    // The studio opened again shows the kept layout as saved.
    ASSERT_TRUE(waitForServer([&] {
        s = studioOf(book.id);
        return s && s->statusText() == QStringLiteral("Saved") && s->model()->selectedPage() &&
               s->model()->selectedPage()->elements && s->model()->selectedPage()->elements->size() == theirs + 1;
    }));
}

// Another device's save, then "Reload latest" shows theirs with an empty undo; an edit closed at
// once is saved; an edit made with the server gone and closed is kept and offered at the next
// opening, and kept, saved.
TEST_F(PictureBookE2E, ReloadLatestAndEditsClosedAtOnceOrOfflineAreKept) {
    const PictureBookDocument book = bookOfOnePage("Comets");
    PictureBookStudio* s = nullptr;
    std::size_t theirs = 0;
    ASSERT_NO_FATAL_FAILURE(openInConflict(book, "Comets, theirs", s, theirs));
    click(s->action(QStringLiteral("Resolve")));
    TessarineDialog* resolve = nullptr;
    ASSERT_TRUE(waitForServer(
        [&] { return (resolve = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Resolve editing conflict"))); }));
    click(tessarine_testing::buttonLabelled(resolve, QStringLiteral("Reload latest")));
    ASSERT_TRUE(waitForServer([&] {
        s = studioOf(book.id);
        return s && !s->model()->conflict() && s->model()->document().title == "Comets, theirs";
    }));
    EXPECT_FALSE(s->model()->dirty());
    EXPECT_EQ(s->model()->selectedPage()->elements->size(), theirs);
    EXPECT_FALSE(s->action(QStringLiteral("Undo"))->isEnabled());

    // An edit, and Ctrl+W at once: saved.
    click(s->action(QStringLiteral("Add text")));
    closeTabOf(s);
    ASSERT_TRUE(waitForServer([&] { return serverElements(book.id) == theirs + 1; }));
    ASSERT_TRUE(waitForServer([&] { return studioOf(book.id) == nullptr; }));

    // The server gone: an edit and a close keep the layout on disk; offered at the next opening.
    ASSERT_NO_FATAL_FAILURE(openFromTree(book.id));
    ASSERT_TRUE(waitForServer([&] {
        s = studioOf(book.id);
        return s && s->model()->selectedPage() && s->model()->selectedPage()->elements &&
               s->model()->selectedPage()->elements->size() == theirs + 1;
    }));
    machine.server.kill();
    click(s->action(QStringLiteral("Add text")));
    QPointer<PictureBookStudio> closing(s);
    closeTabOf(s);
    // The workspace keeps the tab's studio until its last save attempt has ended.
    ASSERT_TRUE(waitForServer([&] { return closing.isNull(); }));
    machine.server.restart();
    ASSERT_NO_FATAL_FAILURE(openFromTree(book.id));
    TessarineDialog* offer = nullptr;
    ASSERT_TRUE(waitForServer(
        [&] { return (offer = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Unsaved changes found"))); }));
    click(tessarine_testing::buttonLabelled(offer, QStringLiteral("Keep my changes")));
    ASSERT_TRUE(waitForServer([&] { return serverElements(book.id) == theirs + 2; }))
        << (studioOf(book.id) ? studioOf(book.id)->statusText().toStdString() : std::string("no studio"));
}

}  // namespace
