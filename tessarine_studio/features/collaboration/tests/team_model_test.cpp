// The team screens' rules: the member line, the tiles' status lines and removal rule, the badges,
// the team tasks' colours and the author's share of them, the TEAM TASKS block's teams and the
// names of shared projects.
#include "features/collaboration/team_model.h"
#include "features/tasks/task_board_model.h"

#include "protocol/definitions/author_profile.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

namespace tc = tessarine_client;
using tc::DateTime;
using tc::UuidValue;

// The helper team() makes this author the owner of each team it builds, so a member row with this
// id is the owner's own.
const UuidValue kOwner = UuidValue::parse("aa000000-0000-4000-8000-000000000001");
const UuidValue kBo = UuidValue::parse("aa000000-0000-4000-8000-000000000002");

// Passing no pen name leaves the profile present but nameless, which is a different case from a
// membership with no profile at all.
tc::AuthorProfile profile(const UuidValue& id, std::optional<std::string> pen) {
    tc::AuthorProfile p;
    p.id = id;
    p.authUserId = UuidValue::random();
    p.penName = std::move(pen);
    return p;
}

// Without an author the row has neither profileId nor profile, as for an invitation sent to a bare
// address, and the pen name argument has no effect. The invitation is dated Mar 5 and the
// acceptance Mar 7, so a status line shows which of the two dates it used.
tc::TeamMember member(std::optional<UuidValue> who, bool accepted, std::optional<std::string> pen = "Bo",
                      std::optional<std::string> email = std::nullopt) {
    tc::TeamMember m;
    m.teamId = UuidValue::random();
    if (who) {
        m.profileId = *who;
        m.profile = profile(*who, pen);
    }
    m.inviteEmail = std::move(email);
    m.role = tc::TeamMemberRole::member;
    // Noon leaves room on both sides: the day stays Mar 5 in time zones less than twelve hours
    // away from UTC.
    m.invitedAt = DateTime::utc(2026, 3, 5, 12);
    if (accepted) m.acceptedAt = DateTime::utc(2026, 3, 7, 12);
    return m;
}

// No value leaves the member list absent, while an empty vector gives a list with nothing in it;
// the tests need both.
tc::Team team(std::optional<std::vector<tc::TeamMember>> members) {
    tc::Team t;
    t.ownerId = kOwner;
    t.name = "Guild";
    if (members) {
        t.members.emplace();
        for (auto& m : *members) t.members->push_back(m);
    }
    return t;
}

// Rows are counted, not distinct people: three rows for the same author make "3 members". A row
// counts as pending when it has no acceptedAt, with or without an account, so one accepted and two
// open rows give "1 member · 2 pending". The pending part is left out when there is none, and an
// absent list reads like an empty one.
TEST(TeamModel, MemberLineCountsAcceptedMembersAndPendingInvitations) {
    struct Case {
        std::optional<std::vector<tc::TeamMember>> members;
        const char* line;
    } cases[] = {
        {std::nullopt, "0 members"},
        {std::vector<tc::TeamMember>{}, "0 members"},
        {std::vector{member(kBo, true)}, "1 member"},
        {std::vector{member(kBo, true), member(std::nullopt, false), member(kOwner, false)}, "1 member · 2 pending"},
        {std::vector{member(kBo, true), member(kBo, true), member(kBo, true)}, "3 members"},
        {std::vector{member(kBo, false)}, "0 members · 1 pending"},
    };
    // The expected texts hold a middle dot outside ASCII, so they are decoded as UTF-8 explicitly.
    for (const auto& c : cases) EXPECT_EQ(teamMemberLine(team(c.members)), QString::fromUtf8(c.line)) << c.line;
}

