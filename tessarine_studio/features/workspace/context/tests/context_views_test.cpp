// The context toolbar following the active tab and the chapter editor's focused scene, and the
// corkboard's blocks and cards; server-only writes refused offline with the author's text kept.

#include "features/workspace/context/context_toolbar.h"
#include "features/workspace/context/corkboard_view.h"
#include "features/workspace/context/server_only_write.h"

#include "core/providers/tests/manuscript_records.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/registry/writing_rail_commands.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/project_record.h"

#include <gtest/gtest.h>
#include <test_task.h>
#include <test_wait.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace context_views_test {

using namespace tessarine_studio;
using tessarine_client::Book;
using tessarine_client::Chapter;
using tessarine_client::Draft;
using tessarine_client::Project;
using tessarine_client::RecordList;
using tessarine_client::Scene;
using tessarine_client::UuidValue;
using tessarine_testing::waitUntil;
using tessarine_studio::testing::scene;
using tessarine_studio::testing::chapter;
using tessarine_studio::testing::projectWith;

// Lower case, because the rail target carries its ids in lower case and the tests compare them as
// plain strings.
QString idText(const UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// The dialog open now, if any.
TessarineDialog* openDialog() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = dynamic_cast<TessarineDialog*>(w); d && !d->isClosed() && d->isVisible()) return d;
    return nullptr;
}

QPushButton* buttonOf(QWidget* in, const QString& text) {
    for (auto* b : in->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// A chapter editor: reports the focused scene and tells whoever watches when it moves.
class FocusEditor : public TabEditorHandle {
public:
    explicit FocusEditor(std::optional<QString> focused = std::nullopt) : focused_(std::move(focused)) {}
    bool hasUnsavedChanges() const override { return false; }
    QCoro::Task<void> flush() override { co_return; }
    std::optional<QString> focusedSceneId() const override { return focused_; }
    // Borrows QObject's own objectNameChanged as the change signal, so this class needs no signal
    // of its own. Qt emits it only when the name really changes: focusing the same scene twice in
    // a row notifies once. The connection ends with the context object.
    QMetaObject::Connection watchFocusedScene(QObject* context, std::function<void()> onChange) override {
        return QObject::connect(&notifier_, &QObject::objectNameChanged, context, std::move(onChange));
    }
    // The field is set before the name because watchers in the same thread run inside
    // setObjectName and read focusedSceneId at once; the other way round they would see the
    // previous scene. The constructor sets the field alone, so an initial focus is readable but
    // notifies nobody.
    void focus(const QString& id) {
        focused_ = id;
        notifier_.setObjectName(id);
    }

private:
    std::optional<QString> focused_;
    QObject notifier_;
};

// Stands in for a real rail and keeps each target it is given, so a test can compare the latest
// one with what the toolbar reports.
class FakeRail : public WritingRailView {
public:
    using WritingRailView::WritingRailView;
    void setTarget(const WritingRailTarget& target) override { targets.push_back(target); }
    std::vector<WritingRailTarget> targets;
};

// ---- context toolbar ---------------------------------------------------------------------------

class ContextToolbarTest : public ::testing::Test {
protected:
    // Builds the toolbar over a project of two chapters, with scenes a, b, c and d, e. The
    // registry is filled before the container takes it as const. The wait for the project and the
    // event drain come last, so each test starts with the chapters loaded and their updates
    // delivered.
    ContextToolbarTest() {
        first = chapter("One", 0, {scene("a", 0), scene("b", 1), scene("c", 2)});
        second = chapter("Two", 1, {scene("d", 0), scene("e", 1)});
        auto registries = std::make_shared<Registries>();
        // A kind with a line of its own for the context bar, and one without.
        KindSpec lore;
        lore.storedName = QStringLiteral("lore");
        lore.contextIcon = QStringLiteral("public");
        lore.contextText = QStringLiteral("Lore is edited in the main panel.");
        registries->addKind(lore, QStringLiteral("test"));
        KindSpec chart;
        chart.storedName = QStringLiteral("chart");
        registries->addKind(chart, QStringLiteral("test"));
        registries->addCommand(commands::writingRail, QStringLiteral("test"),
                               std::function<WritingRailView*(ProviderContainer&, WorkspaceSection*, QWidget*)>(
                                   [this](ProviderContainer&, WorkspaceSection*, QWidget* parent) {
                                       // Keeps a plain pointer to the rail built last; the parent
                                       // widget owns the rail. It stays null until the toolbar
                                       // calls this builder, so tests check it before use.
                                       rail = new FakeRail(parent);
                                       return rail;
                                   }));
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries)),
            initialLoadProvider.overrideWithValue(std::optional<Project>(projectWith({first, second}))),
            workspaceControllerProvider.overrideWithValue(controller)});
        toolbar = std::make_unique<ContextToolbar>(*container, *controller, nullptr);
        toolbar->show();
        EXPECT_TRUE(waitUntil([&] { return container->read(initialLoadProvider).hasValue(); }));
        tessarine_testing::drainEvents();
    }
    // The target id doubles as the tab's title, which these tests don't look at.
    void open(const QString& kind, const QString& target) { controller->openTab(WorkspaceTab(kind, target, target)); }
    // Builds the key an editor is registered under: the tab kind, a colon and the lower-case id.
    // It has to match the id of the open chapter tab, or the toolbar would not find the editor.
    QString chapterTab(const Chapter& c) { return QStringLiteral("chapter:") + idText(c.id); }
    std::optional<QString> actingScene() { return toolbar->manuscript()->target().sceneId; }
    QString sceneOf(const Chapter& c, int i) { return idText((*c.scenes)[std::size_t(i)].id); }

    Chapter first, second;
    // Members are destroyed in reverse order, so the toolbar goes first, then the container and
    // the controller it was built on. Keep the toolbar declared after them.
    std::shared_ptr<WorkspaceController> controller = std::make_shared<WorkspaceController>();
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<ContextToolbar> toolbar;
    FakeRail* rail = nullptr;
};

