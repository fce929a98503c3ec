// HTML elements and styles to Delta attributes. Only the formats the studio edits are taken:
// colours, fonts and sizes of pasted text are left behind so that the author's own styles rule.
#include "common/html_tree.h"
#include "document/attribute.h"

#include <QRegularExpression>

namespace rich_text_editor::html {

namespace {

bool oneOf(const QString& name, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (name == QLatin1String(n)) return true;
    }
    return false;
}

// Elements whose content is not text of the document.
bool isSkipped(const QString& name) {
    // Returning early on these drops the whole subtree, so script source or a page title never
    // becomes text.
    return oneOf(name, {"script", "style", "head", "title", "meta", "link", "noscript", "template", "iframe", "object",
                        "svg", "math", "select", "option", "button", "input", "textarea", "base"});
}

bool isBlock(const QString& name) {
    return oneOf(name, {"p",          "div",  "h1",      "h2",    "h3",       "h4",         "h5",      "h6",
                        "blockquote", "pre",  "ul",      "ol",    "li",       "section",    "article", "header",
                        "footer",     "main", "nav",     "aside", "figure",   "figcaption", "address", "center",
                        "dl",         "dt",   "dd",      "table", "thead",    "tbody",      "tfoot",   "tr",
                        "td",         "th",   "caption", "form",  "fieldset", "details",    "summary", "hr"});
}

// Blocks that stand for a line even when they are empty.
bool isLineBlock(const QString& name) { return oneOf(name, {"p", "h1", "h2", "h3", "h4", "h5", "h6", "li", "pre"}); }

// The value of a CSS property in an inline style, lower case; empty when absent.
QString cssValue(const QString& style, const QString& property) {
    // The name must follow the start or a semicolon and be followed by a colon, so
    // "text-decoration" does not match "text-decoration-line: underline". The match is
    // case-sensitive, so callers lower the style first.
    const QRegularExpression expression(QStringLiteral("(?:^|;)\\s*") + QRegularExpression::escape(property) +
                                        QStringLiteral("\\s*:\\s*([^;]+)"));
    const QRegularExpressionMatch match = expression.match(style);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

// Decides by the scheme alone. "docs/a.html" and "#top" have none and pass; "javascript:x" is
// refused, and the anchor's text then stays without a link.
bool isSafeLink(const QString& href) {
    static const QRegularExpression scheme(QStringLiteral("^\\s*([a-zA-Z][a-zA-Z0-9+.\\-]*):"));
    const QRegularExpressionMatch match = scheme.match(href);
    if (!match.hasMatch()) return true;  // relative or a fragment
    const QString name = match.captured(1).toLower();
    return oneOf(name, {"http", "https", "mailto", "ftp", "tel"});
}

// Walks the tree once in document order and appends to one Delta. Text carries the inline formats
// in force, while block formats go on the line break that ends a line, so each break must be
// written while the frames of its line are still on the stack.
class Converter {
public:
    // Good for one run: the Delta is moved out and the other state is not reset.
    Delta run(const xmlNode* node) {
        visit(node);
        return std::move(delta_);
    }

private:
    // What one open element adds. A null inside inlineAttrs switches an inherited format off, as a
    // span with "font-weight: normal" does within a bold element.
    struct Frame {
        Json inlineAttrs;  // object or null
        Json blockAttrs;   // object or null
    };

    void visit(const xmlNode* node) {
        // Comments, processing instructions and the rest carry no text.
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) text(textContent(node));
        else if (node->type == XML_ELEMENT_NODE) element(node);
    }

    void children(const xmlNode* node) {
        for (const xmlNode* child = node->children; child; child = child->next) visit(child);
    }

    void element(const xmlNode* node) {
        const QString name = localName(node);
        if (isSkipped(name)) return;
        // The document's own frame writes no line: inline content at its end stays open, so that
        // a pasted phrase joins the line it is pasted into.
        if (name == QLatin1String("html") || name == QLatin1String("body")) {
            children(node);
            return;
        }
        // A break ends the line but keeps the open state. In "<p>a<br></p>" the line stays open,
        // so closing the paragraph adds a second break and leaves an empty line; "<p><br></p>" was
        // not open and gives just one.
        if (name == QLatin1String("br")) {
            const bool wasOpen = lineOpen_;
            newline();
            lineOpen_ = wasOpen;
            return;
        }
        // An image sits within a line like text, so it opens the line and the enclosing block will
        // end it. Without a usable source nothing is written.
        if (name == QLatin1String("img")) {
            const QString src = attribute(node, "src").value_or(QString()).trimmed();
            if (!src.isEmpty() && !src.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive)) {
                delta_.insertData(Json{{"image", src.toStdString()}});
                lineOpen_ = true;
            }
            return;
        }
        // A divider takes a line of its own: open text is ended before it and a break follows it.
        // This branch returns before the general block handling, so no frame is pushed.
        if (name == QLatin1String("hr")) {
            if (lineOpen_) newline();
            delta_.insertData(Json{{"divider", "hr"}});
            newline();
            return;
        }
        if (name == QLatin1String("video")) {
            const QString src = attribute(node, "src").value_or(QString()).trimmed();
            if (!src.isEmpty()) {
                if (lineOpen_) newline();
                delta_.insertData(Json{{"video", src.toStdString()}});
                newline();
            }
            return;
        }

        const bool block = isBlock(name);
        // Text before a block is ended before the new frame goes on, so it keeps the outer
        // formats. In an item holding "a" and then a nested list, "a" gets the outer item's list
        // format.
        if (block && lineOpen_) newline();
        // Both sets are read before this element changes lists_ or pre_. An item therefore sees
        // the lists around it, and a code element inside pre finds pre_ already raised.
        Frame frame{inlineAttributes(node, name), block ? blockAttributes(node, name) : Json()};
        const bool isList = name == QLatin1String("ul") || name == QLatin1String("ol");
        if (isList) lists_.push_back(name == QLatin1String("ol") ? "ordered" : "bullet");
        if (name == QLatin1String("pre")) ++pre_;
        frames_.push_back(std::move(frame));
        effectiveDirty_ = true;

        // The length before the children tells an empty block from one that already wrote its
        // lines. An empty paragraph still yields one break, an empty div none, and an item whose
        // inner paragraph ended the line gets no second break.
        const qint64 before = delta_.length();
        children(node);
        if (block && (lineOpen_ || (isLineBlock(name) && delta_.length() == before))) newline();

        // Popped only after the closing break, which needs this element's block formats. The
        // merged maps are stale again from here.
        frames_.pop_back();
        effectiveDirty_ = true;
        if (name == QLatin1String("pre")) --pre_;
        if (isList) lists_.pop_back();
    }

