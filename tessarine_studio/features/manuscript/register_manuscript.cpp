#include "features/manuscript/register_manuscript.h"

#include "core/registry/registries.h"

namespace tessarine_studio {

void registerManuscript(Registries&) {
    // The tab kinds it serves are registered by the workspace once its tab table exists.
}

}  // namespace tessarine_studio
