#pragma once

// The edit rules: heuristics that turn an insert, delete or format request into a complete change.

#include "delta/delta.h"
#include "document/attribute.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rich_text_editor {

class Document;

enum class RuleType { Insert, Delete, Format };

// "RuleType.insert" and the like.
std::string toString(RuleType type);

// What an insert rule is given: text, or the JSON object of an embed. Empty for other kinds.
using RuleData = std::variant<std::monostate, QString, Json>;

// One edit heuristic: looks at the document and answers with a complete change, or declines.
// Rules are stateless and never change the document.
class Rule {
public:
    virtual ~Rule() = default;
    virtual RuleType type() const = 0;
    virtual std::optional<Delta> applyRule(const Document& document, int index, int len, const RuleData& data,
                                           const Attribute* attribute) const = 0;
};

class InsertRule : public Rule {
public:
    RuleType type() const override { return RuleType::Insert; }
};

class DeleteRule : public Rule {
public:
    RuleType type() const override { return RuleType::Delete; }
};

class FormatRule : public Rule {
public:
    RuleType type() const override { return RuleType::Format; }
};

// The ordered rule list every document asks for its changes. The first rule of the requested
// kind that answers decides.
class Rules {
public:
    using RuleList = std::vector<std::shared_ptr<const Rule>>;

    explicit Rules(RuleList defaultRules) : defaultRules_(std::move(defaultRules)) {}

    // The one list shared by all documents.
    static Rules& instance();
    // The seventeen edit rules in the order they are asked.
    static RuleList defaultRuleList();

    RuleList& customRules() { return customRules_; }
    const RuleList& defaultRules() const { return defaultRules_; }

    // The trimmed change; FormatError "Apply delta rules failed. No matching rule found for
    // type: RuleType.<kind>" when no rule answers.
    Delta apply(RuleType type, const Document& document, int index, int len = 0, const RuleData& data = {},
                const Attribute* attribute = nullptr) const;

private:
    RuleList customRules_;
    RuleList defaultRules_;
};

}  // namespace rich_text_editor
