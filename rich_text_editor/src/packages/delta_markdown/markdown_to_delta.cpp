#include "packages/delta_markdown/markdown_to_delta.h"

#include <libxml/HTMLparser.h>
#include <md4c.h>


namespace rich_text_editor {

namespace {

using namespace std::string_view_literals;

bool isEmbedTag(std::string_view tag) { return tag == "hr"sv || tag == "img"sv || tag == "video"sv; }

bool isExclusive(const Attribute& attribute) { return Attribute::isExclusiveBlockKey(attribute.key()); }

void appendUtf8(std::string& out, char32_t cp) {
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
        for (std::size_t i = hex ? 3 : 2; i + 1 < entity.size(); ++i) {
            const char c = entity[i];
            const int digit = c >= '0' && c <= '9' ? c - '0'
                              : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                            : -1;
            if (digit < 0) break;
            cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(digit);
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
    if (!attribute.text) return out;
    for (int i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
        const std::string_view part(attribute.text + attribute.substr_offsets[i],
                                    attribute.substr_offsets[i + 1] - attribute.substr_offsets[i]);
        switch (attribute.substr_types[i]) {
        case MD_TEXT_ENTITY: appendEntity(out, part); break;
        case MD_TEXT_NULLCHAR: appendUtf8(out, 0xFFFD); break;
        default: out.append(part); break;
        }
    }
    return out;
}

// Turns the parser's callbacks into the element walk: an element before its children, the text
// between elements as one text node, the element after its children.
class Walker {
public:
    explicit Walker(MarkdownToDelta& visitor) : visitor_(visitor) {}

    void open(MarkdownToDelta::Element element) {
        flush();
        if (!stack_.empty() && !isEmbedTag(element.tag)) stack_.back().onlyEmbeds = false;
        element.topLevel = stack_.empty();
        visitor_.visitElementBefore(element);
        stack_.push_back(std::move(element));
    }

    void close() {
        flush();
        const MarkdownToDelta::Element element = std::move(stack_.back());
        stack_.pop_back();
        visitor_.visitElementAfter(element);
    }

    void leaf(std::string_view tag) {
        MarkdownToDelta::Element element;
        element.tag = tag;
        open(std::move(element));
        close();
    }

    void flush() {
        if (text_.empty()) return;
        if (!stack_.empty()) stack_.back().onlyEmbeds = false;
        visitor_.visitText(std::string_view(text_));
        text_.clear();
    }

    static int enterBlock(MD_BLOCKTYPE type, void* detail, void* self) {
        auto& walker = *static_cast<Walker*>(self);
        MarkdownToDelta::Element element;
        switch (type) {
        case MD_BLOCK_QUOTE: element.tag = "blockquote"sv; break;
        case MD_BLOCK_UL: element.tag = "ul"sv; break;
        case MD_BLOCK_OL: element.tag = "ol"sv; break;
        case MD_BLOCK_LI: element.tag = "li"sv; break;
        case MD_BLOCK_HR: walker.leaf("hr"sv); return 0;
        case MD_BLOCK_P: element.tag = "p"sv; break;
        case MD_BLOCK_HTML: element.tag = "html"sv; break;
        case MD_BLOCK_H: {
            static constexpr std::string_view headings[] = {"h1"sv, "h2"sv, "h3"sv, "h4"sv, "h5"sv, "h6"sv};
            const unsigned level = static_cast<MD_BLOCK_H_DETAIL*>(detail)->level;
            element.tag = headings[std::clamp(level, 1u, 6u) - 1];
            break;
        }
        case MD_BLOCK_CODE: {
            MarkdownToDelta::Element pre;
            pre.tag = "pre"sv;
            pre.language = attributeText(static_cast<MD_BLOCK_CODE_DETAIL*>(detail)->lang);
            walker.open(pre);
            element.tag = "code"sv;
            break;
        }
        default: return 0;  // the document itself; tables are not CommonMark
        }
        walker.open(std::move(element));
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
        case MD_BLOCK_H: walker.close(); break;
        case MD_BLOCK_CODE:
            walker.close();
            walker.close();
            break;
        default: break;
        }
        return 0;
    }

    static int enterSpan(MD_SPANTYPE type, void* detail, void* self) {
        auto& walker = *static_cast<Walker*>(self);
        // An image's description is its alternative text, not text of the document.
        if (walker.imageDepth_ > 0) {
            if (type == MD_SPAN_IMG) ++walker.imageDepth_;
            return 0;
        }
        MarkdownToDelta::Element element;
        switch (type) {
        case MD_SPAN_EM: element.tag = "em"sv; break;
        case MD_SPAN_STRONG: element.tag = "strong"sv; break;
        case MD_SPAN_CODE: element.tag = "code"sv; break;
        case MD_SPAN_DEL: element.tag = "del"sv; break;
        case MD_SPAN_U: element.tag = "u"sv; break;
        case MD_SPAN_A:
            element.tag = "a"sv;
            element.href = attributeText(static_cast<MD_SPAN_A_DETAIL*>(detail)->href);
            break;
        case MD_SPAN_IMG:
            element.tag = "img"sv;
            element.src = attributeText(static_cast<MD_SPAN_IMG_DETAIL*>(detail)->src);
            walker.imageDepth_ = 1;
            break;
        default: walker.ignoredSpans_.push_back(type); return 0;
        }
        walker.open(std::move(element));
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
        case MD_TEXT_BR: walker.leaf("br"sv); break;
        case MD_TEXT_SOFTBR: walker.text_ += '\n'; break;
        case MD_TEXT_ENTITY: appendEntity(walker.text_, std::string_view(data, size)); break;
        case MD_TEXT_NULLCHAR: appendUtf8(walker.text_, 0xFFFD); break;
        default: walker.text_.append(data, size); break;
        }
        return 0;
    }

private:
    MarkdownToDelta& visitor_;
    std::vector<MarkdownToDelta::Element> stack_;
    std::vector<MD_SPANTYPE> ignoredSpans_;
    std::string text_;
    int imageDepth_ = 0;
};

}  // namespace

