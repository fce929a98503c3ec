#pragma once
// Team read providers (core): the teams the author owns and the author's memberships, which the
// task dialogs offer as team and assignee choices.

#include "core/state/provider.h"

#include "protocol/definitions/team_chat_and_presence_records.h"

#include <vector>

namespace tessarine_studio {

// The teams the signed-in author owns, with their members.
extern const FutureProvider<std::vector<tessarine_client::Team>> teamsIOwnProvider;
// The author's team memberships, each with its nested team.
extern const FutureProvider<std::vector<tessarine_client::TeamMember>> myTeamMembershipsProvider;

}  // namespace tessarine_studio
