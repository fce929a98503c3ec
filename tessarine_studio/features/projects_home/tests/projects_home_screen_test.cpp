/*
 * Runs the real screen against a ProviderContainer whose providers are overridden with fixed lists
 * and a registry that each test fills. A test sets projects, pinned and registries first and then
 * calls make(), which builds and shows the screen; after that it acts through the search box, the
 * cards or the buttons. Results are read back from the screen's accessors and from the widgets.
 */
#include "features/projects_home/project_card.h"
#include "features/projects_home/projects_home_screen.h"

#include "core/providers/core_providers.h"
#include "core/providers/project_providers.h"
#include "core/registry/studio_commands.h"
#include "core/state/provider_container.h"
#include "test_wait.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

namespace tessarine_studio {
namespace {

using tessarine_client::Project;
using tessarine_testing::drainEvents;

// The random id lets a test tell which project a command received. Without a book title, books
// stays unset and genre is ignored.
Project project(QString name, const char* bookTitle = nullptr, const char* genre = nullptr) {
    Project p;
    p.name = name.toStdString();
    p.id = tessarine_client::UuidValue::random();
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

// Members are destroyed in reverse order, so home goes before container. The screen keeps a
// reference to the container, and this order must stay.
struct ProjectsHomeFixture : ::testing::Test {
    std::vector<Project> projects;
    std::vector<Project> pinned;
    // What the studio's features would register; empty unless a test adds to it.
    std::shared_ptr<Registries> registries = std::make_shared<Registries>();
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<ProjectsHomeScreen> home;

    // The overrides take the lists as they are at this moment, so changing projects or pinned
    // afterwards does not reach the screen. Commands must be registered before this call too,
    // because the screen looks them up while it builds the button and the cards.
    void make() {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            projectFullListProvider.overrideWithValue(projects), pinnedProjectsProvider.overrideWithValue(pinned),
            authorProfileProvider.overrideWithValue(tessarine_client::AuthorProfile{}),
            registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries))});
        home = std::make_unique<ProjectsHomeScreen>(*container);
        // Shown at 1200 px so that the screen lays itself out at a desktop width.
        home->resize(1200, 900);
        home->show();
        drainEvents();
    }
    // Searches the widget tree, so it can also return hidden cards that wait for deletion after a
    // rebuild; cardNames reads the grid and does not.
    std::vector<ProjectCard*> cards() const {
        const auto list = home->findChildren<ProjectCard*>();
        return {list.begin(), list.end()};
    }
    QPushButton* newProjectButton() const { return home->findChild<QPushButton*>(QStringLiteral("newProjectButton")); }
};

TEST_F(ProjectsHomeFixture, FiltersAsTheAuthorTypesAndClears) {
    projects = {project(QStringLiteral("Dune Saga"), "Arrakis", "Science Fiction"),
                project(QStringLiteral("Emma"), "Highbury", "Romance")};
    make();
    EXPECT_EQ(home->cardNames(), (QStringList{QStringLiteral("Dune Saga"), QStringLiteral("Emma")}));
    // The capitals check that the query is lower-cased before matching; only Emma's genre contains
    // it.
    home->searchBox()->field()->setText(QStringLiteral("ROMANCE"));
    EXPECT_EQ(home->query(), QStringLiteral("romance"));
    EXPECT_EQ(home->cardNames(), QStringList{QStringLiteral("Emma")});
    home->searchBox()->field()->setText(QStringLiteral("Nothing Here"));
    EXPECT_TRUE(home->cardNames().isEmpty());
    EXPECT_EQ(home->noMatchLine(), QStringLiteral("No projects match \"nothing here\""));
    // Goes through the same textChanged path as typing, so the cards come back and the no-match
    // line is hidden.
    home->searchBox()->clearText();
    EXPECT_EQ(home->cardNames().size(), 2);
    EXPECT_TRUE(home->noMatchLine().isEmpty());
}

// The first page has 48 of the 1000 cards and a second call brings it to 96, while matchingCount
// covers all matches, built or not.
TEST_F(ProjectsHomeFixture, ALongListOpensWithOnePageOfCards) {
    for (int i = 0; i < 1000; ++i) projects.push_back(project(QStringLiteral("Project %1").arg(i), "Book", "Drama"));
    make();
    EXPECT_EQ(home->matchingCount(), 1000);
    EXPECT_EQ(home->cardNames().size(), ProjectsHomeScreen::kCardsPerPage);
    home->loadMore();
    EXPECT_EQ(home->cardNames().size(), 2 * ProjectsHomeScreen::kCardsPerPage);
    home->searchBox()->field()->setText(QStringLiteral("project 99"));
    EXPECT_EQ(home->matchingCount(), 11);  // 99 and 990..999
    // A new query starts again from the first page, and 11 matches fit in it.
    EXPECT_EQ(home->cardNames().size(), 11);
}

