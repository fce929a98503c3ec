// The screenplay facade and its document provider on a canned server: offline saves patch the
// cache and queue the save with the token of the copy they replaced, saves of one document run
// one at a time, unknown connectivity counts as online, imports create and then save, the cache
// is served only while a save of the document waits in the queue, and a replayed save that the
// server refuses as stale becomes a conflict unless the server already holds it.

#include "features/screenplay/screenplay_actions.h"
#include "features/screenplay/screenplay_operations.h"
#include "features/screenplay/screenplay_blocks.h"
#include "features/screenplay/screenplay_provider.h"

#include "core/local/cache_keys.h"
#include "core/local/operation_dispatch.h"
#include "registered_operation_types.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/write_queue_provider.h"
#include "core/providers/tests/studio_test_support.h"

#include "screenplay/script_document.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::DateTime;
using tessarine_client::Json;
using tessarine_client::RecordList;
using tessarine_client::ScreenplayBlock;
using tessarine_client::ScreenplayDocument;
using tessarine_client::UuidValue;
using testing::finish;

// Every block gets the same creation time, so two lists made from the same texts do not differ by
// the moment they were built.
ScreenplayBlock block(const UuidValue& documentId, const std::string& type, const std::string& text,
                      std::int64_t order) {
    ScreenplayBlock b;
    b.documentId = documentId;
    b.sortOrder = order;
    b.elementType = type;
    b.text = text;
    b.createdAt = DateTime::utc(2026, 1, 1);
    return b;
}

// Runs the actions with their three outside services replaced: marks and queued entries are
// collected in the fixture, and the time comes from a clock that a test sets by hand. The
// fixture's members outlive the container, so they can still be checked after it is closed.
class ScreenplayActionsTest : public testing::StudioFixture {
protected:
    // online: none leaves connectivity unknown.
    void startWith(std::optional<bool> online) {
        auto* self = this;
        // The replaced services read and write the fixture through self each time they are called,
        // so a test can move the clock or clear the marks after the start.
        start(true, true,
              {connectivityProvider.overrideWith([online](Ref, StreamSink<bool> s) {
                   if (online) s.add(*online);
               }),
               screenplayActionServicesProvider.overrideWithValue(ScreenplayActionServices{
                   [self](ProviderContainer&, const UuidValue& id) { self->marked.push_back(id); },
                   [self](ProviderContainer&, OperationEntry e) { self->queued.push_back(std::move(e)); },
                   [self] { return self->clock; }})});
        // Reading the provider starts its stream, and draining the events lets the value arrive.
        // Otherwise a test that starts online or offline could still act on an unknown state.
        container().read(connectivityProvider);
        tessarine_testing::drainEvents();
    }
    // A document as the server would answer it, always with the fixture's ids, so that an answer
    // belongs to the document being saved.
    ScreenplayDocument serverDocument(const std::string& title, std::vector<std::string> texts) {
        ScreenplayDocument d;
        d.id = documentId;
        d.projectId = projectId;
        d.title = title;
        d.createdAt = DateTime::utc(2026, 1, 1);
        // The list is present even when there are no texts. Tests that need an answer without any
        // list reset it themselves.
        d.blocks = RecordList<ScreenplayBlock>{};
        for (std::size_t i = 0; i < texts.size(); ++i)
            d.blocks->push_back(block(documentId, "action", texts[i], static_cast<std::int64_t>(i)));
        return d;
    }
    // Writes under the key the actions and the provider use, as if an earlier run had left the
    // copy there.
    void cacheDocument(const ScreenplayDocument& d) {
        cache->put(CK::screenplayDocument(d.id), tessarine_client::dumpJson(d.toJson()));
    }
    std::optional<ScreenplayDocument> cachedDocument() {
        const auto text = cache->get(CK::screenplayDocument(documentId));
        if (!text) return std::nullopt;
        return ScreenplayDocument::fromJson(tessarine_client::parseJson(*text));
    }
    // What the author saves. These are dialogue blocks while serverDocument makes action blocks,
    // so sent and answered blocks can be told apart even with equal texts.
    RecordList<ScreenplayBlock> blocks(std::vector<std::string> texts) {
        RecordList<ScreenplayBlock> out;
        for (std::size_t i = 0; i < texts.size(); ++i)
            out.push_back(block(documentId, "dialogue", texts[i], static_cast<std::int64_t>(i)));
        return out;
    }
    // The body of the newest call to a route, or an empty Json if the route was never called.
    Json lastBody(const std::string& route) {
        const auto calls = server.calls(route);
        return calls.empty() ? Json() : tessarine_client::parseJson(calls.back().body);
    }

