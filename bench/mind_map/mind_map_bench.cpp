// Auto-layout of a 5,000-node tree beside libgvc's radial engine ("twopi") and its layered one
// ("dot") on the same tree, in process; 60 layers of two cross-linked nodes plus a 300-node
// cycle; the push-apart after expanding a 1,000-node branch of the 5,000-node map; and one frame
// of a node drag in that map, painted, with the whole map in view and at the scale the canvas
// opens with.
// Fair as far as it goes: both sides place every node of the same tree in memory, but the
// layouts differ (ours radial with boxes sized to their text, twopi its own rings), so the row
// says not like for like. The every-pair push-apart is our own earlier walk, kept to show what
// the grid saves; it is no anchor and stays out of the table.

#include "features/mind_map/mind_map_canvas_view.h"
#include "features/mind_map/mind_map_layout.h"

#include <QApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <graphviz/gvc.h>

#include <string>

namespace {

using namespace tessarine_studio;

MindMapContent randomTree(int count) {
    QRandomGenerator random(5000);
    MindMapContent c;
    c.nodes.reserve(count);
    for (int i = 0; i < count; ++i)
        c.nodes.push_back({.id = QString::number(i), .text = QStringLiteral("Node %1").arg(i)});
    // Each node hangs under one of the nodes before it, nearer ones more often: a bushy tree
    // about a dozen levels deep.
    for (int i = 1; i < count; ++i) {
        // One draw a statement: the operands of * are evaluated in the compiler's order.
        const double reach = random.bounded(double(i));
        const int parent = i - 1 - int(reach * random.generateDouble());
        c.links.push_back({QStringLiteral("l%1").arg(i), QString::number(parent), QString::number(i)});
    }
    return c;
}

MindMapContent crossLinkedWithCycle() {
    MindMapContent c;
    c.nodes.push_back({.id = QStringLiteral("root"), .text = {}});
    for (int layer = 0; layer < 60; ++layer)
        for (int k = 0; k < 2; ++k) c.nodes.push_back({.id = QStringLiteral("%1.%2").arg(layer).arg(k), .text = {}});
    for (int k = 0; k < 2; ++k)
        c.links.push_back({QStringLiteral("r%1").arg(k), QStringLiteral("root"), QStringLiteral("0.%1").arg(k)});
    for (int layer = 0; layer + 1 < 60; ++layer)
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
                c.links.push_back({QStringLiteral("x%1.%2.%3").arg(layer).arg(a).arg(b),
                                   QStringLiteral("%1.%2").arg(layer).arg(a),
                                   QStringLiteral("%1.%2").arg(layer + 1).arg(b)});
    for (int i = 0; i < 300; ++i) {
        c.nodes.push_back({.id = QStringLiteral("c%1").arg(i), .text = {}});
        c.links.push_back(
            {QStringLiteral("cl%1").arg(i), QStringLiteral("c%1").arg(i), QStringLiteral("c%1").arg((i + 1) % 300)});
    }
    c.links.push_back({QStringLiteral("toCycle"), QStringLiteral("root"), QStringLiteral("c0")});
    return c;
}

void BM_AutoLayoutTree(benchmark::State& state) {
    state.SetLabel("row=mind map layout, 5,000-node tree (twopi);side=ours;like=no");
    const MindMapContent tree = randomTree(5000);
    for (auto _ : state) benchmark::DoNotOptimize(mindMapAutoLayout(tree));
}
BENCHMARK(BM_AutoLayoutTree)->Unit(benchmark::kMillisecond);

void graphvizLayout(benchmark::State& state, const char* engine) {
    const MindMapContent tree = randomTree(5000);
    GVC_t* gvc = gvContext();
    for (auto _ : state) {
        Agraph_t* g = agopen(const_cast<char*>("map"), Agdirected, nullptr);
        std::vector<Agnode_t*> nodes;
        nodes.reserve(tree.nodes.size());
        for (const MindMapNode& n : tree.nodes) nodes.push_back(agnode(g, n.id.toUtf8().data(), 1));
        for (const MindMapLink& l : tree.links)
            agedge(g, nodes[l.fromNodeId.toInt()], nodes[l.toNodeId.toInt()], nullptr, 1);
        gvLayout(gvc, g, engine);
        gvFreeLayout(gvc, g);
        agclose(g);
    }
    gvFreeContext(gvc);
}
void BM_GraphvizTwopi(benchmark::State& state) {
    state.SetLabel("row=mind map layout, 5,000-node tree (twopi);side=anchor;like=no");
    graphvizLayout(state, "twopi");
}
BENCHMARK(BM_GraphvizTwopi)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_GraphvizDot(benchmark::State& state) { graphvizLayout(state, "dot"); }
BENCHMARK(BM_GraphvizDot)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CrossLinkedLayersAndCycle(benchmark::State& state) {
    const MindMapContent map = crossLinkedWithCycle();
    for (auto _ : state) benchmark::DoNotOptimize(mindMapAutoLayout(map));
}
BENCHMARK(BM_CrossLinkedLayersAndCycle)->Unit(benchmark::kMillisecond);

// The 5,000-node map laid out, then a 1,000-node branch expanded: its nodes are movable and
// start piled where their parent is; everything else stays.
struct Expansion {
    MindMapIdSet anchored;
    MindMapPositions positions;
};

Expansion expansion() {
    const MindMapContent tree = randomTree(5000);
    const MindMapPositions laidOut = mindMapAutoLayout(tree);
    Expansion e;
    for (const auto& [id, p] : laidOut.entries()) {
        const int n = id.toInt();
        const bool inBranch = n >= 4000;
        e.positions.set(id, inBranch ? QPointF(2600 + (n % 40) * 9.0, 2600 + (n % 25) * 7.0) : p);
        if (!inBranch) e.anchored.insert(id);
    }
    return e;
}

void BM_SeparateExpandedBranch(benchmark::State& state) {
    const Expansion e = expansion();
    for (auto _ : state) benchmark::DoNotOptimize(mindMapSeparateOverlaps(e.anchored, e.positions));
}
BENCHMARK(BM_SeparateExpandedBranch)->Unit(benchmark::kMillisecond);

// Every movable box against every box, every pass.
MindMapPositions everyPair(const MindMapIdSet& anchored, const MindMapPositions& positions) {
    std::vector<std::pair<QString, QPointF>> copy = positions.entries();
    std::vector<bool> fixed;
    for (const auto& [id, p] : copy) fixed.push_back(anchored.contains(id));
    for (int pass = 0; pass < 24; ++pass) {
        bool moved = false;
        for (std::size_t m = 0; m < copy.size(); ++m) {
            if (fixed[m]) continue;
            QPointF& p = copy[m].second;
            double px = 0, py = 0;
            for (std::size_t o = 0; o < copy.size(); ++o) {
                if (o == m) continue;
                const QPointF q = copy[o].second;
                const double ox = std::min(p.x() + 184, q.x() + 184) - std::max(p.x(), q.x());
                const double oy = std::min(p.y() + 74, q.y() + 74) - std::max(p.y(), q.y());
                if (ox <= 0 || oy <= 0) continue;
                if (ox >= oy) py += (oy + 1) * (p.y() >= q.y() ? 1 : -1);
                else px += (ox + 1) * (p.x() >= q.x() ? 1 : -1);
            }
            if (px != 0 || py != 0) {
                p = QPointF(p.x() + px, p.y() + py);
                moved = true;
            }
        }
        if (!moved) break;
    }
    MindMapPositions result;
    for (std::size_t i = 0; i < copy.size(); ++i)
        if (!fixed[i]) result.set(copy[i].first, copy[i].second);
    return result;
}

void BM_SeparateExpandedBranchEveryPair(benchmark::State& state) {
    const Expansion e = expansion();
    for (auto _ : state) benchmark::DoNotOptimize(everyPair(e.anchored, e.positions));
}
BENCHMARK(BM_SeparateExpandedBranchEveryPair)->Unit(benchmark::kMillisecond)->Iterations(1);

// One step of a drag: the node moves and the view repaints at once (as the pointer's next
// frame would), at the given scale centred on the map.
void dragFrames(benchmark::State& state, double scale) {
    MindMapContent map = randomTree(5000);
    const MindMapPositions laidOut = mindMapAutoLayout(map);
    for (const auto& [id, at] : laidOut.entries()) map.node(id)->position = at;
    MindMapCanvasView view(
        map, [](MindMapContent&) {}, MindMapCanvasServices{});
    view.resize(1280, 800);
    view.show();
    QApplication::processEvents();
    auto& model = view.model();
    model.setViewSize(view.surface()->size());
    if (scale > 0) {
        model.centerViewport();
        model.zoomBy(scale);
    } else {
        model.fitToView();
    }
    const QString dragged = QStringLiteral("0");
    model.startNodeDrag(dragged);
    view.surface()->repaint();
    for (auto _ : state) {
        model.updateNodeDrag(dragged, QPointF(2, 1));
        view.surface()->repaint();
    }
    model.endNodeDrag();
    state.counters["nodes"] = double(map.nodes.size());
}
void BM_DragFrameWholeMapInView(benchmark::State& state) { dragFrames(state, 0); }
BENCHMARK(BM_DragFrameWholeMapInView)->Unit(benchmark::kMillisecond);
void BM_DragFrameAtScaleOne(benchmark::State& state) { dragFrames(state, 1.0); }
BENCHMARK(BM_DragFrameAtScaleOne)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
