#pragma once

// The writing rail's state without widgets: which tool is active, whether its panel is open and
// whether the rail is collapsed, with the rules of taps, requests and the collapse toggle. The
// three values are remembered for the run (every rail of the run starts from the last one) and
// stored in the device's preferences.

#include "features/writing_rail/writing_tool.h"

#include <QString>

#include <optional>

namespace tessarine_studio {

class PreferenceStore;

namespace rail_preference_keys {
inline constexpr const char* kCollapsed = "toolbar_rail_collapsed";
inline constexpr const char* kActiveTool = "toolbar_active_tool";
inline constexpr const char* kPanelOpen = "toolbar_panel_open";
}  // namespace rail_preference_keys

// Shared by every rail of the process; each value empty until first set.
struct RailRunMemory {
    std::optional<bool> collapsed;
    std::optional<qint64> toolIndex;
    std::optional<bool> panelOpen;
    static RailRunMemory& shared();
};

struct StoredRailState {
    std::optional<bool> collapsed;
    std::optional<qint64> toolIndex;
    std::optional<bool> panelOpen;
};

StoredRailState readRailPreferences(const PreferenceStore& store);
void writeRailPreferences(PreferenceStore& store, bool collapsed, int toolIndex, bool panelOpen);

struct RailConfig {
    WritingTool defaultTool = WritingTool::goals;
    bool initialPanelOpen = false;
    bool initialCollapsed = false;
};

class RailModel {
public:
    // The start values: what this run remembers, else the configuration's.
    RailModel(RailConfig config, bool aiEnabled, const RailRunMemory& memory = RailRunMemory::shared());

    WritingTool activeTool() const { return activeTool_; }
    bool panelOpen() const { return panelOpen_; }
    bool collapsed() const { return collapsed_; }
    bool panelVisible() const { return panelOpen_ && !collapsed_; }
    const std::optional<QString>& worldNodeToFocus() const { return worldNode_; }
    const RailConfig& config() const { return config_; }

    // The preferences once read: an absent panel flag counts as open, an absent collapsed flag
    // as the configuration's; the tool changes only when one is stored. Remembers them for the run.
    void applyStored(const StoredRailState& stored, bool aiEnabled, RailRunMemory& memory = RailRunMemory::shared());

    // A tap on a tool's button. Tapping the tool whose panel is open changes nothing.
    void tapTool(WritingTool tool);
    // A request from the host: false when ignored (an AI tool while AI is off, the quest tracker
    // while quests are off). The tool shown in an open, expanded panel closes; any other opens
    // and expands the rail.
    bool requestTool(WritingTool tool, bool aiEnabled, bool questsEnabled);
    void toggleCollapsed();
    void closePanel();
    void showWorldNode(const QString& worldNodeId);

    // Remembers the three values for the run (call before writing them).
    void remember(RailRunMemory& memory = RailRunMemory::shared()) const;

private:
    RailConfig config_;
    WritingTool activeTool_;
    bool panelOpen_;
    bool collapsed_;
    std::optional<QString> worldNode_;
};

}  // namespace tessarine_studio
