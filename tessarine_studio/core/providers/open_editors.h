#pragma once

// The editors open in this run that may hold work not yet saved. Whoever ends the run (closing
// the main window) saves them first, without knowing which features made them.

#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace tessarine_studio {

class OpenEditors : public QObject {
    Q_OBJECT
public:
    struct Entry {
        std::function<bool()> hasUnsavedChanges;
        // Saves what the editor holds; completes when those saves have ended.
        std::function<QCoro::Task<void>()> flush;
        // Writes what is still unsaved to the offline queue on disk at once.
        std::function<void()> queueNow;
    };

    static constexpr std::chrono::milliseconds kFlushCap{10000};

    // The key to remove the editor with.
    int add(Entry entry);
    void remove(int key);
    int size() const { return int(entries_.size()); }
    bool hasUnsavedChanges() const;
    bool isFlushing() const { return flushing_ > 0; }

    // Flushes every editor side by side and completes when all have ended, or after `cap`; what
    // is still unsaved then is written to the offline queue before this completes.
    QCoro::Task<void> flushAll(std::chrono::milliseconds cap = kFlushCap);

Q_SIGNALS:
    void flushEnded();

private:
    std::map<int, Entry> entries_;
    int nextKey_ = 1;
    int flushing_ = 0;
};

// The run's registry of open editors (one per container).
extern const Provider<std::shared_ptr<OpenEditors>> openEditorsProvider;

}  // namespace tessarine_studio
