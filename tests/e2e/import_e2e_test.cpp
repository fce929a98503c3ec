// Imports driven in the studio against a real local server, as an author does them from the
// Import / Export section's cards: a Word document (one section set to Ignore) into a new book,
// the top bar's word count following it, a folder of Markdown files, a Scrivener ZIP with front
// matter and research, a zip bomb refused in the pick view, a run closed half-way and an import
// refused while the server is down. The server is checked after each import; each
// phase of each dialog is saved as a screenshot.

#include "studio_harness.h"
#include "signed_up_author.h"

#include "app/registered_features.h"
#include "core/events/app_event.h"
#include "core/events/app_events.h"
#include "core/local/cache_store.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "core/registry/registries.h"
#include "core/session/app_session.h"
#include "core/state/guarded.h"
#include "features/boards/board_model.h"
#include "features/export/import_export_section.h"
#include "features/import/docx_import_dialog.h"
#include "features/import/markdown_import_dialog.h"
#include "features/import/readers/docx_parser.h"
#include "features/import/scrivener_import_dialog.h"
#include "features/manuscript/document_editor.h"
#include "features/structure/project_actions.h"
#include "features/workspace/tree/tree_model.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/workspace/tree/workspace_tree.h"
#include "shell/app/app_bootstrap.h"
#include "shell/app/app_root.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "shell/top_bar/top_bar_model.h"
#include "shell/top_bar/top_window_bar.h"
#include "ui/components/dialogs/dialog_action_button.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/file_dialogs.h"
#include "ui/components/shell_message.h"
#include "fake_file_dialogs.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/project_record.h"
#include "protocol/session_store.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using namespace tessarine_client;
using tessarine_testing::await;
using tessarine_testing::buttonLabelled;
using tessarine_testing::click;
using tessarine_testing::LocalServer;
using tessarine_testing::saveShot;
using tessarine_testing::signUpThroughForm;
using tessarine_testing::typeInto;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

// The fixtures beside this file: pandoc-made Word documents, a Markdown folder, a Scrivener ZIP
// and a zip bomb.
QString fixture(const char* name) {
    // The macro must be a string literal, since it is joined to the path beside it while
    // compiling. Nothing here checks that the file exists, so a misspelt name shows up only later,
    // when a dialog tries to read it.
    return QDir(QStringLiteral(TESSARINE_TEST_DATA "/../e2e/data/import")).absoluteFilePath(QString::fromUtf8(name));
}

// Finds the dialog of type D that is open now, or null, which lets callers poll it. A closed
// dialog can still be a child of the window, and the tests open the Word dialog more than once, so
// without the isClosed() check a finished dialog could be returned in place of the new one.
template <typename D>
D* openImportDialog(QWidget* window) {
    for (D* d : window->findChildren<D*>())
        if (d->frame() && !d->frame()->isClosed()) return d;
    return nullptr;
}