TEST(TeamModel, TilesNameAndDescribeEachMembershipAndTheOwnersOwnInvitationStays) {
    // The shown name is the pen name where there is one, the invited address for a row without an
    // account, and "Unknown" when neither exists. The status follows acceptedAt first; among open
    // invitations, one without an account awaits sign-up and the others are pending.
    struct Case {
        const char* name;
        tc::TeamMember member;
        const char* shown;
        const char* status;
        bool removable;
    } cases[] = {
        {"address without an account", member(std::nullopt, false, {}, "new@example.org"), "new@example.org",
         "Invited Mar 5 — awaiting sign-up", true},
        {"pending author", member(kBo, false), "Bo", "Invited Mar 5 — pending", true},
        {"accepted: the day they joined", member(kBo, true), "Bo", "Joined Mar 7", true},
        {"no pen name, no address", member(kBo, true, std::nullopt), "Unknown", "Joined Mar 7", true},
        {"pending invitation to the owner", member(kOwner, false, "Owner"), "Owner", "Invited Mar 5 — pending", false},
        {"the owner once accepted", member(kOwner, true, "Owner"), "Owner", "Joined Mar 7", true},
    };
    // Its member list does not matter here; the removal rule needs the team for its owner, kOwner.
    const tc::Team guild = team(std::vector<tc::TeamMember>{});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(memberDisplayName(c.member), QString::fromUtf8(c.shown));
        EXPECT_EQ(memberStatusLine(c.member), QString::fromUtf8(c.status));
        // Removal is refused only when both conditions hold: the row belongs to the owner and is
        // still pending. The last case has the same owner with an accepted row and is removable.
        EXPECT_EQ(memberRemovable(c.member, guild), c.removable);
    }
}

TEST(TeamModel, InvitationLineNamesTheOwnerAndTheOfferedRole) {
    tc::TeamMember invitation = member(kBo, false);
    invitation.role = tc::TeamMemberRole::admin;
    // The invitation carries no team yet, so there is no owner to name and the line falls back to
    // "Unknown" while still giving the role.
    EXPECT_EQ(invitationLine(invitation), QStringLiteral("Invited by Unknown · Admin"));
    tc::Team guild = team(std::nullopt);
    // The inviter's name is read from the team's owner profile; the helper sets only ownerId, so
    // the profile is added here.
    guild.owner = profile(kOwner, "Mara");
    invitation.team = guild;
    invitation.role = tc::TeamMemberRole::member;
    EXPECT_EQ(invitationLine(invitation), QStringLiteral("Invited by Mara · Member"));
}

TEST(TeamModel, BadgesAndTaskColours) {
    EXPECT_EQ(ownerBadge().text, QStringLiteral("Owner"));
    // The value is in AARRGGBB order; the leading FF makes the colour opaque.
    EXPECT_EQ(ownerBadge().colour, QColor::fromRgba(0xFFD97706));
    EXPECT_EQ(roleBadge(tc::TeamMemberRole::admin).text, QStringLiteral("Admin"));
    EXPECT_EQ(roleBadge(tc::TeamMemberRole::admin).colour, QColor::fromRgba(0xFF7C3AED));
    EXPECT_EQ(roleBadge(tc::TeamMemberRole::member).text, QStringLiteral("Member"));

    struct Status {
        const char* status;
        const char* label;
        QRgb colour;
    } statuses[] = {{"completed", "Done", 0xFF6F8A7A},
                    {"in_progress", "In Progress", 0xFF6366F1},
                    {"todo", "To Do", 0xFF9698B4},
                    {"blocked", "To Do", 0xFF9698B4},
                    {"", "To Do", 0xFF9698B4}};
    for (const auto& s : statuses) {
        EXPECT_EQ(teamTaskStatus(s.status).label, QString::fromUtf8(s.label)) << s.status;
        EXPECT_EQ(teamTaskStatus(s.status).colour, QColor::fromRgba(s.colour)) << s.status;
    }
    // High and medium share one colour. The unknown "urgent" and the empty text fall back to the
    // colour of low, not of high.
    struct Priority {
        const char* priority;
        QRgb colour;
    } priorities[] = {{"high", 0xFF6366F1}, {"medium", 0xFF6366F1}, {"low", 0xFF6F8A7A}, {"urgent", 0xFF6F8A7A}, {"", 0xFF6F8A7A}};
    for (const auto& p : priorities) EXPECT_EQ(priorityColor(p.priority), QColor::fromRgba(p.colour)) << p.priority;
}

