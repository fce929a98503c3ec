#pragma once

// libxml2's HTML tree, parsed safely: no network, no entity definitions taken from the input,
// errors recovered from and never printed.
#include "delta/delta.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <QString>

#include <memory>

namespace rich_text_editor::html {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using HtmlDoc = std::unique_ptr<xmlDoc, DocFree>;

// Nothing when the text gives no document at all (empty input).
HtmlDoc parse(const QString& html);
// The body element, or nothing.
xmlNode* body(xmlDoc* doc);
// The lower-case local name of an element; empty for other nodes.
QString localName(const xmlNode* node);
bool isElement(const xmlNode* node, const char* name);
// An attribute's value; nothing when absent.
std::optional<QString> attribute(const xmlNode* node, const char* name);
// The concatenated text of a node and its descendants.
QString textContent(const xmlNode* node);
// The node printed back as HTML.
QString outerHtml(xmlDoc* doc, xmlNode* node);

// Converts a node (normally the body) and its descendants into a Delta of inserts.
Delta toDelta(const xmlNode* node);

}  // namespace rich_text_editor::html
