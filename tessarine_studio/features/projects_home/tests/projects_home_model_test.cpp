/*
 * Checks the functions that turn project records into filter results, figures and display texts,
 * without creating a widget. The book and project helpers build small records in memory, and the
 * expected values follow from the numbers passed to them.
 */
#include "features/projects_home/projects_home_model.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/creative_progress_review_and_revision_records.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using namespace tessarine_client;

// Without words the book gets no drafts at all, and chapters and scenesEach are ignored. With
// words it gets two drafts, of which only the second is active.
Book book(const char* title, std::optional<std::string> genre, std::optional<std::int64_t> words = std::nullopt,
          int chapters = 0, int scenesEach = 0) {
    Book b;
    b.title = title;
    b.genre = std::move(genre);
    if (words) {
        Draft inactive;
        // The inactive draft comes first with 999 words, so code that takes the first draft, or
        // adds up all of them, fails the count.
        inactive.wordCount = 999;
        Draft active;
        active.isActive = true;
        active.wordCount = *words;
        RecordList<Chapter> list;
        for (int i = 0; i < chapters; ++i) {
            Chapter c;
            RecordList<Scene> scenes;
            for (int j = 0; j < scenesEach; ++j) scenes.push_back(Scene{});
            c.scenes = scenes;
            list.push_back(c);
        }
        active.chapters = list;
        b.drafts = RecordList<Draft>{inactive, active};
    }
    return b;
}

Project project(const char* name, std::vector<Book> books) {
    Project p;
    p.name = name;
    RecordList<Book> list;
    for (auto& b : books) list.push_back(b);
    p.books = list;
    return p;
}

// Queries are lower case, as onSearchChanged passes them, while the records keep their capitals.
// The empty query returns each project in its original order, and "titled" shows that a match may
// start inside a word.
TEST(ProjectsFilterTest, MatchesNameBookTitleOrGenreAsPlainSubstrings) {
    const std::vector<Project> projects = {
        project("Dune Saga", {book("Arrakis", "Science Fiction")}),
        project("Emma", {book("Highbury", "Romance")}),
        project("Untitled", {}),
    };
    struct Case {
        const char* query;
        std::vector<const char*> names;
    } cases[] = {
        {"", {"Dune Saga", "Emma", "Untitled"}},
        {"dune", {"Dune Saga"}},
        {"highbury", {"Emma"}},
        {"romance", {"Emma"}},     // only the genre matches
        {" saga", {"Dune Saga"}},  // the leading space is part of the query
        {" emma", {}},
        {"zzz", {}},
        {"titled", {"Untitled"}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const Project* p : filterProjects(projects, QString::fromUtf8(c.query)))
            got << QString::fromStdString(p->name);
        QStringList expected;
        for (const char* n : c.names) expected << QString::fromUtf8(n);
        EXPECT_EQ(got, expected) << c.query;
    }
}

TEST(ProjectFiguresTest, CountsTheActiveDraftsAndTargets) {
    // Words are 12500 + 500 = 13000, chapters 2 + 1 = 3 and scenes 2 * 3 + 1 * 1 = 7. The second
    // book has no drafts and adds nothing, and its repeated genre is listed once.
    Project p = project("Saga", {book("One", "Fantasy", 12500, 2, 3), book("Two", "Fantasy", std::nullopt),
                                 book("Three", std::nullopt, 500, 1, 1)});
    p.books->at(0).targetWordCount = 80000;
    CreativeProgress cp;
    // Project targets add to book targets: 80000 + 20000 = 100000, so the progress is 13000 /
    // 100000 = 0.13.
    cp.wordTarget = 20000;
    p.creativeProgress = RecordList<CreativeProgress>{cp};
    const ProjectFigures f = projectFigures(p);
    EXPECT_EQ(f.wordsWritten, 13000);
    EXPECT_EQ(f.chapters, 3);
    EXPECT_EQ(f.scenes, 7);
    EXPECT_EQ(f.wordTarget, 100000);
    EXPECT_EQ(f.wordsText, QStringLiteral("13,000 / 100,000"));
    EXPECT_DOUBLE_EQ(f.progress, 0.13);
    EXPECT_EQ(f.genresText, QStringLiteral("Fantasy"));
}

TEST(ProjectFiguresTest, EmptyProjectCountsInPluralAndHasNoGenres) {
    const ProjectFigures f = projectFigures(project("Empty", {}));
    EXPECT_EQ(f.genresText, QStringLiteral("No genres specified"));
    // With no words and no target the progress must be a plain 0, not the result of 0 / 0.
    EXPECT_EQ(f.progress, 0.0);
    EXPECT_EQ(countText(0, "Book", "Books"), QStringLiteral("0 Books"));
    EXPECT_EQ(countText(1, "Chapter", "Chapters"), QStringLiteral("1 Chapter"));
    EXPECT_EQ(countText(2, "Scene", "Scenes"), QStringLiteral("2 Scenes"));
    // countText does not group thousands, unlike wordsText with its "13,000".
    EXPECT_EQ(countText(1500, "Scene", "Scenes"), QStringLiteral("1500 Scenes"));
}

TEST(ProjectsHomeTextsTest, MessagesAndPinnedItems) {
    EXPECT_EQ(noMatchText(QStringLiteral("dune")), QStringLiteral("No projects match \"dune\""));
    EXPECT_EQ(deleteProjectMessage(QStringLiteral("Dune")),
              QStringLiteral("Are you sure you want to delete \"Dune\"? This action cannot be undone."));
    EXPECT_EQ(lastEditedText(QDate(2026, 3, 4)), QStringLiteral("Last edited Mar 4, 2026"));
    Project p = project("Saga", {book("First", std::nullopt)});
    // The pinned item keeps only the last part of the path.
    p.books->at(0).frontCoverPath = "covers/abc/front.png";
    const PinnedItemInfo info = pinnedItemInfo(p);
    EXPECT_EQ(info.title, QStringLiteral("Saga"));
    EXPECT_EQ(info.subtitle, QStringLiteral("First"));
    EXPECT_EQ(info.coverFileName, QStringLiteral("front.png"));
    // A project without books has neither a subtitle nor a cover, the case where PinnedItem
    // centres its title.
    const PinnedItemInfo bare = pinnedItemInfo(project("Bare", {}));
    EXPECT_TRUE(bare.subtitle.isEmpty());
    EXPECT_FALSE(bare.coverFileName.has_value());
}

}  // namespace
}  // namespace tessarine_studio
