/*
 * Builds the complete studio inside the test process, against a local server, and drives it
 * through its own widgets. A start joins the server address, session store, cache folder,
 * preferences and network into one AppBootstrap; the form helpers then bring an author to the main
 * screen, which the section, tree and dialog helpers need. Most helpers act once and then wait for
 * a visible result, because the server and the widgets answer later. Pointer helpers use xdotool
 * on a real X display, and several fall back to events sent within the process. Closing comes last
 * and waits for the client to be released.
 */
#include "studio_harness.h"

#include "app/registered_features.h"
#include "core/local/cache_store.h"
#include "core/preferences/display_preferences.h"
#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/navigation_provider.h"
#include "core/registry/registries.h"
#include "core/session/app_session.h"
#include "features/tools/ai_platforms.h"
#include "features/workspace/tree/tree_model.h"
#include "features/writing_rail/editor_right_toolbar.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/workspace/workspace_section.h"
#include "shell/app/app_root.h"
#include "shell/main_screen/main_content_frame.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "shell/sign_in/email_sign_in_view.h"
#include "shell/sign_in/sign_in_screen.h"
#include "shell/startup/startup_widgets.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QCursor>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace tessarine_testing {

using namespace tessarine_studio;

// The keychain, network, session store factory and overrides are passed as copies, so the machine
// keeps its own and can start another studio after this one is closed. That second studio finds
// the same session, cache folder and preferences.
std::unique_ptr<AppBootstrap> StudioMachine::startStudio(QSize size) {
    return startStudioOn(server.address(), keychain, dir.filePath(QStringLiteral("cache")), prefs, network, size,
                         sessionStore, overrides);
}

// The preferences come by reference and are not copied, so they must outlive the returned studio.
// The other parts are taken by value and moved into the set-up. The studio is already shown on
// return, but its start-up may still be running; callers wait for State::done before they touch
// the form.
std::unique_ptr<AppBootstrap> startStudioOn(const std::string& serverAddress,
                                            std::shared_ptr<tessarine_client::SessionStore> keychain,
                                            const QString& cacheDir, PreferenceStore& prefs,
                                            std::shared_ptr<FakeConnectivity> network, QSize size,
                                            std::function<std::shared_ptr<tessarine_client::SessionStore>()> sessionStore,
                                            std::vector<Override> overrides) {
    BootstrapOptions options;
    // A given factory wins and the keychain is then left unused. Otherwise the lambda holds the
    // keychain and hands out that same store at each call, which is how a session saved by one
    // studio is there for the next.
    if (sessionStore) options.sessionStore = std::move(sessionStore);
    else options.sessionStore = [store = std::move(keychain)] { return store; };
    options.connectivityMonitor = [] { return std::make_shared<QObject>(); };
    options.delay = deadlineThatNeverPasses;
    AppBootstrap::Setup setup;
    setup.bootstrapper = std::make_unique<Bootstrapper>(QString::fromStdString(serverAddress), std::move(options));
    // As the studio's own start-up does, the cache folder exists before the store is used.
    EXPECT_TRUE(QDir().mkpath(cacheDir));
    setup.cacheStore = std::make_shared<CacheStore>(cacheDir);
    // This runs only when the studio asks for its content, not here. The container is looked up at
    // that moment, so it must exist by then. The parent passed in owns the new screen.
    setup.content = [](QWidget* parent) -> QWidget* { return new MainScreen(*appProviderContainer(), parent); };
    setup.overrides.push_back(preferenceStoreProvider.overrideWithValue(&prefs));
    setup.overrides.push_back(
        connectivitySourceProvider.overrideWithValue(std::shared_ptr<ConnectivitySource>(std::move(network))));
    // Filled while still mutable, then handed over as a pointer to const: features must be
    // registered before the override below is made.
    auto registries = std::make_shared<Registries>();
    registerFeatures(*registries);
    setup.overrides.push_back(registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries)));
    // The caller's overrides go in last, behind the ones set above. They are moved out of this
    // function's own copy, so the vector of a StudioMachine stays whole for its next start.
    for (Override& o : overrides) setup.overrides.push_back(std::move(o));
    auto view = std::make_unique<AppBootstrap>(std::move(setup));
    view->move(0, 0);
    view->resize(size);
    view->show();
    return view;
}

