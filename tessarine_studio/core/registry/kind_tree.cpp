/*
 * Builds the menu entries that features contribute to the project tree. The plain builders only
 * fill in a TreeMenuItem; the two coroutines do the work once an entry is chosen, reaching the
 * tree through the request's host.
 */
#include "core/registry/kind_tree.h"

namespace tessarine_studio {

namespace {

QCoro::Task<void> openRow(TreeRequest r) {
    r.host->openRow(r.row);
    co_return;
}

QCoro::Task<void> createAndOpen(TreeMake make, QString tabKind, TreeRequest r) {
    // Tested when the entry is chosen, so an entry without a make still appears in its menu.
    if (!make) {
        r.host->message(QStringLiteral("Not available yet."));
        co_return;
    }
    // Started before the wait: a by-value argument made inside the co_await would be destroyed twice.
    auto making = make(r.host->container(), r);
    const std::optional<TreeCreated> made = co_await std::move(making);
    // A cancelled dialog gives no value. If the tree went away during the wait, the record stays
    // made but no tab opens.
    if (made && r.host->isShown()) r.host->openTab(tabKind, made->id, made->name);
}

}  // namespace

QString treeSectionMenu(const QString& section) { return QStringLiteral("section:") + section; }

TreeMenuItem treeItem(QString label, QString icon, TreeRun run, TreeKey key) {
    TreeMenuItem e;
    e.label = std::move(label);
    e.icon = std::move(icon);
    e.run = std::move(run);
    e.key = key;
    return e;
}

TreeMenuItem treeDangerItem(QString label, QString icon, TreeRun run, TreeKey key) {
    TreeMenuItem e = treeItem(std::move(label), std::move(icon), std::move(run), key);
    e.danger = true;
    return e;
}

TreeMenuItem treeDivider() {
    TreeMenuItem e;
    // run stays empty here, as in a submenu; calling it would throw std::bad_function_call, so
    // check sort first.
    e.sort = TreeMenuItem::Sort::divider;
    return e;
}

TreeMenuItem treeSubmenu(QString label, QString icon, std::vector<TreeMenuItem> children) {
    TreeMenuItem e;
    e.sort = TreeMenuItem::Sort::submenu;
    e.label = std::move(label);
    e.icon = std::move(icon);
    e.children = std::move(children);
    return e;
}

TreeMenuItem treeOpenItem() { return treeItem(QStringLiteral("Open"), QStringLiteral("open_in_new"), &openRow); }

TreeMenuItem treeCreateItem(QString label, QString icon, QString tabKind, TreeMake make) {
    return treeItem(std::move(label), std::move(icon),
                    [make = std::move(make), tabKind = std::move(tabKind)](TreeRequest r) {
                        // A plain lambda, not a coroutine: make and tabKind are copied into
                        // createAndOpen's frame, which outlives the menu, and the entry can run
                        // again.
                        return createAndOpen(make, tabKind, std::move(r));
                    });
}

QString treeCannotBeUndone(const QString& label) {
    return QStringLiteral("Delete \"") + label + QStringLiteral("\"? This cannot be undone.");
}

}  // namespace tessarine_studio
