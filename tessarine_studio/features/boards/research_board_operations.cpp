#include "features/boards/research_board_operations.h"

#include "core/local/operation_payload.h"

#include "protocol/client.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"

namespace tessarine_studio {

using namespace tessarine_client;
using namespace payload;

std::vector<OperationType> researchBoardOperationTypes() {
    using namespace BoardOp;
    std::vector<OperationType> types;
    types.push_back(createType(createResearchBoard, [](Client& c, const Json& p) -> Created {
        co_return idOf(co_await c.researchBoard.createResearchBoard(record<ResearchBoard>(p, "boardJson")));
    }));
    types.push_back(writeType(updateResearchBoard, {"id"}, [](Client& c, const Json& p) -> Write {
        co_await c.researchBoard.updateResearchBoard(record<ResearchBoard>(p, "boardJson"));
    }));
    types.push_back(writeType(deleteResearchBoard, {}, [](Client& c, const Json& p) -> Write {
        co_await c.researchBoard.deleteResearchBoard(id(p, "id"));
    }));
    return types;
}

}  // namespace tessarine_studio
