/*
 * Reads and writes the notes of a project. Reads go through notesProvider, which asks the server
 * and shares one cache key with the offline patches, so a change made offline is in the copy that
 * a later fallback read finds. Each write hands RecordWrites two closures, one that calls the
 * server and one that patches the cached list and builds a queue entry, together with a reload
 * that invalidates the project's list. noteLive covers changes that arrive from elsewhere.
 */
#include "features/world/note_provider.h"
#include "features/world/world_operations.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store_provider.h"
#include "core/local/fetch_with_cache.h"
#include "core/local/operation_queue.h"
#include "core/providers/client_provider.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/record_writes.h"
#include "core/session/auth_invalidation.h"
#include "features/world/cached_list.h"
#include "features/world/world_queue.h"

#include "protocol/client.h"

namespace tessarine_studio {

using tessarine_client::Json;
using tessarine_client::Note;
using tessarine_client::UuidValue;

namespace {

constexpr std::string_view kNotesLabel = "notes";

// Only this project's entry of the family is dropped; lists of other projects stay loaded.
void refreshNotes(ProviderContainer& c, const UuidValue& projectId) {
    c.invalidate(notesProvider(std::optional<UuidValue>(projectId)));
}

void patchNotes(ProviderContainer& c, const UuidValue& projectId, const world_cache::ListChange& change) {
    world_cache::patchRecordList<Note>(*c.read(cacheStoreProvider), CK::notes(projectId), kNotesLabel, change);
}

// The reload closure copies the project id but keeps the container by reference, so the container
// must outlive the write.
RecordWrites noteWrites(ProviderContainer& c, const UuidValue& projectId, const char* action, bool reloadAfterFailure) {
    return RecordWrites(c, [&c, projectId] { refreshNotes(c, projectId); },
                        {.printFailureAs = action, .reloadAfterFailure = reloadAfterFailure});
}

}  // namespace

const FutureProviderFamily<std::vector<Note>, std::optional<UuidValue>> notesProvider{
    "notesProvider",
    [](Ref ref, std::optional<UuidValue> projectId) -> QCoro::Task<std::vector<Note>> {
        // Without a project neither the server nor the cache is asked.
        if (!projectId) co_return std::vector<Note>{};
        const auto store = ref.read(cacheStoreProvider);
        const auto client = ref.read(clientProvider);
        const UuidValue id = *projectId;
        // Client and id are held by value, so the fetch leans on no local of this coroutine.
        // Captures live in the closure and not in the task it returns, so the closure has to stay
        // alive until that task ends.
        std::function<QCoro::Task<std::vector<Note>>()> fetch = [client, id]() -> QCoro::Task<std::vector<Note>> {
            const auto list = co_await client->note.getNotesForProject(id);
            co_return std::vector<Note>(list.begin(), list.end());
        };
        co_return co_await fetchListWithCache<Note>(
            *store, CK::notes(id), std::move(fetch), "notes", [](const Json& j) { return Note::fromJson(j); },
            [](const Note& n) { return n.toJson(); }, ref.read(fetchRetryDelayProvider));
    },
    {kUserDataTag}};

// The note is taken by value and so lives in the coroutine frame. The two closures below capture
// it by reference, which holds because the frame stays until the awaited write ends.
QCoro::Task<Note> NoteActions::createNote(ProviderContainer& c, Note note) {
    const UuidValue projectId = note.projectId;
    RecordWrites writes = noteWrites(c, projectId, "creating note", false);
    auto call = [&]() -> QCoro::Task<Note> {
        const Note created = co_await c.read(clientProvider)->note.createNote(note);
        // Its creation comes back on the stream while its new tab is open: not news from elsewhere.
        c.read(worldSelfSaveMarkProvider)(c, created.id);
        co_return created;
    };
    // One JSON value serves two records. With temporary id T, the cached note carries T as its id,
    // while the queued noteJson has no id and T travels beside it as tempId.
    auto offline = [&] {
        const std::string tempId = world_queue::temporaryId();
        Json json = note.toJson();
        json["id"] = tempId;
        const Note local = Note::fromJson(json);
        patchNotes(c, projectId, world_cache::ListChange::add(local.toJson()));
        // Must come after the local note is built, which needs the id.
        json.erase("id");
        Json payload = Json::object();
        payload["tempId"] = tempId;
        payload["projectId"] = projectId.toString();
        payload["noteJson"] = tessarine_client::dumpJson(json);
        return OfflineWrite<Note>{local, world_queue::entry(WorldOp::createNote, "_create_note", std::move(payload))};
    };
    co_return co_await writes.write<Note>(call, offline);
}

QCoro::Task<Note> NoteActions::updateNote(ProviderContainer& c, Note note) {
    // Marked before the call, unlike in createNote, because the id is already known; a notice that
    // arrives ahead of the server's answer then finds the mark set. The offline path is marked
    // too.
    c.read(worldSelfSaveMarkProvider)(c, note.id);
    const UuidValue projectId = note.projectId;
    RecordWrites writes = noteWrites(c, projectId, "updating note", false);
    auto call = [&]() -> QCoro::Task<Note> { co_return co_await c.read(clientProvider)->note.updateNote(note); };
    auto offline = [&] {
        // The id stays in this JSON, since the cached list needs it to find the record to change.
        const Json json = note.toJson();
        patchNotes(c, projectId, world_cache::ListChange::update(json));
        Json payload = Json::object();
        payload["id"] = note.id.toString();
        payload["projectId"] = projectId.toString();
        payload["noteJson"] = tessarine_client::dumpJson(json);
        return OfflineWrite<Note>{note, world_queue::entry(WorldOp::updateNote, "_update_note", std::move(payload))};
    };
    co_return co_await writes.write<Note>(call, offline);
}

QCoro::Task<void> NoteActions::deleteNote(ProviderContainer& c, Note note) {
    const UuidValue projectId = note.projectId;
    // A failed deletion still reloads: the list shows what the server kept.
    RecordWrites writes = noteWrites(c, projectId, "deleting note", true);
    auto call = [&]() -> QCoro::Task<void> { (void)co_await c.read(clientProvider)->note.deleteNote(note.id); };
    // The project id serves only to find the cached list; the queued entry names the note alone.
    // With no value to hand back, the closure returns the bare entry instead of an OfflineWrite.
    auto offline = [&] {
        patchNotes(c, projectId, world_cache::ListChange::remove({note.id.toString()}));
        Json payload = Json::object();
        payload["id"] = note.id.toString();
        return world_queue::entry(WorldOp::deleteNote, "_delete_note", std::move(payload));
    };
    co_await writes.write<void>(call, offline);
}

// The first function drops the note lists of every project, since it ignores the id it is given.
// The second starts the read of one project's list and completes when that has loaded; without a
// project it does nothing.
KindLive noteLive() {
    return KindLive{QStringLiteral("Note"),
                    [](ProviderContainer& c, const tessarine_client::UuidValue&) { c.invalidate(notesProvider); },
                    [](ProviderContainer& c, tessarine_client::UuidValue,
                       std::optional<tessarine_client::UuidValue> projectId) -> QCoro::Task<void> {
                        if (projectId) co_await c.read(notesProvider(projectId).future());
                    }};
}

}  // namespace tessarine_studio
