// A team's chat on a fake stream: the seeded unread count, live messages of others counted and
// own or earlier ones not, duplicates shown once, sending only on an open stream, keep-alives,
// the read mark, and the chat dropped with its stream once nothing watches it.
#include "features/collaboration/chat_provider.h"

#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/live_stream_connection.h"
#include "core/providers/tests/live_reload_fakes.h"
#include "core/providers/tests/studio_test_support.h"

#include "protocol/definitions/author_profile.h"

namespace tessarine_studio::testing {
namespace {

using tessarine_client::AuthorProfile;
using tessarine_client::ChatMessage;
using tessarine_client::DateTime;
using tessarine_client::UuidValue;

// Drives a team's chat through a fixture that replaces the profile, the live-update clock and the
// stream connector, so each test decides when the server accepts, pushes, fails or takes a
// reconnect. begin() has to run first: it sets the server's answers, starts the container, watches
// the chat and accepts its first stream. A test then acts on the newest fake stream, drains the
// event loop where records were pushed, and reads the outcome through state(). The badge test at
// the end checks plain text helpers and needs none of this.
const UuidValue kTeam = UuidValue::parse("55555555-0000-4000-8000-000000000001");
const UuidValue kMe = UuidValue::parse("aa000000-0000-4000-8000-000000000001");
const UuidValue kBo = UuidValue::parse("aa000000-0000-4000-8000-000000000002");

AuthorProfile me() {
    AuthorProfile p;
    p.id = kMe;
    p.authUserId = kUserId;
    p.penName = std::string("Ada");
    return p;
}

class ChatTest : public StudioFixture {
protected:
    void begin(const char* unread = "2") {
        server.on("chat.getUnreadCount", unread);
        server.on("chat.markRead", "null");
        // The connector holds its own shared pointer to the fake streams, so they live as long as
        // the override that opens them.
        start(true, true,
              {authorProfileProvider.overrideWithValue(me()), liveUpdateClockProvider.overrideWithValue(clock),
               chatConnectProvider.overrideWithValue(
                   [s = streams](tessarine_client::OutgoingStream<std::string> out, UuidValue) { return s->open(std::move(out)); })});
        // The subscription is kept in a member because the chat lives only while something watches
        // it.
        watching = container().listen(chatProvider(kTeam), [](const auto*, const auto&) {});
        // The stream opens some time after the watch begins, and accept() needs it to exist.
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return streams->streams.size() == 1; }));
        streams->last()->accept();
    }
    // The number becomes the last twelve digits of the id, so 2 ends in 000000000002 and a second
    // message(2, ...) is a duplicate by id.
    ChatMessage message(int n, const UuidValue& author, std::int64_t sentAtMicros) {
        ChatMessage m;
        m.id = UuidValue::parse(QStringLiteral("66666666-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString());
        m.teamId = kTeam;
        m.authorId = author;
        m.content = "message " + std::to_string(n);
        m.sentAt = DateTime::fromMicrosecondsSinceEpoch(sentAtMicros, true);
        return m;
    }
    // A copy of the state at this moment; call it again after a change.
    ChatState state() { return container().read(chatProvider(kTeam)); }
    ChatNotifier& chat() { return container().read(chatProvider(kTeam).notifier()); }
    // Reads the newest stream only, so texts sent before a reconnect are not in the list.
    std::vector<std::string> sentTexts() {
        std::vector<std::string> out;
        for (const auto& m : streams->last()->sent) out.push_back(m["data"].get<std::string>());
        return out;
    }

    std::shared_ptr<FakeLiveClock> clock = std::make_shared<FakeLiveClock>();
    std::shared_ptr<FakeDuplexStreams<ChatMessage>> streams = std::make_shared<FakeDuplexStreams<ChatMessage>>();
    ProviderSubscription watching;
};

TEST_F(ChatTest, OnlyLiveMessagesOfOthersCountAndDuplicatesShowOnce) {
    begin();
    EXPECT_EQ(state().unreadCount, 2) << "seeded from the server";
    EXPECT_FALSE(state().connected) << "connected waits for a message";
    // The dividing line between history and live messages: one microsecond either side decides
    // whether a message can count.
    const std::int64_t built = clock->now;
    struct Arrival {
        int n;
        UuidValue author;
        std::int64_t at;
    } arrivals[] = {
        {1, kBo, built - 1},   // history from before the chat was built
        {2, kBo, built + 1},   // live, another author's
        {3, kMe, built + 2},   // live, the author's own
        {2, kBo, built + 1},   // sent again after a reconnect
        {4, kBo, built + 3},
    };
    for (const auto& a : arrivals) streams->last()->push(message(a.n, a.author, a.at));
    tessarine_testing::drainEvents();
    const ChatState s = state();
    // Five arrivals with one repeated id leave four messages.
    EXPECT_EQ(s.count, 4u);
    // The seeded 2 plus messages 2 and 4. Message 1 is too early, message 3 is the author's own,
    // and the second copy of 2 adds nothing.
    EXPECT_EQ(s.unreadCount, 4);
    EXPECT_TRUE(s.connected);
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < s.count; ++i) shown.push_back(s.log->messages()[i].content);
    EXPECT_EQ(shown, (std::vector<std::string>{"message 1", "message 2", "message 3", "message 4"}));

    chat().markRead();
    // The count drops at once, before the request is seen at the server.
    EXPECT_EQ(state().unreadCount, 0);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return server.calls("chat.markRead").size() == 1; }));
}

