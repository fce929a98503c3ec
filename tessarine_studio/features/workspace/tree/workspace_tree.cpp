/*
 * Shows a project as section trees stacked in a splitter, and turns clicks, keys, drags and menu
 * choices on their rows into selection, tabs and commands. A binding watches the loaded project
 * and its lists, builds a root per section and hands each to showRoot, which merges it into the
 * section's model or installs a new one. The section views keep no selection of their own:
 * WorkspaceTree holds the selected id and key, and the row delegate reads them while painting.
 * Expanded keys, collapsed sections and section heights are stored per project, and must be loaded
 * before that project's roots are shown. Node pointers point into the current models, so they must
 * not be kept across a rebuild.
 */
#include "features/workspace/tree/workspace_tree.h"

#include "core/preferences/display_preferences.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "core/state/widget_binding.h"
#include "features/structure/front_matter.h"
#include "features/workspace/tree/tree_drop.h"
#include "features/workspace/tree/tree_node_kinds.h"
#include "features/workspace/tree/tree_model.h"
#include "features/workspace/tree/tree_row_delegate.h"
#include "features/workspace/tree/tree_section_frames.h"
#include "features/workspace/workspace_controller.h"
#include "ui/components/material_icon.h"
#include "ui/help/documentation_dialog.h"
#include "ui/components/shell_message.h"
#include "ui/theme/appearance.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace tessarine_studio {

namespace {

// Open scene and chapter tabs carry their record's title, renamed here or in another studio.
void followManuscriptTitles(WorkspaceController& controller, const tessarine_client::Project& project) {
    // Books, drafts, chapters and scenes are each optional in the project record, so a missing
    // list ends its branch of the walk.
    if (!project.books) return;
    // The tab is addressed by the id that a WorkspaceTab of the same kind and record gives, so its
    // title argument can be left empty here.
    auto follow = [&](const QString& kind, const tessarine_client::UuidValue& id, const std::string& title) {
        controller.updateTabTitle(WorkspaceTab(kind, idText(id), {}).id(), QString::fromStdString(title));
    };
    for (const auto& book : *project.books) {
        if (!book.drafts) continue;
        for (const auto& draft : *book.drafts) {
            if (!draft.chapters) continue;
            for (const auto& chapter : *draft.chapters) {
                follow(QStringLiteral("chapter"), chapter.id, chapter.title);
                if (chapter.scenes)
                    for (const auto& scene : *chapter.scenes) follow(QStringLiteral("scene"), scene.id, scene.title);
            }
        }
    }
}

}  // namespace

namespace tc = tessarine_client;
using namespace std::chrono_literals;

// ---- SectionTreeView ---------------------------------------------------------------------------

