// Team-aware reads: memberships come with their team's owner and members, and a team's tasks
// reach every accepted member, not only their creator; outsiders and pending invitees get none.

#include "data/data_service_impl.h"
#include "data_test_support.h"

namespace tessarine_server::testing {
namespace {

class TeamFixture : public DataServiceTest {
protected:
    void SetUp() override {
        DataServiceTest::SetUp();
        carol = signIn("33333333-3333-4333-8333-333333333333", "carol@example.org");
        dave = signIn("44444444-4444-4444-8444-444444444444", "dave@example.org");
        teamId =
            call(alice, "team", "createTeam", {{"name", "Owls"}, {"description", nullptr}}).at("id").get<std::string>();
        // Bob has accepted, Dave is still invited. The local server keeps invitations as records.
        addMember("aaaaaaaa-0000-4000-8000-000000000001", bob, true);
        addMember("aaaaaaaa-0000-4000-8000-000000000002", dave, false);
    }
    void addMember(const std::string& id, const Session& who, bool accepted) {
        Json body = {{"__className__", "TeamMember"}, {"id", id},         {"teamId", teamId},
                     {"profileId", who.authorId},     {"role", "member"}, {"invitedAt", "2026-01-01T00:00:00.000Z"}};
        if (accepted) body["acceptedAt"] = "2026-01-02T00:00:00.000Z";
        auto* impl = dynamic_cast<data::DataServiceImpl*>(service.get());
        ASSERT_TRUE(impl);
        impl->store().put({id, "TeamMember", alice.authorId, {}, body});
    }
    Json createTask(const Session& s, const std::string& title, std::optional<std::string> team,
                    std::optional<std::string> assignee = std::nullopt) {
        Json task = {
            {"title", title},     {"description", "[{\"insert\":\"\\n\"}]"}, {"status", "todo"},
            {"priority", "high"}, {"authorProfileId", s.authorId},           {"createdAt", "2026-01-03T00:00:00.000Z"}};
        if (team) task["teamId"] = *team;
        if (assignee) task["assignedToProfileId"] = *assignee;
        return call(s, "task", "createTask", {{"task", task}, {"authorProfileId", s.authorId}});
    }
    static std::vector<std::string> titles(const Json& tasks) {
        std::vector<std::string> out;
        for (const auto& t : tasks) out.push_back(t.at("title").get<std::string>());
        return out;
    }

    Session carol;
    Session dave;
    std::string teamId;
};

TEST_F(TeamFixture, MembershipsAreTheCallersWithTheirTeamOwnerAndMembers) {
    const Json mine = call(bob, "team", "getMyTeamMemberships", Json::object());
    expectDecodes(mine, "List<TeamMember>");
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].at("profileId"), bob.authorId);
    const Json& team = mine[0].at("team");
    EXPECT_EQ(team.at("name"), "Owls");
    EXPECT_EQ(team.at("owner").at("id"), alice.authorId);
    EXPECT_FALSE(team.at("owner").contains("email"));  // others see the public profile only
    ASSERT_EQ(team.at("members").size(), 2u);
    EXPECT_EQ(team.at("members")[0].at("profile").at("id"), bob.authorId);
    EXPECT_FALSE(team.at("members")[1].contains("acceptedAt"));

    // The owner's own invitation records are not her memberships; an outsider has none.
    EXPECT_TRUE(call(alice, "team", "getMyTeamMemberships", Json::object()).empty());
    EXPECT_TRUE(call(carol, "team", "getMyTeamMemberships", Json::object()).empty());
    // A pending invitee sees the invitation, unaccepted.
    const Json pending = call(dave, "team", "getMyTeamMemberships", Json::object());
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_FALSE(pending[0].contains("acceptedAt"));
}

TEST_F(TeamFixture, TeamTasksReachEveryAcceptedMemberAndNobodyElse) {
    createTask(alice, "Outline act two", teamId, bob.authorId);
    createTask(alice, "Private", std::nullopt);
    createTask(bob, "Bob's own", std::nullopt);

    for (const Session* who : {&alice, &bob}) {
        const Json tasks = call(*who, "task", "getTeamTasks", {{"teamId", teamId}});
        expectDecodes(tasks, "List<Task>");
        EXPECT_EQ(titles(tasks), (std::vector<std::string>{"Outline act two"}));
        EXPECT_EQ(tasks[0].at("team").at("name"), "Owls");
        EXPECT_EQ(tasks[0].at("assignedToProfile").at("id"), bob.authorId);
    }
    struct Case {
        const char* name;
        const Session* who;
        std::string team;
        int status;
    } cases[] = {
        {"outsider", &carol, teamId, 403},
        {"invited, not accepted", &dave, teamId, 403},
        {"no such team", &bob, "bbbbbbbb-0000-4000-8000-000000000009", 404},
    };
    for (const auto& c : cases)
        EXPECT_EQ(status(*c.who, "task", "getTeamTasks", {{"teamId", c.team}}), c.status) << c.name;
}

