// The command palette in the whole studio against a real local server, driven by its keys as an
// author drives it: Ctrl+Space and Ctrl+Shift+P open it with every command the author may use
// and the hint; Enter runs "New Project"; "New Chapter" and "New Draft" land where the project
// and the active tab say; typing on within the pause sends one search; a scene hit opens its tab;
// a hit of another project makes that project current first; "New Character" creates and opens
// the node; Escape closes. The empty palette and one with hits are saved as screenshots.

#include "signed_up_author.h"
#include "studio_harness.h"

#include "core/providers/core_providers.h"
#include "core/providers/project_providers.h"
#include "features/command_palette/power_bar_overlay.h"
#include "features/command_palette/power_bar_state.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/workspace/workspace_tab.h"
#include "shell/app/app_bootstrap.h"
#include "shell/main_screen/main_screen.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/client.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/world_building_records.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using namespace tessarine_client;
using command_palette::PowerBarOverlay;
using tessarine_testing::await;
using tessarine_testing::idTextOf;
using tessarine_testing::mainScreenOf;
using tessarine_testing::openDialogTitled;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

struct Seeded {
    Book a, b;
    Draft a1, a2, b1;
    Chapter b1Chapter;
    Scene b1Scene, harbour;
};

class CommandPaletteE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    CommandPaletteE2E()
        : SignedUpAuthorWithProject({.email = "palette@example.org",
                                     .password = "Correct-horse-42",
                                     .projectName = "Saga",
                                     .seed = [this](Client& c, const Project& p) { seed(c, p); }}) {}

    Seeded s;

    // Books A (drafts A1, A2 active) and B, and a scene "Harbour Scene" in A2.
    void seed(Client& c, const Project& p) {
        s.a = await(c.projects.createBook(NewBookRequest{.project = p, .title = "Book A"}));
        s.a1 = await(c.projects.getDraftsForBook(s.a.id)).at(0);
        s.a2 = await(c.projects.createDraft(NewDraftRequest{.name = "A2", .bookId = s.a.id}));
        await(c.projects.setDraftActive(s.a2.id));
        const Chapter a2Chapter = await(c.projects.getChaptersAndScenesForDraft(s.a2.id)).at(0);
        s.harbour = *await(c.projects.createScene(NewSceneRequest{.chapterId = a2Chapter.id, .name = "Harbour Scene"}));
        s.b = await(c.projects.createBook(NewBookRequest{.project = p, .title = "Book B"}));
        s.b1 = await(c.projects.getDraftsForBook(s.b.id)).at(0);
        s.b1Chapter = await(c.projects.getChaptersAndScenesForDraft(s.b1.id)).at(0);
        s.b1Scene = s.b1Chapter.scenes->at(0);
    }

    QWidget* window() { return studio->window(); }
    // The palette shown now (one closed a moment ago may still wait for its deletion).
    PowerBarOverlay* overlay() {
        for (auto* o : window()->findChildren<PowerBarOverlay*>())
            if (!o->isClosed()) return o;
        return nullptr;
    }
    bool closed() { return overlay() == nullptr && !mainScreenOf(*studio)->isPowerBarOpen(); }

    // Presses the keys on the studio's window and waits for the palette. Use with ASSERT_NO_FATAL_FAILURE.
    void openWith(int key, Qt::KeyboardModifiers mods) {
        ASSERT_TRUE(waitUntil([&] { return closed(); }));
        QTest::keyClick(window(), Qt::Key(key), mods);
        ASSERT_TRUE(waitUntil([&] { return overlay() && overlay()->isVisible(); }));
        ASSERT_TRUE(waitUntil([&] { return overlay()->searchField()->hasFocus(); }));
    }
    void open() { openWith(Qt::Key_Space, Qt::ControlModifier); }
    void type(const QString& text) { QTest::keyClicks(overlay()->searchField(), text); }
    void press(int key) { QTest::keyClick(overlay()->searchField(), Qt::Key(key)); }
    QStringList rows() {
        QStringList out;
        for (int i = 0; i < overlay()->state().model()->rowCount(); ++i) out << overlay()->state().model()->at(i).title;
        return out;
    }
    TessarineDialog* dialog(const QString& title) {
        TessarineDialog* d = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (d = openDialogTitled(window(), title)) != nullptr; })) << title.toStdString();
        return d;
    }
    // Types the name into the dialog's first field and presses its primary button.
    void createIn(TessarineDialog* d, const QString& name, const char* button = "primaryButton") {
        ASSERT_TRUE(d);
        QLineEdit* field = nullptr;
        for (auto* f : d->findChildren<QLineEdit*>())
            if (f->isVisible()) {
                field = f;
                break;
            }
        ASSERT_TRUE(field);
        tessarine_testing::typeInto(field, name);
        QAbstractButton* primary = d->findChild<QAbstractButton*>(QString::fromLatin1(button));
        if (!primary) primary = tessarine_testing::buttonLabelled(d, QStringLiteral("Create"));
        ASSERT_TRUE(primary);
        const QPointer<TessarineDialog> guard(d);
        tessarine_testing::click(primary);
        ASSERT_TRUE(waitForServer([&] { return !guard; }));
    }
    std::shared_ptr<WorkspaceController> workspace() { return container().read(workspaceControllerProvider); }
    QString activeTabId() { return workspace()->activeTabId(); }
    // Selects the row of the title with the arrows and presses Enter.
    void runRow(const QString& title) {
        const int at = int(rows().indexOf(title));
        ASSERT_GE(at, 0) << title.toStdString();
        for (int i = 0; i < at; ++i) press(Qt::Key_Down);
        ASSERT_EQ(overlay()->state().selectedIndex(), at);
        press(Qt::Key_Return);
    }
    void shot(const char* name) { tessarine_testing::saveShot(*window(), QString::fromLatin1(name)); }
};

