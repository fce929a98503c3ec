/*
 * Runs runManuscriptImport against the recording services and checks what it asks for, in which
 * order, and what its outcome says. Sections come from word or md, and Harness adds the
 * destination, the closed flag and the statuses, then waits for the run to end. Failures are set
 * on the fake before the run, while a lost connection or a closed dialog in the middle of it is
 * brought about from afterCall. Expected call lists contain refused calls too, since the fake logs
 * a call before it fails.
 */
#include "features/import/import_events.h"
#include "features/import/manuscript_import_run.h"
#include "features/import/tests/fake_import_services.h"

#include "test_task.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using namespace Qt::StringLiterals;

using import_testing::FakeImport;
using End = ImportRunOutcome::End;
using K = SectionKind;

// The delta's text is the title, so a save shows which section it came from. Characters are simply
// four per word: 5 words give 20. The title goes into the JSON without escaping, so it must hold
// no quotes or backslashes.
ImportSection word(const QString& title, K kind, int words = 3) {
    return ImportSection{title, kind, QStringLiteral("[{\"insert\":\"%1\\n\"}]").arg(title), words, words * 4};
}

// Both counts are 0 because the run works them out from the Markdown text itself.
ImportSection md(const QString& title, K kind, const QString& text) { return ImportSection{title, kind, text, 0, 0}; }

struct Harness {
    FakeImport fake;
    // No book and no draft chosen, so a run makes both; the empty draft name turns into "Draft 1".
    ImportDestination destination{std::nullopt, QStringLiteral("Novel"), std::nullopt, QString()};
    bool closed = false;
    QStringList statuses;

    // The hooks and the services point into this Harness, which is sound because the call returns
    // only after the run has ended. The destination is read here, so a test changes it before
    // calling.
    ImportRunOutcome run(ManuscriptSource source, QList<ImportSection> sections) {
        ImportRunHooks hooks;
        hooks.isClosed = [this] { return closed; };
        hooks.setStatus = [this](const QString& s) { statuses.append(s); };
        return tessarine_testing::waitForTask(
            runManuscriptImport(fake.services(), source, std::move(sections), destination, std::move(hooks)));
    }
};

