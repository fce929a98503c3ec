// Team-aware reads: memberships come with their team's owner and members, and a team's tasks
// reach every accepted member, not only their creator; outsiders and pending invitees get none.
// The owner alone manages a team and its shared projects, which its members read until they go.

#include "data/data_service_impl.h"
#include "data_test_support.h"

namespace tessarine_server::testing {
namespace {

// Sets up one team, Owls, owned by Alice, and checks what four people can see and do around it:
// Bob has accepted, Dave is only invited, and Carol starts outside. The first memberships are
// written straight into the store, while a later test builds a second team through the invitation
// calls. TeamManagementTest adds a shared project and makes Bob an admin. Tests usually act
// through one session and then look through another, or into the store, to see who was reached.
class TeamFixture : public DataServiceTest {
protected:
    // The order matters: the base SetUp comes first because Alice, Bob and the service are used
    // right after it, and teamId has to be set before addMember copies it into each record.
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
    // Writes the membership directly, with no invite or accept call, so the ids are fixed and
    // tests can name a record by them.
    void addMember(const std::string& id, const Session& who, bool accepted) {
        Json body = {{"__className__", "TeamMember"}, {"id", id},         {"teamId", teamId},
                     {"profileId", who.authorId},     {"role", "member"}, {"invitedAt", "2026-01-01T00:00:00.000Z"}};
        // A pending invitation has no acceptedAt key at all, rather than a null one; the tests
        // tell the two states apart with contains().
        if (accepted) body["acceptedAt"] = "2026-01-02T00:00:00.000Z";
        auto* impl = dynamic_cast<data::DataServiceImpl*>(service.get());
        // ASSERT_TRUE leaves only this helper, not SetUp, and it needs a void function to do so.
        ASSERT_TRUE(impl);
        // The record is filed under Alice, who owns the team, while profileId in the body names
        // the member. A membership lookup therefore has to go by profileId, or Alice would be
        // given Bob's and Dave's records as her own.
        impl->store().put({id, "TeamMember", alice.authorId, {}, body});
    }
    // Without a team or an assignee the key is left out, not sent as null. The description is JSON
    // text inside a string, which is why its newline is escaped twice.
    Json createTask(const Session& s, const std::string& title, std::optional<std::string> team,
                    std::optional<std::string> assignee = std::nullopt) {
        Json task = {
            {"title", title},     {"description", "[{\"insert\":\"\\n\"}]"}, {"status", "todo"},
            {"priority", "high"}, {"authorProfileId", s.authorId},           {"createdAt", "2026-01-03T00:00:00.000Z"}};
        if (team) task["teamId"] = *team;
        if (assignee) task["assignedToProfileId"] = *assignee;
        return call(s, "task", "createTask", {{"task", task}, {"authorProfileId", s.authorId}});
    }
    // Keeps the order and any duplicates of the answer, so comparing with a vector checks count,
    // order and content at once.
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
    // Two members are Bob and Dave, in the order they were added. The pending invitee is counted,
    // and the owner is not, since she has no membership record.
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
    // The only task of the three that belongs to the team. The next two have none, so they must
    // stay out of the list even for the person who created them.
    createTask(alice, "Outline act two", teamId, bob.authorId);
    createTask(alice, "Private", std::nullopt);
    createTask(bob, "Bob's own", std::nullopt);

    for (const Session* who : {&alice, &bob}) {
        const Json tasks = call(*who, "task", "getTeamTasks", {{"teamId", teamId}});
        expectDecodes(tasks, "List<Task>");
        EXPECT_EQ(titles(tasks), (std::vector<std::string>{"Outline act two"}));
        EXPECT_EQ(tasks[0].at("team").at("name"), "Owls");
        // The answer carries the assignee's whole profile, not just the id that was sent.
        EXPECT_EQ(tasks[0].at("assignedToProfile").at("id"), bob.authorId);
    }
    // Each row carries its own team id. Bob is an accepted member, so his 404 can come only from
    // the unknown team, while Carol and Dave get 403 for a team that exists.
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
    // A second team, so that the direct records of Owls do not mix with the invitations made here.
    // Alice now owns two, and the loops over her teams have to pick Crew by id.
    const std::string crew =
        call(alice, "team", "createTeam", {{"name", "Crew"}, {"description", nullptr}}).at("id").get<std::string>();
    // Pen names are the address's local part on this server.
    const Json byName =
        call(alice, "team", "inviteMember", {{"teamId", crew}, {"identifier", "  bob "}, {"role", "admin"}});
    expectDecodes(byName, "TeamMember");
    // The spaces around the name are dropped: "  bob " finds Bob, and the invitation carries his
    // profile id from the start.
    EXPECT_EQ(byName.at("profileId"), bob.authorId);
    EXPECT_FALSE(byName.contains("acceptedAt"));
    const Json byAddress = call(alice, "team", "inviteMember",
                                {{"teamId", crew}, {"identifier", "Carol@Example.org"}, {"role", "member"}});
    EXPECT_FALSE(byAddress.contains("profileId"));
    EXPECT_EQ(byAddress.at("inviteEmail"), "carol@example.org");
    const Json nobodyYet = call(alice, "team", "inviteMember",
                                {{"teamId", crew}, {"identifier", "erin@example.org"}, {"role", "member"}});
    // The team lists Carol's invitation with her profile, since she has an account; Erin's without.
    for (const auto& t : call(alice, "team", "getTeamsIOwnWithMembers", Json::object())) {
        if (t.at("id") != crew) continue;
        for (const auto& m : t.at("members")) {
            if (m.at("id") == byAddress.at("id")) {
                EXPECT_EQ(m.at("profile").at("id"), carol.authorId);
            }
            if (m.at("id") == nobodyYet.at("id")) {
                EXPECT_FALSE(m.contains("profile"));
            }
        }
    }
    // Erin's invitation has to go before the checks below, which expect exactly two members in
    // Crew, each with a profile and an acceptance.
    call(alice, "team", "removeMember", {{"memberId", nobodyYet.at("id")}});