Delta MarkdownToDelta::convert(const QString& markdown) {
    delta_ = Delta();
    pending_.clear();
    inlineStack_.clear();
    blockStack_.clear();
    pushed_.clear();
    inQuote_ = inCodeBlock_ = blockEnded_ = false;
    lastTag_ = {};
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
    md_parse(bytes.constData(), static_cast<MD_SIZE>(bytes.size()), &parser, &walker);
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
    const std::string_view tag = element.tag;
    if ((tag == "blockquote"sv && !inQuote_ && lastTag_ == "blockquote"sv) ||
        (tag == "pre"sv && !inCodeBlock_ && lastTag_ == "pre"sv)) {
        writeLineBreak();
    } else if (listDepth_ >= 0 && (tag == "ul"sv || tag == "ol"sv)) {
        // A nested list starts on its own line; the parent item's text ends its line here.
        writeLineBreak();
    }
    lastTag_ = tag;

    // The built-in tables; attributes are made once, not per element.
    static const Attribute bullet = Attribute::list("bullet");
    static const Attribute ordered = Attribute::list("ordered");
    static const Attribute quote = Attribute::blockQuote();
    static const Attribute h1 = Attribute::header(1);
    static const Attribute h2 = Attribute::header(2);
    static const Attribute h3 = Attribute::header(3);
    static const Attribute code = Attribute::codeBlock();
    static const Attribute italic = Attribute::italic();
    static const Attribute bold = Attribute::bold();
    static const Attribute underline = Attribute::underline();
    static const Attribute strike = Attribute::strikeThrough();
    static const Attribute inlineCode = Attribute::inlineCode();
    static const Attribute link = Attribute::link(nullptr);

    std::vector<Attribute> block;
    if (tag == "ul"sv) block.push_back(bullet);
    else if (tag == "ol"sv) block.push_back(ordered);
    else if (tag == "blockquote"sv) block.push_back(quote);
    else if (tag == "h1"sv) block.push_back(h1);
    else if (tag == "h2"sv) block.push_back(h2);
    else if (tag == "h3"sv) block.push_back(h3);
    else if (tag == "pre"sv) {
        block.push_back(code);
        if (!element.language.empty()) {
            // The class word language-<name> gives the part after its last "-".
            const std::string word = "language-" + element.language.substr(0, element.language.find(' '));
            block.push_back(Attribute::codeBlockLanguage(word.substr(word.rfind('-') + 1)));
        }
    }
    const Attribute* inlineAttribute = nullptr;
    std::optional<Attribute> target;
    // The map of an inline element with no other around it, also made once.
    static const AttributeMap italicMap(italic.toJson());
    static const AttributeMap boldMap(bold.toJson());
    static const AttributeMap underlineMap(underline.toJson());
    static const AttributeMap strikeMap(strike.toJson());
    static const AttributeMap inlineCodeMap(inlineCode.toJson());
    const AttributeMap* alone = nullptr;
    if (tag == "em"sv) inlineAttribute = &italic, alone = &italicMap;
    else if (tag == "strong"sv) inlineAttribute = &bold, alone = &boldMap;
    else if (tag == "u"sv) inlineAttribute = &underline, alone = &underlineMap;
    else if (tag == "del"sv) inlineAttribute = &strike, alone = &strikeMap;
    else if (tag == "code"sv && !inCodeBlock_) inlineAttribute = &inlineCode, alone = &inlineCodeMap;
    else if (tag == "a"sv) inlineAttribute = &target.emplace(Attribute::clone(link, element.href));

    const bool pushBlock = !block.empty();
    const bool pushInline = inlineAttribute != nullptr;
    if (pushBlock) {
        blockStack_.push_back(std::move(block));
        blockDirty_ = true;
    }
    if (pushInline) {
        // Each level keeps its effective map, so that leaving an element costs nothing.
        if (inlineStack_.empty() && alone) {
            inlineStack_.push_back(*alone);
        } else {
            const AttributeMap outer = inlineStack_.empty() ? AttributeMap() : inlineStack_.back();
            inlineStack_.push_back(outer.with(inlineAttribute->key(), inlineAttribute->value()));
        }
    }
    pushed_.emplace_back(pushBlock, pushInline);

    if (tag == "blockquote"sv) inQuote_ = true;
    else if (tag == "pre"sv) inCodeBlock_ = true;
    else if (tag == "li"sv) {
        ++listDepth_;
        blockDirty_ = true;
    }
    return true;
}

