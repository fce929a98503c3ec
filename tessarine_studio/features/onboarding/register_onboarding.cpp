/*
 * Adds the setup wizard's show function to the registry under commands::showSetupWizard, as a
 * typed function taking a widget, a container and a step number.
 */
#include "features/onboarding/register_onboarding.h"

#include "features/onboarding/setup_wizard_dialog.h"

#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"

namespace tessarine_studio {

void registerOnboarding(Registries& registries) {
    registries.addCommand(commands::showSetupWizard, QStringLiteral("onboarding"),
                          std::function<QCoro::Task<bool>(QWidget*, ProviderContainer&, int)>(&SetupWizardDialog::show));
}

}  // namespace tessarine_studio
