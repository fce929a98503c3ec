// The keys an author presses in the whole studio against a real local server, sent to whatever
// control has the keyboard (QTest key events go through the shortcut machinery as the X server's
// do): the New Project, New Chapter, New Scene and Rename dialogs take typing and Return in their
// first field; Ctrl+1 in a scene makes a heading instead of switching tabs; the script editor's
// keys, a click on the empty page below the script and the inspector's type label; mentions of a
// world node by its whole name only; the mind map's new node beside the central one; and typing
// Chinese and Japanese through ibus (run by with_input_methods.sh; Qt's input-method events where
// no daemon runs) and Arabic right to left, in the scene editor and in the script editor.

#include "animations_ended.h"
#include "test_task.h"
#include "studio_harness.h"
#include "signed_up_author.h"
#include "studio_project.h"

#include "features/mind_map/mind_map_canvas_view.h"
#include "features/mind_map/mind_map_editor.h"
#include "features/manuscript/document_editor.h"
#include "features/manuscript/document_editor_state.h"
#include "features/projects_home/projects_home_screen.h"
#include "features/screenplay/screenplay_actions.h"
#include "features/screenplay/screenplay_rail.h"
#include "features/screenplay/screenplay_workspace.h"
#include "features/screenplay/script_editor.h"
#include "features/screenplay/script_element_panel.h"
#include "features/screenplay/script_page_view.h"
#include "features/structure/dialogs/create_dialogs.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/writing_rail/rail_host.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/open_editors.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "controller/rich_controller.h"
#include "editor/rich_editor.h"

#include "protocol/client.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"
#include "protocol/definitions/screenplay_records.h"
#include "protocol/definitions/world_building_records.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using namespace tessarine_client;
using tessarine_testing::await;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;
namespace rte = rich_text_editor;

QString idOf(const UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// The control that has the keyboard now.
QWidget* focused() { return QApplication::focusWidget(); }

// Keys as the keyboard sends them: to the focused control, through the shortcut machinery.
void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = focused();
    ASSERT_TRUE(to) << "no control has the keyboard";
    QTest::keyClick(to, key, mods);
}
void typeText(const QString& text) {
    for (const QChar c : text) {
        QWidget* to = focused();
        ASSERT_TRUE(to) << "no control has the keyboard";
        const char16_t u = c.toUpper().unicode();
        const auto key = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ' ? Qt::Key(u) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, to, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, to, key, QString(c), Qt::NoModifier);
    }
}

QLineEdit* fieldOf(QWidget* dialog, const char* name = "nameField") {
    auto* box = dialog->findChild<QWidget*>(QString::fromLatin1(name));
    return box ? box->findChild<QLineEdit*>(QStringLiteral("field")) : nullptr;
}

// The ibus daemon that with_input_methods.sh runs beside the program, switched to an engine;
// false when there is none (or no X server, or no xdotool to type through it).
bool switchEngine(const QString& engine) {
    if (qgetenv("TESSARINE_TEST_IBUS") != "1" || QGuiApplication::platformName() != QStringLiteral("xcb") ||
        !tessarine_testing::hasXdotool())
        return false;
    QProcess::execute(QStringLiteral("ibus"), {QStringLiteral("engine"), engine});
    return waitUntil([&] {
        QProcess current;
        current.start(QStringLiteral("ibus"), {QStringLiteral("engine")});
        current.waitForFinished(5000);
        return QString::fromUtf8(current.readAllStandardOutput()).trimmed() == engine;
    });
}

// Real keys from the X server: what an input method sees.
void xdotool(const QStringList& arguments) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(u' ').toStdString();
}