    UuidValue projectId = UuidValue::random();
    UuidValue documentId = UuidValue::random();
    // Has digits down to the microsecond, so a value cut to milliseconds shows: 1700000000123456
    // becomes 1700000000123.
    DateTime clock = DateTime::fromMicrosecondsSinceEpoch(1700000000123456);
    std::vector<UuidValue> marked;
    std::vector<OperationEntry> queued;
};

// Offline, the new blocks go into the cached document and its other values stay. The queued token
// must be that of the blocks from before the patch, since those are what the server is expected to
// hold still.
TEST_F(ScreenplayActionsTest, OfflineSaveWithCachedCopyPatchesItAndQueuesItsToken) {
    startWith(false);
    const ScreenplayDocument before = serverDocument("Pilot", {"Rain."});
    cacheDocument(before);
    const auto saved = finish(ScreenplayActions::saveBlocks(container(), blocks({"Hello.", "Bye."}), documentId));
    ASSERT_FALSE(saved.error) << saved.message();

    const auto cached = cachedDocument();
    ASSERT_TRUE(cached && cached->blocks);
    // Title and project come from the cached copy: a save carries blocks only.
    EXPECT_EQ(cached->title, "Pilot");
    EXPECT_EQ(cached->projectId, projectId);
    ASSERT_EQ(cached->blocks->size(), 2u);
    EXPECT_EQ((*cached->blocks)[1].text, "Bye.");
    EXPECT_EQ(marked, std::vector<UuidValue>{documentId});

    ASSERT_EQ(queued.size(), 1u);
    const OperationEntry& e = queued[0];
    // The id begins with the clock in microseconds, while createdAt below holds the same moment in
    // milliseconds.
    EXPECT_EQ(e.id, "1700000000123456_save_screenplay");
    EXPECT_EQ(e.type, ScreenplayOp::saveScreenplayBlocks);
    EXPECT_EQ(e.createdAt, 1700000000123);
    // Compares the names in the order they stand, so a key added, lost or moved in the queued
    // payload fails here.
    std::vector<std::string> keys;
    for (const auto& [key, value] : e.payload.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"documentId", "blocksJson", "now", "expectedRevisionToken"}));
    EXPECT_EQ(e.payload["documentId"], documentId.toString());
    // The fixture's clock as UTC text, with all six digits of the second's fraction kept.
    EXPECT_EQ(e.payload["now"], "2023-11-14T22:13:20.123456Z");
    EXPECT_EQ(e.payload["expectedRevisionToken"], screenplayRevisionTokenOf(*before.blocks));
    // The blocks travel as a string that holds JSON, so they are parsed a second time.
    const Json sent = tessarine_client::parseJson(e.payload["blocksJson"].get<std::string>());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["__className__"], "ScreenplayBlock");
    EXPECT_EQ(sent[0]["text"], "Hello.");
}

