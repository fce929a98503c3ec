/*
 * Checks creating, updating, deleting and listing research boards through ResearchBoardActions and
 * the providers, online, offline and with connectivity unknown. Online, a write goes to the fake
 * server and, on success, fires an event on appEventBus; offline, it patches the cached list and
 * adds an entry to the queue. The fixture records both sides in queued and marked, so a test calls
 * startWith first, runs one action to its end and then compares these with the cache and the event
 * texts.
 */
#include "features/boards/research_board_data.h"
#include "features/boards/research_board_operations.h"

#include "features/boards/board_events.h"
#include "core/events/tests/event_texts.h"
#include "core/local/cache_keys.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/tests/record_write_fixture.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::DateTime;
using tessarine_client::Json;
using tessarine_client::ResearchBoard;
using tessarine_client::UuidValue;
using testing::finish;
using testing::finishVoid;

class ResearchBoardDataTest : public testing::RecordWriteFixture {
protected:
    // Parses the cache text afresh on each call, so a test sees what is stored at that moment. No
    // entry gives an empty list, the same as a stored empty one.
    std::vector<ResearchBoard> cached() {
        std::vector<ResearchBoard> out;
        if (const auto text = cache->get(CK::researchBoards(projectId)))
            for (const Json& j : tessarine_client::parseJson(*text)) out.push_back(ResearchBoard::fromJson(j));
        return out;
    }
    void cacheList(const std::vector<ResearchBoard>& list) {
        Json a = Json::array();
        for (const auto& b : list) a.push_back(b.toJson());
        cache->put(CK::researchBoards(projectId), tessarine_client::dumpJson(a));
    }
    // The id is not set here, yet two calls must give different ids, since the tests and the cache
    // updates tell boards apart by it.
    ResearchBoard board(const char* name) {
        ResearchBoard b;
        b.projectId = projectId;
        b.name = name;
        b.content = R"({"elements":[],"connections":[]})";
        b.createdAt = DateTime::utc(2024);
        return b;
    }

    // GoogleTest builds a new fixture object for each test, so each test gets its own project id
    // and with it its own cache key.
    UuidValue projectId = UuidValue::random();
};

TEST_F(ResearchBoardDataTest, UnknownConnectivityCreatesOnTheServer) {
    // Built separately from the board that is sent, so its id differs and shows which of the two
    // the result carries.
    ResearchBoard answer = board("Suspects");
    server.onJson("researchBoard.createResearchBoard", answer.toJson());
    // No connectivity answer yet counts as online: the call goes out and nothing is queued.
    startWith(std::nullopt);
    std::vector<QString> texts;
    auto sub = appEventBus.listen([&](const AppEventPtr& e) { texts.push_back(e->toString()); });
    const auto result = finish(ResearchBoardActions::createResearchBoard(container(), board("Suspects")));
    ASSERT_FALSE(result.error) << result.message();
    EXPECT_EQ(result.value->id, answer.id);
    EXPECT_EQ(server.calls("researchBoard.createResearchBoard").size(), 1u);
    EXPECT_EQ(texts, std::vector<QString>{QStringLiteral("Created research board \"Suspects\"")});
    EXPECT_EQ(marked, std::vector<UuidValue>{answer.id}) << "the server's id: its notice is this client's own";
    EXPECT_TRUE(queued.empty());
}

TEST_F(ResearchBoardDataTest, OfflineCreateQueuesWithoutIdUnderATemporaryId) {
    startWith(false);
    std::vector<QString> texts;
    auto sub = appEventBus.listen([&](const AppEventPtr& e) { texts.push_back(e->toString()); });
    const ResearchBoard b = board("Clues");
    const auto result = finish(ResearchBoardActions::createResearchBoard(container(), b));
    ASSERT_FALSE(result.error) << result.message();
    // The temporary id is the link between the returned board, the cached one and the tempId of
    // the queued entry, so all three must agree.
    EXPECT_NE(result.value->id, b.id);
    ASSERT_EQ(cached().size(), 1u);
    EXPECT_EQ(cached()[0].id, result.value->id);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].id, "1700000000000000_create_research_board");
    EXPECT_EQ(queued[0].type, BoardOp::createResearchBoard);
    EXPECT_EQ(queued[0].payload["tempId"], result.value->id.toString());
    EXPECT_EQ(queued[0].payload["projectId"], projectId.toString());
    // The board travels as JSON text inside the JSON payload, so it needs a parse of its own.
    const Json sent = tessarine_client::parseJson(queued[0].payload["boardJson"].get<std::string>());
    EXPECT_FALSE(sent.contains("id"));
    EXPECT_EQ(sent["name"], "Clues");
    EXPECT_TRUE(texts.empty());
}

