// The palette on screen, driven by keys and clicks over a window that stands in for the main
// screen, and the actions it starts: the messages of commands without an owner, the rows whose
// feature is missing, the sections they ask for and the tabs hits open.
#include "features/command_palette/power_bar_actions.h"
#include "features/command_palette/power_bar_overlay.h"
#include "features/command_palette/power_bar_state.h"

#include "core/navigation/tessarine_section.h"
#include "core/providers/core_providers.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/server_search.h"
#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"
#include "core/registry/workspace_commands.h"
#include "core/state/guarded.h"
#include "core/state/tests/test_async.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "ui/components/shell_message.h"

#include "test_task.h"
#include "test_wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace tessarine_studio::command_palette {
namespace {

namespace tc = tessarine_client;
using tessarine_testing::drainEvents;
using tessarine_testing::waitUntil;

// The arguments of one openWorkspaceTab call, kept so that tests can check which tab was asked
// for.
struct Opened {
    QString kind, id, title;
};

// Runs the real overlay over a plain window, with the server, the profile and the project replaced
// by overrides. A test sets project, moderator and extra kinds before start(), which copies or
// hands them over. answer is read each time a search runs, so it may still be set after start();
// queries and opened collect what the palette asked for.
struct PowerBarOverlayTest : ::testing::Test {
    std::optional<tc::Project> project;
    bool moderator = false;
    std::vector<QString> queries;
    std::vector<tc::SearchResult> answer;
    std::vector<Opened> opened;
    std::shared_ptr<Registries> known = std::make_shared<Registries>();
    std::unique_ptr<ProviderContainer> container;
    // Declared after container and therefore destroyed first: an overlay still open in the window
    // goes before the container it was given.
    std::unique_ptr<QWidget> window;

    void start() {
        // Stands in for the workspace: the call is recorded and no tab is opened.
        known->addCommand(commands::openWorkspaceTab, QStringLiteral("test"),
                          std::function<void(ProviderContainer&, const QString&, const QString&, const QString&)>(
                              [this](ProviderContainer&, const QString& kind, const QString& id, const QString& title) {
                                  opened.push_back({kind, id, title});
                              }));
        tc::AuthorProfile profile;
        profile.isModerator = moderator;
        // With AI off the "Go to Tools" command is hidden, which lowers the row counts in these
        // tests by one.
        profile.aiEnabled = false;
        // Copied so that the override holds its own value; changing the member after start() has
        // no effect on the container.
        const auto p = project;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(known)),
            authorProfileProvider.overrideWith([profile](Ref) -> QCoro::Task<tc::AuthorProfile> { co_return profile; }),
            initialLoadProvider.overrideWith([p](Ref) -> QCoro::Task<std::optional<tc::Project>> { co_return p; }),
            workspaceControllerProvider.overrideWithValue(std::make_shared<WorkspaceController>()),
            serverSearchProvider.overrideWithValue(
                [this](tc::UuidValue, QString q) -> QCoro::Task<std::vector<tc::SearchResult>> {
                    // Noted before the answer is given, so the list holds each text that was
                    // really sent, in order.
                    queries.push_back(q);
                    co_return answer;
                }),
        });
        (void)container->read(authorProfileProvider);
        (void)container->read(initialLoadProvider);
        // Lets the two loads started by the reads above run, so that the palette is opened with
        // the profile and the project already there.
        drainEvents();
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        window->show();
        // The tests go on to check focus, visibility and painted pixels, which need a window that
        // is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Opens the palette over the window; the overlay while it is open.
    PowerBarOverlay* open() {
        // The task is launched and not awaited, since tests act while the palette is open. The
        // overlay is looked up right away, so showPowerBar has to create it under the window
        // before it first suspends; otherwise this returns null.
        launch(QStringLiteral("test"), showPowerBar(window.get(), *container));
        return window->findChild<PowerBarOverlay*>();
    }
    // Titles in the order shown, commands first and then hits.
    QStringList rows(PowerBarOverlay* overlay) {
        QStringList out;
        for (int i = 0; i < overlay->state().model()->rowCount(); ++i) out << overlay->state().model()->at(i).title;
        return out;
    }
    // Empty until a command or a hit asks for a section.
    std::optional<TessarineSection> requested() { return container->read(requestedSectionProvider); }
    QString message() { return currentShellMessage(window.get()); }
};

