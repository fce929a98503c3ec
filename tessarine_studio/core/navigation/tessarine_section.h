#pragma once

// The eleven sections of the studio and the way any screen asks for one.

#include "core/state/provider.h"

#include <QString>

#include <array>
#include <optional>

namespace tessarine_studio {

// In declaration order, which is also the order of the navigation entries.
enum class TessarineSection {
    dashboard,
    projects,
    workspace,
    tasks,
    collaboration,
    social,
    quests,
    tools,
    importExport,
    settings,
    activityLog,
};

inline constexpr std::array<TessarineSection, 11> kTessarineSections = {
    TessarineSection::dashboard,     TessarineSection::projects, TessarineSection::workspace,   TessarineSection::tasks,
    TessarineSection::collaboration, TessarineSection::social,   TessarineSection::quests,      TessarineSection::tools,
    TessarineSection::importExport,  TessarineSection::settings, TessarineSection::activityLog,
};

inline constexpr int kContentPositionCount = 11;

// The label of the section's navigation entry; empty for the activity log, which has none.
QString sectionLabel(TessarineSection section);
// The name used where a section is shown without a navigation entry ("Activity Log").
QString sectionTitle(TessarineSection section);
// The place of the section's screen in the content frame (quests sits after settings).
int contentPosition(TessarineSection section);
// The section whose screen stands at that place of the content frame.
TessarineSection sectionAtContentPosition(int position);
// "TessarineSection.dashboard", …
QString sectionText(TessarineSection section);

// A screen that wants another section sets the state; the main screen clears it and goes there.
class RequestedSectionNotifier : public Notifier<std::optional<TessarineSection>> {
public:
    std::optional<TessarineSection> build() override { return std::nullopt; }
    void request(TessarineSection section) { setState(section); }
    void clear() { setState(std::nullopt); }
};
extern const NotifierProvider<RequestedSectionNotifier> requestedSectionProvider;

}  // namespace tessarine_studio
