/*
 * Works out every number, list, text and style the dashboard shows from records passed in, without
 * reading a clock or a provider. The caller hands over "now" and "today", so results change only
 * with the arguments and, for calendar dates, the local time zone. Both task lists filter first
 * and then sort with taskBefore, which leans on taskRank. Activity styles ask the registries first
 * and fall back to a built-in table; the list of components is the one thing kept between calls.
 */
#include "features/dashboard/dashboard_figures.h"

#include "core/registry/kind_events.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/enum_codec.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace tessarine_studio {

using tessarine_client::DateTime;
using tessarine_client::Draft;
using tessarine_client::EventComponent;
using tessarine_client::Task;

// Walks projects, books, drafts, chapters and scenes in nested loops. An absent list ends that
// branch, but what holds it has already been counted: a book without drafts still adds 1 to books.
LibraryFigures libraryFigures(const std::vector<tessarine_client::Project>& projects) {
    LibraryFigures f;
    for (const auto& project : projects) {
        ++f.projects;
        if (!project.books) continue;
        for (const auto& book : *project.books) {
            ++f.books;
            // The test for an empty list also protects size() - 1 below, which would wrap around
            // at zero.
            if (!book.drafts || book.drafts->empty()) continue;
            f.drafts += static_cast<std::int64_t>(book.drafts->size());
            // Starts from the last draft and lets an active one replace it; with several active,
            // the last of them wins. For drafts A (active) and B, drafts grows by 2 but only A's
            // chapters are read.
            const Draft* manuscript = &book.drafts->at(book.drafts->size() - 1);
            for (const Draft& d : *book.drafts)
                if (d.isActive) manuscript = &d;
            if (!manuscript->chapters) continue;
            for (const auto& chapter : *manuscript->chapters) {
                ++f.chapters;
                if (!chapter.scenes) continue;
                for (const auto& scene : *chapter.scenes) {
                    ++f.scenes;
                    f.words += std::max<std::int64_t>(0, scene.wordCount);
                }
            }
        }
    }
    return f;
}

CommunityFigures communityFigures(const std::vector<tessarine_client::DiscussionPost>& ownPosts) {
    CommunityFigures f;
    for (const auto& p : ownPosts) {
        ++f.posts;
        f.comments += p.commentCount;
        f.upvotes += p.upvotes;
    }
    return f;
}

// Reaching the count is enough: with repeatable 3, two completions add 0 and three or more add 1.
int completedQuests(const tessarine_client::QuestBoard& board) {
    int done = 0;
    for (const auto& e : board.entries) done += e.completionsThisPeriod >= e.quest->repeatable ? 1 : 0;
    return done;
}

// Level 3 starts at 50 * 3 * 2 = 300. With 450 points and the next level at 600, span is 300,
// progress 150, fraction 0.5 and remaining 150.
QuestBanner questBanner(std::int64_t level, std::int64_t points, std::int64_t nextLevelAt) {
    constexpr std::int64_t kMax = std::int64_t(1) << 30;
    const std::int64_t start = 50 * level * (level - 1);
    // The lower bound of 1 keeps the division below defined when nextLevelAt is not above start,
    // and gives the next clamp a valid upper bound.
    const std::int64_t span = std::clamp<std::int64_t>(nextLevelAt - start, 1, kMax);
    const std::int64_t progress = std::clamp<std::int64_t>(points - start, 0, span);
    QuestBanner b;
    b.fraction = static_cast<double>(progress) / static_cast<double>(span);
    b.remaining = std::clamp<std::int64_t>(nextLevelAt - points, 0, kMax);
    b.nextLevel = level + 1;
    return b;
}

int taskRank(const std::string& priority) {
    if (priority == "high") return 0;
    if (priority == "medium") return 1;
    return 2;
}

// A high task without a date still precedes a medium one that is overdue, because rank decides
// before dates are looked at.
bool taskBefore(const Task& a, const Task& b) {
    const int ra = taskRank(a.priority);
    const int rb = taskRank(b.priority);
    if (ra != rb) return ra < rb;
    // Returns even when the dates are equal, so titles never separate two dated tasks; the stable
    // sort then leaves them in the order they came.
    if (a.dueDate && b.dueDate) return a.dueDate->microsecondsSinceEpoch() < b.dueDate->microsecondsSinceEpoch();
    if (a.dueDate.has_value() != b.dueDate.has_value()) return a.dueDate.has_value();
    return QString::fromStdString(a.title).toLower() < QString::fromStdString(b.title).toLower();
}

// The instant is converted to local time before its date is taken: 23:30 UTC is already tomorrow
// in a zone two hours ahead. A task without a due date is never due today.
bool isDueToday(const Task& task, const QDate& today) {
    return task.dueDate && task.dueDate->toQDateTime().toLocalTime().date() == today;
}

