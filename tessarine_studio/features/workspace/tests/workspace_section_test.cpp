#include "features/workspace/workspace_section.h"

#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/live_reload_tabs.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "features/workspace/docking/dock_area.h"
#include "features/workspace/tab_content_factory.h"
#include "features/workspace/tree/workspace_tree.h"
#include "features/workspace/workspace_tree_sheet.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/workspace/tests/workspace_fakes.h"
#include "ui/components/shell_message.h"

#include <gtest/gtest.h>
#include <test_wait.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QTemporaryDir>

using namespace tessarine_studio;

namespace {

class WorkspaceSectionTest : public ::testing::Test {
protected:
    WorkspaceSectionTest()
        : prefs(dir.filePath(QStringLiteral("prefs.ini"))),
          controller(std::make_shared<WorkspaceController>()),
          registries(withRecordOpener(openedRecords)),
          container({preferenceStoreProvider.overrideWithValue(&prefs),
                     registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries)),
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
            controller->openTab(
                WorkspaceTab(QStringLiteral("scene"), QString::fromLatin1(id), QString::fromLatin1(id)));
        tessarine_testing::drainEvents();
    }
    ~WorkspaceSectionTest() override { delete section; }

    // Sent as the window delivers keys: to a widget inside it, through the application.
    bool press(int key, Qt::KeyboardModifiers mods, QWidget* target = nullptr) {
        QKeyEvent event(QEvent::KeyPress, key, mods);
        QCoreApplication::sendEvent(target ? target : section->dockArea(), &event);
        return event.isAccepted();
    }

    // A kind's feature opens its records; here a stand-in kind notes what it was asked.
    static std::shared_ptr<Registries> withRecordOpener(std::shared_ptr<QStringList> opened) {
        auto registries = std::make_shared<Registries>();
        KindSpec kind;
        kind.storedName = QStringLiteral("testRecord");
        kind.open = [opened](ProviderContainer&, const QString& id) { opened->append(id); };
        registries->addKind(std::move(kind), QStringLiteral("test"));
        return registries;
    }

    QTemporaryDir dir;
    PreferenceStore prefs;
    std::shared_ptr<WorkspaceController> controller;
    std::shared_ptr<QStringList> openedRecords = std::make_shared<QStringList>();
    std::shared_ptr<Registries> registries;
    ProviderContainer container;
    QWidget window;
    WorkspaceSection* section = nullptr;
    QWidget* other = nullptr;
};

}  // namespace

// The tabs' contents go with the section: the one shown, one closed and still saving, and one
// reloaded and waiting for its deletion. None of them is left to read the container once it is
// gone; a tab asked for again builds its content anew.
TEST_F(WorkspaceSectionTest, TheTabsContentsGoWithTheSection) {
    std::shared_ptr<workspace_testing::FakeEditor> held;
    controller->setContentFactory([&](const WorkspaceTab& tab) {
        const bool saving = tab.id() == QStringLiteral("scene:d");
        auto editor = std::make_shared<workspace_testing::FakeEditor>(/*dirty=*/true, /*holdFlush=*/saving);
        if (saving) held = editor;
        return TabContent{new QWidget, editor};
    });
    for (const char* id : {"d", "e", "f"})
        controller->openTab(WorkspaceTab(QStringLiteral("scene"), QString::fromLatin1(id), QString::fromLatin1(id)));
    tessarine_testing::drainEvents();
    QPointer<QWidget> saving = controller->contentFor(QStringLiteral("scene:d"));
    QPointer<QWidget> reloaded = controller->contentFor(QStringLiteral("scene:e"));
    QPointer<QWidget> shown = controller->contentFor(QStringLiteral("scene:f"));
    ASSERT_TRUE(saving && reloaded && shown);

    controller->closeTab(QStringLiteral("scene:d"));
    controller->bumpReload(QStringLiteral("scene:e"));
    ASSERT_EQ(controller->pendingFlushes(), 1);
    ASSERT_TRUE(saving);
    ASSERT_TRUE(reloaded);  // its deletion waits for the event loop

    delete section;
    section = nullptr;
    EXPECT_FALSE(saving);
    EXPECT_FALSE(reloaded);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(controller->hasContent(QStringLiteral("scene:f")));
    EXPECT_EQ(controller->editorFor(QStringLiteral("scene:f")), nullptr);
    // The save still ends, with nothing left to delete.
    held->gate().open();
    tessarine_testing::drainEvents();
    EXPECT_EQ(controller->pendingFlushes(), 0);
    EXPECT_EQ(held->saved, 1);
    // A section built again asks for the content anew.
    QWidget* again = controller->contentFor(QStringLiteral("scene:f"));
    EXPECT_TRUE(again && again != shown.data());
    delete again;
}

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
    controller->openTab(WorkspaceTab(QStringLiteral("sketch"), QStringLiteral("m"), QStringLiteral("Map")));
    EXPECT_FALSE(press(Qt::Key_F, Qt::ControlModifier));  // not a manuscript tab: it goes on
    EXPECT_EQ(section->searchRequests(), 1);
    EXPECT_FALSE(press(Qt::Key_Escape, {}));  // not in distraction-free mode
}

