/*
 * Holds the editing state of a mind-map canvas over a content object it does not own: selection,
 * text draft, link mode, marquee, search, undo history and view transform. Edits normally go
 * through mutate, which takes a snapshot, applies the change, raises the counters and reports the
 * content. A drag spreads the same steps over its start, update and end calls, and unfolding a
 * branch for a search match takes no snapshot. onViewChanged also fires when only selection or
 * view changed, onChanged_ only for content. A screen position is the scene position times scale_
 * plus translation_.
 */
#include "features/mind_map/mind_map_canvas_model.h"

#include "protocol/json.h"

#include <QHash>
#include <QtCore/qnamespace.h>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessarine_studio {

using tessarine_client::Json;

namespace {

QString newCanvasId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

double clampScale(double s) { return std::clamp(s, kMindMapMinScale, kMindMapMaxScale); }

}  // namespace

// Only maps a key to a command; the caller carries it out. Modifiers have to match exactly, so
// Ctrl+Alt+Z gives none. Tab, Escape and the Ctrl commands also work while typing, whereas Delete,
// Space and the arrows are left to the text field.
MindMapKeyAction mindMapKeyAction(int key, int modifiers, bool editing, bool hasSelection, bool selectedHasChildren) {
    const int kShift = int(Qt::ShiftModifier), kCtrl = int(Qt::ControlModifier);
    const int mods = modifiers & (kShift | kCtrl | int(Qt::AltModifier) | int(Qt::MetaModifier));  // not the keypad's
    const bool plain = mods == 0;
    const bool ctrl = mods == kCtrl;
    const bool ctrlShift = mods == (kCtrl | kShift);
    const bool shift = mods == kShift;
    using C = MindMapKeyCommand;
    auto is = [](C c) { return MindMapKeyAction{c, {}}; };
    switch (key) {
        case Qt::Key_Tab:
            return plain && hasSelection ? is(C::addChild) : is(C::none);
        case Qt::Key_Escape:
            return plain ? is(C::escape) : is(C::none);
        case Qt::Key_Delete:
            // While typing, Delete edits the text.
            return plain && hasSelection && !editing ? is(C::deleteNode) : is(C::none);
        case Qt::Key_Space:
            return plain && !editing && hasSelection && selectedHasChildren ? is(C::toggleCollapse) : is(C::none);
        case Qt::Key_F:
            return ctrl ? is(C::openSearch) : is(C::none);
        case Qt::Key_Z:
            return ctrl ? is(C::undo) : ctrlShift ? is(C::redo) : is(C::none);
        case Qt::Key_Y:
            return ctrl ? is(C::redo) : is(C::none);
        case Qt::Key_L:
            return ctrl ? is(C::toggleLink) : is(C::none);
        case Qt::Key_Equal:
            return ctrl ? is(C::zoomIn) : is(C::none);
        case Qt::Key_Minus:
            return ctrl ? is(C::zoomOut) : is(C::none);
        case Qt::Key_0:
            return ctrl ? is(C::fit) : is(C::none);
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // While typing, the arrows move the text cursor.
            if (editing || !(plain || shift)) return is(C::none);
            // One step is 8 units, or 40 with Shift, so five plain presses equal one shifted
            // press. Y grows downward, which makes Up negative.
            const double step = shift ? 40 : 8;
            const QPointF d = key == Qt::Key_Left    ? QPointF(-step, 0)
                              : key == Qt::Key_Right ? QPointF(step, 0)
                              : key == Qt::Key_Up    ? QPointF(0, -step)
                                                     : QPointF(0, step);
            return MindMapKeyAction{C::nudge, d};
        }
        default:
            return is(C::none);
    }
}

// The content is kept by pointer and has to outlive the model. Undo and redo assign into that same
// object, so the caller's reference stays good.
MindMapCanvasModel::MindMapCanvasModel(MindMapContent& content, ChangeFn onChanged, MindMapTextMeasure measure)
    : content_(&content), onChanged_(std::move(onChanged)), measure_(std::move(measure)) {}

