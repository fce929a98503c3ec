#pragma once

// The top bar's texts and choices, apart from its widgets.

#include <QDateTime>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace tessarine_client {
struct SearchResult;
struct Project;
}  // namespace tessarine_client

namespace tessarine_studio {

enum class TessarineSection;
class Registries;

// "Auto-saved", "Auto-saved just now", "Auto-saved 3 min ago", "Auto-saved 2 hr ago".
QString saveAgeLabel(const std::optional<QDateTime>& lastSaved, const QDateTime& now);
// "12345 words": plain digits, "words" also for one.
QString wordCountText(qint64 count);
// The daily-goal ring's value: words over goal, 0..1; 0 without a goal of at least 1.
double dailyGoalProgress(qint64 words, std::optional<qint64> goal);
// "Caching offline content (3/10 scenes)".
QString cachingTooltip(int warmed, int total);

// One row of the project selector: a group header (no id) or a project.
struct ProjectSelectorEntry {
    bool header = false;
    bool team = false;
    QString text;
    QString projectId;
};
// MY PROJECTS / TEAM PROJECTS headers only when there are team projects.
std::vector<ProjectSelectorEntry> projectSelectorEntries(const std::vector<tessarine_client::Project>& own,
                                                         const std::vector<tessarine_client::Project>& team);

// ---- search ----

// A search runs for text of two or more characters once trimmed; the text goes as typed.
bool searchableQuery(const QString& text);
inline constexpr int kSearchDelayMs = 350;

struct SearchGroup {
    std::string resultType;
    QString heading;
    QString icon;  // the shell's icon name of its hits
    std::vector<const tessarine_client::SearchResult*> hits;  // the server's order
};
// The hits grouped by kind: projects, books, chapters and scenes first, then the kinds that show
// their hits, by place; kinds nobody registered are left out.
std::vector<SearchGroup> groupSearchResults(const std::vector<tessarine_client::SearchResult>& results,
                                            const Registries& kinds);
// The section a hit lives in: the workspace for manuscript, world-building and planning hits.
TessarineSection searchTargetSection(const std::string& sectionHint);

}  // namespace tessarine_studio
