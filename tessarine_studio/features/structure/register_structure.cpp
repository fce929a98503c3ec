#include "features/structure/register_structure.h"

#include "core/registry/registries.h"

namespace tessarine_studio {

void registerStructure(Registries& registries) { (void)registries; }

}  // namespace tessarine_studio