// The search bar asks for a record; the workspace hands it to its kind, once. A record of a kind
// nobody registered is dropped.
TEST_F(WorkspaceSectionTest, ARequestedRecordGoesToItsKind) {
    const auto record = tessarine_client::UuidValue::random();
    container.read(requestedRecordProvider.notifier()).request(QStringLiteral("unknownKind"), record);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !container.read(requestedRecordProvider).has_value(); }));
    EXPECT_TRUE(openedRecords->isEmpty());
    container.read(requestedRecordProvider.notifier()).request(QStringLiteral("testRecord"), record);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !openedRecords->isEmpty(); }));
    EXPECT_EQ(*openedRecords, QStringList{QString::fromStdString(record.toString()).toLower()});
    EXPECT_FALSE(container.read(requestedRecordProvider).has_value());
}

TEST_F(WorkspaceSectionTest, TheTreeCollapsesToItsBarAndBack) {
    EXPECT_FALSE(section->collapsedTreeBar()->isVisible());
    press(Qt::Key_Backslash, Qt::ControlModifier);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return section->collapsedTreeBar()->isVisible(); }));
    QDir().mkpath(QStringLiteral(TESSARINE_SCREENSHOT_DIR));
    EXPECT_TRUE(window.grab().save(QStringLiteral(TESSARINE_SCREENSHOT_DIR "/workspace_collapsed_tree_bar.png")));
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
    EXPECT_EQ(
        currentShellMessage(section),
        QStringLiteral("Scene was updated on the server. Reload to discard your unsaved changes and see the latest?"));
    EXPECT_EQ(controller->reloadCounter(QStringLiteral("scene:b")), 0);
    ASSERT_TRUE(triggerShellMessageAction(section));
    EXPECT_EQ(controller->reloadCounter(QStringLiteral("scene:b")), 1);
    EXPECT_TRUE(currentShellMessage(section).isEmpty());
}

// At 1280 px a scene with its writing tools open leaves too little page beside the tree: the
// bar's button lends the tree to a sheet, which stays open until the author closes it; once no
// scene is open the tree is back in its place.
TEST_F(WorkspaceSectionTest, ACrowdedSceneLendsTheTreeToASheetThatStaysOpen) {
    controller->setContentFactory([](const WorkspaceTab&) {
        auto* content = new QWidget;
        auto* rail = new QWidget(content);
        rail->setObjectName(QStringLiteral("writingRail"));
        rail->setFixedWidth(500);
        return TabContent{content, nullptr};
    });
    for (const char* id : {"a", "b", "c"}) controller->closeTab(QStringLiteral("scene:") + QLatin1String(id));
    window.resize(1280, 800);
    section->setGeometry(window.rect());
    controller->openTab(WorkspaceTab(QStringLiteral("scene"), QStringLiteral("d"), QStringLiteral("d")));
    ASSERT_TRUE(tessarine_testing::waitUntil(
        [&] { return section->collapsedTreeBar()->isVisible() && !section->projectTree()->isVisible(); }));
    auto* open = section->collapsedTreeBar()->findChild<QToolButton*>(QStringLiteral("expandTree"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->toolTip(), QStringLiteral("Expand sidebar"));

    open->click();
    ASSERT_TRUE(section->treeSheet());
    // What the section works out again meanwhile (a resize, the tools' panel) leaves it open.
    window.resize(1290, 800);
    section->setGeometry(window.rect());
    tessarine_testing::drainEvents();
    ASSERT_TRUE(section->treeSheet());
    EXPECT_TRUE(section->treeSheet()->panel()->isAncestorOf(section->projectTree()));
    EXPECT_TRUE(section->projectTree()->isVisible());

    // Closed by the author: back beside the page, folded into its bar while the page is crowded.
    QMouseEvent outside(QEvent::MouseButtonPress, QPointF(10, 10), section->treeSheet()->mapToGlobal(QPointF(10, 10)),
                        Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(section->treeSheet(), &outside);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return section->treeSheet() == nullptr; }));
    EXPECT_TRUE(tessarine_testing::waitUntil(
        [&] { return section->collapsedTreeBar()->isVisible() && !section->projectTree()->isVisible(); }));

    // Ctrl+W closes the only scene: nothing crowds the tree now.
    press(Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(controller->tabs().empty());
    EXPECT_TRUE(tessarine_testing::waitUntil(
        [&] { return section->projectTree()->isVisible() && !section->collapsedTreeBar()->isVisible(); }));
}

