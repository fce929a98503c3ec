// A scene tab in the workspace while live updates of its scene arrive: a tab opened while the
// update's fresh text still loads is built from that text, so it keeps its editor (and what the
// author types into it) when the update's wait ends; a newer text from elsewhere still reaches it.

#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/tests/live_reload_fakes.h"
#include "core/providers/write_queue_provider.h"
#include "features/manuscript/document_editor.h"
#include "features/manuscript/manuscript_kinds.h"
#include "features/workspace/tab_content_factory.h"
#include "features/workspace/workspace_controller.h"

#include "editor/rich_editor.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tessarine_studio::testing {
namespace {

using tessarine_testing::waitUntil;

// Keys as the window delivers them.
void keyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

void keyClicks(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        keyClick(widget, c == QLatin1Char(' ') ? int(Qt::Key_Space) : int(c.toUpper().unicode()), Qt::NoModifier,
                 QString(c));
}

std::string deltaOf(const char* text) { return std::string(R"([{"insert":")") + text + R"(\n"}])"; }

class SceneTabLiveUpdateTest : public LiveReloadFixture {
protected:
    void SetUp() override {
        registries->addKind(sceneKind(), QStringLiteral("test"));
        controller = std::make_shared<WorkspaceController>(WorkspaceLayoutStore(&prefs, registries));
        controller->setContentFactory(
            [this](const WorkspaceTab& tab) { return buildWorkspaceTabContent(*container, *registries, tab); });
        data->current = projectWithScene(kProjectA);
        data->sceneGate = std::make_shared<Gate>();
        data->sceneGate->open();
        auto stored = stored_;
        auto d = data;
        WriteQueueServices queue;
        queue.authorId = [] { return std::optional<tessarine_client::UuidValue>(); };
        queue.now = [] { return tessarine_client::DateTime::utc(2026, 1, 1); };
        queue.nowMicroseconds = [micros = std::make_shared<std::int64_t>(1'700'000'000'000'000)] { return ++*micros; };
        start({liveReloadWorkspaceProvider.overrideWithValue(std::shared_ptr<LiveReloadWorkspace>(controller)),
               cacheStoreProvider.overrideWithValue(cache), preferenceStoreProvider.overrideWithValue(&prefs),
               connectivityProvider.overrideWith([](Ref, StreamSink<bool> s) { s.add(false); }),
               writeQueueServicesProvider.overrideWithValue(queue),
               // The scene's stored text, held while the gate is closed.
               sceneContentProvider.overrideWith(
                   [stored, d](Ref, OptionalId) -> QCoro::Task<std::optional<std::string>> {
                       if (auto gate = d->sceneGate; !gate->isOpen) co_await Gate::Awaiter{*gate};
                       co_return std::optional<std::string>(*stored);
                   })});
        container->read(connectivityProvider);
        startNotifier();
        settle();
    }
    void TearDown() override {
        controller->dropContents();
        subscription.close();
        container.reset();
    }

    // Another client saved the scene: its notice arrives, and the fresh text loads behind the gate.
    void savedElsewhere(const char* text) {
        *stored_ = deltaOf(text);
        data->sceneGate = std::make_shared<Gate>();
        push("scene", kScene);
    }
    QString sceneTabId() const { return tabOf("scene", kScene); }
    DocumentEditor* shownEditor() {
        QWidget* content = controller->contentFor(sceneTabId());
        return content ? content->findChild<DocumentEditor*>() : nullptr;
    }
    QString shownText() {
        DocumentEditor* editor = shownEditor();
        return editor ? editor->state().getPlainText(kScene).value_or(QString()).trimmed() : QString();
    }

    QTemporaryDir dir;
    PreferenceStore prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    std::shared_ptr<CacheStore> cache = std::make_shared<CacheStore>(dir.path());
    std::shared_ptr<std::string> stored_ = std::make_shared<std::string>(deltaOf("The lamp was cold."));
    std::shared_ptr<WorkspaceController> controller;
    QWidget window;
};

TEST_F(SceneTabLiveUpdateTest, ATabOpenedWhileTheFreshTextLoadsKeepsItsEditorAndWhatTheAuthorTyped) {
    savedElsewhere("The lamp burned.");
    // The tab opens and reads the text the update is still waiting for.
    controller->openTab(WorkspaceTab(QStringLiteral("scene"), QString::fromStdString(kScene.toString()), "Scene"_q));
    QWidget* content = controller->contentFor(sceneTabId());
    ASSERT_NE(content, nullptr);
    content->setParent(&window);
    content->resize(900, 600);
    window.resize(900, 600);
    window.show();
    const QPointer<DocumentEditor> editor = shownEditor();
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->state().isLoaded(kScene));

    data->sceneGate->open();
    settle();
    ASSERT_TRUE(waitUntil([&] { return editor && editor->state().isLoaded(kScene); }));
    EXPECT_EQ(controller->reloadCounter(sceneTabId()), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(shownEditor(), editor.data());
    EXPECT_EQ(shownText(), "The lamp burned."_q);

    // The author types at the end of the text, into the same editor.
    rich_text_editor::RichEditor* typing = editor->sceneEditor(kScene);
    ASSERT_NE(typing, nullptr);
    // Keys go straight to the editor, as the window delivers them.
    keyClick(typing, Qt::Key_End, Qt::ControlModifier);
    keyClicks(typing, " It smoked."_q);
    settle();
    ASSERT_TRUE(editor);
    EXPECT_EQ(shownEditor(), editor.data());
    EXPECT_EQ(shownText(), "The lamp burned. It smoked."_q);
    EXPECT_EQ(controller->reloadCounter(sceneTabId()), 0);
}

// The tab shows the stored text already: a notice of that same text leaves it alone; a newer
// text from elsewhere rebuilds the clean tab, which then shows it.
TEST_F(SceneTabLiveUpdateTest, OnlyANewerTextRebuildsTheOpenTab) {
    controller->openTab(WorkspaceTab(QStringLiteral("scene"), QString::fromStdString(kScene.toString()), "Scene"_q));
    const QPointer<DocumentEditor> editor = shownEditor();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(waitUntil([&] { return editor && editor->state().isLoaded(kScene); }));

    savedElsewhere("The lamp was cold.");  // the same text again
    data->sceneGate->open();
    settle();
    EXPECT_EQ(controller->reloadCounter(sceneTabId()), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(shownEditor(), editor.data());

    savedElsewhere("The lamp burned.");
    data->sceneGate->open();
    settle();
    EXPECT_EQ(controller->reloadCounter(sceneTabId()), 1);
    EXPECT_EQ(events, (std::vector<LiveReloadEvent>{{sceneTabId(), "Scene"_q, false}}));
    DocumentEditor* rebuilt = shownEditor();
    ASSERT_NE(rebuilt, nullptr);
    ASSERT_TRUE(waitUntil([&] { return rebuilt->state().isLoaded(kScene); }));
    EXPECT_EQ(shownText(), "The lamp burned."_q);
}

}  // namespace
}  // namespace tessarine_studio::testing