class EditorKeysE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    EditorKeysE2E()
        : SignedUpAuthorWithProject(
              {.email = "keys@example.org", .password = "Correct-horse-42", .withProject = false}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedUpAuthorWithProject::SetUp());
        // The keyboard goes to the active window, as on the author's desktop.
        ASSERT_NO_FATAL_FAILURE(activateForRealKeys());
    }
    void TearDown() override {
        if (ibusUsed) switchEngine(QStringLiteral("xkb:us::eng"));
        // The editors write what they hold while the studio still runs; their tabs then close
        // with nothing left to send, and the studio goes once its calls have ended.
        if (studio && main()) {
            tessarine_testing::waitForTask(container().read(openEditorsProvider)->flushAll());
            for (const WorkspaceTab& tab : tabs().tabs()) tabs().closeTab(tab.id());
        }
        tessarine_testing::closeStudio(studio);
    }

    WorkspaceController& tabs() { return *container().read(workspaceControllerProvider); }
    WorkspaceTree* tree() { return tessarine_testing::projectTreeOf(*studio); }
    void shot(const QString& name) {
        ASSERT_TRUE(tessarine_testing::animationsEnded(studio.get())) << "an animation is still running";
        tessarine_testing::saveShot(*studio, name);
    }
    TessarineDialog* waitForDialog(const QString& title) {
        TessarineDialog* d = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (d = tessarine_testing::openDialogTitled(studio.get(), title)) != nullptr; }))
            << "no dialog " << title.toStdString();
        return d;
    }
    void fromTreeMenu(const QString& id, const QString& label) {
        ASSERT_TRUE(waitForServer([&] { return tree() && tree()->isReady() && tree()->findNode(id); }))
            << id.toStdString();
        std::unique_ptr<QMenu> menu(tree()->buildContextMenu(*tree()->findNode(id)));
        ASSERT_TRUE(menu);
        for (QAction* action : menu->actions())
            if (action->text() == label) {
                action->trigger();
                return;
            }
        FAIL() << "no menu entry " << label.toStdString();
    }
    Project serverTree() {
        const auto authUser = container().read(authSessionProvider)->currentSession()->authUserId;
        const auto profile = *await(client().author.getAuthorProfile(authUser));
        return *await(client().projects.getAuthorCurrentProject(profile.id));
    }

    // A current project with one book whose chapter holds the scenes, with their texts.
    void makeBook(const std::vector<std::pair<std::string, std::string>>& scenes) {
        ASSERT_NO_FATAL_FAILURE(tessarine_testing::makeCurrentProject(*studio, "Gull Rock", project));
        const Book book = await(client().projects.createBook(NewBookRequest{.project = project, .title = "Tides"}));
        const Draft draft = await(client().projects.createDraft(NewDraftRequest{.name = "First", .bookId = book.id}));
        const Chapter chapter = await(client().projects.createChapter(
            NewChapterRequest{.draftId = draft.id, .title = "Harbour", .skipInitialScene = true}));
        for (const auto& [name, text] : scenes) {
            const Scene s = *await(client().projects.createScene(NewSceneRequest{.chapterId = chapter.id, .name = name}));
            const nlohmann::ordered_json delta = nlohmann::ordered_json::array({{{"insert", text + "\n"}}});
            await(client().projects.saveSceneContent(s.id, delta.dump(), 1, 1, std::int64_t(text.size())));
            sceneIds.push_back(s.id);
        }
        ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));
    }
    // Opens the scene's tab and answers its editor once it shows the text the server holds.
    // The scenes were written behind the studio's back: until the server's notices of those
    // writes have come, the studio may show an older copy, and a clean tab showing one is built
    // again when they come (on a loaded machine, while the test already types into it).
    rte::RichEditor* openScene(const UuidValue& id, const QString& title) {
        const std::optional<std::string> stored = await(client().projects.getSceneContent(id));
        const std::optional<QString> text = stored ? std::optional(QString::fromStdString(*stored)) : std::nullopt;
        tabs().openTab(WorkspaceTab(QStringLiteral("scene"), idOf(id), title));
        rte::RichEditor* editor = nullptr;
        waitForServer([&] {
            editor = nullptr;
            for (auto* host : studio->findChildren<ManuscriptTabWithRail*>())
                if (host->isVisible() && host->editor() && host->editor()->state().isLoaded(id) &&
                    host->editor()->state().showsStoredContent(id, text))
                    editor = host->editor()->sceneEditor(id);
            return editor != nullptr;
        });
        return editor;
    }
    rte::RichController* controllerOf(const UuidValue& id) {
        for (auto* host : studio->findChildren<ManuscriptTabWithRail*>())
            if (host->editor())
                if (auto* c = host->editor()->state().existingController(id)) return c;
        return nullptr;
    }
    // The scene's text on the server: the studio closes with nothing left to save.
    void waitForSaved(const UuidValue& id, const std::string& text) {
        ASSERT_TRUE(waitForServer([&] {
            return await(client().projects.getSceneContent(id)).value_or("").find(text) != std::string::npos;
        })) << text;
    }
    // A click into the editor's text, as the author puts the caret there.
    void clickInto(QWidget* editor) {
        auto* area = qobject_cast<QAbstractScrollArea*>(editor);
        QWidget* target = area ? area->viewport() : editor;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(40, 20));
        ASSERT_TRUE(waitUntil([&] { return focused() == editor; }));
    }
    // Brings the studio's window to the front so the X server's keys reach it.
    void activateForRealKeys() {
        studio->activateWindow();
        studio->raise();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == studio.get(); }));
    }
    // Made as the studio makes one, so the server's notice of it is known as this client's own
    // and does not build the open tab again under the test's typing.
    ScreenplayWorkspace* openScript(UuidValue& id) {
        const ScreenplayDocument made = await(ScreenplayActions::createDocument(container(), project.id, "Pilot"));
        id = made.id;
        tabs().openTab(WorkspaceTab(QStringLiteral("screenplayDocument"), idOf(id), QStringLiteral("Pilot")));
        ScreenplayWorkspace* ws = nullptr;
        waitForServer([&] {
            for (auto* w : studio->findChildren<ScreenplayWorkspace*>())
                if (w->documentId() == id && w->controller() && w->isVisible()) ws = w;
            return ws != nullptr;
        });
        return ws;
    }

    std::vector<UuidValue> sceneIds;
    bool ibusUsed = false;
};

