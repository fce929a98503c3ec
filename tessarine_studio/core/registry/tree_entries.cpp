/*
 * Builds the tree's shared create and delete menu entries and runs the work behind them. An entry
 * holds a callback that starts a coroutine with the row's request; the coroutine then drives the
 * tree through the request's host. Creation runs in steps that each wait for the one before: make,
 * file into the folder, reveal, open the tab. Deletion hands its work to the host's confirmation
 * instead of running it directly.
 */
#include "core/registry/tree_entries.h"

#include "core/state/guarded.h"

namespace tessarine_studio {

namespace {

QCoro::Task<void> createPlanningRecord(TreeMake make, QString tabKind, TreeRequest r) {
    const QString folderId = treeFolderOf(r.row);
    // Started before the wait: a by-value argument made inside the co_await would be destroyed twice.
    auto making = make(r.host->container(), r);
    const std::optional<TreeCreated> made = co_await std::move(making);
    // No record means there is nothing to file or open. The host is asked again after each wait,
    // since the tree may have gone from view meanwhile.
    if (!made || !r.host->isShown()) co_return;
    QString filedIn = folderId;
    if (!folderId.isEmpty()) {
        TreeRow row;
        row.kind = tabKind;
        row.id = made->id;
        row.label = made->name;
        try {
            auto moving = r.host->moveToFolder(row, folderId);
            co_await std::move(moving);
        } catch (...) {
            // A failed move is reported but not passed on: the record exists, so it is revealed at
            // the top level and still opened.
            reportError(QStringLiteral("WorkspaceTree"), std::current_exception());
            filedIn.clear();
        }
    }
    if (!r.host->isShown()) co_return;
    r.host->reveal(made->id, filedIn);
    r.host->openTab(tabKind, made->id, made->name);
}

QCoro::Task<void> confirmAndDelete(QString title, QString tabKind, TreeRun remove, TreeRequest r) {
    std::function<QCoro::Task<void>()> action = [remove, tabKind, r]() -> QCoro::Task<void> {
        // The tab is closed before the removal starts, and only once this action is run.
        if (!tabKind.isEmpty()) r.host->closeTab(tabKind, r.row.id);
        auto removing = remove(r);
        co_await std::move(removing);
    };
    co_await r.host->confirmDelete(title, treeCannotBeUndone(r.row.label), std::move(action));
}

TreeMenuContribution planningMenu(const char* nodeKind, const QString& category, TreeMenuItem entry) {
    return TreeMenuContribution{QString::fromLatin1(nodeKind), 10,
                                [category, entry](const TreeRow& row, const tessarine_client::Project*) {
                                    // The node kind alone matches rows of every category, so rows
                                    // of other categories get an empty list here.
                                    return row.type == category ? std::vector<TreeMenuItem>{entry}
                                                                : std::vector<TreeMenuItem>{};
                                }};
}

}  // namespace

QString treeFolderOf(const TreeRow& row) {
    return row.kind == QLatin1String("planningFolder") ? row.id : QString();
}

void addTreePlanningCreate(KindTree& tree, const QString& category, const QString& label, TreeRun run) {
    const TreeMenuItem entry = treeItem(label, QStringLiteral("add"), std::move(run));
    for (const char* nodeKind : {"planningCat", "planningFolder"})
        tree.menus.push_back(planningMenu(nodeKind, category, entry));
}

void addTreePlanningCreate(KindTree& tree, const QString& category, const QString& label, const QString& tabKind,
                           TreeMake make) {
    addTreePlanningCreate(tree, category, label, [make = std::move(make), tabKind](TreeRequest r) {
        // The coroutine receives its own copies of make and tabKind, so it does not depend on this
        // lambda while suspended.
        return createPlanningRecord(make, tabKind, std::move(r));
    });
}

TreeMenuItem treeDeleteItem(const QString& title, const QString& tabKind, TreeRun remove) {
    return treeDangerItem(QStringLiteral("Delete"), QStringLiteral("delete"),
                          [title, tabKind, remove = std::move(remove)](TreeRequest r) {
                              return confirmAndDelete(title, tabKind, remove, std::move(r));
                          },
                          TreeKey::remove);
}

}  // namespace tessarine_studio
