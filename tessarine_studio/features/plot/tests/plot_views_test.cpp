// The plot editor's views on screen with a fixture plot: the corkboard's columns and a tapped
// card, the outline's sections (with a chapter whose part is gone), the beat grid's POV columns,
// the inspector's status rule, the menus' danger entries, the view switcher's fade, and the canvas — stored positions,
// a drag at half scale written when the canvas closes at once, zoom steps, fit and the floating panel beside a tapped
// card.
#include "features/plot/plot_beat_grid.h"
#include "features/plot/plot_canvas.h"
#include "features/plot/plot_corkboard.h"
#include "features/plot/plot_inspector.h"
#include "features/plot/plot_menu.h"
#include "features/plot/plot_view_switcher.h"
#include "features/plot/plot_outline.h"
#include "core/preferences/preference_store.h"

#include "test_wait.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QStyleOptionMenuItem>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdlib>

namespace plot_views_test {

using namespace tessarine_studio;
using namespace tessarine_studio::plot_views;
using tessarine_client::UuidValue;

// Expected texts contain characters such as the middle dot, so the literals are decoded as UTF-8.
QStringList names(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts) out << QString::fromUtf8(t);
    return out;
}

// A left click at a point of the widget.
void click(QWidget* w, const QPoint& at) {
    // A press must be followed by its release for a widget to see a complete click. sendEvent
    // delivers at once, so effects that the widget applies directly can be checked as soon as
    // click returns.
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // On release the left button is named as the cause but is no longer among the buttons held
        // down, which matches what Qt reports for a real click.
        QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &event);
    }
}

UuidValue uuid(int n) {
    return UuidValue::parse(
        QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString());
}
// The text form of the id, which is how the views' lookups and the selection callbacks name a
// scene or chapter.
QString idOf(int n) { return idText(uuid(n)); }

PlotScene scene(int id, int sortOrder, const char* status, std::optional<std::string> pov = std::nullopt) {
    PlotScene s;
    s.id = uuid(id);
    s.title = "Scene " + std::to_string(id);
    s.sortOrder = sortOrder;
    // The number runs one ahead of the sort order, so a label built from the wrong field shows up
    // in the expected texts.
    s.sceneNumber = sortOrder + 1;
    s.status = status;
    s.povCharacter = std::move(pov);
    return s;
}

PlotChapter chapter(int id, int sortOrder, std::vector<PlotScene> scenes, std::optional<int> part = std::nullopt) {
    PlotChapter c;
    c.id = uuid(id);
    c.title = "Chapter " + std::to_string(id);
    c.sortOrder = sortOrder;
    c.chapterNumber = sortOrder + 1;
    if (part) c.plotPartId = uuid(*part);
    // The scene list is always set, so chapter 52 has an empty list rather than none.
    c.scenes.emplace();
    for (auto& s : scenes) c.scenes->push_back(s);
    return c;
}

// Two plot-level chapters, a book with a part and two chapters; two chapters name parts that are gone.
Plot fixture() {
    Plot plot;
    plot.id = uuid(1);
    plot.name = "Saga";
    plot.chapters.emplace();
    // Scene 302 has no POV and a status outside the known words, so it must show in the outline
    // but gets no place in the beat grid.
    plot.chapters->push_back(chapter(30, 0, {scene(301, 0, "drafted", "Ann"), scene(302, 1, "odd")}));
    plot.chapters->push_back(chapter(31, 1, {scene(311, 0, "final", "ann")}, 999));
    plot.books.emplace();
    tessarine_client::PlotBook book;
    book.id = uuid(50);
    book.title = "One";
    book.bookNumber = 1;
    book.sortOrder = 0;
    book.chapters.emplace();
    book.chapters->push_back(chapter(51, 0, {scene(511, 0, "planned", "Ann")}, 60));
    book.chapters->push_back(chapter(52, 1, {}, 998));  // its part is gone
    plot.books->push_back(book);
    plot.parts.emplace();
    PlotPart part;
    part.id = uuid(60);
    part.plotBookId = uuid(50);
    part.title = "Arrival";
    part.sortOrder = 0;
    plot.parts->push_back(part);
    return plot;
}