// One task is assigned to Bo, one to the owner and one to nobody, so a filter that let unassigned
// tasks through would return two for Bo.
TEST(TeamModel, TheAuthorsShareOfTheTasks) {
    tc::Task mine, theirs, nobodys;
    mine.title = "Mine";
    mine.assignedToProfileId = kBo;
    theirs.title = "Theirs";
    theirs.assignedToProfileId = kOwner;
    nobodys.title = "Nobody's";
    const std::vector<tc::Task> tasks{mine, theirs, nobodys};
    const auto assigned = tasksAssignedTo(tasks, kBo);
    ASSERT_EQ(assigned.size(), 1u);
    EXPECT_EQ(assigned[0].title, "Mine");
    // The unassigned task is the trap: an unset assignee compared with an unset author would count
    // as equal, so a missing author has to give an empty result.
    EXPECT_TRUE(tasksAssignedTo(tasks, std::nullopt).empty()) << "no author known";
}

TEST(TeamModel, TheTeamTasksBlockListsOwnedTeamsThenJoinedOnesOnce) {
    // Fixed ids matter because the helper team() sets none, and teams without distinct ids could
    // not be told apart when duplicates are dropped.
    auto named = [](const char* name, const char* id) {
        tc::Team t = team(std::nullopt);
        t.id = UuidValue::parse(id);
        t.name = name;
        return t;
    };
    const tc::Team guild = named("Guild", "bb000000-0000-4000-8000-000000000001");
    const tc::Team crew = named("Crew", "bb000000-0000-4000-8000-000000000002");
    const tc::Team owls = named("Owls", "bb000000-0000-4000-8000-000000000003");
    auto in = [](const tc::Team& t, bool accepted) {
        tc::TeamMember m = member(kBo, accepted);
        m.team = t;
        return m;
    };
    tc::TeamMember teamless = member(kBo, true);
    // Each entry tests one rule: Crew is joined and listed, Guild is already owned and must not
    // appear twice, Owls is only an invitation, and the last is accepted but carries no team to
    // list.
    const std::vector<tc::TeamMember> memberships{in(crew, true), in(guild, true), in(owls, false), teamless};
    std::vector<QString> names;
    for (const auto& option : teamOptions({guild}, memberships)) names.push_back(option.name);
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Guild"), QStringLiteral("Crew")}));
    EXPECT_TRUE(teamOptions({}, {}).empty()) << "without any team the block is absent";
}

TEST(TeamModel, SharedProjectNamesComeFromEitherListOrReadAsAnEllipsis) {
    auto project = [](const char* id, const char* name) {
        tc::Project p;
        p.id = UuidValue::parse(id);
        p.name = name;
        return p;
    };
    const tc::Project harbour = project("cc000000-0000-4000-8000-000000000001", "Harbour");
    const tc::Project tides = project("cc000000-0000-4000-8000-000000000002", "Tides");
    // Same id as Tides under another name, so the two lists disagree about one project.
    const tc::Project renamed = project("cc000000-0000-4000-8000-000000000002", "Tides (shared)");
    const std::vector<tc::Project> owned{harbour, tides};
    const std::vector<tc::Project> shared{renamed};
    // The owned list is read first and the shared one second, which is why the shared name wins
    // for an id found in both.
    const auto lookup = projectNameLookup(&owned, &shared);
    EXPECT_EQ(teamProjectName(lookup, harbour.id), QStringLiteral("Harbour"));
    EXPECT_EQ(teamProjectName(lookup, tides.id), QStringLiteral("Tides (shared)")) << "a later list replaces";
    EXPECT_EQ(teamProjectName(lookup, UuidValue::random()), QStringLiteral("…"));
    // A null pointer stands for a list that is not there; the lookup is then empty and each id
    // reads as an ellipsis.
    EXPECT_EQ(teamProjectName(projectNameLookup(nullptr, nullptr), harbour.id), QStringLiteral("…"));

    tc::TeamProject link;
    link.projectId = harbour.id;
    // Projects already linked to the team are taken out by projectId: Harbour is linked, so Tides
    // is left to offer.
    const auto left = projectsToShare(owned, {link});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "Tides");
    tc::TeamProject both = link;
    both.projectId = tides.id;
    EXPECT_TRUE(projectsToShare(owned, {link, both}).empty()) << "all shared: no add row";
}

}  // namespace
}  // namespace tessarine_studio
