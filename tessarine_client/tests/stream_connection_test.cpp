// Method streams over the client's one WebSocket, against a scripted peer: frames, sharing,
// closing, refused openings, re-opening after a refreshed key, keep-alive and every failure text.

#include "stream_peer.h"

#include "protocol/client.h"
#include "protocol/definitions/server_exceptions_and_greeting.h"
#include "protocol/definitions/team_chat_and_presence_records.h"
#include "protocol/definitions/update_reorder_search_and_link_records.h"
#include "protocol/endpoint_call_exception.h"
#include "protocol/stream_connection.h"

#include <qcoro/qcorotask.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tessarine_client {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::StreamPeer;

// The same id stands as text in projectUpdate() and in the expected "args" of the opening frame,
// so the three have to be changed together.
const UuidValue kProject = UuidValue::parse("0b6f2a52-5c3e-4d7e-9a51-2f1d8c0e4a77");

// What a stream delivered: values, the one failure, or a normal end.
template <typename T>
struct Recorder {
    std::vector<T> values;
    // Kept beside its text so that a test can rethrow it and look at its type. errorText is also
    // empty after a normal end, so only this pointer tells a normal end from a failure without
    // text.
    std::exception_ptr error;
    std::string errorText;
    // Set by the done callback alone. Tests wait for it and then read error, so they rely on a
    // failing stream reporting its error first and its end afterwards.
    bool done = false;
    std::shared_ptr<StreamController> controller;

    // A listener that goes away cancels, as a stream's user must.
    ~Recorder() {
        // The callbacks in attach hold this, so an event delivered after destruction would write
        // into freed memory. controller is null when attach was never called.
        if (controller) controller->cancel();
    }
    void attach(MethodStream<T>& stream) {
        // Fetched before listen, which may report a failure and the end at once, as it must for a
        // refused plain-http address.
        controller = stream.controller();
        // Each callback captures this, so a Recorder must stay at the same address once attached;
        // Opened is therefore kept on the heap.
        stream.listen([this](T v) { values.push_back(std::move(v)); },
                      [this](std::exception_ptr e) {
                          error = e;
                          // Rethrowing is the only way to reach the text behind an exception_ptr.
                          // Only types derived from std::exception are expected; another type
                          // would leave the callback.
                          try {
                              std::rethrow_exception(e);
                          } catch (const std::exception& x) {
                              errorText = x.what();
                          }
                      },
                      [this] { done = true; });
    }
    bool ended() const { return done; }
    bool waitForEnd() {
        return tessarine_testing::waitUntil([&] { return done; });
    }
};

// Hands out "Bearer token-1" until a refresh changes the token to "token-2". The opening frames
// thus show whether they were sent before or after the refresh, and refreshCalls shows how often
// it was asked for.
class FakeKeySource : public AuthKeySource {
public:
    std::string token = "token-1";
    bool renews = true;
    int refreshCalls = 0;
    // The header is put together anew on each call, so an opening made after a refresh picks up
    // the new token.
    QCoro::Task<std::optional<std::string>> authHeaderValue() override { co_return "Bearer " + token; }
    QCoro::Task<bool> refreshAuthKey(std::optional<std::string>) override {
        ++refreshCalls;
        if (renews) token = "token-2";
        co_return renews;
    }
};

// The class name appears twice: className in the wrapper selects the decoder, and "__className__"
// inside data belongs to the record's own written form.
Json projectUpdate() {
    return Json{{"className", "ProjectEntityUpdate"},
                {"data",
                 {{"__className__", "ProjectEntityUpdate"},
                  {"entityType", "scene"},
                  {"entityId", "11111111-2222-4333-8444-555555555555"},
                  {"projectId", "0b6f2a52-5c3e-4d7e-9a51-2f1d8c0e4a77"},
                  {"updatedAt", "2026-03-01T10:00:00.000Z"}}}};
}

// Members are destroyed in reverse order, so recorder goes first and cancels while the stream and
// its outgoing side still exist. Keep it last.
struct Opened {
    OutgoingStream<std::string> incoming;
    MethodStream<ProjectEntityUpdate> stream;
    Recorder<ProjectEntityUpdate> recorder;
};

