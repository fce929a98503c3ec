// The first-run setup as a new author meets it in the whole studio against the server: walked
// from the welcome to a first project and book, or leaving half-way and resuming at the next start.

#include "studio_harness.h"

#include "features/onboarding/setup_wizard_dialog.h"
#include "features/settings/appearance_pickers.h"
#include "features/structure/dialogs/structure_form.h"

#include "core/preferences/display_preferences.h"
#include "core/providers/current_author.h"
#include "core/state/provider_container.h"
#include "shell/main_screen/main_screen.h"
#include "ui/components/controls/toggle_switch.h"
#include "ui/components/dialogs/dialog_action_button.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/project_record.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using tessarine_testing::click;
using tessarine_testing::LocalServer;
using tessarine_testing::StudioMachine;
using tessarine_testing::typeInto;
using tessarine_testing::waitForServer;

constexpr const char* kPassword = "a long enough password";

// A server whose new accounts start the setup from its beginning.
LocalServer::Options newAuthors() {
    LocalServer::Options options;
    options.newAccountSetupStep = 0;
    return options;
}

// Null while no wizard is on screen, which is why callers poll it. Comparing the result with an
// earlier pointer tells whether that wizard is still the one shown.
SetupWizardDialog* shownWizard(AppBootstrap& studio) {
    return tessarine_testing::shownWidget<SetupWizardDialog>(&studio);
}

// Presses the wizard's primary button and waits until it shows the step (or has closed).
void pressPrimaryFor(AppBootstrap& studio, SetupWizardDialog* wizard, int step) {
    click(wizard->primaryButton());
    // The pointer is compared first, so a wizard that has closed is never asked for its state. The
    // busy flag is read with the step, so a step number seen while the wizard is still saving does
    // not end the wait. A failed assertion returns from this helper alone, hence the
    // ASSERT_NO_FATAL_FAILURE around the calls.
    ASSERT_TRUE(waitForServer([&] { return shownWizard(studio) != wizard || (!wizard->isBusy() && wizard->currentStep() == step); }))
        << "the wizard did not reach step " << step;
}

tessarine_client::AuthorProfile profileOnServer(AppBootstrap& studio) {
    auto& client = tessarine_testing::clientOf(studio);
    const auto profile = tessarine_testing::await(client.author.getAuthorProfile(currentAuthor()->authUserId));
    // Throws because a fatal gtest assertion can't be used in a function that returns a value.
    if (!profile) throw std::runtime_error("the server has no profile");
    return *profile;
}

