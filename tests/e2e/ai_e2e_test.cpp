// AI in the writing rail against a real local server and a fake local model server that the test
// starts on 127.0.0.1: the AI switch, an Ollama connection run from this machine, AI assist with
// its exact request and Replace, a model failure, AI chat with a character persona and a stale
// reply, read aloud through a fake speech engine, and the server path once the server can reach
// the model itself.

#include "local_server.h"
#include "test_wait.h"

#include "features/tools/ai_platforms.h"
#include "features/tools/ai_prompts.h"
#include "features/tools/local_llm_service.h"
#include "features/tools/tests/fake_model_server.h"
#include "features/tools/tests/fake_speech_engine.h"
#include "features/tools/tts_service.h"
#include "features/manuscript/document_editor.h"
#include "features/manuscript/world_node_mention_wiring.h"
#include "controller/rich_controller.h"
#include "features/manuscript/register_manuscript.h"
#include "features/workspace/register_workspace.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_section.h"
#include "features/writing_rail/ai_assist_panel.h"
#include "features/writing_rail/ai_chat_panel.h"
#include "features/writing_rail/ai_panel_logic.h"
#include "features/writing_rail/rail_host.h"
#include "features/writing_rail/read_aloud_panel.h"
#include "features/writing_rail/register_writing_rail.h"
#include "features/writing_rail/writing_rail.h"

#include "core/events/activity_logger.h"
#include "core/events/app_event.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/platform/platform_services.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/providers/client_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/current_author.h"
#include "core/session/app_session.h"
#include "core/providers/fetch_retry_delay_provider.h"
#include "core/providers/project_providers.h"
#include "core/registry/registries.h"

#include "l10n/rich_localizations.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/notification_and_activity_records.h"
#include "protocol/definitions/project_record.h"
#include "protocol/definitions/world_building_records.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_client;
using namespace tessarine_studio;
using tessarine_testing::await;
using tessarine_testing::FakeModelServer;
using tessarine_testing::FakeSpeechEngine;
using tessarine_testing::LocalServer;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;
using Author = tessarine_testing::SignedInClient;

// Opens with the name that the mention in SetUp records. It must stay free of quotes, backslashes
// and line breaks, because deltaOf pastes it into JSON as it is.
const std::string kSceneText = "Mara Vell climbed the narrow stairs. The lamp was cold.";

// The folder sits beside the test binary, whatever the working directory. It is created here
// because saving an image does not create missing folders.
QString screenshotPath(const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath());
    const QString folder = QStringLiteral("screenshots/tessarine_ai_e2e_tests");
    dir.mkpath(folder);
    return dir.filePath(folder + QLatin1Char('/') + name);
}

// One insert holding the text and a closing line break. In the raw literal the \n is two
// characters, a JSON escape that turns into a line break only when the JSON is parsed.
std::string deltaOf(const std::string& text) { return R"([{"insert":")" + text + R"(\n"}])"; }

