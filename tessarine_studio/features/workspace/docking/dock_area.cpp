/*
 * Turns the layout tree held by the controller into splitters and tab views, and turns clicks,
 * drags and splitter moves into controller calls. A change comes back through layoutChanged to
 * sync(), which compares a text signature of the tree and either refreshes or rebuilds the views.
 * During a rebuild the content widgets wait under a hidden parking widget until the new views pick
 * them up. Closing, double-clicking and dropping a tab are put off with a zero timer, because they
 * may replace the bar whose event is still running. dropTargetAt() decides both the highlight and
 * the move.
 */
#include "features/workspace/docking/dock_area.h"
#include "ui/components/menu_text.h"

#include "features/workspace/workspace_controller.h"
#include "ui/components/material_icon.h"
#include "ui/theme/appearance.h"
#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

const QColor kPaper(0xF2, 0xEB, 0xDD);
const QColor kContent(0xF7, 0xF7, 0xFC);

// The alpha has to survive the trip into the style sheet, which is why tabBarStyle() writes this
// colour as HexArgb; the plain name() would drop it.
QColor mutedTabInk() {
    QColor c(0x96, 0x98, 0xB4);
    c.setAlphaF(0.85f);
    return c;
}

QString tabBarStyle() {
    const QColor primary = currentTheme().colorScheme.primary;
    return QStringLiteral(
               "QTabBar { background: %1; qproperty-drawBase: 0; }"
               "QTabBar::tab { background: transparent; color: %2; font-size: 13pt; font-weight: 500;"
               " padding: 6px 10px; margin-left: 0px; border-top: 2.5px solid transparent; }"
               "QTabBar::tab:first { margin-left: 6px; }"
               "QTabBar::tab:selected { background: %3; color: %4; border-top: 2.5px solid %5; }")
        .arg(TessarineColors::interfaceBlue.name(), mutedTabInk().name(QColor::HexArgb), kContent.name(),
             TessarineColors::ink.name(), primary.name());
}

// A tab's label: "&" kept as itself (the bar reads it as a shortcut mark), long titles cut so
// that many tabs keep readable labels and the bar scrolls instead of cutting every one of them.
QString tabLabel(const QString& title, const QTabBar* bar) {
    constexpr int kMaxLabelWidth = 220;
    // Measures with the 13pt, weight 500 font that tabBarStyle() sets, so the cut matches what the
    // bar draws.
    QFont font = bar->font();
    font.setPointSizeF(13);
    font.setWeight(QFont::Medium);
    const QString shown = QFontMetrics(font).elidedText(title, Qt::ElideRight, kMaxLabelWidth);
    // Doubling comes after the cut: "R&D" is measured as three characters and then becomes "R&&D".
    // The other way round, the extra sign would count towards the width and the cut could fall
    // between the two.
    return QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Spells out type, maximised mark, ids and nesting, and leaves out weights and the selected tab,
// so moving a splitter or switching tabs does not look like a new shape. A missing node gives "-".
QString dockNodeSignature(const DockNode* n) {
    if (!n) return QStringLiteral("-");
    QString out = QString::number(int(n->type)) + (n->maximized ? u'!' : u'.');
    // The length in front of the id keeps ids that contain brackets or commas from reading like
    // structure: id "a,b" ends in "3:a,b".
    if (n->type == DockAreaType::item) return out + QString::number(n->id.size()) + u':' + n->id;
    out += u'(';
    for (auto& c : n->children) out += dockNodeSignature(c.get()) + u',';
    return out + u')';
}

}  // namespace

// ---- drop-zone overlay -----------------------------------------------------------------------

