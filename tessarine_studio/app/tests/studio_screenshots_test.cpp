/*
 * Fills a shell environment with sample projects and an author profile, shows the projects home
 * screen and the main screen with that data, and saves what they look like as PNG files in
 * TESSARINE_SCREENSHOT_DIR. SetUp prepares the environment first; a test then turns it into
 * provider overrides for containers of its own and builds its widgets on those. Events are drained
 * before a widget is grabbed, so that work already queued shows in the picture. The pictures are
 * checked only for being written and having a plausible size, not for what they show.
 */
#include "shell/main_screen/main_screen.h"
#include "shell/main_screen/tests/shell_test_support.h"
#include "shell/navigation/navigation_rail.h"
#include "app/registered_features.h"
#include "core/providers/core_providers.h"
#include "core/providers/project_providers.h"
#include "core/navigation/tessarine_section.h"
#include "core/registry/registries.h"
#include "features/projects_home/projects_home_screen.h"
#include "shell/top_bar/top_window_bar.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include "test_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

namespace tessarine_studio {
namespace {

using namespace testing;
using tessarine_client::Project;

// The word count goes on the one active draft of each book, so it counts per book: two books at
// 42000 make a project of 84000 words. Each draft holds three copies of a chapter with two empty
// scenes, six scenes a book. With no books given, the word count is unused.
Project sample(const char* name, std::vector<std::pair<const char*, const char*>> books, std::int64_t words,
               bool pinned) {
    Project p;
    p.name = name;
    p.isPinned = pinned;
    tessarine_client::RecordList<tessarine_client::Book> list;
    for (const auto& [title, genre] : books) {
        tessarine_client::Book b;
        b.title = title;
        b.genre = std::string(genre);
        b.targetWordCount = 90000;
        tessarine_client::Draft d;
        d.isActive = true;
        d.wordCount = words;
        tessarine_client::Chapter c;
        c.scenes =
            tessarine_client::RecordList<tessarine_client::Scene>{tessarine_client::Scene{}, tessarine_client::Scene{}};
        d.chapters = tessarine_client::RecordList<tessarine_client::Chapter>{c, c, c};
        b.drafts = tessarine_client::RecordList<tessarine_client::Draft>{d};
        list.push_back(b);
    }
    p.books = list;
    return p;
}

QString screenshotDir() {
    const QString dir = QStringLiteral(TESSARINE_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return dir;
}

// A failed save ends this helper only; the calling test goes on. The file is read back from disk,
// and an unreadable one loads as a null image of width 0, which fails the size checks. A widget
// 1280 wide needs a picture at least 640 wide.
void expectSaved(QWidget& widget, const QString& name) {
    const QString path = screenshotDir() + QLatin1Char('/') + name;
    ASSERT_TRUE(widget.grab().save(path)) << path.toStdString();
    const QImage saved(path);
    EXPECT_GE(saved.width(), widget.width() / 2);
    EXPECT_GE(saved.height(), widget.height() / 2);
}

struct ScreenshotFixture : ::testing::Test {
    ShellTestEnv env;
    std::vector<Project> projects = {
        sample("The Salt Road", {{"Tidewater", "Fantasy"}, {"Lanterns", "Fantasy"}}, 42000, true),
        sample("Glass Harbour", {{"Undertow", "Mystery"}}, 18500, false),
        sample("Letters to Nobody", {}, 0, false),
        sample("A Field Guide to Leaving", {{"North", "Literary"}}, 63000, true),
    };
    void SetUp() override {
        tessarine_client::AuthorProfile profile;
        profile.dailyWordGoal = 1000;
        profile.currentProjectId = projects[0].id;
        env.profile = AsyncValue<tessarine_client::AuthorProfile>::data(profile);
        env.projects = projects;
        // Repeats by index the two samples made with the pinned flag, so reordering the samples
        // means changing these indexes too.
        env.pinned = {projects[0], projects[3]};
        env.appVersion = QStringLiteral("1.4.0");
        // The studio's features, as start-up registers them.
        registerFeatures(*env.registries);
    }
    // The author's data the shell and the features read, and the registries.
    std::vector<Override> overrides() { return env.overrides(); }
};

TEST_F(ScreenshotFixture, ProjectsHome) {
    ProviderContainer container(overrides());
    ProjectsHomeScreen home(container);
    home.resize(1280, 860);
    home.show();
    drainEvents();
    expectSaved(home, QStringLiteral("projects_home.png"));
}

TEST_F(ScreenshotFixture, MainScreenWithTheRailExpandedAndCollapsed) {
    for (const bool collapsed : {false, true}) {
        // Set before the screen is built, so that the new rail starts in this state; the assertion
        // below confirms it before the picture is saved.
        env.prefs->setBool(QString::fromLatin1(kNavRailCollapsedKey), collapsed);
        ProviderContainer container(overrides());
        MainScreen screen(container);
        screen.resize(1440, 900);
        screen.show();
        drainEvents();
        tessarine_testing::waitForTask(screen.navigateToSection(TessarineSection::projects));
        if (TopWindowBarState* bar = topWindowBarState.currentState()) bar->setLastSaved(QDateTime::currentDateTime());
        drainEvents();
        ASSERT_EQ(screen.rail()->isCollapsed(), collapsed);
        expectSaved(screen, collapsed ? QStringLiteral("main_screen_rail_collapsed.png")
                                      : QStringLiteral("main_screen_rail_expanded.png"));
    }
}

// Every section at the default window size and at full HD, to be looked at as an author sees them.
TEST_F(ScreenshotFixture, EverySectionAtTheDefaultSizeAndAtFullHd) {
    for (const QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
        ProviderContainer container(overrides());
        MainScreen screen(container);
        screen.resize(size);
        screen.show();
        drainEvents();
        for (const TessarineSection section : kTessarineSections) {
            tessarine_testing::waitForTask(screen.navigateToSection(section));
            drainEvents();
            // Takes the second dot-separated piece of the section's text. A piece "projects" at
            // the smaller size gives section_projects_1280x800.png; two sections with the same
            // piece would overwrite each other's picture.
            const QString name = sectionText(section).section(QLatin1Char('.'), 1);
            expectSaved(screen, QStringLiteral("section_%1_%2x%3.png").arg(name).arg(size.width()).arg(size.height()));
        }
    }
}

}  // namespace
}  // namespace tessarine_studio
