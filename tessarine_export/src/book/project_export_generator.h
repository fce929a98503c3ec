#pragma once

// A whole project as one ZIP archive of Markdown files and Mermaid diagrams.

#include "book/book_input.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/plot_records.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/timeline_records.h"
#include "protocol/definitions/world_building_records.h"

#include <QByteArray>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tessarine_export {

class ProjectExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ProjectExportInput {
    tessarine_client::Project project;
    SceneContents sceneContents;
    std::vector<tessarine_client::WorldNode> worldNodes;
    std::vector<tessarine_client::PlanningFolder> planningFolders;
    std::vector<tessarine_client::MindMap> mindMaps;
    std::vector<tessarine_client::ResearchBoard> researchBoards;
    std::vector<tessarine_client::Timeline> timelines;
    std::vector<tessarine_client::Plot> plots;
    std::vector<tessarine_client::Note> notes;
    std::function<void(const std::string&)> onProgress;
};

struct ProjectExportGenerator {
    // The archive; throws ProjectExportError("Failed to encode project archive.").
    static QByteArray generate(const ProjectExportInput& input);

    static std::string _sanitize(std::string_view text, std::string_view fallback);
    // Records the first free name (compared in lower case) in `taken` and returns it.
    static std::string _unique(std::unordered_set<std::string>& taken, const std::string& base);
    static std::string _num(std::size_t n);
    static std::string _cell(std::string_view text);
    static std::string _deltaToMarkdown(const std::optional<std::string>& text);
};

}  // namespace tessarine_export