class DockDropOverlay : public QWidget {
public:
    explicit DockDropOverlay(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("dockDropOverlay"));
        // The overlay covers the whole area while a drag is on, so the pointer must pass through
        // it to the widgets below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }
    // The overlay takes the full size of its parent, so a zone in area coordinates can be painted
    // without conversion. The explicit update() is needed because a second call with a new zone
    // changes neither size nor visibility and would not repaint by itself.
    void showZone(const QRect& zone) {
        zone_ = zone;
        setGeometry(parentWidget()->rect());
        show();
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor fill = currentTheme().colorScheme.primary;
        fill.setAlphaF(0.22f);
        QColor edge = currentTheme().colorScheme.primary;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(edge, 2));
        p.setBrush(fill);
        // The inset of 3 leaves room for the 2 pixel outline: a zone 100 wide is drawn as a 94
        // wide rectangle with the stroke reaching one pixel beyond it.
        p.drawRoundedRect(QRectF(zone_).adjusted(3, 3, -3, -3), 6, 6);
    }

private:
    QRect zone_;
};

// ---- one tab group (or a lone item shown as a group of one) ---------------------------------

class DockGroupView : public QWidget {
public:
    DockGroupView(DockArea* area, WorkspaceController& controller, DockNode* node, QWidget* parent)
        : QWidget(parent), area_(area), controller_(controller) {
        setObjectName(QStringLiteral("dockGroup"));
        // The ids are copied instead of keeping the node, since the tree may be replaced while
        // this view lives. Position in ids_ equals tab index, and the list stays fixed after this;
        // a change of tabs or their order alters the signature and leads to a new view.
        if (node->type == DockAreaType::group)
            for (auto& c : node->children) ids_.push_back(c->id);
        else ids_.push_back(node->id);

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* header = new QWidget(this);
        header->setObjectName(QStringLiteral("dockGroupHeader"));
        // Needed for the Window colour set on the palette below to be painted at all.
        header->setAutoFillBackground(true);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 4, 0);
        row->setSpacing(2);
        bar_ = new QTabBar(header);
        bar_->setObjectName(QStringLiteral("dockTabBar"));
        bar_->setDocumentMode(true);
        bar_->setTabsClosable(true);
        bar_->setExpanding(false);
        bar_->setUsesScrollButtons(true);
        // Labels arrive already shortened by tabLabel(), so the bar itself must not cut them
        // again.
        bar_->setElideMode(Qt::ElideNone);
        bar_->setDrawBase(false);
        bar_->installEventFilter(this);
        row->addWidget(bar_, 1);