// Opens a project-updates stream and waits until the peer has answered its opening.
std::unique_ptr<Opened> openProjectStream(Client& client, StreamPeer& peer) {
    auto o = std::make_unique<Opened>();
    // Counted before connecting, because a test may open several streams on one peer; the wait
    // below is then for this stream's own opening and not an earlier one.
    const std::size_t before = peer.framesOf("omsc").size();
    o->stream = client.projectUpdates.connect(o->incoming, kProject);
    o->recorder.attach(o->stream);
    EXPECT_TRUE(peer.waitForFrame("omsc", before + 1));
    // The frame's arrival at the peer does not mean that its answer is back at the client. Running
    // the pending events lets the client take in the answer before the test goes on.
    tessarine_testing::drainEvents();
    return o;
}

TEST(StreamAddress, SchemeAndPathFollowTheServerAddress) {
    // The scheme becomes wss for https and ws for http, the host, port and query stay, and the
    // path is replaced, not extended: "/api/" is gone from the result.
    const std::pair<const char*, const char*> cases[] = {
        {"https://studio.example:8443/api/", "wss://studio.example:8443/v1/websocket"},
        {"http://127.0.0.1:9000/", "ws://127.0.0.1:9000/v1/websocket"},
        {"https://studio.example/api/?region=eu", "wss://studio.example/v1/websocket?region=eu"},
    };
    for (const auto& [server, expected] : cases)
        EXPECT_EQ(streamAddress(server).toString().toStdString(), expected) << server;
}

TEST(StreamConnection, TwoStreamsShareOneSocketOpenedOnceWithTheOpeningFrames) {
    StreamPeer peer;
    Client client(peer.address());
    OutgoingStream<std::string> a, b;
    // Neither stream has a listener: connecting alone must send the opening. Both calls are made
    // before the event loop has run, so the second must join a connection that is still being set
    // up.
    auto first = client.projectUpdates.connect(a, kProject);
    auto second = client.releaseUpdates.connect(b);
    ASSERT_TRUE(peer.waitForFrame("omsc", 2));

    EXPECT_EQ(peer.connections, 1);
    EXPECT_EQ(peer.paths, std::vector<std::string>{"/v1/websocket"});
    // The ping goes out ahead of both openings; its answer is what shows that the connection
    // works, as the timed-out attempt further down relies on.
    EXPECT_EQ(peer.frames.front(), Json({{"type", "ping"}}));
    const Json omsc = peer.framesOf("omsc")[0]["data"];
    // Collected by iteration so that the order of the keys is checked as well as their presence.
    std::vector<std::string> keys;
    for (auto it = omsc.begin(); it != omsc.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"en", "m", "cid", "args", "is"}));  // no "auth" without a key
    EXPECT_EQ(omsc["en"], "projectUpdates");
    EXPECT_EQ(omsc["m"], "connect");
    // The arguments travel as a JSON text inside a string, not as a nested object. A method
    // without arguments still sends "{}".
    EXPECT_EQ(omsc["args"], R"({"projectId":"0b6f2a52-5c3e-4d7e-9a51-2f1d8c0e4a77"})");
    EXPECT_EQ(omsc["is"], Json::array({"incoming"}));
    EXPECT_NO_THROW(UuidValue::parse(omsc["cid"].get<std::string>()));
    const Json release = peer.framesOf("omsc")[1]["data"];
    EXPECT_EQ(release["en"], "releaseUpdates");
    EXPECT_EQ(release["args"], "{}");
    // With one socket for both streams, the connection id is what tells their frames apart, so
    // each opening needs its own.
    EXPECT_NE(release["cid"], omsc["cid"]);
}

TEST(StreamConnection, OpeningCarriesTheAuthorizationValueWhenThereIsOne) {
    StreamPeer peer;
    Client client(peer.address());
    // Set before the stream is opened, since the value is read for the opening frame. It goes
    // under "auth" exactly as the source returns it, "Bearer " included.
    client.setAuthKeySource(std::make_shared<FakeKeySource>());
    auto o = openProjectStream(client, peer);
    EXPECT_EQ(peer.framesOf("omsc")[0]["data"]["auth"], "Bearer token-1");
}

