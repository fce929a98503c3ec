/*
 * Queues document changes and hands them to listeners later from the Qt event loop. Adding a
 * change records who is subscribed at that moment and posts at most one delivery call, which then
 * drains the whole queue. Closing drops whatever is still waiting.
 */
#include "document/change_stream.h"

#include "delta/errors.h"

#include <QMetaObject>

#include <algorithm>

namespace rich_text_editor {

std::string toString(ChangeSource source) {
    return source == ChangeSource::Local ? "ChangeSource.local" : "ChangeSource.silent";
}

ChangeStream::ChangeStream() = default;
ChangeStream::~ChangeStream() = default;

int ChangeStream::listen(Listener listener) {
    // Ids only count up, so a queued change addressed to a cancelled listener cannot reach one
    // added later.
    const int id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void ChangeStream::cancel(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void ChangeStream::add(const DocChange& change) {
    if (closed_) throw StateError("Cannot add new events after calling close");
    // Nobody listening: the change is dropped.
    if (listeners_.empty()) return;
    Pending pending{change, {}};
    for (const auto& entry : listeners_) pending.recipients.push_back(entry.first);
    pending_.push_back(std::move(pending));
    if (!scheduled_) {
        scheduled_ = true;
        QMetaObject::invokeMethod(
            &context_, [this] { deliver(); }, Qt::QueuedConnection);
    }
}

void ChangeStream::deliver() {
    // Cleared before any listener runs, so a change added from inside a callback can post a new
    // call. The loop below may already deliver that change, and the later call then finds an empty
    // queue.
    scheduled_ = false;
    while (!pending_.empty()) {
        Pending pending = std::move(pending_.front());
        pending_.pop_front();
        for (int id : pending.recipients) {
            // A listener may cancel others (or itself) while being called: look each one up.
            auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const auto& e) { return e.first == id; });
            if (it == listeners_.end()) continue;
            // Called through a copy, because a listener that cancels itself destroys the stored
            // function while it is still running.
            Listener listener = it->second;
            listener(pending.change);
        }
    }
}

void ChangeStream::close() {
    closed_ = true;
    pending_.clear();
    listeners_.clear();
}

}  // namespace rich_text_editor