MindMapNode* MindMapCanvasModel::find(const QString& id) { return content_->node(id); }
const MindMapNode* MindMapCanvasModel::find(const QString& id) const { return content_->node(id); }

// Null when nothing is selected. The pointer leads into the node list, so do not keep it across a
// change that adds, removes or restores nodes.
const MindMapNode* MindMapCanvasModel::selectedNode() const {
    return selectedNodeId_ ? find(*selectedNodeId_) : nullptr;
}

bool MindMapCanvasModel::inMultiSelection(const QString& id) const {
    return std::find(selectedIds_.begin(), selectedIds_.end(), id) != selectedIds_.end();
}

bool MindMapCanvasModel::hasChildren(const QString& id) const {
    return std::any_of(content_->links.begin(), content_->links.end(),
                       [&](const MindMapLink& l) { return l.fromNodeId == id; });
}

int MindMapCanvasModel::descendantCount(const QString& id) const {
    return int(mindMapDescendants(*content_, id).size());
}

// Computed again only when structure_ has moved since the last time. Whatever changes nodes, links
// or a collapsed flag must therefore raise structure_, or drawing and hit tests work with an old
// set. The reference is good until the next recomputation.
const MindMapIdSet& MindMapCanvasModel::hiddenIds() const {
    if (!hidden_ || hiddenRevision_ != structure_) {
        hidden_ = mindMapHiddenNodeIds(*content_);
        hiddenRevision_ = structure_;
    }
    return *hidden_;
}

// revision_ counts content changes, and structure_ those that can alter which nodes are hidden. A
// drag raises only the first.
void MindMapCanvasModel::changed() {
    ++revision_;
    ++structure_;
    viewChanged();
}

void MindMapCanvasModel::viewChanged() {
    if (onViewChanged) onViewChanged();
}

// Call it before the change, as it stores the content as it is now. Beyond the limit the oldest
// step is lost. A new step also clears redo, since the undone states no longer follow from the
// content.
void MindMapCanvasModel::pushUndo() {
    undo_.push_back(content_->clone());
    while (int(undo_.size()) > kMindMapUndoLimit) undo_.pop_front();
    redo_.clear();
}

// The order counts: the snapshot precedes the change, and the counters are raised before either
// listener runs, so a listener that asks for the hidden nodes gets the new set.
void MindMapCanvasModel::mutate(const std::function<void()>& change) {
    pushUndo();
    change();
    changed();
    if (onChanged_) onChanged_(*content_);
}

// Does not use mutate, which would record a new step and clear redo. The current content moves to
// the other stack and the latest snapshot takes its place; redo mirrors this.
void MindMapCanvasModel::undo() {
    if (undo_.empty()) return;
    redo_.push_back(content_->clone());
    *content_ = std::move(undo_.back());
    undo_.pop_back();
    // Snapshots hold content only, so the selection may name nodes that the restored content does
    // not have.
    reconcileSelection();
    changed();
    if (onChanged_) onChanged_(*content_);
}

void MindMapCanvasModel::redo() {
    if (redo_.empty()) return;
    undo_.push_back(content_->clone());
    *content_ = std::move(redo_.back());
    redo_.pop_back();
    reconcileSelection();
    changed();
    if (onChanged_) onChanged_(*content_);
}

void MindMapCanvasModel::reconcileSelection() {
    if (selectedNodeId_ && !find(*selectedNodeId_)) selectedNodeId_.reset();
    if (editingNodeId_ && !find(*editingNodeId_)) editingNodeId_.reset();
    std::erase_if(selectedIds_, [&](const QString& id) { return !find(id); });
    // Link mode needs a selected node to link from, so it ends with the selection.
    if (!selectedNodeId_) linkMode_ = false;
}

