// Teams and their tasks: invitations by e-mail address or pen name that the invitee accepts or
// declines, an author's teams and memberships with the team's owner and members, and a team's
// tasks for everyone in the team, not only for whoever created them.

#include "data/data_service_impl.h"

#include "protocol/uuid_value.h"

#include <QString>

namespace tessarine_server::data {

namespace {

bool accepted(const StoredRecord& member) { return !member.body.value("acceptedAt", Json()).is_null(); }

bool waitsForAddress(const StoredRecord& member) { return !member.body.contains("profileId"); }

}  // namespace

void DataServiceImpl::registerTeamTasks() {
    // The profile of `id` as the caller may see it; none when there is no such profile.
    auto profileFor = [this](const std::string& id, const Session& viewer) -> Json {
        auto profile = store_.get(id);
        if (!profile || profile->className != "AuthorProfile") return nullptr;
        return publicProfile(profile->body, viewer);
    };
    // The team with its owner and members, each member with its profile.
    auto teamWithPeople = [this, profileFor](const StoredRecord& team, const Session& viewer) {
        Json body = team.body;
        if (Json owner = profileFor(team.owner, viewer); !owner.is_null()) body["owner"] = std::move(owner);
        Json members = Json::array();
        for (const auto& m : store_.listBy("TeamMember", "teamId", team.id)) {
            Json member = m.body;
            if (Json p = profileFor(m.body.value("profileId", std::string()), viewer); !p.is_null())
                member["profile"] = std::move(p);
            members.push_back(std::move(member));
        }
        body["members"] = std::move(members);
        return body;
    };

    add("team", "getTeamsIOwnWithMembers", [this, teamWithPeople](Call& c) {
        Json out = Json::array();
        for (const auto& team : store_.listByOwner("Team", c.author())) out.push_back(teamWithPeople(team, c.session));
        return out;
    });

    add("team", "getMyTeamMemberships", [this, teamWithPeople](Call& c) {
        Json out = Json::array();
        auto addEntry = [&](const StoredRecord& m) {
            Json member = m.body;
            auto team = store_.get(m.body.value("teamId", std::string()));
            if (team && team->className == "Team") member["team"] = teamWithPeople(*team, c.session);
            out.push_back(std::move(member));
        };
        for (const auto& m : store_.listBy("TeamMember", "profileId", c.author())) addEntry(m);
        // Invitations by address that wait for this account.
        for (const auto& m : store_.listByClass("TeamMember"))
            if (waitsForAddress(m) && isInvitee(m, c.session)) addEntry(m);
        return out;
    });

    // Who may invite: the team's owner and its accepted admins.
    auto managedTeam = [this](const std::string& teamId, const Session& session) {
        auto team = store_.get(teamId);
        if (!team || team->className != "Team") throw ApiError(404, "Not found");
        if (team->owner == session.authorId) return *team;
        for (const auto& m : store_.listBy("TeamMember", "teamId", teamId))
            if (m.body.value("profileId", std::string()) == session.authorId && accepted(m) &&
                m.body.value("role", std::string()) == "admin")
                return *team;
        throw ApiError(403, "Forbidden");
    };
    add("team", "inviteMember", [this, managedTeam](Call& c) {
        const StoredRecord team = managedTeam(c.text("teamId"), c.session);
        Json body = {{"teamId", team.id}, {"role", c.arg("role")}, {"invitedAt", now()}};
        addressInvitee(body, c.text("identifier"));
        // The invitation is the team owner's record, whoever of its admins sent it.
        const std::string id = tessarine_client::UuidValue::random().toString();
        body["id"] = id;
        schema_.completeRecord("TeamMember", body);
        const StoredRecord made{id, "TeamMember", team.owner, {}, std::move(body)};
        store_.put(made);
        return present(made);
    });
    // The invitee, and only the invitee, answers an invitation.
    auto invitation = [this](const std::string& memberId, const Session& session) {
        auto member = store_.get(memberId);
        if (!member || member->className != "TeamMember") throw ApiError(404, "Not found");
        if (!isInvitee(*member, session)) throw ApiError(403, "Forbidden");
        return *member;
    };
    add("team", "acceptInvite", [this, invitation](Call& c) {
        StoredRecord member = invitation(c.text("memberId"), c.session);
        member.body["profileId"] = c.author();
        if (!accepted(member)) member.body["acceptedAt"] = now();
        store_.put(member);
        if (onAccessChanged) onAccessChanged();
        return present(member);
    });
    add("team", "declineInvite", [this, invitation](Call& c) {
        const StoredRecord member = invitation(c.text("memberId"), c.session);
        if (accepted(member)) throw ApiError(409, "The invitation was already accepted");
        store_.remove(member.id);
        return nullptr;
    });

    add("task", "getTeamTasks", [this, profileFor](Call& c) {
        const std::string teamId = c.text("teamId");
        auto team = store_.get(teamId);
        if (!team || team->className != "Team") throw ApiError(404, "Not found");
        if (!canJoinTeam(c.session, teamId)) throw ApiError(403, "Forbidden");
        Json teamBody = team->body;
        Json out = Json::array();
        for (const auto& t : store_.listBy("Task", "teamId", teamId)) {
            Json task = t.body;
            task["team"] = teamBody;
            if (Json p = profileFor(t.body.value("assignedToProfileId", std::string()), c.session); !p.is_null())
                task["assignedToProfile"] = std::move(p);
            out.push_back(std::move(task));
        }
        return out;
    });
}

}  // namespace tessarine_server::data