SectionTreeView::SectionTreeView(WorkspaceTree* tree, WSSection section, QWidget* parent)
    : QTreeView(parent), tree_(tree), section_(section) {
    // Selection, double click and context menu are taken from the view here and handled by
    // WorkspaceTree through the signals connected in buildPane.
    setObjectName(QStringLiteral("treeView_") + sectionName(section));
    setHeaderHidden(true);
    setAnimated(true);
    setIndentation(14);
    setIconSize(QSize(18, 18));
    // Qt then measures one row and uses that height for the others, so the delegate must give rows
    // of a section the same height.
    setUniformRowHeights(true);
    // onRowDoubleTap decides whether a double click opens, edits or toggles; the view expanding by
    // itself would interfere with that.
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // World rows can be neither dragged nor dropped on; the other sections allow both, subject to
    // the model's flags and drop rule.
    setDragDropMode(section == WSSection::world ? QAbstractItemView::NoDragDrop : QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // The view works out dropIndicatorPosition only while its indicator is shown, and
    // dragMoveEvent places the drop line from that position.
    setDropIndicatorShown(true);
    setViewportMargins(0, 2, 0, 12);
    setStyleSheet(QStringLiteral("QTreeView { background: transparent; }"));
}

// The tree gets the key first because it moves its own selection, across sections as well;
// QTreeView would only move the current index inside this view.
void SectionTreeView::keyPressEvent(QKeyEvent* event) {
    if (tree_->handleKey(event)) return;
    QTreeView::keyPressEvent(event);
}

// Records what a later move, release or click needs to know, then lets the view handle the press.
// pressedOnBranch_ stays set until the next press, so the clicked and doubleClicked handlers can
// still read it.
void SectionTreeView::mousePressEvent(QMouseEvent* event) {
    // The view drops clicks while it draws an expansion; a chapter's first tap expands it, so
    // the second click of a double click would be lost. The drawing goes on regardless.
    if (state() == AnimatingState) setState(NoState);
    // indexAt covers the whole row, indentation included, while visualRect starts at the content,
    // so comparing the two tells a chevron press from a row press.
    const QModelIndex index = indexAt(event->position().toPoint());
    // A press left of the row's content is on its chevron: the view expands, the row is not tapped.
    pressedOnBranch_ = index.isValid() && event->position().x() < visualRect(index).left();
    const bool draggable = event->button() == Qt::LeftButton && index.isValid() && !pressedOnBranch_ &&
                           (model()->flags(index) & Qt::ItemIsDragEnabled);
    // A persistent index follows its row when a merge inserts or removes rows between press and
    // drag, and becomes invalid if the row goes.
    dragFrom_ = draggable ? QPersistentModelIndex(index) : QPersistentModelIndex();
    pressedAt_ = event->position().toPoint();
    QTreeView::mousePressEvent(event);
}

void SectionTreeView::mouseMoveEvent(QMouseEvent* event) {
    // Rows are never selected here, and the view only drags selected rows: the pressed row is
    // dragged once the pointer has moved far enough.
    if (dragFrom_.isValid() && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
        // dragFrom_ is emptied before the drag starts, so further moves of the same press cannot
        // start a second one. dragging_ tells startDrag which row was pressed; startDrag returns
        // after the drop or cancel, and only then is it cleared.
        dragging_ = std::exchange(dragFrom_, QPersistentModelIndex());
        startDrag(model()->supportedDragActions());
        dragging_ = QPersistentModelIndex();
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void SectionTreeView::mouseReleaseEvent(QMouseEvent* event) {
    // A release before the drag distance was reached ends the press as a plain click; a leftover
    // dragFrom_ would belong to a finished press.
    dragFrom_ = QPersistentModelIndex();
    QTreeView::mouseReleaseEvent(event);
}

void SectionTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    // As in mousePressEvent, an expansion still being drawn would make the view ignore this click.
    if (state() == AnimatingState) setState(NoState);
    QTreeView::mouseDoubleClickEvent(event);
}

// Takes the row from the pressed index, else the view's current index, else the row under the
// cursor, as the view may call this without mouseMoveEvent having set dragging_. Rows without
// data, or of a kind that is not draggable, start nothing.
void SectionTreeView::startDrag(Qt::DropActions supportedActions) {
    const QModelIndex index = dragging_.isValid()        ? QModelIndex(dragging_)
                              : currentIndex().isValid() ? currentIndex()
                                                         : indexAt(viewport()->mapFromGlobal(QCursor::pos()));
    auto* m = qobject_cast<WorkspaceTreeModel*>(model());
    if (!m || !index.isValid()) return;
    const TreeNode* node = m->nodeAt(index);
    if (!node->data || !isTreeDraggable(*node->data)) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(m->mimeData({index}));
    drag->setPixmap(treeDragFeedback(*node->data));
    drag->exec(supportedActions, Qt::MoveAction);
}

void SectionTreeView::dragMoveEvent(QDragMoveEvent* event) {
    // The base call comes first: it accepts or refuses the event and sets dropIndicatorPosition,
    // both of which are read below.
    QTreeView::dragMoveEvent(event);
    const QRect before = dropLine_;
    dropLine_ = QRect();
    const QRect row = visualRect(indexAt(event->position().toPoint()));
    // Only a drop between rows gets a line; over a row, or where the drop is refused, dropLine_
    // stays empty. For a row with top 40 and height 24 the line covers 39 to 41 above it, or 62 to
    // 64 below it, so it straddles the row's edge.
    if (event->isAccepted() && row.isValid()) {
        // The style's own line is drawn in the text colour, which the dark rows do not use.
        if (dropIndicatorPosition() == AboveItem) dropLine_ = QRect(row.left(), row.top() - 1, row.width(), 3);
        if (dropIndicatorPosition() == BelowItem) dropLine_ = QRect(row.left(), row.bottom() - 1, row.width(), 3);
    }
    // Move events arrive constantly during a drag, so the view is repainted only when the line has
    // moved, appeared or gone.
    if (dropLine_ != before) viewport()->update();
}

void SectionTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    dropLine_ = QRect();
    QTreeView::dragLeaveEvent(event);
    viewport()->update();
}

void SectionTreeView::dropEvent(QDropEvent* event) {
    // Cleared before the base class handles the drop, so a repaint caused by the drop does not
    // show the old line.
    dropLine_ = QRect();
    QTreeView::dropEvent(event);
    viewport()->update();
}

// The state is tested as well as the rectangle, so a line left over once the view is no longer in
// a drag is not painted.
bool SectionTreeView::showsDropLine() const { return !dropLine_.isEmpty() && state() == DraggingState; }

void SectionTreeView::paintEvent(QPaintEvent* event) {
    // The rows are painted first, so that the line lies on top of them.
    QTreeView::paintEvent(event);
    if (!showsDropLine()) return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentTheme().colorScheme.primary);
    p.drawRoundedRect(dropLine_, 1.5, 1.5);
}

// ---- WorkspaceTree ----------------------------------------------------------------------------

namespace {

// A list owned by another feature; empty (and settled) while that feature is not built in.
template <typename T>
AsyncValue<std::vector<T>> watchList(const ConsumerRef& ref, const Registries& hooks, WorkspaceTreeList<T> list,
                                     const tc::UuidValue& projectId) {
    // Without a registered command the result is an empty list that already has its value, so the
    // tree does not wait for it in ready_.
    if (const auto* watch = hooks.command(list)) return (*watch)(ref, projectId);
    return AsyncValue<std::vector<T>>::data({});
}

}  // namespace

