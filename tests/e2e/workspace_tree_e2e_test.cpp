// The project tree against a real local server, in a window: a seeded project (two drafts,
// parts, chapters, a matter page, world folders, a note folder and notes) walked with the
// pointer and the keys, a scene renamed and deleted while open, a part moved, a note filed by a
// drop, and the tree's remembered state across a restart. Screenshots land in the build folder's
// screenshots/.
//
// The scene and chapter tabs hold a plain text editor that saves through the client when
// flushed: it stands in for the manuscript editor and speaks the same contract.

#include "local_server.h"
#include "test_wait.h"

#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "features/boards/register_boards.h"
#include "features/structure/register_structure.h"
#include "features/workspace/register_workspace.h"
#include "features/workspace/tree/tree_expansion_service.h"
#include "features/world/register_world.h"
#include "features/workspace/tree/tree_model.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_section.h"
#include "ui/components/dialogs/dialog_action_button.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/world_building_records.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_client;
using namespace tessarine_studio;
using tessarine_testing::await;
using tessarine_testing::LocalServer;
using tessarine_testing::waitForServer;

using Author = tessarine_testing::SignedInClient;

// The tree and the tabs key their entries by lower-case ids, so every id is normalised here before
// it is looked up or compared.
QString idOf(const UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// Gives a tab something to edit without touching the server: flush() only clears the modified mark
// and sends nothing. These tests look at the tree and at which tabs are open, not at scene text.
class PlainSceneEditor : public TabEditorHandle {
public:
    explicit PlainSceneEditor(QPlainTextEdit* edit) : edit_(edit) {}
    bool hasUnsavedChanges() const override { return edit_ && edit_->document()->isModified(); }
    // Finishes without suspending; the co_return is what makes this a coroutine returning the task
    // the interface asks for.
    QCoro::Task<void> flush() override {
        if (edit_) edit_->document()->setModified(false);
        co_return;
    }

private:
    // Turns null when the tab's widget is deleted, so a handle that outlives it reports no changes
    // and flushes nothing.
    QPointer<QPlainTextEdit> edit_;
};

// One signed-in author and one seeded project serve each test. The preferences, cache folder and
// registries last as long as the fixture, while the container and window last for a single run, so
// a test can call stop() and start() to see what was remembered.
class WorkspaceTreeE2E : public ::testing::Test {
protected:
    void SetUp() override {
        a = std::make_shared<Author>(server.address());
        await(server.registerAccount(a->client, email, password));
        a->signIn(email, password);
        Client& c = a->client;
        profile = *await(c.author.getAuthorProfile(a->session->currentSession()->authUserId));
        // The seeding needs the profile fetched above and must be complete before start(), which
        // waits for a seeded scene to turn up in the tree.
        seed();
        await(c.projects.setAuthorCurrentProject(profile, project.id));

        // Both kinds use the same plain editor and differ only in stored name and icon. The stored
        // name is also the prefix of the tab ids the tests look for, as in "scene:" followed by
        // the id.
        for (const auto& [kind, icon] : {std::pair{"scene", "description_outlined"},
                                         std::pair{"chapter", "menu_book_outlined"}}) {
            KindSpec spec;
            spec.storedName = QString::fromLatin1(kind);
            spec.label = spec.storedName;
            spec.icon = QString::fromLatin1(icon);
            spec.tab = [](ProviderContainer&, const TabContentRequest& request) {
                auto* edit = new QPlainTextEdit;
                edit->setObjectName(request.tabId);
                return TabContent{edit, std::make_shared<PlainSceneEditor>(edit)};
            };
            registries->addKind(std::move(spec), QStringLiteral("test"));
        }
        registerStructure(*registries);
        registerWorkspace(*registries);
        registerWorld(*registries);
        registerBoards(*registries);
        // Comes after all registrations, because the container receives the registries as a
        // pointer to const.
        start();
    }
    void TearDown() override { stop(); }

    // Everything is created in order of dependence, since children name their parent by the id the
    // server gave it. The tests address parts, scenes and notes by index, so adding an entry
    // anywhere but at the end shifts what they act on.
    void seed() {
        Client& c = a->client;
        project = await(c.projects.createProject(NewProjectRequest{.authorProfile = profile, .name = "Harbour Tales"}));
        // The book is asked for without an initial draft, so that the two drafts below are the
        // ones it holds.
        book =
            await(c.projects.createBook(NewBookRequest{.project = project, .title = "Saga", .skipInitialDraft = true}));
        draft = await(c.projects.createDraft(NewDraftRequest{.name = "First Draft", .bookId = book.id}));
        // The result is not kept: this draft is just a second one in the tree, and the tests work
        // in the first.
        await(c.projects.createDraft(NewDraftRequest{.name = "Second Draft", .bookId = book.id}));
        for (const char* title : {"Part One", "Part Two", "Part Three"})
            parts.push_back(await(c.bookPart.createPart(draft.id, title)));
        // Arrival sits inside the first part, so its row is reached by opening book, draft and
        // part in turn.
        arrival = await(c.projects.createChapter(NewChapterRequest{
            .draftId = draft.id, .title = "Arrival", .skipInitialScene = true, .partId = parts[0].id}));
        // These become scenes[0], Harbour, and scenes[1], Market; the Gale scene of the Storm
        // chapter follows as scenes[2].
        for (const char* name : {"Harbour", "Market"})
            scenes.push_back(*await(c.projects.createScene(NewSceneRequest{.chapterId = arrival.id, .name = name})));
        // No part is given, so this chapter belongs to the draft directly and its row shows
        // without a part being opened.
        storm = await(c.projects.createChapter(
            NewChapterRequest{.draftId = draft.id, .title = "Storm", .skipInitialScene = true}));
        scenes.push_back(*await(c.projects.createScene(NewSceneRequest{.chapterId = storm.id, .name = "Gale"})));
        FrontMatterPage page;
        page.bookId = book.id;
        page.pageType = FrontMatterPageType::dedication;
        page.title = "For Ada";
        page.sortOrder = 0;
        page.createdAt = DateTime::now();
        await(c.frontMatter.createPage(page));
        WorldNode places;
        places.projectId = project.id;
        places.name = "Places";
        places.type = WorldNodeType::folder;
        places.createdAt = DateTime::now();
        // The returned record replaces the local one because the town below needs the id of the
        // stored folder as its parent.
        places = await(c.world.createNode(places));
        WorldNode town;
        town.projectId = project.id;
        town.parentId = places.id;
        town.name = "Harbour Town";
        town.type = WorldNodeType::location;
        town.createdAt = DateTime::now();
        await(c.world.createNode(town));
        PlanningFolder ideas;
        ideas.projectId = project.id;
        ideas.category = PlanningCategory::note;
        ideas.name = "Ideas";
        ideas.createdAt = DateTime::now();
        // The stored folder is kept for its id, which the drop test compares with the note's
        // folderId.
        noteFolder = await(c.planningFolder.createFolder(ideas));
        // The notes are created without a folder. The first one is later dragged into Ideas, so it
        // has to start outside it.
        for (const char* name : {"Loose thought", "Ship names"}) {
            Note n;
            n.projectId = project.id;
            n.name = name;
            n.createdAt = DateTime::now();
            notes.push_back(await(c.note.createNote(n)));
        }
    }

    void start() {
        auto client = std::shared_ptr<Client>(a, &a->client);
        const UuidValue profileId = profile.id;
        // A fresh container and cache store over the same preferences and cache folder: state that
        // survives a restart must have been written there or on the server. The retry delay ends
        // at once to keep failed fetches from slowing the tests.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clientProvider.overrideWithValue(client),
            cacheStoreProvider.overrideWithValue(std::make_shared<CacheStore>(cacheDir.path())),
            preferenceStoreProvider.overrideWithValue(prefs.get()),
            registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries)),
            fetchRetryDelayProvider.overrideWithValue(
                [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; }),
            // Against the local server the writes go online, whatever the machine's network says.
            connectivityProvider.overrideWith([](Ref, StreamSink<bool> sink) { sink.add(true); }),
            initialLoadProvider.overrideWith([client, profileId](Ref) -> QCoro::Task<std::optional<Project>> {
                co_return co_await client->projects.getAuthorCurrentProject(profileId);
            }),
        });
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        section = new WorkspaceSection(*container, window.get());
        section->setGeometry(window->rect());
        window->show();
        // The Harbour scene lies below book, draft, part and chapter, so finding it means the
        // structure has loaded down to the scenes. findNode() also finds rows whose parents are
        // still closed.
        ASSERT_TRUE(waitForServer([&] { return tree()->isReady() && tree()->findNode(idOf(scenes[0].id)); }));
        tessarine_testing::drainEvents();
    }
    void stop() {
        // The window is destroyed before the container because the section in it holds on to the
        // container it was built with.
        window.reset();
        container.reset();
    }

    WorkspaceTree* tree() { return section->projectTree(); }
    WorkspaceController& controller() { return section->controller(); }
    // For rows keyed by the bare record id. The reference points into the tree's own data, so look
    // the row up again after a change instead of keeping it; the row has to exist.
    const TreeNode& node(const UuidValue& id) {
        const TreeNode* n = tree()->findNode(idOf(id));
        if (!n) ADD_FAILURE() << "no row for " << id.toString();
        return *n;
    }
    // For rows whose key is not a bare id, such as "part:" plus the id, or "cat:mindMaps". The key
    // must exist, as the result is dereferenced directly.
    const TreeNode& keyed(const QString& key) { return *tree()->findKey(key); }

    // A press and release on a row, as the pointer gives them; twice for a double click.
    void clickRow(const TreeNode& row, bool twice = false) {
        // The tree is split into one view per section, and the kind of the row decides which view
        // has to receive the events.
        SectionTreeView* view = tree()->sectionView(sectionOf(row.data->kind));
        auto* model = qobject_cast<WorkspaceTreeModel*>(view->model());
        // As the author scrolls to a row before clicking it.
        view->scrollTo(model->indexOf(&row));
        tessarine_testing::drainEvents();
        const QRect rect = view->visualRect(model->indexOf(&row));
        // A row outside the viewport would make the click land on nothing, so the helper stops
        // here. The ASSERT ends only this helper, and the calling test goes on.
        ASSERT_TRUE(view->viewport()->rect().contains(rect.center())) << row.data->label.toStdString();
        ASSERT_FALSE(rect.isEmpty()) << row.data->label.toStdString();
        // The click falls 40 pixels in from the left of the row's rectangle, at half its height.
        const QPointF at(rect.left() + 40, rect.center().y());
        auto send = [&](QEvent::Type type) {
            // As with a real mouse, a release reports no button as still held, while a press and a
            // double click report the left one.
            QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view->viewport(), &e);
        };
        send(QEvent::MouseButtonPress);
        send(QEvent::MouseButtonRelease);
        // Qt sends a double click in place of the second press, so the full sequence is press,
        // release, double click, release. The row thus gets an ordinary click first, as it would
        // from the pointer.
        if (twice) {
            send(QEvent::MouseButtonDblClick);
            send(QEvent::MouseButtonRelease);
        }
        tessarine_testing::drainEvents();
    }
    // Keys go to whichever widget has the focus, or to the books view when none has. Tests that
    // mean the tree set the focus there first, since a newly opened tab may have taken it.
    void key(int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(
            QApplication::focusWidget() ? QApplication::focusWidget() : tree()->sectionView(WSSection::books), &press);
        tessarine_testing::drainEvents();
    }
    // Returns the first dialog that is visible and not yet closed, or null. The isClosed() check
    // passes over a dialog that has been answered but still exists as a child of the window.
    TessarineDialog* openDialog() {
        for (QWidget* w : window->findChildren<QWidget*>())
            if (auto* d = dynamic_cast<TessarineDialog*>(w); d && d->isVisible() && !d->isClosed()) return d;
        return nullptr;
    }
    // Clicks the first visible button of the given kind and records a failure if there is none.
    // The dialog must not be null, so callers wait for openDialog() first.
    void press(TessarineDialog* dialog, DialogActionButton::Kind kind) {
        for (auto* b : dialog->findChildren<DialogActionButton*>())
            if (b->kind() == kind && b->isVisible()) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no such button";
    }
    // Fetched anew on each call, so a check against it sees what the server has stored and not
    // what the studio has cached.
    Project serverProject() { return *await(a->client.projects.getAuthorCurrentProject(profile.id)); }
    // The result refers into p, so the project must be held in a named variable for as long as the
    // draft is used; passing serverProject() directly would leave a dangling reference.
    const Draft& firstDraft(const Project& p) {
        for (const Draft& d : *(*p.books)[0].drafts)
            if (d.id == draft.id) return d;
        // A reference has no empty value to return, so a missing draft ends the test by exception.
        throw std::runtime_error("draft gone");
    }
    void shot(QWidget& widget, const char* name) {
        QDir().mkpath(QStringLiteral(TESSARINE_SCREENSHOT_DIR));
        ASSERT_TRUE(
            widget.grab().save(QStringLiteral(TESSARINE_SCREENSHOT_DIR "/%1.png").arg(QString::fromLatin1(name))));
    }

    // Members are destroyed in reverse order, so the server outlasts the client, and the
    // preferences outlast the container that has a raw pointer to them.
    LocalServer server;
    const std::string email = "tree@example.com";
    const std::string password = "a long enough password";
    std::shared_ptr<Author> a;
    AuthorProfile profile;
    Project project;
    Book book;
    Draft draft;
    std::vector<BookPart> parts;
    Chapter arrival, storm;
    std::vector<Scene> scenes;
    PlanningFolder noteFolder;
    std::vector<Note> notes;
    QTemporaryDir cacheDir;
    QTemporaryDir prefsDir;
    std::unique_ptr<PreferenceStore> prefs =
        std::make_unique<PreferenceStore>(prefsDir.filePath(QStringLiteral("prefs.ini")));
    std::shared_ptr<Registries> registries = std::make_shared<Registries>();
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    // Owned by the window through its Qt parent; valid only between start() and stop().
    WorkspaceSection* section = nullptr;
};

