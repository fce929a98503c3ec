/*
 * Writes plots and their chapters, scenes, books and parts. A write hands RecordWrites two
 * lambdas: call, which asks the server, and offline, which patches the cached plot and returns a
 * queue entry describing the same change. Apart from creating a plot, a write first awaits turnOf
 * and then holds a Turn until its coroutine ends, so writes to one plot follow each other while
 * different plots do not wait on one another. The per-plot state behind this sits in lines(),
 * which also keeps the last saved plot as the base for updatePlotWith.
 */
#include "features/plot/plot_actions.h"
#include "features/plot/plot_operations.h"

#include "core/events/app_events.h"
#include "features/plot/plot_events.h"
#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/local/operation_queue.h"
#include "core/providers/client_provider.h"
#include "core/providers/record_writes.h"
#include "features/plot/plot_cache.h"
#include "features/plot/plot_providers.h"

#include "protocol/client.h"
#include "protocol/date_time.h"
#include "protocol/json.h"

#include <QCoreApplication>

#include <chrono>
#include <coroutine>
#include <deque>
#include <unordered_map>

namespace tessarine_studio {

using plot_cache::ListChange;
using tessarine_client::DateTime;
using tessarine_client::Json;
using tessarine_client::NewPlotBookRequest;
using tessarine_client::NewPlotChapterRequest;
using tessarine_client::NewPlotPartRequest;
using tessarine_client::NewPlotRequest;
using tessarine_client::NewPlotSceneRequest;
using tessarine_client::Plot;
using tessarine_client::PlotBook;
using tessarine_client::PlotChapter;
using tessarine_client::PlotPart;
using tessarine_client::PlotScene;
using tessarine_client::UuidValue;

// ---- queue entries -------------------------------------------------------------------------

namespace plot_queue {

// Gives ids that strictly increase within a run, even when two calls fall in the same microsecond
// or the clock steps back. With last at 1000, a reading of 1000 or 990 gives 1001, and a reading
// of 1500 gives 1500. The suffix follows the number directly, as in "1001_create_plot".
std::string entryId(std::string_view suffix) {
    static std::int64_t last = 0;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    last = now > last ? now : last + 1;
    return std::to_string(last) + std::string(suffix);
}

// The id counts microseconds and may be pushed ahead of the clock by entryId; createdAt is a
// separate reading in milliseconds. Two entries made in quick succession can therefore share
// createdAt, but not the number in their ids.
OperationEntry entry(std::string_view type, std::string_view suffix, Json payload) {
    OperationEntry e;
    e.id = entryId(suffix);
    e.type = std::string(type);
    e.payload = std::move(payload);
    e.createdAt =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return e;
}

// A random id for a record the server has not made yet. The create methods put the same string in
// the cached record and in the queue entry's tempId, which is what ties the two together.
std::string temporaryId() { return UuidValue::random().toString(); }

}  // namespace plot_queue

namespace {

// ---- the writes of one plot, one after the other --------------------------------------------

struct Line {
    // True from the moment a write takes the turn until one ends with nobody waiting. It stays
    // true while the turn passes from one write to the next.
    bool busy = false;
    // True only while a Turn object exists. During a handover busy is true and writing is false,
    // so the two cannot stand in for each other.
    bool writing = false;
    // Counts the turns started, not the writes that succeeded. A write still waiting is not
    // counted, and updatePlotWith adds two when it goes on to save: one for its wait and one for
    // its updatePlot.
    std::uint64_t begun = 0;
    // Suspended writes in order of arrival; the front one is resumed next.
    std::deque<std::coroutine_handle<>> waiting;
    std::optional<Plot> lastSaved;  // what the last plot save left on the server or in the cache
};

// Keyed by the plot id as text. Entries are made on first use and stay for the life of the
// process, so begun and lastSaved outlast the single write. References to an entry stay valid when
// others are added, because unordered_map does not move its elements.
std::unordered_map<std::string, Line>& lines() {
    static std::unordered_map<std::string, Line> all;
    return all;
}

// Awaiting this gives the caller the plot's turn. It must be followed at once by a Turn for the
// same key: the awaiter only sets busy, and it is Turn's destructor that clears it or passes it
// on. Without a Turn, later writes of that plot would wait forever.
struct TurnAwaiter {
    std::string key;
    bool await_ready() {
        // A free line is taken here without suspending, so an uncontended write goes straight on.
        Line& line = lines()[key];
        if (line.busy) return false;
        line.busy = true;
        return true;
    }
    // Reached only when the line was busy. The resumed write does not run await_ready again; it
    // inherits the busy flag that the previous Turn left set.
    void await_suspend(std::coroutine_handle<> handle) { lines()[key].waiting.push_back(handle); }
    void await_resume() const {}
};

// Held for the length of one write; hands the turn to the next write on the event loop.
class Turn {
public:
    // Created only once the turn has been granted. The constructor does not wait and does not
    // check that the line is free.
    explicit Turn(std::string key) : key_(std::move(key)) {
        Line& line = lines()[key_];
        ++line.begun;
        line.writing = true;
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    // Runs when the write's coroutine leaves its scope, by return or by exception, so a failed
    // write also passes the turn on. Locals go before a coroutine reaches its final suspension, so
    // the turn has been released by the time the code awaiting the write continues.
    ~Turn() {
        Line& line = lines()[key_];
        line.writing = false;
        // Busy is cleared only when the queue is empty. With a write waiting it stays true, so a
        // new write that arrives before the queued resume has run lines up behind instead of
        // overtaking.
        if (line.waiting.empty()) {
            line.busy = false;
            return;
        }
        const auto next = line.waiting.front();
        line.waiting.pop_front();
        // Resumed through the event loop rather than from this destructor, so the ending write can
        // finish unwinding before the next one starts, and a long queue does not nest one resume
        // inside another.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
    }

private:
    std::string key_;
};

// The key is the same text that Turn and lines() use; all three must agree for the serialising to
// work.
TurnAwaiter turnOf(const UuidValue& plotId) { return TurnAwaiter{plotId.toString()}; }

// ---- common steps ------------------------------------------------------------------------------

CacheStore& cacheOf(ProviderContainer& c) { return *c.read(cacheStoreProvider); }

// The project's list and the single plot are separate providers that both show the plot's content,
// so a change inside the plot has to reload the two together.
void invalidateBoth(ProviderContainer& c, const UuidValue& projectId, const UuidValue& plotId) {
    c.invalidate(plotsProvider(projectId));
    c.invalidate(plotProvider(plotId));
}

void markSelfSaved(ProviderContainer& c, const UuidValue& plotId) { c.read(plotSelfSaveMarkProvider)(c, plotId); }

// The writes of a book, part, chapter or scene: whatever their outcome the plot's two providers
// reload. The server announces each of them as a change of the plot, so the plot is marked as
// this client's own before the call: an open plot tab is not rebuilt on the echo.
RecordWrites plotWrites(ProviderContainer& c, const UuidValue& projectId, const UuidValue& plotId) {
    // The ids are copied into the lambdas because the returned object outlives this function's
    // reference parameters. The container is held by reference and must outlive the write.
    return RecordWrites(
        c, [&c, projectId, plotId] { invalidateBoth(c, projectId, plotId); },
        {.beforeCall = [&c, plotId] { markSelfSaved(c, plotId); }});
}

void fire(ProviderContainer& c, AppEventPtr event) { AppEvent::fire(c, event); }

template <typename R>
std::string jsonText(const R& record) {
    return tessarine_client::dumpJson(record.toJson());
}

// Starts from an empty object, so a call without fields gives {} and not null. If a key is given
// twice, the later value wins.
Json payload(std::initializer_list<std::pair<const char*, Json>> fields) {
    Json p = Json::object();
    for (const auto& [key, value] : fields) p[key] = value;
    return p;
}

void mutate(ProviderContainer& c, const UuidValue& projectId, const UuidValue& plotId,
            const plot_cache::PlotChange& change) {
    plot_cache::mutatePlot(cacheOf(c), projectId.toString(), plotId.toString(), change);
}

// The plot as the project's loaded list holds it (read without waiting), as JSON; null when the
// list has no value yet or no such plot.
Json loadedPlot(ProviderContainer& c, const UuidValue& projectId, const UuidValue& plotId) {
    // Looks only in the project's list; the plot's own provider is not asked.
    const auto value = c.read(plotsProvider(projectId));
    if (const auto* plots = value.valueOrNull())
        for (const Plot& p : *plots)
            if (p.id == plotId) return p.toJson();
    // Callers test the result with is_object() before reading from it, since null stands for both
    // an unloaded list and an unknown plot.
    return Json();
}

// The plot as this device stores it: its own cached copy, else the one in the loaded list.
Json storedPlot(ProviderContainer& c, const UuidValue& projectId, const UuidValue& plotId) {
    // Text that does not parse, or parses to something other than an object, is treated like a
    // missing copy and falls through to the loaded list. The cached text itself is left as it is;
    // only updatePlot moves an unreadable copy aside.
    if (const auto text = cacheOf(c).get(CK::plot(plotId))) {
        try {
            Json plot = tessarine_client::parseJson(*text);
            if (plot.is_object()) return plot;
        } catch (const std::exception&) {
        }
    }
    return loadedPlot(c, projectId, plotId);
}

// A null owner, a missing key and a value that is not an array all count as 0, so the first record
// made offline in an unknown plot gets sort order 0.
std::int64_t countOf(const Json& owner, const char* key) {
    const auto it = owner.is_object() ? owner.find(key) : owner.end();
    return it != owner.end() && it->is_array() ? static_cast<std::int64_t>(it->size()) : 0;
}

}  // namespace

// ---- plots ----------------------------------------------------------------------------------------

PlotActions::OwnWrites PlotActions::ownWritesOf(const UuidValue& plotId) {
    // Uses find rather than operator[], so merely asking about a plot does not create an entry for
    // it. A plot that has had no turn yet gives the default value. Comparing begun from two
    // moments shows whether a write of this client started in between.
    const auto it = lines().find(plotId.toString());
    if (it == lines().end()) return {};
    return OwnWrites{it->second.begun, it->second.writing};
}

// Takes no turn, since there is no plot id to queue on yet. The request is taken by value so that
// it lives in the coroutine's frame across the awaits; the container is a reference, and the
// caller must keep it alive until the task ends.
QCoro::Task<Plot> PlotActions::createPlot(ProviderContainer& c, NewPlotRequest request) {
    const UuidValue projectId = request.projectId;
    // Only a plot the server made can be in a book's list already.
    const bool onServer = RecordWrites::online(c);
    // The reload lambda may capture by reference because request, projectId and onServer share
    // this coroutine's frame with writes. The connection state is read once, before the write, and
    // the reload goes by that reading.
    RecordWrites writes(
        c,
        [&] {
            c.invalidate(plotsProvider(projectId));
            if (onServer && request.bookId) c.invalidate(plotsForBookProvider(*request.bookId));
        },
        {.printFailureAs = "creating plot"});
    // A coroutine lambda keeps its captures in the lambda object, not in its own frame. That is
    // why call is a named local that lasts until the write is done; a temporary that died earlier
    // would leave the running call with dangling captures.
    auto call = [&]() -> QCoro::Task<Plot> {
        Plot created = co_await c.read(clientProvider)->plot.createPlotFromRequest(request);
        markSelfSaved(c, created.id);  // its tab may open before the notice of it arrives
        // Fired only after the server has answered, with the plot it returned. The offline path
        // fires no event.
        fire(c, std::make_shared<PlotCreatedEvent>(created));
        co_return created;
    };
    // Builds the plot that is shown until the server has made one. The book of the request is not
    // set on it; it travels only inside requestJson.
    auto offline = [&] {
        const std::string tempId = plot_queue::temporaryId();
        Plot plot;
        plot.id = UuidValue::parse(tempId);
        plot.projectId = projectId;
        plot.name = request.name;
        plot.description = request.description;
        plot.structureTemplate = request.structureTemplate;
        plot.color = request.color;
        plot.createdAt = DateTime::now();
        CacheStore& store = cacheOf(c);
        // The cache holds a plot in two places, the project's list and a copy under its own key.
        // Both are written so that the new plot is found either way, and storedPlot can count
        // siblings for chapters or books added to it while offline.
        plot_cache::patchPlotList(store, projectId.toString(), ListChange::add(plot.toJson()));
        store.put(CK::plot(tempId), jsonText(plot));
        // The whole request is queued rather than the local plot, with the temporary id beside it
        // to link the two.
        return OfflineWrite<Plot>{
            plot, plot_queue::entry(PlotOp::createPlot, "_create_plot",
                                    payload({{"tempId", tempId},
                                             {"projectId", projectId.toString()},
                                             {"requestJson", jsonText(request)}}))};
    };
    co_return co_await writes.write<Plot>(call, offline);
}

// The plot is taken by value: the write may wait for its turn, and the caller's object need not
// last that long.
QCoro::Task<Plot> PlotActions::updatePlot(ProviderContainer& c, UuidValue projectId, Plot plot) {
    // The await and the Turn come first in the method, so everything below, including the cache
    // reads of the offline path, sees what the earlier writes of this plot left behind.
    co_await turnOf(plot.id);
    Turn turn(plot.id.toString());
    markSelfSaved(c, plot.id);
    RecordWrites writes(c, [&] { invalidateBoth(c, projectId, plot.id); }, {.printFailureAs = "updating plot"});
    auto call = [&]() -> QCoro::Task<Plot> {
        Plot saved = co_await c.read(clientProvider)->plot.updatePlot(plot);
        // Keeps the server's answer rather than the plot that was sent, so that a later
        // updatePlotWith starts from what the server holds. If the call throws, the earlier value
        // stays.
        lines()[plot.id.toString()].lastSaved = saved;
        fire(c, std::make_shared<PlotUpdatedEvent>(saved));
        co_return saved;
    };
    auto offline = [&] {
        CacheStore& store = cacheOf(c);
        const std::string key = CK::plot(plot.id);
        bool ownCopy = false;  // a cached copy of the plot that the change can patch
        // Whether a readable copy exists has to be found out before the patch below, because it
        // decides if the whole plot must be stored afterwards.
        if (const auto old = store.get(key)) {
            try {
                ownCopy = tessarine_client::parseJson(*old).is_object();
            } catch (const std::exception&) {
                store.moveAside(key);  // the whole plot replaces it; keep what could not be read
            }
        }
        // Applied whether or not there is an own copy, since mutate also gets the project id and
        // is not limited to the copy checked above.
        mutate(c, projectId, plot.id, plot_cache::plotFieldsChange(plot.toJson()));
        // With a readable copy the patch is enough. Storing the whole plot over it would replace
        // everything in the copy with what this caller happened to pass in.
        if (!ownCopy) store.put(key, jsonText(plot));
        // The queued plot counts as saved, so a further change made while offline builds on this
        // one and not on the older plot a provider may still show.
        lines()[plot.id.toString()].lastSaved = plot;
        return OfflineWrite<Plot>{
            plot, plot_queue::entry(PlotOp::updatePlot, "_update_plot",
                                    payload({{"id", plot.id.toString()},
                                             {"projectId", projectId.toString()},
                                             {"plotJson", jsonText(plot)}}))};
    };
    co_return co_await writes.write<Plot>(call, offline);
}

// Saves the result of a function applied to the newest plot known here. Gives none, without
// calling the function, when no base can be found. Use it when the caller has a change to make
// rather than a complete plot.
QCoro::Task<std::optional<Plot>> PlotActions::updatePlotWith(ProviderContainer& c, UuidValue projectId,
                                                             UuidValue plotId, std::function<Plot(Plot)> change) {
    // Waits for the writes before it, then builds from what they left.
    {
        // The turn is held only for this block. updatePlot takes a turn of its own, so calling it
        // with this one still held would make it wait for its own caller and never finish.
        co_await turnOf(plotId);
        Turn turn(plotId.toString());
    }
    // The last save is preferred, because a provider may still hold the plot from before its
    // reload. The plot's provider comes next, then the project's list.
    std::optional<Plot> base = lines()[plotId.toString()].lastSaved;
    if (!base) {
        const auto value = c.read(plotProvider(plotId));
        // Two checks are needed: the provider may have no value yet, or its value may be an empty
        // optional. The double dereference goes through the pointer and then the optional.
        if (const auto* plot = value.valueOrNull(); plot && *plot) base = **plot;
    }
    if (!base) {
        const Json loaded = loadedPlot(c, projectId, plotId);
        if (loaded.is_object()) base = Plot::fromJson(loaded);
    }
    if (!base) co_return std::nullopt;
    // The function gets a copy, so the remembered lastSaved changes only when updatePlot has saved
    // the result.
    Plot changed = change(*base);
    co_return co_await updatePlot(c, projectId, std::move(changed));
}

QCoro::Task<void> PlotActions::deletePlot(ProviderContainer& c, UuidValue projectId, UuidValue plotId) {
    co_await turnOf(plotId);
    Turn turn(plotId.toString());
    // Forgotten before the write is tried, so that a later updatePlotWith cannot take the deleted
    // plot's last save as its base.
    lines()[plotId.toString()].lastSaved.reset();
    markSelfSaved(c, plotId);
    // Only the list is reloaded here, unlike in updatePlot, which also reloads the plot's own
    // provider.
    RecordWrites writes(c, [&] { c.invalidate(plotsProvider(projectId)); }, {.printFailureAs = "deleting plot"});
    auto call = [&]() -> QCoro::Task<void> {
        // The name is read before the plot is deleted, because the event needs it and the list may
        // lose the plot afterwards. It is empty if the list was not loaded.
        const Json plot = loadedPlot(c, projectId, plotId);
        const std::string name = plot.is_object() ? plot.value("name", std::string()) : std::string();
        co_await c.read(clientProvider)->plot.deletePlot(plotId);
        fire(c, std::make_shared<PlotDeletedEvent>(QString::fromStdString(name)));
    };
    auto offline = [&] {
        CacheStore& store = cacheOf(c);
        // Both cached places are cleared: the entry in the project's list and the plot's own copy.
        // Leaving the second would let storedPlot go on finding the deleted plot.
        plot_cache::patchPlotList(store, projectId.toString(), ListChange::remove(plotId.toString()));
        store.remove(CK::plot(plotId));
        return plot_queue::entry(PlotOp::deletePlot, "_delete_plot",
                                 payload({{"id", plotId.toString()}, {"projectId", projectId.toString()}}));
    };
    co_await writes.write<void>(call, offline);
}

// ---- chapters -------------------------------------------------------------------------------------

QCoro::Task<PlotChapter> PlotActions::createChapter(ProviderContainer& c, UuidValue projectId,
                                                    NewPlotChapterRequest request) {
    // Copied out of the request because the turn, the cache patch and the queue entry all need it.
    const UuidValue plotId = request.plotId;
    co_await turnOf(plotId);
    Turn turn(plotId.toString());
    RecordWrites writes = plotWrites(c, projectId, plotId);
    auto call = [&]() -> QCoro::Task<PlotChapter> {
        PlotChapter created = co_await c.read(clientProvider)->plot.createPlotChapterFromRequest(request);
        fire(c, std::make_shared<PlotChapterCreatedEvent>(created));
        co_return created;
    };
    auto offline = [&] {
        const std::string tempId = plot_queue::temporaryId();
        PlotChapter chapter;
        chapter.id = UuidValue::parse(tempId);
        chapter.plotId = plotId;
        chapter.plotBookId = request.plotBookId;
        chapter.plotPartId = request.plotPartId;
        chapter.title = request.title;
        // The same book value goes to the count and to the cache patch below, so the chapter is
        // numbered among the siblings it is then added to. It stays empty for a request without a
        // book.
        std::optional<std::string> book;
        if (request.plotBookId) book = request.plotBookId->toString();
        // Numbered after its siblings, as the server numbers it: a replayed update of the chapter
        // carries these numbers, and placeholders would reorder it there.
        const std::int64_t siblings = plot_cache::chapterCount(storedPlot(c, projectId, plotId), book);
        // Chapter numbers start at 1 and sort orders at 0: with four siblings the new chapter gets
        // number 5 and order 4. The count has to be taken before mutate adds the chapter, or it
        // would count itself.
        chapter.chapterNumber = siblings + 1;
        chapter.sortOrder = siblings;
        chapter.createdAt = DateTime::now();
        mutate(c, projectId, plotId, plot_cache::chapterChange(ListChange::add(chapter.toJson()), book));
        return OfflineWrite<PlotChapter>{
            chapter, plot_queue::entry(PlotOp::createPlotChapter, "_create_plot_chapter",
                                       payload({{"tempId", tempId},
                                                {"plotId", plotId.toString()},
                                                {"projectId", projectId.toString()},
                                                {"requestJson", jsonText(request)}}))};
    };
    co_return co_await writes.write<PlotChapter>(call, offline);
}

QCoro::Task<PlotChapter> PlotActions::updateChapter(ProviderContainer& c, UuidValue projectId, UuidValue plotId,
                                                    PlotChapter chapter) {
    co_await turnOf(plotId);
    Turn turn(plotId.toString());
    // Marks at once, before it is decided how the write is done; plotWrites has its own mark for
    // the moment before the call.
    markSelfSaved(c, plotId);
    RecordWrites writes = plotWrites(c, projectId, plotId);
    auto call = [&]() -> QCoro::Task<PlotChapter> {
        PlotChapter saved = co_await c.read(clientProvider)->plot.updatePlotChapter(chapter);
        fire(c, std::make_shared<PlotChapterUpdatedEvent>(saved));
        co_return saved;
    };
    auto offline = [&] {
        // The change is built from the full chapter record and, unlike in createChapter, names no
        // book.
        mutate(c, projectId, plotId, plot_cache::chapterChange(ListChange::update(chapter.toJson())));
        return OfflineWrite<PlotChapter>{
            chapter, plot_queue::entry(PlotOp::updatePlotChapter, "_update_plot_chapter",
                                       payload({{"id", chapter.id.toString()},
                                                {"plotId", plotId.toString()},
                                                {"projectId", projectId.toString()},
                                                {"chapterJson", jsonText(chapter)}}))};
    };
    co_return co_await writes.write<PlotChapter>(call, offline);
}

QCoro::Task<void> PlotActions::deleteChapter(ProviderContainer& c, UuidValue projectId, UuidValue plotId,
                                             UuidValue chapterId) {
    co_await turnOf(plotId);
    Turn turn(plotId.toString());
    RecordWrites writes = plotWrites(c, projectId, plotId);
    auto call = [&]() -> QCoro::Task<void> {
        // The title has to be looked up while the chapter still exists. A plot that is not loaded
        // gives an empty title, and the event is fired all the same.
        const Json plot = loadedPlot(c, projectId, plotId);
        const std::string title =
            plot.is_object() ? plot_cache::chapterTitle(plot, chapterId.toString()) : std::string();
        co_await c.read(clientProvider)->plot.deletePlotChapter(chapterId);
        fire(c, std::make_shared<PlotChapterDeletedEvent>(QString::fromStdString(title)));
    };
    auto offline = [&] {
        mutate(c, projectId, plotId, plot_cache::chapterChange(ListChange::remove(chapterId.toString())));
        return plot_queue::entry(PlotOp::deletePlotChapter, "_delete_plot_chapter",
                                 payload({{"id", chapterId.toString()},
                                          {"plotId", plotId.toString()},
                                          {"projectId", projectId.toString()}}));
    };
    co_await writes.write<void>(call, offline);
}

// ---- scenes ---------------------------------------------------------------------------------------

QCoro::Task<PlotScene> PlotActions::createScene(ProviderContainer& c, UuidValue projectId, UuidValue plotId,
                                                NewPlotSceneRequest request) {
    co_await turnOf(plotId);
    Turn turn(plotId.toString());
    RecordWrites writes = plotWrites(c, projectId, plotId);
    auto call = [&]() -> QCoro::Task<PlotScene> {
        PlotScene created = co_await c.read(clientProvider)->plot.createPlotSceneFromRequest(request);
        fire(c, std::make_shared<PlotSceneCreatedEvent>(created));
        co_return created;
    };
    auto offline = [&] {
        const std::string tempId = plot_queue::temporaryId();
        PlotScene scene;
        scene.id = UuidValue::parse(tempId);
        scene.plotChapterId = request.plotChapterId;
        scene.title = request.title;
        // Set on the local scene only; the queued request is not touched by it.
        scene.status = "draft";
        // Counted within the one chapter, not over the plot. With two scenes there already, the
        // new one gets number 3 and order 2. storedPlot is used so that scenes added earlier while
        // offline are counted even if the loaded list lags behind.
        const std::int64_t siblings =
            plot_cache::sceneCount(storedPlot(c, projectId, plotId), request.plotChapterId.toString());
        scene.sceneNumber = siblings + 1;
        scene.sortOrder = siblings;
        scene.createdAt = DateTime::now();
        // A scene change needs its chapter's id as well, because scenes are stored inside their
        // chapter.
        mutate(c, projectId, plotId,
               plot_cache::sceneChange(request.plotChapterId.toString(), ListChange::add(scene.toJson())));
        return OfflineWrite<PlotScene>{
            scene, plot_queue::entry(PlotOp::createPlotScene, "_create_plot_scene",
                                     payload({{"tempId", tempId},
                                              {"plotChapterId", request.plotChapterId.toString()},
                                              {"plotId", plotId.toString()},
                                              {"projectId", projectId.toString()},
                                              {"requestJson", jsonText(request)}}))};
    };
    co_return co_await writes.write<PlotScene>(call, offline);
}

QCoro::Task<PlotScene> PlotActions::updateScene(ProviderContainer& c, UuidValue projectId, UuidValue plotId,
                                                PlotScene scene) {
    co_await turnOf(plotId);
    Turn turn(plotId.toString());
    markSelfSaved(c, plotId);
    RecordWrites writes = plotWrites(c, projectId, plotId);
    auto call = [&]() -> QCoro::Task<PlotScene> {
        PlotScene saved = co_await c.read(clientProvider)->plot.updatePlotScene(scene);
        fire(c, std::make_shared<PlotSceneUpdatedEvent>(saved));
        co_return saved;
    };
    auto offline = [&] {
        // The chapter comes from the scene itself, so plotChapterId must be set correctly by the
        // caller. The queue entry carries it only within sceneJson.
        mutate(c, projectId, plotId,
               plot_cache::sceneChange(scene.plotChapterId.toString(), ListChange::update(scene.toJson())));
        return OfflineWrite<PlotScene>{
            scene, plot_queue::entry(PlotOp::updatePlotScene, "_update_plot_scene",
                                     payload({{"id", scene.id.toString()},
                                              {"plotId", plotId.toString()},
                                              {"projectId", projectId.toString()},
                                              {"sceneJson", jsonText(scene)}}))};
    };
    co_return co_await writes.write<PlotScene>(call, offline);
}

QCoro::Task<void> PlotActions::deleteScene(ProviderContainer& c, UuidValue projectId, UuidValue plotId,
                                           UuidValue sceneId) {
    co_await turnOf(plotId);
    Turn turn(plotId.toString());
    // Read once, after the turn is granted and before anything is deleted, and shared by both
    // lambdas: call takes the title for the event from it, offline the chapter that holds the
    // scene.
    const Json plot = loadedPlot(c, projectId, plotId);
    RecordWrites writes = plotWrites(c, projectId, plotId);
    auto call = [&]() -> QCoro::Task<void> {
        const std::string title = plot.is_object() ? plot_cache::sceneTitle(plot, sceneId.toString()) : std::string();
        co_await c.read(clientProvider)->plot.deletePlotScene(sceneId);
        fire(c, std::make_shared<PlotSceneDeletedEvent>(QString::fromStdString(title)));
    };
    auto offline = [&] {
        // The caller passes no chapter id, so it is looked up in the loaded plot. If the plot is
        // not loaded or no chapter has the scene, the cache is left alone and the deletion is
        // still queued.
        if (plot.is_object())
            if (const auto chapterId = plot_cache::chapterOfScene(plot, sceneId.toString()))
                mutate(c, projectId, plotId,
                       plot_cache::sceneChange(*chapterId, ListChange::remove(sceneId.toString())));
        return plot_queue::entry(
            PlotOp::deletePlotScene, "_delete_plot_scene",
            payload({{"id", sceneId.toString()}, {"plotId", plotId.toString()}, {"projectId", projectId.toString()}}));
    };
    co_await writes.write<void>(call, offline);
}

// ---- books ------------------------------------------------------------------------------------------

QCoro::Task<PlotBook> PlotBookActions::createBook(ProviderContainer& c, UuidValue projectId,
                                                  NewPlotBookRequest request) {
    const UuidValue plotId = request.plotId;
    co_await turnOf(plotId);
    Turn turn(plotId.toString());
    RecordWrites writes = plotWrites(c, projectId, plotId);
    // Book and part writes fire no app event; the providers reloaded through plotWrites are what
    // shows the change.
    auto call = [&]() -> QCoro::Task<PlotBook> {
        co_return co_await c.read(clientProvider)->plot.createPlotBookFromRequest(request);
    };
    auto offline = [&] {
        const std::string tempId = plot_queue::temporaryId();
        PlotBook book;
        book.id = UuidValue::parse(tempId);
        book.plotId = plotId;
        book.title = request.title;
        const std::int64_t siblings = countOf(storedPlot(c, projectId, plotId), "books");
        // A number given in the request wins, while the sort order always follows the count. With
        // two books, a request for number 7 gives number 7 and order 2; without a number it gives
        // 3 and 2.
        book.bookNumber = request.bookNumber.value_or(siblings + 1);
        book.sortOrder = siblings;
        book.createdAt = DateTime::now();
        mutate(c, projectId, plotId, plot_cache::bookListChange(ListChange::add(book.toJson())));
        return OfflineWrite<PlotBook>{
            book, plot_queue::entry(PlotOp::createPlotBook, "_create_plot_book",
                                    payload({{"tempId", tempId},
                                             {"plotId", plotId.toString()},
                                             {"projectId", projectId.toString()},
                                             {"requestJson", jsonText(request)}}))};
    };
    co_return co_await writes.write<PlotBook>(call, offline);
}

QCoro::Task<PlotBook> PlotBookActions::updateBook(ProviderContainer& c, UuidValue projectId, UuidValue plotId,
                                                  PlotBook book) {
    co_await turnOf(plotId);
    Turn turn(plotId.toString());
    RecordWrites writes = plotWrites(c, projectId, plotId);
    auto call = [&]() -> QCoro::Task<PlotBook> { co_return co_await c.read(clientProvider)->plot.updatePlotBook(book); };
    auto offline = [&] {
        // The whole book record goes into the change and into bookJson, so the caller must pass a
        // complete book and not just the edited fields.
        mutate(c, projectId, plotId, plot_cache::bookListChange(ListChange::update(book.toJson())));
        return OfflineWrite<PlotBook>{book, plot_queue::entry(PlotOp::updatePlotBook, "_update_plot_book",
                                                              payload({{"id", book.id.toString()},
                                                                       {"plotId", plotId.toString()},
                                                                       {"projectId", projectId.toString()},
                                                                       {"bookJson", jsonText(book)}}))};
    };
    co_return co_await writes.write<PlotBook>(call, offline);
}

QCoro::Task<void> PlotBookActions::deleteBook(ProviderContainer& c, UuidValue projectId, UuidValue plotId,
                                              UuidValue bookId) {
    co_await turnOf(plotId);
    Turn turn(plotId.toString());
    RecordWrites writes = plotWrites(c, projectId, plotId);
    auto call = [&]() -> QCoro::Task<void> { co_await c.read(clientProvider)->plot.deletePlotBook(bookId); };
    // The offline form of a deletion returns a bare queue entry: with no record to give back there
    // is no OfflineWrite around it.
    auto offline = [&] {
        mutate(c, projectId, plotId, plot_cache::removeBook(bookId.toString()));
        return plot_queue::entry(
            PlotOp::deletePlotBook, "_delete_plot_book",
            payload({{"id", bookId.toString()}, {"plotId", plotId.toString()}, {"projectId", projectId.toString()}}));
    };
    co_await writes.write<void>(call, offline);
}

// ---- parts ------------------------------------------------------------------------------------------

QCoro::Task<PlotPart> PlotPartActions::createPart(ProviderContainer& c, UuidValue projectId,
                                                  NewPlotPartRequest request) {
    const UuidValue plotId = request.plotId;
    co_await turnOf(plotId);
    Turn turn(plotId.toString());
    RecordWrites writes = plotWrites(c, projectId, plotId);
    auto call = [&]() -> QCoro::Task<PlotPart> {
        co_return co_await c.read(clientProvider)->plot.createPlotPartFromRequest(request);
    };
    auto offline = [&] {
        const std::string tempId = plot_queue::temporaryId();
        PlotPart part;
        part.id = UuidValue::parse(tempId);
        part.plotId = plotId;
        part.plotBookId = request.plotBookId;
        part.title = request.title;
        part.subtitle = request.subtitle;
        // Counts the plot's whole parts list, whichever book the parts belong to: with two parts
        // in one book and one in another, the next gets order 3. Parts have no number of their own
        // here, only this order.
        part.sortOrder = countOf(storedPlot(c, projectId, plotId), "parts");
        part.createdAt = DateTime::now();
        mutate(c, projectId, plotId, plot_cache::partListChange(ListChange::add(part.toJson())));
        return OfflineWrite<PlotPart>{
            part, plot_queue::entry(PlotOp::createPlotPart, "_create_plot_part",
                                    payload({{"tempId", tempId},
                                             {"plotId", plotId.toString()},
                                             {"projectId", projectId.toString()},
                                             {"requestJson", jsonText(request)}}))};
    };
    co_return co_await writes.write<PlotPart>(call, offline);
}

QCoro::Task<PlotPart> PlotPartActions::updatePart(ProviderContainer& c, UuidValue projectId, UuidValue plotId,
                                                  PlotPart part) {
    co_await turnOf(plotId);
    Turn turn(plotId.toString());
    // As in the chapter and scene updates, the mark is set before the path is chosen.
    markSelfSaved(c, plotId);
    RecordWrites writes = plotWrites(c, projectId, plotId);
    auto call = [&]() -> QCoro::Task<PlotPart> { co_return co_await c.read(clientProvider)->plot.updatePlotPart(part); };
    auto offline = [&] {
        mutate(c, projectId, plotId, plot_cache::partListChange(ListChange::update(part.toJson())));
        return OfflineWrite<PlotPart>{part, plot_queue::entry(PlotOp::updatePlotPart, "_update_plot_part",
                                                              payload({{"id", part.id.toString()},
                                                                       {"plotId", plotId.toString()},
                                                                       {"projectId", projectId.toString()},
                                                                       {"partJson", jsonText(part)}}))};
    };
    co_return co_await writes.write<PlotPart>(call, offline);
}

QCoro::Task<void> PlotPartActions::deletePart(ProviderContainer& c, UuidValue projectId, UuidValue plotId,
                                              UuidValue partId) {
    co_await turnOf(plotId);
    Turn turn(plotId.toString());
    RecordWrites writes = plotWrites(c, projectId, plotId);
    auto call = [&]() -> QCoro::Task<void> { co_await c.read(clientProvider)->plot.deletePlotPart(partId); };
    auto offline = [&] {
        // The chapters let go of the part before it is removed, so the cached plot at no point has
        // a chapter that refers to a part missing from the list.
        mutate(c, projectId, plotId, plot_cache::clearPartFromChapters(partId.toString()));
        mutate(c, projectId, plotId, plot_cache::partListChange(ListChange::remove(partId.toString())));
        return plot_queue::entry(
            PlotOp::deletePlotPart, "_delete_plot_part",
            payload({{"id", partId.toString()}, {"plotId", plotId.toString()}, {"projectId", projectId.toString()}}));
    };
    co_await writes.write<void>(call, offline);
}

// Puts a chapter in a part, or takes it out of its part when partId is empty. Only the assignment
// is sent, so the caller needs no chapter record.
QCoro::Task<void> PlotPartActions::assignChapterToPart(ProviderContainer& c, UuidValue projectId, UuidValue plotId,
                                                       UuidValue chapterId, std::optional<UuidValue> partId) {
    co_await turnOf(plotId);
    Turn turn(plotId.toString());
    markSelfSaved(c, plotId);
    RecordWrites writes = plotWrites(c, projectId, plotId);
    auto call = [&]() -> QCoro::Task<void> {
        co_await c.read(clientProvider)->plot.assignChapterToPart(chapterId, partId);
    };
    auto offline = [&] {
        // Converted once, so that the cache patch and the queue entry work from the same value.
        std::optional<std::string> part;
        if (partId) part = partId->toString();
        mutate(c, projectId, plotId, plot_cache::setChapterPart(chapterId.toString(), part));
        // An empty part is written as an explicit null, so the partId key is present in the
        // payload either way and "no part" can be told from a missing field.
        return plot_queue::entry(PlotOp::assignPlotChapterToPart, "_assign_plot_part",
                                 payload({{"chapterId", chapterId.toString()},
                                          {"partId", part ? Json(*part) : Json(nullptr)},
                                          {"plotId", plotId.toString()},
                                          {"projectId", projectId.toString()}}));
    };
    co_await writes.write<void>(call, offline);
}

}  // namespace tessarine_studio
