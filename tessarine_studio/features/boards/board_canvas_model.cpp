/*
 * Turns gestures on a board canvas into edits of a content object owned elsewhere, and keeps the
 * state around them: selection, drag, marquee, pending connection and view transform. Content
 * edits generally end in report(), which passes the content to onChanged_ and then refreshes the
 * view; changes of selection or transform call viewChanged() alone. Edits that can affect group
 * frames run applyGroupBounds first, so the reported content has settled frames. A drag runs from
 * startElementDrag through repeated updateElementPosition calls to endElementDrag. For links,
 * setNoteText returns an address to load, and the result comes back through applyLinkPreview or
 * applyLinkPreviewFailure.
 */
#include "features/boards/board_canvas_model.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

using tessarine_client::Json;

// Keeps a pointer to the caller's content, which must therefore outlive the model. An empty
// onChanged is allowed.
BoardCanvasModel::BoardCanvasModel(ResearchBoardContent& content, std::function<void(ResearchBoardContent&)> onChanged)
    : content_(&content), onChanged_(std::move(onChanged)) {}

// The first colour is the one addElement gives a new group, so the order matters and the list must
// not be empty.
std::vector<std::uint32_t> BoardCanvasModel::groupColors() const {
    return {primaryColor, 0xFF6F8A7A, 0xFF3B82F6, 0xFFB88A3B, 0xFF8A4A4A, 0xFF9C27B0, 0xFF009688};
}

void BoardCanvasModel::report() {
    if (onChanged_) onChanged_(*content_);
    viewChanged();
}

void BoardCanvasModel::viewChanged() {
    if (onViewChanged) onViewChanged();
}

QPointF BoardCanvasModel::snap(QPointF p) const { return snapToGrid ? snapToBoardGrid(p) : p; }

// Returns the list size when nothing has the id; callers must compare before indexing.
std::size_t BoardCanvasModel::indexOf(const QString& id) const {
    const auto& list = content_->elements;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id) return i;
    return list.size();
}

// Reports only if applyGroupBounds returns true, so opening a board does not count as an edit by
// itself.
void BoardCanvasModel::settleGroupFramesOnOpen() {
    if (applyGroupBounds(content_->elements)) report();
}

// Does not notify the view; the callers do that once their own changes are complete.
void BoardCanvasModel::selectOnly(const QString& id) {
    selectedId_ = id;
    selectedIds_ = {id};
}

bool BoardCanvasModel::isSelected(const QString& id) const {
    return selectedId_ == id || std::find(selectedIds_.begin(), selectedIds_.end(), id) != selectedIds_.end();
}

// Goes by board order, not by the order of selecting. Ids whose element no longer exists are
// passed over, so the result can be empty although selectedIds_ is not.
std::optional<QString> BoardCanvasModel::firstSelected() const {
    if (selectedIds_.empty()) return std::nullopt;
    const QSet<QString> ids(selectedIds_.begin(), selectedIds_.end());
    for (const auto& e : content_->elements)
        if (ids.contains(e.id)) return e.id;
    return std::nullopt;
}

// The returned reference points into the elements vector and holds only until elements are next
// added or removed.
CanvasElement& BoardCanvasModel::addElement(ElementType type, QPointF position) {
    const bool group = type == ElementType::group;
    const QSizeF size = group ? QSizeF(200, 150) : QSizeF(200, 100);
    const QString text = type == ElementType::text ? QStringLiteral("New Note")
                         : group                   ? QStringLiteral("New Group")
                                                   : QString();
    // Asked before the new element joins the list, so the element cannot get in its own way.
    const QPointF at = placeNewElement(content_->elements, position, size);
    content_->elements.emplace_back(newBoardId(), type, at, size, text, std::nullopt,
                                    group ? BoardColor(groupColors().front()) : std::nullopt);
    // The id is copied for a fresh lookup at the end, so the result does not depend on the element
    // still being last after the frames are settled and the callback has run.
    const QString id = content_->elements.back().id;
    selectOnly(id);
    applyGroupBounds(content_->elements);
    report();
    return *content_->find(id);
}

