/*
 * Keeps the worldNode marks in scene text in step with the project's nodes. An edit restarts a
 * delay for its scene; when it runs out, the scan matches the plain text against the nodes,
 * composes one delta that renews all marks, and reports what it found. Listeners belong to a
 * document, not to its controller, so they are set up again when a scene gets another document.
 */
#include "features/manuscript/world_node_mention_scan.h"

#include "controller/rich_controller.h"

#include <QPointer>
#include "delta/delta.h"
#include "delta/json.h"
#include "document/change_stream.h"
#include "document/document.h"

namespace tessarine_studio {

namespace rte = rich_text_editor;

// Covers the text up to limit from left to right with retains only, so the text itself never
// changes and marks outside the matches are removed. Matches must be sorted and must not overlap.
// For "Ann met Bo" with matches at 0 and 8: retain 3 marked, retain 5 unmarked, retain 2 marked.
rte::Delta mentionAnnotationDelta(const QString& text, int limit, const std::vector<WorldNodeMentionMatch>& matches) {
    rte::Delta out;
    const rte::AttributeMap unmark(rte::Json{{"worldNode", nullptr}});
    // Line breaks are passed over without an attribute: "ab", a line break and "cd" give retain 2
    // unmarked, a bare retain 1 and retain 2 unmarked.
    auto clear = [&](int from, int to) {
        int run = from;
        for (int i = from; i < to; ++i) {
            if (text[i] != QLatin1Char('\n')) continue;
            if (i > run) out.retain(i - run, unmark);
            out.retain(1);
            run = i + 1;
        }
        if (to > run) out.retain(to - run, unmark);
    };
    int c = 0;
    for (const WorldNodeMentionMatch& m : matches) {
        if (c < m.offset) clear(c, m.offset);
        out.retain(m.length, rte::AttributeMap(rte::Json{{"worldNode", encodeWorldNodeIds(m.nodeIds).toStdString()}}));
        c = m.offset + m.length;
    }
    if (c < limit) clear(c, limit);
    return out;
}

WorldNodeMentionScanner::WorldNodeMentionScanner(DocumentEditorState& state, MentionScanServices services,
                                                 QObject* parent)
    : QObject(parent), state_(state), services_(std::move(services)) {
    // With the default in place scan can call this one unchecked. The mode, project and nodes
    // callbacks have no default and must be set.
    if (!services_.inCurrentProject) services_.inCurrentProject = [](const SceneId&) { return true; };
    connect(&state_, &DocumentEditorState::sceneInstalled, this, [this](const SceneId& id) {
        watch(id);
        schedule(id);
    });
    // A restore puts a new document under the scene's controller.
    connect(&state_, &DocumentEditorState::changed, this, &WorldNodeMentionScanner::rewatchMoved);
    for (const SceneOutline& scene : state_.renderedScenes())
        if (state_.isLoaded(scene.id)) {
            watch(scene.id);
            schedule(scene.id);
        }
}

// The editor's state may already be gone: the listeners check for this scanner themselves.
WorldNodeMentionScanner::~WorldNodeMentionScanner() = default;

// Does nothing if the scene's present document is already watched, so repeated installs do not add
// a second listener.
void WorldNodeMentionScanner::watch(const SceneId& id) {
    rte::RichController* c = state_.existingController(id);
    if (!c) return;
    if (auto it = watches_.find(id); it != watches_.end() && it->second.document == &c->document()) return;
    unwatch(id);
    Watch w;
    w.document = &c->document();
    QPointer<WorldNodeMentionScanner> self(this);
    w.subscription = c->changes().listen([self, id](const rte::DocChange& change) {
        // Marks, tracking and reviews are silent: only the author's and remote edits rescan.
        if (self && change.source != rte::ChangeSource::Silent) self->schedule(id);
    });
    watches_[id] = w;
}

void WorldNodeMentionScanner::unwatch(const SceneId& id) {
    const auto it = watches_.find(id);
    if (it == watches_.end()) return;
    rte::RichController* c = state_.existingController(id);
    // The subscription is valid only on the stream of the document it was made on, so it is not
    // cancelled on a successor.
    if (c && &c->document() == it->second.document) c->changes().cancel(it->second.subscription);
    watches_.erase(it);
}

void WorldNodeMentionScanner::rewatchMoved() {
    for (const SceneOutline& scene : state_.renderedScenes()) {
        const auto it = watches_.find(scene.id);
        rte::RichController* c = state_.existingController(scene.id);
        if (it == watches_.end() || !c || &c->document() == it->second.document) continue;
        watches_.erase(it);  // its document is gone, and its subscription with it
        watch(scene.id);
        schedule(scene.id);
    }
}

// Each call restarts the delay, so steady typing leads to one scan after the last edit. When links
// are off or the state is closed, a waiting scan is dropped and none is started; the map entry may
// then hold no timer, which is why others check for null.
void WorldNodeMentionScanner::schedule(const SceneId& id) {
    auto& timer = timers_[id];
    if (timer) timer->stop();
    if (services_.linksMode() == MentionLinksMode::off || state_.isClosed()) return;
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        connect(timer.get(), &QTimer::timeout, this, [this, id] { scan(id); });
    }
    timer->start(kDelayMs);
}