void MindMapCanvasModel::addNode(QPointF position, std::optional<QString> parentId) {
    if (editingNodeId_) stopEditing();
    MindMapNode node;
    node.id = newCanvasId();
    node.text = QStringLiteral("New Node");
    node.position = position;
    // The new node takes the colour of the selected one. It is read before the list grows, since
    // the pointer may not survive that.
    const MindMapNode* selected = selectedNode();
    node.color = selected ? selected->color : MindMapNodeColor::primary;
    // Copied because the node is moved into the list before the link and the selection need its
    // id.
    const QString id = node.id;
    mutate([&] {
        content_->nodes.push_back(std::move(node));
        if (parentId) content_->links.push_back(MindMapLink{newCanvasId(), *parentId, id});
        selectedNodeId_ = id;
    });
    // Text typed now is stored by stopEditing as a step of its own: the first undo brings back
    // "New Node", the second removes the node.
    startEditing(id);
}

// The point is the top left corner of the new box, sized for the default text. Hidden nodes do not
// count as taken.
QPointF MindMapCanvasModel::freeSpotNear(QPointF point) const {
    // A margin keeps the new node from touching its neighbours.
    constexpr double kMargin = 24;
    const QSizeF size = nodeSize(QStringLiteral("New Node"));
    std::vector<QRectF> taken;
    const MindMapIdSet& hidden = hiddenIds();
    for (const MindMapNode& n : content_->nodes)
        if (!hidden.contains(n.id)) taken.push_back(nodeBox(n).adjusted(-kMargin, -kMargin, kMargin, kMargin));
    const auto free = [&](QPointF at) {
        const QRectF box(at, size);
        return std::none_of(taken.begin(), taken.end(), [&](const QRectF& r) { return r.intersects(box); });
    };
    if (free(point)) return point;
    // Rings a child's distance apart, twelve places on the first and more on the wider ones;
    // the first free place, starting to the right, going round.
    constexpr double kRing = 180;
    // Ring 1 tries 12 places at distance 180, 30 degrees apart; ring 2 tries 24 at 360, 15 degrees
    // apart. Ring 24 ends the search at 4320 units from the point.
    for (int ring = 1; ring <= 24; ++ring) {
        const int places = 12 * ring;
        for (int k = 0; k < places; ++k) {
            const double angle = 2 * std::numbers::pi * k / places;
            const QPointF at = point + ring * kRing * QPointF(std::cos(angle), std::sin(angle));
            if (free(at)) return at;
        }
    }
    return point;  // a map that full: the point as asked
}

void MindMapCanvasModel::addChildNode() {
    // Tab while typing keeps what was typed.
    if (editingNodeId_) stopEditing();
    MindMapNode* parent = selectedNodeId_ ? find(*selectedNodeId_) : nullptr;
    if (!parent) return;
    // Before the snapshot: undoing the addition leaves the parent expanded.
    parent->collapsed = false;
    ++structure_;
    // Children fan out on the side facing away from the map's centre. A parent within one unit of
    // the centre has no useful direction, so its fan starts to the right.
    const QPointF v = parent->position - kMindMapCentre;
    const double base = std::hypot(v.x(), v.y()) >= 1 ? std::atan2(v.y(), v.x()) : 0.0;
    const auto n = std::count_if(content_->links.begin(), content_->links.end(),
                                 [&](const MindMapLink& l) { return l.fromNodeId == parent->id; });
    // Children alternate around the base direction in steps of 30 degrees. With n children already
    // linked, n = 0 gives 0, n = 1 gives -30, n = 2 gives +30, n = 3 gives -60 and n = 4 gives +60
    // degrees.
    const double s = n % 2 == 1 ? -1.0 : 1.0;
    const double angle = base + double((n + 1) / 2) * s * std::numbers::pi / 6;
    const QPointF position = parent->position + kMindMapChildDistance * QPointF(std::cos(angle), std::sin(angle));
    addNode(position, parent->id);
}

void MindMapCanvasModel::startEditing(const QString& id) {
    if (editingNodeId_ && *editingNodeId_ != id) stopEditing();  // another node: keep what was typed
    const MindMapNode* node = find(id);
    if (!node) return;
    editingNodeId_ = id;
    selectedNodeId_ = id;
    selectedIds_.clear();
    linkMode_ = false;
    // Typing works on this draft; the node keeps its old text until stopEditing compares the two.
    editText_ = node->text;
    viewChanged();
}