// Builds the header, the two placeholder labels and the section panes, then the binding that fills
// them. Header, empty_, loading_ and split_ share one column, and the binding decides which of
// them are visible.
WorkspaceTree::WorkspaceTree(ProviderContainer& container, WorkspaceController& controller, QWidget* parent)
    : QWidget(parent),
      container_(container),
      controller_(controller),
      host_(makeHost(this, container)),
      expansion_(container.read(preferenceStoreProvider)),
      sizes_(container.read(preferenceStoreProvider)) {
    setObjectName(QStringLiteral("workspaceTree"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(12, 8, 6, 8);
    title_ = new QLabel(header_);
    title_->setObjectName(QStringLiteral("treeProjectName"));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    title_->setStyleSheet(QStringLiteral("color: #F2EBDD;"));
    title_->setTextInteractionFlags(Qt::NoTextInteraction);
    headerRow->addWidget(title_, 1);
    auto* help = new HelpIconButton(QStringLiteral("workspace"), container_, header_, QColor(0x96, 0x98, 0xB4));
    help->setObjectName(QStringLiteral("treeHelp"));
    headerRow->addWidget(help);
    auto* collapse = new QToolButton(header_);
    collapse->setObjectName(QStringLiteral("collapseSidebar"));
    collapse->setAutoRaise(true);
    collapse->setToolTip(QStringLiteral("Collapse sidebar"));
    collapse->setIcon(materialIcon(QStringLiteral("chevron_left"), 18, QColor(0x96, 0x98, 0xB4)));
    connect(collapse, &QToolButton::clicked, this,
            [this] { container_.read(treeCollapsedProvider.notifier()).toggle(); });
    headerRow->addWidget(collapse);
    column->addWidget(header_);
    auto* rule = new QFrame(this);
    rule->setFixedHeight(1);
    followAppearance(rule, [rule] { rule->setStyleSheet(QStringLiteral("background: %1;").arg(TessarineColors::surface2.name())); });
    column->addWidget(rule);

    empty_ = new QLabel(QStringLiteral("No project selected"), this);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setStyleSheet(QStringLiteral("color: #9698B4;"));
    column->addWidget(empty_, 1);
    loading_ = new QLabel(QStringLiteral("\u2026"), this);
    loading_->setObjectName(QStringLiteral("treeLoading"));
    loading_->setAlignment(Qt::AlignCenter);
    column->addWidget(loading_, 1);

    split_ = new QSplitter(Qt::Vertical, this);
    split_->setObjectName(QStringLiteral("treeSections"));
    split_->setChildrenCollapsible(false);
    split_->setHandleWidth(3);
    followAppearance(split_, [split = split_] {
        split->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; }").arg(TessarineColors::surface2.name()));
    });
    // The panes enter the splitter in the order of kWSSections. saveSizes writes flex_ by splitter
    // position while applyCollapsed reads it by enum value, so the two orders must agree.
    for (WSSection s : kWSSections) buildPane(s);
    column->addWidget(split_, 1);
    connect(split_, &QSplitter::splitterMoved, this, [this] { onSectionsResized(); });

    resizeTimer_.setSingleShot(true);
    // A move of the handle restarts the timer, so a long drag is stored once, 400 ms after the
    // last move.
    resizeTimer_.setInterval(400ms);
    connect(&resizeTimer_, &QTimer::timeout, this, [this] { saveSizes(); });

    // Made last, because its body uses the header, labels, splitter and panes created above. Each
    // pass computes the roots anew from the watched data; showRoot then decides how much of the
    // views survives.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        const auto loaded = ref.watch(initialLoadProvider);
        const auto* project = loaded.valueOrNull();
        if (!project || !*project) {
            // Without a project the models stay as they are and only the widgets are hidden.
            // project_ is emptied so that saving and isReady see that nothing is open.
            project_.reset();
            header_->setVisible(false);
            empty_->setVisible(true);
            loading_->setVisible(false);
            split_->setVisible(false);
            return;
        }
        // A copy is kept because menus and books.project take a pointer to the project, which has
        // to stay valid after this pass.
        project_ = **project;
        const tc::Project& p = *project_;
        const QString projectId = idText(p.id);
        // Must come before the showRoot calls: they compare against loadedProjectId_ and use
        // expandedKeys_, which would otherwise still be those of the previous project.
        if (projectId != loadedProjectId_) loadSectionState(projectId);
        followManuscriptTitles(controller_, p);
        title_->setText(QString::fromStdString(p.name));

        const Registries& hooks = registries(container_);
        const auto folders = watchList(ref, hooks, WorkspaceTreeLists::planningFolders, p.id);
        // A list that has no value reads as empty. Together with settled below, which also accepts
        // an error, this lets the tree appear without a list that failed instead of showing the
        // loading mark for good.
        auto listOf = [](const auto& async) {
            using V = std::decay_t<decltype(*async.valueOrNull())>;
            return async.valueOrNull() ? *async.valueOrNull() : V();
        };
        auto settled = [](const auto& a) { return a.hasValue() || a.hasError(); };
        folders_ = listOf(folders);
        ready_ = settled(folders);
        SectionInputs world;
        for (const TreeSectionSource* source : hooks.treeSections(sectionName(WSSection::world))) {
            // The list is requested before ready_ is tested, so each source is asked on each pass
            // even when an earlier one is still loading.
            TreeSectionList list = source->list(ref, p.id);
            ready_ = ready_ && list.settled;
            world.sources.push_back({source, std::move(list.items)});
        }
        PlanningInputs planning;
        for (const TreePlanningCategory* category : hooks.treePlanning()) {
            TreePlanningList list = category->list(ref, p.id);
            ready_ = ready_ && list.settled;
            planning.categories.push_back({category, std::move(list.items)});
        }
        planning.folders = folders_;

        BooksInputs books;
        // Points into project_, not into a temporary, so it holds while the roots are built.
        books.project = &*project_;
        books.leading = hooks.treeBooks();
        if (p.books)
            for (const tc::Book& b : *p.books) {
                const BookMatterSections sections = ref.watch(bookMatterSectionsProvider(b.id));
                books.matter[idText(b.id)] = {sections.front, sections.back};
            }
        // These counts replace nothing in the project record; they are handed to buildBooksRoot
        // next to it, keyed by the scene's id text.
        for (const auto& [scene, words] : ref.watch(sceneWordCountOverridesProvider))
            books.wordCounts[idText(scene)] = words;
        if (p.pictureBookDocuments)
            for (const auto& doc : *p.pictureBookDocuments)
                if (doc.spreads)
                    books.spreads[idText(doc.id)] =
                        std::vector<tc::PictureBookSpread>(doc.spreads->begin(), doc.spreads->end());

        header_->setVisible(true);
        empty_->setVisible(false);
        // Either the loading mark or the splitter is visible. The roots are built in both cases,
        // so the rows are in place when the last list settles.
        loading_->setVisible(!ready_);
        split_->setVisible(ready_);
        showRoot(WSSection::books, buildBooksRoot(books));
        showRoot(WSSection::world, buildSectionRoot(world));
        showRoot(WSSection::planning, buildPlanningRoot(planning));
        // Runs after the three roots are in their models, because it searches those models for the
        // awaited item.
        revealPending();
        // Only a planning record's row and tab carry the same title; the manuscript's tabs
        // follow their renames through their editors.
        if (ready_)
            if (const TreeNode* rows = sectionRoot(WSSection::planning))
                for (const WorkspaceTab& tab : tabsOfRows(*rows))
                    if (controller_.tab(tab.id())) controller_.updateTabTitle(tab.id(), tab.title());
        // Set on each pass because the books title depends on the type of the project just loaded.
        for (WSSection s : kWSSections) setSectionFrameTitle(panes_[int(s)].strip, panes_[int(s)].bar, sectionTitle(s));
    });
}

