// The comic book studio in the whole studio against a local server, as an author letters a
// manga: the project tree's "New Comic Book" (Manga, right to left) opens the tab; a spread of
// two facing pages; the four-panel grid with panel 1 at the right; a script line placed as a
// linked balloon; at zoom 2 the balloon follows the pointer; a slider drag undone in one step; a
// panel drawn and one deleted with its lettering kept; undo and redo; one save a moment later.
// Then another client saves: edits keep the conflict banner, "Keep my changes" stores ours, and
// next time "Reload latest" shows theirs with undo emptied. An edit closed at once is saved; an
// edit made with the server gone is kept on disk and offered when the book opens again.
// Screenshots land in the build folder's screenshots/.

#include "signed_up_author.h"

#include "features/comics/comic_book_provider.h"
#include "features/comics/comic_book_studio.h"
#include "features/comics/comic_canvas.h"
#include "features/comics/comic_studio_panels.h"
#include "features/comics/comic_studio_state.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_section.h"
#include "features/writing_rail/editor_right_toolbar.h"

#include "shell/main_screen/main_content_frame.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/creative_goals_panel.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/real_slider.h"

#include "protocol/client.h"
#include "protocol/definitions/comic_book_records.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>

#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace tessarine_studio;
using tessarine_client::ComicBookDocument;
using tessarine_client::ComicBookSpread;
using tessarine_client::RecordList;
using tessarine_client::UuidValue;
using tessarine_testing::await;
using tessarine_testing::click;
using tessarine_testing::saveShot;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

using tessarine_testing::chooseFromNextMenu;
using tessarine_testing::pointerDrag;

// Ctrl and the wheel turned by `angle` (120 a notch) over the canvas's point.
void ctrlWheel(QWidget* canvas, QPointF at, int angle) {
    QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
}

// Ctrl + wheel over the point until the canvas is at `zoom`: whole notches, then the part of
// one that a fine wheel sends. The turns made, to be made back in reverse.
std::vector<int> wheelToZoom(ComicCanvas* canvas, QPointF at, double zoom) {
    std::vector<int> turns;
    const int direction = zoom > canvas->zoom() ? 1 : -1;
    while (direction * std::log(zoom / canvas->zoom()) >= std::log(1.1)) {
        turns.push_back(direction * 120);
        ctrlWheel(canvas, at, turns.back());
    }
    if (const int rest = int(std::lround(120 * std::log(zoom / canvas->zoom()) / std::log(1.1)))) {
        turns.push_back(rest);
        ctrlWheel(canvas, at, rest);
    }
    return turns;
}

QPoint handleOf(QSlider* slider) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