        overflow_ = new QToolButton(header);
        overflow_->setObjectName(QStringLiteral("dockOverflow"));
        overflow_->setToolTip(QStringLiteral("All tabs"));
        overflow_->setAutoRaise(true);
        overflow_->setIcon(materialIcon(QStringLiteral("expand_more"), 16, mutedTabInk()));
        overflow_->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(overflow_);
        followAppearance(this, [this, header, menu] {
            QPalette hp = header->palette();
            hp.setColor(QPalette::Window, TessarineColors::interfaceBlue);
            header->setPalette(hp);
            bar_->setStyleSheet(tabBarStyle());
            menu->setStyleSheet(
                QStringLiteral("QMenu { background: %1; color: #F2EBDD; font-size: 13pt; }"
                               "QMenu::item:selected { background: %2; }")
                    .arg(TessarineColors::interfaceSecondary.name(), TessarineColors::interfaceBlue.name()));
        });
        // The menu is filled each time it opens, so its titles are current. Without the clear()
        // every opening would add the same entries again.
        QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            menu->clear();
            for (const QString& id : ids_) {
                QAction* action = menu->addAction(menuText(titleOf(id)));
                QObject::connect(action, &QAction::triggered, this, [this, id] { select(id); });
            }
        });
        overflow_->setMenu(menu);
        row->addWidget(overflow_);

        maximize_ = new QToolButton(header);
        maximize_->setObjectName(QStringLiteral("dockMaximize"));
        maximize_->setAutoRaise(true);
        QObject::connect(maximize_, &QToolButton::clicked, this, [this] {
            // Any tab of the group would do, because toggleMaximized() climbs from the item to its
            // group.
            if (!ids_.empty()) area_->toggleMaximized(ids_.front());
        });
        row->addWidget(maximize_);
        column->addWidget(header);

        stack_ = new QStackedWidget(this);
        stack_->setObjectName(QStringLiteral("dockStack"));
        stack_->setAutoFillBackground(true);
        QPalette sp = stack_->palette();
        sp.setColor(QPalette::Window, kPaper);
        stack_->setPalette(sp);
        empty_ = new QWidget(stack_);
        // The placeholder has to go in first: rebuild() treats index 0 as this page and moves what
        // sits at higher indexes to the parking widget.
        stack_->addWidget(empty_);
        column->addWidget(stack_, 1);

        for (const QString& id : ids_) bar_->addTab(tabLabel(titleOf(id), bar_));
        for (int i = 0; i < int(ids_.size()); ++i) bar_->setTabData(i, ids_[std::size_t(i)]);

        // Connected after the tabs were added, because adding the first tab makes it current and
        // emits this signal, which would be reported to the controller as a choice by the user.
        QObject::connect(bar_, &QTabBar::currentChanged, this, [this](int index) {
            // syncing_ marks changes that refresh() makes from the model; passing them on would
            // send the model's own state back to it as a selection.
            if (syncing_ || index < 0 || index >= int(ids_.size())) return;
            const QString id = ids_[std::size_t(index)];
            showCurrent();
            controller_.onItemSelection(id);
        });
        QObject::connect(bar_, &QTabBar::tabCloseRequested, this, [this](int index) {
            if (index < 0 || index >= int(ids_.size())) return;
            const QString id = ids_[std::size_t(index)];
            // After this event: the close rebuilds the bar that sent it.
            QTimer::singleShot(0, &controller_, [c = &controller_, id] { c->onItemClose(id); });
        });
    }

    const std::vector<QString>& ids() const { return ids_; }
    QTabBar* bar() const { return bar_; }
    QStackedWidget* stack() const { return stack_; }

    // The model node this view shows, found afresh (the tree may have been replaced).
    DockNode* node() const {
        // All ids of a view share one group, so the first one is enough to find it. The result is
        // null when there are no ids or the item has left the layout.
        DockNode* item = ids_.empty() ? nullptr : controller_.layout().findItem(ids_.front());
        if (!item) return nullptr;
        DockNode* group = DockLayout::groupOf(item);
        return group ? group : item;
    }

    // Pulls selection, titles, icons and the maximised state from the model into the existing
    // widgets. It expects ids_ to match the tree still; sync() sees to that by rebuilding when the
    // signature differs.
    void refresh() {
        DockNode* n = node();
        syncing_ = true;
        const QColor primary = currentTheme().colorScheme.primary;
        // A stored selection beyond the end falls back to the last tab: 5 with three tabs gives 2.
        // A lone item, or a node that was not found, uses tab 0.
        const int selected = n && n->type == DockAreaType::group ? std::clamp(n->selected, 0, int(ids_.size()) - 1) : 0;
        bar_->setCurrentIndex(selected);
        for (int i = 0; i < int(ids_.size()); ++i) {
            const QString& id = ids_[std::size_t(i)];
            bar_->setTabText(i, tabLabel(titleOf(id), bar_));
            bar_->setTabToolTip(i, titleOf(id));
            const WorkspaceTab* tab = controller_.tab(id);
            bar_->setTabIcon(i, tab ? materialIcon(tab->icon(controller_.kinds()), 15,
                                                   i == selected ? primary : mutedTabInk())
                                    : QIcon());
        }
        // Lowered before showCurrent(), which does not change the bar's index and so sends no
        // selection.
        syncing_ = false;
        const bool maximized = n && n->maximized;
        maximize_->setIcon(materialIcon(maximized ? QStringLiteral("fullscreen_exit") : QStringLiteral("fullscreen"),
                                        16, mutedTabInk()));
        maximize_->setToolTip(maximized ? QStringLiteral("Restore") : QStringLiteral("Maximize"));
        showCurrent();
        updateOverflow();
    }

    // Puts the current tab's content on top of the stack. The hasContent() test keeps tabs that
    // were not opened yet from being built just because their group is shown, while contents
    // waiting in the parking widget are collected here.
    void showCurrent() {
        // Contents built before stay in the stack (alive, hidden); the shown one is built now.
        for (const QString& id : ids_)
            if (controller_.hasContent(id)) adopt(controller_.contentFor(id));
        const int index = bar_->currentIndex();
        if (index < 0 || index >= int(ids_.size())) return;
        QWidget* content = controller_.contentFor(ids_[std::size_t(index)]);
        adopt(content);
        // Without content for the tab, the blank page is shown instead of whatever the stack held
        // before.
        stack_->setCurrentWidget(content ? content : empty_);
        const QColor primary = currentTheme().colorScheme.primary;
        // Icons are recoloured here too, because a click on a tab comes straight to this method
        // without passing through refresh().
        for (int i = 0; i < int(ids_.size()); ++i)
            if (const WorkspaceTab* tab = controller_.tab(ids_[std::size_t(i)]))
                bar_->setTabIcon(
                    i, materialIcon(tab->icon(controller_.kinds()), 15, i == index ? primary : mutedTabInk()));
    }

    // Acts like a click: the index change runs the currentChanged handler, which tells the
    // controller. Choosing the tab that is already current emits nothing.
    void select(const QString& id) {
        const auto it = std::find(ids_.begin(), ids_.end(), id);
        if (it != ids_.end()) bar_->setCurrentIndex(int(it - ids_.begin()));
    }