TEST_F(CommandPaletteE2E, KeysCommandsSearchAndHitsAsAnAuthorUsesThem) {
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::turnAiOn(*studio));
    ASSERT_TRUE(container().read(questsEnabledProvider));
    ASSERT_TRUE(tessarine_testing::activateForKeys(window()));

    // Both keys open it: every command but the moderator queue, and the hint.
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(rows().size(), 44);
    EXPECT_FALSE(rows().contains(QStringLiteral("Go to Moderator Queue")));
    EXPECT_TRUE(rows().contains(QStringLiteral("Go to Tools")));
    EXPECT_TRUE(rows().contains(QStringLiteral("Go to Quests")));
    EXPECT_TRUE(overlay()->hint()->isVisible());
    shot("palette_empty");
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return closed(); }));

    ASSERT_NO_FATAL_FAILURE(openWith(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(rows().size(), 44);
    press(Qt::Key_Return);
    TessarineDialog* newProject = dialog(QStringLiteral("New Project"));
    ASSERT_TRUE(newProject);
    EXPECT_EQ(overlay(), nullptr);
    tessarine_testing::click(newProject->findChild<QAbstractButton*>(QStringLiteral("cancelButton")));
    ASSERT_TRUE(waitUntil([&] { return !openDialogTitled(window(), QStringLiteral("New Project")); }));

    // No tab: a new chapter goes into the active draft of the first book.
    ASSERT_TRUE(activeTabId().isEmpty());
    ASSERT_NO_FATAL_FAILURE(open());
    type(QStringLiteral("new chapter"));
    press(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(createIn(dialog(QStringLiteral("New Chapter")), QStringLiteral("Palette Chapter")));
    ASSERT_TRUE(waitForServer([&] {
        for (const Chapter& c : await(client().projects.getChaptersAndScenesForDraft(s.a2.id)))
            if (c.title == "Palette Chapter") return true;
        return false;
    }));

    // In a scene of book B, a new draft goes into B.
    workspace()->openTab(WorkspaceTab(QStringLiteral("scene"), idTextOf(s.b1Scene.id), QStringLiteral("Scene")));
    ASSERT_EQ(activeTabId(), QStringLiteral("scene:") + idTextOf(s.b1Scene.id));
    ASSERT_NO_FATAL_FAILURE(open());
    type(QStringLiteral("new draft"));
    press(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(createIn(dialog(QStringLiteral("New Draft")), QStringLiteral("Palette Draft")));
    ASSERT_TRUE(waitForServer([&] {
        for (const Draft& d : await(client().projects.getDraftsForBook(s.b.id)))
            if (d.name == "Palette Draft") return true;
        return false;
    }));

    // "sce", then "scen" at once: one search, for "scen"; its scene hit opens the scene's tab.
    ASSERT_NO_FATAL_FAILURE(open());
    type(QStringLiteral("sce"));
    type(QStringLiteral("n"));
    ASSERT_TRUE(waitForServer([&] { return rows().contains(QStringLiteral("Harbour Scene")); }));
    EXPECT_EQ(overlay()->state().searchesSent(), 1);
    EXPECT_FALSE(overlay()->hint()->isVisible());
    shot("palette_with_hits");
    ASSERT_NO_FATAL_FAILURE(runRow(QStringLiteral("Harbour Scene")));
    ASSERT_TRUE(waitUntil([&] { return activeTabId() == QStringLiteral("scene:") + idTextOf(s.harbour.id); }));
    EXPECT_EQ(mainScreenOf(*studio)->currentSection(), TessarineSection::workspace);

    // A hit of another of the author's projects makes it current, then opens its tab there.
    Project second;
    Scene lantern;
    {
        const auto authorProfile = profile();
        second = await(client().projects.createProject(NewProjectRequest{.authorProfile = authorProfile, .name = "Second Saga"}));
        const Book book = await(client().projects.createBook(NewBookRequest{.project = second, .title = "Lanterns"}));
        const Draft draft = await(client().projects.getDraftsForBook(book.id)).at(0);
        const Chapter chapter = await(client().projects.getChaptersAndScenesForDraft(draft.id)).at(0);
        lantern = *await(client().projects.createScene(NewSceneRequest{.chapterId = chapter.id, .name = "Lantern Scene"}));
    }
    ASSERT_NO_FATAL_FAILURE(open());
    type(QStringLiteral("lantern"));
    ASSERT_TRUE(waitForServer([&] { return rows().contains(QStringLiteral("Lantern Scene")); }));
    ASSERT_NO_FATAL_FAILURE(runRow(QStringLiteral("Lantern Scene")));
    ASSERT_TRUE(waitForServer([&] {
        const auto loaded = container().read(initialLoadProvider);
        return loaded.valueOrNull() && *loaded.valueOrNull() && (*loaded.valueOrNull())->id == second.id &&
               activeTabId() == QStringLiteral("scene:") + idTextOf(lantern.id);
    }));
    EXPECT_EQ(profile().currentProjectId, second.id);

    // "New Character" creates the node in the current project and opens it.
    ASSERT_NO_FATAL_FAILURE(open());
    type(QStringLiteral("new character"));
    press(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(createIn(dialog(QStringLiteral("New Node")), QStringLiteral("Mira"), "none"));
    QString miraId;
    WorldNodeType miraType = WorldNodeType::folder;
    ASSERT_TRUE(waitForServer([&] {
        for (const WorldNode& n : await(client().world.getAllNodes(second.id)))
            if (n.name == "Mira") {
                miraId = idTextOf(n.id);
                miraType = n.type;
                return true;
            }
        return false;
    }));
    EXPECT_EQ(miraType, WorldNodeType::character);
    ASSERT_TRUE(waitUntil([&] { return activeTabId() == QStringLiteral("worldNode:") + miraId; }));
}

}  // namespace