void MindMapCanvasModel::stopEditing() {
    if (!editingNodeId_) return;
    const QString id = *editingNodeId_;
    // Cleared before the change is reported, so listeners already see that editing is over.
    editingNodeId_.reset();
    MindMapNode* node = find(id);
    // Unchanged text leaves no undo step, and a draft whose node has gone is dropped.
    if (node && node->text != editText_) {
        const QString text = editText_;
        mutate([&] { find(id)->text = text; });
    } else {
        viewChanged();
    }
}

std::optional<MindMapDeleteQuestion> MindMapCanvasModel::deleteQuestion(const QString& id) const {
    if (!find(id)) return std::nullopt;
    // The subtree includes the node itself: a size of 1 means no children, and a size of 4 asks
    // about 3 child nodes.
    const auto k = mindMapSubtree(*content_, id).size();
    if (k < 2)
        return MindMapDeleteQuestion{QStringLiteral("Delete node?"),
                                     QStringLiteral("This node will be removed from the mind map.")};
    return MindMapDeleteQuestion{QStringLiteral("Delete branch?"),
                                 QStringLiteral("This node and its %1 child nodes will be removed.").arg(k - 1)};
}

void MindMapCanvasModel::deleteNode(const QString& id) {
    if (!find(id)) return;
    // Collected before anything is removed, because the links that lead to the descendants go too.
    const MindMapIdSet subtree = mindMapSubtree(*content_, id);
    mutate([&] {
        std::erase_if(content_->nodes, [&](const MindMapNode& n) { return subtree.contains(n.id); });
        // Either end is enough, so links from other branches into this one also go and none is
        // left pointing at a missing node.
        std::erase_if(content_->links, [&](const MindMapLink& l) {
            return subtree.contains(l.fromNodeId) || subtree.contains(l.toNodeId);
        });
        if (selectedNodeId_ && subtree.contains(*selectedNodeId_)) selectedNodeId_.reset();
        if (editingNodeId_ && subtree.contains(*editingNodeId_)) editingNodeId_.reset();
        std::erase_if(selectedIds_, [&](const QString& s) { return subtree.contains(s); });
        if (!selectedNodeId_) linkMode_ = false;
    });
}

void MindMapCanvasModel::toggleCollapse(const QString& id) {
    MindMapNode* node = find(id);
    if (!node) return;
    const bool wasCollapsed = node->collapsed;
    mutate([&] {
        find(id)->collapsed = !wasCollapsed;
        // Only unfolding needs this, as it brings back nodes whose places others may have taken.
        // It runs inside the change, so one undo reverts both the flag and the moves.
        if (wasCollapsed) applyOverlapResolution(id);
    });
}

void MindMapCanvasModel::applyOverlapResolution(const QString& id) {
    // Computed directly, not through hiddenIds(): this runs inside mutate, before structure_ is
    // raised, so the cached set could still hide the branch just opened.
    const MindMapIdSet hidden = mindMapHiddenNodeIds(*content_);
    // The opened node and its visible descendants are passed as pinned. Hidden nodes are in
    // neither set, so they neither take up room nor get a new position.
    MindMapIdSet pinned;
    pinned.insert(id);
    const MindMapIdSet descendants = mindMapDescendants(*content_, id);
    for (const QString& d : descendants.ids())
        if (!hidden.contains(d)) pinned.insert(d);
    MindMapPositions positions;
    for (const auto& n : content_->nodes)
        if (!hidden.contains(n.id)) positions.set(n.id, n.position);
    const MindMapPositions moved = mindMapSeparateOverlaps(pinned, positions);
    for (auto& n : content_->nodes)
        if (const QPointF* p = moved.find(n.id)) n.position = *p;
}

void MindMapCanvasModel::toggleLink() {
    if (!selectedNode()) return;
    linkMode_ = !linkMode_;
    viewChanged();
}

