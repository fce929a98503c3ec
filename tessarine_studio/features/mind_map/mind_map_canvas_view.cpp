/*
 * Draws the mind map on a pan-and-zoom surface, lays floating controls over it and turns mouse,
 * key and button input into calls on the canvas model. The model holds the state: handlers call
 * it, it answers through onViewChanged, and syncOverlays() then derives the transform, node
 * editor, buttons, hints and find box from it before the surface repaints. Surface and model each
 * keep a transform, and syncing_ marks the copy from model to surface so that it is not sent back.
 * Deleting, entity picking and note creation are coroutines that wait on the injected services, so
 * they carry ids rather than node pointers across the wait.
 */
#include "features/mind_map/mind_map_canvas_view.h"

#include "features/mind_map/mind_map_painter.h"

#include "core/state/guarded.h"
#include "ui/components/material_icon.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

const QColor kMidnight = QColor::fromRgba(0xFF141838);
const QColor kInterfaceBlue = QColor::fromRgba(0xFF0E1022);
const QColor kDeepSlate = QColor::fromRgba(0xFF30344B);
const QColor kSage = QColor::fromRgba(0xFF6F8A7A);
const QColor kGold = QColor::fromRgba(0xFFC89D4A);
const QColor kGrey = QColor::fromRgba(0xFF9E9E9E);
const QColor kOrange = QColor::fromRgba(0xFFFF9800);
const QColor kDarkRed = QColor::fromRgba(0xFFC62828);
const QColor kLightBlue = QColor::fromRgba(0xFF03A9F4);
const QColor kLightBlueAccent = QColor::fromRgba(0xFF40C4FF);
const QColor kTealAccent = QColor::fromRgba(0xFF64FFDA);

QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The radius of 20 is half the 40 pixel button size set in buildActionColumn(), which makes the
// button a circle; change both together.
void styleFab(QToolButton* b, const QColor& color) {
    b->setStyleSheet(QStringLiteral("QToolButton{background:%1;border:none;border-radius:20px;}").arg(rgba(color)));
}

// Parallel to kSwatchOrder: entry i names the colour at i there, and swatches_[i] is the button
// for both. A new colour needs an entry in each table and a higher loop bound in
// buildActionColumn().
const char* const kSwatchTips[] = {"Blue", "Green", "Gold", "Teal", "Red", "Grey"};
constexpr MindMapNodeColor kSwatchOrder[] = {MindMapNodeColor::primary, MindMapNodeColor::sage, MindMapNodeColor::gold,
                                             MindMapNodeColor::teal,    MindMapNodeColor::red,  MindMapNodeColor::grey};

}  // namespace

// ---- surface ----

MindMapSurface::MindMapSurface(MindMapCanvasView& view)
    : PanZoomCanvas(&view), view_(view), nodeEditor_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("mindMapSurface"));
    setSceneSize(kMindMapSurface);
    // The same limits the model's header declares, so surface and model can agree on a scale when
    // they copy it to each other.
    setScaleLimits(kMindMapMinScale, kMindMapMaxScale);
    setBoundaryMargins(QMarginsF(2000, 2000, 2000, 2000));
    // Key commands are caught by the view's event filter on this widget, so it has to be able to
    // hold the keyboard focus.
    setFocusPolicy(Qt::StrongFocus);
    // Moves then arrive only while a button is held, which is what mouseMoveEvent() expects.
    setMouseTracking(false);
    nodeEditor_->setObjectName(QStringLiteral("mindMapNodeEditor"));
    nodeEditor_->setFrame(false);
    nodeEditor_->hide();
}

void MindMapSurface::paintViewBackground(QPainter& painter, const QRect& exposed) {
    painter.fillRect(exposed, kMidnight);
}

// Builds what paintScene() hands to the painter: an id index, the set of ids that links start from
// and the largest node box. The index points into the content's node list, so whatever adds,
// removes or reallocates nodes must also change structureRevision(), or the pointers go stale.
void MindMapSurface::prepareScene(const QRectF&) {
    // Asking for the hidden ids here, even when the rest is skipped, lets the model bring its
    // cached set up to date before painting reads it.
    const auto& m = view_.model_;
    (void)m.hiddenIds();
    if (preparedStructure_ == m.structureRevision()) return;  // a drag moves nodes only
    // Measure on this thread what the worker will ask for, and what lets it skip the rest.
    preparedStructure_ = m.structureRevision();
    nodesById_.clear();
    parentIds_.clear();
    largestView_ = QSizeF();
    for (const auto& n : m.content().nodes) {
        view_.measureText(n.text);
        nodesById_.insert(n.id, &n);
        // Width and height grow separately, so the result may match no single node: boxes of
        // 120x40 and 80x90 give 120x90.
        largestView_ = largestView_.expandedTo(mindMapNodeViewBox(n, m.measure()).size());
    }
    // A node with several outgoing links is stored once, and a node without any is absent, so one
    // lookup tells whether it has children.
    for (const auto& l : m.content().links) parentIds_.insert(l.fromNodeId);
}