TEST_F(ContextToolbarTest, OtherTabsShowTheInertRailWithTheirHint) {
    struct Case {
        std::optional<QString> kind;
        const char* icon;
        const char* hint;
    };
    // Lore supplies its own icon and text. Chart is registered without them and corkboard is not
    // registered here at all, yet both end at the same general planning hint.
    const Case cases[] = {
        {std::nullopt, "tab_unselected", "No content open"},
        {QStringLiteral("lore"), "public", "Lore is edited in the main panel."},
        {QStringLiteral("chart"), "lightbulb", "Planning tools are in the main panel."},
        {QStringLiteral("corkboard"), "lightbulb", "Planning tools are in the main panel."},
    };
    // The row without a kind has to come first: it opens nothing and so sees the toolbar with no
    // tab open. Each later row opens its tab over the ones before.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.icon);
        if (k.kind) open(*k.kind, QStringLiteral("x"));
        EXPECT_FALSE(toolbar->showsManuscript());
        EXPECT_EQ(toolbar->placeholder()->icon(), QString::fromLatin1(k.icon));
        EXPECT_EQ(toolbar->placeholder()->hint(), QString::fromUtf8(k.hint));
    }
    // A scene tab swaps the placeholder for the manuscript side. The registered builder must have
    // run by then, and the rail must bear the shared identity as its object name.
    open(QStringLiteral("scene"), sceneOf(first, 1));
    EXPECT_TRUE(toolbar->showsManuscript());
    ASSERT_NE(rail, nullptr);
    EXPECT_EQ(rail->objectName(), kWorkspaceRailIdentity);
}

TEST_F(ContextToolbarTest, ASceneTabWorksOnItsSceneEvenWithoutAChapter) {
    // Scene e is the second of its chapter, so this result can't come from falling back to a
    // chapter's first scene.
    open(QStringLiteral("scene"), sceneOf(second, 1));
    EXPECT_EQ(actingScene(), sceneOf(second, 1));
    EXPECT_EQ(toolbar->manuscript()->target().chapterId, idText(second.id));
    // This id is in neither chapter of the project. The scene id still comes through from the
    // tab's target, while the chapter stays unset.
    open(QStringLiteral("scene"), QStringLiteral("11111111-1111-4111-8111-111111111111"));
    EXPECT_EQ(actingScene(), QStringLiteral("11111111-1111-4111-8111-111111111111"));
    EXPECT_EQ(toolbar->manuscript()->target().chapterId, std::nullopt);
    ASSERT_FALSE(rail->targets.empty());
    EXPECT_EQ(rail->targets.back().sceneId, actingScene());
}