TEST_F(ResearchBoardDataTest, OfflineUpdateAndDeletePatchTheCache) {
    startWith(false);
    ResearchBoard a = board("A"), b = board("B"), missing = board("Missing");
    // The list holds A twice. The update replaces the first copy only, giving A2, B, A, while the
    // delete removes both copies and leaves B.
    cacheList({a, b, a});
    a.name = "A2";
    ASSERT_FALSE(finish(ResearchBoardActions::updateResearchBoard(container(), a)).error);
    // A board the cache does not hold is still queued and marked; only the cached list stays as it
    // was.
    ASSERT_FALSE(finish(ResearchBoardActions::updateResearchBoard(container(), missing)).error);
    EXPECT_EQ(cached().size(), 3u);  // a board not in the list is not added
    EXPECT_EQ(cached()[0].name, "A2");
    EXPECT_EQ(cached()[2].name, "A");  // only the first one with the id
    EXPECT_EQ(marked, (std::vector<UuidValue>{a.id, missing.id}));
    ASSERT_FALSE(finishVoid(ResearchBoardActions::deleteResearchBoard(container(), a)).error);
    ASSERT_EQ(cached().size(), 1u);
    EXPECT_EQ(cached()[0].id, b.id);
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].type, BoardOp::updateResearchBoard);
    EXPECT_EQ(queued[0].payload["id"], a.id.toString());
    EXPECT_EQ(tessarine_client::parseJson(queued[0].payload["boardJson"].get<std::string>())["id"], a.id.toString());
    EXPECT_EQ(queued[2].type, BoardOp::deleteResearchBoard);
    EXPECT_EQ(queued[2].payload, (Json{{"id", a.id.toString()}}));
}

TEST_F(ResearchBoardDataTest, UnreadableCacheIsLeftAlone) {
    startWith(false);
    cache->put(CK::researchBoards(projectId), "{damaged");
    // The new board cannot be added to text that does not parse, and storing a fresh list would
    // overwrite that text.
    ASSERT_FALSE(finish(ResearchBoardActions::createResearchBoard(container(), board("X"))).error);
    EXPECT_EQ(cache->get(CK::researchBoards(projectId)), std::optional<std::string>("{damaged"));
    EXPECT_EQ(queued.size(), 1u);  // the write itself is not lost
}

TEST_F(ResearchBoardDataTest, OnlineDeleteLogsTheNameAndFailuresPassOn) {
    server.on("researchBoard.deleteResearchBoard", "true");
    server.on("researchBoard.updateResearchBoard", R"({"message":"boom"})", 500);
    startWith(true);
    std::vector<QString> texts;
    auto sub = appEventBus.listen([&](const AppEventPtr& e) { texts.push_back(e->toString()); });
    const ResearchBoard old = board("Old wall");
    ASSERT_FALSE(finishVoid(ResearchBoardActions::deleteResearchBoard(container(), old)).error);
    EXPECT_EQ(texts, std::vector<QString>{QStringLiteral("Deleted research board \"Old wall\"")});
    // Compared before the update below, because an update marks its own board ahead of its call.
    EXPECT_EQ(marked, std::vector<UuidValue>{old.id}) << "its notice is this client's own";
    // A server error while online comes back to the caller and is not turned into a queued write.
    EXPECT_TRUE(finish(ResearchBoardActions::updateResearchBoard(container(), board("B"))).error);
    EXPECT_TRUE(queued.empty());
}

