/*
 * Runs whole Scrivener imports against fake services and checks what was created, in which order,
 * and the exact message the run ends with. Projects come from novel and doc, go through a Harness
 * that holds the choices and the closed flag, and run to their end before the results are checked.
 * The assertions read what the fake recorded, such as its call log, requests, pages, boards and
 * events. Failures are set on the fake by title before a run, and its afterCall callback changes
 * conditions in the middle of one, so the expected texts depend on the titles that novel gives
 * out.
 */
#include "features/import/import_events.h"
#include "features/import/scrivener_import_run.h"
#include "features/import/tests/fake_import_services.h"

#include "core/registry/registries.h"
#include "core/state/provider_container.h"

#include "test_task.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using namespace Qt::StringLiterals;

using import_testing::FakeImport;
using tessarine_client::FrontMatterPageType;
using End = ImportRunOutcome::End;

// The text goes into the delta's JSON as it stands, so pass nothing that needs escaping there,
// such as a quote or a backslash.
ScrivenerScene doc(const QString& title, const QString& text = QStringLiteral("Some words here"),
                   std::optional<QString> synopsis = std::nullopt) {
    // A null or empty text still gives a valid delta that holds a single newline; the front matter
    // and research tests use this as their document without text.
    const QString delta = text.isEmpty() ? QStringLiteral("[{\"insert\":\"\\n\"}]")
                                         : QStringLiteral("[{\"insert\":\"%1\\n\"}]").arg(text);
    return ScrivenerScene{title, delta, synopsis};
}

// Each number is the scene count of one chapter: novel({2, 1}) gives C1 with S1.1 and S1.2, and C2
// with S2.1. The titles are unique, so a test can make one item fail by its name.
ScrivenerProject novel(QList<int> scenesPerChapter) {
    ScrivenerProject p;
    p.title = QStringLiteral("My Novel");
    for (int c = 0; c < scenesPerChapter.size(); ++c) {
        ScrivenerChapter chapter{QStringLiteral("C%1").arg(c + 1), {}};
        for (int s = 0; s < scenesPerChapter[c]; ++s)
            chapter.scenes.append(doc(QStringLiteral("S%1.%2").arg(c + 1).arg(s + 1)));
        p.chapters.append(chapter);
    }
    return p;
}

// Set up the fake and the choices before calling run, which waits for the import to finish. The
// hooks point back to the harness, so it has to outlive the run.
struct Harness {
    FakeImport fake;
    // Front matter and research are both switched on here, so a test turns off the part it does
    // not want.
    ScrivenerRunChoices choices{QStringLiteral("My Novel"), QStringLiteral("Draft 1"), true, true, {}, {}};
    bool closed = false;

    ImportRunOutcome run(ScrivenerProject project) {
        ImportRunHooks hooks;
        // The flag is read at each call of the hook, not copied, so a test can close the import
        // while it is running.
        hooks.isClosed = [this] { return closed; };
        hooks.setStatus = [](const QString&) {};
        return tessarine_testing::waitForTask(runScrivenerImport(fake.services(), std::move(project), choices, hooks));
    }
};

TEST(ScrivenerImportRun, CreatesTheBookDraftChaptersAndScenesInOrder) {
    Harness h;
    ScrivenerProject p = novel({2, 1});
    p.chapters[0].scenes[0].synopsis = QStringLiteral("Opening");
    const auto outcome = h.run(p);
    EXPECT_EQ(outcome.end, End::finished);
    EXPECT_EQ(h.fake.calls(QStringLiteral("chapter")), (QStringList{u"C1"_s, u"C2"_s}));
    EXPECT_EQ(h.fake.calls(QStringLiteral("scene")), (QStringList{u"S1.1 in C1"_s, u"S1.2 in C1"_s, u"S2.1 in C2"_s}));
    ASSERT_EQ(h.fake.sceneRequests.size(), 3u);
    // The synopsis arrives as the scene's notes; a scene without one leaves the notes unset
    // instead of sending an empty string.
    EXPECT_EQ(h.fake.sceneRequests[0].notes, std::optional<std::string>("Opening"));
    EXPECT_FALSE(h.fake.sceneRequests[1].notes);
    // The saved text is reported once, so the top bar fetches the project's count.
    EXPECT_EQ(h.fake.savesReported, 1);
    // "Some words here" is 3 words and 4 + 1 + 5 + 1 + 4 = 15 characters, so the newline that ends
    // the delta is not counted.
    EXPECT_EQ(h.fake.calls(QStringLiteral("save"))[0],
              QStringLiteral("S1.1 3w 15c diff 0: [{\"insert\":\"Some words here\\n\"}]"));
    EXPECT_EQ(outcome.message, QStringLiteral("Imported \"My Novel\" — 2 chapters, 3 scenes."));
    ASSERT_EQ(h.fake.events.size(), 1u);
    EXPECT_EQ(h.fake.events[0]->toString(),
              QStringLiteral("Imported \"My Novel\" from Scrivener (2 chapters, 3 scenes)"));
    EXPECT_EQ(h.fake.events[0]->subDescription(), QStringLiteral("2 chapters · 3 scenes"));
}