// Leaves the caller's pointer null, and does nothing when it is null already, so a second call is
// harmless.
void closeStudio(std::unique_ptr<AppBootstrap>& studio) {
    if (!studio) return;
    // Only a weak pointer may be kept across the reset: a shared one here would hold the client
    // itself, and the wait below could never succeed. It has to be taken before the reset, while
    // the container is still there to be asked. Without a container it stays empty, counts as
    // expired and the wait ends at once.
    std::weak_ptr<tessarine_client::Client> client;
    if (ProviderContainer* container = studio->container()) client = container->read(clientProvider);
    studio.reset();
    EXPECT_TRUE(waitForServer([&] { return client.expired(); })) << "the closed studio's client is still held";
}

// Serves as a wait condition as well as a finder, so each stage that may not exist yet gives null
// instead of a crash. The rail is part of the test, which lets callers use main->rail() without
// checking it again.
MainScreen* mainScreenOf(AppBootstrap& studio) {
    if (!studio.root() || !studio.root()->signInScreen()) return nullptr;
    auto* screen = dynamic_cast<MainScreen*>(studio.root()->signInScreen()->content());
    return screen && !screen->showsSplash() && screen->rail() ? screen : nullptr;
}

// Each click sends the form to its next page only after an answer, so the controller's screen is
// awaited before the next field is filled. A failed ASSERT returns from this function only; the
// caller has to check for it.
void signUpThroughForm(AppBootstrap& studio, const LocalServer& server, const std::string& email,
                       const std::string& password) {
    ASSERT_TRUE(waitForServer([&] { return studio.state() == AppBootstrap::State::done; }));
    // Fetched only after start-up is done, since root() and its sign-in screen are used here
    // without a null check.
    EmailSignInView* form = studio.root()->signInScreen()->form();
    click(form->buttonNamed(QStringLiteral("Sign up")));
    typeInto(form->emailField(), QString::fromStdString(email));
    click(form->primaryButton());
    ASSERT_TRUE(waitForServer([&] { return form->controller().screen() == EmailFlowScreen::registrationCode; }));
    // Read once, without a wait: the mail must be in the outbox by the time the form shows its
    // code page.
    const auto code = server.latestCode(email);
    ASSERT_TRUE(code) << "no registration mail to " << email;
    typeInto(form->codeField(), QString::fromStdString(*code));
    click(form->primaryButton());
    ASSERT_TRUE(waitForServer([&] { return form->controller().screen() == EmailFlowScreen::finishRegistration; }));
    typeInto(form->newPasswordField(), QString::fromStdString(password));
    click(form->primaryButton());
    ASSERT_TRUE(waitForServer([&] { return mainScreenOf(studio) != nullptr; })) << "the main screen did not show";
}

void signInThroughForm(AppBootstrap& studio, const std::string& email, const std::string& password) {
    ASSERT_TRUE(waitForServer([&] { return studio.state() == AppBootstrap::State::done; }));
    SignInScreen* screen = studio.root()->signInScreen();
    // A finished start-up does not mean that nobody is signed in. A studio that stays signed in
    // from a kept session runs out of time here, so sign out first or start with an empty store.
    ASSERT_TRUE(waitForServer([&] { return screen->state() == SignInScreen::State::signedOut; }));
    EmailSignInView* form = screen->form();
    // Goes to the login page through the controller, so it does not matter which page the form was
    // left on. Both fields are cleared below for the same reason: they may hold text from an
    // earlier attempt.
    form->controller().navigateTo(EmailFlowScreen::login);
    form->emailField()->clear();
    typeInto(form->emailField(), QString::fromStdString(email));
    form->passwordField()->clear();
    typeInto(form->passwordField(), QString::fromStdString(password));
    click(form->primaryButton());
    ASSERT_TRUE(waitForServer([&] { return screen->state() == SignInScreen::State::signedIn && mainScreenOf(studio); }))
        << "the main screen did not show";
}

