/*
 * Keeps the document tree's links, lengths and position index consistent. Children come and go
 * through linkBetween() and unlinkChild(), and each change in length climbs through the parents,
 * updating any valid index on the way. The index is built on demand, when a position is looked up
 * among more than 32 children, and is dropped by changes it cannot absorb. Edits made on a
 * container are handed to the child holding the position. Nodes given to dispose() wait in a
 * shared list until collectGarbage() deletes them.
 */
#include "document/nodes/node.h"

#include "document/nodes/line.h"

#include <bit>

namespace rich_text_editor {

namespace {

// One list for the whole program, not one per document.
std::vector<Node*>& graveyard() {
    static std::vector<Node*> nodes;
    return nodes;
}

}  // namespace

// ---- Node ----

int Node::offset() const {
    if (!parent_ || !prev_) return 0;
    if (parent_->count_ > RichContainer::kIndexThreshold) {
        // Must come before slot_ is read: slots are stale while the index is invalid.
        parent_->ensureIndex();
        return parent_->prefix(slot_);
    }
    int sum = 0;
    for (const Node* n = prev_; n; n = n->prev_) sum += n->length_;
    return sum;
}

int Node::documentOffset() const {
    int result = offset();
    // Stops below the root, where an offset is already a document position.
    if (parent_ && !parent_->isRoot()) result += parent_->documentOffset();
    return result;
}

bool Node::containsOffset(int offset) const {
    const int start = documentOffset();
    return start <= offset && offset < start + length_;
}

Node* Node::clone() const {
    Node* node = newInstance();
    node->applyStyle(style_);
    return node;
}

void Node::applyStyle(const Style& style) { style_ = style_.mergeAll(style); }

void Node::clearStyle() { style_ = Style(); }

// Needs a parent, and `entry` must be unlinked beforehand, since an earlier parent would not be
// told that it has gone.
void Node::insertBefore(Node* entry) { parent_->linkBetween(prev_, entry, this); }

void Node::insertAfter(Node* entry) { parent_->linkBetween(this, entry, next_); }

void Node::unlink() {
    if (parent_) parent_->unlinkChild(this);
}

void Node::addLength(int delta) {
    if (delta == 0) return;
    length_ += delta;
    if (parent_) parent_->childLengthChanged(this, delta);
}

// The node must be unlinked first, or its parent would delete it as well.
void Node::dispose(Node* node) {
    if (node) graveyard().push_back(node);
}

void Node::collectGarbage() {
    auto& nodes = graveyard();
    while (!nodes.empty()) {
        std::vector<Node*> batch;
        // Swapping the list out lets a destructor dispose of further nodes while this batch is
        // walked; the outer loop then picks those up.
        batch.swap(nodes);
        for (Node* n : batch) delete n;
    }
}

// ---- RichContainer ----

RichContainer::~RichContainer() {
    Node* n = first_;
    while (n) {
        Node* next = n->next_;
        delete n;
        n = next;
    }
}

Node* RichContainer::defaultChild() const { return new Line(); }

void RichContainer::add(Node* node) { linkBetween(last_, node, nullptr); }

void RichContainer::addFirst(Node* node) { linkBetween(nullptr, node, first_); }

void RichContainer::remove(Node* node) { unlinkChild(node); }

void RichContainer::linkBetween(Node* before, Node* entry, Node* after) {
    entry->parent_ = this;
    entry->prev_ = before;
    entry->next_ = after;
    if (before) before->next_ = entry;
    else first_ = entry;
    if (after) after->prev_ = entry;
    else last_ = entry;
    ++count_;
    if (indexValid_ && !after) {
        // Appending keeps the index: add one slot.
        const int n = static_cast<int>(slots_.size()) + 1;
        slots_.push_back(entry);
        entry->slot_ = n - 1;
        // Cell n sums the last n & -n children up to child n. For n = 6 these are children 5 and
        // 6, so the cell is the new length plus prefix(5) - prefix(4); for n = 4 it is all four.
        tree_.push_back(entry->length_ + prefix(n - 1) - prefix(n - (n & -n)));
    } else {
        indexValid_ = false;
    }
    // Not childLengthChanged(): the index already includes the new child or is invalid, and a
    // second update would count the child twice.
    if (entry->length_ != 0) addLength(entry->length_);
}

void RichContainer::unlinkChild(Node* node) {
    if (node->parent_ != this) return;
    if (node->prev_) node->prev_->next_ = node->next_;
    else first_ = node->next_;
    if (node->next_) node->next_->prev_ = node->prev_;
    else last_ = node->prev_;
    const bool wasLast = node->next_ == nullptr;
    node->parent_ = nullptr;
    node->prev_ = nullptr;
    node->next_ = nullptr;
    --count_;
    // No other cell covers the last child, so dropping its slot and cell is enough. Any other
    // removal shifts the slots after it and forces a rebuild.
    if (indexValid_ && wasLast) {
        slots_.pop_back();
        tree_.pop_back();
    } else {
        indexValid_ = false;
    }
    // The node keeps its own length, so linking it elsewhere adds the same amount there.
    if (node->length_ != 0) addLength(-node->length_);
}

void RichContainer::childLengthChanged(Node* child, int delta) {
    if (indexValid_) fenwickAdd(child->slot_, delta);
    addLength(delta);
}

// Builds the index in one pass. On reaching cell i, the lower cells have already passed their sums
// into it, so adding the child's length completes it and it can pass its total on. Lengths 3, 1, 4
// give cells 3, 4, 4; cell 0 is unused.
void RichContainer::ensureIndex() const {
    if (indexValid_) return;
    slots_.clear();
    slots_.reserve(count_);
    tree_.assign(count_ + 1, 0);
    int i = 1;
    for (Node* n = first_; n; n = n->next_, ++i) {
        slots_.push_back(n);
        n->slot_ = i - 1;
        tree_[i] += n->length_;
        const int parent = i + (i & -i);
        if (parent <= count_) tree_[parent] += tree_[i];
    }
    indexValid_ = true;
}

// Total length of the first `count` children, dropping the lowest set bit at each step.
int RichContainer::prefix(int count) const {
    int sum = 0;
    for (int i = count; i > 0; i -= i & -i) sum += tree_[i];
    return sum;
}

void RichContainer::fenwickAdd(int slot, int delta) const {
    const int n = static_cast<int>(slots_.size());
    for (int i = slot + 1; i <= n; i += i & -i) tree_[i] += delta;
}

// Skips as many children as fit in the offset, trying steps of halving size. The `<=` sends an
// offset on a boundary to the start of the next child: with lengths 3, 1, 4, offset 3 gives the
// second child at 0.
ChildQuery RichContainer::findIndexed(int offset) const {
    ensureIndex();
    const int n = static_cast<int>(slots_.size());
    int pos = 0;
    int remaining = offset;
    for (int step = static_cast<int>(std::bit_floor(static_cast<unsigned>(n))); step > 0; step >>= 1) {
        if (pos + step <= n && tree_[pos + step] <= remaining) {
            pos += step;
            remaining -= tree_[pos];
        }
    }
    if (pos >= n) return {};
    return {slots_[pos], remaining};
}

ChildQuery RichContainer::queryChild(int offset, bool inclusive) const {
    if (offset < 0 || offset > length()) return {};
    if (!last_) return {};
    // The end of the container is asked for most (typing, loading): answer it at once.
    // A line's own length counts its newline, which is not a child.
    const int childrenLength = isLine() ? length() - 1 : length();
    const int lastStart = childrenLength - last_->length_;
    if (offset >= lastStart) {
        const int inside = offset - lastStart;
        // In a line with leaves "ab" and "cd", offset 4 is the newline: an inclusive query gives
        // "cd" at 2, an exclusive one finds nothing. Between two leaves the flag makes no
        // difference, as the right one is chosen.
        if (inside < last_->length_ || (inclusive && inside == last_->length_)) return {last_, inside};
        return {};
    }
    if (count_ > kIndexThreshold) return findIndexed(offset);
    int remaining = offset;
    for (Node* n = first_; n; n = n->next_) {
        if (remaining < n->length_) return {n, remaining};
        remaining -= n->length_;
    }
    return {};
}

void RichContainer::moveChildToNewParent(RichContainer* target) {
    if (isEmpty()) return;
    // Remembered before the move, because this child is the one that gains a new neighbour. An
    // empty target has no seam.
    Node* seam = target->last();
    while (first_) {
        Node* child = first_;
        unlinkChild(child);
        target->add(child);
    }
    if (seam) seam->adjust();
}

void RichContainer::insert(int index, const LeafValue& data, const Style& style) {
    if (isEmpty()) {
        Node* child = defaultChild();
        add(child);
        child->insert(index, data, style);
        return;
    }
    ChildQuery q = queryChild(index, false);
    if (q.node) q.node->insert(q.offset, data, style);
}

// Passes the length on unclipped to the one child holding the start; a Line carries the rest over
// to the lines after it. deleteAt() relies on the same.
void RichContainer::retain(int index, int length, const Style* style) {
    ChildQuery q = queryChild(index, false);
    if (q.node) q.node->retain(q.offset, length, style);
}

void RichContainer::deleteAt(int index, int length) {
    ChildQuery q = queryChild(index, false);
    if (q.node) q.node->deleteAt(q.offset, length);
}

QString RichContainer::toPlainText() const {
    QString text;
    for (Node* n = first_; n; n = n->next()) text += n->toPlainText();
    return text;
}

}  // namespace rich_text_editor