void MarkdownToDelta::visitText(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    visitText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void MarkdownToDelta::visitText(std::string_view text) {
    // Works on the parser's UTF-8 and makes one string per written line.
    if (inCodeBlock_) {
        if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    } else if (!inQuote_ && (lastTag_ == "p"sv || lastTag_ == "ol"sv || lastTag_ == "li"sv || lastTag_ == "br"sv)) {
        text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    }
    if (text.find('\n') != std::string_view::npos) {
        // Every line of a paragraph, quotation or code block becomes a line of the document.
        if (text.back() == '\n') text.remove_suffix(1);
        for (;;) {
            const std::size_t at = text.find('\n');
            const std::string_view part = at == std::string_view::npos ? text : text.substr(0, at);
            if (!part.empty()) insertText(part);
            if (at == std::string_view::npos) break;
            writeLineBreak();
            text.remove_prefix(at + 1);
        }
    } else {
        insertText(text);
    }
    lastTag_ = {};
    blockEnded_ = false;
}

void MarkdownToDelta::visitElementAfter(const Element& element) {
    const std::string_view tag = element.tag;
    if (isEmbedTag(tag)) flushPending();
    if (tag == "hr"sv) delta_.insertData(Json{{"divider", "hr"}});
    else if (tag == "img"sv) delta_.insertData(Json{{"image", element.src}});
    else if (tag == "video"sv) delta_.insertData(Json{{"video", element.src}});
    if (tag == "br"sv) append("\n"sv, AttributeMap());

    const auto [pushedBlock, pushedInline] = pushed_.back();
    if (tag == "hr"sv || tag == "x-embed-table"sv || (tag == "p"sv && element.onlyEmbeds)) {
        blockEnded_ = true;
        writeLineBreak();
    } else if (!blockEnded_ && (element.topLevel || pushedBlock || tag == "li"sv)) {
        blockEnded_ = true;
        writeLineBreak();
    }

    if (tag == "blockquote"sv) inQuote_ = false;
    else if (tag == "pre"sv) inCodeBlock_ = false;
    else if (tag == "li"sv) {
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

void MarkdownToDelta::writeLineBreak() { append("\n"sv, blockAttributes()); }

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
    delta_.insert(QString::fromUtf8(pending_.data(), static_cast<qsizetype>(pending_.size())), pendingAttributes_);
    pending_.clear();
}

const AttributeMap& MarkdownToDelta::inlineAttributes() {
    static const AttributeMap none;
    return inlineStack_.empty() ? none : inlineStack_.back();
}

const AttributeMap& MarkdownToDelta::blockAttributes() {
    if (blockDirty_) {
        blockDirty_ = false;
        std::vector<Attribute> list;
        if (listDepth_ > 0) list.push_back(Attribute::getIndentLevel(listDepth_));
        bool hasExclusive = false;
        for (const auto& entry : blockStack_) {
            for (const auto& attribute : entry) {
                // The outermost heading, list, code block or quotation wins.
                if (isExclusive(attribute)) {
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
