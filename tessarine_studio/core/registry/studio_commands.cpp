/*
 * Lists needs as the same strings Registries::ownerOf() takes, so each can be checked for an
 * owner: section needs first, in kTessarineSections order, then command names.
 */
#include "core/registry/studio_commands.h"

namespace tessarine_studio {

const std::vector<QString>& shippedNeeds() {
    // Built once, on the first call, and shared by later callers. Taking each name from its
    // Command constant keeps the list in step when a name changes.
    static const std::vector<QString> needs = [] {
        std::vector<QString> list;
        for (TessarineSection s : kTessarineSections) list.push_back(sectionNeed(s));
        for (const char* name :
             {commands::showNewProject.name, commands::showProjectDetails.name, commands::showEditProject.name,
              commands::showExportProject.name, commands::togglePinProject.name, commands::deleteProject.name,
              commands::openCommandPalette.name, commands::showSetupWizard.name, commands::showSupport.name,
              commands::showFeedback.name, commands::notificationBell.name,
              commands::authorStreams.name, commands::desktopBarShown.name, commands::notificationSettingsTab.name,
              commands::teamChatButtons.name, commands::celebrationOverlay.name})
            list.push_back(QString::fromUtf8(name));
        return list;
    }();
    return needs;
}

}  // namespace tessarine_studio
