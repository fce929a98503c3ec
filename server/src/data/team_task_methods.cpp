// Teams and their tasks: invitations by e-mail address or pen name that the invitee accepts or
// declines, an author's teams and memberships with the team's owner and members, the projects an
// owner shares with a team, and a team's tasks for everyone in the team, not only for whoever
// created them. The owner manages the team; admins may also invite; members read and leave.

#include "data/data_service_impl.h"

#include "protocol/uuid_value.h"

#include <QString>

#include <map>
#include <set>

namespace tessarine_server::data {

namespace {

// A missing acceptedAt and a null one both mean the invitation is still open. Rights that come
// from a membership depend on this test, as a record exists from the moment of inviting.
bool accepted(const StoredRecord& member) { return !member.body.value("acceptedAt", Json()).is_null(); }

// Tests for the key and not its value, so an invitation by address must leave profileId out
// altogether. acceptInvite ends the waiting by writing the key.
bool waitsForAddress(const StoredRecord& member) { return !member.body.contains("profileId"); }

}  // namespace

// Defines small helpers and registers the handlers that share them. The guards (managedTeam,
// invitation, ownedTeam, ownedMembership, chatTeam) either return the record or throw, so a
// handler that calls one may go on without checking again. Helpers are captured by value because
// they are locals here and the handlers outlive this call.
void DataServiceImpl::registerTeamTasks() {
    // The profile of `id` as the caller may see it; none when there is no such profile.
    auto profileFor = [this](const std::string& id, const Session& viewer) -> Json {
        auto profile = store_.get(id);
        // The class check keeps the id of some other record from being shown as a person. The null
        // returned here tells callers to leave the field out.
        if (!profile || profile->className != "AuthorProfile") return nullptr;
        return publicProfile(profile->body, viewer);
    };
    // The account that signed up with an invited address, which the team then shows as pending
    // rather than as waiting for sign-up; none while nobody has.
    auto holderOf = [this](const Json& member) -> std::string {
        const QString address = QString::fromStdString(member.value("inviteEmail", std::string())).trimmed();
        // Without this, an invitation with no address would match any AuthorEmail record that has
        // none either.
        if (address.isEmpty()) return {};
        // Looks through the addresses one by one, ignoring case. The result is used for display;
        // the membership itself is not bound to the account until the invitee accepts.
        for (const auto& e : store_.listByClass("AuthorEmail"))
            if (QString::fromStdString(e.body.value("email", std::string())).compare(address, Qt::CaseInsensitive) == 0)
                return e.body.value("authorId", std::string());
        return {};
    };
    // The team with its owner and members, each member with its profile.
    auto teamWithPeople = [this, profileFor, holderOf](const StoredRecord& team, const Session& viewer) {
        // Works on a copy, so the owner and members added below are part of the answer and never
        // reach the stored team.
        Json body = team.body;
        if (Json owner = profileFor(team.owner, viewer); !owner.is_null()) body["owner"] = std::move(owner);
        Json members = Json::array();
        for (const auto& m : store_.listBy("TeamMember", "teamId", team.id)) {
            Json member = m.body;
            const std::string who =
                waitsForAddress(m) ? holderOf(m.body) : m.body.value("profileId", std::string());
            if (Json p = profileFor(who, viewer); !p.is_null()) member["profile"] = std::move(p);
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
            // A membership whose team cannot be found is still listed, without the team field.
            if (team && team->className == "Team") member["team"] = teamWithPeople(*team, c.session);
            out.push_back(std::move(member));
        };
        // Includes invitations that name the account but are not accepted yet; the client can tell
        // them by acceptedAt.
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
        // The owner is checked on the team itself, because no membership record is needed to own
        // one.
        if (team->owner == session.authorId) return *team;
        for (const auto& m : store_.listBy("TeamMember", "teamId", teamId))
            if (m.body.value("profileId", std::string()) == session.authorId && accepted(m) &&
                m.body.value("role", std::string()) == "admin")
                return *team;
        throw ApiError(403, "Forbidden");
    };
    add("team", "inviteMember", [this, managedTeam](Call& c) {
        const StoredRecord team = managedTeam(c.text("teamId"), c.session);
        // acceptedAt is not set here, so the record is an open invitation until acceptInvite fills
        // it in.
        Json body = {{"teamId", team.id}, {"role", c.arg("role")}, {"invitedAt", now()}};
        addressInvitee(body, c.text("identifier"));
        // The invitation is the team owner's record, whoever of its admins sent it.
        const std::string id = tessarine_client::UuidValue::random().toString();
        // The id goes into the body as well as the record, and the two must stay equal: clients
        // send back the one in the body, while the store is searched by the other.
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
        // Admins and even the team's owner get 403 here unless they are the invitee. The owner
        // withdraws an invitation through removeMember instead.
        if (!isInvitee(*member, session)) throw ApiError(403, "Forbidden");
        return *member;
    };
    add("team", "acceptInvite", [this, invitation](Call& c) {
        StoredRecord member = invitation(c.text("memberId"), c.session);
        // Binds an invitation by address to this account. From now on searches by profileId find
        // it and waitsForAddress is false.
        member.body["profileId"] = c.author();
        // Accepting a second time keeps the first date.
        if (!accepted(member)) member.body["acceptedAt"] = now();
        store_.put(member);
        // Runs after the store has changed, so whoever listens can read the new memberships. The
        // callback may be unset, hence the test.
        if (onAccessChanged) onAccessChanged();
        return present(member);
    });
    add("team", "declineInvite", [this, invitation](Call& c) {
        const StoredRecord member = invitation(c.text("memberId"), c.session);
        // Declining is for open invitations; an accepted member goes through leaveTeam.
        if (accepted(member)) throw ApiError(409, "The invitation was already accepted");
        store_.remove(member.id);
        return nullptr;
    });

    // The owner's own team; 404 when missing, 403 for anyone else (admins included).
    auto ownedTeam = [this](const std::string& teamId, const Session& session) {
        auto team = store_.get(teamId);
        if (!team || team->className != "Team") throw ApiError(404, "Not found");
        if (team->owner != session.authorId) throw ApiError(403, "Forbidden");
        return *team;
    };
    // A membership of a team the caller owns.
    auto ownedMembership = [this, ownedTeam](const std::string& memberId, const Session& session) {
        auto member = store_.get(memberId);
        if (!member || member->className != "TeamMember") throw ApiError(404, "Not found");
        // Called for its checks alone, the returned team is not needed. A membership whose team is
        // gone ends in 404, and one in another author's team in 403.
        ownedTeam(member->body.value("teamId", std::string()), session);
        return *member;
    };
    add("team", "updateTeam", [this, ownedTeam, teamWithPeople](Call& c) {
        StoredRecord team = ownedTeam(c.text("teamId"), c.session);
        team.body["name"] = c.arg("name");
        // A null description removes the field instead of storing a null.
        if (c.isNull("description")) {
            team.body.erase("description");
        } else {
            team.body["description"] = c.arg("description");
        }
        team.body["updatedAt"] = now();
        store_.put(team);
        return teamWithPeople(team, c.session);
    });
    add("team", "deleteTeam", [this, ownedTeam](Call& c) {
        const StoredRecord team = ownedTeam(c.text("teamId"), c.session);
        // Memberships, shared-project links and the chat go with the team; its tasks stay
        // their authors', without the team.
        for (const char* className : {"TeamMember", "TeamProject", "ChatMessage"})
            for (const auto& r : store_.listBy(className, "teamId", team.id)) store_.remove(r.id);
        // Copies each task, since the change is made on the copy and then put back under the same
        // id.
        for (auto task : store_.listBy("Task", "teamId", team.id)) {
            task.body.erase("teamId");
            store_.put(task);
        }
        // The team goes last. If a step above throws, the team is still there and its owner can
        // repeat the deletion.
        store_.remove(team.id);
        if (onAccessChanged) onAccessChanged();
        return nullptr;
    });
    add("team", "updateMemberRole", [this, ownedMembership](Call& c) {
        StoredRecord member = ownedMembership(c.text("memberId"), c.session);
        member.body["role"] = c.arg("role");
        store_.put(member);
        return present(member);
    });
    add("team", "removeMember", [this, ownedMembership](Call& c) {
        const StoredRecord member = ownedMembership(c.text("memberId"), c.session);
        // Also withdraws an invitation that has not been accepted, as both are the same kind of
        // record.
        store_.remove(member.id);
        if (onAccessChanged) onAccessChanged();
        return nullptr;
    });
    add("team", "leaveTeam", [this](Call& c) {
        const std::string teamId = c.text("teamId");
        auto team = store_.get(teamId);
        if (!team || team->className != "Team") throw ApiError(404, "Not found");
        // Tested before the memberships, so the owner is told to delete the team and not that they
        // are no member.
        if (team->owner == c.author())
            throw ApiError(409, "The owner cannot leave their team. Delete the team instead.");
        bool left = false;
        for (const auto& m : store_.listBy("TeamMember", "teamId", teamId))
            if (m.body.value("profileId", std::string()) == c.author() && accepted(m)) {
                store_.remove(m.id);
                left = true;
            }
        if (!left) throw ApiError(404, "You are not a member of this team");
        if (onAccessChanged) onAccessChanged();
        return nullptr;
    });
    add("team", "getTeamProjects", [this](Call& c) {
        const std::string teamId = c.text("teamId");
        auto team = store_.get(teamId);
        if (!team || team->className != "Team") throw ApiError(404, "Not found");
        // Checked after the team is known to exist, so a missing team gives 404 and a closed one
        // 403.
        if (!canJoinTeam(c.session, teamId)) throw ApiError(403, "Forbidden");
        return presentAll(store_.listBy("TeamProject", "teamId", teamId));
    });
    add("team", "getMyOwnedProjects",
        [this](Call& c) { return presentAll(store_.listByOwner("Project", c.author())); });
    add("team", "getTeamSharedProjects", [this](Call& c) {
        Json out = Json::array();
        // Project ids already in the answer. A project shared with two of the caller's teams is
        // found twice but listed once.
        std::set<std::string> seen;
        for (const auto& m : store_.listBy("TeamMember", "profileId", c.author())) {
            // An open invitation does not yet show the team's projects.
            if (!accepted(m)) continue;
            for (const auto& link : store_.listBy("TeamProject", "teamId", m.body.value("teamId", std::string()))) {
                auto project = store_.get(link.body.value("projectId", std::string()));
                // Skips links to projects that no longer exist, and the caller's own, which
                // getMyOwnedProjects returns.
                if (!project || project->className != "Project" || project->owner == c.author()) continue;
                // insert reports false in second when the id was already there, so just the first
                // find is added.
                if (seen.insert(project->id).second) out.push_back(present(*project));
            }
        }
        return out;
    });
    add("team", "addProjectToTeam", [this, ownedTeam](Call& c) {
        const StoredRecord team = ownedTeam(c.text("teamId"), c.session);
        auto project = store_.get(c.text("projectId"));
        if (!project || project->className != "Project") throw ApiError(404, "Not found");
        // Owning the team is not enough; the project must be the caller's too. With ownedTeam
        // above, both ends of the link belong to the same author.
        if (project->owner != c.author()) throw ApiError(403, "Only your own projects can be shared");
        // Looks for an existing link first, so that a repeated request gives 409 and not a second
        // link.
        for (const auto& link : store_.listBy("TeamProject", "teamId", team.id))
            if (link.body.value("projectId", std::string()) == project->id)
                throw ApiError(409, "This project is already shared with the team");
        const std::string id = tessarine_client::UuidValue::random().toString();
        Json body = {{"id", id}, {"teamId", team.id}, {"projectId", project->id}, {"addedAt", now()}};
        schema_.completeRecord("TeamProject", body);
        const StoredRecord link{id, "TeamProject", team.owner, {}, std::move(body)};
        store_.put(link);
        if (onAccessChanged) onAccessChanged();
        return present(link);
    });
    add("team", "removeProjectFromTeam", [this, ownedTeam](Call& c) {
        auto link = store_.get(c.text("teamProjectId"));
        if (!link || link->className != "TeamProject") throw ApiError(404, "Not found");
        // The call names the link and not the team, so the right to remove it is checked on the
        // team that the link points to.
        ownedTeam(link->body.value("teamId", std::string()), c.session);
        // Removes the link alone; the project stays with its owner.
        store_.remove(link->id);
        if (onAccessChanged) onAccessChanged();
        return nullptr;
    });

    // ---- chat: who read what ----
    // The time the caller last read the team's chat: the owner's on the team, a member's on the
    // membership; empty when never.
    auto lastRead = [this](const StoredRecord& team, const Session& session) -> std::string {
        // The owner may have no membership to keep the time on, so it lives on the team. markRead
        // must choose the same place, or the count would never go down.
        if (team.owner == session.authorId) return team.body.value("ownerLastChatReadAt", std::string());
        for (const auto& m : store_.listBy("TeamMember", "teamId", team.id))
            if (m.body.value("profileId", std::string()) == session.authorId && accepted(m))
                return m.body.value("lastChatReadAt", std::string());
        return {};
    };
    auto chatTeam = [this](const std::string& teamId, const Session& session) {
        auto team = store_.get(teamId);
        if (!team || team->className != "Team") throw ApiError(404, "Not found");
        if (!canJoinTeam(session, teamId)) throw ApiError(403, "Forbidden");
        return *team;
    };
    add("chat", "getUnreadCount", [this, chatTeam, lastRead](Call& c) {
        const StoredRecord team = chatTeam(c.text("teamId"), c.session);
        // An empty string sorts before any timestamp, so for someone who never opened the chat
        // every message by others counts.
        const std::string since = lastRead(team, c.session);
        std::int64_t unread = 0;
        for (const auto& m : store_.listBy("ChatMessage", "teamId", team.id))
            if (m.body.value("authorId", std::string()) != c.author() && m.body.value("sentAt", std::string()) > since)
                ++unread;
        return Json(unread);
    });
    add("chat", "markRead", [this, chatTeam](Call& c) {
        // A copy that can be changed, as the owner's branch writes the read time into it.
        StoredRecord team = chatTeam(c.text("teamId"), c.session);
        if (team.owner == c.author()) {
            team.body["ownerLastChatReadAt"] = now();
            store_.put(team);
            return nullptr;
        }
        for (auto m : store_.listBy("TeamMember", "teamId", team.id))
            if (m.body.value("profileId", std::string()) == c.author() && accepted(m)) {
                m.body["lastChatReadAt"] = now();
                store_.put(m);
            }
        return nullptr;
    });

    add("task", "getTeamTasks", [this, profileFor](Call& c) {
        const std::string teamId = c.text("teamId");
        auto team = store_.get(teamId);
        if (!team || team->className != "Team") throw ApiError(404, "Not found");
        if (!canJoinTeam(c.session, teamId)) throw ApiError(403, "Forbidden");
        Json teamBody = team->body;
        Json out = Json::array();
        // Takes the team's tasks whoever created them; the check above on the caller is what
        // limits access.
        for (const auto& t : store_.listBy("Task", "teamId", teamId)) {
            Json task = t.body;
            // Each task carries the plain team body, without the owner and members that
            // teamWithPeople would add.
            task["team"] = teamBody;
            // A task assigned to nobody, or to a profile that cannot be found, goes out without
            // the field.
            if (Json p = profileFor(t.body.value("assignedToProfileId", std::string()), c.session); !p.is_null())
                task["assignedToProfile"] = std::move(p);
            out.push_back(std::move(task));
        }
        return out;
    });
}

// Stores a message and returns it ready to show. Unlike chatHistory, which answers an outsider
// with an empty list, this throws 403, so a sender learns that nothing was stored.
Json DataServiceImpl::addChatMessage(const Session& session, const std::string& teamId, const std::string& content) {
    if (!canJoinTeam(session, teamId)) throw ApiError(403, "Forbidden");
    const std::string id = tessarine_client::UuidValue::random().toString();
    Json body = {{"id", id}, {"teamId", teamId}, {"authorId", session.authorId}, {"content", content}, {"sentAt", now()}};
    schema_.completeRecord("ChatMessage", body);
    // The body is copied and not moved, because it is still needed for the answer.
    const StoredRecord message{id, "ChatMessage", session.authorId, {}, body};
    store_.put(message);
    // Added after storing, so the record keeps just authorId. chatHistory looks the profile up
    // again and so shows it as it is at that time.
    if (auto profile = store_.get(session.authorId); profile && profile->className == "AuthorProfile")
        body["author"] = publicProfile(profile->body, session);
    return body;
}

// Returns the last messages in the order the store lists them, at most `limit` of them, each with
// its author's profile where there is one.
Json DataServiceImpl::chatHistory(const Session& session, const std::string& teamId, std::size_t limit) {
    Json out = Json::array();
    if (!canJoinTeam(session, teamId)) return out;
    const auto all = store_.listBy("ChatMessage", "teamId", teamId);
    // With 120 messages and a limit of 50 it starts at index 70 and returns 70 to 119. The
    // comparison comes first because the sizes are unsigned and 30 - 50 would wrap to a huge
    // number. A limit of 0 gives an empty list.
    const std::size_t first = all.size() > limit ? all.size() - limit : 0;
    // Profiles already looked up in this call, so a long talk between two people needs two
    // lookups. A missing profile is kept as null and not searched for again.
    std::map<std::string, Json> authors;
    for (std::size_t i = first; i < all.size(); ++i) {
        Json body = all[i].body;
        const std::string author = body.value("authorId", std::string());
        auto known = authors.find(author);
        if (known == authors.end()) {
            Json profile;
            if (auto p = store_.get(author); p && p->className == "AuthorProfile") profile = publicProfile(p->body, session);
            known = authors.emplace(author, std::move(profile)).first;
        }
        if (!known->second.is_null()) body["author"] = known->second;
        out.push_back(std::move(body));
    }
    return out;
}

// Collects the teams the author owns or has joined, then everybody who owns or has joined one of
// those. Open invitations count on neither side. Sets remove the repeats when two people share
// several teams.
std::set<std::string> DataServiceImpl::teamPeers(const std::string& authorId) {
    std::set<std::string> teams;
    for (const auto& t : store_.listByOwner("Team", authorId)) teams.insert(t.id);
    for (const auto& m : store_.listBy("TeamMember", "profileId", authorId))
        if (accepted(m)) teams.insert(m.body.value("teamId", std::string()));
    std::set<std::string> peers;
    for (const auto& teamId : teams) {
        auto team = store_.get(teamId);
        // A membership may name a team that is gone; it adds nobody.
        if (!team || team->className != "Team") continue;
        peers.insert(team->owner);
        for (const auto& m : store_.listBy("TeamMember", "teamId", teamId))
            if (accepted(m)) peers.insert(m.body.value("profileId", std::string()));
    }
    // The author is found in each of their own teams and is not their own peer.
    peers.erase(authorId);
    // The empty string comes from an accepted membership without a profileId and stands for no
    // one.
    peers.erase(std::string());
    return peers;
}

}  // namespace tessarine_server::data
