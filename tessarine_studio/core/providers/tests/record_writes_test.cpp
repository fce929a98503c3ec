// One record write online, offline and failing part-way: what reaches the server, the cache, the
// queue, the console and the providers that show the record.

#include "core/providers/record_writes.h"

#include "core/providers/tests/record_write_fixture.h"

#include "protocol/client.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"

#include <QtMessageHandler>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::MindMap;
using tessarine_client::UuidValue;
using testing::finish;
using testing::finishVoid;

int shownBuilds = 0;
const Provider<int> shownRecordProbe{"shownRecordProbe", [](Ref) { return ++shownBuilds; }};

std::vector<std::string> printedWarnings;
void keepRecordWriteWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) printedWarnings.push_back(text.toStdString());
}

class RecordWritesTest : public testing::RecordWriteFixture {
protected:
    void SetUp() override {
        RecordWriteFixture::SetUp();
        shownBuilds = 0;
        printedWarnings.clear();
        previousHandler = qInstallMessageHandler(keepRecordWriteWarnings);
    }
    void TearDown() override {
        qInstallMessageHandler(previousHandler);
        RecordWriteFixture::TearDown();
    }

    // The record's screen reads the probe once; each reload makes the next read build it again.
    RecordWrites writes(RecordWritePolicy policy = {}) {
        container().read(shownRecordProbe);
        return RecordWrites(
            container(),
            [this] {
                steps.push_back("reload");
                container().invalidate(shownRecordProbe);
            },
            std::move(policy));
    }
    int buildsAfterWrite() { return container().read(shownRecordProbe); }

    MindMap map(const char* name) {
        MindMap m;
        m.id = UuidValue::random();
        m.projectId = projectId;
        m.name = name;
        m.content = R"({"nodes":[],"links":[]})";
        m.nodeCount = 0;
        m.createdAt = tessarine_client::DateTime::utc(2024);
        return m;
    }

    UuidValue projectId = UuidValue::random();
    std::vector<std::string> steps;
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(RecordWritesTest, OnlineTheServerAnswersAndTheShownRecordReloads) {
    const MindMap answer = map("Heist");
    server.onJson("mindMap.updateMindMap", answer.toJson());
    startWith(true);
    RecordWrites w = writes({.beforeCall = [this] { steps.push_back("mark"); }});
    auto call = [&]() -> QCoro::Task<MindMap> {
        steps.push_back("call");
        co_return co_await container().read(clientProvider)->mindMap.updateMindMap(map("Heist"));
    };
    auto offline = [&] {
        steps.push_back("offline");
        return OfflineWrite<MindMap>{map("local"), OperationEntry{}};
    };
    const auto result = finish(w.write<MindMap>(call, offline));
    ASSERT_FALSE(result.error) << result.message();
    EXPECT_EQ(result.value->id, answer.id) << "the server's record";
    EXPECT_EQ(steps, (std::vector<std::string>{"mark", "call", "reload"}));
    EXPECT_EQ(server.calls("mindMap.updateMindMap").size(), 1u);
    EXPECT_TRUE(queued.empty());
    EXPECT_EQ(buildsAfterWrite(), 2);
    EXPECT_TRUE(printedWarnings.empty());
}

TEST_F(RecordWritesTest, OfflineTheCacheIsPatchedTheWriteQueuedAndTheShownRecordReloads) {
    startWith(false);
    RecordWrites w = writes({.printFailureAs = "updating mind map", .beforeCall = [this] { steps.push_back("mark"); }});
    const MindMap local = map("Heist");
    auto call = [&]() -> QCoro::Task<MindMap> {
        steps.push_back("call");
        co_return local;
    };
    auto offline = [&] {
        steps.push_back("offline");
        cache->put("mind_maps_x", "[]");
        return OfflineWrite<MindMap>{local, recordWriteEntry(container(), "update_mind_map", "updateMindMap",
                                                             Json{{"id", local.id.toString()}})};
    };
    const auto result = finish(w.write<MindMap>(call, offline));
    ASSERT_FALSE(result.error) << result.message();
    EXPECT_EQ(result.value->id, local.id) << "the record as this device shows it";
    EXPECT_EQ(steps, (std::vector<std::string>{"offline", "reload"})) << "no server call, no self-save mark";
    EXPECT_EQ(cache->get("mind_maps_x"), std::optional<std::string>("[]"));
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].id, std::to_string(kNowMicroseconds) + "_update_mind_map");
    EXPECT_EQ(queued[0].type, "updateMindMap");
    EXPECT_EQ(queued[0].payload, (Json{{"id", local.id.toString()}}));
    EXPECT_EQ(queued[0].createdAt, kNowMicroseconds / 1000);
    EXPECT_EQ(buildsAfterWrite(), 2);
}

