/*
 * Edits the tree of rows, columns, tab groups and items behind the docking area, and writes it to
 * and reads it from a compact text form. Each node is owned by its parent's child list and points
 * back with a raw pointer, so both must change together. Edits take a node out with detach(),
 * which calls mend() to remove emptied groups and collapse rows or columns left with one child.
 * This can replace nodes around the edit, so the move methods look up targets again by id. The
 * reader parses flat records first, then links them and checks the result with shapeError().
 */
#include "features/workspace/docking/dock_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace tessarine_studio {

// Searches by address, as nodes do not store their position. The root has no parent and gives -1.
int DockNode::indexInParent() const {
    if (!parent) return -1;
    for (std::size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this) return int(i);
    return -1;
}

DockLayout::DockLayout() = default;
DockLayout::~DockLayout() = default;
DockLayout::DockLayout(DockLayout&&) noexcept = default;
DockLayout& DockLayout::operator=(DockLayout&&) noexcept = default;

void DockLayout::clear() { root_.reset(); }

// Takes ownership and destroys the previous tree; null leaves the layout empty. The parent link is
// cleared because maximisation, detaching and moves tell the root by it or start from it.
void DockLayout::setRoot(std::unique_ptr<DockNode> root) {
    root_ = std::move(root);
    if (root_) root_->parent = nullptr;
}

namespace {

void collectItems(DockNode* node, std::vector<DockNode*>& out) {
    // Iterative pre-order, so a deep tree cannot exhaust the stack.
    std::vector<DockNode*> stack{node};
    while (!stack.empty()) {
        DockNode* n = stack.back();
        stack.pop_back();
        if (n->type == DockAreaType::item) out.push_back(n);
        // Children go on the stack backwards so that they come off in order: a row of A and a
        // group of B and C yields A, B, C.
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(it->get());
    }
}

// Visits rows and columns as well as groups and items; the order does not matter, so children are
// not reversed.
void clearMaximized(DockNode* node) {
    std::vector<DockNode*> stack{node};
    while (!stack.empty()) {
        DockNode* n = stack.back();
        stack.pop_back();
        n->maximized = false;
        for (auto& c : n->children) stack.push_back(c.get());
    }
}

// Left and right neighbours sit side by side in a row; top and bottom neighbours are stacked in a
// column.
DockAreaType containerFor(DockEdge edge) {
    return edge == DockEdge::left || edge == DockEdge::right ? DockAreaType::row : DockAreaType::column;
}

// True when the new area goes in front of the target in the child list.
bool before(DockEdge edge) { return edge == DockEdge::left || edge == DockEdge::top; }

std::unique_ptr<DockNode> makeGroup() {
    auto group = std::make_unique<DockNode>();
    group->type = DockAreaType::group;
    return group;
}

// Sets the back link and the ownership in one step. An index that is negative or past the end
// appends, which is why callers pass -1 to add at the end.
void adopt(DockNode* parent, std::unique_ptr<DockNode> child, int index) {
    child->parent = parent;
    if (index < 0 || index > int(parent->children.size())) index = int(parent->children.size());
    parent->children.insert(parent->children.begin() + index, std::move(child));
}

}  // namespace

// The pointers stay owned by the tree and are good just until the nodes are removed or the tree is
// replaced.
std::vector<DockNode*> DockLayout::items() const {
    std::vector<DockNode*> out;
    if (root_) collectItems(root_.get(), out);
    return out;
}

// Walks the whole tree on each call and returns the first match in tree order, or null.
DockNode* DockLayout::findItem(const QString& id) const {
    for (DockNode* item : items())
        if (item->id == id) return item;
    return nullptr;
}

// Null for a lone item as well as for a null argument, so the result of findItem() can be passed
// in directly.
DockNode* DockLayout::groupOf(const DockNode* item) {
    return item && item->parent && item->parent->type == DockAreaType::group ? item->parent : nullptr;
}

std::unique_ptr<DockNode> DockLayout::makeItem(const QString& id) {
    auto item = std::make_unique<DockNode>();
    item->type = DockAreaType::item;
    item->id = id;
    return item;
}

