#pragma once

// What the author's last save tells the top bar: when it happened. Editors report here; the bar
// shows it and, from the first report on, the project's word count as the server counts it
// (projectWordCountProvider, which the saving editor invalidates).

#include "core/state/provider.h"

#include <QDateTime>

#include <optional>

namespace tessarine_studio {

struct SaveReport {
    std::optional<QDateTime> lastSaved;
    // Raised by every report.
    int revision = 0;
};

class SaveReportNotifier : public Notifier<SaveReport> {
public:
    SaveReport build() override { return {}; }
    void saved(const QDateTime& at);
};

extern const NotifierProvider<SaveReportNotifier> saveReportProvider;

}  // namespace tessarine_studio