TEST_F(RecordWritesTest, AVoidWriteQueuesTheEntryItsPatchGives) {
    startWith(false);
    RecordWrites w = writes();
    auto call = [&]() -> QCoro::Task<void> {
        steps.push_back("call");
        co_return;
    };
    auto offline = [&] { return recordWriteEntry(container(), "delete_mind_map", "deleteMindMap", Json::object()); };
    const auto result = finishVoid(w.write<void>(call, offline));
    ASSERT_FALSE(result.error) << result.message();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].type, "deleteMindMap");
    EXPECT_EQ(steps, std::vector<std::string>{"reload"});
}

// A call that has already changed part of the record on the server fails: the failure reaches the
// caller with its own text, nothing is queued (a replay would write it twice), and the record
// reloads unless the policy says the failure changed nothing.
TEST_F(RecordWritesTest, ACallFailingPartWayReachesTheCallerAndQueuesNothing) {
    const std::string kServerError = "EndpointCallException: Internal server error, statusCode = 500";
    struct Case {
        bool reloadAfterFailure;
        std::string printFailureAs;
        std::vector<std::string> steps;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases{
        {true, "", {"first part", "reload"}, {}},
        {false, "updating mind map", {"first part"}, {"Error updating mind map: " + kServerError}},
    };
    const MindMap answer = map("Heist");
    server.onJson("mindMap.createMindMap", answer.toJson());  // updateMindMap has no route: it fails
    startWith(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printFailureAs);
        steps.clear();
        printedWarnings.clear();
        RecordWrites w = writes({.printFailureAs = c.printFailureAs, .reloadAfterFailure = c.reloadAfterFailure});
        const int buildsBefore = container().read(shownRecordProbe);
        auto call = [&]() -> QCoro::Task<MindMap> {
            const auto client = container().read(clientProvider);
            const MindMap created = co_await client->mindMap.createMindMap(map("Heist"));
            steps.push_back("first part");
            co_return co_await client->mindMap.updateMindMap(created);
        };
        auto offline = [&] {
            steps.push_back("offline");
            return OfflineWrite<MindMap>{map("local"), OperationEntry{}};
        };
        const auto result = finish(w.write<MindMap>(call, offline));
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.message(), kServerError);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(printedWarnings, c.warnings);
        EXPECT_TRUE(queued.empty());
        EXPECT_EQ(buildsAfterWrite(), c.reloadAfterFailure ? buildsBefore + 1 : buildsBefore);
    }
}

TEST_F(RecordWritesTest, APatchThatCannotBeMadeQueuesNothingAndReloadsNothing) {
    startWith(false);
    RecordWrites w = writes();
    auto call = [&]() -> QCoro::Task<void> { co_return; };
    auto offline = [&]() -> OperationEntry { throw std::runtime_error("Cached mind maps could not be read"); };
    const auto result = finishVoid(w.write<void>(call, offline));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.message(), "Cached mind maps could not be read");
    EXPECT_TRUE(queued.empty());
    EXPECT_TRUE(steps.empty());
}

}  // namespace
}  // namespace tessarine_studio
