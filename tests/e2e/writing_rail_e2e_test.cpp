// The writing rail beside a chapter tab against a real local server, on a seeded project of two
// books, a second draft and 40 scenes: goals with a deadline, the manuscript search and its
// jumps, tags added and removed (and refused while the server is down), style, the blog copy,
// world nodes, timeline events, the settings switch, the keys, and a restart.

#include "local_server.h"
#include "test_wait.h"

#include "features/manuscript/document_editor.h"
#include "features/manuscript/review/review_actions.h"
#include "features/manuscript/register_manuscript.h"
#include "features/workspace/docking/dock_area.h"
#include "features/workspace/register_workspace.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_section.h"
#include "features/writing_rail/goals_panel.h"
#include "features/writing_rail/info_panels.h"
#include "features/writing_rail/rail_host.h"
#include "features/writing_rail/register_writing_rail.h"
#include "features/writing_rail/search_panel.h"
#include "features/writing_rail/tags_panel.h"
#include "features/writing_rail/text_panels.h"
#include "features/writing_rail/writing_rail.h"

#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/live_reload_provider.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"

#include "l10n/rich_localizations.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/scene_comments_revisions_and_tags.h"
#include "protocol/definitions/timeline_records.h"
#include "protocol/definitions/world_building_records.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_client;
using namespace tessarine_studio;
using tessarine_testing::await;
using tessarine_testing::LocalServer;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;
using Author = tessarine_testing::SignedInClient;

// The folder sits beside the test binary, wherever the test is started from. It is created on each
// call because saving an image does not create missing directories.
QString screenshotPath(const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath());
    const QString folder = QStringLiteral("screenshots/tessarine_writing_rail_e2e_tests");
    dir.mkpath(folder);
    return dir.filePath(folder + QLatin1Char('/') + name);
}

// Wraps plain text as a one-insert delta ending in a newline. Inside the raw string `\n` stays two
// characters, so it reaches the server as a JSON escape. The text is not escaped, so callers must
// pass none with quotes or backslashes.
std::string deltaOf(const std::string& text) { return R"([{"insert":")" + text + R"(\n"}])"; }

// Finds the first visible push button whose label is exactly `text`, or returns nullptr, which
// lets the waits poll it. An empty `name` accepts any object name. A name is needed where two
// buttons share a label, as "Motif" does once as a projectTag chip and once as a linkedTag chip.
QPushButton* buttonWithText(QWidget* root, const QString& text, const QString& name = {}) {
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible() && (name.isEmpty() || b->objectName() == name)) return b;
    return nullptr;
}

// Seeds the server once per test in SetUp, then runs the studio through start() and stop(). What
// must outlive a restart (server, client, preferences, cache folder, registries) is held here,
// while the container and the window are rebuilt by each start(). Members are destroyed in reverse
// order, so the server and the data folder must stay declared above whatever uses them.
class WritingRailE2E : public ::testing::Test {
protected:
    LocalServer server;
    std::shared_ptr<Author> author;
    std::shared_ptr<Client> client;
    AuthorProfile profile;
    Project project;
    Chapter harbour;
    std::vector<Scene> harbourScenes;
    // The first scene of "Rewrite", set by chapterWith. The search test looks for it among the
    // hits to show that a draft other than the open one was indexed.
    UuidValue secondDraftScene;
    QTemporaryDir dataDir;
    std::unique_ptr<PreferenceStore> prefs;
    // Kept mutable here although the container sees it as const, so that a test can still add live
    // followers after the studio has started.
    std::shared_ptr<Registries> registries = std::make_shared<Registries>();
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    // Owned by `window` as its child, so it dangles between stop() and the next start().
    WorkspaceSection* section = nullptr;

