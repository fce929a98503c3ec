#include "document/document.h"
#include "rules/default_rules.h"
#include "rules/rule_support.h"

namespace rich_text_editor {

using namespace rule_support;

namespace {

// An embed other than a video that is alone on its line.
bool isEmbedLine(const Delta& content, int offset) {
    const std::optional<Operation> at = charAt(content, offset);
    if (!at || !at->isEmbed() || isVideo(*at)) return false;
    if (offset > 0 && !isNewlineChar(charAt(content, offset - 1))) return false;
    return isNewlineChar(charAt(content, offset + 1));
}

Delta deletion(int index, int length) {
    Delta change;
    change.retain(index);
    change.remove(length);
    return change;
}

}  // namespace

// Keeps a lone embed on its own line. Two joins are refused: the embed line's newline is never
// deleted together with the start of the line after it (that line's text would move up beside
// the embed), and a line with text before the deletion never takes the embed line after it. An
// empty line after the embed line is deleted in place of the embed line's own newline, so that
// the embed keeps its line format.
std::optional<Delta> EnsureEmbedLineRule::applyRule(const Document& document, int index, int len, const RuleData&,
                                                    const Attribute*) const {
    const Delta content = document.toDelta();
    const int total = static_cast<int>(content.length());
    int start = index;
    int count = len;
    bool adjusted = false;

    if (index >= 1 && isEmbedLine(content, index - 1)) {
        if (isNewlineChar(charAt(content, index + 1))) {
            // The following line is empty: delete it instead, unless it is the final line.
            if (index + 1 + len <= total - 1) {
                start = index + 1;
                adjusted = true;
            }
        } else {
            start = index + 1;
            count = len - 1;
            adjusted = true;
        }
    }
    if (count > 0 && start > 0 && isNewlineChar(charAt(content, start + count - 1)) &&
        !isNewlineChar(charAt(content, start - 1)) && isEmbedLine(content, start + count)) {
        count -= 1;
        adjusted = true;
    }
    if (!adjusted) return std::nullopt;
    // The document's final newline is never deleted.
    if (start + count >= total) count = total - 1 - start;
    return deletion(start, std::max(count, 0));
}

std::optional<Delta> PreserveLineStyleOnMergeRule::applyRule(const Document& document, int index, int len,
                                                             const RuleData&, const Attribute*) const {
    const Delta content = document.toDelta();
    DeltaIterator it(content);
    const std::optional<Operation> before = it.skip(index);
    const Operation piece = it.next(1);
    if (!piece.isText() || piece.text() != newline()) return std::nullopt;
    const AttributeMap attrsDeleted = piece.attributes();
    const bool styled = !attrsDeleted.isEmpty();

    it.skip(len - 1);
    if (!it.hasNext()) return deletion(index, len - 1);
    Delta result = deletion(index, len);

    if (textOf(before).endsWith(QLatin1Char('\n'))) {
        // An empty line deleted in front of a line with content does not pass its format on.
        DeltaIterator line(content);
        line.skip(index);
        line.next(1);
        while (line.hasNext()) {
            const Operation next = line.next();
            if (next.isText() && next.text().contains(QLatin1Char('\n'))) break;
            if (next.isText() && !next.text().trimmed().isEmpty()) return result;
        }
    }
    while (it.hasNext()) {
        const Operation next = it.next();
        const qsizetype p = next.isText() ? next.text().indexOf(QLatin1Char('\n')) : -1;
        if (p < 0) {
            result.retain(next.length());
            continue;
        }
        Json attrs = next.hasAttributes() ? next.attributes().json() : Json();
        for (auto entry = attrs.begin(); attrs.is_object() && entry != attrs.end(); ++entry) entry.value() = nullptr;
        if (styled) {
            if (!attrs.is_object()) attrs = Json::object();
            const Json& deleted = attrsDeleted.json();
            for (auto entry = deleted.begin(); entry != deleted.end(); ++entry) attrs[entry.key()] = entry.value();
        }
        result.retain(static_cast<int>(p));
        result.retain(1, AttributeMap(std::move(attrs)));
        break;
    }
    return result;
}

std::optional<Delta> CatchAllDeleteRule::applyRule(const Document& document, int index, int len, const RuleData&,
                                                   const Attribute*) const {
    DeltaIterator it(document.toDelta());
    it.skip(index + len);
    return deletion(index, it.hasNext() ? len : len - 1);
}

std::optional<Delta> EnsureLastLineBreakDeleteRule::applyRule(const Document& document, int index, int len,
                                                              const RuleData&, const Attribute*) const {
    DeltaIterator it(document.toDelta());
    it.skip(index + len);
    return deletion(index, it.hasNext() ? len : len - 1);
}

}  // namespace rich_text_editor
