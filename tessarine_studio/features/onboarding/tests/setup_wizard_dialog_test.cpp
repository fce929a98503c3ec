// The setup wizard against a canned server: where it opens, what each step sends, the refusals,
// the book made once however often its step is passed, failures that keep the step, and the
// buttons each step offers.
#include "core/providers/tests/studio_test_support.h"

#include "features/onboarding/setup_wizard_dialog.h"
#include "features/onboarding/setup_wizard_steps.h"
#include "features/structure/dialogs/structure_form.h"

#include "core/providers/connectivity_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/current_author.h"
#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "ui/components/controls/toggle_switch.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/project_record.h"

#include <QLabel>
#include <QLineEdit>

using namespace tessarine_studio;
using namespace tessarine_studio::testing;
using tessarine_client::AuthorProfile;
using tessarine_client::Project;
using tessarine_client::UuidValue;

namespace {

const UuidValue kAuthor = UuidValue::parse("aa000000-0000-4000-8000-000000000001");
const UuidValue kProject = UuidValue::parse("cc000000-0000-4000-8000-000000000001");
const UuidValue kBook = UuidValue::parse("b0000000-0000-4000-8000-000000000001");

AuthorProfile author() {
    AuthorProfile p;
    p.id = kAuthor;
    p.authUserId = kUserId;
    p.penName = std::string("ada");
    p.bio = std::string("Writes about lighthouses.");
    p.isPublic = true;
    p.aiEnabled = false;
    // Stays 0 whatever step a test opens at, because show() is handed its step as an argument.
    p.setupStep = 0;
    return p;
}

Project arvia() {
    Project p;
    p.id = kProject;
    p.name = "Arvia";
    p.authorId = kAuthor;
    return p;
}

// Parses the body of the newest call only, so a test that passes a step twice reads the later
// request. A route not called yet gives an empty Json instead of reading the back of an empty
// list.
Json lastArgs(const CannedServer& server, const std::string& route) {
    const auto calls = server.calls(route);
    return calls.empty() ? Json() : tessarine_client::parseJson(calls.back().body);
}

// Drives one wizard at a time. open() sets the canned answers, builds a window and starts show();
// next() presses and waits; result is filled when show() returns. A route that should fail has to
// be named with failing() before open().
class SetupWizardTest : public StudioFixture {
protected:
    // The wizard over a window of its own, for the saved step; start-up opened `opened`.
    void open(int savedStep, std::optional<Project> opened = std::nullopt) {
        tessarine_client::Book book;
        book.id = kBook;
        book.projectId = kProject;
        book.title = "Awakening";
        const auto route = [this](const std::string& name, const std::string& body) {
            // A route already set by failing() keeps its error answer; without this check the
            // success answer below would be registered over it.
            if (!routed.count(name)) server.on(name, body);
        };
        route("projects.createProject", tessarine_client::dumpJson(arvia().toJson()));
        route("projects.setAuthorCurrentProject", "null");
        route("projects.createBook", tessarine_client::dumpJson(book.toJson()));
        for (const char* name : {"author.updateProfile", "author.setSetupStep", "author.setAiEnabled"}) route(name, "null");
        // Kept in a member because the provider override reads it each time it runs, so a later
        // open() in the same test can change which project start-up found.
        opened_ = std::move(opened);
        // The loops open several wizards in one test, and they share one container and one set of
        // overrides. Only the first call starts them.
        if (!started_) {
            start(true, true,
                  {connectivityProvider.overrideWith([](Ref, StreamSink<bool> s) { s.add(true); }),
                   authorProfileProvider.overrideWith([](Ref) -> QCoro::Task<AuthorProfile> { co_return author(); }),
                   initialLoadProvider.overrideWith(
                       [this](Ref) -> QCoro::Task<std::optional<Project>> { co_return opened_; })});
            started_ = true;
            container().read(connectivityProvider);
        }
        setCurrentAuthor(author());
        // Makes the provider run again with the new opened_. Otherwise the second case of a loop
        // would still see the first case's project. The load is finished before the wizard is
        // built, so the wizard finds its answer ready.
        container().invalidate(initialLoadProvider);
        finish(container().read(initialLoadProvider.future()));
        tessarine_testing::drainEvents();
        // A value left from the case before would make next() return at once, before the new
        // wizard's work is over.
        result.reset();
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        window->show();
        // The lambda captures nothing and takes what it needs as parameters. Those are copied into
        // the coroutine's frame, while captures would live in the temporary lambda object, which
        // is gone at the end of this statement with the coroutine still waiting.
        launch(QStringLiteral("test"), [](SetupWizardTest* self, int step) -> QCoro::Task<void> {
            self->result = co_await SetupWizardDialog::show(self->window.get(), self->container(), step);
        }(this, savedStep));
        // Looked up with no events run in between, so this relies on show() putting the wizard
        // under the window before it first suspends.
        wizard = window->findChild<SetupWizardDialog*>();
        // A failed ASSERT leaves only this helper, not the test that called it. That is why
        // callers wrap open() and next() in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(wizard);
    }
    // A route that fails with a server error.
    void failing(const std::string& route) {
        // The 500 status is what makes the call fail. The message in the body is not what the
        // author sees: the test of failed saves expects a general sentence in its place.
        server.on(route, R"({"message":"the disk is full"})", 500);
        routed.insert(route);
    }
    // Presses the primary button and waits until its work is over.
    void next() {
        wizard->primaryButton()->click();
        // A refused press or a failed save ends with the wizard idle, and the last step ends with
        // a result. The result is tested first, so a wizard that has finished is not asked whether
        // it is busy.
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return result.has_value() || !wizard->isBusy(); }));
    }
    void TearDown() override {
        // The wizard holds a reference to the container, so it goes, and its pending events run,
        // before the base fixture takes down its own parts.
        window.reset();
        tessarine_testing::drainEvents();
        StudioFixture::TearDown();
    }

    // Names of the routes failing() has set, which open() must leave alone.
    std::set<std::string> routed;
    bool started_ = false;
    std::optional<Project> opened_;
    std::unique_ptr<QWidget> window;
    // Not owned here: it lives in the window's widget tree, so it dangles once the window is
    // reset, until the next open() sets it.
    SetupWizardDialog* wizard = nullptr;
    // Empty while the wizard is open, then true for finished and false for skipped.
    std::optional<bool> result;
};

