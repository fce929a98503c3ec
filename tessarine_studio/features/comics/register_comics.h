#pragma once

namespace tessarine_studio {

class Registries;

// The comic book kind (its tab and live updates), the tree's "New Comic Book" and the palette's.
void registerComics(Registries& registries);

}  // namespace tessarine_studio
