/*
 * Turns task, team and project records into the texts, colors and choices a task board shows. The
 * functions work only on their arguments and share nothing but the fixed table of columns.
 * Optional parts of a record that are absent are passed over and not treated as errors. The choice
 * lists own their texts, whereas tasksInColumn() returns pointers into the list it was given.
 */
#include "features/tasks/task_board_model.h"

#include "features/tasks/task_providers.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/json.h"

#include <QLocale>

#include <set>

namespace tessarine_studio {

using tessarine_client::Json;
using tessarine_client::Task;
using tessarine_client::Team;
using tessarine_client::TeamMember;
using tessarine_client::UuidValue;

// Built on the first call and kept for the whole run, so references into it stay valid.
const std::vector<TaskColumnDef>& taskColumns() {
    static const std::vector<TaskColumnDef> columns{
        {TaskStatus::todo, "To Do", "radio_button_unchecked", kTaskMuted},
        {TaskStatus::inProgress, "In Progress", "timelapse", kTaskIndigo},
        {TaskStatus::completed, "Completed", "check_circle", kTaskSage},
    };
    return columns;
}

// The pointers hold only as long as the given vector is neither changed nor destroyed. Order is
// kept, and a task whose status matches no column appears in none.
std::vector<const Task*> tasksInColumn(const std::vector<Task>& tasks, const char* status) {
    std::vector<const Task*> out;
    for (const auto& t : tasks)
        if (t.status == status) out.push_back(&t);
    return out;
}

// Joins the text inserts and drops formatting and embedded objects: [{"insert":"Buy
// "},{"insert":"ink\n"}] gives "Buy ink". An entry that is not an object makes the whole result
// empty.
QString plainTextOfDescription(const std::string& description) {
    try {
        const Json ops = tessarine_client::parseJson(description);
        if (!ops.is_array()) return {};
        // Joined as UTF-8 and converted once: a board reads thousands of descriptions.
        std::string out;
        // Enough for the whole text, since JSON is never shorter than the strings it encodes.
        out.reserve(description.size());
        for (const auto& op : ops) {
            if (!op.is_object()) return {};
            const auto insert = op.find("insert");
            if (insert != op.end() && insert->is_string()) out += insert->get_ref<const std::string&>();
        }
        return QString::fromStdString(out).trimmed();
    } catch (...) {
        // Text that is not valid JSON ends as an empty string and never as an exception in the
        // caller.
        return {};
    }
}

// High and medium share a color; any other value, known or not, gets the second one.
QColor priorityColor(const std::string& priority) {
    return priority == TaskPriority::high || priority == TaskPriority::medium ? kTaskIndigo : kTaskSage;
}

// Lowers everything after the first letter: "IN PROGRESS" becomes "In progress".
QString capitalised(const QString& text) {
    if (text.isEmpty()) return text;
    return text.left(1).toUpper() + text.mid(1).toLower();
}

// Converted to local time before the day is taken: 23:30 UTC on March 4 reads as March 5 two hours
// east.
QString shortLocalDate(const tessarine_client::DateTime& when) {
    return QLocale().toString(when.toQDateTime().toLocalTime().date(), QStringLiteral("MMM d"));
}

// Compares moments, not days: a task due earlier today is overdue, one due exactly now is not.
bool isOverdue(const Task& task, const tessarine_client::DateTime& now) {
    if (!task.dueDate || task.status == TaskStatus::completed) return false;
    return task.dueDate->microsecondsSinceEpoch() < now.microsecondsSinceEpoch();
}

std::vector<TeamOption> teamOptions(const std::vector<Team>& owned, const std::vector<TeamMember>& memberships) {
    std::vector<TeamOption> out;
    // Shared by both loops, so a team that is owned and also joined appears once, under its owned
    // entry.
    std::set<UuidValue> seen;
    for (const auto& team : owned)
        if (seen.insert(team.id).second) out.push_back({team.id, QString::fromStdString(team.name)});
    for (const auto& m : memberships) {
        // Invitations not yet accepted and memberships without their team record are left out.
        if (!m.acceptedAt || !m.team) continue;
        if (seen.insert(m.team->id).second) out.push_back({m.team->id, QString::fromStdString(m.team->name)});
    }
    return out;
}

std::vector<MemberOption> memberOptions(const UuidValue& teamId, const std::vector<Team>& owned,
                                        const std::vector<TeamMember>& memberships) {
    const Team* team = nullptr;
    for (const auto& t : owned)
        if (t.id == teamId) team = &t;
    // An owned team without a name gives way to the first accepted membership that carries the
    // same team; if there is none, the nameless one is still used.
    if (!team || team->name.empty()) {
        const Team* viaMembership = nullptr;
        for (const auto& m : memberships)
            if (m.acceptedAt && m.team && m.team->id == teamId) {
                viaMembership = m.team.get();
                break;
            }
        if (viaMembership) team = viaMembership;
    }
    std::vector<MemberOption> out;
    if (!team) return out;
    std::set<UuidValue> seen;
    auto add = [&](const tessarine_client::AuthorProfile& p) {
        // The owner is added first, so an owner who is also listed as a member is not repeated.
        if (!seen.insert(p.id).second) return;
        out.push_back(
            {p.id, p.penName && !p.penName->empty() ? QString::fromStdString(*p.penName) : QStringLiteral("Unknown")});
    };
    if (team->owner) add(*team->owner);
    if (team->members)
        for (const auto& m : *team->members)
            if (m.acceptedAt && m.profile) add(*m.profile);
    return out;
}

// Lists each parent right before its children: a book with one draft and two chapters of one scene
// each gives project, book, draft, chapter, scene, chapter, scene. A missing level ends only its
// own branch.
std::vector<LinkableElement> linkableElements(const std::optional<tessarine_client::Project>& project) {
    std::vector<LinkableElement> out;
    if (!project) return out;
    auto text = [](const std::string& s) { return QString::fromStdString(s); };
    out.push_back({project->id, QStringLiteral("Project: ") + text(project->name), QStringLiteral("project")});
    if (!project->books) return out;
    for (const auto& book : *project->books) {
        out.push_back({book.id, QStringLiteral("Book: ") + text(book.title), QStringLiteral("book")});
        if (!book.drafts) continue;
        for (const auto& draft : *book.drafts) {
            out.push_back({draft.id, QStringLiteral("Draft: ") + text(draft.name), QStringLiteral("draft")});
            if (!draft.chapters) continue;
            for (const auto& chapter : *draft.chapters) {
                out.push_back(
                    {chapter.id, QStringLiteral("Chapter: ") + text(chapter.title), QStringLiteral("chapter")});
                if (!chapter.scenes) continue;
                for (const auto& scene : *chapter.scenes)
                    out.push_back({scene.id, QStringLiteral("Scene: ") + text(scene.title), QStringLiteral("scene")});
            }
        }
    }
    return out;
}

}  // namespace tessarine_studio