// Scenes that come while no chapter stands ready are held back, then put into a "Chapter 1" made
// just before the next chapter or at the end. With Prologue, Dawn, One, Rain the first two go to
// Chapter 1 and Rain to One. A refused chapter leaves none ready either, so Lost gets a Chapter 1
// between Bad and Good.
TEST(ManuscriptImportRun, PlacesPendingScenesInAChapterOneBeforeTheFirstChapterAndAfterTheLast) {
    struct Case {
        const char* name;
        QList<ImportSection> sections;
        QStringList chapters;
        QStringList scenes;
    } cases[] = {
        {"scenes before the first chapter",
         {word(u"Prologue"_s, K::scene), word(u"Dawn"_s, K::scene), word(u"One"_s, K::chapter),
          word(u"Rain"_s, K::scene)},
         {u"Chapter 1"_s, u"One"_s},
         {u"Prologue in Chapter 1"_s, u"Dawn in Chapter 1"_s, u"One in One"_s, u"Rain in One"_s}},
        {"scenes only",
         {word(u"A"_s, K::scene), word(u"B"_s, K::scene), word(u"C"_s, K::scene)},
         {u"Chapter 1"_s},
         {u"A in Chapter 1"_s, u"B in Chapter 1"_s, u"C in Chapter 1"_s}},
        {"chapters only, the empty one without a scene",
         {word(u"One"_s, K::chapter), word(u"Two"_s, K::chapter, 0), word(u"Three"_s, K::chapter)},
         {u"One"_s, u"Two"_s, u"Three"_s},
         {u"One in One"_s, u"Three in Three"_s}},
        {"a failed chapter sends its scenes to a Chapter 1 before the next chapter",
         {word(u"Bad"_s, K::chapter), word(u"Lost"_s, K::scene), word(u"Good"_s, K::chapter),
          word(u"Kept"_s, K::scene)},
         {u"Bad"_s, u"Chapter 1"_s, u"Good"_s},
         {u"Lost in Chapter 1"_s, u"Good in Good"_s, u"Kept in Good"_s}},
        {"ignored sections are never created",
         {word(u"Research"_s, K::ignore), word(u"One"_s, K::chapter, 0), word(u"Cut"_s, K::ignore),
          word(u"Rain"_s, K::scene)},
         {u"One"_s},
         {u"Rain in One"_s}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        // Set for every case, but only one has a chapter called Bad.
        h.fake.failingChapters = {QStringLiteral("Bad")};
        const auto outcome = h.run(ManuscriptSource::word, c.sections);
        // A refused chapter does not stop the run while the server is online.
        EXPECT_EQ(outcome.end, End::finished);
        // Bad is in the expected list because the fake logs a chapter before refusing it.
        EXPECT_EQ(h.fake.calls(QStringLiteral("chapter")), c.chapters);
        EXPECT_EQ(h.fake.calls(QStringLiteral("scene")), c.scenes);
        EXPECT_EQ(h.fake.calls(QStringLiteral("book")), QStringList{QStringLiteral("Novel")});
        EXPECT_EQ(h.fake.calls(QStringLiteral("draft")), QStringList{QStringLiteral("Draft 1")});
    }
}

TEST(ManuscriptImportRun, WordSavesEachSectionsDeltaWithItsCountsAndNoDifference) {
    Harness h;
    const auto outcome = h.run(ManuscriptSource::word, {word(u"One"_s, K::chapter, 5), word(u"Rain"_s, K::scene, 2)});
    // The counts are passed on as the section gave them: 5 and 20 for One, 2 and 8 for Rain. The
    // difference is 0 even though the scenes are new.
    EXPECT_EQ(h.fake.calls(QStringLiteral("save")), (QStringList{u"One 5w 20c diff 0: [{\"insert\":\"One\\n\"}]"_s,
                                                                 u"Rain 2w 8c diff 0: [{\"insert\":\"Rain\\n\"}]"_s}));
    // Chapter One's own text is a scene too, so One and Rain make two.
    EXPECT_EQ(outcome.message, QStringLiteral("Imported \"Novel\" — 2 scenes."));
    EXPECT_EQ(outcome.duration, kShortMessage);
    ASSERT_EQ(h.fake.events.size(), 1u);
    EXPECT_EQ(h.fake.events[0]->toString(), QStringLiteral("Imported \"Novel\" from Word (2 scenes)"));
    EXPECT_EQ(h.fake.events[0]->subDescription(), QStringLiteral("2 scenes"));
    EXPECT_EQ(h.statuses.first(), QStringLiteral("Preparing…"));
    // The book comes without the server's own first draft: the imported draft is its only one.
    ASSERT_EQ(h.fake.bookRequests.size(), 1u);
    EXPECT_EQ(h.fake.bookRequests[0].skipInitialDraft, std::optional<bool>(true));
    ASSERT_EQ(h.fake.draftRequests.size(), 1u);
    EXPECT_EQ(h.fake.draftRequests[0].skipInitialContent, std::optional<bool>(true));
    EXPECT_FALSE(h.fake.draftRequests[0].sourceDraftId);
    EXPECT_TRUE(h.statuses.contains(QStringLiteral("Creating chapter \"One\"…")));
    EXPECT_TRUE(h.statuses.contains(QStringLiteral("Creating scene \"Rain\"…")));
}

// A chapter's pieces are called "Scene 1", "Scene 2" and so on, a scene's pieces take its own name
// with a number, and a single piece keeps the plain name. A chapter without text makes no scene,
// but an empty scene is still made, only without a save.
TEST(ManuscriptImportRun, MarkdownSplitsAtRulesAndNamesThePieces) {
    struct Case {
        const char* name;
        ImportSection section;
        QStringList scenes;
        int saves;
    } cases[] = {
        {"a chapter of three blocks",
         md(u"One"_s, K::chapter, u"First.\n\n---\n\nSecond.\n\n***\n\nThird."_s),
         {u"Scene 1 in One"_s, u"Scene 2 in One"_s, u"Scene 3 in One"_s},
         3},
        {"a chapter of one block", md(u"One"_s, K::chapter, u"Only text."_s), {u"One in One"_s}, 1},
        {"a chapter without text", md(u"One"_s, K::chapter, u""_s), {}, 0},
        {"a scene of two pieces",
         md(u"Arrival"_s, K::scene, u"Came.\n\n---\n\nSaw."_s),
         {u"Arrival (1) in Ch"_s, u"Arrival (2) in Ch"_s},
         2},
        {"an empty scene is created without a save", md(u"Arrival"_s, K::scene, u"  "_s), {u"Arrival in Ch"_s}, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        QList<ImportSection> sections;
        // Gives the scene a chapter to go into; without one it would be held back and saved whole.
        // The chapter is empty, so it adds no scene of its own to the expected list.
        if (c.section.kind == K::scene) sections.append(md(u"Ch"_s, K::chapter, u""_s));
        sections.append(c.section);
        const auto outcome = h.run(ManuscriptSource::markdown, sections);
        EXPECT_EQ(h.fake.calls(QStringLiteral("scene")), c.scenes);
        EXPECT_EQ(h.fake.calls(QStringLiteral("save")).size(), c.saves);
        // Every scene made counts, the empty one included.
        EXPECT_EQ(outcome.message, QStringLiteral("Imported \"Novel\" — %1.")
                                       .arg(c.scenes.size() == 1 ? QStringLiteral("1 scene")
                                                                 : QStringLiteral("%1 scenes").arg(c.scenes.size())));
        ASSERT_EQ(h.fake.events.size(), 1u);
        EXPECT_NE(h.fake.events[0]->as<MarkdownImportedEvent>(), nullptr);
    }
}

// A scene held back for Chapter 1 does not go through the split, so its rule stays in the text and
// is counted: "One.", "---" and "Two." are 3 words and 4 + 3 + 4 = 11 characters.
TEST(ManuscriptImportRun, MarkdownPendingScenesAreSavedWholeNotSplit) {
    Harness h;
    h.run(ManuscriptSource::markdown,
          {md(u"Open"_s, K::scene, u"One.\n\n---\n\nTwo."_s), md(u"Ch"_s, K::chapter, u""_s)});
    EXPECT_EQ(h.fake.calls(QStringLiteral("scene")), (QStringList{u"Open in Chapter 1"_s}));
    ASSERT_EQ(h.fake.calls(QStringLiteral("save")).size(), 1);
    EXPECT_TRUE(h.fake.calls(QStringLiteral("save"))[0].startsWith(QStringLiteral("Open 3w 11c diff 0: ")));
}

TEST(ManuscriptImportRun, MarkdownCountsLeaveTheMarksOut) {
    // Marks are removed without leaving a space, which joins the link's text and target into
    // "linkx". Characters are counted without white space: 5 + 4 + 2 + 5 + 1 = 17.
    const MarkdownSceneText text = markdownSceneText(QStringLiteral("# Title\n\n**bold** _it_ [link](x) > `c`"));
    EXPECT_EQ(text.words, 5);  // Title bold it linkx c
    EXPECT_EQ(text.chars, QStringLiteral("Titlebolditlinkxc").size());
    EXPECT_TRUE(text.deltaJson.startsWith(u'['));
    // Text made only of marks has no words.
    EXPECT_EQ(markdownSceneText(QStringLiteral("** __ ##")).words, 0);
}

// Six scenes are tried, chapter One's own text among them. One, S1 and S2 are refused, S3 fails at
// its save and S4 comes back empty, so only S5 succeeds. The message counts all five failures but
// names the first three in order, and marks a chapter's text with "(content)".
TEST(ManuscriptImportRun, FailuresAreListedThreeAtMostWithTheirTexts) {
    Harness h;
    h.fake.failingScenes = {u"S1"_s, u"S2"_s, u"One"_s};
    h.fake.failingSaves = {u"S3"_s};
    h.fake.nullScenes = {u"S4"_s};
    const auto outcome =
        h.run(ManuscriptSource::word, {word(u"One"_s, K::chapter), word(u"S1"_s, K::scene), word(u"S2"_s, K::scene),
                                       word(u"S3"_s, K::scene), word(u"S4"_s, K::scene), word(u"S5"_s, K::scene)});
    EXPECT_EQ(outcome.message, QStringLiteral("Imported \"Novel\" — 1 scenes succeeded, 5 failed: "
                                              "\"One\" (content), \"S1\", \"S2\"…."));
    EXPECT_EQ(outcome.duration, kLongMessage);
    // Exactly three names fit, so no ellipsis follows.
    EXPECT_EQ(failureList({u"a"_s, u"b"_s, u"c"_s}), QStringLiteral("a, b, c"));
}

// The service may answer with no scene and no exception. There is then no id to save to, so the
// scene is listed as failed and no save is tried.
TEST(ManuscriptImportRun, ASceneAnsweredWithNothingIsAFailureNotASilentLoss) {
    Harness h;
    h.fake.nullScenes = {u"Gone"_s};
    const auto outcome =
        h.run(ManuscriptSource::markdown, {md(u"Ch"_s, K::chapter, u""_s), md(u"Gone"_s, K::scene, u"Text."_s)});
    EXPECT_EQ(outcome.message, QStringLiteral("Imported \"Novel\" — 0 scenes succeeded, 1 failed: \"Gone\"."));
    EXPECT_TRUE(h.fake.calls(QStringLiteral("save")).isEmpty());
}

// With Chapter 1 refused the held-back scenes have nowhere to go, and each is named as a failure
// instead of being dropped.
TEST(ManuscriptImportRun, AFailedChapterOneListsEveryPendingScene) {
    Harness h;
    h.fake.failingChapters = {u"Chapter 1"_s};
    const auto outcome = h.run(ManuscriptSource::word, {word(u"A"_s, K::scene), word(u"B"_s, K::scene)});
    EXPECT_EQ(outcome.message, QStringLiteral("Imported \"Novel\" — 0 scenes succeeded, 2 failed: \"A\", \"B\"."));
}

TEST(ManuscriptImportRun, ResultTextsForOneAndNoScenesAndAnUntitledBook) {
    Harness h;
    // A title of spaces only counts as no title.
    h.destination.bookTitle = QStringLiteral("   ");
    EXPECT_EQ(h.run(ManuscriptSource::word, {word(u"One"_s, K::chapter)}).message,
              QStringLiteral("Imported \"Untitled\" — 1 scene."));
    EXPECT_EQ(h.fake.events[0]->toString(), QStringLiteral("Imported \"Untitled\" from Word (1 scene)"));
    EXPECT_EQ(h.fake.events[0]->subDescription(), QStringLiteral("1 scene"));
    // A second Harness, because the first one's fake already holds an event.
    Harness none;
    EXPECT_EQ(none.run(ManuscriptSource::markdown, {md(u"One"_s, K::chapter, u""_s)}).message,
              QStringLiteral("Imported \"Novel\" — 0 scenes."));
    // A run that made no scene still finishes and fires its event.
    EXPECT_EQ(none.fake.events[0]->toString(), QStringLiteral("Imported \"Novel\" from Markdown (0 scenes)"));
}

TEST(ManuscriptImportRun, AChosenBookAndDraftReceiveTheChaptersWithoutNewOnes) {
    Harness h;
    tessarine_client::Book book;
    book.title = "Existing";
    tessarine_client::Draft draft;
    draft.name = "Second";
    // Filling these in is what keeps the run from making its own book and draft.
    h.destination.book = book;
    h.destination.draft = draft;
    const auto outcome = h.run(ManuscriptSource::word, {word(u"One"_s, K::chapter)});
    EXPECT_TRUE(h.fake.calls(QStringLiteral("book")).isEmpty());
    EXPECT_TRUE(h.fake.calls(QStringLiteral("draft")).isEmpty());
    // The name comes from the chosen book, not from the destination's bookTitle, which is still
    // "Novel".
    EXPECT_EQ(outcome.message, QStringLiteral("Imported \"Existing\" — 1 scene."));
    // Holds only a book the run made itself.
    EXPECT_FALSE(outcome.createdBook);
}

// The top bar's word count follows the server once a run has saved text, however it ended.
TEST(ManuscriptImportRun, ARunThatSavedTextReportsItOnceAtItsEnd) {
    struct Case {
        const char* name;
        // Takes the Harness by reference, since each case gets a new one inside the loop.
        std::function<void(Harness&)> arrange;
        int reports;
    } cases[] = {
        {"finished", [](Harness&) {}, 1},
        {"closed after the first save",
         [](Harness& h) {
             // The flag goes up during the save, which itself still succeeds. The run then ends as
             // closed with text already on the server, so it must report.
             h.fake.afterCall = [&h](const QString& line) {
                 if (line.startsWith(QStringLiteral("save One"))) h.closed = true;
             };
         },
         1},
        {"every save refused",
         [](Harness& h) {
             // Scenes are made but no text is saved, so there is nothing to report.
             h.fake.failingSaves = {u"One"_s, u"Rain"_s};
         },
         0},
        {"offline, nothing made", [](Harness& h) { h.fake.online = false; }, 0},
        {"the draft refused", [](Harness& h) { h.fake.failDraft = true; }, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        c.arrange(h);
        h.run(ManuscriptSource::word, {word(u"One"_s, K::chapter, 5), word(u"Rain"_s, K::scene, 2)});
        EXPECT_EQ(h.fake.savesReported, c.reports);
    }
}

TEST(ManuscriptImportRun, NoProjectOrNoConnectionCreatesNothing) {
    Harness noProject;
    // Takes away the project the fake starts with.
    noProject.fake.project.reset();
    auto outcome = noProject.run(ManuscriptSource::word, {word(u"One"_s, K::chapter)});
    EXPECT_EQ(outcome.end, End::noProject);
    EXPECT_EQ(outcome.message, QStringLiteral("No active project. Please select a project first."));
    // Both checks come before the first creating call, so the log stays empty.
    EXPECT_TRUE(noProject.fake.log.isEmpty());

    Harness offline;
    offline.fake.online = false;
    outcome = offline.run(ManuscriptSource::word, {word(u"One"_s, K::chapter)});
    EXPECT_EQ(outcome.end, End::offline);
    EXPECT_EQ(outcome.message, QStringLiteral("Import needs a connection to the server."));
    EXPECT_TRUE(offline.fake.log.isEmpty());
}

TEST(ManuscriptImportRun, AServerThatStopsAnsweringEndsTheRunAtTheNextChapterAndNamesWhatExists) {
    Harness h;
    // The connection goes while One's text is being saved, and Rain is still asked for: the run
    // looks at the connection before the next chapter, not between scenes. That is why the message
    // names 1 chapter and 2 scenes.
    h.fake.afterCall = [&](const QString& line) {
        if (line.startsWith(QStringLiteral("save One"))) h.fake.online = false;
    };
    const auto outcome = h.run(ManuscriptSource::word, {word(u"One"_s, K::chapter), word(u"Rain"_s, K::scene),
                                                        word(u"Two"_s, K::chapter), word(u"Sun"_s, K::scene)});
    EXPECT_EQ(outcome.end, End::stopped);
    EXPECT_EQ(h.fake.calls(QStringLiteral("chapter")), QStringList{u"One"_s});
    EXPECT_EQ(outcome.message, QStringLiteral("Import stopped: the server is not answering. Created book \"Novel\", "
                                              "draft \"Draft 1\", 1 chapter and 2 scenes."));
    EXPECT_TRUE(outcome.createdBook && outcome.createdDraft);
    // The event belongs to a finished run only.
    EXPECT_TRUE(h.fake.events.empty());

    // A chapter call that fails because the server went away stops the run as well.
    Harness failing;
    failing.fake.failingChapters = {u"Two"_s};
    // The hook runs before the fake throws, so the server is already gone when the run handles the
    // failure. While online, a refused chapter would be skipped and Three tried next.
    failing.fake.afterCall = [&](const QString& line) {
        if (line == QStringLiteral("chapter Two")) failing.fake.online = false;
    };
    const auto stopped = failing.run(
        ManuscriptSource::word, {word(u"One"_s, K::chapter), word(u"Two"_s, K::chapter), word(u"Three"_s, K::chapter)});
    EXPECT_EQ(stopped.end, End::stopped);
    EXPECT_EQ(failing.fake.calls(QStringLiteral("chapter")), (QStringList{u"One"_s, u"Two"_s}));
}

// The flag is raised inside a call that still completes, so what that call made is part of the
// message. Closing after the book means no draft is asked for; closing after scene One means
// chapter Two never is.
TEST(ManuscriptImportRun, ClosingTheDialogEndsAtTheNextCheckPointAndNamesWhatExists) {
    struct Case {
        const char* closeAfter;
        QString message;
        int chapters;
    } cases[] = {
        {"book Novel", u"Import cancelled. Created book \"Novel\"."_s, 0},
        {"scene One in One", u"Import cancelled. Created book \"Novel\", draft \"Draft 1\", 1 chapter and 1 scene."_s,
         1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.closeAfter);
        Harness h;
        h.fake.afterCall = [&](const QString& line) {
            if (line == QString::fromUtf8(c.closeAfter)) h.closed = true;
        };
        const auto outcome = h.run(ManuscriptSource::word, {word(u"One"_s, K::chapter), word(u"Two"_s, K::chapter)});
        EXPECT_EQ(outcome.end, End::closed);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(h.fake.calls(QStringLiteral("chapter")).size(), c.chapters);
        EXPECT_TRUE(h.fake.events.empty());
    }
    // An empty record of what was made gets its own wording.
    EXPECT_EQ(cancelledMessage({}), QStringLiteral("Import cancelled. Nothing was created."));
}

TEST(ManuscriptImportRun, AFailedBookOrDraftEndsTheRunAndKeepsWhatWasMade) {
    Harness book;
    book.fake.failBook = true;
    auto outcome = book.run(ManuscriptSource::word, {word(u"One"_s, K::chapter)});
    EXPECT_EQ(outcome.end, End::failed);
    EXPECT_EQ(outcome.message, QStringLiteral("Import failed: book refused"));
    // The book was refused, so there is none to hand back.
    EXPECT_FALSE(outcome.createdBook);

    Harness draft;
    draft.fake.failDraft = true;
    outcome = draft.run(ManuscriptSource::word, {word(u"One"_s, K::chapter)});
    EXPECT_EQ(outcome.end, End::failed);
    // The book made before the failure is handed back, which lets the dialog choose it for the
    // next try. Asserted because the next line reads through it.
    ASSERT_TRUE(outcome.createdBook);
    EXPECT_EQ(outcome.createdBook->title, "Novel");
    EXPECT_TRUE(draft.fake.calls(QStringLiteral("chapter")).isEmpty());
}

}  // namespace
}  // namespace tessarine_studio