// Each test follows the same order: open() a card's dialog, give the fake file dialog its answer,
// click the choose button, wait for the phase after reading, then import. Results are read through
// client(), straight from the server, so that a change shown only in the studio does not pass.
class ImportE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    // No project is made by the base class because SetUp creates one itself, under a known name,
    // and keeps its id for the checks.
    ImportE2E()
        : SignedUpAuthorWithProject(
              {.email = "importer@example.org", .password = "Correct-horse-42", .withProject = false}) {}

    // A fatal failure in the base SetUp returns from that function alone; the macro makes this one
    // stop too, before it uses a container or client that was not set up.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedUpAuthorWithProject::SetUp());

        // The author's project, made the current one.
        NewProjectRequest request;
        request.authorProfile = profile();
        request.name = "Harbour Lights";
        const CreatedProject created = await(ProjectActions::createProject(container(), request));
        ASSERT_FALSE(created.currentProjectError);
        projectId = created.project.id;
        // The project was created outside the studio's own load, so the load is run again and the
        // wait below holds the test back until its result is this project.
        container().invalidate(initialLoadProvider);
        ASSERT_TRUE(waitForServer([&] {
            // Three things are tested in turn: the load has a value, that value holds a project,
            // and the project is the one just created.
            const auto value = container().read(initialLoadProvider);
            return value.valueOrNull() && *value.valueOrNull() && (*value.valueOrNull())->id == projectId;
        }));
    }
    // Asks the server anew on each call and returns a copy. The answer is dereferenced unchecked,
    // which relies on SetUp having made a project current.
    Project serverTree() { return *await(client().projects.getAuthorCurrentProject(profile().id)); }
    // The result points into p.books, so it is valid only while p lives and is not assigned again.
    // That is why the tests keep the tree in a local and look the book up afresh after each new
    // serverTree(). The first book with the title is taken; null means there is none.
    const Book* bookTitled(const Project& p, const std::string& title) {
        if (!p.books) return nullptr;
        for (const Book& b : *p.books)
            if (b.title == title) return &b;
        return nullptr;
    }
    std::size_t bookCount() {
        const Project p = serverTree();
        return p.books ? p.books->size() : 0;
    }

    void shot(const char* name) { saveShot(*studio, QString::fromLatin1(name)); }
    QString message() { return currentShellMessage(studio.get()); }

    // Opens a dialog as the author does: the Import / Export section, then the source's card.
    template <typename D>
    D* open(const QString& card) {
        MainScreen* main = tessarine_testing::mainScreenOf(*studio);
        // EXPECT is used here because the ASSERT macros return void and cannot stand in a function
        // that returns a pointer. Failures therefore come back as null, and the caller has to
        // assert on the result before using it.
        EXPECT_TRUE(main);
        if (!main) return nullptr;
        click(main->rail()->entryFor(TessarineSection::importExport));
        export_screens::ImportExportSection* section = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            for (auto* s : studio->findChildren<export_screens::ImportExportSection*>())
                if (s->isVisible()) section = s;
            return section != nullptr;
        }));
        if (!section || !section->card(card)) return nullptr;
        section->card(card)->click();
        D* dialog = nullptr;
        // The lambda assigns dialog and tests it at once, so the pointer returned is the one from
        // the pass that ended the wait.
        EXPECT_TRUE(waitUntil([&] { return (dialog = openImportDialog<D>(studio.get())) != nullptr; }));
        return dialog;
    }
    // Presses Import and waits until the dialog has closed after its run.
    void importAndWait(QWidget* frame, QAbstractButton* button) {
        // The frame may be deleted once it has closed, and the QPointer then turns null. The wait
        // takes either as the end of the run. The cast below it is unchecked, so the frame passed
        // in must really be a TessarineDialog.
        const QPointer<QWidget> guard(frame);
        click(button);
        ASSERT_TRUE(waitForServer([&] { return !guard || static_cast<TessarineDialog*>(guard.data())->isClosed(); }))
            << message().toStdString();
    }

    UuidValue projectId;
    // The order of these three members matters: files dereferences fakeFiles and scopedFiles is
    // built from it. Members are built from top to bottom and destroyed in reverse, so the fake is
    // there before both and outlasts them.
    std::shared_ptr<tessarine_testing::FakeFileDialogs> fakeFiles =
        std::make_shared<tessarine_testing::FakeFileDialogs>();
    tessarine_testing::FakeFileDialogs& files = *fakeFiles;
    ScopedFileDialogs scopedFiles{fakeFiles};
};

// Titles are kept in the order the server gave them, so comparing the list checks order as well as
// names. The draft must carry its chapters, as the optional is dereferenced unchecked.
std::vector<std::string> chapterTitles(const Draft& d) {
    std::vector<std::string> out;
    for (const Chapter& c : *d.chapters) out.push_back(c.title);
    return out;
}
std::vector<std::string> sceneTitles(const Chapter& c) {
    std::vector<std::string> out;
    for (const Scene& s : *c.scenes) out.push_back(s.title);
    return out;
}