TEST_F(ChatTest, SendingNeedsAnOpenStreamAndTheStreamKeepsItselfAlive) {
    begin();
    EXPECT_TRUE(chat().send(QStringLiteral("  hi  ")));
    EXPECT_FALSE(chat().send(QStringLiteral("   "))) << "nothing to send";
    clock->tickKeepAlive();
    // The text goes out trimmed, the blank one leaves no entry, and the keep-alive travels on the
    // same stream as an empty text.
    EXPECT_EQ(sentTexts(), (std::vector<std::string>{"hi", ""}));
    EXPECT_EQ(state().count, 0u) << "a sent message shows once the server sends it back";

    streams->last()->fail("Connection refused");
    EXPECT_EQ(state().error, std::optional<QString>(QStringLiteral("Connection refused")));
    EXPECT_FALSE(state().connected);
    EXPECT_FALSE(chat().send(QStringLiteral("lost?"))) << "no stream takes it while reconnecting";
    // This opens the next stream but does not accept it, which gives the state between the two.
    ASSERT_TRUE(clock->fireReconnect());
    EXPECT_FALSE(chat().send(QStringLiteral("too early"))) << "the server has not accepted it yet";
    streams->last()->accept();
    EXPECT_TRUE(chat().send(QStringLiteral("again")));
    // The refused texts were not queued: the new stream carries only what was sent after it was
    // accepted.
    EXPECT_EQ(sentTexts(), (std::vector<std::string>{"again"}));
}

TEST_F(ChatTest, TheChatGoesWithItsStreamOnceNothingWatchesIt) {
    begin();
    streams->last()->push(message(1, kBo, clock->now + 1));
    tessarine_testing::drainEvents();
    ASSERT_EQ(state().count, 1u);
    // A watcher that goes and one that comes in the same turn keep it.
    watching = container().listen(chatProvider(kTeam), [](const auto*, const auto&) {});
    tessarine_testing::drainEvents();
    EXPECT_FALSE(streams->last()->cancelled());

    watching.close();
    tessarine_testing::drainEvents();
    // Either sign counts as the end of the stream: the incoming side cancelled or the outgoing
    // side closed.
    EXPECT_TRUE(streams->last()->cancelled() || streams->last()->sinkClosed);
    // The next watch starts afresh: a new stream, no messages.
    watching = container().listen(chatProvider(kTeam), [](const auto*, const auto&) {});
    // The fake keeps ended streams in its list, so a second entry means a new one was opened.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return streams->streams.size() == 2; }));
    EXPECT_EQ(state().count, 0u);
}

TEST(ChatBadge, HiddenAtZeroThenTheNumberThen99Plus) {
    struct Case {
        std::int64_t count;
        const char* shown;
    } cases[] = {{0, ""}, {-1, ""}, {1, "1"}, {99, "99"}, {100, "99+"}, {12345, "99+"}};
    // 99 is the last number shown as it is and 100 the first to become "99+"; zero and below give
    // an empty text.
    for (const auto& c : cases) EXPECT_EQ(unreadBadgeText(c.count), QString::fromUtf8(c.shown)) << c.count;
    EXPECT_EQ(initialOf(QStringLiteral("guild")), QStringLiteral("G"));
    EXPECT_EQ(initialOf(QString()), QStringLiteral("?"));
    ChatMessage anonymous;
    EXPECT_EQ(chatAuthorName(anonymous), QStringLiteral("Unknown"));
}

}  // namespace
}  // namespace tessarine_studio::testing
