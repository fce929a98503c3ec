// The plot structure commands on the editor state, with scripted dialog answers, offline (each
// write is checked in the queue): what they ask, what they write, and what they leave alone
// (blank or unchanged answers, a screen gone meanwhile). Copy to book with fake manuscript calls.
#include "core/providers/tests/studio_test_support.h"
#include "features/structure/manuscript_operations.h"

#include "core/local/cache_keys.h"
#include "core/local/operation_queue.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/live_reload_tabs.h"
#include "core/providers/project_providers.h"
#include "core/providers/write_queue_provider.h"
#include "features/plot/plot_cache.h"
#include "features/plot/plot_editor_state.h"
#include "features/plot/plot_actions.h"
#include "features/plot/plot_providers.h"
#include "features/plot/plot_screen.h"

#include "protocol/definitions/plot_records.h"
#include "protocol/definitions/project_record.h"

#include <deque>
#include <set>

namespace plot_editor_state_test {

using namespace tessarine_studio;
using namespace tessarine_studio::testing;
using tessarine_client::Chapter;
using tessarine_client::Draft;
using tessarine_client::NewChapterRequest;
using tessarine_client::NewSceneRequest;
using tessarine_client::parseJson;
using tessarine_client::Plot;
using tessarine_client::PlotBook;
using tessarine_client::PlotChapter;
using tessarine_client::PlotPart;
using tessarine_client::PlotScene;
using tessarine_client::UuidValue;

// Fixed ids, because the plot's JSON, the cache keys and the tab ids have to name the same plot
// and project.
const UuidValue kProject = UuidValue::parse("cc000000-0000-4000-8000-000000000002");
const UuidValue kPlot = UuidValue::parse("dd000000-0000-4000-8000-000000000102");

// Chapters and scenes are listed out of order: "Opening" (sortOrder 1) stands before "Before" (0),
// and "Second" (2) before "First" (1). Code that skips the sorting shows up in the tests. Without
// own chapters the plot still has Book One, which holds none, and Part A.
Plot editorPlot(bool withOwnChapter = true) {
    return Plot::fromJson(parseJson(
        std::string(R"({"__className__":"Plot","id":")") + kPlot.toString() + R"(","projectId":")" +
        kProject.toString() + R"(","name":"Heist","createdAt":"2026-01-01T00:00:00.000Z",
        "chapters":)" +
        (withOwnChapter
             ? R"([{"id":"dd000000-0000-4000-8000-0000000001c1","plotId":")" + kPlot.toString() +
                   R"(","title":"Opening","chapterNumber":1,"sortOrder":1,"createdAt":"2026-01-01T00:00:00.000Z",
            "plotPartId":"dd000000-0000-4000-8000-0000000001f1",
            "scenes":[{"id":"dd000000-0000-4000-8000-0000000001a2","plotChapterId":"dd000000-0000-4000-8000-0000000001c1",
                       "title":"Second","status":"outlined","sceneNumber":2,"sortOrder":2,"createdAt":"2026-01-01T00:00:00.000Z"},
                      {"id":"dd000000-0000-4000-8000-0000000001a1","plotChapterId":"dd000000-0000-4000-8000-0000000001c1",
                       "title":"First","notes":"Bring the map","status":"outlined","sceneNumber":1,"sortOrder":1,
                       "createdAt":"2026-01-01T00:00:00.000Z"}]},
           {"id":"dd000000-0000-4000-8000-0000000001c0","plotId":")" +
                   kPlot.toString() +
                   R"(","title":"Before","chapterNumber":0,"sortOrder":0,"createdAt":"2026-01-01T00:00:00.000Z"}])"
             : "[]") +
        R"(,"books":[{"id":"dd000000-0000-4000-8000-0000000001b1","plotId":")" + kPlot.toString() +
        R"(","title":"Book One","bookNumber":1,"sortOrder":0,"createdAt":"2026-01-01T00:00:00.000Z",
            "chapters":[]}],
        "parts":[{"id":"dd000000-0000-4000-8000-0000000001f1","plotId":")" +
        kPlot.toString() + R"(","title":"Part A","sortOrder":0,"createdAt":"2026-01-01T00:00:00.000Z"}]})"));
}