CanvasElement& BoardCanvasModel::addImageElement(std::optional<QPointF> position, const QString& url) {
    // The position is the top left corner. Without one, the scene point in the middle of the view
    // is used, or (200, 200) while the view has no size.
    content_->elements.emplace_back(newBoardId(), ElementType::image, snap(position.value_or(viewportCenterScene())),
                                    QSizeF(320, 240), QString(), std::nullopt, std::nullopt,
                                    Json{{"image_url", url.toStdString()}});
    selectOnly(content_->elements.back().id);
    report();
    return content_->elements.back();
}

CanvasElement& BoardCanvasModel::addShapeElement(const QString& shape, std::optional<QPointF> position) {
    const bool line = shape == QLatin1String("line") || shape == QLatin1String("arrow");
    content_->elements.emplace_back(newBoardId(), ElementType::shape, snap(position.value_or(viewportCenterScene())),
                                    line ? QSizeF(200, 24) : QSizeF(160, 120), QString(), std::nullopt, primaryColor,
                                    Json{{"shape", shape.toStdString()}});
    selectOnly(content_->elements.back().id);
    report();
    return content_->elements.back();
}

CanvasElement& BoardCanvasModel::addEntityLinkElement(const EntityLinkTarget& target, std::optional<QPointF> position) {
    content_->elements.emplace_back(newBoardId(), ElementType::entityLink,
                                    snap(position.value_or(viewportCenterScene())), QSizeF(250, 64), QString(),
                                    std::nullopt, std::nullopt, target.toProperties());
    selectOnly(content_->elements.back().id);
    report();
    return content_->elements.back();
}

// Connections count as undirected here: with A to B present, B to A is refused too. A refusal
// returns before the resets, so connecting mode stays on and another target can be tapped.
bool BoardCanvasModel::addConnection(const QString& fromId, const QString& toId) {
    if (fromId == toId) return false;
    for (const auto& c : content_->connections)
        if ((c.fromId == fromId && c.toId == toId) || (c.fromId == toId && c.toId == fromId)) return false;
    content_->connections.push_back({newBoardId(), fromId, toId, QString(), std::nullopt});
    // Reset only after the push, because tapElement passes *connectingFromId_ by reference as
    // fromId.
    connectingFromId_.reset();
    hoverScenePos_.reset();
    report();
    return true;
}

// An element has at most one group: naming its current group clears it, naming another replaces
// it. Cycles are not tested here; groupMenuChoice does that before it calls.
void BoardCanvasModel::toggleGroup(const QString& elementId, const QString& groupId) {
    auto* e = content_->find(elementId);
    if (!e) return;
    if (e->groupId == groupId) e->groupId.reset();
    else e->groupId = groupId;
    applyGroupBounds(content_->elements);
    report();
}

void BoardCanvasModel::autoArrange() {
    autoArrangeBoard(content_->elements);
    report();
}

void BoardCanvasModel::setColor(const QString& elementId, std::uint32_t color) {
    // With fewer than two elements selected, the named element is coloured whether or not it is
    // selected. With two or more, the selection is coloured instead and elementId plays no part.
    if (selectedIds_.size() < 2) {
        if (auto* e = content_->find(elementId)) e->color = color;
    } else {
        const QSet<QString> ids(selectedIds_.begin(), selectedIds_.end());
        for (auto& e : content_->elements)
            if (ids.contains(e.id) && e.type != ElementType::image && e.type != ElementType::entityLink)
                e.color = color;
    }
    report();
}

std::optional<QString> BoardCanvasModel::setNoteText(const QString& elementId, const QString& text) {
    auto* e = content_->find(elementId);
    if (!e) return std::nullopt;
    e->content = text;
    // Runs before the frames are settled because adding or removing a link changes the note's
    // height. The result is an address the caller has to load, or nothing when no load is needed.
    auto url = checkForLinks(elementId, text);
    applyGroupBounds(content_->elements);
    report();
    return url;
}

void BoardCanvasModel::setGroupTitle(const QString& groupId, const QString& title) {
    auto* e = content_->find(groupId);
    if (!e || !e->isGroup() || e->content == title) return;
    e->content = title;
    // Calls onChanged_ directly instead of report(), so a new title does not trigger
    // onViewChanged.
    if (onChanged_) onChanged_(*content_);
}