TEST_F(WorkspaceTreeE2E, WalksOpensRenamesAndDeletesWithTheKeys) {
    clickRow(node(book.id));  // a book with children opens on a tap
    clickRow(node(draft.id));
    clickRow(keyed(QStringLiteral("part:") + idOf(parts[0].id)));
    clickRow(node(arrival.id));  // selects and expands the chapter
    EXPECT_TRUE(tree()->isExpanded(node(arrival.id)));
    EXPECT_EQ(tree()->selectedId(), idOf(arrival.id));
    // Rows count chapters from 1: the draft's first chapter (stored with sort order 0) reads "1. …".
    {
        const Project seeded = serverProject();
        const Draft& d = firstDraft(seeded);
        const Chapter* first = nullptr;
        // The list is not assumed to be sorted, so the chapter with the lowest sort order is
        // searched for. On a tie the strict comparison keeps the earlier one.
        for (const Chapter& c : *d.chapters)
            if (!first || c.sortOrder < first->sortOrder) first = &c;
        ASSERT_TRUE(first);
        EXPECT_EQ(first->sortOrder, 0);
        EXPECT_EQ(node(first->id).data->rowText(), QStringLiteral("1. ") + QString::fromStdString(first->title));
        // The same rule for the chapter with a known title: a sort order of 0 reads "1. Arrival",
        // one of 1 would read "2. Arrival".
        EXPECT_EQ(node(arrival.id).data->rowText(),
                  QString::number(arrival.sortOrder + 1) + QStringLiteral(". Arrival"));
    }
    tree()->sectionView(WSSection::books)->setFocus();
    // The chapter was expanded by the click, so the next row down is its first scene and not the
    // next chapter.
    key(Qt::Key_Down);
    EXPECT_EQ(tree()->selectedId(), idOf(scenes[0].id));
    key(Qt::Key_Return);
    const QString harbourTab = QStringLiteral("scene:") + idOf(scenes[0].id);
    ASSERT_TRUE(waitForServer([&] { return controller().isTabOpen(harbourTab); }));
    clickRow(node(storm.id), true);
    ASSERT_TRUE(waitForServer([&] { return controller().isTabOpen(QStringLiteral("chapter:") + idOf(storm.id)); }));
    // The tab has the plain title; the number belongs to the row text in the tree.
    EXPECT_EQ(controller().tab(QStringLiteral("chapter:") + idOf(storm.id))->title(), QStringLiteral("Storm"));
    shot(*window, "tree");

    // F2 on the selected scene renames it on the server.
    tree()->select(node(scenes[0].id));
    tree()->sectionView(WSSection::books)->setFocus();
    key(Qt::Key_F2);
    ASSERT_TRUE(waitForServer([&] { return openDialog() != nullptr; }));
    openDialog()->findChild<QLineEdit*>()->setText(QStringLiteral("Harbour at Dawn"));
    press(openDialog(), DialogActionButton::Kind::primary);
    // The new name reaches the row some time after the button is pressed. The row is looked up
    // again on every try, as it may be missing or replaced while the tree reloads.
    ASSERT_TRUE(waitForServer([&] {
        const TreeNode* n = tree()->findNode(idOf(scenes[0].id));
        return n && n->data->label == QStringLiteral("Harbour at Dawn");
    }));

    // Delete on a scene open in a tab asks, closes the tab, then removes the scene.
    const QString marketTab = QStringLiteral("scene:") + idOf(scenes[1].id);
    // The scene is opened first so that deleting it has a tab to close. The tab may take the
    // focus, which is why the books view is focused again before the key is sent.
    clickRow(node(scenes[1].id), true);
    ASSERT_TRUE(waitForServer([&] { return controller().isTabOpen(marketTab); }));
    tree()->select(node(scenes[1].id));
    tree()->sectionView(WSSection::books)->setFocus();
    key(Qt::Key_Delete);
    ASSERT_TRUE(waitForServer([&] { return openDialog() != nullptr; }));
    EXPECT_EQ(openDialog()->title(), QStringLiteral("Delete Scene"));
    EXPECT_TRUE(controller().isTabOpen(marketTab));  // nothing happens before the author confirms
    press(openDialog(), DialogActionButton::Kind::destructive);
    ASSERT_TRUE(waitForServer([&] { return !controller().isTabOpen(marketTab); }));
    ASSERT_TRUE(waitForServer([&] { return tree()->findNode(idOf(scenes[1].id)) == nullptr; }));
    bool stillThere = false;
    // The || keeps the answer true once the scene has been found, whether or not the walk goes on
    // to further scenes.
    forEachScene(serverProject(),
                 [&](const Chapter&, const Scene& s) { return stillThere = stillThere || s.id == scenes[1].id; });
    EXPECT_FALSE(stillThere);
}