// The text must match an entry exactly, case included, as findText does by default. A disabled or
// hidden combo fails at the wait for the list, not at the click.
void chooseInCombo(QComboBox* combo, const QString& text) {
    ASSERT_TRUE(combo);
    ASSERT_GE(combo->findText(text), 0) << text.toStdString() << " is not offered";
    QTest::mouseClick(combo, Qt::LeftButton, {}, combo->rect().center());
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); })) << "the drop-down did not open";
    // A drop-down takes no release for a double-click's time after it opened (a press that opened
    // it may be released over an entry): that time must really pass.
    runFor(std::chrono::milliseconds(QApplication::doubleClickInterval() + 100));
    // The list may have been filled again meanwhile, its rows moved (one that loaded late): the
    // entry is looked up by its text when it is clicked, with no event in between. On a busy
    // machine the list may not be laid out yet: click only where the entry really is.
    int index = -1;
    QRect item;
    // Every pass looks up the row, scrolls to it and measures it again. The last pass leaves its
    // results in index and item, which the click and the failure message below use.
    ASSERT_TRUE(waitUntil([&] {
        index = combo->findText(text);
        if (index < 0) return false;
        const QModelIndex entry = combo->model()->index(index, 0);
        list->scrollTo(entry);
        item = list->visualRect(entry);
        return item.isValid() && list->viewport()->rect().contains(item.center());
    })) << "the entry " << text.toStdString() << " is not shown in the drop-down";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    ASSERT_TRUE(waitUntil([&] { return !list->isVisible(); }))
        << "the drop-down stayed open after a click on " << text.toStdString() << " (current row "
        << list->currentIndex().row() << ", wanted " << index << ")";
}

void chooseInMenuOf(QWidget* opener, const QString& label) {
    ASSERT_TRUE(opener);
    bool chosen = false;
    // The timer has to be set before the click, because the click may not return until the menu
    // closes. The lambda then runs inside the menu's own event loop and picks the entry from
    // there.
    QTimer::singleShot(0, [&chosen, label] {
        waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; });
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            for (QAction* a : menu->actions())
                if (a->text() == label) {
                    // Set before the click, which may not return until whatever the entry starts
                    // has finished.
                    chosen = true;
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                }
    });
    QTest::mouseClick(opener, Qt::LeftButton, {}, opener->rect().center());
    ASSERT_TRUE(waitUntil([&] { return chosen && !QApplication::activePopupWidget(); })) << label.toStdString();
}

// Needs a studio whose container exists, since the pointer is not checked.
ProviderContainer& containerOf(AppBootstrap& studio) { return *studio.container(); }

// The reference does not keep the client alive: use it only while the studio is open, and never
// across closeStudio.
tessarine_client::Client& clientOf(AppBootstrap& studio) { return *containerOf(studio).read(clientProvider); }

// A dialog can be closed and yet still visible, so both are asked; otherwise a test could pick up
// the one it has just dismissed.
TessarineDialog* openDialogTitled(QWidget* window, const QString& title) {
    for (TessarineDialog* d : window->findChildren<TessarineDialog*>())
        if (d->isVisible() && !d->isClosed() && d->title() == title) return d;
    return nullptr;
}

// The text is compared raw, mnemonic included: a button set to "&Save" is not found as "Save".
// Hidden buttons are passed over, so a page in the background with the same label does not get in
// the way.
QAbstractButton* buttonLabelled(QWidget* parent, const QString& label) {
    for (auto* b : parent->findChildren<QAbstractButton*>())
        if (b->text() == label && b->isVisible()) return b;
    return nullptr;
}

