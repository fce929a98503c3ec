/*
 * Turns a section into its label, its page title, its place among the content pages and its text
 * form, and a place back into a section. contentPosition() holds the only table of places, and
 * sectionAtContentPosition() searches that table, so the two directions cannot drift apart. The
 * functions keep no state.
 */
#include "core/navigation/tessarine_section.h"

namespace tessarine_studio {

QString sectionLabel(TessarineSection section) {
    // Without a default case, compilers can warn when a new section is missing here; the return
    // after the switch serves values outside the enum.
    switch (section) {
        case TessarineSection::dashboard:
            return QStringLiteral("Dashboard");
        case TessarineSection::projects:
            return QStringLiteral("Projects");
        case TessarineSection::workspace:
            return QStringLiteral("Workspace");
        case TessarineSection::tasks:
            return QStringLiteral("Tasks");
        case TessarineSection::collaboration:
            return QStringLiteral("Collaboration");
        case TessarineSection::social:
            return QStringLiteral("Social");
        case TessarineSection::quests:
            return QStringLiteral("Quests");
        case TessarineSection::tools:
            return QStringLiteral("Tools");
        case TessarineSection::importExport:
            return QStringLiteral("Import / Export");
        case TessarineSection::settings:
            return QStringLiteral("Settings");
        // The activity log has an empty label; sectionTitle() supplies its name.
        case TessarineSection::activityLog:
            return QString();
    }
    return QString();
}

QString sectionTitle(TessarineSection section) {
    if (section == TessarineSection::activityLog) return QStringLiteral("Activity Log");
    return sectionLabel(section);
}

int contentPosition(TessarineSection section) {
    switch (section) {
        case TessarineSection::dashboard:
            return 0;
        case TessarineSection::projects:
            return 1;
        case TessarineSection::workspace:
            return 2;
        case TessarineSection::tasks:
            return 3;
        case TessarineSection::collaboration:
            return 4;
        case TessarineSection::social:
            return 5;
        // Places do not follow the order of the cases: quests comes after settings (8), while
        // tools follows social (5) directly.
        case TessarineSection::quests:
            return 9;
        case TessarineSection::tools:
            return 6;
        case TessarineSection::importExport:
            return 7;
        case TessarineSection::settings:
            return 8;
        case TessarineSection::activityLog:
            return 10;
    }
    return 10;
}

// A place that no section has, such as -1 or 11, gives the activity log, matching the fallback of
// contentPosition().
TessarineSection sectionAtContentPosition(int position) {
    for (TessarineSection s : kTessarineSections)
        if (contentPosition(s) == position) return s;
    return TessarineSection::activityLog;
}

QString sectionText(TessarineSection section) {
    // Indexed by the enum's numeric value, so the names must stand in the order of the
    // enumerators, and a new section needs its name at the same index.
    static const char* const names[] = {"dashboard", "projects", "workspace",    "tasks",    "collaboration", "social",
                                        "quests",    "tools",    "importExport", "settings", "activityLog"};
    return QStringLiteral("TessarineSection.") + QString::fromLatin1(names[static_cast<int>(section)]);
}

const NotifierProvider<RequestedSectionNotifier> requestedSectionProvider{"requestedSectionProvider"};

}  // namespace tessarine_studio