protected:
    // Watches the bar to start drags by hand. A press is recorded and passed on, so the bar still
    // selects the tab; true is returned just where a drag or a double click has been dealt with
    // here.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != bar_) return false;
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* me = static_cast<QMouseEvent*>(event);
                if (me->button() == Qt::LeftButton) {
                    pressPos_ = me->position().toPoint();
                    pressIndex_ = bar_->tabAt(pressPos_);
                }
                break;
            }
            case QEvent::MouseMove: {
                auto* me = static_cast<QMouseEvent*>(event);
                // pressIndex_ is -1 when the press missed the tabs or the drag has already begun,
                // so neither case starts a drag.
                if (!(me->buttons() & Qt::LeftButton) || pressIndex_ < 0) break;
                // Small movements stay a click: with a start distance of 10, moving 6 across and 3
                // down adds up to 9 and is ignored.
                if ((me->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance()) break;
                // The index is cleared before the drag starts, since startDrag() runs its own
                // event loop and further moves must not begin a second drag.
                startDrag(std::exchange(pressIndex_, -1));
                return true;
            }
            case QEvent::MouseButtonRelease:
                pressIndex_ = -1;
                break;
            case QEvent::Resize:
                updateOverflow();
                break;
            case QEvent::MouseButtonDblClick: {
                auto* me = static_cast<QMouseEvent*>(event);
                const int index = bar_->tabAt(me->position().toPoint());
                if (index >= 0) {
                    const QString id = ids_[std::size_t(index)];
                    // Delayed because maximising rebuilds the views, including the bar that is
                    // handling this event. The area is the context as it outlives the view.
                    QTimer::singleShot(0, area_, [area = area_, id] { area->toggleMaximized(id); });
                    return true;
                }
                break;
            }
            default:
                break;
        }
        return false;
    }

    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        updateOverflow();
    }

private:
    QString titleOf(const QString& id) const {
        const WorkspaceTab* tab = controller_.tab(id);
        return tab ? tab->title() : QStringLiteral("Unknown");
    }

    // addWidget() also reparents, so this takes a content out of the parking widget or another
    // stack. One that is already here is left alone and keeps its index.
    void adopt(QWidget* content) {
        if (content && content->parentWidget() != stack_) stack_->addWidget(content);
    }

    void updateOverflow() {
        // The list of tabs is offered once they no longer fit the bar.
        overflow_->setVisible(ids_.size() > 1 && bar_->sizeHint().width() > bar_->width());
    }

    void startDrag(int index) {
        if (index < 0 || index >= int(ids_.size())) return;
        auto* mime = new QMimeData;
        // The payload is the tab id in UTF-8; the drag handlers of DockArea decode it the same
        // way.
        mime->setData(QString::fromLatin1(kWorkspaceTabMime), ids_[std::size_t(index)].toUtf8());
        // exec() blocks in a nested event loop, during which the drag object can be deleted, for
        // instance together with its parent bar. The QPointer turns null then and the
        // deleteLater() below is skipped.
        QPointer<QDrag> drag = new QDrag(bar_);
        drag->setMimeData(mime);
        drag->setPixmap(bar_->grab(bar_->tabRect(index)));
        drag->exec(Qt::MoveAction);
        if (drag) drag->deleteLater();
    }

    DockArea* area_;
    WorkspaceController& controller_;
    std::vector<QString> ids_;
    QTabBar* bar_;
    QToolButton* overflow_;
    QToolButton* maximize_;
    QStackedWidget* stack_;
    QWidget* empty_;
    QPoint pressPos_;
    // The tab under the last left press, or -1 when no drag may start.
    int pressIndex_ = -1;
    bool syncing_ = false;
};

