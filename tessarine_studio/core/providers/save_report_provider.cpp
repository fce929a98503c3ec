#include "core/providers/save_report_provider.h"

namespace tessarine_studio {

void SaveReportNotifier::saved(const QDateTime& at) {
    SaveReport next = state();
    next.lastSaved = at;
    ++next.revision;
    setState(std::move(next));
}

const NotifierProvider<SaveReportNotifier> saveReportProvider{"saveReportProvider"};

}  // namespace tessarine_studio
