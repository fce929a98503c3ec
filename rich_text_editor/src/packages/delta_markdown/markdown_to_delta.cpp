/*
 * Converts CommonMark text to a Delta by replaying md4c's callbacks as a walk over nested
 * elements. Walker keeps the stack of open elements, gathers text until the next element boundary
 * and calls visitElementBefore, visitText and visitElementAfter on the converter. Those keep one
 * stack of inline formats, applied to text, and one of block formats, applied to the newlines that
 * writeLineBreak adds. Output collects in pending_ and goes to delta_ when the attributes change,
 * so flushPending must run before anything writes to delta_ directly. convert resets this state
 * for each run.
 */
#include "packages/delta_markdown/markdown_to_delta.h"

#include <libxml/HTMLparser.h>
#include <md4c.h>

#include <algorithm>

namespace rich_text_editor {

namespace {

using Tag = MarkdownToDelta::Tag;
using Element = MarkdownToDelta::Element;

bool isEmbed(Tag tag) { return tag == Tag::Hr || tag == Tag::Img || tag == Tag::Video; }

bool isExclusive(const Attribute& attribute) { return Attribute::isExclusiveBlockKey(attribute.key()); }

void appendUtf8(std::string& out, char32_t cp) {
    // Zero, surrogates and values past U+10FFFF are replaced by U+FFFD, as CommonMark asks for
    // numeric references. A valid U+00E9 takes the two-byte branch and gives 0xC3, 0xA9.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// "&amp;", "&#233;", "&#xE9;" as the character they stand for; an unknown name stays as written.
void appendEntity(std::string& out, std::string_view entity) {
    if (entity.size() >= 4 && entity[1] == '#') {
        const bool hex = entity[2] == 'x' || entity[2] == 'X';
        char32_t cp = 0;
        // Stops short of the final ";". For "&#xE9;" the digits give 14 * 16 + 9 = 233.
        for (std::size_t i = hex ? 3 : 2; i + 1 < entity.size(); ++i) {
            const char c = entity[i];
            const int digit = c >= '0' && c <= '9'          ? c - '0'
                              : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                            : -1;
            if (digit < 0) break;
            cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(digit);
            // Holds an overlong number just past the limit, so that further digits cannot wrap
            // around to a valid character; appendUtf8 then writes U+FFFD.
            if (cp > 0x10FFFF) cp = 0x110000;
        }
        appendUtf8(out, cp);
        return;
    }
    if (entity.size() >= 3) {
        const std::string name(entity.substr(1, entity.size() - 2));
        if (const htmlEntityDesc* known = htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.c_str()))) {
            appendUtf8(out, known->value);
            return;
        }
    }
    out.append(entity);
}

std::string attributeText(const MD_ATTRIBUTE& attribute) {
    std::string out;
    // md4c leaves the text null for an attribute that is absent, such as the language of an
    // indented code block, and there are no offsets to walk then.
    if (!attribute.text) return out;
    // The offset after the last piece equals size, which ends the loop and makes the offset at i +
    // 1 readable for every piece. "a&amp;b" has offsets 0, 1, 6, 7 and gives "a&b".
    for (int i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
        const std::string_view part(attribute.text + attribute.substr_offsets[i],
                                    attribute.substr_offsets[i + 1] - attribute.substr_offsets[i]);
        switch (attribute.substr_types[i]) {
            case MD_TEXT_ENTITY:
                appendEntity(out, part);
                break;
            case MD_TEXT_NULLCHAR:
                appendUtf8(out, 0xFFFD);
                break;
            default:
                out.append(part);
                break;
        }
    }
    return out;
}

// Turns the parser's callbacks into the element walk: an element before its children, the text
// between elements as one text node, the element after its children.
class Walker {
public:
    explicit Walker(MarkdownToDelta& visitor) : visitor_(visitor) {}

    void open(Element element) {
        // Text gathered so far belongs to the parent, so it must be visited before this element
        // changes the last tag and the formats.
        flush();
        // A child such as a line break or an emphasis means the parent holds more than embeds;
        // visitElementAfter reads this flag for paragraphs.
        if (!stack_.empty() && !isEmbed(element.tag)) stack_.back().onlyEmbeds = false;
        element.topLevel = stack_.empty();
        stack_.push_back(std::move(element));
        visitor_.visitElementBefore(stack_.back());
    }

    void open(Tag tag) {
        Element element;
        element.tag = tag;
        open(std::move(element));
    }

    // Needs an open element. The flush comes first so that the last text is still visited with
    // this element's formats in force.
    void close() {
        flush();
        visitor_.visitElementAfter(stack_.back());
        stack_.pop_back();
    }

