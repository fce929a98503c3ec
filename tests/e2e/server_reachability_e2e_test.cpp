// The studio against a local server that goes away while the machine's network stays up: the
// offline banner shows, a note written meanwhile waits in the write queue, and when the server is
// back on the same port the studio notices by itself, says "Back online." and replays the note.
// The network is the machine's own; nothing in the connectivity path is faked.

#include "local_server.h"
#include "features/world/world_operations.h"
#include "test_wait.h"
#include "widget_driving.h"

#include "core/local/cache_store.h"
#include "shell/app/app_bootstrap.h"
#include "shell/app/app_root.h"
#include "core/session/app_session.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/server_reachability.h"
#include "core/providers/write_queue_provider.h"
#include "shell/main_screen/main_screen.h"
#include "shell/offline_banner/offline_banner.h"
#include "shell/sign_in/email_sign_in_view.h"
#include "shell/sign_in/sign_in_screen.h"
#include "shell/startup/startup_widgets.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/project_record.h"
#include "protocol/session_store.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace tessarine_studio;
using tessarine_testing::await;
using tessarine_testing::click;
using tessarine_testing::LocalServer;
using tessarine_testing::typeInto;

// The shared deadline, named so that the call is never taken for a count of loop turns.
template <typename F>
bool settles(F&& condition) {
    return tessarine_testing::waitUntil(std::forward<F>(condition), tessarine_testing::kWaitDeadline);
}

QString screenshotPath(const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    const QString folder = QStringLiteral("screenshots/") + QCoreApplication::applicationName();
    dir.mkpath(folder);
    return dir.filePath(folder + QLatin1Char('/') + name);
}

void saveScreenshot(QWidget& widget, const QString& name) {
    tessarine_testing::drainEvents();  // what is laid out is painted too
    const QString path = screenshotPath(name);
    QFile::remove(path);
    ASSERT_TRUE(widget.grab().save(path)) << path.toStdString();
    EXPECT_GT(QFileInfo(path).size(), 0);
}

MainScreen* mainScreenOf(AppBootstrap& studio) {
    if (!studio.root() || !studio.root()->signInScreen()) return nullptr;
    auto* screen = dynamic_cast<MainScreen*>(studio.root()->signInScreen()->content());
    return screen && !screen->showsSplash() && screen->rail() ? screen : nullptr;
}

// Shown and laid out: its strip has taken its place under the top bar.
bool shows(QWidget* banner) { return banner->isVisible() && banner->height() > 0; }

std::string delta(const std::string& text) { return R"([{"insert":")" + text + R"(\n"}])"; }

class ServerReachabilityE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        BootstrapOptions options;
        options.sessionStore = [store = keychain] { return store; };
        AppBootstrap::Setup setup;
        setup.bootstrapper =
            std::make_unique<Bootstrapper>(QString::fromStdString(server.address()), std::move(options));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("cache"))));
        setup.cacheStore = std::make_shared<CacheStore>(dir.filePath(QStringLiteral("cache")));
        setup.content = [](QWidget* parent) -> QWidget* { return new MainScreen(*appProviderContainer(), parent); };
        setup.overrides.push_back(preferenceStoreProvider.overrideWithValue(&prefs));
        studio = std::make_unique<AppBootstrap>(std::move(setup));
        studio->resize(1280, 800);
        studio->show();
    }
    void TearDown() override { studio.reset(); }

    void signUp() {
        ASSERT_TRUE(settles([&] { return studio->state() == AppBootstrap::State::done; }));
        EmailSignInView* form = studio->root()->signInScreen()->form();
        click(form->buttonNamed(QStringLiteral("Sign up")));
        typeInto(form->emailField(), QString::fromStdString(email));
        click(form->primaryButton());
        ASSERT_TRUE(settles([&] { return form->controller().screen() == EmailFlowScreen::registrationCode; }));
        const auto code = server.latestCode(email);
        ASSERT_TRUE(code);
        typeInto(form->codeField(), QString::fromStdString(*code));
        click(form->primaryButton());
        ASSERT_TRUE(settles([&] { return form->controller().screen() == EmailFlowScreen::finishRegistration; }));
        typeInto(form->newPasswordField(), QString::fromStdString(password));
        click(form->primaryButton());
        ASSERT_TRUE(settles([&] { return mainScreenOf(*studio) != nullptr; })) << "the main screen did not show";
    }

    ProviderContainer& container() { return *studio->container(); }
    tessarine_client::Client& client() { return *container().read(clientProvider); }

    LocalServer server;
    std::shared_ptr<tessarine_client::InMemorySessionStore> keychain =
        std::make_shared<tessarine_client::InMemorySessionStore>();
    QTemporaryDir dir;
    PreferenceStore prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    std::unique_ptr<AppBootstrap> studio;
    const std::string email = "reach@example.org";
    const std::string password = "Correct-horse-42";
};

