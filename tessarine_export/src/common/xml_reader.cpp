/*
 * Turns the token stream of QXmlStreamReader into a tree and offers lookups on it. Both parse()
 * overloads set up a reader and hand it to XmlBuilder, which stores the nodes in one deque and
 * links them by plain pointers. The nodes therefore live as long as the document that owns them,
 * and pointers returned by the lookups must not outlive it. The deque is filled in document order,
 * which the searches over a whole document rely on.
 */
#include "common/xml_reader.h"

#include <QXmlStreamReader>

namespace tessarine_export {

// The pointer leads into this node's own attribute list. It tells a missing attribute (nullptr)
// from one that is present but empty, a difference attributeOr() keeps by using the fallback only
// for a missing one.
const QString* XmlNode::attribute(QStringView attributeName) const {
    for (const XmlAttribute& a : attributes)
        if (a.name == attributeName) return &a.value;
    return nullptr;
}

QString XmlNode::attributeOr(QStringView attributeName, const QString& fallback) const {
    const QString* value = attribute(attributeName);
    return value ? *value : fallback;
}

// Ignores the prefix, so "p" finds both "w:p" and "p", whichever comes first; firstChildNamed()
// tells them apart.
const XmlNode* XmlNode::firstChild(QStringView local) const {
    for (const XmlNode* child : children)
        if (!child->isText && child->localName == local) return child;
    return nullptr;
}

const XmlNode* XmlNode::firstChildNamed(QStringView qualified) const {
    for (const XmlNode* child : children)
        if (!child->isText && child->name == qualified) return child;
    return nullptr;
}

// Skips text inside child elements: for <a>x<b>y</b>z</a> this gives "xz", while deepText() gives
// "xyz".
QString XmlNode::ownText() const {
    QString out;
    for (const XmlNode* child : children)
        if (child->isText) out += child->text;
    return out;
}

void XmlNode::appendDeepText(QString& out) const {
    // Iterative: a deep tree must not exhaust the call stack.
    std::vector<std::pair<const XmlNode*, size_t>> stack{{this, 0}};
    // The stack holds the path from this node down to the current one, each with the index of its
    // next child to visit.
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (node->isText) {
            out += node->text;
            stack.pop_back();
            continue;
        }
        if (next >= node->children.size()) {
            stack.pop_back();
            continue;
        }
        // The index must advance before the push: push_back may move the stack's storage, after
        // which node and next no longer refer to anything.
        const XmlNode* child = node->children[next++];
        stack.push_back({child, 0});
    }
}

QString XmlNode::deepText() const {
    QString out;
    appendDeepText(out);
    return out;
}

struct XmlBuilder {
    static XmlDocument build(QXmlStreamReader& xml, XmlLimits limits) {
        XmlDocument doc;
        std::vector<XmlNode*> open;
        // The line number is read when the message is built, so it is where the reader stands at
        // that moment. The reason goes in last, so percent signs in it are not taken for
        // placeholders.
        auto message = [&](const QString& why) {
            return QStringLiteral("The XML is refused at line %1: %2").arg(xml.lineNumber()).arg(why);
        };
        auto fail = [&](const QString& why) { return ReadError(message(why)); };
        auto refuse = [&](const QString& why) { return RefusedInput(message(why)); };
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
                case QXmlStreamReader::DTD:
                    throw refuse(QStringLiteral("it has a document type declaration, which is not accepted."));
                case QXmlStreamReader::StartElement: {
                    // open holds the ancestors of the new element, so with a limit of 512 the
                    // 512th level is still accepted and the 513th is refused.
                    if (int(open.size()) >= limits.maxDepth)
                        throw refuse(QStringLiteral("elements are nested deeper than %1.").arg(limits.maxDepth));
                    // Adding at the end of a deque leaves references to its other elements valid,
                    // which the pointers in open and children depend on. A vector would break them
                    // when it grows.
                    XmlNode& node = doc.nodes_.emplace_back();
                    node.name = xml.qualifiedName().toString();
                    const qsizetype colon = node.name.indexOf(u':');
                    node.localName = colon < 0 ? node.name : node.name.mid(colon + 1);
                    const QXmlStreamAttributes attributes = xml.attributes();
                    node.attributes.reserve(size_t(attributes.size()));
                    for (const QXmlStreamAttribute& a : attributes) {
                        // The local part has to be taken before name is moved into the attribute:
                        // "w:val" has its colon at 1, so mid(2) gives "val".
                        QString name = a.qualifiedName().toString();
                        const qsizetype c = name.indexOf(u':');
                        QString local = c < 0 ? name : name.mid(c + 1);
                        node.attributes.push_back({std::move(name), std::move(local), a.value().toString()});
                    }
                    if (open.empty()) {
                        doc.root_ = &node;
                    } else {
                        open.back()->children.push_back(&node);
                    }
                    open.push_back(&node);
                    break;
                }
                case QXmlStreamReader::EndElement:
                    if (!open.empty()) open.pop_back();
                    break;
                case QXmlStreamReader::Characters:
                    // Text outside the root element, such as a line break after it, has no parent
                    // and is dropped. Inside, each token becomes its own text node, white space
                    // between elements included.
                    if (!open.empty()) {
                        XmlNode& text = doc.nodes_.emplace_back();
                        text.isText = true;
                        text.text = xml.text().toString();
                        open.back()->children.push_back(&text);
                    }
                    break;
                case QXmlStreamReader::EntityReference:
                    // Only reachable through a declaration, which is refused above; never expand or drop
                    // silently.
                    throw refuse(QStringLiteral("it refers to an entity, which is not accepted."));
                default:
                    break;
            }
        }
        // A syntax error ends the loop through atEnd(), so it has to be looked for here; the
        // partly built tree is then discarded.
        if (xml.hasError()) throw fail(xml.errorString());
        if (!doc.root_) throw fail(QStringLiteral("it holds no element."));
        return doc;
    }
};

XmlDocument XmlDocument::parse(const QByteArray& bytes, XmlLimits limits) {
    QXmlStreamReader xml(bytes);
    // Without namespace processing a prefix needs no declaration, and names arrive whole, which is
    // why the builder splits them at the colon itself.
    xml.setNamespaceProcessing(false);
    return XmlBuilder::build(xml, limits);
}

XmlDocument XmlDocument::parse(const QString& text, XmlLimits limits) {
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(false);
    return XmlBuilder::build(xml, limits);
}

const XmlNode* XmlDocument::findFirst(QStringView name) const {
    // Start tags add nodes in the order they are met, so a plain scan gives document order. It
    // covers the root and costs time in proportion to the whole document.
    for (const XmlNode& node : nodes_)
        if (!node.isText && node.name == name) return &node;
    return nullptr;
}

std::vector<const XmlNode*> XmlDocument::findAll(QStringView name) const {
    std::vector<const XmlNode*> out;
    for (const XmlNode& node : nodes_)
        if (!node.isText && node.name == name) out.push_back(&node);
    return out;
}

}  // namespace tessarine_export
