#pragma once

// The cached project tree: the JSON of the author's current project as last loaded, patched in
// place by offline writes so that the screens show them before the replay. Each routine changes
// a decoded tree; patchCachedTree reads, changes and writes the whole text back.

#include "protocol/json.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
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
// Moves the scene `steps` places within the first "scenes" list that holds it (negative:
// earlier; held at either end) and numbers that list by position as the server does (sortOrder
// from 0, sceneNumber from 1). True when the scene was found.
bool moveSceneInTree(Json& node, const std::string& sceneId, int steps);

// patchFieldInTree straight on the JSON text of an object, for a scalar `value`: the text with
// only the matching members changed (the same text as parsing, patching and writing it gives,
// when the text was written compactly). Nothing when the text is not one valid JSON object, or
// holds what the scan leaves to the full parse (a byte order mark, a repeated "id" or `field`
// key in one object), or `value` is a list or an object.
std::optional<std::string> patchFieldInText(std::string_view text, const std::string& id, const std::string& field,
                                            const Json& value);

// Applies `change` to the signed-in author's cached project tree and writes it back. Nothing
// happens without an author or a cached tree; a tree that cannot be read is left untouched.
void patchCachedTree(ProviderContainer& scope, const std::function<void(Json&)>& change);
// The same for patchFieldInTree, without decoding a large tree when the text allows: a rename
// offline rewrites the text around one member.
void patchFieldInCachedTree(ProviderContainer& scope, const std::string& id, const std::string& field,
                            const Json& value);

}  // namespace tessarine_studio
