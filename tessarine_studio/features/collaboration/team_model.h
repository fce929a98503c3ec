#pragma once
// The team screens' rules, without widgets: the texts of cards, tiles and rows, who may be
// removed, the badges and the task colours.

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/task_record.h"
#include "protocol/definitions/team_chat_and_presence_records.h"

#include <QColor>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessarine_studio {

// "<n> member(s)" and, with pending invitations, " · <p> pending".
QString teamMemberLine(const tessarine_client::Team& team);
// The pen name, else the invitation's address, else "Unknown".
QString memberDisplayName(const tessarine_client::TeamMember& member);
// "Invited Mar 5 — awaiting sign-up", "Invited Mar 5 — pending" or "Joined Mar 7" (the acceptance
// day, else the invitation's), in local time.
QString memberStatusLine(const tessarine_client::TeamMember& member);
// Every member and invitation may be removed except a pending one addressed to the owner.
bool memberRemovable(const tessarine_client::TeamMember& member, const tessarine_client::Team& team);
// "Invited by <owner> · Admin" under an invitation card.
QString invitationLine(const tessarine_client::TeamMember& invitation);
QString teamRoleLabel(tessarine_client::TeamMemberRole role);

struct TeamBadge {
    QString text;
    QColor colour;
};
TeamBadge ownerBadge();
TeamBadge roleBadge(tessarine_client::TeamMemberRole role);

// A team task's status chip.
struct TaskStatusLook {
    QString label;
    QColor colour;
};
TaskStatusLook teamTaskStatus(const std::string& status);
// The tasks assigned to the author, in list order; none without an author.
std::vector<tessarine_client::Task> tasksAssignedTo(const std::vector<tessarine_client::Task>& tasks,
                                                    const std::optional<tessarine_client::UuidValue>& author);

// Project names by id: the author's own projects, then those shared with the author (a later
// entry replaces an earlier one).
std::map<std::string, QString> projectNameLookup(const std::vector<tessarine_client::Project>* owned,
                                                 const std::vector<tessarine_client::Project>* shared);
// The name of the link's project, or "…" when neither list has it.
QString teamProjectName(const std::map<std::string, QString>& lookup, const tessarine_client::UuidValue& projectId);
// The own projects not yet shared with the team, in order.
std::vector<tessarine_client::Project> projectsToShare(const std::vector<tessarine_client::Project>& owned,
                                                       const std::vector<tessarine_client::TeamProject>& links);

}  // namespace tessarine_studio
