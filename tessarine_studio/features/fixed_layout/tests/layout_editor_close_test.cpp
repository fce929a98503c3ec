/*
 * Checks how a layout editor's tab tells the rest of the app about unsaved work and gets it saved
 * on closing or quitting. layoutEditorTabContent wraps a FakeStudio in a handle and enters it
 * among the open editors of the container; flushes asked of either one arrive at the studio and
 * stay suspended until its gate object is renamed. Deleting the studio must leave the handle
 * usable and take the entry off the list.
 */
#include "features/fixed_layout/layout_editor_close.h"

#include "core/providers/open_editors.h"
#include "core/state/provider_container.h"

#include "test_task.h"
#include "test_wait.h"

#include <QCoro/QCoroSignal>
#include <QWidget>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_testing::waitForTask;

// A studio whose save to the server runs until the test releases it.
class FakeStudio : public QWidget, public LayoutEditorClosing {
public:
    bool dirty = true;
    int flushes = 0;
    int kept = 0;
    QObject gate;

    bool hasUnsavedChanges() const override { return dirty; }
    QCoro::Task<void> flushForClose() override { return run(this); }
    // Counts only while dirty, so a count of 1 also proves that the flush had not finished.
    void keepUnsaved() override {
        if (dirty) ++kept;
    }

private:
    // Clears dirty only after the gate opens, so the studio reports unsaved changes for as long as
    // the save runs.
    static QCoro::Task<void> run(FakeStudio* self) {
        ++self->flushes;
        co_await qCoro(&self->gate, &QObject::objectNameChanged);
        self->dirty = false;
    }
};

TEST(LayoutEditorClose, TheTabHandleFollowsTheStudioAndFlushesIt) {
    ProviderContainer container;
    auto* studio = new FakeStudio;
    const TabContent content = layoutEditorTabContent(container, studio, studio);
    EXPECT_EQ(content.widget, studio);
    ASSERT_TRUE(content.editor);
    EXPECT_TRUE(content.editor->hasUnsavedChanges());
    bool flushed = false;
    // The handle is passed by value, so the coroutine's frame shares ownership of it during the
    // wait.
    auto flush = [](std::shared_ptr<TabEditorHandle> handle, bool* done) -> QCoro::Task<void> {
        co_await handle->flush();
        *done = true;
    }(content.editor, &flushed);
    tessarine_testing::drainEvents();
    EXPECT_FALSE(flushed);  // the close waits for the save
    studio->gate.setObjectName(QStringLiteral("saved"));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return flushed; }));
    EXPECT_FALSE(content.editor->hasUnsavedChanges());
    // The studio has no parent widget, so the test deletes it; content.editor still holds the
    // handle.
    delete studio;
    EXPECT_FALSE(content.editor->hasUnsavedChanges());
    waitForTask(content.editor->flush());  // a studio gone has nothing to flush
}

TEST(LayoutEditorClose, QuittingFlushesThenKeepsWhatIsStillUnsaved) {
    ProviderContainer container;
    const auto editors = container.read(openEditorsProvider);
    auto* studio = new FakeStudio;
    const TabContent content = layoutEditorTabContent(container, studio, studio);
    EXPECT_EQ(editors->size(), 1);
    EXPECT_TRUE(editors->hasUnsavedChanges());
    // The save never ends: the cap runs out and what is unsaved goes to disk.
    waitForTask(editors->flushAll(std::chrono::milliseconds(50)));
    EXPECT_EQ(studio->flushes, 1);
    EXPECT_EQ(studio->kept, 1);
    delete studio;
    EXPECT_EQ(editors->size(), 0);
}

}  // namespace
}  // namespace tessarine_studio