// A pending timer is stopped first, so that saveSizes does not run on a tree being taken down.
WorkspaceTree::~WorkspaceTree() { resizeTimer_.stop(); }

// Creates the two faces of a section, the expanded strip with its view and the collapsed bar, and
// connects the view's signals. applyCollapsed later shows one face and hides the other.
void WorkspaceTree::buildPane(WSSection section) {
    Pane& pane = panes_[int(section)];
    pane.pane = new QWidget(split_);
    pane.pane->setObjectName(QStringLiteral("treeSection_") + sectionName(section));
    auto* stack = new QVBoxLayout(pane.pane);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    const QColor accent = sectionAccent(section);
    const bool canAdd = section != WSSection::planning;
    auto onAdd = [this, section](const QPoint& global) { showSectionMenu(section, global); };
    auto onToggle = [this, section] { toggleSection(section); };

    pane.expanded = new QWidget(pane.pane);
    pane.expanded->setAutoFillBackground(true);
    // The section's ground follows a palette switch while the tree shows.
    followAppearance(pane.expanded, [expanded = pane.expanded, section] {
        QPalette bg = expanded->palette();
        bg.setColor(QPalette::Window, sectionBackground(section));
        expanded->setPalette(bg);
    });
    auto* row = new QHBoxLayout(pane.expanded);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    pane.strip = makeSectionStrip(section, accent, canAdd, onToggle, onAdd, pane.expanded);
    row->addWidget(pane.strip);
    pane.view = new SectionTreeView(this, section, pane.expanded);
    auto* viewport = pane.view->viewport();
    // The delegate calls back for the selected id whenever it paints, so a change of selection
    // needs a repaint and no change to the model.
    pane.view->setItemDelegate(
        new TreeRowDelegate([this] { return selectedId_; }, [viewport] { viewport->update(); }, pane.view));
    row->addWidget(pane.view, 1);
    stack->addWidget(pane.expanded);

    pane.bar = makeCollapsedBar(section, accent, canAdd, onToggle, onAdd, pane.pane);
    pane.bar->setVisible(false);
    stack->addWidget(pane.bar);

    auto* view = pane.view;
    // The model is fetched from the view at each click, not captured, because showRoot may have
    // replaced it since the connection was made.
    connect(view, &QTreeView::clicked, this, [this, view](const QModelIndex& index) {
        auto* m = qobject_cast<WorkspaceTreeModel*>(view->model());
        if (!m || view->pressedOnBranch()) return;
        onRowTap(*m->nodeAt(index));
    });
    connect(view, &QTreeView::doubleClicked, this, [this, view](const QModelIndex& index) {
        auto* m = qobject_cast<WorkspaceTreeModel*>(view->model());
        if (m && !view->pressedOnBranch()) onRowDoubleTap(*m->nodeAt(index));
    });
    // These signals come for chevron clicks, for toggle and for restored expansion alike;
    // onExpansionChanged tells the last apart by applyingExpansion_.
    connect(view, &QTreeView::expanded, this,
            [this, section](const QModelIndex& i) { onExpansionChanged(section, i, true); });
    connect(view, &QTreeView::collapsed, this,
            [this, section](const QModelIndex& i) { onExpansionChanged(section, i, false); });
    // A scroll area reports this position in viewport coordinates, which is what indexAt expects
    // and why the viewport does the mapping to the screen.
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
        auto* m = qobject_cast<WorkspaceTreeModel*>(view->model());
        const QModelIndex index = view->indexAt(pos);
        if (!m || !index.isValid()) return;
        showContextMenu(view->viewport()->mapToGlobal(pos), *m->nodeAt(index));
    });
    split_->addWidget(pane.pane);
}

