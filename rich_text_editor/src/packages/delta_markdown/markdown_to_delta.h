#pragma once

// Markdown read into a Delta of inserts.

#include "delta/delta.h"
#include "document/attribute.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rich_text_editor {

// Turns CommonMark text into a Delta of inserts: headings 1 to 3, bullet and numbered lists with
// nesting, quotations, code blocks with their language, rules, images and the inline formats.
// Raw HTML comes through as text.
class MarkdownToDelta {
public:
    // The elements the parsed Markdown is made of, named after the HTML tags they stand for.
    // `None` is the last tag after a text.
    enum class Tag : std::uint8_t {
        None,
        P,
        H1,
        H2,
        H3,
        H4,
        H5,
        H6,
        Blockquote,
        Ul,
        Ol,
        Li,
        Pre,
        Html,
        Em,
        Strong,
        U,
        Del,
        Code,
        A,
        Br,
        Hr,
        Img,
        Video,
        EmbedTable,
    };

    // An element of the parsed Markdown as the conversion sees it.
    struct Element {
        Tag tag = Tag::None;
        bool topLevel = false;
        bool onlyEmbeds = true;  // no child other than embed elements
        std::string href;        // "a"
        std::string src;         // "img", "video"
        std::string language;    // the class word "language-…" of a code block's "code"
    };

    Delta convert(const QString& markdown);

    // The parser's walk: before an element's children, each text (UTF-8), after its children.
    bool visitElementBefore(const Element& element);
    void visitText(std::string_view utf8);
    void visitElementAfter(const Element& element);

private:
    void writeLineBreak();
    void insertText(std::string_view utf8);
    void append(std::string_view utf8, const AttributeMap& attributes);
    void flushPending();
    void pushInline(const Attribute& attribute, const AttributeMap& alone);
    void pushLink(const std::string& href);
    const AttributeMap& inlineAttributes() const;
    const AttributeMap& blockAttributes();

    Delta delta_;
    // Text not yet in the Delta, all with the same attributes: a run becomes one operation.
    std::string pending_;
    AttributeMap pendingAttributes_;
    // The effective inline attributes of each open inline element.
    std::vector<AttributeMap> inlineStack_;
    std::vector<std::vector<Attribute>> blockStack_;
    // What each open element pushed (block, inline), so that its end pops the same.
    std::vector<std::pair<bool, bool>> pushed_;
    bool inQuote_ = false;
    bool inCodeBlock_ = false;
    bool blockEnded_ = false;
    Tag lastTag_ = Tag::None;
    int listDepth_ = -1;

    AttributeMap blockMap_;
    bool blockDirty_ = true;
};

}  // namespace rich_text_editor
