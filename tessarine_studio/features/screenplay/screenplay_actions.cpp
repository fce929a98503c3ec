/*
 * Carries out the script editor's changes on the server and then brings the local cache and the
 * providers in line with the answer. Block saves take a longer path: they pass through a lane per
 * document, and only when a save's turn comes is it either sent or, offline, written to the cache
 * and queued. The Fountain import is built from two other actions, a creation and a block save.
 * The container is held by reference while a call is awaited, so the code takes a lifetime token
 * before waiting and checks it before touching the container again.
 */
#include "features/screenplay/screenplay_actions.h"

#include "features/screenplay/screenplay_blocks.h"
#include "features/screenplay/screenplay_operations.h"
#include "features/screenplay/screenplay_provider.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/creative_progress.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "core/state/container_lifetime.h"
#include "core/state/save_lane.h"

#include "protocol/client.h"
#include "protocol/json.h"

#include <QDebug>

#include <stdexcept>

namespace tessarine_studio {

using tessarine_client::DateTime;
using tessarine_client::Json;
using tessarine_client::ScreenplayBibleEntry;
using tessarine_client::ScreenplayBlock;
using tessarine_client::ScreenplayDocument;
using tessarine_client::ScreenplayEpisode;
using tessarine_client::ScreenplaySeason;
using tessarine_client::UuidValue;
using Blocks = ScreenplayActions::Blocks;

// The two functions that act on the studio are handed the container at each call instead of
// capturing one, so the same services value works for whichever container reads it.
const Provider<ScreenplayActionServices> screenplayActionServicesProvider{
    "screenplayActionServicesProvider", [](Ref) {
        ScreenplayActionServices s;
        s.markSelfSaved = [](ProviderContainer& scope, const UuidValue& id) {
            scope.read(liveReloadProvider.notifier()).markSelfSaved(id);
        };
        s.enqueue = [](ProviderContainer& scope, OperationEntry entry) {
            scope.read(writeQueueProvider.notifier()).enqueue(std::move(entry));
        };
        s.now = [] { return DateTime::now(); };
        return s;
    }};

// The id and createdAt come from the same instant in different units. With now at 5000123
// microseconds the id is "5000123_save_screenplay" and createdAt is 5000, in whole milliseconds.
OperationEntry screenplaySaveEntry(const UuidValue& documentId, const Blocks& blocks, const DateTime& now,
                                   const std::optional<std::string>& expectedRevisionToken) {
    OperationEntry entry;
    entry.id = std::to_string(now.microsecondsSinceEpoch()) + "_save_screenplay";
    entry.type = ScreenplayOp::saveScreenplayBlocks;
    // The payload holds the time of the edit itself, so a save replayed much later still carries
    // the moment the author made it. A missing token is passed on as missing.
    entry.payload = ScreenplaySave{documentId, blocks, now, expectedRevisionToken}.toPayload();
    entry.createdAt = now.microsecondsSinceEpoch() / 1000;
    return entry;
}

namespace {

// Read anew at each use, not kept, so a container that overrides the provider has its own
// functions called.
ScreenplayActionServices services(ProviderContainer& scope) { return scope.read(screenplayActionServicesProvider); }
// The service's clock need not answer in UTC. The actions take their timestamps through here, so
// what they send and store is in one zone.
DateTime utcNow(ProviderContainer& scope) { return services(scope).now().toUtc(); }

bool online(ProviderContainer& scope) {
    const auto value = scope.read(connectivityProvider);
    return isOnlineValue(&value);
}

// Gives nothing when this device holds no copy of the document. Callers treat that as an ordinary
// case: an online save goes out without a token and an offline one builds a document from
// defaults.
std::optional<ScreenplayDocument> cachedDocument(ProviderContainer& scope, const UuidValue& documentId) {
    const auto text = scope.read(cacheStoreProvider)->get(CK::screenplayDocument(documentId));
    if (!text) return std::nullopt;
    return ScreenplayDocument::fromJson(tessarine_client::parseJson(*text));
}

// Stored under the document's own id, which is the key cachedDocument looks up. The whole record
// is written, so a caller must fill in any part it wants to keep before calling.
void cacheDocument(ProviderContainer& scope, const ScreenplayDocument& document) {
    scope.read(cacheStoreProvider)
        ->put(CK::screenplayDocument(document.id), tessarine_client::dumpJson(document.toJson()));
}

// The token depends on the blocks alone, so a changed title or status does not alter it. There is
// no token when no copy is cached or the copy came without blocks; a present but empty block list
// still gets one.
std::optional<std::string> tokenOf(const std::optional<ScreenplayDocument>& cached) {
    if (!cached || !cached->blocks) return std::nullopt;
    return screenplayRevisionTokenOf(*cached->blocks);
}

// Both providers are needed: the season list is kept per project, while the initial load is a
// single provider shared by all of them. Call it only after the lifetime check, since it uses the
// container.
void refreshProjectLists(ProviderContainer& scope, const UuidValue& projectId) {
    scope.invalidate(screenplaySeasonsProvider(OptionalId(projectId)));
    scope.invalidate(initialLoadProvider);
}

// The season of an episode: the answer's own episode record, else a look through the project's
// seasons as last loaded.
std::optional<UuidValue> seasonOf(ProviderContainer& scope, const ScreenplayDocument& document) {
    // The record in the answer is preferred because it needs no loaded list and cannot lag behind
    // the server's reply.
    if (document.episode) return document.episode->seasonId;
    // A document without an episode belongs to no season, so there is nothing to search for.
    if (!document.episodeId) return std::nullopt;
    // This list may still be loading or may have failed, in which case valueOrNull gives null and
    // the season stays unknown. The caller then leaves the season board as it is.
    const auto seasons = scope.read(screenplaySeasonsProvider(OptionalId(document.projectId)));
    if (const auto* list = seasons.valueOrNull())
        for (const ScreenplaySeason& season : *list)
            if (season.episodes)
                for (const ScreenplayEpisode& episode : *season.episodes)
                    if (episode.id == *document.episodeId) return season.id;
    return std::nullopt;
}

// Takes an exception_ptr because it runs after the handler has ended; rethrowing inside is the way
// to get back to the message. Nothing escapes from here, so the caller can still rethrow the same
// error.
void printSaveError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Error saving screenplay blocks: %1").arg(QString::fromUtf8(e.what()));
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Error saving screenplay blocks: unknown error");
    }
}