    // Creates a chapter with `scenes` saved scenes. `counter` is shared by all calls, so scene
    // numbers run on through the whole seed: Harbour gets 1 to 10, Storm 11 to 20, Rewrite 21 to
    // 30 and Epilogue 31 to 40. `made`, when given, collects the scenes in creation order.
    Chapter chapterWith(const Draft& draft, const std::string& title, int scenes, int& counter,
                        std::vector<Scene>* made = nullptr) {
        Client& c = *client;
        Chapter chapter = await(
            c.projects.createChapter(NewChapterRequest{.draftId = draft.id, .title = title, .skipInitialScene = true}));
        for (int i = 0; i < scenes; ++i) {
            const int n = ++counter;
            auto scene = await(
                c.projects.createScene(NewSceneRequest{.chapterId = chapter.id, .name = "Scene " + std::to_string(n)}));
            std::string text = "Quiet line " + std::to_string(n) + ".";
            // Several steps depend on this wording: "slowly" three times gives the style pill
            // "slowly ×3", the opening words are what the blog preview must start with, "harbour"
            // is the word the world node mention matches, and "the" gives the search something to
            // land on in the open scene.
            if (n == 1) text = "The harbour slept. She walked slowly, slowly, slowly past the boats and the nets.";
            // Full lower-casing turns "İ" into two code units, so offsets taken from a lower-cased
            // copy would be one too high after it. Here "the" starts at 17 in the original text
            // and at 18 in such a copy.
            if (n == 2) text = "İstanbul glowed; the ferries crossed.";
            if (n % 7 == 0) text += " Then the wind rose.";
            // Puts "the" into each Rewrite scene, so the search is bound to have hits in the
            // second draft.
            if (title == "Rewrite") text += " In the second draft the tide turns.";
            await(c.projects.saveSceneContent(scene->id, deltaOf(text), 8, 8, std::int64_t(text.size())));
            if (made) made->push_back(*scene);
            if (title == "Rewrite" && i == 0) secondDraftScene = scene->id;
        }
        return chapter;
    }

    // The order matters: account and sign-in come first, since the other requests are made as that
    // author. Then come the project, the books and scenes, the records that refer to those scenes,
    // and last the studio. A failed ASSERT here makes the test framework skip the test body but
    // still run TearDown.
    void SetUp() override {
        const std::string email = "rail@example.com";
        const std::string password = "a long enough password";
        author = std::make_shared<Author>(server.address());
        await(server.registerAccount(author->client, email, password));
        author->signIn(email, password);
        // An aliasing pointer: it points at the client inside `author` but shares ownership of the
        // whole object, so the signed-in session lives as long as anyone holds the client.
        client = std::shared_ptr<Client>(author, &author->client);
        Client& c = *client;
        profile = *await(c.author.getAuthorProfile(author->session->currentSession()->authUserId));
        project = await(c.projects.createProject(NewProjectRequest{.authorProfile = profile, .name = "Novel"}));
        await(c.projects.setAuthorCurrentProject(profile, project.id));
        // Read again because the copy from before was taken before the current project was set.
        // start() hands this copy to the studio, which has to open on that project.
        profile = *await(c.author.getAuthorProfile(author->session->currentSession()->authUserId));

        int counter = 0;
        const Book first = await(c.projects.createBook(NewBookRequest{.project = project, .title = "Tides"}));
        const Draft draft = await(c.projects.createDraft(NewDraftRequest{.name = "First draft", .bookId = first.id}));
        harbour = chapterWith(draft, "Harbour", 10, counter, &harbourScenes);
        chapterWith(draft, "Storm", 10, counter);
        const Draft second = await(c.projects.createDraft(NewDraftRequest{.name = "Second draft", .bookId = first.id}));
        chapterWith(second, "Rewrite", 10, counter);
        const Book other = await(c.projects.createBook(NewBookRequest{.project = project, .title = "Shores"}));
        const Draft otherDraft = await(c.projects.createDraft(NewDraftRequest{.name = "Draft", .bookId = other.id}));
        chapterWith(otherDraft, "Epilogue", 10, counter);
        ASSERT_EQ(counter, 40);
        RecordList<Scene> list;
        for (const auto& s : harbourScenes) list.push_back(s);
        harbour.scenes = list;

        // A tag of the project that is linked to no scene yet, so it first shows up as a
        // projectTag chip. The offline test links it by clicking that chip.
        SceneTag motif;
        motif.projectId = project.id;
        motif.name = "Motif";
        motif.createdAt = DateTime::now();
        await(c.sceneTags.createTag(motif));

        WorldNode node;
        node.projectId = project.id;
        node.name = "Lighthouse";
        node.type = WorldNodeType::location;
        node.notes = R"([{"insert":"A white tower on the point.\n"}])";
        node.createdAt = DateTime::now();
        const WorldNode lighthouse = await(c.world.createNode(node));
        // Ties the node to the first Harbour scene, the one the tests open, so the world panel has
        // exactly one card to show there.
        WorldNodeMention mention;
        mention.worldNodeId = lighthouse.id;
        mention.sceneId = harbourScenes[0].id;
        mention.projectId = project.id;
        mention.charLength = 7;
        mention.matchedText = "harbour";
        mention.updatedAt = DateTime::now();
        RecordList<WorldNodeMention> mentions;
        mentions.push_back(mention);
        await(c.worldNodeMention.syncMentions(harbourScenes[0].id, mentions));

        Timeline timeline;
        timeline.projectId = project.id;
        timeline.name = "Spring";
        timeline.coordinateMode = TimelineCoordinateMode::timestamp;
        timeline.startTimestamp = DateTime::local(2024, 1, 1);
        timeline.endTimestamp = DateTime::local(2024, 12, 31);
        timeline.createdAt = DateTime::now();
        const Timeline made = await(c.timeline.createTimeline(timeline));
        TimelineEvent event;
        event.timelineId = made.id;
        event.title = "The storm week";
        event.description = "Boats stay in.";
        // Noon at both ends keeps the calendar day when the time is moved by less than twelve
        // hours, so a conversion to UTC and back does not easily shift the dates the timeline test
        // expects.
        event.startTimestamp = DateTime::local(2024, 3, 5, 12);
        event.endTimestamp = DateTime::local(2024, 3, 9, 12);
        event.createdAt = DateTime::now();
        await(c.timeline.createTimelineEvent(event, {harbourScenes[0].id}, {}));

        // Lives in the temporary folder and outside the container, so values written in one run
        // are there for the next start() of the same test.
        prefs = std::make_unique<PreferenceStore>(dataDir.filePath(QStringLiteral("prefs.ini")));
        QDir().mkpath(dataDir.filePath(QStringLiteral("cache")));
        // Registration is done here and not in start(), because start() can run twice in a test on
        // the same registries.
        registerWorkspace(*registries);
        registerManuscript(*registries);
        registerWritingRail(*registries);
        start();
    }