TEST_F(EditorKeysE2E, StructureDialogsTakeTypingAndReturnInTheirFirstField) {
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::projects));
    QAbstractButton* create = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto* b : studio->findChildren<QAbstractButton*>(QStringLiteral("newProjectButton")))
            if (b->isVisible()) create = b;
        return create != nullptr;
    }));
    tessarine_testing::click(create);
    TessarineDialog* d = waitForDialog(QStringLiteral("New Project"));
    ASSERT_TRUE(d);
    ASSERT_EQ(focused(), fieldOf(d)) << "the name field has the keyboard";
    ASSERT_NO_FATAL_FAILURE(typeText(QStringLiteral("Gull Rock")));
    shot(QStringLiteral("01_new_project_typed"));
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return));
    ASSERT_TRUE(waitForServer([&] { return serverTree().name == "Gull Rock"; }));
    const Project made = serverTree();

    // A book (its own dialog moves on with Return), then chapter and scene from the tree's menus.
    const Book book = await(client().projects.createBook(NewBookRequest{.project = made, .title = "Tides"}));
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));
    ASSERT_TRUE(book.id != UuidValue());
    const Project withBook = serverTree();
    ASSERT_TRUE(withBook.books && !withBook.books->empty() && withBook.books->front().drafts);
    const UuidValue draftId = withBook.books->front().drafts->front().id;
    const auto chaptersOf = [&] {
        std::vector<Chapter> out;
        for (const Chapter& c : await(client().projects.getChaptersAndScenesForDraft(draftId))) out.push_back(c);
        return out;
    };
    const std::size_t chaptersBefore = chaptersOf().size();

    ASSERT_NO_FATAL_FAILURE(fromTreeMenu(idOf(draftId), QStringLiteral("New Chapter")));
    d = waitForDialog(QStringLiteral("New Chapter"));
    ASSERT_TRUE(d);
    ASSERT_EQ(focused(), fieldOf(d));
    ASSERT_NO_FATAL_FAILURE(typeText(QStringLiteral("The Crossing")));
    shot(QStringLiteral("02_new_chapter_typed"));
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return));
    std::optional<Chapter> crossing;
    ASSERT_TRUE(waitForServer([&] {
        for (const Chapter& c : chaptersOf())
            if (c.title == "The Crossing") crossing = c;
        return crossing.has_value();
    }));
    EXPECT_EQ(chaptersOf().size(), chaptersBefore + 1);

    ASSERT_NO_FATAL_FAILURE(fromTreeMenu(idOf(crossing->id), QStringLiteral("New Scene")));
    d = waitForDialog(QStringLiteral("New Scene"));
    ASSERT_TRUE(d);
    ASSERT_EQ(focused(), fieldOf(d));
    ASSERT_NO_FATAL_FAILURE(typeText(QStringLiteral("Low Tide")));
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return));
    std::optional<Scene> lowTide;
    const auto scenesOf = [&] {
        std::vector<Scene> out;
        for (const Chapter& c : chaptersOf())
            if (c.id == crossing->id && c.scenes)
                for (const Scene& s : *c.scenes) out.push_back(s);
        return out;
    };
    ASSERT_TRUE(waitForServer([&] {
        for (const Scene& s : scenesOf())
            if (s.title == "Low Tide") lowTide = s;
        return lowTide.has_value();
    }));

    // Rename: the old name is selected, so typing replaces it.
    ASSERT_NO_FATAL_FAILURE(fromTreeMenu(idOf(lowTide->id), QStringLiteral("Rename")));
    d = waitForDialog(QStringLiteral("Rename Scene"));
    ASSERT_TRUE(d);
    ASSERT_EQ(focused(), fieldOf(d));
    ASSERT_NO_FATAL_FAILURE(typeText(QStringLiteral("High Water")));
    EXPECT_EQ(fieldOf(d)->text(), QStringLiteral("High Water"));
    shot(QStringLiteral("03_rename_scene_typed"));
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return));
    ASSERT_TRUE(waitForServer([&] {
        for (const Scene& s : scenesOf())
            if (s.id == lowTide->id) return s.title == "High Water";
        return false;
    }));
}