// The three imports go into the same project one after another, so each result is looked up by its
// own book title and the books made earlier do not disturb the later checks.
TEST_F(ImportE2E, WordMarkdownAndScrivenerComeInAsTheAuthorChose) {
    // Word: one section set to Ignore, into a new book.
    auto* word = open<DocxImportDialog>(QStringLiteral("Word (DOCX)"));
    ASSERT_TRUE(word);
    shot("word_pick");
    // The answer is set before the click, because the click is what makes the dialog ask for a
    // file.
    files.answer(fixture("word_novel.docx"));
    click(buttonLabelled(word, QStringLiteral("Choose .docx File")));
    ASSERT_TRUE(waitUntil([&] { return word->phase() == ManuscriptImportDialog::Phase::configure; }))
        << word->errorMessage().toStdString();
    // The suggested title is the file's name without its extension.
    EXPECT_EQ(word->bookTitleField()->text(), QStringLiteral("word_novel"));
    // Stays -1 if no section has the title, and the assertion below then stops the test before it
    // is used as an index.
    int notes = -1;
    for (int i = 0; i < word->sections().size(); ++i)
        if (word->sections()[i].title == QStringLiteral("Notes to Self")) notes = i;
    ASSERT_GE(notes, 0);
    // Selectors and sections share their indexes. Entry 2 is Ignore, as the caption shows next: of
    // six sections, two are chapters, three are scenes and one is ignored.
    word->kindSelectors()[notes]->setCurrentIndex(2);
    EXPECT_EQ(word->sectionsCaption(), QStringLiteral("SECTIONS  ·  2 chapters  3 scenes  1 ignored"));
    shot("word_configure");
    importAndWait(word->frame(), word->importButton());
    // Four scenes come from three scene sections, because the chapter "The Lighthouse" also gives
    // a scene under its own title, before "Arrival" and "The Storm". "The Harbour" gives none of
    // its own and holds just "Morning".
    EXPECT_EQ(message(), QStringLiteral("Imported \"word_novel\" — 4 scenes."));
    // The top bar follows the server's count of the project's words.
    const std::int64_t counted = await(client().projects.getProjectWordCount(projectId)).first;
    // Without this, an import that lost its text could pass the next check with zero on both
    // sides.
    EXPECT_GT(counted, 0);
    TopWindowBar* bar = tessarine_testing::mainScreenOf(*studio)->topBar();
    ASSERT_TRUE(waitForServer([&] { return bar->wordCountLabelText() == wordCountText(counted); }))
        << bar->wordCountLabelText().toStdString();
    shot("word_done");

    QFile docxFile(fixture("word_novel.docx"));
    ASSERT_TRUE(docxFile.open(QIODevice::ReadOnly));
    // The same file is parsed again here to get the expected text and word count of each scene,
    // which are then compared with what the server stored.
    const QList<DocxSection> read = DocxParser::parse(docxFile.readAll());
    Project p = serverTree();
    const Book* book = bookTitled(p, "word_novel");
    ASSERT_TRUE(book);
    ASSERT_EQ(book->drafts->size(), 1u);
    const Draft& draft = book->drafts->front();
    EXPECT_EQ(draft.name, "Draft 1");
    ASSERT_EQ(chapterTitles(draft), (std::vector<std::string>{"The Lighthouse", "The Harbour"}));
    EXPECT_EQ(sceneTitles(draft.chapters->at(0)), (std::vector<std::string>{"The Lighthouse", "Arrival", "The Storm"}));
    EXPECT_EQ(sceneTitles(draft.chapters->at(1)), (std::vector<std::string>{"Morning"}));
    for (const Chapter& chapter : *draft.chapters)
        for (const Scene& scene : *chapter.scenes) {
            // Sections are matched to scenes by title, so the titles of the imported sections have
            // to differ. The scene "The Lighthouse" finds the chapter's section, whose text it
            // holds.
            const DocxSection* section = nullptr;
            for (const auto& s : read)
                if (s.title.toStdString() == scene.title) section = &s;
            ASSERT_TRUE(section) << scene.title;
            EXPECT_EQ(await(client().projects.getSceneContent(scene.id)).value_or(""), section->deltaJson.toStdString())
                << scene.title;
            EXPECT_EQ(scene.wordCount, section->wordCount()) << scene.title;
        }

    // A zip bomb named like a Word document: the reason in the error box, nothing created.
    const std::size_t books = bookCount();
    word = open<DocxImportDialog>(QStringLiteral("Word (DOCX)"));
    ASSERT_TRUE(word);
    files.answer(fixture("bomb.docx"));
    click(buttonLabelled(word, QStringLiteral("Choose .docx File")));
    // The wait is on the error text because the phase gives no signal here: a refused file leaves
    // the dialog in the pick phase, as checked below.
    ASSERT_TRUE(waitUntil([&] { return !word->errorMessage().isEmpty(); }));
    EXPECT_TRUE(word->errorMessage().startsWith(QStringLiteral("Failed to read file: ")))
        << word->errorMessage().toStdString();
    EXPECT_EQ(word->phase(), ManuscriptImportDialog::Phase::pick);
    shot("word_pick_error");
    click(word->cancelButton());
    EXPECT_EQ(bookCount(), books);

    // Markdown: a folder read in path order; Beta made a chapter is split at its rules.
    auto* markdown = open<MarkdownImportDialog>(QStringLiteral("Markdown"));
    ASSERT_TRUE(markdown);
    shot("markdown_pick");
    files.answer(fixture("markdown_book"));
    click(buttonLabelled(markdown, QStringLiteral("Pick Folder")));
    ASSERT_TRUE(waitUntil([&] { return markdown->phase() == ManuscriptImportDialog::Phase::configure; }))
        << markdown->errorMessage().toStdString();
    QStringList titles;
    for (const auto& s : markdown->sections()) titles.append(s.title);
    // "alpha" stands last, so a list sorted by title without regard to case would fail here.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Beta"), QStringLiteral("Gamma"), QStringLiteral("alpha")}));
    // Entry 0 makes a section a chapter and entry 1 a scene. Gamma and alpha follow Beta in the
    // list and so become scenes of its chapter.
    markdown->kindSelectors()[0]->setCurrentIndex(0);
    markdown->kindSelectors()[1]->setCurrentIndex(1);
    markdown->kindSelectors()[2]->setCurrentIndex(1);
    markdown->bookTitleField()->setText(QStringLiteral("Markdown Book"));
    shot("markdown_configure");
    importAndWait(markdown->frame(), markdown->importButton());
    // Five scenes: three parts of Beta, which are named by number, plus Gamma and alpha under
    // their own titles.
    EXPECT_EQ(message(), QStringLiteral("Imported \"Markdown Book\" — 5 scenes."));
    p = serverTree();
    book = bookTitled(p, "Markdown Book");
    ASSERT_TRUE(book);
    const Draft& mdDraft = book->drafts->front();
    ASSERT_EQ(chapterTitles(mdDraft), (std::vector<std::string>{"Beta"}));
    EXPECT_EQ(sceneTitles(mdDraft.chapters->at(0)),
              (std::vector<std::string>{"Scene 1", "Scene 2", "Scene 3", "Gamma", "alpha"}));
    // Index 1 is "Scene 2". Its text shows that the split gave each part's words to the right
    // scene and did not merely make three scenes. Missing content is read as empty and fails the
    // search.
    const auto second = await(client().projects.getSceneContent(mdDraft.chapters->at(0).scenes->at(1).id));
    EXPECT_NE(second.value_or("").find("The second part of Beta."), std::string::npos);

    // Scrivener: a ZIP with front matter and seven research texts.
    auto* scrivener = open<ScrivenerImportDialog>(QStringLiteral("Scrivener"));
    ASSERT_TRUE(scrivener);
    shot("scrivener_pick");
    files.answer(fixture("Lighthouse.zip"));
    click(buttonLabelled(scrivener, QStringLiteral("Choose ZIP File")));
    // This dialog has phases of its own and shows a preview after reading, where the Word and
    // Markdown dialogs go to configure.
    ASSERT_TRUE(waitUntil([&] { return scrivener->phase() == ScrivenerImportDialog::Phase::preview; }))
        << scrivener->errorMessage().toStdString();
    EXPECT_EQ(scrivener->titleField()->text(), QStringLiteral("Lighthouse"));
    EXPECT_EQ(scrivener->frontMatterDescription(), QStringLiteral("3 pages (title page, copyright, …)"));
    EXPECT_EQ(scrivener->researchDescription(), QStringLiteral("7 documents as notes on a new research board"));
    shot("scrivener_preview");
    importAndWait(scrivener->frame(), scrivener->importButton());
    EXPECT_EQ(message(), QStringLiteral("Imported \"Lighthouse\" — 2 chapters, 3 scenes. Also imported 3 front matter "
                                        "pages and a research board."));
    shot("scrivener_done");
    p = serverTree();
    book = bookTitled(p, "Lighthouse");
    ASSERT_TRUE(book);
    ASSERT_EQ(chapterTitles(book->drafts->front()), (std::vector<std::string>{"Landfall", "Nightfall"}));
    EXPECT_EQ(sceneTitles(book->drafts->front().chapters->at(0)), (std::vector<std::string>{"The Boat", "The Keeper"}));
    auto pages = await(client().frontMatter.getPagesForBook(book->id));
    ASSERT_EQ(pages.size(), 3u);
    // Sorted here so that the checks by index rest on each page's sortOrder and not on the order
    // in which the server lists them.
    std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; });
    EXPECT_EQ(pages[0].pageType, FrontMatterPageType::titlePage);
    EXPECT_EQ(pages[1].pageType, FrontMatterPageType::copyright);
    EXPECT_EQ(pages[2].pageType, FrontMatterPageType::dedication);
    EXPECT_TRUE(pages[0].content);
    // The dedication page is created although it has no text, and its content is absent.
    EXPECT_FALSE(pages[2].content);
    const auto boards = await(client().researchBoard.getResearchBoardsForProject(projectId));
    const ResearchBoard* board = nullptr;
    for (const auto& b : boards)
        if (b.name == "Lighthouse Research") board = &b;
    ASSERT_TRUE(board);
    const auto content = ResearchBoardContent::deserialize(board->content.value_or(""));
    // Asserted, not merely expected, because the loop below indexes elements 0 to 6.
    ASSERT_EQ(content.elements.size(), 7u);
    // Notes fill rows of three: note i lies at x = 80 + 274 * (i % 3) and y = 80 + 184 * (i / 3).
    // Note 6 is therefore in column 0 of row 2, at 80 and 80 + 2 * 184 = 448.
    const QPointF expected[] = {{80, 80}, {354, 80}, {628, 80}, {80, 264}, {354, 264}, {628, 264}, {80, 448}};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(content.elements[i].position, expected[i]) << i;
    // A note starts with the document's title, then a blank line, then its text.
    EXPECT_TRUE(content.elements[0].content.startsWith(QStringLiteral("Note 1\n\nResearch fact number 1")));
}

