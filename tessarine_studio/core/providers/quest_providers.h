#pragma once

// The author's quest board, read from the server; the dashboard, the writing rail and the quests
// read it. No offline copy.

#include "core/state/provider.h"

#include "protocol/definitions/quest_records.h"

namespace tessarine_studio {

extern const FutureProvider<tessarine_client::QuestBoard> questBoardProvider;

}  // namespace tessarine_studio
