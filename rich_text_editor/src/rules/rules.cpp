/*
 * Picks the rule that answers an edit request and returns its change. The lookup walks two ordered
 * lists, custom rules first, and stops at the first rule of the requested type that does not
 * decline, so a custom rule can take a case away from the built-in ones.
 */
#include "rules/rules.h"

#include "delta/errors.h"
#include "rules/default_rules.h"

namespace rich_text_editor {

std::string toString(RuleType type) {
    switch (type) {
        case RuleType::Insert:
            return "RuleType.insert";
        case RuleType::Delete:
            return "RuleType.delete";
        case RuleType::Format:
            return "RuleType.format";
    }
    return {};
}

Rules::RuleList Rules::defaultRuleList() {
    // Position matters between rules of one type: an earlier entry that answers keeps later ones
    // from being asked. Rules of different types never compete.
    return {
        std::make_shared<FormatLinkAtCaretPositionRule>(),
        std::make_shared<ResolveLineFormatRule>(),
        std::make_shared<ResolveInlineFormatRule>(),
        std::make_shared<ResolveImageFormatRule>(),
        std::make_shared<InsertEmbedsRule>(),
        std::make_shared<AutoExitBlockRule>(),
        std::make_shared<PreserveBlockStyleOnInsertRule>(),
        std::make_shared<PreserveLineStyleOnSplitRule>(),
        std::make_shared<ResetLineFormatOnNewLineRule>(),
        std::make_shared<AutoFormatLinksRule>(),
        std::make_shared<AutoFormatMultipleLinksRule>(),
        std::make_shared<PreserveInlineStylesRule>(),
        std::make_shared<CatchAllInsertRule>(),
        std::make_shared<EnsureEmbedLineRule>(),
        std::make_shared<PreserveLineStyleOnMergeRule>(),
        std::make_shared<CatchAllDeleteRule>(),
        std::make_shared<EnsureLastLineBreakDeleteRule>(),
    };
}

Rules& Rules::instance() {
    static Rules rules(defaultRuleList());
    return rules;
}

Delta Rules::apply(RuleType type, const Document& document, int index, int len, const RuleData& data,
                   const Attribute* attribute) const {
    for (const RuleList* list : {&customRules_, &defaultRules_}) {
        for (const auto& rule : *list) {
            if (rule->type() != type) continue;
            // An empty Delta still counts as an answer; just nullopt passes the request on to the
            // next rule.
            if (std::optional<Delta> result = rule->applyRule(document, index, len, data, attribute)) {
                return result->trim();
            }
        }
    }
    // Reached when both lists hold no rule of this type or all of them declined.
    throw FormatError("Apply delta rules failed. No matching rule found for type: " + toString(type));
}

}  // namespace rich_text_editor
