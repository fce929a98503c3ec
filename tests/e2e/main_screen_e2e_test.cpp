// The main screen against a real local server, as a signed-in author meets it: every section
// through the rail, a collapsed rail that stays collapsed after a restart, a new project on the
// Projects home found again through the top bar's search, a note written while the server is down
// and replayed once it is back, and a scene changed on both sides that asks which version to keep.

#include "local_server.h"
#include "features/structure/manuscript_operations.h"
#include "features/world/world_operations.h"
#include "app/registered_features.h"
#include "core/registry/studio_commands.h"
#include "widget_driving.h"

#include "ui/components/dialogs/tessarine_dialog.h"
#include "core/local/cache_store.h"
#include "shell/app/app_bootstrap.h"
#include "shell/app/app_root.h"
#include "core/session/app_session.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "shell/main_screen/main_content_frame.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "shell/offline_banner/offline_banner.h"
#include "features/projects_home/projects_home_screen.h"
#include "shell/sign_in/email_sign_in_view.h"
#include "shell/sign_in/sign_in_screen.h"
#include "shell/startup/startup_widgets.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "shell/top_bar/search_bar.h"
#include "shell/top_bar/top_window_bar.h"
#include "core/state/guarded.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/world_building_records.h"
#include "protocol/session_store.h"

#include <gtest/gtest.h>

#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <map>
#include <unistd.h>

namespace {

using namespace tessarine_studio;
using tessarine_testing::await;
using tessarine_testing::LocalServer;

using tessarine_testing::click;
using tessarine_testing::typeInto;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

// The machine's network as the studio sees it; the test pulls the cable.
class FakeConnectivity final : public ConnectivitySource {
public:
    QStringList kinds() const override { return kinds_; }
    // The list is replaced before the signal goes out, so a listener that asks kinds() while
    // handling it already reads the new value. Each report replaces the whole list: after
    // report("none") the list holds "none" alone.
    void report(const QString& kind) {
        kinds_ = QStringList{kind};
        Q_EMIT kindsChanged(kinds_);
    }

private:
    // A machine starts on "wifi", the same word the tests report to bring the network back.
    QStringList kinds_{QStringLiteral("wifi")};
};

// The server process this test started (a child of this process).
// Another device of the same author, straight through the client.
struct OtherDevice {
    // Declared before the session, so it is destroyed after it: the session is bound to this
    // client in the constructor.
    tessarine_client::Client client;
    std::shared_ptr<tessarine_client::AuthSessionManager> session;

    // Signs in with an account that must already exist on the server at `address`. Its session
    // store lives in memory and is its own, so this sign-in leaves the studio's keychain alone.
    OtherDevice(const std::string& address, const std::string& email, const std::string& password) : client(address) {
        using namespace tessarine_client;
        // The key provider has to exist before the manager that takes it, yet it needs that
        // manager. This shared slot breaks the circle: it is empty while both are built and filled
        // once the manager exists. It holds a weak pointer, so the slot does not keep the manager
        // alive.
        auto slot = std::make_shared<std::weak_ptr<AuthSessionManager>>();
        auto jwt = std::make_shared<JwtAuthKeyProvider>(JwtAuthKeyProvider::managerIn(slot));
        session =
            std::make_shared<AuthSessionManager>(std::map<std::string, std::shared_ptr<AuthKeyProvider>>{{"jwt", jwt}},
                                                 std::make_shared<InMemorySessionStore>());
        *slot = session;
        // The client gets its session before the login result is stored. The inner await has to
        // finish first, because its answer is what the session takes as the signed-in user.
        session->bindTo(client);
        await(session->updateSignedInUser(await(client.emailIdp.login(email, password))));
    }
};

// What stays between two runs of the studio: the keychain, the preferences and the cache.
struct Machine {
    LocalServer server;
    // Shared by every studio this machine starts, so a session saved in one run is there in the
    // next.
    std::shared_ptr<tessarine_client::InMemorySessionStore> keychain =
        std::make_shared<tessarine_client::InMemorySessionStore>();
    // Must stay above the preferences: members are initialised in order of declaration, and the
    // path of prefs.ini is asked of this folder. The folder and what is in it go when the machine
    // does.
    QTemporaryDir dir;
    PreferenceStore prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    std::shared_ptr<FakeConnectivity> network = std::make_shared<FakeConnectivity>();

