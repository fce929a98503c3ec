#pragma once

// What the author's last save tells the top bar: when it happened. Editors report here; the bar
// shows it and, from the first report on, the project's word count as the server counts it
// (projectWordCountProvider, which the saving editor invalidates).

#include "core/state/provider.h"

#include <QDateTime>

#include <optional>
#include <set>

namespace tessarine_studio {

struct SaveReport {
    std::optional<QDateTime> lastSaved;
    // Raised by every report.
    int revision = 0;
    // The editors that hold edits not saved yet: the bar does not say "Auto-saved" meanwhile.
    std::set<const void*> unsaved;
};

class SaveReportNotifier : public Notifier<SaveReport> {
public:
    SaveReport build() override { return {}; }
    void saved(const QDateTime& at);
    // An editor (any stable address of its own) has, or no longer has, unsaved edits.
    void setUnsaved(const void* editor, bool unsaved);
};

extern const NotifierProvider<SaveReportNotifier> saveReportProvider;

}  // namespace tessarine_studio
