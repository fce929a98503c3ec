// The project tree in the whole studio against a real local server: a book's menu, opened with a
// right click, offers what its features add and renames it; the Notes category opened
// with a click shows its rows, and a note dragged with the real pointer onto a note folder is
// filed there, while a drop on the Mind Maps category is refused. The drags go through the X
// server (xdotool), so QDrag runs as it does under an author's hand. Screenshots land in the
// build folder's screenshots/.

#include "studio_harness.h"
#include "signed_up_author.h"

#include "core/providers/client_provider.h"
#include "core/providers/project_providers.h"
#include "core/session/app_session.h"
#include "features/workspace/tree/tree_model.h"
#include "features/workspace/tree/tree_row_delegate.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/workspace/workspace_section.h"
#include "shell/main_screen/main_content_frame.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/project_record.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using namespace tessarine_client;
using tessarine_testing::await;
using tessarine_testing::click;
using tessarine_testing::idTextOf;
using tessarine_testing::mainScreenOf;
using tessarine_testing::realClick;
using tessarine_testing::saveShot;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

// A key pressed and released on a widget, as the keyboard sends it.
void pressKey(QWidget* to, int key, QChar text) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(type, key, Qt::NoModifier, QString(text));
        QCoreApplication::sendEvent(to, &e);
    }
}

class WorkspaceTreeStudioE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    WorkspaceTreeStudioE2E()
        : SignedUpAuthorWithProject(
              {.email = "tree-studio@example.org", .password = "Correct-horse-42", .withProject = false}) {}

    WorkspaceTree* tree() { return tessarine_testing::projectTreeOf(*studio); }
    SectionTreeView* planning() { return tree()->sectionView(WSSection::planning); }
    WorkspaceTreeModel* planningModel() { return qobject_cast<WorkspaceTreeModel*>(planning()->model()); }

    // The row's rectangle in the planning view's viewport; empty while it is not laid out or
    // scrolled out of sight.
    QRect rowRect(const TreeNode* row) {
        if (!row || !planningModel()) return {};
        const QRect r = planning()->visualRect(planningModel()->indexOf(row));
        return planning()->viewport()->rect().contains(r) ? r : QRect();
    }
    const TreeNode* noteRow(const UuidValue& id) { return tree()->findNode(idTextOf(id)); }
    // The row settled where the pointer will find it: laid out, in sight, no expansion drawing.
    bool settled(const TreeNode* row) {
        if (!row || planning()->isAnimating()) return false;
        if (rowRect(row).isEmpty()) planning()->scrollTo(planningModel()->indexOf(row));
        return !rowRect(row).isEmpty();
    }
    // The centre of a row's label in screen coordinates.
    QPoint onScreen(const TreeNode* row) {
        const QRect r = rowRect(row);
        return planning()->viewport()->mapToGlobal(QPoint(r.left() + 40, r.center().y()));
    }
    std::optional<UuidValue> serverFolderOf(const UuidValue& noteId) {
        for (const Note& n : await(client().note.getNotesForProject(project.id)))
            if (n.id == noteId) return n.folderId;
        return std::nullopt;
    }
};