TEST(StreamConnection, OutgoingMessagesAndPushedRecordsTravelWrappedWithTheirClassName) {
    StreamPeer peer;
    Client client(peer.address());
    OutgoingStream<std::string> incoming;
    // Sent before the stream is open: it waits and goes out in order.
    incoming.send("ping");
    auto stream = client.projectUpdates.connect(incoming, kProject);
    Recorder<ProjectEntityUpdate> recorder;
    recorder.attach(stream);
    ASSERT_TRUE(peer.waitForFrame("msm"));
    // An empty text is still a message. It must go out as a second frame and not be taken for
    // nothing to send.
    incoming.send("");

    const Json omsc = peer.framesOf("omsc")[0];
    // The frame is built from the opening the client sent, so it carries the same stream's id, and
    // "p" names the outgoing parameter. The whole frame is compared, so an additional key would
    // fail too.
    Json expected = StreamPeer::frameFor(omsc, "msm", "p", "incoming");
    expected["data"]["o"] = Json{{"className", "String"}, {"data", "ping"}};
    EXPECT_EQ(peer.framesOf("msm")[0], expected);
    ASSERT_TRUE(peer.waitForFrame("msm", 2));
    EXPECT_EQ(peer.framesOf("msm")[1]["data"]["o"]["data"], "");

    peer.send(StreamPeer::frameFor(omsc, "msm", "o", projectUpdate()));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return recorder.values.size() == 1; }));
    EXPECT_EQ(recorder.values[0].entityType, "scene");
    EXPECT_EQ(recorder.values[0].projectId, kProject);

    // Closing ends only this outgoing parameter, so the frame names it in "p" and gives "done" as
    // its reason. Cancelling a whole stream, tested further down, sends a close without "p".
    incoming.close();
    ASSERT_TRUE(peer.waitForFrame("cmsc"));
    Json closed = StreamPeer::frameFor(omsc, "cmsc", "p", "incoming");
    closed["data"]["cr"] = "done";
    EXPECT_EQ(peer.framesOf("cmsc")[0], closed);
}

TEST(StreamConnection, PresenceMessagesGoOutAsRecords) {
    StreamPeer peer;
    Client client(peer.address());
    OutgoingStream<PresenceMessage> incoming;
    // Queued before connecting, like the text message above. A record is wrapped under its own
    // class name where a plain text is wrapped as "String".
    incoming.send(PresenceMessage{.status = "active"});
    auto stream = client.presence.connect(incoming);
    ASSERT_TRUE(peer.waitForFrame("msm"));
    const Json o = peer.framesOf("msm")[0]["data"]["o"];
    EXPECT_EQ(o["className"], "PresenceMessage");
    EXPECT_EQ(o["data"]["status"], "active");
}

TEST(StreamConnection, FailingTheOutgoingStreamWithAServerExceptionPassesItOn) {
    StreamPeer peer;
    Client client(peer.address());
    auto o = openProjectStream(client, peer);
    o->incoming.fail(std::make_exception_ptr(AiDisabledException("chat")));
    // Waits for the closing frame and then reads the exception frame without waiting, which works
    // only because msse is sent before cmsc. Sent the other way round, the size check could fail.
    ASSERT_TRUE(peer.waitForFrame("cmsc"));
    const auto msse = peer.framesOf("msse");
    ASSERT_EQ(msse.size(), 1u);
    EXPECT_EQ(msse[0]["data"]["p"], "incoming");
    EXPECT_EQ(msse[0]["data"]["ex"]["className"], "AiDisabledException");
    // The reason tells the server that the outgoing side failed; after a plain close() it would be
    // "done".
    EXPECT_EQ(peer.framesOf("cmsc")[0]["data"]["cr"], "error");
}