bool BoardCanvasModel::applyMeasuredCardSize(const QString& elementId, QSizeF measured) {
    // Sizes below 50 by 20 are ignored.
    if (measured.width() < 50 || measured.height() < 20) return false;
    auto* e = content_->find(elementId);
    if (!e) return false;
    // A difference of up to 1 is accepted as equal, so that drawing and measuring again after
    // report() comes to rest. With 200 x 100 stored, 200.6 x 101 changes nothing, while 200 x 102
    // is stored.
    if (std::abs(measured.width() - e->size.width()) <= 1 && std::abs(measured.height() - e->size.height()) <= 1)
        return false;
    e->size = measured;
    applyGroupBounds(content_->elements);
    report();
    return true;
}

// The first field of an entry is what groupMenuChoice expects back: a fixed action word or the id
// of a group. The last field marks the group the element is in now.
std::vector<BoardGroupMenuEntry> BoardCanvasModel::groupMenuEntries(const QString& elementId) const {
    std::vector<BoardGroupMenuEntry> out;
    const auto* element = content_->find(elementId);
    if (!element) return out;
    if (element->isGroup())
        out.push_back({QStringLiteral("add_note"), QStringLiteral("Add Note to Group"), std::nullopt, false});
    if (element->groupId)
        out.push_back({QStringLiteral("remove"), QStringLiteral("Remove from Group"), std::nullopt, false});
    for (const auto& g : content_->elements) {
        // The element itself is passed to the cycle test too, so a group is not offered a parent
        // that the test rejects.
        if (!g.isGroup() || boardWouldCreateGroupCycle(content_->elements, *element, g)) continue;
        out.push_back({g.id, g.content.isEmpty() ? QStringLiteral("Untitled Group") : g.content, g.color,
                       element->groupId == g.id});
    }
    return out;
}

void BoardCanvasModel::groupMenuChoice(const QString& elementId, const QString& value) {
    const auto* element = content_->find(elementId);
    if (!element) return;
    if (value == QLatin1String("add_note")) {
        if (!element->isGroup()) return;
        // Copied before addElement, whose insertion can reallocate the vector and leave element
        // dangling.
        const QString groupId = element->id;
        // Half of a note's 200 x 100 size is taken off to centre it. A 200 x 150 group at (0, 0)
        // gives (0, 25), which placeNewElement may still adjust.
        const QPointF at(element->position.x() + element->size.width() / 2 - 100,
                         element->position.y() + element->size.height() / 2 - 50);
        addElement(ElementType::text, at);
        content_->elements.back().groupId = groupId;
        applyGroupBounds(content_->elements);
        // addElement has already reported the note without a group; this second report carries its
        // membership.
        report();
    } else if (value == QLatin1String("remove")) {
        // Toggling with the group the element already has is what removes it.
        if (element->groupId) toggleGroup(elementId, *element->groupId);
    } else if (const auto* group = content_->find(value);
               group && group->isGroup() && !boardWouldCreateGroupCycle(content_->elements, *element, *group)) {
        toggleGroup(elementId, value);
    }
}

// ---- dragging ----

void BoardCanvasModel::startElementDrag(const QString& elementId) {
    const auto* e = content_->find(elementId);
    if (!e) return;
    // Later positions are computed from this start, not from the previous position.
    dragStartPos_ = e->position;
    dragDelta_ = QPointF();
    groupDragStarts_.clear();
    // Starts are recorded only if the dragged element belongs to a selection of at least two.
    // Otherwise the list stays empty, which makes updateElementPosition move just the one element.
    if (selectedIds_.size() > 1 &&
        std::find(selectedIds_.begin(), selectedIds_.end(), elementId) != selectedIds_.end()) {
        const QSet<QString> ids(selectedIds_.begin(), selectedIds_.end());
        for (const auto& s : content_->elements)
            if (ids.contains(s.id)) groupDragStarts_.emplace_back(s.id, s.position);
    }
}

// The moved set is shared between calls, so an element reached through several groups in one step
// is shifted once.
void BoardCanvasModel::moveGroupContents(std::size_t groupIndex, QPointF offset, QSet<QString>& moved) {
    auto& list = content_->elements;
    for (std::size_t d : groupDescendants(list, list[groupIndex].id)) {
        if (moved.contains(list[d].id)) continue;
        moved.insert(list[d].id);
        list[d].position += offset;
    }
}