// Replaces the whole tree with a single lone item; nodes held before are destroyed.
DockNode* DockLayout::addRootItem(const QString& id) {
    root_ = makeItem(id);
    return root_.get();
}

DockNode* DockLayout::addToGroup(DockNode* group, const QString& id, int index) {
    if (!group || group->type != DockAreaType::group) return nullptr;
    auto item = makeItem(id);
    // The raw pointer is taken before ownership moves into the group. The group's selection is
    // left as it was.
    DockNode* raw = item.get();
    adopt(group, std::move(item), index);
    return raw;
}

// Assigning into the slot destroys the old node, so its parent and index are read first and
// anything worth keeping must have been moved out of it by the caller. The weight is not carried
// over; callers set it on the replacement.
void DockLayout::replace(DockNode* old, std::unique_ptr<DockNode> replacement) {
    DockNode* parent = old->parent;
    if (!parent) {
        replacement->parent = nullptr;
        root_ = std::move(replacement);
        return;
    }
    const int index = old->indexInParent();
    replacement->parent = parent;
    parent->children[std::size_t(index)] = std::move(replacement);
}

DockNode* DockLayout::addOntoLone(DockNode* lone, const QString& id) {
    // An item inside a group is refused, since a group may hold only items and not another group.
    if (!lone || lone->type != DockAreaType::item || groupOf(lone)) return nullptr;
    auto group = makeGroup();
    DockNode* groupRaw = group.get();
    // The group takes over the slot, so it inherits the share of space and the maximised state of
    // the item it replaces.
    group->weight = lone->weight;
    group->maximized = lone->maximized;
    // Take the lone item out of its slot, put the group there, then fill the group.
    DockNode* parent = lone->parent;
    std::unique_ptr<DockNode> owned;
    if (!parent) {
        owned = std::move(root_);
        group->parent = nullptr;
        root_ = std::move(group);
    } else {
        const int index = lone->indexInParent();
        owned = std::move(parent->children[std::size_t(index)]);
        group->parent = parent;
        parent->children[std::size_t(index)] = std::move(group);
    }
    // Inside a group neither value applies any more: tabs share one space, and it is the group
    // that is maximised.
    owned->weight.reset();
    owned->maximized = false;
    adopt(groupRaw, std::move(owned), -1);
    auto item = makeItem(id);
    DockNode* raw = item.get();
    adopt(groupRaw, std::move(item), -1);
    return raw;
}

// Removes a node, hands its ownership to the caller and repairs what is left. After it returns,
// the former parent and areas above it may be gone, so pointers to them must not be used.
std::unique_ptr<DockNode> DockLayout::detach(DockNode* node) {
    DockNode* parent = node->parent;
    if (!parent) {
        // A node without a parent is taken to be the root; the layout is empty afterwards.
        auto owned = std::move(root_);
        return owned;
    }
    const int index = node->indexInParent();
    auto owned = std::move(parent->children[std::size_t(index)]);
    parent->children.erase(parent->children.begin() + index);
    owned->parent = nullptr;
    if (parent->type == DockAreaType::group) {
        // Keeps the same tab selected where possible. With three tabs and the third selected (2),
        // removing the first gives 1, still the same tab; removing the third leaves two tabs and
        // also gives 1. Removing the selected first tab keeps 0, the next tab.
        if (parent->selected > index || parent->selected >= int(parent->children.size()))
            parent->selected = std::max(0, parent->selected - 1);
    }
    // Comes last because it may destroy the parent used above; the detached node is already out of
    // the tree.
    mend(parent);
    return owned;
}