// Scripted answers and a record of what was asked.
struct Script {
    // Taken from the front, one for each prompt. An entry without a value is a cancelled prompt,
    // and so is a prompt that finds the queue empty.
    std::deque<std::optional<QString>> prompts;
    std::optional<NewChapterData> newChapter;
    std::optional<QString> actLabel;
    std::optional<MovePartChoice> movePart;
    // Deletions are confirmed unless a test says otherwise; the optional answers around it start
    // out as cancelled.
    bool confirm = true;
    std::optional<bool> existing;
    std::optional<Draft> draft;
    // One entry for each question, its pieces joined by "|". A prompt gives title, label, initial
    // text and button, so "New Book|Book 2||Create" had an empty initial text.
    std::vector<QString> asked;
    std::vector<QString> messages;
    // Runs after the question is recorded and before its answer is given, the time in which a real
    // dialog would be open.
    std::function<void()> whileAsking;  // e.g. closes the screen
};

// The functions keep a reference to the script, so it must outlive them. In return, a test can set
// answers after the editor state was built, or assign a whole new Script in place.
PlotEditorDialogs scripted(Script& s) {
    PlotEditorDialogs d;
    // Copied into each function below, since this local is gone once scripted() returns; the copy
    // still refers to the same script.
    auto ask = [&s](QString what) {
        s.asked.push_back(std::move(what));
        if (s.whileAsking) s.whileAsking();
    };
    d.prompt = [&s, ask](QWidget*, QString title, QString label, QString initial,
                         QString submit) -> QCoro::Task<std::optional<QString>> {
        ask(title + QLatin1Char('|') + label + QLatin1Char('|') + initial + QLatin1Char('|') + submit);
        // The answer is copied out before the entry is popped.
        auto answer = s.prompts.empty() ? std::nullopt : s.prompts.front();
        if (!s.prompts.empty()) s.prompts.pop_front();
        co_return answer;
    };
    d.newChapter = [&s, ask](QWidget*, QStringList labels) -> QCoro::Task<std::optional<NewChapterData>> {
        ask(QStringLiteral("New Chapter|") + labels.join(QLatin1Char(',')));
        co_return s.newChapter;
    };
    d.actLabelPicker = [&s, ask](QWidget*, std::optional<QString> current,
                                 QStringList labels) -> QCoro::Task<std::optional<QString>> {
        // A chapter without a label is recorded as "-", so it can be told from one whose label is
        // an empty text.
        ask(QStringLiteral("Set Act Label|") + current.value_or(QStringLiteral("-")) + QLatin1Char('|') +
            labels.join(QLatin1Char(',')));
        co_return s.actLabel;
    };
    d.movePart = [&s, ask](QWidget*, std::optional<UuidValue>,
                           std::vector<PlotPart> parts) -> QCoro::Task<std::optional<MovePartChoice>> {
        ask(QStringLiteral("Move to Part|") + QString::number(parts.size()));
        co_return s.movePart;
    };
    d.confirmDelete = [&s, ask](QWidget*, QString title, QString message) -> QCoro::Task<bool> {
        ask(title + QLatin1Char('|') + message);
        co_return s.confirm;
    };
    d.editScene = [ask](QWidget*, ProviderContainer&, UuidValue, PlotScene,
                        std::function<void()> onDelete) -> QCoro::Task<std::optional<PlotScene>> {
        // Acts as if Delete was clicked each time: the callback runs, then the dialog ends without
        // a scene. What follows is up to the state's own confirmed delete.
        ask(QStringLiteral("Edit Scene"));
        if (onDelete) onDelete();
        co_return std::nullopt;
    };
    d.chooseDraft = [&s, ask](QWidget*, ProviderContainer&, UuidValue, auto) -> QCoro::Task<std::optional<Draft>> {
        ask(QStringLiteral("Copy to Book"));
        co_return s.draft;
    };
    d.existingChapters = [&s, ask](QWidget*, int count, QString name) -> QCoro::Task<std::optional<bool>> {
        ask(QStringLiteral("Existing|") + QString::number(count) + QLatin1Char('|') + name);
        co_return s.existing;
    };
    // Messages are kept apart from the questions and do not run whileAsking.
    d.showMessage = [&s](QWidget*, QString text) { s.messages.push_back(std::move(text)); };
    return d;
}

