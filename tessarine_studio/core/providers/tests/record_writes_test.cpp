// One record write online, offline and failing part-way: what reaches the server, the cache, the
// queue, the console and the providers that show the record.

#include "core/providers/record_writes.h"

#include "core/providers/tests/record_write_fixture.h"

#include "protocol/client.h"
#include "protocol/json.h"

#include <QtMessageHandler>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::Json;
using tessarine_client::UuidValue;
using testing::finish;
using testing::finishVoid;

int shownBuilds = 0;
const Provider<int> shownRecordProbe{"shownRecordProbe", [](Ref) { return ++shownBuilds; }};

std::vector<std::string> printedWarnings;
void keepRecordWriteWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) printedWarnings.push_back(text.toStdString());
}

// A made-up record and its server calls: the writes know no kind.
struct Sketch {
    UuidValue id;
    std::string name;
    Json toJson() const { return Json{{"id", id.toString()}, {"name", name}}; }
};

// Each call is started before its wait: a by-value argument made inside a co_await would be
// destroyed twice.
QCoro::Task<Sketch> callSketch(tessarine_client::EndpointCaller& client, const char* method, Sketch sketch) {
    auto calling = client.callEndpointRaw("sketch", method, Json::object_t{{"sketch", sketch.toJson()}}, true);
    const QByteArray body = co_await std::move(calling);
    const Json json = tessarine_client::parseJson(std::string_view(body.constData(), std::size_t(body.size())));
    co_return Sketch{UuidValue::parse(json.at("id").get<std::string>()), json.at("name").get<std::string>()};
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

    Sketch sketch(const char* name) { return Sketch{UuidValue::random(), name}; }

    std::vector<std::string> steps;
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(RecordWritesTest, OnlineTheServerAnswersAndTheShownRecordReloads) {
    const Sketch answer = sketch("Heist");
    server.onJson("sketch.updateSketch", answer.toJson());
    startWith(true);
    RecordWrites w = writes({.beforeCall = [this] { steps.push_back("mark"); }});
    auto call = [&]() -> QCoro::Task<Sketch> {
        steps.push_back("call");
        auto calling = callSketch(*container().read(clientProvider), "updateSketch", sketch("Heist"));
        co_return co_await std::move(calling);
    };
    auto offline = [&] {
        steps.push_back("offline");
        return OfflineWrite<Sketch>{sketch("local"), OperationEntry{}};
    };
    const auto result = finish(w.write<Sketch>(call, offline));
    ASSERT_FALSE(result.error) << result.message();
    EXPECT_EQ(result.value->id, answer.id) << "the server's record";
    EXPECT_EQ(steps, (std::vector<std::string>{"mark", "call", "reload"}));
    EXPECT_EQ(server.calls("sketch.updateSketch").size(), 1u);
    EXPECT_TRUE(queued.empty());
    EXPECT_EQ(buildsAfterWrite(), 2);
    EXPECT_TRUE(printedWarnings.empty());
}

TEST_F(RecordWritesTest, OfflineTheCacheIsPatchedTheWriteQueuedAndTheShownRecordReloads) {
    startWith(false);
    RecordWrites w = writes({.printFailureAs = "updating sketch", .beforeCall = [this] { steps.push_back("mark"); }});
    const Sketch local = sketch("Heist");
    auto call = [&]() -> QCoro::Task<Sketch> {
        steps.push_back("call");
        co_return local;
    };
    auto offline = [&] {
        steps.push_back("offline");
        cache->put("sketches_x", "[]");
        return OfflineWrite<Sketch>{local, recordWriteEntry(container(), "update_sketch", "updateSketch",
                                                            Json{{"id", local.id.toString()}})};
    };
    const auto result = finish(w.write<Sketch>(call, offline));
    ASSERT_FALSE(result.error) << result.message();
    EXPECT_EQ(result.value->id, local.id) << "the record as this device shows it";
    EXPECT_EQ(steps, (std::vector<std::string>{"offline", "reload"})) << "no server call, no self-save mark";
    EXPECT_EQ(cache->get("sketches_x"), std::optional<std::string>("[]"));
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].id, std::to_string(kNowMicroseconds) + "_update_sketch");
    EXPECT_EQ(queued[0].type, "updateSketch");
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
    auto offline = [&] { return recordWriteEntry(container(), "delete_sketch", "deleteSketch", Json::object()); };
    const auto result = finishVoid(w.write<void>(call, offline));
    ASSERT_FALSE(result.error) << result.message();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].type, "deleteSketch");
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
        {false, "updating sketch", {"first part"}, {"Error updating sketch: " + kServerError}},
    };
    const Sketch answer = sketch("Heist");
    server.onJson("sketch.createSketch", answer.toJson());  // updateSketch has no route: it fails
    startWith(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printFailureAs);
        steps.clear();
        printedWarnings.clear();
        RecordWrites w = writes({.printFailureAs = c.printFailureAs, .reloadAfterFailure = c.reloadAfterFailure});
        const int buildsBefore = container().read(shownRecordProbe);
        auto call = [&]() -> QCoro::Task<Sketch> {
            const auto client = container().read(clientProvider);
            auto creating = callSketch(*client, "createSketch", sketch("Heist"));
            const Sketch created = co_await std::move(creating);
            steps.push_back("first part");
            auto updating = callSketch(*client, "updateSketch", created);
            co_return co_await std::move(updating);
        };
        auto offline = [&] {
            steps.push_back("offline");
            return OfflineWrite<Sketch>{sketch("local"), OperationEntry{}};
        };
        const auto result = finish(w.write<Sketch>(call, offline));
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
    auto offline = [&]() -> OperationEntry { throw std::runtime_error("Cached sketches could not be read"); };
    const auto result = finishVoid(w.write<void>(call, offline));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.message(), "Cached sketches could not be read");
    EXPECT_TRUE(queued.empty());
    EXPECT_TRUE(steps.empty());
}

}  // namespace
}  // namespace tessarine_studio
