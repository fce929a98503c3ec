#include "features/mind_map/mind_map_save_chain.h"

#include "features/mind_map/mind_map_actions.h"

#include "core/state/guarded.h"
#include "core/state/signal_wait.h"

#include <QHash>

#include <stdexcept>

namespace tessarine_studio {

using tessarine_client::MindMap;

namespace {

constexpr std::size_t kKeptOutcomes = 64;

template <typename M>
void keepRecent(M& outcomes) {
    while (outcomes.size() > kKeptOutcomes) outcomes.erase(outcomes.begin());
}

}  // namespace

std::shared_ptr<MindMapSaveChain> MindMapSaveChain::forMap(const QString& mapId) {
    static QHash<QString, std::weak_ptr<MindMapSaveChain>> chains;
    const QString key = mapId.toLower();
    auto chain = chains.value(key).lock();
    if (!chain) {
        chain = std::make_shared<MindMapSaveChain>();
        chains.insert(key, chain);
    }
    return chain;
}

quint64 MindMapSaveChain::enqueue(ProviderContainer& container, MindMap record) {
    const quint64 seq = ++issued_;
    pending_ = std::move(record);  // a record still waiting is replaced: this one is newer
    pendingSeq_ = seq;
    if (!running_) {
        running_ = true;
        // The records live here, not in the caller: what was queued goes out even when it closes.
        launch(QStringLiteral("MindMapSaveChain"), run(shared_from_this(), &container));
    }
    return seq;
}

QCoro::Task<MindMap> MindMapSaveChain::outcome(quint64 seq) {
    std::shared_ptr<MindMapSaveChain> self = shared_from_this();
    while (done_ < seq) co_await SignalOrTimeout(self.get(), &MindMapSaveChain::progressed);
    // The save that covered this number is the first at or after it.
    const auto failed = failures_.lower_bound(seq);
    const auto saved = results_.lower_bound(seq);
    if (failed != failures_.end() && (saved == results_.end() || failed->first < saved->first))
        throw std::runtime_error(failed->second.toStdString());
    if (saved == results_.end()) throw std::runtime_error("The save was not completed.");
    co_return saved->second;
}

QCoro::Task<MindMap> MindMapSaveChain::save(ProviderContainer& container, MindMap record) {
    std::shared_ptr<MindMapSaveChain> self = shared_from_this();
    const quint64 seq = enqueue(container, std::move(record));
    co_return co_await self->outcome(seq);
}

QCoro::Task<MindMap> MindMapSaveChain::change(ProviderContainer& container, MindMap current,
                                              MindMapRecordChange change) {
    std::shared_ptr<MindMapSaveChain> self = shared_from_this();
    MindMap base = pending_ ? *pending_ : sending_ ? *sending_ : std::move(current);
    pendingChanges_.push_back(std::move(change));
    const quint64 seq = enqueue(container, std::move(base));
    co_return co_await self->outcome(seq);
}

QCoro::Task<void> MindMapSaveChain::saveThumbnail(ProviderContainer& container, MindMap lastSaved, std::string path) {
    std::shared_ptr<MindMapSaveChain> self = shared_from_this();
    if (pending_) {
        // Rides along with the save already waiting.
        pending_->thumbnailPath = path;
        const quint64 seq = pendingSeq_;
        while (done_ < seq) co_await SignalOrTimeout(self.get(), &MindMapSaveChain::progressed);
        co_return;
    }
    MindMap record = sending_ ? *sending_ : lastSent_ ? *lastSent_ : std::move(lastSaved);
    record.thumbnailPath = std::move(path);
    try {
        co_await save(container, std::move(record));
    } catch (...) {
        // A thumbnail is not worth a message.
    }
}

QCoro::Task<void> MindMapSaveChain::idle() {
    std::shared_ptr<MindMapSaveChain> self = shared_from_this();
    while (busy()) co_await SignalOrTimeout(self.get(), &MindMapSaveChain::progressed);
}

QCoro::Task<void> MindMapSaveChain::run(std::shared_ptr<MindMapSaveChain> self, ProviderContainer* container) {
    while (self->pending_) {
        MindMap record = std::move(*self->pending_);
        const quint64 seq = self->pendingSeq_;
        self->pending_.reset();
        std::vector<MindMapRecordChange> changes = std::move(self->pendingChanges_);
        self->pendingChanges_.clear();
        for (const auto& c : changes) c(record);
        self->sending_ = record;
        bool ok = false;
        try {
            MindMap saved = co_await MindMapActions::updateMindMap(*container, record);
            self->results_[seq] = std::move(saved);
            self->lastSent_ = std::move(record);
            keepRecent(self->results_);
            ok = true;
        } catch (...) {
            self->failures_[seq] = errorText(std::current_exception());
            keepRecent(self->failures_);
        }
        self->sending_.reset();
        if (ok) {
            // What was queued while the change went out was made without it.
            for (const auto& c : changes) {
                if (self->pending_) c(*self->pending_);
                Q_EMIT self->changed(c);
            }
        }
        self->done_ = seq;
        Q_EMIT self->progressed();
    }
    self->running_ = false;
    Q_EMIT self->progressed();
}

}  // namespace tessarine_studio
