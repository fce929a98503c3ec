/*
 * Makes a layout editor reachable for closing in two ways, through the open-editors registry and
 * through the tab's handle, both leading to the same check and flush. The editor is a raw pointer
 * guarded by a QPointer to its widget, so it must stay valid for as long as the widget lives.
 */
#include "features/fixed_layout/layout_editor_close.h"

#include "core/providers/open_editors.h"
#include "core/state/provider_container.h"

#include <QWidget>

namespace tessarine_studio {

namespace {

// Parameters by value: the coroutine outlives the call that started it.
QCoro::Task<void> flushEditor(QPointer<QObject> alive, LayoutEditorClosing* editor) {
    if (!alive) co_return;
    auto flushing = editor->flushForClose();
    co_await std::move(flushing);
}

class LayoutEditorHandle final : public TabEditorHandle {
public:
    LayoutEditorHandle(QObject* widget, LayoutEditorClosing* editor) : widget_(widget), editor_(editor) {}
    // The widget is tested first, so once it is gone the editor is not touched and the answer is
    // false.
    bool hasUnsavedChanges() const override { return widget_ && editor_->hasUnsavedChanges(); }
    QCoro::Task<void> flush() override { return flushEditor(widget_, editor_); }

private:
    QPointer<QObject> widget_;
    LayoutEditorClosing* editor_;
};

}  // namespace

TabContent layoutEditorTabContent(ProviderContainer& container, QWidget* widget, LayoutEditorClosing* editor) {
    QObject* owner = widget;
    QPointer<QObject> alive(owner);
    // Held weakly, so the destroyed handler does not keep the registry alive; with no registry the
    // tab still gets its handle.
    std::weak_ptr<OpenEditors> editors = container.read(openEditorsProvider);
    if (const auto registry = editors.lock()) {
        const int key = registry->add({[alive, editor] { return alive && editor->hasUnsavedChanges(); },
                                       [alive, editor] { return flushEditor(alive, editor); },
                                       [alive, editor] {
                                           if (alive) editor->keepUnsaved();
                                       }});
        QObject::connect(owner, &QObject::destroyed, [editors, key] {
            if (const auto r = editors.lock()) r->remove(key);
        });
    }
    return TabContent{widget, std::make_shared<LayoutEditorHandle>(owner, editor)};
}

}  // namespace tessarine_studio
