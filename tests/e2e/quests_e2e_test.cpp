// Quests in the whole studio against a local server that keeps three scene quests. A new scene
// made through the tree's menu completes them: "Quest Complete!" shows over the workspace with the
// level-up of the first, confetti falls and typing goes on in the open scene; the cards follow one
// another and "Awesome!" acknowledges each; one left on screen when the studio restarts shows
// again after the first frame. The Quests section shows the quests done. With quests turned off,
// the entry is gone and a completion is acknowledged without a card. A discussion post written in
// the community section completes a quest over posts, and only that one. Screenshots land in the
// build folder.

#include "signed_up_author.h"

#include "core/providers/navigation_provider.h"
#include "core/providers/quest_providers.h"
#include "features/manuscript/document_editor.h"
#include "features/quests/celebration_overlay.h"
#include "features/quests/quests_section.h"
#include "features/social/discussions_tab.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/workspace/workspace_section.h"
#include "features/workspace/workspace_tab.h"
#include "features/writing_rail/rail_host.h"
#include "shell/main_screen/main_content_frame.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "editor/rich_editor.h"

#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QTest>

#include <functional>

namespace quests_e2e {

using namespace tessarine_studio;
using namespace tessarine_testing;
namespace tc = tessarine_client;

LocalServer::Options withCatalog(const QString& file) {
    LocalServer::Options o;
    o.questCatalog = QDir::cleanPath(QStringLiteral(TESSARINE_TEST_DATA "/../e2e/data/") + file);
    return o;
}
LocalServer::Options withQuests() { return withCatalog(QStringLiteral("quests_scene.json")); }

QuestCelebrationHost* celebrationHost() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* h = dynamic_cast<QuestCelebrationHost*>(w)) return h;
    return nullptr;
}

// The Quests section once shown and its texts satisfy the check.
QuestsSection* questsSectionWhere(AppBootstrap& studio, const std::function<bool(const QStringList&)>& check) {
    QuestsSection* section = nullptr;
    waitForServer([&] {
        section = nullptr;
        for (QWidget* w : studio.findChildren<QWidget*>())
            if (auto* s = dynamic_cast<QuestsSection*>(w); s && s->isVisible()) section = s;
        return section && check(section->texts());
    });
    return section && check(section->texts()) ? section : nullptr;
}

class QuestsE2E : public SignedUpAuthorWithProject {
protected:
    QuestsE2E() : SignedUpAuthorWithProject(Start{.email = "quests@example.org", .withProject = false}, withQuests()) {}

    QuestCelebrationHost* host() { return celebrationHost(); }
    bool showing(const std::string& quest) {
        auto* h = host();
        return h && h->cardShown() && h->current() && h->current()->questName == quest;
    }
    WorkspaceSection* workspace() {
        return dynamic_cast<WorkspaceSection*>(main()->contentFrame()->screenAt(contentPosition(TessarineSection::workspace)));
    }
    // A new scene in the chapter through the tree's menu and its dialog, typed and confirmed.
    void newScene(const QString& name) {
        WorkspaceTree* tree = projectTreeOf(*studio);
        const QString id = idTextOf(chapter.id);
        ASSERT_TRUE(waitForServer([&] { return tree && tree->isReady() && tree->findNode(id); }));
        std::unique_ptr<QMenu> menu(tree->buildContextMenu(*tree->findNode(id)));
        QAction* entry = menuEntryLabelled(menu.get(), QStringLiteral("New Scene"));
        ASSERT_TRUE(entry);
        entry->trigger();
        TessarineDialog* d = nullptr;
        ASSERT_TRUE(waitForServer([&] { return (d = openDialogTitled(studio.get(), QStringLiteral("New Scene"))) != nullptr; }));
        typeInto(d->findChild<QLineEdit*>(), name);
        QTest::keyClick(d->findChild<QLineEdit*>(), Qt::Key_Return);
        ASSERT_TRUE(waitForServer([&] { return openDialogTitled(studio.get(), QStringLiteral("New Scene")) == nullptr; }));
    }
    void openScene() {
        workspace()->controller().openTab(WorkspaceTab(QStringLiteral("scene"), idTextOf(scene.id), QStringLiteral("Arrival")));
    }
    // The open scene's editor once loaded; the tab may build it anew when the chapter changes.
    rich_text_editor::RichEditor* sceneEditor() {
        rich_text_editor::RichEditor* editor = nullptr;
        waitForServer([&] {
            for (auto* tab : studio->findChildren<ManuscriptTabWithRail*>())
                if (tab->isVisible() && tab->editor() && tab->editor()->state().isLoaded(scene.id)) {
                    document = tab->editor();
                    editor = document->sceneEditor(scene.id);
                }
            return editor != nullptr;
        });
        return editor;
    }
    // A current project with a book whose draft holds a chapter with one written scene.
    void startWithBook() {
        ASSERT_NO_FATAL_FAILURE(makeCurrentProject(*studio, "Harbour", project));
        tc::Client& c = client();
        const auto book = await(c.projects.createBook({.project = project, .title = "Tides"}));
        const auto draft = await(c.projects.createDraft({.name = "First", .bookId = book.id}));
        chapter = await(c.projects.createChapter({.draftId = draft.id, .title = "Landfall", .skipInitialScene = true}));
        scene = *await(c.projects.createScene({.chapterId = chapter.id, .name = "Arrival"}));
        const std::string text = "The boats came in.";
        await(c.projects.saveSceneContent(scene.id, R"([{"insert":")" + text + R"(\n"}])", 4, 4,
                                          std::int64_t(text.size())));
        ASSERT_NO_FATAL_FAILURE(goToSection(*studio, TessarineSection::workspace));
    }

