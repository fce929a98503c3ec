// The screenplay studio in the whole studio against a real local server, from the sign-up form
// on: a Screenplay project made with "New Project", the project's start tab, "New screenplay"
// opening its tab, a scene typed and saved once 500 ms after the last key, beat status, inspector
// and outline writing the script, a review comment that keeps its block across saves, a snapshot
// and the title page, an edit saved by closing its tab at once, a season with an episode on the
// season board, a bible character offered in the editor, the four imports (and a Fountain file
// that is not UTF-8 refused), and a DOCX export through the save callback. Screenshots of the
// start screen, the eight panels and the collapsed rail land in the build folder's screenshots/.

#include "animations_ended.h"
#include "fake_file_dialogs.h"
#include "signed_up_author.h"
#include "studio_harness.h"
#include "test_wait.h"

#include "features/import/fdx_import_dialog.h"
#include "features/projects_home/projects_home_screen.h"
#include "features/screenplay/screenplay_actions.h"
#include "features/screenplay/screenplay_beat_board.h"
#include "features/screenplay/screenplay_project_start.h"
#include "features/screenplay/screenplay_rail.h"
#include "features/screenplay/screenplay_review_panel.h"
#include "features/screenplay/screenplay_series_panels.h"
#include "features/screenplay/screenplay_workspace.h"
#include "features/screenplay/script_editor.h"
#include "features/screenplay/script_element_panel.h"
#include "features/screenplay/script_page_view.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/workspace/workspace_section.h"

#include "core/providers/core_providers.h"
#include "core/providers/write_queue_provider.h"
#include "core/registry/registries.h"
#include "core/session/app_session.h"
#include "core/state/guarded.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/creative_progress_review_and_revision_records.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/screenplay_records.h"

#include "screenplay/docx_screenplay_codec.h"
#include "screenplay/fdx_codec.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace screenplay_studio_e2e {

using namespace Qt::Literals::StringLiterals;
using namespace tessarine_client;
using namespace tessarine_studio;
using tessarine_export::ScriptElementType;
using tessarine_testing::await;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

// Press and release are handled before the call returns and go straight to the target. The helper
// doesn't run the event loop itself, which matters where a test checks that the save pause hasn't
// ended yet.
void key(QWidget* target, int code, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, code, mods, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, mods, text);
    QCoreApplication::sendEvent(target, &release);
}

// One press and release per character with key code 0, so the field has to take its input from the
// event's text. Special keys go through key() with their code instead.
void type(QWidget* target, const QString& text) {
    for (const QChar c : text) key(target, 0, Qt::NoModifier, QString(c));
}

