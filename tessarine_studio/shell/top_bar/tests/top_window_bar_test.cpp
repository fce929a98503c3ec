/*
 * Runs the whole TopWindowBar against a ShellTestEnv and checks its labels, offline state, goal
 * ring and project selector. A test first fills `env`, builds a ProviderContainer from its
 * overrides and puts the bar on that. It then changes a provider or the bar's state and lets the
 * event loop run before it reads the bar again. Time comes from the fixture's `now`, so ages
 * change only when a test moves it. Where a result takes several asynchronous steps, the test
 * polls with waitUntil, since one drain may not be enough.
 */
#include "shell/main_screen/tests/shell_test_support.h"
#include "shell/top_bar/top_window_bar.h"
#include "core/providers/save_report_provider.h"
#include "ui/components/shell_message.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QTimer>

namespace tessarine_studio {
namespace {

using namespace testing;
using Profile = tessarine_client::AuthorProfile;

struct TopBarFixture : ::testing::Test {
    ShellTestEnv env;
    QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(12, 0, 0));
    void SetUp() override {
        // Reads `now` through the fixture at each call, so assigning `now` is enough to move the
        // bar's clock.
        TopWindowBarState::setClock([this] { return now; });
    }
    // The clock is static and holds a pointer to this fixture; left in place, it would be called
    // by a later bar after the fixture is gone.
    void TearDown() override { TopWindowBarState::setClock({}); }
    // The bar in a shown window as wide as the studio's.
    static TopWindowBar* showBar(ProviderContainer& container, QWidget& window) {
        window.resize(1200, 600);
        // The window owns the bar, so the returned pointer is good only while the window lives.
        // Callers declare the container before the window, so that it outlives the bar.
        auto* bar = new TopWindowBar(container, &window);
        window.show();
        return bar;
    }
};

TEST_F(TopBarFixture, SaveAgeMovesOnWithTheTimerAndPushedValues) {
    ProviderContainer container(env.overrides());
    TopWindowBar bar(container);
    EXPECT_EQ(bar.saveAgeTimer()->interval(), 30000);
    EXPECT_TRUE(bar.saveAgeTimer()->isActive());
    EXPECT_EQ(bar.saveLabelText(), QStringLiteral("Auto-saved"));
    EXPECT_EQ(bar.wordCountLabelText(), QStringLiteral("0 words"));

    // The global key leads to the state of the living bar; the values below are pushed through it
    // as other code would push them.
    ASSERT_EQ(topWindowBarState.currentState(), &bar.state());
    topWindowBarState.currentState()->setLastSaved(now);
    topWindowBarState.currentState()->setWordCount(1);
    drainEvents();
    EXPECT_EQ(bar.saveLabelText(), QStringLiteral("Auto-saved just now"));
    EXPECT_EQ(bar.wordCountLabelText(), QStringLiteral("1 words"));

    now = now.addSecs(61);
    EXPECT_EQ(bar.saveLabelText(), QStringLiteral("Auto-saved just now"));  // until the next tick
    // Does by hand what would otherwise wait for the 30-second timer. The label is worked out on a
    // refresh, not when it is read, and 61 seconds are cut to 1 min.
    bar.refreshSaveAge();
    EXPECT_EQ(bar.saveLabelText(), QStringLiteral("Auto-saved 1 min ago"));
}

TEST_F(TopBarFixture, AnEditorsSaveShowsItsTimeAndTheServersProjectCount) {
    // Counts the runs of the provider's body, which shows whether the bar has asked for the
    // server's count at all.
    int counts = 0;
    // Shared with the provider's closure, so a later write changes what its next run returns.
    auto words = std::make_shared<std::int64_t>(1200);
    auto overrides = env.overrides();
    overrides.push_back(projectWordCountProvider.overrideWith(
        [words, &counts](Ref) -> QCoro::Task<std::pair<std::int64_t, std::int64_t>> {
            ++counts;
            co_return std::pair<std::int64_t, std::int64_t>(*words, 50000);
        }));
    ProviderContainer scoped(std::move(overrides));
    TopWindowBar bar(scoped);
    drainEvents();
    EXPECT_EQ(counts, 0);  // no save yet: the bar keeps the project list's count
    EXPECT_EQ(bar.saveLabelText(), QStringLiteral("Auto-saved"));

    // The first report does two things: its time, 120 seconds back, sets the label, and the bar
    // starts to follow the server's count.
    scoped.read(saveReportProvider.notifier()).saved(now.addSecs(-120));
    drainEvents();
    EXPECT_EQ(bar.saveLabelText(), QStringLiteral("Auto-saved 2 min ago"));
    EXPECT_EQ(bar.wordCountLabelText(), QStringLiteral("1200 words"));

    // The saving editor asks for the count again; the bar follows.
    *words = 1234;
    // Writing to `words` reaches nobody by itself. Invalidating drops the 1200 already held, so
    // the provider runs again and gives 1234.
    scoped.invalidate(projectWordCountProvider);
    scoped.read(saveReportProvider.notifier()).saved(now);
    drainEvents();
    EXPECT_EQ(bar.saveLabelText(), QStringLiteral("Auto-saved just now"));
    EXPECT_EQ(bar.wordCountLabelText(), QStringLiteral("1234 words"));
}

// The inner block ends the bar's life before the last check. Users of the key must expect null
// whenever no bar exists.
TEST_F(TopBarFixture, KeyIsEmptyWithoutABar) {
    {
        ProviderContainer container(env.overrides());
        TopWindowBar bar(container);
        EXPECT_NE(topWindowBarState.currentState(), nullptr);
    }
    EXPECT_EQ(topWindowBarState.currentState(), nullptr);
}

TEST_F(TopBarFixture, OfflineHidesTheSaveLabelAndCaching) {
    // The flag alone brings up the caching mark, even with 0 of 0 scenes. It stays set for the
    // whole test, so the mark disappears later because of the lost connection and not because
    // caching ended.
    env.warming = WarmingState{0, 0, true};
    ProviderContainer container(env.overrides());
    TopWindowBar bar(container);
    drainEvents();
    EXPECT_FALSE(bar.showsOffline());
    EXPECT_TRUE(bar.showsCaching());
    EXPECT_EQ(bar.cachingToolTip(), QStringLiteral("Caching offline content (0/0 scenes)"));
    env.connectivity->setOnline(false);
    drainEvents();
    EXPECT_TRUE(bar.showsOffline());
    EXPECT_EQ(bar.saveLabelText(), QStringLiteral("Offline"));
    EXPECT_FALSE(bar.showsCaching());
}

// Covers the three states of the profile: loading gives a ring at 0.0, data gives 1500 of 1000
// capped at 1.0, and an error gives no value at all, which is not the same as an empty ring.
TEST_F(TopBarFixture, DailyGoalRingFollowsTheProfile) {
    env.profile = AsyncValue<Profile>::loading();
    ProviderContainer container(env.overrides());
    TopWindowBar bar(container);
    drainEvents();
    EXPECT_EQ(bar.dailyGoalValue(), 0.0);  // loading: an empty ring
    Profile p;
    p.dailyWordGoal = 1000;
    setTestProfile(container, AsyncValue<Profile>::data(p));
    bar.state().setWordCount(1500);
    drainEvents();
    EXPECT_EQ(bar.dailyGoalValue(), 1.0);
    setTestProfile(container, AsyncValue<Profile>::error(std::make_exception_ptr(std::runtime_error("down"))));
    drainEvents();
    EXPECT_FALSE(bar.dailyGoalValue().has_value());
}

// Only the name is set. The tests tell projects apart by the ids they are built with.
tessarine_client::Project project(const char* name) {
    tessarine_client::Project p;
    p.name = name;
    return p;
}

TEST_F(TopBarFixture, SelectorShowsGroupsAndReportsFailures) {
    std::vector<tessarine_client::Project> own = {project("Dune"), project("Emma")};
    std::vector<tessarine_client::Project> team = {project("Shared")};
    Profile profile;
    profile.currentProjectId = own[1].id;
    env.projects = own;
    env.teamProjects = team;
    env.profile = AsyncValue<Profile>::data(profile);
    // The server refuses the change of the current project.
    std::vector<std::string> activated;
    // Refuses every route with status 500, but logs the body only for the change of the current
    // project.
    env.server.handler =
        [&](const std::string& route,
            const tessarine_client::Json& body) -> std::optional<tessarine_client::testing::PeerResponse> {
        if (route == "projects.setAuthorCurrentProject") activated.push_back(tessarine_client::dumpJson(body));
        return tessarine_client::testing::PeerResponse{500, R"({"message":"server said no"})"};
    };
    // Declared before the container and the window, so the session ends after both are gone.
    AppSessionScope session(profile);
    ProviderContainer container(env.overrides());
    QWidget window;
    TopWindowBar* bar = showBar(container, window);
    drainEvents();
    ProjectSelector* selector = bar->projectSelector();
    // Two headings, two own projects and one team project; the headings take rows 0 and 3.
    ASSERT_EQ(selector->count(), 5);
    EXPECT_EQ(selector->itemText(0), QStringLiteral("MY PROJECTS"));
    EXPECT_EQ(selector->itemText(3), QStringLiteral("TEAM PROJECTS"));
    EXPECT_EQ(selector->shownProjectId(), QString::fromStdString(own[1].id.toString()));

    // The refusal is reported, and the profile read again afterwards shows the server's choice.
    selector->choose(QString::fromStdString(team[0].id.toString()));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !currentShellMessage(&window).isEmpty(); }));
    EXPECT_TRUE(currentShellMessage(&window).startsWith(QStringLiteral("Failed to update active project: ")))
        << currentShellMessage(&window).toStdString();
    // Exactly one request was made, so the refusal was not followed by a second try. Its body must
    // name the project that was chosen.
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_NE(activated[0].find(team[0].id.toString()), std::string::npos);
    ASSERT_TRUE(tessarine_testing::waitUntil(
        [&] { return selector->shownProjectId() == QString::fromStdString(own[1].id.toString()); }));
}