// Restores the shape after one child has been removed. It and detach() call each other, so an
// emptied area is taken out and the repair goes on one level up, until an area has enough
// children.
void DockLayout::mend(DockNode* container) {
    if (container->type == DockAreaType::group) {
        if (!container->children.empty()) return;
        (void)detach(container);  // an empty group goes, and its parent is mended in turn
        return;
    }
    if (!container->isContainer()) return;
    if (container->children.empty()) {
        (void)detach(container);
        return;
    }
    if (container->children.size() >= 2) return;
    // One child left: it takes the container's place and share.
    std::unique_ptr<DockNode> child = std::move(container->children.front());
    container->children.clear();
    child->weight = container->weight;
    if (container->maximized) child->maximized = true;
    DockNode* parent = container->parent;
    // Without this, collapsing a column between two rows would leave a row directly inside a row,
    // which shapeError() rejects.
    if (parent && parent->type == child->type) {
        // A row that lands in a row (or a column in a column) gives its children to it.
        const int index = container->indexInParent();
        // child->weight already holds the container's share, which is divided among the
        // grandchildren in proportion. With a share of 0.6 and weights 0.25 and 0.75 they get 0.15
        // and 0.45, so the other children of the parent keep their space.
        const double share = child->weight.value_or(1.0);
        double total = 0;
        for (auto& c : child->children) total += c->weight.value_or(1.0);
        // This destroys the collapsed container. The grandchildren are still held by the local
        // child and then go in from the same position onwards, in their old order.
        parent->children.erase(parent->children.begin() + index);
        int at = index;
        for (auto& c : child->children) {
            const double w = c->weight.value_or(1.0);
            c->weight = total > 0 ? share * w / total : share / double(child->children.size());
            adopt(parent, std::move(c), at++);
        }
        return;
    }
    // The root fills the whole area and carries no weight.
    if (!parent) child->weight.reset();
    replace(container, std::move(child));
}

// The detached node is destroyed at once, and a group or container it leaves short is mended. An
// unknown id changes nothing.
bool DockLayout::removeItem(const QString& id) {
    DockNode* item = findItem(id);
    if (!item) return false;
    (void)detach(item);
    return true;
}

bool DockLayout::moveToGroup(const QString& id, DockNode* group, int index) {
    DockNode* item = findItem(id);
    if (!item || !group || group->type != DockAreaType::group) return false;
    // Reordering avoids detach(), which for a group with one tab would mend the group away in the
    // middle of the move.
    if (item->parent == group) {
        const int from = item->indexInParent();
        // The index is the final position, after the tab has been taken out: moving A to 2 in A,
        // B, C gives B, C and then B, C, A. An index outside the range means the last place.
        if (index < 0 || index >= int(group->children.size())) index = int(group->children.size()) - 1;
        auto owned = std::move(group->children[std::size_t(from)]);
        group->children.erase(group->children.begin() + from);
        group->children.insert(group->children.begin() + index, std::move(owned));
        group->selected = index;
        return true;
    }
    // The target group keeps its address even if areas around it collapse, because mending moves
    // ownership of the surviving nodes and does not copy them.
    auto owned = detach(item);
    owned->weight.reset();
    owned->maximized = false;
    adopt(group, std::move(owned), index);
    // item still points to the live node, as just its ownership has moved; the moved tab becomes
    // the selected one.
    group->selected = item->indexInParent();
    return true;
}

bool DockLayout::moveOntoLone(const QString& id, DockNode* lone) {
    DockNode* item = findItem(id);
    if (!item || !lone || item == lone || lone->type != DockAreaType::item || groupOf(lone)) return false;
    // The id is copied because the lone item is looked up by it again after the detach.
    const QString loneId = lone->id;
    auto owned = detach(item);
    DockNode* target = findItem(loneId);  // detaching may have moved it up a level
    // The new group gets a fresh item made from the id; the detached node is freed when this
    // method returns.
    DockNode* added = addOntoLone(target, id);
    if (added && groupOf(added)) groupOf(added)->selected = added->indexInParent();
    return added != nullptr;
}