    // Carol sees the invitation that waits for her address; nobody else can answer it.
    const Json waiting = call(carol, "team", "getMyTeamMemberships", Json::object());
    // Carol is in no other team, so the single entry must be the invitation found through her
    // address.
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].at("team").at("name"), "Crew");
    // Knowing the record's id is not enough: the caller must be the one invited.
    EXPECT_EQ(status(dave, "team", "acceptInvite", {{"memberId", byAddress.at("id")}}), 403);
    EXPECT_EQ(status(carol, "task", "getTeamTasks", {{"teamId", crew}}), 403) << "not yet a member";

    const Json joined = call(carol, "team", "acceptInvite", {{"memberId", byAddress.at("id")}});
    // Accepting ties the record to Carol's profile; until now it held only her address.
    EXPECT_EQ(joined.at("profileId"), carol.authorId);
    EXPECT_TRUE(joined.contains("acceptedAt"));
    // Bob was invited as admin, and the first row of the table further down depends on his having
    // accepted.
    call(bob, "team", "acceptInvite", {{"memberId", byName.at("id")}});

    // The owner's team lists both with their profiles; a task for the team reaches them.
    const Json owned = call(alice, "team", "getTeamsIOwnWithMembers", Json::object());
    expectDecodes(owned, "List<Team>");
    // Points into owned, so that list must stay alive and unchanged while the pointer is used. It
    // stays null if Crew is not listed, which the assertion catches.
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
    // Dave holds two invitations by now, one to Owls from the fixture and one to Crew, so the
    // right one is picked by its team.
    std::string daveInvite;
    for (const auto& m : daves)
        if (m.at("teamId") == crew) daveInvite = m.at("id").get<std::string>();
    ASSERT_FALSE(daveInvite.empty());
    call(dave, "team", "declineInvite", {{"memberId", daveInvite}});
    for (const auto& m : call(dave, "team", "getMyTeamMemberships", Json::object())) EXPECT_NE(m.at("teamId"), crew);
    // The record is Carol's own, so the answer is a conflict with its accepted state, 409, and not
    // the 403 given for someone else's invitation.
    EXPECT_EQ(status(carol, "team", "declineInvite", {{"memberId", byAddress.at("id")}}), 409);
}

// The owner's world for the management calls: Bob an accepted admin, Dave a pending invitee,
// Carol an outsider, and a project of Alice's shared with the team.
class TeamManagementTest : public TeamFixture {
protected:
    // Runs after the fixture's own SetUp, whose team and membership records it changes and links
    // to. The book gives the shared project some content, so a member's read can be checked down
    // to a title.
    void SetUp() override {
        TeamFixture::SetUp();
        auto* impl = dynamic_cast<data::DataServiceImpl*>(service.get());
        ASSERT_TRUE(impl);
        // This is a copy of the record: changing the role has no effect until put stores it again
        // under the same id.
        auto bobs = *impl->store().get("aaaaaaaa-0000-4000-8000-000000000001");
        bobs.body["role"] = "admin";
        impl->store().put(bobs);
        project = createProject(alice, "Harbour");
        book = createBook(alice, project, "Tides").at("id").get<std::string>();
        // link is the id of the record that joins team and project, not of the project. Unsharing
        // takes this id.
        link = call(alice, "team", "addProjectToTeam", {{"teamId", teamId}, {"projectId", project}})
                   .at("id")
                   .get<std::string>();
    }
    std::vector<std::string> sharedWith(const Session& s) {
        std::vector<std::string> out;
        for (const auto& p : call(s, "team", "getTeamSharedProjects", Json::object()))
            out.push_back(p.at("id").get<std::string>());
        return out;
    }
    // These repeat the ids that TeamFixture::SetUp gives to Bob's and Dave's records, so both
    // places must change together.
    static constexpr const char* kBobs = "aaaaaaaa-0000-4000-8000-000000000001";
    static constexpr const char* kDaves = "aaaaaaaa-0000-4000-8000-000000000002";
    std::string project, book, link;
};

