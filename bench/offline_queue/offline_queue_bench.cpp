// The offline queue at scale: an author's offline session of many writes appended through the
// write queue (each append is one synced line of the queue's log), then replayed against a local
// server. The anchor makes the calls that the replay makes, directly, against the same server in
// the same process, so the difference is the queue's own cost: like for like.
//
// TESSARINE_BENCH_ENTRIES sets the number of queued entries (default 10000, a multiple of 10).

#include "local_server.h"
#include "features/structure/manuscript_operations.h"
#include "features/world/world_operations.h"

#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/local/operation_queue.h"
#include "core/registry/registries.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/write_queue_provider.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/project_record.h"
#include "protocol/session_store.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using namespace tessarine_client;
using namespace tessarine_studio;
using tessarine_testing::await;
using tessarine_testing::LocalServer;
using Clock = std::chrono::steady_clock;

// One unit of offline work is ten entries: a scene created, saved five times as it grows and
// renamed once; a note created and updated twice. Compaction leaves five calls of the ten.
constexpr int kEntriesPerUnit = 10;
// The five are the calls directCalls makes for a unit: create the scene, rename it, save its last
// text, create the note and update it to its last take. Change this together with offlineSession
// and directCalls, because the replay's call count is worked out from it and not measured.
constexpr int kCallsPerUnit = 5;
constexpr int kSavesPerUnit = 5;

// Rounds down to whole units: 25 gives 20. An unset variable, text that isn't a number or a value
// below ten gives 10000, so there is at least one unit and the divisions by the count hold.
int entryCount() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TESSARINE_BENCH_ENTRIES", &ok);
    return ok && n >= kEntriesPerUnit ? n - n % kEntriesPerUnit : 10000;
}

