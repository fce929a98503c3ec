// Positional and range queries of a document: they find the line that holds the start of the
// range and let it walk on through the following lines.
#include "delta/errors.h"
#include "document/document.h"

#include <QRegularExpression>

namespace rich_text_editor {

// The root yields a line or a block, and a block is asked again with the offset it received, so
// the result is a line with an offset inside that line. With the line "ab" and newline (length 3)
// followed by a block, offset 4 becomes 1 in the block, then 1 in its first line.
ChildQuery Document::queryChild(int offset) const {
    ChildQuery q = root_->queryChild(offset, true);
    if (q.node && q.node->isBlock()) q = static_cast<const Block*>(q.node)->queryChild(q.offset, true);
    return q;
}

// The line is returned even when no leaf lies at the offset, so callers must check the leaf
// separately.
SegmentLeafNode Document::querySegmentLeafNode(int offset) const {
    ChildQuery q = queryChild(offset);
    if (!q.node) return {};
    auto* line = static_cast<Line*>(q.node);
    ChildQuery leaf = line->queryChild(q.offset, false);
    return {line, static_cast<Leaf*>(leaf.node)};
}

Style Document::collectStyle(int index, int length) const {
    ChildQuery q = queryChild(index);
    if (!q.node) return {};
    const auto* line = static_cast<const Line*>(q.node);
    if (length > 0) return line->collectStyle(q.offset, length);
    // The caret takes the style of the character before it, hence the step back by one.
    if (q.offset > 0) {
        const Style before = line->collectStyle(q.offset - 1, 0);
        const Attribute* link = before.attribute("link");
        // The line's length counts its newline. With "ab" wholly linked the length is 3: at offset
        // 1 the link is kept, at offset 2 the test 2 < 2 fails and the link is dropped. Comparing
        // the values keeps two different adjoining links apart.
        if (!link) return before;
        // Inside a link the caret keeps it; right after its end, typing does not extend it.
        if (q.offset < line->length() - 1) {
            const Style at = line->collectStyle(q.offset, length);
            const Attribute* here = at.attribute("link");
            if (here && here->value() == link->value()) return before;
        }
        return before.removeKey("link");
    }
    // At the start of a line: the text formatting of the nearest text before, the line's own
    // block formatting, never a link or a header.
    const Style blockStyle = line->collectStyle(0, 0);
    const Line* source = line;
    int sourceOffset = q.offset;
    int at = index;
    // A length of 1 is a line with nothing but its newline, so the search steps back over it. With
    // "ab" followed by two empty lines, index 4 tries position 3, again an empty line, then
    // position 2 in "ab", and stops. If no line with text exists, the first line is used.
    while (source->length() == 1 && at > 0) {
        at -= 1;
        ChildQuery back = queryChild(at);
        if (!back.node) break;
        source = static_cast<const Line*>(back.node);
        sourceOffset = back.offset;
    }
    const Style inherited = source->collectStyle(sourceOffset, 0);
    std::vector<Attribute> result;
    for (const auto& a : inherited.attributes()) {
        if (a.scope() == AttributeScope::Inline && a.key() != "link") result.push_back(a);
    }
    for (const auto& a : blockStyle.attributes()) {
        if (a.scope() == AttributeScope::Block && a.key() != "header") result.push_back(a);
    }
    return Style(std::move(result));
}

// As in the other range queries below, the index is turned into an offset within its line, while
// the length stays that of the whole range. An index without a line gives an empty result.
std::vector<Style> Document::collectAllStyles(int index, int length) const {
    ChildQuery q = queryChild(index);
    if (!q.node) return {};
    return static_cast<const Line*>(q.node)->collectAllStyles(q.offset, length);
}

std::vector<OffsetValue> Document::collectAllIndividualStyleAndEmbed(int index, int length) const {
    ChildQuery q = queryChild(index);
    if (!q.node) return {};
    return static_cast<const Line*>(q.node)->collectAllIndividualStylesAndEmbed(q.offset, length);
}

std::vector<OffsetValue> Document::collectAllStylesWithOffset(int index, int length) const {
    ChildQuery q = queryChild(index);
    if (!q.node) return {};
    return static_cast<const Line*>(q.node)->collectAllStylesWithOffsets(q.offset, length);
}

QString Document::getPlainText(int index, int length) const {
    ChildQuery q = queryChild(index);
    if (!q.node) return {};
    return static_cast<const Line*>(q.node)->getPlainText(q.offset, length);
}

// The text is built at the first call and kept. Whatever alters the tree must reset plainText_, or
// the old text is returned; the reference is valid only until then.
const QString& Document::toPlainText() const {
    if (!plainText_) plainText_ = root_->toPlainText();
    return *plainText_;
}

std::vector<int> Document::search(const QString& text, bool caseSensitive, bool wholeWord) const {
    // Escaping makes the text literal, so a search for "a.b" does not find "axb".
    QString pattern = QRegularExpression::escape(text);
    if (wholeWord) pattern = QStringLiteral("\\b") + pattern + QStringLiteral("\\b");
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (!caseSensitive) options |= QRegularExpression::CaseInsensitiveOption;
    const QRegularExpression expression(pattern, options);
    std::vector<int> offsets;
    // Each line is searched by itself, so a match cannot span two lines; adding the line's
    // document offset turns positions in it into document positions.
    auto searchLine = [&](const Line* line) {
        const QString plain = line->toPlainText();
        const int base = line->documentOffset();
        qsizetype from = 0;
        for (;;) {
            const QRegularExpressionMatch match = expression.match(plain, from);
            if (!match.hasMatch()) break;
            offsets.push_back(base + static_cast<int>(match.capturedStart()));
            // Going on one character after the start of the match also finds overlapping ones:
            // "aa" in "aaa" gives 0 and 1. It also moves past empty matches, where the end of the
            // match would repeat forever.
            from = match.capturedStart() + 1;
            // Searching at exactly the end is still allowed; an empty match there moves the start
            // beyond the text and ends the loop.
            if (from > plain.size()) break;
        }
    };
    for (const Node* child = root_->first(); child; child = child->next()) {
        if (child->isLine()) {
            searchLine(static_cast<const Line*>(child));
        } else if (child->isBlock()) {
            for (const Node* n = static_cast<const Block*>(child)->first(); n; n = n->next()) {
                searchLine(static_cast<const Line*>(n));
            }
        } else {
            throw StateError("Unreachable.");
        }
    }
    return offsets;
}

}  // namespace rich_text_editor