void MindMapCanvasModel::tapNode(const QString& id) {
    if (editingNodeId_ && *editingNodeId_ != id) stopEditing();
    // A tap links only in link mode, with no group selected and another node as the source.
    // Tapping the source itself just selects it and ends link mode.
    if (selectedIds_.empty() && linkMode_ && selectedNode() && *selectedNodeId_ != id) {
        addLink(*selectedNodeId_, id);
        return;
    }
    selectedIds_.clear();
    selectedNodeId_ = id;
    linkMode_ = false;
    viewChanged();
}

void MindMapCanvasModel::addLink(const QString& fromId, const QString& toId) {
    if (fromId == toId) return;
    // Direction is ignored: a link from A to B also rules out one from B to A. A repeated link
    // ends link mode like a new one, but leaves no undo step and no report.
    const bool exists = std::any_of(content_->links.begin(), content_->links.end(), [&](const MindMapLink& l) {
        return (l.fromNodeId == fromId && l.toNodeId == toId) || (l.fromNodeId == toId && l.toNodeId == fromId);
    });
    if (exists) {
        linkMode_ = false;
        selectedNodeId_.reset();
        viewChanged();
        return;
    }
    mutate([&] {
        content_->links.push_back(MindMapLink{newCanvasId(), fromId, toId});
        linkMode_ = false;
        selectedNodeId_.reset();
    });
}

void MindMapCanvasModel::updateNodeColor(const QString& id, MindMapNodeColor color) {
    if (!find(id)) return;
    mutate([&] { find(id)->color = color; });
}

void MindMapCanvasModel::linkEntity(const QString& id, const MindMapEntityTarget& target) {
    if (!find(id)) return;
    // All four fields are replaced together, so neither the title nor the type of an earlier
    // target stays beside the new id.
    mutate([&] {
        MindMapNode* n = find(id);
        n->entityKind = target.entityKind;
        n->entityId = target.entityId;
        n->entityTitle = target.entityTitle;
        n->worldNodeType = target.worldNodeType;
    });
}

void MindMapCanvasModel::unlinkEntity() {
    if (!selectedNode()) return;
    const QString id = *selectedNodeId_;
    mutate([&] {
        MindMapNode* n = find(id);
        n->entityKind.reset();
        n->entityId.reset();
        n->entityTitle.reset();
        n->worldNodeType.reset();
    });
}

// Writes the selected branch as a bullet list in Delta form, where a line's list and indent
// attributes sit on the newline that follows its text. A with children B and C, and D below B,
// gives A, B at indent 1, D at indent 2, C at indent 1. Collapsed branches are written too.
std::optional<MindMapOutlineNote> MindMapCanvasModel::branchOutline() const {
    const MindMapNode* start = selectedNode();
    if (!start) return std::nullopt;
    const auto children = mindMapChildIds(*content_);
    Json ops = Json::array();
    QHash<QString, bool> visited;
    // Depth first with an explicit stack, so a deep branch cannot exhaust the call stack.
    std::vector<std::pair<QString, int>> stack{{start->id, 0}};
    while (!stack.empty()) {
        const auto [id, depth] = stack.back();
        stack.pop_back();
        // A node reached by several links is written once, at its first visit, which also ends
        // loops. Targets missing from the map are passed over.
        if (visited.contains(id)) continue;
        const MindMapNode* node = find(id);
        if (!node) continue;
        visited.insert(id, true);
        // A Delta insert may not be empty, so a node without text becomes a single space.
        ops.push_back(Json{{"insert", node->text.isEmpty() ? std::string(" ") : node->text.toStdString()}});
        Json attributes{{"list", "bullet"}};
        if (depth > 0) attributes["indent"] = depth;
        ops.push_back(Json{{"insert", "\n"}, {"attributes", attributes}});
        // Pushed in reverse, since the stack hands out the last one first; the children thus come
        // out in link order.
        if (const auto* kids = children.find(id))
            for (auto it = kids->rbegin(); it != kids->rend(); ++it) stack.emplace_back(*it, depth + 1);
    }
    const QString trimmed = start->text.trimmed();
    return MindMapOutlineNote{
        trimmed.isEmpty() ? QStringLiteral("Mind Map Outline") : trimmed + QStringLiteral(" Outline"),
        tessarine_client::dumpJson(ops)};
}

