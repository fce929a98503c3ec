// The commands of the project tree's menus and keys. None writes a record itself: each asks
// first where a deletion is at stake, then calls a facade, a dialog or a hook, and learns of the
// result through the providers those invalidate. After every wait a command goes on only while
// the tree is still shown.

#include "features/workspace/tree/workspace_tree.h"

#include "core/state/guarded.h"
#include "features/plot/plot_actions.h"
#include "features/plot/plot_name_dialogs.h"
#include "features/plot/plot_providers.h"
#include "features/structure/dialogs/create_dialogs.h"
#include "features/structure/dialogs/custom_page_dialog.h"
#include "features/structure/dialogs/rename_dialogs.h"
#include "features/structure/front_matter.h"
#include "features/structure/project_actions.h"
#include "features/timeline/timeline_actions.h"
#include "features/timeline/timeline_dialogs.h"
#include "features/workspace/tree/tree_drop.h"
#include "features/workspace/workspace_controller.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/shell_message.h"

#include <QTimer>

namespace tessarine_studio {

namespace tc = tessarine_client;
using namespace std::chrono_literals;
using H = WorkspaceTreeHooks;

namespace {

tc::UuidValue uuid(const QString& id) { return tc::UuidValue::parse(id.toStdString()); }
std::string str(const QString& s) { return s.toStdString(); }
QString quoted(const QString& label) { return QStringLiteral("\"") + label + QStringLiteral("\""); }
QString cannotBeUndone(const QString& label) {
    return QStringLiteral("Delete ") + quoted(label) + QStringLiteral("? This cannot be undone.");
}

QString failureText(std::exception_ptr error) { return errorText(error); }

}  // namespace

WorkspaceTreeRequest WorkspaceTree::request(const WSNode* node) const {
    WorkspaceTreeRequest r;
    r.context = const_cast<WorkspaceTree*>(this);
    if (project_) r.projectId = idText(project_->id);
    if (node) {
        r.id = node->id;
        r.label = node->label;
    }
    return r;
}

QCoro::Task<std::optional<WorkspaceTreeResult>> WorkspaceTree::callHook(WorkspaceTreeHook hook,
                                                                        WorkspaceTreeRequest request) {
    const auto* run = registries(container_).command(hook);
    if (!run) {
        message(QStringLiteral("Not available yet."));
        co_return std::nullopt;
    }
    // Started before the wait: a by-value argument made inside the co_await would be destroyed twice.
    auto pending = (*run)(container_, std::move(request));
    co_return co_await std::move(pending);
}

QCoro::Task<bool> WorkspaceTree::confirmDelete(QString title, QString message,
                                               std::function<QCoro::Task<void>()> action) {
    QPointer<WorkspaceTree> self(this);
    const bool confirmed = co_await ConfirmDeleteDialog::show(this, title, message);
    if (!confirmed || !self) co_return false;
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) self->message(QStringLiteral("Error: ") + failureText(failure));
        co_return false;
    }
    co_return true;
}

void WorkspaceTree::closeTabsUnder(const WSNode& node, std::vector<QString>& close,
                                   std::vector<QString>& reload) const {
    auto add = [&](std::vector<QString>& into, const QString& kind, const QString& id) {
        const QString tabId = WorkspaceTab(kind, id, {}).id();
        if (controller_.isTabOpen(tabId)) into.push_back(tabId);
    };
    if (!project_ || !project_->books) return;
    auto chapterTabs = [&](const tc::Chapter& chapter) {
        add(close, QStringLiteral("chapter"), idText(chapter.id));
        if (chapter.scenes)
            for (const auto& s : *chapter.scenes) add(close, QStringLiteral("scene"), idText(s.id));
    };
    auto draftTabs = [&](const tc::Draft& draft) {
        add(close, QStringLiteral("corkboard"), idText(draft.id));
        add(close, QStringLiteral("plotGrid"), idText(draft.id));
        if (draft.chapters)
            for (const auto& c : *draft.chapters) chapterTabs(c);
    };
    for (const tc::Book& book : *project_->books) {
        if (node.kind == WSKind::book && idText(book.id) == node.id) {
            add(close, QStringLiteral("book"), node.id);
            if (book.drafts)
                for (const auto& d : *book.drafts) draftTabs(d);
            return;
        }
        if (!book.drafts) continue;
        for (const tc::Draft& draft : *book.drafts) {
            if (node.kind == WSKind::draft && idText(draft.id) == node.id) {
                draftTabs(draft);
                return;
            }
            if (!draft.chapters) continue;
            for (const tc::Chapter& chapter : *draft.chapters) {
                if (node.kind == WSKind::chapter && idText(chapter.id) == node.id) {
                    chapterTabs(chapter);
                    return;
                }
                if (node.kind != WSKind::scene || !chapter.scenes) continue;
                for (const auto& s : *chapter.scenes) {
                    if (idText(s.id) != node.id) continue;
                    add(close, QStringLiteral("scene"), node.id);
                    // The chapter's page shows the scene too: it saves first and reloads after.
                    add(reload, QStringLiteral("chapter"), idText(chapter.id));
                    return;
                }
            }
        }
    }
}