    // Called for blocks as well, so a paragraph styled bold makes its text bold. The style is read
    // after the tag and overrides it: a b element with "font-weight: normal" ends up with bold
    // null. Having nothing to say gives null, which refresh() skips.
    Json inlineAttributes(const xmlNode* node, const QString& name) const {
        Json attrs = Json::object();
        if (oneOf(name, {"b", "strong"})) attrs["bold"] = true;
        else if (oneOf(name, {"i", "em", "cite", "dfn", "var"})) attrs["italic"] = true;
        else if (oneOf(name, {"u", "ins"})) attrs["underline"] = true;
        else if (oneOf(name, {"s", "strike", "del"})) attrs["strike"] = true;
        else if (oneOf(name, {"code", "kbd", "samp", "tt"}) && pre_ == 0) attrs["code"] = true;
        else if (name == QLatin1String("sup")) attrs["script"] = "super";
        else if (name == QLatin1String("sub")) attrs["script"] = "sub";
        else if (name == QLatin1String("small")) attrs["small"] = true;
        else if (name == QLatin1String("a")) {
            const std::optional<QString> href = attribute(node, "href");
            if (href && !href->trimmed().isEmpty() && isSafeLink(*href)) attrs["link"] = href->trimmed().toStdString();
        }
        if (const std::optional<QString> style = attribute(node, "style")) {
            const QString css = style->toLower();
            const QString weight = cssValue(css, QStringLiteral("font-weight"));
            if (oneOf(weight, {"bold", "bolder", "600", "700", "800", "900"})) attrs["bold"] = true;
            else if (oneOf(weight, {"normal", "lighter", "100", "200", "300", "400", "500"})) attrs["bold"] = nullptr;
            const QString fontStyle = cssValue(css, QStringLiteral("font-style"));
            if (oneOf(fontStyle, {"italic", "oblique"})) attrs["italic"] = true;
            else if (fontStyle == QLatin1String("normal")) attrs["italic"] = nullptr;
            // The longhand is preferred; the shorthand is read only when it is absent. The
            // shorthand may list several words, so "underline line-through" sets both formats,
            // hence the search instead of an exact comparison.
            QString decoration = cssValue(css, QStringLiteral("text-decoration-line"));
            if (decoration.isEmpty()) decoration = cssValue(css, QStringLiteral("text-decoration"));
            if (decoration.contains(QLatin1String("underline"))) attrs["underline"] = true;
            if (decoration.contains(QLatin1String("line-through"))) attrs["strike"] = true;
            // Nulls, not missing keys: refresh() needs them to remove an underline or strike set
            // by an outer element.
            if (decoration.startsWith(QLatin1String("none"))) {
                attrs["underline"] = nullptr;
                attrs["strike"] = nullptr;
            }
            const QString vertical = cssValue(css, QStringLiteral("vertical-align"));
            if (vertical == QLatin1String("super")) attrs["script"] = "super";
            else if (vertical == QLatin1String("sub")) attrs["script"] = "sub";
        }
        return attrs.empty() ? Json() : attrs;
    }