// The lookup helpers return null when nothing matches or a wait runs out, because ASSERT works
// only in functions that return void. A test has to check such a pointer before using it.
class ScreenplayStudioE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    // No project comes from the base, because the tests make one through the dialog. The window
    // size matters later, when a test checks that going through the panels has left it unchanged.
    ScreenplayStudioE2E()
        : SignedUpAuthorWithProject({.email = "screen@example.com", .size = {1440, 900}, .withProject = false}) {}

    AuthorProfile author;
    QTemporaryDir dataDir;
    // Shared with scopedFiles, so a test queues its paths in the same object that the studio asks.
    std::shared_ptr<tessarine_testing::FakeFileDialogs> files = std::make_shared<tessarine_testing::FakeFileDialogs>();
    std::unique_ptr<ScopedFileDialogs> scopedFiles;

    void SetUp() override {
        // The fake dialogs must stand before the base starts the studio, or a native file dialog
        // could open and wait for a person.
        scopedFiles = std::make_unique<ScopedFileDialogs>(files);
        ASSERT_NO_FATAL_FAILURE(SignedUpAuthorWithProject::SetUp());
        // Needs the account that the base's SetUp has signed up.
        author = profile();
    }

    void TearDown() override {
        // The studio goes first, while the file dialogs it may call are still there.
        studio.reset();
        scopedFiles.reset();
    }

    // Returns once the main screen reports the new section. A failed assertion leaves this
    // function alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void goTo(TessarineSection section) {
        ASSERT_TRUE(main());
        tessarine_testing::click(main()->rail()->entryFor(section));
        ASSERT_TRUE(waitForServer([&] { return main()->currentSection() == section; }));
    }

    // "New Project" on the Projects home, filled in as the author would, with the type Screenplay;
    // the project becomes the current one and the workspace opens on it.
    void createScreenplayProject(const QString& name) {
        ASSERT_NO_FATAL_FAILURE(goTo(TessarineSection::projects));
        ProjectsHomeScreen* home = nullptr;
        // Repeated until a visible home is found, since the section may change before its screen
        // is shown.
        ASSERT_TRUE(waitUntil([&] {
            // The screen has no meta-object of its own: found by its C++ type.
            for (auto* w : studio->findChildren<QWidget*>())
                if (auto* h = dynamic_cast<ProjectsHomeScreen*>(w); h && h->isVisible()) home = h;
            return home != nullptr;
        }));
        auto* create = home->findChild<QAbstractButton*>(QStringLiteral("newProjectButton"));
        ASSERT_TRUE(create);
        tessarine_testing::click(create);
        TessarineDialog* dialog = dialogTitled(QStringLiteral("New Project"));
        ASSERT_TRUE(dialog);
        auto* nameField = dialog->findChild<QWidget*>(QStringLiteral("nameField"));
        ASSERT_TRUE(nameField);
        // The named widget wraps the input; the line edit inside it is called "field".
        nameField->findChild<QLineEdit*>(QStringLiteral("field"))->setText(name);
        auto* projectType = dialog->findChild<QWidget*>(QStringLiteral("projectType"));
        ASSERT_TRUE(projectType);
        QComboBox* typeCombo = projectType->findChild<QComboBox*>();
        ASSERT_TRUE(typeCombo);
        // findText gives -1 for a missing entry, which would clear the combo box; the next line
        // catches that.
        typeCombo->setCurrentIndex(typeCombo->findText(QStringLiteral("Screenplay")));
        ASSERT_EQ(typeCombo->currentText(), QStringLiteral("Screenplay"));
        tessarine_testing::click(dialog->findChild<QAbstractButton*>(QStringLiteral("primaryButton")));
        // The card shows that the project has been created, so the server is asked for it only
        // afterwards.
        ASSERT_TRUE(waitForServer([&] { return home->cardNames().contains(name); }))
            << home->cardNames().join(u", ").toStdString();
        std::optional<Project> made;
        // The dialog doesn't hand the new id to the test, so the project is found by its name
        // among the author's projects.
        for (auto& p : await(client().projects.getProjectsForAuthor(author)))
            if (p.name == name.toStdString()) made = p;
        ASSERT_TRUE(made);
        ASSERT_EQ(made->type, ProjectType::screenplay);
        // Kept in the base's member, from which the other helpers and the tests take the project
        // id.
        project = *made;
        ASSERT_NO_FATAL_FAILURE(goTo(TessarineSection::workspace));
        // Tabs belong to a project, so none is opened before the workspace controller has switched
        // to this one.
        ASSERT_TRUE(waitForServer([&] { return tabs().projectId() == idText(project.id); }));
    }

    void shot(const QString& name) {
        // A picture taken during an animation would show a half-way state that differs from run to
        // run.
        ASSERT_TRUE(tessarine_testing::animationsEnded(studio.get())) << "an animation is still running";
        tessarine_testing::saveShot(*studio, name);
    }

    WorkspaceController& tabs() { return *container().read(workspaceControllerProvider); }

    // The project's start tab, then "New screenplay" with the title: its tab opens on the new
    // document, which the server holds.
    ScreenplayWorkspace* newScreenplay(const QString& typedTitle, const QString& title, UuidValue& id) {
        tabs().openTab(
            WorkspaceTab(QStringLiteral("screenplayProject"), idText(project.id), QStringLiteral("Harbour Lights")));
        if (!waitUntil([&] { return startScreen() != nullptr; })) return nullptr;
        shot(QStringLiteral("01_start_screen.png"));
        startScreen()->button(QStringLiteral("start-new-screenplay"))->click();
        TessarineDialog* create = dialogTitled(QStringLiteral("New Screenplay"));
        if (!create) return nullptr;
        // The text typed and the title expected are separate arguments: the first test types "
        // Pilot " and wants "Pilot", so the dialog has to trim.
        create->findChild<QLineEdit*>(QStringLiteral("screenplay-title"))->setText(typedTitle);
        actionOf(create, QStringLiteral("Create"))->click();
        // The start tab is in front until the document exists, so a change in the active tab's
        // kind marks the end of the creation.
        if (!waitForServer([&] {
                return tabs().activeTab() && tabs().activeTab()->kind() == QStringLiteral("screenplayDocument");
            }))
            return nullptr;
        EXPECT_EQ(tabs().activeTab()->title(), title);
        // The new id is read from the tab's target and handed back through the reference
        // parameter.
        id = UuidValue::parse(tabs().activeTab()->targetId().toStdString());
        ScreenplayWorkspace* ws = nullptr;
        // The tab can come before its content; workspaceOf answers only when the workspace has its
        // controller and is visible.
        if (!waitForServer([&] { return (ws = workspaceOf(id)) != nullptr; })) return nullptr;
        EXPECT_EQ(serverDocument(id).title, title.toStdString());
        return ws;
    }

    // A copy of the state at this moment, so waits call it again on each poll.
    WriteQueueState queue() { return container().read(writeQueueProvider); }

    // Every title the visible project tree lists, its folded rows included.
    QStringList treeTitles() {
        QStringList titles;
        // Goes through the visible item views of the studio, not just the tree, so titles from
        // another visible list would be in the result too.
        for (auto* view : studio->findChildren<QAbstractItemView*>()) {
            if (!view->isVisible() || !view->model()) continue;
            // A std::function, because the lambda has to call itself by name, which it couldn't do
            // if declared with auto.
            std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
                // Asks the model, not the view, so rows under a collapsed parent count as well.
                // Only column 0 is followed.
                for (int r = 0; r < view->model()->rowCount(parent); ++r) {
                    const QModelIndex index = view->model()->index(r, 0, parent);
                    titles << index.data(Qt::DisplayRole).toString();
                    walk(index);
                }
            };
            // An invalid index stands for the root of the model.
            walk(QModelIndex());
        }
        return titles;
    }
    // Lower case, to match the ids that the tabs and the tree use.
    QString idText(const UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

    // Start screens that aren't visible are passed over, so the project's start tab has to be in
    // front before a test presses one of its buttons.
    ScreenplayProjectStart* startScreen() {
        for (auto* s : studio->findChildren<ScreenplayProjectStart*>())
            if (s->isVisible()) return s;
        return nullptr;
    }
    // Three things must hold: the right document, a controller, and visibility. A document whose
    // tab is in the background is therefore not found.
    ScreenplayWorkspace* workspaceOf(const UuidValue& documentId) {
        for (auto* w : studio->findChildren<ScreenplayWorkspace*>())
            if (w->documentId() == documentId && w->controller() && w->isVisible()) return w;
        return nullptr;
    }
    // The dialog shown now with this title.
    TessarineDialog* dialogTitled(const QString& title) {
        // The result of waitUntil is dropped, since a pointer that is still null says the same. If
        // two dialogs match, the last one in the list wins.
        TessarineDialog* found = nullptr;
        waitUntil([&] {
            for (auto* d : studio->findChildren<TessarineDialog*>())
                if (d->title() == title && !d->isClosed() && d->isVisible()) found = d;
            return found != nullptr;
        });
        return found;
    }
    // Matches the exact label and looks only in the action row, so a button with the same text
    // elsewhere in the dialog can't be hit.
    QAbstractButton* actionOf(TessarineDialog* d, const QString& label) {
        for (auto* b : d->actionRow()->findChildren<QAbstractButton*>())
            if (b->text() == label) return b;
        return nullptr;
    }
    // A new request on each call, past the studio's own state, so waits can poll it until a save
    // has landed.
    ScreenplayDocument serverDocument(const UuidValue& id) { return await(client().screenplay.getDocument(id)); }
    std::vector<std::pair<std::string, std::string>> serverBlocks(const UuidValue& id) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& b : serverDocument(id).blocks.value_or(RecordList<ScreenplayBlock>{}))
            out.emplace_back(b.elementType, b.text);
        return out;
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dataDir.filePath(name);
        // The file is closed when f goes out of scope at the return, so its bytes are written
        // before an import opens it.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Runs an import from the start screen and answers the new document's tab.
    ScreenplayWorkspace* importFromStart(const QString& key, const QString& path) {
        // Taken before the click, as the mark against which the new tab is recognised.
        const int before = static_cast<int>(tabs().tabs().size());
        // The path has to be queued first, because the button leads to the file dialog.
        files->answer(path);
        startScreen()->button(key)->click();
        if (!waitForServer([&] { return static_cast<int>(tabs().tabs().size()) > before; })) return nullptr;
        // Relies on the import bringing its new tab to the front.
        const auto tab = tabs().activeTab();
        ScreenplayWorkspace* w = nullptr;
        waitForServer([&] { return (w = workspaceOf(UuidValue::parse(tab->targetId().toStdString()))) != nullptr; });
        return w;
    }
    std::vector<std::string> typesOf(ScreenplayWorkspace* w) {
        std::vector<std::string> out;
        for (const auto& b : w->controller()->document().blocks())
            out.push_back(tessarine_export::scriptElementTypeName(b.type()).toStdString());
        return out;
    }
};