// Hidden matches are skipped, since findChildren also returns buttons that are not on show.
// isVisible needs every ancestor shown too, so the result is null until the window itself is up.
QPushButton* buttonWithText(QWidget* root, const QString& text) {
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

// Runs the workspace in a plain window against a server and a model server of its own. Members are
// destroyed in reverse order of declaration, after TearDown has already dropped the window and the
// container, so the preferences, client and servers that these use are still there while they go.
class AiE2E : public ::testing::Test {
protected:
    LocalServer server;
    FakeModelServer model;
    std::shared_ptr<FakeSpeechEngine> speech = std::make_shared<FakeSpeechEngine>();
    std::shared_ptr<Author> author;
    std::shared_ptr<Client> client;
    AuthorProfile profile;
    Project project;
    Chapter harbour;
    Scene scene;
    WorldNode mara;
    // Holds the preferences file and the cache, so a run neither reads nor changes the settings of
    // the person running it. The folder is removed with the fixture.
    QTemporaryDir dataDir;
    std::unique_ptr<PreferenceStore> prefs;
    std::shared_ptr<Registries> registries = std::make_shared<Registries>();
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window;
    // Belongs to the window, its parent, and must not be used once the window is reset.
    WorkspaceSection* section = nullptr;

    // Account and story data go to the server first, then the registries and the container are
    // filled, and the window comes last because it reads from all of them. A failed ASSERT ends
    // SetUp early; GoogleTest then skips the test body but still calls TearDown.
    void SetUp() override {
        const std::string email = "ai@example.com";
        const std::string password = "a long enough password";
        author = std::make_shared<Author>(server.address());
        await(server.registerAccount(author->client, email, password));
        author->signIn(email, password);
        // The pointer leads to the client inside author but shares author's reference count.
        // Whoever holds client therefore keeps the whole signed-in object alive.
        client = std::shared_ptr<Client>(author, &author->client);
        Client& c = *client;
        const UuidValue userId = author->session->currentSession()->authUserId;
        profile = *await(c.author.getAuthorProfile(userId));
        project = await(c.projects.createProject(NewProjectRequest{.authorProfile = profile, .name = "Novel"}));
        await(c.projects.setAuthorCurrentProject(profile, project.id));
        // AI starts switched off, so that the test can see both tools absent before it turns them
        // on.
        await(c.author.setAiEnabled(profile.id, false));
        const Book book = await(c.projects.createBook(NewBookRequest{.project = project, .title = "Tides"}));
        const Draft draft = await(c.projects.createDraft(NewDraftRequest{.name = "First draft", .bookId = book.id}));
        // Without an automatic first scene, the one created next is the chapter's only scene, and
        // the editor's plain text is exactly that scene's text.
        harbour = await(c.projects.createChapter(
            NewChapterRequest{.draftId = draft.id, .title = "Harbour", .skipInitialScene = true}));
        scene = *await(c.projects.createScene(NewSceneRequest{.chapterId = harbour.id, .name = "Arrival"}));
        await(c.projects.saveSceneContent(scene.id, deltaOf(kSceneText), 11, 11, std::int64_t(kSceneText.size())));
        RecordList<Scene> scenes;
        scenes.push_back(scene);
        harbour.scenes = scenes;

        WorldNode node;
        node.projectId = project.id;
        node.name = "Mara Vell";
        node.type = WorldNodeType::character;
        node.notes = "Keeper of the north light; distrusts the harbour master.";
        node.createdAt = DateTime::now();
        mara = await(c.world.createNode(node));
        // Links Mara to the scene directly instead of waiting for a scan of the text. The story
        // notes in the prompts and the persona button in the chat both depend on this link.
        // charLength is the length of matchedText: 4 + 1 + 4 = 9.
        WorldNodeMention mention;
        mention.worldNodeId = mara.id;
        mention.sceneId = scene.id;
        mention.projectId = project.id;
        mention.charLength = 9;
        mention.matchedText = "Mara Vell";
        mention.updatedAt = DateTime::now();
        RecordList<WorldNodeMention> mentions;
        mentions.push_back(mention);
        await(c.worldNodeMention.syncMentions(scene.id, mentions));

        // The computer's speech engine: a fake, so no audio device is needed.
        PlatformServiceRegistry::instance().registrarFor(PlatformService::TextToSpeech).publish(speech);

        prefs = std::make_unique<PreferenceStore>(dataDir.filePath(QStringLiteral("prefs.ini")));
        QDir().mkpath(dataDir.filePath(QStringLiteral("cache")));
        registerWorkspace(*registries);
        registerManuscript(*registries);
        registerWritingRail(*registries);

        // This memory is shared by the whole process, so it is emptied to keep an earlier run's
        // rail from deciding what opens here.
        RailRunMemory::shared() = {};
        // The running studio's context, where the current author is kept.
        setAppContext(std::make_shared<AppContext>());
        // A copy for the profile override below, which then shares ownership of the client without
        // capturing the fixture.
        auto shared = client;
        // Everything the studio would take from its surroundings is replaced here. Retry delays
        // finish at once, so a failed fetch costs no waiting time, and connectivity reports online
        // without looking at the real network.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clientProvider.overrideWithValue(client),
            cacheStoreProvider.overrideWithValue(
                std::make_shared<CacheStore>(dataDir.filePath(QStringLiteral("cache")))),
            preferenceStoreProvider.overrideWithValue(prefs.get()),
            registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries)),
            fetchRetryDelayProvider.overrideWithValue(
                [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; }),
            connectivityProvider.overrideWith([](Ref, StreamSink<bool> sink) { sink.add(true); }),
            // The profile as the server has it, read again whenever it is reloaded.
            authorProfileProvider.overrideWith([shared, userId](Ref) -> QCoro::Task<AuthorProfile> {
                const auto loaded = co_await shared->author.getAuthorProfile(userId);
                // Loading the profile is also what fills the current author in the context set
                // above. The test later compares that author with the profile created in SetUp.
                setCurrentAuthor(*loaded);
                co_return *loaded;
            }),
            questsEnabledProvider.overrideWithValue(true),
        });
        // Edits reach the server a second after they are made.
        container->read(autoSaveDelayProvider.notifier()).syncFromProfile(1);
        // Listens through the container, so it starts only once that exists. The activity line
        // that the test looks for on the server comes from this listener.
        logger().listen(*container);
        window = std::make_unique<QWidget>();
        // Installed before the section is built, so the editors created under this window find
        // their texts.
        rich_text_editor::installRichLocalizations(
            window.get(), rich_text_editor::RichLocale(QStringLiteral("en"), QStringLiteral("US")));
        window->resize(1440, 900);
        section = new WorkspaceSection(*container, window.get());
        section->setGeometry(window->rect());
        window->show();
        // Each wait covers what the next step needs: the project before a tab is opened, the
        // scene's text before it is used, and the rail's stored preferences before its tools are
        // checked.
        ASSERT_TRUE(waitForServer([&] { return section->controller().projectId().has_value(); }));
        section->controller().openTab(WorkspaceTab(
            QStringLiteral("chapter"), QString::fromStdString(harbour.id.toString()), QStringLiteral("Harbour")));
        ASSERT_TRUE(
            waitForServer([&] { return host() && host()->editor() && host()->editor()->state().isLoaded(scene.id); }));
        ASSERT_TRUE(waitUntil([&] { return rail()->preferencesRead(); }));
        // No mouse click puts the caret into the scene, so the focus is reported directly.
        editor().onSceneFocused(scene.id);
    }

    // The window goes first because its widgets were built on the container, and the context goes
    // last. Resetting is harmless when SetUp stopped before creating one of them.
    void TearDown() override {
        window.reset();
        container.reset();
        setAppContext(nullptr);
    }

    // Null before the chapter's tab is open. rail() and editor() use the result unchecked, so they
    // may be called only after the waits in SetUp.
    ManuscriptTabWithRail* host() { return window ? window->findChild<ManuscriptTabWithRail*>() : nullptr; }
    WritingRightToolbar* rail() { return host()->rail(); }
    DocumentEditorState& editor() { return host()->editor()->state(); }
    // Null both when no panel is open and when the open one is of another type. The test can
    // therefore use it to wait for a panel to appear and for it to close.
    template <typename P>
    P* panel() {
        return qobject_cast<P*>(rail()->currentPanel());
    }
    // isHidden looks at the button's own flag, not at whether its ancestors are on screen. A tool
    // without any button counts as not shown.
    bool toolShown(WritingTool tool) {
        QToolButton* b = rail()->toolButton(tool);
        return b && !b->isHidden();
    }
    // Pending events are handled first, so the picture shows the finished layout.
    void shoot(const QString& name) {
        tessarine_testing::drainEvents();
        ASSERT_TRUE(window->grab().save(screenshotPath(name)));
    }
    // Selects the first occurrence, with offsets counted in the editor's plain text. In the seeded
    // scene "the narrow stairs" starts at 18 and is 17 long, so the range is 18 to 35 and leaves
    // out the full stop.
    void select(const QString& passage) {
        const QString text = editor().getPlainText().value_or(QString());
        const int start = int(text.indexOf(passage));
        ASSERT_GE(start, 0);
        editor().controllerFor(scene.id)->updateSelection(
            rich_text_editor::TextSelection::range(start, start + int(passage.size())));
    }
    // Saves the connection and returns once the studio has read it back. The same platform is
    // saved twice in the test, so having a value is not enough: the old list could still be there
    // while the new one loads. The wait therefore also asks for the end of loading and for the new
    // reachability flag, and checks for an empty list before front().
    void saveConnection(bool serverReachable) {
        const auto status =
            await(client->userApiKeys.saveLocalConnection(AiPlatform::ollama, model.address().toStdString(), "llama3",
                                                          std::nullopt, serverReachable, true, std::nullopt));
        EXPECT_TRUE(status.isValid.value_or(false));
        EXPECT_TRUE(status.isEnabled);
        EXPECT_EQ(status.serverReachable, serverReachable);
        container->invalidate(apiKeysProvider);
        ASSERT_TRUE(waitForServer([&] {
            const auto keys = container->read(apiKeysProvider);
            return keys.hasValue() && !keys.isLoading() && !keys.valueOrNull()->empty() &&
                   keys.valueOrNull()->front().serverReachable == serverReachable;
        }));
        ASSERT_TRUE(waitForServer([&] { return container->read(toolPlatformPrefsProvider).hasValue(); }));
    }
    // Uses the studio's own provider and builder, so the body comparisons show that the block was
    // put into the prompt. What the block contains is checked separately, by looking for Mara's
    // name and notes.
    QString bibleBlock() {
        const auto nodes = await(container->read(linkedWorldNodesProvider(OptionalId(scene.id)).future()));
        return AiPrompts::buildBibleBlock(nodes);
    }
};

