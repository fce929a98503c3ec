/*
 * Reworks pasted HTML so that its line breaks, indents and paragraph gaps survive conversion. The
 * parsed body is edited in place in three passes: newlines in text become br elements, indented
 * paragraphs get leading spaces, and paragraphs get a closing br where a gap should show. The
 * result is either printed back as HTML or converted straight into a Delta.
 */
#include "controller/clipboard/html_paste.h"

#include "common/delta_x.h"
#include "common/html_tree.h"

#include <QRegularExpression>

#include <array>

namespace rich_text_editor {

namespace {

using namespace html;

bool isText(const xmlNode* node) { return node && node->type == XML_TEXT_NODE; }

xmlNode* newBr(xmlDoc* doc) { return xmlNewDocNode(doc, nullptr, BAD_CAST "br", nullptr); }

// The text is copied into the node, so the local byte array may go. The node belongs to the caller
// until it is linked into the tree.
xmlNode* newText(xmlDoc* doc, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return xmlNewDocText(doc, BAD_CAST bytes.constData());
}

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

void promoteTextNewlinesToBr(xmlDoc* doc, xmlNode* node) {
    if (isElement(node, "script") || isElement(node, "style")) return;
    // The children are listed first because the loop replaces nodes and adds siblings, which would
    // upset a walk along the live links.
    std::vector<xmlNode*> children;
    for (xmlNode* child = node->children; child; child = child->next) children.push_back(child);
    for (xmlNode* child : children) {
        if (!isText(child)) {
            if (child->type == XML_ELEMENT_NODE) promoteTextNewlinesToBr(doc, child);
            continue;
        }
        const QString text = textContent(child);
        // Blank text between elements is only source layout; turning its newlines into br elements
        // would add empty lines.
        if (!text.contains(QLatin1Char('\n')) || isBlank(text)) continue;
        // Newlines at either end are dropped, inner ones kept: "\na\n\nb\n" becomes a, br, br, b.
        // The text is not blank, so at least one part remains.
        QStringList parts = text.split(QLatin1Char('\n'));
        while (!parts.isEmpty() && parts.first().isEmpty()) parts.removeFirst();
        while (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
        // libxml2 merges a text node added next to another text node into that node, so the new
        // nodes go in front of an element that stands in for the old text.
        xmlNode* mark = xmlNewDocNode(doc, nullptr, BAD_CAST "span", nullptr);
        // Replacing only unlinks the old text node, so it must be freed separately. Each new node
        // then goes directly before the mark, which keeps the parts in order.
        xmlReplaceNode(child, mark);
        xmlFreeNode(child);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0) xmlAddPrevSibling(mark, newBr(doc));
            if (!parts[i].isEmpty()) xmlAddPrevSibling(mark, newText(doc, parts[i]));
        }
        xmlUnlinkNode(mark);
        xmlFreeNode(mark);
    }
}

void collectParagraphs(xmlNode* node, std::vector<xmlNode*>& out) {
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (isElement(child, "p")) out.push_back(child);
        collectParagraphs(child, out);
    }
}

// Paragraphs in document order, gathered before any change so that callers can edit the tree while
// looping.
std::vector<xmlNode*> paragraphs(xmlNode* body) {
    std::vector<xmlNode*> out;
    collectParagraphs(body, out);
    return out;
}

// True when the first text-indent or margin-left declaration is above zero. Units are stripped and
// do not count: "2em" reads as 2, "-18pt" as -18, and "auto" leaves no number and is ignored.
bool hasPositiveInlineIndent(const QString& style) {
    const QString css = style.toLower();
    static const QRegularExpression notNumber(QStringLiteral("[^\\d.\\-]"));
    for (const char* property : {"text-indent", "margin-left"}) {
        const QRegularExpression expression(QStringLiteral("(?:^|;)\\s*") + QLatin1String(property) +
                                            QStringLiteral("\\s*:\\s*([^;]+)"));
        const QRegularExpressionMatch match = expression.match(css);
        if (!match.hasMatch()) continue;
        QString number = match.captured(1);
        number.remove(notNumber);
        bool ok = false;
        const double value = number.toDouble(&ok);
        if (ok && value > 0) return true;
    }
    return false;
}

bool hasIndentClass(const xmlNode* node) {
    const std::optional<QString> classes = attribute(node, "class");
    if (!classes) return false;
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    for (const QString& part : classes->toLower().split(spaces)) {
        // Any class name containing "indent" counts, such as "text-indent2".
        if (part.contains(QLatin1String("indent"))) return true;
    }
    return false;
}