// Saved step 3 comes twice on purpose: with a project it opens the book step, and without one it
// falls back to the project step. The pen name step is in no row, since saved 0 opens the welcome
// and saved 1 already opens the look step.
TEST_F(SetupWizardTest, OpensAtTheStepAfterTheLastSavedOne) {
    struct Case {
        int saved;
        std::optional<Project> opened;
        int step;
        const char* counter;
    } cases[] = {
        {0, std::nullopt, SetupStep::welcome, "Step 1 of 6"},
        {1, std::nullopt, SetupStep::look, "Step 3 of 6"},
        {2, std::nullopt, SetupStep::project, "Step 4 of 6"},
        {3, arvia(), SetupStep::book, "Step 5 of 6"},
        {3, std::nullopt, SetupStep::project, "Step 4 of 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        ASSERT_NO_FATAL_FAILURE(open(c.saved, c.opened));
        EXPECT_EQ(wizard->currentStep(), c.step);
        EXPECT_EQ(wizard->counterLabel()->text(), QString::fromUtf8(c.counter));
        EXPECT_EQ(wizard->titleLabel()->text(), setupStepTitle(c.step));
        std::vector<bool> filled(kSetupStepCount, false);
        // The current step counts as filled: for step 2 the first three of the six segments are
        // true.
        for (int i = 0; i <= c.step; ++i) filled[std::size_t(i)] = true;
        EXPECT_EQ(wizard->filledSegments(), filled);
        // Leaving it saves nothing.
        wizard->skipButton()->click();
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(result, false);
        // The server is shared by all the cases, so this also covers the ones before.
        EXPECT_TRUE(server.calls("author.setSetupStep").empty());
        // The old window and its pending events go before the next case builds its own.
        window.reset();
        tessarine_testing::drainEvents();
    }
}

// One wizard goes from the welcome to the finish, with two detours back. The request counts at the
// detours matter as much as the values sent, since they show that passing a step again makes
// nothing twice.
TEST_F(SetupWizardTest, AFullWalkSendsEachStepsWorkAndMakesOneBook) {
    ASSERT_NO_FATAL_FAILURE(open(0));
    EXPECT_FALSE(wizard->backButton()->isVisible());
    EXPECT_EQ(wizard->primaryButton()->text(), QStringLiteral("Get started"));
    ASSERT_NO_FATAL_FAILURE(next());
    ASSERT_EQ(wizard->currentStep(), SetupStep::penName);
    // The field starts with the name from author(), so an author who is happy with it can simply
    // go on.
    EXPECT_EQ(wizard->penNameField()->edit()->text(), QStringLiteral("ada"));

    // A blank pen name is refused before anything is sent.
    wizard->penNameField()->edit()->setText(QStringLiteral("   "));
    ASSERT_NO_FATAL_FAILURE(next());
    EXPECT_EQ(wizard->currentStep(), SetupStep::penName);
    EXPECT_EQ(wizard->penNameField()->error(), QStringLiteral("Please enter a pen name"));
    EXPECT_TRUE(server.calls("author.updateProfile").empty());

    // Enter in the field does what the primary button does; the name goes trimmed, with the
    // profile's other values as they were.
    wizard->penNameField()->edit()->setText(QStringLiteral("  Mara Quill "));
    Q_EMIT wizard->penNameField()->edit()->returnPressed();
    // The step is awaited directly because Enter was sent without next(), which would have pressed
    // the button as well.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return wizard->currentStep() == SetupStep::look; }));
    const Json profile = lastArgs(server, "author.updateProfile");
    EXPECT_EQ(profile["penName"], "Mara Quill");
    EXPECT_EQ(profile["bio"], "Writes about lighthouses.");
    EXPECT_EQ(profile["isPublic"], true);
    EXPECT_EQ(profile["authorId"], kAuthor.toString());
    // Each step saves its own index. With 1 saved, the wizard would reopen at 2, the look step.
    EXPECT_EQ(lastArgs(server, "author.setSetupStep")["step"], 1);

    ASSERT_NO_FATAL_FAILURE(next());
    ASSERT_EQ(wizard->currentStep(), SetupStep::project);
    EXPECT_EQ(lastArgs(server, "author.setSetupStep")["step"], 2);
    ASSERT_NO_FATAL_FAILURE(next());
    EXPECT_EQ(wizard->projectNameField()->error(), QStringLiteral("Please enter a name"));
    wizard->projectNameField()->edit()->setText(QStringLiteral(" Arvia "));
    ASSERT_NO_FATAL_FAILURE(next());
    ASSERT_EQ(wizard->currentStep(), SetupStep::book);
    const Json req = lastArgs(server, "projects.createProject")["req"];
    EXPECT_EQ(req["name"], "Arvia");
    // The test never picks a type, so this is the one the wizard sends by itself.
    EXPECT_EQ(req["type"], "fiction");
    EXPECT_EQ(lastArgs(server, "author.setSetupStep")["step"], 3);
    EXPECT_EQ(wizard->bookIntroLabel()->text(),
              QStringLiteral("Add your first book to \"Arvia\". We'll set up an outline to get you started."));

    // Back to the project step and on: the project made stays the one, nothing new is made.
    wizard->backButton()->click();
    ASSERT_EQ(wizard->currentStep(), SetupStep::project);
    // The made project is fixed: its name can be read here but not edited.
    EXPECT_FALSE(wizard->projectNameField()->edit()->isEnabled());
    EXPECT_EQ(wizard->createdProjectLabel()->text(), QStringLiteral("✓  Created \"Arvia\"."));
    ASSERT_NO_FATAL_FAILURE(next());
    // Still one call after the step was passed a second time.
    EXPECT_EQ(server.calls("projects.createProject").size(), 1u);

    ASSERT_NO_FATAL_FAILURE(next());
    EXPECT_EQ(wizard->bookTitleField()->error(), QStringLiteral("Please enter a title"));
    wizard->bookTitleField()->edit()->setText(QStringLiteral("Awakening"));
    ASSERT_NO_FATAL_FAILURE(next());
    ASSERT_EQ(wizard->currentStep(), SetupStep::ai);
    EXPECT_EQ(lastArgs(server, "projects.createBook")["req"]["title"], "Awakening");
    // This equals kSetupDone, so setupWizardOpeningStep() gives no step from here on. The AI step
    // comes after the setup already counts as done.
    EXPECT_EQ(lastArgs(server, "author.setSetupStep")["step"], 4);

    // Back from the AI step and on again: the book made is remembered, no second one.
    wizard->backButton()->click();
    ASSERT_EQ(wizard->currentStep(), SetupStep::book);
    EXPECT_FALSE(wizard->bookTitleField()->edit()->isEnabled());
    EXPECT_EQ(wizard->createdBookLabel()->text(), QStringLiteral("✓  Created \"Awakening\"."));
    ASSERT_NO_FATAL_FAILURE(next());
    ASSERT_EQ(wizard->currentStep(), SetupStep::ai);
    EXPECT_EQ(server.calls("projects.createBook").size(), 1u);

    // The last step is the one setupStepSkippable() refuses, so the wizard can only go back or
    // finish from here.
    EXPECT_FALSE(wizard->skipButton()->isVisible());
    EXPECT_EQ(wizard->primaryButton()->text(), QStringLiteral("Finish"));
    // The switch starts from the profile's aiEnabled, which author() sets to false.
    EXPECT_EQ(wizard->aiLabel()->text(), QStringLiteral("AI features off"));
    wizard->aiSwitch()->click();
    EXPECT_EQ(wizard->aiLabel()->text(), QStringLiteral("AI features on"));
    ASSERT_NO_FATAL_FAILURE(next());
    EXPECT_EQ(result, true);
    EXPECT_EQ(lastArgs(server, "author.setAiEnabled")["enabled"], true);
}

// With saved step 2 the wizard opens on the project step although a project exists. The step then
// shows that project as already made, and the primary button only moves on.
TEST_F(SetupWizardTest, AProjectOpenedAtStartUpIsTheOneTheBookGoesInto) {
    ASSERT_NO_FATAL_FAILURE(open(2, arvia()));
    ASSERT_EQ(wizard->currentStep(), SetupStep::project);
    EXPECT_EQ(wizard->projectNameField()->edit()->text(), QStringLiteral("Arvia"));
    EXPECT_FALSE(wizard->projectNameField()->edit()->isEnabled());
    EXPECT_TRUE(wizard->createdProjectLabel()->isVisible());
    ASSERT_NO_FATAL_FAILURE(next());
    EXPECT_EQ(wizard->currentStep(), SetupStep::book);
    EXPECT_TRUE(server.calls("projects.createProject").empty());
    wizard->bookTitleField()->edit()->setText(QStringLiteral("Awakening"));
    ASSERT_NO_FATAL_FAILURE(next());
    // The request carries the project as a nested object, so its id is read one level down.
    EXPECT_EQ(lastArgs(server, "projects.createBook")["req"]["project"]["id"], kProject.toString());
}

// Each save that fails says so and keeps its step, so the author may try again or skip.
TEST_F(SetupWizardTest, AFailedSaveShowsItsErrorAndTheStepStays) {
    struct Case {
        const char* route;
        int saved;
        int step;
        const char* prefix;
    } cases[] = {
        {"author.updateProfile", 0, SetupStep::penName, "Could not save: "},
        {"author.setSetupStep", 1, SetupStep::look, "Could not save: "},
        {"projects.createProject", 2, SetupStep::project, "Error creating project: "},
        {"projects.createBook", 3, SetupStep::book, "Error creating book: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        // Forgets the failure of the case before, so open() gives that route its success answer
        // again and only this case's route fails.
        routed.clear();
        failing(c.route);
        // The book step needs a project or the wizard would open one step earlier. The other cases
        // get none, so that the project step really sends its create request.
        ASSERT_NO_FATAL_FAILURE(open(c.saved, c.step == SetupStep::book ? std::optional(arvia()) : std::nullopt));
        // No saved value opens the pen name step: 0 gives the welcome and 1 gives the look step.
        // It is reached by one press from the welcome.
        if (c.step == SetupStep::penName) {
            ASSERT_NO_FATAL_FAILURE(next());
        }
        ASSERT_EQ(wizard->currentStep(), c.step);
        // Both fields are filled in every case, though only the shown step's field counts. A blank
        // one would be refused before the request that has to fail is sent.
        wizard->projectNameField()->edit()->setText(QStringLiteral("Arvia"));
        wizard->bookTitleField()->edit()->setText(QStringLiteral("Awakening"));
        ASSERT_NO_FATAL_FAILURE(next());
        EXPECT_EQ(wizard->currentStep(), c.step);
        EXPECT_FALSE(result.has_value());
        const QString shown = currentShellMessage(wizard);
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.prefix))) << shown.toStdString();
        // What went wrong follows the prefix, as a sentence.
        EXPECT_TRUE(shown.endsWith(QStringLiteral("The server ran into a problem. Try again later.")))
            << shown.toStdString();
        EXPECT_TRUE(wizard->primaryButton()->isEnabled());
        EXPECT_FALSE(wizard->primaryButton()->isLoading());
        window.reset();
        tessarine_testing::drainEvents();
    }
}