// Gathers the model's state for one paint. Content, hidden ids and the indexes are lent by
// pointer, so the state must not outlive this call and the model must not change during it.
void MindMapSurface::paintScene(QPainter& painter, const QRectF& exposed) {
    const auto& m = view_.model_;
    MindMapPaintState state;
    state.content = &m.content();
    state.hidden = &m.hiddenIds();
    state.measure = m.measure();
    state.selectedId = m.selectedNodeId();
    state.multiSelection = m.selectedIds();
    state.editingId = m.editingNodeId();
    state.linkMode = m.linkMode();
    state.marquee = m.marqueeRect();
    // The indexes are passed only when they belong to the current structure. Otherwise the state
    // keeps its defaults, and the painter never sees pointers to nodes of an earlier structure.
    if (preparedStructure_ == m.structureRevision()) {
        state.nodesById = &nodesById_;
        state.parentIds = &parentIds_;
        state.largestView = largestView_;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    paintMindMap(painter, state, exposed, scale());
}

// The model needs the new size for its own viewport work, such as fitting and centring, so it is
// stored before the overlays are brought in line.
void MindMapSurface::resizeEvent(QResizeEvent* event) {
    PanZoomCanvas::resizeEvent(event);
    view_.model_.setViewSize(size());
    view_.syncOverlays();
}

bool MindMapSurface::event(QEvent* event) {
    // An empty size does not use up the one-time placement; it waits for a paint with a real area.
    if (event->type() == QEvent::Paint && !view_.centered_ && !size().isEmpty()) {
        // Placed once, before the first frame: by then the tab has its laid-out size.
        view_.centered_ = true;
        // Stored first because openingView() decides between centring and fitting from the view
        // size.
        view_.model_.setViewSize(size());
        view_.model_.openingView();
    }
    if (event->type() != QEvent::ToolTip) return PanZoomCanvas::event(event);
    // The painted badges explain themselves.
    auto* help = static_cast<QHelpEvent*>(event);
    const auto& m = view_.model_;
    const QPointF scene = mapToScene(help->pos());
    const auto& hidden = m.hiddenIds();
    // Runs from the end of the list, as mousePressEvent() does, so where badges overlap the tip
    // belongs to the badge a click would hit.
    for (auto it = m.content().nodes.rbegin(); it != m.content().nodes.rend(); ++it) {
        if (hidden.contains(it->id)) continue;
        const QRectF viewBox = mindMapNodeViewBox(*it, m.measure());
        QString tip;
        if (mindMapNodeIsLinked(*it) && mindMapEntityBadgeRect(viewBox).contains(scene)) {
            tip = it->entityTitle ? QStringLiteral("Open %1").arg(*it->entityTitle)
                                  : QStringLiteral("Open linked entity");
        } else if (m.hasChildren(it->id)) {
            // The badge's rectangle depends on this count. An expanded node passes 0, and the same
            // rule is used for the press, so tip and click agree on where the badge lies.
            const int count = it->collapsed ? m.descendantCount(it->id) : 0;
            if (mindMapCollapseBadgeRect(viewBox, count, it->collapsed).contains(scene))
                tip = it->collapsed ? QStringLiteral("Expand (%1 hidden)  (Space)").arg(count)
                                    : QStringLiteral("Collapse  (Space)");
        }
        if (!tip.isEmpty()) {
            QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
    }
    // No badge under the pointer: a tip still showing from an earlier one is removed, and the
    // event counts as handled so the base class does not show another.
    QToolTip::hideText();
    event->ignore();
    return true;
}

// Decides what the press is about and keeps it in press_ for the moves and the release. The order
// sets the priority: badges, then nodes, then the box select, then the bare canvas. A node press
// only remembers the id here, since a tap and a drag cannot be told apart until the pointer moves
// or is released.
void MindMapSurface::mousePressEvent(QMouseEvent* event) {
    auto& m = view_.model_;
    const QPointF scene = mapToScene(event->position());
    pressPos_ = lastPos_ = event->position();
    moved_ = false;
    pressedId_.reset();
    if (event->button() == Qt::RightButton) {
        if (const auto id = m.nodeAt(scene)) {
            m.branchSelect(*id);
            setFocus();
        }
        return;
    }
    // While press_ is none, the moves and release of other buttons reach the base class as well,
    // so its own handling sees the whole gesture.
    if (event->button() != Qt::LeftButton) return PanZoomCanvas::mousePressEvent(event);
    // Badges first: they lie over the node's corner and beside it.
    const auto& hidden = m.hiddenIds();
    for (auto it = m.content().nodes.rbegin(); it != m.content().nodes.rend(); ++it) {
        if (hidden.contains(it->id)) continue;
        const QRectF viewBox = mindMapNodeViewBox(*it, m.measure());
        if (mindMapNodeIsLinked(*it) && mindMapEntityBadgeRect(viewBox).contains(scene)) {
            // Marking the press as a badge keeps the release from also tapping the node, which
            // would change the selection.
            press_ = Press::badge;
            pressedId_ = it->id;
            if (view_.services_.openEntity) view_.services_.openEntity(*it);
            return;
        }
        if (m.hasChildren(it->id)) {
            const int count = it->collapsed ? m.descendantCount(it->id) : 0;
            // The target is 6 canvas units larger on each side to be easier to hit, but the node's
            // own box is cut out of it, so a press near that edge still takes the node.
            if (mindMapCollapseBadgeRect(viewBox, count, it->collapsed).adjusted(-6, -6, 6, 6).contains(scene) &&
                !QRectF(it->position, m.nodeSize(it->text)).contains(scene)) {
                press_ = Press::badge;
                // Return right after this: `hidden` and the iterator refer to model data that the
                // toggle changes or makes out of date.
                m.toggleCollapse(it->id);
                return;
            }
        }
    }
    if (const auto id = m.nodeAt(scene)) {
        press_ = Press::node;
        pressedId_ = id;
        return;
    }
    if (m.marqueeMode()) {
        press_ = Press::marquee;
        m.marqueeStart(scene);
        return;
    }
    press_ = Press::canvas;
    // Runs on the press, not the release, so starting to pan already counts as a tap on the empty
    // canvas.
    m.tapCanvas();
    setFocus();
}

void MindMapSurface::mouseMoveEvent(QMouseEvent* event) {
    auto& m = view_.model_;
    const QPointF pos = event->position();
    const QPointF delta = pos - lastPos_;
    // The threshold keeps a shaky click from becoming a drag: an offset of (1,1) adds up to 2 and
    // is still a tap, (2,1) adds up to 3 and is a move. Once set, it holds until the next press,
    // even if the pointer returns.
    if (!moved_ && (pos - pressPos_).manhattanLength() >= 3) moved_ = true;
    switch (press_) {
        case Press::node:
            if (!moved_) return;
            if (!m.dragging()) {
                m.startNodeDrag(*pressedId_);
                setFocus();
                // The first step covers the whole way from the press, so the pixels held back by
                // the threshold are not lost. Pressed at x 100, a move to 101 is ignored, a move
                // to 104 starts the drag with 4, and a move to 110 then adds 6.
                m.updateNodeDrag(*pressedId_, pos - pressPos_);
            } else {
                m.updateNodeDrag(*pressedId_, delta);
            }
            break;
        case Press::marquee:
            m.marqueeUpdate(mapToScene(pos));
            break;
        case Press::canvas:
            // The model is not called here; the new transform reaches it through the
            // transformChanged connection made in the view's constructor.
            panBy(delta);
            break;
        default:
            return PanZoomCanvas::mouseMoveEvent(event);
    }
    lastPos_ = pos;
}

void MindMapSurface::mouseReleaseEvent(QMouseEvent* event) {
    auto& m = view_.model_;
    // Cleared before anything else runs, so code called from here that leads to another event does
    // not find the finished gesture still active.
    const Press press = std::exchange(press_, Press::none);
    switch (press) {
        case Press::node:
            if (m.dragging()) m.endNodeDrag();
            else if (pressedId_) m.tapNode(*pressedId_);
            // If a node is still being edited after the tap or drag, its text field keeps the
            // keyboard.
            if (!m.editingNodeId()) setFocus();
            break;
        case Press::marquee:
            m.finishMarquee();
            setFocus();
            break;
        default:
            PanZoomCanvas::mouseReleaseEvent(event);
    }
}

// Qt sends this in place of the second press, so the first click has already run as an ordinary
// tap.
void MindMapSurface::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    auto& m = view_.model_;
    const QPointF scene = mapToScene(event->position());
    // The release that follows must not count as a tap on the node whose editing starts here.
    press_ = Press::none;
    if (const auto id = m.nodeAt(scene)) m.startEditing(*id);  // another node's typed text is kept first
    else m.addNode(scene);
}

// ---- view ----

MindMapCanvasView::MindMapCanvasView(MindMapContent& content, std::function<void(MindMapContent&)> onChanged,
                                     MindMapCanvasServices services, QWidget* parent)
    : QWidget(parent),
      model_(content, std::move(onChanged), [this](const QString& text) { return measureText(text); }),
      services_(std::move(services)) {
    setObjectName(QStringLiteral("mindMapCanvas"));
    surface_ = new MindMapSurface(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(surface_);
    model_.onViewChanged = [this] { onViewChanged(); };
    connect(surface_, &PanZoomCanvas::transformChanged, this, [this] {
        // This change came from syncOverlays() copying the model's transform, and storing it again
        // would start another round of updates.
        if (syncing_) return;
        model_.setTransform(surface_->scale(), surface_->translation());
    });
    QLineEdit* editor = surface_->nodeEditor();
    // textEdited fires for the user's typing but not for setText(), so syncOverlays() can fill the
    // field without coming back here.
    connect(editor, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.setEditText(text);
        syncOverlays();  // the field grows with the text
    });
    connect(editor, &QLineEdit::returnPressed, this, [this] {
        model_.stopEditing();
        surface_->setFocus();
    });
    // The filter sees keys before the line edit does, which lets canvas commands such as adding a
    // child work while a node is being edited.
    editor->installEventFilter(this);
    surface_->installEventFilter(this);
    buildActionColumn();
    buildZoomPill();
    buildFindBox();
    syncOverlays();
}

// Cuts the model off from the view before members and child widgets are taken down, so a late
// change cannot call into a half-destroyed view.
MindMapCanvasView::~MindMapCanvasView() { model_.onViewChanged = nullptr; }

// Cached by the text itself: nodes with equal texts share an entry, and an edited text simply gets
// a new one. Since prepareScene() measures every node's text after a structure change, painting
// finds those entries already filled.
QSizeF MindMapCanvasView::measureText(const QString& text) const {
    const auto it = sizes_.constFind(text);
    if (it != sizes_.constEnd()) return *it;
    const QSizeF size = measureMindMapText(text);
    sizes_.insert(text, size);
    return size;
}

void MindMapCanvasView::buildActionColumn() {
    actionColumn_ = new QFrame(this);
    actionColumn_->setObjectName(QStringLiteral("mindMapActions"));
    auto* column = new QVBoxLayout(actionColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The tag serves as object name and as key in buttons_. syncOverlays() looks buttons up by it
    // and uses the result without a null check, so a renamed tag must be changed there too.
    auto fab = [&](const char* tag, const char* icon, const QColor& color, const char* tip,
                   std::function<void()> action) {
        auto* b = new QToolButton;
        b->setObjectName(QLatin1String(tag));
        b->setFixedSize(40, 40);
        b->setIcon(materialIcon(QLatin1String(icon), 20, Qt::white));
        b->setToolTip(QLatin1String(tip));
        b->setAccessibleName(QLatin1String(tip));
        // A click must not take the focus from the surface or from an open node editor, or the
        // next key press would miss the canvas.
        b->setFocusPolicy(Qt::NoFocus);
        styleFab(b, color);
        connect(b, &QToolButton::clicked, this, std::move(action));
        column->addWidget(b, 0, Qt::AlignRight);
        buttons_.insert(QLatin1String(tag), b);
        return b;
    };
    // Nodes added one after another would otherwise all land on the canvas centre, on top of each
    // other.
    fab("add_node", "add", kInterfaceBlue, "Add node", [this] { model_.addNode(model_.freeSpotNear(kMindMapCentre)); });
    fab("auto_layout", "auto_awesome_mosaic", kDeepSlate, "Auto-layout", [this] { model_.autoLayout(); });
    fab("search", "search", kDeepSlate, "Find a node  (Ctrl/Cmd+F)", [this] { openFind(); });
    fab("marquee", "highlight_alt", kDeepSlate, "Box select", [this] { model_.toggleMarqueeMode(); });
    fab("add_child_node", "account_tree", kSage, "Add child node  (Tab)", [this] { model_.addChildNode(); });
    fab("toggle_collapse", "unfold_less", kDeepSlate, "Collapse children  (Space)", [this] {
        if (const auto* n = model_.selectedNode()) model_.toggleCollapse(n->id);
    });
    fab("outline", "format_list_bulleted", kDeepSlate, "Convert branch to Note",
        [this] { launch(QStringLiteral("MindMapCanvasView"), convertBranchToNote()); });
    fab("link_node", "link", kGrey, "Link to another node", [this] { model_.toggleLink(); });
    fab("link_entity", "attach_file", kGold, "Link to project entity", [this] {
        if (!model_.selectedNode()) return;
        // One button, two actions: a linked node is unlinked at once, an unlinked one opens the
        // picker. syncOverlays() switches icon and tip by the same test, so the two must stay in
        // step.
        if (mindMapNodeIsLinked(*model_.selectedNode())) model_.unlinkEntity();
        else launch(QStringLiteral("MindMapCanvasView"), linkEntityToSelected());
    });
    fab("delete_node", "delete", kDarkRed, "Delete node",
        [this] { launch(QStringLiteral("MindMapCanvasView"), deleteSelectedNode()); });
    auto* palette = new QFrame;
    palette->setObjectName(QStringLiteral("mindMapPalette"));
    palette->setStyleSheet(QStringLiteral("#mindMapPalette{background:rgba(20,24,56,150);border-radius:12px;}"));
    auto* swatchRow = new QHBoxLayout(palette);
    swatchRow->setContentsMargins(8, 8, 8, 8);
    swatchRow->setSpacing(8);
    for (std::size_t i = 0; i < 6; ++i) {
        auto* swatch = new QToolButton;
        swatch->setObjectName(QStringLiteral("swatch_") + QLatin1String(mindMapNodeColorName(kSwatchOrder[i])));
        swatch->setFixedSize(24, 24);
        swatch->setToolTip(QLatin1String(kSwatchTips[i]));
        swatch->setFocusPolicy(Qt::NoFocus);
        const MindMapNodeColor color = kSwatchOrder[i];
        connect(swatch, &QToolButton::clicked, this, [this, color] {
            // The palette stays visible without a selection, and a swatch then does nothing.
            if (model_.selectedNodeId()) model_.updateNodeColor(*model_.selectedNodeId(), color);
        });
        swatchRow->addWidget(swatch);
        swatches_.push_back(swatch);
    }
    column->addWidget(palette, 0, Qt::AlignRight);
    hints_ = new QLabel;
    hints_->setObjectName(QStringLiteral("mindMapHints"));
    hints_->setAlignment(Qt::AlignRight);
    hints_->setTextFormat(Qt::RichText);
    column->addWidget(hints_, 0, Qt::AlignRight);
    actionColumn_->setAttribute(Qt::WA_TranslucentBackground);
}

void MindMapCanvasView::buildZoomPill() {
    zoomPill_ = new QFrame(this);
    zoomPill_->setObjectName(QStringLiteral("mindMapZoom"));
    zoomPill_->setStyleSheet(
        QStringLiteral("#mindMapZoom{background:rgba(10,11,18,180);border-radius:18px;}"
                       "QToolButton{border:none;padding:6px;}"));
    auto* row = new QHBoxLayout(zoomPill_);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(0);
    auto icon = [&](const char* name, const char* tip, std::function<void()> action) {
        auto* b = new QToolButton;
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QLatin1String(tip));
        b->setAccessibleName(QLatin1String(tip));
        b->setFocusPolicy(Qt::NoFocus);
        QIcon i;
        i.addPixmap(materialIcon(QLatin1String(name), 16, QColor(255, 255, 255, 178)).pixmap(16, 16), QIcon::Normal);
        // With its own picture for the disabled state, Qt does not generate a greyed one. Alpha 61
        // of 255 is about 24 percent, against about 70 percent for the enabled icon.
        i.addPixmap(materialIcon(QLatin1String(name), 16, QColor(255, 255, 255, 61)).pixmap(16, 16), QIcon::Disabled);
        b->setIcon(i);
        connect(b, &QToolButton::clicked, this, std::move(action));
        row->addWidget(b);
        return b;
    };
    undoButton_ = icon("undo", "Undo  (Ctrl/Cmd+Z)", [this] { model_.undo(); });
    redoButton_ = icon("redo", "Redo  (Ctrl/Cmd+Shift+Z)", [this] { model_.redo(); });
    row->addSpacing(4);
    // 0.8 and 1.25 are reciprocal, so one step out and one step in return to the same scale unless
    // a limit cuts a step short. The zoom keys in handleKey() use the same pair.
    icon("zoom_out", "Zoom out", [this] { model_.zoomBy(0.8); });
    icon("fit_screen", "Fit to view", [this] { model_.fitToView(); });
    icon("zoom_in", "Zoom in", [this] { model_.zoomBy(1.25); });
}

void MindMapCanvasView::buildFindBox() {
    findBox_ = new QFrame(this);
    findBox_->setObjectName(QStringLiteral("mindMapFind"));
    findBox_->setFixedWidth(260);
    findBox_->setStyleSheet(
        QStringLiteral("#mindMapFind{background:rgba(10,11,18,220);border-radius:10px;}"
                       "QLineEdit{background:transparent;border:none;color:white;font-size:13px;}"
                       "QLabel{color:rgba(255,255,255,140);font-size:11px;}"
                       "QToolButton{border:none;}"));
    auto* row = new QHBoxLayout(findBox_);
    row->setContentsMargins(10, 6, 6, 6);
    auto* glass = new QLabel;
    glass->setPixmap(materialIcon(QStringLiteral("search"), 16, QColor(255, 255, 255, 178)).pixmap(16, 16));
    row->addWidget(glass);
    findField_ = new QLineEdit;
    findField_->setObjectName(QStringLiteral("mindMapFindField"));
    findField_->setPlaceholderText(QStringLiteral("Find a node\u2026"));
    row->addWidget(findField_, 1);
    findCounter_ = new QLabel;
    findCounter_->setObjectName(QStringLiteral("mindMapFindCounter"));
    row->addWidget(findCounter_);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("mindMapFindClose"));
    close->setToolTip(QStringLiteral("Close"));
    close->setIcon(materialIcon(QStringLiteral("close"), 16, QColor(255, 255, 255, 178)));
    close->setFocusPolicy(Qt::NoFocus);
    row->addWidget(close);
    connect(findField_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.runSearch(text); });
    connect(findField_, &QLineEdit::returnPressed, this, [this] { model_.nextMatch(); });
    connect(close, &QToolButton::clicked, this, [this] {
        // clear() does not emit textEdited, so emptying the field starts no search; closing is
        // left to the model.
        findField_->clear();
        model_.closeSearch();
        surface_->setFocus();
    });
    findField_->installEventFilter(this);
    findBox_->hide();
}

