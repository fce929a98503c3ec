#pragma once

// A document's undo and redo.

#include "delta/delta.h"

#include <QtGlobal>

#include <deque>
#include <functional>

namespace rich_text_editor {

class Document;
struct DocChange;

// The result of an undo or redo: whether a step was applied, and where the caret goes.
struct HistoryChanged {
    bool changed = false;
    int offset = 0;

    static HistoryChanged nothing() { return {}; }
};

// Undo and redo lists of a document. Changes within 400 ms of the start of the current step join
// that step; at most 100 steps are kept.
class History {
public:
    static constexpr qint64 kInterval = 400;
    static constexpr std::size_t kMaxUndo = 100;
    // Milliseconds since the epoch; replaceable so that tests control the time.
    using Clock = std::function<qint64()>;

    History();

    void setClock(Clock clock) { clock_ = std::move(clock); }
    void handleDocChange(const DocChange& change);
    void record(const Delta& change, const Delta& before);
    HistoryChanged undo(Document& document);
    HistoryChanged redo(Document& document);
    bool hasUndo() const { return !undo_.empty(); }
    bool hasRedo() const { return !redo_.empty(); }
    void clear();

    const std::deque<Delta>& undoSteps() const { return undo_; }
    const std::deque<Delta>& redoSteps() const { return redo_; }

private:
    HistoryChanged change(Document& document, std::deque<Delta>& source, std::deque<Delta>& destination);

    std::deque<Delta> undo_;
    std::deque<Delta> redo_;
    bool replaying_ = false;
    qint64 stepStart_ = 0;
    Clock clock_;
};

}  // namespace rich_text_editor