// ---- the area --------------------------------------------------------------------------------

DockArea::DockArea(WorkspaceController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller), parking_(new QWidget(this)), overlay_(new DockDropOverlay(this)) {
    // parking_ and overlay_ are children that are not added to the layout, so the layout leaves
    // their geometry alone.
    setObjectName(QStringLiteral("dockArea"));
    setAcceptDrops(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kPaper);
    setPalette(p);
    parking_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&controller_, &WorkspaceController::layoutChanged, this, &DockArea::sync);
    connect(&controller_, &WorkspaceController::contentReset, this, &DockArea::contentReset);
    // The first call always rebuilds: signature_ is still empty, while signature() contains at
    // least its separator.
    sync();
}

// Contents are detached first because the QWidget destructor deletes all remaining children, which
// would take the controller's widgets with it.
DockArea::~DockArea() {
    // The contents belong to the controller, which may outlive this area.
    for (DockGroupView* g : groups_)
        for (const QString& id : g->ids())
            if (controller_.hasContent(id))
                if (QWidget* w = controller_.contentFor(id)) {
                    w->hide();
                    w->setParent(nullptr);
                }
    // Contents of groups that are not on screen, as while another group is maximised, sit here and
    // not in a view. Direct children only, so that each content keeps its own inner widgets.
    for (QWidget* w : parking_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setParent(nullptr);
}

// The epoch in front lets the controller force a rebuild even when the tree spells the same as
// before.
QString DockArea::signature() const {
    return QString::number(controller_.layoutEpoch()) + u'|' + dockNodeSignature(controller_.layout().root());
}

void DockArea::sync() {
    const QString next = signature();
    // The second test catches a root widget that is missing for a filled layout, or present for an
    // empty one.
    if (next != signature_ || !root_ != controller_.layout().isEmpty()) {
        signature_ = next;
        rebuild();
        return;
    }
    for (DockGroupView* g : groups_) g->refresh();
}

// The order matters: contents are parked before the old widgets are given up, or they would be
// deleted with their stacks, and groups_ is emptied because its pointers belong to the old root.
void DockArea::rebuild() {
    ++rebuilds_;
    for (DockGroupView* g : groups_) {
        const auto children = g->stack()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* w : children)
            if (w->objectName() != QLatin1String("qt_empty_page") && g->stack()->indexOf(w) > 0) w->setParent(parking_);
    }
    groups_.clear();
    if (root_) {
        // Later, not now: the old tab bar may be the very widget whose event caused this.
        layout()->removeWidget(root_);
        // The old root lives until the event loop deletes it, so it is hidden to keep it from
        // showing beside the new one.
        root_->hide();
        root_->deleteLater();
        root_ = nullptr;
    }
    const DockLayout& layout = controller_.layout();
    if (!layout.isEmpty()) {
        // With a maximised area just that subtree gets widgets; the contents of all other tabs
        // stay parked until the area is restored.
        DockNode* shown = layout.maximizedArea();
        root_ = build(shown ? shown : layout.root(), this);
        static_cast<QVBoxLayout*>(this->layout())->addWidget(root_);
        for (DockGroupView* g : groups_) g->refresh();
    }
    // The new root was added later than the overlay and would otherwise lie above it.
    overlay_->raise();
}

