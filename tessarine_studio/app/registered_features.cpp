/*
 * Runs the registration function of each listed feature on one Registries object and offers that
 * list in two ways. startRegistries() fills a fresh set and checks its sections for the studio's
 * start. A constant initialised while the library loads hands the same function to
 * setStudioRegistration(), so that containers without registries of their own are filled from the
 * same list. A feature left out here is therefore missing on both paths.
 */
#include "app/registered_features.h"

#include "core/registry/registries.h"
#include "features/boards/register_boards.h"
#include "features/collaboration/register_collaboration.h"
#include "features/comics/register_comics.h"
#include "features/command_palette/register_command_palette.h"
#include "features/covers/register_covers.h"
#include "features/dashboard/register_dashboard.h"
#include "features/export/register_export.h"
#include "features/illustrations/register_illustrations.h"
#include "features/import/register_import.h"
#include "features/plot/register_plot.h"
#include "features/manuscript/register_manuscript.h"
#include "features/mind_map/register_mind_map.h"
#include "features/notifications/register_notifications.h"
#include "features/onboarding/register_onboarding.h"
#include "features/picture_books/register_picture_books.h"
#include "features/projects_home/register_projects_home.h"
#include "features/quests/register_quests.h"
#include "features/workspace/register_workspace.h"
#include "features/structure/register_structure.h"
#include "features/support/register_support.h"
#include "features/timeline/register_timeline.h"
#include "features/tools/register_tools.h"
#include "features/tasks/register_tasks.h"
#include "features/screenplay/register_screenplay.h"
#include "features/settings/register_settings.h"
#include "features/social/register_social.h"
#include "features/writing_rail/register_writing_rail.h"
#include "features/world/register_world.h"

namespace tessarine_studio {

// Adds to the set it is given and creates none, so the caller decides how long the registrations
// live. A new feature needs its header above and its call here.
void registerFeatures(Registries& registries) {
    registerProjectsHome(registries);
    registerWorkspace(registries);
    registerStructure(registries);
    registerTimeline(registries);
    registerTasks(registries);
    registerPlot(registries);
    registerManuscript(registries);
    registerScreenplay(registries);
    registerBoards(registries);
    registerMindMap(registries);
    registerWritingRail(registries);
    registerWorld(registries);
    registerExport(registries);
    registerImport(registries);
    registerCollaboration(registries);
    registerSettings(registries);
    registerNotifications(registries);
    registerIllustrations(registries);
    registerPictureBooks(registries);
    registerComics(registries);
    registerCovers(registries);
    registerTools(registries);
    registerSocial(registries);
    registerDashboard(registries);
    registerQuests(registries);
    registerOnboarding(registries);
    registerCommandPalette(registries);
    registerSupport(registries);
}

namespace {
// Installed when the library loads, for the containers that are given no registries of their own.
const bool kRegistrationInstalled = (setStudioRegistration(&registerFeatures), true);
}  // namespace

// Returns a new set on each call, shared with nobody but the caller.
std::shared_ptr<Registries> startRegistries() {
    (void)kRegistrationInstalled;
    auto registries = std::make_shared<Registries>();
    registerFeatures(*registries);
    // Has to come last: before the features are registered, their sections would have no screen
    // and the check would throw.
    checkSections(*registries);
    return registries;
}

}  // namespace tessarine_studio