    void leaf(Tag tag) {
        open(tag);
        close();
    }

    // The parser hands text over in pieces, with entities and soft breaks apart. Joining them
    // matters because visitText trims leading spaces and a code block's last newline once per
    // call.
    void flush() {
        if (text_.empty()) return;
        if (!stack_.empty()) stack_.back().onlyEmbeds = false;
        visitor_.visitText(std::string_view(text_));
        text_.clear();
    }

    // md4c passes the Walker back as the user data given to md_parse. A non-zero return would stop
    // the parse.
    static int enterBlock(MD_BLOCKTYPE type, void* detail, void* self) {
        auto& walker = *static_cast<Walker*>(self);
        switch (type) {
            case MD_BLOCK_QUOTE:
                walker.open(Tag::Blockquote);
                break;
            case MD_BLOCK_UL:
                walker.open(Tag::Ul);
                break;
            case MD_BLOCK_OL:
                walker.open(Tag::Ol);
                break;
            case MD_BLOCK_LI:
                walker.open(Tag::Li);
                break;
            case MD_BLOCK_HR:
                walker.leaf(Tag::Hr);
                break;
            case MD_BLOCK_P:
                walker.open(Tag::P);
                break;
            case MD_BLOCK_HTML:
                walker.open(Tag::Html);
                break;
            case MD_BLOCK_H: {
                static constexpr Tag headings[] = {Tag::H1, Tag::H2, Tag::H3, Tag::H4, Tag::H5, Tag::H6};
                const unsigned level = static_cast<MD_BLOCK_H_DETAIL*>(detail)->level;
                walker.open(headings[std::clamp(level, 1u, 6u) - 1]);
                break;
            }
            case MD_BLOCK_CODE: {
                Element pre;
                pre.tag = Tag::Pre;
                pre.language = attributeText(static_cast<MD_BLOCK_CODE_DETAIL*>(detail)->lang);
                // Opens two elements, so leaveBlock must close two. Pre goes first: it sets
                // inCodeBlock_, which keeps Code from becoming an inline format.
                walker.open(std::move(pre));
                walker.open(Tag::Code);
                break;
            }
            default:
                break;  // the document itself; tables are not CommonMark
        }
        return 0;
    }

    static int leaveBlock(MD_BLOCKTYPE type, void*, void* self) {
        auto& walker = *static_cast<Walker*>(self);
        switch (type) {
            case MD_BLOCK_QUOTE:
            case MD_BLOCK_UL:
            case MD_BLOCK_OL:
            case MD_BLOCK_LI:
            case MD_BLOCK_P:
            case MD_BLOCK_HTML:
            case MD_BLOCK_H:
                walker.close();
                break;
            case MD_BLOCK_CODE:
                walker.close();
                walker.close();
                break;
            // Must take exactly the types for which enterBlock left nothing open. A rule lands
            // here because leaf() has already closed it.
            default:
                break;
        }
        return 0;
    }

    static int enterSpan(MD_SPANTYPE type, void* detail, void* self) {
        auto& walker = *static_cast<Walker*>(self);
        // An image's description is its alternative text, not text of the document.
        if (walker.imageDepth_ > 0) {
            // Counts images inside an image's description, so that leaveSpan closes the element
            // only at the outermost end.
            if (type == MD_SPAN_IMG) ++walker.imageDepth_;
            return 0;
        }
        switch (type) {
            case MD_SPAN_EM:
                walker.open(Tag::Em);
                break;
            case MD_SPAN_STRONG:
                walker.open(Tag::Strong);
                break;
            case MD_SPAN_CODE:
                walker.open(Tag::Code);
                break;
            case MD_SPAN_DEL:
                walker.open(Tag::Del);
                break;
            case MD_SPAN_U:
                walker.open(Tag::U);
                break;
            case MD_SPAN_A: {
                Element a;
                a.tag = Tag::A;
                a.href = attributeText(static_cast<MD_SPAN_A_DETAIL*>(detail)->href);
                walker.open(std::move(a));
                break;
            }
            case MD_SPAN_IMG: {
                Element img;
                img.tag = Tag::Img;
                img.src = attributeText(static_cast<MD_SPAN_IMG_DETAIL*>(detail)->src);
                walker.open(std::move(img));
                walker.imageDepth_ = 1;
                break;
            }
            default:
                // Remembers a span that opened no element, so that its end does not close an
                // enclosing one.
                walker.ignoredSpans_.push_back(type);
                break;
        }
        return 0;
    }

