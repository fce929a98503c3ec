#pragma once

// The writing rail's tools in rail order, and the small rules that decide which tool a stored
// index restores and what a count badge reads. The index is what the preferences store.

#include <QString>

#include <optional>

namespace tessarine_studio {

enum class WritingTool {
    goals,
    questTracker,
    tags,
    world,
    timeline,
    comments,
    trackChanges,
    search,
    spellcheck,
    revisions,
    settings,
    aiAssist,
    aiChat,
    readAloud,
    blogExport,
    style,
};

inline constexpr int kWritingToolCount = 16;

inline int writingToolIndex(WritingTool tool) { return static_cast<int>(tool); }
// None outside 0..15.
std::optional<WritingTool> writingToolAt(qint64 index);
// "Goals & Insights", "Search Manuscript", …: the button's tooltip and the panel's title.
QString writingToolLabel(WritingTool tool);
// "goals", "trackChanges", …: the name the workspace's keys ask for.
QString writingToolName(WritingTool tool);
std::optional<WritingTool> writingToolByName(const QString& name);

bool isAiTool(WritingTool tool);
// Panels made anew for every scene; the others keep their state while their tool stays shown.
bool isSceneBoundTool(WritingTool tool);
// Whether the tool's button is on the rail.
bool isWritingToolShown(WritingTool tool, bool aiEnabled, bool questsEnabled);

// The tool a stored index restores: the default for no index, one outside the tools, or an AI
// tool while AI is off. The quest tracker comes back whether or not quests are on.
WritingTool resolvePersistedTool(std::optional<qint64> index, WritingTool defaultTool, bool aiEnabled);

// A count badge's text: none for 0 (or less), the count up to 99, then "99+".
std::optional<QString> railBadgeText(int count);

}  // namespace tessarine_studio