// The sections build on each other. The ids from the typing part serve until the pilot's tab is
// closed, and the episode made after that is the script exported at the end, so they can't be
// reordered freely.
TEST_F(ScreenplayStudioE2E, AScreenplayFromStartToReviewSeasonsImportsAndExport) {
    ASSERT_NO_FATAL_FAILURE(createScreenplayProject(QStringLiteral("Harbour Lights")));
    // ---- the start tab and "New screenplay" ----
    UuidValue pilotId;
    ScreenplayWorkspace* ws = newScreenplay(QStringLiteral("  Pilot "), QStringLiteral("Pilot"), pilotId);
    ASSERT_TRUE(ws);

    // ---- typing: one save 500 ms after the last key ----
    int saves = 0;
    // ws is the context object, so the connection ends with the workspace.
    QObject::connect(ws, &ScreenplayWorkspace::saveEnded, ws, [&] { ++saves; });
    ScriptEditor* editor = ws->editor();
    editor->insertElement(ScriptElementType::sceneHeading);
    QWidget* field = editor->page()->field();
    type(field, QStringLiteral("INT. LIGHTHOUSE - NIGHT"));
    key(field, Qt::Key_Return, Qt::ControlModifier);
    type(field, QStringLiteral("Rain hammers the glass."));
    // Ctrl+Enter after an action gives another action, Tab turns that into a character, and
    // Ctrl+Enter after the cue gives a dialogue.
    key(field, Qt::Key_Return, Qt::ControlModifier);
    key(field, Qt::Key_Tab);
    type(field, QStringLiteral("MARA"));
    key(field, Qt::Key_Return, Qt::ControlModifier);
    type(field, QStringLiteral("Is anyone out there?"));
    // The keys were sent without a wait in between, so the save timer has had no turn of the event
    // loop: the script must be unsaved, with no save ended.
    EXPECT_EQ(ws->saveStatus(), ScreenplaySaveStatus::unsaved);
    EXPECT_EQ(saves, 0);
    ASSERT_TRUE(waitForServer([&] { return ws->saveStatus() == ScreenplaySaveStatus::saved && saves > 0; }));
    // 700 ms is longer than the 500 ms pause, so a second save set off by the same typing would be
    // counted by now.
    tessarine_testing::runFor(std::chrono::milliseconds(700));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(serverBlocks(pilotId),
              (std::vector<std::pair<std::string, std::string>>{{"sceneHeading", "INT. LIGHTHOUSE - NIGHT"},
                                                                {"action", "Rain hammers the glass."},
                                                                {"character", "MARA"},
                                                                {"dialogue", "Is anyone out there?"}}));
    // Taken while the heading is first and the dialogue last. Ids are used from here on because
    // positions change when scenes are added and moved.
    const QString headingId = ws->controller()->document().blocks().front().id();
    const QString dialogueId = ws->controller()->document().blocks().back().id();
    // The server must keep the editor's ids, since later steps find the same block on both sides
    // by them.
    EXPECT_EQ(QString::fromStdString(serverDocument(pilotId).blocks->front().id.toString()), headingId);

    ScreenplayRightToolbar* rail = ws->toolbar();
    shot(QStringLiteral("02_panel_inspector.png"));

    // ---- beats: status Final ----
    rail->railButton(ScreenplayToolbarPanel::beats)->click();
    ASSERT_TRUE(waitUntil([&] { return ws->beatBoard()->card(headingId) != nullptr; }));
    shot(QStringLiteral("03_panel_beats.png"));
    // Final is the last entry of the status menu, so an entry added after it would make this step
    // pick the wrong one.
    ws->beatBoard()
        ->card(headingId)
        ->findChild<QToolButton*>(QStringLiteral("beat-status"))
        ->menu()
        ->actions()
        .back()
        ->trigger();
    // Checked without a wait: the board has to move the card at once, before the server has stored
    // the status.
    EXPECT_EQ(ws->beatBoard()->columnTitles(ScreenplayBeatStatus::finalised),
              QStringList{u"INT. LIGHTHOUSE - NIGHT"_s});
    // The text is searched for as it stands in the stored JSON, so a blank after the colon would
    // make it miss.
    ASSERT_TRUE(waitForServer([&] {
        const auto b = serverDocument(pilotId).blocks->front();
        return b.metadataJson && b.metadataJson->find("\"status\":\"final\"") != std::string::npos;
    }));

    // ---- inspector: synopsis saved at once ----
    ws->selectElement(headingId);
    rail->railButton(ScreenplayToolbarPanel::inspector)->click();
    MetadataField* synopsis = ws->inspector()->field(QStringLiteral("synopsis"));
    ASSERT_TRUE(synopsis);
    // Earlier steps have saved too, so only the growth from here on counts.
    const int before = saves;
    synopsis->editor()->setPlainText(QStringLiteral("Mara waits for the ship."));
    // The save has to begin within setPlainText, without the typing pause. Either it has ended
    // already, which raises saves, or it is still running, which adds 1 through the status.
    EXPECT_GT(saves + (ws->saveStatus() == ScreenplaySaveStatus::saving ? 1 : 0), before);
    ASSERT_TRUE(waitForServer([&] {
        const auto b = serverDocument(pilotId).blocks->front();
        return b.metadataJson && b.metadataJson->find("Mara waits for the ship.") != std::string::npos;
    }));

    // ---- the outline moves a scene ----
    ws->selectElement(dialogueId);
    // Goes in after the selected dialogue, so the new scene stands last until the outline moves
    // it.
    editor->insertElement(ScriptElementType::sceneHeading);
    type(editor->page()->field(), QStringLiteral("EXT. QUAY - DAWN"));
    // The new heading has the focus, so its id can be read from there; value() throws if no block
    // is focused.
    const QString quayId = ws->controller()->focusedBlockId().value();
    rail->railButton(ScreenplayToolbarPanel::outline)->click();
    // One row for each of the two headings.
    ASSERT_TRUE(waitUntil([&] { return ws->outline()->rowCount() == 2; }));
    // Going from element to element in the inspector leaves the studio's window its size.
    EXPECT_EQ(studio->size(), QSize(1440, 900));
    shot(QStringLiteral("04_panel_outline.png"));
    // Calls the outline's callback directly: the quay scene goes to position 0 and the lighthouse
    // scene follows. The dialogue is then the script's last block again, which the check after
    // closing the tab relies on.
    ws->outline()->onMoveScene(quayId, 0);
    // The test for an empty list keeps front() from being called on one.
    ASSERT_TRUE(waitForServer([&] {
        const auto blocks = serverBlocks(pilotId);
        return !blocks.empty() && blocks.front().second == "EXT. QUAY - DAWN";
    }));

    // ---- review: a comment on the focused block that keeps its target across saves ----
    ws->selectElement(dialogueId);
    rail->railButton(ScreenplayToolbarPanel::review)->click();
    ScreenplayReviewPanel* review = ws->reviewPanel();
    // The header names the target, so the comment is written only once the panel has switched to
    // the dialogue.
    ASSERT_TRUE(waitUntil([&] { return review->headerText() == QStringLiteral("Active block · dialogue"); }));
    // The blanks at both ends must be gone from the thread's text.
    review->commentField()->setPlainText(QStringLiteral("  Make her sound colder.  "));
    review->findChild<QToolButton*>(QStringLiteral("review-send"))->click();
    ASSERT_TRUE(
        waitForServer([&] { return review->threadTexts().contains(QStringLiteral("Make her sound colder.")); }));
    // The sent text mustn't stay in the field, where a second click would send it again.
    EXPECT_TRUE(review->commentField()->toPlainText().isEmpty());
    // Selected again so that the keys edit the dialogue; End then puts the caret behind its text.
    ws->selectElement(dialogueId);
    key(editor->page()->field(), Qt::Key_End);
    type(editor->page()->field(), QStringLiteral(" Hello?"));
    // The status alone might still stem from an earlier save, so the wait also asks that no save
    // is pending for the words just typed.
    ASSERT_TRUE(waitForServer([&] { return ws->saveStatus() == ScreenplaySaveStatus::saved && !ws->isSavePending(); }));
    ws->selectElement(dialogueId);
    // The thread of the block is read again; on a busy machine that takes longer than any pause.
    EXPECT_TRUE(
        waitForServer([&] { return review->threadTexts().contains(QStringLiteral("Make her sound colder.")); }));
    // A copy of the panel's target. Its nodeId is the block's id, so the thread hangs on the block
    // and not on its text or position.
    CreativeTarget onDialogue = *review->target();
    EXPECT_EQ(idText(*onDialogue.nodeId), dialogueId.toLower());
    // Asked from the server: exactly one thread, so saving the script again has neither lost nor
    // doubled it.
    const auto threads = await(client().creativeReview.listThreads(onDialogue));
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0].authorProfileId, author.id);
    // If a save gave the dialogue a new id, the thread would point at nothing, so the stored
    // blocks are searched for the old one.
    bool stillThere = false;
    const ScreenplayDocument stored = serverDocument(pilotId);
    for (const auto& b : *stored.blocks) stillThere = stillThere || idText(b.id) == dialogueId.toLower();
    EXPECT_TRUE(stillThere);
    // A snapshot of the stored blocks.
    review->findChild<QToolButton*>(QStringLiteral("review-snapshot"))->click();
    ASSERT_TRUE(waitForServer([&] { return review->revisionTitles().contains(QStringLiteral("Manual snapshot")); }));
    // One click makes one revision, and its payload holds the text of the script.
    const auto revisions = await(client().creativeReview.listRevisions(onDialogue));
    ASSERT_EQ(revisions.size(), 1u);
    EXPECT_NE(revisions[0].payload.find("Is anyone out there?"), std::string::npos);
    EXPECT_EQ(revisions[0].digest.size(), 64u);
    shot(QStringLiteral("05_panel_review.png"));

    // ---- the title page ----
    rail->railButton(ScreenplayToolbarPanel::document)->click();
    shot(QStringLiteral("06_panel_document.png"));
    static_cast<QPushButton*>(ws->documentPanel()->entry(QStringLiteral("Title page")))->click();
    TessarineDialog* titlePage = dialogTitled(QStringLiteral("Title page"));
    ASSERT_TRUE(titlePage);
    titlePage->findChild<QLineEdit*>(QStringLiteral("title-page-title"))->setText(QStringLiteral("HARBOUR LIGHTS"));
    actionOf(titlePage, QStringLiteral("Save"))->click();
    // The click returns before the title is stored, so the server is polled for it.
    ASSERT_TRUE(waitForServer([&] {
        const auto d = serverDocument(pilotId);
        return d.titlePageJson && d.titlePageJson->find("HARBOUR LIGHTS") != std::string::npos;
    }));

    // ---- goals ----
    rail->railButton(ScreenplayToolbarPanel::goals)->click();
    // The figure is 2 for the two headings, the quay and the lighthouse.
    ASSERT_TRUE(
        waitUntil([&] { return ws->goalsPanel()->statistics()->metricTexts().front() == QStringLiteral("2 Scenes"); }));
    shot(QStringLiteral("07_panel_goals.png"));

    // ---- type and close the tab at once ----
    ASSERT_TRUE(waitForServer([&] { return workspaceOf(pilotId) && workspaceOf(pilotId)->controller(); }));
    // Looked up again, so that the pointer is the workspace shown now and not one from before the
    // panel changes.
    ws = workspaceOf(pilotId);
    ws->selectElement(dialogueId);
    key(ws->editor()->page()->field(), Qt::Key_End);
    type(ws->editor()->page()->field(), QStringLiteral(" Last words."));
    // Shows that the edit is still unsaved when the tab closes; without this the check below would
    // say nothing about closing.
    EXPECT_TRUE(ws->isSavePending());
    // A tab's key is its kind, a colon and the target id in lower case.
    tabs().closeTab(QStringLiteral("screenplayDocument:") + idText(pilotId));
    // The tab and its workspace are no longer there to ask, so the result is read from the server.
    // The words went into the dialogue, which is the last block since the scenes changed places.
    ASSERT_TRUE(waitForServer([&] { return serverBlocks(pilotId).back().second.ends_with("Last words."); }));

    // ---- a season and an episode ----
    tabs().openTab(
        WorkspaceTab(QStringLiteral("screenplayProject"), idText(project.id), QStringLiteral("Harbour Lights")));
    ASSERT_TRUE(waitUntil([&] { return startScreen() != nullptr; }));
    startScreen()->button(QStringLiteral("start-new-season"))->click();
    // A QPointer, because the dialog may be deleted once it closes, while the wait below still
    // looks at it.
    QPointer<TessarineDialog> season = dialogTitled(QStringLiteral("New Season"));
    ASSERT_TRUE(season);
    season->findChild<QLineEdit*>(QStringLiteral("season-name"))->setText(QStringLiteral("Season One"));
    actionOf(season, QStringLiteral("Create"))->click();
    ASSERT_TRUE(waitUntil([&] { return season.isNull() || season->isClosed(); }));
    RecordList<ScreenplaySeason> seasons;
    // The assignment inside the wait keeps the list for the code below as soon as it is no longer
    // empty.
    ASSERT_TRUE(waitForServer([&] { return !(seasons = await(client().screenplay.listSeasons(project.id))).empty(); }));
    // The project tree's "New Episode" on the season's row runs the episode dialog and opens what it made.
    auto* tree = studio->findChild<WorkspaceTree*>();
    ASSERT_TRUE(tree);
    const TreeNode* seasonRow = nullptr;
    // The tree may take up the new season later than the server does, so the row is looked for
    // until it appears.
    ASSERT_TRUE(waitForServer([&] { return (seasonRow = tree->findNode(idText(seasons.front().id))) != nullptr; }));
    std::optional<TreeMenuItem> newEpisode;
    // The entry is copied, because the list that menuEntries gives may not outlive the loop.
    for (const TreeMenuItem& e : tree->menuEntries(*seasonRow))
        if (e.label == QStringLiteral("New Episode")) newEpisode = e;
    ASSERT_TRUE(newEpisode);
    tree->runAction(*newEpisode, seasonRow);
    TessarineDialog* episode = dialogTitled(QStringLiteral("New Episode"));
    ASSERT_TRUE(episode);
    episode->findChild<QLineEdit*>(QStringLiteral("episode-code"))->setText(QStringLiteral("101"));
    episode->findChild<QLineEdit*>(QStringLiteral("episode-title"))->setText(QStringLiteral("The Signal"));
    actionOf(episode, QStringLiteral("Create"))->click();
    // The start tab was in front before, so an active document tab means that the episode has
    // opened. The command count must also be back at 0, so that the tree's command has run to its
    // end.
    ASSERT_TRUE(waitForServer([&] {
        const auto active = tabs().activeTab();
        return active && active->kind() == QStringLiteral("screenplayDocument") && tree->runningCommands() == 0;
    }));
    const UuidValue episodeDocId = UuidValue::parse(tabs().activeTab()->targetId().toStdString());
    const QString episodeTitle = tabs().activeTab()->title();
    ScreenplayWorkspace* ep = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (ep = workspaceOf(episodeDocId)) != nullptr; }));
    ep->toolbar()->railButton(ScreenplayToolbarPanel::series)->click();
    // One card for the one episode made so far; the board may still be loading, hence the wait.
    ASSERT_TRUE(waitForServer([&] { return ep->seasonBoard()->cardCount() == 1; }));
    EXPECT_TRUE(ep->openEpisode().has_value());
    EXPECT_TRUE(ep->documentPanel()->entryTitles().contains(QStringLiteral("Episode details")));
    shot(QStringLiteral("08_panel_series.png"));

    // ---- a bible character offered in the editor ----
    ep->toolbar()->railButton(ScreenplayToolbarPanel::bible)->click();
    SeriesBiblePanel* bible = ep->biblePanel();
    bible->nameField()->setText(QStringLiteral("MARGUERITE"));
    bible->bodyField()->setPlainText(QStringLiteral("Keeper of the light."));
    bible->addButton()->click();
    // An empty name field and a panel that is no longer busy mark the end of the add; the error
    // text is checked on its own after that.
    ASSERT_TRUE(waitForServer([&] { return bible->nameField()->text().isEmpty() && !bible->busy(); }));
    EXPECT_TRUE(bible->errorText().isEmpty());
    // The notice for an empty bible has to go once the list holds the new entry.
    ASSERT_TRUE(waitForServer([&] { return bible->findChild<QWidget*>(QStringLiteral("bible-empty")) == nullptr; }));
    shot(QStringLiteral("09_panel_bible.png"));
    ep->editor()->insertElement(ScriptElementType::character);
    // "MAR" is the start of MARGUERITE, and the test has typed no such cue into this episode, so
    // the offer has to come from the bible.
    type(ep->editor()->page()->field(), QStringLiteral("MAR"));
    // The cue went into a script with nothing written in it, so it is block 0.
    ASSERT_TRUE(waitUntil([&] { return ep->editor()->page()->chipsOf(0).contains(QStringLiteral("MARGUERITE")); }));
    shot(QStringLiteral("10_bible_chip.png"));
    ep->toolbar()->toggle()->click();
    shot(QStringLiteral("11_rail_collapsed.png"));
    // Neither the wide panels nor the collapsed rail may have changed the size of the window.
    EXPECT_EQ(studio->size(), QSize(1440, 900));
    ep->toolbar()->toggle()->click();

    // ---- imports from the start screen ----
    tabs().openTab(
        WorkspaceTab(QStringLiteral("screenplayProject"), idText(project.id), QStringLiteral("Harbour Lights")));
    // An import brings its document to the front and hides the start screen, so the start tab is
    // called up and waited for before each import.
    ASSERT_TRUE(waitUntil([&] { return startScreen() != nullptr; }));
    // Blank lines separate the elements. "MARA" in capitals with a line right below it becomes a
    // cue and its speech, which gives four blocks.
    ScreenplayWorkspace* fountain =
        importFromStart(QStringLiteral("import-fountain-screenplay"),
                        writeFile(QStringLiteral("Storm.fountain"), "INT. BOAT - NIGHT\n\nWaves.\n\nMARA\nHold on!\n"));
    ASSERT_TRUE(fountain);
    // The title is the file's name without the extension.
    EXPECT_EQ(tabs().activeTab()->title(), QStringLiteral("Storm"));
    EXPECT_EQ(typesOf(fountain), (std::vector<std::string>{"sceneHeading", "action", "character", "dialogue"}));

    tabs().openTab(
        WorkspaceTab(QStringLiteral("screenplayProject"), idText(project.id), QStringLiteral("Harbour Lights")));
    ASSERT_TRUE(waitUntil([&] { return startScreen() != nullptr; }));
    // The mapping under test: one # is a scene heading, plain text an action, ## a character and >
    // a dialogue.
    ScreenplayWorkspace* markdown =
        importFromStart(QStringLiteral("import-markdown-screenplay"),
                        writeFile(QStringLiteral("Notes.md"),
                                  "# INT. OFFICE - DAY\n\nPapers everywhere.\n\n## mara\n\n> Who left these?\n"));
    ASSERT_TRUE(markdown);
    EXPECT_EQ(typesOf(markdown), (std::vector<std::string>{"sceneHeading", "action", "character", "dialogue"}));

    tabs().openTab(
        WorkspaceTab(QStringLiteral("screenplayProject"), idText(project.id), QStringLiteral("Harbour Lights")));
    ASSERT_TRUE(waitUntil([&] { return startScreen() != nullptr; }));
    // The Word file is made by the program's own encoder, so this step checks that the import
    // reads back what that encoder writes.
    tessarine_export::ScriptDocument wordScript(
        tessarine_export::ScriptFormatProfile::screen,
        {tessarine_export::ScriptBlock(u"a"_s, ScriptElementType::sceneHeading, u"EXT. CLIFF - DAY"_s),
         tessarine_export::ScriptBlock(u"b"_s, ScriptElementType::transition, u"CUT TO:"_s)});
    // The extension in capitals has to be accepted and also cut off, which gives the title
    // "Cliff".
    ScreenplayWorkspace* word = importFromStart(
        QStringLiteral("import-docx-screenplay"),
        writeFile(QStringLiteral("Cliff.DOCX"), tessarine_export::DocxScreenplayCodec::encode(wordScript)));
    ASSERT_TRUE(word);
    EXPECT_EQ(tabs().activeTab()->title(), QStringLiteral("Cliff"));
    EXPECT_EQ(typesOf(word), (std::vector<std::string>{"sceneHeading", "transition"}));

    tabs().openTab(
        WorkspaceTab(QStringLiteral("screenplayProject"), idText(project.id), QStringLiteral("Harbour Lights")));
    ASSERT_TRUE(waitUntil([&] { return startScreen() != nullptr; }));
    const QByteArray fdx = R"(<?xml version="1.0" encoding="UTF-8"?>