bool DockLayout::moveToEdge(const QString& id, DockNode* target, DockEdge edge) {
    DockNode* item = findItem(id);
    if (!item || !target || item == target) return false;
    // Beside its own group when it is that group's only item: nothing would change.
    if (groupOf(item) == target && target->children.size() == 1) return false;
    // Remember the target by something that survives mending: an item inside it.
    std::vector<DockNode*> inside;
    // Collected before the detach, while the target is certain to exist.
    collectItems(target, inside);
    std::vector<QString> anchors;
    for (DockNode* n : inside)
        if (n != item) anchors.push_back(n->id);
    // The target holds nothing but the moved item, so there is nothing to place it beside.
    if (anchors.empty()) return false;
    // Both facts are read now because the target may be destroyed by the detach below.
    const bool targetIsRoot = target == root_.get();
    const DockAreaType targetType = target->type;
    auto owned = detach(item);
    owned->weight.reset();
    owned->maximized = false;

    // Find the target again: mending may have replaced the containers around it.
    DockNode* found = nullptr;
    if (targetIsRoot) {
        // The root stays the target even if it collapsed. In a row of lone items A and B, moving A
        // to the bottom of the root leaves B as root, and the result is a column of B above A's
        // new group.
        found = root_.get();
    } else if (targetType == DockAreaType::item) {
        found = findItem(anchors.front());
    } else if (targetType == DockAreaType::group) {
        found = groupOf(findItem(anchors.front()));
    } else {
        // The lowest area that still holds every anchor.
        std::vector<DockNode*> chain;
        // The path from the first anchor up to the root, lowest area first.
        for (DockNode* n = findItem(anchors.front()); n; n = n->parent) chain.push_back(n);
        // Rises until the area also appears on the path of each further anchor. For B and C in a
        // column within a row, the path of B is B, column, row; C's path lacks B but has the
        // column, so level stops at 1.
        std::size_t level = 0;
        for (std::size_t a = 1; a < anchors.size(); ++a) {
            std::vector<DockNode*> other;
            for (DockNode* n = findItem(anchors[a]); n; n = n->parent) other.push_back(n);
            while (level < chain.size() && std::find(other.begin(), other.end(), chain[level]) == other.end()) ++level;
        }
        if (level < chain.size()) found = chain[level];
    }
    if (!found) return false;

    // The moved tab gets a group of its own, so more tabs can be added to it later without
    // wrapping it first.
    auto group = makeGroup();
    adopt(group.get(), std::move(owned), -1);
    const DockAreaType wanted = containerFor(edge);
    DockNode* parent = found->parent;
    // The parent already runs in the wanted direction, so the new group becomes a sibling; a
    // container here would put a row directly inside a row.
    if (parent && parent->type == wanted) {
        const int index = found->indexInParent();
        // The target gives up half of its share and the others keep theirs: 0.6 becomes 0.3 and
        // 0.3. A missing weight counts as 1.
        const double share = found->weight.value_or(1.0);
        found->weight = share / 2;
        group->weight = share / 2;
        // Left or top takes the target's place and pushes it back by one; right or bottom goes
        // directly after it.
        adopt(parent, std::move(group), before(edge) ? index : index + 1);
        return true;
    }
    auto container = std::make_unique<DockNode>();
    container->type = wanted;
    // The container steps into the target's slot and takes its share; the target's own weight is
    // overwritten with 0.5 further down, so it is copied first.
    container->weight = found->weight;
    DockNode* containerRaw = container.get();
    // Put the container in the target's place, then the target and the new group inside it.
    std::unique_ptr<DockNode> targetOwned;
    if (!parent) {
        targetOwned = std::move(root_);
        root_ = std::move(container);
        root_->weight.reset();
    } else {
        const int index = found->indexInParent();
        targetOwned = std::move(parent->children[std::size_t(index)]);
        container->parent = parent;
        parent->children[std::size_t(index)] = std::move(container);
    }
    targetOwned->weight = 0.5;
    group->weight = 0.5;
    // Child order is screen order, so the new group goes in first for left and top.
    if (before(edge)) {
        adopt(containerRaw, std::move(group), -1);
        adopt(containerRaw, std::move(targetOwned), -1);
    } else {
        adopt(containerRaw, std::move(targetOwned), -1);
        adopt(containerRaw, std::move(group), -1);
    }
    return true;
}

// Does nothing for a lone item, which has no group to record the choice.
void DockLayout::select(DockNode* item) {
    if (DockNode* group = groupOf(item)) group->selected = item->indexInParent();
}