TEST_F(WorkspaceTreeE2E, MovesAPartAndFilesANoteByDropping) {
    // The draft's menu, as the author sees it.
    // The menus delete themselves when closed; the guards see that.
    QPointer<QMenu> draftMenu(tree()->buildContextMenu(node(draft.id)));
    ASSERT_TRUE(draftMenu);
    // popup() returns at once, unlike exec(), so the test can photograph the menu while it is
    // open.
    draftMenu->popup(window->mapToGlobal(QPoint(120, 120)));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return draftMenu->isVisible(); }));
    shot(*draftMenu, "draft_menu");
    // The menu starts with a heading entry, the draft's name in capitals: "First Draft" becomes
    // "FIRST DRAFT".
    EXPECT_EQ(draftMenu->actions().first()->text(), QStringLiteral("FIRST DRAFT"));
    draftMenu->close();

    // "Move Down" on the first part: second, first, third.
    QPointer<QMenu> partMenu(tree()->buildContextMenu(keyed(QStringLiteral("part:") + idOf(parts[0].id))));
    ASSERT_TRUE(partMenu);
    QAction* down = nullptr;
    for (QAction* action : partMenu->actions())
        if (action->text() == QStringLiteral("Move Down")) down = action;
    ASSERT_TRUE(down);
    // The action is triggered directly without showing the menu. Its handler has been called by
    // the time trigger() returns, so the menu can be deleted right after.
    down->trigger();
    delete partMenu.data();  // never shown, so never closed
    // Reads the parts back from the server and returns their ids by sort order. The project is
    // held in a local because firstDraft() returns a reference into it; the stable sort leaves
    // parts with equal sort orders as the server listed them.
    auto partOrder = [&] {
        const Project current = serverProject();
        const Draft& d = firstDraft(current);
        std::vector<BookPart> ps(d.parts->begin(), d.parts->end());
        std::stable_sort(ps.begin(), ps.end(), [](const auto& x, const auto& y) { return x.sortOrder < y.sortOrder; });
        std::vector<UuidValue> ids;
        for (const auto& p : ps) ids.push_back(p.id);
        return ids;
    };
    // From One, Two, Three the move must give Two, One, Three. The whole order is compared, so a
    // change that disturbed the third part would fail as well.
    ASSERT_TRUE(waitForServer([&] {
        return partOrder() == std::vector<UuidValue>{parts[1].id, parts[0].id, parts[2].id};
    }));

    // A note dropped on a note folder is filed there; the mind-map category refuses it.
    auto* model = qobject_cast<WorkspaceTreeModel*>(tree()->sectionView(WSSection::planning)->model());
    // mimeData() hands ownership to its caller, so the unique_ptr frees the data after the drop.
    std::unique_ptr<QMimeData> dragged(model->mimeData({model->indexOf(&node(notes[0].id))}));
    const QModelIndex mindMaps = model->indexOf(&keyed(QStringLiteral("cat:mindMaps")));
    // Row -1 with a valid parent stands for a drop on that row itself, not between its children.
    EXPECT_FALSE(model->canDropMimeData(dragged.get(), Qt::MoveAction, -1, 0, mindMaps));
    const QModelIndex folder = model->indexOf(&node(noteFolder.id));
    // Asked first, as a view does before it delivers a drop; the note category of the folder is
    // what should make it acceptable.
    ASSERT_TRUE(model->canDropMimeData(dragged.get(), Qt::MoveAction, -1, 0, folder));
    model->dropMimeData(dragged.get(), Qt::MoveAction, -1, 0, folder);
    // First the server must hold the note with the folder's id. A note that is not in the list
    // counts as not yet filed and the wait goes on.
    ASSERT_TRUE(waitForServer([&] {
        for (const Note& n : await(a->client.note.getNotesForProject(project.id)))
            if (n.id == notes[0].id) return n.folderId == noteFolder.id;
        return false;
    }));
    // Then the tree must show it: the row's parent is the folder, whose key is its bare id.
    ASSERT_TRUE(waitForServer([&] {
        const TreeNode* n = tree()->findNode(idOf(notes[0].id));
        return n && n->parent && n->parent->key == idOf(noteFolder.id);
    }));
}

