/*
 * Fills the local cache with the scene contents it lacks. Three triggers lead to tryWarm: a
 * finished project load, a return from offline to online, and a one-time check just after build().
 * tryWarm filters them and launches run(), which fetches scene by scene and publishes its
 * progress. Callbacks and the coroutine can outlast the notifier, so they test a weak copy of
 * alive_ before using it.
 */
#include "core/providers/cache_warming_provider.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/project_providers.h"
#include "core/state/guarded.h"

#include "protocol/client.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <QTimer>

#include <vector>

namespace tessarine_studio {

using namespace tessarine_client;

namespace {

const QString kOwner = QStringLiteral("CacheWarmingNotifier");

std::vector<UuidValue> scenesOf(const Project& project) {
    std::vector<UuidValue> out;
    forEachScene(project, [&](const Chapter&, const Scene& scene) {
        out.push_back(scene.id);
        return false;
    });
    return out;
}

}  // namespace

// Only the lifetime of alive_ matters; the 0 is never read. Weak copies expire when the notifier
// is destroyed.
CacheWarmingNotifier::CacheWarmingNotifier() : alive_(std::make_shared<int>(0)) {}
CacheWarmingNotifier::~CacheWarmingNotifier() = default;

// A missing, loading or failed connectivity value counts as online, so only a definite false gives
// true here.
bool CacheWarmingNotifier::knownOffline() const {
    const auto value = ref().container().read(connectivityProvider);
    return !isOnlineValue(&value);
}

WarmingState CacheWarmingNotifier::build() {
    const std::weak_ptr<int> alive = alive_;
    ref().listen(initialLoadProvider, [this, alive](const AsyncValue<std::optional<Project>>*,
                                                    const AsyncValue<std::optional<Project>>& next) {
        if (alive.expired() || next.isLoading() || next.hasError()) return;
        // Two layers of absence: a null pointer means no loaded value, an empty optional means
        // loaded without a project. tryWarm handles the second.
        if (const auto* project = next.valueOrNull()) tryWarm(*project);
    });
    ref().listen(connectivityProvider, [this, alive](const AsyncValue<bool>* prev, const AsyncValue<bool>& next) {
        // Passes only the step from false to true. A first value has no prev, which counts as
        // online, so it is ignored. A project turned away while offline gets its chance here, as
        // tryWarm left lastProjectId_ unchanged.
        if (alive.expired() || isOnlineValue(prev) || !isOnlineValue(&next)) return;
        const auto current = ref().container().read(initialLoadProvider);
        if (const auto* project = current.valueOrNull()) tryWarm(*project);
    });
    // A project that is already there is warmed on the next turn: build() cannot publish.
    QTimer::singleShot(0, [this, alive] {
        if (alive.expired()) return;
        runGuarded(kOwner, [&] {
            const auto current = ref().container().read(initialLoadProvider);
            if (!current.isLoading() && !current.hasError())
                if (const auto* project = current.valueOrNull()) tryWarm(*project);
        });
    });
    return WarmingState{};
}

void CacheWarmingNotifier::tryWarm(const std::optional<Project>& project) {
    if (!project || project->id == lastProjectId_ || knownOffline()) return;
    launch(kOwner, run(*project));
}

QCoro::Task<void> CacheWarmingNotifier::run(Project project) {
    if (running_) co_return;
    running_ = true;
    lastProjectId_ = project.id;
    const std::weak_ptr<int> alive = alive_;
    // Clears running_ on every way out of the coroutine, early returns and exceptions included.
    // The flag lies inside the notifier, hence the check before writing.
    struct Reset {
        std::weak_ptr<int> alive;
        bool* flag;
        ~Reset() {
            if (!alive.expired()) *flag = false;
        }
    } reset{alive, &running_};

    const auto store = ref().read(cacheStoreProvider);
    std::vector<UuidValue> uncached;
    for (const UuidValue& id : scenesOf(project))
        if (!store->get(CK::sceneContent(id))) uncached.push_back(id);
    // Returns before the first setState, so a fully cached project shows no progress.
    if (uncached.empty()) co_return;

    // Counts only what is missing: with 40 scenes of which 30 are cached, progress runs from 0 to
    // 10.
    const int total = static_cast<int>(uncached.size());
    int done = 0;
    setState({total, done, true});
    const auto client = ref().read(clientProvider);
    for (const UuidValue& id : uncached) {
        if (knownOffline()) break;
        try {
            const auto content = co_await client->projects.getSceneContent(id);
            if (alive.expired()) co_return;
            // A scene without content is not stored but still counts as done, and a later run asks
            // for it again.
            if (content) store->put(CK::sceneContent(id), *content);
        } catch (...) {
            if (alive.expired()) co_return;
            break;  // the rest stays uncached until the next run
        }
        ++done;
        setState({total, done, true});
    }
    // Also reached after a break, so done can stay below total: {10, 4, false} means the run
    // stopped after four scenes.
    setState({total, done, false});
}

const NotifierProvider<CacheWarmingNotifier> cacheWarmingProvider{"cacheWarmingProvider"};

}  // namespace tessarine_studio
