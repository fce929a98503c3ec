/*
 * Reads screenplay records from the server through four provider families, and says which of them
 * to drop when a record changes elsewhere. The document family alone goes through the cache store,
 * and it prefers the cached copy while a save of that document is queued. The KindLive functions
 * invalidate by family, or by one document id; the tags on the families allow wider resets, such
 * as the one after a replayed save.
 */
#include "features/screenplay/screenplay_provider.h"
#include "features/screenplay/screenplay_operations.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/local/fetch_with_cache.h"
#include "core/providers/client_provider.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/live_reload_tabs.h"
#include "core/providers/write_queue_provider.h"
#include "core/session/auth_invalidation.h"

#include "protocol/client.h"
#include "protocol/json.h"

#include <cctype>

namespace tessarine_studio {

using tessarine_client::Json;
using tessarine_client::RecordList;
using tessarine_client::ScreenplayBibleEntry;
using tessarine_client::ScreenplayDocument;
using tessarine_client::ScreenplayEpisode;
using tessarine_client::ScreenplaySeason;

// documentOf gives none for other operations and unreadable payloads, and an empty optional never
// equals an id, so those entries are passed over. Null entries are skipped before they are
// dereferenced.
bool holdsScreenplaySave(const SharedEntries& entries, const tessarine_client::UuidValue& documentId) {
    for (const SharedEntry& e : entries)
        if (e && ScreenplaySave::documentOf(*e) == documentId) return true;
    return false;
}

const FutureProviderFamily<std::optional<ScreenplayDocument>, OptionalId> screenplayDocumentProvider{
    "screenplayDocumentProvider",
    [](Ref ref, OptionalId documentId) -> QCoro::Task<std::optional<ScreenplayDocument>> {
        if (!documentId) co_return std::nullopt;
        const auto store = ref.read(cacheStoreProvider);
        const std::string key = CK::screenplayDocument(*documentId);
        // Shared by the queued-save path and fetchWithCache, so both read the cached text in the
        // same way.
        const auto read = [](const Json& j) { return ScreenplayDocument::fromJson(j); };
        // A fetch at this point would bring the script as it was before the queued save and write
        // it over the newer cached one.
        if (holdsScreenplaySave(ref.read(writeQueueProvider).pending, *documentId)) {
            // A queued save without a cached copy falls through to the server, so the reader still
            // gets a document.
            if (const auto cached = store->get(key)) co_return read(tessarine_client::parseJson(*cached));
        }
        const auto client = ref.read(clientProvider);
        // The fetch closure takes its own copies of the client and the id, so it does not depend
        // on this coroutine's variables.
        const tessarine_client::UuidValue id = *documentId;
        std::function<QCoro::Task<std::optional<ScreenplayDocument>>()> fetch =
            [client, id]() -> QCoro::Task<std::optional<ScreenplayDocument>> {
            co_return co_await client->screenplay.getDocument(id);
        };
        // One quiet try; unreachable or refused: the copy this device has, else the failure itself.
        auto task = fetchWithCache<ScreenplayDocument>(
            *store, key, std::move(fetch), "screenplayDocument", read,
            [](const ScreenplayDocument& d) { return d.toJson(); }, ref.read(fetchRetryDelayProvider),
            {.attempts = 1, .logServingCache = false, .failWithoutCopy = true});
        co_return co_await std::move(task);
    },
    {kScreenplayDocumentTag, kUserDataTag}};

// Keyed by project. There is no cached copy to fall back on, so a failed call reaches the reader
// as a failure; the next two families work the same way.
const FutureProviderFamily<RecordList<ScreenplaySeason>, OptionalId> screenplaySeasonsProvider{
    "screenplaySeasonsProvider",
    [](Ref ref, OptionalId projectId) -> QCoro::Task<RecordList<ScreenplaySeason>> {
        if (!projectId) co_return RecordList<ScreenplaySeason>{};
        const auto client = ref.read(clientProvider);
        co_return co_await client->screenplay.listSeasons(*projectId);
    },
    {kUserDataTag}};

// Keyed by season, unlike the seasons and bible families, which take a project id.
const FutureProviderFamily<RecordList<ScreenplayEpisode>, OptionalId> seasonBoardProvider{
    "seasonBoardProvider",
    [](Ref ref, OptionalId seasonId) -> QCoro::Task<RecordList<ScreenplayEpisode>> {
        if (!seasonId) co_return RecordList<ScreenplayEpisode>{};
        const auto client = ref.read(clientProvider);
        co_return co_await client->screenplay.getSeasonBoard(*seasonId);
    },
    {kUserDataTag}};

const FutureProviderFamily<RecordList<ScreenplayBibleEntry>, OptionalId> screenplayBibleEntriesProvider{
    "screenplayBibleEntriesProvider",
    [](Ref ref, OptionalId projectId) -> QCoro::Task<RecordList<ScreenplayBibleEntry>> {
        if (!projectId) co_return RecordList<ScreenplayBibleEntry>{};
        const auto client = ref.read(clientProvider);
        co_return co_await client->screenplay.listBibleEntries(*projectId);
    },
    {kUserDataTag}};

KindLive screenplayDocumentLive() {
    return KindLive{{},
                    [](ProviderContainer& c, const tessarine_client::UuidValue& id) {
                        // The announced id is the family's own key, so just this document is
                        // dropped and other open scripts keep theirs.
                        c.invalidate(screenplayDocumentProvider(OptionalId(id)));
                        // The callback is not told which season the document belongs to, so the
                        // boards of all seasons are dropped.
                        c.invalidate(seasonBoardProvider);
                    },
                    // An open tab is held against the fresh copy: it may be the tab's own save. With
                    // no tab open nothing is read, or the copy read would be kept, and go stale.
                    [](ProviderContainer& c, tessarine_client::UuidValue id,
                       std::optional<tessarine_client::UuidValue>) -> QCoro::Task<void> {
                        const auto workspace = c.read(liveReloadWorkspaceProvider);
                        // Has to match the workspace's tab id exactly, kind name, colon and
                        // document id; a mismatch would look like a closed tab and skip the
                        // reload.
                        const QString tabId =
                            QStringLiteral("screenplayDocument:") + QString::fromStdString(id.toString());
                        // The workspace can be null, in which case nothing is read.
                        if (workspace && workspace->isTabOpen(tabId))
                            co_await c.read(screenplayDocumentProvider(OptionalId(id)).future());
                    }};
}

KindLive screenplaySeasonLive() {
    // The id given is a season's, while the family is keyed by project, so the lists of every
    // project are dropped. Boards hold episodes and are left alone.
    return KindLive{
        {}, [](ProviderContainer& c, const tessarine_client::UuidValue&) { c.invalidate(screenplaySeasonsProvider); }, {}};
}

KindLive screenplayEpisodeLive() {
    return KindLive{{},
                    [](ProviderContainer& c, const tessarine_client::UuidValue&) {
                        // Episodes appear twice, inside the season lists and on the season boards.
                        // Dropping one family alone would leave the other showing the old episode.
                        c.invalidate(screenplaySeasonsProvider);
                        c.invalidate(seasonBoardProvider);
                    },
                    {}};
}

KindLive screenplayBibleEntryLive() {
    return KindLive{{},
                    [](ProviderContainer& c, const tessarine_client::UuidValue&) {
                        // An entry's id does not tell its project, which is the key here, so the
                        // whole family goes.
                        c.invalidate(screenplayBibleEntriesProvider);
                    },
                    {}};
}

}  // namespace tessarine_studio
