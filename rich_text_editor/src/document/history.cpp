/*
 * Keeps undo and redo as lists of inverse deltas, newest last. A recorded change is inverted
 * against the content before it and joins or starts a step. Undo and redo share one routine that
 * takes a step from one list, composes it into the document and puts its inverse on the other.
 */
#include "document/history.h"

#include "document/document.h"

#include <QDateTime>

namespace rich_text_editor {

History::History() : clock_([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

void History::handleDocChange(const DocChange& change) {
    if (replaying_) return;
    record(change.change, change.before);
}

void History::record(const Delta& change, const Delta& before) {
    if (change.isEmpty()) return;
    redo_.clear();
    Delta undoDelta = change.invert(before);
    const qint64 now = clock_();
    // The start does not move when a change joins: with changes at 1000, 1300 and 1500 ms, the
    // second joins the first and the third starts a new step.
    if (stepStart_ + kInterval > now && !undo_.empty()) {
        // Within the current step: revert this change, then the step's earlier ones.
        undoDelta = undoDelta.compose(undo_.back());
        undo_.pop_back();
    } else {
        stepStart_ = now;
    }
    if (undoDelta.isEmpty()) return;
    undo_.push_back(std::move(undoDelta));
    if (undo_.size() > kMaxUndo) undo_.pop_front();
}

HistoryChanged History::undo(Document& document) { return change(document, undo_, redo_); }

HistoryChanged History::redo(Document& document) { return change(document, redo_, undo_); }

HistoryChanged History::change(Document& document, std::deque<Delta>& source, std::deque<Delta>& destination) {
    if (source.empty()) return HistoryChanged::nothing();
    const Delta step = source.back();
    source.pop_back();
    int offset = 0;
    for (const auto& op : step) {
        if (op.isInsert() || op.isRetain()) offset += op.length();
    }
    // The inverse needs the content as it is before the step, so it must be taken ahead of
    // compose().
    Delta inverse = step.invert(document.toDelta());
    stepStart_ = 0;
    // While the flag is set, handleDocChange() ignores changes; otherwise a replay would be
    // recorded as a new edit and clear the redo list. The destructor resets it on exceptions too.
    struct Replay {
        bool& flag;
        explicit Replay(bool& f) : flag(f) { flag = true; }
        ~Replay() { flag = false; }
    } replay(replaying_);
    try {
        document.compose(step, ChangeSource::Local);
    } catch (...) {
        // The step stays where it was, so nothing is lost when the document refuses it.
        source.push_back(step);
        throw;
    }
    destination.push_back(std::move(inverse));
    return {true, offset};
}

void History::clear() {
    undo_.clear();
    redo_.clear();
}

}  // namespace rich_text_editor