void applyParagraphIndents(xmlDoc* doc, xmlNode* body) {
    for (xmlNode* p : paragraphs(body)) {
        const bool indented = hasPositiveInlineIndent(attribute(p, "style").value_or(QString())) || hasIndentClass(p);
        if (!indented || isBlank(textContent(p))) continue;
        xmlNode* spaces = newText(doc, QStringLiteral("    "));
        // libxml2 may merge the spaces into a text node already there and free the new one, so
        // `spaces` must not be used after this.
        if (p->children) xmlAddPrevSibling(p->children, spaces);
        else xmlAddChild(p, spaces);
    }
}

// The next sibling that shows something: blank text and comments are skipped. Null means the
// paragraph is the last content of its parent.
const xmlNode* nextContentSibling(const xmlNode* node) {
    if (!node->parent) return nullptr;
    for (const xmlNode* sibling = node->next; sibling; sibling = sibling->next) {
        if (sibling->type == XML_ELEMENT_NODE) return sibling;
        if (isText(sibling) && !isBlank(textContent(sibling))) return sibling;
    }
    return nullptr;
}

// "p" is left out on purpose of the check in separateParagraphs: a paragraph followed by another
// one is the case that needs the extra break.
bool startsLineAnyway(const xmlNode* node) {
    if (!node || node->type != XML_ELEMENT_NODE) return false;
    static const std::array<const char*, 13> blocks = {"div", "li", "ul", "ol", "blockquote", "pre", "code",
                                                       "h1",  "h2", "h3", "h4", "h5",         "h6"};
    for (const char* name : blocks) {
        if (isElement(node, name)) return true;
    }
    return false;
}

// Adds a closing br so that a gap shows between paragraphs: "a" and "b" in two paragraphs convert
// to "a\n\nb\n". Blank paragraphs already make an empty line, and the last one has nothing to be
// separated from.
void separateParagraphs(xmlDoc* doc, xmlNode* body) {
    static const QRegularExpression rtlDirection(QStringLiteral("direction\\s*:\\s*rtl"));
    for (xmlNode* p : paragraphs(body)) {
        if (isBlank(textContent(p))) continue;
        const xmlNode* sibling = nextContentSibling(p);
        if (!sibling || startsLineAnyway(sibling)) continue;
        // Aligned and right-to-left paragraphs are left to the converter.
        const QString style = attribute(p, "style").value_or(QString()).toLower();
        if (attribute(p, "align") || style.contains(QLatin1String("text-align")) ||
            attribute(p, "dir").value_or(QString()).toLower() == QLatin1String("rtl") ||
            rtlDirection.match(style).hasMatch()) {
            continue;
        }
        // A paragraph already ending in br has its gap; a second one would double it.
        if (isElement(xmlGetLastChild(p), "br")) continue;
        xmlAddChild(p, newBr(doc));
    }
}

// The order matters. Newlines go first, because spaces put before a text starting with "\n" would
// be collapsed with it by the converter and the indent lost. Separation comes last and sees the br
// elements the first pass made.
void clean(xmlDoc* doc, xmlNode* body) {
    promoteTextNewlinesToBr(doc, body);
    applyParagraphIndents(doc, body);
    separateParagraphs(doc, body);
}

}  // namespace

// Returns the cleaned body element as HTML, or nothing when the input yields no body.
std::optional<QString> cleanPastedHtml(const QString& html) {
    HtmlDoc doc = parse(html);
    xmlNode* root = doc ? body(doc.get()) : nullptr;
    if (!root) return std::nullopt;
    clean(doc.get(), root);
    return outerHtml(doc.get(), root);
}

Delta pastedHtmlToDelta(const QString& html) {
    HtmlDoc doc = parse(html);
    xmlNode* root = doc ? body(doc.get()) : nullptr;
    // Without a body there is nothing to clean, so the plain conversion decides; blank input gives
    // an empty Delta there.
    if (!root) return DeltaX::fromHtml(html);
    clean(doc.get(), root);
    // The cleaned tree is converted as it stands, which is what printing and re-reading it gives;
    // from its root, since recovered markup can leave text outside the body.
    return toDelta(xmlDocGetRootElement(doc.get()));
}

}  // namespace rich_text_editor
