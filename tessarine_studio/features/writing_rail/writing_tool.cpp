/*
 * Maps tools to their names, labels and indices through one table, and holds the rules for
 * showing, restoring and counting them. The functions keep no state, so the caller passes in the
 * AI and quest flags.
 */
#include "features/writing_rail/writing_tool.h"

#include <array>

namespace tessarine_studio {

namespace {

struct ToolInfo {
    const char* name;
    const char* label;
};

// Rows are looked up by enum value, so they must stand in the order of WritingTool; a swapped pair
// would compile and give both tools the wrong label and name.
constexpr std::array<ToolInfo, kWritingToolCount> kTools{{
    {"goals", "Goals & Insights"},
    {"questTracker", "Quest Tracker"},
    {"tags", "Scene Tags"},
    {"world", "World Building"},
    {"timeline", "Timeline Events"},
    {"comments", "Comments"},
    {"trackChanges", "Track Changes"},
    {"search", "Search Manuscript"},
    {"spellcheck", "Spellcheck"},
    {"revisions", "Snapshots"},
    {"settings", "Settings"},
    {"aiAssist", "AI Assist"},
    {"aiChat", "AI Chat"},
    {"readAloud", "Read Aloud"},
    {"blogExport", "Copy for Blog"},
    {"style", "Style Check"},
}};

}  // namespace

std::optional<WritingTool> writingToolAt(qint64 index) {
    // The range is checked on the full 64-bit value before the cast, so a huge stored number is
    // refused instead of being narrowed into a valid index.
    if (index < 0 || index >= kWritingToolCount) return std::nullopt;
    return static_cast<WritingTool>(index);
}

QString writingToolLabel(WritingTool tool) { return QString::fromUtf8(kTools[writingToolIndex(tool)].label); }

QString writingToolName(WritingTool tool) { return QString::fromUtf8(kTools[writingToolIndex(tool)].name); }

// The match is exact and case-sensitive: "trackChanges" is found, "trackchanges" gives none.
std::optional<WritingTool> writingToolByName(const QString& name) {
    for (int i = 0; i < kWritingToolCount; ++i)
        if (name == QLatin1String(kTools[i].name)) return static_cast<WritingTool>(i);
    return std::nullopt;
}

bool isAiTool(WritingTool tool) { return tool == WritingTool::aiAssist || tool == WritingTool::aiChat; }

bool isSceneBoundTool(WritingTool tool) {
    switch (tool) {
        case WritingTool::comments:
        case WritingTool::trackChanges:
        case WritingTool::revisions:
        case WritingTool::aiAssist:
        case WritingTool::aiChat:
        case WritingTool::readAloud:
        case WritingTool::blogExport:
        case WritingTool::style:
            return true;
        // A newly added tool lands here and keeps its panel across scenes unless it is listed
        // above.
        default:
            return false;
    }
}

bool isWritingToolShown(WritingTool tool, bool aiEnabled, bool questsEnabled) {
    if (isAiTool(tool)) return aiEnabled;
    if (tool == WritingTool::questTracker) return questsEnabled;
    return true;
}

// With AI off, a stored 11 (aiAssist) gives the default tool, while 8 gives spellcheck; with AI
// on, 11 is restored.
WritingTool resolvePersistedTool(std::optional<qint64> index, WritingTool defaultTool, bool aiEnabled) {
    if (!index) return defaultTool;
    const auto tool = writingToolAt(*index);
    if (!tool) return defaultTool;
    if (isAiTool(*tool) && !aiEnabled) return defaultTool;
    return *tool;
}

std::optional<QString> railBadgeText(int count) {
    if (count < 1) return std::nullopt;
    if (count > 99) return QStringLiteral("99+");
    return QString::number(count);
}

}  // namespace tessarine_studio
