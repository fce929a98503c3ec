/*
 * Turns blocks and the root into deltas and debug text, and keeps neighbouring blocks tidy. Both
 * containers walk their children in order and let the lines append themselves to a delta.
 * Adjusting a block may dispose of it, so callers must not use the block afterwards.
 */
#include "document/nodes/block.h"

#include "document/nodes/line.h"

namespace rich_text_editor {

namespace {

std::string attributeMapForm(const Style& style) {
    std::string out = "{";
    bool first = true;
    for (const auto& a : style.attributes()) {
        if (!first) out += ", ";
        first = false;
        out += a.key() + ": " + a.toString();
    }
    return out + "}";
}

}  // namespace

Delta Block::toDelta() const {
    Delta delta;
    for (Node* n = first(); n; n = n->next()) static_cast<Line*>(n)->appendTo(delta);
    return delta;
}

std::string Block::toString() const {
    std::string out = "§ " + attributeMapForm(style()) + "\n";
    for (Node* n = first(); n; n = n->next()) {
        out += "  ";
        out += n->isLast() ? "└" : "├";
        out += " " + n->toString();
        if (!n->isLast()) out += "\n";
    }
    return out;
}

void Block::adjust() {
    if (isEmpty()) {
        // The previous node is read while this block is still linked. It is adjusted last because
        // removing the empty block can bring two blocks of equal style together.
        Node* prev = previous();
        unlink();
        dispose(this);
        if (prev) prev->adjust();
        return;
    }
    Block* block = this;
    if (Node* prev = previous(); prev && prev->isBlock() && prev->style() == style()) {
        moveChildToNewParent(static_cast<Block*>(prev));
        unlink();
        dispose(this);
        // The merged block takes over as the one to compare with what follows, so three neighbours
        // of equal style end up as one and the disposed block is not touched again.
        block = static_cast<Block*>(prev);
    }
    if (Node* next = block->next(); next && next->isBlock() && next->style() == block->style()) {
        static_cast<Block*>(next)->moveChildToNewParent(block);
        next->unlink();
        dispose(next);
    }
}

Delta Root::toDelta() const {
    Delta delta;
    for (Node* n = first(); n; n = n->next()) {
        if (n->isLine()) static_cast<Line*>(n)->appendTo(delta);
        else delta = delta.concat(n->toDelta());
    }
    return delta;
}

std::string Root::toString() const {
    std::string out;
    for (Node* n = first(); n; n = n->next()) {
        if (n != first()) out += "\n";
        out += n->toString();
    }
    return out;
}

}  // namespace rich_text_editor
