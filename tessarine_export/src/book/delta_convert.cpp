/*
 * Converts Delta JSON to Markdown or HTML. Both converters take the same path: parse the
 * operations, split them into lines of attributed segments, format the segments, then choose the
 * block from the line's own attributes. A list wins over a header, and a header over a quote.
 * Missing input, or input for which parseOps returns nothing, gives empty text, while a header or
 * list attribute of the wrong type throws DeltaTypeError.
 */
#include "book/delta_convert.h"

#include "book/delta_walk.h"
#include "common/xml_text.h"

#include <algorithm>
#include <vector>

namespace tessarine_export {

namespace {

using delta::Json;

struct Seg {
    std::string_view text;
    const Json* attrs;
};

struct Line {
    std::vector<Seg> segs;
    const Json* attrs = nullptr;
};

// Splits into lines; the views point into `ops`.
std::vector<Line> splitLines(const Json& ops) {
    std::vector<Line> lines;
    Line open;
    delta::walk(
        ops,
        [&](std::string_view text, const Json* attrs) {
            open.segs.push_back({text, attrs});
        },
        [&](const Json* attrs) {
            // A line's attributes come with its end, so the segments gathered so far are closed
            // under them.
            open.attrs = attrs;
            lines.push_back(std::move(open));
            open = Line{};
        });
    // Text after the last line end still becomes a line, with no block attributes.
    if (!open.segs.empty()) lines.push_back(std::move(open));
    return lines;
}

struct LineKind {
    std::optional<std::int64_t> header;
    const std::string* list = nullptr;
    bool blockquote = false;
};

LineKind lineKind(const Json* attrs) {
    LineKind k;
    if (!attrs) return k;
    if (const auto h = attrs->find("header"); h != attrs->end() && !h->is_null()) {
        if (!h->is_number_integer()) throw DeltaTypeError("The header attribute is not a whole number.");
        // A value too large for int64 would turn negative and end up as level 1, so unsigned ones
        // are capped at 6 before the cast. Negative ones pass through and clampHeader raises them
        // to 1.
        k.header = h->is_number_unsigned() ? std::int64_t(std::min<std::uint64_t>(h->get<std::uint64_t>(), 6))
                                           : h->get<std::int64_t>();
    }
    if (const auto l = attrs->find("list"); l != attrs->end() && !l->is_null()) {
        if (!l->is_string()) throw DeltaTypeError("The list attribute is not text.");
        k.list = &l->get_ref<const std::string&>();
    }
    k.blockquote = delta::flag(attrs, "blockquote");
    return k;
}

int clampHeader(std::int64_t h) { return int(std::clamp<std::int64_t>(h, 1, 6)); }

void wrap(std::string& s, std::string_view mark) {
    s.insert(0, mark);
    s += mark;
}

// Only links a reader can follow safely: web pages and mail.
bool safeLink(std::string_view link) {
    const std::string_view t = delta::trimmed(link);
    std::string scheme;
    for (char c : t) {
        if (c == ':') break;
        scheme += char(std::tolower(static_cast<unsigned char>(c)));
        // No accepted scheme is longer than 6 letters, so a long run without a colon is given up
        // early.
        if (scheme.size() > 8) return false;
    }
    // No colon was found, so a relative target such as "page" is refused.
    if (scheme.size() == t.size()) return false;
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

}  // namespace

// Text as Markdown shows it: angle brackets as entities, so no raw HTML reaches a renderer.
std::string DeltaConvert::markdownText(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        if (c == '<') {
            s += "&lt;";
        } else if (c == '>') {
            s += "&gt;";
        } else {
            s += c;
        }
    }
    return s;
}

namespace {

// A link target that cannot end the link early or open a tag.
std::string markdownLinkTarget(std::string_view link) {
    std::string s;
    for (char c : delta::trimmed(link)) {
        switch (c) {
            case ' ': s += "%20"; break;
            case '(': s += "%28"; break;
            case ')': s += "%29"; break;
            case '<': s += "%3C"; break;
            case '>': s += "%3E"; break;
            default:
                // Drops control characters such as line breaks; the unsigned cast keeps UTF-8
                // bytes, which would be negative as signed char.
                if (static_cast<unsigned char>(c) >= 0x20) s += c;
        }
    }
    return s;
}

std::string inlineMd(std::string_view text, const Json* attrs) {
    // Escaping comes before the marks. Each wrap encloses the ones before it, so code is innermost
    // and the link outermost: bold and italic x gives ***x***.
    std::string s = DeltaConvert::markdownText(text);
    if (!attrs) return s;
    if (delta::flag(attrs, "code")) wrap(s, "`");
    if (delta::flag(attrs, "bold")) wrap(s, "**");
    if (delta::flag(attrs, "italic")) wrap(s, "*");
    if (delta::flag(attrs, "strike")) wrap(s, "~~");
    // Links other than web pages and mail (javascript:, data:, file:) keep only their text.
    if (const std::string* link = delta::text(attrs, "link"); link && !link->empty() && safeLink(*link)) {
        s = "[" + s + "](" + markdownLinkTarget(*link) + ")";
    }
    return s;
}

void element(std::string& out, std::string_view tag, std::string_view body) {
    out += '<';
    out += tag;
    out += '>';
    out += body;
    out += "</";
    out += tag;
    out += '>';
}

std::string inlineHtml(std::string_view text, const Json* attrs) {
    std::string s = DeltaConvert::_escapeHtml(text);
    if (!attrs) return s;
    // The order of the pairs is the nesting from inside out: bold italic text has strong inside
    // em.
    for (const auto& [key, tag] :
         {std::pair{"code", "code"}, {"bold", "strong"}, {"italic", "em"}, {"underline", "u"}, {"strike", "s"}}) {
        if (delta::flag(attrs, key)) {
            std::string w;
            element(w, tag, s);
            s = std::move(w);
        }
    }
    if (const std::string* link = delta::text(attrs, "link"); link && !link->empty() && safeLink(*link)) {
        std::string w = "<a href=\"";
        // The quote is escaped as well, since the link stands inside a quoted attribute.
        xml::appendEscaped(w, *link, xml::kEscapeMarkup | xml::kEscapeQuote);
        w += "\">";
        w += s;
        w += "</a>";
        s = std::move(w);
    }
    return s;
}

std::string trimmedCopy(const std::string& s) { return std::string(delta::trimmed(s)); }

}  // namespace

std::string DeltaConvert::_escapeHtml(std::string_view text) { return xml::escaped(text, xml::kEscapeMarkup); }

std::string DeltaConvert::toMarkdown(std::optional<std::string_view> deltaJson) {
    if (!deltaJson) return {};
    const std::optional<Json> ops = delta::parseOps(*deltaJson);
    if (!ops) return {};
    std::string out;
    int counter = 0;
    for (const Line& line : splitLines(*ops)) {
        std::string text;
        for (const Seg& seg : line.segs) text += inlineMd(seg.text, seg.attrs);
        // Cuts the string to the length of its trimmed view; trailing spaces could otherwise read
        // as a Markdown line break.
        text.resize(delta::trimmedRight(text).size());
        const LineKind k = lineKind(line.attrs);
        if (k.list && *k.list == "ordered") {
            out += std::to_string(++counter);
            out += ". ";
            out += text;
            out += '\n';
            continue;
        }
        // Any line that is not ordered restarts the numbering: ordered, ordered, bullet, ordered
        // gives 1, 2, a dash and 1.
        counter = 0;
        if (k.list && *k.list == "bullet") {
            out += "- " + text + "\n";
        } else if (k.header) {
            out.append(std::size_t(clampHeader(*k.header)), '#');
            out += ' ' + text + "\n\n";
        } else if (k.blockquote) {
            out += "> " + text + "\n";
        } else if (!text.empty()) {
            out += text + "\n\n";
        } else {
            out += '\n';
        }
    }
    return trimmedCopy(out);
}

std::string DeltaConvert::toHtml(std::optional<std::string_view> deltaJson) {
    if (!deltaJson) return {};
    const std::optional<Json> ops = delta::parseOps(*deltaJson);
    if (!ops) return {};
    std::string out;
    // Name of the list tag still open, or null; items of one kind in a row share it.
    const char* openList = nullptr;
    auto closeList = [&] {
        if (!openList) return;
        out += "</";
        out += openList;
        out += ">\n";
        openList = nullptr;
    };
    for (const Line& line : splitLines(*ops)) {
        std::string text;
        for (const Seg& seg : line.segs) text += inlineHtml(seg.text, seg.attrs);
        const LineKind k = lineKind(line.attrs);
        if (k.list && (*k.list == "ordered" || *k.list == "bullet")) {
            const char* tag = *k.list == "ordered" ? "ol" : "ul";
            // Compares the text, as equal literals need not share an address. A bullet after an
            // ordered item closes ol and opens ul.
            if (!openList || std::string_view(openList) != tag) {
                closeList();
                out += '<';
                out += tag;
                out += ">\n";
                openList = tag;
            }
            out += "  ";
            element(out, "li", text);
            out += '\n';
            continue;
        }
        // Must come before the block is written, or the block would land inside the list.
        closeList();
        if (k.header) {
            element(out, "h" + std::to_string(clampHeader(*k.header)), text);
            out += '\n';
        } else if (k.blockquote) {
            element(out, "blockquote", text);
            out += '\n';
        } else if (!delta::isBlank(text)) {
            // Blank plain lines leave no paragraph, while a blank header or quote is still
            // written.
            element(out, "p", text);
            out += '\n';
        }
    }
    // Closes a list that runs to the end of the text.
    closeList();
    return trimmedCopy(out);
}

}  // namespace tessarine_export
