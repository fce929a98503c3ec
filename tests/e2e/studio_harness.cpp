#include "studio_harness.h"

#include "app/registered_features.h"
#include "core/local/cache_store.h"
#include "core/preferences/display_preferences.h"
#include "core/providers/client_provider.h"
#include "core/registry/registries.h"
#include "core/session/app_session.h"
#include "features/workspace/workspace_section.h"
#include "shell/app/app_root.h"
#include "shell/main_screen/main_content_frame.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "shell/sign_in/email_sign_in_view.h"
#include "shell/sign_in/sign_in_screen.h"
#include "shell/startup/startup_widgets.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace tessarine_testing {

using namespace tessarine_studio;

std::unique_ptr<AppBootstrap> StudioMachine::startStudio(QSize size) {
    return startStudioOn(server.address(), keychain, dir.filePath(QStringLiteral("cache")), prefs, network, size,
                         sessionStore);
}

std::unique_ptr<AppBootstrap> startStudioOn(const std::string& serverAddress,
                                            std::shared_ptr<tessarine_client::SessionStore> keychain,
                                            const QString& cacheDir, PreferenceStore& prefs,
                                            std::shared_ptr<FakeConnectivity> network, QSize size,
                                            std::function<std::shared_ptr<tessarine_client::SessionStore>()> sessionStore) {
    BootstrapOptions options;
    if (sessionStore) options.sessionStore = std::move(sessionStore);
    else options.sessionStore = [store = std::move(keychain)] { return store; };
    options.connectivityMonitor = [] { return std::make_shared<QObject>(); };
    options.delay = deadlineThatNeverPasses;
    AppBootstrap::Setup setup;
    setup.bootstrapper = std::make_unique<Bootstrapper>(QString::fromStdString(serverAddress), std::move(options));
    // As the studio's own start-up does, the cache folder exists before the store is used.
    EXPECT_TRUE(QDir().mkpath(cacheDir));
    setup.cacheStore = std::make_shared<CacheStore>(cacheDir);
    setup.content = [](QWidget* parent) -> QWidget* { return new MainScreen(*appProviderContainer(), parent); };
    setup.overrides.push_back(preferenceStoreProvider.overrideWithValue(&prefs));
    setup.overrides.push_back(
        connectivitySourceProvider.overrideWithValue(std::shared_ptr<ConnectivitySource>(std::move(network))));
    auto registries = std::make_shared<Registries>();
    registerFeatures(*registries);
    setup.overrides.push_back(registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries)));
    auto view = std::make_unique<AppBootstrap>(std::move(setup));
    view->move(0, 0);
    view->resize(size);
    view->show();
    return view;
}

MainScreen* mainScreenOf(AppBootstrap& studio) {
    if (!studio.root() || !studio.root()->signInScreen()) return nullptr;
    auto* screen = dynamic_cast<MainScreen*>(studio.root()->signInScreen()->content());
    return screen && !screen->showsSplash() && screen->rail() ? screen : nullptr;
}

void signUpThroughForm(AppBootstrap& studio, const LocalServer& server, const std::string& email,
                       const std::string& password) {
    ASSERT_TRUE(waitForServer([&] { return studio.state() == AppBootstrap::State::done; }));
    EmailSignInView* form = studio.root()->signInScreen()->form();
    click(form->buttonNamed(QStringLiteral("Sign up")));
    typeInto(form->emailField(), QString::fromStdString(email));
    click(form->primaryButton());
    ASSERT_TRUE(waitForServer([&] { return form->controller().screen() == EmailFlowScreen::registrationCode; }));
    const auto code = server.latestCode(email);
    ASSERT_TRUE(code) << "no registration mail to " << email;
    typeInto(form->codeField(), QString::fromStdString(*code));
    click(form->primaryButton());
    ASSERT_TRUE(waitForServer([&] { return form->controller().screen() == EmailFlowScreen::finishRegistration; }));
    typeInto(form->newPasswordField(), QString::fromStdString(password));
    click(form->primaryButton());
    ASSERT_TRUE(waitForServer([&] { return mainScreenOf(studio) != nullptr; })) << "the main screen did not show";
}

ProviderContainer& containerOf(AppBootstrap& studio) { return *studio.container(); }

tessarine_client::Client& clientOf(AppBootstrap& studio) { return *containerOf(studio).read(clientProvider); }

TessarineDialog* openDialogTitled(QWidget* window, const QString& title) {
    for (TessarineDialog* d : window->findChildren<TessarineDialog*>())
        if (d->isVisible() && !d->isClosed() && d->title() == title) return d;
    return nullptr;
}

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

tessarine_studio::WorkspaceTree* projectTreeOf(tessarine_studio::AppBootstrap& studio) {
    using namespace tessarine_studio;
    MainScreen* main = mainScreenOf(studio);
    if (!main) return nullptr;
    auto* section =
        dynamic_cast<WorkspaceSection*>(main->contentFrame()->screenAt(contentPosition(TessarineSection::workspace)));
    return section ? section->projectTree() : nullptr;
}

bool hasXdotool() { return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(); }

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
    const QPoint points[] = {start, start + (to - start) / 3, start + (to - start) * 2 / 3, to, to + QPoint(2, 1), to};
    for (const QPoint& p : points)
        steps << QStringLiteral("mousemove") << QStringLiteral("--sync") << arg(p.x()) << arg(p.y())
              << QStringLiteral("sleep") << QStringLiteral("0.35");
    steps << QStringLiteral("mouseup") << QStringLiteral("1");
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), steps);
    const bool done = waitUntil([&] { return xdo.state() == QProcess::NotRunning; }, std::chrono::seconds(30));
    return done && xdo.exitStatus() == QProcess::NormalExit && xdo.exitCode() == 0;
}

QString screenshotFolderPath(const QString& folder, const QString& name) {
    const QDir dir(folder);
    dir.mkpath(QStringLiteral("."));
    return dir.filePath(name.endsWith(QStringLiteral(".png")) ? name : name + QStringLiteral(".png"));
}

void saveShotTo(QWidget& widget, const QString& path) {
    drainEvents();
    QFile::remove(path);
    ASSERT_TRUE(widget.window()->grab().save(path)) << path.toStdString();
    EXPECT_GT(QFileInfo(path).size(), 0);
}

}  // namespace tessarine_testing
