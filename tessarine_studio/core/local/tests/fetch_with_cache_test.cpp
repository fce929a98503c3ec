// Fetch with cache: three attempts 300 ms and 600 ms apart (on a fake clock), the copy kept on
// success, the cached copy served after three failures.
#include "core/local/cache_store.h"
#include "core/local/fetch_with_cache.h"
#include "protocol/errors.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include "test_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessarine_studio;
using tessarine_client::Json;
using namespace std::chrono_literals;

namespace {

struct Note {
    std::string id;
    std::string title;
};

Note readNote(const Json& j) { return {j.at("id").get<std::string>(), j.at("title").get<std::string>()}; }
Json writeNote(const Note& n) { return Json{{"id", n.id}, {"title", n.title}}; }

// Runs a task to its end; a failure is rethrown here (waiting on a failing task directly
// would leave the waiting loop running).
template <typename T>
T finish(QCoro::Task<T> task) {
    auto outcome = tessarine_testing::waitForTask(
        [](QCoro::Task<T> t) -> QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> {
            try {
                co_return std::pair{std::optional<T>(co_await std::move(t)), std::exception_ptr()};
            } catch (...) {
                co_return std::pair{std::optional<T>(), std::current_exception()};
            }
        }(std::move(task)));
    if (outcome.second) std::rethrow_exception(outcome.second);
    return std::move(*outcome.first);
}

// A server that fails a given number of times, then answers.
template <typename T>
struct FlakyServer {
    int failures = 0;
    T answer{};
    int calls = 0;
    std::function<QCoro::Task<T>()> fetch() {
        return [this]() -> QCoro::Task<T> {
            ++calls;
            if (calls <= failures) throw std::runtime_error("connection refused");
            co_return answer;
        };
    }
};

class FetchWithCacheTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    CacheStore store{tmp.path()};
    std::vector<std::chrono::milliseconds> waits;
    RetryDelay fakeDelay() {
        return [this](std::chrono::milliseconds d) -> QCoro::Task<void> {
            waits.push_back(d);
            co_return;
        };
    }
    std::vector<Note> list(FlakyServer<std::vector<Note>>& server) {
        return finish(
            fetchListWithCache<Note>(store, "notes_p", server.fetch(), "notes", readNote, writeNote, fakeDelay()));
    }
};

TEST_F(FetchWithCacheTest, RetriesThenStoresTheAnswer) {
    struct Case {
        int failures;
        std::vector<std::chrono::milliseconds> waits;
    };
    const Case cases[] = {{0, {}}, {1, {300ms}}, {2, {300ms, 600ms}}};
    for (const auto& c : cases) {
        waits.clear();
        FlakyServer<std::vector<Note>> server{c.failures, {{"n1", "One"}, {"n2", "Two"}}};
        const auto notes = list(server);
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_EQ(notes[1].title, "Two");
        EXPECT_EQ(waits, c.waits) << c.failures;
        EXPECT_EQ(*store.get("notes_p"), R"([{"id":"n1","title":"One"},{"id":"n2","title":"Two"}])");
    }
}

TEST_F(FetchWithCacheTest, ThreeFailuresServeTheCachedListInOrder) {
    store.put("notes_p", R"([{"id":"b","title":"Second"},{"id":"a","title":"First"}])");
    FlakyServer<std::vector<Note>> server{3, {}};
    const auto notes = list(server);
    EXPECT_EQ(server.calls, 3);
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{300ms, 600ms}));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].id, "b");
    EXPECT_EQ(notes[1].id, "a");
}

TEST_F(FetchWithCacheTest, AnEmptyAnswerReplacesAnOlderList) {
    store.put("notes_p", R"([{"id":"old","title":"Old"}])");
    FlakyServer<std::vector<Note>> online{0, {}};
    EXPECT_TRUE(list(online).empty());
    EXPECT_EQ(*store.get("notes_p"), "[]");
    FlakyServer<std::vector<Note>> offline{3, {}};
    EXPECT_TRUE(list(offline).empty());
}