TEST(StreamConnection, AMessageForACancelledStreamIsAnsweredWithAnErrorClose) {
    StreamPeer peer;
    Client client(peer.address());
    // Holds the socket open. Without a second stream, cancelling would close the connection, and
    // the late message below could not be delivered.
    auto kept = openProjectStream(client, peer);
    auto cancelled = openProjectStream(client, peer);
    const Json omsc = peer.framesOf("omsc")[1];

    cancelled->stream.cancel();
    ASSERT_TRUE(peer.waitForFrame("cmsc"));
    Json done = StreamPeer::frameFor(omsc, "cmsc", "cr", "done");
    EXPECT_EQ(peer.framesOf("cmsc")[0], done);
    EXPECT_FALSE(cancelled->recorder.ended());  // a cancelled listener hears nothing more

    // Plays a message that was already on its way when the stream was cancelled. Its id no longer
    // belongs to a stream, so the client answers with a close for "error" and neither delivers it
    // nor drops the connection.
    peer.send(StreamPeer::frameFor(omsc, "msm", "o", projectUpdate()));
    ASSERT_TRUE(peer.waitForFrame("cmsc", 2));
    EXPECT_EQ(peer.framesOf("cmsc")[1], StreamPeer::frameFor(omsc, "cmsc", "cr", "error"));
    EXPECT_TRUE(cancelled->recorder.values.empty());
    EXPECT_EQ(peer.connections, 1);
    EXPECT_EQ(peer.disconnections, 0);
}

TEST(StreamConnection, ServerPingIsAnsweredWithPong) {
    StreamPeer peer;
    Client client(peer.address());
    auto o = openProjectStream(client, peer);
    // Switches off the peer's own replies, leaving the ping sent by hand as the thing the client
    // has to react to.
    peer.answers = false;
    peer.send(Json{{"type", "ping"}});
    ASSERT_TRUE(peer.waitForFrame("pong"));
    EXPECT_FALSE(o->recorder.ended());
}

TEST(StreamConnection, AnUnreadableFrameIsAnsweredWithBrmAndFailsEveryStream) {
    // Each frame must be unreadable in itself: an unknown type, no JSON at all, an unknown result,
    // class or reason, or missing keys. The id "x" belongs to no stream, but a readable message
    // for an unknown id only gets an error close, as the cancelled stream shows, and would not
    // reach this path.
    const char* frames[] = {
        R"({"type":"hello"})",
        R"(not json)",
        R"({"type":"omsr","data":{"cid":"x","res":"maybe","en":"projectUpdates","m":"connect"}})",
        R"({"type":"msm","data":{"en":"projectUpdates","m":"connect","cid":"x","o":{"className":"Nowhere","data":1}}})",
        R"({"type":"cmsc","data":{"en":"projectUpdates","m":"connect","cid":"x","cr":"later"}})",
        R"({"type":"msm","data":{"en":"projectUpdates","m":"connect"}})",
    };
    for (const char* text : frames) {
        // A new peer and client for each frame, because the bad frame ends the connection.
        StreamPeer peer;
        Client client(peer.address());
        auto a = openProjectStream(client, peer);
        auto b = openProjectStream(client, peer);
        peer.sendText(text);
        ASSERT_TRUE(peer.waitForFrame("brm")) << text;
        // "req" must repeat the received text character for character, even where that text is not
        // JSON.
        EXPECT_EQ(peer.framesOf("brm")[0], Json({{"type", "brm"}, {"data", {{"req", text}}}}));
        // The bad frame cannot be assigned to one stream, so both must end with the error, not
        // just the one opened last.
        for (auto* o : {a.get(), b.get()}) {
            ASSERT_TRUE(o->recorder.waitForEnd()) << text;
            EXPECT_THAT(o->recorder.errorText, StartsWith("Method stream WebSocket listen error: ")) << text;
        }
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return peer.disconnections == 1; })) << text;
    }
}

TEST(StreamConnection, CancellingTheLastStreamClosesTheSocketAndTheNextOpensANewOne) {
    StreamPeer peer;
    Client client(peer.address());
    auto first = openProjectStream(client, peer);
    first->stream.cancel();
    // Waiting for the close first makes the count below clear: the second stream cannot be using
    // the old socket, so two connections in total mean that a new one was opened.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return peer.disconnections == 1; }));

    auto second = openProjectStream(client, peer);
    EXPECT_EQ(peer.connections, 2);
    EXPECT_FALSE(second->recorder.ended());
}

