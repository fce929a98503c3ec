// Long names in the whole studio against a local server, as an author meets them: a picture book
// with a long title opened from the tree, its side panel closed (its title bar cuts the title,
// names it whole in the tooltip and keeps every action in sight), then in a 1280 × 800 window with
// the panel open (every action still whole), and the top bar's search finding a scene by a
// sentence of its text, deep in a book and chapter with long names (each hit shows its two lines
// whole inside the panel). Screenshots land in the build folder.

#include "signed_up_author.h"

#include "features/picture_books/picture_book_actions.h"
#include "features/picture_books/picture_book_studio.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/writing_rail/editor_right_toolbar.h"
#include "shell/main_screen/main_screen.h"
#include "shell/top_bar/search_bar.h"
#include "shell/top_bar/top_window_bar.h"

#include "protocol/client.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/picture_book_records.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace long_lines_e2e {

using namespace tessarine_studio;
using namespace tessarine_testing;
using tessarine_client::UuidValue;

class LongLinesE2E : public SignedUpAuthorWithProject {
protected:
    LongLinesE2E()
        : SignedUpAuthorWithProject({.email = "long-lines@example.org",
                                     .projectName = "The Collected Harbour Stories of the Northern Coast",
                                     .size = QSize(1500, 950)}) {}

    PictureBookStudio* studioOf(const UuidValue& id) {
        for (auto* s : studio->findChildren<PictureBookStudio*>())
            if (s->isVisible() && s->model() && s->model()->document().id == id) return s;
        return nullptr;
    }
    // The widget lies wholly inside `frame`'s shown area.
    static bool wholeInside(const QWidget* widget, const QWidget* frame) {
        const QRect at(widget->mapTo(frame->window(), QPoint(0, 0)), widget->size());
        const QRect shown(frame->mapTo(frame->window(), QPoint(0, 0)), frame->size());
        return widget->isVisible() && shown.contains(at);
    }
};

TEST_F(LongLinesE2E, ALongPictureBookTitleIsCutAndTheTitleBarKeepsItsActions) {
    const QString title = QStringLiteral(
        "The Extraordinarily Long and Winding Tale of the Lighthouse Keeper's Daughter Who Learned to Sing "
        "to the Whales of the Northern Sea");
    tessarine_client::PictureBookDocument book;
    book.projectId = project.id;
    book.title = title.toStdString();
    book.trimWidthPt = 576;
    book.trimHeightPt = 576;
    book.createdAt = tessarine_client::DateTime::now().toUtc();
    book = await(PictureBookActions::createDocument(container(), book));

    ASSERT_TRUE(activateForKeys(studio.get()));
    ASSERT_NO_FATAL_FAILURE(goToSection(*studio, TessarineSection::workspace));
    WorkspaceTree* tree = nullptr;
    TreeRowSpot row;
    ASSERT_TRUE(waitForServer([&] {
        tree = projectTreeOf(*studio);
        if (!tree || !tree->isReady()) return false;
        row = treeRowSpot(*tree, idTextOf(book.id));
        return !row.rect.isEmpty();
    }));
    ASSERT_NO_FATAL_FAILURE(doubleClick(row.viewport, row.label()));
    PictureBookStudio* s = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (s = studioOf(book.id)) != nullptr && s->statusText() == QStringLiteral("Saved"); }));

    // The side panel closed, as an author gives the book its room.
    if (s->rightRail()->model().panelVisible()) {
        click(s->rightRail()->findChild<QToolButton*>(QStringLiteral("editorToolbarClose")));
        ASSERT_TRUE(waitUntil([&] { return !s->rightRail()->model().panelVisible(); }));
    }
    auto* shownTitle = s->findChild<QLabel*>(QStringLiteral("bookTitle"));
    ASSERT_TRUE(shownTitle);
    ASSERT_TRUE(waitUntil([&] { return shownTitle->toolTip() == title; })) << shownTitle->toolTip().toStdString();
    EXPECT_EQ(shownTitle->text(), title);
    EXPECT_LT(shownTitle->width(), shownTitle->fontMetrics().horizontalAdvance(title)) << "the title is not cut";
    EXPECT_TRUE(waitUntil([&] {
        return shownTitle->width() >= shownTitle->fontMetrics().horizontalAdvance(title.left(16));
    })) << "the title's first words do not show: " << shownTitle->width() << " px";
    for (const QString& action : {QStringLiteral("Undo"), QStringLiteral("Add text"), QStringLiteral("Book settings"),
                                  QStringLiteral("Add page to this spread"), QStringLiteral("Save")}) {
        QToolButton* button = s->action(action);
        ASSERT_TRUE(button) << action.toStdString();
        EXPECT_TRUE(wholeInside(button, s)) << action.toStdString() << " is out of sight";
    }
    EXPECT_EQ(studio->width(), 1500) << "the window grew to hold the title bar";
    saveShot(*studio, QStringLiteral("picture_book_long_title"));

    // In a 1280 × 800 window with the side panel open again every action is whole and in reach:
    // the bar wraps rather than laying its buttons over one another or under the panel.
    studio->resize(1280, 800);
    ASSERT_NO_FATAL_FAILURE(showRailPanel(s->rightRail(), QStringLiteral("goals")));
    ASSERT_TRUE(waitUntil([&] { return studio->width() == 1280 && s->rightRail()->model().panelVisible(); }))
        << "window " << studio->width() << " (at least " << studio->minimumSizeHint().width() << "), studio "
        << s->width() << " (at least " << s->minimumSizeHint().width() << "), bar actions at least "
        << s->findChild<QWidget*>(QStringLiteral("titleBarActions"))->minimumSizeHint().width() << ", side panel "
        << s->rightRail()->width();
    drainEvents();
    const QRect panel(s->rightRail()->mapTo(studio.get(), QPoint(0, 0)), s->rightRail()->size());
    std::vector<QRect> placed;
    for (QToolButton* button : s->actions()) {
        const std::string name = (button->toolTip().isEmpty() ? button->text() : button->toolTip()).toStdString();
        EXPECT_TRUE(wholeInside(button, s)) << name << " is out of sight";
        const QRect at(button->mapTo(studio.get(), QPoint(0, 0)), button->size());
        EXPECT_FALSE(at.intersects(panel)) << name << " lies under the side panel";
        EXPECT_GE(button->width(), button->minimumSizeHint().width()) << name << " is cut";
        for (const QRect& other : placed) EXPECT_FALSE(at.intersects(other)) << name << " lies over another action";
        placed.push_back(at);
    }
    EXPECT_EQ(placed.size(), std::size_t(18));
    saveShot(*studio, QStringLiteral("picture_book_1280_panel_open"));
}