// With nothing cached the project is unknown, and the saved blocks still have to be kept
// somewhere. The document is built around a placeholder project and default values.
TEST_F(ScreenplayActionsTest, OfflineSaveWithoutCacheKeepsAPlaceholderAndSendsNoToken) {
    startWith(false);
    ASSERT_FALSE(finish(ScreenplayActions::saveBlocks(container(), blocks({"Hi."}), documentId)).error);
    const auto cached = cachedDocument();
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->projectId.toString(), kPlaceholderScreenplayProjectId);
    EXPECT_EQ(cached->profile, "screen");
    EXPECT_EQ(cached->status, "draft");
    EXPECT_EQ(cached->title, "");
    ASSERT_EQ(queued.size(), 1u);
    // The key must be absent altogether, not present with an empty value: there was no copy to
    // take a token from.
    EXPECT_FALSE(queued[0].payload.contains("expectedRevisionToken"));
}

TEST_F(ScreenplayActionsTest, TwoOfflineSavesQueueTwoEntriesInOrderEachOnItsPredecessor) {
    startWith(false);
    ASSERT_FALSE(finish(ScreenplayActions::saveBlocks(container(), blocks({"One."}), documentId)).error);
    // Entry ids are built from the clock, which stands still in these tests. One microsecond more
    // makes the second id end in 457 instead of 456, so it sorts after the first.
    clock = DateTime::fromMicrosecondsSinceEpoch(clock.microsecondsSinceEpoch() + 1);
    ASSERT_FALSE(finish(ScreenplayActions::saveBlocks(container(), blocks({"Two."}), documentId)).error);
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_LT(queued[0].id, queued[1].id);
    EXPECT_NE(queued[0].payload["blocksJson"], queued[1].payload["blocksJson"]);
    // The first save patched the cache, so the second one builds on its blocks. When the queue is
    // replayed in order, each save expects what the one before it left.
    EXPECT_EQ(queued[1].payload["expectedRevisionToken"], screenplayRevisionTokenOf(blocks({"One."})));
}

TEST_F(ScreenplayActionsTest, OnlineSavesGoToTheServerWithTheCachedToken) {
    startWith(true);
    server.onJson("screenplay.saveBlocks", serverDocument("Saved", {"Hello."}).toJson());
    ASSERT_FALSE(finish(ScreenplayActions::saveBlocks(container(), blocks({"Hello."}), documentId)).error);
    // Nothing is cached at the first save, so there is no revision to name.
    EXPECT_TRUE(lastBody("screenplay.saveBlocks")["expectedRevisionToken"].is_null());
    EXPECT_TRUE(queued.empty());
    ASSERT_TRUE(cachedDocument());
    // The title can only come from the server's answer, as the save sent none. This shows that the
    // answer itself was cached.
    EXPECT_EQ(cachedDocument()->title, "Saved");

    // Now a cached copy exists: its token goes along.
    ASSERT_FALSE(finish(ScreenplayActions::saveBlocks(container(), blocks({"Again."}), documentId)).error);
    // The expected token is taken from the blocks the server answered, not from those that were
    // sent. The title does not matter to it, since the token is made from the blocks alone.
    EXPECT_EQ(lastBody("screenplay.saveBlocks")["expectedRevisionToken"],
              screenplayRevisionTokenOf(*serverDocument("", {"Hello."}).blocks));
}

TEST_F(ScreenplayActionsTest, UnknownConnectivityCountsAsOnline) {
    // The stream never gives a value, which is not the same as being offline.
    startWith(std::nullopt);
    server.onJson("screenplay.saveBlocks", serverDocument("Saved", {"Hello."}).toJson());
    ASSERT_FALSE(finish(ScreenplayActions::saveBlocks(container(), blocks({"Hello."}), documentId)).error);
    EXPECT_EQ(server.calls("screenplay.saveBlocks").size(), 1u);
    EXPECT_TRUE(queued.empty());
}

TEST_F(ScreenplayActionsTest, OnlineFailureReachesTheCallerAndQueuesNothing) {
    startWith(true);
    // A refusal while online is the caller's to handle. If it were queued as well, the same
    // refused save would be sent again later.
    server.on("screenplay.saveBlocks", "The script was changed", 409);
    const auto result = finish(ScreenplayActions::saveBlocks(container(), blocks({"x"}), documentId));
    EXPECT_TRUE(result.error);
    EXPECT_TRUE(queued.empty());
    // The cache stays empty, so blocks the server refused are not shown as its copy.
    EXPECT_FALSE(cachedDocument());
}