// Each call builds new lists, so a second setData gives a view new objects for the same plot.
// Selection and collapsed sections therefore have to be tied to ids, not to pointers into the old
// data.
PlotViewData dataOf(const Plot& plot, QString selected = {}) {
    PlotViewData d;
    d.lists = std::make_shared<const PlotLists>(PlotLists::of(plot));
    d.accent = QColor(0x63, 0x66, 0xF1);
    d.selectedSceneId = std::move(selected);
    d.plotId = idText(plot.id);
    return d;
}

TEST(PlotViewsTest, CorkboardShowsEveryChapterAndSelectsATappedCard) {
    PlotCorkboard board;
    QStringList selected;
    PlotViewCommands commands;
    commands.selectScene = [&](const QString& id) { selected << id; };
    board.setCommands(commands);
    board.setData(dataOf(fixture()));
    // The board is given its full preferred size before it is shown, so that the card lies inside
    // the widget and its centre is a valid point to click.
    board.resize(board.sizeHint());
    board.show();
    // Chapter numbers start again in each scope: book One has chapters 1 and 2, and so does the
    // plot itself. The entry for a new chapter comes last.
    EXPECT_EQ(board.entryLabels(),
              (names({"BOOK 1: One", "PART \u00b7 Arrival", "CHAPTER 1: Chapter 51", "CHAPTER 2: Chapter 52",
                      "CHAPTER 1: Chapter 30", "CHAPTER 2: Chapter 31", "New chapter"})));
    const QRect card = board.sceneCardRect(idOf(311));  // the chapter whose part is gone
    ASSERT_FALSE(card.isEmpty());
    click(&board, card.center());
    // The list must hold this id once; a second entry would mean that press and release both
    // selected.
    EXPECT_EQ(selected, QStringList{idOf(311)});
    // A rebuild keeps the board's size and draws the selection.
    board.setData(dataOf(fixture(), idOf(311)));
    EXPECT_TRUE(board.isSelected(idOf(311)));
    EXPECT_EQ(board.sceneCardRect(idOf(311)), card);
}

// Pixels of the row close to the danger colour (text glyph cores and the bin icon).
int dangerPixels(const QImage& image, const QRect& row) {
    // Each channel may differ by less than 24, which takes in the solid core of glyphs while edges
    // blended with the background drop out.
    const QColor danger = QColor::fromRgba(0xFF8A4A4A);
    int n = 0;
    // The loops include the last row and column because QRect's bottom and right are the last
    // coordinates inside the rectangle.
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - danger.red()) < 24 && std::abs(c.green() - danger.green()) < 24 &&
                std::abs(c.blue() - danger.blue()) < 24)
                ++n;
        }
    return n;
}

TEST(PlotViewsTest, MenusDrawOnlyTheirDeleteEntriesInTheDangerColour) {
    PlotCorkboard board;
    QStringList ran;
    PlotViewCommands commands;
    commands.renameBook = [&](tessarine_client::PlotBook b) {
        ran << QStringLiteral("rename ") + QString::fromStdString(b.title);
    };
    commands.deleteBook = [&](tessarine_client::PlotBook b) {
        ran << QStringLiteral("delete ") + QString::fromStdString(b.title);
    };
    board.setCommands(commands);
    board.setData(dataOf(fixture()));
    board.resize(board.sizeHint());
    board.show();
    // The pill is looked up by the divider's label as entryLabels writes it, so a changed wording
    // also changes this lookup.
    const QRect pill = board.dividerMenuRect(QStringLiteral("BOOK 1: One"));
    ASSERT_FALSE(pill.isEmpty());
    click(&board, pill.center());
    PlotMenu* menu = nullptr;
    // The menu may open after the click has returned, so the test polls for it. The cast ignores a
    // popup that isn't a PlotMenu, and the assertion stops the test before a null menu is used.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        menu = qobject_cast<PlotMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
    }));
    QStringList texts;
    QAction* remove = nullptr;
    QAction* rename = nullptr;
    for (QAction* a : menu->actions()) {
        texts << a->text();
        // Checked for each action in both directions: Delete must be marked as danger and no other
        // entry may be.
        EXPECT_EQ(PlotMenu::isDanger(a), a->text() == QStringLiteral("Delete")) << a->text().toStdString();
        EXPECT_GE(menu->actionGeometry(a).height(), PlotMenu::kEntryHeight);
        if (a->text() == QStringLiteral("Delete")) remove = a;
        if (a->text() == QStringLiteral("Rename")) rename = a;
    }
    EXPECT_EQ(texts, names({"New Chapter", "New Part", "Rename", "Delete"}));
    ASSERT_TRUE(remove && rename);
    // The style option holds the colours handed to the style; the pixel counts below confirm that
    // they reach the screen.
    EXPECT_EQ(menu->styleOptionOf(remove).palette.color(QPalette::Text), QColor::fromRgba(0xFF8A4A4A));
    EXPECT_NE(menu->styleOptionOf(rename).palette.color(QPalette::Text), QColor::fromRgba(0xFF8A4A4A));
    // As drawn: the Delete row carries the colour, the Rename row does not.
    const QImage drawn = menu->grab().toImage();
    // The lower limit leaves room for differences in fonts and smoothing, while the Rename row has
    // to be free of the colour entirely.
    EXPECT_GT(dangerPixels(drawn, menu->actionGeometry(remove)), 10);
    EXPECT_EQ(dangerPixels(drawn, menu->actionGeometry(rename)), 0);
    // A tap on an entry closes the menu and runs the command afterwards.
    click(menu, menu->actionGeometry(remove).center());
    // The command runs after the menu has closed, so the test waits for its effect. The menu and
    // its actions aren't touched again from here on.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !ran.isEmpty(); }));
    EXPECT_EQ(ran, QStringList{QStringLiteral("delete One")});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// A choice changes the checked tab at once and only the fill lags behind, so a caller can act on
