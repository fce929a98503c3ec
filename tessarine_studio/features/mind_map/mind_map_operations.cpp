/*
 * Lists the create, update and delete operations of mind maps, each pairing a stored name with a
 * coroutine that rebuilds its arguments from the JSON payload and awaits the client's call.
 */
#include "features/mind_map/mind_map_operations.h"

#include "core/local/operation_payload.h"

#include "protocol/client.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"

namespace tessarine_studio {

using namespace tessarine_client;
using namespace payload;

std::vector<OperationType> mindMapOperationTypes() {
    using namespace MindMapOp;
    std::vector<OperationType> types;
    // Create and update take the whole record from "mindMapJson", delete only "id". Create alone
    // returns something, the id taken from the reply.
    types.push_back(createType(createMindMap, [](Client& c, const Json& p) -> Created {
        co_return idOf(co_await c.mindMap.createMindMap(record<MindMap>(p, "mindMapJson")));
    }));
    types.push_back(writeType(updateMindMap, {"id"}, [](Client& c, const Json& p) -> Write {
        co_await c.mindMap.updateMindMap(record<MindMap>(p, "mindMapJson"));
    }));
    types.push_back(writeType(deleteMindMap, {},
                              [](Client& c, const Json& p) -> Write { co_await c.mindMap.deleteMindMap(id(p, "id")); }));
    return types;
}

}  // namespace tessarine_studio
