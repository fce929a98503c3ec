/*
 * Edits the runs of text and embeds inside a line. Edits first split leaves at the borders of the
 * range, then change whole leaves, and finally merge text neighbours of equal style again. Merging
 * disposes of leaves, so a leaf pointer may be stale after format() or adjust().
 */
#include "document/nodes/leaf.h"

#include "document/nodes/line.h"

#include <algorithm>

namespace rich_text_editor {

Leaf* Leaf::create(const LeafValue& value) {
    if (const auto* embed = std::get_if<Embeddable>(&value)) return new Embed(*embed);
    return new RichText(std::get<QString>(value));
}

Line* Leaf::line() const { return static_cast<Line*>(parent()); }

void Leaf::appendTo(Delta& delta) const {
    const AttributeMap attributes = style().toAttributeMap();
    if (isEmbed()) delta.insertData(static_cast<const Embed*>(this)->embeddable().toJson(), attributes);
    else delta.insert(static_cast<const RichText*>(this)->text(), attributes);
}

Delta Leaf::toDelta() const {
    Delta delta;
    appendTo(delta);
    return delta;
}

void Leaf::insert(int index, const LeafValue& data, const Style& style) {
    Leaf* leaf = create(data);
    if (index < length()) splitAt(index)->insertBefore(leaf);
    else insertAfter(leaf);
    // Formatting waits until the leaf is linked, since merging needs its neighbours. The leaf may
    // vanish into one of them here.
    leaf->format(style);
}

void Leaf::retain(int index, int length, const Style* style) {
    if (!style) return;
    // Isolate every covered leaf first, then format them from the last to the first, so that
    // merging with neighbours never touches a leaf still to be formatted.
    std::vector<Leaf*> covered;
    Leaf* leaf = this;
    int offset = index;
    int remaining = length;
    while (leaf && remaining > 0) {
        const int take = std::min(leaf->Node::length() - offset, remaining);
        Leaf* target = leaf->isolate(offset, take);
        covered.push_back(target);
        remaining -= take;
        // The next leaf is taken from the isolated one, because splitting may have put new leaves
        // after it.
        leaf = target->nextLeaf();
        offset = 0;
    }
    for (auto it = covered.rbegin(); it != covered.rend(); ++it) (*it)->format(*style);
}

void Leaf::deleteAt(int index, int length) {
    Leaf* target = isolate(index, std::min(Node::length() - index, length));
    // Deleting positions 1 to 3 of "abc" and "def" removes "bc", then "d". The leaf before, "a",
    // survives and is adjusted at the end, so that it can merge with "ef" if the styles are equal.
    Leaf* prev = target->previousLeaf();
    int remaining = length;
    while (target && remaining > 0) {
        remaining -= target->Node::length();
        Leaf* next = target->nextLeaf();
        target->unlink();
        dispose(target);
        if (remaining > 0 && next) target = next->isolate(0, std::min(next->Node::length(), remaining));
        else target = nullptr;
    }
    if (prev) prev->adjust();
}

void Leaf::format(const Style& style) {
    if (style.isNotEmpty()) applyStyle(style);
    adjust();
}

void Leaf::adjust() {
    // Embeds are never merged, even when their styles match.
    if (isEmbed()) return;
    auto* node = static_cast<RichText*>(this);
    if (Node* prev = node->previous(); prev && prev->isText() && prev->style() == node->style()) {
        auto* before = static_cast<RichText*>(prev);
        before->setText(before->text() + node->text());
        node->unlink();
        dispose(node);
        // The earlier leaf survives and goes on to the check of the following one, so text put
        // between two equal runs joins both.
        node = before;
    }
    if (Node* next = node->next(); next && next->isText() && next->style() == node->style()) {
        auto* after = static_cast<RichText*>(next);
        node->setText(node->text() + after->text());
        after->unlink();
        dispose(after);
    }
}

Leaf* Leaf::splitAt(int index) {
    if (index == 0) return this;
    if (index >= Node::length()) return nextLeaf();
    // An embed has length 1 and has already returned above, so only text gets here. "hello" split
    // at 2 keeps "he" and returns a new leaf "llo" with the same style.
    auto* self = static_cast<RichText*>(this);
    auto* right = new RichText(self->text().mid(index));
    right->applyStyle(style());
    self->setText(self->text().left(index));
    insertAfter(right);
    return right;
}

// The index must lie within this leaf: at its end, splitAt() gives the next leaf, or null if there
// is none.
Leaf* Leaf::isolate(int index, int length) {
    Leaf* target = splitAt(index);
    target->splitAt(length);
    return target;
}

void RichText::setText(QString text) {
    // Node holds the length as a number, so it is moved by the difference: cutting "hello" to "he"
    // adds -3.
    const int delta = static_cast<int>(text.size()) - Node::length();
    text_ = std::move(text);
    addLength(delta);
}

namespace {

std::string leafForm(const std::string& value, const Style& style) {
    std::vector<std::string> keys = style.keys();
    // Sorting makes the output independent of the order in which the style holds its keys.
    std::sort(keys.begin(), keys.end());
    std::string out = "⟨" + value + "⟩";
    for (const auto& k : keys) out += k;
    return out;
}

}  // namespace

std::string RichText::toString() const { return leafForm(text_.toStdString(), style()); }

std::string Embed::toString() const { return leafForm(dumpJson(value_.toJson()), style()) + " " + value_.type(); }

}  // namespace rich_text_editor
