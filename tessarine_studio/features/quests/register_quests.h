#pragma once

// Registers the quests feature.

namespace tessarine_studio {

class Registries;

// The quests section, the celebration overlay and the quest board's live-update drop.
void registerQuests(Registries& registries);

}  // namespace tessarine_studio
