#pragma once

// The time the dashboard calls now: what "today" is for the heat map and the tasks, and what the
// sidebar's ages are measured from. Tests set it; the studio runs on the wall clock.

#include "core/state/provider.h"

#include "protocol/date_time.h"

#include <functional>

namespace tessarine_studio {

extern const Provider<std::function<tessarine_client::DateTime()>> dashboardNowProvider;

}  // namespace tessarine_studio