// The search is opened first, so the box can be shown before its field asks for the focus.
// Selecting the old query lets new typing replace it.
void MindMapCanvasView::openFind() {
    model_.openSearch();
    findField_->setFocus();
    findField_->selectAll();
}

void MindMapCanvasView::onViewChanged() {
    syncOverlays();
    surface_->update();
    Q_EMIT viewUpdated();
}

// Brings every overlay in line with the model and may run at any time, since it only reads the
// model. It is called after each model change, on surface resizes and while text is typed, so a
// step that changed the model here would call it again without end.
void MindMapCanvasView::syncOverlays() {
    // Events can arrive while the constructor is still building the children; its last line makes
    // the first full pass.
    if (!surface_ || !actionColumn_ || !zoomPill_ || !findBox_) return;
    syncing_ = true;
    surface_->setSceneTransform(model_.scale(), model_.translation());
    syncing_ = false;
    const MindMapNode* selected = model_.selectedNode();
    // The live text field of the edited node, over its painted box.
    QLineEdit* editor = surface_->nodeEditor();
    const MindMapNode* editing = model_.editingNodeId() ? model_.content().node(*model_.editingNodeId()) : nullptr;
    if (editing) {
        const QRectF box = mindMapNodeViewBox(*editing, model_.measure());
        const double s = model_.scale();
        const double linkShift = mindMapNodeIsLinked(*editing) ? kMindMapLinkIconWidth : 0;
        // The offsets of 16 and 8 canvas units are the text's inset inside the box, and a linked
        // node's text starts further right by the icon's width. They are taken off twice from
        // width and height below, once per side.
        const QPointF topLeft = surface_->mapFromScene(box.topLeft() + QPointF(16 + linkShift, 8));
        QFont f = editor->font();
        f.setBold(true);
        f.setPixelSize(std::max(1, int(std::lround(16 * s))));
        editor->setFont(f);
        const QColor ink = mindMapNodeTextColor(mindMapNodeColorValue(editing->color));
        editor->setStyleSheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:none;padding:0;}")
                                  .arg(mindMapNodeColorValue(editing->color).name(), ink.name()));
        // The field takes the node's text width or the typed text plus 24 canvas units, whichever
        // is larger. The text is measured in screen pixels and divided by the scale: at scale 0.5
        // a text 100 pixels wide counts as 200, plus 24 is 224, and setGeometry() turns that back
        // into 112 pixels.
        const double width = std::max(box.width() - 32 - linkShift,
                                      QFontMetricsF(f).horizontalAdvance(model_.editText()) / std::max(s, 0.01) + 24);
        editor->setGeometry(QRectF(topLeft, QSizeF(width * s, std::max(box.height() - 16, 20.0) * s)).toAlignedRect());
        // Text is set only when it differs, because setText() moves the cursor to the end and
        // would disturb typing in the middle of a word.
        if (editor->text() != model_.editText() || !editor->isVisible()) {
            editor->setText(model_.editText());
            if (!editor->isVisible()) {
                editor->show();
                // Only when the field first appears, so that typing replaces the old text; later
                // passes leave cursor and selection alone.
                editor->selectAll();
                editor->setFocus();
            }
        }
    } else if (editor->isVisible()) {
        // Read before hiding, since a hidden widget loses the focus and Qt may hand it to some
        // other widget.
        const bool hadFocus = editor->hasFocus();
        editor->hide();
        if (hadFocus) surface_->setFocus();
    }
    // Node buttons follow the single selection.
    const bool hasKids = selected && model_.hasChildren(selected->id);
    for (const char* tag : {"add_child_node", "link_node", "link_entity", "delete_node"})
        buttons_.value(QLatin1String(tag))->setVisible(selected);
    buttons_.value(QStringLiteral("toggle_collapse"))->setVisible(hasKids);
    buttons_.value(QStringLiteral("outline"))->setVisible(hasKids);
    if (hasKids) {
        auto* b = buttons_.value(QStringLiteral("toggle_collapse"));
        b->setToolTip(selected->collapsed ? QStringLiteral("Expand children  (Space)")
                                          : QStringLiteral("Collapse children  (Space)"));
        b->setIcon(materialIcon(selected->collapsed ? QStringLiteral("unfold_more") : QStringLiteral("unfold_less"), 20,
                                Qt::white));
    }
    auto* marquee = buttons_.value(QStringLiteral("marquee"));
    marquee->setToolTip(model_.marqueeMode() ? QStringLiteral("Cancel box select") : QStringLiteral("Box select"));
    styleFab(marquee, model_.marqueeMode() ? kLightBlue : kDeepSlate);
    auto* link = buttons_.value(QStringLiteral("link_node"));
    link->setToolTip(model_.linkMode() ? QStringLiteral("Cancel linking") : QStringLiteral("Link to another node"));
    styleFab(link, model_.linkMode() ? kOrange : kGrey);
    if (selected) {
        auto* entity = buttons_.value(QStringLiteral("link_entity"));
        const bool linked = mindMapNodeIsLinked(*selected);
        entity->setToolTip(linked ? QStringLiteral("Unlink entity (%1)").arg(selected->entityTitle.value_or(QString()))
                                  : QStringLiteral("Link to project entity"));
        entity->setIcon(
            materialIcon(linked ? QStringLiteral("link_off") : QStringLiteral("attach_file"), 20, Qt::white));
        styleFab(entity, linked ? kGrey : kGold);
    }
    for (std::size_t i = 0; i < swatches_.size(); ++i) {
        const bool current = selected && selected->color == kSwatchOrder[i];
        swatches_[i]->setStyleSheet(QStringLiteral("QToolButton{background:%1;border-radius:12px;border:%2;}")
                                        .arg(mindMapNodeColorValue(kSwatchOrder[i]).name(),
                                             current ? QStringLiteral("2px solid white") : QStringLiteral("none")));
    }
    QStringList hints;
    auto hint = [&](const QString& text, const QColor& c) {
        // The label shows rich text, so the hint is escaped to be displayed literally.
        hints << QStringLiteral("<span style='font-size:12px;font-weight:bold;color:%1'>%2</span>")
                     .arg(c.name(), text.toHtmlEscaped());
    };
    if (model_.marqueeMode()) hint(QStringLiteral("Drag a box to select nodes"), kLightBlueAccent);
    if (model_.linkMode()) hint(QStringLiteral("Select target node to link"), kOrange);
    if (!model_.selectedIds().empty()) hint(QStringLiteral("Drag to move group \u2022 Tap to deselect"), kTealAccent);
    hints_->setText(hints.join(QStringLiteral("<br>")));
    hints_->setVisible(!hints.isEmpty());
    undoButton_->setEnabled(model_.canUndo());
    redoButton_->setEnabled(model_.canRedo());
    findBox_->setVisible(model_.searchOpen());
    if (model_.searchOpen()) {
        const auto& matches = model_.searchMatches();
        findCounter_->setVisible(!matches.empty());
        // The index counts from 0 and the display from 1: index 2 of 7 matches reads 3/7. Without
        // matches the counter is hidden, so its text does not matter.
        findCounter_->setText(QStringLiteral("%1/%2").arg(model_.searchIndex() + 1).arg(matches.size()));
    }
    // Comes last because the buttons shown and the hint text decide how large the column is.
    placeOverlays();
}

