#pragma once

// Registers the writing rail.

namespace tessarine_studio {

class Registries;

// Places the writing rail beside every scene and chapter tab's editor.
void registerWritingRail(Registries& registries);

}  // namespace tessarine_studio
