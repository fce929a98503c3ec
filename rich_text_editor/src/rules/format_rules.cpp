/*
 * Turns one attribute and a position or range into a change made only of retains, so text is never
 * added or removed here. A rule returns nullopt when the attribute's key or scope, or the length,
 * is not its concern. The change counts from the start of the document and so opens with a retain
 * up to the first edit. Where the document is read, the iterator and the change have to advance by
 * the same lengths, or attributes land on the wrong characters.
 */
#include "document/document.h"
#include "rules/default_rules.h"
#include "rules/rule_support.h"

namespace rich_text_editor {

using namespace rule_support;

std::optional<Delta> FormatLinkAtCaretPositionRule::applyRule(const Document& document, int index, int len,
                                                              const RuleData&, const Attribute* attribute) const {
    if (!attribute || attribute->key() != "link" || len >= 1) return std::nullopt;
    DeltaIterator it(document.toDelta());
    const std::optional<Operation> before = it.skip(index);
    const std::optional<Operation> after = nextPiece(it);
    int start = index;
    int count = 0;
    // The caret cuts a linked run in two, and both parts are joined again here. With a run at 10
    // to 15 and the caret at 12, `before` has length 2 and `after` 3, so start is 10 and count 5.
    if (hasAttribute(before, "link")) {
        count = before->length();
        start = index - count;
    }
    if (hasAttribute(after, "link")) count += after->length();
    if (count == 0) return std::nullopt;
    Delta change;
    change.retain(start);
    change.retain(count, AttributeMap(attribute->toJson()));
    return change;
}

namespace {

// Setting one of the exclusive block formats (header, list, code block, quotation) removes the
// others from the line; removing a format removes nothing else.
AttributeMap withRemovedBlocks(const Attribute& attribute, const AttributeMap& lineAttributes) {
    Json attrs = attribute.toJson();
    if (Attribute::isExclusiveBlockKey(attribute.key()) && !attribute.value().is_null()) {
        for (auto it = lineAttributes.json().begin(); it != lineAttributes.json().end(); ++it) {
            // A null value removes a key: setting a list on a line with a header gives the list
            // plus a null header.
            if (it.key() != attribute.key() && Attribute::isExclusiveBlockKey(it.key())) attrs[it.key()] = nullptr;
        }
    }
    return AttributeMap(std::move(attrs));
}

}  // namespace

std::optional<Delta> ResolveLineFormatRule::applyRule(const Document& document, int index, int len, const RuleData&,
                                                      const Attribute* attribute) const {
    if (!attribute || attribute->scope() != AttributeScope::Block) return std::nullopt;
    Delta change;
    change.retain(index);
    DeltaIterator it(document.toDelta());
    it.skip(index);
    // Retains the piece, putting the attribute on its newlines; true when it held one.
    auto overNewlines = [&](const Operation& piece, bool firstOnly) {
        // An embed counts as empty text, so it holds no newline and is retained whole without the
        // attribute.
        const QString text = piece.isText() ? piece.text() : QString();
        const AttributeMap attrs = withRemovedBlocks(*attribute, piece.attributes());
        int from = 0;
        for (qsizetype p = text.indexOf(QLatin1Char('\n')); p >= 0; p = text.indexOf(QLatin1Char('\n'), from)) {
            change.retain(static_cast<int>(p) - from);
            change.retain(1, attrs);
            from = static_cast<int>(p) + 1;
            if (firstOnly) return true;
        }
        // For "ab\ncd" the loop retains 2, formats 1 and leaves `from` at 3, so the remaining 2
        // characters are retained here.
        change.retain(piece.length() - from);
        return from > 0;
    };
    int taken = 0;
    while (taken < len && it.hasNext()) {
        const Operation piece = it.next(len - taken);
        taken += piece.length();
        overNewlines(piece, false);
    }
    // The newline that ends the range's last line.
    while (it.hasNext()) {
        // With len 0 this loop does all the work and formats the caret's line. It also runs when
        // the range ended on a newline, so the line after that one is formatted too.
        if (overNewlines(it.next(), true)) break;
    }
    return change;
}

std::optional<Delta> ResolveInlineFormatRule::applyRule(const Document& document, int index, int len, const RuleData&,
                                                        const Attribute* attribute) const {
    if (!attribute || attribute->scope() != AttributeScope::Inline) return std::nullopt;
    const AttributeMap attrs(attribute->toJson());
    Delta change;
    change.retain(index);
    DeltaIterator it(document.toDelta());
    it.skip(index);
    int taken = 0;
    while (taken < len && it.hasNext()) {
        const Operation piece = it.next(len - taken);
        taken += piece.length();
        const QString text = piece.isText() ? piece.text() : QString();
        int from = 0;
        for (qsizetype p = text.indexOf(QLatin1Char('\n')); p >= 0; p = text.indexOf(QLatin1Char('\n'), from)) {
            change.retain(static_cast<int>(p) - from, attrs);
            // The newline is retained bare, because its attributes describe the line and not the
            // characters.
            change.retain(1);
            from = static_cast<int>(p) + 1;
        }
        change.retain(piece.length() - from, attrs);
    }
    return change;
}

std::optional<Delta> ResolveImageFormatRule::applyRule(const Document&, int index, int, const RuleData&,
                                                       const Attribute* attribute) const {
    if (!attribute || attribute->key() != "style") return std::nullopt;
    Delta change;
    // The document is not looked at, so the caller has to pass the index of the embed itself.
    change.retain(index);
    change.retain(1, AttributeMap(attribute->toJson()));
    return change;
}

}  // namespace rich_text_editor
