// The manuscript structure against a real local server: every structure write queued offline
// through the facade and replayed once; the server killed while the author renames, creates,
// types and moves, then restarted: one replay, and the server's tree is what the studio showed.
// Also the book matter pages and a cover upload through the server.

#include "local_server.h"
#include "test_wait.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/local/operation_queue.h"
#include "core/registry/registries.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "features/structure/front_matter.h"
#include "features/structure/project_actions.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

using namespace tessarine_client;
using namespace tessarine_studio;
using tessarine_testing::await;
using tessarine_testing::LocalServer;
using Author = tessarine_testing::SignedInClient;

// A signed-in author with a project: one book, Draft 1 with one part, two chapters and a scene
// with text; the studio's container over a cache holding the project tree as it was loaded.
class StructureE2E : public ::testing::Test {
protected:
    // Builds the server side first and the studio side second. Signing in needs the account, the
    // profile needs the session's user id, and the project must be made current before loadTree
    // can fetch it. The container comes last, because it reads the cache that loadTree has filled.
    void SetUp() override {
        author = std::make_shared<Author>(server.address());
        await(server.registerAccount(author->client, "structure@example.com", "a long enough password"));
        author->signIn("structure@example.com", "a long enough password");
        // Aliasing shared_ptr: it points at the client inside author but shares author's
        // ownership, so holding client keeps the signed-in session alive too.
        client = std::shared_ptr<Client>(author, &author->client);
        profile = *await(client->author.getAuthorProfile(author->session->currentSession()->authUserId));
        project = await(client->projects.createProject(NewProjectRequest{.authorProfile = profile, .name = "Dune"}));
        await(client->projects.setAuthorCurrentProject(profile, project.id));
        // The skipInitial flags here and below keep the server from adding starter content. The
        // tests compare exact chapter lists and scene counts, which extra rows would break.
        book = await(client->projects.createBook(
            NewBookRequest{.project = project, .title = "Arrakis", .skipInitialDraft = true}));
        draft = await(client->projects.createDraft(
            NewDraftRequest{.name = "Draft 1", .bookId = book.id, .skipInitialContent = true}));
        part = await(client->bookPart.createPart(draft.id, "Part One"));
        chapterA = await(client->projects.createChapter(
            NewChapterRequest{.draftId = draft.id, .title = "Beginnings", .skipInitialScene = true}));
        chapterB = await(client->projects.createChapter(
            NewChapterRequest{.draftId = draft.id, .title = "Endings", .skipInitialScene = true}));
        scene = *await(client->projects.createScene(NewSceneRequest{.chapterId = chapterA.id, .name = "Opening"}));
        // The one scene text on the server before a test starts. The first test finds the copied
        // draft's text by its word "delicate", and the third test replaces this text.
        await(client->projects.saveSceneContent(scene.id, R"([{"insert":"A beginning is a very delicate time.\n"}])", 7,
                                                7, 30));

        store = std::make_shared<CacheStore>(cacheDir.path());
        loadTree();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            cacheStoreProvider.overrideWithValue(store),
            clientProvider.overrideWithValue(client),
            connectivityProvider.overrideWith([this](Ref, StreamSink<bool> s) {
                // Keeps the stream's sink in the fixture, so that setOnline can later push
                // connectivity changes by hand. The first value is online.
                sink.emplace(s);
                s.add(true);
            }),
            writeQueueServicesProvider.overrideWithValue(services()),
        });
        // Reading the provider runs the override above and fills sink. setOnline dereferences
        // sink, so this has to happen before a test calls it.
        container->read(connectivityProvider);
        tessarine_testing::drainEvents();
    }
    // Drops the container while the server, store, sink and tick that its overrides refer to are
    // still alive.
    void TearDown() override { container.reset(); }

    WriteQueueServices services() {
        WriteQueueServices s;
        s.authorId = [id = profile.id] { return std::optional(id); };
        s.now = [] { return DateTime::now(); };
        // Counts up from a fixed base instead of reading the clock, so no two calls return the
        // same value: the first gives 1'700'000'000'000'001, the next 1'700'000'000'000'002. The
        // lambda holds the fixture pointer, so it must not outlive the fixture.
        s.nowMicroseconds = [this] { return 1'700'000'000'000'000 + ++tick; };
        return s;
    }
    // The project tree as the studio's start-up caches it.
    void loadTree() {
        const auto current = await(client->projects.getAuthorCurrentProject(profile.id));
        ASSERT_TRUE(current);
        // The key is built from the profile id; cachedTree and the tests read the tree back under
        // this same key.
        store->put(CK::currentProject(profile.id), dumpJson(current->toJson()));
    }
    // Draining the event loop after the push lets listeners react to the new value before the
    // caller's next step.
    void setOnline(bool online) {
        sink->add(online);
        tessarine_testing::drainEvents();
    }
    // Parses the stored text anew on each call, so a Json taken earlier stays a snapshot when
    // later writes change the cache. Needs the entry that loadTree stored.
    Json cachedTree() { return parseJson(*store->get(CK::currentProject(profile.id))); }
    // Asks the server directly, past the cache and the queue, so it needs a running server.
    Project serverTree() { return *await(client->projects.getAuthorCurrentProject(profile.id)); }
    WriteQueueState queue() { return container->read(writeQueueProvider); }
    // Back online: the queue replays by itself; waits for its end.
    void reconnectAndReplay() {
        setOnline(true);
        ASSERT_TRUE(tessarine_testing::waitForServer([&] {
            const auto s = queue();
            // An error or a conflict also ends the wait. The checks below then report the real
            // cause instead of a timeout.
            return !s.syncing && (s.pending.empty() || s.lastError || s.pendingConflict);
        }));
        ASSERT_FALSE(queue().lastError) << queue().lastError->toStdString();
        ASSERT_FALSE(queue().pendingConflict);
        // Loads a fresh queue from the store, so this checks that nothing is left in the persisted
        // queue, not just in the provider's state.
        ASSERT_EQ(OperationQueue(store, makeStudioRegistries()->operationTypes()).load().size(), 0u);
    }
    template <typename T>
    T run(QCoro::Task<T> task) {
        return await(std::move(task));
    }
    // For a Task<void> both overloads match, and the compiler prefers this non-template one.
    void run(QCoro::Task<void> task) { await(std::move(task)); }

    // Declared first and therefore destroyed last, after the clients, the store and the container.
    LocalServer server;
    std::shared_ptr<Author> author;
    std::shared_ptr<Client> client;
    AuthorProfile profile;
    // These records are copies from the time of creation. Renames and moves in a test don't reach
    // them, so the tests rely on their ids and look up current titles in serverTree.
    Project project;
    Book book;
    Draft draft;
    BookPart part;
    Chapter chapterA, chapterB;
    Scene scene;
    // Declared before store, so the fixture lets go of the store before the directory is removed.
    QTemporaryDir cacheDir;
    std::shared_ptr<CacheStore> store;
    // Empty until the connectivity override has run.
    std::optional<StreamSink<bool>> sink;
    std::unique_ptr<ProviderContainer> container;
    std::int64_t tick = 0;
};