    static int leaveSpan(MD_SPANTYPE type, void*, void* self) {
        auto& walker = *static_cast<Walker*>(self);
        if (walker.imageDepth_ > 0) {
            if (type != MD_SPAN_IMG) return 0;
            if (--walker.imageDepth_ > 0) return 0;
            walker.text_.clear();
            walker.close();
            return 0;
        }
        if (!walker.ignoredSpans_.empty() && walker.ignoredSpans_.back() == type) {
            walker.ignoredSpans_.pop_back();
            return 0;
        }
        walker.close();
        return 0;
    }

    static int text(MD_TEXTTYPE type, const MD_CHAR* data, MD_SIZE size, void* self) {
        auto& walker = *static_cast<Walker*>(self);
        if (walker.imageDepth_ > 0) return 0;
        switch (type) {
            case MD_TEXT_BR:
                walker.leaf(Tag::Br);
                break;
            case MD_TEXT_SOFTBR:
                // Stays in the text node; visitText later splits it there into separate document
                // lines.
                walker.text_ += '\n';
                break;
            case MD_TEXT_ENTITY:
                appendEntity(walker.text_, std::string_view(data, size));
                break;
            case MD_TEXT_NULLCHAR:
                appendUtf8(walker.text_, 0xFFFD);
                break;
            default:
                walker.text_.append(data, size);
                break;
        }
        return 0;
    }

private:
    MarkdownToDelta& visitor_;
    std::vector<Element> stack_;
    std::vector<MD_SPANTYPE> ignoredSpans_;
    std::string text_;
    int imageDepth_ = 0;
};

// The attributes of the built-in elements, made once.
struct Formats {
    Attribute bullet = Attribute::list("bullet");
    Attribute ordered = Attribute::list("ordered");
    Attribute quote = Attribute::blockQuote();
    Attribute h1 = Attribute::header(1);
    Attribute h2 = Attribute::header(2);
    Attribute h3 = Attribute::header(3);
    Attribute codeBlock = Attribute::codeBlock();
    Attribute italic = Attribute::italic();
    Attribute bold = Attribute::bold();
    Attribute underline = Attribute::underline();
    Attribute strike = Attribute::strikeThrough();
    Attribute inlineCode = Attribute::inlineCode();
    Attribute link = Attribute::link(nullptr);
    // The map of an inline format with no other around it.
    AttributeMap italicAlone{italic.toJson()};
    // These maps read the attributes above, so they must be declared after them: members are
    // initialised in declaration order.
    AttributeMap boldAlone{bold.toJson()};
    AttributeMap underlineAlone{underline.toJson()};
    AttributeMap strikeAlone{strike.toJson()};
    AttributeMap inlineCodeAlone{inlineCode.toJson()};
};

const Formats& formats() {
    static const Formats value;
    return value;
}

}  // namespace

Delta MarkdownToDelta::convert(const QString& markdown) {
    // A full reset lets one converter be used again, even after the move at the end. listDepth_ is
    // -1 outside any item, and blockDirty_ forces the first block map to be built.
    delta_ = Delta();
    pending_.clear();
    pendingAttributes_ = AttributeMap();
    inlineStack_.clear();
    blockStack_.clear();
    pushed_.clear();
    inQuote_ = inCodeBlock_ = blockEnded_ = false;
    lastTag_ = Tag::None;
    listDepth_ = -1;
    blockDirty_ = true;

    const QByteArray bytes = markdown.toUtf8();
    Walker walker(*this);
    MD_PARSER parser{};
    parser.abi_version = 0;
    parser.flags = MD_DIALECT_COMMONMARK;
    parser.enter_block = &Walker::enterBlock;
    parser.leave_block = &Walker::leaveBlock;
    parser.enter_span = &Walker::enterSpan;
    parser.leave_span = &Walker::leaveSpan;
    parser.text = &Walker::text;
    // md4c runs all callbacks before returning and hands out pointers into bytes, which must
    // therefore outlive the call.
    md_parse(bytes.constData(), static_cast<MD_SIZE>(bytes.size()), &parser, &walker);
    // The order matters: text left in the walker first goes through visitText into pending_, then
    // pending_ goes into delta_.
    walker.flush();
    flushPending();

    // The result ends a line, unless there is nothing at all.
    if (!delta_.isEmpty()) {
        const Operation& last = delta_.last();
        if (!last.isText() || !last.text().endsWith(QLatin1Char('\n'))) {
            writeLineBreak();
            flushPending();
        }
    }
    return std::move(delta_);
}

