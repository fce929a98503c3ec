#pragma once

// The stream of a document's changes, delivered to listeners on the next turn of the event loop.

#include "delta/delta.h"

#include <QObject>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace rich_text_editor {

// `Local`: every change made through the document's operations (undo and redo included).
// `Silent`: changes the caller wants its own change listeners to ignore.
enum class ChangeSource { Local, Silent };

// "ChangeSource.local" and the like.
std::string toString(ChangeSource source);

struct DocChange {
    Delta before;  // the content before the change
    Delta change;  // the change as composed
    ChangeSource source = ChangeSource::Local;
};

// A broadcast stream of changes. Events reach the listeners subscribed when the change was added,
// after the current operation has returned (on the next turn of the event loop), in order.
class ChangeStream {
public:
    using Listener = std::function<void(const DocChange&)>;

    ChangeStream();
    ~ChangeStream();
    ChangeStream(const ChangeStream&) = delete;
    ChangeStream& operator=(const ChangeStream&) = delete;

    // Returns an id for cancel().
    int listen(Listener listener);
    void cancel(int id);
    bool hasListeners() const { return !listeners_.empty(); }

    // Queues the change for the current listeners; StateError once closed.
    void add(const DocChange& change);
    void close();
    bool isClosed() const { return closed_; }

private:
    struct Pending {
        DocChange change;
        std::vector<int> recipients;
    };
    void deliver();

    QObject context_;
    std::vector<std::pair<int, Listener>> listeners_;
    std::deque<Pending> pending_;
    int nextId_ = 1;
    bool scheduled_ = false;
    bool closed_ = false;
};

}  // namespace rich_text_editor
