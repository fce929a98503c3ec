#pragma once

// The first-run setup's steps as data: where the wizard opens for the step the server saved, and
// what each step is called and offers. No widgets here.

#include <QString>

#include <cstdint>
#include <optional>

namespace tessarine_studio {

inline constexpr int kSetupStepCount = 6;
// The saved step once the first book exists: the wizard never opens again.
inline constexpr std::int64_t kSetupDone = 4;

// The steps by their place.
struct SetupStep {
    static constexpr int welcome = 0;
    static constexpr int penName = 1;
    static constexpr int look = 2;
    static constexpr int project = 3;
    static constexpr int book = 4;
    static constexpr int ai = 5;
};

// The step shown first for the saved step; none when the setup is done. The book step needs a
// project to add to: without one (start-up opened none) the project step is shown first.
std::optional<int> setupWizardOpeningStep(std::int64_t savedStep, bool hasProject);

// "Step 3 of 6".
QString setupStepCounter(int step);
QString setupStepTitle(int step);
// "Get started", "Next" or "Finish".
QString setupPrimaryLabel(int step);
// Every step but the last may be left with "Skip for now".
bool setupStepSkippable(int step);

}  // namespace tessarine_studio
