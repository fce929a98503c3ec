#pragma once

// How a fixed-layout studio takes part in closing its tab and quitting: the workspace and the
// run's open editors ask whether it holds unsaved work, let it finish saving, and, once the time
// to quit is up, have it keep what is still unsaved on disk.

#include "core/registry/tab_content.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <memory>

class QWidget;

namespace tessarine_studio {

class ProviderContainer;

class LayoutEditorClosing {
public:
    virtual ~LayoutEditorClosing() = default;
    virtual bool hasUnsavedChanges() const = 0;
    // Waits for a running save, saves what is still unsaved, and keeps on disk what could not
    // be saved; completes when that is over.
    virtual QCoro::Task<void> flushForClose() = 0;
    // Keeps on disk at once what is still unsaved (quitting ran out of time).
    virtual void keepUnsaved() = 0;
};

// The tab's content: the studio widget and a handle through which the workspace flushes it. The
// studio also joins the run's open editors until it is destroyed. `editor` lives as long as
// `widget` (it is the widget, or owned by it).
TabContent layoutEditorTabContent(ProviderContainer& container, QWidget* widget, LayoutEditorClosing* editor);

}  // namespace tessarine_studio