// Returns the first draft with this name in any book, or null. The pointer leads into p, so p must
// outlive it, and p must have its books and drafts loaded.
const Draft* findDraft(const Project& p, const std::string& name) {
    for (const Book& b : *p.books)
        for (const Draft& d : *b.drafts)
            if (d.name == name) return &d;
    return nullptr;
}

// Sorted, so the comparison doesn't depend on chapter order. Duplicates stay in the list, which is
// how a creation replayed twice would show up.
std::vector<std::string> chapterTitles(const Draft& d) {
    std::vector<std::string> out;
    for (const Chapter& c : *d.chapters) out.push_back(c.title);
    std::sort(out.begin(), out.end());
    return out;
}

// Every (kind, id, title) of books, drafts, parts, chapters and scenes in a tree.
std::set<std::string> outline(const Json& tree) {
    // A set ignores the order of siblings. Two rows with the same title but different ids remain
    // two entries, so a duplicate under a new id still makes the trees differ.
    std::set<std::string> out;
    // A missing key and a null both become an empty string, so a tree that leaves partId out
    // equals one that writes it as null.
    const auto text = [](const Json& o, const char* key) {
        return o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
    };
    for (const Json& b : tree.value("books", Json::array())) {
        out.insert("book " + text(b, "id") + " " + text(b, "title"));
        for (const Json& d : b.value("drafts", Json::array())) {
            out.insert("draft " + text(d, "id") + " " + text(d, "name"));
            for (const Json& p : d.value("parts", Json::array()))
                out.insert("part " + text(p, "id") + " " + text(p, "title"));
            for (const Json& c : d.value("chapters", Json::array())) {
                // The part id is included so that a chapter sitting in the wrong part counts as a
                // difference, not just a wrong title.
                out.insert("chapter " + text(c, "id") + " " + text(c, "title") + " in " + text(c, "partId"));
                for (const Json& s : c.value("scenes", Json::array()))
                    out.insert("scene " + text(s, "id") + " " + text(s, "title"));
            }
        }
    }
    return out;
}