void goToSection(tessarine_studio::AppBootstrap& studio, tessarine_studio::TessarineSection section) {
    tessarine_studio::MainScreen* main = mainScreenOf(studio);
    ASSERT_TRUE(main);
    tessarine_studio::RailItem* entry = main->rail()->entryFor(section);
    ASSERT_TRUE(entry);
    click(entry);
    ASSERT_TRUE(waitForServer([&] { return main->currentSection() == section; }));
}

// Switches the setting on the server directly, behind the studio's back, and therefore needs a
// signed-in author: the current session is used unchecked.
void turnAiOn(AppBootstrap& studio) {
    ProviderContainer& container = containerOf(studio);
    tessarine_client::Client& client = clientOf(studio);
    const auto profile = await(client.author.getAuthorProfile(container.read(authSessionProvider)->currentSession()->authUserId));
    ASSERT_TRUE(profile);
    await(client.author.setAiEnabled(profile->id, true));
    // The studio still holds the profile it read before the change. Without this it would have no
    // reason to read it again, and the rail entry might not appear.
    container.invalidate(authorProfileProvider);
    MainScreen* main = mainScreenOf(studio);
    ASSERT_TRUE(main);
    // The entry is looked up anew at each try, since the rail may replace its items. It must also
    // be visible, as an entry can exist while hidden.
    ASSERT_TRUE(waitForServer([&] {
        RailItem* entry = main->rail()->entryFor(TessarineSection::tools);
        return entry && entry->isVisible();
    }));
}

void connectLocalOllama(AppBootstrap& studio, const QString& address) {
    ProviderContainer& container = containerOf(studio);
    const auto status = await(clientOf(studio).userApiKeys.saveLocalConnection(
        AiPlatform::ollama, address.toStdString(), "llama3", std::nullopt, false, true, std::nullopt));
    // A missing verdict counts as a failure, the same as a negative one.
    ASSERT_TRUE(status.isValid.value_or(false));
    container.invalidate(apiKeysProvider);
    ASSERT_TRUE(waitForServer([&] {
        const auto keys = container.read(apiKeysProvider);
        // After the invalidation the old list may still be there while the new one loads, so a
        // value alone is not enough. The order matters too: hasValue() guards the dereference at
        // the end. Any entry in the reloaded list ends the wait.
        return keys.hasValue() && !keys.isLoading() && !keys.valueOrNull()->empty();
    }));
}

void openSocialTab(tessarine_studio::AppBootstrap& studio, tessarine_studio::SocialSubSection entry) {
    ASSERT_NO_FATAL_FAILURE(goToSection(studio, TessarineSection::social));
    RailItem* sub = nullptr;
    // The sub-entries may show up only after the section has opened, so the lookup is repeated;
    // the condition itself stores the item that is clicked next.
    ASSERT_TRUE(waitForServer([&] { return (sub = mainScreenOf(studio)->rail()->subEntryFor(entry)) != nullptr; }));
    click(sub);
    ASSERT_TRUE(waitForServer([&] { return containerOf(studio).read(socialSubSectionProvider) == entry; }));
}

tessarine_studio::WorkspaceTree* projectTreeOf(tessarine_studio::AppBootstrap& studio) {
    using namespace tessarine_studio;
    MainScreen* main = mainScreenOf(studio);
    if (!main) return nullptr;
    // A place with no screen yet, or with one of another type, gives null through the cast, so
    // callers can poll this.
    auto* section =
        dynamic_cast<WorkspaceSection*>(main->contentFrame()->screenAt(contentPosition(TessarineSection::workspace)));
    return section ? section->projectTree() : nullptr;
}

