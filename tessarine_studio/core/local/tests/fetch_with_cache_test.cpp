// Fetch with cache: three attempts 300 ms and 600 ms apart (on a fake clock), the copy kept on
// success, the cached copy served after three failures; what a policy changes in that.
#include "core/local/cache_store.h"
#include "core/local/fetch_with_cache.h"
#include "protocol/errors.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QtMessageHandler>

#include "test_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessarine_studio;
using tessarine_client::Json;
using namespace std::chrono_literals;

namespace {

struct Memo {
    std::string id;
    std::string title;
};

Memo readMemo(const Json& j) { return {j.at("id").get<std::string>(), j.at("title").get<std::string>()}; }
// The tests compare stored text exactly, so the field names and their order in the output are part
// of what they expect.
Json writeMemo(const Memo& n) { return Json{{"id", n.id}, {"title", n.title}}; }

// Runs a task to its end; a failure is rethrown here (waiting on a failing task directly
// would leave the waiting loop running).
template <typename T>
T finish(QCoro::Task<T> task) {
    // The outcome travels as a pair: a value with a null exception, or no value with the exception
    // caught. The task is passed as a parameter and not captured, because parameters live in the
    // coroutine frame while captures would go with the temporary lambda.
    auto outcome = tessarine_testing::waitForTask(
        [](QCoro::Task<T> t) -> QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> {
            try {
                co_return std::pair{std::optional<T>(co_await std::move(t)), std::exception_ptr()};
            } catch (...) {
                co_return std::pair{std::optional<T>(), std::current_exception()};
            }
        }(std::move(task)));
    // Rethrowing on the caller's stack lets EXPECT_THROW and plain try blocks see the failure.
    if (outcome.second) std::rethrow_exception(outcome.second);
    return std::move(*outcome.first);
}

// A server that fails a given number of times, then answers.
template <typename T>
struct FlakyServer {
    // Tests fill this by position, as in {3, {}} for three failures and an empty answer, so the
    // order of the fields matters.
    int failures = 0;
    T answer{};
    // Counts over the server's whole life, across several reads, and is not reset by fetch.
    int calls = 0;
    std::function<QCoro::Task<T>()> fetch() {
        // The function keeps a pointer to this server, which must therefore outlive it and the
        // tasks it starts. The tests hold the server in a local variable and run each task to its
        // end first.
        return [this]() -> QCoro::Task<T> {
            ++calls;
            // The call is counted before the check, so with failures at 2 the calls 1 and 2 throw
            // and call 3 answers.
            if (calls <= failures) throw std::runtime_error("connection refused");
            co_return answer;
        };
    }
};

// Qt takes a plain function as its message handler, which cannot capture a fixture, so the
// warnings are collected in a global. They pile up across tests until a test clears them.
std::vector<std::string> fetchWarnings;
void keepFetchWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) fetchWarnings.push_back(text.toStdString());
}

class FetchWithCacheTest : public ::testing::Test {
protected:
    void SetUp() override { previousHandler = qInstallMessageHandler(keepFetchWarnings); }
    // Puts the former handler back, so messages from tests outside this fixture are not swallowed.
    void TearDown() override { qInstallMessageHandler(previousHandler); }

    QtMessageHandler previousHandler = nullptr;
    QTemporaryDir tmp;
    // Declared after tmp, so the store is built once the folder exists and is destroyed before the
    // folder is removed.
    CacheStore store{tmp.path()};
    std::vector<std::chrono::milliseconds> waits;
    // Records each requested wait and finishes at once, so the tests check the pauses without
    // spending the time. The waits add up over all reads of a test unless it clears them.
    RetryDelay fakeDelay() {
        return [this](std::chrono::milliseconds d) -> QCoro::Task<void> {
            waits.push_back(d);
            co_return;
        };
    }
    std::vector<Memo> list(FlakyServer<std::vector<Memo>>& server) {
        return finish(
            fetchListWithCache<Memo>(store, "memos_p", server.fetch(), "memos", readMemo, writeMemo, fakeDelay()));
    }
};

TEST_F(FetchWithCacheTest, RetriesThenStoresTheAnswer) {
    struct Case {
        int failures;
        std::vector<std::chrono::milliseconds> waits;
    };
    // There is one wait per failed attempt that is followed by another: two failures give 300 ms
    // and then 600 ms before the third call succeeds.
    const Case cases[] = {{0, {}}, {1, {300ms}}, {2, {300ms, 600ms}}};
    for (const auto& c : cases) {
        waits.clear();
        FlakyServer<std::vector<Memo>> server{c.failures, {{"n1", "One"}, {"n2", "Two"}}};
        const auto memos = list(server);
        ASSERT_EQ(memos.size(), 2u);
        EXPECT_EQ(memos[1].title, "Two");
        EXPECT_EQ(waits, c.waits) << c.failures;
        EXPECT_EQ(*store.get("memos_p"), R"([{"id":"n1","title":"One"},{"id":"n2","title":"Two"}])");
    }
}