TEST_F(StructureE2E, EveryOfflineWriteReplaysOnceAndTheServerMatchesTheCachedTree) {
    // Must come before the writes, so that they are queued instead of being sent straight to the
    // server.
    setOnline(false);
    ProviderContainer& s = *container;
    // The table of writes, each through the facade as the dialogs and the tree call it.
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"rename book", [&] { run(ProjectActions::renameBook(s, book.id, "Arrakis ✨")); }},
        {"rename draft", [&] { run(ProjectActions::renameDraft(s, draft.id, "First Draft")); }},
        {"rename part", [&] { run(ProjectActions::renamePart(s, part.id, "Part I", std::string("The Desert"))); }},
        {"create part", [&] { run(ProjectActions::createPart(s, draft.id, "Part Two")); }},
        {"rename chapter", [&] { run(ProjectActions::renameChapter(s, chapterA.id, "עברית Beginnings")); }},
        {"move chapter", [&] { run(ProjectActions::moveChapterToPart(s, chapterB.id, part.id)); }},
        {"create chapter in part", [&] { run(ProjectActions::createChapterInPart(s, draft.id, part.id)); }},
        {"create chapter",
         [&] {
             run(ProjectActions::createChapter(
                 s, NewChapterRequest{.draftId = draft.id, .title = "Middles", .partId = part.id}));
         }},
        {"create scene and type",
         [&] {
             // Created offline, so the id returned here was not issued by the server. The save
             // below uses it, and replay has to bring the text to the scene under its server id.
             const auto created =
                 run(ProjectActions::createScene(s, NewSceneRequest{.chapterId = chapterB.id, .name = "Sietch"}));
             ASSERT_TRUE(created);
             run(ProjectActions::saveSceneContent(s, created->id, R"([{"insert":"Water of life.\n"}])", 3, 3, 12));
         }},
        {"rename scene", [&] { run(ProjectActions::renameScene(s, scene.id, "The Opening")); }},
        {"create draft from Draft 1",
         [&] {
             // Last in the table, so the copy is queued after the edits to its source draft.
             run(ProjectActions::createDraft(
                 s, NewDraftRequest{.name = "Draft 2", .bookId = book.id, .sourceDraftId = draft.id}));
         }},
    };
    for (const auto& [name, write] : writes) {
        // Names the table row in the message if a check inside the write fails.
        SCOPED_TRACE(name);
        write();
    }
    const auto entries = OperationQueue(store, makeStudioRegistries()->operationTypes()).load();
    // At least one entry per row. It is not an equality because a row can make more than one
    // write: "create scene and type" creates a scene and then saves its text.
    EXPECT_GE(entries.size(), writes.size());
    std::vector<std::string> temporary;
    // Collected before the replay, which empties the queue and would take these ids with it.
    for (const auto& e : entries)
        if (e.payload.contains("tempId")) temporary.push_back(e.payload["tempId"].get<std::string>());
    // The tree as shown while offline; checked further down to contain the scene that was created
    // without a server.
    const Json shown = cachedTree();

    reconnectAndReplay();
    const Project after = serverTree();
    const Json serverJson = after.toJson();
    // No temporary id is left anywhere in the cache.
    const std::string cached = *store->get(CK::currentProject(profile.id));
    for (const std::string& t : temporary) EXPECT_EQ(cached.find(t), std::string::npos) << t;
    // The studio reloads its tree after the replay: it shows what the server holds, under the
    // server's ids, once.
    const Draft* copy = findDraft(after, "Draft 2");
    ASSERT_NE(copy, nullptr);
    // The reload can finish after the queue is empty, so this polls, reading the cache again each
    // time, instead of comparing once.
    EXPECT_TRUE(tessarine_testing::waitForServer([&] { return outline(cachedTree()) == outline(serverJson); }))
        << cachedTree().dump();
    EXPECT_NE(shown.dump().find("Sietch"), std::string::npos);

    // Each creation landed exactly once.
    const Draft* first = findDraft(after, "First Draft");
    ASSERT_NE(first, nullptr);
    // "New Chapter" is the title given by createChapterInPart, which was passed none. The Hebrew
    // title comes last because strings sort by byte and its first UTF-8 byte is above the ASCII
    // letters.
    EXPECT_EQ(chapterTitles(*first),
              (std::vector<std::string>{"Endings", "Middles", "New Chapter", "עברית Beginnings"}));
    // The renamed Part One and the new Part Two; a second replay of the creation would make three.
    EXPECT_EQ(first->parts->size(), 2u);
    for (const Chapter& c : *first->chapters) {
        if (c.title == "Endings" || c.title == "Middles" || c.title == "New Chapter") {
            EXPECT_EQ(c.partId, std::optional(part.id)) << c.title;
        }
        if (c.title == "Endings") {
            // This chapter was set up without a starter scene, so the one scene must be the one
            // created offline.
            ASSERT_EQ(c.scenes->size(), 1u);
            EXPECT_EQ((*c.scenes)[0].title, "Sietch");
            EXPECT_EQ(await(client->projects.getSceneContent((*c.scenes)[0].id)),
                      std::optional<std::string>(R"([{"insert":"Water of life.\n"}])"));
        }
    }
    for (const BookPart& p : *first->parts) {
        if (p.id == part.id) {
            EXPECT_EQ(p.subtitle, std::optional<std::string>("The Desert"));
        }
    }
    // The new draft is a copy of Draft 1, text included.
    bool copiedText = false;
    // Searches the copy's scenes for a word of the text saved in SetUp. A scene may have no
    // content, hence the test of text before the search.
    for (const Chapter& c : *copy->chapters)
        for (const Scene& sc : *c.scenes)
            if (const auto text = await(client->projects.getSceneContent(sc.id));
                text && text->find("delicate") != std::string::npos)
                copiedText = true;
    EXPECT_TRUE(copiedText);
    EXPECT_EQ((*after.books)[0].title, "Arrakis ✨");
}