TEST_F(WorkspaceTreeStudioE2E, NotesShowUnderTheirCategoryAndADraggedNoteIsFiled) {
    if (!tessarine_testing::canDragForReal()) GTEST_SKIP() << "needs the X server and xdotool for real drags";
    const AuthorProfile me = profile();
    project = await(client().projects.createProject(NewProjectRequest{.authorProfile = me, .name = "Harbour Tales"}));
    await(client().projects.setAuthorCurrentProject(me, project.id));
    PlanningFolder ideas;
    ideas.projectId = project.id;
    ideas.category = PlanningCategory::note;
    ideas.name = "Ideas";
    ideas.createdAt = DateTime::now();
    ideas = await(client().planningFolder.createFolder(ideas));
    std::vector<Note> notes;
    for (const char* name : {"Loose thought", "Ship names"}) {
        Note n;
        n.projectId = project.id;
        n.name = name;
        n.createdAt = DateTime::now();
        notes.push_back(await(client().note.createNote(n)));
    }
    // A book with a cover stored on the server.
    QImage cover(40, 60, QImage::Format_RGB32);
    cover.fill(QColor(0x8e, 0x6d, 0xad));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && cover.save(&buffer, "PNG"));
    Book book = await(client().projects.createBook(NewBookRequest{.project = project, .title = "The Estuary"}));
    book.frontCoverPath = await(client().fileUpload.uploadCover(png, "estuary.png"));
    ASSERT_TRUE(await(client().projects.updateBook(book)));
    container().invalidate(initialLoadProvider);
    container().invalidate(projectListProvider);
    container().invalidate(projectFullListProvider);

    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));
    ASSERT_TRUE(
        waitForServer([&] { return tree() && tree()->isReady() && noteRow(notes[0].id) && noteRow(ideas.id); }));

    // The book's row shows its cover, loaded from the server that stored it.
    auto* rows = dynamic_cast<TreeRowDelegate*>(tree()->sectionView(WSSection::books)->itemDelegate());
    ASSERT_TRUE(rows);
    ASSERT_TRUE(waitForServer([&] {
        const TreeNode* n = tree()->findNode(idTextOf(book.id));
        return n && n->data && rows->picture(*n->data) == TreeRowDelegate::Picture::loaded;
    })) <<
        [&] {
            const TreeNode* n = tree()->findNode(idTextOf(book.id));
            const auto url = n && n->data ? rowPictureUrl(*n->data) : std::nullopt;
            return url ? url->toString().toStdString() : std::string("no address");
        }();
    saveShot(*studio, QStringLiteral("tree_book_cover"));

    // A right click on the book's row shows the entries its features add, in their order; the
    // author renames the book from there.
    if (tessarine_testing::hasXdotool()) {
        SectionTreeView* books = tree()->sectionView(WSSection::books);
        const QRect bookRect = books->visualRect(
            qobject_cast<WorkspaceTreeModel*>(books->model())->indexOf(tree()->findNode(idTextOf(book.id))));
        ASSERT_FALSE(bookRect.isEmpty());
        ASSERT_TRUE(realClick(books->viewport()->mapToGlobal(QPoint(bookRect.left() + 60, bookRect.center().y())), 3));
        QMenu* menu = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            menu = tree()->findChild<QMenu*>(QStringLiteral("treeContextMenu"));
            return menu && menu->isVisible();
        }));
        QStringList texts;
        QAction* rename = nullptr;
        for (QAction* a : menu->actions()) {
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (a->text() == QStringLiteral("Rename Book")) rename = a;
        }
        EXPECT_EQ(texts.join(QLatin1Char('|')).toStdString(),
                  "THE ESTUARY|Open|Preview\u2026|Formatting Theme\u2026|New Draft|Rename Book|-|Delete Book");
        saveShot(*menu, QStringLiteral("tree_book_menu"));
        ASSERT_TRUE(rename);
        ASSERT_TRUE(realClick(menu->mapToGlobal(menu->actionGeometry(rename).center()), 1));
        TessarineDialog* dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            return (dialog = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Rename Book")));
        }));
        auto* field = dialog->findChild<QLineEdit*>();
        ASSERT_TRUE(field);
        field->selectAll();
        for (const QChar c : QStringLiteral("The Estuary Revised")) pressKey(field, 0, c);
        saveShot(*studio, QStringLiteral("tree_rename_book"));
        pressKey(field, Qt::Key_Return, QChar(u'\r'));
        ASSERT_TRUE(waitForServer([&] {
            for (const Book& b : await(client().projects.getBooksForProject(project.id)))
                if (b.id == book.id) return b.title == "The Estuary Revised";
            return false;
        }));
        ASSERT_TRUE(waitForServer([&] {
            const TreeNode* n = tree()->findNode(idTextOf(book.id));
            return n && n->data && n->data->label == QStringLiteral("The Estuary Revised");
        }));
    }

    // The books and world sections folded away, as an author makes room for the planning rows.
    tree()->toggleSection(WSSection::books);
    tree()->toggleSection(WSSection::world);
    ASSERT_TRUE(waitUntil([&] { return tree()->collapsedBar(WSSection::world)->isVisible(); }));

    // A click on "Notes" opens the category; its rows are painted, not just laid out.
    const TreeNode* category = tree()->findKey(QStringLiteral("cat:notes"));
    ASSERT_TRUE(category);
    ASSERT_TRUE(waitUntil([&] { return settled(category); }));
    {
        const QPoint at(rowRect(category).left() + 40, rowRect(category).center().y());
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, planning()->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(planning()->viewport(), &e);
        }
    }
    ASSERT_TRUE(waitUntil([&] { return tree()->isExpanded(*tree()->findKey(QStringLiteral("cat:notes"))); }));
    const bool shown = waitUntil(
        [&] { return settled(noteRow(notes[0].id)) && settled(noteRow(notes[1].id)) && settled(noteRow(ideas.id)); });
    saveShot(*studio, QStringLiteral("tree_notes_open"));
    ASSERT_TRUE(shown);
    {
        // The note's row in the picture of the whole window holds its label's ink, not only the
        // section's background.
        const QImage window = studio->grab().toImage();
        const QRect r = rowRect(noteRow(notes[0].id));
        const QPoint topLeft = planning()->viewport()->mapTo(studio.get(), r.topLeft());
        const QImage row = window.copy(QRect(topLeft, r.size()));
        const QRgb background = row.pixel(row.width() - 2, 1);
        int ink = 0;
        for (int y = 0; y < row.height(); ++y)
            for (int x = 0; x < row.width(); ++x) ink += row.pixel(x, y) != background;
        EXPECT_GT(ink, 40) << "the note's row is blank";
    }

    // Dropped on the Mind Maps category: refused, nothing runs.
    const TreeNode* mindMaps = tree()->findKey(QStringLiteral("cat:mindMaps"));
    ASSERT_TRUE(waitUntil([&] { return settled(mindMaps); }));
    ASSERT_TRUE(tessarine_testing::realDrag(onScreen(noteRow(notes[1].id)), onScreen(mindMaps)));
    tessarine_testing::drainEvents();
    EXPECT_EQ(tree()->runningCommands(), 0);
    EXPECT_EQ(serverFolderOf(notes[1].id), std::nullopt);

    // Dropped on the "Ideas" folder: the note is filed there, on the server and in the tree.
    ASSERT_TRUE(waitUntil([&] { return settled(noteRow(notes[0].id)) && settled(noteRow(ideas.id)); }));
    ASSERT_TRUE(tessarine_testing::realDrag(onScreen(noteRow(notes[0].id)), onScreen(noteRow(ideas.id))));
    ASSERT_TRUE(waitForServer([&] { return serverFolderOf(notes[0].id) == std::optional(ideas.id); }));
    ASSERT_TRUE(waitForServer([&] {
        const TreeNode* n = noteRow(notes[0].id);
        return n && n->parent && n->parent->key == idTextOf(ideas.id);
    }));
    EXPECT_EQ(serverFolderOf(notes[1].id), std::nullopt);
    const TreeNode* folder = noteRow(ideas.id);
    if (!tree()->isExpanded(*folder)) tree()->toggle(*folder);
    ASSERT_TRUE(waitUntil([&] { return settled(noteRow(notes[0].id)); }));
    saveShot(*studio, QStringLiteral("tree_note_filed"));
}

}  // namespace