TEST_F(EditorKeysE2E, CtrlDigitInASceneSetsAHeadingAndSwitchesTabsElsewhere) {
    ASSERT_NO_FATAL_FAILURE(makeBook({{"Arrival", "The lamp was cold."}, {"Storm", "Rain on the glass."}}));
    ASSERT_TRUE(openScene(sceneIds[0], QStringLiteral("Arrival")));
    const QString arrivalTab = tabs().activeTabId();
    rte::RichEditor* storm = openScene(sceneIds[1], QStringLiteral("Storm"));
    ASSERT_TRUE(storm);
    const QString stormTab = tabs().activeTabId();
    ASSERT_NO_FATAL_FAILURE(clickInto(storm));

    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_1, Qt::ControlModifier));
    tessarine_testing::drainEvents();
    EXPECT_EQ(tabs().activeTabId(), stormTab) << "the editor kept Ctrl+1";
    rte::RichController* c = controllerOf(sceneIds[1]);
    ASSERT_TRUE(c);
    const auto deltaText = [&] { return QString::fromStdString(c->document().toDelta().toString()); };
    EXPECT_TRUE(deltaText().contains(QStringLiteral("\"header\":1"))) << deltaText().toStdString();
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_3, Qt::ControlModifier));
    EXPECT_TRUE(deltaText().contains(QStringLiteral("\"header\":3"))) << deltaText().toStdString();
    EXPECT_EQ(tabs().activeTabId(), stormTab);
    // Saved before the studio closes.
    ASSERT_TRUE(waitForServer([&] {
        return await(client().projects.getSceneContent(sceneIds[1])).value_or("").find("\"header\":3") !=
               std::string::npos;
    }));
    shot(QStringLiteral("04_heading_by_ctrl_digit"));

    // Outside the editor the same key switches tabs.
    QWidget* treeView = tree();
    ASSERT_TRUE(treeView);
    for (auto* view : tree()->findChildren<QAbstractScrollArea*>())
        if (view->isVisible()) treeView = view->viewport();
    QTest::mouseClick(treeView, Qt::LeftButton, {}, QPoint(5, treeView->height() - 5));  // below the rows
    ASSERT_TRUE(waitUntil([&] { return focused() && focused() != storm; }));
    ASSERT_EQ(tabs().activeTabId(), stormTab);
    QTest::keyClick(focused(), Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return tabs().activeTabId() == arrivalTab; })) << tabs().activeTabId().toStdString();
}

