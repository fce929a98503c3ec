// Read-only range queries of a line. Each walks the following lines in a loop rather than by
// recursion, so that a range over a whole manuscript cannot exhaust the stack.
#include "document/nodes/block.h"
#include "document/nodes/leaf.h"
#include "document/nodes/line.h"
#include "document/offset_value.h"

#include <algorithm>

namespace rich_text_editor {

namespace {

// Keeps in `result` the attributes that `other` holds with equal values; records the others.
void intersect(Style& result, const Style& other, std::vector<std::string>& excluded) {
    // Removal waits for a second pass because `result` is being iterated here. Keys found just in
    // `other` are ignored: with bold and italic against bold and link, italic is excluded and link
    // does not enter.
    for (const auto& a : result.attributes()) {
        const Attribute* theirs = other.attribute(a.key());
        if (!theirs || !(theirs->value() == a.value())) excluded.push_back(a.key());
    }
    for (const auto& key : excluded) result = result.removeKey(key);
}

// Goes one line back, entering a preceding block at its last line. It does not climb: the first
// line of a block has no previous sibling and gives null.
Line* lastLineBefore(const Line* line) {
    Node* prev = line->previous();
    if (prev && prev->isBlock()) prev = static_cast<Block*>(prev)->last();
    return prev && prev->isLine() ? static_cast<Line*>(prev) : nullptr;
}

}  // namespace

// Handles the part of the range inside this line. The first leaf's style is narrowed by each
// further leaf touched, then line and block attributes are merged in. Those merges come after the
// narrowing, so the leaves cannot exclude what the line or block adds.
Style Line::ownCollectStyle(int offset, int length, std::vector<std::string>& excluded) const {
    const int local = std::min(this->length() - offset, length);
    Style result;
    // Inclusive, so a range that starts on the newline takes the style of the last leaf.
    ChildQuery q = queryChild(offset, true);
    if (q.node) {
        auto* leaf = static_cast<Leaf*>(q.node);
        result = leaf->style();
        // How far the leaves seen so far reach, counted from `offset`. With leaves "ab" and "cd",
        // offset 1 and length 2, the first reaches 1, which is short of 2, so "cd" is taken in and
        // the walk stops at 3.
        int position = leaf->length() - q.offset;
        while (!leaf->isLast() && position < local) {
            leaf = leaf->nextLeaf();
            intersect(result, leaf->style(), excluded);
            position += leaf->length();
        }
    }
    if (isNotEmpty()) {
        result = result.mergeAll(style());
    } else if (Line* before = lastLineBefore(this)) {
        // An empty line shows the style at the end of the line before it; a run of empty lines
        // passes that style on, each adding its block's attributes.
        std::vector<const Line*> empties;
        while (before && before->isEmpty()) {
            empties.push_back(before);
            before = lastLineBefore(before);
        }
        // Asks for the style at that line's newline. The line is not empty and a length of 1 ends
        // there, so this call goes one level deep and no further.
        Style carried = before ? before->collectStyle(before->length() - 1, 1) : Style();
        // The lines were gathered walking backwards; reversing applies their blocks in document
        // order, with the line nearest to this one merged last.
        for (auto it = empties.rbegin(); it != empties.rend(); ++it) {
            if (Block* b = (*it)->block()) carried = carried.mergeAll(b->style());
        }
        result = result.mergeAll(carried);
    }
    if (Block* b = block()) result = result.mergeAll(b->style());
    return result;
}

Style Line::collectStyle(int offset, int length) const {
    std::vector<std::string> excluded;
    Style result = ownCollectStyle(offset, length, excluded);
    int remaining = length - std::min(this->length() - offset, length);
    const Line* line = this;
    for (;;) {
        Line* next = line->nextLine();
        // Empty lines use up one position each for their newline but do not narrow the result:
        // bold text, a blank line and more bold text still count as bold throughout.
        while (next && next->isEmpty() && remaining > 0) {
            remaining -= 1;
            next = next->nextLine();
        }
        if (remaining <= 0 || !next) break;
        // The following lines' common style, intersected in document order.
        std::vector<std::string> nextExcluded;
        const Style own = next->ownCollectStyle(0, remaining, nextExcluded);
        intersect(result, own, excluded);
        for (const auto& key : excluded) result = result.removeKey(key);
        // Keys excluded inside the line just folded in take effect at the next intersection.
        excluded = std::move(nextExcluded);
        remaining -= std::min(next->length(), remaining);
        line = next;
    }
    return result;
}

// Nothing is merged here: each touched leaf adds its style, followed by the line's and then the
// block's, empty styles included. A line in a block with two touched leaves gives four entries,
// and a block with several lines in range appears once for each of them.
std::vector<Style> Line::collectAllStyles(int offset, int length) const {
    std::vector<Style> out;
    const Line* line = this;
    int at = offset;
    int remaining = length;
    while (line) {
        const int local = std::min(line->length() - at, remaining);
        ChildQuery q = line->queryChild(at, true);
        if (q.node) {
            auto* leaf = static_cast<Leaf*>(q.node);
            out.push_back(leaf->style());
            int position = leaf->length() - q.offset;
            while (!leaf->isLast() && position < local) {
                leaf = leaf->nextLeaf();
                out.push_back(leaf->style());
                position += leaf->length();
            }
        }
        out.push_back(line->style());
        if (Block* b = line->block()) out.push_back(b->style());
        remaining -= local;
        if (remaining <= 0) break;
        line = line->nextLine();
        at = 0;
    }
    return out;
}

// Same walk and order as collectAllStyles(), but each entry describes the whole node. A range of
// one character inside a leaf of five reports length 5 and the leaf's own start in the document,
// so entries can reach beyond the range asked for.
std::vector<OffsetValue> Line::collectAllStylesWithOffsets(int offset, int length) const {
    std::vector<OffsetValue> out;
    const Line* line = this;
    int at = offset;
    int remaining = length;
    while (line) {
        const int local = std::min(line->length() - at, remaining);
        ChildQuery q = line->queryChild(at, true);
        if (q.node) {
            auto* leaf = static_cast<Leaf*>(q.node);
            out.push_back({leaf->documentOffset(), leaf->style(), leaf->length()});
            int position = leaf->length() - q.offset;
            while (!leaf->isLast() && position < local) {
                leaf = leaf->nextLeaf();
                out.push_back({leaf->documentOffset(), leaf->style(), leaf->length()});
                position += leaf->length();
            }
        }
        out.push_back({line->documentOffset(), line->style(), line->length()});
        if (Block* b = line->block()) out.push_back({b->documentOffset(), b->style(), b->length()});
        remaining -= local;
        if (remaining <= 0) break;
        line = line->nextLine();
        at = 0;
    }
    return out;
}

// Positions here are relative to the range, whose start counts as `beg`, and leaf spans are
// clipped to it. For styled lines "ab" and "cd", offset 1 and length 4 put "b" at 0 with span 1
// and "cd" at 2 with span 2; the newline takes position 1.
std::vector<OffsetValue> Line::collectAllIndividualStylesAndEmbed(int offset, int length, int beg) const {
    std::vector<OffsetValue> out;
    auto addLeaf = [&out](const Leaf* leaf, int at, int span) {
        // An embed is reported even when unstyled, and its entry carries the embed in place of a
        // style. Text without a style is left out.
        if (leaf->isEmbed()) out.push_back({at, static_cast<const Embed*>(leaf)->embeddable(), span});
        else if (leaf->style().isNotEmpty()) out.push_back({at, leaf->style(), span});
    };
    const Line* line = this;
    int at = offset;
    int remaining = length;
    while (line) {
        const int local = std::min(line->length() - at, remaining);
        ChildQuery q = line->queryChild(at, true);
        // An empty line has no leaf and adds no entry, yet it still advances `beg` below by its
        // newline.
        if (q.node) {
            auto* leaf = static_cast<Leaf*>(q.node);
            int position = std::min(local, leaf->length() - q.offset);
            addLeaf(leaf, beg, position);
            while (!leaf->isLast() && position < local) {
                leaf = leaf->nextLeaf();
                const int span = std::min(local - position, leaf->length());
                addLeaf(leaf, beg + position, span);
                position += leaf->length();
            }
            if (line->style().isNotEmpty()) out.push_back({beg, line->style(), position});
        }
        remaining -= local;
        if (remaining <= 0) break;
        line = line->nextLine();
        at = 0;
        beg += local;
    }
    return out;
}

// Gives one character for each position in the range, so indexes into the result match offsets
// from its start. Over "ab" and "cd", offset 1 and length 3 give "b", a newline and "c". The
// result is shorter when the lines run out first.
QString Line::getPlainText(int offset, int length) const {
    QString out;
    int count = length;
    const Line* line = this;
    int at = offset;
    while (line && count > 0) {
        // Exclusive, so an offset on the newline finds no leaf, as does any offset in an empty
        // line. In both cases just the newline is due.
        ChildQuery q = line->queryChild(at, false);
        if (!q.node) {
            out += QLatin1Char('\n');
            count -= 1;
        } else {
            auto* leaf = static_cast<const Leaf*>(q.node);
            int from = q.offset;
            while (leaf && count > 0) {
                if (leaf->isEmbed()) {
                    // An embed counts as one position, so a single placeholder keeps the
                    // characters after it in place.
                    out += QChar(0xFFFC);
                    count -= 1;
                } else {
                    const QString& text = static_cast<const RichText*>(leaf)->text();
                    const int end = std::min(from + count, static_cast<int>(text.size()));
                    out += QStringView(text).mid(from, end - from);
                    count -= end - from;
                }
                leaf = leaf->nextLeaf();
                from = 0;
            }
            // Count left over after the last leaf means that the range takes in the newline too.
            if (count > 0) {
                out += QLatin1Char('\n');
                count -= 1;
            }
        }
        line = line->nextLine();
        at = 0;
    }
    return out;
}

}  // namespace rich_text_editor