// the new tab without waiting for the fade.
TEST(PlotViewsTest, TheSwitcherFadesTheFillToTheChosenTabAndReportsEveryTap) {
    PlotViewSwitcher switcher(QColor(0x63, 0x66, 0xF1));
    QList<int> chosen;
    switcher.onChoose = [&](int i) { chosen << i; };
    switcher.setCurrent(0);
    switcher.show();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return switcher.isVisible(); }));
    EXPECT_EQ(switcher.tab(0)->fillAmount(), 1.0);  // set before it was shown: no fade
    switcher.tab(2)->click();
    EXPECT_EQ(chosen, QList<int>{2});
    EXPECT_TRUE(switcher.tab(2)->isChecked());
    EXPECT_FALSE(switcher.tab(0)->isChecked());
    // Both fades run: one tab fills in while the other empties.
    EXPECT_TRUE(switcher.tab(2)->isFading());
    EXPECT_TRUE(switcher.tab(0)->isFading());
    EXPECT_LT(switcher.tab(2)->fillAmount(), 1.0);
    ASSERT_TRUE(
        tessarine_testing::waitUntil([&] { return !switcher.tab(2)->isFading() && !switcher.tab(0)->isFading(); }));
    // Exact comparison is intended: a finished fade must rest on 1 or 0, not close to it, or a
    // trace of the old fill would remain.
    EXPECT_EQ(switcher.tab(2)->fillAmount(), 1.0);
    EXPECT_EQ(switcher.tab(0)->fillAmount(), 0.0);
    // The current tab tapped again is reported and stays filled, without a fade.
    switcher.tab(2)->click();
    EXPECT_EQ(chosen, (QList<int>{2, 2}));
    EXPECT_TRUE(switcher.tab(2)->isChecked());
    EXPECT_FALSE(switcher.tab(2)->isFading());
    EXPECT_EQ(switcher.tab(2)->fillAmount(), 1.0);
}

// The fixture sets no structure template and the outline divides by three acts. A single chapter
// falls into the second act, as with 51 in its part and 52 among the book's loose chapters. The
// two chapters of the plot take the first and second act, and empty acts keep their headings.
TEST(PlotViewsTest, OutlineGroupsScopesAndKeepsCollapsedSections) {
    PlotOutline outline;
    outline.resize(900, 700);
    outline.setData(dataOf(fixture()));
    const QStringList rows = outline.rowTexts();
    const QStringList expected = names(
        {"Book 1: One", "PART Arrival", "ACT I",         "ACT II",        "1. Chapter 51", "Scene 511", "ACT III",
         "ACT I",       "ACT II",       "2. Chapter 52", "ACT III",       "UNGROUPED",     "ACT I",     "1. Chapter 30",
         "Scene 301",   "Scene 302",    "ACT II",        "2. Chapter 31", "Scene 311",     "ACT III"});
    EXPECT_EQ(rows, expected);
    // Collapsing a section survives the redraw after a change.
    const QModelIndex book = outline.model()->indexOfKey(QStringLiteral("book:") + idOf(50));
    ASSERT_TRUE(book.isValid());
    outline.tree()->collapse(book);
    outline.setData(dataOf(fixture(), idOf(301)));
    EXPECT_FALSE(outline.tree()->isExpanded(outline.model()->indexOfKey(QStringLiteral("book:") + idOf(50))));
    // A row that wasn't collapsed must stay open, so the update may not simply collapse everything
    // either.
    EXPECT_TRUE(outline.tree()->isExpanded(outline.model()->indexOfKey(QStringLiteral("chapter:") + idOf(30))));
}