void MindMapCanvasModel::autoLayout() {
    if (content_->nodes.empty()) return;
    // Nodes for which the layout has no position stay where they are.
    const MindMapPositions positions = mindMapAutoLayout(*content_);
    mutate([&] {
        for (auto& n : content_->nodes)
            if (const QPointF* p = positions.find(n.id)) n.position = *p;
    });
}

// Moves the group if there is one, otherwise the selected node. Each call is an undo step of its
// own, unlike a drag.
void MindMapCanvasModel::nudgeSelection(QPointF delta) {
    if (editingNodeId_) return;
    if (selectedIds_.empty()) {
        if (!selectedNode()) return;
        const QString id = *selectedNodeId_;
        mutate([&] { find(id)->position += delta; });
        return;
    }
    mutate([&] {
        for (const QString& id : selectedIds_)
            if (MindMapNode* n = find(id)) n->position += delta;
    });
}

void MindMapCanvasModel::startNodeDrag(const QString& id) {
    if (!find(id)) return;
    // Dragging a member of the group moves the whole group; any other node becomes the only
    // selection first.
    if (!inMultiSelection(id)) {
        selectedNodeId_ = id;
        selectedIds_.clear();
    }
    pushUndo();  // one step for the whole drag
    dragging_ = true;
    viewChanged();
}

void MindMapCanvasModel::updateNodeDrag(const QString& id, QPointF screenDelta) {
    if (!dragging_) return;
    // Screen pixels become scene units: 30 pixels at scale 1.5 move a node by 20.
    const QPointF delta = screenDelta / scale_;
    if (inMultiSelection(id)) {
        for (const QString& s : selectedIds_)
            if (MindMapNode* n = find(s)) n->position += delta;
    } else if (MindMapNode* n = find(id)) {
        n->position += delta;
    }
    ++revision_;  // positions only: the hidden set stays
    viewChanged();
}

// Content is reported once here, not on each move. Without a started drag this does nothing.
void MindMapCanvasModel::endNodeDrag() {
    if (!dragging_) return;
    dragging_ = false;
    if (onChanged_) onChanged_(*content_);
}

// The group takes the place of the single selection, and link mode, which needs a single source
// node, ends with it.
void MindMapCanvasModel::branchSelect(const QString& id) {
    if (editingNodeId_) stopEditing();
    selectedIds_ = mindMapSubtree(*content_, id).ids();
    selectedNodeId_.reset();
    linkMode_ = false;
    viewChanged();
}

void MindMapCanvasModel::tapCanvas() {
    if (editingNodeId_) stopEditing();
    selectedNodeId_.reset();
    linkMode_ = false;
    selectedIds_.clear();
    viewChanged();
}

void MindMapCanvasModel::escape() {
    // The first Escape only ends typing and keeps the text; the next one clears selection, link
    // mode, marquee mode and search.
    if (editingNodeId_) return stopEditing();
    selectedNodeId_.reset();
    linkMode_ = false;
    selectedIds_.clear();
    marqueeMode_ = false;
    searchOpen_ = false;
    viewChanged();
}

void MindMapCanvasModel::toggleMarqueeMode() {
    marqueeMode_ = !marqueeMode_;
    marqueeStart_.reset();
    marqueeEnd_.reset();
    viewChanged();
}

void MindMapCanvasModel::marqueeStart(QPointF p) {
    marqueeStart_ = p;
    marqueeEnd_ = p;
    viewChanged();
}

void MindMapCanvasModel::marqueeUpdate(QPointF p) {
    marqueeEnd_ = p;
    viewChanged();
}

