#pragma once

#include "ui/components/tests/widget_events.h"

// Small fakes for the shell's widget tests: the author's data providers the shell reads, each
// set per test (a profile that is unknown, projects none, streams idle, an empty queue), a
// connectivity source driven by hand, a canned server behind the client, a preference file in a
// temporary folder and a click helper.

#include "tessarine_client/tests/loopback_peer.h"

#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/cache_warming_provider.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/release_update_stream_provider.h"
#include "core/providers/write_queue_provider.h"
#include "core/registry/registries.h"
#include "core/session/app_session.h"
#include "core/providers/current_author.h"
#include "core/state/consumer.h"
#include "core/state/tests/test_async.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"
#include "protocol/json.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <stdexcept>

namespace tessarine_studio::testing {

using ProjectList = std::vector<tessarine_client::Project>;

class FakeConnectivity final : public ConnectivitySource {
public:
    explicit FakeConnectivity(QStringList kinds = {QStringLiteral("wifi")}) : kinds_(std::move(kinds)) {}
    QStringList kinds() const override { return kinds_; }
    void setOnline(bool online) {
        kinds_ = online ? QStringList{QStringLiteral("wifi")} : QStringList{QStringLiteral("none")};
        Q_EMIT kindsChanged(kinds_);
    }

private:
    QStringList kinds_;
};

// A value a test changes by hand.
template <typename T>
class TestValueNotifier : public Notifier<T> {
public:
    TestValueNotifier() = default;
    explicit TestValueNotifier(T initial) : initial_(std::move(initial)) {}
    T build() override { return initial_; }
    void set(T value) { this->setState(std::move(value)); }

private:
    T initial_{};
};

// The author's profile as a test sets it: loading, a value or an error. authorProfileProvider
// follows it; a loading value is a build that does not finish.
using Profile = tessarine_client::AuthorProfile;
inline const NotifierProvider<TestValueNotifier<AsyncValue<Profile>>> testProfileProvider{"testProfileProvider"};

inline AsyncValue<Profile> noProfile() {
    return AsyncValue<Profile>::error(std::make_exception_ptr(std::runtime_error("no author in this test")));
}

inline void setTestProfile(ProviderContainer& container, AsyncValue<Profile> profile) {
    container.read(testProfileProvider.notifier()).set(std::move(profile));
}

// Streams that stay idle; `builds` counts how often the shell started one of them.
class IdleWarming final : public CacheWarmingNotifier {
public:
    IdleWarming(std::shared_ptr<int> builds, WarmingState initial) : builds_(std::move(builds)), initial_(initial) {}
    WarmingState build() override {
        ++*builds_;
        return initial_;
    }
    void set(WarmingState s) { setState(s); }

private:
    std::shared_ptr<int> builds_;
    WarmingState initial_;
};
class IdleLiveReload final : public LiveReloadNotifier {
public:
    LiveReloadState build() override { return {}; }
};
class IdleReleaseStream final : public ReleaseUpdateStreamNotifier {
public:
    std::monostate build() override { return {}; }
};

// The offline queue as a test sets it; records what the banner asked of it.
class FakeWriteQueue final : public WriteQueueNotifier {
public:
    struct Calls {
        int flushes = 0;
        std::vector<bool> resolutions;  // keepMine of each resolveConflict
    };
    explicit FakeWriteQueue(std::shared_ptr<Calls> calls) : calls_(std::move(calls)) {}
    WriteQueueState build() override { return {}; }
    void set(WriteQueueState s) { setState(std::move(s)); }
    void startFlush() override { ++calls_->flushes; }
    void resolveConflict(bool keepMine) override { calls_->resolutions.push_back(keepMine); }

private:
    std::shared_ptr<Calls> calls_;
};

// Answers "<endpoint>.<method>" with canned JSON; anything else gets a server error.
class ShellCannedServer {
public:
    ShellCannedServer() {
        peer.setHandler([this](const tessarine_client::testing::PeerRequest& r)
                            -> std::optional<tessarine_client::testing::PeerResponse> {
            // A stream's WebSocket upgrade carries no body.
            const auto body = r.body.empty() ? tessarine_client::Json() : tessarine_client::parseJson(r.body);
            const std::string method =
                body.is_object() && body.contains("method") ? body["method"].get<std::string>() : "";
            const std::string route = r.path.substr(1) + "." + method;
            routes.push_back(route);
            if (handler) return handler(route, body);
            return tessarine_client::testing::PeerResponse{500, R"({"message":"no route"})"};
        });
    }
    std::function<std::optional<tessarine_client::testing::PeerResponse>(const std::string& route,
                                                                         const tessarine_client::Json& body)>
        handler;
    std::vector<std::string> routes;
    tessarine_client::testing::LoopbackPeer peer;
};

struct ShellTestEnv {
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> prefs =
        std::make_unique<PreferenceStore>(dir.filePath(QStringLiteral("prefs.ini")));
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    // What features would register; empty unless a test adds to it.
    std::shared_ptr<Registries> registries = std::make_shared<Registries>();
    ShellCannedServer server;