// The due date plays no part in the choice, so a task in progress that is due today appears in
// this list and in tasksDueToday.
std::vector<Task> tasksInProgress(const std::vector<Task>& tasks) {
    std::vector<Task> out;
    for (const auto& t : tasks)
        if (t.status == "in_progress") out.push_back(t);
    std::stable_sort(out.begin(), out.end(), taskBefore);
    return out;
}

std::vector<Task> tasksDueToday(const std::vector<Task>& tasks, const QDate& today) {
    std::vector<Task> out;
    for (const auto& t : tasks)
        if (t.status != "completed" && isDueToday(t, today)) out.push_back(t);
    std::stable_sort(out.begin(), out.end(), taskBefore);
    return out;
}

QColor priorityColour(const std::string& priority) {
    return priority == "high" || priority == "medium" ? QColor::fromRgba(0xFF6366F1) : QColor::fromRgba(0xFF6F8A7A);
}

// Division truncates, so 119 seconds reads "1m ago" and 7 days exactly is the first age shown as a
// date. A time later than now gives a negative difference and reads "Just now".
QString formatTimestamp(const std::optional<DateTime>& time, const DateTime& now) {
    if (!time) return QString();
    const std::int64_t seconds = (now.microsecondsSinceEpoch() - time->microsecondsSinceEpoch()) / 1'000'000;
    if (seconds < 60) return QStringLiteral("Just now");
    if (seconds < 3600) return QString::number(seconds / 60) + QStringLiteral("m ago");
    if (seconds < 86400) return QString::number(seconds / 3600) + QStringLiteral("h ago");
    if (seconds < 7 * 86400) return QString::number(seconds / 86400) + QStringLiteral("d ago");
    // The C locale keeps the month names English whatever the user's locale, in line with the
    // fixed English texts above.
    return QLocale::c().toString(time->toQDateTime().toLocalTime().date(), QStringLiteral("MMM d"));
}

QString greetingName(const tessarine_client::AuthorProfile* profile) {
    if (!profile || !profile->penName) return QStringLiteral("Author");
    const QString name = QString::fromStdString(*profile->penName);
    return name.trimmed().isEmpty() ? QStringLiteral("Author") : name;
}

// A registered kind wins over the table below, so an entry in the switch matters only while no
// registered event answers to that component.
ComponentStyle componentStyle(const Registries& registries, EventComponent component) {
    if (const KindEvent* event = kindEvent(registries, component))
        return {event->activity.icon, event->activity.colour, event->activity.label};
    switch (component) {
        case EventComponent::project:
            return {QStringLiteral("folder_outlined"), QColor::fromRgba(0xFF7C5CBF), QStringLiteral("Project")};
        case EventComponent::book:
            return {QStringLiteral("book_outlined"), QColor::fromRgba(0xFF3B7DD8), QStringLiteral("Book")};
        case EventComponent::draft:
            return {QStringLiteral("description_outlined"), QColor::fromRgba(0xFF0097A7), QStringLiteral("Draft")};
        case EventComponent::chapter:
            return {QStringLiteral("format_list_bulleted_rounded"), QColor::fromRgba(0xFFE67E22), QStringLiteral("Chapter")};
        case EventComponent::scene:
            return {QStringLiteral("text_snippet_outlined"), QColor::fromRgba(0xFF27AE60), QStringLiteral("Scene")};
        case EventComponent::collaboration:
            return {QStringLiteral("people_outlined"), QColor::fromRgba(0xFF2980B9), QStringLiteral("Collaboration")};
        case EventComponent::task:
            return {QStringLiteral("check_circle_outline"), QColor::fromRgba(0xFF27AE60), QStringLiteral("Task")};
        case EventComponent::backup:
            return {QStringLiteral("backup_outlined"), QColor::fromRgba(0xFF0097A7), QStringLiteral("Backup")};
        default:
            // The server's, and a kind's whose feature is not in this build.
            break;
    }
    return {QStringLiteral("cloud_outlined"), QColor::fromRgba(0xFF607D8B), QStringLiteral("Server")};
}

// Built once, on the first call. Turning an index into a component relies on the enum's values
// running from 0 without gaps, in the order of its names.
const std::vector<EventComponent>& allComponents() {
    static const std::vector<EventComponent> all = [] {
        std::vector<EventComponent> out;
        const auto& names = tessarine_client::EnumTraits<EventComponent>::info.names;
        for (std::size_t i = 0; i < names.size(); ++i) out.push_back(static_cast<EventComponent>(i));
        return out;
    }();
    return all;
}

// Element i is the style of allComponents()[i], so the two lists can be read side by side.
std::vector<ComponentStyle> componentStyles(const Registries& registries) {
    std::vector<ComponentStyle> out;
    for (EventComponent c : allComponents()) out.push_back(componentStyle(registries, c));
    return out;
}

}  // namespace tessarine_studio