bool MarkdownToDelta::visitElementBefore(const Element& element) {
    const Tag tag = element.tag;
    // Two quotations or code blocks in a row, with no text between, get an extra line break so
    // that they do not run together. lastTag_ still holds the first one's closing tag; the
    // inQuote_ and inCodeBlock_ tests leave out a block nested in its own kind.
    if ((tag == Tag::Blockquote && !inQuote_ && lastTag_ == Tag::Blockquote) ||
        (tag == Tag::Pre && !inCodeBlock_ && lastTag_ == Tag::Pre)) {
        writeLineBreak();
    } else if (listDepth_ >= 0 && (tag == Tag::Ul || tag == Tag::Ol)) {
        // A nested list starts on its own line; the parent item's text ends its line here.
        writeLineBreak();
    }
    lastTag_ = tag;

    const Formats& f = formats();
    std::vector<Attribute> block;
    const std::size_t inlineDepth = inlineStack_.size();
    switch (tag) {
        case Tag::Ul:
            block.push_back(f.bullet);
            break;
        case Tag::Ol:
            block.push_back(f.ordered);
            break;
        case Tag::Blockquote:
            block.push_back(f.quote);
            break;
        case Tag::H1:
            block.push_back(f.h1);
            break;
        case Tag::H2:
            block.push_back(f.h2);
            break;
        case Tag::H3:
            block.push_back(f.h3);
            break;
        case Tag::Pre:
            block.push_back(f.codeBlock);
            if (!element.language.empty()) {
                // The class word language-<name> gives the part after its last "-".
                const std::string word = "language-" + element.language.substr(0, element.language.find(' '));
                // "objective-c" therefore gives "c", while "cpp" stays "cpp".
                block.push_back(Attribute::codeBlockLanguage(word.substr(word.rfind('-') + 1)));
            }
            break;
        case Tag::Em:
            pushInline(f.italic, f.italicAlone);
            break;
        case Tag::Strong:
            pushInline(f.bold, f.boldAlone);
            break;
        case Tag::U:
            pushInline(f.underline, f.underlineAlone);
            break;
        case Tag::Del:
            pushInline(f.strike, f.strikeAlone);
            break;
        case Tag::Code:
            if (!inCodeBlock_) pushInline(f.inlineCode, f.inlineCodeAlone);
            break;
        case Tag::A:
            pushLink(element.href);
            break;
        default:
            break;
    }

    const bool pushBlock = !block.empty();
    if (pushBlock) {
        blockStack_.push_back(std::move(block));
        blockDirty_ = true;
    }
    // One entry per element, even when nothing was pushed, so that visitElementAfter undoes
    // exactly what this call added.
    pushed_.emplace_back(pushBlock, inlineStack_.size() > inlineDepth);

    // Set after the adjacency test above, which needs the state from outside this element.
    if (tag == Tag::Blockquote) inQuote_ = true;
    else if (tag == Tag::Pre) inCodeBlock_ = true;
    else if (tag == Tag::Li) {
        // Counts open items, not lists: the first level is 0, which gets no indent, and an item
        // inside it is 1. The depth is part of the block map, hence the dirty mark.
        ++listDepth_;
        blockDirty_ = true;
    }
    return true;
}

void MarkdownToDelta::pushInline(const Attribute& attribute, const AttributeMap& alone) {
    // Each level keeps its effective map, so that leaving an element costs nothing.
    if (inlineStack_.empty()) inlineStack_.push_back(alone);
    else inlineStack_.push_back(inlineStack_.back().with(attribute.key(), attribute.value()));
}

void MarkdownToDelta::pushLink(const std::string& href) {
    const std::string& key = formats().link.key();
    if (inlineStack_.empty()) {
        Json map = Json::object();
        map.emplace(key, href);
        inlineStack_.emplace_back(std::move(map));
    } else {
        inlineStack_.push_back(inlineStack_.back().with(key, href));
    }
}

void MarkdownToDelta::visitText(std::string_view text) {
    if (inCodeBlock_) {
        // The last newline is dropped because closing the block writes it, with the code block's
        // attributes.
        if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    } else if (!inQuote_ && (lastTag_ == Tag::P || lastTag_ == Tag::Ol || lastTag_ == Tag::Li || lastTag_ == Tag::Br)) {
        // Trims only right after one of these tags: in "*a* b" the last tag is Em, so the space
        // before "b" stays. For text of spaces alone the search returns npos, and min limits the
        // cut to the size.
        text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    }
    if (text.find('\n') != std::string_view::npos) {
        // Every line of a paragraph, quotation or code block becomes a line of the document.
        if (text.back() == '\n') text.remove_suffix(1);
        for (;;) {
            const std::size_t at = text.find('\n');
            const std::string_view part = at == std::string_view::npos ? text : text.substr(0, at);
            // A blank line inserts no text but still gets its break, so a code block of "a", a
            // blank line and "b" keeps three lines.
            if (!part.empty()) insertText(part);
            if (at == std::string_view::npos) break;
            writeLineBreak();
            text.remove_prefix(at + 1);
        }
    } else {
        insertText(text);
    }
    // Text separates neighbouring blocks, and it starts a line that the next closing block must
    // end.
    lastTag_ = Tag::None;
    blockEnded_ = false;
}