std::optional<QRectF> MindMapCanvasModel::marqueeRect() const {
    if (!marqueeStart_ || !marqueeEnd_) return std::nullopt;
    // A drag up or to the left gives negative sizes, which normalized() turns round: from (100,
    // 80) to (40, 20) becomes a 60 by 60 rectangle at (40, 20).
    return QRectF(*marqueeStart_, *marqueeEnd_).normalized();
}

void MindMapCanvasModel::finishMarquee() {
    const auto rect = marqueeRect();
    // With no complete rectangle the selection and marquee mode stay as they were.
    if (!rect) {
        marqueeStart_.reset();
        marqueeEnd_.reset();
        viewChanged();
        return;
    }
    const MindMapIdSet& hidden = hiddenIds();
    std::vector<QString> picked;
    for (const auto& n : content_->nodes) {
        if (hidden.contains(n.id)) continue;
        const QRectF box = nodeBox(n);
        // Touching is enough, the box need not lie inside, but a shared edge alone does not count.
        // A press without movement gives a rectangle of no size, which QRectF::intersects would
        // reject; these comparisons still pick a node around that point.
        if (box.left() < rect->right() && box.right() > rect->left() && box.top() < rect->bottom() &&
            box.bottom() > rect->top())
            picked.push_back(n.id);
    }
    selectedIds_ = std::move(picked);
    selectedNodeId_.reset();
    marqueeMode_ = false;
    marqueeStart_.reset();
    marqueeEnd_.reset();
    viewChanged();
}

void MindMapCanvasModel::openSearch() {
    searchOpen_ = true;
    viewChanged();
}

void MindMapCanvasModel::closeSearch() {
    searchOpen_ = false;
    searchQuery_.clear();
    searchMatches_.clear();
    searchIndex_ = 0;
    viewChanged();
}

void MindMapCanvasModel::runSearch(const QString& text) {
    searchQuery_ = text;
    // Case and outer blanks do not matter. A blank query clears the matches and leaves the view
    // where it is. Nodes in collapsed branches are searched as well.
    const QString q = text.trimmed().toLower();
    searchMatches_.clear();
    if (!q.isEmpty())
        for (const auto& n : content_->nodes)
            if (n.text.toLower().contains(q)) searchMatches_.push_back(n.id);
    searchIndex_ = 0;
    viewChanged();
    if (!searchMatches_.empty()) focusMatch(0);
}

void MindMapCanvasModel::nextMatch() {
    if (searchMatches_.empty()) return;
    // Wraps round: with 3 matches, index 2 is followed by 0.
    searchIndex_ = (searchIndex_ + 1) % int(searchMatches_.size());
    viewChanged();
    focusMatch(searchIndex_);
}

void MindMapCanvasModel::focusMatch(int index) {
    if (index < 0 || index >= int(searchMatches_.size())) return;
    const QString id = searchMatches_[std::size_t(index)];
    if (!find(id)) return;  // gone meanwhile
    // A match may lie under a collapsed ancestor, so the branch is opened before the view moves to
    // it.
    revealNode(id);
    selectedNodeId_ = id;
    selectedIds_.clear();
    centerOnNode(id);
    viewChanged();
}

// Climbs all chains of parents, since links can give a node more than one, and opens each
// collapsed ancestor. The node's own flag is left alone. Marking nodes as seen ends loops; the
// order of the climb does not matter.
void MindMapCanvasModel::revealNode(const QString& id) {
    QHash<QString, std::vector<QString>> parents;
    for (const auto& l : content_->links) parents[l.toNodeId].push_back(l.fromNodeId);
    QHash<QString, bool> seen{{id, true}};
    std::vector<QString> queue{id};
    bool any = false;
    while (!queue.empty()) {
        const QString current = queue.back();
        queue.pop_back();
        for (const QString& p : parents.value(current)) {
            if (seen.contains(p)) continue;
            seen.insert(p, true);
            queue.push_back(p);
            if (MindMapNode* n = find(p); n && n->collapsed) {
                n->collapsed = false;
                any = true;
            }
        }
    }
    if (!any) return;
    changed();  // reported, but not a step of the history
    if (onChanged_) onChanged_(*content_);
}

