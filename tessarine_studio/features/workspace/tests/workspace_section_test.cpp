#include "features/workspace/workspace_section.h"

#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/live_reload_tabs.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "features/workspace/docking/dock_area.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "ui/components/shell_message.h"

#include <gtest/gtest.h>
#include <test_wait.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>

using namespace tessarine_studio;

namespace {

class WorkspaceSectionTest : public ::testing::Test {
protected:
    WorkspaceSectionTest()
        : prefs(dir.filePath(QStringLiteral("prefs.ini"))),
          controller(std::make_shared<WorkspaceController>()),
          container({preferenceStoreProvider.overrideWithValue(&prefs),
                     registriesProvider.overrideWithValue(std::make_shared<const Registries>()),
                     initialLoadProvider.overrideWithValue(std::optional<tessarine_client::Project>()),
                     workspaceControllerProvider.overrideWithValue(controller),
                     liveReloadWorkspaceProvider.overrideWithValue(controller)}) {
        window.resize(1100, 700);
        section = new WorkspaceSection(container, &window);
        section->setGeometry(window.rect());
        other = new QWidget(&window);  // what another section would be
        other->setGeometry(window.rect());
        other->hide();
        window.show();
        for (const char* id : {"a", "b", "c"})
            controller->openTab(WorkspaceTab(WorkspaceTabKind::scene, QString::fromLatin1(id), QString::fromLatin1(id)));
        tessarine_testing::drainEvents();
    }
    ~WorkspaceSectionTest() override { delete section; }

    // Sent as the window delivers keys: to a widget inside it, through the application.
    bool press(int key, Qt::KeyboardModifiers mods, QWidget* target = nullptr) {
        QKeyEvent event(QEvent::KeyPress, key, mods);
        QCoreApplication::sendEvent(target ? target : section->dockArea(), &event);
        return event.isAccepted();
    }

    QTemporaryDir dir;
    PreferenceStore prefs;
    std::shared_ptr<WorkspaceController> controller;
    ProviderContainer container;
    QWidget window;
    WorkspaceSection* section = nullptr;
    QWidget* other = nullptr;
};

}  // namespace

TEST_F(WorkspaceSectionTest, ShortcutsDriveTheTabs) {
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(controller->activeTabId(), QStringLiteral("scene:a"));
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(controller->activeTabId(), QStringLiteral("scene:c"));
    press(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(controller->activeTabId(), QStringLiteral("scene:b"));
    press(Qt::Key_5, Qt::ControlModifier);  // beyond the last tab: swallowed, nothing happens
    EXPECT_EQ(controller->activeTabId(), QStringLiteral("scene:b"));
    press(Qt::Key_W, Qt::MetaModifier);
    EXPECT_FALSE(controller->isTabOpen(QStringLiteral("scene:b")));
    EXPECT_EQ(controller->activeTabId(), QStringLiteral("scene:c"));
}

TEST_F(WorkspaceSectionTest, ShortcutsRestWhileAnotherSectionOrADialogIsShown) {
    section->hide();
    other->show();
    press(Qt::Key_W, Qt::ControlModifier, other);
    EXPECT_TRUE(controller->isTabOpen(QStringLiteral("scene:c")));
    EXPECT_FALSE(section->shortcutsActive());

    other->hide();
    section->show();
    QDialog dialog(&window);
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(tessarine_testing::waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    press(Qt::Key_W, Qt::ControlModifier);  // a key of the main window while the dialog is up
    EXPECT_TRUE(controller->isTabOpen(QStringLiteral("scene:c")));
    dialog.close();
    ASSERT_TRUE(tessarine_testing::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(controller->isTabOpen(QStringLiteral("scene:c")));
}

TEST_F(WorkspaceSectionTest, RequestsCountEveryPressAndToolRequestsCarryANewNonce) {
    press(Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    press(Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(section->toolRequest());
    EXPECT_EQ(section->toolRequest()->nonce, 2);
    EXPECT_EQ(section->toolRequest()->tool, QStringLiteral("goals"));
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(section->searchRequests(), 1);
    controller->openTab(WorkspaceTab(WorkspaceTabKind::mindMap, QStringLiteral("m"), QStringLiteral("Map")));
    EXPECT_FALSE(press(Qt::Key_F, Qt::ControlModifier));  // not a manuscript tab: it goes on
    EXPECT_EQ(section->searchRequests(), 1);
    EXPECT_FALSE(press(Qt::Key_Escape, {}));  // not in distraction-free mode
}

TEST_F(WorkspaceSectionTest, TheTreeCollapsesToItsBarAndBack) {
    EXPECT_FALSE(section->collapsedTreeBar()->isVisible());
    press(Qt::Key_Backslash, Qt::ControlModifier);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return section->collapsedTreeBar()->isVisible(); }));
    QDir().mkpath(QStringLiteral("workspace_screenshots"));
    window.grab().save(QStringLiteral("workspace_screenshots/workspace_collapsed_tree_bar.png"));
    EXPECT_EQ(prefs.getBool(QString::fromLatin1(preference_keys::kTreeCollapsed)), true);
    press(Qt::Key_Backslash, Qt::ControlModifier);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !section->collapsedTreeBar()->isVisible(); }));
}

TEST_F(WorkspaceSectionTest, LiveReloadEventsBecomeMessages) {
    container.read(liveReloadProvider.notifier())
        .setState(LiveReloadState{LiveReloadEvent{QStringLiteral("scene:a"), QStringLiteral("Scene"), false}});
    EXPECT_EQ(currentShellMessage(section), QStringLiteral("Scene updated elsewhere \u2014 reloaded."));
    container.read(liveReloadProvider.notifier())
        .setState(LiveReloadState{LiveReloadEvent{QStringLiteral("scene:b"), QStringLiteral("Scene"), true}});
    EXPECT_EQ(currentShellMessage(section),
              QStringLiteral("Scene was updated on the server. Reload to discard your unsaved changes and see the latest?"));
    EXPECT_EQ(controller->reloadCounter(QStringLiteral("scene:b")), 0);
    ASSERT_TRUE(triggerShellMessageAction(section));
    EXPECT_EQ(controller->reloadCounter(QStringLiteral("scene:b")), 1);
    EXPECT_TRUE(currentShellMessage(section).isEmpty());
}