TEST(ScrivenerImportRun, ResultTextsCountFailuresAndKeepThePluralWords) {
    {
        Harness h;
        // A failed chapter takes its scenes with it. C2 holds one of the four scenes, so 3 of 4
        // succeed, and the chapter counts as one failed item without its scene being listed.
        h.fake.failingChapters = {u"C2"_s};
        EXPECT_EQ(
            h.run(novel({2, 1, 1})).message,
            QStringLiteral(
                "Imported \"My Novel\" — 3 of 4 scenes succeeded. 1 item failed: Chapter \"C2\" (skipped entirely)."));
    }
    {
        Harness h;
        // The finished message keeps the plural words even for one, while the cancel message
        // tested further down says "1 chapter and 1 scene".
        EXPECT_EQ(h.run(novel({1})).message, QStringLiteral("Imported \"My Novel\" — 1 chapters, 1 scenes."));
    }
    {
        // Three kinds of failure count alike: a scene that fails, a scene that comes back null and
        // a save that fails. They add up to 3 + 1 + 1 = 5 of 6, and only the first three names are
        // listed before the ellipsis.
        Harness h;
        h.fake.failingScenes = {u"S1.1"_s, u"S1.2"_s, u"S1.3"_s};
        h.fake.nullScenes = {u"S1.4"_s};
        h.fake.failingSaves = {u"S1.5"_s};
        EXPECT_EQ(
            h.run(novel({6})).message,
            QStringLiteral(
                "Imported \"My Novel\" — 1 of 6 scenes succeeded. 5 items failed: \"S1.1\", \"S1.2\", \"S1.3\"…."));
    }
}

// The table fixes that case does not matter, that a title need not be an exact page name
// ("Subtitle" is a title page), and that an unknown title becomes a custom page.
TEST(ScrivenerImportRun, FrontMatterPagesAreTypedByTheirTitles) {
    const struct {
        const char* title;
        FrontMatterPageType type;
    } cases[] = {
        {"Title Page", FrontMatterPageType::titlePage},
        {"Copyright", FrontMatterPageType::copyright},
        {"Table of Contents", FrontMatterPageType::tableOfContents},
        {"Acknowledgments", FrontMatterPageType::acknowledgements},
        {"About the Author", FrontMatterPageType::aboutAuthor},
        {"Glossary", FrontMatterPageType::custom},
        {"Subtitle", FrontMatterPageType::titlePage},
        {"A Word from the Author", FrontMatterPageType::aboutAuthor},
        {"DEDICATION", FrontMatterPageType::dedication},
        {"Blank", FrontMatterPageType::blank},
    };
    for (const auto& c : cases) EXPECT_EQ(frontMatterTypeFor(QString::fromUtf8(c.title)), c.type) << c.title;
}