// The overlays are in no layout, so they are positioned by hand and raised above the surface,
// which fills the whole view.
void MindMapCanvasView::placeOverlays() {
    actionColumn_->adjustSize();
    const QSize column = actionColumn_->sizeHint();
    // The column keeps 20 pixels free above and below: in a view 300 high, a column of 500 is cut
    // to 260. The inner max() keeps the height from going negative in a view lower than 40.
    actionColumn_->setGeometry(width() - 20 - column.width(), 20, column.width(),
                               std::min(column.height(), std::max(0, height() - 40)));
    actionColumn_->raise();
    zoomPill_->adjustSize();
    zoomPill_->move(16, height() - 16 - zoomPill_->height());
    zoomPill_->raise();
    findBox_->adjustSize();
    findBox_->move(20, 20);
    findBox_->raise();
}

void MindMapCanvasView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlays();
}

void MindMapCanvasView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    surface_->setFocus();
}

// mapFromScene() answers in the surface's coordinates, and the shift by its position makes them
// the view's. An unknown id gives an empty rectangle.
QRectF MindMapCanvasView::nodeRectInView(const QString& id) const {
    const MindMapNode* n = model_.content().node(id);
    if (!n) return {};
    const QRectF box = mindMapNodeViewBox(*n, model_.measure());
    return QRectF(surface_->mapFromScene(box.topLeft()), surface_->mapFromScene(box.bottomRight()))
        .translated(surface_->pos());
}

