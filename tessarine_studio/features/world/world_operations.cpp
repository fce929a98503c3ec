/*
 * Describes how queued offline writes of world nodes, notes and planning folders are replayed
 * against the server. Each function returns a list that pairs a stored name from WorldOp with a
 * coroutine, which reads its arguments from the entry's JSON payload and awaits the matching
 * client call. Create coroutines also hand back an id, while update, delete and move return
 * nothing.
 */
#include "features/world/world_operations.h"

#include "core/local/operation_payload.h"

#include "protocol/client.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/world_building_records.h"

namespace tessarine_studio {

using namespace tessarine_client;
using namespace payload;

std::vector<OperationType> worldNodeOperationTypes() {
    using namespace WorldOp;
    std::vector<OperationType> types;
    types.push_back(createType(createWorldNode, [](Client& c, const Json& p) -> Created {
        // The id comes from the record the server answers with, not from the payload.
        co_return idOf(co_await c.world.createNode(record<WorldNode>(p, "nodeJson")));
    }));
    // Updates carry the whole record under "nodeJson", so the code that queues an entry has to
    // write that same key.
    types.push_back(writeType(updateWorldNode, {"id"}, [](Client& c, const Json& p) -> Write {
        co_await c.world.updateNode(record<WorldNode>(p, "nodeJson"));
    }));
    types.push_back(writeType(deleteWorldNode, {},
                              [](Client& c, const Json& p) -> Write { co_await c.world.deleteNode(id(p, "id")); }));
    types.push_back(writeType(moveWorldNode, {}, [](Client& c, const Json& p) -> Write {
        // The parent is read as optional, unlike the node's own id and the new sort order, which a
        // move always reads.
        co_await c.world.moveNode(id(p, "id"), optionalId(p, "newParentId"), integer(p, "newSortOrder"));
    }));
    return types;
}

std::vector<OperationType> noteOperationTypes() {
    using namespace WorldOp;
    std::vector<OperationType> types;
    types.push_back(createType(createNote, [](Client& c, const Json& p) -> Created {
        co_return idOf(co_await c.note.createNote(record<Note>(p, "noteJson")));
    }));
    types.push_back(writeType(updateNote, {"id"}, [](Client& c, const Json& p) -> Write {
        co_await c.note.updateNote(record<Note>(p, "noteJson"));
    }));
    types.push_back(writeType(deleteNote, {},
                              [](Client& c, const Json& p) -> Write { co_await c.note.deleteNote(id(p, "id")); }));
    return types;
}

std::vector<OperationType> planningFolderOperationTypes() {
    using namespace WorldOp;
    std::vector<OperationType> types;
    types.push_back(createType(createPlanningFolder, [](Client& c, const Json& p) -> Created {
        // Folders keep their record under "folderJson", where notes use "noteJson" and world nodes
        // "nodeJson".
        co_return idOf(co_await c.planningFolder.createFolder(record<PlanningFolder>(p, "folderJson")));
    }));
    types.push_back(writeType(updatePlanningFolder, {"id"}, [](Client& c, const Json& p) -> Write {
        co_await c.planningFolder.updateFolder(record<PlanningFolder>(p, "folderJson"));
    }));
    types.push_back(writeType(deletePlanningFolder, {}, [](Client& c, const Json& p) -> Write {
        co_await c.planningFolder.deleteFolder(id(p, "id"));
    }));
    return types;
}

}  // namespace tessarine_studio