// On a narrow window the bar's button lends the tree to a sheet from the bottom, and a press on
// the surround gives it back; the collapsed-tree preference is left alone.
TEST_F(WorkspaceSectionTest, ANarrowWindowShowsTheTreeInASheetFromTheBottom) {
    window.resize(480, 800);
    section->setGeometry(window.rect());
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return section->collapsedTreeBar()->isVisible(); }));
    auto* open = section->collapsedTreeBar()->findChild<QToolButton*>(QStringLiteral("expandTree"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->toolTip(), QStringLiteral("Open file tree"));
    open->click();
    TreeBottomSheet* sheet = section->treeSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(section->projectTree()->window(), &window);
    EXPECT_TRUE(sheet->panel()->isAncestorOf(section->projectTree()));
    EXPECT_TRUE(section->projectTree()->isVisible());
    EXPECT_EQ(sheet->panel()->height(), 680);  // 85 % of the window
    EXPECT_EQ(sheet->panel()->geometry().bottom(), window.height() - 1);
    QDir().mkpath(QStringLiteral(TESSARINE_SCREENSHOT_DIR));
    EXPECT_TRUE(window.grab().save(QStringLiteral(TESSARINE_SCREENSHOT_DIR "/workspace_narrow_tree_sheet.png")));

    // Dragged by its top edge, within 40 % and 95 %.
    const auto drag = [&](int dy) {
        QWidget* handle = sheet->handle();
        const QPointF at = QRectF(handle->rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, handle->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &press);
        const QPointF to = at + QPointF(0, dy);
        QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, handle->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(handle, &release);
    };
    drag(200);  // down by a quarter of the window
    EXPECT_DOUBLE_EQ(sheet->fraction(), 0.60);
    drag(600);
    EXPECT_DOUBLE_EQ(sheet->fraction(), TreeBottomSheet::kMinFraction);
    drag(-800);
    EXPECT_DOUBLE_EQ(sheet->fraction(), TreeBottomSheet::kMaxFraction);
    EXPECT_EQ(sheet->panel()->height(), 760);

    // A press above the sheet closes it; the tree is back beside the docking area.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), sheet->mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                      Qt::LeftButton, {});
    QCoreApplication::sendEvent(sheet, &press);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return section->treeSheet() == nullptr; }));
    EXPECT_TRUE(section->isAncestorOf(section->projectTree()));
    EXPECT_TRUE(tessarine_testing::waitUntil([&] { return !section->projectTree()->isVisible(); }));
    EXPECT_FALSE(prefs.getBool(QString::fromLatin1(preference_keys::kTreeCollapsed)).value_or(false));

    // Wide again: the tree shows in its place.
    window.resize(1100, 700);
    section->setGeometry(window.rect());
    ASSERT_TRUE(tessarine_testing::waitUntil(
        [&] { return section->projectTree()->isVisible() && !section->collapsedTreeBar()->isVisible(); }));
}
