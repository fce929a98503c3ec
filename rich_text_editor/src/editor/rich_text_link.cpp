/*
 * Reads the link under the selection into an editable text and target, and writes the edited pair
 * back as a replace followed by a format. Both directions test for a link in the selection's style
 * first, then look up the leaf at the selection's start; writing widens that leaf to its whole run
 * of equally linked neighbours.
 */
#include "editor/rich_text_link.h"

#include "document/attribute.h"
#include "document/nodes/leaf.h"

namespace rich_text_editor {

namespace {

// A link value that isn't a string, such as the null that submit writes, counts as no link.
std::optional<QString> linkAttributeValue(const Style& style) {
    const Attribute* link = style.attribute("link");
    if (!link || !link->value().is_string()) return std::nullopt;
    return QString::fromStdString(link->value().get<std::string>());
}

// Keeps the whole attribute whatever its value, so getLinkRange can compare leaves with plain
// equality; two leaves without a link compare equal too.
std::optional<Attribute> linkOf(const Leaf& leaf) {
    const Attribute* link = leaf.style().attribute("link");
    return link ? std::optional<Attribute>(*link) : std::nullopt;
}

}  // namespace

RichTextLink RichTextLink::prepare(const RichController& controller) {
    RichTextLink result;
    result.link = linkAttributeValue(controller.getSelectionStyle());
    const TextSelection& s = controller.selection();
    std::optional<QString> text;
    if (result.link) {
        const SegmentLeafNode found = controller.document().querySegmentLeafNode(s.start());
        if (found.leaf) {
            // A leaf that isn't text stands as one object replacement character, U+FFFC.
            text = found.leaf->isText() ? static_cast<const RichText*>(found.leaf)->text() : QString(QChar(0xFFFC));
        }
    }
    if (!text) text = s.isCollapsed() ? QString() : controller.document().getPlainText(s.start(), s.end() - s.start());
    result.text = *text;
    return result;
}

bool RichTextLink::isSelected(const RichController& controller) { return isSelected(controller.getSelectionStyle()); }

bool RichTextLink::isSelected(const Style& selectionStyle) { return linkAttributeValue(selectionStyle).has_value(); }

void RichTextLink::submit(RichController& controller) const {
    const TextSelection& s = controller.selection();
    TextRange range{s.start(), s.end()};
    if (linkAttributeValue(controller.getSelectionStyle())) {
        const SegmentLeafNode found = controller.document().querySegmentLeafNode(s.start());
        if (found.leaf) range = getLinkRange(*found.leaf);
    }
    controller.replaceText(range.start, range.end - range.start, text, std::nullopt);
    // Must follow the replace, since it spans the new text: putting "abc" over 4 to 9 formats 4 to
    // 7. Null clears the link.
    controller.formatText(range.start, static_cast<int>(text.size()),
                          Attribute::link(link ? Json(link->toStdString()) : Json(nullptr)));
}

TextRange getLinkRange(const Leaf& leaf) {
    const std::optional<Attribute> target = linkOf(leaf);
    int start = leaf.documentOffset();
    int length = leaf.length();
    // Stops at the first leaf whose link differs. With equal links on leaves at 3 (length 2), 5
    // (length 4) and 9 (length 1), starting from the middle one gives start 3, length 7, so 3 to
    // 10.
    for (const Leaf* prev = leaf.previousLeaf(); prev && linkOf(*prev) == target; prev = prev->previousLeaf()) {
        start = prev->documentOffset();
        length += prev->length();
    }
    for (const Leaf* next = leaf.nextLeaf(); next && linkOf(*next) == target; next = next->nextLeaf()) {
        length += next->length();
    }
    return {start, start + length};
}

}  // namespace rich_text_editor
