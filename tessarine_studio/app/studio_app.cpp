#include "app/studio_app.h"

#include "app/registered_features.h"
#include "core/registry/registries.h"

namespace tessarine_studio {

StudioLaunch launchStudio(const QStringList& arguments) {
    ensureFeaturesRegistered();
    checkSections(studioRegistries());
    return prepareStudio(arguments);
}

}  // namespace tessarine_studio