void BoardCanvasModel::updateElementPosition(const QString& elementId, QPointF delta) {
    auto& list = content_->elements;
    const std::size_t index = indexOf(elementId);
    if (index == list.size()) return;
    // Deltas add up unsnapped and only the total is snapped; snapping each one could round slow
    // movement away. From a start of 10, deltas of 3 and 4 ask for 17.
    dragDelta_ += delta;
    const bool multi = selectedIds_.size() >= 2 && !groupDragStarts_.empty() &&
                       std::find(selectedIds_.begin(), selectedIds_.end(), elementId) != selectedIds_.end();
    if (!multi) {
        const QPointF next = snap(dragStartPos_ + dragDelta_);
        // Taken from the snapped move, so the contents of a group shift by exactly as much as its
        // frame.
        const QPointF offset = next - list[index].position;
        list[index].position = next;
        QSet<QString> moved{elementId};
        if (list[index].isGroup()) moveGroupContents(index, offset, moved);
    } else {
        // Selected elements move to their own start plus the drag; a group carries what is
        // inside it unless that is selected itself; nothing moves twice.
        QSet<QString> moved;
        // All ids go in before anything moves. Otherwise a selected note listed ahead of its
        // selected group would be placed and then shifted again with the group.
        for (const auto& [id, start] : groupDragStarts_) moved.insert(id);
        for (const auto& [id, start] : groupDragStarts_) {
            const std::size_t i = indexOf(id);
            if (i == list.size()) continue;
            const QPointF next = snap(start + dragDelta_);
            const QPointF offset = next - list[i].position;
            list[i].position = next;
            if (list[i].isGroup()) moveGroupContents(i, offset, moved);
        }
    }
    const CanvasElement& dragged = list[indexOf(elementId)];
    std::vector<QRectF> others;
    others.reserve(list.size());
    // Group frames offer no alignment guides, and the dragged element would align with itself.
    for (const auto& e : list)
        if (!e.isGroup() && e.id != elementId) others.push_back(elementRect(e));
    guides_ = computeAlignmentGuides(elementRect(dragged), others);
    applyGroupBounds(list);
    report();
}

// The positions were reported at each step, so only the view needs to hear that the guides are
// gone.
void BoardCanvasModel::endElementDrag() {
    guides_.clear();
    groupDragStarts_.clear();
    viewChanged();
}

// ---- deletion ----

std::optional<BoardDeleteQuestion> BoardCanvasModel::deleteQuestion() const {
    if (!selectedId_ && !firstSelected()) return std::nullopt;
    // A selectedId_ with an empty list counts as one item, as it does in deleteSelection.
    const auto n = selectedIds_.empty() ? std::size_t(1) : selectedIds_.size();
    if (n < 2)
        return BoardDeleteQuestion{QStringLiteral("Delete item?"),
                                   QStringLiteral("Delete this item from the board? This cannot be undone.")};
    return BoardDeleteQuestion{
        QStringLiteral("Delete %1 items?").arg(n),
        QStringLiteral("Delete the %1 selected items from this board? This cannot be undone.").arg(n)};
}

void BoardCanvasModel::removeFromSelection(const QString& id) {
    if (selectedId_ == id) selectedId_.reset();
    std::erase(selectedIds_, id);
}

// Neither settles frames nor reports; deleteSelection does both once at the end. The id must not
// refer into the element or the selection, since both are erased while it is still being compared.
void BoardCanvasModel::deleteSingle(const QString& id) {
    auto* e = content_->find(id);
    if (!e) return;
    std::erase_if(content_->connections, [&](const CanvasConnection& c) { return c.fromId == id || c.toId == id; });
    // Deleting a group keeps its members and only clears their membership.
    if (e->isGroup())
        for (auto& m : content_->elements)
            if (m.groupId == id) m.groupId.reset();
    const auto it =
        std::find_if(content_->elements.begin(), content_->elements.end(), [&](const auto& x) { return x.id == id; });
    content_->elements.erase(it);
    removeFromSelection(id);
    if (editingId_ == id) editingId_.reset();
    if (connectingFromId_ == id) connectingFromId_.reset();
}