<FinalDraft DocumentType="Script" Template="No" Version="5"><Content>
<Paragraph Type="Scene Heading"><Text>INT. ATTIC - NIGHT</Text></Paragraph>
<Paragraph Type="Action"><Text>Dust.</Text></Paragraph>
<Paragraph Type="Lyric Sheet"><Text>La la la</Text></Paragraph>
</Content></FinalDraft>)";
    // The review dialog of the import feature asks for the unknown style's type first.
    const int tabsBeforeFdx = static_cast<int>(tabs().tabs().size());
    // importFromStart can't serve here: it waits for the new tab right after the click, while this
    // import first stops at the review dialog.
    files->answer(writeFile(QStringLiteral("Attic.fdx"), fdx));
    startScreen()->button(QStringLiteral("import-fdx-screenplay"))->click();
    TessarineDialog* fdxFrame = dialogTitled(QStringLiteral("Import FDX"));
    ASSERT_TRUE(fdxFrame);
    auto* fdxDialog = fdxFrame->findChild<FdxImportDialog*>();
    ASSERT_TRUE(fdxDialog);
    // The import stays locked as long as a style has no type; picking songLyric below unlocks it.
    EXPECT_FALSE(fdxDialog->canImport());
    shot(QStringLiteral("12a_fdx_review.png"));
    QComboBox* resolver = fdxDialog->resolver(0);
    ASSERT_TRUE(resolver);
    resolver->setCurrentIndex(resolver->findData(QStringLiteral("songLyric")));
    ASSERT_TRUE(fdxDialog->canImport());
    fdxDialog->importButton()->click();
    ASSERT_TRUE(waitForServer([&] { return static_cast<int>(tabs().tabs().size()) > tabsBeforeFdx; }));
    ScreenplayWorkspace* finalDraft = nullptr;
    const auto fdxTab = tabs().activeTab();
    ASSERT_TRUE(waitForServer(
        [&] { return (finalDraft = workspaceOf(UuidValue::parse(fdxTab->targetId().toStdString()))) != nullptr; }));
    // Three paragraphs give three blocks, with the type chosen in the review on the last.
    EXPECT_EQ(typesOf(finalDraft), (std::vector<std::string>{"sceneHeading", "action", "songLyric"}));

    // A Fountain file that is not UTF-8 opens nothing and says so.
    tabs().openTab(
        WorkspaceTab(QStringLiteral("screenplayProject"), idText(project.id), QStringLiteral("Harbour Lights")));
    ASSERT_TRUE(waitUntil([&] { return startScreen() != nullptr; }));
    const int tabCount = static_cast<int>(tabs().tabs().size());
    // In UTF-8 the byte C9 opens a two-byte sequence, but a blank follows where a continuation
    // byte has to stand, so the text can't be decoded.
    files->answer(writeFile(QStringLiteral("Old.fountain"), QByteArray("INT. CAF\xC9 - DAY\n")));
    startScreen()->button(QStringLiteral("import-fountain-screenplay"))->click();
    // With no new tab opened, the start screen stays in front and can be asked for its message.
    ASSERT_TRUE(waitUntil([&] { return !startScreen()->messageText().isEmpty(); }));
    EXPECT_TRUE(startScreen()->messageText().contains(QStringLiteral("not UTF-8")));
    EXPECT_EQ(static_cast<int>(tabs().tabs().size()), tabCount);
    shot(QStringLiteral("12_import_refused.png"));

    // ---- the export save callback writes a DOCX archive ----
    tabs().openTab(WorkspaceTab(QStringLiteral("screenplayDocument"), idText(episodeDocId), episodeTitle));
    // ep is looked up again, because its tab was in the background during the imports and only a
    // visible workspace is found.
    ASSERT_TRUE(waitForServer([&] { return (ep = workspaceOf(episodeDocId)) != nullptr; }));
    const QString exported = dataDir.filePath(QStringLiteral("export.docx"));
    files->answer(exported);
    // The archive goes to the callback as Base64, because it takes its content as a QString, in
    // which raw bytes wouldn't survive as text.
    const QByteArray docx =
        tessarine_export::DocxScreenplayCodec::encode(ep->controller()->document(), QStringLiteral("The Signal"));
    bool written = false;
    // The lambda captures nothing and gets its values as parameters, so the coroutine frame holds
    // its own copies after the temporary lambda is gone. The flag is passed by address, and the
    // wait below keeps the test in this scope until it is set.
    launch(QStringLiteral("test"),
           [](QPointer<ScreenplayWorkspace> w, QString content, bool* written) -> QCoro::Task<void> {
               auto task = w->saveExport(std::move(content), QStringLiteral("docx"));
               co_await std::move(task);
               *written = true;
           }(ep, QString::fromLatin1(docx.toBase64()), &written));
    ASSERT_TRUE(waitUntil([&] { return written; }));
    QProcess zip;
    zip.start(QStringLiteral("python3"),
              {QStringLiteral("-m"), QStringLiteral("zipfile"), QStringLiteral("-t"), exported});
    // waitForFinished gives false when the program couldn't be started, so this step needs python3
    // on the machine.
    ASSERT_TRUE(zip.waitForFinished(30000));
    // Code 0 means that the file opens as a ZIP, so the callback has decoded the Base64 and not
    // stored it as text.
    EXPECT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString()
                                 << zip.readAllStandardOutput().toStdString();
}

