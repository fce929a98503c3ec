/*
 * Builds the context menus of the manuscript tree and holds the coroutines their entries run.
 * structureTree gives each row kind its menus, whose entries point at functions taking a
 * TreeRequest: the host, the row and an argument. Most of these open a dialog or pass one write to
 * ProjectActions, with ids parsed from the row. Deletion goes further: deleteManuscript picks the
 * wording and the write, tabsUnder lists the editors concerned, and closeTabsThenDelete saves them
 * before the write runs. Nothing is kept here between calls; the project is asked of the host each
 * time.
 */
#include "features/structure/structure_tree.h"

#include "features/structure/dialogs/create_dialogs.h"
#include "features/structure/dialogs/custom_page_dialog.h"
#include "features/structure/dialogs/rename_dialogs.h"
#include "features/structure/front_matter.h"
#include "features/structure/project_actions.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <algorithm>

namespace tessarine_studio {

namespace tc = tessarine_client;

namespace {

using Items = std::vector<TreeMenuItem>;
using Write = std::function<QCoro::Task<void>(ProviderContainer&)>;

tc::UuidValue uuid(const QString& id) { return tc::UuidValue::parse(id.toStdString()); }
// Lower case is the form in which ids are compared with row ids and used as tab ids. Comparisons
// are case-sensitive, so an id turned into text another way could miss its row.
QString idText(const tc::UuidValue& id) { return QString::fromStdString(id.toString()).toLower(); }
QString quoted(const QString& label) { return QStringLiteral("\"") + label + QStringLiteral("\""); }

// The result points into the given project, so it is valid only while that project's book list
// stays as it is. Null when there is no project, no book list or no match.
const tc::Book* findBook(const tc::Project* project, const QString& id) {
    if (!project || !project->books) return nullptr;
    for (const auto& b : *project->books)
        if (idText(b.id) == id) return &b;
    return nullptr;
}

// The tabs under a record: editors that close before it goes (so none autosaves into a record
// that no longer exists) and editors that only show it and reload after.
struct Tabs {
    std::vector<std::pair<QString, QString>> close;
    std::vector<std::pair<QString, QString>> reload;
};

// Walks the tree down to the row and collects the tabs of everything below it. A draft with one
// chapter of two scenes gives five to close: corkboard, plotGrid, chapter and two scenes. A part
// matches no branch and gives none, since its chapters survive the deletion.
Tabs tabsUnder(const tc::Project* project, const TreeRow& row) {
    Tabs tabs;
    auto add = [](std::vector<std::pair<QString, QString>>& into, const char* kind, const tc::UuidValue& id) {
        into.emplace_back(QString::fromLatin1(kind), idText(id));
    };
    if (!project || !project->books) return tabs;
    auto chapterTabs = [&](const tc::Chapter& chapter) {
        add(tabs.close, "chapter", chapter.id);
        if (chapter.scenes)
            for (const auto& s : *chapter.scenes) add(tabs.close, "scene", s.id);
    };
    auto draftTabs = [&](const tc::Draft& draft) {
        // Corkboard and plot grid are keyed by the draft's id, the same kind and id that
        // openCorkboard and openPlotGrid use. The two places must agree, or a deleted draft would
        // leave its tab open.
        add(tabs.close, "corkboard", draft.id);
        add(tabs.close, "plotGrid", draft.id);
        if (draft.chapters)
            for (const auto& c : *draft.chapters) chapterTabs(c);
    };
    const QString& kind = row.kind;
    for (const tc::Book& book : *project->books) {
        if (kind == QLatin1String("book") && idText(book.id) == row.id) {
            add(tabs.close, "book", book.id);
            if (book.drafts)
                for (const auto& d : *book.drafts) draftTabs(d);
            return tabs;
        }
        if (!book.drafts) continue;
        for (const tc::Draft& draft : *book.drafts) {
            if (kind == QLatin1String("draft") && idText(draft.id) == row.id) {
                draftTabs(draft);
                return tabs;
            }
            if (!draft.chapters) continue;
            for (const tc::Chapter& chapter : *draft.chapters) {
                if (kind == QLatin1String("chapter") && idText(chapter.id) == row.id) {
                    chapterTabs(chapter);
                    return tabs;
                }
                // For a draft, chapter or part row there is nothing to look for among the scenes,
                // so they are skipped.
                if (kind != QLatin1String("scene") || !chapter.scenes) continue;
                for (const auto& s : *chapter.scenes) {
                    if (idText(s.id) != row.id) continue;
                    add(tabs.close, "scene", s.id);
                    // The chapter's page shows the scene too: it saves first and reloads after.
                    add(tabs.reload, "chapter", chapter.id);
                    return tabs;
                }
            }
        }
    }
    // The row is not in the project, or its kind has no tabs: the deletion then goes ahead without
    // touching an editor.
    return tabs;
}

// Host, tabs and write are taken by value because the frame must own them across the awaits. The
// order matters: flush and close, then write, then reload. An exception from a flush ends the
// coroutine before anything is deleted, and one from the write skips the reloads.
QCoro::Task<void> closeTabsThenDelete(std::shared_ptr<TreeHost> host, Tabs tabs, Write write) {
    for (const auto& [kind, id] : tabs.close) {
        // The flush is awaited before the tab closes, while its editor is still there to save.
        // Tabs go one at a time, in the order tabsUnder listed them.
        co_await host->flushTab(kind, id);
        host->closeTab(kind, id);
    }
    // These tabs stay open, but their unsaved edits must be stored before the reload below
    // replaces what they show.
    for (const auto& [kind, id] : tabs.reload) co_await host->flushTab(kind, id);
    co_await write(host->container());
    for (const auto& [kind, id] : tabs.reload) host->reloadTab(kind, id);
}

// Serves five row kinds with one function: the kind chooses the dialog text and the write, and any
// other kind ends without asking. All that the write needs is copied out of the project and the
// row before the first await, so the project pointer is not used after it.
QCoro::Task<void> deleteManuscript(TreeRequest r) {
    QString title, text;
    Write write;
    const tc::UuidValue id = uuid(r.row.id);
    const std::string label = r.row.label.toStdString();
    const tc::Project* project = r.host->project();
    const QString& kind = r.row.kind;
    if (kind == QLatin1String("book")) {
        title = QStringLiteral("Delete Book");
        text = QStringLiteral("Delete ") + quoted(r.row.label) +
               QStringLiteral(" and all its drafts, chapters, and scenes? This cannot be undone.");
        // Without a project the book is still deleted by its id, with an empty project name and no
        // project id.
        const std::string projectName = project ? project->name : std::string();
        const std::optional<tc::UuidValue> projectId = project ? std::optional(project->id) : std::nullopt;
        // Captured by value, since the write runs after the confirmation and the flushes. The
        // container comes in as a parameter when it is called.
        write = [id, label, projectName, projectId](ProviderContainer& c) {
            return ProjectActions::deleteBook(c, id, label, projectName, projectId);
        };
    } else if (kind == QLatin1String("draft")) {
        title = QStringLiteral("Delete Draft");
        text = QStringLiteral("Delete ") + quoted(r.row.label) +
               QStringLiteral(" and all its chapters and scenes? This cannot be undone.");
        write = [id, label](ProviderContainer& c) { return ProjectActions::deleteDraft(c, id, label); };
    } else if (kind == QLatin1String("part")) {
        title = QStringLiteral("Delete Part");
        text = QStringLiteral("Delete ") + quoted(r.row.label) +
               QStringLiteral("? Its chapters move out of the part (they are not deleted).");
        // A part needs no label here: deletePart takes the id alone.
        write = [id](ProviderContainer& c) { return ProjectActions::deletePart(c, id); };
    } else if (kind == QLatin1String("chapter")) {
        title = QStringLiteral("Delete Chapter");
        text = QStringLiteral("Delete ") + quoted(r.row.label) +
               QStringLiteral(" and all its scenes? This cannot be undone.");
        write = [id, label](ProviderContainer& c) { return ProjectActions::deleteChapter(c, id, label); };
    } else if (kind == QLatin1String("scene")) {
        title = QStringLiteral("Delete Scene");
        text = treeCannotBeUndone(r.row.label);
        write = [id, label](ProviderContainer& c) { return ProjectActions::deleteScene(c, id, label); };
    } else {
        co_return;
    }
    // Not a coroutine itself: the delete's own frame takes copies of what it needs. Named, not a
    // temporary of the awaited call, which the compiler may destroy twice.
    std::function<QCoro::Task<void>()> action = [host = r.host, tabs = tabsUnder(project, r.row), write] {
        return closeTabsThenDelete(host, tabs, write);
    };
    co_await r.host->confirmDelete(title, text, std::move(action));
}

// Like the other entry functions, it takes the request by value: the coroutine's frame then keeps
// host and row alive while the dialog is open. Without a project it does nothing.
QCoro::Task<void> newBook(TreeRequest r) {
    if (const tc::Project* project = r.host->project())
        co_await structure::NewBookDialog::show(r.host->dialogParent(), r.host->container(), *project);
}

QCoro::Task<void> newDraft(TreeRequest r) {
    co_await structure::NewDraftDialog::show(r.host->dialogParent(), r.host->container(), uuid(r.row.id));
}

QCoro::Task<void> renameBook(TreeRequest r) {
    co_await structure::RenameBookDialog::show(r.host->dialogParent(), r.host->container(), uuid(r.row.id),
                                               r.row.label);
}

QCoro::Task<void> setDraftActive(TreeRequest r) {
    co_await ProjectActions::setDraftActive(r.host->container(), uuid(r.row.id));
}

QCoro::Task<void> newChapter(TreeRequest r) {
    co_await structure::NewChapterDialog::show(r.host->dialogParent(), r.host->container(), uuid(r.row.id));
}

QCoro::Task<void> newPart(TreeRequest r) {
    co_await structure::NewPartDialog::show(r.host->dialogParent(), r.host->container(), uuid(r.row.id));
}

QCoro::Task<void> openCorkboard(TreeRequest r) {
    // The row is a draft, so the tab gets the draft's id. Nothing is awaited; co_return makes this
    // a coroutine so that it has the same signature as the other entries.
    r.host->openTab(QStringLiteral("corkboard"), r.row.id, QStringLiteral("Corkboard \u2014 ") + r.row.label);
    co_return;
}

QCoro::Task<void> openPlotGrid(TreeRequest r) {
    r.host->openTab(QStringLiteral("plotGrid"), r.row.id, QStringLiteral("Plot Grid \u2014 ") + r.row.label);
    co_return;
}

QCoro::Task<void> renameDraft(TreeRequest r) {
    co_await structure::RenameDraftDialog::show(r.host->dialogParent(), r.host->container(), uuid(r.row.id),
                                                r.row.label);
}

// For a part row, ownerId is the draft's id and id the part's own. Without an owner there is no
// draft to create the chapter in, so nothing happens.
QCoro::Task<void> newChapterInPart(TreeRequest r) {
    if (!r.row.ownerId.isEmpty())
        co_await ProjectActions::createChapterInPart(r.host->container(), uuid(r.row.ownerId), uuid(r.row.id));
}

// Runs for both Move Up and Move Down; an argument other than "up" means down. A part already at
// the end it would move past gives no order, and then no write is made.
QCoro::Task<void> movePart(TreeRequest r) {
    const tc::Project* project = r.host->project();
    if (!project) co_return;
    if (auto order = movedPartOrder(*project, r.row.ownerId, r.row.id, r.argument == QLatin1String("up")))
        co_await ProjectActions::reorderParts(r.host->container(), std::move(*order));
}

QCoro::Task<void> renamePart(TreeRequest r) {
    // Looks up the part's present subtitle in the project, so that the dialog opens with it. It
    // stays empty when the part has none or is not found.
    QString subtitle;
    if (const tc::Project* project = r.host->project(); project && project->books)
        for (const auto& b : *project->books)
            for (const auto& d : b.drafts ? *b.drafts : tc::RecordList<tc::Draft>())
                for (const auto& p : d.parts ? *d.parts : tc::RecordList<tc::BookPart>())
                    if (idText(p.id) == r.row.id && p.subtitle) subtitle = QString::fromStdString(*p.subtitle);
    co_await structure::RenamePartDialog::show(r.host->dialogParent(), r.host->container(), uuid(r.row.id),
                                               r.row.label, subtitle);
}

QCoro::Task<void> newScene(TreeRequest r) {
    co_await structure::NewSceneDialog::show(r.host->dialogParent(), r.host->container(), uuid(r.row.id));
}

QCoro::Task<void> renameChapter(TreeRequest r) {
    co_await structure::RenameChapterDialog::show(r.host->dialogParent(), r.host->container(), uuid(r.row.id),
                                                  r.row.label);
}

QCoro::Task<void> moveChapterToPart(TreeRequest r) {
    if (!r.row.ownerId.isEmpty())
        co_await structure::MoveToPartDialog::show(r.host->dialogParent(), r.host->container(), uuid(r.row.id),
                                                   uuid(r.row.ownerId));
}

QCoro::Task<void> renameScene(TreeRequest r) {
    co_await structure::RenameSceneDialog::show(r.host->dialogParent(), r.host->container(), uuid(r.row.id),
                                                r.row.label);
}

// Reads what the provider holds at this moment and does not wait for a load. No value counts as no
// pages: addCustomPage then starts at 0, and editOrDeleteCustomPage finds nothing to act on.
FrontMatterPages matterPages(ProviderContainer& c, const QString& bookId) {
    const auto pages = c.read(frontMatterPagesProvider(uuid(bookId)));
    return pages.valueOrNull() ? *pages.valueOrNull() : FrontMatterPages();
}

// Each type appears once, in the order of its first page: types A, B, A give A, B.
std::vector<tc::FrontMatterPageType> pageTypes(const FrontMatterPages& pages) {
    std::vector<tc::FrontMatterPageType> types;
    for (const auto& p : pages)
        if (std::find(types.begin(), types.end(), p.pageType) == types.end()) types.push_back(p.pageType);
    return types;
}

QString bookTitle(const TreeRequest& r) {
    const tc::Book* b = findBook(r.host->project(), r.row.ownerId);
    return b ? QString::fromStdString(b->title) : QString();
}

QCoro::Task<void> addCustomPage(TreeRequest r) {
    if (r.row.ownerId.isEmpty()) co_return;
    // One function serves both matter rows, and the row's kind tells which side the page joins.
    // Here ownerId is the book's id.
    const bool back = r.row.kind == QLatin1String("backMatter");
    const FrontMatterPages pages = matterPages(r.host->container(), r.row.ownerId);
    std::int64_t sortOrder = 0;
    bool any = false;
    for (const auto& p : pages)
        if ((p.placement == tc::BookMatterPlacement::back) == back) {
            // One past the highest order on the same side. Orders 0, 4, 2 give 1, then 5, then 5.
            // The first match sets the value outright rather than against the initial 0, so a lone
            // page at -3 gives -2; a side without pages keeps 0.
            sortOrder = any ? std::max(sortOrder, p.sortOrder + 1) : p.sortOrder + 1;
            any = true;
        }
    co_await structure::NewCustomPageDialog::show(r.host->dialogParent(), r.host->container(), uuid(r.row.ownerId),
                                                  bookTitle(r), pageTypes(pages), back, sortOrder);
}

QCoro::Task<void> editOrDeleteCustomPage(TreeRequest r) {
    if (r.row.ownerId.isEmpty() || r.row.id.isEmpty()) co_return;
    ProviderContainer& c = r.host->container();
    const FrontMatterPages pages = matterPages(c, r.row.ownerId);
    const auto page = std::find_if(pages.begin(), pages.end(), [&](const auto& p) { return idText(p.id) == r.row.id; });
    // The page is no longer among the book's pages, so there is nothing to edit or delete.
    if (page == pages.end()) co_return;
    const QString title = bookTitle(r);
    // Only the argument "delete" leads to the deletion below. Without it the dialog opens on the
    // existing page, with that page's own side and sort order.
    if (r.argument != QLatin1String("delete")) {
        co_await structure::NewCustomPageDialog::show(r.host->dialogParent(), c, uuid(r.row.ownerId), title,
                                                      pageTypes(pages),
                                                      page->placement == tc::BookMatterPlacement::back,
                                                      page->sortOrder, *page);
        co_return;
    }
    std::function<QCoro::Task<void>()> action = [&c, p = *page, title]() -> QCoro::Task<void> {
        co_await FrontMatterActions::deletePage(c, p, title);
    };
    co_await r.host->confirmDelete(QStringLiteral("Delete Custom Page"), treeCannotBeUndone(r.row.label),
                                   std::move(action));
}

TreeMenuItem item(const char* label, const char* icon, TreeRun run, TreeKey key = TreeKey::none) {
    return treeItem(QString::fromUtf8(label), QString::fromLatin1(icon), std::move(run), key);
}

// Lets two entries share one function: the argument reaches it as r.argument, as with "up" and
// "down" for movePart.
TreeMenuItem withArgument(TreeMenuItem e, const char* argument) {
    e.argument = QString::fromLatin1(argument);
    return e;
}

// The delete key is bound unless the caller passes another; the part menu passes none.
TreeMenuItem deleteItem(const char* label, TreeKey key = TreeKey::remove) {
    return treeDangerItem(QString::fromUtf8(label), QStringLiteral("delete"), &deleteManuscript, key);
}

TreeMenuContribution menu(const char* nodeKind, int place,
                          std::function<Items(const TreeRow&, const tc::Project*)> entries) {
    return TreeMenuContribution{QString::fromLatin1(nodeKind), place, std::move(entries)};
}

}  // namespace

KindTree structureTree() {
    KindTree tree;
    tree.menus.push_back(menu("section:books", 10, [](const TreeRow&, const tc::Project* project) -> Items {
        // A screenplay project gets no New Book entry. With no project the entry is still listed,
        // and newBook then does nothing.
        if (project && project->type == tc::ProjectType::screenplay) return {};
        return {item("New Book", "menu_book_rounded", &newBook)};
    }));
    // Between the open and the rest other features add theirs (the preview, the theme).
    tree.menus.push_back(menu("book", 0, [](const TreeRow&, const tc::Project*) -> Items { return {treeOpenItem()}; }));
    tree.menus.push_back(menu("book", 20, [](const TreeRow&, const tc::Project*) -> Items {
        return {item("New Draft", "draw", &newDraft), item("Rename Book", "edit_outlined", &renameBook, TreeKey::rename),
                treeDivider(), deleteItem("Delete Book")};
    }));
    tree.menus.push_back(menu("draft", 0, [](const TreeRow& row, const tc::Project*) -> Items {
        Items out;
        // An active draft has nothing to activate, so the entry is left out.
        if (!row.isActive) out.push_back(item("Set Active", "check", &setDraftActive));
        for (auto e : {item("New Chapter", "add", &newChapter), item("New Part", "bookmarks_outlined", &newPart),
                       item("Open Corkboard", "dashboard_outlined", &openCorkboard),
                       item("Open Plot Grid", "grid_on_rounded", &openPlotGrid),
                       item("Rename Draft", "edit_outlined", &renameDraft, TreeKey::rename), treeDivider(),
                       deleteItem("Delete Draft")})
            out.push_back(e);
        return out;
    }));
    // A part's keys do nothing: its deletion keeps the chapters, which a stray key should not do.
    tree.menus.push_back(menu("part", 0, [](const TreeRow&, const tc::Project*) -> Items {
        return {item("New Chapter", "add", &newChapterInPart),
                withArgument(item("Move Up", "arrow_upward", &movePart), "up"),
                withArgument(item("Move Down", "arrow_downward", &movePart), "down"),
                item("Rename Part", "edit_outlined", &renamePart),
                treeDivider(),
                deleteItem("Delete Part", TreeKey::none)};
    }));
    tree.menus.push_back(menu("chapter", 0, [](const TreeRow& row, const tc::Project*) -> Items {
        Items out{treeOpenItem(), item("New Scene", "add", &newScene),
                  item("Rename", "edit_outlined", &renameChapter, TreeKey::rename)};
        // moveChapterToPart needs the row's owner, so a chapter without one is not offered the
        // move.
        if (!row.ownerId.isEmpty())
            out.push_back(item("Move to Part\u2026", "drive_file_move_outline", &moveChapterToPart));
        out.push_back(treeDivider());
        out.push_back(deleteItem("Delete"));
        return out;
    }));
    tree.menus.push_back(menu("scene", 0, [](const TreeRow&, const tc::Project*) -> Items {
        return {treeOpenItem(), item("Rename", "edit_outlined", &renameScene, TreeKey::rename), treeDivider(),
                deleteItem("Delete")};
    }));
    for (const char* matter : {"frontMatter", "backMatter"})
        tree.menus.push_back(menu(matter, 0, [](const TreeRow&, const tc::Project*) -> Items {
            return {item("Add Page", "note_add", &addCustomPage)};
        }));
    tree.menus.push_back(menu("customPage", 0, [](const TreeRow&, const tc::Project*) -> Items {
        // Not built with deleteItem, which runs deleteManuscript, and that ignores this row kind.
        // Edit and Delete share one function here, and the argument tells them apart.
        TreeMenuItem remove =
            treeDangerItem(QStringLiteral("Delete"), QStringLiteral("delete"), &editOrDeleteCustomPage);
        remove.argument = QStringLiteral("delete");
        return {item("Edit", "edit_outlined", &editOrDeleteCustomPage, TreeKey::activate), treeDivider(), remove};
    }));
    return tree;
}

// Gives the ids of all the draft's parts in their new order, or nothing if an id is empty, the
// draft or part is not found, or the part is already at that end. With parts A, B, C, moving B up
// gives B, A, C; moving A up gives nothing. It works on a copy, so the project is unchanged.
std::optional<std::vector<tc::UuidValue>> movedPartOrder(const tc::Project& project, const QString& draftId,
                                                         const QString& partId, bool up) {
    if (draftId.isEmpty() || partId.isEmpty() || !project.books) return std::nullopt;
    for (const tc::Book& book : *project.books) {
        if (!book.drafts) continue;
        for (const tc::Draft& draft : *book.drafts) {
            if (idText(draft.id) != draftId) continue;
            std::vector<tc::BookPart> parts;
            if (draft.parts) parts.assign(draft.parts->begin(), draft.parts->end());
            // Neighbours are judged by sortOrder, not by list position. The sort is stable, so
            // parts with equal orders keep their list order and the result is the same each time.
            std::stable_sort(parts.begin(), parts.end(),
                             [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; });
            const auto at =
                std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return idText(p.id) == partId; });
            if (at == parts.end()) return std::nullopt;
            const auto index = at - parts.begin();
            // Index and target are signed, so moving the first part up gives -1 and is caught by
            // the check below; the size is cast to match.
            const auto target = index + (up ? -1 : 1);
            if (target < 0 || target >= std::ptrdiff_t(parts.size())) return std::nullopt;
            std::swap(parts[index], parts[target]);
            std::vector<tc::UuidValue> ids;
            for (const auto& p : parts) ids.push_back(p.id);
            return ids;
        }
    }
    return std::nullopt;
}

}  // namespace tessarine_studio