void BoardCanvasModel::deleteSelection() {
    const std::optional<QString> target = selectedId_ ? selectedId_ : firstSelected();
    if (!target) return;
    // The whole selection goes only if it has at least two entries and includes the target;
    // otherwise the target alone is deleted.
    const bool bulk =
        selectedIds_.size() > 1 && std::find(selectedIds_.begin(), selectedIds_.end(), *target) != selectedIds_.end();
    if (bulk) {
        // A copy, because deleteSingle erases from selectedIds_ as the loop runs.
        const auto ids = selectedIds_;
        for (const auto& id : ids) deleteSingle(id);
        // deleteSingle returns early for an id without an element and leaves it selected, so
        // leftovers are cleared here.
        selectedIds_.clear();
        selectedId_.reset();
    } else {
        deleteSingle(*target);
    }
    applyGroupBounds(content_->elements);
    report();
}

// ---- selection, taps, keys ----

void BoardCanvasModel::startConnecting(const QString& fromId) {
    // The next tapElement on another element completes the connection.
    connectingFromId_ = fromId;
    viewChanged();
}

void BoardCanvasModel::tapElement(const QString& id, bool shift) {
    const auto* e = content_->find(id);
    if (!e) return;
    // While connecting, a tap picks the target and leaves the selection alone. addConnection
    // notifies the view itself when it succeeds.
    if (connectingFromId_) {
        addConnection(*connectingFromId_, id);
        return;
    }
    const bool card = e->isCard();
    const bool selected = std::find(selectedIds_.begin(), selectedIds_.end(), id) != selectedIds_.end();
    if (shift) {
        if (selected) {
            std::erase(selectedIds_, id);
            if (card && editingId_ == id) editingId_.reset();
            // The main selection falls back to the first remaining element in board order, or to
            // none.
            selectedId_ = firstSelected();
        } else {
            selectedIds_.push_back(id);
            selectedId_ = id;
            if (card && editingId_ && *editingId_ != id) editingId_.reset();
        }
    } else {
        selectedIds_ = {id};
        selectedId_ = id;
        // Only tapping a different card ends editing here; an element whose isCard() is false
        // leaves editingId_ as it was.
        if (card && editingId_ && *editingId_ != id) editingId_.reset();
    }
    viewChanged();
}

void BoardCanvasModel::tapBoard() {
    selectedId_.reset();
    selectedIds_.clear();
    connectingFromId_.reset();
    hoverScenePos_.reset();
    editingId_.reset();
    viewChanged();
}

void BoardCanvasModel::startEditing(const QString& noteId) {
    editingId_ = noteId;
    viewChanged();
}

// Unlike tapBoard, this leaves editingId_ set.
void BoardCanvasModel::escape() {
    selectedId_.reset();
    selectedIds_.clear();
    connectingFromId_.reset();
    hoverScenePos_.reset();
    viewChanged();
}

void BoardCanvasModel::hover(QPointF scenePos) {
    // Without a pending connection the pointer position is not kept, which saves a refresh for
    // each move.
    if (!connectingFromId_) return;
    hoverScenePos_ = scenePos;
    viewChanged();
}

void BoardCanvasModel::setShiftHeld(bool held) {
    if (shiftHeld_ == held) return;
    shiftHeld_ = held;
    viewChanged();
}

// ---- marquee ----

void BoardCanvasModel::marqueePress(QPointF p) {
    // These points are compared with element positions on release, so they must be scene
    // coordinates.
    marqueeStart_ = marqueeEnd_ = p;
    isMarquee_ = true;
    viewChanged();
}

void BoardCanvasModel::marqueeMove(QPointF p) {
    if (!isMarquee_) return;
    marqueeEnd_ = p;
    viewChanged();
}

std::optional<QRectF> BoardCanvasModel::marqueeRect() const {
    if (!isMarquee_ || !marqueeStart_ || !marqueeEnd_) return std::nullopt;
    // Normalized so that dragging up or to the left also gives a positive width and height.
    return QRectF(*marqueeStart_, *marqueeEnd_).normalized();
}