    // Builds a new studio on the same server, keychain, preferences and cache folder, and shows it
    // without waiting for its start-up. The caller waits for the state it needs, and must destroy
    // the studio before this machine.
    std::unique_ptr<AppBootstrap> startStudio() {
        BootstrapOptions options;
        // The lambda holds its own shared pointer to the keychain and hands out that same store
        // whenever it is called, which is what lets a second run come up signed in.
        options.sessionStore = [store = keychain] { return store; };
        // A bare QObject has no network signals to give; what the studio learns of the network
        // comes from the FakeConnectivity passed in the overrides below.
        options.connectivityMonitor = [] { return std::make_shared<QObject>(); };
        options.delay = tessarine_testing::deadlineThatNeverPasses;
        AppBootstrap::Setup setup;
        setup.bootstrapper =
            std::make_unique<Bootstrapper>(QString::fromStdString(server.address()), std::move(options));
        // As the studio's own start-up does, the cache folder exists before the store is used.
        EXPECT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("cache"))));
        setup.cacheStore = std::make_shared<CacheStore>(dir.filePath(QStringLiteral("cache")));
        // Runs only when the studio asks for its content, so the container is looked up then and
        // not here, where no studio exists yet.
        setup.content = [](QWidget* parent) -> QWidget* { return new MainScreen(*appProviderContainer(), parent); };
        // Only the address is passed: the store stays the machine's, and its values outlive the
        // studio that wrote them.
        setup.overrides.push_back(preferenceStoreProvider.overrideWithValue(&prefs));
        // The explicit conversion gives the provider a pointer of the interface type, while the
        // machine keeps the concrete one to call report() on.
        setup.overrides.push_back(
            connectivitySourceProvider.overrideWithValue(std::shared_ptr<ConnectivitySource>(network)));
        // The studio's features.
        auto registries = std::make_shared<Registries>();
        // The registries are filled while they can still be changed; the next line hands them on
        // as const.
        registerFeatures(*registries);
        setup.overrides.push_back(registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries)));
        // The setup is moved from here, so every override and factory has to be in it by now.
        auto view = std::make_unique<AppBootstrap>(std::move(setup));
        view->resize(1280, 800);
        view->show();
        return view;
    }

    void stopServer() { server.kill(); }
    // Back on the same port with the same data.
    void restartServer() { server.restart(); }
};

// Null until the main screen is really usable: the sign-in screen exists, its content is a
// MainScreen, the splash is gone and the rail is built. Tests poll it for that reason. A missing
// content is no special case, since dynamic_cast of a null pointer gives null.
MainScreen* mainScreenOf(AppBootstrap& studio) {
    if (!studio.root() || !studio.root()->signInScreen()) return nullptr;
    auto* screen = dynamic_cast<MainScreen*>(studio.root()->signInScreen()->content());
    return screen && !screen->showsSplash() && screen->rail() ? screen : nullptr;
}

QString screenshotPath(const QString& name) {
    const QDir dir(QStringLiteral(TESSARINE_SCREENSHOT_DIR));
    // Makes the folder itself along with any missing parents; a folder that is already there is no
    // error.
    dir.mkpath(QStringLiteral("."));
    return dir.filePath(name);
}

// The rail rebuilds its entries on each change; new ones show on the next turn of the loop.
bool railSettled(MainScreen* main) {
    // A section without an entry is passed over, so only an entry that exists and is still hidden
    // makes the rail count as unsettled.
    for (TessarineSection section : kTessarineSections)
        if (RailItem* entry = main->rail()->entryFor(section); entry && !entry->isVisible()) return false;
    return true;
}