// Runs the canvas command for a key and tells whether there was one; false leaves the key to
// whoever else wants it.
bool MindMapCanvasView::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    const MindMapNode* selected = model_.selectedNode();
    const auto action = mindMapKeyAction(key, modifiers.toInt(), model_.editingNodeId().has_value(),
                                         selected != nullptr, selected && model_.hasChildren(selected->id));
    using C = MindMapKeyCommand;
    switch (action.command) {
        case C::none:
            return false;
        case C::addChild:
            model_.addChildNode();
            break;
        case C::escape:
            model_.escape();
            // Escape may leave editing active, and then the text field has to keep the focus.
            if (!model_.editingNodeId()) surface_->setFocus();
            break;
        case C::deleteNode:
            launch(QStringLiteral("MindMapCanvasView"), deleteSelectedNode());
            break;
        case C::toggleCollapse:
            // `selected` is not tested here, so mindMapKeyAction() must answer toggleCollapse only
            // when it was told of a selection.
            model_.toggleCollapse(selected->id);
            break;
        case C::openSearch:
            openFind();
            break;
        case C::undo:
            model_.undo();
            break;
        case C::redo:
            model_.redo();
            break;
        case C::toggleLink:
            model_.toggleLink();
            break;
        case C::zoomIn:
            model_.zoomBy(1.25);
            break;
        case C::zoomOut:
            model_.zoomBy(0.8);
            break;
        case C::fit:
            model_.fitToView();
            break;
        case C::nudge:
            model_.nudgeSelection(action.nudge);
            break;
    }
    return true;
}

