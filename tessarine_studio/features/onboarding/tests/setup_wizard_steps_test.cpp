// Where the first-run setup opens for each saved step, and what each step is called and offers.
#include "features/onboarding/setup_wizard_steps.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

TEST(SetupWizardSteps, OpensAfterTheLastSavedStepAndNeedsAProjectForTheBook) {
    struct Case {
        std::int64_t saved;
        bool hasProject;
        std::optional<int> opens;
    } cases[] = {
        {0, false, SetupStep::welcome},
        {0, true, SetupStep::welcome},
        {1, false, SetupStep::look},
        {2, false, SetupStep::project},
        {2, true, SetupStep::project},
        {3, true, SetupStep::book},
        // Start-up opened no project: the book has nowhere to go yet.
        {3, false, SetupStep::project},
        {4, true, std::nullopt},
        {7, false, std::nullopt},
        // A value the server should never hold reads as nothing done.
        {-1, false, SetupStep::welcome},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setupWizardOpeningStep(c.saved, c.hasProject), c.opens) << c.saved << " " << c.hasProject;
}

TEST(SetupWizardSteps, EachStepHasItsTitleButtonAndSkip) {
    struct Case {
        int step;
        const char* counter;
        const char* title;
        const char* primary;
        bool skippable;
    } cases[] = {
        {0, "Step 1 of 6", "Welcome to Tessarine", "Get started", true},
        {1, "Step 2 of 6", "Confirm your pen name", "Next", true},
        {2, "Step 3 of 6", "Make it yours", "Next", true},
        {3, "Step 4 of 6", "Create your first project", "Next", true},
        {4, "Step 5 of 6", "Add your first book", "Next", true},
        {5, "Step 6 of 6", "Writing with AI", "Finish", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(setupStepCounter(c.step), QString::fromUtf8(c.counter));
        EXPECT_EQ(setupStepTitle(c.step), QString::fromUtf8(c.title));
        EXPECT_EQ(setupPrimaryLabel(c.step), QString::fromUtf8(c.primary));
        EXPECT_EQ(setupStepSkippable(c.step), c.skippable) << c.step;
    }
}

}  // namespace
}  // namespace tessarine_studio