TEST_F(PowerBarOverlayTest, OpensEmptyAndFocusedWithEveryAvailableCommandAndTheHint) {
    moderator = true;
    start();
    PowerBarOverlay* overlay = open();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->searchField()->hasFocus());
    EXPECT_EQ(overlay->searchField()->placeholderText(), QStringLiteral("Search or type a command…"));
    EXPECT_TRUE(overlay->hint()->isVisible());
    EXPECT_EQ(overlay->hint()->text(), QStringLiteral("Try: new scene · export PDF · go to discussions"));
    // Quests on, AI off, a moderator.
    EXPECT_EQ(rows(overlay).size(), 44);
    EXPECT_TRUE(rows(overlay).contains(QStringLiteral("Go to Moderator Queue")));
    // The list stops growing at 7 rows although it holds 44; the rest is reached by scrolling.
    EXPECT_EQ(overlay->list()->height(), 7 * PowerBarOverlay::kRowHeight);
    EXPECT_LE(overlay->card()->width(), PowerBarOverlay::kMaxCardWidth);
    // The scrim darkens what lies under it, outside the card as well.
    window->setStyleSheet(QStringLiteral("background: white;"));
    window->setAutoFillBackground(true);
    const QImage shot = window->grab().toImage();
    // The window is white, a grey value of 255, and the pixel lies in the lower left corner away
    // from the card. A value under 160 there shows the scrim's darkening.
    EXPECT_LT(qGray(shot.pixel(10, window->height() - 10)), 160);

    QTest::keyClicks(overlay->searchField(), QStringLiteral("go to"));
    EXPECT_FALSE(overlay->hint()->isVisible());
    // With the hint out of the way the list is 8 rows high instead of 7.
    EXPECT_EQ(overlay->list()->height(), 8 * PowerBarOverlay::kRowHeight);
    // A click on the scrim leaves it open; Escape closes it.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, overlay->height() - 5));
    EXPECT_FALSE(overlay->isClosed());
    // Becomes null when the overlay is destroyed, so the wait below checks that Escape removes the
    // widget and does not just hide it.
    QPointer<PowerBarOverlay> alive(overlay);
    QTest::keyClick(overlay->searchField(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !alive; }));
    // Leaving with Escape runs nothing, although the first row was selected.
    EXPECT_FALSE(requested());
}

TEST_F(PowerBarOverlayTest, ArrowsMoveTheSelectionAndEnterRunsIt) {
    start();
    PowerBarOverlay* overlay = open();
    QTest::keyClicks(overlay->searchField(), QStringLiteral("go to d"));
    // The exact list matters: the steps below count on two rows, with Discussions at index 1.
    ASSERT_EQ(rows(overlay), (QStringList{QStringLiteral("Go to Dashboard"), QStringLiteral("Go to Discussions")}));
    // Up on row 0 must stay there; with wrap-around it would land on row 1.
    QTest::keyClick(overlay->searchField(), Qt::Key_Up);
    EXPECT_EQ(overlay->state().selectedIndex(), 0);
    QTest::keyClick(overlay->searchField(), Qt::Key_Down);
    QTest::keyClick(overlay->searchField(), Qt::Key_Down);  // the last row stays
    EXPECT_EQ(overlay->state().selectedIndex(), 1);
    QTest::keyClick(overlay->searchField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return requested().has_value(); }));
    EXPECT_EQ(*requested(), TessarineSection::social);
    // Discussions lies inside the social section, so the command has to set the sub-section as
    // well as the section.
    EXPECT_EQ(container->read(socialSubSectionProvider), SocialSubSection::discussions);
    // Running a row also closes the palette, which happens through the event loop and so is waited
    // for.
    EXPECT_TRUE(waitUntil([&] { return window->findChild<PowerBarOverlay*>() == nullptr; }));
}