// Returns the first marked node it meets, or null when nothing is maximised or the tree is empty.
DockNode* DockLayout::maximizedArea() const {
    if (!root_) return nullptr;
    std::vector<DockNode*> stack{root_.get()};
    while (!stack.empty()) {
        DockNode* n = stack.back();
        stack.pop_back();
        if (n->maximized) return n;
        for (auto& c : n->children) stack.push_back(c.get());
    }
    return nullptr;
}

// All marks are cleared first, which leaves at most one area maximised. Null just restores; a row
// or column also clears the marks but is not marked itself.
void DockLayout::setMaximized(DockNode* area) {
    if (root_) clearMaximized(root_.get());
    if (area && (area->type == DockAreaType::item || area->type == DockAreaType::group)) area->maximized = true;
}

void DockLayout::setWeightsFromSizes(DockNode* container, const std::vector<int>& sizes) {
    // One size per child is required, in child order; a list of another length is ignored instead
    // of being applied to the wrong children.
    if (!container || !container->isContainer() || sizes.size() != container->children.size()) return;
    const double total = std::accumulate(sizes.begin(), sizes.end(), 0.0);
    // A splitter that has no size yet must not turn into a division by zero, so the old weights
    // stay.
    if (total <= 0) return;
    // Pixels become fractions of the whole: 300 and 100 are stored as 0.75 and 0.25.
    for (std::size_t i = 0; i < sizes.size(); ++i) container->children[i]->weight = double(sizes[i]) / total;
}

// Returns the first broken rule as text, or an empty string for a valid tree; an empty layout is
// valid too. V1Reader::read() uses it as its last check before handing out a layout.
QString DockLayout::shapeError(const DockNode* root) {
    if (!root) return {};
    int maximized = 0;
    std::vector<const DockNode*> stack{root};
    while (!stack.empty()) {
        const DockNode* n = stack.back();
        stack.pop_back();
        if (n->maximized) {
            if (n->type != DockAreaType::item && n->type != DockAreaType::group)
                return QStringLiteral("only items and groups can be maximised");
            ++maximized;
        }
        switch (n->type) {
            case DockAreaType::row:
            case DockAreaType::column:
                if (n->children.size() < 2) return QStringLiteral("a row or column with fewer than two children");
                for (auto& c : n->children)
                    if (c->type == n->type) return QStringLiteral("a row in a row or a column in a column");
                break;
            case DockAreaType::group:
                if (n->children.empty()) return QStringLiteral("an empty tab group");
                for (auto& c : n->children)
                    if (c->type != DockAreaType::item) return QStringLiteral("a tab group holding more than items");
                break;
            case DockAreaType::item:
                if (!n->children.empty()) return QStringLiteral("an item with children");
                if (n->id.isEmpty()) return QStringLiteral("an item without id");
                break;
        }
        if (n->type != DockAreaType::item && !n->id.isEmpty()) return QStringLiteral("an id on a non-item");
        for (auto& c : n->children) {
            // Moves and repairs climb through these links, so a wrong one would lead them into the
            // wrong child list.
            if (c->parent != n) return QStringLiteral("a broken parent link");
            stack.push_back(c.get());
        }
    }
    if (maximized > 1) return QStringLiteral("more than one maximised area");
    return {};
}

// ---- V1 layout string ----------------------------------------------------------------------

QString formatLayoutWeight(double weight) {
    // Fixed notation of a double can run to more than 300 characters, for very large and very
    // small values alike, so the buffer is far larger than usual weights need.
    char buffer[400];
    // Without a precision, to_chars() writes the shortest digits that read back as the same
    // double, and does not depend on the locale.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, weight, std::chars_format::fixed);
    if (result.ec != std::errc()) return QStringLiteral("0.0");
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // decimal() demands digits on both sides of the point, so 1 has to be written as "1.0".
    if (!text.contains(u'.')) text += QStringLiteral(".0");
    return text;
}

