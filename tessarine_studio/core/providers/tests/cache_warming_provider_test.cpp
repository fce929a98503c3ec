// Cache warming: the current project's uncached scenes, one at a time, while online.
#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/providers/cache_warming_provider.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/project_providers.h"

#include "tessarine_client/tests/loopback_peer.h"

#include "protocol/client.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <QTemporaryDir>

#include "test_wait.h"

#include <gtest/gtest.h>

using namespace tessarine_studio;
using namespace tessarine_client;
using tessarine_client::testing::LoopbackPeer;
using tessarine_client::testing::PeerRequest;
using tessarine_client::testing::PeerResponse;
using tessarine_testing::drainEvents;
using tessarine_testing::waitUntil;

namespace {

// Works for one digit: sceneId(3) ends in 000000000003, a last group of twelve characters. A
// two-digit number would make that group too long for a UUID.
std::string sceneId(int n) { return "5c5c5c5c-0000-4000-8000-00000000000" + std::to_string(n); }

// Puts scenes 1 and 2 in the first chapter and the rest in the second, so projectWith(5) splits
// into 2 and 3. Runs over five scenes must therefore cross a chapter boundary. With two scenes the
// second chapter stays empty.
Project projectWith(int scenes, const std::string& projectId = "9a9a9a9a-0000-4000-8000-0000000000a1") {
    RecordList<Scene> first, second;
    for (int n = 1; n <= scenes; ++n) {
        Scene s;
        s.id = UuidValue::parse(sceneId(n));
        (n <= 2 ? first : second).push_back(s);
    }
    Chapter a, b;
    a.scenes = first;
    b.scenes = second;
    Draft draft;
    draft.chapters = RecordList<Chapter>{a, b};
    Book book;
    book.drafts = RecordList<Draft>{draft};
    Book empty;  // a book without drafts counts as no scenes
    Project project;
    project.id = UuidValue::parse(projectId);
    project.books = RecordList<Book>{empty, book};
    return project;
}

class CacheWarmingTest : public ::testing::Test {
protected:
    // Can be called again within a test: the container is replaced while the store and the
    // recorded lists stay. An empty online value leaves the connection stream without a first
    // answer.
    void start(std::optional<Project> project, std::optional<bool> online) {
        auto slot = &sink;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            cacheStoreProvider.overrideWithValue(store),
            clientProvider.overrideWithValue(client),
            connectivityProvider.overrideWith([slot, online](Ref, StreamSink<bool> s) {
                // Keeps the stream's sink in the fixture, so a test can report connection changes
                // after the start through sink->add.
                slot->emplace(s);
                if (online) s.add(*online);
            }),
            initialLoadProvider.overrideWith(
                [project](Ref) -> QCoro::Task<std::optional<Project>> { co_return project; }),
        });
        // Building the connection provider first fills the sink and delivers the first online
        // value before warming begins.
        container->read(connectivityProvider);
        subscription = container->listen(cacheWarmingProvider,
                                         [this](const WarmingState*, const WarmingState& s) { states.push_back(s); });
    }

    QTemporaryDir tmp;
    std::shared_ptr<CacheStore> store = std::make_shared<CacheStore>(tmp.path());
    std::vector<WarmingState> states;
    std::vector<std::string> requested;
    // Holds the done count last published when each request arrived, or -1 if no state had been
    // published yet.
    std::vector<int> doneAtRequest;
    // Called with the request's number, counted from 1, before its answer is returned. A test can
    // use it to change the connection while that request is in flight.
    std::function<void(int)> onRequest = [](int) {};
    LoopbackPeer peer{[this](const PeerRequest& r) -> std::optional<PeerResponse> {
        const Json body = parseJson(r.body);
        requested.push_back(body.value("sceneId", std::string()));
        doneAtRequest.push_back(states.empty() ? -1 : states.back().done);
        onRequest(static_cast<int>(requested.size()));
        if (requested.back() == sceneId(4)) return PeerResponse{200, "null"};  // no content on the server
        // The answer is a JSON string that itself contains JSON text, hence the double escaping.
        // Decoded once, it is a list with one insert that holds the scene's id and an escaped line
        // break.
        return PeerResponse{200, "\"[{\\\"insert\\\":\\\"" + requested.back() + "\\\\n\\\"}]\""};
    }};
    // Declared after the peer because it needs the peer's address when it is constructed.
    std::shared_ptr<Client> client = std::make_shared<Client>(peer.address());
    std::optional<StreamSink<bool>> sink;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription subscription;
};

