#pragma once

// The seventeen default edit rules, declared in the order the rule list asks them.
#include "rules/rules.h"

namespace rich_text_editor {

#define TESSARINE_DECLARE_RULE(Name, Base)                                                                 \
    class Name : public Base {                                                                             \
    public:                                                                                                \
        std::optional<Delta> applyRule(const Document& document, int index, int len, const RuleData& data, \
                                       const Attribute* attribute) const override;                         \
    };

// A link set or removed at a caret applies to the linked run that touches the caret.
TESSARINE_DECLARE_RULE(FormatLinkAtCaretPositionRule, FormatRule)
// Line and block attributes go on the newlines of the range and of its last line.
TESSARINE_DECLARE_RULE(ResolveLineFormatRule, FormatRule)
// Inline attributes go on every character of the range except newlines.
TESSARINE_DECLARE_RULE(ResolveInlineFormatRule, FormatRule)
// A "style" attribute lands on the embed at the index.
TESSARINE_DECLARE_RULE(ResolveImageFormatRule, FormatRule)

// A video stands on a line of its own.
TESSARINE_DECLARE_RULE(InsertEmbedsRule, InsertRule)
// Enter on the empty last line of a block leaves the block.
TESSARINE_DECLARE_RULE(AutoExitBlockRule, InsertRule)
// Text with line breaks inserted inside a block stays in the block.
TESSARINE_DECLARE_RULE(PreserveBlockStyleOnInsertRule, InsertRule)
// Enter inside a line: both halves keep the line's format.
TESSARINE_DECLARE_RULE(PreserveLineStyleOnSplitRule, InsertRule)
// Enter at the end of a line: the new empty line keeps the format but not the heading.
TESSARINE_DECLARE_RULE(ResetLineFormatOnNewLineRule, InsertRule)
// A space typed after a web address links the address.
TESSARINE_DECLARE_RULE(AutoFormatLinksRule, InsertRule)
// Every web address in the words the typed text touches is linked to its own text.
TESSARINE_DECLARE_RULE(AutoFormatMultipleLinksRule, InsertRule)
// Typed text takes the inline formats of its neighbour.
TESSARINE_DECLARE_RULE(PreserveInlineStylesRule, InsertRule)
// Inserts the data after the replaced range, without attributes.
TESSARINE_DECLARE_RULE(CatchAllInsertRule, InsertRule)

// Deletions never join text onto a line that holds only an embed.
TESSARINE_DECLARE_RULE(EnsureEmbedLineRule, DeleteRule)
// Deleting a newline joins two lines; the joined line keeps the first line's format.
TESSARINE_DECLARE_RULE(PreserveLineStyleOnMergeRule, DeleteRule)
// Deletes the range; a deletion that reaches the end keeps the final newline.
TESSARINE_DECLARE_RULE(CatchAllDeleteRule, DeleteRule)
// The same as the catch-all delete; kept last as the list's guarantee.
TESSARINE_DECLARE_RULE(EnsureLastLineBreakDeleteRule, DeleteRule)

#undef TESSARINE_DECLARE_RULE

}  // namespace rich_text_editor