QString WorkspaceTree::sectionTitle(WSSection section) const {
    switch (section) {
        case WSSection::books:
            return project_ && project_->type == tc::ProjectType::screenplay ? QStringLiteral("Scripts")
                                                                             : QStringLiteral("Books");
        case WSSection::world:
            return QStringLiteral("World Building");
        case WSSection::planning:
            return QStringLiteral("Planning");
    }
    return {};
}

// Puts a new root on screen while keeping the view's state where possible. As long as the
// section's signature, its model and the project are the same, the root is merged into the model
// and expansion and scroll position can survive; otherwise a new model is installed.
void WorkspaceTree::showRoot(WSSection section, TreeRoot root) {
    Pane& pane = panes_[int(section)];
    // The signature is taken while root still owns the nodes, since both paths below move it away.
    // It depends on expandedKeys_, because only appends under expanded parents count as safe.
    const std::uint64_t signature = signatures_.update(section, *root, expandedKeys_);
    const bool fresh = !pane.model || pane.modelSignature != signature || pane.modelProject != loadedProjectId_;
    if (!fresh) {
        pane.model->merge(std::move(root));
        return;
    }
    auto* model = new WorkspaceTreeModel(std::move(root), pane.view);
    // The rule reads folders_ when a drag asks, so a changed folder list takes effect without a
    // new model.
    model->setDropRule(
        [this](const WSNode& dragged, const WSNode& target) { return canDropOn(dragged, target, folders_); });
    connect(model, &WorkspaceTreeModel::dropRequested, this, &WorkspaceTree::handleDrop);
    connect(model, &WorkspaceTreeModel::reorderRequested, this, &WorkspaceTree::moveScene);
    // setModel neither deletes nor takes over the previous model, so it is released here, and
    // through deleteLater because a call from it may still be running.
    QAbstractItemModel* old = pane.view->model();
    pane.view->setModel(model);
    if (old) old->deleteLater();
    pane.model = model;
    pane.modelSignature = signature;
    pane.modelProject = loadedProjectId_;
    // A view forgets which rows were expanded when it gets another model, so they are opened again
    // from expandedKeys_.
    applyExpansion(section);
}

// Opens the remembered rows of a section. The flag keeps onExpansionChanged from treating each
// opened row as a user's change and writing the whole set to the store again.
void WorkspaceTree::applyExpansion(WSSection section) {
    Pane& pane = panes_[int(section)];
    if (!pane.model || expandedKeys_.isEmpty()) return;
    // Level by level in one pass: a node is expanded only when its parent is.
    applyingExpansion_ = true;
    expandRemembered(pane.view, *pane.model, expandedKeys_);
    applyingExpansion_ = false;
}

void WorkspaceTree::onExpansionChanged(WSSection section, const QModelIndex& index, bool expanded) {
    if (applyingExpansion_) return;
    auto* m = panes_[int(section)].model;
    if (!m || !index.isValid()) return;
    // The key is remembered instead of the index, since keys outlast the model. Closing a parent
    // removes its own key alone; the keys of rows below it stay in the set.
    const QString key = m->nodeAt(index)->key;
    if (expanded) expandedKeys_.insert(key);
    else expandedKeys_.remove(key);
    if (project_) expansion_.save(TreeExpansionService::kWorkspaceScope, idText(project_->id), expandedKeys_);
}

// Replaces the expansion, collapsed sections and heights with those stored for the project, then
// applies the sections. Names that match no section are skipped.
void WorkspaceTree::loadSectionState(const QString& projectId) {
    expandedKeys_ = expansion_.load(TreeExpansionService::kWorkspaceScope, projectId);
    collapsed_.clear();
    for (const QString& name : expansion_.load(TreeExpansionService::kSectionsScope, projectId))
        if (const auto s = sectionFromName(name)) collapsed_.insert(*s);
    if (const auto shares = sizes_.load(projectId))
        if (const auto flex = WorkspaceSectionSizes::flexFromShares(*shares)) flex_ = *flex;
    loadedProjectId_ = projectId;
    applyCollapsed();
}

// Gives collapsed sections a fixed 34 pixels and divides the height among the open ones by their
// flex_ weights.
void WorkspaceTree::applyCollapsed() {
    QList<int> sizes;
    // The splitter may not have been laid out yet, so a height of at least 300 is assumed; the
    // splitter scales the sizes to its real height.
    const int total = std::max(split_->height(), 300);
    int flexSum = 0;
    for (WSSection s : kWSSections)
        if (!collapsed_.contains(s)) flexSum += flex_[int(s)];
    for (WSSection s : kWSSections) {
        Pane& pane = panes_[int(s)];
        const bool collapsed = collapsed_.contains(s);
        pane.expanded->setVisible(!collapsed);
        pane.bar->setVisible(collapsed);
        if (collapsed) {
            // Equal minimum and maximum keep the splitter handles from stretching a collapsed bar.
            pane.pane->setMinimumHeight(34);
            pane.pane->setMaximumHeight(34);
            sizes << 34;
        } else {
            pane.pane->setMinimumHeight(72);
            pane.pane->setMaximumHeight(QWIDGETSIZE_MAX);
            // With height 600 and weights 500, 300 and 200 the sections get 300, 180 and 120. If
            // the last is collapsed the sum is 800, and the other two get 375 and 225. A share
            // below 72 is raised to the minimum height.
            sizes << std::max(72, int(double(total) * flex_[int(s)] / std::max(1, flexSum)));
        }
    }
    // Setting sizes from code does not emit splitterMoved, so collapsing a section does not start
    // the save timer.
    split_->setSizes(sizes);
}