TEST(StreamConnection, RefusedOpeningsEndTheStreamWithTheCallFailureOfTheirKind) {
    struct Case {
        const char* outcome;
        EndpointCallException::Kind kind;
        const char* message;
        int status;
    };
    // Each refusal maps to the exception that an ordinary call gives for the same HTTP status, so
    // callers can handle both alike.
    const Case cases[] = {
        {"endpointNotFound", EndpointCallException::Kind::NotFound, "Not found", 404},
        {"authenticationFailed", EndpointCallException::Kind::Unauthorized, "Unauthorized", 401},
        {"authorizationDeclined", EndpointCallException::Kind::Forbidden, "Forbidden", 403},
        {"invalidArguments", EndpointCallException::Kind::BadRequest, "Bad request", 400},
    };
    for (const Case& c : cases) {
        StreamPeer peer;
        // The script for the peer's answers to openings. The client has no key source here, so
        // "authenticationFailed" ends directly in a 401 with no refresh and no second opening.
        peer.outcomes = {c.outcome};
        Client client(peer.address());
        auto o = openProjectStream(client, peer);
        ASSERT_TRUE(o->recorder.waitForEnd()) << c.outcome;
        // Has to stop the test, because rethrowing a null exception_ptr is undefined.
        ASSERT_TRUE(o->recorder.error) << c.outcome;
        try {
            std::rethrow_exception(o->recorder.error);
        } catch (const EndpointCallException& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.outcome;
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.statusCode(), c.status);
        } catch (...) {
            ADD_FAILURE() << c.outcome << ": another failure";
        }
        // The refused stream was the only one: the socket closes.
        EXPECT_TRUE(tessarine_testing::waitUntil([&] { return peer.disconnections == 1; })) << c.outcome;
    }
}

TEST(StreamConnection, TheUserHearsOnceWhenTheServerAcceptedTheStreamAndNotWhenItRefused) {
    for (const char* outcome : {"success", "authorizationDeclined"}) {
        StreamPeer peer;
        peer.outcomes = {outcome};
        Client client(peer.address());
        int opened = 0;
        auto o = std::make_unique<Opened>();
        o->stream = client.projectUpdates.connect(o->incoming, kProject);
        // Registered before the event loop runs again, so the server's answer cannot arrive ahead
        // of the listener.
        o->stream.onOpened([&] { ++opened; });
        o->recorder.attach(o->stream);
        ASSERT_TRUE(peer.waitForFrame("omsc", 1)) << outcome;
        // Compared as a std::string; == between two const char* would compare addresses.
        const bool accepted = std::string(outcome) == "success";
        if (accepted) {
            ASSERT_TRUE(tessarine_testing::waitUntil([&] { return opened == 1; }));
            // A late listener of an open stream hears it at once.
            int late = 0;
            // The check follows with no event processing in between, so the callback must run
            // inside onOpened itself once the stream is open.
            o->stream.onOpened([&] { ++late; });
            EXPECT_EQ(late, 1);
        } else {
            ASSERT_TRUE(o->recorder.waitForEnd());
        }
        // Gives a second or unwanted call the chance to arrive, so that the count means exactly
        // once or not at all.
        tessarine_testing::drainEvents();
        EXPECT_EQ(opened, accepted ? 1 : 0) << outcome;
    }
}

