#include "features/mind_map/mind_map_layout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessarine_studio {

namespace {

// Walks every child list depth first, pre-order, adding each id once into `into`.
void walkInto(const MindMapIdMap<std::vector<QString>>& children, const QString& start, MindMapIdSet& into) {
    struct Frame {
        const std::vector<QString>* kids;
        std::size_t next;
    };
    std::vector<Frame> stack;
    if (const auto* kids = children.find(start)) stack.push_back({kids, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.kids->size()) {
            stack.pop_back();
            continue;
        }
        const QString& child = (*top.kids)[top.next++];
        if (!into.insert(child)) continue;
        if (const auto* kids = children.find(child)) stack.push_back({kids, 0});
    }
}

// The map as integers: every node id and every link target gets an index; only node ids have
// child lists.
struct Graph {
    QHash<QString, int> index;
    std::vector<QString> ids;
    std::vector<std::vector<int>> children;
    std::vector<bool> isKey;

    int add(const QString& id) {
        const auto it = index.constFind(id);
        if (it != index.constEnd()) return *it;
        const int i = int(ids.size());
        index.insert(id, i);
        ids.push_back(id);
        children.emplace_back();
        isKey.push_back(false);
        return i;
    }
};

Graph graphOf(const MindMapContent& content) {
    Graph g;
    for (const MindMapNode& n : content.nodes) g.isKey[g.add(n.id)] = true;
    for (const MindMapLink& l : content.links) {
        const auto from = g.index.constFind(l.fromNodeId);
        if (from == g.index.constEnd() || !g.isKey[*from]) continue;
        const int f = *from;
        const int t = g.add(l.toNodeId);
        g.children[f].push_back(t);
    }
    return g;
}

// Marks the indices that lie on a cycle (a strongly connected part of more than one index, or
// a link to itself). Iterative, so a long chain cannot exhaust the stack.
std::vector<bool> onCycle(const Graph& g) {
    const int n = int(g.ids.size());
    std::vector<int> order(n, -1), low(n, 0), component(n, -1);
    std::vector<bool> onStack(n, false), cyclic(n, false);
    std::vector<int> stack;
    int counter = 0, components = 0;
    struct Frame {
        int v;
        std::size_t next;
    };
    for (int root = 0; root < n; ++root) {
        if (order[root] >= 0) continue;
        std::vector<Frame> calls{{root, 0}};
        order[root] = low[root] = counter++;
        stack.push_back(root);
        onStack[root] = true;
        while (!calls.empty()) {
            Frame& f = calls.back();
            const auto& kids = g.children[f.v];
            if (f.next < kids.size()) {
                const int w = kids[f.next++];
                if (w == f.v) cyclic[w] = true;
                if (order[w] < 0) {
                    order[w] = low[w] = counter++;
                    stack.push_back(w);
                    onStack[w] = true;
                    calls.push_back({w, 0});
                } else if (onStack[w]) {
                    low[f.v] = std::min(low[f.v], order[w]);
                }
                continue;
            }
            const int v = f.v;
            calls.pop_back();
            if (!calls.empty()) low[calls.back().v] = std::min(low[calls.back().v], low[v]);
            if (low[v] != order[v]) continue;
            std::vector<int> members;
            int w;
            do {
                w = stack.back();
                stack.pop_back();
                onStack[w] = false;
                component[w] = components;
                members.push_back(w);
            } while (w != v);
            ++components;
            if (members.size() > 1)
                for (int m : members) cyclic[m] = true;
        }
    }
    return cyclic;
}

// The weight of a branch: the leaves below it, counting a shared child under every parent
// that reaches it. A node on no cycle weighs the same whatever path leads to it, so it is
// counted once; on a cycle the walk follows the path as it goes, within a work budget, after
// which each further branch counts as one leaf.
class LeafCounter {
public:
    explicit LeafCounter(const Graph& g)
        : g_(g), cyclic_(onCycle(g)), memo_(g.ids.size(), -1.0), seen_(g.ids.size(), false) {}

    // The weight of `kid` under `parent`, which alone is excluded at the start.
    double under(int parent, int kid) {
        seen_[parent] = true;
        const double w = weight(kid);
        seen_[parent] = false;
        return w;
    }