void WorkspaceTree::onSectionsResized() {
    // While a section is collapsed the heights do not show the proportions of all three, so they
    // must not replace the stored ones.
    if (!collapsed_.isEmpty()) return;
    resizeTimer_.start();
}

// Turns the heights into shares of their sum and keeps them as weights: 300, 180 and 120 give 0.5,
// 0.3 and 0.2, then 500, 300 and 200. The conditions are tested again because a section may have
// been collapsed, or the project closed, while the timer ran.
void WorkspaceTree::saveSizes() {
    if (!project_ || !collapsed_.isEmpty()) return;
    const QList<int> sizes = split_->sizes();
    double total = 0;
    for (int h : sizes) total += h;
    std::vector<double> shares;
    for (int h : sizes) shares.push_back(total > 0 ? h / total : 0.0);
    if (!WorkspaceSectionSizes::sharesSavable(shares)) return;
    // The lower bound of 1 keeps a very small section from getting no weight at all.
    for (int i = 0; i < 3; ++i) flex_[i] = std::clamp(int(std::lround(shares[i] * 1000)), 1, 100000);
    sizes_.save(idText(project_->id), shares);
}

// The change shows at once even without a project, but is stored only when there is one to store
// it under.
void WorkspaceTree::toggleSection(WSSection section) {
    if (collapsed_.contains(section)) collapsed_.remove(section);
    else collapsed_.insert(section);
    applyCollapsed();
    if (!project_) return;
    QSet<QString> names;
    for (WSSection s : collapsed_) names.insert(sectionName(s));
    expansion_.save(TreeExpansionService::kSectionsScope, idText(project_->id), names);
}

// ready_ keeps its last value when the project goes away, so project_ has to be tested too.
bool WorkspaceTree::isReady() const { return ready_ && project_.has_value(); }

// Null until the section's first root has been shown. The root belongs to the model and may be
// replaced by the next showRoot.
const TreeNode* WorkspaceTree::sectionRoot(WSSection section) const {
    const auto* m = panes_[int(section)].model;
    return m ? &m->root() : nullptr;
}

SectionTreeView* WorkspaceTree::sectionView(WSSection section) const { return panes_[int(section)].view; }
QWidget* WorkspaceTree::sectionPane(WSSection section) const { return panes_[int(section)].pane; }
QWidget* WorkspaceTree::collapsedBar(WSSection section) const { return panes_[int(section)].bar; }

namespace {

// Searches depth first, a parent before its children, and returns the first match. The starting
// node itself is not tested.
const TreeNode* findIn(const TreeNode& node, const std::function<bool(const TreeNode&)>& match) {
    for (const auto& c : node.children) {
        if (match(*c)) return c.get();
        if (const TreeNode* found = findIn(*c, match)) return found;
    }
    return nullptr;
}

}  // namespace

// Looks by record id through the sections in order, whether or not the rows are expanded. Rows
// without a record have to be looked up with findKey.
const TreeNode* WorkspaceTree::findNode(const QString& id) const {
    for (WSSection s : kWSSections)
        if (const TreeNode* root = sectionRoot(s))
            if (const TreeNode* n = findIn(*root, [&](const TreeNode& t) { return t.data && t.data->id == id; }))
                return n;
    return nullptr;
}

const TreeNode* WorkspaceTree::findKey(const QString& key) const {
    for (WSSection s : kWSSections)
        if (const TreeNode* root = sectionRoot(s))
            if (const TreeNode* n = findIn(*root, [&](const TreeNode& t) { return t.key == key; })) return n;
    return nullptr;
}

// The node must come from the section's present model, because the model turns the pointer into
// the index that the view is asked about.
bool WorkspaceTree::isExpanded(const TreeNode& node) const {
    if (!node.data) return false;
    const Pane& pane = panes_[int(sectionOf(*node.data))];
    return pane.model && pane.view->isExpanded(pane.model->indexOf(&node));
}

// Gives the row's place in this widget's coordinates, or an empty rectangle for a row that is not
// laid out, such as one under a closed parent.
QRect WorkspaceTree::rowRect(const TreeNode& node) const {
    if (!node.data) return {};
    const Pane& pane = panes_[int(sectionOf(*node.data))];
    if (!pane.model) return {};
    const QRect r = pane.view->visualRect(pane.model->indexOf(&node));
    if (r.isEmpty()) return {};
    return QRect(pane.view->viewport()->mapTo(this, r.topLeft()), r.size());
}

std::vector<const TreeNode*> WorkspaceTree::visibleRows() const {
    std::map<WSSection, const TreeNode*> roots;
    for (WSSection s : kWSSections) roots[s] = sectionRoot(s);
    return visibleNodes(roots, collapsed_, [this](const TreeNode& n) { return isExpanded(n); });
}

// Stores the request and tries it at once; if the item is not there yet, the binding tries again
// after each rebuild. A newer request replaces one still waiting.
void WorkspaceTree::revealWhenShown(const QString& id, const QString& folderId) {
    revealId_ = id;
    revealFolder_ = folderId;
    revealPending();
}

