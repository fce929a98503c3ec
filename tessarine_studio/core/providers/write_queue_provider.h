#pragma once

// The write queue: the state holder of the offline operation queue. Write facades hand it their
// offline writes; it replays them in order when the connection is there, gives records created
// offline their server ids, and stops at a record that another device changed meanwhile until the
// author decides which version to keep (the conflict policy of the write's type says how).

#include "core/local/operation_queue.h"
#include "core/state/provider.h"

#include "protocol/date_time.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessarine_studio {

class CacheStore;
struct OperationConflictPolicy;

// The queued scene save that met a server change, waiting for the author's decision.
struct ConflictEntry {
    std::string entryId;
    tessarine_client::UuidValue sceneId;
    friend bool operator==(const ConflictEntry&, const ConflictEntry&) = default;
};

struct WriteQueueState {
    SharedEntries pending;             // still to replay, in queue order
    bool syncing = false;              // a replay runs
    std::optional<QString> lastError;  // what stopped the last replay
    std::optional<ConflictEntry> pendingConflict;

    std::size_t count() const { return pending.size(); }

    // `pending` is always given; the others keep their value unless given or cleared.
    WriteQueueState copyWith(SharedEntries pending, std::optional<bool> syncing = {},
                             std::optional<QString> lastError = {}, bool clearError = false,
                             std::optional<ConflictEntry> pendingConflict = {}, bool clearConflict = false) const;
};

// What the replay takes from the rest of the studio; tests give fixed values.
struct WriteQueueServices {
    // The signed-in author's profile id (book creations look up the author's cached projects).
    std::function<std::optional<tessarine_client::UuidValue>()> authorId;
    // The time of a screenplay save queued without one.
    std::function<tessarine_client::DateTime()> now;
    // Microseconds since the epoch, for the ids of resolved entries.
    std::function<std::int64_t()> nowMicroseconds;
    // Runs `retry` once after `delay` (a timer by default); tests run it when they choose.
    std::function<void(std::chrono::milliseconds delay, std::function<void()> retry)> schedule;
    // Marks a record this client is writing, so that the server's notice of the replayed write
    // is not taken for a change made elsewhere. May be empty.
    std::function<void(const tessarine_client::UuidValue&)> markSelfSaved;
};

// The records whose change notices a replayed entry causes: the one it writes and the one the
// server announces it as (a timeline's event as the timeline, a plot's scene as the plot).
std::vector<tessarine_client::UuidValue> recordsAnnouncedFor(const OperationEntry& entry);
// Whether the queue still holds a write of the record (created offline under that id, written,
// or announced as it): until the replay has sent them, the server's copy is older than ours.
bool holdsWritesOf(const WriteQueueState& state, const tessarine_client::UuidValue& recordId);

// The wait before replay retry `attempt` (0 for the first) after a replay stopped because the
// server gave no answer: 5 seconds, doubling up to 60.
std::chrono::milliseconds writeQueueRetryDelay(int attempt);
// By default: the author of the app context and the system clock.
extern const Provider<WriteQueueServices> writeQueueServicesProvider;

class WriteQueueNotifier : public Notifier<WriteQueueState> {
public:
    WriteQueueNotifier();
    ~WriteQueueNotifier() override;

    WriteQueueState build() override;

    // Appends an offline write (it does not start a replay). A write whose type replaces the
    // queued writes of its record (a scene save) takes over the conflict baseline of the
    // record's earlier queued write, so that the one write the replay sends is still checked
    // against the server copy the author's offline edits started from, and then replaces the
    // record's earlier writes (but one that waits for the author's choice in a conflict): a long
    // time offline in one scene leaves one save of it.
    void enqueue(OperationEntry entry);
    // Replays the queue; nothing happens while a replay runs or a conflict waits. Callers do
    // not wait for it (see startFlush).
    QCoro::Task<void> flush();
    // Starts flush() without waiting for it. Virtual, as is resolveConflict, so that screen tests
    // can record what a button asked for.
    virtual void startFlush();
    // true keeps the author's offline version, false the server's.
    virtual void resolveConflict(bool keepMine);
    // holdsWritesOf for the queue as stored, also before the state has caught up with it at
    // start-up.
    bool holdsStoredWritesOf(const tessarine_client::UuidValue& recordId);

private:
    void publishStored(bool clearError, bool clearConflict);
    void dropOlderWrites(const OperationEntry& latest, const OperationConflictPolicy& policy);
    void scheduleRetry();
    void reconcileCache(const std::vector<std::pair<std::string, std::string>>& pairs);
    bool online() const;

    std::shared_ptr<int> alive_;
    std::shared_ptr<CacheStore> store_;
    std::shared_ptr<const OperationTypes> types_;
    std::unique_ptr<OperationQueue> queue_;
    int retryAttempt_ = 0;
    bool retryPending_ = false;
};

extern const NotifierProvider<WriteQueueNotifier> writeQueueProvider;

// What the conflict dialog calls the record of the write waiting for the author's choice, as
// the write's type names it; empty while no conflict waits.
QString conflictingRecordName(ProviderContainer& container);

// True when a call failed without any answer from the server (refused, reset, timed out): the
// write may or may not have landed, and only a later attempt can tell.
bool gotNoAnswer(const std::exception_ptr& error);

// The last-updated stamp of each scene as its last save in this run was answered with, online or
// in a replay. An offline save of the scene takes it as its conflict baseline before the stamp
// it last read, so a refetch that fails offline never loses it.
using SceneStampMap = std::unordered_map<tessarine_client::UuidValue, std::string>;
class SceneStamps : public Notifier<SceneStampMap> {
public:
    SceneStampMap build() override { return {}; }
    void remember(const tessarine_client::UuidValue& sceneId, const std::string& stamp);
    std::optional<std::string> latest(const tessarine_client::UuidValue& sceneId) const;
};
extern const NotifierProvider<SceneStamps> sceneStampsProvider;

}  // namespace tessarine_studio