TEST(PlotViewsTest, BeatGridHasOneColumnPerPovAsWritten) {
    PlotBeatGrid grid;
    QStringList selected;
    PlotViewCommands commands;
    commands.selectScene = [&](const QString& id) { selected << id; };
    grid.setCommands(commands);
    grid.setData(dataOf(fixture()));
    grid.resize(grid.sizeHint());
    grid.show();
    EXPECT_EQ(grid.povNames(), (names({"Ann", "ann"})));
    EXPECT_EQ(grid.rowLabels(), (names({"Book 1: One", "PART \u00b7 Arrival", "CH 1 Chapter 51", "CH 2 Chapter 52",
                                        "CH 1 Chapter 30", "CH 2 Chapter 31"})));
    // Columns count from 0, so "ann" is the second one. A scene without a POV has no chip and
    // reports -1.
    EXPECT_EQ(grid.chipColumn(idOf(311)), 1);
    EXPECT_EQ(grid.chipColumn(idOf(302)), -1);
    click(&grid, grid.chipRect(idOf(511)).center());
    EXPECT_EQ(selected, QStringList{idOf(511)});

    // One chapter whose scene has no POV: without names there are no columns, and the grid shows a
    // hint in place of an empty table.
    Plot bare = fixture();
    bare.chapters.reset();
    bare.books.reset();
    bare.chapters.emplace();
    bare.chapters->push_back(chapter(70, 0, {scene(701, 0, "final")}));
    grid.setData(dataOf(bare));
    EXPECT_TRUE(grid.povNames().isEmpty());
    EXPECT_EQ(grid.message(), QStringLiteral("Assign POV characters to scenes to see them grouped here."));
}

// The chooser displays "outlined" for a scene stored as "complete", but the inspector compares a
// choice with the stored status. Index 0 therefore saves the first time and does nothing once the
// scene is stored as "outlined".
TEST(PlotViewsTest, InspectorChangesTheStatusOnlyWhenItDiffers) {
    PlotSceneDetails inspector(PlotSceneDetails::Look::inspector);
    QStringList saved;
    inspector.onStatus = [&](QString s) { saved << s; };
    inspector.setScene(scene(1, 0, "complete"), QColor(Qt::blue));
    EXPECT_EQ(inspector.statusChooser()->currentData().toString(), QStringLiteral("outlined"));
    EXPECT_TRUE(inspector.shownTexts().contains(QStringLiteral("Add a summary\u2026")));
    EXPECT_EQ(inspector.shownTexts().count(QStringLiteral("Unset")), 3);
    // Emitting activated by hand doesn't move the combo box's current index, so the inspector has
    // to take the status from the index in the signal.
    Q_EMIT inspector.statusChooser()->activated(0);  // "outlined" for a scene stored as "complete"
    inspector.setScene(scene(1, 0, "outlined"), QColor(Qt::blue));
    Q_EMIT inspector.statusChooser()->activated(0);
    Q_EMIT inspector.statusChooser()->activated(3);
    EXPECT_EQ(saved, (names({"outlined", "revised"})));
}

class PlotCanvasTest : public ::testing::Test {
protected:
    // Declared before prefs because members are built in this order: the directory must exist
    // before its path is used, and it is removed after the store is gone. Each test gets its own
    // fixture and so an empty store.
    QTemporaryDir dir;
    PreferenceStore prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    const QString key = positionsKey(idOf(1));
};