TEST_F(TeamManagementTest, OnlyTheOwnerManagesAndARefusedCallChangesNothing) {
    // Created before the loop, so it is already part of every snapshot. It is Bob's, which lets
    // the table show two refusals: an admin may not share even his own project, and the owner may
    // not share someone else's.
    const std::string bobsProject = createProject(bob, "Bob's");
    struct Case {
        const char* name;
        const Session* who;
        const char* method;
        Json args;
        int status;
    };
    // Rows expect 403 where the caller lacks the right, 409 where the owner's request clashes with
    // the present state, and 404 for an unknown team. Bob may not set his own role even to a lower
    // one. As a refused call must leave the store alone, no row depends on another.
    const std::vector<Case> cases = {
        {"admin renames", &bob, "updateTeam", {{"teamId", teamId}, {"name", "Mine"}, {"description", nullptr}}, 403},
        {"admin deletes", &bob, "deleteTeam", {{"teamId", teamId}}, 403},
        {"admin promotes itself", &bob, "updateMemberRole", {{"memberId", kBobs}, {"role", "admin"}}, 403},
        {"member answers its role", &bob, "updateMemberRole", {{"memberId", kBobs}, {"role", "member"}}, 403},
        {"admin removes a member", &bob, "removeMember", {{"memberId", kDaves}}, 403},
        {"admin shares its project", &bob, "addProjectToTeam", {{"teamId", teamId}, {"projectId", bobsProject}}, 403},
        {"admin unshares", &bob, "removeProjectFromTeam", {{"teamProjectId", link}}, 403},
        {"outsider lists the links", &carol, "getTeamProjects", {{"teamId", teamId}}, 403},
        {"invitee lists the links", &dave, "getTeamProjects", {{"teamId", teamId}}, 403},
        {"outsider leaves", &carol, "leaveTeam", {{"teamId", teamId}}, 403},
        {"invitee leaves", &dave, "leaveTeam", {{"teamId", teamId}}, 403},
        {"owner leaves", &alice, "leaveTeam", {{"teamId", teamId}}, 409},
        {"owner shares a project twice", &alice, "addProjectToTeam", {{"teamId", teamId}, {"projectId", project}}, 409},
        {"owner shares another's project", &alice, "addProjectToTeam", {{"teamId", teamId}, {"projectId", bobsProject}}, 403},
        {"no such team", &alice, "deleteTeam", {{"teamId", "bbbbbbbb-0000-4000-8000-000000000009"}}, 404},
    };
    for (const auto& c : cases) {
        // Taken afresh for each row, so a failure names the very call that changed something.
        const std::string before = storeSnapshot();
        EXPECT_EQ(status(*c.who, "team", c.method, c.args), c.status) << c.name;
        EXPECT_EQ(storeSnapshot(), before) << c.name << " changed the store";
    }
    // The admin keeps the right to invite, until the owner makes him a member.
    EXPECT_EQ(status(bob, "team", "inviteMember", {{"teamId", teamId}, {"identifier", "carol"}, {"role", "member"}}),
              200);
    // The role is looked up at each call: Bob keeps the same session, yet the invitation that gave
    // 200 a moment ago gives 403 right after this change.
    EXPECT_EQ(call(alice, "team", "updateMemberRole", {{"memberId", kBobs}, {"role", "member"}}).at("role"), "member");
    EXPECT_EQ(status(bob, "team", "inviteMember", {{"teamId", teamId}, {"identifier", "carol"}, {"role", "member"}}),
              403);
    // The owl takes four bytes in UTF-8, so the name is 10,004 bytes long. It has to come back
    // whole, neither shortened nor cut inside the last character.
    const Json renamed = call(alice, "team", "updateTeam",
                              {{"teamId", teamId}, {"name", std::string(10000, 'x') + "🦉"}, {"description", nullptr}});
    expectDecodes(renamed, "Team");
    EXPECT_EQ(renamed.at("name"), std::string(10000, 'x') + "🦉");
    // A description sent as null is absent from the answer.
    EXPECT_FALSE(renamed.contains("description"));
    call(alice, "team", "removeMember", {{"memberId", kDaves}});
    // The owner may remove someone who has not accepted yet; this withdraws Dave's only
    // invitation.
    EXPECT_TRUE(call(dave, "team", "getMyTeamMemberships", Json::object()).empty());
}

