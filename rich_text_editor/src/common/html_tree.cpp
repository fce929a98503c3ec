/*
 * Wraps libxml2 so that the converters deal in QString and optional values. parse() hands out an
 * owning document; the nodes found by the other functions belong to it and are valid only while it
 * lives. Strings that libxml2 allocates are copied and freed here, so callers release nothing.
 */
#include "common/html_tree.h"

#include <libxml/HTMLtree.h>

namespace rich_text_editor::html {

namespace {

QString fromXml(const xmlChar* text) {
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

}  // namespace

HtmlDoc parse(const QString& html) {
    const QByteArray bytes = html.toUtf8();
    // Blank input ends here, so callers must test the document before using it.
    if (bytes.trimmed().isEmpty()) return nullptr;
    // NONET: nothing is ever fetched. The encoding is fixed: the text is already Unicode, so a
    // <meta charset> in it must not re-decode it.
    const int options =
        HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_COMPACT;
    xmlDoc* doc = htmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, "UTF-8", options);
    return HtmlDoc(doc);
}

xmlNode* body(xmlDoc* doc) {
    xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (!root) return nullptr;
    if (isElement(root, "body")) return root;
    // Only the root and its direct children are looked at; a body nested deeper is not found.
    for (xmlNode* child = root->children; child; child = child->next) {
        if (isElement(child, "body")) return child;
    }
    return nullptr;
}

QString localName(const xmlNode* node) {
    if (!node || node->type != XML_ELEMENT_NODE) return {};
    return fromXml(node->name).toLower();
}

bool isElement(const xmlNode* node, const char* name) {
    return node && node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, BAD_CAST name) == 0;
}

// Names match in any case. An attribute present without a value gives an empty string, which
// differs from nothing: callers can tell "present" from "absent".
std::optional<QString> attribute(const xmlNode* node, const char* name) {
    if (!node || node->type != XML_ELEMENT_NODE) return std::nullopt;
    for (xmlAttr* attr = node->properties; attr; attr = attr->next) {
        if (xmlStrcasecmp(attr->name, BAD_CAST name) != 0) continue;
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNode*>(attr));
        QString result = fromXml(value);
        xmlFree(value);
        return result;
    }
    return std::nullopt;
}

QString textContent(const xmlNode* node) {
    xmlChar* value = xmlNodeGetContent(node);
    QString result = fromXml(value);
    xmlFree(value);
    return result;
}

QString outerHtml(xmlDoc* doc, xmlNode* node) {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlOutputBufferPtr output = xmlOutputBufferCreateBuffer(buffer, nullptr);
    // Unformatted: the printed tree keeps exactly the text nodes it has.
    htmlNodeDumpFormatOutput(output, doc, node, "UTF-8", 0);
    // Closing flushes the output into the buffer and must come before the content is read. The
    // buffer is separate and is freed only after the text has been copied.
    xmlOutputBufferClose(output);
    QString result = fromXml(xmlBufferContent(buffer));
    xmlBufferFree(buffer);
    return result;
}

}  // namespace rich_text_editor::html