TEST_F(LongLinesE2E, ASceneFoundByItsTextShowsBothLinesOfItsHitWhole) {
    auto& c = client();
    const auto book = await(c.projects.createBook({.project = project, .title = "The Lamplighter's Long Winter Book"}));
    const auto draft = await(c.projects.createDraft({.name = "First draft", .bookId = book.id}));
    const auto chapter = await(c.projects.createChapter(
        {.draftId = draft.id, .title = "Where the Harbour Lights Go Out One by One", .skipInitialScene = true}));
    const auto scene = await(c.projects.createScene({.chapterId = chapter.id, .name = "Mara climbs the tower"}));
    ASSERT_TRUE(scene);
    const std::string text =
        "Every evening the lamplighter climbed the hundred and twelve steps of the old tower, counting them "
        "aloud against the wind, and every evening the gulls that slept on the railing woke and scolded her.";
    await(c.projects.saveSceneContent(scene->id, R"([{"insert":")" + text + R"(\n"}])", 36, 36,
                                      static_cast<std::int64_t>(text.size())));

    SearchBar* search = main()->topBar()->searchBar();
    ASSERT_TRUE(search);
    click(search);
    ASSERT_TRUE(waitForServer([&] { return search->isExpanded(); }));
    typeInto(search->field(), QStringLiteral("gulls that slept"));
    const QString hitTitle = QString::fromStdString(scene->title);
    ASSERT_TRUE(waitForServer([&] { return search->panelShown() && search->panelLines().contains(hitTitle); }))
        << search->panelLines().join(QStringLiteral(" | ")).toStdString();
    QAbstractButton* hit = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isVisible() && b->text() == hitTitle) hit = b;
        return hit != nullptr;
    }));
    auto* panel = hit->window()->findChild<QFrame*>(QStringLiteral("searchResultsPanel"));
    ASSERT_TRUE(panel);
    auto* scroll = panel->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    saveShot(*studio, QStringLiteral("search_scene_hit_long_lines"));
    // The hit stands whole in the panel's list, and that list needs no scrolling for one hit.
    EXPECT_TRUE(wholeInside(hit, scroll->viewport()));
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    // The path is cut on the line, so it is named whole where the pointer rests.
    const QString path = QString::fromStdString(project.name + " \u203a " + book.title + " \u203a " + chapter.title);
    EXPECT_TRUE(waitUntil([&] { return hit->toolTip().contains(path); })) << hit->toolTip().toStdString();
    search->collapse();
}

}  // namespace long_lines_e2e