TEST(StreamConnection, AuthenticationFailureRefreshesTheKeyOnceAndOpensAgain) {
    // Both runs go the same way up to the second opening: refusal, one refresh, a new opening with
    // "token-2". They differ only in whether that opening is accepted. In the second run the
    // single scripted outcome serves both openings.
    for (bool secondSucceeds : {true, false}) {
        StreamPeer peer;
        peer.outcomes = secondSucceeds ? std::vector<std::string>{"authenticationFailed", "success"}
                                       : std::vector<std::string>{"authenticationFailed"};
        Client client(peer.address());
        auto keys = std::make_shared<FakeKeySource>();
        client.setAuthKeySource(keys);
        OutgoingStream<std::string> incoming;
        auto stream = client.projectUpdates.connect(incoming, kProject);
        Recorder<ProjectEntityUpdate> recorder;
        recorder.attach(stream);
        ASSERT_TRUE(peer.waitForFrame("omsc", 2));
        tessarine_testing::drainEvents();

        const auto omsc = peer.framesOf("omsc");
        // Checked after the pending events have run, so a third opening would be counted. Exactly
        // two, with one refresh, shows that a refused second try is not repeated.
        EXPECT_EQ(omsc.size(), 2u);
        EXPECT_EQ(keys->refreshCalls, 1);
        EXPECT_EQ(omsc[0]["data"]["auth"], "Bearer token-1");
        EXPECT_EQ(omsc[1]["data"]["auth"], "Bearer token-2");
        // The second opening is a new one for the server and takes a new id, so a late frame for
        // the refused opening cannot be mistaken for one of its own.
        EXPECT_NE(omsc[0]["data"]["cid"], omsc[1]["data"]["cid"]);
        if (secondSucceeds) {
            EXPECT_FALSE(recorder.ended());
        } else {
            // After the second refusal the listener gets the failure. The first one stays hidden
            // from it, since the client dealt with that itself.
            ASSERT_TRUE(recorder.waitForEnd());
            EXPECT_EQ(recorder.errorText, "EndpointCallException: Unauthorized, statusCode = 401");
        }
    }
}

TEST(StreamConnection, NoFrameForTheIdleTimeCloseTheConnection) {
    StreamPeer peer;
    Client client(peer.address());
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    int clockReads = 0;
    StreamTimings timings;
    // Sets how soon the client looks again in real time, while the age of the last frame is
    // measured with the clock below. The test thus decides when the connection counts as idle and
    // does not depend on the machine's speed.
    timings.idleTimeout = std::chrono::milliseconds(5);
    timings.clock = [&] {
        ++clockReads;
        return now;
    };
    client.setStreamTimings(timings);
    auto o = openProjectStream(client, peer);
    // Answers to pings are frames as well and would keep the connection fresh.
    peer.answers = false;

    // The clock stands still: every check finds the last frame fresh and waits again.
    const int reads = clockReads;
    // Counting reads of the clock proves that the check really ran three more times. Just waiting
    // a while would pass even if no check took place.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return clockReads >= reads + 3; }));
    EXPECT_FALSE(o->recorder.ended());

    // 40 seconds against a limit of 5 milliseconds: the next check finds the last frame too old
    // and ends the stream.
    now += std::chrono::seconds(40);
    ASSERT_TRUE(o->recorder.waitForEnd());
    EXPECT_EQ(o->recorder.errorText, "Method stream connection idle timeout");
}

TEST(StreamConnection, KeepAlivePingsGoOutAtTheInterval) {
    StreamPeer peer;
    Client client(peer.address());
    StreamTimings timings;
    // Short enough for a real timer, so no clock has to be replaced. Three pings are awaited
    // because the first belongs to the opening and would arrive even without the timer.
    timings.pingInterval = std::chrono::milliseconds(5);
    client.setStreamTimings(timings);
    auto o = openProjectStream(client, peer);
    // The opening ping and at least two more.
    EXPECT_TRUE(peer.waitForFrame("ping", 3));
}

