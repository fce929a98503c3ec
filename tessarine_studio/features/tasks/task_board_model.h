#pragma once
// The task board's and dialogs' rules, without widgets: columns, card texts and colours, the
// team and member choices and the project elements a task can link to.

#include "protocol/date_time.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/task_record.h"
#include "protocol/definitions/team_chat_and_presence_records.h"
#include "protocol/uuid_value.h"

#include <QColor>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace tessarine_studio {

struct TaskColumnDef {
    const char* status;
    const char* label;
    const char* icon;  // Material icon name
    QColor accent;
};
// "To Do", "In Progress", "Completed", in board order.
const std::vector<TaskColumnDef>& taskColumns();

inline const QColor kTaskIndigo{0xFF6366F1u};
inline const QColor kTaskMuted{0xFF9698B4u};
inline const QColor kTaskSage{0xFF6F8A7Au};

// The tasks whose status is exactly the column's, in list order.
std::vector<const tessarine_client::Task*> tasksInColumn(const std::vector<tessarine_client::Task>& tasks,
                                                         const char* status);

// The plain text of a Delta description; empty when it is not a Delta list.
QString plainTextOfDescription(const std::string& description);
// "medium" and "high" are indigo, everything else sage.
QColor priorityColor(const std::string& priority);
// First character upper case, the rest lower case.
QString capitalised(const QString& text);
// The day in local time as "MMM d" (Mar 5), as the cards and team lists show dates.
QString shortLocalDate(const tessarine_client::DateTime& when);
// Due before `now` and not completed.
bool isOverdue(const tessarine_client::Task& task, const tessarine_client::DateTime& now);

// A team the dialogs offer: owned teams first, then those of accepted memberships, once each.
struct TeamOption {
    tessarine_client::UuidValue id;
    QString name;
};
std::vector<TeamOption> teamOptions(const std::vector<tessarine_client::Team>& owned,
                                    const std::vector<tessarine_client::TeamMember>& memberships);
// The profiles that can be assigned in the team: its owner, then accepted members, once each.
struct MemberOption {
    tessarine_client::UuidValue id;
    QString label;  // pen name, or "Unknown"
};
std::vector<MemberOption> memberOptions(const tessarine_client::UuidValue& teamId,
                                        const std::vector<tessarine_client::Team>& owned,
                                        const std::vector<tessarine_client::TeamMember>& memberships);

// A project element a task can be linked to.
struct LinkableElement {
    tessarine_client::UuidValue id;
    QString label;
    QString kind;  // "project", "book", "draft", "chapter", "scene"
};
// The project, then depth first: each book, its drafts, each draft's chapters, their scenes.
std::vector<LinkableElement> linkableElements(const std::optional<tessarine_client::Project>& project);

}  // namespace tessarine_studio