// In the script's tab: a scene typed with Enter, Tab and Ctrl+Enter and saved with Ctrl+S lands
// on the server in order under the ids the editor shows. With the server down, an edit saved
// with Ctrl+S waits as one queued entry; another device changes the script meanwhile; when the
// server is back the studio asks which version to keep, and each answer does what it says.
TEST_F(ScreenplayStudioE2E, AnOfflineSaveThatMeetsAChangeElsewhereOffersBothVersions) {
    ASSERT_NO_FATAL_FAILURE(createScreenplayProject(QStringLiteral("Harbour Lights")));
    UuidValue id;
    ScreenplayWorkspace* ws = newScreenplay(QStringLiteral("Pilot"), QStringLiteral("Pilot"), id);
    ASSERT_TRUE(ws);
    ScriptEditor* editor = ws->editor();
    editor->insertElement(ScriptElementType::sceneHeading);
    QWidget* field = editor->page()->field();
    type(field, QStringLiteral("INT. LIGHTHOUSE - NIGHT"));
    key(field, Qt::Key_Return, Qt::ControlModifier);  // an action follows a heading
    type(field, QStringLiteral("Rain hammers the glass."));
    key(field, Qt::Key_Return, Qt::ControlModifier);
    key(field, Qt::Key_Tab);  // action -> character
    type(field, QStringLiteral("MARA"));
    key(field, Qt::Key_Return, Qt::ControlModifier);  // dialogue follows a cue
    type(field, QStringLiteral("Is anyone out there?"));
    // Enter without Ctrl breaks the line within the dialogue, so four blocks are expected below
    // and not five.
    key(field, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    type(field, QStringLiteral("Anyone at all?"));
    key(field, Qt::Key_S, Qt::ControlModifier);
    // Waiting until nothing is pending keeps a late save of this typing out of the offline part
    // that follows.
    ASSERT_TRUE(waitForServer([&] { return serverBlocks(id).size() == 4u && !ws->isSavePending(); }));
    EXPECT_EQ(serverBlocks(id),
              (std::vector<std::pair<std::string, std::string>>{{"sceneHeading", "INT. LIGHTHOUSE - NIGHT"},
                                                                {"action", "Rain hammers the glass."},
                                                                {"character", "MARA"},
                                                                {"dialogue", "Is anyone out there?\nAnyone at all?"}}));
    std::vector<QString> serverIds;
    const ScreenplayDocument stored = serverDocument(id);
    // Both lists are put in lower case, so the comparison is about the ids and their order, not
    // about how they are written.
    for (const auto& b : *stored.blocks) serverIds.push_back(idText(b.id));
    std::vector<QString> editorIds;
    for (const auto& b : ws->controller()->document().blocks()) editorIds.push_back(b.id().toLower());
    EXPECT_EQ(serverIds, editorIds);
    shot(QStringLiteral("13_typed_scene.png"));

    // Another device, signed in as the same author, changes the last line.
    const auto changeElsewhere = [&](const std::string& text) {
        // A client with a session of its own, which is gone when the call ends.
        tessarine_testing::SignedInClient other(machine.server.address());
        other.signIn("screen@example.com", "a long enough password");
        ScreenplayDocument d = await(other.client.screenplay.getDocument(id));
        // Only the last text changes; the other blocks go back as they came, ids included.
        auto blocks = *d.blocks;
        blocks.back().text = text;
        await(other.client.screenplay.saveBlocks(id, blocks, DateTime::now(), std::nullopt));
    };
    // One pass of the loop below: what is typed offline, which button is pressed, and the line
    // that server and tab must both end with.
    struct Round {
        QString typed;
        QString answer;
        std::string serverEnds;  // the last line on the server once the answer has run
    };
    // Both rounds run on the same document. The first ends with "Anyone at all? Hello?" on the
    // server. The second adds " Again?" to that offline and then gives it up, so "Nobody answers."
    // remains.
    const Round rounds[] = {
        {QStringLiteral(" Hello?"), QStringLiteral("Keep my offline changes"),
         "Is anyone out there?\nAnyone at all? Hello?"},
        {QStringLiteral(" Again?"), QStringLiteral("Use server version"), "Nobody answers."},
    };
    for (const Round& round : rounds) {
        // Both rounds share the same lines of code, so a failure names the answer it belongs to.
        SCOPED_TRACE(round.answer.toStdString());
        machine.server.kill();
        // Stopping the server isn't all: the studio is also told that there is no network, and the
        // later report of "wifi" is the change that sets off the replay.
        machine.network->report(QStringLiteral("none"));
        // Looked up in each round, because the answer to a conflict may have replaced the
        // workspace and its field.
        ws = workspaceOf(id);
        ASSERT_TRUE(ws);
        field = ws->editor()->page()->field();
        ws->selectElement(ws->controller()->document().blocks().back().id());
        // Ctrl+End goes to the end of the whole text. End alone stops at the end of a line, and in
        // the first round this dialogue has two.
        key(field, Qt::Key_End, Qt::ControlModifier);
        type(field, round.typed);
        key(field, Qt::Key_S, Qt::ControlModifier);
        // For the tab the save is over once the change sits in the queue, although the server is
        // still down.
        ASSERT_TRUE(waitForServer([&] { return queue().count() == 1u && !ws->isSavePending(); }));
        tessarine_testing::runFor(std::chrono::milliseconds(700));  // no second entry from the typing pause
        EXPECT_EQ(queue().count(), 1u);

        ASSERT_NO_THROW(machine.server.restart());
        // Written before the network is reported back, so the queued save can't be replayed ahead
        // of it and meets a changed script.
        changeElsewhere("Nobody answers.");
        machine.network->report(QStringLiteral("wifi"));
        // The replay needs no further step from the test; dialogTitled waits for the question that
        // it ends in.
        TessarineDialog* conflict = dialogTitled(QStringLiteral("Sync Conflict"));
        ASSERT_TRUE(conflict);
        // Comparing addresses picks out the first round, so the picture is taken once.
        if (&round == &rounds[0]) shot(QStringLiteral("14_sync_conflict.png"));
        QAbstractButton* answer = actionOf(conflict, round.answer);
        ASSERT_TRUE(answer);
        answer->click();
        // An empty queue alone isn't enough, since a sync could still be running or the conflict
        // still be noted.
        ASSERT_TRUE(
            waitForServer([&] { return queue().count() == 0u && !queue().syncing && !queue().pendingConflict; }));
        EXPECT_EQ(serverBlocks(id).back().second, round.serverEnds);
        // The tab shows the version kept.
        ASSERT_TRUE(waitForServer([&] {
            // The answer may rebuild the workspace, so it is looked up on each poll and may be
            // null for a moment.
            ScreenplayWorkspace* now = workspaceOf(id);
            return now && now->controller()->document().blocks().back().text().toStdString() == round.serverEnds;
        })) << round.answer.toStdString();
    }
}

// A stage play in its tab, the Check dialog listing a speech without a cue, and the toolbar
// folded to its narrow form when the studio's window is narrow.
TEST_F(ScreenplayStudioE2E, AStageScriptItsCheckAndTheNarrowToolbar) {
    ASSERT_NO_FATAL_FAILURE(createScreenplayProject(QStringLiteral("Harbour Lights")));
    // A stage play arrives as the server keeps it; the profile travels with the document.
    QFile stagePlay(QDir::cleanPath(QStringLiteral(TESSARINE_TEST_DATA "/../e2e/data/stage_play.fdx")));
    ASSERT_TRUE(stagePlay.open(QIODevice::ReadOnly));
    const std::string xml = stagePlay.readAll().toStdString();
    // Goes through the action directly, so neither the file dialog nor the review dialog takes
    // part.
    const ScreenplayDocument play = await(ScreenplayActions::importFdx(container(), project.id, {}, xml));
    // The project tree lists the imported script, under the name the server gives an import.
    ASSERT_TRUE(waitForServer([&] { return treeTitles().contains(QString::fromStdString(play.title)); }))
        << treeTitles().join(u" | ").toStdString();
    // The action hands back the document, and the test opens the tab for it itself.
    tabs().openTab(
        WorkspaceTab(QStringLiteral("screenplayDocument"), idText(play.id), QString::fromStdString(play.title)));
    ScreenplayWorkspace* ws = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (ws = workspaceOf(play.id)) != nullptr; }));
    ASSERT_EQ(ws->controller()->document().profile(), tessarine_export::ScriptFormatProfile::stage);
    ScriptEditor* editor = ws->editor();
    const auto& blocks = ws->controller()->document().blocks();
    // Guards the index 2 used in the next line.
    ASSERT_GE(blocks.size(), 3);
    editor->focusElement(blocks[2].id());
    shot(QStringLiteral("15_stage_script.png"));

    // A speech straight after the act, with no cue in force: the check lists it.
    editor->focusElement(blocks[0].id());
    // Goes in after the focused first block, so no character stands ahead of the speech.
    editor->insertElement(ScriptElementType::dialogue);
    type(editor->page()->field(), QStringLiteral("Who is there?"));
    QAbstractButton* check = nullptr;
    // The button is known by its tooltip, and one that isn't visible is passed over, since a click
    // there would test nothing.
    for (auto* b : editor->findChildren<QAbstractButton*>())
        if (b->toolTip() == QStringLiteral("Check script") && b->isVisible()) check = b;
    ASSERT_TRUE(check);
    tessarine_testing::click(check);
    TessarineDialog* findings = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The title is matched by a part of it, which dialogTitled can't do: it compares the whole
        // title.
        for (auto* d : studio->findChildren<TessarineDialog*>())
            if (d->isVisible() && !d->isClosed() && d->title().contains(QStringLiteral("script finding"))) findings = d;
        return findings != nullptr;
    }));
    QStringList rows;
    // If the dialog has no list, rows stays empty and the check below fails instead of crashing.
    if (auto* list = findings->findChild<QListWidget*>())
        for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    // The finding quotes the speech, so the check has to work on the text just typed into the
    // editor.
    EXPECT_TRUE(rows.join(u'\n').contains(QStringLiteral("\"Who is there?\" has no preceding character cue.")))
        << rows.join(u" | ").toStdString();
    shot(QStringLiteral("16_check_dialog.png"));
    QAbstractButton* close = actionOf(findings, QStringLiteral("Close"));
    ASSERT_TRUE(close);
    // Closing may delete the dialog. The QPointer then turns null, and the wait below takes that
    // as closed too.
    const QPointer<TessarineDialog> closing(findings);
    close->click();
    ASSERT_TRUE(waitUntil([&] { return closing.isNull() || closing->isClosed() || !closing->isVisible(); }));

    // A narrow window leaves the editor too little room for every tool: the toolbar folds.
    EXPECT_FALSE(editor->toolbarIsNarrow());
    studio->resize(1000, 900);
    // The toolbar follows the new size only as events are handled, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return editor->toolbarIsNarrow(); }));
    shot(QStringLiteral("17_narrow_toolbar.png"));
    // Back at the full width the tools must unfold again, so the narrow form is shown to work in
    // both directions.
    studio->resize(1440, 900);
    ASSERT_TRUE(waitUntil([&] { return !editor->toolbarIsNarrow(); }));
}

}  // namespace screenplay_studio_e2e
