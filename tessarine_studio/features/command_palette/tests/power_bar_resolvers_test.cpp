// Where the palette's creation commands put their records: the resolvers over a small project
// with books A (drafts A1, A2 active) and B, from no tab, book, chapter and scene tabs.
#include "features/command_palette/power_bar_resolvers.h"

#include <gtest/gtest.h>

namespace tessarine_studio::command_palette {
namespace {

using tessarine_client::Book;
using tessarine_client::Chapter;
using tessarine_client::Draft;
using tessarine_client::RecordList;
using tessarine_client::Scene;

// Builds a readable, fixed id by padding n to 12 decimal digits in the last group: id(12) ends in
// 000000000012. Equal numbers give equal ids, so records can refer to each other by number.
Id id(int n) { return Id::parse(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString()); }
QString text(int n) { return QString::fromStdString(id(n).toString()); }

// Numbered from 1, so each name gives a different id. kGone is 12, which no record of saga() uses,
// so looking it up there finds nothing.
enum : int { kA = 1, kB, kA1, kA2, kB1, kA1c, kA2c1, kA2c2, kB1c, kA2s, kB1s, kGone };

// The draft number is passed on its own and not taken from where the chapter is put, which lets a
// test build a chapter that names a draft nobody holds.
Chapter chapter(int n, int draft, std::vector<int> scenes = {}) {
    Chapter c;
    c.id = id(n);
    c.draftId = id(draft);
    RecordList<Scene> list;
    for (int s : scenes) {
        Scene scene;
        scene.id = id(s);
        scene.chapterId = c.id;
        list.push_back(scene);
    }
    // Without scenes the list stays unset rather than empty, so the resolvers also meet chapters
    // that have no list at all.
    if (!scenes.empty()) c.scenes = list;
    return c;
}

Draft draft(int n, bool active, std::vector<Chapter> chapters) {
    Draft d;
    d.id = id(n);
    d.isActive = active;
    RecordList<Chapter> list;
    for (auto& c : chapters) list.push_back(c);
    // Set even when there are no chapters, unlike the scenes of a chapter.
    d.chapters = list;
    return d;
}

// nullopt leaves the book without a list of drafts, which is not the same as a list with nothing
// in it.
Book book(int n, std::optional<std::vector<Draft>> drafts) {
    Book b;
    b.id = id(n);
    if (drafts) {
        RecordList<Draft> list;
        for (auto& d : *drafts) list.push_back(d);
        b.drafts = list;
    }
    return b;
}

Project project(std::vector<Book> books) {
    Project p;
    RecordList<Book> list;
    for (auto& b : books) list.push_back(b);
    p.books = list;
    return p;
}

// A2 is the only active draft and comes second in its book, so choosing it shows that the flag
// outweighs the order. B1 is inactive but the only draft of B.
Project saga() {
    return project({book(kA, std::vector{draft(kA1, false, {chapter(kA1c, kA1)}),
                                         draft(kA2, true, {chapter(kA2c1, kA2), chapter(kA2c2, kA2, {kA2s})})}),
                    book(kB, std::vector{draft(kB1, false, {chapter(kB1c, kB1, {kB1s})})})});
}

std::optional<ActiveTab> tab(const char* kind, int target) { return ActiveTab{QString::fromLatin1(kind), text(target)}; }

// Wraps the id text in an optional, the type the resolvers return, so table cells and results
// compare directly.
std::optional<QString> t(int n) { return text(n); }

// Without a usable tab the answers come from the first book: its active draft, or the first draft
// when none is active. The three resolvers work independently, so a tab on book B gives B and B1
// but still chapter A2c2 of book A. A chapter tab's id is returned even when the chapter is gone,
// while a missing scene falls back.
TEST(PowerBarResolvers, OwnersFromTheProjectAndTheActiveTab) {
    const Project withDraftlessB = project({book(kA, std::vector{draft(kA1, false, {chapter(kA1c, kA1)}),
                                                                 draft(kA2, true, {chapter(kA2c1, kA2)})}),
                                            book(kB, std::nullopt)});
    // With no active draft the first one, A1, is chosen, and the chapter follows from it.
    const Project allInactive = project({book(kA, std::vector{draft(kA1, false, {chapter(kA1c, kA1)}),
                                                              draft(kA2, false, {chapter(kA2c1, kA2)})})});
    const Project noChapters = project({book(kA, std::vector{draft(kA1, true, {})})});
    struct Case {
        const char* name;
        std::optional<Project> project;
        std::optional<ActiveTab> tab;
        std::optional<QString> book, draft, chapter;
    } cases[] = {
        {"no project", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"no tab", saga(), std::nullopt, t(kA), t(kA2), t(kA2c2)},
        {"a scene of B", saga(), tab("scene", kB1s), t(kB), t(kB1), t(kB1c)},
        {"a chapter of B", saga(), tab("chapter", kB1c), t(kB), t(kB1), t(kB1c)},
        {"book B with drafts", saga(), tab("book", kB), t(kB), t(kB1), t(kA2c2)},
        {"book B without drafts", withDraftlessB, tab("book", kB), t(kB), t(kA2), t(kA2c1)},
        {"a chapter no longer there", saga(), tab("chapter", kGone), t(kA), t(kA2), t(kGone)},
        {"a scene no longer there", saga(), tab("scene", kGone), t(kA), t(kA2), t(kA2c2)},
        {"another kind's tab", saga(), tab("testOtherKind", kB), t(kA), t(kA2), t(kA2c2)},
        {"every draft inactive", allInactive, std::nullopt, t(kA), t(kA1), t(kA1c)},
        {"default draft without chapters", noChapters, std::nullopt, t(kA), t(kA1), std::nullopt},
        {"no books", project({}), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    // Each case puts the same project and tab to all three resolvers; the name in the message
    // tells which row failed.
    for (const auto& c : cases) {
        EXPECT_EQ(resolveBookId(c.project, c.tab), c.book) << c.name;
        EXPECT_EQ(resolveDraftId(c.project, c.tab), c.draft) << c.name;
        EXPECT_EQ(resolveChapterId(c.project, c.tab), c.chapter) << c.name;
    }
}

TEST(PowerBarResolvers, AChapterFoundWithoutItsBookAnswersNoBook) {
    // A chapter whose draft belongs to no book: the book is none, with no falling back.
    Project p = saga();
    // The chapter is stored inside draft A1 but names draft 99, so it is found by its id while its
    // draft leads to no book.
    RecordList<Chapter> stray{chapter(kGone, 99)};
    (*(*p.books)[0].drafts)[0].chapters = stray;
    EXPECT_EQ(resolveBookId(p, tab("chapter", kGone)), std::nullopt);
    // The draft comes from the chapter's own draftId, not from the draft that holds it, which
    // would be A1.
    EXPECT_EQ(resolveDraftId(p, tab("chapter", kGone)), t(99));
}

// The finders give null or nullopt for an unknown id, so callers have to check before using the
// result.
TEST(PowerBarResolvers, Lookups) {
    const Project p = saga();
    ASSERT_NE(bookById(p, text(kB)), nullptr);
    EXPECT_EQ(bookById(p, text(kGone)), nullptr);
    ASSERT_NE(findChapter(p, text(kB1c)), nullptr);
    EXPECT_EQ(findScene(p, text(kA2s).toUpper())->id, id(kA2s));  // ids compare by text, any case
    EXPECT_EQ(bookIdForDraft(p, id(kB1)), id(kB));
    EXPECT_EQ(bookIdForDraft(p, id(kGone)), std::nullopt);
    EXPECT_EQ(pickDraft(std::nullopt), nullptr);
    // A book whose drafts are unset has no default draft; the answer is null.
    EXPECT_EQ(defaultDraft(project({book(kB, std::nullopt)})), nullptr);
}

}  // namespace
}  // namespace tessarine_studio::command_palette