class ComicStudioE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    ComicStudioE2E()
        : SignedUpAuthorWithProject({.email = "comics@example.com", .projectName = "Night Market",
                                     .size = QSize(1500, 950)}) {}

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

    ComicBookStudio* studioTab() {
        for (auto* s : studio->findChildren<ComicBookStudio*>())
            if (s->isVisible() && s->view()) return s;
        return nullptr;
    }
    ComicStudioView* view() { return studioTab() ? studioTab()->view() : nullptr; }
    ComicStudioState& state() { return view()->state(); }

    ComicBookDocument serverDocument(const UuidValue& id) { return *await(client().comicBook.getDocument(id)); }
    RecordList<ComicBookSpread> serverSpreads(const UuidValue& id) { return await(client().comicBook.getSpreads(id)); }
    std::size_t serverPanels(const UuidValue& id) {
        std::size_t n = 0;
        for (const auto& s : serverSpreads(id))
            for (const auto& p : s.pages.value_or(RecordList<tessarine_client::ComicBookPage>{}))
                n += p.panels ? p.panels->size() : 0;
        return n;
    }

    QToolButton* tool(const char* name) { return view()->tool(QString::fromLatin1(name)); }
    void openRailPanel(const char* id) { tessarine_testing::showRailPanel(view()->toolRail(), QString::fromLatin1(id)); }

    // Answers the open dialog with one of its buttons.
    void answerDialog(const QString& title, const QString& button) {
        TessarineDialog* dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = tessarine_testing::openDialogTitled(studio.get(), title)); }));
        click(tessarine_testing::buttonLabelled(dialog, button));
    }

    // Another device saves the book over: one more spread.
    void savedElsewhere(const UuidValue& id) {
        ComicBookDocument theirs = serverDocument(id);
        RecordList<ComicBookSpread> spreads = serverSpreads(id);
        ComicBookSpread extra;
        extra.documentId = id;
        extra.sortOrder = static_cast<std::int64_t>(spreads.size());
        extra.createdAt = tessarine_client::DateTime::now();
        spreads.push_back(extra);
        await(client().comicBook.saveDocumentLayout(theirs, spreads));
    }

    // Ctrl+W on the canvas closes the book's tab.
    void closeTab(const UuidValue& id) {
        ASSERT_EQ(workspace()->controller().activeTabId(), QStringLiteral("comicBook:") + tessarine_testing::idTextOf(id));
        QTest::keyClick(view()->canvas(), Qt::Key_W, Qt::ControlModifier);
    }
    // A double click on the book's row in the tree opens it again.
    void openTab(const UuidValue& id) {
        tessarine_testing::TreeRowSpot row;
        ASSERT_TRUE(waitForServer([&] {
            row = tessarine_testing::treeRowSpot(*tree(), tessarine_testing::idTextOf(id));
            return !row.rect.isEmpty();
        }));
        ASSERT_NO_FATAL_FAILURE(tessarine_testing::doubleClick(row.viewport, row.label()));
    }

    // A click on the canvas: the page's point (0..1 across and down) or a panel's.
    void clickPage(const UuidValue& page, QPointF at) {
        const QRectF r = view()->canvas()->viewRectOfPage(page);
        ASSERT_FALSE(r.isEmpty());
        QTest::mouseClick(view()->canvas(), Qt::LeftButton, {},
                          (r.topLeft() + QPointF(r.width() * at.x(), r.height() * at.y())).toPoint());
    }
    QPoint panelPoint(const std::string& panelId, QPointF at) {
        for (const auto& p : view()->canvas()->layout().pages)
            for (const auto& panel : p.panels)
                if (panel.record->id.toString() == panelId)
                    return view()
                        ->canvas()
                        ->mapFromScene(panel.toScene.map(QPointF(panel.size.width() * at.x(), panel.size.height() * at.y())))
                        .toPoint();
        ADD_FAILURE() << "no panel " << panelId;
        return {};
    }
};

