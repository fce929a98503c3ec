// The plot grid tab's states: threads laid against a draft's scenes, and server-only writes
// refused offline with the author's text kept.

#include "features/plot/plot_grid_view.h"
#include "features/plot/plot_thread_providers.h"

#include "core/providers/tests/manuscript_records.h"
#include "core/preferences/preference_store.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/project_record.h"

#include <gtest/gtest.h>
#include <test_task.h>
#include <test_wait.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace plot_grid_views_test {

using namespace tessarine_studio;
using tessarine_client::Book;
using tessarine_client::Chapter;
using tessarine_client::Draft;
using tessarine_client::PlotThread;
using tessarine_client::PlotThreadCell;
using tessarine_client::Project;
using tessarine_client::RecordList;
using tessarine_client::Scene;
using tessarine_client::UuidValue;
using tessarine_testing::waitUntil;
using tessarine_studio::testing::scene;
using tessarine_studio::testing::chapter;
using tessarine_studio::testing::projectWith;

QString idText(const UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// The dialog open now, if any.
TessarineDialog* openDialog() {
    // allWidgets() also lists hidden widgets and dialogs that are closed but not yet destroyed, so
    // both checks are needed to find the one the user would see.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = dynamic_cast<TessarineDialog*>(w); d && !d->isClosed() && d->isVisible()) return d;
    return nullptr;
}

// Searches all descendants and compares the whole label, case included. Returns null when nothing
// matches, and the callers click the result unchecked, so a renamed button crashes the test
// instead of failing an expectation.
QPushButton* buttonOf(QWidget* in, const QString& text) {
    for (auto* b : in->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Builds a provider container whose project, connectivity, chapters, threads and cells are all
// supplied by the test, plus a window to hold the grid.
class PlotGridViewTest : public ::testing::Test {
protected:
    // Call this before building a grid, since it creates the container the grid is given. Chapters
    // come from the function passed in, while threads and cells are read from the fixture when
    // their providers run, so set those members first. Passing nullopt as the project stands for
    // no open project.
    void start(std::function<QCoro::Task<std::vector<Chapter>>()> chapters, bool online = true,
               std::optional<Project> project = Project{}) {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            preferenceStoreProvider.overrideWithValue(&prefs),
            registriesProvider.overrideWithValue(std::make_shared<const Registries>()),
            connectivityProvider.overrideWith([online](Ref, StreamSink<bool> s) { s.add(online); }),
            initialLoadProvider.overrideWithValue(project),
            workspaceControllerProvider.overrideWithValue(controller),
            draftChaptersAndScenesProvider.overrideWith(
                [chapters](Ref, OptionalId) -> QCoro::Task<std::vector<Chapter>> { co_return co_await chapters(); }),
            plotThreadsProvider.overrideWith(
                [this](Ref, OptionalId) -> QCoro::Task<std::vector<PlotThread>> { co_return threads; }),
            plotThreadCellsProvider.overrideWith(
                [this](Ref, OptionalId) -> QCoro::Task<std::vector<PlotThreadCell>> { co_return cells; }),
        });
        // Reading the provider here gets the online or offline value under way before a grid asks
        // for it.
        container->read(connectivityProvider);
        window.resize(1000, 700);
        window.show();
    }
    // The coroutine reads chapters from the lambda object itself, so that object has to outlive
    // the tasks it starts; start() holds a copy inside the override.
    static std::function<QCoro::Task<std::vector<Chapter>>()> fixed(std::vector<Chapter> chapters) {
        return [chapters]() -> QCoro::Task<std::vector<Chapter>> { co_return chapters; };
    }

    // Declaration order matters. The preference path comes from dir, so dir is built first.
    // Members are destroyed in reverse, so window goes first and takes its child grids with it
    // while container, threads and cells still exist.
    QTemporaryDir dir;
    PreferenceStore prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    std::shared_ptr<WorkspaceController> controller = std::make_shared<WorkspaceController>();
    std::vector<PlotThread> threads;
    std::vector<PlotThreadCell> cells;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
};

TEST_F(PlotGridViewTest, PlotGridEmptyStates) {
    struct Case {
        const char* name;
        std::optional<Project> project;
        std::vector<Chapter> chapters;
        bool withThread;
        const char* message;
    };
    PlotThread thread;
    thread.name = "A-plot";
    // Each row removes one more obstacle. The first lacks scenes as well as a project, so its
    // message shows that the missing project is reported first; the second has a thread but no
    // scenes; the third has a scene but no thread.
    const Case cases[] = {
        {"no project", std::nullopt, {}, true, "Open a project to plan its plot threads."},
        {"no scenes",
         Project{},
         {chapter("C", 0, {})},
         true,
         "No scenes in this draft yet. Add scenes to plot across them."},
        {"no threads",
         Project{},
         {chapter("C", 0, {scene("s", 0)})},
         false,
         "No plot threads yet. Add a thread (e.g. \u201cA-plot\u201d, \u201cRomance\u201d) to begin."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        threads = k.withThread ? std::vector<PlotThread>{thread} : std::vector<PlotThread>{};
        start(fixed(k.chapters), true, k.project);
        auto* grid = new PlotGridView(*container, UuidValue::random(), &window);
        // The message is empty until the grid has settled on a state, so wait for text before
        // comparing it.
        ASSERT_TRUE(waitUntil([&] { return !grid->message().isEmpty(); }));
        // The messages are narrow literals and one contains curly quotes, hence the UTF-8
        // conversion.
        EXPECT_EQ(grid->message(), QString::fromUtf8(k.message));
        // The next pass replaces the container this grid was built with, so the grid must go
        // first.
        delete grid;
    }
}

TEST_F(PlotGridViewTest, PlotGridLaysThreadsAgainstScenes) {
    const Chapter later = chapter("Later", 1, {scene("s1", 1), scene("s0", 0)});
    const Chapter earlier = chapter("Earlier", 0, {scene("lone", 0)});
    PlotThread a;
    a.name = "A-plot";
    a.color = "#8E6DAD";
    PlotThread b;
    b.name = "Romance";
    // Not a colour parseColor accepts; the thread must still get its row and name.
    b.color = "blue";
    threads = {a, b};
    PlotThreadCell cell;
    cell.threadId = b.id;
    // Index 0 is list position, not sort position: s1 is listed first but sorts after s0, so its
    // note belongs in the last column.
    cell.sceneId = (*later.scenes)[0].id;  // s1
    cell.note = "They kiss.";
    PlotThreadCell elsewhere;  // a scene of another draft: not shown
    elsewhere.threadId = a.id;
    elsewhere.sceneId = UuidValue::random();
    elsewhere.note = "hidden";
    cells = {elsewhere, cell};
    start(fixed({later, earlier}));
    auto* grid = new PlotGridView(*container, UuidValue::random(), &window);
    grid->resize(window.size());
    // A child added to a window that is already visible stays hidden until it is shown itself.
    grid->show();
    // One header row plus two threads makes 3 rows; one name column plus three scenes makes 4
    // columns.
    ASSERT_TRUE(waitUntil([&] { return grid->rowCount() == 3; }));
    EXPECT_EQ(grid->columnCount(), 4);
    // Collects the tool tips of the labels that have text, in child order, so a header cell yields
    // the scene title and then its chapter. The cell must exist, which the wait above ensures.
    auto texts = [&](int row, int column) {
        QStringList out;
        for (auto* label : grid->cellAt(row, column)->findChildren<QLabel*>())
            if (!label->text().isEmpty()) out << label->toolTip();
        return out;
    };
    EXPECT_EQ(texts(0, 0), QStringList{QStringLiteral("THREADS")});
    EXPECT_EQ(texts(0, 1), (QStringList{QStringLiteral("lone"), QStringLiteral("Earlier")}));
    EXPECT_EQ(texts(0, 3), (QStringList{QStringLiteral("s1"), QStringLiteral("Later")}));
    EXPECT_EQ(texts(2, 0), QStringList{QStringLiteral("Romance")});
    EXPECT_EQ(texts(2, 3), QStringList{QStringLiteral("They kiss.")});
    // The A-plot row stays empty under s1: the Romance note sits only in its own row.
    EXPECT_TRUE(texts(1, 3).isEmpty());
}

// Three writes go through the same round: open the dialog, type, submit, wait for a fresh dialog
// holding the text, then cancel it.
TEST_F(PlotGridViewTest, PlotGridOfflineWritesSayWhyAndKeepTheText) {
    PlotThread a;
    a.name = "A-plot";
    threads = {a};
    start(fixed({chapter("C", 0, {scene("s", 0)})}), /*online=*/false);
    auto* grid = new PlotGridView(*container, UuidValue::random(), &window);
    grid->resize(window.size());
    grid->show();
    ASSERT_TRUE(waitUntil([&] { return grid->rowCount() == 2; }));

    // A new thread: refused, said so, and the dialog comes back with the name typed.
    grid->addButton()->click();
    ASSERT_TRUE(waitUntil([&] { return openDialog() != nullptr; }));
    TessarineDialog* dialog = openDialog();
    EXPECT_EQ(dialog->title(), QStringLiteral("New plot thread"));
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("nameDialogField"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("e.g. A-plot, Romance, Mystery"));
    field->setText(QStringLiteral("Romance"));
    // QPointer turns null when the dialog is destroyed, so the wait below cannot be satisfied by
    // the old dialog still on screen. A raw pointer comparison could be fooled by a reused
    // address.
    QPointer<TessarineDialog> previous(dialog);
    // Emitting the signal submits the field without needing keyboard focus or a real key event.
    Q_EMIT field->returnPressed();
    ASSERT_TRUE(waitUntil([&] { return !previous && openDialog(); }));
    EXPECT_EQ(currentShellMessage(grid), QStringLiteral("Could not add the thread: ") + serverOnlyOfflineMessage());
    dialog = openDialog();
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("nameDialogField"))->text(), QStringLiteral("Romance"));
    buttonOf(dialog, QStringLiteral("Cancel"))->click();
    // Wait until the dialog is gone, or the next wait for an open dialog could pick up this one.
    ASSERT_TRUE(waitUntil([&] { return openDialog() == nullptr; }));

    // A rename: refused; the grid's thread keeps its name.
    launch(QStringLiteral("test"), grid->editThread(a));
    ASSERT_TRUE(waitUntil([&] { return openDialog() != nullptr; }));
    dialog = openDialog();
    EXPECT_EQ(dialog->title(), QStringLiteral("Edit thread"));
    // The padding is deliberate: the name comes back as "B-plot", so it is trimmed before the
    // reopened dialog is filled.
    dialog->findChild<QLineEdit*>(QStringLiteral("threadDialogField"))->setText(QStringLiteral("  B-plot "));
    previous = dialog;
    buttonOf(dialog, QStringLiteral("Save"))->click();
    ASSERT_TRUE(waitUntil([&] { return !previous && openDialog(); }));
    EXPECT_EQ(currentShellMessage(grid), QStringLiteral("Could not save the thread: ") + serverOnlyOfflineMessage());
    dialog = openDialog();
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("threadDialogField"))->text(), QStringLiteral("B-plot"));
    buttonOf(dialog, QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(waitUntil([&] { return openDialog() == nullptr; }));
    // Row 1, column 0 is the only thread's name cell; a refused rename must not show there.
    QStringList names;
    for (auto* label : grid->cellAt(1, 0)->findChildren<QLabel*>()) names << label->toolTip();
    EXPECT_EQ(names, QStringList{QStringLiteral("A-plot")});

    // A note: "Save" sends the text exactly as typed; offline it comes back in the dialog.
    launch(QStringLiteral("test"), grid->editCell(a, SceneCol{scene("s", 0), QStringLiteral("C")}, QString()));
    ASSERT_TRUE(waitUntil([&] { return openDialog() != nullptr; }));
    dialog = openDialog();
    EXPECT_EQ(dialog->title(), QStringLiteral("A-plot \u00b7 s"));
    // Leading space, trailing space and newline would all be lost by trimming, so the comparison
    // below proves that a note, unlike a thread name, is left untouched.
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("cellDialogField"))->setPlainText(QStringLiteral(" meets \n"));
    previous = dialog;
    buttonOf(dialog, QStringLiteral("Save"))->click();
    ASSERT_TRUE(waitUntil([&] { return !previous && openDialog(); }));
    dialog = openDialog();
    EXPECT_EQ(dialog->findChild<QPlainTextEdit*>(QStringLiteral("cellDialogField"))->toPlainText(),
              QStringLiteral(" meets \n"));
    buttonOf(dialog, QStringLiteral("Cancel"))->click();
    // Let the last dialog go before the fixture tears down the window and container.
    ASSERT_TRUE(waitUntil([&] { return openDialog() == nullptr; }));
}

}  // namespace plot_grid_views_test