TEST_F(ScreenplayActionsTest, SavesOfOneDocumentRunOneAtATimeAndTheNewestWins) {
    startWith(true);
    server.onJson("screenplay.saveBlocks", serverDocument("Saved", {"x"}).toJson());
    // All three are called before any is waited for, so the second and the third find a save of
    // the same document under way.
    auto first = ScreenplayActions::saveBlocks(container(), blocks({"1"}), documentId);
    auto second = ScreenplayActions::saveBlocks(container(), blocks({"2"}), documentId);
    auto third = ScreenplayActions::saveBlocks(container(), blocks({"3"}), documentId);
    // All three callers must be told of success, also the one whose blocks are never sent.
    ASSERT_FALSE(finish(std::move(first)).error);
    ASSERT_FALSE(finish(std::move(second)).error);
    ASSERT_FALSE(finish(std::move(third)).error);
    const auto calls = server.calls("screenplay.saveBlocks");
    // Three saves make two requests. "1" is already on its way, "2" waits and is overtaken by "3",
    // and only "3" follows, so the server ends with the newest text.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(tessarine_client::parseJson(calls[0].body)["blocks"][0]["text"], "1");
    EXPECT_EQ(tessarine_client::parseJson(calls[1].body)["blocks"][0]["text"], "3");
}

// A tab's last saves leave as it closes; the studio can close before the server answers them.
TEST_F(ScreenplayActionsTest, SavesAnsweredAfterTheStudioClosedTouchesNothing) {
    startWith(true);
    server.onJson("screenplay.saveBlocks", serverDocument("Saved", {"Last."}).toJson());
    server.onJson("screenplay.updateTitlePage", serverDocument("Saved", {}).toJson());
    // Holding a route lets the request arrive but keeps back its answer, which opens the gap in
    // which the studio closes.
    server.hold("screenplay.saveBlocks");
    server.hold("screenplay.updateTitlePage");
    int done = 0;
    int failed = 0;
    // Counts an end with or without an exception, so the wait below cannot hang on a failure. The
    // coroutine uses the lambda's captures, so run and both counters must live until done reaches
    // 2.
    auto run = [&](QCoro::Task<ScreenplayDocument> task) -> QCoro::Task<void> {
        try {
            (void)co_await std::move(task);
        } catch (...) {
            ++failed;
        }
        ++done;
    };
    auto blocksSave = run(ScreenplayActions::saveBlocks(container(), blocks({"Last."}), documentId));
    auto titleSave = run(ScreenplayActions::saveTitlePage(container(), documentId, std::string("{}")));
    // Both requests must have reached the server before the container closes. Otherwise the test
    // would check saves that never left.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        return !server.calls("screenplay.saveBlocks").empty() && !server.calls("screenplay.updateTitlePage").empty();
    }));
    closeContainer();
    server.release("screenplay.saveBlocks");
    server.release("screenplay.updateTitlePage");
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return done == 2; }));
    // Closing the studio is no failure of the save: the server has the data, so the caller gets
    // its result.
    EXPECT_EQ(failed, 0) << "the server took both saves";
    EXPECT_FALSE(cachedDocument()) << "an answer was written through the closed studio";
}

