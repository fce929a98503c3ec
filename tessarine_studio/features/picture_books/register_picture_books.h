#pragma once

namespace tessarine_studio {

class Registries;

// The picture book kind (its studio tab and live updates), the tree's picture book commands and
// the palette's "New Picture Book".
void registerPictureBooks(Registries& registries);

}  // namespace tessarine_studio
