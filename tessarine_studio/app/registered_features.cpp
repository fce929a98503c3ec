#include "app/registered_features.h"

#include "core/registry/registries.h"
#include "features/boards/register_boards.h"
#include "features/collaboration/register_collaboration.h"
#include "features/comics/register_comics.h"
#include "features/covers/register_covers.h"
#include "features/export/register_export.h"
#include "features/illustrations/register_illustrations.h"
#include "features/import/register_import.h"
#include "features/plot/register_plot.h"
#include "features/manuscript/register_manuscript.h"
#include "features/mind_map/register_mind_map.h"
#include "features/notifications/register_notifications.h"
#include "features/picture_books/register_picture_books.h"
#include "features/projects_home/register_projects_home.h"
#include "features/workspace/register_workspace.h"
#include "features/structure/register_structure.h"
#include "features/timeline/register_timeline.h"
#include "features/tasks/register_tasks.h"
#include "features/screenplay/register_screenplay.h"
#include "features/settings/register_settings.h"
#include "features/writing_rail/register_writing_rail.h"
#include "features/world/register_world.h"

namespace tessarine_studio {

namespace {

// A kind whose feature is still to come: its stored tabs keep being read, and show its name.
KindSpec placeholderKind(const char* storedName, const char* label, const char* icon, QRgb colour) {
    KindSpec kind;
    kind.storedName = QString::fromLatin1(storedName);
    kind.label = QString::fromLatin1(label);
    kind.icon = QString::fromLatin1(icon);
    if (colour) kind.colour = QColor::fromRgba(colour);
    return kind;
}

}  // namespace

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

    for (KindSpec kind : {placeholderKind("blogPost", "Blog post", "rss_feed_outlined", 0)})
        registries.addKind(std::move(kind), QStringLiteral("placeholder"));

    // Sections whose features are still to come show their name.
    for (TessarineSection section :
         {TessarineSection::dashboard, TessarineSection::social, TessarineSection::quests, TessarineSection::tools,
          TessarineSection::activityLog})
        registries.addPlaceholderSection(section, QStringLiteral("placeholder"));
}

namespace {
// Installed when the library loads, for the containers that are given no registries of their own.
const bool kRegistrationInstalled = (setStudioRegistration(&registerFeatures), true);
}  // namespace

std::shared_ptr<Registries> startRegistries() {
    (void)kRegistrationInstalled;
    auto registries = std::make_shared<Registries>();
    registerFeatures(*registries);
    checkSections(*registries);
    return registries;
}

}  // namespace tessarine_studio