TEST(ScrivenerImportRun, FrontMatterAndResearchAreCreatedWhenChosen) {
    Harness h;
    ScrivenerProject p = novel({1});
    // The page that fails stands last, so the two created before it keep the sort orders 0 and 1.
    p.frontMatter = {doc(u"Title Page"_s), doc(u"Dedication"_s, QString()), doc(u"Broken"_s)};
    for (int i = 0; i < 7; ++i)
        p.research.append(doc(QStringLiteral("R%1").arg(i), i == 3 ? QString() : QStringLiteral("Fact")));
    h.fake.failingPages = {u"Broken"_s};
    const auto outcome = h.run(p);
    ASSERT_EQ(h.fake.pages.size(), 2u);
    EXPECT_EQ(h.fake.pages[0].pageType, FrontMatterPageType::titlePage);
    EXPECT_EQ(h.fake.pages[0].sortOrder, 0);
    EXPECT_TRUE(h.fake.pages[0].content);
    EXPECT_EQ(h.fake.pages[1].sortOrder, 1);
    EXPECT_FALSE(h.fake.pages[1].content);  // a page without text has no content
    EXPECT_EQ(h.fake.pages[1].placement, tessarine_client::BookMatterPlacement::front);
    EXPECT_EQ(h.fake.calls(QStringLiteral("page"))[0], QStringLiteral("Title Page for My Novel"));

    ASSERT_EQ(h.fake.boards.size(), 1u);
    EXPECT_EQ(h.fake.boards[0].name, QStringLiteral("My Novel Research"));
    EXPECT_EQ(h.fake.boards[0].projectId, h.fake.project->id);
    const auto& notes = h.fake.boards[0].notes;
    ASSERT_EQ(notes.size(), 7u);
    // Notes fill rows of three. The step across is 250 + 24 = 274 and the step down is 160 + 24 =
    // 184, so note 6 starts the third row at x 80 and y 80 + 2 * 184 = 448.
    const QPointF expected[] = {{80, 80}, {354, 80}, {628, 80}, {80, 264}, {354, 264}, {628, 264}, {80, 448}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(notes[i].position, expected[i]) << i;
        EXPECT_EQ(notes[i].size, QSizeF(250, 160));
    }
    EXPECT_EQ(notes[0].text, QStringLiteral("R0\n\nFact"));
    // R3 has no text, so its note is the bare title without the blank line that otherwise
    // separates the two.
    EXPECT_EQ(notes[3].text, QStringLiteral("R3"));
    EXPECT_EQ(outcome.message,
              QStringLiteral("Imported \"My Novel\" — 1 of 1 scenes succeeded. Also imported 2 front matter "
                             "pages and a research board. 1 item failed: Front matter \"Broken\"."));
}

TEST(ScrivenerImportRun, TheResearchBoardIsMadeByTheFeatureThatMakesBoardsAndFailsWithoutOne) {
    TextBoard board;
    board.name = QStringLiteral("My Novel Research");
    board.notes = {{QStringLiteral("R0"), QPointF(80, 80), QSizeF(250, 160)}};

    auto made = std::make_shared<std::vector<TextBoard>>();
    auto registered = std::make_shared<Registries>();
    // The closure is stored in the registry, and a coroutine lambda reads its captures through
    // that closure, so the registry must live until the task is done.
    registered->addCommand(commands::makeTextBoard, QStringLiteral("test"),
                           std::function<QCoro::Task<void>(ProviderContainer&, TextBoard)>(
                               [made](ProviderContainer&, TextBoard b) -> QCoro::Task<void> {
                                   made->push_back(std::move(b));
                                   co_return;
                               }));
    ProviderContainer withBoards({registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registered))});
    tessarine_testing::waitForTask(importServicesFor(withBoards).createTextBoard(board));
    ASSERT_EQ(made->size(), 1u);
    EXPECT_EQ(made->at(0).name, QStringLiteral("My Novel Research"));
    EXPECT_EQ(made->at(0).notes.at(0).text, QStringLiteral("R0"));

    ProviderContainer withoutBoards(
        {registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(std::make_shared<Registries>()))});
    // With no command registered the call throws instead of quietly making no board, which lets a
    // run report the failure.
    EXPECT_THROW(tessarine_testing::waitForTask(importServicesFor(withoutBoards).createTextBoard(board)),
                 std::runtime_error);
    // The run names the board among what failed.
    Harness h;
    h.choices.frontMatter = false;
    // A failed board does not undo the book: the scene still counts as imported and the board is
    // listed as one failed item.
    h.fake.failBoard = true;
    ScrivenerProject p = novel({1});
    p.research = {doc(u"R"_s)};
    EXPECT_EQ(h.run(p).message, QStringLiteral("Imported \"My Novel\" — 1 of 1 scenes succeeded. 1 item failed: "
                                               "Research board."));
}

