// Offline writes against a real local server: a replay process is killed outright half-way
// through the queue, and the next replay finishes the work without losing or misplacing a word.
//
// The killed replay runs in a child process: this same program, started again with
// TESSARINE_REPLAY_CHILD set, runs only the OfflineReplayChild test.

#include "local_server.h"
#include "features/structure/manuscript_operations.h"
#include "test_wait.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/local/operation_queue.h"
#include "core/registry/registries.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/write_queue_provider.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"
#include "protocol/session_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace tessarine_client;
using namespace tessarine_studio;
using tessarine_testing::await;
using tessarine_testing::LocalServer;

constexpr int kScenes = 150;
const char* const kChildVariable = "TESSARINE_REPLAY_CHILD";

using Author = tessarine_testing::SignedInClient;

std::string temporaryId(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "7e3a0000-0000-4000-8000-%012d", n);
    return text;
}
std::string contentOf(int n) { return R"([{"insert":"Scene )" + std::to_string(n) + R"( as written offline\n"}])"; }

// Replays the queue in `cacheDir` to its end (or its first failure) with a signed-in client.
void replay(const QString& cacheDir, const std::shared_ptr<Client>& client) {
    auto store = std::make_shared<CacheStore>(cacheDir);
    ProviderContainer container({
        cacheStoreProvider.overrideWithValue(store),
        clientProvider.overrideWithValue(client),
        connectivityProvider.overrideWith([](Ref, StreamSink<bool> sink) { sink.add(true); }),
    });
    auto& queue = container.read(writeQueueProvider.notifier());
    // Hundreds of calls in one wait.
    await(queue.flush(), 3 * tessarine_testing::kServerDeadline);
    const auto state = container.read(writeQueueProvider);
    if (state.lastError) throw std::runtime_error(state.lastError->toStdString());
}

