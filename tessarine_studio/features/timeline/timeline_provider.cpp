#include "features/timeline/timeline_provider.h"
#include "features/timeline/timeline_operations.h"

#include "features/timeline/timeline_compatibility.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store_provider.h"
#include "core/local/fetch_with_cache.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/client_provider.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/planning_item_lists_tag.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "core/session/auth_invalidation.h"

#include "protocol/client.h"
#include "protocol/json.h"

#include <algorithm>
#include <set>

namespace tessarine_studio {

using tessarine_client::Json;
using tessarine_client::Timeline;
using tessarine_client::UuidValue;

bool holdsTimelineWrites(const WriteQueueState& queue) {
    static const std::set<std::string> kTypes{
        TimelineOp::createTimeline,      TimelineOp::updateTimeline,      TimelineOp::deleteTimeline,
        TimelineOp::createTimelineEvent, TimelineOp::updateTimelineEvent, TimelineOp::deleteTimelineEvent,
        TimelineOp::createTimelineLane,  TimelineOp::updateTimelineLane,  TimelineOp::deleteTimelineLane};
    return std::any_of(queue.pending.begin(), queue.pending.end(),
                       [](const SharedEntry& e) { return e && kTypes.contains(e->type); });
}

namespace {

// The cached list, or nothing when there is none or it cannot be read.
std::optional<std::vector<Timeline>> cachedTimelines(CacheStore& store, const UuidValue& projectId) {
    const auto text = store.get(CK::timelines(projectId));
    if (!text) return std::nullopt;
    try {
        const Json array = tessarine_client::parseJson(*text);
        if (!array.is_array()) return std::nullopt;
        std::vector<Timeline> out;
        out.reserve(array.size());
        for (const Json& j : array) out.push_back(normalizeTimelineForStudio(Timeline::fromJson(j)));
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

const FutureProviderFamily<std::vector<Timeline>, UuidValue> timelinesProvider{
    "timelinesProvider",
    [](Ref ref, UuidValue projectId) -> QCoro::Task<std::vector<Timeline>> {
        const auto store = ref.read(cacheStoreProvider);
        // While timeline writes wait in the offline queue, the cached lists carry them and the
        // server's do not yet (it is often reachable again before the replay): the cache is
        // served, and the list is read from the server once the replay has sent them.
        if (holdsTimelineWrites(ref.read(writeQueueProvider)))
            if (auto cached = cachedTimelines(*store, projectId)) co_return std::move(*cached);
        const auto client = ref.read(clientProvider);
        std::function<QCoro::Task<std::vector<Timeline>>()> fetch = [client, projectId, ref,
                                                                     store]() -> QCoro::Task<std::vector<Timeline>> {
            const auto list = co_await client->timeline.getTimelinesForProject(projectId);
            // An answer that a newer read has replaced, or that arrives once offline writes were
            // queued, predates them: it must not overwrite the cached list that carries them (the
            // next patch would start from it and the offline work would vanish). The cached list
            // is kept, and is what this read gives.
            if (!ref.mounted() || holdsTimelineWrites(ref.read(writeQueueProvider)))
                if (auto cached = cachedTimelines(*store, projectId)) co_return std::move(*cached);
            std::vector<Timeline> out;
            out.reserve(list.size());
            for (const Timeline& t : list) out.push_back(normalizeTimelineForStudio(t));
            co_return out;
        };
        auto task = fetchListWithCache<Timeline>(
            *store, CK::timelines(projectId), std::move(fetch), "timelines",
            [](const Json& j) { return normalizeTimelineForStudio(Timeline::fromJson(j)); },
            [](const Timeline& t) { return t.toJson(); }, ref.read(fetchRetryDelayProvider));
        co_return co_await std::move(task);
    },
    {kUserDataTag, kPlanningItemListsTag}};

const ProviderFamily<std::vector<SceneTimelineEvent>, std::optional<UuidValue>> sceneTimelineEventsProvider{
    "sceneTimelineEventsProvider",
    [](Ref ref, std::optional<UuidValue> sceneId) {
        std::vector<SceneTimelineEvent> out;
        if (!sceneId) return out;
        const auto project = ref.watch(initialLoadProvider);
        const auto* loaded = project.valueOrNull();
        if (!loaded || !*loaded) return out;
        const auto timelines = ref.watch(timelinesProvider((*loaded)->id));
        const auto* list = timelines.valueOrNull();
        if (!list) return out;
        for (const Timeline& t : *list) {
            if (!t.events) continue;
            for (const auto& e : *t.events) {
                if (!e.sceneLinks) continue;
                for (const auto& link : *e.sceneLinks)
                    if (link.sceneId == *sceneId) {
                        out.push_back({e, t});
                        break;
                    }
            }
        }
        return out;
    },
    {kUserDataTag}};

bool TimelineShowMainRowNotifier::build() {
    PreferenceStore* prefs = ref().read(preferenceStoreProvider);
    if (!prefs) return false;
    return prefs->getBool(QString::fromLatin1(kTimelineShowMainRowKey)).value_or(false);
}

void TimelineShowMainRowNotifier::setShowMainRow(bool value) {
    setState(value);
    if (PreferenceStore* prefs = ref().read(preferenceStoreProvider))
        prefs->setBool(QString::fromLatin1(kTimelineShowMainRowKey), value);
}

const NotifierProvider<TimelineShowMainRowNotifier> timelineShowMainRowProvider{"timelineShowMainRowProvider"};

KindLive timelineLive() {
    return KindLive{QStringLiteral("Timeline"),
                    [](ProviderContainer& c, const UuidValue&) { c.invalidate(timelinesProvider); },
                    [](ProviderContainer& c, UuidValue, std::optional<UuidValue> projectId) -> QCoro::Task<void> {
                        if (projectId) co_await c.read(timelinesProvider(*projectId).future());
                    }};
}

}  // namespace tessarine_studio
