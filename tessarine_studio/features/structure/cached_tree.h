#pragma once

// The cached project tree: the JSON of the author's current project as last loaded, patched in
// place by offline writes so that the screens show them before the replay. Each routine changes
// a decoded tree; patchCachedTree reads, changes and writes the whole text back.

#include "protocol/json.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessarine_studio {

class ProviderContainer;
using tessarine_client::Json;

// Appends `child` to the list `listName` of the first object (depth first) whose "id" is
// `parentId`; true when it found one.
bool insertIntoTree(Json& node, const std::string& parentId, const std::string& listName, const Json& child);
// Drops every object whose "id" is `id` from every list at any depth (never the root).
void removeFromTree(Json& node, const std::string& id);
// Sets `field` to `value` on every object whose "id" is `id`.
void patchFieldInTree(Json& node, const std::string& id, const std::string& field, const Json& value);
// Orders the first "parts" list that holds one of the ids: the named parts in the given order
// with sort orders 1, 2, … by position (a missing id keeps its position), then the others as
// they were. True when a list was reordered.
bool reorderPartsInTree(Json& node, const std::vector<std::string>& orderedIds);

// Applies `change` to the signed-in author's cached project tree and writes it back. Nothing
// happens without an author or a cached tree; a tree that cannot be read is left untouched.
void patchCachedTree(ProviderContainer& scope, const std::function<void(Json&)>& change);

}  // namespace tessarine_studio
