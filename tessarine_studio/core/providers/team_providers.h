#pragma once
// Team state (core): the teams the author owns and the author's memberships, the projects shared
// with each team, the author's own projects that may be shared, and the people of a team; and
// `TeamActions`, the one way screens change teams. Writes go straight to the server: nothing is
// queued offline and nothing changes locally before the server has answered.

#include "core/state/provider.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/team_chat_and_presence_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace tessarine_studio {

class ProviderContainer;

// The teams the signed-in author owns, with their members.
extern const FutureProvider<std::vector<tessarine_client::Team>> teamsIOwnProvider;
// The author's team memberships, each with its nested team.
extern const FutureProvider<std::vector<tessarine_client::TeamMember>> myTeamMembershipsProvider;
// The links of the projects shared with one team.
extern const FutureProviderFamily<std::vector<tessarine_client::TeamProject>, tessarine_client::UuidValue>
    teamProjectsProvider;
// The author's own projects, which the owner of a team may share with it.
extern const FutureProvider<std::vector<tessarine_client::Project>> myOwnedProjectsProvider;
// Everybody in a team: its owner, then its accepted members with profiles, once each. Empty while
// the team lists load.
extern const ProviderFamily<std::vector<tessarine_client::AuthorProfile>, tessarine_client::UuidValue>
    teamMemberProfilesProvider;

// The people of the team: from the owned teams when they hold it and yield anybody, else from the
// first membership of that team.
std::vector<tessarine_client::AuthorProfile> teamMemberProfiles(
    const tessarine_client::UuidValue& teamId, const std::vector<tessarine_client::Team>* owned,
    const std::vector<tessarine_client::TeamMember>* memberships);

// Each operation awaits the server, then fires its event (with the names the calling screen holds)
// and reloads the team lists. A failure prints "TeamActions.<operation> error: <error>" and reaches
// the caller; nothing is fired or reloaded then.
class TeamActions {
public:
    static QCoro::Task<tessarine_client::Team> createTeam(ProviderContainer& scope, std::string name,
                                                          std::optional<std::string> description);
    static QCoro::Task<tessarine_client::Team> updateTeam(ProviderContainer& scope, tessarine_client::UuidValue teamId,
                                                          std::string name, std::optional<std::string> description);
    static QCoro::Task<void> deleteTeam(ProviderContainer& scope, tessarine_client::UuidValue teamId, QString teamName);
    static QCoro::Task<void> inviteMember(ProviderContainer& scope, tessarine_client::UuidValue teamId,
                                          std::string identifier, tessarine_client::TeamMemberRole role,
                                          QString teamName);
    static QCoro::Task<void> acceptInvite(ProviderContainer& scope, tessarine_client::UuidValue memberId,
                                          QString teamName);
    static QCoro::Task<void> declineInvite(ProviderContainer& scope, tessarine_client::UuidValue memberId,
                                           QString teamName);
    static QCoro::Task<void> leaveTeam(ProviderContainer& scope, tessarine_client::UuidValue teamId, QString teamName);
    static QCoro::Task<void> updateMemberRole(ProviderContainer& scope, tessarine_client::UuidValue memberId,
                                              tessarine_client::TeamMemberRole role, QString memberName,
                                              QString teamName);
    static QCoro::Task<void> removeMember(ProviderContainer& scope, tessarine_client::UuidValue memberId,
                                          QString memberName, QString teamName);
    static QCoro::Task<void> addProjectToTeam(ProviderContainer& scope, tessarine_client::UuidValue teamId,
                                              tessarine_client::UuidValue projectId, QString projectName,
                                              QString teamName);
    static QCoro::Task<void> removeProjectFromTeam(ProviderContainer& scope, tessarine_client::UuidValue teamProjectId,
                                                   tessarine_client::UuidValue teamId, QString projectName,
                                                   QString teamName);
};

}  // namespace tessarine_studio
