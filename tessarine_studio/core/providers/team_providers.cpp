/*
 * Loads team data from the server, works out who belongs to a team, and runs the changes screens
 * make to teams. The list providers fetch through the client; the member provider combines two of
 * those lists without a call of its own. Each action follows one path: take the client, await the
 * call through guardedCall, fire an event, then invalidate the lists so they are fetched again. A
 * failed call throws out of the await, which skips the last two steps.
 */
#include "core/providers/team_providers.h"

#include "core/events/app_events.h"
#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "core/session/auth_invalidation.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"

#include "protocol/client.h"

#include <QDebug>

#include <exception>
#include <set>
#include <stdexcept>

namespace tessarine_studio {

using tessarine_client::AuthorProfile;
using tessarine_client::Project;
using tessarine_client::Team;
using tessarine_client::TeamMember;
using tessarine_client::TeamMemberRole;
using tessarine_client::TeamProject;
using tessarine_client::UuidValue;

const FutureProvider<std::vector<Team>> teamsIOwnProvider{"teamsIOwnProvider",
                                                          [](Ref ref) -> QCoro::Task<std::vector<Team>> {
                                                              // Rebuilt when another author signs in.
                                                              ref.watch(authorProfileProvider);
                                                              // The client is read rather than watched; the
                                                              // dependency that triggers a rebuild is the author
                                                              // profile above.
                                                              auto client = ref.read(clientProvider);
                                                              auto teams =
                                                                  co_await client->team.getTeamsIOwnWithMembers();
                                                              co_return std::vector<Team>(teams.begin(), teams.end());
                                                          },
                                                          {kUserDataTag}};

const FutureProvider<std::vector<TeamMember>> myTeamMembershipsProvider{
    "myTeamMembershipsProvider",
    [](Ref ref) -> QCoro::Task<std::vector<TeamMember>> {
        // The value is unused: watching ties these memberships to the signed-in author, so they
        // are fetched again when the profile changes.
        ref.watch(authorProfileProvider);
        auto client = ref.read(clientProvider);
        auto memberships = co_await client->team.getMyTeamMemberships();
        co_return std::vector<TeamMember>(memberships.begin(), memberships.end());
    },
    {kUserDataTag}};

// One cached list per team id. Unlike the other lists, it does not watch the author profile;
// within this code it is refreshed by invalidateAll when that is given the team's id.
const FutureProviderFamily<std::vector<TeamProject>, UuidValue> teamProjectsProvider{
    "teamProjectsProvider",
    [](Ref ref, UuidValue teamId) -> QCoro::Task<std::vector<TeamProject>> {
        auto client = ref.read(clientProvider);
        auto links = co_await client->team.getTeamProjects(teamId);
        co_return std::vector<TeamProject>(links.begin(), links.end());
    },
    {kUserDataTag}};

const FutureProvider<std::vector<Project>> myOwnedProjectsProvider{
    "myOwnedProjectsProvider",
    [](Ref ref) -> QCoro::Task<std::vector<Project>> {
        // Watched only for the dependency, as these projects belong to whoever is signed in.
        ref.watch(authorProfileProvider);
        auto client = ref.read(clientProvider);
        auto projects = co_await client->team.getMyOwnedProjects();
        co_return std::vector<Project>(projects.begin(), projects.end());
    },
    {kUserDataTag}};

// Either list may be null, meaning it has no value yet; a null list is skipped. For a team with
// owner A and members B (accepted), C (not yet accepted) and A again, the result is A, B.
std::vector<AuthorProfile> teamMemberProfiles(const UuidValue& teamId, const std::vector<Team>* owned,
                                              const std::vector<TeamMember>* memberships) {
    std::vector<AuthorProfile> out;
    // Ids already added, kept as strings. The set only filters duplicates; the order of the result
    // comes from the vector.
    std::set<std::string> seen;
    auto add = [&](const AuthorProfile& p) {
        // insert() reports false for an id that is already present, so the first profile met for a
        // person is the one kept.
        if (seen.insert(p.id.toString()).second) out.push_back(p);
    };
    auto addTeam = [&](const Team& team) {
        // The owner goes first, so the order holds even when the owner is also listed as a member.
        // Owner, member list and member profile are all optional and are tested before they are
        // dereferenced.
        if (team.owner) add(*team.owner);
        if (team.members)
            for (const auto& m : *team.members)
                if (m.acceptedAt && m.profile) add(*m.profile);
    };
    if (owned)
        for (const auto& team : *owned)
            if (team.id == teamId) addTeam(team);
    // The memberships are consulted when the owned teams gave nobody, whether the list is still
    // null, lacks this team, or holds it without any usable profile.
    if (out.empty() && memberships)
        for (const auto& m : *memberships)
            if (m.team && m.team->id == teamId) {
                addTeam(*m.team);
                // Only the first membership of this team is used, even if it yields nobody.
                break;
            }
    return out;
}

const ProviderFamily<std::vector<AuthorProfile>, UuidValue> teamMemberProfilesProvider{
    "teamMemberProfilesProvider", [](Ref ref, UuidValue teamId) {
        // Both lists are watched, so the people are worked out again as each one arrives or
        // reloads. Until then valueOrNull() may give null, which teamMemberProfiles accepts.
        const auto owned = ref.watch(teamsIOwnProvider);
        const auto memberships = ref.watch(myTeamMembershipsProvider);
        return teamMemberProfiles(teamId, owned.valueOrNull(), memberships.valueOrNull());
    }};

namespace {

// Marks the lists that a team change can affect. The project links are cached per team, so they
// are invalidated only for a given id; the two actions that add or remove a link pass one.
void invalidateAll(ProviderContainer& scope, std::optional<UuidValue> teamId = std::nullopt) {
    scope.invalidate(teamsIOwnProvider);
    scope.invalidate(myTeamMembershipsProvider);
    scope.invalidate(teamSharedProjectsProvider);
    if (teamId) scope.invalidate(teamProjectsProvider(*teamId));
}

// Awaits the call; on failure prints the operation's line and rethrows, a call the server never
// answered as a sentence the author can read.
template <typename Call>
auto guardedCall(const char* operation, Call call) -> decltype(call()) {
    // The exception is carried out of the handler so that logging and the choice of what to throw
    // happen in one place after it.
    std::exception_ptr failure;
    try {
        co_return co_await call();
    } catch (...) {
        failure = std::current_exception();
    }
    // The original error is logged before it may be replaced below, so the console keeps the
    // detail that the readable sentence drops.
    qWarning().noquote() << QStringLiteral("TeamActions.%1 error: %2")
                                .arg(QString::fromLatin1(operation), errorText(failure));
    // The caller then sees a std::runtime_error instead of the original type; other failures keep
    // their type and message.
    if (gotNoAnswer(failure)) throw std::runtime_error("The server cannot be reached. Try again when it answers.");
    std::rethrow_exception(failure);
}

std::shared_ptr<tessarine_client::Client> client(ProviderContainer& scope) { return scope.read(clientProvider); }

}  // namespace

QCoro::Task<Team> TeamActions::createTeam(ProviderContainer& scope, std::string name,
                                          std::optional<std::string> description) {
    auto c = client(scope);
    // The lambda borrows c, name and description by reference. They live in this coroutine's
    // frame, which stays suspended until the call ends, while guardedCall holds the lambda itself
    // by value in its own frame.
    const Team team = co_await guardedCall("createTeam", [&]() -> QCoro::Task<Team> {
        co_return co_await c->team.createTeam(name, description);
    });
    // The event carries the team as the server returned it, not the name and description that were
    // sent.
    AppEvent::fire(scope, std::make_shared<TeamCreatedEvent>(team));
    invalidateAll(scope);
    co_return team;
}

QCoro::Task<Team> TeamActions::updateTeam(ProviderContainer& scope, UuidValue teamId, std::string name,
                                          std::optional<std::string> description) {
    auto c = client(scope);
    // Same path as createTeam; the returned team again feeds both the event and the caller.
    const Team team = co_await guardedCall("updateTeam", [&]() -> QCoro::Task<Team> {
        co_return co_await c->team.updateTeam(teamId, name, description);
    });
    AppEvent::fire(scope, std::make_shared<TeamUpdatedEvent>(team));
    invalidateAll(scope);
    co_return team;
}

QCoro::Task<void> TeamActions::deleteTeam(ProviderContainer& scope, UuidValue teamId, QString teamName) {
    auto c = client(scope);
    co_await guardedCall("deleteTeam", [&]() -> QCoro::Task<void> { co_await c->team.deleteTeam(teamId); });
    // The call returns no team, so the name for the event has to come from the caller.
    AppEvent::fire(scope, std::make_shared<TeamDeletedEvent>(teamName));
    invalidateAll(scope);
}

QCoro::Task<void> TeamActions::inviteMember(ProviderContainer& scope, UuidValue teamId, std::string identifier,
                                            TeamMemberRole role, QString teamName) {
    auto c = client(scope);
    // The server's answer is dropped; the new member shows up when the invalidated lists are
    // fetched again.
    co_await guardedCall("inviteMember", [&]() -> QCoro::Task<void> {
        (void)co_await c->team.inviteMember(teamId, identifier, role);
    });
    // The event names the invited person by the identifier that was typed, since no profile is
    // looked up here.
    AppEvent::fire(scope, std::make_shared<TeamMemberInvitedEvent>(QString::fromStdString(identifier), teamName));
    invalidateAll(scope);
}

QCoro::Task<void> TeamActions::acceptInvite(ProviderContainer& scope, UuidValue memberId, QString teamName) {
    auto c = client(scope);
    // Takes the id of the membership, not of the team; teamName serves only the event.
    co_await guardedCall("acceptInvite",
                         [&]() -> QCoro::Task<void> { (void)co_await c->team.acceptInvite(memberId); });
    AppEvent::fire(scope, std::make_shared<TeamInviteAcceptedEvent>(teamName));
    invalidateAll(scope);
}

QCoro::Task<void> TeamActions::declineInvite(ProviderContainer& scope, UuidValue memberId, QString teamName) {
    auto c = client(scope);
    co_await guardedCall("declineInvite", [&]() -> QCoro::Task<void> { co_await c->team.declineInvite(memberId); });
    AppEvent::fire(scope, std::make_shared<TeamInviteDeclinedEvent>(teamName));
    invalidateAll(scope);
}

QCoro::Task<void> TeamActions::leaveTeam(ProviderContainer& scope, UuidValue teamId, QString teamName) {
    auto c = client(scope);
    // Leaving is addressed by team id, unlike accepting or declining, which use the membership id.
    co_await guardedCall("leaveTeam", [&]() -> QCoro::Task<void> { co_await c->team.leaveTeam(teamId); });
    AppEvent::fire(scope, std::make_shared<TeamLeftEvent>(teamName));
    invalidateAll(scope);
}

QCoro::Task<void> TeamActions::updateMemberRole(ProviderContainer& scope, UuidValue memberId, TeamMemberRole role,
                                                QString memberName, QString teamName) {
    auto c = client(scope);
    co_await guardedCall("updateMemberRole",
                         [&]() -> QCoro::Task<void> { (void)co_await c->team.updateMemberRole(memberId, role); });
    // Both names are passed through for the event; the call itself needs just the membership id
    // and the role.
    AppEvent::fire(scope, std::make_shared<TeamMemberRoleUpdatedEvent>(memberName, teamName));
    invalidateAll(scope);
}

QCoro::Task<void> TeamActions::removeMember(ProviderContainer& scope, UuidValue memberId, QString memberName,
                                            QString teamName) {
    auto c = client(scope);
    co_await guardedCall("removeMember", [&]() -> QCoro::Task<void> { co_await c->team.removeMember(memberId); });
    AppEvent::fire(scope, std::make_shared<TeamMemberRemovedEvent>(memberName, teamName));
    invalidateAll(scope);
}

QCoro::Task<void> TeamActions::addProjectToTeam(ProviderContainer& scope, UuidValue teamId, UuidValue projectId,
                                                QString projectName, QString teamName) {
    auto c = client(scope);
    co_await guardedCall("addProjectToTeam", [&]() -> QCoro::Task<void> {
        (void)co_await c->team.addProjectToTeam(teamId, projectId);
    });
    AppEvent::fire(scope, std::make_shared<TeamProjectAddedEvent>(projectName, teamName));
    // Passing teamId also refreshes this team's project links, which the other actions leave
    // cached.
    invalidateAll(scope, teamId);
}

QCoro::Task<void> TeamActions::removeProjectFromTeam(ProviderContainer& scope, UuidValue teamProjectId,
                                                     UuidValue teamId, QString projectName, QString teamName) {
    auto c = client(scope);
    // The link's own id identifies what to remove. teamId is not sent; it is needed afterwards to
    // invalidate that team's links.
    co_await guardedCall("removeProjectFromTeam",
                         [&]() -> QCoro::Task<void> { co_await c->team.removeProjectFromTeam(teamProjectId); });
    AppEvent::fire(scope, std::make_shared<TeamProjectRemovedEvent>(projectName, teamName));
    invalidateAll(scope, teamId);
}

}  // namespace tessarine_studio