// The author's other actions can be answered after the studio closed too: none marks, caches or
// reloads anything through the closed container; an import whose script is still to be saved
// says the studio closed.
TEST_F(ScreenplayActionsTest, ActionsAnsweredAfterTheStudioClosedTouchNothingOfIt) {
    using Actions = ScreenplayActions;
    const ScreenplayDocument document = serverDocument("Pilot", {});
    tessarine_client::ScreenplaySeason season;
    season.projectId = projectId;
    season.name = "One";
    season.createdAt = DateTime::utc(2026);
    tessarine_client::ScreenplayEpisode episode;
    episode.seasonId = season.id;
    episode.code = "1x01";
    episode.title = "Pilot";
    episode.status = "draft";
    episode.createdAt = DateTime::utc(2026);
    tessarine_client::ScreenplayBibleEntry entry;
    entry.projectId = projectId;
    entry.kind = "character";
    entry.name = "Ana";
    entry.createdAt = DateTime::utc(2026);
    using tessarine_export::ScriptBlock;
    using tessarine_export::ScriptElementType;
    // One block is enough to give the import a second step, the save that must not start after the
    // close.
    const tessarine_export::ScriptDocument script(
        tessarine_export::ScriptFormatProfile::screen,
        {ScriptBlock(QStringLiteral("a"), ScriptElementType::action, QStringLiteral("Rain."))});
    // Drops the result, so actions with different result types fit the one function type in the
    // table. The deletions already return nothing and go in as they are.
    auto ignore = [](auto task) -> QCoro::Task<void> { (void)co_await std::move(task); };
    // One action, the route whose answer comes too late, that answer, and the failure expected. An
    // empty failure means the action must end normally.
    struct Case {
        const char* route;
        std::string answer;
        std::function<QCoro::Task<void>(ProviderContainer&)> action;
        std::optional<std::string> failure;
    };
    const std::string documentJson = tessarine_client::dumpJson(document.toJson());
    const std::string seasonJson = tessarine_client::dumpJson(season.toJson());
    const std::string episodeJson = tessarine_client::dumpJson(episode.toJson());
    // Only the Fountain import expects a failure. The server has created its document, but the
    // blocks would have to go out in a second request through a container that is gone. The FDX
    // import is a single request and is complete with its answer.
    const std::vector<Case> cases{
        {"screenplay.createDocument", documentJson,
         [&](ProviderContainer& c) { return ignore(Actions::createDocument(c, projectId, "Pilot")); }, {}},
        {"screenplay.createDocument", documentJson,
         [&](ProviderContainer& c) { return ignore(Actions::importFountain(c, projectId, script, "Pilot")); },
         "The studio closed before the script was saved."},
        {"screenplay.importFdx", documentJson,
         [&](ProviderContainer& c) { return ignore(Actions::importFdx(c, projectId, {}, "<FinalDraft/>")); }, {}},
        {"screenplay.createSeason", seasonJson,
         [&](ProviderContainer& c) { return ignore(Actions::createSeason(c, "One", projectId, 0)); }, {}},
        {"screenplay.updateSeason", seasonJson,
         [&](ProviderContainer& c) { return ignore(Actions::updateSeason(c, "Two", projectId, season.id)); }, {}},
        {"screenplay.deleteSeason", "null",
         [&](ProviderContainer& c) { return Actions::deleteSeason(c, projectId, season.id); }, {}},
        {"screenplay.moveSeason", seasonJson,
         [&](ProviderContainer& c) { return ignore(Actions::moveSeason(c, projectId, season.id, 1)); }, {}},
        {"screenplay.createEpisodeDocument", documentJson,
         [&](ProviderContainer& c) {
             return ignore(Actions::createEpisodeDocument(c, "1x01", projectId, season.id, 0, "Pilot"));
         },
         {}},
        {"screenplay.updateEpisode", episodeJson,
         [&](ProviderContainer& c) { return ignore(Actions::updateEpisode(c, episode.id, projectId, {.code = "1x02"})); },
         {}},
        {"screenplay.deleteEpisode", "null",
         [&](ProviderContainer& c) { return Actions::deleteEpisode(c, episode.id, projectId); }, {}},
        {"screenplay.moveEpisode", episodeJson,
         [&](ProviderContainer& c) { return ignore(Actions::moveEpisode(c, episode.id, projectId, 2)); }, {}},
        {"screenplay.upsertBibleEntry", tessarine_client::dumpJson(entry.toJson()),
         [&](ProviderContainer& c) { return ignore(Actions::upsertBibleEntry(c, "Lead.", "character", "Ana", projectId)); },
         {}},
    };
    for (const Case& c : cases) {
        server.on(c.route, c.answer);
        // Every case closes its container, so each one starts with a new one.
        startWith(true);
        // The marks live in the fixture and not in the container, so they are emptied for each
        // case.
        marked.clear();
        const auto failure = closeWhileAnswering(c.route, c.action);
        EXPECT_EQ(failure, c.failure) << c.route;
        EXPECT_TRUE(marked.empty()) << c.route << ": marked through the closed studio";
        // For the Fountain import this shows that it stopped before its second request instead of
        // failing during it.
        EXPECT_TRUE(server.calls("screenplay.saveBlocks").empty()) << c.route;
    }
}