QToolButton* booksSectionAdd(tessarine_studio::WorkspaceTree& tree) {
    QToolButton* add = nullptr;
    // The pane and its buttons are searched again at each try, as they may be built late. The
    // wait's own result can be dropped: add is still null when time ran out.
    waitUntil([&] {
        QWidget* pane = tree.sectionPane(tessarine_studio::WSSection::books);
        if (!pane) return false;
        for (auto* b : pane->findChildren<QToolButton*>(QStringLiteral("sectionAdd")))
            if (b->isVisible()) add = b;
        return add != nullptr;
    });
    return add;
}

// Takes at most one step per call and reports nothing until the row is ready, so it must be
// polled. For a row under collapsed A and, inside it, collapsed B, one call opens A, a later one
// opens B, another may scroll, and the last returns the rectangle. Calls made during an unfolding
// do nothing.
TreeRowSpot treeRowSpot(tessarine_studio::WorkspaceTree& tree, const QString& id) {
    using namespace tessarine_studio;
    const TreeNode* row = tree.findNode(id);
    if (!row) return {};
    // The topmost node tells which section the row belongs to: it is compared with each section's
    // root to find the view that shows it.
    const TreeNode* top = row;
    while (top->parent) top = top->parent;
    SectionTreeView* view = nullptr;
    for (WSSection section : kWSSections)
        if (tree.sectionRoot(section) == top) view = tree.sectionView(section);
    // No view gives no model, so this one check covers both. While the view animates, its
    // rectangles are still moving and a click could land on another row.
    auto* model = view ? qobject_cast<WorkspaceTreeModel*>(view->model()) : nullptr;
    if (!model || view->isAnimating()) return {};
    // The outermost collapsed row above it first, by its chevron (left of the row's content).
    const TreeNode* closed = nullptr;
    // Stops before the topmost node, which is the section's root and not a row. Going upwards,
    // each collapsed row replaces the one before, so the outermost is left; the inner ones have no
    // place on screen until it opens.
    for (const TreeNode* n = row->parent; n && n->parent; n = n->parent)
        if (!view->isExpanded(model->indexOf(n))) closed = n;
    if (closed) {
        const QModelIndex index = model->indexOf(closed);
        view->scrollTo(index);
        const QRect r = view->visualRect(index);
        // An empty rectangle means the row is not laid out yet; the click is then left to a later
        // call. A row whose content starts at x = 40 is clicked at x = 32.
        if (!r.isEmpty()) QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(r.left() - 8, r.center().y()));
        return {};
    }
    const QModelIndex index = model->indexOf(row);
    QRect r = view->visualRect(index);
    // The whole row must be inside, not just its centre, because callers may aim at any point of
    // it. A null rectangle is never contained, so a row without a place yet is scrolled to as
    // well.
    if (!view->viewport()->rect().contains(r)) {
        view->scrollTo(index);
        return {};
    }
    return {view->viewport(), r};
}

bool hasXdotool() { return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(); }

// On other platforms, such as offscreen, there is no X pointer for xdotool to move, even if the
// program is installed.
bool canDragForReal() { return QGuiApplication::platformName() == QStringLiteral("xcb") && hasXdotool(); }

bool realDrag(QPoint from, QPoint to) {
    auto arg = [](int v) { return QString::number(v); };
    // xdotool's "mousemove --sync" waits for a move that never comes when the pointer is there.
    QStringList steps;
    if (QCursor::pos() != from)
        steps << QStringLiteral("mousemove") << QStringLiteral("--sync") << arg(from.x()) << arg(from.y());
    steps << QStringLiteral("mousedown") << QStringLiteral("1");
    // Small paced steps, then a dwell with two wiggles over the target: a busy machine may start the
    // drag late, and the drag only learns of its target from moves made after it started.
    const QPoint start = from + QPoint(12, 12);
    // The first move, 12 pixels each way, goes beyond Qt's default drag distance of 10. From
    // (100,100) to (412,412) the points are (112,112), (212,212), (312,312), (412,412), (414,413)
    // and (412,412). With 0.35 s after each, the drag takes at least 2.1 s.
    const QPoint points[] = {start, start + (to - start) / 3, start + (to - start) * 2 / 3, to, to + QPoint(2, 1), to};
    for (const QPoint& p : points)
        steps << QStringLiteral("mousemove") << QStringLiteral("--sync") << arg(p.x()) << arg(p.y())
              << QStringLiteral("sleep") << QStringLiteral("0.35");
    steps << QStringLiteral("mouseup") << QStringLiteral("1");
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), steps);
    // The studio lives in this same process and must handle the pointer's events while xdotool
    // runs, so events are kept going here; a blocking waitForFinished() would stall the drag.
    const bool done = waitUntil([&] { return xdo.state() == QProcess::NotRunning; }, std::chrono::seconds(30));
    return done && xdo.exitStatus() == QProcess::NormalExit && xdo.exitCode() == 0;
}

