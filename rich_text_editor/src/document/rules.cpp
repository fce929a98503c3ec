/*
 * Turns an edit request into a Delta by asking rules until one answers. Rules::apply goes through
 * the custom rules before the default ones, skips rules of another type and takes the first result
 * that is not nullopt. The rules keep no state: they read the document and describe the change as
 * steps counted from its start, without touching the document itself. The format rules split the
 * work by attribute scope, while the insert and delete rules accept any request of their type.
 */
#include "document/rules.h"

#include "delta/errors.h"
#include "document/document.h"

namespace rich_text_editor {

std::string toString(RuleType type) {
    switch (type) {
    case RuleType::Insert: return "RuleType.insert";
    case RuleType::Delete: return "RuleType.delete";
    case RuleType::Format: return "RuleType.format";
    }
    return {};
}

namespace {

// Inserts the data after the replaced range, without attributes.
class CatchAllInsertRule : public Rule {
public:
    RuleType type() const override { return RuleType::Insert; }
    std::optional<Delta> applyRule(const Document&, int index, int len, const RuleData& data,
                                   const Attribute*) const override {
        Delta change;
        // The replaced range is only stepped over here, not removed: with index 2 and len 3 the
        // new data lands at offset 5.
        change.retain(index + len);
        if (const auto* text = std::get_if<QString>(&data)) change.insert(*text);
        else if (const auto* embed = std::get_if<Json>(&data)) change.insertData(*embed);
        return change;
    }
};

// Deletes the range; a deletion that reaches the end keeps the document's final newline.
class CatchAllDeleteRule : public Rule {
public:
    RuleType type() const override { return RuleType::Delete; }
    std::optional<Delta> applyRule(const Document& document, int index, int len, const RuleData&,
                                   const Attribute*) const override {
        DeltaIterator it(document.toDelta());
        it.skip(index + len);
        Delta change;
        change.retain(index);
        // If nothing follows the range, one character less is removed. In "abc\n" with index 1 and
        // len 3 the skip reaches the end, so remove(2) takes "bc" and the newline stays.
        change.remove(it.hasNext() ? len : len - 1);
        return change;
    }
};

// Setting one of the exclusive block formats (header, list, code block, quotation) removes the
// others from the line.
AttributeMap withRemovedBlocks(const Attribute& attribute, const AttributeMap& lineAttributes) {
    Json attrs = attribute.toJson();
    // A null value unsets the format itself, so the line's other block formats are left alone in
    // that case.
    if (Attribute::isExclusiveBlockKey(attribute.key()) && !attribute.value().is_null()) {
        for (auto it = lineAttributes.json().begin(); it != lineAttributes.json().end(); ++it) {
            if (it.key() != attribute.key() && Attribute::isExclusiveBlockKey(it.key())) attrs[it.key()] = nullptr;
        }
    }
    return AttributeMap(std::move(attrs));
}

// Line attributes go on the newlines of the range and on the newline ending its last line.
class ResolveLineFormatRule : public Rule {
public:
    RuleType type() const override { return RuleType::Format; }
    std::optional<Delta> applyRule(const Document& document, int index, int len, const RuleData&,
                                   const Attribute* attribute) const override {
        if (!attribute || attribute->scope() != AttributeScope::Block) return std::nullopt;
        Delta change;
        change.retain(index);
        DeltaIterator it(document.toDelta());
        it.skip(index);
        // Steps over one piece and puts the attributes on its newlines, returning whether it found
        // one. An embed counts as text without newlines and is just retained. The nulls for
        // exclusive formats come from the piece's own attributes, so lines with different formats
        // are each cleared of their own.
        auto overNewlines = [&](const Operation& piece, bool firstOnly) {
            const QString text = piece.isText() ? piece.text() : QString();
            const AttributeMap attrs = withRemovedBlocks(*attribute, piece.attributes());
            int from = 0;
            for (qsizetype p = text.indexOf(QLatin1Char('\n')); p >= 0; p = text.indexOf(QLatin1Char('\n'), from)) {
                change.retain(static_cast<int>(p) - from);
                change.retain(1, attrs);
                from = static_cast<int>(p) + 1;
                if (firstOnly) return true;
            }
            change.retain(piece.length() - from);
            return from > 0;
        };
        int taken = 0;
        while (taken < len && it.hasNext()) {
            const Operation piece = it.next(len - taken);
            taken += piece.length();
            overNewlines(piece, false);
        }
        // The range may stop in the middle of a line, whose format sits on a newline further on.
        // In "ab\ncd\n" with index 1 and len 3, the first loop marks offset 2 and this one marks
        // offset 5. With len 0 this loop does all the work.
        while (it.hasNext()) {
            if (overNewlines(it.next(), true)) break;
        }
        return change;
    }
};

// Inline attributes go on every character of the range except newlines.
class ResolveInlineFormatRule : public Rule {
public:
    RuleType type() const override { return RuleType::Format; }
    std::optional<Delta> applyRule(const Document& document, int index, int len, const RuleData&,
                                   const Attribute* attribute) const override {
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
            // An embed gives an empty text here, so the loop finds nothing and the retain after it
            // formats the embed as a whole.
            const QString text = piece.isText() ? piece.text() : QString();
            int from = 0;
            for (qsizetype p = text.indexOf(QLatin1Char('\n')); p >= 0; p = text.indexOf(QLatin1Char('\n'), from)) {
                change.retain(static_cast<int>(p) - from, attrs);
                change.retain(1);
                from = static_cast<int>(p) + 1;
            }
            change.retain(piece.length() - from, attrs);
        }
        return change;
    }
};

}  // namespace

Rules::RuleList Rules::basicRules() {
    // The catch-all rules answer each request of their type, so a rule of the same type listed
    // after one of them would not be reached.
    return {std::make_shared<ResolveLineFormatRule>(), std::make_shared<ResolveInlineFormatRule>(),
            std::make_shared<CatchAllInsertRule>(), std::make_shared<CatchAllDeleteRule>()};
}

Rules& Rules::instance() {
    // Built on first use and shared by all callers; the reference is not const, so a change made
    // through it is seen everywhere.
    static Rules rules(basicRules());
    return rules;
}

Delta Rules::apply(RuleType type, const Document& document, int index, int len, const RuleData& data,
                   const Attribute* attribute) const {
    for (const RuleList* list : {&customRules_, &defaultRules_}) {
        for (const auto& rule : *list) {
            if (rule->type() != type) continue;
            if (std::optional<Delta> result = rule->applyRule(document, index, len, data, attribute)) {
                return result->trim();
            }
        }
    }
    // Reached for a format request without an attribute, or with a scope that is neither block nor
    // inline, unless a custom rule takes it.
    throw FormatError("Apply delta rules failed. No matching rule found for type: " + toString(type));
}

}  // namespace rich_text_editor