void WorkspaceTree::revealPending() {
    if (revealId_.isEmpty()) return;
    const TreeNode* node = findNode(revealId_);
    if (!node || !node->data) return;
    // An item filed after its creation first shows at the top level: wait for it in its folder.
    if (!revealFolder_.isEmpty() && !(node->parent && node->parent->data && node->parent->data->id == revealFolder_))
        return;
    // Cleared as soon as the item is found, so later rebuilds do not select it again after the
    // user has moved on.
    revealId_.clear();
    revealFolder_.clear();
    // A new category's first item would otherwise sit under a closed row, out of sight.
    for (const TreeNode* p = node->parent; p && p->data; p = p->parent) expandedKeys_.insert(p->key);
    // Saved here explicitly, because applyExpansion suppresses the saving that expanded rows
    // otherwise cause.
    if (project_) expansion_.save(TreeExpansionService::kWorkspaceScope, idText(project_->id), expandedKeys_);
    applyExpansion(sectionOf(*node->data));
    select(*node);
    // Once its folders have opened, the row is scrolled into sight.
    QPointer<WorkspaceTree> self(this);
    // Only the key is carried over and the row looked up again, as a rebuild in between may have
    // freed the node. The selection above already stands, so a row that has vanished merely skips
    // the scrolling.
    QTimer::singleShot(0, this, [self, key = node->key] {
        const TreeNode* row = self ? self->findKey(key) : nullptr;
        if (!row || !row->data) return;
        Pane& pane = self->panes_[int(sectionOf(*row->data))];
        if (pane.model) pane.view->scrollTo(pane.model->indexOf(row));
    });
}

// Makes the row the selected one by id and key together. The key matters for rows whose id is
// empty, which navigateBy could not find otherwise. A part that opens inside its owner is also
// passed to the controller.
void WorkspaceTree::select(const TreeNode& node) {
    if (!node.data) return;
    if (treeNodeKindOf(*node.data).opensInOwner && !node.data->openedInId.isEmpty() && node.data->hasId())
        controller_.selectPart(node.data->openedInId, node.data->id);
    selectedId_ = node.data->id;
    selectedKey_ = node.key;
    // The previous selection may lie in another section, so the views of all panes are repainted.
    for (const Pane& pane : panes_) pane.view->viewport()->update();
}

void WorkspaceTree::toggle(const TreeNode& node) {
    if (!node.data) return;
    Pane& pane = panes_[int(sectionOf(*node.data))];
    if (!pane.model) return;
    const QModelIndex index = pane.model->indexOf(&node);
    // The view's expanded/collapsed signal records the change.
    if (pane.view->isExpanded(index)) pane.view->collapse(index);
    else pane.view->expand(index);
}

// A tap selects and never opens. It also toggles a row with children if the row cannot be opened
// or its kind expands on tap; an openable row of another kind is left as it is.
void WorkspaceTree::onRowTap(const TreeNode& node) {
    if (!node.data) return;
    select(node);
    const bool hasChildren = !node.children.empty();
    if (hasChildren && (!node.data->isOpenable() || treeNodeKindOf(*node.data).expandsOnTap)) toggle(node);
}

// Tries three things in order: open the record, run the menu entry bound to activation, toggle the
// children. The later ones are reached only when the earlier do not apply.
void WorkspaceTree::onRowDoubleTap(const TreeNode& node) {
    if (!node.data) return;
    if (node.data->isOpenable()) {
        start(QStringLiteral("open"), openNode(*node.data));
    } else if (const auto entries = menuEntries(node); const TreeMenuItem* edit = treeKeyEntry(entries, TreeKey::activate)) {
        runAction(*edit, &node);
    } else if (!node.children.empty()) {
        toggle(node);
    }
}

// Moves the selection over the rows on screen, from one section into the next, and gives the focus
// to the view it lands in so that following keys arrive there.
void WorkspaceTree::navigateBy(int step) {
    const auto rows = visibleRows();
    // Rows without a record (Front Matter, categories) are found by their key, so the arrows
    // walk past them instead of starting over at the first row.
    int current = -1;
    if (selectedId_.isEmpty())
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[i]->key == selectedKey_) current = i;
    // With five rows and the last one current, a step of 1 gives 5 and is clamped to 4, so the
    // selection stays put. Without rows current remains -1 and navigateTarget also answers -1,
    // which ends the move below.
    const int at =
        current >= 0 ? std::clamp(current + step, 0, int(rows.size()) - 1) : navigateTarget(rows, selectedId_, step);
    if (at < 0) return;
    select(*rows[at]);
    const TreeNode& node = *rows[at];
    Pane& pane = panes_[int(sectionOf(*node.data))];
    pane.view->scrollTo(pane.model->indexOf(&node));
    pane.view->setFocus(Qt::OtherFocusReason);
}

namespace {

// Searches the rows on screen only, so renaming and deleting by key do not reach a selected row
// hidden under a closed parent or in a collapsed section.
const TreeNode* selectedRow(const std::vector<const TreeNode*>& rows, const QString& selectedId) {
    if (selectedId.isEmpty()) return nullptr;
    for (const TreeNode* n : rows)
        if (n->data && n->data->id == selectedId) return n;
    return nullptr;
}

}  // namespace

void WorkspaceTree::activateSelected() {
    const auto rows = visibleRows();
    const TreeNode* node = selectedRow(rows, selectedId_);
    if (!node && !rows.empty()) node = rows.front();
    if (!node || !node->data) return;
    // Opening comes before toggling: unlike a tap, this opens a row that has both a record and
    // children and leaves its expansion alone.
    if (node->data->isOpenable()) start(QStringLiteral("open"), openNode(*node->data));
    else if (!node->children.empty()) toggle(*node);
}