TEST(ScrivenerImportRun, SwitchedOffPartsAreLeftOutOfTheRunAndTheMessage) {
    Harness h;
    h.choices.frontMatter = false;
    h.choices.research = false;
    ScrivenerProject p = novel({1});
    // The project does contain both parts, so their absence from the log comes from the choices. A
    // part switched off is not a failure, and the message keeps its plain form.
    p.frontMatter = {doc(u"Title Page"_s)};
    p.research = {doc(u"R"_s)};
    EXPECT_EQ(h.run(p).message, QStringLiteral("Imported \"My Novel\" — 1 chapters, 1 scenes."));
    EXPECT_TRUE(h.fake.calls(QStringLiteral("page")).isEmpty());
    EXPECT_TRUE(h.fake.calls(QStringLiteral("board")).isEmpty());
}

TEST(ScrivenerImportRun, LongResearchTextIsCutAtFiveThousandUnits) {
    ScrivenerProject p;
    p.research = {doc(u"Long"_s, QString(6000, u'x'))};
    // The limit covers the text alone. The title, the blank line and the ellipsis come on top, so
    // the note has 6 + 5000 + 1 = 5007 units.
    EXPECT_EQ(researchNotes(p.research).at(0).text,
              QStringLiteral("Long\n\n") + QString(5000, u'x') + QStringLiteral("…"));
}

TEST(ScrivenerImportRun, NoProjectOfflineAndClosingCreateNothingMore) {
    {
        Harness h;
        h.fake.project.reset();
        const auto outcome = h.run(novel({1}));
        EXPECT_EQ(outcome.message, QStringLiteral("No active project found. Please select a project first."));
        // An empty log shows that the run gave up before its first recorded service call, so
        // nothing is left behind on the server.
        EXPECT_TRUE(h.fake.log.isEmpty());
    }
    {
        Harness h;
        h.fake.online = false;
        EXPECT_EQ(h.run(novel({1})).message, QStringLiteral("Import needs a connection to the server."));
        EXPECT_TRUE(h.fake.log.isEmpty());
    }
    {
        Harness h;
        // Closing right after the first save leaves S1.2 and C2 uncreated. The message counts what
        // already exists, and no import event is sent.
        h.fake.afterCall = [&](const QString& line) {
            if (line.startsWith(QStringLiteral("save S1.1"))) h.closed = true;
        };
        const auto outcome = h.run(novel({2, 2}));
        EXPECT_EQ(outcome.end, End::closed);
        EXPECT_EQ(
            outcome.message,
            QStringLiteral("Import cancelled. Created book \"My Novel\", draft \"Draft 1\", 1 chapter and 1 scene."));
        EXPECT_TRUE(h.fake.events.empty());
    }
    {
        Harness h;
        // Losing the connection after C1 ends the run as stopped, not closed, and C2 is never
        // tried.
        h.fake.afterCall = [&](const QString& line) {
            if (line == QStringLiteral("chapter C1")) h.fake.online = false;
        };
        const auto outcome = h.run(novel({1, 1}));
        EXPECT_EQ(outcome.end, End::stopped);
        EXPECT_EQ(h.fake.calls(QStringLiteral("chapter")), QStringList{u"C1"_s});
    }
}

// The failed outcome carries the book it had already created. Handing that to the next run's
// choices makes it skip the book and create only the missing draft, so a retry leaves no second
// book.
TEST(ScrivenerImportRun, ARetryAddsToTheBookAndDraftOfTheFailedAttempt) {
    Harness first;
    first.fake.failDraft = true;
    const auto failed = first.run(novel({1}));
    EXPECT_EQ(failed.end, End::failed);
    EXPECT_EQ(failed.message, QStringLiteral("Import failed: draft refused"));
    ASSERT_TRUE(failed.createdBook);

    Harness again;
    again.choices.book = failed.createdBook;
    again.run(novel({1}));
    EXPECT_TRUE(again.fake.calls(QStringLiteral("book")).isEmpty());
    EXPECT_EQ(again.fake.calls(QStringLiteral("draft")), QStringList{u"Draft 1"_s});
}

}  // namespace
}  // namespace tessarine_studio
