/*
 * Builds the tree menus of picture books, their pages and comic books. Each menu is bound to a row
 * kind or to the books section, and its items are worked out from the row and project it is asked
 * about. The making and deleting is left to the TreeMake functions passed in; the coroutines here
 * surround them with the host's messages, tabs and confirmation. A wait can outlast the tree, so
 * they ask whether the host is still shown before they use it again.
 */
#include "features/workspace/tree/book_entries.h"

#include "core/state/guarded.h"

#include "protocol/definitions/project_record.h"

namespace tessarine_studio {

namespace {

namespace tc = tessarine_client;
using Items = std::vector<TreeMenuItem>;

// Names both the row kind that carries "New Page" and the tab kind that removePage flushes,
// reloads and selects in, so the two have to stay the same.
const QString kPictureBook = QStringLiteral("pictureBook");

// No project counts as "not a screenplay", so the section entries are still offered then.
bool isScreenplayProject(const tc::Project* project) {
    return project && project->type == tc::ProjectType::screenplay;
}

// Each call is started before its wait: a by-value argument made inside a co_await would be
// destroyed twice.
QCoro::Task<void> addPage(TreeMake make, TreeRequest r) {
    if (!make) {
        r.host->message(QStringLiteral("Not available yet."));
        co_return;
    }
    // Holds a throw from make, from its wait or from openRow until the handler has ended; the
    // message then appears only if the host is still shown.
    std::exception_ptr failure;
    try {
        auto adding = make(r.host->container(), r);
        const std::optional<TreeCreated> page = co_await std::move(adding);
        // An answer without a page opens nothing and says nothing.
        if (page && r.host->isShown()) {
            TreeRow row;
            row.kind = QStringLiteral("pictureBookPage");
            row.id = page->id;
            row.label = page->name;
            // The menu sits on the book's row, so that row becomes the page's owner. removePage
            // depends on the same link to find the book's tab.
            row.ownerId = r.row.id;
            row.ownerLabel = r.row.label;
            r.host->openRow(row);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && r.host->isShown()) r.host->message(QStringLiteral("Could not add page: ") + errorText(failure));
}

QCoro::Task<void> removePage(TreeMake make, TreeRequest r) {
    if (r.row.ownerId.isEmpty() || r.row.id.isEmpty()) co_return;
    // The captures live in this function object and not in the coroutine's frame, so the object
    // has to outlive the task it starts. Nothing is caught inside: a failed flush or delete leaves
    // through the action and skips the reload.
    std::function<QCoro::Task<void>()> action = [make, r]() -> QCoro::Task<void> {
        // An open studio saves first, so its autosave cannot write the page back.
        auto flushing = r.host->flushTab(kPictureBook, r.row.ownerId);
        co_await std::move(flushing);
        // If the tree went away during the flush, the action ends before the delete starts and the
        // page stays.
        if (!r.host->isShown()) co_return;
        std::optional<TreeCreated> next;
        if (make) {
            auto removing = make(r.host->container(), r);
            next = co_await std::move(removing);
        } else {
            r.host->message(QStringLiteral("Not available yet."));
        }
        if (!r.host->isShown()) co_return;
        // The reload comes before the selection, which would otherwise be made in content about to
        // be replaced. An empty id is passed when there is no page to select.
        r.host->reloadTab(kPictureBook, r.row.ownerId);
        r.host->selectInTab(kPictureBook, r.row.ownerId, next ? next->id : QString());
    };
    co_await r.host->confirmDelete(QStringLiteral("Delete page?"),
                                   QStringLiteral("This removes ") + r.row.label +
                                       QStringLiteral(" and all of its illustrations and text blocks."),
                                   std::move(action));
}

TreeMenuContribution sectionEntry(int place, TreeMenuItem entry) {
    // The entry is captured by copy, so the contribution does not depend on this call's arguments.
    // The project's type is checked each time the menu is asked for.
    return {treeSectionMenu(QStringLiteral("books")), place,
            [entry](const TreeRow&, const tc::Project* project) {
                return isScreenplayProject(project) ? Items{} : Items{entry};
            }};
}

}  // namespace

KindTree pictureBookTree(TreeMake newBook, TreeMake addPageMake, TreeMake deletePage) {
    KindTree tree;
    tree.menus.push_back(sectionEntry(20, treeCreateItem(QStringLiteral("New Picture Book"),
                                                         QStringLiteral("auto_stories_outlined"), kPictureBook,
                                                         std::move(newBook))));
    // The item keeps its own make and hands addPage a copy on each use, so it can be chosen again
    // and a running coroutine does not depend on the menu.
    const TreeMenuItem newPage =
        treeItem(QStringLiteral("New Page"), QStringLiteral("note_add_outlined"),
                 [make = std::move(addPageMake)](TreeRequest r) { return addPage(make, std::move(r)); });
    tree.menus.push_back({kPictureBook, 0, [newPage](const TreeRow&, const tc::Project*) {
                              return Items{treeOpenItem(), newPage};
                          }});
    const TreeMenuItem remove =
        treeDangerItem(QStringLiteral("Delete Page"), QStringLiteral("delete_outline"),
                       [make = std::move(deletePage)](TreeRequest r) { return removePage(make, std::move(r)); });
    // The same row kind that addPage gives the row it opens.
    tree.menus.push_back({QStringLiteral("pictureBookPage"), 0, [remove](const TreeRow&, const tc::Project*) {
                              return Items{treeOpenItem(), treeDivider(), remove};
                          }});
    return tree;
}

KindTree comicBookTree(TreeMake newBook) {
    KindTree tree;
    tree.menus.push_back(sectionEntry(30, treeCreateItem(QStringLiteral("New Comic Book"),
                                                         QStringLiteral("view_quilt_outlined"),
                                                         QStringLiteral("comicBook"), std::move(newBook))));
    tree.menus.push_back({QStringLiteral("comicBook"), 0, [](const TreeRow&, const tc::Project*) {
                              return Items{treeOpenItem()};
                          }});
    return tree;
}

}  // namespace tessarine_studio
