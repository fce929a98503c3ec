#include "core/providers/team_providers.h"

#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/session/auth_invalidation.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"

namespace tessarine_studio {

using tessarine_client::Team;
using tessarine_client::TeamMember;

const FutureProvider<std::vector<Team>> teamsIOwnProvider{"teamsIOwnProvider",
                                                          [](Ref ref) -> QCoro::Task<std::vector<Team>> {
                                                              // Rebuilt when another author signs in.
                                                              ref.watch(authorProfileProvider);
                                                              auto client = ref.read(clientProvider);
                                                              auto teams =
                                                                  co_await client->team.getTeamsIOwnWithMembers();
                                                              co_return std::vector<Team>(teams.begin(), teams.end());
                                                          },
                                                          {kUserDataTag}};

const FutureProvider<std::vector<TeamMember>> myTeamMembershipsProvider{
    "myTeamMembershipsProvider",
    [](Ref ref) -> QCoro::Task<std::vector<TeamMember>> {
        ref.watch(authorProfileProvider);
        auto client = ref.read(clientProvider);
        auto memberships = co_await client->team.getMyTeamMemberships();
        co_return std::vector<TeamMember>(memberships.begin(), memberships.end());
    },
    {kUserDataTag}};

}  // namespace tessarine_studio
