// The quest tracker: an event counted by its exact class becomes one recordAction of amount 1, the
// completions it answers go on the celebration bus in order, failures are lost quietly, and
// nothing is recorded while an administrator acts as another author.
#include "core/providers/quest_providers.h"

#include "core/events/app_events.h"
#include "core/providers/impersonation_provider.h"
#include "core/providers/tests/studio_test_support.h"
#include "core/registry/registries.h"

#include "protocol/definitions/author_profile.h"

namespace tessarine_studio::testing {
namespace {

using tessarine_client::Json;
using tessarine_client::QuestCompletion;
using tessarine_client::QuestGoalType;

// Classes as features define them.
class BookExported final : public AppEvent {
public:
    BookExported() : AppEvent(EventComponent::book) {}
    QString toString() const override { return QStringLiteral("Exported"); }
};
class ArchiveExported final : public AppEvent {
public:
    ArchiveExported() : AppEvent(EventComponent::project) {}
    QString toString() const override { return QStringLiteral("Archived"); }
};
class TaskChanged final : public RecordTextEvent {
public:
    explicit TaskChanged(EventRecord task) : RecordTextEvent(EventComponent::task, std::move(task), "Updated task ", "title") {}
};

std::shared_ptr<const Registries> featureGoals() {
    auto r = std::make_shared<Registries>();
    r->addQuestGoal(typeid(BookExported), QuestGoalType::exportsCompleted);
    r->addQuestGoal(typeid(TaskChanged), QuestGoalType::tasksCompleted);
    return r;
}

TEST(QuestGoals, ByExactClassWithCompletedTasksOnly) {
    const auto registries = featureGoals();
    struct Case {
        const char* name;
        AppEventPtr event;
        std::optional<QuestGoalType> goal;
    } cases[] = {
        {"scene", std::make_shared<SceneCreatedEvent>(Json{{"title", "Pier"}}), QuestGoalType::scenesCreated},
        {"chapter", std::make_shared<ChapterCreatedEvent>(Json{{"title", "One"}}), QuestGoalType::chaptersCreated},
        {"draft", std::make_shared<DraftCreatedEvent>(Json{{"name", "Second"}}), QuestGoalType::draftsCreated},
        {"comment", std::make_shared<SceneCommentCreatedEvent>(), QuestGoalType::commentsCreated},
        {"snapshot", std::make_shared<SceneSnapshotCreatedEvent>(Json{{"title", "v1"}}), QuestGoalType::snapshotsCreated},
        {"AI draft", std::make_shared<AiDraftAcceptedEvent>(QStringLiteral("assist")), QuestGoalType::aiDraftsAccepted},
        {"sprint", std::make_shared<SprintCompletedEvent>(25, 600), QuestGoalType::sprintsCompleted},
        {"discussion post", std::make_shared<DiscussionPostCreatedEvent>(QStringLiteral("Maps")), QuestGoalType::discussionPosts},
        {"discussion comment", std::make_shared<DiscussionCommentCreatedEvent>(QStringLiteral("Maps")), std::nullopt},
        {"a feature's export", std::make_shared<BookExported>(), QuestGoalType::exportsCompleted},
        {"the archive", std::make_shared<ArchiveExported>(), std::nullopt},
        {"task completed", std::make_shared<TaskChanged>(Json{{"title", "T"}, {"status", "completed"}}), QuestGoalType::tasksCompleted},
        {"task in progress", std::make_shared<TaskChanged>(Json{{"title", "T"}, {"status", "in_progress"}}), std::nullopt},
        {"task without status", std::make_shared<TaskChanged>(Json{{"title", "T"}}), std::nullopt},
        {"renamed scene", std::make_shared<SceneRenamedEvent>(Json{{"title", "Pier"}}), std::nullopt},
        {"project", std::make_shared<ProjectCreatedEvent>(Json{{"name", "Saga"}}), std::nullopt},
        {"team", std::make_shared<TeamLeftEvent>(QStringLiteral("Guild")), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(questGoalFor(*c.event, registries.get()), c.goal) << c.name;
}

class QuestTrackerTest : public StudioFixture {
protected:
    void begin() {
        start(true, true, {registriesProvider.overrideWithValue(featureGoals())});
        questTracker().listen(container());
        subscription.emplace(questCelebrationBus.listen([this](const QuestCompletion& c) { fired.push_back(c.questName); }));
    }
    void TearDown() override {
        subscription.reset();
        questTracker().forget(container());
        StudioFixture::TearDown();
    }
    static Json completion(const char* name) {
        QuestCompletion c;
        c.authorId = tessarine_client::UuidValue::random();
        c.questName = name;
        c.pointsAwarded = 10;
        c.levelAfter = 1;
        c.completedAt = tessarine_client::DateTime::utc(2026, 3, 1);
        return c.toJson();
    }
    std::vector<std::string> fired;
    std::optional<ZenBusSubscription<QuestCompletion>> subscription;
};

TEST_F(QuestTrackerTest, ACountedEventIsOneActionAndItsCompletionsGoOnTheBusInOrder) {
    server.onJson("quest.recordAction", Json::array({completion("First"), completion("Second")}));
    begin();
    AppEvent::fire(container(), std::make_shared<ProjectCreatedEvent>(Json{{"name", "Saga"}}));
    AppEvent::fire(container(), std::make_shared<SceneCreatedEvent>(Json{{"title", "Pier"}}));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return fired.size() == 2; }));
    EXPECT_EQ(fired, (std::vector<std::string>{"First", "Second"}));
    const auto calls = server.calls("quest.recordAction");
    ASSERT_EQ(calls.size(), 1u) << "the project counts nothing";
    const auto body = tessarine_client::parseJson(calls[0].body);
    EXPECT_EQ(body["goalType"], "scenesCreated");
    EXPECT_EQ(body["amount"], 1);
}

TEST_F(QuestTrackerTest, FailuresAreLostQuietlyAndImpersonationRecordsNothing) {
    server.on("quest.recordAction", R"({"message":"down"})", 500);
    begin();
    AppEvent::fire(container(), std::make_shared<SceneCreatedEvent>(Json{{"title", "Pier"}}));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return server.calls("quest.recordAction").size() == 1; }));
    tessarine_testing::drainEvents();
    EXPECT_TRUE(fired.empty());

    tessarine_client::AuthorProfile other;
    other.id = tessarine_client::UuidValue::random();
    other.authUserId = tessarine_client::UuidValue::random();
    container().read(impersonatedProfileProvider.notifier()).enter(other);
    AppEvent::fire(container(), std::make_shared<SceneCreatedEvent>(Json{{"title", "Quay"}}));
    tessarine_testing::drainEvents();
    EXPECT_EQ(server.calls("quest.recordAction").size(), 1u);
}

}  // namespace
}  // namespace tessarine_studio::testing
