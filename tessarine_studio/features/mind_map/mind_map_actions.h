#pragma once

// The one road for mind-map record writes: online through the server, offline into the cached
// list and the offline queue. Plus the mind-map autosave setting.

#include "core/providers/navigation_provider.h"
#include "core/state/provider.h"

#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"

#include <QCoro/QCoroTask>

namespace tessarine_studio {

class ProviderContainer;

inline constexpr const char* kMindMapAutoSaveKey = "mind_map_auto_save_enabled";

class MindMapAutoSaveNotifier : public StoredFlagNotifier {
public:
    // On unless the author switched it off.
    MindMapAutoSaveNotifier() : StoredFlagNotifier(kMindMapAutoSaveKey, true) {}
    void setEnabled(bool enabled) { set(enabled); }
};
extern const NotifierProvider<MindMapAutoSaveNotifier> mindMapAutoSaveProvider;

class MindMapActions {
public:
    // The server's map, or offline the local one under a new temporary id.
    static QCoro::Task<tessarine_client::MindMap> createMindMap(ProviderContainer& scope,
                                                                tessarine_client::MindMap map);
    // The server's map, or offline the map unchanged.
    static QCoro::Task<tessarine_client::MindMap> updateMindMap(ProviderContainer& scope,
                                                                tessarine_client::MindMap map);
    static QCoro::Task<void> deleteMindMap(ProviderContainer& scope, tessarine_client::MindMap map);
};

}  // namespace tessarine_studio
