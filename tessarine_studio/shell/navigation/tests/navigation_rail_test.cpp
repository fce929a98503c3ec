#include "shell/main_screen/tests/shell_test_support.h"
#include "shell/navigation/navigation_rail.h"

#include "protocol/definitions/author_profile.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using namespace testing;

TEST(NavigationRailTest, CollapseIsRememberedByANewRail) {
    ShellTestEnv env;
    {
        ProviderContainer container(env.overrides());
        TessarineNavigationRail rail(container, TessarineSection::dashboard, {});
        drainEvents();
        EXPECT_FALSE(rail.isCollapsed());
        EXPECT_TRUE(rail.entryFor(TessarineSection::projects)->toolTip().isEmpty());
        click(rail.collapseToggle());
        EXPECT_TRUE(rail.isCollapsed());
        EXPECT_EQ(rail.collapseToggle()->toolTip(), QStringLiteral("Expand sidebar"));
    }
    // A new container and a new store on the same file: as after a restart.
    env.prefs = std::make_unique<PreferenceStore>(env.dir.filePath(QStringLiteral("prefs.ini")));
    ProviderContainer container(env.overrides());
    TessarineNavigationRail rail(container, TessarineSection::dashboard, {});
    EXPECT_FALSE(rail.isCollapsed());  // drawn expanded until the preference is read
    drainEvents();
    EXPECT_TRUE(rail.isCollapsed());
    EXPECT_EQ(rail.entryFor(TessarineSection::projects)->toolTip(), QStringLiteral("Projects"));
    EXPECT_EQ(rail.collapseToggle()->toolTip(), QStringLiteral("Expand sidebar"));
    click(rail.collapseToggle());
    EXPECT_EQ(env.prefs->getBool(QString::fromLatin1(kNavRailCollapsedKey)), false);
}

TEST(NavigationRailTest, ChoosingReportsTheSectionAndHighlightsIt) {
    ShellTestEnv env;
    ProviderContainer container(env.overrides());
    std::vector<SocialSubSection> subs;
    auto subscription = container.listen(
        socialSubSectionProvider, [&](const SocialSubSection*, const SocialSubSection& e) { subs.push_back(e); });
    std::vector<TessarineSection> chosen;
    TessarineNavigationRail rail(container, TessarineSection::dashboard,
                                 [&](TessarineSection s) { chosen.push_back(s); });
    click(rail.entryFor(TessarineSection::tasks));
    ASSERT_EQ(chosen, std::vector<TessarineSection>{TessarineSection::tasks});
    EXPECT_TRUE(rail.entryFor(TessarineSection::tasks)->selectedLook());
    EXPECT_FALSE(rail.entryFor(TessarineSection::dashboard)->selectedLook());
    EXPECT_TRUE(subs.empty());

    // Social always opens on Authors and shows its sub-menu.
    click(rail.entryFor(TessarineSection::social));
    EXPECT_EQ(subs, std::vector<SocialSubSection>{SocialSubSection::authors});
    ASSERT_NE(rail.subEntryFor(SocialSubSection::myBlog), nullptr);
    EXPECT_EQ(rail.subEntryFor(SocialSubSection::moderation), nullptr);
    click(rail.subEntryFor(SocialSubSection::myBlog));
    EXPECT_EQ(subs.back(), SocialSubSection::myBlog);
    EXPECT_EQ(chosen.size(), 2u);  // a sub-entry reports no section

    // A refused navigation: the main screen gives the old section back.
    rail.setSelected(TessarineSection::dashboard);
    EXPECT_TRUE(rail.entryFor(TessarineSection::dashboard)->selectedLook());
    EXPECT_EQ(rail.subEntryFor(SocialSubSection::authors), nullptr);
}

TEST(NavigationRailTest, ModeratorQuestsAiAndVersionFollowTheProfile) {
    ShellTestEnv env;
    tessarine_client::AuthorProfile profile;
    profile.isModerator = true;
    profile.questsEnabled = false;
    profile.aiEnabled = true;
    env.profile = AsyncValue<tessarine_client::AuthorProfile>::data(profile);
    env.appVersion = QStringLiteral("1.4.0");
    ProviderContainer container(env.overrides());
    drainEvents();  // the profile arrives
    TessarineNavigationRail rail(container, TessarineSection::social, {});
    EXPECT_EQ(rail.entryFor(TessarineSection::quests), nullptr);
    EXPECT_NE(rail.entryFor(TessarineSection::tools), nullptr);
    EXPECT_NE(rail.subEntryFor(SocialSubSection::moderation), nullptr);
    EXPECT_EQ(rail.versionText(), QStringLiteral("Version 1.4.0"));
    rail.toggleCollapsed();
    EXPECT_EQ(rail.versionText(), QStringLiteral("1.4.0"));
}

TEST(NavigationDrawerTest, ChoosingClosesTheDrawerBeforeReporting) {
    ShellTestEnv env;
    ProviderContainer container(env.overrides());
    QWidget host;
    host.resize(500, 700);
    bool closedBeforeSelect = false;
    bool closed = false;
    QPointer<TessarineNavigationDrawer> drawer = new TessarineNavigationDrawer(
        container, TessarineSection::projects, [&](TessarineSection) { closedBeforeSelect = closed; }, &host);
    drawer->onClosed([&] { closed = true; });
    EXPECT_TRUE(drawer->entryFor(TessarineSection::projects)->selectedLook());
    click(drawer->entryFor(TessarineSection::settings));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(closedBeforeSelect);
    drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(drawer.isNull());
}

}  // namespace
}  // namespace tessarine_studio