namespace {

// Editors under the record save what they hold and close before it goes, so none of them
// autosaves into a record that no longer exists; editors that only show it reload after.
QCoro::Task<void> closeTabsThenDelete(ProviderContainer& c, WorkspaceController& controller, std::vector<QString> close,
                                      std::vector<QString> reload,
                                      std::function<QCoro::Task<void>(ProviderContainer&)> write) {
    for (const QString& tab : close) {
        if (TabEditorHandle* editor = controller.editorFor(tab)) co_await editor->flush();
        controller.closeTab(tab);
    }
    for (const QString& tab : reload)
        if (TabEditorHandle* editor = controller.editorFor(tab)) co_await editor->flush();
    co_await write(c);
    for (const QString& tab : reload)
        if (controller.isTabOpen(tab)) controller.bumpReload(tab);
}

}  // namespace

QCoro::Task<void> WorkspaceTree::deleteManuscript(WSNode node) {
    QString title, text;
    std::function<QCoro::Task<void>(ProviderContainer&)> write;
    const tc::UuidValue id = uuid(node.id);
    const std::string label = str(node.label);
    switch (node.kind) {
        case WSKind::book: {
            title = QStringLiteral("Delete Book");
            text = QStringLiteral("Delete ") + quoted(node.label) +
                   QStringLiteral(" and all its drafts, chapters, and scenes? This cannot be undone.");
            const std::string projectName = project_ ? project_->name : std::string();
            const std::optional<tc::UuidValue> projectId = project_ ? std::optional(project_->id) : std::nullopt;
            write = [id, label, projectName, projectId](ProviderContainer& c) {
                return ProjectActions::deleteBook(c, id, label, projectName, projectId);
            };
            break;
        }
        case WSKind::draft:
            title = QStringLiteral("Delete Draft");
            text = QStringLiteral("Delete ") + quoted(node.label) +
                   QStringLiteral(" and all its chapters and scenes? This cannot be undone.");
            write = [id, label](ProviderContainer& c) { return ProjectActions::deleteDraft(c, id, label); };
            break;
        case WSKind::part:
            title = QStringLiteral("Delete Part");
            text = QStringLiteral("Delete ") + quoted(node.label) +
                   QStringLiteral("? Its chapters move out of the part (they are not deleted).");
            write = [id](ProviderContainer& c) { return ProjectActions::deletePart(c, id); };
            break;
        case WSKind::chapter:
            title = QStringLiteral("Delete Chapter");
            text = QStringLiteral("Delete ") + quoted(node.label) +
                   QStringLiteral(" and all its scenes? This cannot be undone.");
            write = [id, label](ProviderContainer& c) { return ProjectActions::deleteChapter(c, id, label); };
            break;
        case WSKind::scene:
            title = QStringLiteral("Delete Scene");
            text = cannotBeUndone(node.label);
            write = [id, label](ProviderContainer& c) { return ProjectActions::deleteScene(c, id, label); };
            break;
        default:
            co_return;
    }
    std::vector<QString> close, reload;
    closeTabsUnder(node, close, reload);
    ProviderContainer& c = container_;
    WorkspaceController& controller = controller_;
    // Not a coroutine itself: the delete's own frame takes copies of what it needs. Named, not a
    // temporary of the awaited call, which the compiler may destroy twice.
    std::function<QCoro::Task<void>()> action = [&c, &controller, write, close, reload] {
        return closeTabsThenDelete(c, controller, close, reload, write);
    };
    co_await confirmDelete(title, text, std::move(action));
}