TEST_F(PowerBarOverlayTest, EnterOnAnEmptyListDoesNothingAndAClickRunsARow) {
    start();
    PowerBarOverlay* overlay = open();
    // No command holds "zz" and the prepared answer is empty, so the list has no rows,
    // selectedResult() is null and Enter has nothing to run.
    QTest::keyClicks(overlay->searchField(), QStringLiteral("zz"));
    EXPECT_FALSE(overlay->list()->isVisible());
    QTest::keyClick(overlay->searchField(), Qt::Key_Return);
    EXPECT_FALSE(overlay->isClosed());
    // An empty field brings all available commands back; the next text then starts from a filled
    // list.
    overlay->searchField()->clear();
    QTest::keyClicks(overlay->searchField(), QStringLiteral("go to settings"));
    const QRect first = overlay->list()->visualRect(overlay->state().model()->index(0));
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the list
    // view around it.
    QTest::mouseClick(overlay->list()->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_TRUE(waitUntil([&] { return requested().has_value(); }));
    EXPECT_EQ(*requested(), TessarineSection::settings);
}

TEST_F(PowerBarOverlayTest, HitsOpenTheirTabsAndProjectsTheirSection) {
    project.emplace();
    project->name = "Saga";
    start();
    tc::SearchResult scene;
    scene.id = tc::UuidValue::random();
    scene.resultType = "scene";
    scene.title = "Harbour";
    scene.projectId = project->id;
    // Set after start(), which works because the search override reads the member only when it is
    // called.
    answer = {scene};
    PowerBarOverlay* overlay = open();
    QTest::keyClicks(overlay->searchField(), QStringLiteral("harb"));
    // The wait has to cover the 300 ms delay after the last key as well as the search itself.
    ASSERT_TRUE(waitUntil([&] { return rows(overlay).contains(QStringLiteral("Harbour")); }));
    // Four keys but one query: each key restarts the delay, so "ha" and "har" are never sent.
    EXPECT_EQ(queries, std::vector<QString>{QStringLiteral("harb")});
    // No command matches "harb", so the hit is row 0, which the rebuild selected when the answer
    // was applied.
    QTest::keyClick(overlay->searchField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(*requested(), TessarineSection::workspace);
    EXPECT_EQ(opened[0].kind, QStringLiteral("scene"));
    // The tab gets the id as lower-case text.
    EXPECT_EQ(opened[0].id, QString::fromStdString(scene.id.toString()).toLower());
    EXPECT_EQ(opened[0].title, QStringLiteral("Harbour"));

    // Cleared so that the next check sees a new request and not the one left by the scene.
    container->read(requestedSectionProvider.notifier()).clear();
    tc::SearchResult projectHit = scene;
    projectHit.resultType = "project";
    // openHit is called directly from here on, so these cases need neither an open palette nor a
    // search.
    tessarine_testing::waitForTask(openHit(projectHit, window.get(), *container));
    EXPECT_EQ(*requested(), TessarineSection::projects);
    container->read(requestedSectionProvider.notifier()).clear();
    projectHit.resultType = "somethingElse";
    tessarine_testing::waitForTask(openHit(projectHit, window.get(), *container));
    // A type the palette does not know asks for no section.
    EXPECT_FALSE(requested());
    // Still only the scene's tab: neither the project hit nor the unknown type opened one.
    EXPECT_EQ(opened.size(), 1u);
}

// Drafts, chapters, parts and scenes name the book, draft or chapter they would go into, even
// though there is no project at all; the other commands ask for a project.
TEST_F(PowerBarOverlayTest, WithoutAProjectCreationCommandsSayWhatIsMissing) {
    start();
    struct Case {
        CommandId command;
        const char* message;
    } cases[] = {
        {CommandId::newDraft, kCreateBookFirst},
        {CommandId::newChapter, kCreateBookWithDraftFirst},
        {CommandId::newPart, kCreateBookWithDraftFirst},
        {CommandId::newScene, kCreateChapterFirst},
        {CommandId::newTask, kCreateProjectFirst},
        {CommandId::newPictureBook, kCreateProjectFirst},
        {CommandId::newComicBook, kCreateProjectFirst},
        {CommandId::newScreenplay, kCreateProjectFirst},
        {CommandId::newBook, kCreateProjectFirst},
        {CommandId::newMindMap, kCreateProjectFirst},
        {CommandId::newResearchBoard, kCreateProjectFirst},
        {CommandId::newNote, kCreateProjectFirst},
        {CommandId::newWorldBuilderNode, kCreateProjectFirst},
        {CommandId::newCharacter, kCreateProjectFirst},
        {CommandId::newGovernment, kCreateProjectFirst},
    };
    for (const auto& c : cases) {
        // Most cases expect the same text, so without this a command that says nothing would pass
        // on the message of the one before it.
        hideShellMessage(window.get());
        tessarine_testing::waitForTask(runCommand(c.command, window.get(), *container));
        EXPECT_EQ(message(), QString::fromUtf8(c.message)) << int(c.command);
    }
}

TEST_F(PowerBarOverlayTest, ARowWhoseFeatureIsMissingSaysSo) {
    // With a project present, the message checked at the end cannot be the one about a missing
    // project.
    project.emplace();
    start();  // these registries hold no picture books, comics, screenplays or imports
    // canRun is asked for each of them first; the palette still lists such a row, and the reason
    // is given only when it is run.
    for (CommandId id : {CommandId::newPictureBook, CommandId::newComicBook, CommandId::newScreenplay,
                         CommandId::importMarkdown, CommandId::importDocx, CommandId::importScrivener})
        EXPECT_FALSE(canRun(id, *container)) << int(id);
    EXPECT_TRUE(canRun(CommandId::newProject, *container));
    PowerBarOverlay* overlay = open();
    QTest::keyClicks(overlay->searchField(), QStringLiteral("new picture"));
    QTest::keyClick(overlay->searchField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !message().isEmpty(); }));
    EXPECT_EQ(message(), QStringLiteral("Not available yet."));
}