// A project made current through the client, after the list or the profile was loaded, still
// shows its name: the open project names it.
TEST_F(TopBarFixture, SelectorShowsTheOpenProjectThoughTheListOrProfileLagBehind) {
    const tessarine_client::Project dune = project("Dune");
    const tessarine_client::Project harbour = project("Harbour Tales");
    struct Case {
        const char* name;
        std::vector<tessarine_client::Project> list;
        std::optional<tessarine_client::UuidValue> profileCurrent;
        std::vector<QString> items;
    };
    // Harbour Tales is the open project in all three cases. When the list lacks it, it is added
    // after Dune; when the list already has it, it must not appear twice.
    const Case cases[] = {
        {"list without it", {dune}, harbour.id, {QStringLiteral("Dune"), QStringLiteral("Harbour Tales")}},
        {"profile without it",
         {dune, harbour},
         std::nullopt,
         {QStringLiteral("Dune"), QStringLiteral("Harbour Tales")}},
        {"profile naming another", {dune, harbour}, dune.id, {QStringLiteral("Dune"), QStringLiteral("Harbour Tales")}},
    };
    // Each pass builds its own session, container and window. Only `env` is carried over, and the
    // three fields that matter are assigned anew.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Profile profile;
        profile.currentProjectId = c.profileCurrent;
        env.projects = c.list;
        env.currentProject = harbour;
        env.profile = AsyncValue<Profile>::data(profile);
        AppSessionScope session(profile);
        ProviderContainer container(env.overrides());
        QWidget window;
        ProjectSelector* selector = showBar(container, window)->projectSelector();
        ASSERT_TRUE(tessarine_testing::waitUntil([&] {
            return selector->currentText() == QStringLiteral("Harbour Tales");
        })) << selector->currentText().toStdString();
        std::vector<QString> items;
        for (int i = 0; i < selector->count(); ++i) items.push_back(selector->itemText(i));
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(selector->shownProjectId(), QString::fromStdString(harbour.id.toString()));
    }
}