TEST_F(FetchWithCacheTest, NothingCachedGivesEmptyOrNothing) {
    FlakyServer<std::vector<Note>> listServer{3, {}};
    EXPECT_TRUE(list(listServer).empty());

    FlakyServer<std::optional<Note>> recordServer{3, {}};
    EXPECT_FALSE(
        finish(fetchWithCache<Note>(store, "plot_x", recordServer.fetch(), "plot", readNote, writeNote, fakeDelay()))
            .has_value());

    FlakyServer<std::optional<std::string>> textServer{3, {}};
    EXPECT_FALSE(
        finish(fetchStringWithCache(store, "scene_s", textServer.fetch(), "sceneContent", fakeDelay())).has_value());
}

TEST_F(FetchWithCacheTest, NothingFromTheServerLeavesTheCopy) {
    store.put("plot_x", R"({"id":"x","title":"Kept"})");
    FlakyServer<std::optional<Note>> recordServer{0, std::nullopt};
    EXPECT_FALSE(
        finish(fetchWithCache<Note>(store, "plot_x", recordServer.fetch(), "plot", readNote, writeNote, fakeDelay()))
            .has_value());
    EXPECT_EQ(*store.get("plot_x"), R"({"id":"x","title":"Kept"})");

    store.put("scene_s", R"([{"insert":"kept\n"}])");
    FlakyServer<std::optional<std::string>> textServer{0, std::nullopt};
    EXPECT_FALSE(
        finish(fetchStringWithCache(store, "scene_s", textServer.fetch(), "sceneContent", fakeDelay())).has_value());
    EXPECT_EQ(*store.get("scene_s"), R"([{"insert":"kept\n"}])");
}

TEST_F(FetchWithCacheTest, RecordAndTextAreCachedAndServed) {
    FlakyServer<std::optional<Note>> recordServer{1, Note{"x", "Plot"}};
    const auto plot =
        finish(fetchWithCache<Note>(store, "plot_x", recordServer.fetch(), "plot", readNote, writeNote, fakeDelay()));
    ASSERT_TRUE(plot.has_value());
    EXPECT_EQ(plot->title, "Plot");
    FlakyServer<std::optional<Note>> down{3, {}};
    const auto cachedPlot =
        finish(fetchWithCache<Note>(store, "plot_x", down.fetch(), "plot", readNote, writeNote, fakeDelay()));
    ASSERT_TRUE(cachedPlot.has_value());
    EXPECT_EQ(cachedPlot->title, "Plot");

    // Scene content is stored exactly as the server gave it, not re-encoded.
    const std::string content = "[{\"insert\":\"Caf\\u00e9 \xe2\x9c\x93\\n\"}]";
    FlakyServer<std::optional<std::string>> textServer{0, content};
    EXPECT_EQ(finish(fetchStringWithCache(store, "scene_s", textServer.fetch(), "sceneContent", fakeDelay())), content);
    EXPECT_EQ(*store.get("scene_s"), content);
    FlakyServer<std::optional<std::string>> textDown{3, {}};
    EXPECT_EQ(finish(fetchStringWithCache(store, "scene_s", textDown.fetch(), "sceneContent", fakeDelay())), content);
}

TEST_F(FetchWithCacheTest, AnUndecodableCopyFails) {
    store.put("notes_p", "not json");
    FlakyServer<std::vector<Note>> server{3, {}};
    EXPECT_THROW(list(server), tessarine_client::FormatError);
    store.put("notes_p", R"({"id":"x"})");
    server.calls = 0;  // down again for three more attempts
    EXPECT_THROW(list(server), tessarine_client::TypeError);
    EXPECT_EQ(*store.get("notes_p"), R"({"id":"x"})");  // the copy is not repaired
}

TEST_F(FetchWithCacheTest, RealTimerWaitsBetweenAttempts) {
    FlakyServer<std::optional<std::string>> server{1, std::string("ok")};
    const auto text = finish(fetchStringWithCache(store, "scene_t", server.fetch(), "sceneContent"));
    EXPECT_EQ(text, std::optional<std::string>("ok"));
    EXPECT_EQ(server.calls, 2);
}

}  // namespace