// True says only that xdotool is finished. The studio may not have handled the click yet, so
// callers still wait for its effect.
bool realClick(QPoint at, int button) {
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                                          QString::number(at.y()), QStringLiteral("sleep"), QStringLiteral("0.1"),
                                          QStringLiteral("click"), QString::number(button)});
    const bool done = waitUntil([&] { return xdo.state() == QProcess::NotRunning; }, std::chrono::seconds(30));
    return done && xdo.exitStatus() == QProcess::NormalExit && xdo.exitCode() == 0;
}

void showRailPanel(tessarine_studio::EditorRightToolbar* rail, const QString& id) {
    ASSERT_TRUE(rail);
    QAbstractButton* button = rail->button(id);
    ASSERT_TRUE(button) << id.toStdString();
    const auto shown = [&] { return button->property("highlighted").toBool(); };
    // Clicked only when the panel is not shown, since a click on a shown one might close it. A
    // button without the property reads as not shown.
    if (!shown()) click(button);
    ASSERT_TRUE(waitUntil(shown)) << id.toStdString();
}

void doubleClick(QWidget* widget, QPoint at) {
    ASSERT_TRUE(widget);
    // Without a drivable pointer the events go straight to the widget and are handled before the
    // call returns. The other path passes through the X server.
    if (!canDragForReal()) {
        QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
        return;
    }
    const QPoint screen = widget->mapToGlobal(at);
    QProcess xdo;
    // The two clicks come 60 ms apart, well within Qt's usual double-click interval of 400 ms, so
    // they are joined into one double click.
    xdo.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(screen.x()),
                                          QString::number(screen.y()), QStringLiteral("sleep"), QStringLiteral("0.1"),
                                          QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                          QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return xdo.state() == QProcess::NotRunning; }, std::chrono::seconds(30)));
    ASSERT_EQ(xdo.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(xdo.exitCode(), 0);
}

// Activation is a request that the window system grants later, hence the wait. Pass a top-level
// window: activeWindow() never returns a child widget, so a child would run out the time.
bool activateForKeys(QWidget* window) {
    window->activateWindow();
    window->raise();
    return waitUntil([&] { return QApplication::activeWindow() == window; });
}