// The blocks come by value, so the coroutine's frame owns them while the request is under way. An
// error is logged and then passed on; it does not turn into an offline save, so the caller must
// deal with it.
QCoro::Task<ScreenplayDocument> saveOnline(ProviderContainer& scope, Blocks blocks, UuidValue documentId,
                                           DateTime now) {
    // Carries the exception out of the handler, so that it can be logged first and then reach the
    // caller with its type unchanged.
    std::exception_ptr failure;
    try {
        // Worked out from the cached copy before the request, because the answer overwrites that
        // copy below. Since the lane runs one save at a time, a following save finds this answer
        // in the cache and bases its token on it.
        const std::optional<std::string> token = tokenOf(cachedDocument(scope, documentId));
        const auto client = scope.read(clientProvider);
        const auto lifetime = containerLifetime(scope);
        ScreenplayDocument saved = co_await client->screenplay.saveBlocks(documentId, blocks, now, token);
        // A tab's last save, sent as it closed, can be answered after the studio has gone.
        if (lifetime.expired()) co_return saved;
        // Makes the server's version the base for the next save's token, and the text an offline
        // save would start from.
        cacheDocument(scope, saved);
        if (const auto season = seasonOf(scope, saved)) scope.invalidate(seasonBoardProvider(OptionalId(*season)));
        // The page and word counts changed with the script.
        scope.invalidate(creativeProgressProvider(
            CreativeProgressTarget{tessarine_client::CreativeDocumentType::screenplay, documentId}));
        co_return saved;
    } catch (...) {
        failure = std::current_exception();
    }
    printSaveError(failure);
    std::rethrow_exception(failure);
}