void BoardCanvasModel::marqueeRelease() {
    if (!isMarquee_) return;
    const auto start = marqueeStart_, end = marqueeEnd_;
    isMarquee_ = false;
    marqueeStart_.reset();
    marqueeEnd_.reset();
    if (start && end) {
        const QRectF r = QRectF(*start, *end).normalized();
        // Less than 4 in both directions leaves the selection as it was: 3 x 3 is ignored, while
        // 10 x 0 selects what it crosses.
        if (r.width() >= 4 || r.height() >= 4) {
            selectedIds_.clear();
            for (const auto& e : content_->elements)
                if (e.position.x() < r.right() && e.position.x() + e.size.width() > r.left() &&
                    e.position.y() < r.bottom() && e.position.y() + e.size.height() > r.top())
                    selectedIds_.push_back(e.id);
            selectedId_ = firstSelected();
        }
    }
    viewChanged();
}

void BoardCanvasModel::marqueeCancel() {
    isMarquee_ = false;
    marqueeStart_.reset();
    marqueeEnd_.reset();
    viewChanged();
}

// ---- search ----

bool BoardCanvasModel::matchesSearch(const CanvasElement& element) const {
    const QString query = searchQuery.trimmed().toLower();
    // A blank query matches everything, and shapes match whatever the query is.
    if (query.isEmpty() || element.type == ElementType::shape) return true;
    if (element.type == ElementType::entityLink)
        return element.textProperty("entityTitle").value_or(QString()).toLower().contains(query);
    return element.content.toLower().contains(query);
}

void BoardCanvasModel::centerNextMatch(const QString& query) {
    if (query.trimmed().isEmpty()) return;
    std::vector<QString> matches;
    for (const auto& e : content_->elements)
        if (!e.isGroup() && matchesSearch(e)) matches.push_back(e.id);
    if (matches.empty()) return;
    QString next = matches.front();
    if (selectedId_) {
        const auto it = std::find(matches.begin(), matches.end(), *selectedId_);
        // Moves to the match after the selected one and otherwise keeps the first. With A, B and C
        // matching, B leads to C and C wraps round to A.
        if (it != matches.end() && std::next(it) != matches.end()) next = *std::next(it);
    }
    selectOnly(next);
    centerOnElement(next);
    // centerOnElement returns without notifying while the view has no size, yet the selection has
    // changed.
    viewChanged();
}

// ---- view transform ----

void BoardCanvasModel::setTransform(double scale, QPointF translation) {
    // A scene point p appears at p * scale_ + translation_, the relation that the other zoom and
    // centring methods keep.
    scale_ = std::clamp(scale, kBoardMinZoom, kBoardMaxZoom);
    translation_ = translation;
    viewChanged();
}

void BoardCanvasModel::zoomBy(double factor) {
    if (viewSize_.isEmpty()) return;
    zoomAt(factor, QPointF(viewSize_.width() / 2, viewSize_.height() / 2));
}

void BoardCanvasModel::zoomAt(double factor, QPointF c) {
    const double n = std::clamp(factor * scale_, kBoardMinZoom, kBoardMaxZoom);
    // At a zoom limit nothing changes, so the board does not drift either.
    if (n == scale_) return;
    // Keeps the scene point under c in place, and needs the old scale_, so it comes before the
    // assignment. Going from scale 1 to 2 with no translation and c at 100 gives -100, and 100 * 2
    // - 100 is 100 again.
    translation_ = c - (n / scale_) * (c - translation_);
    scale_ = n;
    viewChanged();
}

void BoardCanvasModel::panBy(QPointF viewDelta) {
    translation_ += viewDelta;
    viewChanged();
}

void BoardCanvasModel::fitToView() {
    if (viewSize_.isEmpty()) return;
    const auto& list = content_->elements;
    if (list.empty()) {
        setTransform(1, QPointF());
        return;
    }
    double minX = list.front().position.x(), minY = list.front().position.y();
    double maxX = minX + list.front().size.width(), maxY = minY + list.front().size.height();
    for (const auto& e : list) {
        minX = std::min(minX, e.position.x());
        minY = std::min(minY, e.position.y());
        maxX = std::max(maxX, e.position.x() + e.size.width());
        maxY = std::max(maxY, e.position.y() + e.size.height());
    }
    double bw = maxX - minX, bh = maxY - minY;
    // Avoids dividing by zero when the elements have no extent; the negated test also catches NaN.
    if (!(bw > 0)) bw = 1;
    if (!(bh > 0)) bh = 1;
    const double W = viewSize_.width(), H = viewSize_.height();
    // Leaves 80 free on each side and takes the tighter direction. A view of 1160 x 860 with
    // content of 2000 x 700 gives the smaller of 0.5 and 1. A view under 160 gives a negative
    // value, which the clamp raises to the minimum zoom.
    const double s = std::clamp(std::min((W - 160) / bw, (H - 160) / bh), kBoardMinZoom, kBoardMaxZoom);
    scale_ = s;
    // Puts the middle of the content's bounds in the middle of the view.
    translation_ = QPointF(W / 2 - (minX + maxX) / 2 * s, H / 2 - (minY + maxY) / 2 * s);
    viewChanged();
}