// The replay and the anchor put the same row text in their labels and differ only in the side
// after it, so the text is built in one place. At 10000 entries it names 10000 / 10 * 5 = 5000
// calls.
std::string replayRow() {
    return "row=offline replay, " + std::to_string(entryCount()) + " entries (" +
           std::to_string(entryCount() / kEntriesPerUnit * kCallsPerUnit) + " calls)";
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

using Author = tessarine_testing::SignedInClient;

// The server with one signed-in author and a draft that each run adds a chapter to.
struct World {
    // Declared first so that it is up before the constructor asks for its address, and is
    // destroyed after the members below it.
    LocalServer server;
    std::shared_ptr<Author> author;
    Project project;
    Draft draft;

    // Each step needs the one before: the account, then the login whose result becomes the
    // session's user, then the profile found by that user's id, and from it project, book and
    // draft. A failure throws out of the constructor.
    World() {
        const std::string email = "bench@example.com";
        const std::string password = "a long enough password";
        author = std::make_shared<Author>(server.address());
        await(server.registerAccount(author->client, email, password));
        await(author->session->updateSignedInUser(await(author->client.emailIdp.login(email, password))));
        Client& c = author->client;
        const auto profile = *await(c.author.getAuthorProfile(author->session->currentSession()->authUserId));
        project = await(c.projects.createProject(NewProjectRequest{.authorProfile = profile, .name = "Bench"}));
        const Book book = await(c.projects.createBook(NewBookRequest{.project = project, .title = "Book"}));
        draft = await(c.projects.createDraft(NewDraftRequest{.name = "Draft", .bookId = book.id}));
    }

    // The pointer leads to the client inside the Author but shares ownership of the whole Author,
    // so a container that holds it keeps the session alive too.
    std::shared_ptr<Client> client() const { return {author, &author->client}; }

    // The chapter starts without a scene, so that scenesIn later counts just the scenes a run made
    // and can be compared with the number of units.
    UuidValue newChapter(const std::string& title) {
        return await(author->client.projects.createChapter(
                         NewChapterRequest{.draftId = draft.id, .title = title, .skipInitialScene = true}))
            .id;
    }

    // The draft also holds the chapters of earlier runs, hence the filter by id. A chapter that
    // isn't found, or has no scene list, counts as 0.
    std::size_t scenesIn(const UuidValue& chapterId) {
        std::size_t n = 0;
        for (const Chapter& c : await(author->client.projects.getChaptersAndScenesForDraft(draft.id)))
            if (c.id == chapterId && c.scenes) n += c.scenes->size();
        return n;
    }
};

// Made on first use, ended before the application object goes.
std::unique_ptr<World> theWorld;
World& world() {
    // If the constructor throws, the pointer stays empty and the next benchmark tries again. The
    // first call comes from inside guarded, which turns the exception into a benchmark error.
    if (!theWorld) theWorld = std::make_unique<World>();
    return *theWorld;
}

// The scene text after `version` saves: a few paragraphs more each time, as a Delta.
std::string sceneContent(int unit, int version) {
    // Version 3 holds paragraphs 0 to 2, so each save repeats the text before it and adds one
    // paragraph. The JSON is put together by hand: the doubled backslash leaves the two characters
    // of a JSON newline escape in the text, and a quote or a raw line break added here would make
    // it invalid.
    std::string text;
    for (int p = 0; p < version; ++p)
        text += "Scene " + std::to_string(unit) + ", paragraph " + std::to_string(p) +
                ": the rain had not stopped since morning, and the lamps along the quay were lit "
                "early, one after another, as if someone walked ahead of her.\\n";
    return R"([{"insert":")" + text + R"("}])";
}

std::string noteJson(const UuidValue& id, const UuidValue& projectId, int unit, int version) {
    Note note;
    note.id = id;
    note.projectId = projectId;
    note.name = "Note " + std::to_string(unit);
    note.content =
        "Idea " + std::to_string(unit) + ", take " + std::to_string(version) + ": the letter arrives a day late.";
    // A fixed time keeps the payload the same from run to run.
    note.createdAt = DateTime::parse("2024-05-01T09:00:00.000Z");
    return dumpJson(note.toJson());
}

// The kind has to be a hex digit, since it lands inside the first group: 'a' and 7 give
// 7e3aa000-0000-4000-8000-000000000007. Scenes use 'a' and notes 'b', so the same unit number
// never gives both the same id. The 36 characters and the terminator fit the buffer.
UuidValue offlineId(char kind, int unit) {
    char text[40];
    std::snprintf(text, sizeof text, "7e3a%c000-0000-4000-8000-%012d", kind, unit);
    return UuidValue::parse(text);
}

// The entries of `units` units of offline work in the order an author makes them.
std::vector<OperationEntry> offlineSession(int units, const UuidValue& chapterId, const UuidValue& projectId) {
    std::vector<OperationEntry> out;
    out.reserve(static_cast<std::size_t>(units) * kEntriesPerUnit);
    std::int64_t clock = 1714554000000000;  // microseconds, as the studio names entries
    // The clock moves on by one microsecond an entry, which makes each id unique and increasing.
    // createdAt is cut to milliseconds, so the first 999 entries share one value; their order
    // shows in the id and in the place in the vector.
    const auto add = [&](const char* type, const char* what, Json payload) {
        OperationEntry e;
        e.id = std::to_string(++clock) + "_" + what;
        e.type = type;
        e.payload = std::move(payload);
        e.createdAt = clock / 1000;
        out.push_back(std::move(e));
    };
    for (int u = 0; u < units; ++u) {
        const std::string scene = offlineId('a', u).toString();
        const std::string note = offlineId('b', u).toString();
        int version = 0;
        // Counts are totals for the text so far, while the difference is that of one save: the
        // third save sends 90 words, a difference of 30 and 480 characters.
        const auto save = [&] {
            ++version;
            add(ManuscriptOp::saveSceneContent, "save_scene",
                {{"sceneId", scene},
                 {"content", sceneContent(u, version)},
                 {"wordCount", 30 * version},
                 {"wordCountDiff", 30},
                 {"characterCount", 160 * version}});
        };
        add(ManuscriptOp::createScene, "create_scene",
            {{"tempId", scene}, {"chapterId", chapterId.toString()}, {"name", "Scene " + std::to_string(u)}});
        // The saves are spread among the rename and the note's entries, so those of one scene
        // don't all lie side by side in the queue. There must be kSavesPerUnit of them, or the
        // anchor's final text would differ from the replay's.
        save();
        save();
        add(ManuscriptOp::renameScene, "rename_scene", {{"id", scene}, {"name", "Scene " + std::to_string(u) + ", revised"}});
        save();
        add(WorldOp::createNote, "create_note",
            {{"tempId", note}, {"noteJson", noteJson(offlineId('b', u), projectId, u, 1)}});
        add(WorldOp::updateNote, "update_note",
            {{"id", note}, {"noteJson", noteJson(offlineId('b', u), projectId, u, 2)}});
        save();
        add(WorldOp::updateNote, "update_note",
            {{"id", note}, {"noteJson", noteJson(offlineId('b', u), projectId, u, 3)}});
        save();
    }
    return out;
}

// Both queue benchmarks build their container from this and differ in the connectivity value:
// false while appending, true for the replay. The clock for microseconds stands still, which is
// enough here because the entries arrive with ids of their own.
std::vector<Override> studioOverrides(std::shared_ptr<CacheStore> store, std::shared_ptr<Client> client, bool online) {
    WriteQueueServices services;
    services.authorId = [] { return std::optional<UuidValue>(); };
    services.now = [] { return DateTime::now(); };
    services.nowMicroseconds = [] { return std::int64_t{1714554000000000}; };
    return {
        cacheStoreProvider.overrideWithValue(std::move(store)),
        clientProvider.overrideWithValue(std::move(client)),
        connectivityProvider.overrideWith([online](Ref, StreamSink<bool> sink) { sink.add(online); }),
        writeQueueServicesProvider.overrideWithValue(services),
    };
}

// Filled by the benchmarks and read by printSummary after all have run. A time of 0 means that the
// benchmark was filtered out or failed before it stored its result, and its line is left out.
struct Figures {
    int entries = 0;
    int calls = 0;
    double appendSeconds = 0;
    qint64 queueBytes = 0;
    double replaySeconds = 0;
    double directSeconds = 0;
};
Figures figures;

// A failure (the server not starting, a call refused) ends the benchmark with its message.
void guarded(benchmark::State& state, void (*run)(benchmark::State&)) {
    try {
        run(state);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The total is in seconds: 10000 entries in 2.5 s give 250 us per entry and 4000 entries per
// second.
void setCounters(benchmark::State& state, int count, double total) {
    state.counters["entries"] = count;
    state.counters["us_per_entry"] = total * 1e6 / count;
    state.counters["entries_per_s"] = count / total;
}

void BM_QueueAppendRun(benchmark::State& state) {
    World& w = world();
    const int entries = entryCount();
    for (auto _ : state) {
        // The chapter call and the building of the payloads come before the clock starts, so the
        // time holds the enqueue calls alone.
        const auto session = offlineSession(entries / kEntriesPerUnit, w.newChapter("Append"), w.project.id);
        // Declared before the store and the container, so the directory is removed after both are
        // gone.
        QTemporaryDir dir;
        auto store = std::make_shared<CacheStore>(dir.path());
        ProviderContainer container(studioOverrides(store, w.client(), false));
        auto& queue = container.read(writeQueueProvider.notifier());
        const auto start = Clock::now();
        for (const OperationEntry& e : session) queue.enqueue(e);
        const double total = seconds(Clock::now() - start);
        state.SetIterationTime(total);
        figures.entries = entries;
        figures.appendSeconds = total;
        // The array and the log of changes not yet folded into it.
        figures.queueBytes = QFileInfo(dir.path() + QStringLiteral("/op_queue")).size() +
                             QFileInfo(dir.path() + QStringLiteral("/op_queue_log")).size();
        setCounters(state, entries, total);
        state.counters["queue_MiB"] = static_cast<double>(figures.queueBytes) / (1024.0 * 1024.0);
    }
}

void BM_QueueReplayRun(benchmark::State& state) {
    World& w = world();
    const int entries = entryCount();
    for (auto _ : state) {
        // A fresh chapter makes the scene count at the end belong to this replay alone.
        const UuidValue chapter = w.newChapter("Replay");
        QTemporaryDir dir;
        auto store = std::make_shared<CacheStore>(dir.path());
        // The same stored queue as the appends leave (the session has no scene baselines), written
        // in one step: not timed.
        OperationQueue(store, makeStudioRegistries()->operationTypes()).update([&](std::vector<OperationEntry>& stored) {
            stored = offlineSession(entries / kEntriesPerUnit, chapter, w.project.id);
        });
        // Made after the stored queue is written, so the queue it reads starts out with the whole
        // session.
        ProviderContainer online(studioOverrides(store, w.client(), true));
        auto& queue = online.read(writeQueueProvider.notifier());
        const auto start = Clock::now();
        await(queue.flush());
        const double total = seconds(Clock::now() - start);
        state.SetIterationTime(total);
        const WriteQueueState after = online.read(writeQueueProvider);
        // A failed replay can show up in the queue's state without an exception, so guarded alone
        // would miss it.
        if (after.lastError) {
            state.SkipWithError(after.lastError->toStdString().c_str());
            // SkipWithError doesn't end a range-based loop, so the function has to leave it
            // itself. The figures below are then not stored.
            return;
        }
        // A new queue object reads back what the store holds, independent of the notifier's own
        // state. An empty queue alone wouldn't prove that the scenes arrived, so they are counted
        // on the server as well: 1000 for 10000 entries.
        if (!OperationQueue(store, makeStudioRegistries()->operationTypes()).load().empty() ||
            w.scenesIn(chapter) != static_cast<std::size_t>(entries / kEntriesPerUnit)) {
            state.SkipWithError("the replay left entries behind or lost scenes");
            return;
        }
        figures.replaySeconds = total;
        figures.calls = entries / kEntriesPerUnit * kCallsPerUnit;
        setCounters(state, entries, total);
        state.counters["calls"] = figures.calls;
        state.SetLabel(replayRow() + ";side=ours");
    }
}

// The anchor: the calls the replay makes, made directly with the server's ids.
QCoro::Task<void> directCalls(Client& c, int units, UuidValue chapterId, UuidValue projectId) {
    for (int u = 0; u < units; ++u) {
        // Arguments are named locals: GCC 12 frees temporaries of a co_await expression twice.
        NewSceneRequest request;
        request.chapterId = chapterId;
        request.name = "Scene " + std::to_string(u);
        const auto scene = co_await c.projects.createScene(request);
        if (!scene) throw std::runtime_error("no scene was created");
        const std::string name = "Scene " + std::to_string(u) + ", revised";
        co_await c.projects.renameScene(scene->id, name);
        // The random id only fills the field for the create call; the update below uses the id of
        // the note that came back.
        const Note draftNote = Note::fromJson(parseJson(noteJson(UuidValue::random(), projectId, u, 1)));
        const Note note = co_await c.note.createNote(draftNote);
        // Goes straight to take 3, the last of the session, as take 2 has no call of its own here.
        const Note updated = Note::fromJson(parseJson(noteJson(note.id, projectId, u, 3)));
        co_await c.note.updateNote(updated);
        const std::string content = sceneContent(u, kSavesPerUnit);
        // The numbers of the session's fifth save: 150 words, a difference of 30 and 800
        // characters.
        co_await c.projects.saveSceneContent(scene->id, content, 30 * kSavesPerUnit, 30, 160 * kSavesPerUnit);
    }
}

void BM_DirectCallsRun(benchmark::State& state) {
    World& w = world();
    const int units = entryCount() / kEntriesPerUnit;
    for (auto _ : state) {
        const UuidValue chapter = w.newChapter("Direct");
        const auto start = Clock::now();
        await(directCalls(w.author->client, units, chapter, w.project.id));
        const double total = seconds(Clock::now() - start);
        state.SetIterationTime(total);
        if (w.scenesIn(chapter) != static_cast<std::size_t>(units)) {
            state.SkipWithError("scenes are missing");
            return;
        }
        figures.directSeconds = total;
        figures.calls = units * kCallsPerUnit;
        figures.entries = units * kEntriesPerUnit;
        // The count here is calls, 5000 for 10000 entries, so this row's per-entry counters are
        // per direct call.
        setCounters(state, units * kCallsPerUnit, total);
        state.SetLabel(replayRow() + ";side=anchor");
    }
}

// One run each: a run is seconds long and changes the server.
void BM_QueueAppend(benchmark::State& state) { guarded(state, BM_QueueAppendRun); }
// With manual time the reported figure is what SetIterationTime was given, which keeps the set-up
// and the checks of each run out of it.
BENCHMARK(BM_QueueAppend)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_QueueReplay(benchmark::State& state) { guarded(state, BM_QueueReplayRun); }
BENCHMARK(BM_QueueReplay)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_DirectCalls(benchmark::State& state) { guarded(state, BM_DirectCallsRun); }
BENCHMARK(BM_DirectCalls)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void printSummary() {
    const Figures& f = figures;
    // The per-entry figures below divide by this number.
    if (f.entries == 0) return;
    std::printf("\noffline queue, %d entries (%d calls after compaction)\n", f.entries,
                f.entries / kEntriesPerUnit * kCallsPerUnit);
    if (f.appendSeconds > 0)
        std::printf("  append   %9.1f ms total  %8.1f us/entry   queue files %.2f MiB\n", f.appendSeconds * 1e3,
                    f.appendSeconds * 1e6 / f.entries, static_cast<double>(f.queueBytes) / (1024.0 * 1024.0));
    if (f.replaySeconds > 0)
        std::printf("  replay   %9.1f ms total  %8.1f us/entry  %8.0f entries/s  %8.1f us/call\n",
                    f.replaySeconds * 1e3, f.replaySeconds * 1e6 / f.entries, f.entries / f.replaySeconds,
                    f.replaySeconds * 1e6 / f.calls);
    if (f.directSeconds > 0 && f.calls > 0)
        std::printf("  anchor   %9.1f ms total for the same %d calls made directly  %8.1f us/call\n",
                    f.directSeconds * 1e3, f.calls, f.directSeconds * 1e6 / f.calls);
    // Needs both runs. A replay of 6 s against 4 s of direct calls prints 2000.0 ms and 1.50x; a
    // replay faster than the anchor prints a negative overhead.
    if (f.directSeconds > 0 && f.replaySeconds > 0)
        std::printf("  queue overhead in replay: %.1f ms (%.2fx the direct calls)\n",
                    (f.replaySeconds - f.directSeconds) * 1e3, f.replaySeconds / f.directSeconds);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Left to static destruction, the server and client would outlive app, which is a local of
    // main.
    theWorld.reset();
    printSummary();
    return 0;
}
