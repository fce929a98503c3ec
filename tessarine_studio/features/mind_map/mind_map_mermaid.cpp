#include "features/mind_map/mind_map_mermaid.h"

#include "features/mind_map/mind_map_layout.h"

#include <QSet>

namespace tessarine_studio {

namespace {

// Brackets and parentheses would close or open a node shape, and a leading "::" starts an icon
// or a class line; such a text goes between double quotes, which the reader takes literally.
bool needsQuotes(const QString& label) {
    static const QString shapes = QStringLiteral("()[]{}");
    for (QChar c : label)
        if (shapes.contains(c)) return true;
    return label.trimmed().startsWith(QStringLiteral("::"));
}

// The syntax has no escapes: a double quote becomes a single one and a line break a space.
QString plain(const QString& text) {
    QString label = text;
    label.replace(QLatin1Char('"'), QLatin1Char('\''));
    label.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    label.replace(QLatin1Char('\n'), QLatin1Char(' '));
    label.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return label;
}

QString quoted(const QString& label) { return QLatin1Char('"') + label + QLatin1Char('"'); }

}  // namespace

QString buildMindMapMermaid(const MindMapContent& content, const QString& mapName) {
    QString out = QStringLiteral("mindmap\n");
    if (content.nodes.empty()) {
        const QString name = plain(mapName);
        out += QStringLiteral("  root((") + (needsQuotes(name) ? quoted(name) : name) + QStringLiteral("))\n");
        return out;
    }
    const auto children = mindMapChildIds(content);
    QHash<QString, const MindMapNode*> byId;
    for (const MindMapNode& n : content.nodes)
        if (!byId.contains(n.id)) byId.insert(n.id, &n);
    QSet<QString> written;
    int quotedNodes = 0;

    auto line = [&](const MindMapNode& node, int depth) {
        const QString label = plain(node.text);
        const QString indent(2 * (depth + 1), QLatin1Char(' '));
        if (depth == 0) {
            out += indent + QStringLiteral(" root((") + (needsQuotes(label) ? quoted(label) : label) +
                   QStringLiteral("))\n");
        } else if (needsQuotes(label)) {
            // A quoted text needs a node id in front of its shape.
            out += indent + QLatin1Char(' ') + QStringLiteral("n%1[").arg(++quotedNodes) + quoted(label) +
                   QStringLiteral("]\n");
        } else {
            out += indent + QLatin1Char(' ') + label + QLatin1Char('\n');
        }
    };

    // Depth first, pre-order, each node at its first place only.
    auto write = [&](const QString& start, int startDepth) {
        struct Frame {
            const std::vector<QString>* kids;
            std::size_t next;
            int depth;
        };
        std::vector<Frame> stack;
        auto enter = [&](const QString& id, int depth) {
            if (written.contains(id)) return;
            const MindMapNode* node = byId.value(id);
            if (!node) return;
            written.insert(id);
            line(*node, depth);
            if (const auto* kids = children.find(id)) stack.push_back({kids, 0, depth + 1});
        };
        enter(start, startDepth);
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next >= f.kids->size()) {
                stack.pop_back();
                continue;
            }
            const QString& kid = (*f.kids)[f.next++];
            enter(kid, f.depth);
        }
    };

    write(*mindMapRootId(content), 0);
    for (const MindMapNode& n : content.nodes) write(n.id, 1);
    return out;
}

QString mindMapExportBaseName(const QString& mapName) {
    static const QString refused = QStringLiteral("<>:\"/\\|?*");
    QString base;
    base.reserve(mapName.size());
    for (QChar c : mapName) {
        if (c.unicode() < 0x20 || refused.contains(c)) continue;
        base += c;
    }
    return base.trimmed();
}

}  // namespace tessarine_studio