bool MindMapCanvasView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == findField_) {
        // The find field types freely; only Escape leaves it.
        if (key->key() != Qt::Key_Escape || event->type() != QEvent::KeyPress) return false;
        model_.escape();
        surface_->setFocus();
        return true;
    }
    if (watched != surface_ && watched != surface_->nodeEditor()) return QWidget::eventFilter(watched, event);
    const MindMapNode* selected = model_.selectedNode();
    const auto action = mindMapKeyAction(key->key(), key->modifiers().toInt(), model_.editingNodeId().has_value(),
                                         selected != nullptr, selected && model_.hasChildren(selected->id));
    if (action.command == MindMapKeyCommand::none) return false;
    // Qt asks with ShortcutOverride before it triggers a shortcut. Accepting makes it deliver the
    // key as an ordinary KeyPress, which comes through this filter again and runs the command
    // then, so nothing may run at this point.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();  // ours, not a window shortcut's
        return true;
    }
    // A command that ends editing stores the text the model holds, so the field's current text is
    // handed over first.
    if (watched == surface_->nodeEditor()) model_.setEditText(surface_->nodeEditor()->text());
    handleKey(key->key(), key->modifiers());
    return true;
}

QCoro::Task<void> MindMapCanvasView::deleteSelectedNode() {
    const auto* n = model_.selectedNode();
    if (!n) co_return;
    // Copied because the node pointer may be invalid after the wait. The id also ties the answer
    // to the node that was asked about, even if the selection has moved on.
    const QString id = n->id;
    const auto question = model_.deleteQuestion(id);
    if (!question) co_return;
    QPointer<MindMapCanvasView> self(this);
    // Without a confirmation service the branch is deleted straight away.
    bool confirmed = true;
    if (services_.confirmDelete) confirmed = co_await services_.confirmDelete(*question);
    // The view may have been closed while the question was open, so `self` is tested before any
    // member is touched.
    if (!self || !confirmed) co_return;
    model_.deleteNode(id);
}

QCoro::Task<void> MindMapCanvasView::linkEntityToSelected() {
    const auto* n = model_.selectedNode();
    if (!n || !services_.pickEntity) co_return;
    const QString id = n->id;
    QPointer<MindMapCanvasView> self(this);
    // An empty answer leaves the node's link as it was.
    const auto target = co_await services_.pickEntity();
    if (!self || !target) co_return;
    model_.linkEntity(id, *target);
}

QCoro::Task<void> MindMapCanvasView::convertBranchToNote() {
    auto outline = model_.branchOutline();
    if (!outline || !services_.createOutlineNote) co_return;
    // The outline lives in the coroutine's frame, so title and delta stay valid for the whole
    // wait. No member is used afterwards, which is why no QPointer guard is needed here.
    co_await services_.createOutlineNote(outline->title, outline->delta);
}

}  // namespace tessarine_studio
