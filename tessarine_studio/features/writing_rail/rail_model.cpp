/*
 * Moves the rail's three values between the preference store, the memory of the run and a
 * RailModel. A model starts from the run's memory, applyStored then overrides it with what the
 * preferences hold, and remember copies later changes back. The model itself writes no
 * preferences; that is left to writeRailPreferences.
 */
#include "features/writing_rail/rail_model.h"

#include "core/preferences/preference_store.h"

namespace tessarine_studio {

RailRunMemory& RailRunMemory::shared() {
    static RailRunMemory memory;
    return memory;
}

// A value missing from the store stays empty here, so that applyStored can choose its fallback.
StoredRailState readRailPreferences(const PreferenceStore& store) {
    using namespace rail_preference_keys;
    return StoredRailState{store.getBool(QString::fromLatin1(kCollapsed)),
                           store.getInt(QString::fromLatin1(kActiveTool)),
                           store.getBool(QString::fromLatin1(kPanelOpen))};
}

void writeRailPreferences(PreferenceStore& store, bool collapsed, int toolIndex, bool panelOpen) {
    using namespace rail_preference_keys;
    store.setBool(QString::fromLatin1(kCollapsed), collapsed);
    store.setInt(QString::fromLatin1(kActiveTool), toolIndex);
    store.setBool(QString::fromLatin1(kPanelOpen), panelOpen);
}

RailModel::RailModel(RailConfig config, bool aiEnabled, const RailRunMemory& memory)
    : config_(config),
      activeTool_(resolvePersistedTool(memory.toolIndex, config.defaultTool, aiEnabled)),
      panelOpen_(memory.panelOpen.value_or(config.initialPanelOpen)),
      collapsed_(memory.collapsed.value_or(config.initialCollapsed)) {}

void RailModel::applyStored(const StoredRailState& stored, bool aiEnabled, RailRunMemory& memory) {
    collapsed_ = stored.collapsed.value_or(config_.initialCollapsed);
    panelOpen_ = stored.panelOpen.value_or(true);
    memory.collapsed = collapsed_;
    memory.panelOpen = panelOpen_;
    // The stored index is remembered as it is, not the tool it resolved to, so a later rail can
    // resolve it again under its own AI setting.
    memory.toolIndex = stored.toolIndex;
    if (stored.toolIndex) activeTool_ = resolvePersistedTool(stored.toolIndex, config_.defaultTool, aiEnabled);
}

void RailModel::tapTool(WritingTool tool) {
    if (tool != activeTool_ || !panelOpen_) {
        activeTool_ = tool;
        panelOpen_ = true;
    }
}

bool RailModel::requestTool(WritingTool tool, bool aiEnabled, bool questsEnabled) {
    if (isAiTool(tool) && !aiEnabled) return false;
    if (tool == WritingTool::questTracker && !questsEnabled) return false;
    // All three conditions matter: asking for the active tool in a collapsed rail expands it
    // instead of closing its panel.
    if (tool == activeTool_ && panelOpen_ && !collapsed_) {
        panelOpen_ = false;
    } else {
        activeTool_ = tool;
        panelOpen_ = true;
        collapsed_ = false;
    }
    return true;
}

// The panel flag is left alone, so expanding the rail brings an open panel back.
void RailModel::toggleCollapsed() { collapsed_ = !collapsed_; }

void RailModel::closePanel() { panelOpen_ = false; }

// Does not expand a collapsed rail: the panel is marked open but stays out of view until then.
void RailModel::showWorldNode(const QString& worldNodeId) {
    activeTool_ = WritingTool::world;
    panelOpen_ = true;
    worldNode_ = worldNodeId;
}

void RailModel::remember(RailRunMemory& memory) const {
    memory.collapsed = collapsed_;
    memory.toolIndex = writingToolIndex(activeTool_);
    memory.panelOpen = panelOpen_;
}

}  // namespace tessarine_studio
