// The manuscript editor's tracked changes: marking a collaborator's edits, accepting and
// rejecting them.

#include "features/manuscript/document_editor_state.h"
#include "features/manuscript/review/document_editor_tracking.h"

#include "controller/rich_controller.h"
#include "document/document.h"

namespace tessarine_studio {

namespace rte = rich_text_editor;

namespace {
// Keeps tracking and mention marking aside while a tracking change or a review is composed.
struct ApplyingGuard {
    bool& flag;
    explicit ApplyingGuard(bool& f) : flag(f) { flag = true; }
    ~ApplyingGuard() { flag = false; }
};
}  // namespace

void DocumentEditorState::setupTrackChangesListener(const SceneId& id) {
    if (auto it = tracking_.find(id); it != tracking_.end()) {
        auto* c = existingController(id);
        if (c && &c->document() == it->second->document) c->changes().cancel(it->second->subscription);
        tracking_.erase(it);
    }
    auto* c = existingController(id);
    // A loaded or restored document brings its own marks: whatever lists them counts again.
    if (!closed_ && c) {
        ++trackChangesRevision_;
        Q_EMIT trackChangesRevisionChanged();
    }
    if (!config_.trackChanges || closed_ || !c) return;
    auto t = std::make_unique<SceneTracking>();
    t->document = &c->document();
    t->delivered = c->document().revision();
    t->subscription = c->changes().listen([this, id](const rte::DocChange& change) { onTrackedDocChange(id, change); });
    tracking_[id] = std::move(t);
}

void DocumentEditorState::onTrackedDocChange(const SceneId& id, const rte::DocChange& change) {
    const auto it = tracking_.find(id);
    if (closed_ || it == tracking_.end()) return;
    SceneTracking& t = *it->second;
    ++t.delivered;
    auto* c = existingController(id);
    if (!c || &c->document() != t.document) return;
    const bool local = change.source == rte::ChangeSource::Local && !applyingTrackedChanges_;
    std::optional<rte::Delta> tracked;
    if (local) {
        const QString author = services_.trackingAuthor ? services_.trackingAuthor() : QStringLiteral("Author");
        tracked = toTrackingDelta(change.change, change.before, author);
    }
    t.pending.onChange(change.change, tracked);
    // Later edits stand in the document already: their events carry the marks on first.
    if (t.delivered == c->document().revision()) {
        if (auto delta = t.pending.take()) {
            ApplyingGuard guard(applyingTrackedChanges_);
            c->compose(*delta, c->selection(), rte::ChangeSource::Silent);
        }
    }
    if (local) {
        ++trackChangesRevision_;
        Q_EMIT trackChangesRevisionChanged();
    }
}

void DocumentEditorState::cancelTracking() {
    for (auto& [id, t] : tracking_) {
        auto* c = existingController(id);
        if (c && &c->document() == t->document) c->changes().cancel(t->subscription);
    }
    tracking_.clear();
}

std::vector<TrackedChange> DocumentEditorState::getTrackedChanges(const SceneId& sceneId) const {
    const auto* c = existingController(sceneId);
    if (!c) return {};
    return trackedChangesOf(c->document().toDelta());
}

void DocumentEditorState::acceptChange(const SceneId& sceneId, const TrackedChange& change) {
    reviewChange(sceneId, change, true);
}

void DocumentEditorState::rejectChange(const SceneId& sceneId, const TrackedChange& change) {
    reviewChange(sceneId, change, false);
}

void DocumentEditorState::acceptAllChanges(const SceneId& sceneId) { reviewAll(sceneId, true); }

void DocumentEditorState::rejectAllChanges(const SceneId& sceneId) { reviewAll(sceneId, false); }

void DocumentEditorState::reviewChange(const SceneId& id, const TrackedChange& change, bool accept) {
    auto* c = existingController(id);
    if (!canReviewChanges() || closed_ || !c || !isLoaded(id)) return;
    // A listed change acts only on the run it lists; when the text moved on, the list refreshes.
    if (stillTracked(c->document().toDelta(), change)) {
        {
            ApplyingGuard guard(applyingTrackedChanges_);
            c->compose(reviewDelta(change, accept), c->selection(), rte::ChangeSource::Silent);
        }
        markReviewed(id);
    }
    ++trackChangesRevision_;
    Q_EMIT trackChangesRevisionChanged();
}

void DocumentEditorState::reviewAll(const SceneId& id, bool accept) {
    if (!canReviewChanges() || closed_ || !isLoaded(id)) return;
    const std::vector<TrackedChange> changes = getTrackedChanges(id);
    bool any = false;
    {
        ApplyingGuard guard(applyingTrackedChanges_);
        // From the last to the first, so the offsets of those not yet handled hold.
        for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
            auto* c = existingController(id);
            if (!c) break;
            c->compose(reviewDelta(*it, accept), c->selection(), rte::ChangeSource::Silent);
            any = true;
        }
    }
    if (any) markReviewed(id);
    ++trackChangesRevision_;
    Q_EMIT trackChangesRevisionChanged();
}

}  // namespace tessarine_studio