// Recurses through rows and columns and makes one view for each group or lone item. Views are
// entered in groups_ as they are made, so the vector follows the tree from left to right.
QWidget* DockArea::build(DockNode* node, QWidget* parent) {
    if (node->isContainer()) {
        auto* splitter = new QSplitter(node->type == DockAreaType::row ? Qt::Horizontal : Qt::Vertical, parent);
        splitter->setObjectName(QStringLiteral("dockSplitter"));
        splitter->setChildrenCollapsible(false);
        splitter->setHandleWidth(6);
        followAppearance(splitter, [splitter] {
            splitter->setStyleSheet(
                QStringLiteral("QSplitter::handle { background: %1; } QSplitter::handle:hover { background: %2; }")
                    .arg(TessarineColors::interfaceBlue.name(), currentTheme().colorScheme.primary.name()));
        });
        QList<int> sizes;
        for (auto& child : node->children) {
            splitter->addWidget(build(child.get(), splitter));
            // QSplitter shares its space in the ratio of these numbers, so the scale is free:
            // weight 0.25 gives 25000, and three children without weights get 33333 each. The
            // lower bound of 1 keeps a tiny weight from becoming zero.
            sizes << std::max(1, int(child->weight.value_or(1.0 / double(node->children.size())) * 100000));
        }
        splitter->setSizes(sizes);
        connect(splitter, &QSplitter::splitterMoved, this, [this, node, splitter] {
            std::vector<int> now;
            // Sizes of all children are sent, not just of the two beside the handle, since
            // DockLayout::setWeightsFromSizes() refuses a list that does not match the child
            // count.
            for (int s : splitter->sizes()) now.push_back(s);
            controller_.setWeightsFromSizes(node, now);
        });
        return splitter;
    }
    auto* view = new DockGroupView(this, controller_, node, parent);
    groups_.push_back(view);
    return view;
}

// Fetches the content again for the view that holds the tab; if the tab is not on screen nothing
// happens.
void DockArea::contentReset(const QString& tabId) {
    for (DockGroupView* g : groups_)
        if (std::find(g->ids().begin(), g->ids().end(), tabId) != g->ids().end()) g->showCurrent();
}

void DockArea::toggleMaximized(const QString& tabId) {
    DockNode* item = controller_.layout().findItem(tabId);
    if (!item) return;
    DockNode* group = DockLayout::groupOf(item);
    DockNode* area = group ? group : item;
    // Passing null restores all areas, so a second call for the same tab undoes the first.
    controller_.setMaximized(area->maximized ? nullptr : area);
}

// Searches the views on screen, so a tab in the layout still gives null while another area is
// maximised.
QTabBar* DockArea::tabBarFor(const QString& tabId) const {
    for (DockGroupView* g : groups_)
        if (std::find(g->ids().begin(), g->ids().end(), tabId) != g->ids().end()) return g->bar();
    return nullptr;
}

QWidget* DockArea::groupViewFor(const QString& tabId) const {
    for (DockGroupView* g : groups_)
        if (std::find(g->ids().begin(), g->ids().end(), tabId) != g->ids().end()) return g;
    return nullptr;
}

// ---- drag and drop ---------------------------------------------------------------------------