TEST_F(SetupWizardTest, AFailedAiChoiceKeepsTheWizardOpen) {
    failing("author.setAiEnabled");
    // The AI step cannot be opened directly, because a saved 4 means done. The test starts at the
    // book step and walks over.
    ASSERT_NO_FATAL_FAILURE(open(3, arvia()));
    wizard->bookTitleField()->edit()->setText(QStringLiteral("Awakening"));
    ASSERT_NO_FATAL_FAILURE(next());
    ASSERT_EQ(wizard->currentStep(), SetupStep::ai);
    ASSERT_NO_FATAL_FAILURE(next());
    // No result means show() has not returned, so the wizard is still open.
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(wizard->currentStep(), SetupStep::ai);
    EXPECT_TRUE(currentShellMessage(wizard).startsWith(QStringLiteral("Could not save: ")));
}

// While a step's work runs, nothing else can be pressed and a second press does nothing.
TEST_F(SetupWizardTest, WhileAStepSavesTheButtonsAndFieldsWait) {
    ASSERT_NO_FATAL_FAILURE(open(2));
    // Keeps the answer back until release(), which gives the checks below a steady busy state to
    // look at.
    server.hold("projects.createProject");
    wizard->projectNameField()->edit()->setText(QStringLiteral("Arvia"));
    // A plain click, since next() would wait for work that cannot end while the route is held.
    wizard->primaryButton()->click();
    ASSERT_TRUE(wizard->isBusy());
    EXPECT_TRUE(wizard->primaryButton()->isLoading());
    EXPECT_FALSE(wizard->backButton()->isEnabled());
    EXPECT_FALSE(wizard->skipButton()->isEnabled());
    EXPECT_FALSE(wizard->projectNameField()->edit()->isEnabled());
    // The second press, made while the first one's request is still open.
    Q_EMIT wizard->projectNameField()->edit()->returnPressed();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return server.calls("projects.createProject").size() == 1; }));
    server.release("projects.createProject");
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !wizard->isBusy(); }));
    EXPECT_EQ(wizard->currentStep(), SetupStep::book);
    // Counted again after the work is over, so a second request that went out late would show up
    // too.
    EXPECT_EQ(server.calls("projects.createProject").size(), 1u);
}