std::size_t storedEntries(const QString& cacheDir) {
    QFile file(cacheDir + QStringLiteral("/op_queue"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    try {
        const Json array = parseJson(file.readAll().toStdString());
        return array.is_array() ? array.size() : 0;
    } catch (const std::exception&) {
        return 0;  // the file is being replaced; asked again on the next turn
    }
}

TEST(OfflineReplayChild, ReplaysTheQueueItIsGiven) {
    if (qEnvironmentVariableIsEmpty(kChildVariable)) GTEST_SKIP() << "runs only as the child of the replay test";
    auto author = std::make_shared<Author>(qEnvironmentVariable("TESSARINE_REPLAY_SERVER").toStdString());
    author->signIn(qEnvironmentVariable("TESSARINE_REPLAY_EMAIL").toStdString(),
                   qEnvironmentVariable("TESSARINE_REPLAY_PASSWORD").toStdString());
    replay(qEnvironmentVariable(kChildVariable), std::shared_ptr<Client>(author, &author->client));
}

TEST(OfflineReplay, AReplayKilledHalfWayIsFinishedByTheNextOneWithoutLoss) {
    if (!qEnvironmentVariableIsEmpty(kChildVariable)) GTEST_SKIP();
    LocalServer server;
    const std::string email = "offline@example.com";
    const std::string password = "a long enough password";
    auto author = std::make_shared<Author>(server.address());
    await(server.registerAccount(author->client, email, password));
    author->signIn(email, password);
    Client& client = author->client;
    const auto profile = *await(client.author.getAuthorProfile(author->session->currentSession()->authUserId));
    const Project project =
        await(client.projects.createProject(NewProjectRequest{.authorProfile = profile, .name = "Offline"}));
    const Book book = await(client.projects.createBook(NewBookRequest{.project = project, .title = "Book"}));
    const Draft draft = await(client.projects.createDraft(NewDraftRequest{.name = "Draft", .bookId = book.id}));
    const Chapter chapter = await(client.projects.createChapter(
        NewChapterRequest{.draftId = draft.id, .title = "Chapter", .skipInitialScene = true}));

    // Written offline: each scene created, then saved, and cached under its temporary id.
    QTemporaryDir cacheDir;
    auto store = std::make_shared<CacheStore>(cacheDir.path());
    OperationQueue queue(store, makeStudioRegistries()->operationTypes());
    std::vector<OperationEntry> entries;
    for (int n = 0; n < kScenes; ++n) {
        OperationEntry create;
        create.id = std::to_string(n) + "0_create_scene";
        create.type = ManuscriptOp::createScene;
        create.payload = {
            {"tempId", temporaryId(n)}, {"chapterId", chapter.id.toString()}, {"name", "Scene " + std::to_string(n)}};
        OperationEntry save;
        save.id = std::to_string(n) + "1_" + temporaryId(n);
        save.type = ManuscriptOp::saveSceneContent;
        save.payload = {{"sceneId", temporaryId(n)},
                        {"content", contentOf(n)},
                        {"wordCount", 5},
                        {"wordCountDiff", 5},
                        {"characterCount", 20}};
        entries.push_back(create);
        entries.push_back(save);
        store->put(CK::sceneContent(temporaryId(n)), contentOf(n));
    }
    queue.update([&](std::vector<OperationEntry>& stored) { stored = entries; });
    ASSERT_TRUE(store->drain());  // the child reads the files

    // The first replay dies without warning once about a third of the queue is through.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), cacheDir.path());
    env.insert(QStringLiteral("TESSARINE_REPLAY_SERVER"), QString::fromStdString(server.address()));
    env.insert(QStringLiteral("TESSARINE_REPLAY_EMAIL"), QString::fromStdString(email));
    env.insert(QStringLiteral("TESSARINE_REPLAY_PASSWORD"), QString::fromStdString(password));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=OfflineReplayChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    const std::size_t killAt = entries.size() * 2 / 3;
    ASSERT_TRUE(tessarine_testing::waitUntil(
        [&] { return child.state() == QProcess::NotRunning || storedEntries(cacheDir.path()) <= killAt; },
        tessarine_testing::kServerDeadline));
    child.kill();  // SIGKILL: no clean-up runs
    child.waitForFinished();
    const std::size_t left = storedEntries(cacheDir.path());
    RecordProperty("entriesLeftAtKill", static_cast<int>(left));
    EXPECT_LT(left, entries.size()) << "the killed replay should have sent part of the queue";

    // The next start replays the rest.
    replay(cacheDir.path(), std::shared_ptr<Client>(author, &author->client));
    EXPECT_EQ(storedEntries(cacheDir.path()), 0u);
    EXPECT_FALSE(store->get("op_queue_ids"));

    // Every scene is on the server with its text; at most the one creation in flight at the
    // kill was sent twice (its entry was still queued), and no text went to the wrong scene.
    const auto chapters = await(client.projects.getChaptersAndScenesForDraft(draft.id));
    std::map<std::string, std::vector<Scene>> byName;
    for (const Chapter& c : chapters)
        if (c.id == chapter.id && c.scenes)
            for (const Scene& s : *c.scenes) byName[s.title].push_back(s);
    int duplicates = 0;
    for (int n = 0; n < kScenes; ++n) {
        const auto& scenes = byName["Scene " + std::to_string(n)];
        ASSERT_FALSE(scenes.empty()) << "scene " << n << " is missing";
        duplicates += static_cast<int>(scenes.size()) - 1;
        int withText = 0;
        for (const Scene& s : scenes) {
            const auto content = await(client.projects.getSceneContent(s.id));
            if (content && *content == contentOf(n)) {
                ++withText;
                EXPECT_EQ(store->get(CK::sceneContent(s.id)), contentOf(n));
            }
        }
        EXPECT_EQ(withText, 1) << "scene " << n;
        EXPECT_FALSE(store->get(CK::sceneContent(temporaryId(n)))) << "scene " << n;
    }
    EXPECT_LE(duplicates, 1);
}

}  // namespace