TEST_F(ContextToolbarTest, AChapterTabFollowsItsEditorHoweverLateItRegisters) {
    open(QStringLiteral("chapter"), idText(first.id));
    // No editor yet: the chapter's first scene.
    EXPECT_EQ(actingScene(), sceneOf(first, 0));
    // Far more than a handful of frames pass before the editor comes.
    for (int i = 0; i < 20; ++i) tessarine_testing::drainEvents();
    // This editor starts with no focused scene, so the rail can move to scene c only through the
    // change signal that focus() sends after registration.
    auto editor = std::make_shared<FocusEditor>();
    controller->registerEditor(chapterTab(first), editor);
    editor->focus(sceneOf(first, 2));
    EXPECT_EQ(actingScene(), sceneOf(first, 2));
    EXPECT_EQ(rail->targets.back().sceneId, sceneOf(first, 2));
    ASSERT_TRUE(rail->targets.back().editor);
    EXPECT_EQ(rail->targets.back().editor(), editor.get());
    editor->focus(sceneOf(first, 1));
    EXPECT_EQ(actingScene(), sceneOf(first, 1));

    // Another chapter tab: its own editor, and the first one no longer moves the rail.
    auto other = std::make_shared<FocusEditor>(sceneOf(second, 1));
    controller->registerEditor(chapterTab(second), other);
    open(QStringLiteral("chapter"), idText(second.id));
    EXPECT_EQ(actingScene(), sceneOf(second, 1));
    // The first chapter's editor is still registered but its tab is no longer active, so its
    // signal must leave scene e in place.
    editor->focus(sceneOf(first, 0));
    EXPECT_EQ(actingScene(), sceneOf(second, 1));
    other->focus(sceneOf(second, 0));
    EXPECT_EQ(actingScene(), sceneOf(second, 0));
    // Puts the focus back on e so that the fallback to d after unregistering shows as a change.
    other->focus(sceneOf(second, 1));
    EXPECT_EQ(actingScene(), sceneOf(second, 1));

    // The editor goes away: back to the chapter's first scene, and its focus no longer counts.
    controller->unregisterEditor(chapterTab(second), other.get());
    EXPECT_EQ(actingScene(), sceneOf(second, 0));
    // Two calls are needed: the name is already that of scene e, so focusing e alone would emit
    // nothing and the check would pass without testing the connection. Going to d and then back to
    // e sends two signals, and the rail must still stay on d.
    other->focus(sceneOf(second, 0));
    other->focus(sceneOf(second, 1));
    EXPECT_EQ(actingScene(), sceneOf(second, 0));
}

// The workspace shows the toolbar beside a scene or chapter tab, unless the tab brings the rail
// beside its editor and the toolbar has no rail of its own: one rail, never two side by side.
TEST(ContextToolbarPlacementTest, OneRailBesideAManuscriptTab) {
    struct Case {
        const char* name;
        bool toolbarRail;  // a feature builds the toolbar's rail
        bool railInTab;    // a feature puts the rail beside the tab's editor
        bool sceneWanted;
    };
    // Of the four combinations, a manuscript tab does without the toolbar in one: the rail is in
    // the tab and the toolbar has none to build. With neither registered the toolbar is still
    // wanted, to show its inert rail.
    const Case cases[] = {
        {"toolbar rail only", true, false, true},
        {"rail in the tab only", false, true, false},
        {"both", true, true, true},
        {"neither: the inert rail", false, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto registries = std::make_shared<Registries>();
        if (k.toolbarRail)
            registries->addCommand(
                commands::writingRail, QStringLiteral("test"),
                std::function<WritingRailView*(ProviderContainer&, WorkspaceSection*, QWidget*)>(
                    [](ProviderContainer&, WorkspaceSection*, QWidget* parent) { return new FakeRail(parent); }));
        if (k.railInTab)
            registries->addCommand(
                commands::besideManuscriptEditor, QStringLiteral("test"),
                std::function<QWidget*(ProviderContainer&, const TabContentRequest&, QWidget*)>(
                    [](ProviderContainer&, const TabContentRequest&, QWidget* editor) { return editor; }));
        auto controller = std::make_shared<WorkspaceController>();
        ProviderContainer container(
            std::vector<Override>{registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries)),
                                  initialLoadProvider.overrideWithValue(std::optional<Project>(projectWith({}))),
                                  workspaceControllerProvider.overrideWithValue(controller)});
        ContextToolbar toolbar(container, *controller, nullptr);
        // No tab is opened; wantedFor is asked about tab values directly, and the id need not
        // exist in the empty project.
        const QString id = QStringLiteral("11111111-1111-4111-8111-111111111111");
        EXPECT_EQ(toolbar.wantedFor(WorkspaceTab(QStringLiteral("scene"), id, id)), k.sceneWanted);
        EXPECT_EQ(toolbar.wantedFor(WorkspaceTab(QStringLiteral("chapter"), id, id)), k.sceneWanted);
        // A corkboard tab, or no tab, gets no toolbar beside it in each of the four rows, whatever
        // is registered.
        EXPECT_FALSE(toolbar.wantedFor(WorkspaceTab(QStringLiteral("corkboard"), id, id)));
        EXPECT_FALSE(toolbar.wantedFor(std::nullopt));
    }
}