void MarkdownToDelta::visitElementAfter(const Element& element) {
    const Tag tag = element.tag;
    if (isEmbed(tag)) {
        // insertData writes to delta_ at once, so text still pending has to go in first or it
        // would follow the embed.
        flushPending();
        if (tag == Tag::Hr) delta_.insertData(Json{{"divider", "hr"}});
        else if (tag == Tag::Img) delta_.insertData(Json{{"image", element.src}});
        else delta_.insertData(Json{{"video", element.src}});
    } else if (tag == Tag::Br) {
        append("\n", AttributeMap());
    }

    const auto [pushedBlock, pushedInline] = pushed_.back();
    // These end their line whatever blockEnded_ says. An embed calls no visitText, so after an
    // earlier paragraph the flag is still true, and an image in a paragraph of its own would
    // otherwise get no line break.
    if (tag == Tag::Hr || tag == Tag::EmbedTable || (tag == Tag::P && element.onlyEmbeds)) {
        blockEnded_ = true;
        writeLineBreak();
    } else if (!blockEnded_ && (element.topLevel || pushedBlock || tag == Tag::Li)) {
        // Lets one break serve elements that close together: for "- a" the item writes it, and the
        // list, finding the flag true, writes none.
        blockEnded_ = true;
        writeLineBreak();
    }

    // Leaving the block comes after the break above, since that newline must still carry this
    // block's attributes and indent.
    if (tag == Tag::Blockquote) inQuote_ = false;
    else if (tag == Tag::Pre) inCodeBlock_ = false;
    else if (tag == Tag::Li) {
        --listDepth_;
        blockDirty_ = true;
    }
    if (pushedBlock) {
        blockStack_.pop_back();
        blockDirty_ = true;
    }
    if (pushedInline) inlineStack_.pop_back();
    pushed_.pop_back();
    lastTag_ = tag;
}

// A Delta keeps a line's block format on the newline that ends it.
void MarkdownToDelta::writeLineBreak() { append("\n", blockAttributes()); }

void MarkdownToDelta::insertText(std::string_view text) { append(text, inlineAttributes()); }

void MarkdownToDelta::append(std::string_view utf8, const AttributeMap& attributes) {
    if (utf8.empty()) return;
    // Text with the same attributes would merge in the Delta anyway; joining it here first
    // makes one string of it instead of one per line.
    if (!pending_.empty() && !(attributes == pendingAttributes_)) flushPending();
    if (pending_.empty()) pendingAttributes_ = attributes;
    pending_.append(utf8);
}

void MarkdownToDelta::flushPending() {
    if (pending_.empty()) return;
    delta_.insert(QString::fromUtf8(pending_.data(), static_cast<qsizetype>(pending_.size())),
                  std::move(pendingAttributes_));
    pending_.clear();
    pendingAttributes_ = AttributeMap();
}

const AttributeMap& MarkdownToDelta::inlineAttributes() const {
    static const AttributeMap none;
    return inlineStack_.empty() ? none : inlineStack_.back();
}

const AttributeMap& MarkdownToDelta::blockAttributes() {
    // Rebuilt only when marked, so each change to blockStack_ or listDepth_ must set blockDirty_.
    // A reference returned earlier shows the new map after a rebuild.
    if (blockDirty_) {
        blockDirty_ = false;
        std::vector<Attribute> list;
        if (listDepth_ > 0) list.push_back(Attribute::getIndentLevel(listDepth_));
        bool hasExclusive = false;
        for (const auto& entry : blockStack_) {
            for (const auto& attribute : entry) {
                // The outermost heading, list, code block or quotation wins.
                if (isExclusive(attribute)) {
                    // In "> - a" the quotation comes first, so the line is a quotation and the
                    // bullet is left out. Attributes that are not exclusive are added whatever
                    // their depth.
                    if (hasExclusive) continue;
                    hasExclusive = true;
                }
                list.push_back(attribute);
            }
        }
        Json map = Json::object();
        for (const auto& attribute : list) map[attribute.key()] = attribute.value();
        blockMap_ = AttributeMap(std::move(map));
    }
    return blockMap_;
}

}  // namespace rich_text_editor