    Json blockAttributes(const xmlNode* node, const QString& name) const {
        Json attrs = Json::object();
        // The digit test keeps other two-letter names such as "hr" out; "h3" gives header 3.
        if (name.size() == 2 && name.at(0) == QLatin1Char('h') && name.at(1) >= QLatin1Char('1') &&
            name.at(1) <= QLatin1Char('6')) {
            attrs["header"] = name.at(1).digitValue();
        } else if (name == QLatin1String("blockquote")) {
            attrs["blockquote"] = true;
        } else if (name == QLatin1String("pre")) {
            attrs["code-block"] = true;
        } else if (name == QLatin1String("li") && !lists_.empty()) {
            // An item outside any list gets no list format and becomes an ordinary line. Indent
            // counts the lists around the innermost one, up to 5: one list writes no indent, two
            // give 1, seven give 5.
            attrs["list"] = lists_.back();
            if (lists_.size() > 1) attrs["indent"] = static_cast<int>(std::min<std::size_t>(lists_.size() - 1, 5));
        } else if (name == QLatin1String("center")) {
            attrs["align"] = "center";
        }
        // A text-align in the style beats the align attribute, and either beats the value a center
        // element set above, since it is assigned last. Only the three listed values are written.
        QString align = attribute(node, "align").value_or(QString()).trimmed().toLower();
        if (const std::optional<QString> style = attribute(node, "style")) {
            const QString textAlign = cssValue(style->toLower(), QStringLiteral("text-align"));
            if (!textAlign.isEmpty()) align = textAlign;
        }
        if (oneOf(align, {"center", "right", "justify"})) attrs["align"] = align.toStdString();
        if (attribute(node, "dir").value_or(QString()).trimmed().toLower() == QLatin1String("rtl")) {
            attrs["direction"] = "rtl";
        }
        return attrs.empty() ? Json() : attrs;
    }

    const AttributeMap& inlineMap() {
        refresh();
        return inlineMap_;
    }
    const AttributeMap& blockMap() {
        refresh();
        return blockMap_;
    }