TEST_F(ScreenplayActionsTest, ImportFountainCreatesThenSavesAndAnEmptyScriptSavesNothing) {
    startWith(true);
    ScreenplayDocument created = serverDocument("Imported", {});
    // The answer to the creation carries no block list, so any blocks in the import's result must
    // have come from the save.
    created.blocks.reset();
    server.onJson("screenplay.createDocument", created.toJson());
    server.onJson("screenplay.saveBlocks", serverDocument("Imported", {"INT. HALL", "Rain."}).toJson());

    using namespace tessarine_export;
    const ScriptDocument script(
        ScriptFormatProfile::screen,
        {ScriptBlock(QStringLiteral("a"), ScriptElementType::sceneHeading, QStringLiteral("INT. HALL")),
         ScriptBlock(QStringLiteral("b"), ScriptElementType::action, QStringLiteral("Rain."))});
    const auto result = finish(ScreenplayActions::importFountain(container(), projectId, script, "Imported"));
    ASSERT_FALSE(result.error) << result.message();
    EXPECT_EQ(lastBody("screenplay.createDocument")["title"], "Imported");
    const Json sent = lastBody("screenplay.saveBlocks");
    ASSERT_EQ(sent["blocks"].size(), 2u);
    // The save goes to the id the server gave the new document.
    EXPECT_EQ(sent["documentId"], documentId.toString());
    EXPECT_EQ(sent["blocks"][0]["elementType"], "sceneHeading");
    // The order is counted from the element's place in the script, starting at 0.
    EXPECT_EQ(sent["blocks"][1]["sortOrder"], 1);
    // An element without metadata leaves the key out.
    EXPECT_FALSE(sent["blocks"][0].contains("metadataJson"));
    // The import returns the save's answer. The creation's answer has no list and would fail here.
    ASSERT_TRUE(result.value->blocks);
    EXPECT_EQ(result.value->blocks->size(), 2u);

    const auto empty = finish(ScreenplayActions::importFountain(container(), projectId, ScriptDocument(), "Empty"));
    ASSERT_FALSE(empty.error);
    // Still the one save from the first import, while the creations have gone up to two: an empty
    // script makes a document and stops there.
    EXPECT_EQ(server.calls("screenplay.saveBlocks").size(), 1u);
    EXPECT_EQ(server.calls("screenplay.createDocument").size(), 2u);
}