// Has no point where it waits, so reading the cache, writing it and queueing happen in one go and
// the container needs no second lifetime check.
QCoro::Task<ScreenplayDocument> saveOffline(ProviderContainer& scope, Blocks blocks, UuidValue documentId,
                                            DateTime now) {
    const std::optional<ScreenplayDocument> cached = cachedDocument(scope, documentId);
    ScreenplayDocument kept;
    if (cached) {
        // Title, episode, status and the rest stay as last cached; only the blocks are replaced
        // further down.
        kept = *cached;
    } else {
        // With no copy on this device, only the id and the time are really known. The other fields
        // get neutral values so that the document can be cached and returned.
        kept.id = documentId;
        kept.projectId = UuidValue::parse(kPlaceholderScreenplayProjectId);
        kept.profile = "screen";
        kept.status = "draft";
        kept.title = "";
        kept.createdAt = now;
    }
    kept.blocks = blocks;
    cacheDocument(scope, kept);
    // The token comes from the copy read at the top, not from the one just stored. If the cache
    // held A, saving B queues B with the token of A; saving C next queues C with the token of B.
    // Each entry thus names the text it replaced.
    services(scope).enqueue(scope, screenplaySaveEntry(documentId, blocks, now, tokenOf(cached)));
    co_return kept;
}

}  // namespace

// Marks the document, then hands the work to its lane. The returned task ends when the lane
// answers, which may be with a newer save's document.
QCoro::Task<ScreenplayDocument> ScreenplayActions::saveBlocks(ProviderContainer& scope, Blocks blocks,
                                                              UuidValue documentId) {
    // Taken when the save is asked for, so a save that waits in the lane keeps the time of its
    // edit and not the time it was sent.
    const DateTime now = utcNow(scope);
    // Marked before anything is sent, because the update stream can report the change before the
    // call itself is answered.
    services(scope).markSelfSaved(scope, documentId);
    // One save of a document at a time; a newer list replaces one still waiting, and the saves it
    // replaced are answered with the document as the newer one leaves it.
    auto lane = SaveLane<ScreenplayDocument>::forKey(QString::fromStdString(documentId.toString()));
    // The lane may run the function long after this point, so the container is captured as a
    // pointer and followed only once the lifetime check has passed.
    ProviderContainer* c = &scope;
    const auto lifetime = containerLifetime(scope);
    auto saved = lane->save([c, lifetime, blocks = std::move(blocks), documentId,
                             now]() -> QCoro::Task<ScreenplayDocument> {
        // A save waiting behind another when the studio closed has nowhere to go.
        if (lifetime.expired()) throw std::runtime_error("The studio closed before the script was saved.");
        // Connectivity is tested when the save's turn comes. One asked for online but reached
        // after the connection dropped is therefore queued, and the other way round it is sent.
        if (online(*c)) co_return co_await saveOnline(*c, blocks, documentId, now);
        co_return co_await saveOffline(*c, blocks, documentId, now);
    });
    co_return co_await std::move(saved);
}

// The actions below read their container again only while it stands: the author can close the
// studio before the server answers.
QCoro::Task<ScreenplayDocument> ScreenplayActions::createDocument(ProviderContainer& scope, UuidValue projectId,
                                                                  std::string title) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    ScreenplayDocument created = co_await client->screenplay.createDocument(projectId, title, utcNow(scope));
    // The document exists on the server even if the studio has closed, so it is returned as a
    // success and only the local refresh is skipped.
    if (lifetime.expired()) co_return created;
    // The creation comes back on the update stream once the new tab may be open: it is this
    // client's own and must not reload that tab.
    services(scope).markSelfSaved(scope, created.id);
    scope.invalidate(screenplayDocumentProvider(OptionalId(created.id)));
    refreshProjectLists(scope, projectId);
    co_return created;
}