TEST_F(ComicStudioE2E, AnAuthorLettersAMangaAndNothingIsLost) {
    // The tree's Books section: its "+" and "New Comic Book"; Manga, right to left, chosen by keys.
    QToolButton* add = tessarine_testing::booksSectionAdd(*tree());
    ASSERT_TRUE(add);
    ASSERT_TRUE(chooseFromNextMenu([&] { click(add); }, QStringLiteral("New Comic Book")));
    TessarineDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (dialog = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("New Comic Book"))); }));
    tessarine_testing::typeInto(dialog->findChild<QLineEdit*>(QStringLiteral("comic-title")), QStringLiteral("Night Market"));
    for (const char* name : {"comic-page-size", "comic-reading-direction"}) {
        auto* box = dialog->findChild<QComboBox*>(QString::fromLatin1(name));
        ASSERT_TRUE(box);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        EXPECT_EQ(box->currentIndex(), 1) << name;
    }
    saveShot(*studio, QStringLiteral("comic_new_dialog"));
    click(dialog->findChild<QPushButton*>(QStringLiteral("comic-create")));
    ASSERT_TRUE(waitForServer([&] { return view() != nullptr; }));
    const UuidValue id = state().document().id;
    EXPECT_EQ(state().document().readingDirection, "rightToLeft");
    EXPECT_DOUBLE_EQ(state().document().trimWidthPt, 360);

    // A spread, then a second page: facing.
    click(view()->findChild<QPushButton*>(QStringLiteral("comic-add-first-spread")));
    click(tool("comic-add-page"));
    ASSERT_EQ(state().spreads().pageCount(0), 2u);
    EXPECT_EQ(state().spreads().spread(0).layout, "facing");

    // Both pages of the facing spread are in sight, though the second came after the canvas was
    // sized (once the canvas has its place in the studio).
    ComicCanvas* canvas = view()->canvas();
    const auto bothInSight = [&] {
        for (std::size_t i = 0; i < 2; ++i)
            if (!QRectF(canvas->rect()).contains(canvas->viewRectOfPage(state().spreads().page(0, i).id))) return false;
        return true;
    };
    ASSERT_TRUE(waitUntil(bothInSight)) << canvas->width() << "x" << canvas->height() << " at zoom " << canvas->zoom();

    // The four-panel grid on the first page, picked on the canvas; right to left, panel 1 stands
    // at the right.
    const UuidValue firstPage = state().spreads().page(0, 0).id;
    ASSERT_NO_FATAL_FAILURE(clickPage(firstPage, QPointF(0.5, 0.5)));
    ASSERT_EQ(state().selectedPageId(), firstPage);
    ASSERT_TRUE(chooseFromNextMenu([&] { click(tool("comic-templates")); }, QStringLiteral("fourGrid")));
    const auto page = *state().pageData();
    ASSERT_EQ(page.panels.size(), 4u);
    const auto first = std::min_element(page.panels.begin(), page.panels.end(),
                                        [](const auto& a, const auto& b) { return a.readingOrder < b.readingOrder; });
    EXPECT_GT(first->frame.x, 0.4);
    // And the first page itself stands at the right of the spread.
    EXPECT_GT(canvas->viewRectOfPage(firstPage).left(),
              canvas->viewRectOfPage(state().spreads().page(0, 1).id).left());
    EXPECT_TRUE(bothInSight());
    saveShot(*studio, QStringLiteral("comic_rtl_spread"));

    // "Goals & Insights": today's words and the book's card.
    ASSERT_NO_FATAL_FAILURE(openRailPanel("goals"));
    ASSERT_TRUE(waitForServer([&] { return view()->goalsPanel() && view()->goalsPanel()->documentCard(); }));
    EXPECT_EQ(view()->goalsPanel()->documentCard()->figures().title, QStringLiteral("Comic Book"));
    saveShot(*studio, QStringLiteral("comic_goals"));

    // A script line, placed as a balloon in the panel picked on the canvas, linked.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, panelPoint(first->id, QPointF(0.8, 0.8)));
    ASSERT_EQ(state().selectedPanelId(), UuidValue::parse(first->id));
    ASSERT_NO_FATAL_FAILURE(openRailPanel("lettering"));
    auto* line = view()->findChild<QPlainTextEdit*>(QStringLiteral("comic-script-line"));
    ASSERT_TRUE(line);
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("Who goes there?"));
    saveShot(*studio, QStringLiteral("comic_lettering"));
    click(view()->findChild<QPushButton*>(QStringLiteral("comic-place-script-line")));
    ASSERT_TRUE(state().element());
    const UuidValue balloon = state().element()->id;
    ASSERT_NO_FATAL_FAILURE(openRailPanel("selection"));
    ASSERT_TRUE(waitUntil([&] {
        auto* link = view()->findChild<QLabel*>(QStringLiteral("comic-script-link-") + tessarine_testing::idTextOf(balloon));
        return link && link->isVisible() && link->text().contains(QStringLiteral("Linked script line"));
    }));

    // Ctrl + wheel over the balloon to zoom 2; there the balloon follows the pointer.
    auto placed = [&]() -> const ComicCanvasElement* {
        for (const auto& p : canvas->layout().pages)
            for (const auto& panel : p.panels)
                for (const auto& e : panel.elements)
                    if (e.record->id == balloon) return &e;
        return nullptr;
    };
    ASSERT_TRUE(placed());
    const QPointF grip(placed()->size.width() * 0.3, placed()->size.height() * 0.4);
    const QPointF wheelAt = canvas->viewPointOf(*placed(), grip);
    const std::vector<int> turns = wheelToZoom(canvas, wheelAt, 2);
    EXPECT_NEAR(canvas->zoom(), 2, 0.01);
    const QPointF zoomedAt = canvas->viewPointOf(*placed(), grip);
    EXPECT_NEAR(zoomedAt.x(), wheelAt.x(), 1.0);  // zoomed about the pointer
    EXPECT_NEAR(zoomedAt.y(), wheelAt.y(), 1.0);
    // Two fingers on the touchpad bring the balloon to the middle of the canvas.
    const QPointF middle(canvas->width() / 2.0, canvas->height() / 2.0);
    const QPoint scroll = (middle - zoomedAt).toPoint();
    QWheelEvent pan(zoomedAt, canvas->mapToGlobal(zoomedAt), scroll, scroll * 2, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &pan);
    const QPointF from = canvas->viewPointOf(*placed(), grip);
    EXPECT_NEAR(from.x(), middle.x(), 1.5);
    EXPECT_NEAR(from.y(), middle.y(), 1.5);
    ASSERT_NO_FATAL_FAILURE(pointerDrag(canvas, from.toPoint(), (from + QPointF(-50, 40)).toPoint()));
    const QPointF to = canvas->viewPointOf(*placed(), grip);
    EXPECT_NEAR(to.x(), std::round(from.x()) - 50, 1.5);
    EXPECT_NEAR(to.y(), std::round(from.y()) + 40, 1.5);
    saveShot(*studio, QStringLiteral("comic_selected_balloon"));
    // Scrolled back and zoomed out again the same way: the spread is whole in sight.
    QWheelEvent back(middle, canvas->mapToGlobal(middle), -scroll, -scroll * 2, Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &back);
    for (auto turn = turns.rbegin(); turn != turns.rend(); ++turn) ctrlWheel(canvas, wheelAt, -*turn);
    ASSERT_TRUE(waitUntil(bothInSight));

    // A slider drag in the panel inspector is one undo step: the panel picked on the canvas.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, panelPoint(first->id, QPointF(0.8, 0.85)));
    ASSERT_EQ(state().selectedPanelId(), UuidValue::parse(first->id));
    ASSERT_NO_FATAL_FAILURE(openRailPanel("panels"));
    auto* border = view()->findChild<RealSlider*>(QStringLiteral("comic-panel-border-width-") + QString::fromStdString(first->id));
    ASSERT_TRUE(border);
    ASSERT_TRUE(waitUntil([&] { return border->isVisible(); }));
    const QPoint handle = handleOf(border);
    ASSERT_NO_FATAL_FAILURE(pointerDrag(border, handle, handle + QPoint(90, 0)));
    saveShot(*studio, QStringLiteral("comic_inspectors"));
    const auto widthOf = [&] {
        for (const auto& p : *state().spreads().page(0, 0).panels)
            if (p.id.toString() == first->id)
                return ComicPanelStyle::fromJson(tessarine_client::parseJson(p.styleJson)).borderWidth;
        return -1.0;
    };
    const double dragged = widthOf();
    EXPECT_GT(dragged, 2);
    click(tool("comic-undo"));
    EXPECT_DOUBLE_EQ(widthOf(), 2);
    click(tool("comic-redo"));
    EXPECT_DOUBLE_EQ(widthOf(), dragged);

    // A panel drawn on the second page, then the grid's first panel deleted: its balloon stays.
    const UuidValue secondPage = state().spreads().page(0, 1).id;
    ASSERT_NO_FATAL_FAILURE(clickPage(secondPage, QPointF(0.5, 0.5)));
    ASSERT_EQ(state().selectedPageId(), secondPage);
    click(tool("comic-draw-panel"));
    const QRectF second = canvas->viewRectOfPage(secondPage);
    ASSERT_NO_FATAL_FAILURE(pointerDrag(canvas, (second.topLeft() + QPointF(20, 20)).toPoint(),
                                        (second.topLeft() + QPointF(second.width() * 0.6, second.height() * 0.4)).toPoint()));
    ASSERT_EQ(state().page()->panels->size(), 1u);
    const std::string drawn = state().page()->panels->at(0).id.toString();
    // Back on the first page by a click on another of its panels.
    const auto other = std::find_if(page.panels.begin(), page.panels.end(), [&](const auto& p) { return p.id != first->id; });
    ASSERT_NE(other, page.panels.end());
    QTest::mouseClick(canvas, Qt::LeftButton, {}, panelPoint(other->id, QPointF(0.5, 0.5)));
    ASSERT_EQ(state().selectedPageId(), firstPage);
    // The panel list shows the first page's four (the second page's one is gone) before the click.
    QToolButton* deleteFirst = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        const auto shown = [&](const char* name) {
            for (auto* b : view()->findChildren<QToolButton*>(QString::fromLatin1(name)))
                if (b->isVisible()) return b;
            return static_cast<QToolButton*>(nullptr);
        };
        deleteFirst = shown("comic-panel-delete-1");
        return deleteFirst && shown("comic-panel-delete-4");
    }));
    click(deleteFirst);
    ASSERT_NO_FATAL_FAILURE(answerDialog(QStringLiteral("Delete panel?"), QStringLiteral("Delete")));
    ASSERT_TRUE(waitUntil([&] { return state().spreads().page(0, 0).panels->size() == 3; }));
    bool kept = false;
    for (const auto& e : *state().spreads().page(0, 0).elements) kept = kept || (e.id == balloon && !e.panelId);
    EXPECT_TRUE(kept);
    click(tool("comic-undo"));
    EXPECT_EQ(state().spreads().page(0, 0).panels->size(), 4u);
    click(tool("comic-redo"));
    EXPECT_EQ(state().spreads().page(0, 0).panels->size(), 3u);

    // One save a moment later, on the server.
    ASSERT_TRUE(waitForServer([&] { return !state().isDirty(); }));
    EXPECT_EQ(serverPanels(id), 4u);

    // Another client saves: an edit conflicts, further edits keep the banner.
    savedElsewhere(id);
    click(tool("comic-add-page"));
    ASSERT_TRUE(waitForServer([&] { return state().isPausedByConflict(); }));
    EXPECT_EQ(view()->banner()->text(), ComicStudioState::kConflictMessage);
    // The panel drawn on the second page moved by the pointer: the banner stays.
    {
        const auto geometryOf = [&] {
            for (const auto& p : *state().spreads().page(0, 1).panels)
                if (p.id.toString() == drawn) return p.geometryJson;
            return std::string();
        };
        const std::string before = geometryOf();
        const QPoint grab = panelPoint(drawn, QPointF(0.5, 0.5));
        ASSERT_TRUE(canvas->rect().contains(grab));
        ASSERT_NO_FATAL_FAILURE(pointerDrag(canvas, grab, grab + QPoint(15, 25)));
        EXPECT_NE(geometryOf(), before);
    }
    EXPECT_TRUE(state().isDirty());
    EXPECT_TRUE(view()->banner()->isVisible());
    EXPECT_EQ(view()->banner()->text(), ComicStudioState::kConflictMessage);
    click(view()->saveButton());
    ASSERT_NO_FATAL_FAILURE(answerDialog(QStringLiteral("Resolve editing conflict"), QStringLiteral("Keep my changes")));
    ASSERT_TRUE(waitForServer([&] { return !state().isPausedByConflict() && !state().isDirty(); }));
    EXPECT_EQ(serverSpreads(id).size(), 1u);  // ours: theirs had two spreads
    EXPECT_EQ(serverSpreads(id)[0].pages->size(), 3u);

    // Next time: "Reload latest" shows theirs and empties undo.
    savedElsewhere(id);
    click(tool("comic-add-page"));
    ASSERT_TRUE(waitForServer([&] { return state().isPausedByConflict(); }));
    click(view()->findChild<QPushButton*>(QStringLiteral("comicBannerAction")));
    ASSERT_NO_FATAL_FAILURE(answerDialog(QStringLiteral("Resolve editing conflict"), QStringLiteral("Reload latest")));
    ASSERT_TRUE(waitForServer([&] { return !state().isPausedByConflict(); }));
    EXPECT_EQ(state().spreads().spreadCount(), 2u);
    EXPECT_FALSE(tool("comic-undo")->isEnabled());
    EXPECT_FALSE(state().isDirty());

    // The first spread dragged below the second in the page rail with the pointer: a line shows
    // where it lands; the move is one undo step and reaches the server.
    {
        const UuidValue was0 = state().spreads().spread(0).id;
        const UuidValue was1 = state().spreads().spread(1).id;
        auto* rail = view()->findChild<ComicPageRail*>();
        ASSERT_TRUE(rail);
        // The cards made by the last render, laid out, before the pointer aims at them (the ones
        // they replaced are gone).
        QPointer<QPushButton> card0;
        QPointer<QPushButton> card1;
        ASSERT_TRUE(waitUntil([&] {
            const auto first = rail->findChildren<QPushButton*>(QStringLiteral("comic-spread-0"));
            const auto second = rail->findChildren<QPushButton*>(QStringLiteral("comic-spread-1"));
            if (first.size() != 1 || second.size() != 1) return false;
            card0 = first[0];
            card1 = second[0];
            return card0->isVisible() && card1->isVisible() && card1->y() >= card0->y() + card0->height();
        }));
        bool shot = false;
        QMetaObject::Connection during = QObject::connect(rail, &ComicPageRail::dropGapShown, rail, [&](int gap) {
            if (shot || gap != 2) return;
            shot = true;
            EXPECT_TRUE(rail->dropIndicator()->isVisible());
            EXPECT_TRUE(studio->window()->grab().save(tessarine_testing::screenshotPath(QStringLiteral("comic_rail_drag"))));
        });
        const QPoint from = card0->mapToGlobal(card0->rect().center());
        const QPoint to = card1->mapToGlobal(card1->rect().center() + QPoint(0, 20));
        ASSERT_NO_FATAL_FAILURE(pointerDrag(card0, card0->rect().center(), card0->mapFromGlobal(to)));
        ASSERT_TRUE(waitUntil([&] { return state().spreads().spread(0).id == was1; }))
            << "line shown: " << shot << ", real pointer: " << tessarine_testing::canDragForReal() << ", from "
            << from.x() << "," << from.y() << " to " << to.x() << "," << to.y();
        QObject::disconnect(during);
        EXPECT_TRUE(shot);
        EXPECT_EQ(state().spreads().spread(1).id, was0);
        EXPECT_FALSE(rail->dropIndicator()->isVisible());
        ASSERT_TRUE(waitForServer([&] {
            const auto saved = serverSpreads(id);
            return saved.size() == 2u && saved[0].id == was1 && saved[1].id == was0 && !state().isDirty();
        }));
        EXPECT_EQ(serverSpreads(id)[0].sortOrder, 0);
        saveShot(*studio, QStringLiteral("comic_rail_dropped"));
        click(tool("comic-undo"));
        EXPECT_EQ(state().spreads().spread(0).id, was0);
        EXPECT_FALSE(tool("comic-undo")->isEnabled());
        click(tool("comic-redo"));
        EXPECT_EQ(state().spreads().spread(0).id, was1);
        ASSERT_TRUE(waitForServer([&] { return !state().isDirty(); }));
    }

    // An edit, and the tab closed at once: saved.
    click(tool("comic-add-spread"));
    closeTab(id);
    ASSERT_TRUE(waitForServer([&] { return serverSpreads(id).size() == 3u; }));

    // The server gone: an edit and a close keep the layout on disk; it is offered next time.
    openTab(id);
    ASSERT_TRUE(waitForServer([&] { return view() != nullptr; }));
    machine.server.kill();
    click(tool("comic-add-spread"));
    QPointer<ComicBookStudio> closing(studioTab());
    closeTab(id);
    // The workspace keeps the tab's studio until its last save attempt has ended.
    ASSERT_TRUE(waitForServer([&] { return closing.isNull(); }));
    machine.server.restart();
    openTab(id);
    ASSERT_TRUE(waitForServer([&] { return view() != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(answerDialog(QStringLiteral("Resolve editing conflict"), QStringLiteral("Keep my changes")));
    ASSERT_TRUE(waitForServer([&] { return !state().autosave().isInFlight() && !state().autosave().isWaiting(); }));
    ASSERT_TRUE(waitForServer([&] { return serverSpreads(id).size() == 4u; }))
        << state().statusMessage().value_or(QStringLiteral("no message")).toStdString();
    EXPECT_EQ(state().spreads().spreadCount(), 4u);
}

}  // namespace
