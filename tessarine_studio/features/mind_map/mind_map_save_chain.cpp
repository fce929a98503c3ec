/*
 * Puts the writes of one map in line: save, change and saveThumbnail each place a record in
 * pending_ and start a lane job, and sendPending takes whatever waits when the job runs. A record
 * passes from pending_ to sending_ and, once written, to lastSent_; change and saveThumbnail look
 * there, newest first, for the content to build on.
 */
#include "features/mind_map/mind_map_save_chain.h"

#include "features/mind_map/mind_map_actions.h"

#include <QHash>

namespace tessarine_studio {

using tessarine_client::MindMap;

std::shared_ptr<MindMapSaveChain> MindMapSaveChain::forMap(const QString& mapId) {
    // Weak entries let a chain end with its last user; a dead entry stays until the same id is
    // asked for again and is then replaced.
    static QHash<QString, std::weak_ptr<MindMapSaveChain>> chains;
    const QString key = mapId.toLower();
    auto chain = chains.value(key).lock();
    if (!chain) {
        chain = std::make_shared<MindMapSaveChain>();
        chains.insert(key, chain);
    }
    return chain;
}

QCoro::Task<MindMap> MindMapSaveChain::enqueue(ProviderContainer& container, MindMap record) {
    // Held in the coroutine's frame, so the chain survives the wait even if the caller lets go of
    // it.
    std::shared_ptr<MindMapSaveChain> self = shared_from_this();
    pending_ = std::move(record);  // a record still waiting is replaced: this one is newer
    // Every job sends what waits then, so the lane's newest-wins keeps exactly one record going.
    ProviderContainer* c = &container;
    auto sent = lane_->save([self, c] { return self->sendPending(c); });
    co_return co_await std::move(sent);
}

QCoro::Task<MindMap> MindMapSaveChain::save(ProviderContainer& container, MindMap record) {
    std::shared_ptr<MindMapSaveChain> self = shared_from_this();
    auto sent = enqueue(container, std::move(record));
    co_return co_await std::move(sent);
}

QCoro::Task<MindMap> MindMapSaveChain::change(ProviderContainer& container, MindMap current,
                                              MindMapRecordChange change) {
    std::shared_ptr<MindMapSaveChain> self = shared_from_this();
    // With a save waiting, a rename builds on that save's content, and `current` is ignored as
    // possibly older.
    MindMap base = pending_ ? *pending_ : sending_ ? *sending_ : std::move(current);
    // Must come before enqueue, so that the job which sends the record finds the change.
    pendingChanges_.push_back(std::move(change));
    auto sent = enqueue(container, std::move(base));
    co_return co_await std::move(sent);
}

QCoro::Task<void> MindMapSaveChain::saveThumbnail(ProviderContainer& container, MindMap lastSaved, std::string path) {
    std::shared_ptr<MindMapSaveChain> self = shared_from_this();
    MindMap record;
    if (pending_) {
        // Rides along with the save already waiting.
        pending_->thumbnailPath = std::move(path);
        record = *pending_;
    } else {
        record = sending_ ? *sending_ : lastSent_ ? *lastSent_ : std::move(lastSaved);
        record.thumbnailPath = std::move(path);
    }
    try {
        auto sent = enqueue(container, std::move(record));
        co_await std::move(sent);
    } catch (...) {
        // A thumbnail is not worth a message.
    }
}

QCoro::Task<void> MindMapSaveChain::idle() {
    std::shared_ptr<MindMapSaveChain> self = shared_from_this();
    auto quiet = lane_->idle();
    co_await std::move(quiet);
}

QCoro::Task<MindMap> MindMapSaveChain::sendPending(ProviderContainer* container) {
    std::shared_ptr<MindMapSaveChain> self = shared_from_this();
    MindMap record = std::move(*pending_);
    pending_.reset();
    // Emptied before the wait, so changes that arrive during the write collect for the next job.
    std::vector<MindMapRecordChange> changes = std::exchange(pendingChanges_, {});
    for (const auto& c : changes) c(record);
    sending_ = record;
    std::optional<MindMap> saved;
    std::exception_ptr failure;
    try {
        saved = co_await MindMapActions::updateMindMap(*container, record);
    } catch (...) {
        // Kept for later so that sending_ is cleared on both paths; after a failure lastSent_
        // stays as it was and `changed` is not emitted.
        failure = std::current_exception();
    }
    sending_.reset();
    if (failure) std::rethrow_exception(failure);
    lastSent_ = std::move(record);
    // What was queued while the change went out was made without it.
    for (const auto& c : changes) {
        // The waiting record may already carry the change, if it was based on sending_, so a
        // change must give the same result when applied twice.
        if (pending_) c(*pending_);
        Q_EMIT changed(c);
    }
    co_return std::move(*saved);
}

}  // namespace tessarine_studio
