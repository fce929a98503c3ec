#pragma once
// Cache keys (core local): the one place where cache entries are named.

#include "protocol/uuid_value.h"

#include <string>
#include <string_view>

namespace tessarine_studio::CK {

// Cache keys: a fixed prefix and the text of an id. Every reader and writer of one kind of
// cached data builds its key here, so the two can never drift apart.
inline std::string key(std::string_view prefix, std::string_view id) {
    std::string k;
    k.reserve(prefix.size() + id.size());
    k += prefix;
    k += id;
    return k;
}

#define TESSARINE_CACHE_KEY(name, prefix)                                    \
    inline std::string name(std::string_view id) { return key(prefix, id); } \
    inline std::string name(const tessarine_client::UuidValue& id) { return key(prefix, id.toString()); }

TESSARINE_CACHE_KEY(profile, "profile_")  // the session's authUserId, not the profile id
TESSARINE_CACHE_KEY(currentProject, "current_project_")
TESSARINE_CACHE_KEY(projectList, "project_list_")
// Under the list's prefix, so clearing the content cache keeps it with the list.
TESSARINE_CACHE_KEY(projectFullList, "project_list_full_")
TESSARINE_CACHE_KEY(sceneContent, "scene_")
// The text typed into a scene since its last save: kept by "clear cache" like the queue.
TESSARINE_CACHE_KEY(sceneJournal, "journal_scene_")
TESSARINE_CACHE_KEY(worldNodes, "world_nodes_")
TESSARINE_CACHE_KEY(worldNodeTemplates, "world_node_templates_")
TESSARINE_CACHE_KEY(timelines, "timelines_")
TESSARINE_CACHE_KEY(plots, "plots_")
TESSARINE_CACHE_KEY(plot, "plot_")
TESSARINE_CACHE_KEY(researchBoards, "research_boards_")
TESSARINE_CACHE_KEY(mindMaps, "mind_maps_")
TESSARINE_CACHE_KEY(notes, "notes_")
TESSARINE_CACHE_KEY(tasks, "tasks_")
TESSARINE_CACHE_KEY(planningFolders, "planning_folders_")
TESSARINE_CACHE_KEY(screenplayDocument, "screenplay_document_")

#undef TESSARINE_CACHE_KEY

// The offline operation queue.
inline constexpr std::string_view opQueue = "op_queue";

}  // namespace tessarine_studio::CK