TEST_F(CacheWarmingTest, FetchesUncachedScenesOneAtATime) {
    start(projectWith(5), true);
    // The empty check keeps the wait from reading back() on an empty list and from ending before
    // the run has published anything.
    ASSERT_TRUE(waitUntil([&] { return !states.empty() && !states.back().active; }));
    // Each state is total, done, active. Scene 4 has no content but still counts as done, so the
    // count reaches 5 before the last state turns active off.
    const std::vector<WarmingState> expected = {{5, 0, true}, {5, 1, true}, {5, 2, true}, {5, 3, true},
                                                {5, 4, true}, {5, 5, true}, {5, 5, false}};
    EXPECT_EQ(states, expected);
    // Each request went out only after the one before it had been counted.
    EXPECT_EQ(doneAtRequest, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(requested, (std::vector<std::string>{sceneId(1), sceneId(2), sceneId(3), sceneId(4), sceneId(5)}));
    EXPECT_EQ(store->get(CK::sceneContent(sceneId(1))), "[{\"insert\":\"" + sceneId(1) + "\\n\"}]");
    EXPECT_FALSE(store->get(CK::sceneContent(sceneId(4))));  // nothing stored for no content
}

TEST_F(CacheWarmingTest, CachedScenesAreSkippedAndAFullyCachedProjectChangesNothing) {
    // The stored text differs from what the peer would answer, so a needless fetch of scene 2
    // would show as a changed value as well as an extra request.
    store->put(CK::sceneContent(sceneId(2)), "kept");
    start(projectWith(3), true);
    ASSERT_TRUE(waitUntil([&] { return !states.empty() && !states.back().active; }));
    EXPECT_EQ(requested, (std::vector<std::string>{sceneId(1), sceneId(3)}));
    EXPECT_EQ(store->get(CK::sceneContent(sceneId(2))), "kept");

    // The second start records into the same lists, so the first run's entries have to go before
    // the checks for emptiness mean anything.
    states.clear();
    requested.clear();
    start(projectWith(3), true);  // every scene is cached now
    container->read(cacheWarmingProvider);
    drainEvents();
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(requested.empty());
}

TEST_F(CacheWarmingTest, GoingOfflineEndsTheRunForGood) {
    // The connection drops while the second request is being handled. That request is still
    // answered and counted, which gives 2 of 5 done.
    onRequest = [this](int n) {
        if (n == 2) sink->add(false);
    };
    start(projectWith(5), true);
    ASSERT_TRUE(waitUntil([&] { return !states.empty() && !states.back().active; }));
    EXPECT_EQ(states.back(), (WarmingState{5, 2, false}));
    // Coming back online must not resume the run: the last state and the two requests stay as they
    // were.
    sink->add(true);
    drainEvents();
    EXPECT_EQ(states.back(), (WarmingState{5, 2, false}));
    EXPECT_EQ(requested.size(), 2u);
}

TEST_F(CacheWarmingTest, StartedOfflineWarmsWhenTheConnectionReturns) {
    // No request may go out while the first reported value is offline. The later online value
    // starts the run without a new container.
    start(projectWith(2), false);
    container->read(cacheWarmingProvider);
    drainEvents();
    EXPECT_TRUE(requested.empty());
    sink->add(true);
    ASSERT_TRUE(waitUntil([&] { return !states.empty() && !states.back().active; }));
    EXPECT_EQ(requested.size(), 2u);
}

TEST_F(CacheWarmingTest, AServerFailureEndsTheRunWithTheCountReached) {
    // Replaces the fixture's handler, so onRequest and doneAtRequest play no part here. The first
    // request succeeds and the second gets a 500, which leaves a count of 1 of 4 and no third
    // request.
    peer.setHandler([this](const PeerRequest&) -> std::optional<PeerResponse> {
        requested.push_back("x");
        if (requested.size() == 2) return PeerResponse{500, ""};
        return PeerResponse{200, "\"[]\""};
    });
    start(projectWith(4), true);
    ASSERT_TRUE(waitUntil([&] { return !states.empty() && !states.back().active; }));
    EXPECT_EQ(states.back(), (WarmingState{4, 1, false}));
    EXPECT_EQ(requested.size(), 2u);
}

}  // namespace