    // The author's data as the container starts with it; a test may change these before
    // overrides() and the hand-set ones afterwards through the container.
    AsyncValue<Profile> profile = noProfile();
    ProjectList projects;
    ProjectList teamProjects;
    ProjectList pinned;
    QString appVersion;
    WarmingState warming;
    std::shared_ptr<int> streamBuilds = std::make_shared<int>(0);
    std::shared_ptr<int> projectLoads = std::make_shared<int>(0);  // builds of initialLoadProvider
    std::optional<tessarine_client::Project> currentProject;       // what initialLoadProvider gives
    std::shared_ptr<FakeWriteQueue::Calls> queueCalls = std::make_shared<FakeWriteQueue::Calls>();

    std::vector<Override> overrides() {
        auto client = std::make_shared<tessarine_client::Client>(server.peer.address());
        const auto builds = streamBuilds;
        const auto warmingNow = warming;
        const auto calls = queueCalls;
        const auto profileNow = profile;
        const auto loads = projectLoads;
        const auto current = currentProject;
        return {
            preferenceStoreProvider.overrideWithValue(prefs.get()),
            connectivitySourceProvider.overrideWithValue(connectivity),
            registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries)),
            clientProvider.overrideWithValue(client),
            testProfileProvider.overrideWith(
                [profileNow] { return std::make_unique<TestValueNotifier<AsyncValue<Profile>>>(profileNow); }),
            authorProfileProvider.overrideWith([](Ref ref) -> QCoro::Task<Profile> {
                const AsyncValue<Profile> v = ref.watch(testProfileProvider);
                if (v.hasError()) std::rethrow_exception(v.errorPtr());
                if (const Profile* p = v.valueOrNull(); p && !v.isLoading()) co_return *p;
                Completer<Profile> never;  // loading: this build does not finish
                co_return co_await never.task();
            }),
            projectListProvider.overrideWithValue(projects),
            projectFullListProvider.overrideWithValue(projects),
            pinnedProjectsProvider.overrideWithValue(pinned),
            teamSharedProjectsProvider.overrideWithValue(teamProjects),
            initialLoadProvider.overrideWith(
                [loads, current](Ref) -> QCoro::Task<std::optional<tessarine_client::Project>> {
                    ++*loads;
                    co_return current;
                }),
            appVersionProvider.overrideWithValue(appVersion),
            cacheWarmingProvider.overrideWith(
                [builds, warmingNow] { return std::make_unique<IdleWarming>(builds, warmingNow); }),
            liveReloadProvider.overrideWith([] { return std::make_unique<IdleLiveReload>(); }),
            releaseUpdateStreamProvider.overrideWith([] { return std::make_unique<IdleReleaseStream>(); }),
            writeQueueProvider.overrideWith([calls] { return std::make_unique<FakeWriteQueue>(calls); }),
        };
    }
};

// A signed-in author for the test's lifetime, as start-up would set one.
class AppSessionScope {
public:
    explicit AppSessionScope(const Profile& author) {
        setAppContext(std::make_shared<AppContext>());
        setCurrentAuthor(author);
    }
    ~AppSessionScope() { setAppContext(nullptr); }
    AppSessionScope(const AppSessionScope&) = delete;
    AppSessionScope& operator=(const AppSessionScope&) = delete;
};

// Types the text into the widget, one key press per character.
inline void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        const int key = c.unicode() < 128 ? int(QChar(c).toUpper().unicode()) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

inline void keyClick(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

template <typename T>
QList<T*> childrenOfType(QObject* root) {
    QList<T*> found;
    for (QObject* o : root->findChildren<QObject*>())
        if (auto* t = dynamic_cast<T*>(o)) found.append(t);
    return found;
}

}  // namespace tessarine_studio::testing