void BoardCanvasModel::centerOnElement(const QString& id) {
    const auto* e = content_->find(id);
    if (!e || viewSize_.isEmpty()) return;
    const QPointF c = e->position + QPointF(e->size.width() / 2, e->size.height() / 2);
    translation_ = QPointF(viewSize_.width() / 2 - c.x() * scale_, viewSize_.height() / 2 - c.y() * scale_);
    viewChanged();
}

QPointF BoardCanvasModel::viewportCenterScene() const {
    if (viewSize_.isEmpty()) return QPointF(200, 200);
    return toScene(QPointF(viewSize_.width() / 2, viewSize_.height() / 2));
}

// ---- link previews ----

std::optional<QString> firstLinkInText(const QString& text) {
    // Static, so the pattern is built once. A scheme is required, so a bare host name is not taken
    // for a link.
    static const QRegularExpression pattern(
        // A port after the host belongs to the address (the page is on that port).
        QStringLiteral(
            R"(((https?|ftp)://([-A-Z0-9.]+)(:[0-9]{1,5})?(/[-A-Z0-9+&@#/%=~_|!:,.;]*)?(\?[A-Z0-9+&@#/%=~_|!:,.;]*)?))"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(0);
}

std::optional<QString> BoardCanvasModel::checkForLinks(const QString& elementId, const QString& text) {
    auto* e = content_->find(elementId);
    if (!e || e->type != ElementType::text) return std::nullopt;
    const auto url = firstLinkInText(text);
    const auto stored = e->textProperty("link_url");
    const bool hasLink = e->properties.contains("link_url");
    if (!url) {
        if (hasLink) {
            for (const char* key : {"link_url", "link_title", "link_description", "link_image"})
                e->properties.erase(key);
            // Back to the height addElement gives a new note, since the preview no longer needs
            // room.
            e->size.setHeight(100);
            applyGroupBounds(content_->elements);
            report();
        }
        return std::nullopt;
    }
    // The address is unchanged, so its preview is not requested again at each edit of the text.
    if (stored == *url) return std::nullopt;
    e->properties["link_url"] = url->toStdString();
    // Placeholders until the caller delivers the loaded preview; setNoteText reports them along
    // with the text.
    e->properties["link_title"] = "Loading preview...";
    e->properties["link_description"] = url->toStdString();
    e->size.setHeight(220);
    viewChanged();
    return url;
}

void BoardCanvasModel::applyLinkPreview(const QString& elementId, const QString& url,
                                        const std::optional<BoardLinkMetadata>& answer) {
    auto* e = content_->find(elementId);
    // Drops an answer that comes too late: if the note changed from link A to link B while A was
    // loading, A's answer no longer matches.
    if (!e || e->textProperty("link_url") != url || !answer) return;
    e->properties["link_title"] = answer->title.value_or(QStringLiteral("No Title")).toStdString();
    e->properties["link_description"] = answer->description.value_or(url).toStdString();
    // checkForLinks leaves an earlier link's image in place, so an answer without one has to
    // remove it.
    if (answer->image) e->properties["link_image"] = answer->image->toStdString();
    else e->properties.erase("link_image");
    applyGroupBounds(content_->elements);
    report();
}

void BoardCanvasModel::applyLinkPreviewFailure(const QString& elementId, const QString& url) {
    auto* e = content_->find(elementId);
    if (!e || e->textProperty("link_url") != url) return;
    e->properties["link_title"] = "Preview unavailable";
    applyGroupBounds(content_->elements);
    // Only the view is refreshed; this call does not pass the failure text to onChanged_.
    viewChanged();
}

}  // namespace tessarine_studio