void pointerDrag(QWidget* widget, QPoint from, QPoint to) {
    ASSERT_TRUE(widget);
    if (canDragForReal()) {
        ASSERT_TRUE(realDrag(widget->mapToGlobal(from), widget->mapToGlobal(to)));
        // xdotool is done once it has sent the release; the studio has it when no button is down.
        ASSERT_TRUE(waitUntil([] { return QGuiApplication::mouseButtons() == Qt::NoButton; }));
        // The release may have posted further work, such as a drop's updates; it is run before the
        // caller looks at the outcome.
        drainEvents();
        return;
    }
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    const int steps = 8;
    // Counts from 1 to 8, so the start point is not repeated and the last move lands exactly on
    // the target. From (0,0) to (80,40) each step adds (10,5).
    for (int i = 1; i <= steps; ++i) {
        const QPointF at = QPointF(from) + QPointF(to - from) * (double(i) / steps);
        // A move has no button of its own; the held left button goes in the buttons argument.
        // Without it a widget would take this for hovering and not for a drag.
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

void rightClick(QWidget* widget, QPoint at) {
    ASSERT_TRUE(widget);
    if (canDragForReal()) {
        ASSERT_TRUE(realClick(widget->mapToGlobal(at), 3));
        return;
    }
    // Only the context menu event is sent, with no press or release. If the widget answers with a
    // menu that runs its own loop, sendEvent does not return until that menu closes, so the choice
    // must be arranged beforehand.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

namespace {

// The entry itself, or the entry whose submenu holds it.
QAction* entryTowards(QMenu* menu, const QString& label) {
    // The result is an entry of this menu itself, never one from deeper down. Entries are tried in
    // order, so a submenu that holds the label wins over a plain entry of that name further down.
    for (QAction* action : menu->actions()) {
        if (action->text() == label) return action;
        if (action->menu() && menuEntryLabelled(action->menu(), label)) return action;
    }
    return nullptr;
}

}  // namespace

bool chooseFromNextMenu(const std::function<void()>& open, const QString& label) {
    bool chosen = false;
    QPointer<QMenu> opened;  // the submenu last opened on the way
    QElapsedTimer since;
    since.start();
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Gives up after 20 s, which is inside the 30 s wait at the end. Closing the menu matters
        // when its own loop holds up open(), which could otherwise never return.
        if (since.elapsed() > 20000) {
            poll.stop();
            if (menu) menu->close();
            return;
        }
        if (!menu || !menu->isVisible() || menu == opened) return;
        QAction* entry = entryTowards(menu, label);
        if (!entry) return;
        const QPoint at = menu->actionGeometry(entry).center();
        if (entry->menu()) {
            opened = entry->menu();
            QTest::mouseMove(menu, at);
            QTest::mouseClick(menu, Qt::LeftButton, {}, at);
            return;
        }
        // The timer is stopped and the result noted before the click, because the click may run an
        // event loop in which another tick would click again.
        poll.stop();
        chosen = true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    });
    // Must be running before open() is called: with a menu that runs its own loop, open() returns
    // only after the menu has closed, and the ticks inside that loop do the work.
    poll.start();
    open();
    // The timer stops on giving up too, so chosen tells the two endings apart. The last wait makes
    // sure that no popup is left to swallow the next click.
    return waitUntil([&] { return !poll.isActive(); }, std::chrono::seconds(30)) && chosen &&
           waitUntil([] { return QApplication::activePopupWidget() == nullptr; });
}

QString screenshotFolderPath(const QString& folder, const QString& name) {
    const QDir dir(folder);
    // Makes the folder itself, with any parents it lacks. The result is not checked here; a folder
    // that could not be made shows up when saveShotTo opens the file. The ending is compared with
    // case: "a" becomes "a.png", and "a.PNG" becomes "a.PNG.png".
    dir.mkpath(QStringLiteral("."));
    return dir.filePath(name.endsWith(QStringLiteral(".png")) ? name : name + QStringLiteral(".png"));
}

void saveShotTo(QWidget& widget, const QString& path) {
    drainEvents();
    // Made whole in memory, then put in place by a rename: two copies of one program side by side
    // (a soak run) each leave a whole picture, and neither removes or cuts the other's.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Takes the whole top-level window even when a child is passed. Dialogs that are windows of
    // their own are not in the picture.
    ASSERT_TRUE(widget.window()->grab().save(&buffer, "PNG")) << path.toStdString();
    EXPECT_GT(png.size(), 0);
    QSaveFile file(path);
    // The steps stop at the first that fails. Until commit() succeeds the data is in a temporary
    // file, which is dropped on failure, so an earlier picture at this path stays as it was.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(png) == png.size() && file.commit()) << path.toStdString();
}

}  // namespace tessarine_testing