// The echo of this client's own creations, imports and title-page saves must not reload the tab
// that the author has just opened: each write marks its document as this client's.
TEST_F(ScreenplayActionsTest, CreationsAndTitlePageSavesMarkTheirDocumentAsOwn) {
    startWith(true);
    ScreenplayDocument created = serverDocument("Pilot", {});
    // All four routes answer with this one document, so each action has to mark the same id.
    created.blocks.reset();
    server.onJson("screenplay.createDocument", created.toJson());
    server.onJson("screenplay.createEpisodeDocument", created.toJson());
    server.onJson("screenplay.updateTitlePage", created.toJson());

    ASSERT_FALSE(finish(ScreenplayActions::createDocument(container(), projectId, "Pilot")).error);
    EXPECT_EQ(marked, std::vector<UuidValue>{documentId});
    // Cleared after each action, so the next comparison sees that action's mark alone and also
    // catches a document marked twice.
    marked.clear();
    ASSERT_FALSE(
        finish(ScreenplayActions::createEpisodeDocument(container(), "101", projectId, UuidValue::random(), 0, "Pilot"))
            .error);
    EXPECT_EQ(marked, std::vector<UuidValue>{documentId});
    marked.clear();
    ASSERT_FALSE(
        finish(ScreenplayActions::saveTitlePage(container(), documentId, std::string(R"({"title":"PILOT"})"))).error);
    EXPECT_EQ(marked, std::vector<UuidValue>{documentId});
    marked.clear();
    // An import creates its document on the server too, so it is held to the same rule.
    server.onJson("screenplay.importFdx", created.toJson());
    ASSERT_FALSE(finish(ScreenplayActions::importFdx(container(), projectId, {}, "<FinalDraft/>")).error);
    EXPECT_EQ(marked, std::vector<UuidValue>{documentId});
}

TEST_F(ScreenplayActionsTest, DocumentProviderServesTheCacheOnlyWhileASaveIsQueued) {
    startWith(true);
    server.onJson("screenplay.getDocument", serverDocument("Server", {"Theirs."}).toJson());
    // A cached copy is there from the start, so the first read shows that its mere presence is not
    // enough to serve it.
    cacheDocument(serverDocument("Cached", {"Mine."}));
    // The provider keeps its last result, so it is invalidated to make each read decide again
    // between cache and server.
    const auto read = [&] {
        container().invalidate(screenplayDocumentProvider(OptionalId(documentId)));
        return finish(container().read(screenplayDocumentProvider(OptionalId(documentId)).future()));
    };

    const auto fresh = read();
    ASSERT_FALSE(fresh.error) << fresh.message();
    EXPECT_EQ((*fresh.value)->title, "Server");
    EXPECT_EQ(cachedDocument()->title, "Server");  // the server's answer is cached

    // The read above replaced the cached copy with the server's, so the author's copy is put back
    // before the save is queued.
    cacheDocument(serverDocument("Cached", {"Mine."}));
    OperationEntry entry = screenplaySaveEntry(documentId, blocks({"Mine."}), clock, std::nullopt);
    // The id is queued in upper case, so the waiting save is found only if ids are compared as ids
    // and not as text.
    entry.payload["documentId"] = QString::fromStdString(documentId.toString()).toUpper().toStdString();
    container().read(writeQueueProvider.notifier()).enqueue(entry);
    const auto whileQueued = read();
    ASSERT_FALSE(whileQueued.error);
    // The server would still answer "Server". Showing that while the author's save waits would
    // make the unsaved text vanish from the page.
    EXPECT_EQ((*whileQueued.value)->title, "Cached");

    // No id at all is a valid request and gives an empty result, not an error.
    EXPECT_FALSE(finish(container().read(screenplayDocumentProvider(OptionalId()).future())).value->has_value());
}

TEST_F(ScreenplayActionsTest, DocumentProviderFallsBackToTheCacheOnlyWhenTheServerFails) {
    startWith(true);
    // A failure of the server, unlike the queued save of the test above: here the cache is the
    // second choice.
    server.on("screenplay.getDocument", R"({"message":"down"})", 500);
    const auto none = finish(container().read(screenplayDocumentProvider(OptionalId(documentId)).future()));
    EXPECT_TRUE(none.error);  // nothing cached: the failure shows
    cacheDocument(serverDocument("Cached", {"Mine."}));
    // The failure is the provider's kept result, so without this the second read would not try
    // again.
    container().invalidate(screenplayDocumentProvider(OptionalId(documentId)));
    const auto cached = finish(container().read(screenplayDocumentProvider(OptionalId(documentId)).future()));
    // The route still fails, so the value can only be the cached copy, and the failure is not
    // passed on.
    ASSERT_FALSE(cached.error);
    EXPECT_EQ((*cached.value)->title, "Cached");
}

