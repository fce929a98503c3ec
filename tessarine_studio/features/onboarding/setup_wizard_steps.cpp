/*
 * Each function here works from its arguments alone and keeps no state, so any step number may be
 * asked about in any order.
 */
#include "features/onboarding/setup_wizard_steps.h"

#include <algorithm>

namespace tessarine_studio {

std::optional<int> setupWizardOpeningStep(std::int64_t savedStep, bool hasProject) {
    if (savedStep >= kSetupDone) return std::nullopt;
    if (savedStep <= 0) return SetupStep::welcome;
    // The saved value is the last step done, so the wizard opens one past it. Only 1 to 3 get this
    // far: 1 gives 2, the look step, and 3 gives 4, the book step, which the next line turns back
    // to 3 when there is no project.
    const int step = static_cast<int>(std::min<std::int64_t>(savedStep, SetupStep::project)) + 1;
    if (step == SetupStep::book && !hasProject) return SetupStep::project;
    return step;
}

QString setupStepCounter(int step) { return QStringLiteral("Step %1 of %2").arg(step + 1).arg(kSetupStepCount); }

QString setupStepTitle(int step) {
    switch (step) {
        case SetupStep::welcome: return QStringLiteral("Welcome to Tessarine");
        case SetupStep::penName: return QStringLiteral("Confirm your pen name");
        case SetupStep::look: return QStringLiteral("Make it yours");
        case SetupStep::project: return QStringLiteral("Create your first project");
        case SetupStep::book: return QStringLiteral("Add your first book");
        case SetupStep::ai: return QStringLiteral("Writing with AI");
        default: return {};
    }
}

QString setupPrimaryLabel(int step) {
    if (step == SetupStep::welcome) return QStringLiteral("Get started");
    if (step == kSetupStepCount - 1) return QStringLiteral("Finish");
    return QStringLiteral("Next");
}

bool setupStepSkippable(int step) { return step >= 0 && step < kSetupStepCount - 1; }

}  // namespace tessarine_studio