    static constexpr long kCycleBudget = 2'000'000;

private:
    double weight(int v) {
        if (!cyclic_[v]) return acyclic(v);
        if (++spent_ > kCycleBudget) return 1.0;
        // The kids are taken before this node joins the path, so a link to itself counts once.
        std::vector<int> kids;
        for (int kid : g_.children[v])
            if (!seen_[kid]) kids.push_back(kid);
        if (kids.empty()) return 1.0;
        const bool was = seen_[v];
        seen_[v] = true;
        double sum = 0;
        for (int kid : kids) sum += weight(kid);
        seen_[v] = was;
        return sum;
    }

    double acyclic(int v) {
        if (memo_[v] >= 0) return memo_[v];
        // No child of a node off every cycle can be on the current path.
        double sum = 0;
        for (int kid : g_.children[v]) sum += weight(kid);
        const double w = g_.children[v].empty() ? 1.0 : sum;
        memo_[v] = w;
        return w;
    }

    const Graph& g_;
    std::vector<bool> cyclic_;
    std::vector<double> memo_;
    std::vector<bool> seen_;
    long spent_ = 0;
};

}  // namespace

MindMapIdMap<std::vector<QString>> mindMapChildIds(const MindMapContent& content) {
    MindMapIdMap<std::vector<QString>> children;
    for (const MindMapNode& n : content.nodes) children.set(n.id, {});
    for (const MindMapLink& l : content.links)
        if (auto* kids = children.find(l.fromNodeId)) kids->push_back(l.toNodeId);
    return children;
}

MindMapIdSet mindMapDescendants(const MindMapContent& content, const QString& id) {
    MindMapIdSet result;
    walkInto(mindMapChildIds(content), id, result);
    return result;
}

MindMapIdSet mindMapSubtree(const MindMapContent& content, const QString& id) {
    MindMapIdSet result;
    result.insert(id);
    const MindMapIdSet descendants = mindMapDescendants(content, id);
    for (const QString& d : descendants.ids()) result.insert(d);
    return result;
}

MindMapIdSet mindMapHiddenNodeIds(const MindMapContent& content) {
    const auto children = mindMapChildIds(content);
    MindMapIdSet hidden;
    for (const MindMapNode& n : content.nodes)
        if (n.collapsed) walkInto(children, n.id, hidden);
    return hidden;
}

std::optional<QString> mindMapRootId(const MindMapContent& content) {
    if (content.nodes.empty()) return std::nullopt;
    QSet<QString> targets;
    for (const MindMapLink& l : content.links) targets.insert(l.toNodeId);
    for (const MindMapNode& n : content.nodes)
        if (!targets.contains(n.id)) return n.id;
    return content.nodes.front().id;
}

QSizeF measureMindMapText(const QString& text) {
    QFont font;
    font.setPixelSize(16);
    font.setWeight(QFont::Bold);
    const QFontMetricsF metrics(font);
    // One line: what follows a line break is not shown.
    const QString line = text.section(QLatin1Char('\n'), 0, 0);
    return QSizeF(metrics.horizontalAdvance(line), metrics.height());
}

QSizeF measureMindMapNode(const QString& text, const MindMapTextMeasure& measure) {
    const QSizeF laidOut = measure(text.isEmpty() ? QStringLiteral(" ") : text);
    return QSizeF(laidOut.width() + 32, laidOut.height() + 16);
}