    void TearDown() override { stop(); }

    // Starts the studio as a new process would and returns once the Harbour tab has its first
    // scene loaded and the rail has read its preferences. Tests may therefore use host() and
    // rail() straight away. A failed ASSERT in here leaves only this function, not the test that
    // called it.
    void start() {
        // This state is shared by the whole process and would outlast stop(). Clearing it means
        // that what a restarted rail remembers has to come from storage.
        RailRunMemory::shared() = {};
        // A local copy, so that the provider's lambda captures the profile by value and not the
        // fixture.
        const AuthorProfile me = profile;
        // Retries wait for no time, so a failing fetch does not slow the test down. Connectivity
        // stays true even after the server is killed, so in the offline test the errors come from
        // the requests themselves and not from a known offline state.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clientProvider.overrideWithValue(client),
            cacheStoreProvider.overrideWithValue(
                std::make_shared<CacheStore>(dataDir.filePath(QStringLiteral("cache")))),
            preferenceStoreProvider.overrideWithValue(prefs.get()),
            registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries)),
            fetchRetryDelayProvider.overrideWithValue(
                [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; }),
            connectivityProvider.overrideWith([](Ref, StreamSink<bool> sink) { sink.add(true); }),
            authorProfileProvider.overrideWith([me](Ref) -> QCoro::Task<AuthorProfile> { co_return me; }),
            aiEnabledProvider.overrideWithValue(false),
            questsEnabledProvider.overrideWithValue(true),
        });
        window = std::make_unique<QWidget>();
        rich_text_editor::installRichLocalizations(
            window.get(), rich_text_editor::RichLocale(QStringLiteral("en"), QStringLiteral("US")));
        window->resize(1440, 900);
        section = new WorkspaceSection(*container, window.get());
        section->setGeometry(window->rect());
        window->show();
        ASSERT_TRUE(waitForServer([&] { return section->controller().projectId().has_value(); }));
        section->controller().openTab(WorkspaceTab(
            QStringLiteral("chapter"), QString::fromStdString(harbour.id.toString()), QStringLiteral("Harbour")));
        // The checks run from left to right: the tab widget, its editor and the loaded scene
        // appear one after another, and each is dereferenced only once the one before it exists.
        ASSERT_TRUE(waitForServer(
            [&] { return host() && host()->editor() && host()->editor()->state().isLoaded(harbourScenes[0].id); }));
        ASSERT_TRUE(waitUntil([&] { return rail()->preferencesRead(); }));
    }

    // The window goes first because the section inside it was built on the container and may use
    // it until it is destroyed. Calling this again is harmless, as resetting an empty pointer does
    // nothing.
    void stop() {
        window.reset();
        container.reset();
    }

    // Null until a chapter tab has been built, and after stop(). rail() and panel() dereference
    // the result unchecked, so they may be called only once start() has succeeded.
    ManuscriptTabWithRail* host() { return window ? window->findChild<ManuscriptTabWithRail*>() : nullptr; }
    WritingRightToolbar* rail() { return host()->rail(); }
    template <typename P>
    P* panel() {
        // Null while the rail shows another panel or none, so waiting for a non-null result is how
        // the tests tell that a tool switch has finished.
        return qobject_cast<P*>(rail()->currentPanel());
    }
    // Sends a press and a release straight to the dock area, whichever widget has the focus. The
    // shortcuts are thus tested at the dock area's own key handling, and each call is a complete
    // keystroke.
    void key(int code, Qt::KeyboardModifiers mods) {
        QKeyEvent press(QEvent::KeyPress, code, mods);
        QCoreApplication::sendEvent(section->dockArea(), &press);
        QKeyEvent release(QEvent::KeyRelease, code, mods);
        QCoreApplication::sendEvent(section->dockArea(), &release);
    }
    void tool(int code) { key(code, Qt::ControlModifier | Qt::AltModifier); }
    // Sends one key press per character, because QLineEdit emits textEdited for typing but not for
    // setText(). Characters go in at the cursor and the field is not cleared first. For ASCII the
    // upper-case code equals the Qt key, so 't' is sent as Key_T; other characters travel only as
    // the event's text.
    void typeInto(QLineEdit* field, const QString& text) {
        field->setFocus();
        for (QChar ch : text) {
            const int code = ch.unicode() < 128 ? int(ch.toUpper().unicode()) : int(Qt::Key_unknown);
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(field, &press);
        }
    }
    void enter(QWidget* field) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &press);
    }
    // Events are drained first so that pending layout and repaint work is done before the window
    // is grabbed.
    void shoot(const QString& name) {
        tessarine_testing::drainEvents();
        ASSERT_TRUE(window->grab().save(screenshotPath(name)));
    }
};

