/*
 * Exercises the projects home section against canned project lists instead of a server. Each test
 * fills the fixture's lists, calls make() to build and show the section, then drives it through
 * the search box or its methods and reads back the card names, counts and hint texts. The lists
 * have to be filled before make(), since that call draws the first cards. No project id is set, so
 * the tests tell projects apart by name.
 */
#include "screens/main/tests/shell_test_support.h"
#include "screens/projects_home/project_section_new.h"
#include "screens/top_bar/top_window_bar.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace tessarine_studio {
namespace {

using namespace testing;
using tessarine_client::Project;

// Builds a project with at most one book, which holds one active draft of 4200 words. The genre
// belongs to the book, so it is ignored when bookTitle is null; without a title the project has no
// books and no draft to count words from.
Project project(QString name, const char* bookTitle = nullptr, const char* genre = nullptr) {
    Project p;
    p.name = name.toStdString();
    if (bookTitle) {
        tessarine_client::Book b;
        b.title = bookTitle;
        if (genre) b.genre = std::string(genre);
        tessarine_client::Draft d;
        d.isActive = true;
        d.wordCount = 4200;
        b.drafts = tessarine_client::RecordList<tessarine_client::Draft>{d};
        p.books = tessarine_client::RecordList<tessarine_client::Book>{b};
    }
    return p;
}

// The member order matters: home is destroyed before the container it was built on, and both go
// before the lists and env that the hooks read.
struct ProjectsHomeFixture : ::testing::Test {
    ShellTestEnv env;
    std::vector<Project> projects;
    std::vector<Project> pinned;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<ProjectSectionNew> home;

    void make() {
        // The hooks capture the fixture and read its lists when they are called, not when they are
        // installed.
        env.hooks->projectFullList = [this](ConsumerRef&) { return AsyncValue<ProjectList>::data(projects); };
        env.hooks->pinnedProjects = [this](ConsumerRef&) { return AsyncValue<ProjectList>::data(pinned); };
        container = std::make_unique<ProviderContainer>(env.overrides());
        home = std::make_unique<ProjectSectionNew>(*container);
        home->resize(1200, 900);
        home->show();
        drainEvents();
    }
};

TEST_F(ProjectsHomeFixture, FiltersAsTheAuthorTypesAndClears) {
    projects = {project(QStringLiteral("Dune Saga"), "Arrakis", "Science Fiction"),
                project(QStringLiteral("Emma"), "Highbury", "Romance")};
    make();
    EXPECT_EQ(home->cardNames(), (QStringList{QStringLiteral("Dune Saga"), QStringLiteral("Emma")}));
    // The query is lower-cased before matching. "romance" appears in neither "Emma" nor
    // "Highbury", so this match can come only from the book's genre.
    home->searchBox()->field()->setText(QStringLiteral("ROMANCE"));
    EXPECT_EQ(home->query(), QStringLiteral("romance"));
    EXPECT_EQ(home->cardNames(), QStringList{QStringLiteral("Emma")});
    home->searchBox()->field()->setText(QStringLiteral("Nothing Here"));
    EXPECT_TRUE(home->cardNames().isEmpty());
    EXPECT_EQ(home->noMatchLine(), QStringLiteral("No projects match \"nothing here\""));
    home->searchBox()->clearText();
    EXPECT_EQ(home->cardNames().size(), 2);
    EXPECT_TRUE(home->noMatchLine().isEmpty());
}

TEST_F(ProjectsHomeFixture, ALongListOpensWithOnePageOfCards) {
    // matchingCount() covers the whole filtered list, while cardNames() holds just the cards drawn
    // so far; loadMore() adds one further page.
    for (int i = 0; i < 1000; ++i) projects.push_back(project(QStringLiteral("Project %1").arg(i), "Book", "Drama"));
    make();
    EXPECT_EQ(home->matchingCount(), 1000);
    EXPECT_EQ(home->cardNames().size(), ProjectSectionNew::kCardsPerPage);
    home->loadMore();
    EXPECT_EQ(home->cardNames().size(), 2 * ProjectSectionNew::kCardsPerPage);
    // "Project 199" does not match, because "99" must directly follow "project " in the name.
    home->searchBox()->field()->setText(QStringLiteral("project 99"));
    EXPECT_EQ(home->matchingCount(), 11);  // 99 and 990..999
    EXPECT_EQ(home->cardNames().size(), 11);
}

TEST_F(ProjectsHomeFixture, PinnedStripAndTheTopBarsWordCount) {
    projects = {project(QStringLiteral("Current"), "Book", nullptr), project(QStringLiteral("Other"))};
    tessarine_client::AuthorProfile profile;
    profile.currentProjectId = projects[0].id;
    // The profile is captured by value, so the hook keeps answering with the id taken above.
    env.hooks->authorProfile = [profile](ConsumerRef&) { return AsyncValue<tessarine_client::AuthorProfile>::data(profile); };
    make();
    EXPECT_EQ(home->pinnedHint(), QStringLiteral("No pinned projects yet. Click the star on a project card to pin it."));
    EXPECT_TRUE(home->pinnedTitles().isEmpty());

    // The current project's words reach a live top bar once the cards are drawn.
    ProviderContainer barContainer(env.overrides());
    // The bar gets a container of its own, built from the same env as the home's.
    TopWindowBar bar(barContainer);
    // The bar did not exist when make() drew the cards. An empty query filters nothing out, so
    // this goes through the search path again with the bar present.
    home->onSearchChanged(QString());
    drainEvents();
    EXPECT_EQ(bar.state().wordCount(), 4200);
}

TEST_F(ProjectsHomeFixture, PinnedProjectsAreListedInOrder) {
    projects = {project(QStringLiteral("A"), "First", nullptr), project(QStringLiteral("B"))};
    // Pinned in the reverse of the project list, so the expected B, A shows that the strip follows
    // the pinned list's own order.
    pinned = {projects[1], projects[0]};
    make();
    EXPECT_EQ(home->pinnedTitles(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_TRUE(home->pinnedHint().isEmpty());
}

}  // namespace
}  // namespace tessarine_studio
