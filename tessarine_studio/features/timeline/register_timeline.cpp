/*
 * Hooks the timeline kind into the studio's registries, with its tree menu, folder moves, planning
 * list, operations, live entry and quest goal. The tree callbacks are coroutines that take their
 * TreeRequest by value, turn its string ids into UUIDs and write through TimelineActions. Tree
 * rows carry ids as lower-case strings, so saved ids go through lowerTimelineId before they are
 * compared with a row or given to the host.
 */
#include "features/timeline/register_timeline.h"
#include "features/timeline/timeline_operations.h"

#include "features/timeline/timeline_events.h"

#include "features/timeline/timeline_kind.h"
#include "features/timeline/timeline_editor.h"
#include "features/timeline/timeline_actions.h"
#include "features/timeline/timeline_dialogs.h"
#include "features/timeline/timeline_provider.h"

#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/registry/tab_content.h"
#include "core/registry/tree_entries.h"
#include "core/registry/tree_planning.h"
#include "core/state/consumer.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"

#include "protocol/definitions/project_record.h"

#include <QLabel>

#include "protocol/record_enums.h"

#include <typeinfo>

namespace tessarine_studio {

namespace {

namespace tc = tessarine_client;

// An empty folder id stands for no folder and is not a UUID, so callers test for empty before
// converting one.
tc::UuidValue uuidOf(const QString& id) { return tc::UuidValue::parse(id.toStdString()); }
QString lowerTimelineId(const tc::UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }

// Made in the row's folder from the start. Each call is started before its wait: a by-value
// argument made inside a co_await would be destroyed twice.
QCoro::Task<void> newTimeline(TreeRequest r) {
    auto asking = NewTimelineDialog::show(r.host->dialogParent());
    const auto result = co_await std::move(asking);
    // The wait can end with a cancelled dialog or with the host no longer shown. Either way
    // nothing has been created yet, so stopping here leaves no trace.
    if (!result || !r.host->isShown()) co_return;
    const QString folderId = treeFolderOf(r.row);
    const tc::UuidValue projectId = uuidOf(r.projectId);
    tc::Timeline t;
    t.name = result->name.toStdString();
    t.coordinateMode = result->coordinateMode;
    t.createdAt = tc::DateTime::now();
    t.delineationsCount = 0;
    if (!folderId.isEmpty()) t.folderId = uuidOf(folderId);
    t.projectId = projectId;
    // Just the fields of the chosen mode are filled in: a timestamp timeline gets no values,
    // prefix or suffix, and a numeric one gets no timestamps.
    if (result->coordinateMode == tc::TimelineCoordinateMode::timestamp) {
        t.startTimestamp = result->startTimestamp;
        t.endTimestamp = result->endTimestamp;
    } else {
        t.startValue = result->startValue;
        t.endValue = result->endValue;
        if (result->valuePrefix) t.valuePrefix = result->valuePrefix->toStdString();
        if (result->valueSuffix) t.valueSuffix = result->valueSuffix->toStdString();
    }
    std::exception_ptr failure;
    try {
        auto adding = TimelineActions::addTimeline(r.host->container(), projectId, t);
        const tc::Timeline saved = co_await std::move(adding);
        // The timeline is already saved by now. If the host went away during the save, the record
        // stays and only showing it is skipped.
        if (r.host->isShown()) {
            r.host->reveal(lowerTimelineId(saved.id), folderId);
            r.host->openTab(QStringLiteral("timeline"), lowerTimelineId(saved.id), QString::fromStdString(saved.name));
        }
    } catch (...) {
        // Failures of the save and of reveal or openTab both end up here, and the message is shown
        // after the try block if the host is still shown.
        failure = std::current_exception();
    }
    if (failure && r.host->isShown()) r.host->message(QStringLiteral("Error creating timeline: ") + errorText(failure));
}

// Unlike newTimeline this catches nothing, so a failed delete reaches whoever awaits the task.
QCoro::Task<void> deleteTimeline(TreeRequest r) {
    co_await TimelineActions::deleteTimeline(r.host->container(), uuidOf(r.projectId), uuidOf(r.row.id));
}

// The request names only the row, so the full record is looked up in the project's list and sent
// back with a changed folder and its other fields intact. If the id is not in the list, the move
// ends without an update.
QCoro::Task<void> moveTimeline(TreeRequest r) {
    const tc::UuidValue projectId = uuidOf(r.projectId);
    auto reading = r.host->container().read(timelinesProvider(projectId).future());
    for (tc::Timeline t : co_await std::move(reading)) {
        if (lowerTimelineId(t.id) != r.row.id) continue;
        // An empty argument clears the folder instead of being parsed as an id.
        t.folderId = r.argument.isEmpty() ? std::nullopt : std::optional(uuidOf(r.argument));
        co_await TimelineActions::updateTimeline(r.host->container(), projectId, std::move(t));
        co_return;
    }
}

// The string "timeline" ties the menu, the move and the planning entry to the kind added in
// registerTimeline, and newTimeline opens its tab under it too. Change them together.
KindTree timelineTree() {
    KindTree tree;
    addTreePlanningCreate(tree, QStringLiteral("timelines"), QStringLiteral("New Timeline"), &newTimeline);
    tree.menus.push_back({QStringLiteral("timeline"), 0, [](const TreeRow&, const tc::Project*) {
                              return std::vector<TreeMenuItem>{
                                  treeOpenItem(), treeDivider(),
                                  treeDeleteItem(QStringLiteral("Delete Timeline"), QStringLiteral("timeline"),
                                                 &deleteTimeline)};
                          }});
    tree.moves.push_back({QStringLiteral("timeline"), &moveTimeline});
    tree.planning = TreePlanningCategory{QStringLiteral("timelines"), QStringLiteral("Timelines"), QStringLiteral("timeline"),
                                         QStringLiteral("history_edu_rounded"), QColor::fromRgba(0xFFE6B964), 2,
                                         [](const ConsumerRef& ref, const tc::UuidValue& projectId) {
                                             // Watching, rather than reading once, lets the
                                             // planning list follow later changes to the project's
                                             // timelines.
                                             return treePlanningList(ref.watch(timelinesProvider(projectId)));
                                         }};
    return tree;
}

}  // namespace

void registerTimeline(Registries& registries) {
    // What counts towards quests.
    registries.addQuestGoal(typeid(TimelineCreatedEvent), tessarine_client::QuestGoalType::timelinesCreated);
    KindSpec kind = timelineKind();
    kind.operations = timelineOperationTypes();
    kind.tree = timelineTree();
    // The spec is moved away here, so its operations and tree have to be set before this call.
    registries.addKind(std::move(kind), QStringLiteral("timeline"));
    registries.addLive(QStringLiteral("timeline"), QStringLiteral("timeline"), timelineLive());
}

}  // namespace tessarine_studio