DockArea::DropTarget DockArea::dropTargetAt(QPoint pos, const QString& tabId) const {
    // Checks in order of priority: tab bars, then the rim of the whole area, then the body of each
    // group. The default target, kind none, stands for positions outside the area, unknown tabs
    // and gaps such as splitter handles.
    DropTarget target;
    const QRect area = rect();
    if (!area.contains(pos) || groups_.empty() || !controller_.layout().findItem(tabId)) return target;
    // Over a tab bar: into that group, even at the area's top edge.
    for (DockGroupView* g : groups_) {
        // Uses the width of the view and not of the bar, so the space over the header buttons
        // counts too. There tabAt() gives -1, which moveToGroup() takes as the end of the list.
        const QRect barBox(g->bar()->mapTo(this, QPoint(0, 0)), QSize(g->width(), g->bar()->height()));
        if (!barBox.contains(pos)) continue;
        const bool own = std::find(g->ids().begin(), g->ids().end(), tabId) != g->ids().end();
        if (own && g->ids().size() == 1) return target;
        target.kind = DropTarget::Kind::into;
        // The group is named by one of its ids and not by a pointer, so dropTab() can look it up
        // in the tree as it is then.
        target.anchorId = g->ids().front();
        target.index = g->bar()->tabAt(g->bar()->mapFrom(this, pos));
        target.zone = QRect(g->mapTo(this, QPoint(0, 0)), g->size());
        return target;
    }
    // The outer edge of the whole area splits beside everything.
    const int margin = std::max(12, std::min(area.width(), area.height()) / 40);
    const int fromLeft = pos.x() - area.left(), fromRight = area.right() - pos.x();
    const int fromTop = pos.y() - area.top(), fromBottom = area.bottom() - pos.y();
    const int nearest = std::min({fromLeft, fromRight, fromTop, fromBottom});
    // Off while an area is maximised, as the rim on screen is then not the rim of the whole
    // layout.
    if (nearest < margin && !controller_.layout().maximizedArea()) {
        target.kind = DropTarget::Kind::areaEdge;
        // In a corner two distances are equal and the first test wins: left, right, top, bottom.
        if (nearest == fromLeft) {
            target.edge = DockEdge::left;
            target.zone = QRect(area.left(), area.top(), area.width() / 4, area.height());
        } else if (nearest == fromRight) {
            target.edge = DockEdge::right;
            target.zone = QRect(area.right() - area.width() / 4, area.top(), area.width() / 4, area.height());
        } else if (nearest == fromTop) {
            target.edge = DockEdge::top;
            target.zone = QRect(area.left(), area.top(), area.width(), area.height() / 4);
        } else {
            target.edge = DockEdge::bottom;
            target.zone = QRect(area.left(), area.bottom() - area.height() / 4, area.width(), area.height() / 4);
        }
        // Alone in the only group: there is nothing to split from.
        const auto items = controller_.layout().items();
        if (items.size() == 1) target.kind = DropTarget::Kind::none;
        return target;
    }
    for (DockGroupView* g : groups_) {
        const QRect box(g->mapTo(this, QPoint(0, 0)), g->size());
        if (!box.contains(pos)) continue;
        target.anchorId = g->ids().front();
        const bool own = std::find(g->ids().begin(), g->ids().end(), tabId) != g->ids().end();
        const QRect barBox(g->bar()->mapTo(this, QPoint(0, 0)), g->bar()->size());
        const int headerBottom = barBox.bottom();
        if (pos.y() <= headerBottom) {
            target.kind = DropTarget::Kind::into;
            target.index = g->bar()->tabAt(g->bar()->mapFrom(this, pos));
            target.zone = box;
        } else {
            // The part below the header. With a box from 0 to 599 and a header ending at 29, the
            // body starts at 30 and is 570 high, ending at 599 again.
            const QRect body(box.left(), headerBottom + 1, box.width(), box.bottom() - headerBottom);
            // Distances are fractions of the body, so wide and tall groups behave alike. In a body
            // 800 wide, 100 pixels from the left is 0.125; at mid height that is the least value
            // and below 0.25, so the drop goes to the left edge.
            const double dl = double(pos.x() - body.left()) / std::max(1, body.width());
            const double dr = double(body.right() - pos.x()) / std::max(1, body.width());
            const double dt = double(pos.y() - body.top()) / std::max(1, body.height());
            const double db = double(body.bottom() - pos.y()) / std::max(1, body.height());
            const double least = std::min({dl, dr, dt, db});
            if (least < 0.25) {
                target.kind = DropTarget::Kind::edge;
                if (least == dl) {
                    target.edge = DockEdge::left;
                    target.zone = QRect(box.left(), box.top(), box.width() / 2, box.height());
                } else if (least == dr) {
                    target.edge = DockEdge::right;
                    // The far half takes the odd pixel: a box 801 wide is split into 400 and 401,
                    // so no strip is left out.
                    target.zone =
                        QRect(box.left() + box.width() / 2, box.top(), box.width() - box.width() / 2, box.height());
                } else if (least == dt) {
                    target.edge = DockEdge::top;
                    target.zone = QRect(box.left(), box.top(), box.width(), box.height() / 2);
                } else {
                    target.edge = DockEdge::bottom;
                    target.zone =
                        QRect(box.left(), box.top() + box.height() / 2, box.width(), box.height() - box.height() / 2);
                }
            } else {
                // The middle keeps index -1, which adds the tab at the end of the group.
                target.kind = DropTarget::Kind::into;
                target.zone = box;
            }
        }
        // A tab alone in its group has nowhere to go within or beside that group.
        if (own && g->ids().size() == 1) target.kind = DropTarget::Kind::none;
        return target;
    }
    return target;
}

