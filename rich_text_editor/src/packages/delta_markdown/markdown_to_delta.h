#pragma once

#include "delta/delta.h"
#include "document/attribute.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace rich_text_editor {

// Turns CommonMark text into a Delta of inserts: headings 1 to 3, bullet and numbered lists with
// nesting, quotations, code blocks with their language, rules, images and the inline formats.
// Raw HTML comes through as text.
class MarkdownToDelta {
public:
    // An element of the parsed Markdown as the conversion sees it.
    struct Element {
        std::string_view tag;
        std::string href;      // "a"
        std::string src;       // "img", "video"
        std::string language;  // the class word "language-…" of a code block's "code"
        bool topLevel = false;
        bool onlyEmbeds = true;  // no child other than embed elements
    };

    Delta convert(const QString& markdown);

    // The parser's walk: before an element's children, each text, after its children.
    bool visitElementBefore(const Element& element);
    void visitText(const QString& text);
    void visitText(std::string_view utf8);
    void visitElementAfter(const Element& element);

private:
    void writeLineBreak();
    void insertText(std::string_view utf8);
    void append(std::string_view utf8, const AttributeMap& attributes);
    void flushPending();
    const AttributeMap& inlineAttributes();
    const AttributeMap& blockAttributes();

    Delta delta_;
    std::string pending_;
    AttributeMap pendingAttributes_;
    // The effective inline attributes of each open inline element.
    std::vector<AttributeMap> inlineStack_;
    std::vector<std::vector<Attribute>> blockStack_;
    // What each open element pushed, so that its end pops the same.
    std::vector<std::pair<bool, bool>> pushed_;
    bool inQuote_ = false;
    bool inCodeBlock_ = false;
    bool blockEnded_ = false;
    std::string_view lastTag_;
    int listDepth_ = -1;

    AttributeMap blockMap_;
    bool blockDirty_ = true;
};

}  // namespace rich_text_editor