// Runs in two steps with different errors. If the creation fails, its own exception passes through
// and nothing was made; after that, a failure is wrapped together with the created document, so
// the caller can still reach it.
QCoro::Task<ScreenplayDocument> ScreenplayActions::importFountain(ProviderContainer& scope, UuidValue projectId,
                                                                  tessarine_export::ScriptDocument script,
                                                                  std::string title) {
    const auto lifetime = containerLifetime(scope);
    ScreenplayDocument created = co_await createDocument(scope, projectId, std::move(title));
    // Tested before the lifetime, since an empty script leaves nothing to save: the creation alone
    // is then a complete import, even if the studio has closed.
    if (script.blocks().isEmpty()) co_return created;
    // Made on the server, but the studio that would save its text has gone.
    if (lifetime.expired()) throw ScreenplayImportSaveError(created, "The studio closed before the script was saved.");
    // Imported elements get new ids: a file's own ids need not be UUIDs or unique.
    Blocks blocks;
    const DateTime now = utcNow(scope);
    // The position in the file becomes the sort order, counted from zero: three elements get 0, 1
    // and 2. They share one creation time, so only this number tells their order.
    std::int64_t order = 0;
    for (const auto& element : script.blocks()) {
        ScreenplayBlock block;
        block.documentId = created.id;
        block.sortOrder = order++;
        block.elementType = tessarine_export::scriptElementTypeName(element.type()).toStdString();
        block.text = element.text().toStdString();
        block.createdAt = now;
        blocks.push_back(std::move(block));
    }
    // Holds a copy of the message, as the text behind what() may not outlive the handler. The
    // wrapped error is thrown once the handlers are left.
    std::string reason;
    try {
        auto save = saveBlocks(scope, std::move(blocks), created.id);
        co_return co_await std::move(save);
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
        reason = "unknown error";
    }
    throw ScreenplayImportSaveError(created, reason);
}

// The XML goes to the server unparsed and the answer is the finished document, so unlike the
// Fountain import there is no separate block save and no half-done state to report.
QCoro::Task<ScreenplayDocument> ScreenplayActions::importFdx(ProviderContainer& scope, UuidValue projectId,
                                                             std::map<std::string, std::string> resolutions,
                                                             std::string xml) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    tessarine_client::StringMap map;
    // Copied entry by entry because the client takes its own map type.
    for (auto& [key, value] : resolutions) map[key] = value;
    ScreenplayDocument created = co_await client->screenplay.importFdx(projectId, xml, map, utcNow(scope));
    if (lifetime.expired()) co_return created;
    services(scope).markSelfSaved(scope, created.id);
    scope.invalidate(screenplayDocumentProvider(OptionalId(created.id)));
    // As for a script made from nothing: the project tree lists the new one.
    refreshProjectLists(scope, projectId);
    co_return created;
}

QCoro::Task<ScreenplaySeason> ScreenplayActions::createSeason(ProviderContainer& scope, std::string name,
                                                              UuidValue projectId, std::int64_t sortOrder) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    ScreenplaySeason season = co_await client->screenplay.createSeason(projectId, name, sortOrder, utcNow(scope));
    if (lifetime.expired()) co_return season;
    refreshProjectLists(scope, projectId);
    co_return season;
}

// The project id is not sent; it only selects which season list to refresh. The same holds for the
// other actions that name a season or episode by id.
QCoro::Task<ScreenplaySeason> ScreenplayActions::updateSeason(ProviderContainer& scope, std::string name,
                                                              UuidValue projectId, UuidValue seasonId) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    ScreenplaySeason season = co_await client->screenplay.updateSeason(seasonId, name, utcNow(scope));
    if (lifetime.expired()) co_return season;
    refreshProjectLists(scope, projectId);
    co_return season;
}

// If the server refuses, the exception leaves at the await and the lists are not refreshed, so
// they go on showing the season.
QCoro::Task<void> ScreenplayActions::deleteSeason(ProviderContainer& scope, UuidValue projectId, UuidValue seasonId) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    co_await client->screenplay.deleteSeason(seasonId);
    if (lifetime.expired()) co_return;
    refreshProjectLists(scope, projectId);
}

// The whole season list is loaded again instead of patching the moved season, so any change the
// server made to its neighbours is picked up as well.
QCoro::Task<ScreenplaySeason> ScreenplayActions::moveSeason(ProviderContainer& scope, UuidValue projectId,
                                                            UuidValue seasonId, std::int64_t toSortOrder) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    ScreenplaySeason season = co_await client->screenplay.moveSeason(seasonId, toSortOrder, utcNow(scope));
    if (lifetime.expired()) co_return season;
    refreshProjectLists(scope, projectId);
    co_return season;
}