// "New Picture Book", "New Comic Book" and "New Screenplay" run the "New …" dialog their kind
// registered, for the current project.
TEST_F(PowerBarOverlayTest, ANewRecordCommandRunsItsKindsDialogForTheProject) {
    project.emplace();
    // A random id, so that the dialogs can be shown to receive this very project's id.
    project->id = tc::UuidValue::random();
    // Shared, because each registered handler keeps its own copy of the pointer while all of them
    // write to this one list.
    auto asked = std::make_shared<std::vector<std::pair<QString, tc::UuidValue>>>();
    const CommandId made[] = {CommandId::newPictureBook, CommandId::newComicBook, CommandId::newScreenplay};
    for (CommandId id : made) {
        KindSpec kind;
        kind.storedName = createdKind(id);
        // The name is captured as a copy, since kind itself is moved into the registries below.
        kind.create = [asked, name = kind.storedName](QWidget*, ProviderContainer&,
                                                      tc::UuidValue projectId) -> QCoro::Task<void> {
            asked->push_back({name, projectId});
            co_return;
        };
        known->addKind(std::move(kind), QStringLiteral("test"));
    }
    start();
    for (CommandId id : made) {
        SCOPED_TRACE(createdKind(id).toStdString());
        EXPECT_FALSE(createdKind(id).isEmpty());
        EXPECT_TRUE(canRun(id, *container));
        // Emptied for each command, so a size of 1 means that this command ran one dialog, once.
        asked->clear();
        tessarine_testing::waitForTask(runCommand(id, window.get(), *container));
        ASSERT_EQ(asked->size(), 1u);
        EXPECT_EQ(asked->front().first, createdKind(id));
        EXPECT_EQ(asked->front().second, project->id);
    }
    // A command whose kind is registered must not also report itself as unavailable.
    EXPECT_TRUE(message().isEmpty());
}

}  // namespace
}  // namespace tessarine_studio::command_palette