// As wide as the window less 32 and at most 720; at most 560 high and never more than the window
// less 80. The body scrolls inside, the header and the buttons stay.
TEST_F(SetupWizardTest, TheCardFitsTheWindow) {
    ASSERT_NO_FATAL_FAILURE(open(0));
    // For the 700 by 500 window the card is 700 - 32 = 668 wide and at most 500 - 80 = 420 high.
    // At 1600 by 1000 both caps hold, giving exactly 720 by 560.
    struct Case {
        QSize window;
        int width;
        int minHeight;
        int maxHeight;
    } cases[] = {
        {QSize(1600, 1000), 720, 560, 560},
        {QSize(1280, 800), 720, 500, 560},
        {QSize(700, 500), 668, 200, 420},
    };
    for (const auto& c : cases) {
        window->resize(c.window);
        // The same wizard is resized three times; running the events lets each new window size
        // reach the card before it is measured.
        tessarine_testing::drainEvents();
        EXPECT_EQ(wizard->frame()->width(), c.width) << c.window.width();
        EXPECT_LE(wizard->frame()->height(), c.maxHeight) << c.window.height();
        EXPECT_GE(wizard->frame()->height(), c.minHeight) << c.window.height();
        EXPECT_TRUE(wizard->primaryButton()->isVisible());
    }
}

}  // namespace