TEST_F(ImportE2E, AClosedRunSaysWhatExistsAndAnOfflineStudioCreatesNothing) {
    // A manuscript of forty chapters, long enough to be closed half-way.
    const QString longPath = fixture("Long.docx");
    auto* word = open<DocxImportDialog>(QStringLiteral("Word (DOCX)"));
    ASSERT_TRUE(word);
    files.answer(longPath);
    click(buttonLabelled(word, QStringLiteral("Choose .docx File")));
    ASSERT_TRUE(waitUntil([&] { return word->phase() == ManuscriptImportDialog::Phase::configure; }));
    const QPointer<TessarineDialog> frame(word->frame());
    // Clicked directly, not through importAndWait(), because the test has to act while the run is
    // still going.
    click(word->importButton());
    // By the third chapter the run has already created something and still has most of the forty
    // to go. The closing quote in the prefix keeps "Chapter 30" from matching.
    ASSERT_TRUE(
        waitForServer([&] { return word->statusText().startsWith(QStringLiteral("Creating chapter \"Chapter 3\"")); }));
    shot("word_importing");
    click(frame->closeButton());
    // The tree is read only after this message, since the counts taken from it must match what the
    // message reports.
    ASSERT_TRUE(waitForServer([&] { return message().startsWith(QStringLiteral("Import cancelled.")); }));
    shot("word_closed_mid_run");
    Project p = serverTree();
    const Book* book = bookTitled(p, "Long");
    ASSERT_TRUE(book);
    const auto& chapters = *book->drafts->front().chapters;
    // Forty chapters would mean that the run had finished and that closing the dialog had cut
    // nothing short.
    EXPECT_LT(chapters.size(), 40u);
    int scenes = 0;
    for (const Chapter& c : chapters) scenes += int(c.scenes->size());
    // Builds the same wording as the message, with an s for every count but one: 1 gives "1
    // chapter", 3 gives "3 chapters" and 0 gives "0 chapters".
    const auto plural = [](std::size_t n, const char* word) {
        return QStringLiteral("%1 %2%3").arg(QString::number(n), QString::fromLatin1(word),
                                             n == 1 ? QString() : QStringLiteral("s"));
    };
    // The numbers come from the server's tree, so the message has to name exactly what the
    // broken-off run left behind.
    EXPECT_EQ(message().toStdString(),
              QStringLiteral("Import cancelled. Created book \"Long\", draft \"Draft 1\", %1 and %2.")
                  .arg(plural(chapters.size(), "chapter"), plural(std::size_t(scenes), "scene"))
                  .toStdString());

    // The server stops: Import is refused and nothing is queued.
    const std::size_t books = p.books->size();
    machine.server.kill();
    machine.network->report(QStringLiteral("none"));
    container().invalidate(initialLoadProvider);
    // Import must be pressed only once the studio itself counts as offline; pressed earlier, it
    // could start a run instead of being refused.
    ASSERT_TRUE(waitForServer([&] { return !isOnline(container()); }));
    word = open<DocxImportDialog>(QStringLiteral("Word (DOCX)"));
    ASSERT_TRUE(word);
    files.answer(fixture("word_novel.docx"));
    click(buttonLabelled(word, QStringLiteral("Choose .docx File")));
    // Choosing and reading a file work without the server, so the dialog gets as far as configure
    // and the refusal comes from the Import button.
    ASSERT_TRUE(waitUntil([&] { return word->phase() == ManuscriptImportDialog::Phase::configure; }));
    click(word->importButton());
    ASSERT_TRUE(waitUntil([&] { return message() == QStringLiteral("Import needs a connection to the server."); }));
    // The dialog stays where it was, so the author's choices are not lost to the refusal.
    EXPECT_EQ(word->phase(), ManuscriptImportDialog::Phase::configure);
    // A creation left in the queue could be sent once the server is back. The book count taken
    // after the restart checks the same thing from the server's side.
    EXPECT_EQ(container().read(writeQueueProvider).count(), 0u);
    shot("word_offline_refused");
    machine.server.restart();
    machine.network->report(QStringLiteral("wifi"));
    ASSERT_TRUE(waitForServer([&] { return isOnline(container()); }));
    EXPECT_EQ(bookCount(), books);
}

