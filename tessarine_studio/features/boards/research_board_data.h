#pragma once

// Research-board records: the project's board list (server, cache fallback), the write facade
// that creates, saves and deletes boards online or offline, and the board autosave setting.
// The board's content travels as opaque text here.

#include "core/local/operation_queue.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/record_write_services.h"
#include "core/registry/kind_live.h"
#include "core/state/provider.h"

#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tessarine_studio {

class ProviderContainer;

// The project's boards; an empty list without a project. Cached under "research_boards_<id>".
extern const FutureProviderFamily<std::vector<tessarine_client::ResearchBoard>,
                                  std::optional<tessarine_client::UuidValue>>
    researchBoardsProvider;

inline constexpr const char* kResearchBoardAutoSaveKey = "research_board_auto_save_enabled";

class ResearchBoardAutoSaveNotifier : public StoredFlagNotifier {
public:
    // On unless the author switched it off.
    ResearchBoardAutoSaveNotifier() : StoredFlagNotifier(kResearchBoardAutoSaveKey, true) {}
    void setEnabled(bool enabled) { set(enabled); }
};
extern const NotifierProvider<ResearchBoardAutoSaveNotifier> researchBoardAutoSaveProvider;

// What the facade takes from the rest of the studio; tests give recording stand-ins.
using ResearchBoardActionServices = RecordWriteServices;
inline const Provider<RecordWriteServices>& researchBoardActionServicesProvider = recordWriteServicesProvider;

class ResearchBoardActions {
public:
    // The server's board, or offline the local one under a new temporary id.
    static QCoro::Task<tessarine_client::ResearchBoard> createResearchBoard(ProviderContainer& scope,
                                                                            tessarine_client::ResearchBoard board);
    // The server's board, or offline the board unchanged.
    static QCoro::Task<tessarine_client::ResearchBoard> updateResearchBoard(ProviderContainer& scope,
                                                                            tessarine_client::ResearchBoard board);
    static QCoro::Task<void> deleteResearchBoard(ProviderContainer& scope, tessarine_client::ResearchBoard board);
};

// A board changed elsewhere: the project's list is read again; open editors take it when clean.
KindLive researchBoardLive();

}  // namespace tessarine_studio