bool WorldNodeMentionScanner::isPending(const SceneId& id) const {
    const auto it = timers_.find(id);
    return it != timers_.end() && it->second && it->second->isActive();
}

void WorldNodeMentionScanner::nodesChanged() {
    for (const SceneOutline& scene : state_.renderedScenes())
        if (state_.isLoaded(scene.id)) schedule(scene.id);
}

void WorldNodeMentionScanner::modeChanged() {
    for (auto& [id, timer] : timers_)
        if (timer) timer->stop();
    if (services_.linksMode() == MentionLinksMode::off) return;
    // Runs on the next turn of the event loop without the usual delay, and not at all if the
    // scanner is destroyed first.
    QTimer::singleShot(0, this, [this] {
        for (const SceneOutline& scene : state_.renderedScenes())
            if (state_.isLoaded(scene.id)) scan(scene.id);
    });
}

bool WorldNodeMentionScanner::scan(const SceneId& id) {
    if (services_.linksMode() == MentionLinksMode::off || state_.isClosed()) return false;
    rte::RichController* c = state_.existingController(id);
    if (!c || !state_.isLoaded(id) || !services_.inCurrentProject(id)) return false;
    const auto projectId = services_.projectId();
    if (!projectId) return false;
    const auto nodes = services_.nodes(*projectId);
    if (!nodes || nodes->empty()) return false;
    const QString text = c->document().toPlainText();
    // The final line break is left out: "Ann" with a line break has size 4 and limit 3, and a lone
    // line break gives 0 and no scan.
    const int limit = text.endsWith(QLatin1Char('\n')) ? int(text.size()) - 1 : int(text.size());
    if (limit <= 0) return false;
    const auto matches = findWorldNodeMentionMatches(text, *nodes);
    const rte::Delta change = mentionAnnotationDelta(text, limit, matches);
    // Composed even without a match, which clears old marks. The silent source keeps the listener
    // in watch from scheduling another scan, which would otherwise go on forever.
    c->compose(change, c->selection(), rte::ChangeSource::Silent);
    std::set<QString> ids;
    for (const auto& m : matches)
        for (const QString& nodeId : m.nodeIds) ids.insert(nodeId);
    const auto last = lastIds_.find(id);
    // True on a scene's first scan, and later only if the set of ids differs; another mention of a
    // node already found is no change.
    const bool changed = last == lastIds_.end() || last->second != ids;
    lastIds_[id] = ids;
    if (services_.report) services_.report(id, *projectId, matches, changed);
    return true;
}

}  // namespace tessarine_studio