// What the fake manuscript side was asked, in order.
struct FakeManuscript {
    std::vector<std::string> calls;
    std::vector<Chapter> existing;
    bool listFails = false;
    // Counts from 0 over chapters and scenes together: with 2, two creations succeed and the third
    // throws. The counter starts at 0 and grows, so -1 matches none.
    int failAtCreate = -1;  // the n-th creation fails
    int creations = 0;

    // The functions hold a pointer to this object, so it must stay where it is while they are in
    // use. Assigning a new value to it is fine: they then see the new settings and an empty list
    // of calls.
    CopyToBookServices services() {
        CopyToBookServices s;
        s.listChapters = [this](UuidValue) -> QCoro::Task<std::vector<Chapter>> {
            if (listFails) throw std::runtime_error("listing refused");
            co_return existing;
        };
        s.createChapter = [this](NewChapterRequest r) -> QCoro::Task<Chapter> {
            if (creations++ == failAtCreate) throw std::runtime_error("server went away");
            // The suffix appears unless the request skips the initial scene. The expected calls
            // have no such suffix, which shows that the copy creates bare chapters and adds the
            // plot's scenes itself.
            calls.push_back("chapter " + r.title + (r.skipInitialScene == true ? "" : " with a scene"));
            Chapter c;
            c.title = r.title;
            co_return c;
        };
        s.createScene = [this](NewSceneRequest r) -> QCoro::Task<void> {
            if (creations++ == failAtCreate) throw std::runtime_error("server went away");
            calls.push_back("scene " + r.name + (r.notes ? " / " + *r.notes : ""));
            co_return;
        };
        s.deleteChapter = [this](UuidValue, QString title) -> QCoro::Task<void> {
            calls.push_back("delete " + title.toStdString());
            co_return;
        };
        s.createDraft = [](tessarine_client::NewDraftRequest) -> QCoro::Task<Draft> { co_return Draft(); };
        s.refreshTree = [this] { calls.push_back("refresh"); };
        return s;
    }
};

// Tests call begin() to start an offline session with the plot in the cache, run a command on the
// state, and then read the queue, the questions and the messages. Calls on the manuscript side are
// recorded by the fake.
class PlotEditorStateTest : public StudioFixture {
protected:
    // Fetches still under way would finish against the next test's session.
    void TearDown() override {
        // Without a begin() there is no state and nothing to wait for, as after the last round of
        // the copy test.
        if (state) {
            tessarine_testing::waitUntil([&] {
                // Flushed on each look, so that finished fetches are taken in while waiting.
                container().flush();
                return !container().read(plotProvider(kPlot)).isLoading() &&
                       !container().read(plotsProvider(kProject)).isLoading();
            });
        }
        // The state works on the fixture's container, so it goes before the base class tears down.
        state.reset();
        StudioFixture::TearDown();
    }
    void begin(Plot plot = editorPlot()) {
        // The connection reports offline, so writes stay in the queue where they can be inspected.
        // The mark for own saves is replaced by a function that does nothing.
        start(true, true,
              {connectivityProvider.overrideWith([](Ref, StreamSink<bool> sink) { sink.add(false); }),
               plotSelfSaveMarkProvider.overrideWithValue([](ProviderContainer&, const UuidValue&) {})});
        // The plot is stored both on its own and within the project's list, the two copies an
        // offline change patches.
        cache->put(CK::plot(kPlot), tessarine_client::dumpJson(plot.toJson()));
        cache->put(CK::plots(kProject), tessarine_client::dumpJson(Json::array({plot.toJson()})));
        // Reading the provider starts its stream, and draining lets the "offline" through before
        // the state exists and a command can run.
        container().read(connectivityProvider);
        tessarine_testing::drainEvents();
        screen = std::make_unique<QWidget>();
        // The dialogs and services refer to the fixture's script and manuscript, so what a test
        // sets in them after begin() still takes effect.
        state = std::make_unique<PlotEditorState>(container(), screen.get(), kProject, plot, scripted(script),
                                                  manuscript.services());
    }
    void run(QCoro::Task<void> task) {
        const auto r = finishVoid(std::move(task));
        ASSERT_FALSE(r.error) << r.message();
    }
    std::vector<std::string> queuedTypes() {
        std::vector<std::string> out;
        for (const auto& e : container().read(writeQueueProvider).pending) out.push_back(e->type);
        return out;
    }
    Json lastPayload() { return container().read(writeQueueProvider).pending.back()->payload; }
    // The state sorts the chapters by sortOrder, which puts "Before" (0) first and "Opening" (1)
    // last.
    PlotChapter ownChapter() { return state->chapters().back(); }  // "Opening"