TEST(SetupWizardE2E, ANewAuthorIsWalkedFromTheWelcomeToAFirstBook) {
    StudioMachine machine(newAuthors());
    auto studio = machine.startStudio(QSize(1280, 800));
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::signUpThroughForm(*studio, machine.server, "mara@example.org", kPassword));
    ProviderContainer& container = tessarine_testing::containerOf(*studio);

    SetupWizardDialog* wizard = nullptr;
    // The condition also stores the pointer, and the rest of the test works on that same wizard
    // until Finish closes it.
    ASSERT_TRUE(waitForServer([&] { return (wizard = shownWizard(*studio)) != nullptr; })) << "no wizard for a new author";
    EXPECT_EQ(wizard->currentStep(), 0);
    // Steps count from 0 and the counter from 1, so step 0 reads "Step 1 of 6".
    EXPECT_EQ(wizard->counterLabel()->text(), QStringLiteral("Step 1 of 6"));
    EXPECT_EQ(wizard->titleLabel()->text(), QStringLiteral("Welcome to Tessarine"));
    tessarine_testing::saveShot(*wizard, QStringLiteral("wizard_step_0_welcome"));
    ASSERT_NO_FATAL_FAILURE(pressPrimaryFor(*studio, wizard, 1));

    // A blank pen name is refused; the one typed is saved.
    wizard->penNameField()->edit()->clear();
    typeInto(wizard->penNameField()->edit(), QStringLiteral("   "));
    click(wizard->primaryButton());
    // A refusal leaves the step where it was, so there is no step change to wait for. The wait is
    // for the wizard to be idle, and the step is compared afterwards.
    ASSERT_TRUE(waitForServer([&] { return !wizard->isBusy(); }));
    EXPECT_EQ(wizard->currentStep(), 1);
    EXPECT_EQ(wizard->penNameField()->error(), QStringLiteral("Please enter a pen name"));
    wizard->penNameField()->edit()->clear();
    typeInto(wizard->penNameField()->edit(), QStringLiteral("Mara Quill"));
    ASSERT_NO_FATAL_FAILURE(pressPrimaryFor(*studio, wizard, 2));

    // The look changes at once, while the wizard is still open.
    click(wizard->themePicker()->card(QStringLiteral("sepiaStudy")));
    // Read from the studio's container and not from the picker, so this shows that the choice has
    // reached the state the whole studio shares.
    ASSERT_TRUE(waitForServer([&] { return container.read(themePaletteProvider).id() == QStringLiteral("sepiaStudy"); }));
    // The swatch is found by its name, so reordering the accent colours doesn't break the test.
    // The -1 stays when no option is called Teal, and the assertion then stops before it is used
    // as an index.
    int teal = -1;
    for (int i = 0; i < int(accentColorOptions().size()); ++i)
        if (accentColorOptions()[std::size_t(i)].name == QStringLiteral("Teal")) teal = i;
    ASSERT_GE(teal, 0);
    click(wizard->accentPicker()->swatch(teal));
    // fromRgba takes alpha first: 0xFF62A5A3 is opaque, with red 0x62, green 0xA5 and blue 0xA3.
    // Alpha takes part in the comparison, so the stored colour has to be opaque too.
    ASSERT_TRUE(waitForServer([&] { return container.read(accentColorProvider) == QColor::fromRgba(0xFF62A5A3); }));
    // The picker is waited for separately, as its mark may follow the provider's change later.
    ASSERT_TRUE(waitForServer([&] { return wizard->accentPicker()->selectedSwatch() == teal; }));
    tessarine_testing::saveShot(*wizard, QStringLiteral("wizard_step_2_look"));
    ASSERT_NO_FATAL_FAILURE(pressPrimaryFor(*studio, wizard, 3));

    typeInto(wizard->projectNameField()->edit(), QStringLiteral("Arvia"));
    ASSERT_NO_FATAL_FAILURE(pressPrimaryFor(*studio, wizard, 4));
    tessarine_testing::saveShot(*wizard, QStringLiteral("wizard_step_4_book"));
    // The name in this text was typed one step earlier, so the book step has to know the project
    // that step 3 took.
    EXPECT_EQ(wizard->bookIntroLabel()->text(),
              QStringLiteral("Add your first book to \"Arvia\". We'll set up an outline to get you started."));
    typeInto(wizard->bookTitleField()->edit(), QStringLiteral("Awakening"));
    ASSERT_NO_FATAL_FAILURE(pressPrimaryFor(*studio, wizard, 5));

    // Back from the AI step and on again makes no second book.
    click(wizard->backButton());
    // There is no wait here: the wizard must already be back at step 4 when click returns.
    ASSERT_EQ(wizard->currentStep(), 4);
    ASSERT_NO_FATAL_FAILURE(pressPrimaryFor(*studio, wizard, 5));
    EXPECT_FALSE(wizard->skipButton()->isVisible());
    // A click flips the switch, so pressing it without looking would turn the features off when
    // they start on.
    if (!wizard->aiSwitch()->isChecked()) click(wizard->aiSwitch());
    EXPECT_EQ(wizard->aiLabel()->text(), QStringLiteral("AI features on"));
    tessarine_testing::saveShot(*wizard, QStringLiteral("wizard_step_5_ai"));

    click(wizard->primaryButton());
    // After this the wizard pointer must not be used again.
    ASSERT_TRUE(waitForServer([&] { return shownWizard(*studio) == nullptr; })) << "Finish did not close the wizard";
    MainScreen* screen = tessarine_testing::mainScreenOf(*studio);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(waitForServer([&] { return screen->currentSection() == TessarineSection::workspace; }));

    const auto profile = profileOnServer(*studio);
    // The number on the server is lower than the wizard's own step: finishing from step 5 leaves 4
    // here, and leaving at step 3 in the next test leaves 2.
    EXPECT_EQ(profile.setupStep, 4);
    EXPECT_TRUE(profile.aiEnabled);
    EXPECT_EQ(profile.penName, std::optional<std::string>("Mara Quill"));
    auto& client = tessarine_testing::clientOf(*studio);
    const auto projects = tessarine_testing::await(client.projects.getProjectsForAuthor(profile));
    // The size is asserted before the first element is read, since indexing an empty list would be
    // undefined.
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0].name, "Arvia");
    const auto books = tessarine_testing::await(client.projects.getBooksForProject(projects[0].id));
    // Step 4 was passed twice with the same title, so a count of one shows that the second pass
    // made no new book.
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0].title, "Awakening");
}

TEST(SetupWizardE2E, ASetupLeftAtTheProjectStepResumesThereAtTheNextStart) {
    StudioMachine machine(newAuthors());
    auto studio = machine.startStudio(QSize(1280, 800));
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::signUpThroughForm(*studio, machine.server, "ivo@example.org", kPassword));
    SetupWizardDialog* wizard = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (wizard = shownWizard(*studio)) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(pressPrimaryFor(*studio, wizard, 1));
    // Nothing is typed at step 1 here. As a blank pen name is refused, going on relies on the
    // field already holding a name.
    ASSERT_NO_FATAL_FAILURE(pressPrimaryFor(*studio, wizard, 2));
    ASSERT_NO_FATAL_FAILURE(pressPrimaryFor(*studio, wizard, 3));
    EXPECT_EQ(wizard->counterLabel()->text(), QStringLiteral("Step 4 of 6"));
    // Skip at this step closes the whole wizard; it does not lead on to the book step.
    click(wizard->skipButton());
    ASSERT_TRUE(waitForServer([&] { return shownWizard(*studio) == nullptr; }));
    MainScreen* screen = tessarine_testing::mainScreenOf(*studio);
    ASSERT_TRUE(screen);
    EXPECT_NE(screen->currentSection(), TessarineSection::workspace);
    // The profile is read through the running studio's client, so this has to come before the
    // studio is destroyed.
    EXPECT_EQ(profileOnServer(*studio).setupStep, 2);
    // Destroyed explicitly, because the assignment below would otherwise start the second studio
    // while the first still runs. The machine stays, and no sign-in follows, so the session has to
    // survive on it.
    studio.reset();

    studio = machine.startStudio(QSize(1280, 800));
    ASSERT_TRUE(waitForServer([&] { return tessarine_testing::mainScreenOf(*studio) != nullptr; }));
    // The old wizard went with the first studio; the pointer is valid again once this condition
    // has set it.
    ASSERT_TRUE(waitForServer([&] { return (wizard = shownWizard(*studio)) != nullptr; })) << "the setup did not resume";
    // The server kept 2, and the wizard opens at the step after it, 3, which the counter shows as
    // "Step 4 of 6".
    EXPECT_EQ(wizard->currentStep(), 3);
    EXPECT_EQ(wizard->counterLabel()->text(), QStringLiteral("Step 4 of 6"));
    EXPECT_EQ(wizard->titleLabel()->text(), QStringLiteral("Create your first project"));
}

}  // namespace