TEST_F(EditorKeysE2E, AWorldNodeIsMentionedByItsWholeNameOnly) {
    const std::string text = "A gull on a rock by Gull Rock Lighthouse.";
    ASSERT_NO_FATAL_FAILURE(makeBook({{"Arrival", text}}));
    WorldNode node;
    node.projectId = project.id;
    node.name = "Gull Rock Lighthouse";
    node.type = WorldNodeType::location;
    node.createdAt = DateTime::now();
    const WorldNode lighthouse = await(client().world.createNode(node));
    rte::RichEditor* editor = openScene(sceneIds[0], QStringLiteral("Arrival"));
    ASSERT_TRUE(editor);
    const auto marked = [&](int at) {
        rte::RichController* c = controllerOf(sceneIds[0]);
        const auto* a = c ? c->document().collectStyle(at, 1).attribute("worldNode") : nullptr;
        return a && a->value().is_string();
    };
    ASSERT_TRUE(waitForServer([&] { return marked(20); })) << "the whole name is a mention";
    EXPECT_FALSE(marked(2)) << "gull";
    EXPECT_FALSE(marked(12)) << "rock";
    EXPECT_TRUE(marked(39));

    // Typed after it, a lone "Rock" stays plain while the name's mention is reported.
    ASSERT_NO_FATAL_FAILURE(clickInto(editor));
    press(Qt::Key_End, Qt::ControlModifier);
    ASSERT_NO_FATAL_FAILURE(typeText(QStringLiteral(" Rock fell.")));
    const int rockAt = int(text.size()) + 1;
    ASSERT_TRUE(waitForServer([&] {
        const auto mentioned = await(client().worldNodeMention.getMentionedWorldNodes(sceneIds[0]));
        rte::RichController* c = controllerOf(sceneIds[0]);
        return mentioned.size() == 1 && mentioned[0].id == lighthouse.id && c &&
               c->document().toPlainText().contains(QStringLiteral("Rock fell"));
    }));
    tessarine_testing::runFor(std::chrono::milliseconds(1200));  // past the scan's pause
    EXPECT_FALSE(marked(rockAt));
    EXPECT_TRUE(marked(20));
    shot(QStringLiteral("05_whole_name_mention"));
    ASSERT_NO_FATAL_FAILURE(waitForSaved(sceneIds[0], "Rock fell"));
}

TEST_F(EditorKeysE2E, ANewMindMapNodeLandsBesideTheCentralOne) {
    ASSERT_NO_FATAL_FAILURE(makeBook({}));
    MindMap map;
    map.projectId = project.id;
    map.name = "Coast";
    map.content =
        std::string(R"({"nodes":[{"id":"centre","text":"Gull Rock Lighthouse","x":2420.0,"y":2480.0}],"links":[]})");
    map.createdAt = DateTime::now().toUtc();
    const MindMap stored = await(client().mindMap.createMindMap(map));
    tabs().openTab(WorkspaceTab(QStringLiteral("mindMap"), idOf(stored.id), QStringLiteral("Coast")));
    MindMapEditor* editor = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        for (auto* e : studio->findChildren<MindMapEditor*>())
            if (e->isVisible() && e->map().id == stored.id && e->canvas()) editor = e;
        return editor && !editor->content().nodes.empty();
    }));
    auto& model = editor->canvas()->model();
    QToolButton* add = editor->canvas()->button(QStringLiteral("add_node"));
    ASSERT_TRUE(add);
    for (int i = 0; i < 3; ++i) {
        tessarine_testing::click(add);
        ASSERT_TRUE(waitUntil([&] { return editor->content().nodes.size() == std::size_t(i + 2); }));
    }
    const auto& nodes = editor->content().nodes;
    for (std::size_t a = 0; a < nodes.size(); ++a)
        for (std::size_t b = a + 1; b < nodes.size(); ++b)
            EXPECT_FALSE(model.nodeBox(nodes[a]).intersects(model.nodeBox(nodes[b])))
                << nodes[a].text.toStdString() << " and " << nodes[b].text.toStdString() << " overlap";
    shot(QStringLiteral("06_mind_map_new_nodes"));
}