TEST_F(TeamFixture, InvitationsByPenNameAndAddressFormMembershipsThroughTheApi) {
    const std::string crew =
        call(alice, "team", "createTeam", {{"name", "Crew"}, {"description", nullptr}}).at("id").get<std::string>();
    // Pen names are the address's local part on this server.
    const Json byName =
        call(alice, "team", "inviteMember", {{"teamId", crew}, {"identifier", "  bob "}, {"role", "admin"}});
    expectDecodes(byName, "TeamMember");
    EXPECT_EQ(byName.at("profileId"), bob.authorId);
    EXPECT_FALSE(byName.contains("acceptedAt"));
    const Json byAddress = call(alice, "team", "inviteMember",
                                {{"teamId", crew}, {"identifier", "Carol@Example.org"}, {"role", "member"}});
    EXPECT_FALSE(byAddress.contains("profileId"));
    EXPECT_EQ(byAddress.at("inviteEmail"), "carol@example.org");

    // Carol sees the invitation that waits for her address; nobody else can answer it.
    const Json waiting = call(carol, "team", "getMyTeamMemberships", Json::object());
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].at("team").at("name"), "Crew");
    EXPECT_EQ(status(dave, "team", "acceptInvite", {{"memberId", byAddress.at("id")}}), 403);
    EXPECT_EQ(status(carol, "task", "getTeamTasks", {{"teamId", crew}}), 403) << "not yet a member";

    const Json joined = call(carol, "team", "acceptInvite", {{"memberId", byAddress.at("id")}});
    EXPECT_EQ(joined.at("profileId"), carol.authorId);
    EXPECT_TRUE(joined.contains("acceptedAt"));
    call(bob, "team", "acceptInvite", {{"memberId", byName.at("id")}});

    // The owner's team lists both with their profiles; a task for the team reaches them.
    const Json owned = call(alice, "team", "getTeamsIOwnWithMembers", Json::object());
    expectDecodes(owned, "List<Team>");
    const Json* crewTeam = nullptr;
    for (const auto& t : owned)
        if (t.at("id") == crew) crewTeam = &t;
    ASSERT_TRUE(crewTeam);
    ASSERT_EQ(crewTeam->at("members").size(), 2u);
    for (const auto& m : crewTeam->at("members")) EXPECT_TRUE(m.contains("profile") && m.contains("acceptedAt"));
    createTask(alice, "Chart the reef", crew, carol.authorId);
    for (const Session* who : {&alice, &bob, &carol})
        EXPECT_EQ(titles(call(*who, "task", "getTeamTasks", {{"teamId", crew}})),
                  (std::vector<std::string>{"Chart the reef"}));

    // Bob, an admin now, may invite; Carol, a member, may not; an unknown pen name is refused.
    struct Case {
        const char* name;
        const Session* who;
        std::string identifier;
        int status;
    } cases[] = {
        {"admin invites", &bob, "dave", 200},
        {"member may not invite", &carol, "dave", 403},
        {"outsider may not invite", &dave, "dave", 403},
        {"unknown pen name", &alice, "nobody", 404},
        {"blank identifier", &alice, "   ", 400},
    };
    for (const auto& c : cases)
        EXPECT_EQ(status(*c.who, "team", "inviteMember",
                         {{"teamId", crew}, {"identifier", c.identifier}, {"role", "member"}}),
                  c.status)
            << c.name;

    // Dave declines; an accepted membership cannot be declined.
    const Json daves = call(dave, "team", "getMyTeamMemberships", Json::object());
    std::string daveInvite;
    for (const auto& m : daves)
        if (m.at("teamId") == crew) daveInvite = m.at("id").get<std::string>();
    ASSERT_FALSE(daveInvite.empty());
    call(dave, "team", "declineInvite", {{"memberId", daveInvite}});
    for (const auto& m : call(dave, "team", "getMyTeamMemberships", Json::object())) EXPECT_NE(m.at("teamId"), crew);
    EXPECT_EQ(status(carol, "team", "declineInvite", {{"memberId", byAddress.at("id")}}), 409);
}

}  // namespace
}  // namespace tessarine_server::testing