// A write answered after the studio closed (a board's last save leaves as its tab closes) fires
// no event and reads nothing of the closed container: only the marks made before the call stand.
TEST_F(ResearchBoardDataTest, WritesAnsweredAfterTheStudioClosedTouchNothingOfIt) {
    const ResearchBoard b = board("Suspects");
    struct Case {
        const char* route;
        std::string answer;
        std::size_t marks;  // made before the call
        std::function<QCoro::Task<void>(ProviderContainer&)> write;
    };
    // Create expects no mark because its id arrives only with the answer; update and delete know
    // the id and mark it first. The lambdas that are coroutines read b through their closure, so
    // the closure must outlive the coroutine it starts.
    const std::vector<Case> cases{
        {"researchBoard.createResearchBoard", tessarine_client::dumpJson(b.toJson()), 0,
         [&](ProviderContainer& c) -> QCoro::Task<void> { (void)co_await ResearchBoardActions::createResearchBoard(c, b); }},
        {"researchBoard.updateResearchBoard", tessarine_client::dumpJson(b.toJson()), 1,
         [&](ProviderContainer& c) -> QCoro::Task<void> { (void)co_await ResearchBoardActions::updateResearchBoard(c, b); }},
        {"researchBoard.deleteResearchBoard", "true", 1,
         [&](ProviderContainer& c) { return ResearchBoardActions::deleteResearchBoard(c, b); }},
    };
    std::vector<QString> texts;
    auto sub = appEventBus.listen([&](const AppEventPtr& e) { texts.push_back(e->toString()); });
    for (const Case& c : cases) {
        server.on(c.route, c.answer);
        startWith(true);
        marked.clear();
        const auto failure = closeWhileAnswering(c.route, c.write);
        EXPECT_FALSE(failure) << c.route << ": " << failure.value_or("");
        EXPECT_TRUE(texts.empty()) << c.route << ": an event was fired on the closed studio's container";
        EXPECT_EQ(marked.size(), c.marks) << c.route;
        // An unexpected event should fail its own case and not the ones after it.
        texts.clear();
    }
}

TEST_F(ResearchBoardDataTest, ListFallsBackToTheCacheAndAutosaveSettingPersists) {
    // The studio counts as online and the route itself fails, so the list can only come from the
    // cache filled below.
    server.on("researchBoard.getResearchBoardsForProject", R"({"message":"down"})", 500);
    startWith(true);
    cacheList({board("Cached")});
    const auto list = tessarine_testing::waitForTask(
        container().read(researchBoardsProvider(std::optional<UuidValue>(projectId)).future()));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Cached");
    // Without a project the provider gives an empty list, not an error.
    EXPECT_TRUE(
        tessarine_testing::waitForTask(container().read(researchBoardsProvider(std::nullopt).future())).empty());

    // Autosave is on while nothing is stored. Switching it off changes the provider's value at
    // once and also writes the preference.
    EXPECT_TRUE(container().read(researchBoardAutoSaveProvider));
    container().read(researchBoardAutoSaveProvider.notifier()).setEnabled(false);
    EXPECT_FALSE(container().read(researchBoardAutoSaveProvider));
    EXPECT_EQ(prefs.getBool(QString::fromLatin1(kResearchBoardAutoSaveKey)), false);
}

// What the activity log shows of this feature's events, and under which component.
TEST(BoardEvents, EventTextsAndComponents) {
    const auto record = tessarine_studio::testing::castRecord();
    // The deleted event is built from the name alone, while the other two take the whole record.
    // An update is worded as saved.
    tessarine_studio::testing::expectEventTexts(EventComponent::researchBoard, {
        {std::make_shared<ResearchBoardCreatedEvent>(record), "Created research board \"Cast\""},
        {std::make_shared<ResearchBoardUpdatedEvent>(record), "Saved research board \"Cast\""},
        {std::make_shared<ResearchBoardDeletedEvent>(QStringLiteral("Cast")), "Deleted research board \"Cast\""},
    });
}

}  // namespace
}  // namespace tessarine_studio
