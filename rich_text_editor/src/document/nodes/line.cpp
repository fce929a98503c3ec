/*
 * Edits one line of the document tree and the lines an edit runs on into. Inserted text is cut at
 * its newlines, each newline splitting the line in two; a retain or delete starts at an offset
 * inside this line and walks on through nextLine() until its length is used up. A newline's
 * formatting lives in the line's style or in the enclosing block, so formatting it can move the
 * line into, out of or between blocks through wrap() and unwrap(). Offsets are relative to the
 * line and lengths count its newline, so an empty line has length 1.
 */
#include "document/nodes/line.h"

#include "delta/errors.h"
#include "document/nodes/block.h"
#include "document/nodes/leaf.h"

#include <algorithm>

namespace rich_text_editor {

// Null both for a detached line and for one whose parent is not a block, so callers need a single
// test.
Block* Line::block() const {
    RichContainer* p = parent();
    return p && p->isBlock() ? static_cast<Block*>(p) : nullptr;
}

namespace {

// A block is entered at its first line; any other node is taken to be a line itself. Null passes
// through, and a block without children gives null too.
Line* firstLineOf(Node* node) {
    if (!node) return nullptr;
    if (node->isBlock()) return static_cast<Line*>(static_cast<Block*>(node)->first());
    return static_cast<Line*>(node);
}

}  // namespace

Line* Line::nextLine() const {
    if (!isLast()) return firstLineOf(next());
    Block* b = block();
    // Climbs out by one level: after the last line of a block comes whatever follows the block
    // itself.
    if (!b || b->isLast()) return nullptr;
    return firstLineOf(b->next());
}

bool Line::hasEmbed() const {
    for (Node* n = first(); n; n = n->next()) {
        if (n->isEmbed()) return true;
    }
    return false;
}

Leaf* Line::firstLeaf() const { return static_cast<Leaf*>(first()); }

void Line::appendTo(Delta& delta) const {
    for (Node* n = first(); n; n = n->next()) static_cast<Leaf*>(n)->appendTo(delta);
    Style newline = style();
    // The block gets no entry of its own in the delta, so its attributes travel on the newline of
    // each of its lines.
    if (Block* b = block()) newline = newline.mergeAll(b->style());
    delta.insert(QStringLiteral("\n"), newline.toAttributeMap());
}

Delta Line::toDelta() const {
    Delta delta;
    appendTo(delta);
    return delta;
}

QString Line::toPlainText() const { return RichContainer::toPlainText() + QLatin1Char('\n'); }

std::string Line::toString() const {
    std::string out = "¶ ";
    for (Node* n = first(); n; n = n->next()) {
        if (n != first()) out += " → ";
        out += n->toString();
    }
    out += " ⏎";
    if (style().isNotEmpty()) out += " " + style().toString();
    return out;
}

// ---- insert ----

void Line::insert(int index, const LeafValue& data, const Style& style) {
    const QString* text = std::get_if<QString>(&data);
    if (!text) {
        insertSafe(index, data, style);
        return;
    }
    // Walks the text line by line rather than recursing on the rest, so that a long run of
    // many lines is split in one pass.
    QStringView remaining(*text);
    Line* line = this;
    int at = index;
    for (;;) {
        const qsizetype newline = remaining.indexOf(QLatin1Char('\n'));
        if (newline < 0) {
            line->insertSafe(at, remaining.toString(), style);
            return;
        }
        const QString prefix = remaining.left(newline).toString();
        line->insertSafe(at, prefix, style);
        // Splitting after the prefix leaves the old newline, with its style and its place in the
        // block, to `after`. Inserting "x\ny" at 2 in "abcd" makes this line "abx", and the next
        // round puts "y" at 0 of "cd".
        Line* after = line->getNextLine(at + static_cast<int>(prefix.size()));
        // This line now ends in the inserted newline, which carries the given style alone: drop
        // what it had, leave the block, then let format() build a new block if the style asks for
        // one.
        line->clearStyle();
        if (line->block()) line->unwrap();
        line->format(style);
        remaining = remaining.mid(newline + 1);
        if (remaining.isEmpty()) return;
        line = after;
        at = 0;
    }
}

void Line::insertSafe(int index, const LeafValue& data, const Style& style) {
    // Keeps empty leaves out of the tree, for instance when the inserted text starts with a
    // newline.
    if (const QString* text = std::get_if<QString>(&data); text && text->isEmpty()) return;
    if (isEmpty()) {
        Leaf* leaf = Leaf::create(data);
        add(leaf);
        leaf->format(style);
        return;
    }
    // Inclusive, so that an index just before the newline still finds the last leaf to append to.
    ChildQuery q = queryChild(index, true);
    if (q.node) static_cast<Leaf*>(q.node)->insert(q.offset, data, style);
}

// Splits the line at `index` and returns the right half, already linked after this one. The clone
// copies the style, so both halves start out with the same newline formatting.
Line* Line::getNextLine(int index) {
    auto* line = static_cast<Line*>(clone());
    insertAfter(line);
    // The split falls on the newline itself: no leaf lies there, and the new line stays empty.
    if (index == length() - 1) return line;
    ChildQuery q = queryChild(index, false);
    auto* leaf = static_cast<Leaf*>(q.node);
    // Whole leaves are taken from the back and put at the front of the new line, which keeps their
    // order; the leaf at the split point is cut afterwards.
    while (last() != leaf) {
        Node* moving = last();
        moving->unlink();
        line->addFirst(moving);
    }
    if (Leaf* right = leaf->splitAt(q.offset)) {
        right->unlink();
        line->addFirst(right);
    }
    return line;
}

// ---- line and block formatting ----

void Line::format(const Style& style) {
    if (style.isEmpty()) return;
    applyStyle(style);
    const std::optional<Attribute> blockAttribute = style.getBlockExceptHeader();
    if (!blockAttribute) return;
    if (Block* b = block()) {
        Style parentBlocks = b->style().getBlocksExceptHeader();
        // Unsetting the block's sole format just takes the line out. If other formats remain, the
        // code below regroups the line under those.
        if (blockAttribute->value().is_null() && parentBlocks.containsKey(blockAttribute->key()) &&
            parentBlocks.attributes().size() == 1) {
            unwrap();
            return;
        }
        if (!(style.getBlocksExceptHeader() == parentBlocks)) {
            unwrap();
            // Setting an exclusive format drops the other exclusive ones; removing one keeps them.
            const bool exclusive = std::any_of(
                style.attributes().begin(), style.attributes().end(),
                [](const Attribute& a) { return Attribute::isExclusiveBlockKey(a.key()) && !a.value().is_null(); });
            if (exclusive) {
                for (const auto& key : Attribute::exclusiveBlockKeys()) parentBlocks = parentBlocks.removeKey(key);
            }
            // Keys named in the new style leave the old set first, so the merge cannot bring back
            // an old value.
            for (const auto& a : style.attributes()) parentBlocks = parentBlocks.removeKey(a.key());
            applyBlockStyles(style.mergeAll(parentBlocks));
        }
        return;
    }
    if (!blockAttribute->value().is_null()) applyBlockStyles(style);
}

void Line::applyBlockStyles(const Style& style) {
    Style blockStyle;
    const Style blocks = style.getBlocksExceptHeader();
    for (const auto& a : blocks.attributes()) blockStyle = blockStyle.merge(a);
    // Removing every block format at once leaves nothing to group by: the line stays a plain line.
    if (blockStyle.isEmpty()) return;
    auto* b = new Block();
    b->applyStyle(blockStyle);
    wrap(b);
    b->adjust();
}

void Line::wrap(Block* b) {
    // The block takes its place while the line is still linked; unlinking first would lose the
    // parent and the position.
    insertAfter(b);
    unlink();
    b->add(this);
}

// Lifts the line to its block's own level, keeping document order. Taking B out of [A, B, C] gives
// [A], B, [C], where [A] is a clone of the block with the same style. Throws when the line is not
// in a block, so callers check block() first.
void Line::unwrap() {
    Block* b = block();
    if (!b) throw InvalidArgumentError("Invalid parent");
    if (isFirst()) {
        // Unlinking comes first because linking overwrites the node's pointers without detaching
        // it from the old parent. A sole line also takes this branch and leaves the block empty.
        unlink();
        b->insertBefore(this);
    } else if (isLast()) {
        unlink();
        b->insertAfter(this);
    } else {
        auto* before = static_cast<Block*>(b->clone());
        b->insertBefore(before);
        while (b->first() != this) {
            Node* moving = b->first();
            moving->unlink();
            before->add(moving);
        }
        unlink();
        b->insertBefore(this);
    }
    // Runs once the line has left, so that the block adjusts to its final content.
    b->adjust();
}

// ---- retain ----

int Line::retainHere(int index, int length, const Style& style) {
    const int covered = std::min(this->length() - index, length);
    // Line formatting applies when the covered part is the newline alone. On "ab", whose length is
    // 3, index 2 with length 1 reaches format(), while index 0 with length 3 takes the inline
    // path.
    if (index + covered == this->length() && covered == 1) {
        format(style);
    } else {
        // Block attributes only ever reach a line through its newline.
        std::vector<Attribute> kept;
        for (const auto& a : style.attributes()) {
            if (a.scope() != AttributeScope::Block) kept.push_back(a);
        }
        const Style inlineStyle(std::move(kept));
        // Qualified to reach the leaves; a plain retain() would come back to this class's
        // override.
        RichContainer::retain(index, covered, &inlineStyle);
    }
    return length - covered;
}

void Line::retain(int index, int length, const Style* style) {
    if (!style) return;
    Line* line = this;
    int offset = index;
    int remaining = length;
    while (line) {
        // The next line is looked up after formatting: a line moved between blocks keeps its order.
        remaining = line->retainHere(offset, remaining, *style);
        if (remaining <= 0) return;
        line = line->nextLine();
        offset = 0;
    }
}

// ---- delete ----

void Line::deleteAt(int index, int length) {
    struct Step {
        Line* line;
        bool newlineDeleted;
    };
    // First every line drops its part of the range, front to back; then the lines whose newline
    // went are joined with their successors, back to front (the deepest join first).
    std::vector<Step> steps;
    Line* line = this;
    int offset = index;
    int remaining = length;
    while (line && remaining > 0) {
        const int covered = std::min(line->length() - offset, remaining);
        const bool newlineDeleted = offset + covered == line->length();
        if (newlineDeleted) {
            line->clearStyle();
            // The newline is not a child, so only the characters before it are passed on, and none
            // are when the newline is all that goes.
            if (covered > 1) line->RichContainer::deleteAt(offset, covered - 1);
        } else {
            line->RichContainer::deleteAt(offset, covered);
        }
        // A range that continues past a line has covered its newline, so every step but the last
        // is sure to be marked for joining.
        steps.push_back({line, newlineDeleted});
        remaining -= covered;
        line = remaining > 0 ? line->nextLine() : nullptr;
        offset = 0;
    }
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (!it->newlineDeleted) continue;
        Line* current = it->line;
        Line* following = current->nextLine();
        if (current->isNotEmpty() && following) {
            // The following leaves go to the end of `current`, then all go back, which puts the
            // text in order inside the surviving line. Deleting 3 from offset 1 over "ab" and "cd"
            // leaves "a" and "d", joined as "ad" with the second line's style and block.
            following->moveChildToNewParent(current);
            current->moveChildToNewParent(following);
        }
        // Read before unlink(), which clears it.
        RichContainer* parent = current->parent();
        current->unlink();
        dispose(current);
        if (parent && parent->isBlock()) parent->adjust();
    }
}

}  // namespace rich_text_editor
