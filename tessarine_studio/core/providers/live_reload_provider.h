#pragma once

// Live reload: the project-updates stream of the author's current project. For every change made
// elsewhere it drops the providers that hold that kind of entity, waits for their fresh data and
// reloads the open tabs that show the entity; a tab with unsaved changes is left alone and the
// author is asked instead (through the published LiveReloadEvent).
//
// This client's own saves come back on the stream too: write facades call markSelfSaved before
// saving, and a notice for an entity marked in the last 5 seconds is ignored.

#include "core/state/provider.h"

#include "protocol/records_fwd.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessarine_studio {

class LiveStreamKeeper;
class Registries;
class LiveUpdateClock;

struct LiveReloadEvent {
    QString tabId;
    QString label;              // the kind of entity that changed ("Scene", "World node", ...)
    bool needsConfirm = false;  // the tab has unsaved changes and was not reloaded
    friend bool operator==(const LiveReloadEvent&, const LiveReloadEvent&) = default;
};

// Every publication is a new state, so listeners see each event, equal or not.
struct LiveReloadState {
    std::optional<LiveReloadEvent> event;
};

inline constexpr std::int64_t kSelfSaveWindowMicros = 5'000'000;

class LiveReloadNotifier : public Notifier<LiveReloadState> {
public:
    LiveReloadNotifier();
    ~LiveReloadNotifier() override;

    LiveReloadState build() override;

    // This client is saving the entity now; its echo on the stream is ignored for 5 seconds.
    void markSelfSaved(const tessarine_client::UuidValue& entityId);
    // Whether the entity was marked within the last 5 seconds.
    bool isSelfSaved(const tessarine_client::UuidValue& entityId) const;
    // After a scene was saved from `ownTabId`: brings the scene's other open tabs up to date.
    QCoro::Task<void> reloadSiblingScene(tessarine_client::UuidValue sceneId, QString ownTabId);
    // Reloads one tab at once (the author chose "Reload").
    void reloadTab(const QString& tabId);

private:
    void connectFor(const tessarine_client::UuidValue& projectId);
    QCoro::Task<void> onUpdate(tessarine_client::ProjectEntityUpdate update);
    std::vector<QString> openTabsFor(const tessarine_client::ProjectEntityUpdate& update) const;
    std::vector<QString> openTabsForScene(const tessarine_client::UuidValue& sceneId) const;
    bool isDirty(const QString& tabId) const;
    // The tab's editor shows the entity as the providers hold it now: it is not reloaded.
    bool showsFreshData(const QString& tabId, const std::string& entityType,
                        const tessarine_client::UuidValue& entityId) const;
    void cleanup();

    std::shared_ptr<LiveUpdateClock> clock_;
    std::unique_ptr<LiveStreamKeeper> keeper_;
    std::optional<tessarine_client::UuidValue> projectId_;
    std::unordered_map<tessarine_client::UuidValue, std::int64_t> selfSaved_;
    std::shared_ptr<int> alive_;  // replaced at every build; expires at disposal
};

extern const NotifierProvider<LiveReloadNotifier> liveReloadProvider;

// What a notice calls a changed record: the project's own records (scenes, chapters, …) by name,
// any other kind by what its feature registered; "Item" for kinds nobody named.
QString liveReloadLabelFor(const Registries& registries, const std::string& entityType);

// Drops the providers that hold the kind of entity that changed: the project's own records here,
// every other kind through what its feature registered (Registries::addLive), after these.
void invalidateProvidersForProjectUpdate(ProviderContainer& container,
                                         const tessarine_client::ProjectEntityUpdate& update);
void invalidateProvidersForProjectUpdate(const Ref& ref, const tessarine_client::ProjectEntityUpdate& update);

// Reads again what open tabs show of the changed entity and waits for it; failures are swallowed.
QCoro::Task<void> awaitFreshDataForProjectUpdate(ProviderContainer& container,
                                                 tessarine_client::ProjectEntityUpdate update);

}  // namespace tessarine_studio
