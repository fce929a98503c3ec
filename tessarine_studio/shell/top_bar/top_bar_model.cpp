/*
 * Turns plain data into the texts and rows the top bar shows, without touching a widget. The
 * functions share no state: the current time, the project lists and the registry all come in as
 * arguments, so the same input gives the same result. Search grouping first lays out empty groups
 * in display order, then fills them and drops those without hits.
 */
#include "shell/top_bar/top_bar_model.h"

#include "core/navigation/tessarine_section.h"
#include "core/registry/registries.h"

#include "protocol/definitions/project_record.h"
#include "protocol/definitions/update_reorder_search_and_link_records.h"

#include <algorithm>
#include <array>

namespace tessarine_studio {

// The limits are tested in rising order and the divisions round down: 150 seconds gives "2 min
// ago", 7199 still "1 hr ago". A save time later than now gives negative seconds and reads "just
// now".
QString saveAgeLabel(const std::optional<QDateTime>& lastSaved, const QDateTime& now) {
    if (!lastSaved) return QStringLiteral("Auto-saved");
    const qint64 seconds = lastSaved->secsTo(now);
    if (seconds < 60) return QStringLiteral("Auto-saved just now");
    if (seconds < 120) return QStringLiteral("Auto-saved 1 min ago");
    if (seconds < 3600) return QStringLiteral("Auto-saved %1 min ago").arg(seconds / 60);
    if (seconds < 7200) return QStringLiteral("Auto-saved 1 hr ago");
    return QStringLiteral("Auto-saved %1 hr ago").arg(seconds / 3600);
}

QString wordCountText(qint64 count) { return QString::number(count) + QStringLiteral(" words"); }

double dailyGoalProgress(qint64 words, std::optional<qint64> goal) {
    const qint64 g = goal.value_or(0);
    // A missing goal has become 0 here, so this also keeps the division below from dividing by
    // zero.
    if (g < 1) return 0;
    return std::clamp(static_cast<double>(words) / static_cast<double>(g), 0.0, 1.0);
}

QString cachingTooltip(int warmed, int total) {
    return QStringLiteral("Caching offline content (%1/%2 scenes)").arg(warmed).arg(total);
}

std::vector<ProjectSelectorEntry> projectSelectorEntries(const std::vector<tessarine_client::Project>& own,
                                                         const std::vector<tessarine_client::Project>& team) {
    std::vector<ProjectSelectorEntry> entries;
    // With no team projects the list is flat, without headers.
    const bool grouped = !team.empty();
    if (grouped) entries.push_back({true, false, QStringLiteral("MY PROJECTS"), {}});
    for (const auto& p : own)
        entries.push_back({false, false, QString::fromStdString(p.name), QString::fromStdString(p.id.toString())});
    if (grouped) {
        entries.push_back({true, true, QStringLiteral("TEAM PROJECTS"), {}});
        for (const auto& p : team)
            entries.push_back({false, true, QString::fromStdString(p.name), QString::fromStdString(p.id.toString())});
    }
    return entries;
}

bool searchableQuery(const QString& text) { return text.trimmed().size() >= 2; }

namespace {
struct Kind {
    const char* type;
    const char* heading;
    const char* icon;
};
// The records every project has.
constexpr std::array<Kind, 4> kProjectKinds = {{
    {"project", "Projects", "leaf"},
    {"book", "Books", "openBook"},
    {"chapter", "Chapters", "list"},
    {"scene", "Scenes", "document"},
}};
}  // namespace

std::vector<SearchGroup> groupSearchResults(const std::vector<tessarine_client::SearchResult>& results,
                                            const Registries& kinds) {
    std::vector<SearchGroup> order;
    for (const Kind& kind : kProjectKinds)
        order.push_back({kind.type, QString::fromLatin1(kind.heading), QString::fromLatin1(kind.icon), {}});
    std::vector<const KindSpec*> searched;
    for (const KindSpec* kind : kinds.kinds())
        if (!kind->search.heading.isEmpty()) searched.push_back(kind);
    // Stable, so kinds with the same place keep the order the registry lists them in.
    std::stable_sort(searched.begin(), searched.end(),
                     [](const KindSpec* a, const KindSpec* b) { return a->search.place < b->search.place; });
    for (const KindSpec* kind : searched)
        order.push_back({kind->storedName.toStdString(), kind->search.heading, kind->search.icon, {}});

    std::vector<SearchGroup> groups;
    for (SearchGroup& group : order) {
        // The hits are pointers into results, so the caller must keep that vector alive and
        // unchanged for as long as it uses the groups.
        for (const auto& r : results)
            if (r.resultType == group.resultType) group.hits.push_back(&r);
        if (!group.hits.empty()) groups.push_back(std::move(group));
    }
    return groups;
}

// An unknown or empty hint leads to the projects section.
TessarineSection searchTargetSection(const std::string& sectionHint) {
    if (sectionHint == "manuscript" || sectionHint == "worldBuilding" || sectionHint == "planning")
        return TessarineSection::workspace;
    return TessarineSection::projects;
}

}  // namespace tessarine_studio