// ---- corkboard ---------------------------------------------------------------------------------

class ViewTest : public ::testing::Test {
protected:
    // Replaces the container, so a view bound to the previous one must be deleted before a second
    // call. The chapter source is a function returning a task, which lets a test supply loaded
    // chapters or a failing load through the same provider.
    void start(std::function<QCoro::Task<std::vector<Chapter>>()> chapters, bool online = true,
               std::optional<Project> project = Project{}) {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            preferenceStoreProvider.overrideWithValue(&prefs),
            registriesProvider.overrideWithValue(std::make_shared<const Registries>()),
            connectivityProvider.overrideWith([online](Ref, StreamSink<bool> s) { s.add(online); }),
            initialLoadProvider.overrideWithValue(project),
            workspaceControllerProvider.overrideWithValue(controller),
            draftChaptersAndScenesProvider.overrideWith(
                [chapters](Ref, OptionalId) -> QCoro::Task<std::vector<Chapter>> { co_return co_await chapters(); }),
        });
        // Reads connectivity before any view exists. The write guard treats an unknown state as
        // online, so an offline test depends on the false value having arrived before its first
        // write.
        container->read(connectivityProvider);
        window.resize(1000, 700);
        window.show();
    }
    static std::function<QCoro::Task<std::vector<Chapter>>()> fixed(std::vector<Chapter> chapters) {
        // The captured chapters live in the function object and not in the coroutine's frame, so
        // that object has to outlive the tasks it starts.
        return [chapters]() -> QCoro::Task<std::vector<Chapter>> { co_return chapters; };
    }

    QTemporaryDir dir;
    // The store's path comes from dir, so dir must be declared first. The window is declared last
    // and destroyed first, taking its child boards with it while the container and the preferences
    // they may use still exist.
    PreferenceStore prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    std::shared_ptr<WorkspaceController> controller = std::make_shared<WorkspaceController>();
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
};