// The pinned list stays empty, so the strip shows its one line of text and holds no titles.
TEST_F(ProjectsHomeFixture, WithoutPinsTheStripExplainsTheStar) {
    projects = {project(QStringLiteral("Current"), "Book", nullptr), project(QStringLiteral("Other"))};
    make();
    EXPECT_EQ(home->pinnedHint(),
              QStringLiteral("No pinned projects yet. Click the star on a project card to pin it."));
    EXPECT_TRUE(home->pinnedTitles().isEmpty());
}

TEST_F(ProjectsHomeFixture, PinnedProjectsAreListedInOrder) {
    projects = {project(QStringLiteral("A"), "First", nullptr), project(QStringLiteral("B"))};
    // The reverse of the project list, so the test fails if the strip follows the order of
    // projects instead of pinned.
    pinned = {projects[1], projects[0]};
    make();
    EXPECT_EQ(home->pinnedTitles(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_TRUE(home->pinnedHint().isEmpty());
}

// No command is registered, so cardActions reports every action as missing and the New Project
// button takes its disabled branch. Each control must be disabled and also say why in its tooltip.
TEST_F(ProjectsHomeFixture, WhatNoFeatureProvidesIsShownAsUnavailable) {
    projects = {project(QStringLiteral("Dune Saga"), "Arrakis", "Science Fiction")};
    make();
    ASSERT_EQ(cards().size(), 1u);
    const ProjectCard* card = cards().front();
    const QString unavailable = QString::fromUtf8(kNotAvailableYet);
    EXPECT_FALSE(card->starButton()->isEnabled());
    EXPECT_EQ(card->starButton()->toolTip(), unavailable);
    for (QAction* action : {card->editAction(), card->exportAction(), card->deleteAction()}) {
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        EXPECT_EQ(action->toolTip(), unavailable) << action->text().toStdString();
    }
    ASSERT_NE(newProjectButton(), nullptr);
    EXPECT_FALSE(newProjectButton()->isEnabled());
    EXPECT_EQ(newProjectButton()->toolTip(), unavailable);
}

// Registers three commands that only record their calls, then triggers each from its own control.
// The lambdas capture these locals by reference, so the vectors and the counter must outlive the
// clicks.
TEST_F(ProjectsHomeFixture, RegisteredCommandsRunWithTheCardsProject) {
    projects = {project(QStringLiteral("Dune Saga"), "Arrakis", "Science Fiction")};
    std::vector<tessarine_client::UuidValue> pinnedIds;
    std::vector<std::string> edited;
    int newProjects = 0;
    registries->addCommand(commands::togglePinProject, QStringLiteral("test"),
                           std::function<QCoro::Task<void>(ProviderContainer&, tessarine_client::UuidValue)>(
                               [&](ProviderContainer&, tessarine_client::UuidValue id) -> QCoro::Task<void> {
                                   pinnedIds.push_back(id);
                                   co_return;
                               }));
    registries->addCommand(commands::showEditProject, QStringLiteral("test"),
                           std::function<void(QWidget*, ProviderContainer&, const Project&)>(
                               [&](QWidget*, ProviderContainer&, const Project& p) { edited.push_back(p.name); }));
    registries->addCommand(
        commands::showNewProject, QStringLiteral("test"),
        std::function<void(QWidget*, ProviderContainer&)>([&](QWidget*, ProviderContainer&) { ++newProjects; }));
    make();
    ASSERT_EQ(cards().size(), 1u);
    ProjectCard* card = cards().front();
    EXPECT_TRUE(card->starButton()->isEnabled());
    EXPECT_EQ(card->starButton()->toolTip(), QStringLiteral("Pin"));
    card->starButton()->click();
    // Pinning runs through a launched coroutine, so pending events are handled before the result
    // is read. The edit and New Project commands run directly in their signal handlers and need no
    // such wait.
    drainEvents();
    // The id must be the one of the project on the card, which shows that it came through the
    // signal and the coroutine unchanged.
    EXPECT_EQ(pinnedIds, std::vector<tessarine_client::UuidValue>{projects[0].id});
    card->editAction()->trigger();
    EXPECT_EQ(edited, std::vector<std::string>{"Dune Saga"});
    EXPECT_FALSE(card->exportAction()->isEnabled());  // still nobody's
    newProjectButton()->click();
    EXPECT_EQ(newProjects, 1);
}

}  // namespace
}  // namespace tessarine_studio
