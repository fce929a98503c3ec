/*
 * Registers the structure feature with the studio's registries: its operation types, its tree and
 * five project commands. The three dialog commands return nothing and start their coroutine
 * through launch, so the caller does not wait for the dialog. Pinning and deleting return the task
 * itself and go straight to ProjectActions.
 */
#include "features/structure/register_structure.h"
#include "features/structure/manuscript_operations.h"

#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"
#include "core/state/guarded.h"
#include "features/structure/dialogs/create_dialogs.h"
#include "features/structure/dialogs/project_dialogs.h"
#include "features/structure/project_actions.h"
#include "features/structure/structure_tree.h"

#include "protocol/definitions/project_record.h"

namespace tessarine_studio {

using tessarine_client::Project;
using tessarine_client::UuidValue;

namespace {

// Tree and commands are registered under this one owner name, and the operation types below use
// the same text.
const QString kOwner = QStringLiteral("structure");

}  // namespace

void registerStructure(Registries& registries) {
    registries.addOperationTypes(QStringLiteral("structure"), manuscriptOperationTypes());
    registries.addTree(structureTree(), kOwner);
    registries.addCommand(
        commands::showNewProject, kOwner,
        std::function<void(QWidget*, ProviderContainer&)>([](QWidget* context, ProviderContainer& scope) {
            // The inner lambda captures nothing, because a coroutine's captures die with the
            // lambda object while its parameters live in the frame. As a QPointer parameter the
            // widget reads as null once destroyed. The scope stays a reference and must outlive
            // the dialog.
            launch(QStringLiteral("NewProjectDialog"),
                   [](QPointer<QWidget> context, ProviderContainer& scope) -> QCoro::Task<void> {
                       co_await structure::NewProjectDialog::show(context, scope);
                   }(context, scope));
        }));
    registries.addCommand(
        commands::showProjectDetails, kOwner,
        std::function<void(QWidget*, ProviderContainer&, const Project&, const ProjectDetailsArgs&)>(
            [](QWidget* context, ProviderContainer& scope, const Project& project, const ProjectDetailsArgs& args) {
                launch(QStringLiteral("ProjectDetailsDialog"),
                       structure::ProjectDetailsDialog::show(context, scope, project, args));
            }));
    registries.addCommand(
        commands::showEditProject, kOwner,
        std::function<void(QWidget*, ProviderContainer&, const Project&)>(
            [](QWidget* context, ProviderContainer& scope, const Project& project) {
                // The project is taken by value, so the frame owns a copy and the caller's
                // reference may end as soon as launch returns.
                launch(QStringLiteral("EditProjectDialog"),
                       [](QPointer<QWidget> context, ProviderContainer& scope, Project project) -> QCoro::Task<void> {
                           co_await structure::EditProjectDialog::show(context, scope, project);
                       }(context, scope, project));
            }));
    // The task goes back to the caller, who awaits it and sees its failure.
    registries.addCommand(
        commands::togglePinProject, kOwner,
        std::function<QCoro::Task<void>(ProviderContainer&, UuidValue)>(
            [](ProviderContainer& scope, UuidValue id) { return ProjectActions::togglePinProject(scope, id); }));
    registries.addCommand(
        commands::deleteProject, kOwner,
        std::function<QCoro::Task<void>(ProviderContainer&, Project)>([](ProviderContainer& scope, Project project) {
            return ProjectActions::deleteProject(scope, std::move(project));
        }));
}

}  // namespace tessarine_studio