    // The script and the manuscript come before the state that uses them, so they are destroyed
    // after it.
    Script script;
    FakeManuscript manuscript;
    std::unique_ptr<QWidget> screen;
    std::unique_ptr<PlotEditorState> state;
};

TEST_F(PlotEditorStateTest, PromptedCreationsAskWithTheirNumbersAndIgnoreBlankAnswers) {
    begin();
    // One answer for each of the four calls below: blank, a title to be trimmed, a cancel, and a
    // part title. Two of them lead to a write.
    script.prompts = {QStringLiteral("   "), QStringLiteral("  Sequel  "), std::nullopt, QStringLiteral("Part B")};
    run(state->createBook());
    run(state->createBook());
    EXPECT_FALSE(finish(state->createPart(std::nullopt)).value->has_value());
    // The id of a book that is not in the plot: it has no parts, so the suggested number is 1.
    // Outside the books there is Part A, so the part before was asked for as "Part 2". "Book 2" is
    // suggested twice because the blank answer created nothing.
    const auto part = finish(state->createPart(PlotBook{}.id));
    EXPECT_EQ(script.asked, (std::vector<QString>{
                                QStringLiteral("New Book|Book 2||Create"), QStringLiteral("New Book|Book 2||Create"),
                                QStringLiteral("New Part|Part 2||Create"), QStringLiteral("New Part|Part 1||Create")}));
    EXPECT_EQ(queuedTypes(), (std::vector<std::string>{"createPlotBook", "createPlotPart"}));
    EXPECT_TRUE(part.value && *part.value);
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(PlotEditorStateTest, ANewChapterWithAnActLabelIsWrittenTwice) {
    begin();
    // The labels offered come from the chosen template; this one has four.
    state->setStructureTemplate(StructureTemplate::saveTheCat);
    script.newChapter = NewChapterData{QStringLiteral("Midpoint"), QStringLiteral("Act IIA")};
    run(state->createChapter(std::nullopt));
    EXPECT_EQ(script.asked.back(), QStringLiteral("New Chapter|Act I,Act IIA,Act IIB,Act III"));
    EXPECT_EQ(queuedTypes(), (std::vector<std::string>{"createPlotChapter", "updatePlotChapter"}));
    // The chapter travels in the payload as JSON text, so it has to be parsed a second time.
    EXPECT_EQ(parseJson(lastPayload()["chapterJson"].get<std::string>())["actLabel"], "Act IIA");
    // The creation was queued first, so it is at the front; the label follows in the update behind
    // it.
    const Json request =
        parseJson(container().read(writeQueueProvider).pending.front()->payload["requestJson"].get<std::string>());
    EXPECT_TRUE(!request.contains("actLabel") || request["actLabel"].is_null()) << "the creation never carries it";
}

TEST_F(PlotEditorStateTest, NewSceneNeedsAnOwnChapter) {
    // Book One is still in the plot, but it has no chapters either, so there is nowhere to put a
    // scene. The command says so before it asks for a title.
    begin(editorPlot(false));
    run(state->createScene(std::nullopt));
    EXPECT_EQ(script.messages, std::vector<QString>{QStringLiteral("Create a chapter first.")});
    EXPECT_TRUE(script.asked.empty());
    EXPECT_TRUE(queuedTypes().empty());
}

TEST_F(PlotEditorStateTest, RenamesWriteOnlyAChange) {
    begin();
    // The first answer trims to the present title and must queue nothing; the second differs and
    // gives the single update.
    script.prompts = {QStringLiteral("  Opening  "), QStringLiteral("Opening Night")};
    run(state->renameChapter(ownChapter()));
    EXPECT_TRUE(queuedTypes().empty());
    run(state->renameChapter(ownChapter()));
    EXPECT_EQ(script.asked.front(), QStringLiteral("Rename Chapter|Chapter title|Opening|Rename"));
    EXPECT_EQ(queuedTypes(), std::vector<std::string>{"updatePlotChapter"});
}

TEST_F(PlotEditorStateTest, ActLabelsPickedOrTyped) {
    begin();
    // An empty text is an answer and not a cancel: it is written although the chapter has no label
    // yet. That is why two updates are expected at the end.
    script.actLabel = QString();  // "None"
    run(state->setChapterActLabel(ownChapter()));
    EXPECT_EQ(script.asked.back(), QStringLiteral("Set Act Label|-|Act I,Act II,Act III"));
    // The custom template has no list of labels to pick from, so the command asks for free text
    // through the prompt.
    state->setStructureTemplate(StructureTemplate::custom);
    script.prompts = {QStringLiteral("  Setup ")};
    run(state->setChapterActLabel(ownChapter()));
    EXPECT_EQ(script.asked.back(), QStringLiteral("Set Act Label|e.g., Act I, Setup, Departure||Save"));
    EXPECT_EQ(queuedTypes(), (std::vector<std::string>{"updatePlotChapter", "updatePlotChapter"}));
    EXPECT_EQ(parseJson(lastPayload()["chapterJson"].get<std::string>())["actLabel"], "Setup");
}

TEST_F(PlotEditorStateTest, MovingToTheSamePartOrCancellingANewPartWritesNothing) {
    begin();
    const PlotChapter chapter = ownChapter();
    // The part the chapter is already in: the choice is valid but changes nothing.
    script.movePart = MovePartChoice{chapter.plotPartId, false};
    run(state->moveChapterToPart(chapter));
    // Asks for a new part, whose title prompt is then cancelled. The chapter must stay in its part
    // and not end up without one.
    script.movePart = MovePartChoice{std::nullopt, true};
    script.prompts = {std::nullopt};
    run(state->moveChapterToPart(chapter));
    EXPECT_TRUE(queuedTypes().empty());
    // Neither a part nor a new one: the choice to take the chapter out of its part. It is a
    // change, so it is queued with a null part id.
    script.movePart = MovePartChoice{};
    run(state->moveChapterToPart(chapter));
    EXPECT_EQ(queuedTypes(), std::vector<std::string>{"assignPlotChapterToPart"});
    EXPECT_TRUE(lastPayload()["partId"].is_null());
}

TEST_F(PlotEditorStateTest, ScenesAreDeletedOnlyWhenConfirmed) {
    begin();
    // This is "Second", the first scene as stored: the scenes of a chapter keep their stored order
    // here, although the chapters themselves are sorted.
    const PlotScene scene = *ownChapter().scenes->begin();
    state->selectScene(scene.id);
    script.confirm = false;
    // The scripted editor calls its delete callback, which leads to the confirmation. Declining
    // there must leave both the scene and its selection as they were.
    run(state->editScene(scene));  // Delete in the editor hands over to the confirmed delete
    EXPECT_EQ(script.asked,
              (std::vector<QString>{QStringLiteral("Edit Scene"),
                                    QStringLiteral("Delete Scene|Delete \"Second\"? This cannot be undone.")}));
    EXPECT_TRUE(queuedTypes().empty());
    EXPECT_EQ(state->selectedSceneId(), scene.id);
    script.confirm = true;
    run(state->deleteScene(scene));
    EXPECT_EQ(queuedTypes(), std::vector<std::string>{"deletePlotScene"});
    // A deleted scene must not stay selected, or the selection would name a scene the plot no
    // longer has.
    EXPECT_FALSE(state->selectedSceneId());
}

TEST_F(PlotEditorStateTest, AClosedScreenEndsTheCommandWithoutAWrite) {
    begin();
    // The screen goes away while the question is open. The prompt gets a usable title and the
    // deletion is confirmed, so the missing screen is the one thing that stops the writes; the
    // second command starts with it already gone.
    script.whileAsking = [this] { screen.reset(); };
    script.prompts = {QStringLiteral("Sequel")};
    run(state->createBook());
    run(state->deleteChapter(ownChapter()));
    EXPECT_TRUE(queuedTypes().empty());
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(PlotEditorStateTest, CopyToBook) {
    Draft draft;
    draft.name = "Second Draft";
    Chapter old;
    old.title = "Old";
    struct Case {
        const char* name;
        bool withChapters;
        std::vector<Chapter> existing;
        // The reply to Replace or Append: true replaces, false appends, no value cancels. With an
        // empty draft the copy goes ahead without one.
        std::optional<bool> answer;
        bool listFails;
        int failAtCreate;
        std::vector<std::string> calls;
        std::vector<QString> messages;
    };
    // Chapters and scenes are created by sortOrder, not as stored. "Before" has no scenes, so both
    // scenes belong to "Opening"; the notes of "First" go along with it.
    const std::vector<std::string> copy = {"chapter Before", "chapter Opening", "scene First / Bring the map",
                                           "scene Second"};
    // Takes the first list by value, so the shared expectation stays unchanged for the other
    // cases.
    auto with = [](std::vector<std::string> a, std::vector<std::string> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Old chapters are deleted after the last creation. In the failing case two chapters are
    // created, the third creation throws, and "Old" is still there because the deletion was not
    // reached. With no chapters to copy, Replace deletes nothing either and just the refresh runs.
    const Case cases[] = {
        {"empty draft",
         true,
         {},
         std::nullopt,
         false,
         -1,
         with(copy, {"refresh"}),
         {QStringLiteral("Copied 2 chapter(s) to \"Second Draft\".")}},
        {"replace deletes after the copy stands",
         true,
         {old},
         true,
         false,
         -1,
         with(copy, {"delete Old", "refresh"}),
         {QStringLiteral("Copied 2 chapter(s) to \"Second Draft\".")}},
        {"append keeps them",
         true,
         {old},
         false,
         false,
         -1,
         with(copy, {"refresh"}),
         {QStringLiteral("Copied 2 chapter(s) to \"Second Draft\".")}},
        {"cancel", true, {old}, std::nullopt, false, -1, {}, {}},
        {"failed listing stops",
         true,
         {},
         std::nullopt,
         true,
         -1,
         {},
         {QStringLiteral("Error copying plot: listing refused")}},
        {"server failing mid-copy loses nothing",
         true,
         {old},
         true,
         false,
         2,
         {"chapter Before", "chapter Opening"},
         {QStringLiteral("Error copying plot: server went away")}},
        {"nothing to copy writes nothing",
         false,
         {old},
         true,
         false,
         -1,
         {"refresh"},
         {QStringLiteral("Copied 0 chapter(s) to \"Second Draft\".")}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Assigned in place, before begin() builds a state that refers to both objects; the
        // settings of the case follow once the session runs.
        script = Script{};
        manuscript = FakeManuscript{};
        begin(editorPlot(k.withChapters));
        script.draft = draft;
        script.existing = k.answer;
        manuscript.existing = k.existing;
        manuscript.listFails = k.listFails;
        manuscript.failAtCreate = k.failAtCreate;
        run(state->copyToBook());
        EXPECT_EQ(manuscript.calls, k.calls);
        EXPECT_EQ(script.messages, k.messages);
        // The flag must be cleared on the failed and cancelled paths too, not just after a
        // finished copy.
        EXPECT_FALSE(state->isCopying());
        // Each case needs a session and a cache of its own, so the fixture is taken down and set
        // up by hand. The last SetUp is matched by the TearDown that the test framework runs after
        // the test.
        TearDown();
        SetUp();
    }
}

// The studio's own copy set creates drafts and deletes chapters through the manuscript's write
// facade: offline both are queued for the replay, where a direct server call would fail.
TEST_F(PlotEditorStateTest, CopyServicesWriteDraftsAndDeletionsThroughTheManuscriptFacade) {
    begin();
    const CopyToBookServices services = CopyToBookServices::standard(container());
    tessarine_client::NewDraftRequest request;
    request.name = "Second Draft";
    request.bookId = UuidValue::parse("dd000000-0000-4000-8000-0000000009b1");
    request.skipInitialContent = true;
    const auto made = finish(services.createDraft(request));
    ASSERT_FALSE(made.error) << made.message();
    // The draft is returned at once with the requested name although nothing has reached a server,
    // so the copy can go on with it while offline.
    EXPECT_EQ(made.value->name, "Second Draft");
    const UuidValue old = UuidValue::parse("dd000000-0000-4000-8000-0000000009c1");
    run(services.deleteChapter(old, QStringLiteral("Old")));
    EXPECT_EQ(queuedTypes(), (std::vector<std::string>{ManuscriptOp::createDraft, ManuscriptOp::deleteChapter}));
    // The deletion was queued last, so its payload is the one at the back.
    EXPECT_EQ(lastPayload()["id"], old.toString());
}

// A live update of the plot that comes after the own-write mark has run out (a busy machine) must
// not rebuild the tab: the tab tells the copies its own writes left from a change made elsewhere.
class PlotTabTest : public StudioFixture {
protected:
    // Stores the cached copies before a tab is opened, since offline the plot is read from them.
    void SetUp() override {
        StudioFixture::SetUp();
        tessarine_client::Project project;
        project.id = kProject;
        project.name = "Heist";
        start(true, true,
              {connectivityProvider.overrideWith([](Ref, StreamSink<bool> sink) { sink.add(false); }),
               plotSelfSaveMarkProvider.overrideWithValue([](ProviderContainer&, const UuidValue&) {}),
               initialLoadProvider.overrideWithValue(std::optional<tessarine_client::Project>(project))});
        storeCopy(editorPlot());
        cache->put(CK::plots(kProject), tessarine_client::dumpJson(Json::array({editorPlot().toJson()})));
        container().read(connectivityProvider);
        tessarine_testing::drainEvents();
    }
    void TearDown() override {
        // The tab goes first, so that its widgets no longer watch the providers while the last
        // fetches finish and the session ends.
        host.reset();
        tessarine_testing::waitUntil([&] {
            container().flush();
            return !container().read(plotProvider(kPlot)).isLoading() &&
                   !container().read(plotsProvider(kProject)).isLoading();
        });
        StudioFixture::TearDown();
    }
    // Replaces the plot's own copy and leaves the project's list alone.
    void storeCopy(const Plot& plot) { cache->put(CK::plot(kPlot), tessarine_client::dumpJson(plot.toJson())); }
    // What live reload does for a notice of the plot: drops its providers and waits for them.
    void notice() {
        // The order matters: the dropped provider has to be read again to fetch the stored copy,
        // and the events are drained so that the tab has taken in the result before a test asks
        // it.
        invalidatePlotProvidersForUpdate(container(), kPlot);
        (void)tessarine_testing::waitForTask(container().read(plotProvider(kPlot).future()));
        tessarine_testing::drainEvents();
    }
    std::string name() {
        // There may be no value yet, or a value that holds no plot; both give an empty name, so a
        // caller can simply wait for the one it expects.
        const auto* plot = container().read(plotProvider(kPlot)).valueOrNull();
        return plot && *plot ? (*plot)->name : std::string();
    }
    // Owns the tab's widget; the editor pointer below refers to a child of it and is valid as long
    // as the host lives.
    std::unique_ptr<QWidget> host;
    PlottingEditor* editor = nullptr;
};

TEST_F(PlotTabTest, TheTabTellsItsOwnWritesFromAChangeElsewhere) {
    const QString id = QString::fromStdString(kPlot.toString());
    TabContent tab =
        makePlotTabContent(container(), TabContentRequest{QStringLiteral("plot:") + id, QStringLiteral("plot"), id, {}});
    host.reset(tab.widget);
    // The editor is looked for repeatedly, since it may be added to the tab after the tab's widget
    // was made.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return (editor = host->findChild<PlottingEditor*>()) != nullptr; }));
    const auto* aware = dynamic_cast<const LiveReloadAware*>(tab.editor.get());
    ASSERT_TRUE(aware) << "the plot tab cannot tell its own writes";
    // Asked anew on each call, so the same question can be put after every notice.
    const auto ownCopy = [&] { return aware->showsFreshData("plot", kPlot); };
    notice();
    EXPECT_TRUE(ownCopy()) << "the plot the tab opened with";
    // Both the kind and the id have to match: the tab must not claim another plot, or the same id
    // under another kind.
    EXPECT_FALSE(aware->showsFreshData("plot", UuidValue::random()));
    EXPECT_FALSE(aware->showsFreshData("otherKind", kPlot));

    // Two writes of the plot; the notice of each, however late, finds the copy they left.
    for (const char* renamed : {"Heist II", "Heist III"}) {
        std::function<Plot(Plot)> rename = [renamed](Plot p) {
            p.name = renamed;
            return p;
        };
        // The write takes a function on the plot rather than a finished plot. Offline, it changes
        // the cached copy and queues the write.
        const auto written = finish(PlotActions::updatePlotWith(container(), kProject, kPlot, rename));
        ASSERT_FALSE(written.error) << written.message();
        // Waits until the new name can be read, so the notice comes after the tab's own write has
        // settled, as a late one would.
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return name() == renamed; }));
        tessarine_testing::drainEvents();
        notice();
        EXPECT_TRUE(ownCopy()) << renamed;
    }

    // A change from elsewhere is not its own.
    Plot elsewhere = editorPlot();
    elsewhere.name = "Heist (theirs)";
    storeCopy(elsewhere);  // the writes are still queued: the plot is read from this copy
    notice();
    // Makes sure that the foreign copy has really been read; otherwise the next check could be
    // about the tab's own last write.
    ASSERT_EQ(name(), "Heist (theirs)");
    EXPECT_FALSE(ownCopy());
}

// A plot changed elsewhere is read again only while a tab shows it: with none open, the fresh copy
// would be kept with nothing watching it, and go stale.
class PlotLiveTest : public StudioFixture {
protected:
    // Open tabs are listed by their ids, for instance "plot:" followed by the plot id. Unsaved
    // changes are ruled out and reload requests are ignored, so the set of open tabs alone decides
    // the outcome.
    struct Workspace final : LiveReloadWorkspace {
        std::set<QString> open;
        bool isTabOpen(const QString& tabId) const override { return open.count(tabId) > 0; }
        bool hasUnsavedChanges(const QString&) const override { return false; }
        void bumpReload(const QString&) override {}
    };
    void SetUp() override {
        StudioFixture::SetUp();
        start(true, true,
              {liveReloadWorkspaceProvider.overrideWithValue(std::shared_ptr<LiveReloadWorkspace>(workspace)),
               plotProvider.overrideWith([reads = reads](Ref, UuidValue) -> QCoro::Task<std::optional<Plot>> {
                   ++*reads;
                   co_return editorPlot();
               })});
    }
    // Made before SetUp runs, which hands it to the provider. Both sides share the object, so a
    // test can change the open tabs during the session.
    std::shared_ptr<Workspace> workspace = std::make_shared<Workspace>();
    std::shared_ptr<int> reads = std::make_shared<int>(0);
};

TEST_F(PlotLiveTest, TheFreshPlotIsReadOnlyForAnOpenTab) {
    const KindLive live = plotLive();
    // The function is optional for a kind, so its presence is checked before the cases call it.
    ASSERT_TRUE(live.awaitFresh);
    // Having some plot tab open is not enough: the second case shows another plot and expects no
    // read.
    const struct {
        const char* name;
        std::set<QString> open;
        int reads;
    } cases[] = {
        {"no tab", {}, 0},
        {"another plot's tab", {QStringLiteral("plot:dd000000-0000-4000-8000-000000000999")}, 0},
        {"the plot's tab", {QStringLiteral("plot:") + QString::fromStdString(kPlot.toString())}, 1},
    };
    for (const auto& c : cases) {
        workspace->open = c.open;
        *reads = 0;
        // Drops the held plot first, so that a fresh read has to go through the counting provider.
        // The count covers both steps, so the first two cases also show that invalidating alone
        // reads nothing.
        live.invalidate(container(), kPlot);
        const auto done = finishVoid(live.awaitFresh(container(), kPlot, kProject));
        EXPECT_FALSE(done.error) << c.name << ": " << done.message();
        EXPECT_EQ(*reads, c.reads) << c.name;
    }
}

}  // namespace plot_editor_state_test
