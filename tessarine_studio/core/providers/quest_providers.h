#pragma once
// Quests (core): the author's quest board, leaderboard and history, their live-update drop, and
// the quest tracker, which turns each counted action of the author into one `recordAction` call
// and passes the completions the server answers (and those it still holds, `flushPending`) on
// the celebration bus.

#include "core/events/zen_bus.h"
#include "core/registry/kind_live.h"
#include "core/state/provider.h"

#include "protocol/definitions/quest_records.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace tessarine_studio {

class AppEvent;
class ProviderContainer;
class Registries;

extern const FutureProvider<tessarine_client::QuestBoard> questBoardProvider;
extern const FutureProvider<std::vector<tessarine_client::LeaderboardEntry>> questLeaderboardProvider;
extern const FutureProvider<std::vector<tessarine_client::QuestCompletion>> questHistoryProvider;

// A change of a quest elsewhere drops the board.
KindLive questLive();

class QuestActions {
public:
    // The board, the leaderboard and the history are read again when next shown.
    static void refreshAll(ProviderContainer& scope);
};

// Completions to celebrate, in the order they arrived (a completion may come more than once).
extern ZenBus<tessarine_client::QuestCompletion> questCelebrationBus;

// The goal an event counts towards, by the event's exact class: the core's own events, and the
// classes features register. A task update counts only when the task is completed.
std::optional<tessarine_client::QuestGoalType> questGoalFor(const AppEvent& event, const Registries* registries);

class QuestTracker {
public:
    QuestTracker();
    ~QuestTracker();
    QuestTracker(const QuestTracker&) = delete;
    QuestTracker& operator=(const QuestTracker&) = delete;

    // Hears every event of the bus from now on; a later call only moves the tracker to the new
    // scope, so that each event is still recorded once.
    void listen(ProviderContainer& scope);
    // The scope is going: answers on their way no longer reach it.
    void forget(ProviderContainer& scope);
    bool isListening() const { return listening_; }
    // Fetches the completions the server still holds and passes them on; never fails. A call while
    // one runs is dropped.
    QCoro::Task<void> flushPending();
    bool isFlushing() const { return *flushing_; }

private:
    struct State;
    void record(const AppEvent& event);

    std::shared_ptr<State> state_;
    std::shared_ptr<bool> flushing_ = std::make_shared<bool>(false);
    std::vector<ZenBusSubscription<std::shared_ptr<const AppEvent>>> subscriptions_;
    bool listening_ = false;
};

// The run's one tracker.
QuestTracker& questTracker();

}  // namespace tessarine_studio