// One long test, because each part uses what the one before left behind: the saved connection
// serves assist and chat, and the passage replaced by assist is what the speech engine is later
// given to read.
TEST_F(AiE2E, AiInTheWritingRail) {
    // AI off: neither AI tool is offered. Turning it on shows both.
    ASSERT_TRUE(waitForServer([&] { return container->read(authorProfileProvider).hasValue(); }));
    // Checked only after the profile has loaded. Before that, the buttons could be missing simply
    // because the switch had not been read yet.
    EXPECT_FALSE(toolShown(WritingTool::aiAssist));
    EXPECT_FALSE(toolShown(WritingTool::aiChat));
    await(client->author.setAiEnabled(profile.id, true));
    // The switch was changed directly on the server, so the studio has to be told to read the
    // profile again.
    container->invalidate(authorProfileProvider);
    ASSERT_TRUE(waitForServer([&] { return toolShown(WritingTool::aiAssist) && toolShown(WritingTool::aiChat); }));

    // An Ollama connection to the fake, tested from here and saved as verified, enabled and not
    // reachable by the server.
    model.script({{200, R"({"models":[{"name":"llama3"}]})"}});
    // The address is passed with a trailing slash, yet the request must arrive at /api/tags
    // without a doubled one.
    const auto connected =
        await(LocalLlmService::connect(AiPlatform::ollama, model.address() + QStringLiteral("/"), std::nullopt));
    ASSERT_TRUE(connected.ok) << connected.error.value_or(QString()).toStdString();
    EXPECT_EQ(connected.models, QStringList{QStringLiteral("llama3")});
    EXPECT_EQ(model.requests().back().path, QByteArray("/api/tags"));
    saveConnection(false);

    // AI assist: Expand, tone "Tense", on the selected passage; the request goes from here.
    rail()->tapTool(WritingTool::aiAssist);
    ASSERT_TRUE(waitUntil([&] { return panel<AiAssistPanel>() != nullptr; }));
    AiAssistPanel* assist = panel<AiAssistPanel>();
    // The dropdown coming into view is the sign that the panel has taken in the saved connection.
    ASSERT_TRUE(waitForServer([&] {
        return window->findChild<QWidget*>(QStringLiteral("toolPlatformDropdown")) &&
               window->findChild<QWidget*>(QStringLiteral("toolPlatformDropdown"))->isVisible();
    }));
    select(QStringLiteral("the narrow stairs"));
    window->findChild<QPushButton*>(QStringLiteral("aiMode_expand"))->click();
    window->findChild<QPushButton*>(QStringLiteral("aiTone_Tense"))->click();
    const QString sceneNow = editor().getPlainText().value_or(QString());
    // The connection check has already used the model server, so later counts are relative: before
    // + 1 after this draft, before + 2 after the failing one.
    const std::size_t before = model.requests().size();
    // The line breaks around the draft are deliberate. The scene text expected after Replace has
    // none in the middle, so they must be trimmed off before the draft goes in.
    model.script({FakeModelServer::completion(
        QStringLiteral("\n\nthe narrow stairs, each step groaning under the salt wind\n"))});
    assist->generateButton()->click();
    // Waits for either outcome, so a failure ends the wait at once and the next line prints its
    // message instead of a bare timeout.
    ASSERT_TRUE(waitForServer([&] { return assist->result().has_value() || !assist->errorText().isEmpty(); }));
    ASSERT_TRUE(assist->result().has_value()) << assist->errorText().toStdString();
    ASSERT_EQ(model.requests().size(), before + 1);
    const auto& request = model.requests().back();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, QByteArray("/v1/chat/completions"));
    EXPECT_FALSE(request.has("authorization"));
    const QString prompt = AiPrompts::buildGeneratePrompt(QStringLiteral("expand"), QStringLiteral("the narrow stairs"),
                                                          sceneNow, bibleBlock(), QStringLiteral("Tense"));
    EXPECT_TRUE(prompt.contains(QStringLiteral("Mara Vell")));
    // The whole body is compared, so model name, token limit and prompt must all match.
    // completionBody is studio code itself, which is why the next check spells out the start of
    // the JSON literally.
    EXPECT_EQ(request.body, LocalLlmService::completionBody(QStringLiteral("llama3"), 2048, prompt));
    EXPECT_TRUE(request.body.startsWith(
        R"({"model":"llama3","max_tokens":2048,"stream":false,"messages":[{"role":"user","content":")"));
    EXPECT_EQ(assist->insertButton()->text(), QStringLiteral("Replace"));
    shoot(QStringLiteral("ai_assist_result.png"));

    // Replace puts the draft in place of the passage; autosave brings it to the server and the
    // activity log records the accepted draft.
    std::vector<QString> fired;
    // Declared after fired, which the listener writes to by reference, so it is destroyed first.
    auto events = appEventBus.listen([&fired](const AppEventPtr& e) { fired.push_back(e->toString()); });
    assist->insertButton()->click();
    // There is no wait after the click, so the event has to be sent during the click itself, and
    // exactly once.
    EXPECT_EQ(fired, std::vector<QString>{QStringLiteral("Used an AI expand draft")});
    ASSERT_NE(currentAuthor(), nullptr);
    EXPECT_EQ(currentAuthor()->id, profile.id);
    // The full stop is the scene's own: the selection ended before it and the draft brings none.
    // The same sentence is expected again from read aloud.
    const std::string expected =
        "Mara Vell climbed the narrow stairs, each step groaning under the salt wind. The lamp was cold.";
    EXPECT_EQ(editor().getPlainText().value_or(QString()).trimmed(), QString::fromStdString(expected));
    // The stored content is delta JSON rather than plain text, so a phrase from the draft is
    // searched for instead of comparing the whole.
    ASSERT_TRUE(waitForServer([&] {
        return await(client->projects.getSceneContent(scene.id))
                   .value_or(std::string())
                   .find("each step groaning under the salt wind") != std::string::npos;
    }));
    ASSERT_TRUE(waitForServer([&] {
        for (const auto& line : await(client->activityLog.getActivitiesForAuthor(profile.id)))
            if (line.description == "Used an AI expand draft") return true;
        return false;
    }));

    // A model failure shows its description in the error box; nothing falls back to the server.
    window->findChild<QPushButton*>(QStringLiteral("aiMode_continue"))->click();
    model.script({{500, "overloaded", "text/plain"}});
    assist->generateButton()->click();
    // The wait is on loading this time, because a result left from the first draft would satisfy
    // the earlier condition at once.
    ASSERT_TRUE(waitForServer([&] { return !assist->isLoading(); }));
    EXPECT_EQ(assist->errorText(), QStringLiteral("Exception: Local model error 500: overloaded"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("aiAssistError"))->text(), assist->errorText());
    // Exactly one more request than after the first draft, so the failed call is not repeated
    // either.
    EXPECT_EQ(model.requests().size(), before + 2);

    // AI chat, interviewing the character linked to the scene.
    rail()->tapTool(WritingTool::aiChat);
    ASSERT_TRUE(waitUntil([&] { return panel<AiChatPanel>() != nullptr; }));
    AiChatPanel* chat = panel<AiChatPanel>();
    // The button can appear only after the scene's linked characters have loaded, hence the wait
    // before it is clicked.
    ASSERT_TRUE(waitForServer([&] { return buttonWithText(window.get(), QStringLiteral("Mara Vell")) != nullptr; }));
    buttonWithText(window.get(), QStringLiteral("Mara Vell"))->click();
    ASSERT_TRUE(chat->persona().has_value());
    EXPECT_EQ(chat->composer()->placeholderText(), QStringLiteral("Ask Mara Vell…"));
    model.script({FakeModelServer::completion(QStringLiteral("I keep the north light. The harbour master lies."))});
    chat->composer()->setPlainText(QStringLiteral("Who are you?"));
    window->findChild<QToolButton*>(QStringLiteral("aiChatSend"))->click();
    // Two messages are the question and its answer. An error ends the wait as well, and the next
    // line then prints it.
    ASSERT_TRUE(waitForServer([&] { return chat->messages().size() == 2 || !chat->errorText().isEmpty(); }));
    ASSERT_EQ(chat->messages().size(), 2u) << chat->errorText().toStdString();
    // The history handed over holds just the question that was sent. Mara's notes come in through
    // the persona profile, and the chat asks for 1024 tokens where assist asks for 2048.
    const QString chatPrompt =
        AiPrompts::buildChatPrompt({{QStringLiteral("user"), QStringLiteral("Who are you?")}}, bibleBlock(),
                                   QStringLiteral("Mara Vell"), aiPersonaProfile(mara));
    EXPECT_TRUE(chatPrompt.contains(QStringLiteral("distrusts the harbour master")));
    EXPECT_EQ(model.requests().back().body,
              LocalLlmService::completionBody(QStringLiteral("llama3"), 1024, chatPrompt));
    shoot(QStringLiteral("ai_chat_persona.png"));

    // Switching persona while a reply is delayed drops that reply.
    const std::size_t asked = model.requests().size();
    model.script({FakeModelServer::completion(QStringLiteral("A stale answer."), 1500)});
    chat->composer()->setPlainText(QStringLiteral("And the storm?"));
    window->findChild<QToolButton*>(QStringLiteral("aiChatSend"))->click();
    // The question must have reached the model before the persona changes; otherwise there would
    // be no late reply to drop.
    ASSERT_TRUE(waitForServer([&] { return model.requests().size() == asked + 1; }));
    buttonWithText(window.get(), QStringLiteral("Assistant"))->click();
    EXPECT_FALSE(chat->persona().has_value());
    EXPECT_TRUE(chat->messages().empty());
    // Read while the reply is still held back, so one more answer marks the moment the stale reply
    // has gone out.
    const std::size_t answered = model.answered();
    ASSERT_TRUE(waitForServer([&] { return model.answered() == answered + 1; }));
    // Lets the panel handle the reply that has just arrived. Without this, the checks below could
    // pass only because it had not been looked at yet.
    tessarine_testing::drainEvents();
    EXPECT_TRUE(chat->messages().empty());
    EXPECT_TRUE(chat->errorText().isEmpty());

    // Read aloud through the fake engine: the scene at the chosen speed, paused, stopped on close.
    rail()->tapTool(WritingTool::readAloud);
    ASSERT_TRUE(waitUntil([&] { return panel<ReadAloudPanel>() != nullptr; }));
    ReadAloudPanel* reader = panel<ReadAloudPanel>();
    EXPECT_EQ(reader->statusLabel()->text(), QStringLiteral("Ready"));
    // Three scales meet here: the control's position 0.75 is shown as 1.5× and reaches the engine
    // as a rate of 0.5.
    reader->releaseSpeed(0.75);
    EXPECT_EQ(reader->multiplierLabel()->text(), QStringLiteral("1.5×"));
    reader->playButton()->click();
    // Fatal, because last() needs a list that is not empty.
    ASSERT_FALSE(speech->spoken.isEmpty());
    EXPECT_EQ(speech->spoken.last(), QString::fromStdString(expected));
    EXPECT_NEAR(speech->rates.back(), 0.5, 1e-12);
    // The fake speaks only when told to. The label moves to "Reading…" once the engine reports its
    // start, not on the click alone.
    speech->reportStarted();
    EXPECT_EQ(reader->statusLabel()->text(), QStringLiteral("Reading…"));
    shoot(QStringLiteral("read_aloud.png"));
    reader->playButton()->click();
    EXPECT_EQ(reader->statusLabel()->text(), QStringLiteral("Paused"));
    EXPECT_EQ(speech->calls.last(), QStringLiteral("pause"));
    // Closing the panel has to stop the speech even while it is paused. The speech service is
    // shared by the process, so it must be idle again afterwards.
    rail()->closePanel();
    ASSERT_TRUE(waitUntil([&] { return panel<ReadAloudPanel>() == nullptr; }));
    EXPECT_EQ(speech->calls.last(), QStringLiteral("stop"));
    EXPECT_EQ(TtsService::instance().state(), TtsState::idle);

    // Once the server can reach the model itself, AI assist goes through the server and the fake
    // hears nothing.
    saveConnection(true);
    rail()->tapTool(WritingTool::aiAssist);
    ASSERT_TRUE(waitUntil([&] { return panel<AiAssistPanel>() != nullptr; }));
    // The first assist panel was replaced when the other tools opened, so the old pointer may not
    // be used again.
    assist = panel<AiAssistPanel>();
    // Describe takes its subject from a field of its own, so no passage needs to be selected.
    window->findChild<QPushButton*>(QStringLiteral("aiMode_describe"))->click();
    assist->subjectField()->setPlainText(QStringLiteral("the cold lamp"));
    const std::size_t heard = model.requests().size();
    assist->generateButton()->click();
    ASSERT_TRUE(waitForServer([&] { return assist->result().has_value() || !assist->errorText().isEmpty(); }));
    ASSERT_TRUE(assist->result().has_value()) << assist->errorText().toStdString();
    EXPECT_TRUE(assist->result()->startsWith(QStringLiteral("the cold lamp stood out")))  // the local server's answer
        << assist->result()->toStdString();
    EXPECT_EQ(model.requests().size(), heard);
}

}  // namespace
