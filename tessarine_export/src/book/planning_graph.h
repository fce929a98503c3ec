/*
 * Declares the plain records that stored planning JSON is read into, and the functions that turn
 * planning data into Mermaid text. Ids are kept as text and links name their ends by id, so a link
 * may point at a node that is not there; the diagram writers skip such links.
 */
#pragma once

// Lenient readers of mind-map and research-board content, and planning diagrams as Mermaid text.

#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/timeline_records.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessarine_export {

struct MindMapNode {
    std::string id, text;
};
struct MindMapLink {
    std::string fromNodeId, toNodeId;
};
struct MindMapContent {
    std::vector<MindMapNode> nodes;
    std::vector<MindMapLink> links;
    static MindMapContent deserialize(std::string_view text);
};

// Stored content gives the type as a number that is cast to this enum, so the order of the names
// is part of the format.
enum class ElementType { text, image, shape, group };
struct CanvasElement {
    std::string id, content;
    ElementType type = ElementType::text;
};
struct CanvasConnection {
    std::string fromId, toId, label;
};
struct ResearchBoardContent {
    std::vector<CanvasElement> elements;
    std::vector<CanvasConnection> connections;
    static ResearchBoardContent deserialize(std::string_view text);
};

namespace mermaid {
std::string lineText(std::string_view text);
std::string label(std::string_view text);
std::string numericLabel(double value);
std::string mindMap(const tessarine_client::MindMap& map);
std::string researchBoard(const tessarine_client::ResearchBoard& board);
std::string timeline(const tessarine_client::Timeline& timeline);
}  // namespace mermaid

}  // namespace tessarine_export