MindMapPositions mindMapAutoLayout(const MindMapContent& content) {
    MindMapPositions positions;
    if (content.nodes.empty()) return positions;
    const Graph g = graphOf(content);
    LeafCounter leaves(g);
    std::vector<bool> placed(g.ids.size(), false);
    const double centreX = kMindMapCentre.x(), centreY = kMindMapCentre.y();

    // Depth first, as the recursion would: a branch is finished before its next sibling.
    struct Frame {
        int id;
        std::vector<int> kids;
        std::vector<double> weights;
        double total = 0, cursor = 0, span = 0;
        std::size_t next = 0;
        int depth = 0;
    };
    auto visit = [&](int id, double start, double end, int depth, std::vector<Frame>& stack) {
        if (placed[id]) return;
        placed[id] = true;
        if (depth == 0) {
            positions.set(g.ids[id], QPointF(centreX, centreY));
        } else {
            const double mid = (start + end) / 2, r = depth * kMindMapRingSpacing;
            positions.set(g.ids[id], QPointF(centreX + r * std::cos(mid), centreY + r * std::sin(mid)));
        }
        Frame f;
        f.id = id;
        f.depth = depth;
        for (int kid : g.children[id])
            if (!placed[kid]) f.kids.push_back(kid);
        if (f.kids.empty()) return;
        const double wedgeStart = depth == 0 ? -std::numbers::pi / 2 : start;
        const double wedgeEnd = depth == 0 ? 3 * std::numbers::pi / 2 : end;
        for (int kid : f.kids) {
            f.weights.push_back(leaves.under(id, kid));
            f.total += f.weights.back();
        }
        f.cursor = wedgeStart;
        f.span = wedgeEnd - wedgeStart;
        stack.push_back(std::move(f));
    };

    std::vector<Frame> stack;
    const int root = g.index.value(*mindMapRootId(content));
    visit(root, 0, 0, 0, stack);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= f.kids.size()) {
            stack.pop_back();
            continue;
        }
        const std::size_t k = f.next++;
        const double share = f.span * f.weights[k] / f.total;
        const double from = f.cursor;
        f.cursor += share;
        const int kid = f.kids[k], depth = f.depth + 1;
        visit(kid, from, from + share, depth, stack);  // may grow the stack: `f` is not used after
    }

    int unplaced = 0;
    for (const MindMapNode& n : content.nodes) {
        if (positions.contains(n.id)) continue;
        positions.set(n.id, QPointF(2350.0 + 160.0 * unplaced, 3160.0));
        ++unplaced;
    }
    return positions;
}

MindMapPositions mindMapSeparateOverlaps(const MindMapIdSet& anchored, const MindMapPositions& positions) {
    const double boxW = kMindMapSeparationBox.width(), boxH = kMindMapSeparationBox.height();
    const auto& entries = positions.entries();
    std::vector<QPointF> at;
    at.reserve(entries.size());
    std::vector<int> movable;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        at.push_back(entries[i].second);
        if (!anchored.contains(entries[i].first)) movable.push_back(int(i));
    }

    // A grid of box-sized cells: two boxes can only overlap when their corners lie in
    // neighbouring cells. Candidates are taken in list order, so the pushes add up exactly as a
    // walk over every box would.
    using Cell = std::pair<long long, long long>;
    auto cellOf = [&](const QPointF& p) {
        return Cell{(long long)std::floor(p.x() / boxW), (long long)std::floor(p.y() / boxH)};
    };
    QHash<QPair<long long, long long>, std::vector<int>> grid;
    auto key = [](const Cell& c) { return qMakePair(c.first, c.second); };
    std::vector<Cell> cellOfIndex(at.size());
    for (std::size_t i = 0; i < at.size(); ++i) {
        cellOfIndex[i] = cellOf(at[i]);
        grid[key(cellOfIndex[i])].push_back(int(i));
    }

    std::vector<int> candidates;
    for (int pass = 0; pass < kMindMapSeparationPasses; ++pass) {
        bool moved = false;
        for (int m : movable) {
            const QPointF p = at[m];
            candidates.clear();
            const Cell c = cellOfIndex[m];
            for (long long dx = -1; dx <= 1; ++dx)
                for (long long dy = -1; dy <= 1; ++dy) {
                    const auto it = grid.constFind(qMakePair(c.first + dx, c.second + dy));
                    if (it != grid.constEnd()) candidates.insert(candidates.end(), it->begin(), it->end());
                }
            std::sort(candidates.begin(), candidates.end());
            double pushX = 0, pushY = 0;
            for (int o : candidates) {
                if (o == m) continue;
                const QPointF q = at[o];
                const double ox = std::min(p.x() + boxW, q.x() + boxW) - std::max(p.x(), q.x());
                const double oy = std::min(p.y() + boxH, q.y() + boxH) - std::max(p.y(), q.y());
                if (ox <= 0 || oy <= 0) continue;
                if (ox >= oy) pushY += (oy + 1) * (p.y() >= q.y() ? 1 : -1);
                else pushX += (ox + 1) * (p.x() >= q.x() ? 1 : -1);
            }
            if (pushX == 0 && pushY == 0) continue;
            at[m] = QPointF(p.x() + pushX, p.y() + pushY);
            moved = true;
            const Cell now = cellOf(at[m]);
            if (now != c) {
                auto& old = grid[key(c)];
                old.erase(std::find(old.begin(), old.end(), m));
                grid[key(now)].push_back(m);
                cellOfIndex[m] = now;
            }
        }
        if (!moved) break;
    }

    MindMapPositions result;
    for (int m : movable) result.set(entries[m].first, at[m]);
    return result;
}

}  // namespace tessarine_studio
