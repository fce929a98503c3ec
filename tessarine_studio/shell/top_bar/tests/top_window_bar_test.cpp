#include "shell/main_screen/tests/shell_test_support.h"
#include "shell/top_bar/top_window_bar.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace tessarine_studio {
namespace {

using namespace testing;
using Profile = tessarine_client::AuthorProfile;

struct TopBarFixture : ::testing::Test {
    ShellTestEnv env;
    QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(12, 0, 0));
    void SetUp() override { TopWindowBarState::setClock([this] { return now; }); }
    void TearDown() override { TopWindowBarState::setClock({}); }
};

TEST_F(TopBarFixture, SaveAgeMovesOnWithTheTimerAndPushedValues) {
    ProviderContainer container(env.overrides());
    TopWindowBar bar(container);
    EXPECT_EQ(bar.saveAgeTimer()->interval(), 30000);
    EXPECT_TRUE(bar.saveAgeTimer()->isActive());
    EXPECT_EQ(bar.saveLabelText(), QStringLiteral("Auto-saved"));
    EXPECT_EQ(bar.wordCountLabelText(), QStringLiteral("0 words"));

    ASSERT_EQ(topWindowBarState.currentState(), &bar.state());
    topWindowBarState.currentState()->setLastSaved(now);
    topWindowBarState.currentState()->setWordCount(1);
    drainEvents();
    EXPECT_EQ(bar.saveLabelText(), QStringLiteral("Auto-saved just now"));
    EXPECT_EQ(bar.wordCountLabelText(), QStringLiteral("1 words"));

    now = now.addSecs(61);
    EXPECT_EQ(bar.saveLabelText(), QStringLiteral("Auto-saved just now"));  // until the next tick
    bar.refreshSaveAge();
    EXPECT_EQ(bar.saveLabelText(), QStringLiteral("Auto-saved 1 min ago"));
}

TEST_F(TopBarFixture, KeyIsEmptyWithoutABar) {
    {
        ProviderContainer container(env.overrides());
        TopWindowBar bar(container);
        EXPECT_NE(topWindowBarState.currentState(), nullptr);
    }
    EXPECT_EQ(topWindowBarState.currentState(), nullptr);
}

TEST_F(TopBarFixture, OfflineHidesTheSaveLabelAndCaching) {
    CacheWarmingView warming{0, 0, true};
    env.hooks->cacheWarming = [&](ConsumerRef&) { return std::optional<CacheWarmingView>(warming); };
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

TEST_F(TopBarFixture, DailyGoalRingFollowsTheProfile) {
    AsyncValue<Profile> profile = AsyncValue<Profile>::loading();
    env.hooks->authorProfile = [&](ConsumerRef&) { return profile; };
    ProviderContainer container(env.overrides());
    TopWindowBar bar(container);
    EXPECT_EQ(bar.dailyGoalValue(), 0.0);  // loading: an empty ring
    Profile p;
    p.dailyWordGoal = 1000;
    profile = AsyncValue<Profile>::data(p);
    bar.state().setWordCount(1500);
    bar.refreshSaveAge();
    EXPECT_EQ(bar.dailyGoalValue(), 1.0);
    profile = AsyncValue<Profile>::error(std::make_exception_ptr(std::runtime_error("down")));
    bar.refreshSaveAge();
    EXPECT_FALSE(bar.dailyGoalValue().has_value());
}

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
    env.hooks->projectList = [&](ConsumerRef&) { return AsyncValue<ProjectList>::data(own); };
    env.hooks->teamProjects = [&](ConsumerRef&) { return AsyncValue<ProjectList>::data(team); };
    const auto delivered = AsyncValue<Profile>::data(profile);  // one delivery of the profile
    env.hooks->authorProfile = [&](ConsumerRef&) { return delivered; };
    std::vector<std::string> activated;
    env.hooks->setActiveProject = [&](ProviderContainer&, tessarine_client::Project p) -> QCoro::Task<void> {
        activated.push_back(p.name);
        throw std::runtime_error("server said no");
        co_return;
    };
    ProviderContainer container(env.overrides());
    QWidget window;
    window.resize(1200, 600);
    auto* bar = new TopWindowBar(container, &window);
    window.show();
    ProjectSelector* selector = bar->projectSelector();
    ASSERT_EQ(selector->count(), 5);
    EXPECT_EQ(selector->itemText(0), QStringLiteral("MY PROJECTS"));
    EXPECT_EQ(selector->itemText(3), QStringLiteral("TEAM PROJECTS"));
    EXPECT_EQ(selector->shownProjectId(), QString::fromStdString(own[1].id.toString()));

    selector->choose(QString::fromStdString(team[0].id.toString()));
    drainEvents();
    EXPECT_EQ(activated, std::vector<std::string>{"Shared"});
    EXPECT_EQ(selector->shownProjectId(), QString::fromStdString(team[0].id.toString()));
}

}  // namespace
}  // namespace tessarine_studio