// One long walk in which each step starts from the state the last one left. The first Harbour
// scene stays the open one, and the tags, style, blog, world and timeline steps all rely on that.
TEST_F(WritingRailE2E, TheRailBesideAChapterTab) {
    // First run: Goals & Insights opens once the preferences are read, with figures from the server.
    ASSERT_TRUE(panel<GoalsPanel>());
    EXPECT_EQ(rail()->model().activeTool(), WritingTool::goals);
    ASSERT_TRUE(waitForServer([&] {
        return window->findChild<QWidget*>(QStringLiteral("todayCard")) &&
               window->findChild<QWidget*>(QStringLiteral("manuscriptCard"));
    }));
    shoot(QStringLiteral("goals.png"));

    // A deadline 30 days ahead for 80000 words, through the real pickers.
    DeadlineCard* deadline = panel<GoalsPanel>()->deadlineCard();
    ASSERT_TRUE(waitUntil([&] { return deadline->findChild<QPushButton*>(QStringLiteral("setDeadline")); }));
    deadline->findChild<QPushButton*>(QStringLiteral("setDeadline"))->click();
    ASSERT_TRUE(waitUntil([&] { return window->findChild<QCalendarWidget*>(QStringLiteral("deadlineCalendar")); }));
    const QDate picked = window->findChild<QCalendarWidget*>(QStringLiteral("deadlineCalendar"))->selectedDate();
    EXPECT_EQ(picked, QDate::currentDate().addDays(30));
    buttonWithText(window.get(), QStringLiteral("OK"))->click();
    ASSERT_TRUE(waitUntil([&] { return window->findChild<QLineEdit*>(QStringLiteral("deadlineTargetField")); }));
    auto* target = window->findChild<QLineEdit*>(QStringLiteral("deadlineTargetField"));
    target->setText(QStringLiteral("80000"));
    buttonWithText(window.get(), QStringLiteral("Save"))->click();
    const QString scope = QString::fromStdString(project.id.toString());
    // Both keys end in the project id, so a deadline belongs to one project. The wait is on the
    // target, and the date is read right after it, so both must be stored by then.
    ASSERT_TRUE(waitUntil([&] { return prefs->contains(QStringLiteral("deadline_target_") + scope); }));
    EXPECT_EQ(prefs->getString(QStringLiteral("deadline_date_") + scope),
              picked.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000"));
    EXPECT_EQ(prefs->getInt(QStringLiteral("deadline_target_") + scope), 80000);
    const auto counts = await(client->projects.getProjectWordCount(project.id));
    // The daily figure is rounded up over the 30 days, which is what adding 29 before the division
    // does. With 79700 words left it gives 79729 / 30 = 2657, where plain division would give 2656
    // and miss the target. A project already past 80000 words counts as 0 left.
    const qint64 remaining = std::max<qint64>(0, 80000 - counts.first);
    EXPECT_EQ(deadline->headlineText(), QStringLiteral("%1 words/day to finish").arg((remaining + 29) / 30));

    // Ctrl+F and "the": every draft is searched; Next lands on a hit in the open scene.
    key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return panel<SearchPanel>() != nullptr; }));
    SearchPanel* search = panel<SearchPanel>();
    ASSERT_TRUE(waitForServer([&] { return search->indexed(); }));
    // Every scene of every book and draft: the 40 seeded and the ones new books and drafts start with.
    int scenes = 0;
    // Returning false lets the walk go on, so the callback sees every scene and the count can be
    // compared with the index.
    forEachScene(**container->read(initialLoadProvider).valueOrNull(), [&](const Chapter&, const Scene&) {
        ++scenes;
        return false;
    });
    EXPECT_GE(scenes, 40);
    EXPECT_EQ(search->index().size(), scenes);
    typeInto(search->queryField(), QStringLiteral("the"));
    // There is no wait here: the index is complete, so the matches must be up to date as soon as
    // the last key press has been handled. The counter then stands on the first of them.
    ASSERT_FALSE(search->matches().empty());
    EXPECT_EQ(search->counterText(), QStringLiteral("1 of %1").arg(search->matches().size()));
    bool inSecondDraft = false;
    for (const auto& m : search->matches().all())
        inSecondDraft = inSecondDraft || search->index().entries()[m.entry].sceneId == secondDraftScene;
    EXPECT_TRUE(inSecondDraft);
    // The hit after "İ" sits where the text has it.
    for (const auto& m : search->matches().all()) {
        if (const QString& text = search->index().text(m.entry); text.startsWith(QStringLiteral("İstanbul"))) {
            EXPECT_EQ(text.mid(m.start, 3), QStringLiteral("the"));
        }
    }
    shoot(QStringLiteral("search_results.png"));
    const UuidValue open = harbourScenes[0].id;
    int guard = 0;
    // Clicks before it checks, so the position reached is the result of Next and not of the hit
    // that typing selected. The guard ends the loop after 200 clicks if no hit in the open scene
    // turns up, and the ASSERT below then reports it.
    do {
        window->findChild<QToolButton*>(QStringLiteral("searchNext"))->click();
    } while (search->index().entries()[search->matches()[search->current()].entry].sceneId != open && ++guard < 200);
    const SearchMatch hit = search->matches()[search->current()];
    ASSERT_EQ(search->index().entries()[hit.entry].sceneId, open);
    // Index offsets and editor positions must count characters the same way for the selection to
    // start at the hit. The text is lower-cased because the scene's first hit is "The".
    const auto selection = host()->editor()->state().getCurrentSelection();
    EXPECT_EQ(selection.start, hit.start);
    EXPECT_EQ(selection.text->toLower(), QStringLiteral("the"));

    // Tags: "Act I" added and removed.
    tool(Qt::Key_A);
    ASSERT_TRUE(waitUntil([&] { return panel<TagsPanel>() != nullptr; }));
    TagsPanel* tags = panel<TagsPanel>();
    ASSERT_TRUE(waitForServer([&] { return buttonWithText(tags, QStringLiteral("Motif")); }));
    typeInto(tags->nameField(), QStringLiteral("Act I"));
    enter(tags->nameField());
    // Checked without a wait: the field empties as soon as Enter is handled, before the server has
    // answered. The offline test covers the name coming back when the request fails.
    EXPECT_TRUE(tags->nameField()->text().isEmpty());
    // The object name keeps the click on the scene's own chip, since a chip for the project's tag
    // can carry the same label.
    const QString linked = QStringLiteral("linkedTag");
    ASSERT_TRUE(waitForServer([&] { return buttonWithText(tags, QStringLiteral("Act I"), linked); }));
    buttonWithText(tags, QStringLiteral("Act I"), linked)->click();
    ASSERT_TRUE(waitForServer([&] {
        for (auto* l : tags->findChildren<QLabel*>())
            if (l->isVisible() && l->text() == QStringLiteral("No tags linked to this scene.")) return true;
        return false;
    }));

    // Style: a pill selects its word.
    tool(Qt::Key_Y);
    ASSERT_TRUE(waitUntil([&] { return panel<StylePanel>() && panel<StylePanel>()->stats(); }));
    QPushButton* pill = buttonWithText(panel<StylePanel>(), QStringLiteral("slowly ×3"));
    ASSERT_TRUE(pill);
    pill->click();
    EXPECT_EQ(host()->editor()->state().getCurrentSelection().text, QStringLiteral("slowly"));

    // Copy for Blog: the Markdown on the clipboard is the preview.
    tool(Qt::Key_B);
    ASSERT_TRUE(waitUntil([&] { return panel<BlogExportPanel>() != nullptr; }));
    window->findChild<QPushButton*>(QStringLiteral("copyAsMarkdown"))->click();
    // The clipboard is compared right after the click, so copying has to finish within the click
    // handler.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), panel<BlogExportPanel>()->previewText());
    EXPECT_TRUE(panel<BlogExportPanel>()->previewText().startsWith(QStringLiteral("The harbour slept.")));

    // World and timeline.
    tool(Qt::Key_W);
    ASSERT_TRUE(waitUntil([&] { return panel<WorldNodesPanel>() != nullptr; }));
    ASSERT_TRUE(waitForServer([&] { return panel<WorldNodesPanel>()->cards().size() == 1; }));
    EXPECT_TRUE(panel<WorldNodesPanel>()->findChild<QLabel*>(QStringLiteral("worldNodeNotes")));
    tool(Qt::Key_L);
    ASSERT_TRUE(waitUntil([&] { return panel<TimelinePanel>() != nullptr; }));
    ASSERT_TRUE(waitForServer([&] { return window->findChild<QLabel*>(QStringLiteral("timelineCoordinate")); }));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("timelineCoordinate"))->text(),
              QStringLiteral("March 5, 2024 – March 9, 2024"));

    // Settings: the switch stores "show_scene_names".
    tool(Qt::Key_Comma);
    ASSERT_TRUE(waitUntil([&] { return panel<SettingsPanel>() != nullptr; }));
    // One click must store false, so the switch has to start out on when nothing has been saved
    // yet.
    panel<SettingsPanel>()->sceneNamesSwitch()->click();
    EXPECT_EQ(prefs->getBool(QStringLiteral("show_scene_names")), false);

    // Ctrl+Alt+G twice: opens Goals, then closes it; once more opens it again.
    tool(Qt::Key_G);
    ASSERT_TRUE(waitUntil([&] { return panel<GoalsPanel>() != nullptr; }));
    tool(Qt::Key_G);
    ASSERT_TRUE(waitUntil([&] { return !rail()->model().panelOpen(); }));
    tool(Qt::Key_G);
    ASSERT_TRUE(waitUntil([&] { return rail()->model().panelOpen() && panel<GoalsPanel>(); }));

    // Leave the timeline shown with the rail collapsed, then restart.
    tool(Qt::Key_L);
    ASSERT_TRUE(waitUntil([&] { return panel<TimelinePanel>() != nullptr; }));
    key(Qt::Key_Backslash, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitUntil([&] { return rail()->model().collapsed(); }));
    shoot(QStringLiteral("collapsed_rail.png"));
    // The stores in the data folder are all the new run has to go on. Active tool, open panel and
    // collapsed state are checked separately because a collapsed rail must still remember that its
    // panel was open. No waits are needed, as start() returns only after the preferences have been
    // read.
    stop();
    start();
    EXPECT_EQ(rail()->model().activeTool(), WritingTool::timeline);
    EXPECT_TRUE(rail()->model().panelOpen());
    EXPECT_TRUE(rail()->model().collapsed());
}

