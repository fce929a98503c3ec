/*
 * Gives the tree its plot commands and enters the plot feature into the registries. registerPlot
 * is the way in: it completes the plot kind with its operation types and with the tree built by
 * plotTree, whose menus, moves and planning category point at the coroutines here. Those
 * coroutines take a TreeRequest, turn its string ids into UUIDs and work through the plot
 * providers and PlotActions. After a wait they ask isShown() again before they use the host's
 * dialogs, tabs or messages, because the host may have gone in the meantime.
 */
#include "features/plot/register_plot.h"
#include "features/plot/plot_operations.h"

#include "features/plot/plot_events.h"

#include "features/plot/plot_kind.h"
#include "core/registry/registries.h"
#include "core/registry/tree_entries.h"
#include "core/registry/tree_planning.h"
#include "core/state/consumer.h"
#include "core/state/guarded.h"
#include "features/plot/plot_actions.h"
#include "features/plot/plot_name_dialogs.h"
#include "features/plot/plot_providers.h"
#include "features/plot/plot_screen.h"
#include "features/plot/plot_thread_providers.h"

#include "protocol/uuid_value.h"

#include "protocol/record_enums.h"

#include <typeinfo>

namespace tessarine_studio {

namespace {

namespace tc = tessarine_client;

tc::UuidValue uuidOf(const QString& id) { return tc::UuidValue::parse(id.toStdString()); }
// Lower-cases the text, so a row or tab made here spells the id one way whatever case toString()
// yields.
QString lowerPlotId(const tc::UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// Each call is started before its wait: a by-value argument made inside a co_await would be
// destroyed twice.
QCoro::Task<void> newPlot(TreeRequest r) {
    auto asking = NewPlotDialog::show(r.host->dialogParent());
    const auto result = co_await std::move(asking);
    // An empty result, or a host no longer shown, ends the command before anything is created.
    if (!result || !r.host->isShown()) co_return;
    const QString folderId = treeFolderOf(r.row);
    // Holds what the try block threw: a failed create and a failed folder move both skip reveal
    // and openTab and reach the one message at the end.
    std::exception_ptr failure;
    try {
        auto creating = PlotActions::createPlot(r.host->container(), NewPlotDialog::toRequest(uuidOf(r.projectId), *result));
        const tc::Plot plot = co_await std::move(creating);
        TreeRow made;
        made.kind = QStringLiteral("plot");
        made.id = lowerPlotId(plot.id);
        made.label = QString::fromStdString(plot.name);
        // The folder is applied as a second step, because moveToFolder needs the id that the
        // create returned.
        if (!folderId.isEmpty() && r.host->isShown()) {
            auto moving = r.host->moveToFolder(made, folderId);
            co_await std::move(moving);
        }
        if (r.host->isShown()) {
            r.host->reveal(made.id, folderId);
            r.host->openTab(made.kind, made.id, made.label);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && r.host->isShown()) r.host->message(QStringLiteral("Error creating plot: ") + errorText(failure));
}

QCoro::Task<void> renamePlot(TreeRequest r) {
    const tc::UuidValue projectId = uuidOf(r.projectId);
    auto reading = r.host->container().read(plotProvider(uuidOf(r.row.id)).future());
    const auto plot = co_await std::move(reading);
    // Without a plot, or with the host gone, no dialog opens and the command ends silently.
    if (plot && r.host->isShown()) co_await RenamePlotDialog::show(r.host->dialogParent(), r.host->container(), *plot, projectId);
}

QCoro::Task<void> deletePlot(TreeRequest r) {
    co_await PlotActions::deletePlot(r.host->container(), uuidOf(r.projectId), uuidOf(r.row.id));
}

// Moves by saving the whole record: the plot is read, only folderId is changed, and the copy goes
// through updatePlot. r.argument is the target folder's id; an empty one clears folderId and so
// takes the plot out of its folder.
QCoro::Task<void> movePlot(TreeRequest r) {
    auto reading = r.host->container().read(plotProvider(uuidOf(r.row.id)).future());
    const auto plot = co_await std::move(reading);
    if (!plot) co_return;
    tc::Plot moved = *plot;
    moved.folderId = r.argument.isEmpty() ? std::nullopt : std::optional(uuidOf(r.argument));
    co_await PlotActions::updatePlot(r.host->container(), uuidOf(r.projectId), moved);
}

KindTree plotTree() {
    KindTree tree;
    addTreePlanningCreate(tree, QStringLiteral("plots"), QStringLiteral("New Plot"), &newPlot);
    tree.menus.push_back({QStringLiteral("plot"), 0, [](const TreeRow&, const tc::Project*) {
                              return std::vector<TreeMenuItem>{
                                  treeOpenItem(),
                                  treeItem(QStringLiteral("Rename"), QStringLiteral("edit_outlined"), &renamePlot,
                                           TreeKey::rename),
                                  treeDivider(),
                                  treeDeleteItem(QStringLiteral("Delete Plot"), QStringLiteral("plot"), &deletePlot)};
                          }});
    tree.moves.push_back({QStringLiteral("plot"), &movePlot});
    tree.planning = TreePlanningCategory{QStringLiteral("plots"), QStringLiteral("Plots"), QStringLiteral("plot"),
                                         QStringLiteral("timeline_rounded"), QColor::fromRgba(0xFF5BA4E6), 3,
                                         [](const ConsumerRef& ref, const tc::UuidValue& projectId) {
                                             return treePlanningList(ref.watch(plotsProvider(projectId)));
                                         }};
    return tree;
}

}  // namespace

void registerPlot(Registries& registries) {
    // What counts towards quests.
    registries.addQuestGoal(typeid(PlotCreatedEvent), tessarine_client::QuestGoalType::plotsCreated);
    KindSpec kind = plotKind();
    kind.operations = plotOperationTypes();
    kind.tree = plotTree();
    // The kind is moved away here, so its operations and tree have to be set before this call.
    registries.addKind(std::move(kind), QStringLiteral("plot"));
    registries.addLive(QStringLiteral("plot"), QStringLiteral("plot"), plotLive());
    registries.addKind(plotGridKind(), QStringLiteral("plot"));
    registries.addLive(QStringLiteral("plotThread"), QStringLiteral("plot"), plotThreadLive());
}

}  // namespace tessarine_studio