namespace {

// These letters must match the switch in V1Reader::read(). T for a group and T for the maximised
// flag do not clash, as they stand in different fields.
QChar typeLetter(DockAreaType type) {
    switch (type) {
        case DockAreaType::row:
            return u'R';
        case DockAreaType::column:
            return u'C';
        case DockAreaType::group:
            return u'T';
        case DockAreaType::item:
            return u'I';
    }
    return u'I';
}

}  // namespace

// Numbers the areas in pre-order from 1 and writes one record each. A row of lone items a and b,
// each with weight 0.5, becomes V1:3:1(R;0;;;2,3),2(I;1;a;0.5;F),3(I;1;b;0.5;F). An empty layout
// is V1:0: with nothing after it.
QString writeLayoutV1(const DockLayout& layout) {
    std::vector<const DockNode*> order;
    if (layout.root()) {
        std::vector<const DockNode*> stack{layout.root()};
        while (!stack.empty()) {
            const DockNode* n = stack.back();
            stack.pop_back();
            order.push_back(n);
            for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(it->get());
        }
    }
    // Filled before any record is written, since a parent names its children by numbers that come
    // later.
    std::unordered_map<const DockNode*, int> number;
    for (std::size_t i = 0; i < order.size(); ++i) number[order[i]] = int(i) + 1;

    QString out = QStringLiteral("V1:") + QString::number(order.size()) + u':';
    for (std::size_t i = 0; i < order.size(); ++i) {
        const DockNode* n = order[i];
        if (i) out += u',';
        out += QString::number(i + 1) + u'(' + typeLetter(n->type) + u';';
        const QString id = n->type == DockAreaType::item ? n->id : QString();
        // The length lets an id contain separators such as commas or brackets without any
        // escaping.
        out += QString::number(id.size()) + u';' + id + u';';
        // A missing weight leaves its field empty, which the reader tells apart from a weight of
        // 0.0.
        if (n->weight) out += formatLayoutWeight(*n->weight);
        if (n->type == DockAreaType::item || n->type == DockAreaType::group)
            out += u';' + QString(n->maximized ? u'T' : u'F');
        if (n->type != DockAreaType::item) {
            out += u';';
            for (std::size_t c = 0; c < n->children.size(); ++c) {
                if (c) out += u',';
                out += QString::number(number[n->children[c].get()]);
            }
        }
        out += u')';
    }
    return out;
}

namespace {

// Far beyond any real workspace; keeps a hostile value from sizing anything.
constexpr qsizetype kMaxAreas = 4096;
// Counted in UTF-16 units, as the writer's id.size() is.
constexpr qsizetype kMaxIdLength = 1024;
// The root counts as level 1. For layouts read from text this also limits code that recurses
// through the tree, such as DockArea::build().
constexpr int kMaxDepth = 64;

// Reads the text once from left to right with a single cursor, collects flat records, and builds
// the tree after all of them are known. An instance is good for one read, as the cursor is not
// reset.
class V1Reader {
public:
    explicit V1Reader(QStringView text) : text_(text) {}

