// A plot worked through the editor state's commands against the local server: books, parts,
// chapters with act labels, scenes edited and moved, the plot renamed; then the same offline
// (temporary ids, cache patches, queued writes) and replayed when the connection returns; then
// copied into a new draft and, replacing, into a draft that has chapters.

#include "local_server.h"
#include "test_wait.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/local/fetch_with_cache.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/write_queue_provider.h"
#include "features/plot/plot_actions.h"
#include "features/plot/plot_cache.h"
#include "features/plot/plot_editor_state.h"
#include "features/plot/plot_name_dialogs.h"
#include "features/plot/plot_providers.h"
#include "features/plot/plot_texts.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

namespace {

using namespace tessarine_client;
using namespace tessarine_studio;
using tessarine_testing::await;
using tessarine_testing::LocalServer;

// Stands in for the system's network report, so the test can switch the client between online and
// offline without touching a real interface.
class SwitchableConnectivity final : public ConnectivitySource {
public:
    QStringList kinds() const override { return kinds_; }
    void set(QStringList kinds) {
        // The new kinds are stored before the signal goes out, so a slot that calls kinds() in
        // response already reads the new value rather than the old one.
        kinds_ = std::move(kinds);
        Q_EMIT kindsChanged(kinds_);
    }

private:
    // A wired connection is the starting state, so the online stage runs without any call to
    // set().
    QStringList kinds_{QStringLiteral("ethernet")};
};

// The author's answers, one per question, in order.
struct Answers {
    // An entry that is itself empty stands for a dismissed dialog, while a queue with no entry
    // left means the script and the editor disagree about how many questions are asked.
    std::deque<std::optional<QString>> prompts;
    std::deque<std::optional<NewChapterData>> chapters;
    std::deque<std::optional<MovePartChoice>> moves;
    // Must be assigned before editScene runs, because calling an empty std::function throws. The
    // same holds for draft before copyToBook.
    std::function<std::optional<PlotScene>(PlotScene)> edit;
    std::function<QCoro::Task<std::optional<Draft>>(std::function<QCoro::Task<Draft>(NewDraftRequest)>)> draft;
    // The answer for a draft that already has chapters; the last stage sets it to true to replace
    // them.
    std::optional<bool> existing;
    // Texts the editor would have shown, in order. The stages before the copy expect none, so an
    // entry there fails the test and its text is printed.
    std::vector<QString> messages;
};

// Takes the oldest answer off a queue. Running out records a test failure and returns an empty
// answer, which the caller sees as a dismissed dialog, so the run goes on instead of reading the
// front of an empty deque.
template <typename T>
std::optional<T> next(std::deque<std::optional<T>>& queue) {
    if (queue.empty()) {
        ADD_FAILURE() << "a question nobody answers";
        return std::nullopt;
    }
    // Copied out before the pop, since front() is a reference into the element that pop_front()
    // destroys.
    auto value = queue.front();
    queue.pop_front();
    return value;
}

// Builds the dialog set from the script. The lambdas hold a reference to the Answers, so it must
// outlive the editor state that receives them; answers can still be refilled between commands,
// because each lambda looks them up when it is called.
PlotEditorDialogs answering(Answers& a) {
    PlotEditorDialogs d;
    d.prompt = [&a](QWidget*, QString, QString, QString, QString) -> QCoro::Task<std::optional<QString>> {
        co_return next(a.prompts);
    };
    d.newChapter = [&a](QWidget*, QStringList) -> QCoro::Task<std::optional<NewChapterData>> {
        co_return next(a.chapters);
    };
    // Dismissed without using a queue, so act labels in this test come from the new chapter
    // answers alone.
    d.actLabelPicker = [](QWidget*, std::optional<QString>, QStringList) -> QCoro::Task<std::optional<QString>> {
        co_return std::nullopt;
    };
    d.movePart = [&a](QWidget*, std::optional<UuidValue>,
                      std::vector<PlotPart>) -> QCoro::Task<std::optional<MovePartChoice>> { co_return next(a.moves); };
    // Each deletion is confirmed, so deleteChapter goes ahead without a scripted answer.
    d.confirmDelete = [](QWidget*, QString, QString) -> QCoro::Task<bool> { co_return true; };
    // The scene the editor hands over goes through the edit function, whose result is returned as
    // if the dialog had been saved.
    d.editScene = [&a](QWidget*, ProviderContainer&, UuidValue, PlotScene scene,
                       std::function<void()>) -> QCoro::Task<std::optional<PlotScene>> { co_return a.edit(scene); };
    d.chooseDraft =
        [&a](QWidget*, ProviderContainer&, UuidValue,
             std::function<QCoro::Task<Draft>(NewDraftRequest)> create) -> QCoro::Task<std::optional<Draft>> {
        co_return co_await a.draft(create);
    };
    d.existingChapters = [&a](QWidget*, int, QString) -> QCoro::Task<std::optional<bool>> { co_return a.existing; };
    d.showMessage = [&a](QWidget*, QString text) { a.messages.push_back(std::move(text)); };
    return d;
}

void run(QCoro::Task<void> task) { await(std::move(task)); }

// A missing list and an empty one both give an empty vector, so comparing titles does not tell
// them apart.
std::vector<std::string> titles(const std::optional<RecordList<PlotChapter>>& chapters) {
    std::vector<std::string> out;
    if (chapters)
        for (const auto& c : *chapters) out.push_back(c.title);
    return out;
}

// Searches the plot's own chapters first, then those of each book, and returns the first match or
// null. The pointer leads into the given plot, so it is good only while that plot lives and its
// lists are unchanged.
const PlotChapter* chapterTitled(const Plot& plot, const std::string& title) {
    auto find = [&](const std::optional<RecordList<PlotChapter>>& list) -> const PlotChapter* {
        if (list)
            for (const auto& c : *list)
                if (c.title == title) return &c;
        return nullptr;
    };
    if (const auto* own = find(plot.chapters)) return own;
    if (plot.books)
        for (const auto& b : *plot.books)
            if (const auto* c = find(b.chapters)) return c;
    return nullptr;
}

// As with chapterTitled, the pointer belongs to the given plot and a missing title gives null.
const PlotPart* partTitled(const Plot& plot, const std::string& title) {
    if (plot.parts)
        for (const auto& p : *plot.parts)
            if (p.title == title) return &p;
    return nullptr;
}

TEST(PlotE2E, APlotIsWorkedOnlineAndOfflineAndCopiedToABook) {
    LocalServer server;
    auto author = std::make_shared<tessarine_testing::SignedInClient>(server.address());
    await(server.registerAccount(author->client, "plotter@example.com", "a long enough password"));
    author->signIn("plotter@example.com", "a long enough password");
    Client& client = author->client;
    const auto profile = *await(client.author.getAuthorProfile(author->session->currentSession()->authUserId));
    const Project project =
        await(client.projects.createProject(NewProjectRequest{.authorProfile = profile, .name = "Saga"}));
    // This is a book of the project, separate from the "Book One" made inside the plot later; the
    // drafts of the copy stage belong to it.
    const Book book = await(client.projects.createBook(NewBookRequest{.project = project, .title = "The Vault"}));

    QTemporaryDir cacheDir;
    auto store = std::make_shared<CacheStore>(cacheDir.path());
    auto connectivity = std::make_shared<SwitchableConnectivity>();
    // The retry delay returns at once, so repeated fetches cost no real waiting. The client
    // pointer shares ownership with author, which keeps the whole signed-in client alive for as
    // long as the container holds it.
    ProviderContainer container({
        cacheStoreProvider.overrideWithValue(store),
        clientProvider.overrideWithValue(std::shared_ptr<Client>(author, &author->client)),
        connectivitySourceProvider.overrideWithValue(std::shared_ptr<ConnectivitySource>(connectivity)),
        fetchRetryDelayProvider.overrideWithValue([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; }),
        plotSelfSaveMarkProvider.overrideWithValue([](ProviderContainer&, const UuidValue&) {}),
    });
    auto keepOnline = container.listen(
        connectivityProvider, [](const auto*, const auto&) {}, true);

    // ---- online ----
    const auto request = NewPlotDialog::toRequest(
        project.id, *plot_texts::newPlotResult(QStringLiteral("Heist"), {}, QStringLiteral("saveTheCat")));
    const Plot created = await(PlotActions::createPlot(container, request));
    QWidget screen;
    screen.resize(900, 700);
    screen.show();
    Answers answers;
    // The state is declared after answers and container, so it is destroyed before them and its
    // references stay good. Later reads go through state.plot(), because created keeps the content
    // from the moment of creation.
    PlotEditorState state(container, &screen, project.id, created, answering(answers));
    ASSERT_EQ(state.structureTemplate(), StructureTemplate::saveTheCat);
    // Reads the plot as the editor screen does each time it draws, which builds it again after
    // a write dropped it.
    auto settled = [&](std::function<bool(const Plot&)> done) {
        // The condition is tested on state.plot(), what the editor holds, and not on the value of
        // the provider read.
        return tessarine_testing::waitForServer([&] {
            container.read(plotProvider(created.id));
            return done(state.plot());
        });
    };

    // Used up in call order: createBook takes "Book One", then createPart takes "Part One".
    answers.prompts = {QStringLiteral("Book One"), QStringLiteral("Part One")};
    run(state.createBook());
    await(state.createPart(std::nullopt));
    answers.chapters = {NewChapterData{QStringLiteral("The Job"), QStringLiteral("Act IIA")}};
    run(state.createChapter(std::nullopt));
    // Later steps index the first chapter and first book directly, so both must have arrived
    // before the test goes on.
    ASSERT_TRUE(settled(
        [](const Plot& p) { return p.chapters && p.chapters->size() == 1 && p.books && p.books->size() == 1; }));
    answers.prompts = {QStringLiteral("Vault")};
    // No chapter is named here, yet the scene is expected in the plot's single chapter.
    run(state.createScene(std::nullopt));
    ASSERT_TRUE(settled([](const Plot& p) { return (*p.chapters)[0].scenes && (*p.chapters)[0].scenes->size() == 1; }));
    // The edits describe the whole form, so title and status are copied from the scene to keep
    // them. The word count goes in as the text "2500" and is later read from the server as the
    // number 2500. std::get throws if applySceneEdits gives its other result.
    answers.edit = [](PlotScene scene) -> std::optional<PlotScene> {
        plot_texts::SceneEdits e;
        e.title = QString::fromStdString(scene.title);
        e.povCharacter = QStringLiteral("Ada");
        e.status = QString::fromStdString(scene.status);
        e.goal = QStringLiteral("Open the vault");
        e.targetWordCount = QStringLiteral("2500");
        e.notes = QStringLiteral("Bring the map");
        return std::get<PlotScene>(plot_texts::applySceneEdits(scene, e));
    };
    run(state.editScene((*(*state.plot().chapters)[0].scenes)[0]));
    // No existing part is chosen and the flag is set, so the move asks for a title and puts the
    // chapter in a new part. The prompt answer "Part Two" is that title, and "Part One" stays
    // without this chapter.
    answers.moves = {MovePartChoice{std::nullopt, true}};
    answers.prompts = {QStringLiteral("Part Two")};
    run(state.moveChapterToPart((*state.plot().chapters)[0]));
    // Copied by value, so it does not depend on the plot object it was read from.
    const UuidValue bookId = (*state.plot().books)[0].id;
    answers.chapters = {NewChapterData{QStringLiteral("Book Chapter"), std::nullopt}};
    run(state.createChapter(bookId));

    // The plot renamed through its dialog.
    auto rename = RenamePlotDialog::show(&screen, container, state.plot(), project.id);
    // The dialog frame has no meta-object of its own: found by its C++ type.
    auto findDialog = [&]() -> TessarineDialog* {
        // Dialogs that are already closed may still be children of the screen, so they are passed
        // over.
        for (auto* w : screen.findChildren<QWidget*>())
            if (auto* d = dynamic_cast<TessarineDialog*>(w); d && !d->isClosed()) return d;
        return nullptr;
    };
    // The rename task is still pending here. Awaiting it before the button is pressed would block,
    // since nothing else answers the dialog.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return findDialog() != nullptr; }));
    auto* dialog = findDialog();
    dialog->findChild<QLineEdit*>()->setText(QStringLiteral("The Heist"));
    for (auto* b : dialog->findChildren<QAbstractButton*>())
        if (b->text() == QStringLiteral("Rename")) b->click();
    EXPECT_EQ(await(std::move(rename)), std::optional<bool>(true));
    // The front message is read only when the expectation fails, so an empty vector is not
    // touched.
    EXPECT_TRUE(answers.messages.empty()) << answers.messages.front().toStdString();

    // Asked of the server directly, past the cache, so the checks below cover what was really
    // saved.
    Plot stored = *await(client.plot.getPlot(created.id));
    EXPECT_EQ(stored.name, "The Heist");
    ASSERT_EQ(titles(stored.chapters), std::vector<std::string>{"The Job"});
    // A reference into stored, as vault is too, and so not to be used once stored is reassigned
    // after the replay.
    const PlotChapter& job = (*stored.chapters)[0];
    EXPECT_EQ(job.actLabel, std::optional<std::string>("Act IIA"));
    ASSERT_TRUE(partTitled(stored, "Part Two"));
    EXPECT_EQ(job.plotPartId, partTitled(stored, "Part Two")->id);
    ASSERT_TRUE(partTitled(stored, "Part One"));
    const PlotScene& vault = (*job.scenes)[0];
    EXPECT_EQ(vault.povCharacter, std::optional<std::string>("Ada"));
    EXPECT_EQ(vault.targetWordCount, 2500);
    EXPECT_EQ(vault.goal, std::optional<std::string>("Open the vault"));
    EXPECT_EQ(vault.status, "draft");
    ASSERT_EQ(stored.books->size(), 1u);
    EXPECT_EQ(titles((*stored.books)[0].chapters), std::vector<std::string>{"Book Chapter"});

    // ---- offline ----
    ASSERT_TRUE(
        settled([](const Plot& p) { return p.name == "The Heist" && p.books && !(*p.books)[0].chapters->empty(); }));
    // The cable pulled: the network reports none and the server is gone. No read may be under way
    // then, or it would wait for a server that never answers.
    ASSERT_TRUE(
        tessarine_testing::waitForServer([&] { return !container.read(plotProvider(created.id)).isLoading(); }));
    // Connectivity goes first and the server is killed only after the client has noticed, so the
    // client already counts as offline when the server disappears.
    connectivity->set({QStringLiteral("none")});
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !isOnline(container); }));
    server.kill();
    answers.chapters = {NewChapterData{QStringLiteral("Offline Chapter"), std::nullopt}};
    run(state.createChapter(std::nullopt));
    ASSERT_TRUE(answers.messages.empty()) << answers.messages.back().toStdString();
    // Creating one chapter offline queues exactly one write; the next two checks look for it in
    // the cached text and in the plot on screen.
    ASSERT_EQ(container.read(writeQueueProvider).pending.size(), 1u);
    ASSERT_NE(store->get(CK::plot(created.id))->find("Offline Chapter"), std::string::npos);
    ASSERT_TRUE(settled([](const Plot& p) { return chapterTitled(p, "Offline Chapter") != nullptr; }));
    answers.prompts = {QStringLiteral("Offline Scene")};
    // The scene is added to a chapter that has only a temporary id, so the replay must map that id
    // before the scene can be stored under it.
    run(state.createScene(*chapterTitled(state.plot(), "Offline Chapter")));
    answers.moves = {MovePartChoice{std::nullopt, true}};
    answers.prompts = {QStringLiteral("Offline Part")};
    run(state.moveChapterToPart(*chapterTitled(state.plot(), "Offline Chapter")));
    // This chapter already exists on the server, so its queued deletion carries a real id, next to
    // writes that depend on temporary ones.
    run(state.deleteChapter(*chapterTitled(state.plot(), "Book Chapter")));
    ASSERT_TRUE(settled([](const Plot& p) {
        const auto* c = chapterTitled(p, "Offline Chapter");
        return c && c->scenes && c->scenes->size() == 1 && c->plotPartId && !chapterTitled(p, "Book Chapter");
    }));
    // Gathered before the flush, which empties the pending list. The three expected ids belong to
    // the offline chapter, scene and part.
    std::vector<std::string> temporaryIds;
    for (const auto& entry : container.read(writeQueueProvider).pending)
        if (entry->payload.contains("tempId")) temporaryIds.push_back(entry->payload["tempId"].get<std::string>());
    EXPECT_EQ(temporaryIds.size(), 3u);
    EXPECT_TRUE(answers.messages.empty());

    // ---- back online: the replay ----
    server.restart();
    connectivity->set({QStringLiteral("wifi")});
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return isOnline(container); }));
    // Flushed after the client counts as online again. The wait that follows needs both an empty
    // queue and no sync running, since the checks below read what the replay left behind.
    await(container.read(writeQueueProvider.notifier()).flush());
    ASSERT_TRUE(tessarine_testing::waitForServer([&] {
        const auto& s = container.read(writeQueueProvider);
        return s.pending.empty() && !s.syncing;
    }));
    ASSERT_FALSE(container.read(writeQueueProvider).lastError);
    stored = *await(client.plot.getPlot(created.id));
    const PlotChapter* offline = chapterTitled(stored, "Offline Chapter");
    ASSERT_TRUE(offline);
    ASSERT_TRUE(offline->scenes && offline->scenes->size() == 1);
    EXPECT_EQ((*offline->scenes)[0].title, "Offline Scene");
    ASSERT_TRUE(partTitled(stored, "Offline Part"));
    // Chapter and part were both known by temporary ids when the move was queued, so equal ids
    // here show that the link survived the replay.
    EXPECT_EQ(offline->plotPartId, partTitled(stored, "Offline Part")->id);
    EXPECT_FALSE(chapterTitled(stored, "Book Chapter"));
    for (const std::string& temp : temporaryIds) {
        // Searching the whole plot as text finds a leftover temporary id in any field at any
        // depth.
        EXPECT_EQ(tessarine_client::dumpJson(stored.toJson()).find(temp), std::string::npos) << "server has " << temp;
        // The cached texts; the queue's own files are its history, not cached data.
        QDirIterator files(cacheDir.path(), QDir::Files);
        while (files.hasNext()) {
            QFile file(files.next());
            if (QFileInfo(file).fileName().startsWith(QStringLiteral("op_queue"))) continue;
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_FALSE(file.readAll().contains(temp.c_str())) << temp << " left in " << file.fileName().toStdString();
        }
    }

    // ---- copy to book ----
    ASSERT_TRUE(settled([&](const Plot& p) { return p.chapters && p.chapters->size() == 2; }));
    answers.draft =
        [&](std::function<QCoro::Task<Draft>(NewDraftRequest)> create) -> QCoro::Task<std::optional<Draft>> {
        // Without initial content the draft starts empty, so the two copied chapters are the only
        // ones expected in it.
        NewDraftRequest request{.name = "Plot Draft", .bookId = book.id, .skipInitialContent = true};
        co_return co_await create(std::move(request));
    };
    run(state.copyToBook());
    ASSERT_EQ(answers.messages.size(), 1u);
    // The two are "The Job" and "Offline Chapter"; "Book Chapter" was deleted offline and no
    // longer counts.
    EXPECT_EQ(answers.messages[0], QStringLiteral("Copied 2 chapter(s) to \"Plot Draft\"."));
    // Checks the copied chapters by position, so their order matters as well as their titles. A
    // failed ASSERT in here leaves the lambda, not the whole test.
    const auto expectManuscript = [&](const UuidValue& draftId) {
        const auto chapters = await(client.projects.getChaptersAndScenesForDraft(draftId));
        ASSERT_EQ(chapters.size(), 2u);
        EXPECT_EQ(chapters[0].title, "The Job");
        EXPECT_EQ(chapters[1].title, "Offline Chapter");
        ASSERT_TRUE(chapters[0].scenes && chapters[0].scenes->size() == 1);
        EXPECT_EQ((*chapters[0].scenes)[0].title, "Vault");
        EXPECT_EQ((*chapters[0].scenes)[0].notes, std::optional<std::string>("Bring the map"));
        ASSERT_TRUE(chapters[1].scenes && chapters[1].scenes->size() == 1);
        EXPECT_EQ((*chapters[1].scenes)[0].title, "Offline Scene");
    };
    // copyToBook hands back no draft, so the new one is found by its name.
    const auto drafts = await(client.projects.getDraftsForBook(book.id));
    for (const Draft& d : drafts)
        if (d.name == "Plot Draft") expectManuscript(d.id);

    // Replace: into a draft that was made with its initial chapter.
    const Draft full = await(client.projects.createDraft(NewDraftRequest{.name = "Full Draft", .bookId = book.id}));
    // Replacing proves something only if the draft has chapters beforehand.
    ASSERT_FALSE(await(client.projects.getChaptersAndScenesForDraft(full.id)).empty());
    // Returns the existing draft and ignores the create callback, as when the author picks a draft
    // from the list.
    answers.draft = [full](auto) -> QCoro::Task<std::optional<Draft>> { co_return full; };
    // True asks for replacement. The count of exactly two in expectManuscript then shows that the
    // initial chapter is gone and the copy was not added after it.
    answers.existing = true;
    run(state.copyToBook());
    EXPECT_EQ(answers.messages.back(), QStringLiteral("Copied 2 chapter(s) to \"Full Draft\"."));
    expectManuscript(full.id);
}

}  // namespace