    tc::Chapter chapter;
    tc::Scene scene;
    DocumentEditor* document = nullptr;
};

TEST_F(QuestsE2E, ANewSceneIsCelebratedOverTheWorkspaceWhileTypingGoesOn) {
    ASSERT_NO_FATAL_FAILURE(startWithBook());
    openScene();
    ASSERT_TRUE(sceneEditor());
    ASSERT_NO_FATAL_FAILURE(newScene(QStringLiteral("Quay")));
    ASSERT_TRUE(waitForServer([&] { return showing("Scene of the Day"); }));
    EXPECT_TRUE(host()->cardTexts().contains(
        QStringLiteral("Congratulations, you completed \"Scene of the Day\" and have been awarded 100 points!")));
    EXPECT_TRUE(host()->cardTexts().contains(QStringLiteral("Level up! You reached level 2")));
    EXPECT_TRUE(host()->confetti()->isPlaying());
    // Typing goes on in the scene while the card shows.
    QPointer<rich_text_editor::RichEditor> editor = sceneEditor();
    ASSERT_TRUE(editor);
    // The window is made active for the keys. The studio stamps its request with the time of the
    // last event it saw, and the X server drops one stamped earlier than its last focus change, as
    // a loaded machine's late events can make it; xdotool's request, stamped "now", is not dropped.
    editor->activateWindow();
    if (canDragForReal() && !editor->isActiveWindow()) {
        QProcess xdo;
        xdo.start(QStringLiteral("xdotool"),
                  {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(editor->window()->winId())});
        ASSERT_TRUE(waitUntil([&] { return xdo.state() == QProcess::NotRunning; }));
        EXPECT_EQ(xdo.exitCode(), 0) << xdo.readAllStandardError().toStdString();
    }
    ASSERT_TRUE(waitUntil([&] { return editor && editor->isActiveWindow(); })) << "the studio's window never became active";
    editor->setFocus();
    ASSERT_TRUE(waitUntil([&] {
        QWidget* f = QApplication::focusWidget();
        return editor && f && (f == editor || editor->isAncestorOf(f));
    })) << "the keyboard is with " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nobody")
        << (host()->isAncestorOf(QApplication::focusWidget()) ? ", inside the card" : "");
    const int before = editor->controller().document().length();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Gulls"));
    EXPECT_EQ(editor->controller().document().length(), before + 5);
    EXPECT_TRUE(host()->cardShown());
    saveShot(*main(), QStringLiteral("level_up_card"));
    // Saved, so the closing tab has nothing left to write.
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitForServer([&] { return !document->state().hasUnsavedChanges(); }));

    click(host()->awesomeButton());
    ASSERT_TRUE(waitForServer([&] { return showing("Weekly Scene"); }));
    click(host()->awesomeButton());
    ASSERT_TRUE(waitForServer([&] { return showing("Monthly Scenes"); }));
    click(host()->awesomeButton());
    ASSERT_TRUE(waitForServer([&] { return host() && !host()->isVisible(); }));
    ASSERT_TRUE(waitForServer([&] { return await(client().quest.getPendingCelebrations()).empty(); }));

    // The Quests section: the level and the quests done; its three tabs.
    ASSERT_NO_FATAL_FAILURE(goToSection(*studio, TessarineSection::quests));
    QuestsSection* section =
        questsSectionWhere(*studio, [](const QStringList& texts) { return texts.count(QStringLiteral("Done")) == 2; });
    ASSERT_TRUE(section) << "two quests done";
    EXPECT_TRUE(section->texts().contains(QStringLiteral("Completed 1/2 times this monthly")));
    // Each heading once: those of the board's earlier builds are gone.
    for (const char* heading : {"DAILY", "WEEKLY", "MONTHLY"})
        EXPECT_EQ(section->texts().count(QString::fromLatin1(heading)), 1) << heading;
    saveShot(*main(), QStringLiteral("tab_quests"));
    click(section->tabButton(QuestsSection::Tab::leaderboard));
    ASSERT_TRUE(waitForServer([&] { return section->texts().contains(QStringLiteral("The leaderboard is empty")); }));
    saveShot(*main(), QStringLiteral("tab_leaderboard"));
    click(section->tabButton(QuestsSection::Tab::history));
    ASSERT_TRUE(waitForServer([&] { return section->texts().contains(QStringLiteral("Scene of the Day")); }));
    saveShot(*main(), QStringLiteral("tab_history"));

    // Quests off: no entry, no card, yet the completion is acknowledged.
    await(client().quest.setQuestsEnabled(false));
    container().invalidate(authorProfileProvider);
    ASSERT_TRUE(waitForServer([&] { return main()->rail()->entryFor(TessarineSection::quests) == nullptr; }));
    ASSERT_NO_FATAL_FAILURE(goToSection(*studio, TessarineSection::workspace));
    ASSERT_NO_FATAL_FAILURE(newScene(QStringLiteral("Breakwater")));
    ASSERT_TRUE(waitForServer([&] {
        const auto history = await(client().quest.getHistory());
        return history.size() == 4 && await(client().quest.getPendingCelebrations()).empty();
    }));
    EXPECT_FALSE(host()->cardShown());
}