void MindMapCanvasModel::setTransform(double scale, QPointF translation) {
    // An unchanged transform raises no notification.
    if (scale == scale_ && translation == translation_) return;
    scale_ = scale;
    translation_ = translation;
    viewChanged();
}

void MindMapCanvasModel::centerViewport() {
    if (viewSize_.isEmpty()) return;
    const QPointF c(viewSize_.width() / 2, viewSize_.height() / 2);
    // Puts the map's centre in the middle of the view at scale 1.
    setTransform(1.0, c - kMindMapCentre);
}

void MindMapCanvasModel::openingView() {
    if (viewSize_.isEmpty()) return;
    centerViewport();
    const QRectF shown(QPointF(0, 0), viewSize_);
    const MindMapIdSet& hidden = hiddenIds();
    for (const auto& n : content_->nodes) {
        if (hidden.contains(n.id)) continue;
        const QRectF box = nodeBox(n);
        // One visible node not wholly inside the view is enough to give up scale 1 for a fit of
        // the whole map.
        if (!shown.contains(QRectF(box.topLeft() * scale_ + translation_, box.size() * scale_))) return fitToView();
    }
}

void MindMapCanvasModel::zoomBy(double factor) {
    if (viewSize_.isEmpty()) return;
    const double s2 = clampScale(factor * scale_);
    if (s2 == scale_) return;
    const QPointF c(viewSize_.width() / 2, viewSize_.height() / 2);
    // Keeps the scene point in the middle of the view in place. With the middle at x = 400,
    // translation 100 and a change from scale 1 to 2, the result is 400 - 2 * 300 = -200; scene x
    // 300 was shown at 400 and still is.
    setTransform(s2, c - (s2 / scale_) * (c - translation_));
}

void MindMapCanvasModel::fitToView() {
    if (viewSize_.isEmpty()) return;
    const MindMapIdSet& hidden = hiddenIds();
    QRectF bounds;
    bool any = false;
    for (const auto& n : content_->nodes) {
        if (hidden.contains(n.id)) continue;
        // The first box is taken as it is, because the bounds have no meaning until one node has
        // been seen.
        bounds = any ? bounds.united(nodeBox(n)) : nodeBox(n);
        any = true;
    }
    if (!any) return centerViewport();
    const double w = viewSize_.width(), h = viewSize_.height();
    // Leaves 80 scene units on each side and lets the tighter direction decide. Bounds of 840 by
    // 240 in a view of 1000 by 800 give min(1000 / 1000, 800 / 400) = 1, subject to the scale
    // limits.
    const double s2 = clampScale(std::min(w / (bounds.width() + 160), h / (bounds.height() + 160)));
    setTransform(s2, QPointF(w / 2, h / 2) - s2 * bounds.center());
}

void MindMapCanvasModel::centerOnNode(const QString& id) {
    if (viewSize_.isEmpty()) return;
    const MindMapNode* n = find(id);
    if (!n) return;
    const QSizeF size = nodeSize(n->text);
    const QPointF c(viewSize_.width() / 2, viewSize_.height() / 2);
    // A node's position is its top left corner, so half its size is added to reach its middle. The
    // scale stays.
    setTransform(scale_, c - scale_ * (n->position + QPointF(size.width() / 2, size.height() / 2)));
}

std::optional<QString> MindMapCanvasModel::nodeAt(QPointF scenePoint) const {
    const MindMapIdSet& hidden = hiddenIds();
    // Searched from the end of the list, so where boxes overlap the node added later wins. The
    // point has to be in scene coordinates.
    for (auto it = content_->nodes.rbegin(); it != content_->nodes.rend(); ++it) {
        if (hidden.contains(it->id)) continue;
        if (nodeBox(*it).contains(scenePoint)) return it->id;
    }
    return std::nullopt;
}

}  // namespace tessarine_studio
