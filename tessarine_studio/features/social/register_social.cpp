#include "features/social/register_social.h"

#include "features/social/social_section.h"

#include "core/registry/registries.h"

namespace tessarine_studio {

void registerSocial(Registries& registries) {
    registries.addSection(TessarineSection::social, QStringLiteral("social"),
                          [](ProviderContainer& c, QWidget* parent) -> QWidget* { return new SocialSection(c, parent); });
}

}  // namespace tessarine_studio