    // Rebuilds both maps by laying the frames over each other from outermost to innermost, so the
    // inner element wins. It runs only when text or a break is written after the stack changed; a
    // push or pop that does not set effectiveDirty_ would leave old formats in use.
    void refresh() {
        if (!effectiveDirty_) return;
        effectiveDirty_ = false;
        Json inlineAttrs = Json::object();
        Json blockAttrs = Json::object();
        for (const Frame& frame : frames_) {
            if (frame.inlineAttrs.is_object()) {
                for (auto it = frame.inlineAttrs.begin(); it != frame.inlineAttrs.end(); ++it) {
                    // Null removes the key instead of being stored, so the finished map holds just
                    // formats that are on.
                    if (it.value().is_null()) inlineAttrs.erase(it.key());
                    else inlineAttrs[it.key()] = it.value();
                }
            }
            if (frame.blockAttrs.is_object()) {
                for (auto it = frame.blockAttrs.begin(); it != frame.blockAttrs.end(); ++it) {
                    // An inner heading, list, code block or quotation replaces an outer one.
                    if (Attribute::isExclusiveBlockKey(it.key())) {
                        // Clearing the whole group first matters because the outer key can be a
                        // different one: a heading inside a quotation must drop "blockquote",
                        // which assigning "header" alone would leave.
                        for (const auto& key : Attribute::exclusiveBlockKeys()) blockAttrs.erase(key);
                    }
                    blockAttrs[it.key()] = it.value();
                }
            }
        }
        inlineMap_ = AttributeMap(std::move(inlineAttrs));
        blockMap_ = AttributeMap(std::move(blockAttrs));
    }

    // Ends the current line with the block formats of the elements open now, so call it before
    // popping the frame the line belongs to.
    void newline() {
        delta_.insert(QStringLiteral("\n"), blockMap());
        lineOpen_ = false;
    }

    void text(QString value) {
        // Preformatted text keeps its spaces, and each line break in it ends a code line. "a\n"
        // splits into "a" and an empty part, which leaves the line closed, so the end of the pre
        // element adds no further break.
        if (pre_ > 0) {
            value.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            const QStringList parts = value.split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < parts.size(); ++i) {
                if (i > 0) newline();
                if (!parts[i].isEmpty()) {
                    delta_.insert(parts[i], inlineMap());
                    lineOpen_ = true;
                }
            }
            return;
        }
        // Source line breaks and tabs are formatting, read as one space; plain spaces are kept,
        // so that leading spaces (indents) survive.
        static const QRegularExpression layout(QStringLiteral("[ \\t\\r\\n\\f]*[\\t\\r\\n\\f][ \\t\\r\\n\\f]*"));
        // Must be found before the replacement, which turns a leading line break into a space that
        // looks like a typed one.
        bool startsWithLayout = false;
        for (qsizetype i = 0; i < value.size() && value.at(i).isSpace(); ++i) {
            if (value.at(i) != QLatin1Char(' ')) startsWithLayout = true;
        }
        value.replace(layout, QStringLiteral(" "));
        // At the start of a line, blank text between blocks is dropped; a paragraph holding just a
        // no-break space thus counts as empty and still gets its break. "\n  Hello" becomes
        // "Hello", but "    Hello" keeps its four spaces. On an open line the space stays, since
        // it separates words.
        if (!lineOpen_) {
            if (value.trimmed().isEmpty()) return;
            if (startsWithLayout && value.startsWith(QLatin1Char(' '))) value.remove(0, 1);
        }
        if (value.isEmpty()) return;
        delta_.insert(value, inlineMap());
        lineOpen_ = true;
    }

    Delta delta_;
    std::vector<Frame> frames_;
    // The open lists, innermost last. The pointers refer to string literals, so nothing here owns
    // or frees them.
    std::vector<const char*> lists_;
    AttributeMap inlineMap_;
    AttributeMap blockMap_;
    bool effectiveDirty_ = true;
    // Whether the current line still needs a break. Text and images set it, newline() clears it,
    // and the br branch restores it.
    bool lineOpen_ = false;
    // A depth, not a flag, so that leaving a nested pre does not end the outer one.
    int pre_ = 0;
};

}  // namespace

// Null is accepted because a document without a root element yields it; the result is then an
// empty Delta.
Delta toDelta(const xmlNode* node) {
    if (!node) return {};
    return Converter().run(node);
}

}  // namespace rich_text_editor::html
