// What the client tells its exchange observer: an HTTP status of any kind is an answer; a refused
// connection, a time-out and an open stream socket that drops are not.

#include "loopback_peer.h"
#include "stream_peer.h"
#include "test_wait.h"

#include "protocol/client.h"
#include "protocol/definitions/update_reorder_search_and_link_records.h"

#include <gtest/gtest.h>

#include <QTcpServer>

namespace tessarine_client {
namespace {

using testing::LoopbackPeer;
using testing::PeerResponse;
using testing::run;
using testing::StreamPeer;

const UuidValue kProject = UuidValue::parse("0b6f2a52-5c3e-4d7e-9a51-2f1d8c0e4a77");

// The observer holds a pointer to this object, so a Seen must not be moved or copied into place
// once it is watching, and it has to be alive whenever the client reports.
struct Seen {
    std::vector<ExchangeOutcome> outcomes;
    void watch(Client& client) {
        client.setExchangeObserver([this](const ExchangeOutcome& o) { outcomes.push_back(o); });
    }
};

TEST(ExchangeOutcome, EveryHttpStatusIsAnAnswer) {
    for (int status : {200, 400, 401, 404, 500, 503}) {
        SCOPED_TRACE(status);
        LoopbackPeer peer;
        // The last queued answer repeats, so a call sent twice would still be answered and would
        // show up as a second outcome below.
        peer.answerWith({PeerResponse{status, status == 200 ? "" : "failed", "text/plain"}});
        Client client(peer.address());
        Seen seen;
        seen.watch(client);
        // run catches what the call throws, so a 404 or 500 does not end the test; the call's own
        // result is dropped because only the observer's record counts here.
        run(client.projects.deleteProject(kProject));
        ASSERT_EQ(seen.outcomes.size(), 1u);
        EXPECT_TRUE(seen.outcomes[0].answered);
    }
}

TEST(ExchangeOutcome, RefusedAndTimedOutCallsAreNoAnswerNumberedInSendingOrder) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // The port has to be read before close, since a server that no longer listens reports port 0.
    // Closing it leaves an address where nobody accepts.
    const auto port = closed.serverPort();
    closed.close();
    Client refused("http://127.0.0.1:" + std::to_string(port));
    Seen seen;
    seen.watch(refused);
    run(refused.projects.deleteProject(kProject));
    run(refused.projects.deleteProject(kProject));
    ASSERT_EQ(seen.outcomes.size(), 2u);
    EXPECT_FALSE(seen.outcomes[0].answered);
    EXPECT_FALSE(seen.outcomes[1].answered);
    EXPECT_LT(seen.outcomes[0].sequence, seen.outcomes[1].sequence);

    // An empty optional makes the peer hold the request with its socket open, so only the client's
    // own time-out can end the call.
    LoopbackPeer silent([](const testing::PeerRequest&) { return std::optional<PeerResponse>(); });
    Client slow(silent.address());
    slow.setCallTimeout(std::chrono::milliseconds(300));
    Seen late;
    late.watch(slow);
    run(slow.projects.deleteProject(kProject));
    ASSERT_EQ(late.outcomes.size(), 1u);
    EXPECT_FALSE(late.outcomes[0].answered);
}

TEST(ExchangeOutcome, AStreamSocketThatOpensIsAnAnswerAndOneThatDropsIsNot) {
    StreamPeer peer;
    Client client(peer.address());
    Seen seen;
    seen.watch(client);
    OutgoingStream<std::string> incoming;
    auto stream = client.projectUpdates.connect(incoming, kProject);
    bool ended = false;
    // Both endings set the same flag, so the test holds whether the drop reaches the listener as
    // an error or as a plain end.
    stream.listen([](ProjectEntityUpdate) {}, [&](std::exception_ptr) { ended = true; }, [&] { ended = true; });
    ASSERT_TRUE(peer.waitForFrame("omsc"));
    ASSERT_EQ(seen.outcomes.size(), 1u);
    EXPECT_TRUE(seen.outcomes[0].answered);

    // The server goes away under the open socket: no answer, as of now.
    peer.dropConnection();
    // The count is read only after the listener has seen the end, so the outcome of the drop must
    // be reported by then.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return ended; }));
    ASSERT_EQ(seen.outcomes.size(), 2u);
    EXPECT_FALSE(seen.outcomes[1].answered);
    EXPECT_GT(seen.outcomes[1].sequence, seen.outcomes[0].sequence);
}

}  // namespace
}  // namespace tessarine_client