TEST_F(StructureE2E, TheServerKilledMidSessionThenRestartedGetsOneReplay) {
    server.kill();
    // The reachability watch would report it; the author goes on writing.
    setOnline(false);
    ProviderContainer& s = *container;
    run(ProjectActions::renameChapter(s, chapterA.id, "Renamed offline"));
    const auto created =
        run(ProjectActions::createScene(s, NewSceneRequest{.chapterId = chapterA.id, .name = "Typed offline"}));
    ASSERT_TRUE(created);
    run(ProjectActions::saveSceneContent(s, created->id, R"([{"insert":"Typed while the server was gone.\n"}])", 6, 6,
                                         28));
    run(ProjectActions::moveChapterToPart(s, chapterA.id, part.id));
    run(ProjectActions::createDraft(s,
                                    NewDraftRequest{.name = "Second", .bookId = book.id, .sourceDraftId = draft.id}));
    const Json shown = cachedTree();

    // The server must be up before connectivity turns online, since that change starts the replay.
    // The client keeps the address it was built with, so the restarted server has to answer there
    // and still know the account.
    server.restart();
    reconnectAndReplay();
    const Project after = serverTree();
    const Draft* first = findDraft(after, "Draft 1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(chapterTitles(*first), (std::vector<std::string>{"Endings", "Renamed offline"}));
    // Counts matches instead of stopping at the first, so a scene created twice gives 2 and fails.
    // The draft count below works the same way.
    int typed = 0;
    for (const Chapter& c : *first->chapters) {
        if (c.title != "Renamed offline") continue;
        EXPECT_EQ(c.partId, std::optional(part.id));
        for (const Scene& sc : *c.scenes)
            if (sc.title == "Typed offline") {
                ++typed;
                EXPECT_EQ(await(client->projects.getSceneContent(sc.id)),
                          std::optional<std::string>(R"([{"insert":"Typed while the server was gone.\n"}])"));
            }
    }
    EXPECT_EQ(typed, 1);
    int seconds = 0;
    for (const Draft& d : *(*after.books)[0].drafts) seconds += d.name == "Second";
    EXPECT_EQ(seconds, 1);
    // The studio shows the server's tree, under the server's ids.
    const Json serverJson = after.toJson();
    EXPECT_TRUE(tessarine_testing::waitForServer([&] { return outline(cachedTree()) == outline(serverJson); }))
        << cachedTree().dump();
    EXPECT_NE(shown.dump().find("Typed offline"), std::string::npos);
}

TEST_F(StructureE2E, ASaveThatGetsNoAnswerIsOnDiskAtOnceAndLandsOnce) {
    server.kill();
    // Connectivity still reads online: the save gets no answer and takes the offline branch.
    const auto saved =
        run(ProjectActions::saveSceneContent(*container, scene.id, R"([{"insert":"Kept.\n"}])", 1, -6, 5));
    EXPECT_TRUE(saved);
    EXPECT_EQ(store->get(CK::sceneContent(scene.id)), std::optional<std::string>(R"([{"insert":"Kept.\n"}])"));
    // Exactly one entry: the unanswered save is queued once, and the cache already holds the new
    // text before any replay.
    EXPECT_EQ(OperationQueue(store, makeStudioRegistries()->operationTypes()).load().size(), 1u);
    server.restart();
    // The last value sent was online, so going offline first makes the reconnect a real change
    // from offline to online.
    setOnline(false);
    reconnectAndReplay();
    EXPECT_EQ(await(client->projects.getSceneContent(scene.id)),
              std::optional<std::string>(R"([{"insert":"Kept.\n"}])"));
}

TEST_F(StructureE2E, BookMatterPagesAndACoverGoThroughTheServer) {
    ProviderContainer& s = *container;
    FrontMatterPage dedication;
    dedication.bookId = book.id;
    dedication.pageType = FrontMatterPageType::dedication;
    dedication.title = "For Leto";
    dedication.content = R"([{"insert":"To my father\n"}])";
    dedication.sortOrder = 2;
    FrontMatterPage title = dedication;
    // The copy would otherwise share the dedication's id, and the two pages could not be told
    // apart.
    title.id = UuidValue::random();
    title.pageType = FrontMatterPageType::titlePage;
    title.title = "Title";
    // Lower than the dedication's 2 although this page is created second, so the order checked
    // below must come from sortOrder and not from creation.
    title.sortOrder = 1;
    const FrontMatterPage created = run(FrontMatterActions::createPage(s, dedication, QStringLiteral("Arrakis")));
    run(FrontMatterActions::createPage(s, title, QStringLiteral("Arrakis")));
    // Starts from the page createPage returned, not from the local draft, so the edit is made to
    // the record as it was created.
    FrontMatterPage edited = created;
    edited.content = R"([{"insert":"To my son\n"}])";
    run(FrontMatterActions::updatePage(s, edited, QStringLiteral("Arrakis")));
    const auto pages = await(s.read(frontMatterPagesProvider(book.id).future()));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].title, std::optional<std::string>("Title"));
    EXPECT_EQ(pages[1].content, edited.content);
    EXPECT_TRUE(run(FrontMatterActions::deletePage(s, created, QStringLiteral("Arrakis"))));
    EXPECT_FALSE(run(FrontMatterActions::deletePage(s, created, QStringLiteral("Arrakis"))));  // gone already

    QTemporaryDir files;
    const QString png = files.filePath(QStringLiteral("cover.png"));
    QImage image(60, 90, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(png));
    // The returned path is relative to the server's data directory, which lets the test open the
    // stored file directly.
    const std::string stored =
        run(ProjectActions::uploadBookCover(s, PickedFile{png, QStringLiteral("cover.png")}, book));
    QFile kept(server.dataDir() + QLatin1Char('/') + QString::fromStdString(stored));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << stored;
    QFile original(png);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Compares the bytes, so the cover must be stored as sent, without being encoded again.
    EXPECT_EQ(kept.readAll(), original.readAll());

    // Has an image's extension but plain text inside, so the refusal has to come from the content
    // and not from the file name.
    const QString text = files.filePath(QStringLiteral("notes.png"));
    QFile notImage(text);
    ASSERT_TRUE(notImage.open(QIODevice::WriteOnly));
    notImage.write("plain words");
    // Closing flushes the text to disk before the upload reads the file through its path.
    notImage.close();
    EXPECT_THROW(run(ProjectActions::uploadBookCover(s, PickedFile{text, QStringLiteral("notes.png")}, book)),
                 std::exception);
}

}  // namespace