TEST_F(EditorKeysE2E, ScriptKeysTheEmptyPageBelowAndTheInspectorsLabels) {
    ASSERT_NO_FATAL_FAILURE(makeBook({}));
    UuidValue id;
    ScreenplayWorkspace* ws = openScript(id);
    ASSERT_TRUE(ws);
    ScriptEditor* editor = ws->editor();
    QAction* heading = tessarine_testing::menuEntryLabelled(editor->addMenu(), QStringLiteral("Scene heading"));
    ASSERT_TRUE(heading);
    heading->trigger();
    QTextEdit* field = editor->page()->field();
    ASSERT_TRUE(waitUntil([&] { return focused() == field; }));
    ASSERT_NO_FATAL_FAILURE(typeText(QStringLiteral("INT. LIGHTHOUSE - NIGHT")));
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return, Qt::ControlModifier));  // the next element: action
    ASSERT_NO_FATAL_FAILURE(typeText(QStringLiteral("Rain hammers the glass.")));
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return));  // a line break inside the action
    ASSERT_NO_FATAL_FAILURE(typeText(QStringLiteral("The lamp turns.")));
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return, Qt::ControlModifier));
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab));  // action -> character
    ASSERT_NO_FATAL_FAILURE(typeText(QStringLiteral("mara")));
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return, Qt::ControlModifier));  // dialogue follows a cue
    ASSERT_NO_FATAL_FAILURE(typeText(QStringLiteral("Anyone there?")));
    const auto& blocks = [&]() -> const tessarine_export::ScriptBlocks& {
        return ws->controller()->document().blocks();
    };
    ASSERT_EQ(blocks().size(), 4);
    using T = tessarine_export::ScriptElementType;
    EXPECT_EQ(blocks()[0].type(), T::sceneHeading);
    EXPECT_EQ(blocks()[1].type(), T::action);
    EXPECT_EQ(blocks()[1].text(), QStringLiteral("Rain hammers the glass.\nThe lamp turns."));
    EXPECT_EQ(blocks()[2].type(), T::character);
    EXPECT_EQ(blocks()[3].type(), T::dialogue);

    // The inspector names the focused element's type by its label.
    ws->toolbar()->railButton(ScreenplayToolbarPanel::inspector)->click();
    ASSERT_TRUE(waitUntil([&] { return ws->inspector() && ws->inspector()->isVisible(); }));
    EXPECT_EQ(ws->inspector()->typeLabel()->text(), QStringLiteral("Dialogue"));
    // Up to the heading by the arrow key, then a click on the empty page below the script.
    for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Up));
    ASSERT_TRUE(waitUntil([&] { return ws->inspector()->typeLabel()->text() == QStringLiteral("Scene heading"); }));
    shot(QStringLiteral("07_script_inspector_label"));
    ScriptPageView* page = editor->page();
    const int below = int(page->contentHeight()) + 40;
    ASSERT_LT(below, page->viewport()->height());
    QTest::mouseClick(page->viewport(), Qt::LeftButton, {}, QPoint(page->viewport()->width() / 2, below));
    ASSERT_TRUE(waitUntil([&] { return ws->controller()->focusedIndex() == 3 && focused() == field; }));
    EXPECT_EQ(field->textCursor().position(), QStringLiteral("Anyone there?").size());
    ASSERT_NO_FATAL_FAILURE(typeText(QStringLiteral(" Hello?")));
    EXPECT_EQ(blocks()[3].text(), QStringLiteral("Anyone there? Hello?"));
    EXPECT_EQ(ws->inspector()->typeLabel()->text(), QStringLiteral("Dialogue"));

    // The document panel: export and the import entries, headed "Import".
    ws->toolbar()->railButton(ScreenplayToolbarPanel::document)->click();
    QWidget* panel = ws->toolbar()->panelView(ScreenplayToolbarPanel::document);
    ASSERT_TRUE(waitUntil([&] { return panel && panel->isVisible(); }));
    QLabel* importHeading = nullptr;
    for (auto* l : panel->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("Import")) importHeading = l;
    ASSERT_TRUE(importHeading);
    EXPECT_GE(QFontMetrics(importHeading->font()).height(), 14) << "a heading, not a speck";
    const QColor ink = importHeading->palette().color(QPalette::WindowText);
    const QColor ground = panel->window()->grab(QRect(importHeading->mapTo(panel->window(), QPoint(2, 2)), QSize(1, 1)))
                              .toImage()
                              .pixelColor(0, 0);
    EXPECT_GT(std::abs(ink.lightness() - ground.lightness()), 90)
        << "heading " << ink.name().toStdString() << " on " << ground.name().toStdString();
    shot(QStringLiteral("08_script_document_panel"));
}

