/*
 * Turns team, member, task and project records into display texts, colours and filtered lists. The
 * functions keep no state between calls; the one pairing is the name map that projectNameLookup
 * builds and teamProjectName reads, both keyed by the id's string form. Missing optional data
 * falls back to a fixed text or an empty result.
 */
#include "features/collaboration/team_model.h"

#include "features/tasks/task_board_model.h"
#include "features/tasks/task_providers.h"
#include "ui/theme/tessarine_colors.h"

#include <set>

namespace tessarine_studio {

namespace tc = tessarine_client;

QString teamMemberLine(const tc::Team& team) {
    int accepted = 0;
    int pending = 0;
    // Without a member list both counts stay 0 and the line reads "0 members". One accepted and
    // two pending entries give "1 member · 2 pending".
    if (team.members)
        for (const auto& m : *team.members) ++(m.acceptedAt ? accepted : pending);
    QString line = QString::number(accepted) + QStringLiteral(" member") + (accepted == 1 ? QString() : QStringLiteral("s"));
    if (pending > 0) line += QStringLiteral(" · ") + QString::number(pending) + QStringLiteral(" pending");
    return line;
}

QString memberDisplayName(const tc::TeamMember& member) {
    // An empty pen name or address counts as missing, so the next fallback is tried.
    if (member.profile && member.profile->penName && !member.profile->penName->empty())
        return QString::fromStdString(*member.profile->penName);
    if (member.inviteEmail && !member.inviteEmail->empty()) return QString::fromStdString(*member.inviteEmail);
    return QStringLiteral("Unknown");
}

QString memberStatusLine(const tc::TeamMember& member) {
    const QString invited = shortLocalDate(member.invitedAt);
    // The profile is tested before the acceptance, so an entry without a profile reads "awaiting
    // sign-up" whatever its acceptedAt holds.
    if (!member.profile) return QStringLiteral("Invited ") + invited + QStringLiteral(" — awaiting sign-up");
    if (!member.acceptedAt) return QStringLiteral("Invited ") + invited + QStringLiteral(" — pending");
    return QStringLiteral("Joined ") + shortLocalDate(*member.acceptedAt);
}

bool memberRemovable(const tc::TeamMember& member, const tc::Team& team) {
    // An accepted entry passes at once, even the owner's. For a pending one the owner's id is
    // wrapped in an optional, so an invitation without a profile id compares unequal and stays
    // removable.
    return member.acceptedAt || member.profileId != std::optional<tc::UuidValue>(team.ownerId);
}

QString teamRoleLabel(tc::TeamMemberRole role) {
    return role == tc::TeamMemberRole::admin ? QStringLiteral("Admin") : QStringLiteral("Member");
}

QString invitationLine(const tc::TeamMember& invitation) {
    QString owner = QStringLiteral("Unknown");
    // Each link may be absent and is checked before the next is followed; a gap anywhere leaves
    // "Unknown".
    if (invitation.team && invitation.team->owner && invitation.team->owner->penName)
        owner = QString::fromStdString(*invitation.team->owner->penName);
    return QStringLiteral("Invited by ") + owner + QStringLiteral(" · ") + teamRoleLabel(invitation.role);
}

// fromRgba reads the value as AARRGGBB, so the leading FF makes the colour opaque.
TeamBadge ownerBadge() { return {QStringLiteral("Owner"), QColor::fromRgba(0xFFD97706)}; }

TeamBadge roleBadge(tc::TeamMemberRole role) {
    if (role == tc::TeamMemberRole::admin) return {QStringLiteral("Admin"), QColor::fromRgba(0xFF7C3AED)};
    return {QStringLiteral("Member"), TessarineColors::softInk};
}

// Any status other than the two tested, including an unknown one, shows as "To Do".
TaskStatusLook teamTaskStatus(const std::string& status) {
    if (status == TaskStatus::completed) return {QStringLiteral("Done"), kTaskSage};
    if (status == TaskStatus::inProgress) return {QStringLiteral("In Progress"), kTaskIndigo};
    return {QStringLiteral("To Do"), kTaskMuted};
}

std::vector<tc::Task> tasksAssignedTo(const std::vector<tc::Task>& tasks, const std::optional<tc::UuidValue>& author) {
    std::vector<tc::Task> out;
    // Two empty optionals compare equal, so without this return unassigned tasks could match a
    // missing author.
    if (!author) return out;
    for (const auto& t : tasks)
        if (t.assignedToProfileId == author) out.push_back(t);
    return out;
}

std::map<std::string, QString> projectNameLookup(const std::vector<tc::Project>* owned,
                                                 const std::vector<tc::Project>* shared) {
    std::map<std::string, QString> out;
    // A null list is skipped. The order decides which name wins: an id listed as "Draft" in owned
    // and "Novel" in shared ends up as "Novel".
    for (const auto* list : {owned, shared})
        if (list)
            for (const auto& p : *list) out[p.id.toString()] = QString::fromStdString(p.name);
    return out;
}

QString teamProjectName(const std::map<std::string, QString>& lookup, const tc::UuidValue& projectId) {
    const auto it = lookup.find(projectId.toString());
    return it == lookup.end() ? QStringLiteral("…") : it->second;
}

std::vector<tc::Project> projectsToShare(const std::vector<tc::Project>& owned,
                                         const std::vector<tc::TeamProject>& links) {
    // Collecting the linked ids first avoids scanning all links for each project; repeated links
    // collapse into one entry, and with no links every owned project is returned.
    std::set<std::string> shared;
    for (const auto& l : links) shared.insert(l.projectId.toString());
    std::vector<tc::Project> out;
    for (const auto& p : owned)
        if (!shared.contains(p.id.toString())) out.push_back(p);
    return out;
}

}  // namespace tessarine_studio