TEST_F(WritingRailE2E, TagChangesWhileTheServerIsDownSayWhyAndKeepWhatWasThere) {
    tool(Qt::Key_A);
    ASSERT_TRUE(waitUntil([&] { return panel<TagsPanel>() != nullptr; }));
    TagsPanel* tags = panel<TagsPanel>();
    // "Motif" linked to the scene while the server is up. The link comes back on the live stream
    // and drops the scene's tags once more; the server goes only after that reload has landed, or
    // the reload would fail and show its error in place of the list. The stream is known to be
    // open first (a probe write has come back on it), so the link's echo cannot go missing.
    auto echoes = std::make_shared<int>(0);
    auto probes = std::make_shared<int>(0);
    // Live reload reads the registries at every update, so these followers reach the running studio.
    registries->addLive(QStringLiteral("sceneTagLink"), QStringLiteral("test"),
                        KindLive{{}, [echoes](ProviderContainer&, const UuidValue&) { ++*echoes; }, {}});
    registries->addLive(QStringLiteral("worldNode"), QStringLiteral("test"),
                        KindLive{{}, [probes](ProviderContainer&, const UuidValue&) { ++*probes; }, {}});
    // A write made before the stream opens may not come back, so each round creates a new node and
    // gives it two seconds. The count is taken before the write so that a quick echo is not
    // missed. World nodes are used because they leave the tag link counter alone.
    ASSERT_TRUE(waitForServer([&] {
        const int before = *probes;
        WorldNode probe;
        probe.projectId = project.id;
        probe.name = "Probe";
        probe.type = WorldNodeType::location;
        probe.createdAt = DateTime::now();
        await(client->world.createNode(probe));
        return waitUntil([&] { return *probes > before; }, std::chrono::seconds(2));
    })) << "the live stream never delivered";
    ASSERT_TRUE(
        waitForServer([&] { return buttonWithText(tags, QStringLiteral("Motif"), QStringLiteral("projectTag")); }));
    buttonWithText(tags, QStringLiteral("Motif"), QStringLiteral("projectTag"))->click();
    ASSERT_TRUE(waitForServer([&] { return *echoes > 0; }));
    // Waits for the echo first, then for the provider. Checked the other way round, the values
    // from before the reload could pass. isLoading() is tested along with hasValue() because a
    // provider can still hold its old value while it reloads.
    ASSERT_TRUE(waitForServer([&] {
        const auto linked = container->read(sceneTagsProvider(OptionalId(harbourScenes[0].id)));
        return !linked.isLoading() && linked.hasValue() &&
               buttonWithText(tags, QStringLiteral("Motif"), QStringLiteral("linkedTag"));
    }));
    server.kill();

    // Adding: the error, and the name back in the field.
    typeInto(tags->nameField(), QStringLiteral("Act I"));
    // The studio still believes it is connected, so the request goes out and fails. The wait is
    // for any error text, as none has been shown before this point.
    enter(tags->nameField());
    ASSERT_TRUE(waitForServer([&] { return !tags->errorText().isEmpty(); }));
    EXPECT_TRUE(tags->errorText().startsWith(QStringLiteral("Could not add tag: ")));
    EXPECT_EQ(tags->nameField()->text(), QStringLiteral("Act I"));

    // Removing: the error, and the tag still linked.
    // The panel may have drawn its lists again (the current project reloads after the link): new
    // chips become visible once the event loop has shown them.
    QPushButton* linkedMotif = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        linkedMotif = buttonWithText(tags, QStringLiteral("Motif"), QStringLiteral("linkedTag"));
        return linkedMotif != nullptr;
    })) << "the failed add dropped the linked tags";
    // The button was looked up again just above because a redraw may have destroyed earlier chips.
    // It is clicked before the event loop runs again, so the pointer is still valid.
    linkedMotif->click();
    // Waits for this exact beginning, since the message of the failed add may still be showing and
    // a check for any text would pass at once.
    ASSERT_TRUE(waitForServer([&] { return tags->errorText().startsWith(QStringLiteral("Could not remove tag: ")); }))
        << tags->errorText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return buttonWithText(tags, QStringLiteral("Motif"), QStringLiteral("linkedTag")); }));
    shoot(QStringLiteral("tag_removal_offline.png"));
}

}  // namespace