TEST_F(TeamManagementTest, MembersReadASharedProjectUntilTheyLeaveAndNeverWriteIt) {
    // This call returns the linking records, whose projectId is compared below; sharedWith asks
    // for the projects themselves.
    const Json links = call(bob, "team", "getTeamProjects", {{"teamId", teamId}});
    expectDecodes(links, "List<TeamProject>");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].at("projectId"), project);
    EXPECT_EQ(sharedWith(bob), (std::vector<std::string>{project}));
    EXPECT_TRUE(sharedWith(alice).empty()) << "the owner's own projects are not shared with her";
    EXPECT_TRUE(sharedWith(dave).empty()) << "a pending invitee reads nothing";
    EXPECT_TRUE(sharedWith(carol).empty());
    std::vector<std::string> owned;
    for (const auto& p : call(alice, "team", "getMyOwnedProjects", Json::object()))
        owned.push_back(p.at("id").get<std::string>());
    EXPECT_EQ(owned, (std::vector<std::string>{project}));

    // Bob opens the project: the server keeps it as his current one and answers its tree.
    call(bob, "projects", "setAuthorCurrentProject", {{"profile", profileOf(bob)}, {"projectId", project}});
    // A shared project arrives as a full tree, books included, although Bob owns none of it.
    const Json tree = call(bob, "projects", "getAuthorCurrentProject", {{"profileId", bob.authorId}});
    ASSERT_TRUE(tree.is_object());
    EXPECT_EQ(tree.at("id"), project);
    ASSERT_EQ(tree.at("books").size(), 1u);
    EXPECT_EQ(tree.at("books")[0].at("title"), "Tides");
    EXPECT_TRUE(service->canReadProject(bob, project));
    EXPECT_FALSE(service->canReadProject(dave, project));
    EXPECT_TRUE(service->canSeeUpdate(bob, project, ""));
    // Reading is all: a member's write is refused.
    Json req = {{"projectId", project}, {"name", "Bob's now"}, {"type", nullptr}};
    // Bob is an admin of the team here, and even that role gives no right to write to the project.
    EXPECT_EQ(status(bob, "projects", "updateProject", {{"req", req}}), 403);

    // Leaving has to close every way in that was open above: the direct access check, the shared
    // list, the team's links and the current project.
    call(bob, "team", "leaveTeam", {{"teamId", teamId}});
    EXPECT_FALSE(service->canReadProject(bob, project));
    EXPECT_TRUE(sharedWith(bob).empty());
    EXPECT_EQ(status(bob, "team", "getTeamProjects", {{"teamId", teamId}}), 403);
    // Nothing here resets Bob's current project, which he set before leaving. The answer must turn
    // null anyway, so a choice made earlier does not keep the project readable.
    EXPECT_TRUE(call(bob, "projects", "getAuthorCurrentProject", {{"profileId", bob.authorId}}).is_null());
}

TEST_F(TeamManagementTest, UnsharingAndDeletingTakeTheAccessAwayAndLeaveNothingBehind) {
    // Created before the team goes, so that the end of the test can look at what deletion does to
    // a team's task.
    createTask(alice, "Map the coast", teamId, bob.authorId);
    call(alice, "team", "removeProjectFromTeam", {{"teamProjectId", link}});
    EXPECT_FALSE(service->canReadProject(bob, project));
    EXPECT_TRUE(call(alice, "team", "getTeamProjects", {{"teamId", teamId}}).empty());
    // Shared again so that deletion has a live link to clear; otherwise the checks on access and
    // TeamProject below would hold already. It also shows that a removed link does not count as
    // sharing twice.
    call(alice, "team", "addProjectToTeam", {{"teamId", teamId}, {"projectId", project}});

    call(alice, "team", "deleteTeam", {{"teamId", teamId}});
    EXPECT_FALSE(service->canReadProject(bob, project));
    // Owls was the only team Alice owned in this test, so the whole list is empty.
    EXPECT_TRUE(call(alice, "team", "getTeamsIOwnWithMembers", Json::object()).empty());
    EXPECT_TRUE(call(bob, "team", "getMyTeamMemberships", Json::object()).empty());
    EXPECT_TRUE(call(dave, "team", "getMyTeamMemberships", Json::object()).empty());
    // Looks into the store itself, because records left behind by a deleted team might not show up
    // in any call's answer.
    auto* impl = dynamic_cast<data::DataServiceImpl*>(service.get());
    for (const char* className : {"TeamMember", "TeamProject", "ChatMessage"})
        EXPECT_TRUE(impl->store().listBy(className, "teamId", teamId).empty()) << className;
    // The task stays its author's, without the team.
    const auto tasks = impl->store().listByClass("Task");
    // The task outlives the team. Only its teamId is taken off, and the key is gone rather than
    // set to null.
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_FALSE(tasks[0].body.contains("teamId"));
}

}  // namespace
}  // namespace tessarine_server::testing
