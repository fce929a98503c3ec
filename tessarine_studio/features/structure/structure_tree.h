#pragma once

// What the project tree offers on the manuscript's rows (books, drafts, parts, chapters, scenes
// and a book's matter pages) and in the books section's header.

#include "core/registry/kind_tree.h"

#include "protocol/uuid_value.h"

#include <optional>
#include <vector>

namespace tessarine_studio {

KindTree structureTree();

// The part ids of the draft in their new order after moving partId one place up or down; none
// at either end, or when the draft or the part is not found.
std::optional<std::vector<tessarine_client::UuidValue>> movedPartOrder(const tessarine_client::Project& project,
                                                                       const QString& draftId, const QString& partId,
                                                                       bool up);

}  // namespace tessarine_studio
