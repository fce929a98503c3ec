/*
 * Builds and checks the registries before the shell is prepared, so a section without a screen
 * ends start-up early.
 */
#include "app/studio_app.h"

#include "app/registered_features.h"
#include "core/registry/registries.h"

namespace tessarine_studio {

StudioLaunch launchStudio(const QStringList& arguments) {
    std::shared_ptr<const Registries> registries = startRegistries();
    StudioLaunch launch = prepareStudio(arguments);
    launch.registries = std::move(registries);
    return launch;
}

}  // namespace tessarine_studio