// A card still on screen when the studio goes shows again after the next first frame; the ones
// after it follow. The studio goes with a scene open whose tab the new scene rebuilt.
TEST_F(QuestsE2E, ACardLeftOnScreenShowsAgainWhenTheStudioRestarts) {
    ASSERT_NO_FATAL_FAILURE(startWithBook());
    openScene();
    ASSERT_TRUE(sceneEditor());
    ASSERT_NO_FATAL_FAILURE(newScene(QStringLiteral("Quay")));
    ASSERT_TRUE(waitForServer([&] { return showing("Scene of the Day"); }));
    click(host()->awesomeButton());
    ASSERT_TRUE(waitForServer([&] { return showing("Weekly Scene"); }));
    studio.reset();
    studio = machine.startStudio(QSize(1280, 800));
    ASSERT_TRUE(waitForServer([&] { return showing("Weekly Scene"); }));
    click(host()->awesomeButton());
    ASSERT_TRUE(waitForServer([&] { return showing("Monthly Scenes"); }));
    click(host()->awesomeButton());
    ASSERT_TRUE(waitForServer([&] { return host() && !host()->isVisible(); }));
    ASSERT_TRUE(waitForServer([&] { return await(client().quest.getPendingCelebrations()).empty(); }));
}

// A post written through the community section's dialog, by keys and clicks, completes the quest
// over discussion posts; the one over comments stays open.
class DiscussionQuestE2E : public SignedUpAuthorWithProject {
protected:
    DiscussionQuestE2E()
        : SignedUpAuthorWithProject(Start{.email = "circle@example.org", .withProject = false},
                                    withCatalog(QStringLiteral("quests_discussion.json"))) {}
};

TEST_F(DiscussionQuestE2E, ADiscussionPostCompletesTheQuestOverPosts) {
    ASSERT_NO_FATAL_FAILURE(openSocialTab(*studio, SocialSubSection::discussions));
    DiscussionsTab* tab = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (tab = shownWidget<DiscussionsTab>(studio.get())) != nullptr; }));
    click(tab->newPostButton());
    TessarineDialog* dialog = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (dialog = openDialogTitled(studio.get(), QStringLiteral("New Post"))) != nullptr; }));
    auto* title = dialog->findChild<QLineEdit*>(QStringLiteral("newPostTitle"));
    auto* body = dialog->findChild<QPlainTextEdit*>(QStringLiteral("newPostBody"));
    ASSERT_TRUE(title && body);
    click(title);
    QTest::keyClicks(title, QStringLiteral("Charts of the south"));
    click(body);
    QTest::keyClicks(body, QStringLiteral("Whose coastlines do you trust?"));
    click(buttonLabelled(dialog, QStringLiteral("Submit for Review")));
    ASSERT_TRUE(waitForServer([&] { return !openDialogTitled(studio.get(), QStringLiteral("New Post")); }));

    QuestCelebrationHost* host = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        host = celebrationHost();
        return host && host->cardShown() && host->current() && host->current()->questName == "Voice of the Circle";
    })) << "no card for the post";
    EXPECT_TRUE(host->cardTexts().contains(
        QStringLiteral("Congratulations, you completed \"Voice of the Circle\" and have been awarded 30 points!")));
    EXPECT_FALSE(host->cardTexts().join(QLatin1Char('|')).contains(QStringLiteral("Level up")));
    EXPECT_TRUE(host->confetti()->isPlaying());
    saveShot(*main(), QStringLiteral("discussion_post_card"));
    click(host->awesomeButton());
    ASSERT_TRUE(waitForServer([&] { return !host->isVisible(); }));
    ASSERT_TRUE(waitForServer([&] { return await(client().quest.getPendingCelebrations()).empty(); }));
    const auto history = await(client().quest.getHistory());
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].questName, "Voice of the Circle");
    EXPECT_EQ(history[0].pointsAwarded, 30);

    ASSERT_NO_FATAL_FAILURE(goToSection(*studio, TessarineSection::quests));
    QuestsSection* section = questsSectionWhere(*studio, [](const QStringList& texts) {
        return texts.count(QStringLiteral("Done")) == 1 && texts.contains(QStringLiteral("0/1"));
    });
    ASSERT_TRUE(section) << "the post's quest done, the comment's open";
    EXPECT_TRUE(section->texts().contains(QStringLiteral("30 / 100 pts")));
}

}  // namespace quests_e2e