QCoro::Task<void> WorkspaceTree::openNode(WSNode node) {
    if (node.kind == WSKind::pictureBookPage) {
        if (node.pictureBookId.isEmpty() || !node.hasId()) co_return;
        const QString title = node.pictureBookTitle.isEmpty() ? QStringLiteral("Storybook") : node.pictureBookTitle;
        controller_.openTab(WorkspaceTab(QStringLiteral("pictureBook"), node.pictureBookId, title));
        // The studio reads its selection once its tab is there: select after this frame.
        QPointer<WorkspaceTree> self(this);
        QTimer::singleShot(0, this, [self, book = node.pictureBookId, page = node.id] {
            if (self) self->controller_.selectPictureBookPage(book, page);
        });
        co_return;
    }
    if (const auto tab = node.tab()) controller_.openTab(*tab);
}

QCoro::Task<void> WorkspaceTree::deletePictureBookPage(WSNode node) {
    if (node.pictureBookId.isEmpty() || !node.hasId()) co_return;
    QPointer<WorkspaceTree> self(this);
    const QString tab = WorkspaceTab(QStringLiteral("pictureBook"), node.pictureBookId, {}).id();
    {
        std::function<QCoro::Task<void>()> action = [this, self, node, tab]() -> QCoro::Task<void> {
            // An open studio saves first, so its autosave cannot write the page back.
            if (TabEditorHandle* editor = controller_.editorFor(tab)) co_await editor->flush();
            if (TabEditorHandle* aware = self ? controller_.dirtyAwareFor(tab) : nullptr) co_await aware->flush();
            if (!self) co_return;
            WorkspaceTreeRequest r = request(&node);
            r.parentId = node.pictureBookId;
            const auto next = co_await callHook(H::deletePictureBookPage, r);
            if (!self) co_return;
            if (controller_.isTabOpen(tab)) controller_.bumpReload(tab);
            controller_.selectPictureBookPage(node.pictureBookId, next ? next->id : QString());
        };
        co_await confirmDelete(QStringLiteral("Delete page?"),
                               QStringLiteral("This removes ") + node.label +
                                   QStringLiteral(" and all of its illustrations and text blocks."),
                               std::move(action));
    }
}

QCoro::Task<void> WorkspaceTree::moveItemToFolder(WSKind kind, QString itemId, QString folderId) {
    if (!project_) co_return;
    const tc::UuidValue projectId = project_->id;
    ProviderContainer& c = container_;
    const tc::UuidValue id = uuid(itemId);
    const std::optional<tc::UuidValue> folder = folderId.isEmpty() ? std::nullopt : std::optional(uuid(folderId));
    WorkspaceTreeRequest r = request(nullptr);
    r.id = itemId;
    r.folderId = folderId;
    switch (kind) {
        case WSKind::plot: {
            const auto plot = co_await c.read(plotProvider(id).future());
            if (!plot) co_return;
            tc::Plot moved = *plot;
            moved.folderId = folder;
            co_await PlotActions::updatePlot(c, projectId, moved);
            break;
        }
        case WSKind::timeline:
            for (const auto& t : timelines_) {
                if (t.id != id) continue;
                tc::Timeline moved = t;
                moved.folderId = folder;
                co_await TimelineActions::updateTimeline(c, projectId, moved);
                break;
            }
            break;
        case WSKind::note:
        case WSKind::researchBoard:
        case WSKind::mindMap: {
            // Started before the wait: a copy of the request made inside the co_await would be
            // destroyed twice.
            const WorkspaceTreeHook hook = kind == WSKind::note            ? H::moveNote
                                           : kind == WSKind::researchBoard ? H::moveResearchBoard
                                                                           : H::moveMindMap;
            auto moving = callHook(hook, r);
            co_await std::move(moving);
            break;
        }
        default:
            break;
    }
}

QCoro::Task<void> WorkspaceTree::movePlanningFolder(QString folderId, QString target) {
    if (!project_) co_return;
    const auto folder =
        std::find_if(folders_.begin(), folders_.end(), [&](const auto& f) { return idText(f.id) == folderId; });
    if (folder == folders_.end()) co_return;
    if (idText(folder->parentId) == target) co_return;
    if (!target.isEmpty() && isDescendantFolder(folders_, target, folderId)) co_return;
    WorkspaceTreeRequest r = request(nullptr);
    r.id = folderId;
    r.parentId = target;
    co_await callHook(H::movePlanningFolder, r);
}

