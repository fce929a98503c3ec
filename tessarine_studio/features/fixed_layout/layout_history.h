#pragma once

// The bounded undo and redo history of whole-document snapshots. Every snapshot stored and every
// snapshot handed back passes through the owner's copy function, so the owner never shares a
// mutable object with a stored snapshot, even when it changes its live document in place.

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tessarine_studio {

template <typename T>
class LayoutHistory {
public:
    static constexpr std::size_t kCapacity = 50;

    explicit LayoutHistory(std::function<T(const T&)> copy) : copy_(std::move(copy)) {}

    // Records `current` as the state to return to; only here is the redo stack emptied.
    void checkpoint(const T& current) {
        undo_.push_back(copy_(current));
        if (undo_.size() > kCapacity) undo_.pop_front();
        redo_.clear();
    }

    // The snapshot to show instead of `current`, or none when there is nothing to undo.
    std::optional<T> undo(const T& current) {
        if (undo_.empty()) return std::nullopt;
        redo_.push_back(copy_(current));
        T snapshot = std::move(undo_.back());
        undo_.pop_back();
        return copy_(snapshot);
    }

    std::optional<T> redo(const T& current) {
        if (redo_.empty()) return std::nullopt;
        // An undo moved this step over, so the undo stack stays within its capacity.
        undo_.push_back(copy_(current));
        T snapshot = std::move(redo_.back());
        redo_.pop_back();
        return copy_(snapshot);
    }

    // Applies one change to every stored snapshot, undo and redo alike; no step is added or lost.
    void transformAll(const std::function<T(const T&)>& change) {
        for (auto& snapshot : undo_) snapshot = change(snapshot);
        for (auto& snapshot : redo_) snapshot = change(snapshot);
    }

    void clear() {
        undo_.clear();
        redo_.clear();
    }

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    std::size_t undoDepth() const { return undo_.size(); }
    std::size_t redoDepth() const { return redo_.size(); }

private:
    std::function<T(const T&)> copy_;
    std::deque<T> undo_;
    std::vector<T> redo_;
};

}  // namespace tessarine_studio