// The third failure is the last attempt, so no wait follows it. The ids are stored as b before a
// to show that the cached order is kept and not sorted.
TEST_F(FetchWithCacheTest, ThreeFailuresServeTheCachedListInOrder) {
    store.put("memos_p", R"([{"id":"b","title":"Second"},{"id":"a","title":"First"}])");
    FlakyServer<std::vector<Memo>> server{3, {}};
    const auto memos = list(server);
    EXPECT_EQ(server.calls, 3);
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{300ms, 600ms}));
    ASSERT_EQ(memos.size(), 2u);
    EXPECT_EQ(memos[0].id, "b");
    EXPECT_EQ(memos[1].id, "a");
}

// An empty list is a real answer and is written as "[]". The offline read then proves that the old
// entry is gone and does not come back from the cache.
TEST_F(FetchWithCacheTest, AnEmptyAnswerReplacesAnOlderList) {
    store.put("memos_p", R"([{"id":"old","title":"Old"}])");
    FlakyServer<std::vector<Memo>> online{0, {}};
    EXPECT_TRUE(list(online).empty());
    EXPECT_EQ(*store.get("memos_p"), "[]");
    FlakyServer<std::vector<Memo>> offline{3, {}};
    EXPECT_TRUE(list(offline).empty());
}

// With the default policy a failed read without a copy ends quietly: a list comes back empty, a
// record or a text as no value.
TEST_F(FetchWithCacheTest, NothingCachedGivesEmptyOrNothing) {
    FlakyServer<std::vector<Memo>> listServer{3, {}};
    EXPECT_TRUE(list(listServer).empty());

    FlakyServer<std::optional<Memo>> recordServer{3, {}};
    EXPECT_FALSE(
        finish(fetchWithCache<Memo>(store, "chart_x", recordServer.fetch(), "chart", readMemo, writeMemo, fakeDelay()))
            .has_value());

    FlakyServer<std::optional<std::string>> textServer{3, {}};
    EXPECT_FALSE(
        finish(fetchStringWithCache(store, "scene_s", textServer.fetch(), "sceneContent", fakeDelay())).has_value());
}

// A server that answers with no value has succeeded, so the caller gets nothing even though a copy
// exists. The copy is neither served nor overwritten, unlike an empty list, which replaces it.
TEST_F(FetchWithCacheTest, NothingFromTheServerLeavesTheCopy) {
    store.put("chart_x", R"({"id":"x","title":"Kept"})");
    FlakyServer<std::optional<Memo>> recordServer{0, std::nullopt};
    EXPECT_FALSE(
        finish(fetchWithCache<Memo>(store, "chart_x", recordServer.fetch(), "chart", readMemo, writeMemo, fakeDelay()))
            .has_value());
    EXPECT_EQ(*store.get("chart_x"), R"({"id":"x","title":"Kept"})");

    store.put("scene_s", R"([{"insert":"kept\n"}])");
    FlakyServer<std::optional<std::string>> textServer{0, std::nullopt};
    EXPECT_FALSE(
        finish(fetchStringWithCache(store, "scene_s", textServer.fetch(), "sceneContent", fakeDelay())).has_value());
    EXPECT_EQ(*store.get("scene_s"), R"([{"insert":"kept\n"}])");
}

TEST_F(FetchWithCacheTest, RecordAndTextAreCachedAndServed) {
    // One failure before the answer shows that a record goes through the same retries as a list.
    // The server that is down afterwards makes the second read depend on the copy stored by the
    // first.
    FlakyServer<std::optional<Memo>> recordServer{1, Memo{"x", "Chart"}};
    const auto chart =
        finish(fetchWithCache<Memo>(store, "chart_x", recordServer.fetch(), "chart", readMemo, writeMemo, fakeDelay()));
    ASSERT_TRUE(chart.has_value());
    EXPECT_EQ(chart->title, "Chart");
    FlakyServer<std::optional<Memo>> down{3, {}};
    const auto cachedChart =
        finish(fetchWithCache<Memo>(store, "chart_x", down.fetch(), "chart", readMemo, writeMemo, fakeDelay()));
    ASSERT_TRUE(cachedChart.has_value());
    EXPECT_EQ(cachedChart->title, "Chart");

    // Scene content is stored exactly as the server gave it, not re-encoded.
    const std::string content = "[{\"insert\":\"Caf\\u00e9 \xe2\x9c\x93\\n\"}]";
    // The content mixes an escaped character with raw UTF-8 bytes, so decoding and encoding it
    // again would change one of the two forms and fail the comparison.
    FlakyServer<std::optional<std::string>> textServer{0, content};
    EXPECT_EQ(finish(fetchStringWithCache(store, "scene_s", textServer.fetch(), "sceneContent", fakeDelay())), content);
    EXPECT_EQ(*store.get("scene_s"), content);
    FlakyServer<std::optional<std::string>> textDown{3, {}};
    EXPECT_EQ(finish(fetchStringWithCache(store, "scene_s", textDown.fetch(), "sceneContent", fakeDelay())), content);
}