// What an input method does, in the scene editor and in the script editor: the composing text
// shown in place, the chosen text inserted once, one undo step. Through ibus's pinyin and anthy
// engines typed by the X server when the daemon runs; else the same events from Qt.
TEST_F(EditorKeysE2E, ChineseJapaneseAndArabicInTheSceneAndScriptEditors) {
    ASSERT_NO_FATAL_FAILURE(makeBook({{"Arrival", "Tide"}}));
    // Guarded: an editor taken down under the test (a reload of the tab) is a failure, not a crash.
    QPointer<rte::RichEditor> scene = openScene(sceneIds[0], QStringLiteral("Arrival"));
    ASSERT_TRUE(scene);
    ASSERT_NO_FATAL_FAILURE(clickInto(scene));
    press(Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(controllerOf(sceneIds[0]));
    // What a live update did to the open tabs, for the message when the editor went.
    QStringList reloads;
    const auto listening =
        container().listen(liveReloadProvider, [&reloads](const LiveReloadState*, const LiveReloadState& next) {
            if (next.event)
                reloads << next.event->tabId +
                               (next.event->needsConfirm ? QStringLiteral(" asked") : QStringLiteral(" reloaded"));
        });
    const auto sceneText = [&] {
        rte::RichController* c = scene ? controllerOf(sceneIds[0]) : nullptr;
        return c ? c->document().toPlainText()
                 : QStringLiteral("<the scene's editor was taken down; live updates: %1>").arg(reloads.join(QStringLiteral(", ")));
    };

    const bool ibus = switchEngine(QStringLiteral("libpinyin"));
    ibusUsed = ibus;
    if (!ibus) std::cout << "[ SKIPPED  ] no ibus daemon here: Qt's input-method events stand in for it\n";
    // Composes `keys` with the engine (or sends `preedit` as Qt would) and answers once the
    // composing text shows in the focused control.
    const auto compose = [&](const QString& keys, const QString& preedit, const std::function<QString()>& shown) {
        if (ibus) {
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), keys});
        } else {
            QInputMethodEvent event(preedit, {{QInputMethodEvent::Cursor, int(preedit.size()), 1, QVariant()}});
            QCoreApplication::sendEvent(focused(), &event);
        }
        return waitUntil([&] { return !shown().isEmpty(); });
    };
    // Space turns the kana into kanji; the author sees them before Return takes them (the engine
    // shows a conversion a moment after the key, and a Return before that commits nothing).
    const auto convert = [&](const QString& converted, const std::function<QString()>& shown) {
        if (ibus) {
            xdotool({QStringLiteral("key"), QStringLiteral("space")});
        } else {
            QInputMethodEvent event(converted, {{QInputMethodEvent::Cursor, int(converted.size()), 1, QVariant()}});
            QCoreApplication::sendEvent(focused(), &event);
        }
        return waitUntil([&] { return shown() == converted; });
    };
    const auto commit = [&](const QStringList& keys, const QString& text) {
        if (ibus) {
            for (const QString& k : keys) xdotool({QStringLiteral("key"), k});
        } else {
            QInputMethodEvent event;
            event.setCommitString(text);
            QCoreApplication::sendEvent(focused(), &event);
        }
    };

    // ---- the scene editor ----
    const QString before = sceneText();
    const auto scenePreedit = [&] { return scene ? scene->preedit().text : QStringLiteral("<no editor>"); };
    ASSERT_TRUE(compose(QStringLiteral("nihao"), QStringLiteral("你好"), scenePreedit))
        << "text " << sceneText().toStdString() << ", focus " << (focused() ? focused()->metaObject()->className() : "none")
        << ", im " << QGuiApplication::inputMethod()->isVisible();
    EXPECT_EQ(sceneText(), before) << "composing writes nothing yet";
    ASSERT_TRUE(waitUntil([&] { return scenePreedit() == QStringLiteral("你好"); })) << scenePreedit().toStdString();
    shot(QStringLiteral("09_pinyin_preedit_scene"));
    commit({QStringLiteral("space")}, QStringLiteral("你好"));
    ASSERT_TRUE(waitUntil([&] { return sceneText().contains(QStringLiteral("你好")) && scenePreedit().isEmpty(); }))
        << sceneText().toStdString() << " composing " << scenePreedit().toStdString();
    EXPECT_EQ(sceneText(), QStringLiteral("Tide你好\n")) << "inserted once";
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(sceneText(), before) << "one undo step";
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(sceneText(), QStringLiteral("Tide你好\n"));

    if (ibus) {
        ASSERT_TRUE(switchEngine(QStringLiteral("anthy")));
    }
    // Romaji: a last "n" waits for the key after it; "nn" is ん.
    ASSERT_TRUE(compose(QStringLiteral("nihonn"), QStringLiteral("にほん"), scenePreedit));
    ASSERT_TRUE(waitUntil([&] { return scenePreedit() == QStringLiteral("にほん"); })) << scenePreedit().toStdString();
    shot(QStringLiteral("10_anthy_preedit_scene"));
    ASSERT_TRUE(convert(QStringLiteral("日本"), scenePreedit)) << scenePreedit().toStdString();
    EXPECT_EQ(sceneText(), QStringLiteral("Tide你好\n")) << "a conversion writes nothing yet";
    commit({QStringLiteral("Return")}, QStringLiteral("日本"));
    ASSERT_TRUE(waitUntil([&] { return sceneText().contains(QStringLiteral("日本")) && scenePreedit().isEmpty(); }))
        << sceneText().toStdString() << " composing " << scenePreedit().toStdString();
    EXPECT_EQ(sceneText(), QStringLiteral("Tide你好日本\n"));

    // Arabic: right to left, and the arrows move the caret the way they point on screen.
    if (ibus) {
        ASSERT_TRUE(switchEngine(QStringLiteral("xkb:us::eng")));
    }
    press(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(typeText(QStringLiteral("سلام عليكم")));
    ASSERT_TRUE(sceneText().endsWith(QStringLiteral("سلام عليكم\n"))) << sceneText().toStdString();
    press(Qt::Key_Home);
    ASSERT_TRUE(scene);
    const auto caretX = [&] { return scene ? scene->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() : -1; };
    const int atStart = caretX();
    press(Qt::Key_Left);
    const int afterLeft = caretX();
    EXPECT_LT(afterLeft, atStart) << "Left moves the caret left on screen";
    press(Qt::Key_Right);
    EXPECT_EQ(caretX(), atStart);
    shot(QStringLiteral("11_arabic_scene"));
    ASSERT_NO_FATAL_FAILURE(waitForSaved(sceneIds[0], "سلام عليكم"));

    // ---- the script editor ----
    UuidValue scriptId;
    ScreenplayWorkspace* ws = openScript(scriptId);
    ASSERT_TRUE(ws);
    ScriptEditor* editor = ws->editor();
    tessarine_testing::menuEntryLabelled(editor->addMenu(), QStringLiteral("Action"))->trigger();
    QTextEdit* field = editor->page()->field();
    ASSERT_TRUE(waitUntil([&] { return focused() == field; }));
    ASSERT_NO_FATAL_FAILURE(typeText(QStringLiteral("Mara ")));
    const auto scriptText = [&] { return ws->controller()->document().blocks().front().text(); };
    const auto fieldPreedit = [&] { return field->textCursor().block().layout()->preeditAreaText(); };
    if (ibus) {
        ASSERT_TRUE(switchEngine(QStringLiteral("libpinyin")));
    }
    ASSERT_TRUE(compose(QStringLiteral("nihao"), QStringLiteral("你好"), fieldPreedit));
    ASSERT_TRUE(waitUntil([&] { return fieldPreedit() == QStringLiteral("你好"); })) << fieldPreedit().toStdString();
    EXPECT_EQ(scriptText(), QStringLiteral("Mara ")) << "composing writes nothing yet";
    shot(QStringLiteral("12_pinyin_preedit_script"));
    commit({QStringLiteral("space")}, QStringLiteral("你好"));
    ASSERT_TRUE(waitUntil([&] { return scriptText() == QStringLiteral("Mara 你好") && fieldPreedit().isEmpty(); }))
        << scriptText().toStdString();
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(scriptText(), QStringLiteral("Mara ")) << "one undo step";
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(scriptText(), QStringLiteral("Mara 你好"));

    press(Qt::Key_End);
    if (ibus) {
        ASSERT_TRUE(switchEngine(QStringLiteral("anthy")));
    }
    ASSERT_TRUE(compose(QStringLiteral("nihonn"), QStringLiteral("にほん"), fieldPreedit));
    ASSERT_TRUE(waitUntil([&] { return fieldPreedit() == QStringLiteral("にほん"); })) << fieldPreedit().toStdString();
    ASSERT_TRUE(convert(QStringLiteral("日本"), fieldPreedit)) << fieldPreedit().toStdString();
    commit({QStringLiteral("Return")}, QStringLiteral("日本"));
    ASSERT_TRUE(waitUntil([&] { return scriptText() == QStringLiteral("Mara 你好日本"); })) << scriptText().toStdString();

    if (ibus) {
        ASSERT_TRUE(switchEngine(QStringLiteral("xkb:us::eng")));
    }
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return, Qt::ControlModifier));
    ASSERT_NO_FATAL_FAILURE(typeText(QStringLiteral("سلام عليكم")));
    ASSERT_EQ(ws->controller()->document().blocks().size(), 2);
    EXPECT_EQ(ws->controller()->document().blocks()[1].text(), QStringLiteral("سلام عليكم"));
    press(Qt::Key_Home);
    const int scriptStart = field->cursorRect().center().x();
    press(Qt::Key_Left);
    EXPECT_LT(field->cursorRect().center().x(), scriptStart) << "Left moves the caret left on screen";
    shot(QStringLiteral("13_arabic_script"));
}

}  // namespace