TEST(StreamConnection, EveryFailureReachesTheStreamWithItsText) {
    struct Case {
        const char* name;
        // Receives the opening frame too, because a frame aimed at the stream has to carry that
        // stream's id. Dropping the socket or sending brm concerns the whole connection and
        // ignores it.
        std::function<void(StreamPeer&, const Json& omsc)> act;
        const char* error;  // empty: the stream ends without an error
    };
    const Case cases[] = {
        {"server closes with error",
         [](StreamPeer& p, const Json& omsc) { p.send(StreamPeer::frameFor(omsc, "cmsc", "cr", "error")); },
         "Method stream connection closed with an error"},
        {"server closes normally",
         [](StreamPeer& p, const Json& omsc) { p.send(StreamPeer::frameFor(omsc, "cmsc", "cr", "done")); }, ""},
        {"server ends the socket", [](StreamPeer& p, const Json&) { p.dropConnection(); },
         "Method stream WebSocket connection closed"},
        {"server sends brm", [](StreamPeer& p, const Json&) { p.sendText(R"({"type":"brm","data":{"req":"?"}})"); },
         "Method stream WebSocket listen error: Bad request message: {\"type\":\"brm\",\"data\":{\"req\":\"?\"}}, "
         "closing connection"},
        {"server sends an exception",
         [](StreamPeer& p, const Json& omsc) {
             // Only the exception frame is sent, with no close after it, so the exception alone
             // must end the stream.
             p.send(
                 StreamPeer::frameFor(omsc, "msse", "ex",
                                      Json{{"className", "AiDisabledException"},
                                           {"data", {{"__className__", "AiDisabledException"}, {"feature", "chat"}}}}));
         },
         "AiDisabledException(feature: chat)"},
    };
    for (const Case& c : cases) {
        StreamPeer peer;
        Client client(peer.address());
        auto o = openProjectStream(client, peer);
        c.act(peer, peer.framesOf("omsc")[0]);
        ASSERT_TRUE(o->recorder.waitForEnd()) << c.name;
        EXPECT_EQ(o->recorder.errorText, c.error) << c.name;
        // An empty errorText does not prove that there was no error, so the pointer is checked as
        // well: set exactly where a text is expected, null for the normal close.
        EXPECT_EQ(static_cast<bool>(o->recorder.error), *c.error != '\0') << c.name;
    }
}

TEST(StreamConnection, FailuresBeforeTheConnectionIsOpen) {
    {
        // Nobody listens on the port any more.
        auto peer = std::make_unique<StreamPeer>();
        // Read while the peer still exists. Destroying it then leaves an address that was valid a
        // moment ago but no longer answers.
        const std::string address = peer->address();
        peer.reset();
        Client client(address);
        OutgoingStream<std::string> incoming;
        auto stream = client.projectUpdates.connect(incoming, kProject);
        Recorder<ProjectEntityUpdate> recorder;
        recorder.attach(stream);
        ASSERT_TRUE(recorder.waitForEnd());
        EXPECT_THAT(recorder.errorText, StartsWith("Method stream WebSocket failed to connect with error: "));
    }
    {
        StreamPeer peer;
        // The socket itself connects, but the opening ping gets no answer. The attempt has to run
        // out, and no omsc may have been sent, because openings wait for that answer.
        peer.answers = false;
        Client client(peer.address());
        StreamTimings timings;
        timings.connectionAttempt = std::chrono::milliseconds(5);
        client.setStreamTimings(timings);
        OutgoingStream<std::string> incoming;
        auto stream = client.projectUpdates.connect(incoming, kProject);
        Recorder<ProjectEntityUpdate> recorder;
        recorder.attach(stream);
        ASSERT_TRUE(recorder.waitForEnd());
        EXPECT_EQ(recorder.errorText, "Method stream connection attempt timed out");
        EXPECT_TRUE(peer.framesOf("omsc").empty());
    }
    {
        // Plain ws is for this computer only.
        Client client("http://studio.example/api/");
        OutgoingStream<std::string> incoming;
        auto stream = client.projectUpdates.connect(incoming, kProject);
        Recorder<ProjectEntityUpdate> recorder;
        recorder.attach(stream);
        // No waiting here: the refusal must come before any network activity, while the stream is
        // being connected or listened to. The scripted peers elsewhere use plain http too, but on
        // the local machine.
        EXPECT_TRUE(recorder.ended());
        EXPECT_THAT(recorder.errorText, HasSubstr("must use https:"));
    }
}

TEST(StreamConnection, OutgoingValuesWithoutAClassNameAreRefused) {
    // A channel on its own, without client or peer: the class name is looked up inside send, so
    // the caller gets the exception directly and not later through the stream.
    OutgoingChannel channel;
    struct Unnamed {};
    try {
        channel.send(std::any(Unnamed{}));
        ADD_FAILURE() << "sent";
    } catch (const MethodStreamException& e) {
        // The text between the two checked parts describes the value's type, whose spelling can
        // differ between compilers, so the test leaves it open.
        EXPECT_THAT(std::string(e.what()), StartsWith("Could not find class name for "));
        EXPECT_THAT(std::string(e.what()), HasSubstr(" in serialization."));
    }
}

}  // namespace
}  // namespace tessarine_client
