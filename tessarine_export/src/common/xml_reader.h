#pragma once

// XML parsed into a small tree with limits against hostile input.

#include "common/read_error.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <vector>

namespace tessarine_export {

struct XmlAttribute {
    QString name;       // as written, prefix included ("w:val")
    QString localName;  // after the prefix ("val")
    QString value;
};

// One node of a parsed document: an element, or a piece of text (text and CDATA alike).
// Namespaces are not resolved: names keep the prefix they were written with, so callers can
// match either the prefixed or the local name.
struct XmlNode {
    bool isText = false;
    QString name;       // elements: "w:p"; empty for text
    QString localName;  // elements: "p"
    QString text;       // text nodes only
    std::vector<XmlAttribute> attributes;
    std::vector<const XmlNode*> children;  // elements and text, in document order

    // The value of the attribute with this prefixed name, or nullptr.
    const QString* attribute(QStringView name) const;
    QString attributeOr(QStringView name, const QString& fallback = {}) const;
    // First child element with this local name, or nullptr.
    const XmlNode* firstChild(QStringView localName) const;
    // First child element with this prefixed name, or nullptr.
    const XmlNode* firstChildNamed(QStringView name) const;
    // The direct text children joined.
    QString ownText() const;
    // All text below this node, in document order.
    QString deepText() const;
    void appendDeepText(QString& out) const;
};

struct XmlLimits {
    int maxDepth = 512;
};

// A parsed document owning its nodes. parse() refuses a document type declaration (so no entity
// is ever declared, expanded or fetched) and elements nested deeper than maxDepth with RefusedInput,
// and throws ReadError for XML that is not well-formed; both messages give the reason and line.
class XmlDocument {
public:
    XmlDocument(XmlDocument&&) = default;
    XmlDocument& operator=(XmlDocument&&) = default;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    static XmlDocument parse(const QByteArray& bytes, XmlLimits limits = {});
    static XmlDocument parse(const QString& text, XmlLimits limits = {});

    const XmlNode* root() const { return root_; }
    // First element with this prefixed name anywhere, in document order, or nullptr.
    const XmlNode* findFirst(QStringView name) const;
    // Every element with this prefixed name, in document order.
    std::vector<const XmlNode*> findAll(QStringView name) const;

private:
    XmlDocument() = default;
    std::deque<XmlNode> nodes_;
    const XmlNode* root_ = nullptr;
    friend struct XmlBuilder;
};

}  // namespace tessarine_export
