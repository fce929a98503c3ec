// The project tree at scale: 5,000 scenes in 250 chapters (one book, one draft, five parts),
// 300 world nodes and 200 planning items. Steps, each beside its anchor over the same rows:
//   build: the roots built and shown in a painted view, against QStandardItemModel in QTreeView;
//   expand: every remembered node expanded in a fresh view, against the same expansions;
//   filter: every tenth scene dropped by merging a rebuilt root in place, against a
//           QSortFilterProxyModel hiding those rows;
//   rebuild: one live word-count change, which rebuilds all three roots, updates the signatures
//            and merges them into the views that are shown (no anchor).

#include "features/workspace/tree/tree_model.h"
#include "features/workspace/tree/tree_structure.h"
#include "features/workspace/tree/ws_node.h"
#include "core/registry/tree_planning.h"

#include <QApplication>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

using namespace tessarine_studio;
namespace tc = tessarine_client;

namespace {

// 250 chapters of 20 scenes make the 5,000 scenes. The chapter count is tied to the five parts
// built in data(), which take 50 chapters each.
constexpr int kChapters = 250;
constexpr int kScenesPerChapter = 20;

// Builds a fixed id from a record kind and an index, so any benchmark can name a record without
// searching for it. idFor(5, 1234) gives 00000000-0000-4000-8005-000000001234. The kind must fit
// in three digits and the index in twelve, or the text is no longer a well-formed UUID.
tc::UuidValue idFor(int kind, int i) {
    return tc::UuidValue::parse(QStringLiteral("00000000-0000-4000-8%1-%2")
                                    .arg(kind, 3, 10, QLatin1Char('0'))
                                    .arg(i, 12, 10, QLatin1Char('0'))
                                    .toStdString());
}

// Input records for the three roots. The world and planning inputs hold pointers to worldRows()
// and notesCategory(), so those objects must live as long as this one.
struct Data {
    tc::Project project;
    SectionInputs world;
    PlanningInputs planning;
};

// The world section's rows as the world feature lists them.
const tessarine_studio::TreeSectionSource& worldRows() {
    // Static because data() stores its address in the world inputs; a local object would leave
    // that pointer dangling.
    static const tessarine_studio::TreeSectionSource s{QStringLiteral("world"), QStringLiteral("world"),
                                                       QStringLiteral("worldNode"), {}};
    return s;
}

const tessarine_studio::TreePlanningCategory& notesCategory() {
    // Static for the same reason as worldRows(): the planning inputs keep a pointer to it.
    static const tessarine_studio::TreePlanningCategory c{QStringLiteral("notes"), QStringLiteral("Notes"),
                                                          QStringLiteral("note"), QStringLiteral("folder"), QColor(), 0, {}};
    return c;
}

// Built on the first call and shared by all benchmarks afterwards as a const reference. Nothing
// may change it, since later benchmarks would then measure a different tree.
const Data& data() {
    static const Data d = [] {
        Data out;
        out.project.id = idFor(1, 1);
        tc::Draft draft;
        draft.id = idFor(2, 1);
        draft.name = "Draft";
        draft.isActive = true;
        tc::RecordList<tc::BookPart> parts;
        for (int p = 0; p < 5; ++p) {
            tc::BookPart part;
            part.id = idFor(3, p);
            part.title = "Part " + std::to_string(p + 1);
            part.sortOrder = p;
            parts.push_back(part);
        }
        draft.parts = parts;
        tc::RecordList<tc::Chapter> chapters;
        for (int c = 0; c < kChapters; ++c) {
            tc::Chapter chapter;
            chapter.id = idFor(4, c);
            chapter.title = "Chapter " + std::to_string(c + 1);
            chapter.sortOrder = c;
            // Integer division spreads the chapters evenly: 0 to 49 go to part 0, and 249 goes to
            // part 4. A larger kChapters would produce part ids that the loop above never created.
            chapter.partId = idFor(3, c / 50);
            tc::RecordList<tc::Scene> scenes;
            for (int s = 0; s < kScenesPerChapter; ++s) {
                tc::Scene scene;
                // The index runs on across chapters so that scene ids stay unique. Scene 14 of
                // chapter 61 gets 61 * 20 + 14 = 1234, the one BM_LiveWordCount changes.
                scene.id = idFor(5, c * kScenesPerChapter + s);
                scene.title = "Scene " + std::to_string(s + 1);
                scene.wordCount = 100;
                scenes.push_back(scene);
            }
            chapter.scenes = scenes;
            chapters.push_back(chapter);
        }
        draft.chapters = chapters;
        tc::Book book;
        book.id = idFor(6, 1);
        book.title = "Saga";
        book.drafts = tc::RecordList<tc::Draft>{draft};
        out.project.books = tc::RecordList<tc::Book>{book};
        out.world.sources.push_back({&worldRows(), {}});
        for (int w = 0; w < 300; ++w) {
            tessarine_studio::TreeSectionItem n;
            n.id = idText(idFor(7, w));
            n.name = QStringLiteral("Node %1").arg(w);
            // The first 30 nodes are folders and the other 270 are characters.
            n.isFolder = w < 30;
            n.type = n.isFolder ? QStringLiteral("folder") : QStringLiteral("character");
            n.icon = n.isFolder ? QStringLiteral("folder") : QStringLiteral("person");
            // The remainder deals the characters out over the folders, nine to each: nodes 31, 61
            // and so on up to 271 go under folder 1. Folders come first in the list, so a parent
            // precedes its children.
            if (w >= 30) n.parentId = idText(idFor(7, w % 30));
            out.world.sources.back().items.push_back(n);
        }
        std::vector<tc::Note> notes;
        for (int i = 0; i < 200; ++i) {
            tc::Note note;
            note.id = idFor(8, i);
            note.name = "Note " + std::to_string(i);
            notes.push_back(note);
        }
        out.planning.categories.push_back({&notesCategory(), tessarine_studio::treePlanningList(
                                                                 tessarine_studio::AsyncValue<std::vector<tc::Note>>::data(notes))
                                                                 .items});
        return out;
    }();
    return d;
}

// Called without an argument it gives no live word counts. The project pointer leads to the static
// data, so the result can outlive this call; the counts are keyed by scene id text.
BooksInputs booksInputs(const std::unordered_map<QString, std::int64_t>& words = {}) {
    BooksInputs in;
    in.project = &data().project;
    in.wordCounts = words;
    return in;
}

// The same rows as standard items, in the same nesting.
void addItems(QStandardItem* parent, const TreeNode& node) {
    // The node passed in gets no item of its own, only its descendants do, which suits a model's
    // invisible root. Recursion goes as deep as the tree is nested.
    for (const auto& child : node.children) {
        auto* item = new QStandardItem(child->data ? child->data->rowText() : child->key);
        // The key is stored under this role because expandStandard() and BM_FilterAnchor look rows
        // up by it; the role must be the same in all three places.
        item->setData(child->key, Qt::UserRole + 1);
        // The parent item takes ownership here, so nothing has to delete the items separately.
        parent->appendRow(item);
        addItems(item, *child);
    }
}

// Walks the tree with an explicit stack. The order of visits doesn't matter because the result is
// a set. The root's own key is left out, as the root is not a row in the view.
QSet<QString> allParentKeys(const TreeNode& root) {
    QSet<QString> keys;
    std::vector<const TreeNode*> walk{&root};
    while (!walk.empty()) {
        const TreeNode* n = walk.back();
        walk.pop_back();
        for (const auto& c : n->children) {
            // A leaf has nothing to expand, so neither its key nor a visit is needed.
            if (c->children.empty()) continue;
            keys.insert(c->key);
            walk.push_back(c.get());
        }
    }
    return keys;
}

// Expands one level at a time, starting from the invalid index that stands for the model's root.
// It goes below a row only if that row was expanded itself, so a key under a collapsed parent has
// no effect.
void expandStandard(QTreeView& view, QStandardItemModel& model, const QSet<QString>& keys) {
    std::vector<QModelIndex> level{QModelIndex()};
    while (!level.empty()) {
        std::vector<QModelIndex> next;
        for (const QModelIndex& parent : level)
            for (int r = 0; r < model.rowCount(parent); ++r) {
                const QModelIndex i = model.index(r, 0, parent);
                if (!model.hasChildren(i) || !keys.contains(i.data(Qt::UserRole + 1).toString())) continue;
                view.expand(i);
                next.push_back(i);
            }
        // The walk ends when a level has expanded nothing, since the next list is then empty.
        level = std::move(next);
    }
}

// grab() renders the widget at once into a pixmap, so the painting is done when this returns and
// falls inside the caller's timing, without waiting for the event loop.
void showAndPaint(QTreeView& view) {
    view.resize(320, 900);
    view.show();
    view.grab();
}

void BM_Build(benchmark::State& state) {
    // The records are made once, before the clock runs: the first step must not time them.
    benchmark::DoNotOptimize(&data());
    for (auto _ : state) {
        QTreeView view;
        // Lets the view take one row's height for all rows instead of measuring each. The anchors
        // set it too, so neither side gains from it alone.
        view.setUniformRowHeights(true);
        // All three models are children of the view and are destroyed with it at the end of the
        // round, inside the timing. Only the books model is shown; the other two are just built.
        auto* model = new WorkspaceTreeModel(buildBooksRoot(booksInputs()), &view);
        auto* world = new WorkspaceTreeModel(buildSectionRoot(data().world), &view);
        auto* planning = new WorkspaceTreeModel(buildPlanningRoot(data().planning), &view);
        benchmark::DoNotOptimize(world);
        benchmark::DoNotOptimize(planning);
        view.setModel(model);
        showAndPaint(view);
    }
}

void BM_BuildAnchor(benchmark::State& state) {
    // The roots are made once, before the loop, so the anchor's time covers copying them into
    // items, showing the view and tearing it down, but not building the roots.
    const TreeRoot books = buildBooksRoot(booksInputs());
    const TreeRoot world = buildSectionRoot(data().world);
    const TreeRoot planning = buildPlanningRoot(data().planning);
    for (auto _ : state) {
        QTreeView view;
        view.setUniformRowHeights(true);
        auto* model = new QStandardItemModel(&view);
        addItems(model->invisibleRootItem(), *books);
        // These two are never given to a view, matching the world and planning models in BM_Build.
        QStandardItemModel w, p;
        addItems(w.invisibleRootItem(), *world);
        addItems(p.invisibleRootItem(), *planning);
        view.setModel(model);
        showAndPaint(view);
    }
}

void BM_Expand(benchmark::State& state) {
    const TreeRoot probe = buildBooksRoot(booksInputs());
    // The keys come from a separate root built from the same inputs, so they also match the rows
    // of the fresh model made in each round.
    const QSet<QString> keys = allParentKeys(*probe);
    QTreeView view;
    view.setUniformRowHeights(true);
    showAndPaint(view);
    for (auto _ : state) {
        state.PauseTiming();
        // A new model each round, because the previous one is already expanded in the view and
        // expanding it again would measure nothing.
        auto* model = new WorkspaceTreeModel(buildBooksRoot(booksInputs()), &view);
        QAbstractItemModel* old = view.model();
        // The view switches to the new model before the old one is deleted, so it never points at
        // a deleted model. In the first round there is no old model, and deleting null does
        // nothing.
        view.setModel(model);
        delete old;
        state.ResumeTiming();
        expandRemembered(&view, *model, keys);
        view.grab();
    }
}

void BM_ExpandAnchor(benchmark::State& state) {
    const TreeRoot books = buildBooksRoot(booksInputs());
    const QSet<QString> keys = allParentKeys(*books);
    QTreeView view;
    view.setUniformRowHeights(true);
    showAndPaint(view);
    for (auto _ : state) {
        state.PauseTiming();
        auto* model = new QStandardItemModel(&view);
        // The same root can fill every round's model because addItems() only reads it.
        addItems(model->invisibleRootItem(), *books);
        QAbstractItemModel* old = view.model();
        view.setModel(model);
        delete old;
        state.ResumeTiming();
        expandStandard(view, *model, keys);
        view.grab();
    }
}

// Every tenth scene left out of the project's chapters.
tc::Project withoutTenth() {
    // Works on a copy, so the shared records stay complete for the other benchmarks. The
    // dereferences below rely on data() having set the book, draft, chapters and scenes.
    tc::Project p = data().project;
    for (auto& chapter : *(*(*p.books)[0].drafts)[0].chapters) {
        tc::RecordList<tc::Scene> kept;
        // Starts at zero in each chapter, so scenes 0 and 10 are dropped and 18 of 20 stay, 500
        // fewer over the whole project.
        int i = 0;
        for (const auto& s : *chapter.scenes)
            if (i++ % 10 != 0) kept.push_back(s);
        chapter.scenes = kept;
    }
    return p;
}

void BM_Filter(benchmark::State& state) {
    const tc::Project filtered = withoutTenth();
    const QSet<QString> keys = allParentKeys(*buildBooksRoot(booksInputs()));
    QTreeView view;
    view.setUniformRowHeights(true);
    showAndPaint(view);
    for (auto _ : state) {
        state.PauseTiming();
        // Each round needs a complete model again, as the timed merge takes the dropped scenes out
        // of this one.
        auto* model = new WorkspaceTreeModel(buildBooksRoot(booksInputs()), &view);
        QAbstractItemModel* old = view.model();
        view.setModel(model);
        delete old;
        expandRemembered(&view, *model, keys);
        BooksInputs in;
        // Only a pointer is stored, so the filtered project is kept outside the loop, where it
        // outlives each use.
        in.project = &filtered;
        // The clock restarts before the filtered root is built, so the measured step is rebuild,
        // merge and repaint together.
        state.ResumeTiming();
        model->merge(buildBooksRoot(in));
        view.grab();
    }
}

class HideTenth : public QSortFilterProxyModel {
public:
    bool hide = false;
    void apply(bool on) {
        hide = on;
        // Makes the proxy run filterAcceptsRow() again, so the flag has to be set before this
        // call.
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (!hide) return true;
        const QModelIndex i = sourceModel()->index(row, 0, parent);
        // Hides a row only if it has no children, its position is a multiple of ten and it has at
        // least two ancestors. In a chapter of 20 scenes that removes rows 0 and 10, as
        // withoutTenth() does. Parents and shallow rows always stay.
        return sourceModel()->hasChildren(i) || row % 10 != 0 || !parent.parent().isValid();
    }
};

void BM_FilterAnchor(benchmark::State& state) {
    const TreeRoot books = buildBooksRoot(booksInputs());
    const QSet<QString> keys = allParentKeys(*books);
    QTreeView view;
    view.setUniformRowHeights(true);
    // Source and proxy are filled once and kept for all rounds; only the proxy's filter is
    // switched. The proxy is declared after the source, so it is destroyed first.
    QStandardItemModel source;
    addItems(source.invisibleRootItem(), *books);
    HideTenth proxy;
    proxy.setSourceModel(&source);
    proxy.setRecursiveFilteringEnabled(false);
    view.setModel(&proxy);
    showAndPaint(view);
    for (auto _ : state) {
        state.PauseTiming();
        // Brings the hidden rows back, then the view is collapsed and expanded afresh, so that
        // every timed step starts from the full, expanded tree.
        proxy.apply(false);
        view.collapseAll();
        std::vector<QModelIndex> level{QModelIndex()};
        while (!level.empty()) {
            std::vector<QModelIndex> next;
            for (const QModelIndex& parent : level)
                for (int r = 0; r < proxy.rowCount(parent); ++r) {
                    // The indexes must come from the proxy, because that is the model the view
                    // shows. The key is still found, as the proxy passes the role through to the
                    // source.
                    const QModelIndex i = proxy.index(r, 0, parent);
                    if (!proxy.hasChildren(i) || !keys.contains(i.data(Qt::UserRole + 1).toString())) continue;
                    view.expand(i);
                    next.push_back(i);
                }
            level = std::move(next);
        }
        state.ResumeTiming();
        proxy.apply(true);
        view.grab();
    }
}

void BM_LiveWordCount(benchmark::State& state) {
    const QSet<QString> keys = allParentKeys(*buildBooksRoot(booksInputs()));
    QTreeView view;
    view.setUniformRowHeights(true);
    auto* books = new WorkspaceTreeModel(buildBooksRoot(booksInputs()), &view);
    view.setModel(books);
    auto* world = new WorkspaceTreeModel(buildSectionRoot(data().world), &view);
    auto* planning = new WorkspaceTreeModel(buildPlanningRoot(data().planning), &view);
    expandRemembered(&view, *books, keys);
    showAndPaint(view);
    // The signatures are filled from the first roots before the loop, so even the first round
    // compares against an earlier state.
    SectionSignatures signatures;
    signatures.update(WSSection::books, books->root(), keys);
    signatures.update(WSSection::world, world->root(), keys);
    signatures.update(WSSection::planning, planning->root(), keys);
    // The count alternates between 0 and 1, so each round differs from the one before; a constant
    // value would leave nothing to change after the first round.
    std::int64_t words = 0;
    const QString scene = idText(idFor(5, 1234));
    for (auto _ : state) {
        // What one render does after a live count: three roots, three decisions, three merges.
        TreeRoot b = buildBooksRoot(booksInputs({{scene, words++ % 2}}));
        TreeRoot w = buildSectionRoot(data().world);
        TreeRoot p = buildPlanningRoot(data().planning);
        // The signatures read the new roots, so all three updates must come before the merges,
        // which move the roots away.
        signatures.update(WSSection::books, *b, keys);
        signatures.update(WSSection::world, *w, keys);
        signatures.update(WSSection::planning, *p, keys);
        books->merge(std::move(b));
        world->merge(std::move(w));
        planning->merge(std::move(p));
        // Runs the events the merges have queued, so that work is counted in the round.
        QCoreApplication::processEvents();
    }
}

// A fixed number of rounds: the steps that set up each round untimed (a fresh, expanded view)
// would otherwise be repeated until the short timed part adds up, which takes minutes.
constexpr int kRounds = 20;
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond)->Iterations(kRounds);
BENCHMARK(BM_BuildAnchor)->Unit(benchmark::kMillisecond)->Iterations(kRounds);
BENCHMARK(BM_Expand)->Unit(benchmark::kMillisecond)->Iterations(kRounds);
BENCHMARK(BM_ExpandAnchor)->Unit(benchmark::kMillisecond)->Iterations(kRounds);
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond)->Iterations(kRounds);
BENCHMARK(BM_FilterAnchor)->Unit(benchmark::kMillisecond)->Iterations(kRounds);
BENCHMARK(BM_LiveWordCount)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

}  // namespace

int main(int argc, char** argv) {
    // Keeps a platform the caller chose and falls back to offscreen when the variable is unset or
    // empty. It must be set before QApplication is constructed, which is when Qt picks its
    // platform plugin.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // Must exist before any benchmark creates a widget. It also takes Qt's own options out of the
    // arguments before the benchmark library parses the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
