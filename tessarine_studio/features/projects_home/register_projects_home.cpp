/*
 * Registers a factory that creates a new ProjectsHomeScreen on each call, as the section for
 * TessarineSection::projects; the given parent widget owns the screen it returns.
 */
#include "features/projects_home/register_projects_home.h"

#include "core/registry/registries.h"
#include "features/projects_home/projects_home_screen.h"

namespace tessarine_studio {

void registerProjectsHome(Registries& registries) {
    registries.addSection(TessarineSection::projects, QStringLiteral("projects_home"),
                          [](ProviderContainer& container, QWidget* parent) -> QWidget* {
                              return new ProjectsHomeScreen(container, parent);
                          });
}

}  // namespace tessarine_studio