TEST_F(ScreenplayActionsTest, UpsertBibleEntrySendsNoIdAndNoOrigin) {
    startWith(true);
    tessarine_client::ScreenplayBibleEntry stored;
    stored.projectId = projectId;
    stored.kind = "character";
    stored.name = "Ana";
    stored.createdAt = DateTime::utc(2026);
    server.onJson("screenplay.upsertBibleEntry", stored.toJson());
    ASSERT_FALSE(
        finish(ScreenplayActions::upsertBibleEntry(container(), "Lead.", "character", "Ana", projectId)).error);
    const Json body = lastBody("screenplay.upsertBibleEntry");
    // The caller names neither an entry nor an episode, so both are null in the request and the
    // entry is described by project, kind and name.
    EXPECT_TRUE(body["id"].is_null());
    EXPECT_TRUE(body["episodeOriginId"].is_null());
    EXPECT_EQ(body["body"], "Lead.");
}

// ---- the replay of a queued save ----

class ScreenplayReplayTest : public ScreenplayActionsTest {
protected:
    // Sends one queued save straight through the dispatcher with the screenplay types alone, so
    // the outcome does not depend on when the write queue would run.
    QCoro::Task<DispatchResult> replay(std::optional<std::string> token) {
        DispatchContext context;
        context.client = container().read(clientProvider).get();
        context.store = cache;
        context.types = operationTypesOf({screenplayOperationTypes()});
        return dispatchOperation(context, screenplaySaveEntry(documentId, blocks({"Mine."}), clock, token));
    }
};

TEST_F(ScreenplayReplayTest, StaleTokenBecomesAConflictUnlessTheServerHoldsThisSave) {
    startWith(true);
    // The save is refused both times. What differs is the document the server then shows, and that
    // alone decides between a conflict and success.
    server.on("screenplay.saveBlocks", R"({"message":"stale"})", 409);
    ScreenplayDocument theirs = serverDocument("", {"Theirs."});
    // The server holds other text than the queued save, so writing over it would lose someone's
    // work.
    server.onJson("screenplay.getDocument", theirs.toJson());

    const auto conflict = finish(replay("sha256:old"));
    ASSERT_TRUE(conflict.error);
    EXPECT_EQ(lastBody("screenplay.saveBlocks")["expectedRevisionToken"], "sha256:old");
    // The kind of error matters, not just that there is one, so it is thrown again to be caught by
    // type. The conflict has to name the document it concerns.
    try {
        std::rethrow_exception(conflict.error);
    } catch (const OperationConflictError& e) {
        EXPECT_EQ(e.recordId(), documentId);
    } catch (...) {
        ADD_FAILURE() << conflict.message();
    }

    // The server already holds exactly this save (its answer was lost): done, no conflict.
    ScreenplayDocument mine = serverDocument("", {});
    // Built by the same helper as the blocks that replay sends, so the server's content equals the
    // queued save.
    mine.blocks = blocks({"Mine."});
    server.onJson("screenplay.getDocument", mine.toJson());
    // The same old token as before: it is compared content, not the token, that lets this replay
    // count as done.
    const auto landed = finish(replay("sha256:old"));
    ASSERT_FALSE(landed.error) << landed.message();
    EXPECT_TRUE(landed.value->settle);  // the cached document is read again
}

// Cache entries written by earlier runs are found under the same names.
TEST(ScreenplayCache, CacheKeysKeepTheirStoredNames) {
    // Written out as a literal on purpose of the check: a changed prefix would leave every copy
    // stored so far unfound, with no error to show it.
    EXPECT_EQ(CK::screenplayDocument("d"), "screenplay_document_d");
}

}  // namespace
}  // namespace tessarine_studio