void WorkspaceTree::renameSelected() {
    const TreeNode* node = selectedRow(visibleRows(), selectedId_);
    if (!node || !node->data) return;
    if (!node->data->hasId()) return;
    // The key runs the entry the row's own menu offers for renaming, so a row whose menu has none
    // ignores it. entries stays in a local because the returned pointer may point into it.
    const auto entries = menuEntries(*node);
    if (const TreeMenuItem* rename = treeKeyEntry(entries, TreeKey::rename)) runAction(*rename, node);
}

void WorkspaceTree::deleteSelected() {
    const TreeNode* node = selectedRow(visibleRows(), selectedId_);
    if (!node || !node->data) return;
    if (!node->data->hasId()) return;
    // As with renaming, deletion goes through the menu entry, so key and menu carry out the same
    // command.
    const auto entries = menuEntries(*node);
    if (const TreeMenuItem* remove = treeKeyEntry(entries, TreeKey::remove)) runAction(*remove, node);
}

// Returns true when the key was used; false hands it on to QTreeView. Ctrl, Alt and Meta
// combinations are left alone, while Shift and the keypad modifier do not matter, so the keypad's
// Enter works too.
bool WorkspaceTree::handleKey(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (event->key()) {
        case Qt::Key_Up:
            navigateBy(-1);
            return true;
        case Qt::Key_Down:
            navigateBy(1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            activateSelected();
            return true;
        case Qt::Key_F2:
            renameSelected();
            return true;
        case Qt::Key_Delete:
            deleteSelected();
            return true;
        default:
            return false;
    }
}

// Returns null when the row has no data or no entries, so no empty menu appears. The menu deletes
// itself on closing, so a caller must not hold on to the pointer.
QMenu* WorkspaceTree::buildContextMenu(const TreeNode& node) {
    if (!node.data) return nullptr;
    const auto entries = menuEntries(node);
    if (entries.empty()) return nullptr;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("treeContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMaximumWidth(350);
    menu->setContentsMargins(4, 4, 4, 4);
    // The row may be gone (a rebuild) when an entry is chosen: the command gets a copy.
    fillTreeMenu(menu, node.data->label, entries,
                 [this, row = treeRowOf(*node.data, int(node.children.size())),
                  alive = QPointer<WorkspaceTree>(this)](const TreeMenuItem& e) {
                     if (alive) runItem(e, row);
                 });
    return menu;
}

void WorkspaceTree::showContextMenu(const QPoint& globalPos, const TreeNode& node) {
    // popup returns at once, so the entry is chosen after this call has ended and possibly after
    // node is gone.
    if (QMenu* menu = buildContextMenu(node)) menu->popup(globalPos);
}

// The mouse menu, the double click and the keys all take their entries from here, so they agree on
// what a row offers. The project pointer is null while none is loaded.
std::vector<TreeMenuItem> WorkspaceTree::menuEntries(const TreeNode& node) const {
    if (!node.data) return {};
    return treeMenuFor(registries(container_), treeRowOf(*node.data, int(node.children.size())),
                       project_ ? &*project_ : nullptr);
}

std::vector<TreeMenuItem> WorkspaceTree::sectionEntries(WSSection section) const {
    return treeMenuFor(registries(container_), treeSectionRow(section), project_ ? &*project_ : nullptr);
}

// The add button of a section's strip or bar ends up here. The row is made from the section when
// an entry is chosen, so nothing from the tree has to be kept while the menu is open.
void WorkspaceTree::showSectionMenu(WSSection section, const QPoint& globalPos) {
    const auto entries = sectionEntries(section);
    if (entries.empty()) return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("treeSectionMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillTreeMenu(menu, sectionTitle(section), entries,
                 [this, section, alive = QPointer<WorkspaceTree>(this)](const TreeMenuItem& e) {
                     if (alive) runItem(e, treeSectionRow(section));
                 });
    menu->popup(globalPos);
}

// Runs a task in the background and counts it in running_ until it ends, by success or by
// exception. The tree may be destroyed while the task is suspended, so the count is touched only
// through the QPointer.
void WorkspaceTree::start(const QString& name, QCoro::Task<void>&& task) {
    ++running_;
    QPointer<WorkspaceTree> alive(this);
    // The lambda captures nothing and takes its values as parameters: a coroutine copies
    // parameters into its frame, whereas captures would die with the lambda when start returns.
    auto wrapped = [](QPointer<WorkspaceTree> tree, QCoro::Task<void> inner) -> QCoro::Task<void> {
        try {
            co_await std::move(inner);
        } catch (...) {
            if (tree) --tree->running_;
            // The exception is passed on after the count is corrected, so the failure is not
            // swallowed here.
            throw;
        }
        if (tree) --tree->running_;
    };
    launch(QStringLiteral("WorkspaceTree.") + name, wrapped(alive, std::move(task)));
}

void WorkspaceTree::runAction(const TreeMenuItem& entry, const TreeNode* node, WSSection section) {
    // The section is used only when there is no node with data; otherwise the row is copied from
    // the node together with its number of children.
    runItem(entry, node && node->data ? treeRowOf(*node->data, int(node->children.size())) : treeSectionRow(section));
}

void WorkspaceTree::message(const QString& text) { showShellMessage(this, text); }

}  // namespace tessarine_studio