// Qt picks the image format from the file's suffix, so `name` must carry one, as
// "projects_home.png" does. A failed assertion ends this helper and marks the test failed, but the
// calling test runs on.
void saveScreenshot(QWidget& widget, const QString& name) {
    const QString path = screenshotPath(name);
    // A picture left by an earlier run would otherwise pass the size check below.
    QFile::remove(path);
    ASSERT_TRUE(widget.grab().save(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo(path).size() > 0);
}

// Gives the first dialog under `window` that is visible, not closed and has exactly this title, or
// null. A closed dialog can still be among the children for a while, hence the check on top of
// visibility. Null makes it fit for polling.
TessarineDialog* openDialogTitled(QWidget* window, const QString& title) {
    // The dialog has no meta-object of its own: findChildren would take any widget for one.
    for (QWidget* w : window->findChildren<QWidget*>())
        if (auto* d = dynamic_cast<TessarineDialog*>(w); d && d->isVisible() && !d->isClosed() && d->title() == title)
            return d;
    return nullptr;
}

// The whole label must match, and hidden buttons are passed over; null when there is none.
QAbstractButton* buttonLabelled(QWidget* parent, const QString& label) {
    for (auto* b : parent->findChildren<QAbstractButton*>())
        if (b->text() == label && b->isVisible()) return b;
    return nullptr;
}

// In the raw string \n stays a backslash and an n, which JSON reads as the line break that ends
// the text. The text goes in unescaped, so it must hold no quotes, backslashes or control
// characters. delta("first words") gives [{"insert":"first words\n"}].
std::string delta(const std::string& text) { return R"([{"insert":")" + text + R"(\n"}])"; }

// Gives each test a fresh machine with its own server and no account. A test calls SignUp() first,
// since the other helpers reach through the running studio. Helpers that assert return only from
// themselves, so tests wrap them in ASSERT_NO_FATAL_FAILURE to stop there as well.
class MainScreenE2E : public ::testing::Test {
protected:
    // Registers the fixture's account through the form, step by step: address, code, password.
    // Each step waits for the form's next screen before it touches that screen's fields, because
    // the server answers in between.
    void SignUp() {
        studio = machine.startStudio();
        // The root and its sign-in screen are used without a null check below, so start-up has to
        // be finished first.
        ASSERT_TRUE(waitForServer([&] { return studio->state() == AppBootstrap::State::done; }));
        SignInScreen* screen = studio->root()->signInScreen();
        EmailSignInView* form = screen->form();
        click(form->buttonNamed(QStringLiteral("Sign up")));
        typeInto(form->emailField(), QString::fromStdString(email));
        click(form->primaryButton());
        ASSERT_TRUE(waitForServer([&] { return form->controller().screen() == EmailFlowScreen::registrationCode; }));
        // Read only after the form has moved to the code screen, by which time the server has made
        // the code for this address.
        const auto code = machine.server.latestCode(email);
        ASSERT_TRUE(code);
        typeInto(form->codeField(), QString::fromStdString(*code));
        click(form->primaryButton());
        ASSERT_TRUE(waitForServer([&] { return form->controller().screen() == EmailFlowScreen::finishRegistration; }));
        typeInto(form->newPasswordField(), QString::fromStdString(password));
        click(form->primaryButton());
        ASSERT_TRUE(waitForServer([&] { return mainScreenOf(*studio) != nullptr; })) << "the main screen did not show";
    }

    // Looked up afresh on each call, so it follows a restarted studio. It needs a studio to exist,
    // and it is null while the main screen is not up.
    MainScreen* main() { return mainScreenOf(*studio); }
    ProviderContainer& container() { return *studio->container(); }
    tessarine_client::Client& client() { return *container().read(clientProvider); }

    // Clicks the section's entry and waits for the switch, then checks that the content frame and
    // the rail's highlight agree with it. The section must have an entry on the rail.
    void goTo(TessarineSection section) {
        RailItem* entry = main()->rail()->entryFor(section);
        ASSERT_TRUE(entry) << sectionText(section).toStdString();
        click(entry);
        ASSERT_TRUE(waitForServer([&] { return main()->currentSection() == section; }))
            << sectionText(section).toStdString();
        EXPECT_EQ(main()->contentFrame()->position(), contentPosition(section));
        EXPECT_EQ(main()->rail()->highlighted(), section);
    }

    // Null when the frame holds no ProjectsHomeScreen at that position, so callers check it;
    // NewProject goes to the section first.
    ProjectsHomeScreen* projectsHome() {
        return dynamic_cast<ProjectsHomeScreen*>(
            main()->contentFrame()->screenAt(contentPosition(TessarineSection::projects)));
    }

    // A new project made from the Projects home's "New Project"; its card shows.
    void NewProject(const QString& title) {
        ASSERT_NO_FATAL_FAILURE(goTo(TessarineSection::projects));
        ProjectsHomeScreen* home = projectsHome();
        ASSERT_TRUE(home);
        auto* create = home->findChild<QAbstractButton*>(QStringLiteral("newProjectButton"));
        ASSERT_TRUE(create);
        ASSERT_EQ(create->text(), QStringLiteral("New Project"));
        // The click has to return with the dialog still open, for the wait below is what finds the
        // dialog's field and button.
        create->click();
        // The New Project dialog, filled in as the author would.
        QLineEdit* name = nullptr;
        QAbstractButton* createProject = nullptr;
        // Both pointers are set from inside the lambda and stay null until the dialog is there
        // with its name field and its primary button, so a half-built dialog just means another
        // turn.
        ASSERT_TRUE(waitUntil([&] {
            // The frame has no meta-object of its own: found by its C++ type.
            for (auto* widget : home->window()->findChildren<QWidget*>())
                if (auto* dialog = dynamic_cast<TessarineDialog*>(widget);
                    dialog && dialog->title() == QStringLiteral("New Project") && !dialog->isClosed())
                    if (auto* field = dialog->findChild<QWidget*>(QStringLiteral("nameField"))) {
                        name = field->findChild<QLineEdit*>(QStringLiteral("field"));
                        createProject = dialog->findChild<QAbstractButton*>(QStringLiteral("primaryButton"));
                    }
            return name && createProject;
        }));
        name->setText(title);
        createProject->click();
        // The card appears only after the server's answer, so from here on the project can also be
        // read through the client.
        ASSERT_TRUE(waitForServer([&] { return home->cardNames().contains(title); }))
            << home->cardNames().join(QStringLiteral(", ")).toStdString();
    }

    // The author's project of this title, as the server has it.
    std::optional<tessarine_client::Project> projectNamed(const QString& title) {
        // Goes from the signed-in user's id to the author's profile, and from there to the
        // projects. No profile and no match both give an empty result; of two projects with one
        // title the first is taken.
        const auto profile = await(
            client().author.getAuthorProfile(container().read(authSessionProvider)->currentSession()->authUserId));
        if (!profile) return std::nullopt;
        for (auto& p : await(client().projects.getProjectsForAuthor(*profile)))
            if (p.name == title.toStdString()) return p;
        return std::nullopt;
    }

    // A book, draft and chapter with one scene that has words, in the project.
    std::optional<tessarine_client::Scene> sceneIn(const tessarine_client::Project& project) {
        // Each record needs the one made before it: the draft takes the book's id, the chapter the
        // draft's, the scene the chapter's.
        const auto book = await(client().projects.createBook({.project = project, .title = "Book One"}));
        const auto draft = await(client().projects.createDraft({.name = "First", .bookId = book.id}));
        const auto chapter = await(
            client().projects.createChapter({.draftId = draft.id, .title = "Chapter One", .skipInitialScene = true}));
        // The chapter was made without its initial scene, so "Harbour" is the only one in it. The
        // result is empty when the server makes no scene, and the save below is then skipped.
        auto scene = await(client().projects.createScene({.chapterId = chapter.id, .name = "Harbour"}));
        // The counts are of the bare text: "first words" is 2 words, 2 more than the empty scene
        // had, and 5 + 1 + 5 = 11 characters without the closing line break.
        if (scene) await(client().projects.saveSceneContent(scene->id, delta("first words"), 2, 2, 11));
        return scene;
    }

    // Declared before the studio and so destroyed after it; the studio holds the address of this
    // machine's preferences.
    Machine machine;
    const std::string email = "shell@example.org";
    const std::string password = "Correct-horse-42";
    std::unique_ptr<AppBootstrap> studio;
};

// Every section that has an entry on the rail, in rail order; the collapsed rail is remembered
// across a restart of the studio.
TEST_F(MainScreenE2E, RailVisitsEverySectionAndRemembersBeingCollapsed) {
    ASSERT_NO_FATAL_FAILURE(SignUp());

    QStringList visited;
    for (TessarineSection section : kTessarineSections) {
        // A section may have no entry on the rail, and goTo() would fail on it.
        if (!main()->rail()->entryFor(section)) continue;
        ASSERT_NO_FATAL_FAILURE(goTo(section));
        visited << sectionLabel(section);
    }
    // Equal lists mean that the rail shows its entries in the order of kTessarineSections and that
    // no entry was left unvisited.
    EXPECT_EQ(visited, main()->rail()->entryLabels());
    ASSERT_NO_FATAL_FAILURE(goTo(TessarineSection::dashboard));
    ASSERT_TRUE(waitForServer([&] { return railSettled(main()); }));
    saveScreenshot(*studio, QStringLiteral("main_screen_rail_expanded.png"));

    // The click below toggles, so it collapses the rail only if the rail starts out expanded.
    ASSERT_FALSE(main()->rail()->isCollapsed());
    click(main()->rail()->collapseToggle());
    EXPECT_TRUE(main()->rail()->isCollapsed());
    // The rail collapses at once but the preference may be stored later; closing the studio before
    // that could lose it.
    ASSERT_TRUE(
        waitForServer([&] { return machine.prefs.getBool(QString::fromLatin1(kNavRailCollapsedKey)) == true; }));
    // The old studio must be gone first. Assigning straight over it would build the second while
    // the first still lives, both on the same preferences and cache.
    studio.reset();
    studio = machine.startStudio();
    // Nobody signs in here: the session in the machine's keychain has to be enough to reach the
    // main screen.
    ASSERT_TRUE(waitForServer([&] { return main() != nullptr; })) << "the main screen did not come back";
    ASSERT_TRUE(waitForServer([&] { return main()->rail()->isCollapsed(); })) << "the rail forgot it was collapsed";
    ASSERT_TRUE(waitForServer([&] { return railSettled(main()); }));
    saveScreenshot(*studio, QStringLiteral("main_screen_rail_collapsed.png"));
    // The restored state must also be one the toggle can undo.
    click(main()->rail()->collapseToggle());
    EXPECT_FALSE(main()->rail()->isCollapsed());
    studio.reset();
}

// A new project from the Projects home, found by the top bar's search by a part of its title.
TEST_F(MainScreenE2E, NewProjectIsFoundBySearch) {
    ASSERT_NO_FATAL_FAILURE(SignUp());
    const QString title = QStringLiteral("The Lighthouse Keeper");
    ASSERT_NO_FATAL_FAILURE(NewProject(title));
    ASSERT_TRUE(waitForServer([&] { return railSettled(main()); }));
    saveScreenshot(*studio, QStringLiteral("projects_home.png"));

    SearchBar* search = main()->topBar()->searchBar();
    ASSERT_TRUE(search);
    search->open();
    ASSERT_TRUE(search->isExpanded());
    // A part of the title in lower case, so the hit also shows that case does not matter.
    typeInto(search->field(), QStringLiteral("lighthouse"));
    ASSERT_TRUE(waitForServer([&] { return search->panelShown() && search->panelLines().contains(title); }))
        << search->panelLines().join(QStringLiteral(" | ")).toStdString();
    search->clearQuery();
    search->collapse();
    studio.reset();
}

// A world node found by the top bar's search: its hit stands under "World Building" with the
// globe, and a click on it opens the node's tab in the workspace.
TEST_F(MainScreenE2E, AWorldNodeFoundBySearchOpensItsTab) {
    ASSERT_NO_FATAL_FAILURE(SignUp());
    const QString title = QStringLiteral("Harbour Lights");
    ASSERT_NO_FATAL_FAILURE(NewProject(title));
    const auto project = projectNamed(title);
    ASSERT_TRUE(project);
    tessarine_client::WorldNode node;
    node.projectId = project->id;
    node.name = "Mara the lamplighter";
    node.type = tessarine_client::WorldNodeType::character;
    node.createdAt = tessarine_client::DateTime::now();
    // The server's record is kept because the tab's name is made from its id further down.
    const auto made = await(client().world.createNode(node));
    ASSERT_TRUE(waitForServer([&] { return railSettled(main()); }));

    SearchBar* search = main()->topBar()->searchBar();
    ASSERT_TRUE(search);
    click(search);
    ASSERT_TRUE(waitForServer([&] { return search->isExpanded(); }));
    typeInto(search->field(), QStringLiteral("lamplighter"));
    const QString name = QString::fromStdString(node.name);
    ASSERT_TRUE(waitForServer([&] { return search->panelShown() && search->panelLines().contains(name); }))
        << search->panelLines().join(QStringLiteral(" | ")).toStdString();
    // The heading is compared as the panel gives it, in capitals.
    EXPECT_TRUE(search->panelLines().contains(QStringLiteral("WORLD BUILDING")))
        << search->panelLines().join(QStringLiteral(" | ")).toStdString();
    QAbstractButton* hit = nullptr;
    // Searches every widget of the application, not just the studio's children, so the hit is
    // found whichever window the panel lives in. The text must equal the node's name.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isVisible() && b->text() == name) hit = b;
    ASSERT_TRUE(hit);
    saveScreenshot(*studio, QStringLiteral("search_world_node_hit.png"));
    click(hit);
    // A tab is known by its kind and the record's id in lower case, joined by a colon.
    const QString tab = QStringLiteral("worldNode:") + QString::fromStdString(made.id.toString()).toLower();
    ASSERT_TRUE(waitForServer([&] { return container().read(workspaceControllerProvider)->isTabOpen(tab); }));
    ASSERT_TRUE(waitForServer([&] { return !search->isExpanded() && railSettled(main()); }));
    // The hit's own area is shown, with its tab, not the projects home.
    EXPECT_TRUE(waitForServer([&] { return main()->currentSection() == TessarineSection::workspace; }));
    saveScreenshot(*studio, QStringLiteral("search_world_node_opened.png"));
    studio.reset();
}

// The server goes away and the machine loses its network: the banner says so, a note written
// meanwhile waits in the queue, and is replayed when both return.
TEST_F(MainScreenE2E, OfflineNoteWaitsAndIsReplayed) {
    ASSERT_NO_FATAL_FAILURE(SignUp());
    const QString title = QStringLiteral("Tides");
    ASSERT_NO_FATAL_FAILURE(NewProject(title));
    const auto project = projectNamed(title);
    ASSERT_TRUE(project);

    OfflineBanner* banner = main()->offlineBanner();
    ASSERT_TRUE(banner);
    EXPECT_FALSE(banner->isVisible());
    // Server and network both go, and the banner has to blame the server.
    ASSERT_NO_FATAL_FAILURE(machine.stopServer());
    machine.network->report(QStringLiteral("none"));
    ASSERT_TRUE(waitForServer([&] { return banner->isVisible(); }));
    // The server lives on this machine: its silence is its own, whatever the network says.
    EXPECT_EQ(banner->content().text,
              QStringLiteral("The server cannot be reached — your changes will be saved when it answers again."));

    tessarine_client::Note note;
    note.projectId = project->id;
    note.project = *project;
    note.name = "Tide tables";
    note.content = delta("high water at six");
    note.createdAt = tessarine_client::DateTime::now();
    OperationEntry createNote;
    // The note is not sent through the client but queued as an operation: the type says what to
    // replay, and the payload carries the whole note as JSON text together with its id.
    createNote.id = "1_create_note";
    createNote.type = WorldOp::createNote;
    createNote.payload = {{"tempId", note.id.toString()}, {"noteJson", tessarine_client::dumpJson(note.toJson())}};
    container().read(writeQueueProvider.notifier()).enqueue(createNote);
    // One entry in the queue reads as "1 change queued". Only that part is compared, as the banner
    // says more around it.
    ASSERT_TRUE(waitForServer([&] { return banner->content().text.contains(QStringLiteral("1 change queued")); }))
        << banner->content().text.toStdString() << " queued: " << container().read(writeQueueProvider).count();

    // The server comes back before the network does, so a replay set off by the network report
    // finds it answering.
    ASSERT_NO_FATAL_FAILURE(machine.restartServer());
    machine.network->report(QStringLiteral("wifi"));
    ASSERT_TRUE(waitForServer([&] { return banner->content().text == QStringLiteral("Back online."); }))
        << banner->content().text.toStdString();
    // Checked without a wait: once the banner says "Back online." nothing may be left in the
    // queue.
    EXPECT_EQ(container().read(writeQueueProvider).count(), 0u);
    const auto notes = await(client().note.getNotesForProject(project->id));
    // Exactly one note, so the replay neither lost it nor created it twice.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes.front().name, "Tide tables");
    EXPECT_EQ(notes.front().content, delta("high water at six"));
    studio.reset();
}

// A scene changed here while offline and on another device meanwhile: the author chooses, and
// the choice is what the server keeps.
TEST_F(MainScreenE2E, SceneConflictIsTheAuthorsChoice) {
    ASSERT_NO_FATAL_FAILURE(SignUp());
    const QString title = QStringLiteral("Harbour Lights");
    ASSERT_NO_FATAL_FAILURE(NewProject(title));
    const auto project = projectNamed(title);
    ASSERT_TRUE(project);
    const auto scene = sceneIn(*project);
    ASSERT_TRUE(scene);

    // Signs in while the server is up, and stays signed in for both rounds.
    OtherDevice other(machine.server.address(), email, password);
    struct Round {
        QString choice;
        std::string expected;
    };
    // The expected texts carry the round's number, so the order of the rows matters: row 0 keeps
    // this studio's text, row 1 the other device's.
    const Round rounds[] = {
        {QStringLiteral("Keep my offline changes"), "mine, round 0"},
        {QStringLiteral("Use server version"), "theirs, round 1"},
    };
    int round = 0;
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.choice.toStdString());
        // Read anew in each round, because the round before it has changed the scene and its
        // stamp.
        const auto baseline = await(client().projects.getSceneLastUpdated(scene->id));
        ASSERT_TRUE(baseline);
        machine.network->report(QStringLiteral("none"));
        // The studio has to know it is offline before the save is queued; otherwise the save could
        // go out at once and meet no conflict.
        ASSERT_TRUE(waitForServer([&] { return !isOnline(container()); }));
        OperationEntry save;
        // Gives "10_save_scene" and then "11_save_scene", so the two rounds never share an id.
        save.id = std::to_string(10 + round) + "_save_scene";
        save.type = ManuscriptOp::saveSceneContent;
        const std::string mine = "mine, round " + std::to_string(round);
        // The baseline is the server's stamp from before either side wrote. It travels with the
        // save so that the replay can tell that the scene has changed since.
        save.payload = {{"sceneId", scene->id.toString()},
                        {"content", delta(mine)},
                        {"wordCount", 3},
                        {"wordCountDiff", 0},
                        {"characterCount", 13},
                        {"baseline", *baseline}};
        container().read(writeQueueProvider.notifier()).enqueue(save);
        // The other device saves until the server's stamp has moved past the baseline.
        const std::string theirs = "theirs, round " + std::to_string(round);
        // Only the studio's network is down, so the other device still reaches the server. Saving
        // the same text again changes nothing but the stamp.
        ASSERT_TRUE(waitForServer([&] {
            await(other.client.projects.saveSceneContent(scene->id, delta(theirs), 3, 0, 14));
            return await(other.client.projects.getSceneLastUpdated(scene->id)) != baseline;
        }));

        machine.network->report(QStringLiteral("wifi"));
        TessarineDialog* dialog = nullptr;
        // The single equals sign is meant: the lambda stores the dialog it finds, and the pointer
        // itself is the answer to the wait.
        ASSERT_TRUE(
            waitForServer([&] { return (dialog = openDialogTitled(studio.get(), QStringLiteral("Sync Conflict"))); }));
        // While the dialog is open the conflict stays in the queue's state, undecided.
        EXPECT_TRUE(container().read(writeQueueProvider).pendingConflict.has_value());
        QAbstractButton* choice = buttonLabelled(dialog, r.choice);
        ASSERT_TRUE(choice);
        click(choice);
        // An empty queue alone is not the end: the sync must also have stopped and the conflict be
        // cleared, or the next round would start in the middle of this one.
        ASSERT_TRUE(waitForServer([&] {
            const auto& q = container().read(writeQueueProvider);
            return q.count() == 0 && !q.syncing && !q.pendingConflict;
        }));
        EXPECT_FALSE(container().read(writeQueueProvider).lastError.has_value());
        // Read through the other device, so the text comes from the server and not from anything
        // the studio holds.
        EXPECT_EQ(await(other.client.projects.getSceneContent(scene->id)), delta(r.expected));
        ++round;
    }
    studio.reset();
}

}  // namespace