void WorkspaceTree::handleDrop(const WSNode& dragged, const WSNode& target) {
    if (!canDropOn(dragged, target, folders_)) return;
    const QString folder = dropFolderOf(target);
    if (dragged.kind == WSKind::planningFolder) start(QStringLiteral("drop"), movePlanningFolder(dragged.id, folder));
    else start(QStringLiteral("drop"), moveItemToFolder(dragged.kind, dragged.id, folder));
}

void WorkspaceTree::moveScene(const WSNode& scene, int steps) {
    if (scene.kind != WSKind::scene || !scene.hasId() || steps == 0) return;
    auto move = [](QPointer<WorkspaceTree> self, ProviderContainer& c, tc::UuidValue id,
                   int places) -> QCoro::Task<void> {
        try {
            co_await ProjectActions::moveScene(c, id, places);
        } catch (...) {
            // The tree shows the order the server kept.
            if (self) showShellMessage(self, QStringLiteral("Could not move the scene: ") + errorText(std::current_exception()));
        }
    };
    start(QStringLiteral("reorder"), move(this, container_, uuid(scene.id), steps));
}

QCoro::Task<void> WorkspaceTree::createPlanningItem(WSPlanningCat cat, QString folderId) {
    if (!project_) co_return;
    QPointer<WorkspaceTree> self(this);
    ProviderContainer& c = container_;
    const tc::UuidValue projectId = project_->id;
    WorkspaceTreeRequest r = request(nullptr);
    r.folderId = folderId;
    auto created = [&](WorkspaceTreeHook make, const char* kind, WSKind itemKind) -> QCoro::Task<void> {
        // Each call is started before its wait: by-value arguments made inside a co_await would
        // be destroyed twice.
        auto making = callHook(make, r);
        const auto item = co_await std::move(making);
        if (!item || !self) co_return;
        QString filedIn = folderId;
        if (!folderId.isEmpty()) {
            // A failed move leaves the item at the top level; it is there all the same.
            try {
                auto moving = moveItemToFolder(itemKind, item->id, folderId);
                co_await std::move(moving);
            } catch (...) {
                reportError(QStringLiteral("WorkspaceTree"), std::current_exception());
                filedIn.clear();
            }
        }
        if (!self) co_return;
        revealWhenShown(item->id, filedIn);
        controller_.openTab(WorkspaceTab(QString::fromLatin1(kind), item->id, item->name));
    };
    switch (cat) {
        case WSPlanningCat::mindMaps:
            co_await created(H::newMindMap, "mindMap", WSKind::mindMap);
            break;
        case WSPlanningCat::researchBoards:
            co_await created(H::newResearchBoard, "researchBoard", WSKind::researchBoard);
            break;
        case WSPlanningCat::notes:
            co_await created(H::newNote, "note", WSKind::note);
            break;
        case WSPlanningCat::plots: {
            const auto result = co_await NewPlotDialog::show(this);
            if (!result || !self) co_return;
            std::exception_ptr failure;
            try {
                tc::Plot plot = co_await PlotActions::createPlot(c, NewPlotDialog::toRequest(projectId, *result));
                if (!folderId.isEmpty() && self) {
                    auto moving = self->moveItemToFolder(WSKind::plot, idText(plot.id), folderId);
                    co_await std::move(moving);
                }
                if (self) revealWhenShown(idText(plot.id), folderId);
                if (self)
                    controller_.openTab(
                        WorkspaceTab(QStringLiteral("plot"), idText(plot.id), QString::fromStdString(plot.name)));
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure && self) message(QStringLiteral("Error creating plot: ") + failureText(failure));
            break;
        }
        case WSPlanningCat::timelines: {
            const auto result = co_await NewTimelineDialog::show(this);
            if (!result || !self) co_return;
            tc::Timeline t;
            t.name = str(result->name);
            t.coordinateMode = result->coordinateMode;
            t.createdAt = tc::DateTime::now();
            t.delineationsCount = 0;
            if (!folderId.isEmpty()) t.folderId = uuid(folderId);
            t.projectId = projectId;
            if (result->coordinateMode == tc::TimelineCoordinateMode::timestamp) {
                t.startTimestamp = result->startTimestamp;
                t.endTimestamp = result->endTimestamp;
            } else {
                t.startValue = result->startValue;
                t.endValue = result->endValue;
                if (result->valuePrefix) t.valuePrefix = str(*result->valuePrefix);
                if (result->valueSuffix) t.valueSuffix = str(*result->valueSuffix);
            }
            std::exception_ptr failure;
            try {
                const tc::Timeline saved = co_await TimelineActions::addTimeline(c, projectId, t);
                if (self) revealWhenShown(idText(saved.id), folderId);
                if (self)
                    controller_.openTab(
                        WorkspaceTab(QStringLiteral("timeline"), idText(saved.id), QString::fromStdString(saved.name)));
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure && self) message(QStringLiteral("Error creating timeline: ") + failureText(failure));
            break;
        }
    }
}

