#include "core/providers/write_queue_provider.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/local/operation_dispatch.h"
#include "core/local/temp_id_map.h"
#include "core/providers/current_author.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"
#include "core/state/guarded.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/endpoint_call_exception.h"
#include "protocol/json.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <map>
#include <unordered_set>

namespace tessarine_studio {

using namespace tessarine_client;

namespace {

const QString kOwner = QStringLiteral("WriteQueueNotifier");

// The record an entry of a type with a conflict policy writes.
const Json* recordOf(const OperationEntry& entry, const OperationConflictPolicy& policy) {
    const auto it = entry.payload.find(policy.recordKey);
    return it == entry.payload.end() ? nullptr : &*it;
}

bool writesRecord(const OperationEntry& entry, const std::string& type, const OperationConflictPolicy& policy,
                  const Json& record) {
    if (entry.type != type) return false;
    const Json* id = recordOf(entry, policy);
    return id && *id == record;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

WriteQueueState WriteQueueState::copyWith(SharedEntries nextPending, std::optional<bool> nextSyncing,
                                          std::optional<QString> nextError, bool clearError,
                                          std::optional<ConflictEntry> nextConflict, bool clearConflict) const {
    WriteQueueState next;
    next.pending = std::move(nextPending);
    next.syncing = nextSyncing.value_or(syncing);
    next.lastError = clearError ? std::nullopt : (nextError ? nextError : lastError);
    next.pendingConflict = clearConflict ? std::nullopt : (nextConflict ? nextConflict : pendingConflict);
    return next;
}

const Provider<WriteQueueServices> writeQueueServicesProvider{
    "writeQueueServicesProvider", [](Ref ref) {
        WriteQueueServices services;
        services.authorId = []() -> std::optional<UuidValue> {
            if (const AuthorProfile* profile = currentAuthor()) return profile->id;
            return std::nullopt;
        };
        services.now = [] { return DateTime::now(); };
        services.nowMicroseconds = [] { return QDateTime::currentMSecsSinceEpoch() * 1000; };
        services.schedule = [](std::chrono::milliseconds delay, std::function<void()> retry) {
            QTimer::singleShot(delay, std::move(retry));
        };
        services.markSelfSaved = [&container = ref.container()](const UuidValue& id) {
            container.read(liveReloadProvider.notifier()).markSelfSaved(id);
        };
        return services;
    }};

std::vector<UuidValue> recordsAnnouncedFor(const OperationEntry& entry) {
    static constexpr const char* kKeys[] = {"id", "sceneId", "timelineId", "plotId", "threadId", "documentId"};
    static constexpr const char* kOwners[] = {"timelineId", "plotId"};
    std::vector<UuidValue> out;
    const auto add = [&out](const Json& value) {
        if (!value.is_string()) return;
        try {
            const UuidValue id = UuidValue::parse(value.get<std::string>());
            if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
        } catch (const std::exception&) {
            // Not a record id (a temporary id the replay has not learnt yet, or no id at all).
        }
    };
    if (!entry.payload.is_object()) return out;
    for (const char* key : kKeys)
        if (const auto found = entry.payload.find(key); found != entry.payload.end()) add(*found);
    // A lane or an event travels as its record's text, which names the timeline it is announced as.
    for (auto it = entry.payload.begin(); it != entry.payload.end(); ++it) {
        if (!it.key().ends_with("Json") || !it->is_string()) continue;
        try {
            const Json record = parseJson(it->get<std::string>());
            if (!record.is_object()) continue;
            for (const char* key : kOwners)
                if (const auto found = record.find(key); found != record.end()) add(*found);
        } catch (const std::exception&) {
        }
    }
    return out;
}

bool holdsWritesOf(const WriteQueueState& state, const UuidValue& recordId) {
    for (const SharedEntry& entry : state.pending) {
        if (!entry || !entry->payload.is_object()) continue;
        if (const auto temp = entry->payload.find("tempId"); temp != entry->payload.end() && temp->is_string()) {
            try {
                if (UuidValue::parse(temp->get<std::string>()) == recordId) return true;
            } catch (const std::exception&) {
            }
        }
        for (const UuidValue& id : recordsAnnouncedFor(*entry))
            if (id == recordId) return true;
    }
    return false;
}

std::chrono::milliseconds writeQueueRetryDelay(int attempt) {
    std::chrono::milliseconds delay{5000};
    for (int i = 0; i < attempt && delay < std::chrono::milliseconds{60000}; ++i) delay *= 2;
    return std::min(delay, std::chrono::milliseconds{60000});
}

WriteQueueNotifier::WriteQueueNotifier() : alive_(std::make_shared<int>(0)) {}
WriteQueueNotifier::~WriteQueueNotifier() = default;

bool WriteQueueNotifier::online() const { return isOnline(ref().container()); }

WriteQueueState WriteQueueNotifier::build() {
    store_ = ref().read(cacheStoreProvider);
    // The types of the registries this container runs with: a test's own registries share
    // nothing with the studio's.
    types_ = registries(ref().container()).operationTypes();
    queue_ = std::make_unique<OperationQueue>(store_, types_);
    const std::weak_ptr<int> alive = alive_;
    ref().listen(connectivityProvider, [this, alive](const AsyncValue<bool>* prev, const AsyncValue<bool>& next) {
        if (alive.expired()) return;
        if (!isOnlineValue(prev) && isOnlineValue(&next) && !state().pending.empty()) startFlush();
    });
    // The stored queue is loaded on the next turn: a state cannot be published from build().
    QTimer::singleShot(0, [this, alive] {
        if (alive.expired()) return;
        runGuarded(kOwner, [&] {
            const SharedEntries& entries = queue_->entries();
            if (entries.empty()) return;
            setState(state().copyWith(entries));
            if (online()) startFlush();
        });
    });
    return WriteQueueState{};
}

void WriteQueueNotifier::publishStored(bool clearError, bool clearConflict) {
    setState(state().copyWith(queue_->entries(), std::nullopt, std::nullopt, clearError, std::nullopt, clearConflict));
}

void WriteQueueNotifier::enqueue(OperationEntry entry) {
    const OperationConflictPolicy* policy = types_->conflictPolicy(entry.type);
    const bool replaces = policy && policy->replacesQueuedWrites;
    if (replaces) {
        if (const Json* record = recordOf(entry, *policy)) {
            const SharedEntries& entries = queue_->entries();
            const auto first = std::find_if(entries.begin(), entries.end(), [&](const SharedEntry& e) {
                return writesRecord(*e, entry.type, *policy, *record);
            });
            if (first != entries.end()) {
                // Compaction sends only the last write: it must keep the first write's check.
                const Json& payload = (*first)->payload;
                bool checked = false;
                for (const std::string& key : policy->baselineKeys)
                    if (const auto b = payload.find(key); b != payload.end() && !b->is_null()) {
                        entry.payload[key] = *b;
                        checked = true;
                    }
                if (!checked && (*first)->id.ends_with("_resolved")) {
                    // The author already chose this version; the mark outlives the write it
                    // was on, which goes below.
                    for (const std::string& key : policy->baselineKeys) entry.payload.erase(key);
                    if (!entry.id.ends_with("_resolved")) entry.id += "_resolved";
                }
            }
        }
    }
    queue_->enqueue(entry);
    if (replaces) dropOlderWrites(entry, *policy);
    publishStored(false, false);
}

void WriteQueueNotifier::dropOlderWrites(const OperationEntry& latest, const OperationConflictPolicy& policy) {
    // A replay that runs has its list already; it compacts what it finds afterwards.
    if (state().syncing) return;
    const Json* record = recordOf(latest, policy);
    if (!record) return;
    const auto conflict = state().pendingConflict;
    std::vector<std::string> older;
    for (const SharedEntry& e : queue_->entries())
        if (e->id != latest.id && writesRecord(*e, latest.type, policy, *record) &&
            !(conflict && conflict->entryId == e->id))
            older.push_back(e->id);
    // Removed only now that the latest is stored: a crash in between leaves both, never neither.
    for (const std::string& id : older) queue_->remove(id);
}

bool WriteQueueNotifier::holdsStoredWritesOf(const UuidValue& recordId) {
    WriteQueueState stored;
    stored.pending = queue_->entries();
    return holdsWritesOf(stored, recordId);
}

void WriteQueueNotifier::startFlush() { launch(kOwner, flush()); }

// A replay that got no answer may have had its write land or not; nothing but another try tells,
// and the connectivity value may never change meanwhile (the server stopped, the network did not).
void WriteQueueNotifier::scheduleRetry() {
    if (retryPending_) return;
    const WriteQueueServices services = ref().read(writeQueueServicesProvider);
    if (!services.schedule) return;
    retryPending_ = true;
    const auto delay = writeQueueRetryDelay(retryAttempt_++);
    const std::weak_ptr<int> alive = alive_;
    services.schedule(delay, [this, alive] {
        if (alive.expired()) return;
        retryPending_ = false;
        if (!state().pending.empty() && online()) startFlush();
    });
}

void WriteQueueNotifier::reconcileCache(const IdPairs& pairs) {
    for (const auto& [temp, server] : pairs) {
        const std::string from = CK::sceneContent(lower(temp));
        if (const auto content = store_->get(from)) {
            store_->put(CK::sceneContent(lower(server)), *content);
            store_->remove(from);
        }
    }
    // One walk over the cache for all the ids, not one per id.
    const IdTranslator translator(pairs);
    store_->rewriteAllContent([&](const std::string& text) { return translator.translate(text); });
}

QCoro::Task<void> WriteQueueNotifier::flush() {
    if (state().syncing || state().pendingConflict) co_return;
    const std::weak_ptr<int> alive = alive_;

    SharedEntries compacted;
    try {
        compacted = OperationQueue::compact(queue_->entries(), *types_);
    } catch (const std::exception& e) {
        // An entry without a usable record id: nothing is replayed and the state stays.
        qWarning().noquote() << kOwner + QStringLiteral(": ") + QString::fromUtf8(e.what());
        co_return;
    }
    TempIdMap idStore(store_);
    IdPairs ids = idStore.load();
    IdTranslator translator(ids);

    if (compacted.empty()) {
        queue_->clear();
        if (!ids.empty()) {
            reconcileCache(ids);
            idStore.clear();
        }
        setState(state().copyWith({}, std::nullopt, std::nullopt, true));
        co_return;
    }

    if (compacted.size() != queue_->entries().size()) {
        std::unordered_set<std::string> kept;
        for (const auto& e : compacted) kept.insert(e->id);
        queue_->update([&](std::vector<OperationEntry>& entries) {
            std::erase_if(entries, [&](const OperationEntry& e) { return !kept.contains(e.id); });
        });
    }
    setState(state().copyWith(compacted, true, std::nullopt, true));

    DispatchContext context;
    const WriteQueueServices services = ref().read(writeQueueServicesProvider);
    context.store = store_;
    context.types = types_;
    context.authorId = services.authorId;
    if (services.now) context.now = services.now;
    // What entries asked to run once the replay ends, by key.
    std::map<std::string, std::function<void(ProviderContainer&)>> afterReplay;

    // Entries still queued keep their temporary ids while the replay runs: each is translated
    // as it is sent, and the stored map covers a stop or a crash. The stored entries are
    // translated once, when the replay ends with entries left. It never throws: the replay's
    // state must still be published, and the stored map translates the entries anyway.
    const auto translateStored = [&] {
        if (translator.empty()) return;
        runGuarded(kOwner, [&] {
            queue_->update([&](std::vector<OperationEntry>& entries) {
                for (OperationEntry& e : entries) e = translator.apply(e);
            });
        });
    };

    for (const SharedEntry& stored : compacted) {
        try {
            context.client = ref().read(clientProvider).get();
            const OperationEntry entry = translator.apply(*stored);
            if (services.markSelfSaved)
                for (const UuidValue& id : recordsAnnouncedFor(entry)) services.markSelfSaved(id);
            const DispatchResult result = co_await dispatchOperation(context, entry);
            if (alive.expired()) co_return;

            afterReplay.insert(result.afterReplay.begin(), result.afterReplay.end());
            const IdPairs& learnt = result.createdIds;
            if (services.markSelfSaved)
                for (const auto& created : learnt) {
                    try {
                        services.markSelfSaved(UuidValue::parse(created.second));
                    } catch (const std::exception&) {
                    }
                }
            if (!learnt.empty()) {
                ids.insert(ids.end(), learnt.begin(), learnt.end());
                translator.add(learnt);
                // Kept before the entry goes, so a stop (or a crash) right after still knows them.
                idStore.add(learnt);
            }
            queue_->remove(entry.id);
            if (result.settle) result.settle(ref().container());
        } catch (...) {
            if (alive.expired()) co_return;
            const auto error = std::current_exception();
            // What was created so far is already named by its server id in the cache and the
            // queue, so that writes queued from now on use it.
            if (!ids.empty()) {
                reconcileCache(ids);
                idStore.save(ids);
                translateStored();
            }
            try {
                std::rethrow_exception(error);
            } catch (const OperationConflictError& conflict) {
                setState(state().copyWith(queue_->entries(), false, std::nullopt, false,
                                          ConflictEntry{stored->id, conflict.recordId()}));
            } catch (...) {
                setState(state().copyWith(queue_->entries(), false, errorText(error)));
                if (gotNoAnswer(error)) scheduleRetry();
            }
            co_return;
        }
    }

    if (!ids.empty()) {
        reconcileCache(ids);
        // Writes queued during the replay may still name a temporary id: keep the map for them.
        if (queue_->entries().empty()) {
            idStore.clear();
        } else {
            idStore.save(ids);
            translateStored();
        }
    }
    for (const auto& [key, run] : afterReplay) run(ref().container());
    // The project tree is read again: what the server made of the writes (a copied draft's
    // chapters, the server's order) shows, under the server's ids.
    ref().invalidate(initialLoadProvider);
    retryAttempt_ = 0;
    setState(state().copyWith({}, false, std::nullopt, true));
}

void WriteQueueNotifier::resolveConflict(bool keepMine) {
    const auto conflict = state().pendingConflict;
    if (!conflict) return;
    const WriteQueueServices services = ref().read(writeQueueServicesProvider);
    const OperationConflictPolicy* policy = nullptr;
    queue_->update([&](std::vector<OperationEntry>& entries) {
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const OperationEntry& e) { return e.id == conflict->entryId; });
        if (found == entries.end()) return;
        policy = types_->conflictPolicy(found->type);
        const std::string type = found->type;
        const Json* record = policy ? recordOf(*found, *policy) : nullptr;
        const Json recordId = record ? *record : Json();
        const auto sameRecord = [&](const OperationEntry& e) {
            return policy && record && writesRecord(e, type, *policy, recordId);
        };
        if (!keepMine) {
            if (policy && policy->theirsDropsEveryWrite && record)
                std::erase_if(entries, sameRecord);
            else
                entries.erase(found);
            return;
        }
        // Writes of the record queued after the conflicting one may hold newer work: the
        // resolved write carries the newest, so the older one cannot overwrite it.
        OperationEntry latest = *found;
        std::unordered_set<std::string> replaced{found->id};
        if (policy && policy->mineTakesLaterWrites)
            for (auto it = std::next(found); it != entries.end(); ++it)
                if (sameRecord(*it)) {
                    latest = *it;
                    replaced.insert(it->id);
                }
        OperationEntry resolved;
        resolved.id = std::to_string(services.nowMicroseconds()) + "_resolved";
        resolved.type = latest.type;
        resolved.createdAt = latest.createdAt;
        resolved.payload = latest.payload;
        if (policy)
            for (const std::string& key : policy->baselineKeys) resolved.payload.erase(key);
        std::erase_if(entries, [&](const OperationEntry& e) { return replaced.contains(e.id); });
        entries.push_back(std::move(resolved));
    });
    publishStored(true, true);
    if (!keepMine && policy && policy->afterTheirs) policy->afterTheirs(ref().container());
    if (!state().pending.empty()) startFlush();
}

QString conflictingRecordName(ProviderContainer& container) {
    const WriteQueueState& state = container.read(writeQueueProvider);
    if (!state.pendingConflict) return {};
    const auto types = registries(container).operationTypes();
    for (const SharedEntry& entry : state.pending)
        if (entry && entry->id == state.pendingConflict->entryId)
            if (const OperationConflictPolicy* policy = types->conflictPolicy(entry->type); policy && policy->name)
                return policy->name(container, state.pendingConflict->sceneId);
    return QStringLiteral("A record");
}

const NotifierProvider<WriteQueueNotifier> writeQueueProvider{"writeQueueProvider"};

bool gotNoAnswer(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const EndpointCallException& e) {
        return e.statusCode() < 0;
    } catch (const CallTimeoutException&) {
        return true;
    } catch (...) {
        return false;
    }
}

void SceneStamps::remember(const UuidValue& sceneId, const std::string& stamp) {
    const auto found = state().find(sceneId);
    if (found != state().end() && found->second == stamp) return;
    SceneStampMap next = state();
    next[sceneId] = stamp;
    setState(std::move(next));
}

std::optional<std::string> SceneStamps::latest(const UuidValue& sceneId) const {
    const auto found = state().find(sceneId);
    if (found == state().end()) return std::nullopt;
    return found->second;
}

const NotifierProvider<SceneStamps> sceneStampsProvider{"sceneStampsProvider"};

}  // namespace tessarine_studio
