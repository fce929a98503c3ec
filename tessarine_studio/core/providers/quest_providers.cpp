/*
 * Provides the quest board, leaderboard and history, and reports the author's counted actions to
 * the server. An event on the application bus reaches the tracker, questGoalFor turns it into a
 * goal, and one server call records it; the completions in the answer go out on the celebration
 * bus. Completions the server still holds take the same bus through flushPending. The tracker
 * works for one scope at a time: listen must have named it before anything is recorded, and forget
 * must be called before it goes away.
 */
#include "core/providers/quest_providers.h"

#include "core/events/app_events.h"
#include "core/providers/client_provider.h"
#include "core/providers/impersonation_provider.h"
#include "core/registry/registries.h"
#include "core/session/auth_invalidation.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"

#include <typeindex>
#include <typeinfo>

namespace tessarine_studio {

using tessarine_client::LeaderboardEntry;
using tessarine_client::QuestBoard;
using tessarine_client::QuestCompletion;
using tessarine_client::QuestGoalType;

const FutureProvider<QuestBoard> questBoardProvider{"questBoardProvider",
                                                    [](Ref ref) -> QCoro::Task<QuestBoard> {
                                                        const auto client = ref.read(clientProvider);
                                                        co_return co_await client->quest.getQuestBoard();
                                                    },
                                                    {kUserDataTag}};

const FutureProvider<std::vector<LeaderboardEntry>> questLeaderboardProvider{
    "questLeaderboardProvider",
    [](Ref ref) -> QCoro::Task<std::vector<LeaderboardEntry>> {
        const auto client = ref.read(clientProvider);
        const auto rows = co_await client->quest.getLeaderboard(100);
        co_return std::vector<LeaderboardEntry>(rows.begin(), rows.end());
    },
    {kUserDataTag}};

const FutureProvider<std::vector<QuestCompletion>> questHistoryProvider{
    "questHistoryProvider",
    [](Ref ref) -> QCoro::Task<std::vector<QuestCompletion>> {
        const auto client = ref.read(clientProvider);
        const auto rows = co_await client->quest.getHistory();
        co_return std::vector<QuestCompletion>(rows.begin(), rows.end());
    },
    {kUserDataTag}};

// Only the middle callback is set, and it ignores the id because there is one board to drop. The
// leaderboard and the history are left as they are; QuestActions::refreshAll drops all three.
KindLive questLive() {
    return KindLive{
        {}, [](ProviderContainer& c, const tessarine_client::UuidValue&) { c.invalidate(questBoardProvider); }, {}};
}

void QuestActions::refreshAll(ProviderContainer& scope) {
    scope.invalidate(questBoardProvider);
    scope.invalidate(questLeaderboardProvider);
    scope.invalidate(questHistoryProvider);
}

ZenBus<QuestCompletion> questCelebrationBus;

// The class is compared exactly, so an event derived from SceneCreatedEvent does not count as one
// unless it is registered itself. The registries are asked only when the core table has no match,
// so a feature cannot redefine a core event's goal.
std::optional<QuestGoalType> questGoalFor(const AppEvent& event, const Registries* registries) {
    const std::type_index type(typeid(event));
    static const std::vector<std::pair<std::type_index, QuestGoalType>> core = {
        {typeid(SceneCreatedEvent), QuestGoalType::scenesCreated},
        {typeid(ChapterCreatedEvent), QuestGoalType::chaptersCreated},
        {typeid(DraftCreatedEvent), QuestGoalType::draftsCreated},
        {typeid(SceneCommentCreatedEvent), QuestGoalType::commentsCreated},
        {typeid(SceneSnapshotCreatedEvent), QuestGoalType::snapshotsCreated},
        {typeid(AiDraftAcceptedEvent), QuestGoalType::aiDraftsAccepted},
        {typeid(SprintCompletedEvent), QuestGoalType::sprintsCompleted},
        {typeid(DiscussionPostCreatedEvent), QuestGoalType::discussionPosts},
    };
    std::optional<QuestGoalType> goal;
    for (const auto& [known, g] : core)
        if (known == type) goal = g;
    if (!goal && registries) goal = registries->questGoal(type);
    if (goal == QuestGoalType::tasksCompleted) {
        // A task update counts only once the task is completed (again at every such update).
        const auto* task = dynamic_cast<const RecordTextEvent*>(&event);
        // An event that carries no record falls back to an empty Json, which is not an object and
        // so does not count. A record with status "completed" counts; any other status, or none,
        // gives no goal.
        const auto& json = task ? task->record().json() : tessarine_client::Json();
        if (!json.is_object() || json.value("status", std::string()) != "completed") return std::nullopt;
    }
    return goal;
}

struct QuestTracker::State {
    ProviderContainer* scope = nullptr;
};

QuestTracker::QuestTracker() : state_(std::make_shared<State>()) {}
QuestTracker::~QuestTracker() { state_->scope = nullptr; }

QuestTracker& questTracker() {
    static QuestTracker instance;
    return instance;
}

void QuestTracker::listen(ProviderContainer& scope) {
    // A fetch of the scope before may never answer: it holds its own flag.
    if (state_->scope != &scope) flushing_ = std::make_shared<bool>(false);
    state_->scope = &scope;
    // The bus is subscribed to once in the tracker's life. A second subscription would record each
    // event twice, so a later call changes only the scope the handler looks up.
    if (listening_) return;
    listening_ = true;
    subscriptions_.push_back(appEventBus.listen([this](const AppEventPtr& event) {
        if (event) record(*event);
    }));
}

void QuestTracker::forget(ProviderContainer& scope) {
    // A late forget of an older scope must not silence the new one: after listen(A) and listen(B),
    // forget(A) changes nothing.
    if (state_->scope != &scope) return;
    state_->scope = nullptr;
    flushing_ = std::make_shared<bool>(false);
}

void QuestTracker::record(const AppEvent& event) {
    ProviderContainer* scope = state_->scope;
    if (!scope) return;
    const auto goal = questGoalFor(event, &registries(*scope));
    if (!goal) return;
    // While an administrator acts as another author the session is still the administrator's:
    // the action would count for the wrong author.
    if (scope->read(impersonatedProfileProvider)) return;
    auto client = scope->read(clientProvider);
    // The client and the goal are passed as parameters, which a coroutine copies into its own
    // frame. Captures would stay in the lambda object, which may be gone when the answer arrives.
    // The scope is not used after the await for the same reason.
    launch(QStringLiteral("QuestTracker"), [](std::shared_ptr<tessarine_client::Client> c, QuestGoalType g) -> QCoro::Task<void> {
        std::vector<QuestCompletion> done;
        try {
            const auto answer = co_await c->quest.recordAction(g, 1);
            done.assign(answer.begin(), answer.end());
        } catch (...) {
            co_return;  // lost: nothing is queued or tried again
        }
        for (const auto& completion : done) questCelebrationBus.fire(completion);
    }(client, *goal));
}

QCoro::Task<void> QuestTracker::flushPending() {
    // There is no await between this test and raising the flag, so two calls on the same thread
    // cannot both get through.
    if (*flushing_ || !state_->scope) co_return;
    // The coroutine keeps its own hold on the flag it raised. If the scope changes during the
    // fetch, the tracker gets a fresh flag, and the old answer lowers only the old one. After the
    // await nothing here touches the tracker or the scope.
    const auto flushing = flushing_;
    *flushing = true;
    const auto client = state_->scope->read(clientProvider);
    std::vector<QuestCompletion> pending;
    try {
        const auto answer = co_await client->quest.getPendingCelebrations();
        pending.assign(answer.begin(), answer.end());
    } catch (...) {
    }
    *flushing = false;
    // The flag is already lowered, on failure too, so a listener may start another flush from
    // here. After a failure the list is empty and nothing is fired.
    for (const auto& completion : pending) questCelebrationBus.fire(completion);
}

}  // namespace tessarine_studio
