#include "features/collaboration/register_collaboration.h"

#include "core/registry/registries.h"
#include "features/collaboration/collaboration_section.h"

namespace tessarine_studio {

void registerCollaboration(Registries& registries) {
    registries.addSection(
        TessarineSection::collaboration, QStringLiteral("collaboration"),
        [](ProviderContainer& c, QWidget* parent) -> QWidget* { return new CollaborationSection(c, parent); });
}

}  // namespace tessarine_studio