// A scene read while the import had made it but not yet filled it (the caching of a project's
// scenes, a tab opened at once) opens afterwards with its imported text, not the empty copy.
TEST_F(ImportE2E, AnImportedSceneReadBeforeItsTextCameOpensWithItsText) {
    std::optional<UuidValue> early;
    // The listener holds references to this test's locals, so it is cancelled below once the
    // import is over. It acts on the first created scene that carries an id and ignores the rest.
    auto created = appEventBus.listen([&](const AppEventPtr& e) {
        const auto* scene = e->as<SceneCreatedEvent>();
        if (early || !scene) return;
        const auto id = scene->scene().text("id");
        if (!id) return;
        // Set before the read below is awaited, so that another scene's event arriving during the
        // wait is turned away by the check above.
        early = UuidValue::parse(id->toStdString());
        // Read now, before the import has sent the scene's text: the studio holds it empty.
        const auto held = await(container().read(sceneContentProvider(OptionalId(early)).future()));
        // Guards the premise of the test: had the text already come, opening the scene later would
        // prove nothing. Length is tested instead of emptiness because a delta holding just a line
        // break, such as [{"insert":"\n"}], already has 17 characters.
        EXPECT_TRUE(!held || held->size() < 40) << "the scene had its text already: no race was made";
    });
    auto* word = open<DocxImportDialog>(QStringLiteral("Word (DOCX)"));
    ASSERT_TRUE(word);
    files.answer(fixture("word_novel.docx"));
    click(buttonLabelled(word, QStringLiteral("Choose .docx File")));
    ASSERT_TRUE(waitUntil([&] { return word->phase() == ManuscriptImportDialog::Phase::configure; }));
    importAndWait(word->frame(), word->importButton());
    created.cancel();
    ASSERT_TRUE(early);
    // Asked of the server directly, past any copy the studio holds. If the text is here and the
    // editor still opens empty, the fault lies in the studio's copy and not in the import.
    const std::optional<std::string> stored = await(client().projects.getSceneContent(*early));
    ASSERT_TRUE(stored && stored->size() > 20) << "the server has no text for the scene";

    // Opened by a double click on its row in the project tree.
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));
    WorkspaceTree* tree = nullptr;
    const TreeNode* row = nullptr;
    SectionTreeView* view = nullptr;
    QRect rect;
    // Each pass moves the tree one step on and returns false until the row can be clicked: first
    // the tree is ready, then the row's parents are unfolded, then the animation has ended, and at
    // last the row is scrolled into view. The pointers and rect are set inside and used after the
    // wait.
    ASSERT_TRUE(waitForServer([&] {
        tree = tessarine_testing::projectTreeOf(*studio);
        if (!tree || !tree->isReady()) return false;
        row = tree->findNode(tessarine_testing::idTextOf(*early));
        view = tree->sectionView(WSSection::books);
        if (!row || view->isAnimating()) return false;
        bool opened = false;
        // Climbs until it meets a node without data. Only folded parents are toggled, as toggling
        // an open one would fold it and hide the row.
        for (const TreeNode* n = row->parent; n && n->data; n = n->parent)
            if (!tree->isExpanded(*n)) {
                tree->toggle(*n);
                opened = true;
            }
        // Rows being unfolded are not yet where they will stay.
        if (opened) return false;
        auto* model = qobject_cast<WorkspaceTreeModel*>(view->model());
        if (!model) return false;
        view->scrollTo(model->indexOf(row));
        // Measured after the scroll, since visualRect() is relative to the viewport and changes
        // with it. The whole row has to lie inside, or the pointer could land outside the view.
        rect = view->visualRect(model->indexOf(row));
        return !rect.isEmpty() && view->viewport()->rect().contains(rect);
    }));
    if (tessarine_testing::canDragForReal()) {
        // A point 40 pixels in from the row's left edge and half-way down it, turned into screen
        // coordinates because xdotool moves the real pointer.
        const QPoint at = view->viewport()->mapToGlobal(QPoint(rect.left() + 40, rect.center().y()));
        QProcess xdo;
        // The --sync option makes the click wait until the pointer has arrived. Two presses of
        // button 1, 60 ms apart, are meant to reach the tree as one double click.
        xdo.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                   QString::number(at.y()), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                   QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
        // A program that failed to start is not running either, so this shows just that xdotool is
        // gone. Whether the clicks worked is shown by the wait for the tab.
        ASSERT_TRUE(waitUntil([&] { return xdo.state() == QProcess::NotRunning; }));
    } else {
        // Where a real pointer cannot be used, the tree's double-tap handler is called directly,
        // so the rest of the test runs the same way.
        tree->onRowDoubleTap(*row);
    }
    DocumentEditor* editor = nullptr;
    const QString tabId = QStringLiteral("scene:") + tessarine_testing::idTextOf(*early);
    const bool opened = waitForServer([&] {
        const auto workspace = container().read(workspaceControllerProvider);
        return workspace && workspace->tab(tabId);
    });
    // Saved before the assertion, which would end the test without a picture of what the studio
    // showed.
    if (!opened) shot("imported_scene_not_opened");
    ASSERT_TRUE(opened) << "no tab opened for the scene";
    ASSERT_TRUE(waitForServer([&] {
        // Several editors can exist at once, so the one wanted is visible, set to this scene and
        // done loading it. Without isLoaded() an editor still waiting for its text could be taken.
        for (DocumentEditor* d : studio->findChildren<DocumentEditor*>())
            if (d->isVisible() && d->state().config().sceneId == early && d->state().isLoaded(*early)) editor = d;
        return editor != nullptr;
    }));
    // Waited for and not read once, so the editor may show the empty copy first as long as the
    // imported text replaces it. Text is trimmed because a lone line break counts as empty here.
    ASSERT_TRUE(waitForServer([&] { return !editor->state().getPlainText(*early).value_or(QString()).trimmed().isEmpty(); }))
        << "the imported scene opened empty";
    shot("imported_scene_opened");
}

}  // namespace
