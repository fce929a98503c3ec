// The people of a team, once each and owner first; and the team writes: a success fires its event
// with the names the screen gave and reloads the team lists, a failure fires and reloads nothing.
#include "core/providers/tests/studio_test_support.h"

#include "core/events/app_events.h"
#include "core/providers/core_providers.h"
#include "core/providers/project_providers.h"
#include "core/providers/team_providers.h"

#include "protocol/definitions/author_profile.h"

using namespace tessarine_studio;
using namespace tessarine_studio::testing;
using tessarine_client::AuthorProfile;
using tessarine_client::DateTime;
using tessarine_client::Team;
using tessarine_client::TeamMember;
using tessarine_client::TeamMemberRole;
using tessarine_client::UuidValue;

namespace {

// The number is padded to twelve digits, so person(1, "Ada") has an id ending in 000000000001.
// Equal numbers give equal ids, which is what lets a person recur in a team as the same profile,
// while authUserId is new on each call.
AuthorProfile person(int n, const char* pen) {
    AuthorProfile p;
    p.id = UuidValue::parse(QStringLiteral("aa000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString());
    p.authUserId = UuidValue::random();
    p.penName = std::string(pen);
    return p;
}

// Without a profile this is an invitation by email: neither profileId nor profile is set. The
// accepted flag is independent of that, so a membership can carry a full profile and still lack
// acceptedAt, as Cy's does below.
TeamMember membership(const UuidValue& teamId, std::optional<AuthorProfile> who, bool accepted) {
    TeamMember m;
    m.teamId = teamId;
    if (who) {
        m.profileId = who->id;
        m.profile = *who;
    } else {
        m.inviteEmail = std::string("new@example.org");
    }
    m.role = TeamMemberRole::member;
    m.invitedAt = DateTime::utc(2026, 3, 1);
    if (accepted) m.acceptedAt = DateTime::utc(2026, 3, 2);
    return m;
}

// An absent owner leaves both ownerId and owner unset.
Team team(const UuidValue& id, std::optional<AuthorProfile> owner, std::vector<TeamMember> members) {
    Team t;
    t.id = id;
    t.name = "Guild";
    if (owner) {
        t.ownerId = owner->id;
        t.owner = *owner;
    }
    // The member list is optional, so it has to be engaged before push_back goes through it; a
    // team built with no members then holds an empty list, not an absent one.
    t.members.emplace();
    for (auto& m : members) t.members->push_back(m);
    return t;
}

// Order is kept, so comparing the result with a list of names checks the owner's place as well as
// who is there. A profile without a pen name shows up as "?".
std::vector<std::string> pens(const std::vector<AuthorProfile>& people) {
    std::vector<std::string> out;
    for (const auto& p : people) out.push_back(p.penName.value_or("?"));
    return out;
}

TEST(TeamMemberProfiles, OwnerFirstThenAcceptedMembersWithProfilesOnceEach) {
    const UuidValue guild = UuidValue::parse("bb000000-0000-4000-8000-000000000001");
    const UuidValue other = UuidValue::parse("bb000000-0000-4000-8000-000000000002");
    const AuthorProfile ada = person(1, "Ada"), bo = person(2, "Bo"), cy = person(3, "Cy");
    // Of these five memberships only Bo's first adds a person: Cy has not accepted, the email
    // invitation has no profile, Ada is already there as owner, and the last entry repeats Bo. The
    // result is Ada, Bo.
    const Team owned = team(guild, ada,
                            {membership(guild, bo, true), membership(guild, cy, false), membership(guild, std::nullopt, false),
                             membership(guild, ada, true), membership(guild, bo, true)});
    TeamMember joined = membership(guild, bo, true);
    // The same team id as the owned team but with Cy as owner, so the answer tells which source
    // was used: Ada, Bo from the owned teams, or Cy, Bo from the memberships.
    joined.team = team(guild, cy, {membership(guild, bo, true)});
    TeamMember elsewhere = membership(other, bo, true);
    elsewhere.team = team(other, ada, {membership(other, cy, true)});
    const std::vector<Team> ownedTeams{owned};
    const std::vector<Team> noTeams;
    // The membership of the other team stands first, so a lookup for the guild has to match by
    // team id and cannot simply take the first entry.
    const std::vector<TeamMember> memberships{elsewhere, joined};
    // A null list stands for one that is still loading, while a pointer to an empty vector is a
    // list that has loaded with nothing in it.
    struct Case {
        const char* name;
        const std::vector<Team>* owned;
        const std::vector<TeamMember>* memberships;
        UuidValue teamId;
        std::vector<std::string> expected;
    } cases[] = {
        {"owned team: owner, accepted members, no duplicates", &ownedTeams, &memberships, guild, {"Ada", "Bo"}},
        {"the memberships only when the owned teams yield nobody", &noTeams, &memberships, guild, {"Cy", "Bo"}},
        {"the membership of that team", &ownedTeams, &memberships, other, {"Ada", "Cy"}},
        {"still loading", nullptr, nullptr, guild, {}},
        {"no such team", &ownedTeams, &memberships, UuidValue::random(), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(pens(teamMemberProfiles(c.teamId, c.owned, c.memberships)), c.expected) << c.name;
}

class TeamActionsTest : public StudioFixture {
protected:
    // Routes whose answer matters to a test are registered before this call. The event listener is
    // attached last, once loading has settled, so whatever fires during start-up does not end up
    // in fired.
    void begin() {
        server.on("team.getTeamsIOwnWithMembers", "[]");
        server.on("team.getMyTeamMemberships", "[]");
        server.on("team.getTeamSharedProjects", "[]");
        server.on("team.getTeamProjects", "[]");
        start(true, true, {authorProfileProvider.overrideWithValue(person(1, "Ada"))});
        subs.push_back(container().listen(teamsIOwnProvider, [](const auto*, const auto&) {}));
        subs.push_back(container().listen(teamProjectsProvider(teamId), [](const auto*, const auto&) {}));
        // Both first loads must be over before a test takes its counts; otherwise a late first
        // request would pass for a reload. A failed assertion here leaves only begin, not the
        // calling test.
        ASSERT_TRUE(tessarine_testing::waitUntil([&] {
            return !container().read(teamsIOwnProvider).isLoading() &&
                   !container().read(teamProjectsProvider(teamId)).isLoading();
        }));
        settle();
        busSub.emplace(appEventBus.listen([this](const AppEventPtr& e) { fired.push_back(e->toString().toStdString()); }));
    }
    // Delivers the queued events first and flushes the container after them, so that provider
    // changes caused by those events are worked off too.
    void settle() {
        tessarine_testing::drainEvents();
        container().flush();
    }
    // Counts the requests recorded so far, so a reload shows as a higher number than one taken
    // earlier.
    std::size_t reads(const char* route) { return server.calls(route).size(); }

    const UuidValue teamId = UuidValue::parse("bb000000-0000-4000-8000-000000000001");
    std::vector<std::string> fired;
    std::vector<ProviderSubscription> subs;
    // The listen call inside decltype is never run; it only names the subscription's type.
    // Declared last, the subscription is destroyed before fired, which its callback appends to.
    std::optional<decltype(appEventBus.listen(std::function<void(const AppEventPtr&)>()))> busSub;
};

TEST_F(TeamActionsTest, ASuccessFiresTheNamedEventAndReloadsTheTeamLists) {
    server.on("team.leaveTeam", "null");
    server.on("team.removeProjectFromTeam", "null");
    begin();
    // Taken after begin, so the initial loads are already included and only later requests can
    // raise the numbers.
    const auto before = reads("team.getTeamsIOwnWithMembers");
    const auto linksBefore = reads("team.getTeamProjects");
    ASSERT_FALSE(finishVoid(TeamActions::leaveTeam(container(), teamId, QStringLiteral("Guild"))).error);
    ASSERT_FALSE(finishVoid(TeamActions::removeProjectFromTeam(container(), UuidValue::random(), teamId,
                                                               QStringLiteral("Harbour"), QStringLiteral("Guild")))
                     .error);
    settle();
    // The server answers both writes with null, so "Guild" and "Harbour" can only come from the
    // arguments. The comparison also fixes the order and rules out extra events.
    EXPECT_EQ(fired, (std::vector<std::string>{"Left team \"Guild\"", "Removed project \"Harbour\" from team \"Guild\""}));
    // The reload requests reach the server asynchronously, so the counts are polled instead of
    // being compared once.
    EXPECT_TRUE(tessarine_testing::waitUntil([&] {
        return reads("team.getTeamsIOwnWithMembers") > before && reads("team.getTeamProjects") > linksBefore;
    })) << "the team lists and the team's links are read again";
    const auto body = tessarine_client::parseJson(server.calls("team.leaveTeam").front().body);
    EXPECT_EQ(body["teamId"], teamId.toString());
}

TEST_F(TeamActionsTest, AFailureReachesTheCallerAndFiresAndReloadsNothing) {
    // The route answers 403, and finishVoid hands the failure back in error, so the test can go on
    // to look at events and requests.
    server.on("team.deleteTeam", R"({"message":"Forbidden"})", 403);
    begin();
    const auto before = reads("team.getTeamsIOwnWithMembers");
    const auto done = finishVoid(TeamActions::deleteTeam(container(), teamId, QStringLiteral("Guild")));
    EXPECT_TRUE(done.error);
    // Gives a stray event or reload the chance to arrive; without it the two checks below could
    // pass merely by running too early.
    settle();
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(reads("team.getTeamsIOwnWithMembers"), before);
}

}  // namespace
