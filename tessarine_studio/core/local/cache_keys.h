#pragma once
// Cache keys (core local): the one place where cache entries are named.

#include "protocol/uuid_value.h"

#include <string>
#include <string_view>

namespace tessarine_studio::CK {

// Cache keys: a fixed prefix and the text of an id. Every reader and writer of one kind of
// cached data builds its key from one Key, so the two can never drift apart. A feature names the
// keys of its own kinds beside its providers, in this namespace.
inline std::string key(std::string_view prefix, std::string_view id) {
    std::string k;
    k.reserve(prefix.size() + id.size());
    k += prefix;
    k += id;
    return k;
}

class Key {
public:
    constexpr explicit Key(std::string_view prefix) : prefix_(prefix) {}
    std::string operator()(std::string_view id) const { return key(prefix_, id); }
    std::string operator()(const tessarine_client::UuidValue& id) const { return key(prefix_, id.toString()); }

private:
    std::string_view prefix_;
};

inline constexpr Key profile{"profile_"};  // the session's authUserId, not the profile id
inline constexpr Key currentProject{"current_project_"};
inline constexpr Key projectList{"project_list_"};
// Under the list's prefix, so clearing the content cache keeps it with the list.
inline constexpr Key projectFullList{"project_list_full_"};
inline constexpr Key sceneContent{"scene_"};
// The text typed into a scene since its last save: kept by "clear cache" like the queue.
inline constexpr Key sceneJournal{"journal_scene_"};
// Read by more than one feature: world nodes, which the timeline shows too, and the lists of
// planning items that a deleted planning folder clears.
inline constexpr Key worldNodes{"world_nodes_"};
inline constexpr Key timelines{"timelines_"};
inline constexpr Key plots{"plots_"};
inline constexpr Key researchBoards{"research_boards_"};
inline constexpr Key mindMaps{"mind_maps_"};
inline constexpr Key notes{"notes_"};
inline constexpr Key planningFolders{"planning_folders_"};

// The offline operation queue.
inline constexpr std::string_view opQueue = "op_queue";

}  // namespace tessarine_studio::CK