TEST_F(ViewTest, CorkboardShowsChaptersAsSortedCards) {
    // Scenes arrive in the order 3, 1, 2 to show that the board sorts them, and the second chapter
    // has none to show that it still gets a block.
    start(fixed({chapter("Arrival", 0,
                         {scene("Third", 3, 100, "final"), scene("First", 1, 150), scene("Second", 2, 0, "revised")}),
                 chapter("Quiet", 1, {})}));
    auto* board = new CorkboardView(*container, UuidValue::random(), &window);
    board->resize(window.size());
    board->show();
    // The chapters come from an asynchronous load, so the board has no cards to read until that
    // load has been delivered and rendered.
    ASSERT_TRUE(waitUntil([&] { return board->cards().size() == 3; }));
    std::vector<QString> titles, statuses;
    for (SceneCard* card : board->cards()) {
        titles.push_back(card->header()->toolTip());
        statuses.push_back(card->statusChip()->text());
    }
    EXPECT_EQ(titles,
              (std::vector<QString>{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")}));
    // "First" was made without a status and reads as Outline. The trailing triangle is part of the
    // chip's text, so comparisons must include it.
    EXPECT_EQ(statuses, (std::vector<QString>{QStringLiteral("Outline \u25be"), QStringLiteral("Revised \u25be"),
                                              QStringLiteral("Final \u25be")}));
    // A scene without a summary shows a prompt in place of the synopsis.
    EXPECT_EQ(board->cards()[0]->synopsis()->text(), QStringLiteral("Add a synopsis\u2026"));
    EXPECT_EQ(board->cards()[0]->wordsLabel()->text(), QStringLiteral("150 words"));
    std::vector<QString> counts;
    for (auto* label : board->findChildren<QLabel*>(QStringLiteral("chapterSectionCount")))
        counts.push_back(label->text());
    // The first chapter's words add up to 100 + 150 + 0 = 250. The empty chapter keeps its header,
    // with both counts at zero, and a line saying that it has no scenes.
    EXPECT_EQ(counts, (std::vector<QString>{QStringLiteral("3 scenes \u00b7 250 words"),
                                            QStringLiteral("0 scenes \u00b7 0 words")}));
    EXPECT_EQ(board->findChild<QLabel*>(QStringLiteral("chapterSectionEmpty"))->text(),
              QStringLiteral("No scenes in this chapter."));

    // The title opens the scene in its own tab.
    board->cards()[1]->header()->click();
    EXPECT_EQ(controller->activeTab()->kind(), QStringLiteral("scene"));
    EXPECT_EQ(controller->activeTab()->title(), QStringLiteral("Second"));
}

TEST_F(ViewTest, CorkboardEmptyAndFailedDrafts) {
    start(fixed({}));
    auto* empty = new CorkboardView(*container, UuidValue::random(), &window);
    // The message is empty until the load ends, so waiting for text is also the wait for the
    // result.
    ASSERT_TRUE(waitUntil([&] { return !empty->message().isEmpty(); }));
    EXPECT_EQ(empty->message(), QStringLiteral("No chapters yet. Add chapters and scenes to see them here."));
    delete empty;  // bound to the container that start() replaces

    start([]() -> QCoro::Task<std::vector<Chapter>> {
        throw std::runtime_error("server down");
        // Unreachable, but the co_return is what makes this lambda a coroutine. Without it the
        // exception would leave the call itself instead of being stored in the task and rethrown
        // where the load is awaited.
        co_return {};
    });
    auto* failed = new CorkboardView(*container, UuidValue::random(), &window);
    ASSERT_TRUE(waitUntil([&] { return !failed->message().isEmpty(); }));
    // The failure text is a fixed prefix followed by the exception's own what().
    EXPECT_EQ(failed->message(), QStringLiteral("Could not load outline: server down"));
}

TEST_F(ViewTest, CorkboardSynopsisEditorCancelsAndKeepsTextWhenOffline) {
    Scene spaced = scene("Spaces", 0);
    // A summary of blanks counts as no synopsis on the card's face, which shows the prompt, while
    // the editor at first opens with the three spaces as stored.
    spaced.summary = "   ";
    start(fixed({chapter("C", 0, {spaced})}), /*online=*/false);
    auto* board = new CorkboardView(*container, UuidValue::random(), &window);
    board->resize(window.size());
    board->show();
    ASSERT_TRUE(waitUntil([&] { return board->cards().size() == 1; }));
    SceneCard* card = board->cards()[0];
    EXPECT_EQ(card->synopsis()->text(), QStringLiteral("Add a synopsis\u2026"));
    card->startEditing();
    EXPECT_EQ(card->editor()->toPlainText(), QStringLiteral("   "));
    card->cancelButton()->click();
    EXPECT_FALSE(card->isEditing());
    card->startEditing();
    // After a cancel the same blank summary opens as an empty editor, unlike the first time. A
    // null QString compares equal to an empty one, so this checks for no text at all.
    EXPECT_EQ(card->editor()->toPlainText(), QString());

    card->editor()->setPlainText(QStringLiteral("They meet at the ferry."));
    card->saveButton()->click();
    // The click hands back no task to wait for, so the test polls isSaving. The condition holds at
    // once if the refusal has already ended the save.
    ASSERT_TRUE(waitUntil([&] { return !card->isSaving(); }));
    EXPECT_EQ(currentShellMessage(card), QStringLiteral("Could not save synopsis: ") + serverOnlyOfflineMessage());
    // A refused save must leave the editor open with the typed text, so the author can try again
    // once online.
    EXPECT_TRUE(card->isEditing());
    EXPECT_EQ(card->editor()->toPlainText(), QStringLiteral("They meet at the ferry."));

    // Clears the synopsis failure, so the next check reads a message raised by the status change.
    // That one carries the offline text without a prefix.
    hideShellMessage(card);
    tessarine_testing::waitForTask(card->setStatus(QStringLiteral("revised")));
    EXPECT_EQ(currentShellMessage(card), serverOnlyOfflineMessage());
    // The chip still shows the old status: a refused change must not look as if it had been
    // stored.
    EXPECT_EQ(card->statusChip()->text(), QStringLiteral("Outline \u25be"));
}

}  // namespace context_views_test
