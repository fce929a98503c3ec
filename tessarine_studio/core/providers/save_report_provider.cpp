/*
 * Updates the save report by copying the current state, changing the copy and publishing it whole
 * through setState.
 */
#include "core/providers/save_report_provider.h"

namespace tessarine_studio {

void SaveReportNotifier::saved(const QDateTime& at) {
    SaveReport next = state();
    next.lastSaved = at;
    ++next.revision;
    setState(std::move(next));
}

void SaveReportNotifier::setUnsaved(const void* editor, bool unsaved) {
    // count() is 0 or 1 in a set, so repeating the same flag publishes nothing.
    if (state().unsaved.count(editor) == (unsaved ? 1u : 0u)) return;
    SaveReport next = state();
    if (unsaved) next.unsaved.insert(editor);
    else next.unsaved.erase(editor);
    setState(std::move(next));
}

const NotifierProvider<SaveReportNotifier> saveReportProvider{"saveReportProvider"};

}  // namespace tessarine_studio