    std::optional<DockLayout> read(QString* error) {
        // Adds the cursor position to the message. For errors found after parsing, that position
        // is the end of the text.
        auto fail = [&](const QString& why) -> std::optional<DockLayout> {
            if (error) *error = why + QStringLiteral(" at ") + QString::number(pos_);
            return std::nullopt;
        };
        if (!literal(u"V1:")) return fail(QStringLiteral("not a V1 layout"));
        const auto count = number();
        if (!count || !literal(u":")) return fail(QStringLiteral("bad area count"));
        if (*count > kMaxAreas) return fail(QStringLiteral("too many areas"));
        if (*count == 0) {
            if (pos_ != text_.size()) return fail(QStringLiteral("text after an empty layout"));
            return DockLayout();
        }
        // Children are kept as numbers because the records they refer to have not been read yet.
        struct Record {
            std::unique_ptr<DockNode> node;
            std::vector<qsizetype> children;
        };
        std::vector<Record> records;
        while (true) {
            if (qsizetype(records.size()) >= *count) return fail(QStringLiteral("more records than the count"));
            const auto n = number();
            // Numbers must run 1, 2, 3 without gaps, which lets the linking below use number minus
            // 1 as the index.
            if (!n || *n != qsizetype(records.size()) + 1) return fail(QStringLiteral("records out of order"));
            if (!literal(u"(")) return fail(QStringLiteral("expected ("));
            Record record;
            record.node = std::make_unique<DockNode>();
            DockNode& node = *record.node;
            if (pos_ >= text_.size()) return fail(QStringLiteral("truncated"));
            switch (text_[pos_].unicode()) {
                case 'R':
                    node.type = DockAreaType::row;
                    break;
                case 'C':
                    node.type = DockAreaType::column;
                    break;
                case 'T':
                    node.type = DockAreaType::group;
                    break;
                case 'I':
                    node.type = DockAreaType::item;
                    break;
                default:
                    return fail(QStringLiteral("unknown area type"));
            }
            ++pos_;
            if (!literal(u";")) return fail(QStringLiteral("expected ;"));
            const auto idLength = number();
            if (!idLength || *idLength > kMaxIdLength || !literal(u";")) return fail(QStringLiteral("bad id length"));
            // Checked before the id is cut out, so a length larger than the rest of the text is
            // refused instead of giving a shortened id.
            if (text_.size() - pos_ < *idLength) return fail(QStringLiteral("id runs past the end"));
            node.id = text_.mid(pos_, *idLength).toString();
            pos_ += *idLength;
            // The two sides are equal in just the two bad cases: an item with an empty id, and
            // another type with an id.
            if ((node.type == DockAreaType::item) == node.id.isEmpty())
                return fail(QStringLiteral("an id where none belongs, or an item without id"));
            if (!literal(u";")) return fail(QStringLiteral("expected ; after the id"));
            // A separator straight away means that no weight was stored; the node's weight then
            // stays unset.
            if (pos_ < text_.size() && text_[pos_] != u';' && text_[pos_] != u')') {
                const auto weight = decimal();
                if (!weight) return fail(QStringLiteral("bad weight"));
                node.weight = *weight;
            }
            if (node.type == DockAreaType::item || node.type == DockAreaType::group) {
                if (!literal(u";") || pos_ >= text_.size()) return fail(QStringLiteral("expected the maximised flag"));
                if (text_[pos_] == u'T') node.maximized = true;
                else if (text_[pos_] != u'F') return fail(QStringLiteral("bad maximised flag"));
                ++pos_;
            }
            if (node.type != DockAreaType::item) {
                if (!literal(u";")) return fail(QStringLiteral("expected children"));
                // At least one number is required, so a row, column or group without children
                // fails here already.
                while (true) {
                    const auto child = number();
                    if (!child) return fail(QStringLiteral("bad child number"));
                    // Pre-order numbering: a child always comes after its parent.
                    if (*child <= qsizetype(records.size()) + 1 || *child > *count)
                        return fail(QStringLiteral("child out of range"));
                    // Repeated numbers are not noticed until the walk below, so this keeps a list
                    // of repeats from growing with the length of the text.
                    if (record.children.size() >= std::size_t(*count)) return fail(QStringLiteral("too many children"));
                    record.children.push_back(*child);
                    if (!literal(u",")) break;
                }
            }
            if (!literal(u")")) return fail(QStringLiteral("expected )"));
            records.push_back(std::move(record));
            if (pos_ == text_.size()) break;
            if (!literal(u",")) return fail(QStringLiteral("expected , between records"));
        }
        if (qsizetype(records.size()) != *count) return fail(QStringLiteral("fewer records than the count"));

        // Link the tree from area 1, checking that the walk visits 1, 2, 3, … in order: every
        // area is used exactly once, nothing cycles and the numbering is pre-order.
        std::vector<DockNode*> raw(records.size());
        for (std::size_t i = 0; i < records.size(); ++i) raw[i] = records[i].node.get();
        qsizetype expected = 1;
        struct Frame {
            std::size_t index;
            int depth;
        };
        std::vector<Frame> stack{{0, 1}};
        while (!stack.empty()) {
            const Frame frame = stack.back();
            stack.pop_back();
            // If 1 lists 2 and 4, and 2 lists 3, the visits are 1, 2, 3, 4. If 1 lists 2 and 3,
            // and 2 lists 4, area 4 comes when 3 is due and is refused. An area listed twice fails
            // too, as its number is already past.
            if (qsizetype(frame.index) + 1 != expected) return fail(QStringLiteral("numbering is not pre-order"));
            ++expected;
            if (frame.depth > kMaxDepth) return fail(QStringLiteral("nested too deeply"));
            const auto& kids = records[frame.index].children;
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                stack.push_back({std::size_t(*it - 1), frame.depth + 1});
        }
        // An area that no parent lists is not visited, so the counter ends short of the count plus
        // one.
        if (expected != *count + 1) return fail(QStringLiteral("unreferenced areas"));
        // The walk succeeded, so each area has one parent: move the nodes into place.
        for (std::size_t i = 0; i < records.size(); ++i) {
            for (qsizetype child : records[i].children) {
                auto& slot = records[std::size_t(child - 1)].node;
                slot->parent = raw[i];
                raw[i]->children.push_back(std::move(slot));
            }
        }
        // The root is still in its record, because child numbers were required to be greater than
        // their parent's and so cannot be 1.
        std::unique_ptr<DockNode> root = std::move(records[0].node);
        // The links are sound by now, but the types have not been compared with each other; a row
        // in a row is caught here.
        const QString shape = DockLayout::shapeError(root.get());
        if (!shape.isEmpty()) return fail(shape);
        // The selected tab is not stored: every group shows its first.
        DockLayout layout;
        layout.setRoot(std::move(root));
        return layout;
    }

private:
    // Moves the cursor past the whole text or not at all, so a failed try can be followed by
    // another.
    bool literal(std::u16string_view s) {
        if (text_.size() - pos_ < qsizetype(s.size())) return false;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (text_[pos_ + qsizetype(i)].unicode() != s[i]) return false;
        pos_ += qsizetype(s.size());
        return true;
    }
    // A decimal natural number without sign or leading zeros, small enough to be sane.
    std::optional<qsizetype> number() {
        const qsizetype start = pos_;
        qsizetype value = 0;
        // isDigit() also accepts digits of other scripts, for which subtracting '0' would give
        // nonsense; the second test limits it to ASCII.
        while (pos_ < text_.size() && text_[pos_].isDigit() && text_[pos_].unicode() < 128) {
            value = value * 10 + (text_[pos_].unicode() - '0');
            ++pos_;
            // Stops at the tenth digit, so the value stays at or below 999999999 and cannot
            // overflow.
            if (pos_ - start > 9) return std::nullopt;
        }
        if (pos_ == start) return std::nullopt;
        // A single "0" is allowed, as the empty layout needs it, while "07" is refused so that
        // each number has one spelling.
        if (pos_ - start > 1 && text_[start] == u'0') return std::nullopt;
        return value;
    }
    // digits "." digits, finite and not negative.
    std::optional<double> decimal() {
        const qsizetype start = pos_;
        auto digits = [&] {
            const qsizetype s = pos_;
            while (pos_ < text_.size() && text_[pos_].unicode() >= '0' && text_[pos_].unicode() <= '9') ++pos_;
            return pos_ > s;
        };
        // There is no place for a sign or an exponent, which also rules out negative weights.
        if (!digits() || !literal(u".") || !digits()) return std::nullopt;
        if (pos_ - start > 360) return std::nullopt;
        const std::string ascii = text_.mid(start, pos_ - start).toString().toStdString();
        double value = 0;
        const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
        // The whole text must have been used and the value must fit a double; a number too large
        // for it sets the error code.
        if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size() || !std::isfinite(value))
            return std::nullopt;
        return value;
    }

    QStringView text_;
    qsizetype pos_ = 0;
};

}  // namespace

// Gives nullopt for bad text, which differs from a layout that is merely empty. The message is
// written on failure alone, and error may be null.
std::optional<DockLayout> readLayoutV1(QStringView text, QString* error) { return V1Reader(text).read(error); }

}  // namespace tessarine_studio