TEST_F(PlotCanvasTest, StoredPositionsADragAtHalfScaleAndTheWriteOnClose) {
    // Written before the canvas exists, as if left by an earlier session: one known chapter, and
    // one id that the plot doesn't contain.
    prefs.setString(
        key, QStringLiteral("{\"%1\":[300.0,120.0],\"00000000-0000-4000-8000-000000000777\":[1.0,2.0]}").arg(idOf(30)));
    // Allocated on the heap so that the test can decide when it closes. The store must outlive the
    // canvas, which writes to it while being destroyed.
    auto* canvas = new PlotCanvas(&prefs);
    canvas->resize(1200, 800);
    canvas->setData(dataOf(fixture()));
    canvas->show();
    // The test waits until the stored place has been applied; dragging earlier would test the
    // initial layout instead.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return canvas->positions().at(idOf(30)) == QPointF(300, 120); }));
    EXPECT_EQ(canvas->positions().at(idOf(31)), QPointF(520, 80));
    canvas->setSceneTransform(0.5, QPointF());
    canvas->moveNode(idOf(31), QPointF(10, 0));
    // 10 pixels at scale 0.5 are 20 on the canvas, so 520 becomes 540.
    EXPECT_EQ(canvas->positions().at(idOf(31)), QPointF(540, 80));
    EXPECT_TRUE(canvas->hasPendingSave());
    delete canvas;  // closed within the 400 ms: the drag is written at once
    const QString stored = prefs.getString(key).value_or(QString());
    EXPECT_TRUE(stored.contains(QStringLiteral("\"%1\":[540.0,80.0]").arg(idOf(31)))) << stored.toStdString();
    // The unknown id was in the store before; the write replaces the whole value with the nodes on
    // the canvas, so it disappears.
    EXPECT_FALSE(stored.contains(QStringLiteral("777")));
}

TEST_F(PlotCanvasTest, ZoomButtonsFitAndThePanelBesideATappedCard) {
    PlotCanvas canvas(&prefs);
    QStringList statuses;
    PlotViewCommands commands;
    commands.updateSceneStatus = [&](PlotScene, QString s) { statuses << s; };
    canvas.setCommands(commands);
    canvas.resize(1200, 800);
    canvas.setData(dataOf(fixture()));
    canvas.show();
    // Five steps of 1.25 would pass 3, so this also checks that the button stops at 2.5.
    for (int i = 0; i < 5; ++i) canvas.zoomInButton()->click();
    EXPECT_DOUBLE_EQ(canvas.scale(), 2.5);
    canvas.fitButton()->click();
    // The expected fit is computed from the canvas's own positions, which ties the button to the
    // same rule the view model uses.
    const auto fit = plot_views::fitToScreen(canvas.positions(), QSizeF(1200, 800));
    EXPECT_DOUBLE_EQ(canvas.scale(), fit->scale);
    EXPECT_EQ(canvas.translation(), fit->translation);

    // Back to scale 1 without a shift, so that view coordinates equal canvas coordinates and the
    // numbers below can be read directly. Scene 302 is second under chapter 30: 80 + 12 = 92 and
    // 80 + 224 + 172 = 476.
    canvas.resetSceneTransform();
    const QRectF card = canvas.viewRectOf(idOf(302));
    EXPECT_EQ(card.topLeft(), QPointF(92, 476));
    click(&canvas, card.center().toPoint());
    EXPECT_EQ(canvas.overlaySceneId(), idOf(302));
    ASSERT_TRUE(canvas.overlayPanel()->isVisible());
    // 92 + 274 = 366. Starting at 476, the panel of height 460 would pass the lower edge, so it is
    // raised to 800 - 460 - 8 = 332.
    EXPECT_EQ(canvas.overlayPanel()->geometry().topLeft(), QPoint(366, 332));
    Q_EMIT canvas.overlayPanel()->statusChooser()->activated(4);
    EXPECT_EQ(statuses, names({"final"}));
    // The scene gone from the plot closes the panel on the next update.
    Plot without = fixture();
    (*without.chapters)[0].scenes->erase((*without.chapters)[0].scenes->begin() + 1);
    canvas.setData(dataOf(without));
    EXPECT_TRUE(canvas.overlaySceneId().isEmpty());
    EXPECT_FALSE(canvas.overlayPanel()->isVisible());
}

}  // namespace plot_views_test