// Works out the target again from the position, so the move follows the same rules as the
// highlight. False also comes back when the controller declines.
bool DockArea::dropTab(const QString& tabId, QPoint pos) {
    const DropTarget target = dropTargetAt(pos, tabId);
    const DockLayout& layout = controller_.layout();
    switch (target.kind) {
        case DropTarget::Kind::none:
            return false;
        case DropTarget::Kind::areaEdge:
            return controller_.moveToEdge(tabId, layout.root(), target.edge);
        case DropTarget::Kind::into: {
            DockNode* item = layout.findItem(target.anchorId);
            if (!item) return false;
            // A group takes the tab at the given place; a lone item has no tab list yet, so the
            // other call is used, with no index.
            if (DockNode* group = DockLayout::groupOf(item)) return controller_.moveToGroup(tabId, group, target.index);
            return controller_.moveOntoLone(tabId, item);
        }
        case DropTarget::Kind::edge: {
            DockNode* item = layout.findItem(target.anchorId);
            if (!item) return false;
            DockNode* group = DockLayout::groupOf(item);
            return controller_.moveToEdge(tabId, group ? group : item, target.edge);
        }
    }
    return false;
}

void DockArea::showDropZone(QPoint pos, const QString& tabId) {
    const DropTarget target = dropTargetAt(pos, tabId);
    if (target.kind == DropTarget::Kind::none) overlay_->hide();
    else overlay_->showZone(target.zone);
}

void DockArea::hideDropZone() { overlay_->hide(); }

bool DockArea::isDropZoneShown() const { return overlay_->isVisible(); }

void DockArea::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasFormat(QString::fromLatin1(kWorkspaceTabMime))) return;
    // Accepted on entry even if this spot is no target, because Qt sends the following move events
    // just for an accepted entry.
    event->acceptProposedAction();
    showDropZone(event->position().toPoint(),
                 QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(kWorkspaceTabMime))));
}

void DockArea::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasFormat(QString::fromLatin1(kWorkspaceTabMime))) return;
    const QString id = QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(kWorkspaceTabMime)));
    showDropZone(event->position().toPoint(), id);
    // Ignoring applies to this position; a later move over a valid spot accepts again.
    if (dropTargetAt(event->position().toPoint(), id).kind == DropTarget::Kind::none) event->ignore();
    else event->acceptProposedAction();
}

void DockArea::dragLeaveEvent(QDragLeaveEvent*) { hideDropZone(); }

void DockArea::dropEvent(QDropEvent* event) {
    hideDropZone();
    if (!event->mimeData()->hasFormat(QString::fromLatin1(kWorkspaceTabMime))) return;
    const QString id = QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(kWorkspaceTabMime)));
    const QPoint pos = event->position().toPoint();
    event->acceptProposedAction();
    // After the drag has finished: the move rebuilds the tab bar the drag started from.
    QTimer::singleShot(0, this, [this, id, pos] { dropTab(id, pos); });
}

void DockArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The overlay is outside the layout and has to follow by hand; a hidden one gets its size in
    // showZone().
    if (overlay_->isVisible()) overlay_->setGeometry(rect());
}

}  // namespace tessarine_studio