// The list does not change under the pointer while it is open: what arrives then is shown once
// it closes.
TEST_F(TopBarFixture, SelectorKeepsItsOpenListAndRefillsWhenItCloses) {
    std::vector<tessarine_client::Project> own = {project("Dune"), project("Emma")};
    Profile profile;
    profile.currentProjectId = own[0].id;
    env.projects = own;
    env.profile = AsyncValue<Profile>::data(profile);
    AppSessionScope session(profile);
    ProviderContainer container(env.overrides());
    QWidget window;
    ProjectSelector* selector = showBar(container, window)->projectSelector();
    const QString dune = QString::fromStdString(own[0].id.toString());
    const QString emma = QString::fromStdString(own[1].id.toString());
    // Waits until the first fill has settled, so that the rows it may remove are not counted
    // below.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return selector->shownProjectId() == dune; }));

    int removed = 0;
    // A list that was cleared and filled again with the same two projects would pass the count
    // check; counting removed rows catches it.
    QObject::connect(selector->model(), &QAbstractItemModel::rowsRemoved, selector, [&] { ++removed; });
    selector->showPopup();
    ASSERT_TRUE(selector->view()->isVisible());
    // Another window makes Emma current while the list is open.
    Profile moved = profile;
    moved.currentProjectId = own[1].id;
    container.read(testProfileProvider.notifier()).set(AsyncValue<Profile>::data(moved));
    // Waits until the new profile has really arrived. Otherwise the checks that nothing changed
    // could pass merely because they ran too early.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        const auto now = container.read(authorProfileProvider);
        return now.valueOrNull() && now.valueOrNull()->currentProjectId == own[1].id;
    }));
    // Gives the selector its chance to react to the new profile while the list is still open.
    drainEvents();
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(selector->count(), 2);
    EXPECT_EQ(selector->shownProjectId(), dune);

    // Closing the list is the only step between the two checks, so the move from Dune to Emma
    // comes from the held-back update.
    selector->hidePopup();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return selector->shownProjectId() == emma; }));
    EXPECT_EQ(selector->count(), 2);
}

}  // namespace
}  // namespace tessarine_studio