// Two kinds of damage give two errors: text that is not JSON fails in parsing, and valid JSON that
// is an object where a list is expected fails on its type.
TEST_F(FetchWithCacheTest, AnUndecodableCopyFails) {
    store.put("memos_p", "not json");
    FlakyServer<std::vector<Memo>> server{3, {}};
    EXPECT_THROW(list(server), tessarine_client::FormatError);
    store.put("memos_p", R"({"id":"x"})");
    // The count stands at 3 after the first read, so without the reset the fourth call would
    // succeed and store an empty list over the damaged copy.
    server.calls = 0;  // down again for three more attempts
    EXPECT_THROW(list(server), tessarine_client::TypeError);
    EXPECT_EQ(*store.get("memos_p"), R"({"id":"x"})");  // the copy is not repaired
}

// How a read ends once the server has failed, as its policy says: with a good copy, with none,
// with a damaged one; for a list and for one record.
TEST_F(FetchWithCacheTest, ThePolicySaysHowAFailedReadEnds) {
    enum class Copy { none, good, damaged };
    // The last two tell apart whose error reaches the caller: the server's own failure, or the one
    // raised while decoding the cached copy.
    enum class Ends { withTheCopy, empty, withTheServersError, withTheDecodingError };
    struct Case {
        const char* name;
        FetchPolicy policy;
        Copy copy;
        Ends ends;
        // Expected server calls for each of the two reads, equal to the attempts the policy allows
        // because the server never recovers.
        int calls;
        // Expected warnings without their prefix, since the list read and the record read each
        // print the line under their own name.
        std::vector<std::string> lines;
    };
    const std::string served = "failed after 3 attempts, serving cache: connection refused";
    // Fields left out of a policy keep their defaults, and the first three cases pin those down:
    // three attempts, a warning when the cache is served, a damaged copy that fails, and an empty
    // result when there is no copy. Each later case changes only the fields it names.
    const Case cases[] = {
        {"default with a copy", {}, Copy::good, Ends::withTheCopy, 3, {served}},
        {"default without a copy", {}, Copy::none, Ends::empty, 3, {served}},
        {"default with a damaged copy", {}, Copy::damaged, Ends::withTheDecodingError, 3, {served}},
        {"one quiet try with a copy", {.attempts = 1, .logServingCache = false}, Copy::good, Ends::withTheCopy, 1, {}},
        {"a damaged copy counts as none",
         {.attempts = 1, .logServingCache = false, .damagedCopyFails = false},
         Copy::damaged,
         Ends::empty,
         1,
         {}},
        {"no copy passes the failure on",
         {.attempts = 1, .logServingCache = false, .failWithoutCopy = true},
         Copy::none,
         Ends::withTheServersError,
         1,
         {}},
        {"a damaged copy counted as none passes the failure on",
         {.attempts = 2, .logServingCache = false, .damagedCopyFails = false, .failWithoutCopy = true},
         Copy::damaged,
         Ends::withTheServersError,
         2,
         {}},
        {"a copy is served before any failure is passed on",
         {.attempts = 1, .logServingCache = false, .failWithoutCopy = true},
         Copy::good,
         Ends::withTheCopy,
         1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so a copy left by the case before would turn a "none" case
        // into a "good" one.
        store.remove("memos_p");
        store.remove("chart_x");
        if (c.copy == Copy::good) {
            store.put("memos_p", R"([{"id":"n1","title":"Kept"}])");
            store.put("chart_x", R"({"id":"x","title":"Kept"})");
        } else if (c.copy == Copy::damaged) {
            // The list copy is valid JSON of the wrong shape, while the record copy is not JSON at
            // all, so both kinds of damage go through the same policy.
            store.put("memos_p", R"({"id":"n1"})");
            store.put("chart_x", "not json");
        }
        fetchWarnings.clear();
        // A hundred failures is more than any policy here attempts, so no case can end with a
        // server answer.
        FlakyServer<std::vector<Memo>> listServer{100, {}};
        FlakyServer<std::optional<Memo>> recordServer{100, {}};
        // Each read leaves one text here, whether a title, the word "empty" or an error message,
        // so results and exceptions can be compared in the same way.
        std::vector<std::string> listEnd, recordEnd;
        try {
            const auto memos = finish(fetchListWithCache<Memo>(store, "memos_p", listServer.fetch(), "memos", readMemo,
                                                               writeMemo, fakeDelay(), c.policy));
            listEnd.push_back(memos.empty() ? "empty" : memos[0].title);
        } catch (const std::exception& e) {
            listEnd.push_back(e.what());
        }
        try {
            const auto chart = finish(fetchWithCache<Memo>(store, "chart_x", recordServer.fetch(), "chart", readMemo,
                                                          writeMemo, fakeDelay(), c.policy));
            recordEnd.push_back(chart ? chart->title : "empty");
        } catch (const std::exception& e) {
            recordEnd.push_back(e.what());
        }
        switch (c.ends) {
            case Ends::withTheCopy:
                EXPECT_EQ(listEnd, std::vector<std::string>{"Kept"});
                EXPECT_EQ(recordEnd, std::vector<std::string>{"Kept"});
                break;
            case Ends::empty:
                EXPECT_EQ(listEnd, std::vector<std::string>{"empty"});
                EXPECT_EQ(recordEnd, std::vector<std::string>{"empty"});
                break;
            case Ends::withTheServersError:
                EXPECT_EQ(listEnd, std::vector<std::string>{"connection refused"});
                EXPECT_EQ(recordEnd, std::vector<std::string>{"connection refused"});
                break;
            case Ends::withTheDecodingError:
                // The size is asserted first because the checks below index the element. The
                // list's message is pinned by its text; for the record it is enough that the end
                // is neither an empty result nor the server's error.
                ASSERT_EQ(listEnd.size(), 1u);
                EXPECT_NE(listEnd[0].find("Cached memos is not a JSON array"), std::string::npos) << listEnd[0];
                ASSERT_EQ(recordEnd.size(), 1u);
                EXPECT_NE(recordEnd[0], "empty");
                EXPECT_NE(recordEnd[0], "connection refused");
                break;
        }
        EXPECT_EQ(listServer.calls, c.calls);
        EXPECT_EQ(recordServer.calls, c.calls);
        std::vector<std::string> expectedPrinted;
        // The list read runs before the record read, so its warning comes first. A case without
        // lines expects no warning at all, which is how the quiet policies are checked.
        for (const auto& line : c.lines) {
            expectedPrinted.push_back("fetchListWithCache[memos] " + line);
            expectedPrinted.push_back("fetchWithCache[chart] " + line);
        }
        EXPECT_EQ(fetchWarnings, expectedPrinted);
        if (c.copy == Copy::damaged) {
            EXPECT_EQ(*store.get("memos_p"), R"({"id":"n1"})") << "a damaged copy is left as it is";
            EXPECT_EQ(*store.get("chart_x"), "not json");
        }
    }
}

TEST_F(FetchWithCacheTest, ATextWithoutACopyCanPassTheFailureOn) {
    FlakyServer<std::optional<std::string>> down{100, {}};
    const FetchPolicy passOn{.attempts = 1, .logServingCache = false, .failWithoutCopy = true};
    // A try block is used in place of EXPECT_THROW so that the message can be checked too, showing
    // that the server's error arrives unchanged.
    try {
        finish(fetchStringWithCache(store, "scene_s", down.fetch(), "sceneContent", fakeDelay(), passOn));
        ADD_FAILURE() << "no copy: the server's failure is passed on";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "connection refused");
    }
    // Plain text that is not JSON serves as the copy here, because texts are handed back without
    // decoding. With a copy present the same policy no longer throws.
    store.put("scene_s", "kept");
    EXPECT_EQ(finish(fetchStringWithCache(store, "scene_s", down.fetch(), "sceneContent", fakeDelay(), passOn)),
              std::optional<std::string>("kept"));
    // One attempt for each of the two reads.
    EXPECT_EQ(down.calls, 2);
}

// No delay is passed, so the built-in timer runs and the task must resume after a real pause. A
// single failure keeps that to the first, shortest wait.
TEST_F(FetchWithCacheTest, RealTimerWaitsBetweenAttempts) {
    FlakyServer<std::optional<std::string>> server{1, std::string("ok")};
    const auto text = finish(fetchStringWithCache(store, "scene_t", server.fetch(), "sceneContent"));
    EXPECT_EQ(text, std::optional<std::string>("ok"));
    EXPECT_EQ(server.calls, 2);
}

}  // namespace
