#pragma once

// The tag of the providers that list a project's planning items filed in planning folders
// (timelines, plots, research boards): deleting a folder drops them all at once, without the
// folder code knowing each list.

#include "core/state/element.h"

namespace tessarine_studio {

inline constexpr ProviderTag kPlanningItemListsTag{"planningItemLists"};

}  // namespace tessarine_studio
