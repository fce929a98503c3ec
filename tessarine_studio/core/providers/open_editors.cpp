#include "core/providers/open_editors.h"

#include "core/state/guarded.h"
#include "core/state/signal_wait.h"

#include <QPointer>

namespace tessarine_studio {

int OpenEditors::add(Entry entry) {
    const int key = nextKey_++;
    entries_.emplace(key, std::move(entry));
    return key;
}

void OpenEditors::remove(int key) { entries_.erase(key); }

bool OpenEditors::hasUnsavedChanges() const {
    for (const auto& [key, entry] : entries_)
        if (entry.hasUnsavedChanges && entry.hasUnsavedChanges()) return true;
    return false;
}

namespace {

QCoro::Task<void> flushOne(QPointer<OpenEditors> owner, std::shared_ptr<int> left,
                           std::function<QCoro::Task<void>()> flush) {
    try {
        co_await flush();
    } catch (...) {
        reportError(QStringLiteral("OpenEditors"), std::current_exception());
    }
    if (--*left == 0 && owner) Q_EMIT owner->flushEnded();
}

}  // namespace

QCoro::Task<void> OpenEditors::flushAll(std::chrono::milliseconds cap) {
    QPointer<OpenEditors> self(this);
    ++flushing_;
    const auto deadline = std::chrono::steady_clock::now() + cap;
    auto left = std::make_shared<int>(0);
    std::vector<std::function<QCoro::Task<void>()>> flushes;
    for (const auto& [key, entry] : entries_)
        if (entry.flush) flushes.push_back(entry.flush);
    *left = int(flushes.size());
    // Each flush runs on by itself; an editor's own flush queues what its cap leaves over.
    for (auto& flush : flushes) launch(QStringLiteral("OpenEditors"), flushOne(self, left, std::move(flush)));
    while (self && *left > 0) {
        const auto rest =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (rest.count() <= 0) break;
        (void)(co_await SignalOrTimeout(this, &OpenEditors::flushEnded, rest));
    }
    if (!self) co_return;
    for (const auto& [key, entry] : entries_)
        if (entry.queueNow) entry.queueNow();
    --flushing_;
}

const Provider<std::shared_ptr<OpenEditors>> openEditorsProvider{"openEditorsProvider",
                                                                 [](Ref) { return std::make_shared<OpenEditors>(); }};

}  // namespace tessarine_studio