TEST_F(WorkspaceTreeE2E, CollapsedSectionsSizesAndExpansionSurviveARestart) {
    // Only the book and the draft are opened. The Arrival chapter stays closed, so after the
    // restart the test can tell remembered expansion from a tree that opens everything.
    clickRow(node(book.id));
    clickRow(node(draft.id));
    QSplitter* split = tree()->sectionSplit();
    split->setSizes({400, 100, 150});
    // QSplitter emits splitterMoved for a dragged handle but not for setSizes(), so the signal is
    // raised by hand to have the new sizes stored.
    Q_EMIT split->splitterMoved(400, 1);
    const QString projectId = idOf(project.id);
    ASSERT_TRUE(waitForServer([&] { return prefs->contains(WorkspaceSectionSizes::keyFor(projectId)); }));
    // Read through a separate WorkspaceSectionSizes object, so the values come from the
    // preferences and not from the tree's own state.
    const auto stored = WorkspaceSectionSizes(prefs.get()).load(projectId);
    ASSERT_TRUE(stored && stored->size() == 3u);
    // A splitter fits the requested sizes to the room it has, so 400, 100 and 150 may not come
    // back exactly. Only the relation between the first and the last is checked.
    EXPECT_GT((*stored)[0], (*stored)[2]);

    // Collapsed after the sizes are stored, so the restart has to bring back both the proportions
    // and the closed section.
    tree()->toggleSection(WSSection::world);
    tessarine_testing::drainEvents();
    shot(*tree(), "collapsed_bar");

    stop();
    start();
    EXPECT_TRUE(tree()->collapsedSections().contains(WSSection::world));
    EXPECT_TRUE(tree()->collapsedBar(WSSection::world)->isVisible());
    EXPECT_TRUE(tree()->isExpanded(node(book.id)));
    EXPECT_TRUE(tree()->isExpanded(node(draft.id)));
    // Rows that were never opened must stay closed after the restart.
    EXPECT_FALSE(tree()->isExpanded(node(arrival.id)));
    const QList<int> sizes = tree()->sectionSplit()->sizes();
    ASSERT_EQ(sizes.size(), 3);
    EXPECT_GT(sizes[0], sizes[2]);  // the books keep the larger share
    EXPECT_EQ(sizes[1], 34);        // the collapsed world section is its bar
}

}  // namespace
