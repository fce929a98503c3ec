// Team-aware reads: an author's memberships with the team they belong to (its owner and accepted
// members), and a team's tasks for everyone in the team, not only for whoever created them.

#include "data/data_service_impl.h"

namespace tessarine_server::data {

namespace {

bool accepted(const StoredRecord& member) { return !member.body.value("acceptedAt", Json()).is_null(); }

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

    add("team", "getMyTeamMemberships", [this, teamWithPeople](Call& c) {
        Json out = Json::array();
        for (const auto& m : store_.listBy("TeamMember", "profileId", c.author())) {
            Json member = m.body;
            auto team = store_.get(m.body.value("teamId", std::string()));
            if (team && team->className == "Team") member["team"] = teamWithPeople(*team, c.session);
            out.push_back(std::move(member));
        }
        return out;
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
