// The chat on screen: one rail button per team with its unread badge, the panel's states, a text
// kept when no stream takes it, and the members column ordered by presence.
#include "features/collaboration/chat_provider.h"
#include "features/collaboration/team_chat.h"

#include "core/providers/core_providers.h"
#include "core/providers/live_stream_connection.h"
#include "core/providers/presence_provider.h"
#include "core/providers/tests/live_reload_fakes.h"
#include "core/providers/tests/studio_test_support.h"

#include "protocol/definitions/author_profile.h"

#include <QLineEdit>

namespace tessarine_studio::testing {
namespace {

using tessarine_client::AuthorPresence;
using tessarine_client::AuthorProfile;
using tessarine_client::ChatMessage;
using tessarine_client::DateTime;
using tessarine_client::Team;
using tessarine_client::TeamMember;
using tessarine_client::UuidValue;
using tessarine_testing::waitUntil;

// The number is zero-padded to twelve digits, so person(2, "Bo") gets an id ending in
// 000000000002, the same on each run. Number 1 alone gets the signed-in user's account; the others
// get a random one.
AuthorProfile person(int n, const char* pen) {
    AuthorProfile p;
    p.id = UuidValue::parse(QStringLiteral("aa000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString());
    p.authUserId = n == 1 ? kUserId : UuidValue::random();
    p.penName = std::string(pen);
    return p;
}

// Builds a team whose listed members have all accepted. The owner goes only into ownerId and
// owner, not into the member rows, so a list showing the owner has to add that row itself.
Team team(int n, const char* name, const AuthorProfile& owner, std::vector<AuthorProfile> members) {
    Team t;
    t.id = UuidValue::parse(QStringLiteral("55555555-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString());
    t.name = name;
    t.ownerId = owner.id;
    t.owner = owner;
    // The list is optional and has to exist before the loop appends to it; a team given no members
    // ends up with an empty list, not a missing one.
    t.members.emplace();
    for (const auto& p : members) {
        TeamMember m;
        m.teamId = t.id;
        m.profileId = p.id;
        m.profile = p;
        m.role = tessarine_client::TeamMemberRole::member;
        m.invitedAt = DateTime::utc(2026, 3, 1);
        m.acceptedAt = DateTime::utc(2026, 3, 2);
        t.members->push_back(m);
    }
    return t;
}

class TeamChatTest : public StudioFixture {
protected:
    // Sets up Ada's teams and starts the app with fake streams. She owns Guild, has joined Crew,
    // is listed a second time in Guild through a membership, and has an open invitation to Owls.
    // Of these four entries, two teams should reach the screen.
    void begin() {
        const Team guild = team(1, "Guild", ada, {bo, cy, di});
        Team crew = team(2, "Crew", bo, {ada});
        TeamMember joined;
        joined.teamId = crew.id;
        joined.team = crew;
        joined.role = tessarine_client::TeamMemberRole::member;
        joined.invitedAt = DateTime::utc(2026, 3, 1);
        joined.acceptedAt = DateTime::utc(2026, 3, 2);
        // Repeats the team that the owned list already holds, so the buttons have to drop a
        // duplicate.
        TeamMember alsoGuild = joined;
        alsoGuild.teamId = guild.id;
        alsoGuild.team = guild;
        TeamMember pending = joined;
        pending.teamId = UuidValue::random();
        Team owls = team(3, "Owls", cy, {});
        pending.team = owls;
        // A membership without acceptedAt is still an invitation; everything else in it is copied
        // from an accepted one, so this field is what keeps Owls out.
        pending.acceptedAt.reset();
        server.onJson("team.getTeamsIOwnWithMembers", jsonList(std::vector{guild}));
        server.onJson("team.getMyTeamMemberships", jsonList(std::vector{joined, alsoGuild, pending}));
        // One answer serves each team's request. 120 is above 99, which makes the badge take its
        // capped form.
        server.on("chat.getUnreadCount", "120");
        server.on("chat.markRead", "null");
        start(true, true,
              {authorProfileProvider.overrideWithValue(ada), liveUpdateClockProvider.overrideWithValue(clock),
               chatConnectProvider.overrideWithValue(
                   [s = streams](tessarine_client::OutgoingStream<std::string> out, UuidValue) { return s->open(std::move(out)); }),
               presenceConnectProvider.overrideWithValue(
                   [s = presence](tessarine_client::OutgoingStream<tessarine_client::PresenceMessage> out) {
                       // The lambda holds its own shared pointer to the fake, so the provider and
                       // the test work on the same object and the streams opened here can be
                       // driven from the test.
                       return s->open(std::move(out));
                   })});
        // The team itself is local to this function; the panel tests need its id afterwards.
        guildId = guild.id;
    }

    AuthorProfile ada = person(1, "Ada"), bo = person(2, "Bo"), cy = person(3, "Cy"), di = person(4, "Di");
    UuidValue guildId;
    std::shared_ptr<FakeLiveClock> clock = std::make_shared<FakeLiveClock>();
    std::shared_ptr<FakeDuplexStreams<ChatMessage>> streams = std::make_shared<FakeDuplexStreams<ChatMessage>>();
    std::shared_ptr<FakeDuplexStreams<AuthorPresence>> presence = std::make_shared<FakeDuplexStreams<AuthorPresence>>();
};

TEST_F(TeamChatTest, OneButtonPerTeamEachWithItsUnreadBadge) {
    begin();
    TeamChatButtons buttons(container(), false);
    buttons.resize(200, 200);
    buttons.show();
    ASSERT_TRUE(waitUntil([&] { return buttons.buttons().size() == 2; }));
    QStringList names;
    for (auto* b : buttons.buttons()) names << b->teamName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Guild"), QStringLiteral("Crew")})) << "owned first, each once, no pending";
    // The count arrives by its own request after the buttons exist, hence a second wait: 120
    // unread is shown as 99+.
    ASSERT_TRUE(waitUntil([&] { return buttons.buttons()[0]->badgeText() == QStringLiteral("99+"); }));
    // Both teams' chats are connected while their buttons show.
    EXPECT_TRUE(waitUntil([&] { return streams->streams.size() == 2; }));
}

TEST_F(TeamChatTest, APanelConnectsShowsItsStatesAndKeepsATextNoStreamTook) {
    begin();
    TeamChatPanel panel(container(), guildId, false, [](bool) {});
    panel.resize(320, 460);
    panel.show();
    // No stream has been accepted yet, so the panel has to stay in this state until the test calls
    // accept().
    ASSERT_TRUE(waitUntil([&] { return panel.statusText() == QStringLiteral("Connecting…"); }));
    ASSERT_TRUE(waitUntil([&] { return streams->streams.size() == 1; }));
    // The spaces tell the two outcomes apart: a refused text stays in the field exactly as typed,
    // a sent one goes out trimmed.
    panel.input()->setText(QStringLiteral("  hello  "));
    panel.sendInput();
    EXPECT_EQ(panel.input()->text(), QStringLiteral("  hello  ")) << "kept while the server has not accepted the chat";
    EXPECT_EQ(panel.note(), QStringLiteral("Not sent — reconnecting…"));

    streams->last()->accept();
    // Sends what the failed attempt left in the field, without typing it again.
    panel.sendInput();
    EXPECT_TRUE(panel.input()->text().isEmpty());
    EXPECT_TRUE(panel.note().isEmpty());
    // A single message shows that the first attempt was not queued and then sent as well on
    // connecting.
    ASSERT_EQ(streams->last()->sent.size(), 1u);
    EXPECT_EQ(streams->last()->sent[0]["data"], "hello");

    // One character over the limit of 4,000. The text is refused with a note, and the sent count
    // below stays at one.
    panel.input()->setText(QString(4001, QLatin1Char('x')));
    panel.sendInput();
    EXPECT_EQ(panel.note(), QStringLiteral("Messages are limited to 4,000 characters."));
    EXPECT_EQ(streams->last()->sent.size(), 1u);

    streams->last()->fail("Connection refused");
    ASSERT_TRUE(waitUntil([&] { return panel.statusText() == QStringLiteral("Connection error"); }));
}

TEST_F(TeamChatTest, TheMembersColumnListsActiveThenIdleThenOffline) {
    begin();
    // Listening before the column exists opens the presence stream, so the statuses can be pushed
    // ahead of the panel.
    const auto watching = container().listen(presenceProvider, [](const auto*, const auto&) {});
    ASSERT_TRUE(waitUntil([&] { return presence->streams.size() == 1; }));
    presence->last()->accept();
    auto at = [](const AuthorProfile& p, const char* status) {
        AuthorPresence r;
        r.authorId = p.id;
        r.status = status;
        r.updatedAt = DateTime::utc(2026, 3, 1);
        return r;
    };
    // Pushed as idle, active, away, so the order expected below cannot come from the order of
    // arrival.
    presence->last()->push(at(cy, "idle"));
    presence->last()->push(at(di, "active"));
    presence->last()->push(at(bo, "away"));  // not a status the column knows: offline
    TeamMembersPanel members(container(), guildId);
    members.show();
    using Row = std::pair<QString, QString>;
    // Three member rows plus the owner, who is not among the team's members.
    ASSERT_TRUE(waitUntil([&] { return members.rows().size() == 4; }));
    // Ada never reported a presence and reads as offline. Bo keeps the word "away" as his text but
    // is sorted with the offline ones, after Ada.
    EXPECT_EQ(members.rows(), (std::vector<Row>{{QStringLiteral("Di"), QStringLiteral("active")},
                                                {QStringLiteral("Cy"), QStringLiteral("idle")},
                                                {QStringLiteral("Ada"), QStringLiteral("offline")},
                                                {QStringLiteral("Bo"), QStringLiteral("away")}}));
    // A status the column does not know shares the last rank, behind active and idle.
    EXPECT_EQ(presenceRank(QStringLiteral("away")), 2);
}

}  // namespace
}  // namespace tessarine_studio::testing