QCoro::Task<void> WorkspaceTree::runCommand(TreeMenuEntry entry, std::optional<WSNode> maybeNode, int childCount) {
    using A = TreeAction;
    QPointer<WorkspaceTree> self(this);
    ProviderContainer& c = container_;
    const WSNode node = maybeNode.value_or(WSNode{});
    WorkspaceTreeRequest r = request(maybeNode ? &node : nullptr);
    auto closeTab = [this](const QString& kind, const QString& id) {
        const QString tab = WorkspaceTab(kind, id, {}).id();
        if (controller_.isTabOpen(tab)) controller_.closeTab(tab);
    };
    auto findBook = [this](const QString& id) -> const tc::Book* {
        if (!project_ || !project_->books) return nullptr;
        for (const auto& b : *project_->books)
            if (idText(b.id) == id) return &b;
        return nullptr;
    };
    auto bookTitle = [&](const QString& id) {
        const tc::Book* b = findBook(id);
        return b ? QString::fromStdString(b->title) : QString();
    };
    auto matterPages = [&](const QString& bookId) {
        const auto pages = c.read(frontMatterPagesProvider(uuid(bookId)));
        return pages.valueOrNull() ? *pages.valueOrNull() : FrontMatterPages();
    };
    auto pageTypes = [](const FrontMatterPages& pages) {
        std::vector<tc::FrontMatterPageType> types;
        for (const auto& p : pages)
            if (std::find(types.begin(), types.end(), p.pageType) == types.end()) types.push_back(p.pageType);
        return types;
    };
    auto openCreated = [&](const std::optional<WorkspaceTreeResult>& result, const QString& kind) {
        if (result && self) controller_.openTab(WorkspaceTab(kind, result->id, result->name));
    };

    switch (entry.action) {
        case A::none:
            break;
        case A::open:
            co_await openNode(node);
            break;
        case A::previewBook: {
            const tc::Book* book = findBook(node.id);
            const tc::Draft* draft = nullptr;
            if (book && book->drafts && !book->drafts->empty()) {
                draft = &book->drafts->front();
                for (const auto& d : *book->drafts)
                    if (d.isActive) {
                        draft = &d;
                        break;
                    }
            }
            if (!draft) {
                showShellMessage(this, QStringLiteral("This book has no drafts to preview."), ShellMessageOptions{4s});
                break;
            }
            r.parentId = idText(draft->id);
            co_await callHook(H::previewBook, r);
            break;
        }
        case A::bookFormat:
            if (findBook(node.id)) co_await callHook(H::bookFormat, r);
            break;
        case A::newDraft:
            co_await structure::NewDraftDialog::show(this, c, uuid(node.id));
            break;
        case A::renameBook:
            co_await structure::RenameBookDialog::show(this, c, uuid(node.id), node.label);
            break;
        case A::deleteBook:
        case A::deleteDraft:
        case A::deletePart:
        case A::deleteChapter:
        case A::deleteScene:
            co_await deleteManuscript(node);
            break;
        case A::newPictureBookPage: {
            std::exception_ptr failure;
            try {
                const auto page = co_await callHook(H::addPictureBookPage, r);
                if (page && self) {
                    WSNode pageNode;
                    pageNode.kind = WSKind::pictureBookPage;
                    pageNode.id = page->id;
                    pageNode.label = page->name;
                    pageNode.pictureBookId = node.id;
                    pageNode.pictureBookTitle = node.label;
                    co_await openNode(pageNode);
                }
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure && self) message(QStringLiteral("Could not add page: ") + failureText(failure));
            break;
        }
        case A::deletePictureBookPage:
            co_await deletePictureBookPage(node);
            break;
        case A::editEpisode:
            co_await callHook(H::editEpisode, r);
            break;
        case A::moveEpisodeEarlier:
        case A::moveEpisodeLater:
            if (!node.episode) break;
            r.id = idText(node.episode->id);
            r.sortOrder = int(node.episode->sortOrder) + (entry.action == A::moveEpisodeLater ? 1 : -1);
            co_await callHook(H::moveEpisode, r);
            break;
        case A::deleteEpisode: {
            if (!node.episode) break;
            r.id = idText(node.episode->id);
            {
                std::function<QCoro::Task<void>()> action = [this, r]() -> QCoro::Task<void> {
                    co_await callHook(H::deleteEpisode, r);
                };
                co_await confirmDelete(QStringLiteral("Delete episode?"),
                                       QStringLiteral("This permanently deletes ") +
                                           QString::fromStdString(node.episode->title) +
                                           QStringLiteral(" and its screenplay."),
                                       std::move(action));
            }
            break;
        }
        case A::newEpisode: {
            if (!node.season) break;
            r.sortOrder = node.season->episodes ? int(node.season->episodes->size()) : 0;
            openCreated(co_await callHook(H::newEpisode, r), QStringLiteral("screenplayDocument"));
            break;
        }
        case A::editSeason:
            co_await callHook(H::editSeason, r);
            break;
        case A::moveSeasonEarlier:
        case A::moveSeasonLater:
            if (!node.season) break;
            r.sortOrder = int(node.season->sortOrder) + (entry.action == A::moveSeasonLater ? 1 : -1);
            co_await callHook(H::moveSeason, r);
            break;
        case A::deleteSeason: {
            if (!node.season) break;
            {
                std::function<QCoro::Task<void>()> action = [this, r]() -> QCoro::Task<void> {
                    co_await callHook(H::deleteSeason, r);
                };
                co_await confirmDelete(QStringLiteral("Delete season?"),
                                       QStringLiteral("This permanently deletes ") +
                                           QString::fromStdString(node.season->name) +
                                           QStringLiteral(", every episode, and every screenplay it contains."),
                                       std::move(action));
            }
            break;
        }
        case A::addCustomPage: {
            if (node.bookId.isEmpty()) break;
            const bool back = node.kind == WSKind::backMatter;
            const FrontMatterPages pages = matterPages(node.bookId);
            std::int64_t sortOrder = 0;
            bool any = false;
            for (const auto& p : pages)
                if ((p.placement == tc::BookMatterPlacement::back) == back) {
                    sortOrder = any ? std::max(sortOrder, p.sortOrder + 1) : p.sortOrder + 1;
                    any = true;
                }
            co_await structure::NewCustomPageDialog::show(this, c, uuid(node.bookId), bookTitle(node.bookId),
                                                          pageTypes(pages), back, sortOrder);
            break;
        }
        case A::editCustomPage:
        case A::deleteCustomPage: {
            if (node.bookId.isEmpty() || !node.hasId()) break;
            const FrontMatterPages pages = matterPages(node.bookId);
            const auto page =
                std::find_if(pages.begin(), pages.end(), [&](const auto& p) { return idText(p.id) == node.id; });
            if (page == pages.end()) break;
            const QString title = bookTitle(node.bookId);
            if (entry.action == A::editCustomPage) {
                co_await structure::NewCustomPageDialog::show(this, c, uuid(node.bookId), title, pageTypes(pages),
                                                              page->placement == tc::BookMatterPlacement::back,
                                                              page->sortOrder, *page);
            } else {
                {
                    std::function<QCoro::Task<void>()> action = [&c, p = *page, title]() -> QCoro::Task<void> {
                        co_await FrontMatterActions::deletePage(c, p, title);
                    };
                    co_await confirmDelete(QStringLiteral("Delete Custom Page"), cannotBeUndone(node.label),
                                           std::move(action));
                }
            }
            break;
        }
        case A::setDraftActive:
            co_await ProjectActions::setDraftActive(c, uuid(node.id));
            break;
        case A::newChapter:
            co_await structure::NewChapterDialog::show(this, c, uuid(node.id));
            break;
        case A::newPart:
            co_await structure::NewPartDialog::show(this, c, uuid(node.id));
            break;
        case A::openCorkboard:
            controller_.openTab(
                WorkspaceTab(QStringLiteral("corkboard"), node.id, QStringLiteral("Corkboard \u2014 ") + node.label));
            break;
        case A::openPlotGrid:
            controller_.openTab(
                WorkspaceTab(QStringLiteral("plotGrid"), node.id, QStringLiteral("Plot Grid \u2014 ") + node.label));
            break;
        case A::renameDraft:
            co_await structure::RenameDraftDialog::show(this, c, uuid(node.id), node.label);
            break;
        case A::newChapterInPart:
            if (!node.draftId.isEmpty())
                co_await ProjectActions::createChapterInPart(c, uuid(node.draftId), uuid(node.id));
            break;
        case A::movePartUp:
        case A::movePartDown: {
            if (!project_) break;
            if (auto order = movedPartOrder(*project_, node.draftId, node.id, entry.action == A::movePartUp))
                co_await ProjectActions::reorderParts(c, std::move(*order));
            break;
        }
        case A::renamePart: {
            QString subtitle;
            if (project_ && project_->books)
                for (const auto& b : *project_->books)
                    for (const auto& d : b.drafts ? *b.drafts : tc::RecordList<tc::Draft>())
                        for (const auto& p : d.parts ? *d.parts : tc::RecordList<tc::BookPart>())
                            if (idText(p.id) == node.id && p.subtitle) subtitle = QString::fromStdString(*p.subtitle);
            co_await structure::RenamePartDialog::show(this, c, uuid(node.id), node.label, subtitle);
            break;
        }
        case A::newScene:
            co_await structure::NewSceneDialog::show(this, c, uuid(node.id));
            break;
        case A::renameChapter:
            co_await structure::RenameChapterDialog::show(this, c, uuid(node.id), node.label);
            break;
        case A::moveChapterToPart:
            if (!node.draftId.isEmpty())
                co_await structure::MoveToPartDialog::show(this, c, uuid(node.id), uuid(node.draftId));
            break;
        case A::renameScene:
            co_await structure::RenameSceneDialog::show(this, c, uuid(node.id), node.label);
            break;
        case A::addWorldFolder:
        case A::addWorldNode: {
            r.id.clear();
            r.parentId = node.id;
            r.sortOrder = maybeNode ? childCount : 0;
            if (entry.worldType) r.type = QString::fromUtf8(std::string(tc::enumToJson(*entry.worldType)));
            std::exception_ptr failure;
            try {
                co_await callHook(entry.action == A::addWorldFolder ? H::newWorldFolder : H::newWorldNode, r);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure && self) message(QStringLiteral("Error creating node: ") + failureText(failure));
            break;
        }
        case A::renameWorldFolder:
            co_await callHook(H::renameWorldFolder, r);
            break;
        case A::deleteWorldNode: {
            std::function<QCoro::Task<void>()> action = [this, r]() -> QCoro::Task<void> {
                co_await callHook(H::deleteWorldNode, r);
            };
            co_await confirmDelete(QStringLiteral("Delete Node"), cannotBeUndone(node.label), std::move(action));
        } break;
        case A::addPlanningFolder: {
            r.id.clear();
            r.parentId = node.kind == WSKind::planningFolder ? node.id : QString();
            if (node.planningCat)
                r.type = QString::fromUtf8(std::string(tc::enumToJson(planningCategoryOf(*node.planningCat))));
            std::exception_ptr failure;
            try {
                co_await callHook(H::newPlanningFolder, r);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure && self) message(QStringLiteral("Error creating folder: ") + failureText(failure));
            break;
        }
        case A::createPlanningItem:
            if (node.planningCat) {
                // Named first: a value made by a conditional inside the co_await would be released
                // twice, and the folder's id with it.
                const QString folderId = node.kind == WSKind::planningFolder ? node.id : QString();
                co_await createPlanningItem(*node.planningCat, folderId);
            }
            break;
        case A::renamePlanningFolder:
            co_await callHook(H::renamePlanningFolder, r);
            break;
        case A::deletePlanningFolder: {
            const bool hasContents = std::any_of(folders_.begin(), folders_.end(),
                                                 [&](const auto& f) { return idText(f.parentId) == node.id; }) ||
                                     [&] {
                                         auto holds = [&](const auto& list) {
                                             return std::any_of(list.begin(), list.end(), [&](const auto& i) {
                                                 return idText(i.folderId) == node.id;
                                             });
                                         };
                                         switch (node.planningCat.value_or(WSPlanningCat::notes)) {
                                             case WSPlanningCat::mindMaps:
                                                 return holds(mindMaps_);
                                             case WSPlanningCat::researchBoards:
                                                 return holds(boards_);
                                             case WSPlanningCat::timelines:
                                                 return holds(timelines_);
                                             case WSPlanningCat::plots:
                                                 return holds(plots_);
                                             case WSPlanningCat::notes:
                                                 return holds(notes_);
                                         }
                                         return false;
                                     }();
            const QString text = hasContents ? QStringLiteral("Delete ") + quoted(node.label) +
                                                   QStringLiteral(" and everything inside it? This cannot be undone.")
                                             : cannotBeUndone(node.label);
            {
                std::function<QCoro::Task<void>()> action = [this, r]() -> QCoro::Task<void> {
                    co_await callHook(H::deletePlanningFolder, r);
                };
                co_await confirmDelete(QStringLiteral("Delete Folder"), text, std::move(action));
            }
            break;
        }
        case A::renameMindMap:
            co_await callHook(H::renameMindMap, r);
            break;
        case A::renameBoard:
            co_await callHook(H::renameResearchBoard, r);
            break;
        case A::renameNote:
            co_await callHook(H::renameNote, r);
            break;
        case A::renamePlot: {
            if (!project_) break;
            const tc::UuidValue projectId = project_->id;
            const auto plot = co_await c.read(plotProvider(uuid(node.id)).future());
            if (plot && self) co_await RenamePlotDialog::show(this, c, *plot, projectId);
            break;
        }
        // Mind maps and boards go with their contents, so they ask first like every other deletion.
        case A::deleteMindMap: {
            std::function<QCoro::Task<void>()> action = [this, r, closeTab]() -> QCoro::Task<void> {
                closeTab(QStringLiteral("mindMap"), r.id);
                co_await callHook(H::deleteMindMap, r);
            };
            co_await confirmDelete(QStringLiteral("Delete Mind Map"), cannotBeUndone(node.label), std::move(action));
        } break;
        case A::deleteBoard: {
            std::function<QCoro::Task<void>()> action = [this, r, closeTab]() -> QCoro::Task<void> {
                closeTab(QStringLiteral("researchBoard"), r.id);
                co_await callHook(H::deleteResearchBoard, r);
            };
            co_await confirmDelete(QStringLiteral("Delete Research Board"), cannotBeUndone(node.label),
                                   std::move(action));
        } break;
        case A::deleteNote: {
            std::function<QCoro::Task<void>()> action = [this, r, closeTab]() -> QCoro::Task<void> {
                closeTab(QStringLiteral("note"), r.id);
                co_await callHook(H::deleteNote, r);
            };
            co_await confirmDelete(QStringLiteral("Delete Note"), cannotBeUndone(node.label), std::move(action));
        } break;
        case A::deletePlot: {
            if (!project_) break;
            const tc::UuidValue projectId = project_->id;
            {
                std::function<QCoro::Task<void>()> action = [&c, projectId, id = node.id,
                                                             closeTab]() -> QCoro::Task<void> {
                    closeTab(QStringLiteral("plot"), id);
                    co_await PlotActions::deletePlot(c, projectId, uuid(id));
                };
                co_await confirmDelete(QStringLiteral("Delete Plot"), cannotBeUndone(node.label), std::move(action));
            }
            break;
        }
        case A::deleteTimeline: {
            if (!project_) break;
            const tc::UuidValue projectId = project_->id;
            {
                std::function<QCoro::Task<void>()> action = [&c, projectId, id = node.id,
                                                             closeTab]() -> QCoro::Task<void> {
                    closeTab(QStringLiteral("timeline"), id);
                    co_await TimelineActions::deleteTimeline(c, projectId, uuid(id));
                };
                co_await confirmDelete(QStringLiteral("Delete Timeline"), cannotBeUndone(node.label),
                                       std::move(action));
            }
            break;
        }
        case A::newBook:
            if (project_) co_await structure::NewBookDialog::show(this, c, *project_);
            break;
        case A::newPictureBook:
            openCreated(co_await callHook(H::newPictureBook, r), QStringLiteral("pictureBook"));
            break;
        case A::newComicBook:
            openCreated(co_await callHook(H::newComicBook, r), QStringLiteral("comicBook"));
            break;
        case A::newScreenplay:
            openCreated(co_await callHook(H::newScreenplay, r), QStringLiteral("screenplayDocument"));
            break;
        case A::newSeason:
            r.sortOrder = project_ && project_->screenplaySeasons ? int(project_->screenplaySeasons->size()) : 0;
            co_await callHook(H::newSeason, r);
            break;
        case A::manageTemplates:
            if (project_) co_await callHook(H::manageWorldTemplates, r);
            break;
    }
}

}  // namespace tessarine_studio
