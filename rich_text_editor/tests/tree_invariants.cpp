/*
 * Walks a document's node tree from the root down and returns a text for the first broken rule it
 * meets, or an empty one when none is broken. checkInvariants goes over the root's children and
 * passes lines to checkLine, together with the block around them, or null for a line in the root.
 * At each level a running sum of lengths serves twice: before a node it is the offset expected of
 * it, after the last it is the length expected of the parent. Once the tree agrees with itself,
 * its content is compared with the document's Delta and plain text.
 */
#include "tree_invariants.h"

namespace rich_text_editor::test_support {

namespace {

std::string checkLine(const Line* line, const Block* block) {
    if (!line->isLine()) return "a block holds a node that is not a line";
    int sum = 0;
    int expectedOffset = 0;
    for (const Node* n = line->first(); n; n = n->next()) {
        if (!n->isLeaf()) return "a line holds a node that is not a leaf";
        if (n->parent() != line) return "a leaf has the wrong parent";
        if (n->offset() != expectedOffset) return "a leaf offset is wrong";
        if (n->isText()) {
            const auto* text = static_cast<const RichText*>(n);
            if (text->text().isEmpty()) return "an empty text leaf";
            if (text->length() != text->text().size()) return "a text leaf length is wrong";
            const Node* prev = n->previous();
            // Equal neighbours have to be merged into one leaf. An embed between two texts keeps
            // them apart, so only a text leaf directly before this one counts.
            if (prev && prev->isText() && prev->style() == n->style()) return "two adjacent text leaves share a style";
        } else if (n->length() != 1) {
            return "an embed does not count 1";
        }
        expectedOffset += n->length();
        sum += n->length();
    }
    // The closing newline has no leaf but counts in the line: three leaves of length 1 have
    // offsets 0, 1 and 2 and give a line length of 4, and an empty line has length 1.
    if (line->length() != sum + 1) return "a line length is wrong";
    bool hasBlockAttribute = false;
    // Headers are left out because a header alone does not put a line in a block.
    const Style lineBlocks = line->style().getBlocksExceptHeader();
    for (const auto& a : lineBlocks.attributes()) {
        if (!a.value().is_null()) hasBlockAttribute = true;
    }
    if (block) {
        // The test runs one way: the line must repeat each block attribute with an equal value,
        // but may carry more of its own, such as a header.
        for (const auto& a : block->style().attributes()) {
            const Attribute* own = line->style().attribute(a.key());
            if (!own || !(own->value() == a.value())) return "a line in a block lacks the block's attribute " + a.key();
        }
        if (!hasBlockAttribute) return "a line without block attributes sits in a block";
    } else if (hasBlockAttribute) {
        return "a line with block attributes sits in the root: " + line->toString();
    }
    return {};
}

}  // namespace

std::string checkInvariants(const Document& document) {
    const Root& root = document.root();
    if (root.isEmpty()) return "the root is empty";
    int sum = 0;
    for (const Node* child = root.first(); child; child = child->next()) {
        if (child->parent() != &root) return "a root child has the wrong parent";
        if (child->offset() != sum) return "a root child offset is wrong";
        if (child->isLine()) {
            if (auto error = checkLine(static_cast<const Line*>(child), nullptr); !error.empty()) return error;
        } else if (child->isBlock()) {
            const auto* block = static_cast<const Block*>(child);
            if (block->isEmpty()) return "an empty block";
            int blockSum = 0;
            for (const Node* n = block->first(); n; n = n->next()) {
                if (n->parent() != block) return "a line has the wrong parent";
                if (n->offset() != blockSum) return "a line offset in a block is wrong";
                if (auto error = checkLine(static_cast<const Line*>(n), block); !error.empty()) return error;
                blockSum += n->length();
            }
            if (block->length() != blockSum) return "a block length is wrong";
        } else {
            return "the root holds a node that is neither a line nor a block";
        }
        sum += child->length();
    }
    if (root.length() != sum) return "the root length is wrong";
    if (document.length() != document.toDelta().length()) return "the tree and the content differ in length";
    // The tree reads only the first key of an embed object; compare the content the same way.
    Delta content;
    for (const auto& op : document.toDelta()) {
        // Likewise the tree drops attributes whose value is null.
        Json attributes = Json::object();
        for (auto it = op.attributes().json().begin(); it != op.attributes().json().end(); ++it) {
            if (!it.value().is_null()) attributes[it.key()] = it.value();
        }
        // Only an object with several keys needs the round trip through Embeddable; other embeds
        // keep their data as it is.
        if (op.isEmbed() && op.embedData().is_object() && op.embedData().size() > 1) {
            content.push(
                Operation::insertData(Embeddable::fromJson(op.embedData()).toJson(), AttributeMap(attributes)));
        } else {
            content.push(op.withAttributes(AttributeMap(attributes)));
        }
    }
    if (!(root.toDelta() == content)) {
        return "the tree and the content differ:\n tree    " + root.toDelta().toString() + "\n content " +
               document.toDelta().toString();
    }
    const QString plain = document.toPlainText();
    // Plain text has to match the tree unit for unit, so an embed, which counts 1, must take up
    // one character here too.
    if (plain.size() != document.length() || !plain.endsWith(QLatin1Char('\n'))) return "the plain text is wrong";
    return {};
}

}  // namespace rich_text_editor::test_support
