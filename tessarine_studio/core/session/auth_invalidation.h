#pragma once

// Everything that belongs to the signed-in author is dropped when an author signs in (and before
// a sign-out), so that nothing of another account, or of an earlier session, stays on screen.

#include "core/state/element.h"

namespace tessarine_studio {

class ProviderContainer;

// The tag that every user-data provider carries (profiles, projects, manuscripts, planning,
// world building, plots, timelines, social, collaboration, teams, comics).
inline constexpr ProviderTag kUserDataTag{"userData"};

// Invalidates every built provider tagged kUserDataTag, in the order they were first read; each
// rebuilds from nothing, so the earlier account's values are not shown while the new ones load.
void invalidateAllProviders(ProviderContainer& container);

}  // namespace tessarine_studio