TEST_F(ServerReachabilityE2E, BannerWhileTheServerIsGoneThenBackOnlineAndTheNoteReplayed) {
    ASSERT_NO_FATAL_FAILURE(signUp());
    MainScreen* main = mainScreenOf(*studio);
    ASSERT_TRUE(main);

    // A project of the author's own, for the note.
    const auto profile =
        await(client().author.getAuthorProfile(container().read(authSessionProvider)->currentSession()->authUserId));
    ASSERT_TRUE(profile);
    tessarine_client::NewProjectRequest request;
    request.authorProfile = *profile;
    request.name = "Harbour Lights";
    const auto project = await(client().projects.createProject(request));

    OfflineBanner* banner = main->offlineBanner();
    ASSERT_TRUE(banner);
    ASSERT_TRUE(container().read(serverReachabilityProvider)) << "the studio does not watch its server";
    EXPECT_TRUE(isOnline(container()));
    EXPECT_FALSE(banner->isVisible());

    // The studio keeps its streams open while the main screen shows; it is their socket that
    // notices a server gone while nothing else is being sent.
    ASSERT_TRUE(settles([&] { return client().isStreamSocketOpen(); })) << "the streams never connected";

    // The server dies; the machine's network does not notice, the studio does.
    server.kill();
    ASSERT_TRUE(settles([&] { return shows(banner); })) << "no banner after the server went away";
    // The network is up: it is the server that does not answer, and the banner says that.
    EXPECT_EQ(banner->content().text,
              QStringLiteral("The server cannot be reached — your changes will be saved when it answers again."));
    EXPECT_FALSE(isOnline(container()));
    saveScreenshot(*studio, QStringLiteral("server_gone_banner.png"));

    // A note written now takes the offline branch, as every write facade decides it.
    tessarine_client::Note note;
    note.projectId = project.id;
    note.project = project;
    note.name = "Ferry times";
    note.content = delta("last boat at nine");
    note.createdAt = tessarine_client::DateTime::now();
    OperationEntry createNote;
    createNote.id = "1_create_note";
    createNote.type = WorldOp::createNote;
    createNote.payload = {{"tempId", note.id.toString()}, {"noteJson", tessarine_client::dumpJson(note.toJson())}};
    ASSERT_FALSE(isOnline(container()));
    container().read(writeQueueProvider.notifier()).enqueue(createNote);
    ASSERT_TRUE(settles([&] {
        return shows(banner) && banner->content().text == QStringLiteral("The server cannot be reached — 1 change queued.");
    })) << banner->content().text.toStdString();
    saveScreenshot(*studio, QStringLiteral("server_gone_one_change_queued.png"));

    // Back on the same port with the same data: the studio finds it without being told.
    server.restart();
    ASSERT_TRUE(settles([&] {
        const auto& queue = container().read(writeQueueProvider);
        return shows(banner) && banner->content().text == QStringLiteral("Back online.") && queue.count() == 0 &&
               !queue.syncing;
    })) << banner->content().text.toStdString()
        << " queued: " << container().read(writeQueueProvider).count();
    EXPECT_TRUE(isOnline(container()));
    EXPECT_FALSE(container().read(writeQueueProvider).lastError.has_value());
    saveScreenshot(*studio, QStringLiteral("server_back_online.png"));

    const auto notes = await(client().note.getNotesForProject(project.id));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes.front().name, "Ferry times");
    EXPECT_EQ(notes.front().content, delta("last boat at nine"));

    // "Back online." gives way to nothing once its time is up.
    ASSERT_TRUE(settles([&] { return !shows(banner); }));
}

}  // namespace