// Answers the script and not the episode record. The mark and the invalidation use the script's
// id, which is known only from the answer.
QCoro::Task<ScreenplayDocument> ScreenplayActions::createEpisodeDocument(ProviderContainer& scope, std::string code,
                                                                         UuidValue projectId, UuidValue seasonId,
                                                                         std::int64_t sortOrder, std::string title) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    ScreenplayDocument created =
        co_await client->screenplay.createEpisodeDocument(seasonId, code, title, sortOrder, utcNow(scope));
    if (lifetime.expired()) co_return created;
    services(scope).markSelfSaved(scope, created.id);
    scope.invalidate(screenplayDocumentProvider(OptionalId(created.id)));
    refreshProjectLists(scope, projectId);
    co_return created;
}

// All the fields in f are sent on every call, changed or not, so the caller fills in the whole
// set.
QCoro::Task<ScreenplayEpisode> ScreenplayActions::updateEpisode(ProviderContainer& scope, UuidValue episodeId,
                                                                UuidValue projectId, EpisodeFields f) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    ScreenplayEpisode episode = co_await client->screenplay.updateEpisode(
        episodeId, f.code, f.title, f.status, f.logline, f.storyNotes, f.productionNotes, utcNow(scope));
    if (lifetime.expired()) co_return episode;
    refreshProjectLists(scope, projectId);
    co_return episode;
}

QCoro::Task<void> ScreenplayActions::deleteEpisode(ProviderContainer& scope, UuidValue episodeId, UuidValue projectId) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    co_await client->screenplay.deleteEpisode(episodeId);
    if (lifetime.expired()) co_return;
    refreshProjectLists(scope, projectId);
}

QCoro::Task<ScreenplayEpisode> ScreenplayActions::moveEpisode(ProviderContainer& scope, UuidValue episodeId,
                                                              UuidValue projectId, std::int64_t toSortOrder) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    ScreenplayEpisode episode = co_await client->screenplay.moveEpisode(episodeId, toSortOrder, utcNow(scope));
    if (lifetime.expired()) co_return episode;
    refreshProjectLists(scope, projectId);
    co_return episode;
}

QCoro::Task<ScreenplayDocument> ScreenplayActions::saveTitlePage(ProviderContainer& scope, UuidValue documentId,
                                                                 std::optional<std::string> titlePageJson) {
    const auto client = scope.read(clientProvider);
    // The id is known up front, so the mark is set before the request, unlike in the creating
    // actions.
    services(scope).markSelfSaved(scope, documentId);
    const auto lifetime = containerLifetime(scope);
    // The server clears the title page for an empty text.
    ScreenplayDocument saved =
        co_await client->screenplay.updateTitlePage(documentId, titlePageJson.value_or(std::string()), utcNow(scope));
    if (lifetime.expired()) co_return saved;
    // The answer carries no blocks: the cached copy keeps its own.
    if (!saved.blocks)
        if (const auto cached = cachedDocument(scope, documentId)) saved.blocks = cached->blocks;
    // Must follow the merge above. A copy stored without blocks would leave tokenOf with nothing
    // to work on, and the next block save would go out without a revision token.
    cacheDocument(scope, saved);
    scope.invalidate(screenplayDocumentProvider(OptionalId(documentId)));
    co_return saved;
}

// Bible entries are not part of the season lists, so only the project's entry list is invalidated.
QCoro::Task<ScreenplayBibleEntry> ScreenplayActions::upsertBibleEntry(ProviderContainer& scope, std::string body,
                                                                      std::string kind, std::string name,
                                                                      UuidValue projectId) {
    const auto client = scope.read(clientProvider);
    const auto lifetime = containerLifetime(scope);
    ScreenplayBibleEntry entry = co_await client->screenplay.upsertBibleEntry(projectId, std::nullopt, kind, name, body,
                                                                              std::nullopt, utcNow(scope));
    if (lifetime.expired()) co_return entry;
    scope.invalidate(screenplayBibleEntriesProvider(OptionalId(projectId)));
    co_return entry;
}

}  // namespace tessarine_studio
