#include "features/manuscript/register_manuscript.h"

#include "features/manuscript/manuscript_kinds.h"

#include "core/registry/registries.h"

namespace tessarine_studio {

void registerManuscript(Registries& registries) {
    registries.addKind(sceneKind(), QStringLiteral("manuscript"));
    registries.addKind(chapterKind(), QStringLiteral("manuscript"));
    registries.addKind(bookKind(), QStringLiteral("manuscript"));
}

}  // namespace tessarine_studio
