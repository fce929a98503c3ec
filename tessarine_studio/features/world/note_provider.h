#pragma once

// Planning notes: the project's note list (fetched with the cache as fallback) and NoteActions,
// the one way notes are created, changed and deleted. Online a write calls the server and
// refreshes the list; offline it patches the cached list and queues an entry for the replay.
// Notes fire no application events.

#include "core/registry/kind_live.h"
#include "core/state/provider.h"

#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace tessarine_studio {

// Keyed by project id (none gives an empty list); cached under "notes_<projectId>".
extern const FutureProviderFamily<std::vector<tessarine_client::Note>, std::optional<tessarine_client::UuidValue>>
    notesProvider;

class NoteActions {
public:
    // Offline: the note under a new temporary id, added at the end of the cached list.
    static QCoro::Task<tessarine_client::Note> createNote(ProviderContainer& scope, tessarine_client::Note note);
    // Online: the server's copy; offline: the note given.
    static QCoro::Task<tessarine_client::Note> updateNote(ProviderContainer& scope, tessarine_client::Note note);
    static QCoro::Task<void> deleteNote(ProviderContainer& scope, tessarine_client::Note note);
};

// A note changed elsewhere: the project's notes are read again.
KindLive noteLive();

}  // namespace tessarine_studio
