#include "features/writing_rail/ai_assist_panel.h"
#include "features/writing_rail/ai_chat_panel.h"
#include "features/writing_rail/read_aloud_panel.h"

#include "features/tools/ai_platforms.h"
#include "features/tools/ai_prompts.h"
#include "features/tools/local_llm_service.h"
#include "features/tools/tests/fake_model_server.h"
#include "features/tools/tests/fake_speech_engine.h"

#include "features/manuscript/document_editor.h"

#include "controller/rich_controller.h"

#include "core/events/app_event.h"
#include "core/events/app_events.h"
#include "core/providers/client_provider.h"
#include "core/providers/project_providers.h"
#include "features/manuscript/world_node_mention_wiring.h"

#include "l10n/rich_localizations.h"
#include "protocol/client.h"
#include "protocol/definitions/world_building_records.h"

#include "tessarine_client/tests/loopback_peer.h"
#include "test_wait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace ai_panels_ui {
namespace {

using tessarine_client::UserApiKeyStatus;
using tessarine_client::WorldNode;
using tessarine_testing::FakeModelServer;
using tessarine_testing::FakeSpeechEngine;
using tessarine_testing::waitUntil;

// The reachable flag picks the route. With false the panel calls the model at baseUrl itself; with
// true the request goes through the studio server.
UserApiKeyStatus localOllama(const QString& baseUrl, bool reachable) {
    UserApiKeyStatus s;
    s.platform = AiPlatform::ollama;
    s.isConfigured = true;
    s.isEnabled = true;
    s.isValid = true;
    s.baseUrl = baseUrl.toStdString();
    s.model = "llama3";
    s.serverReachable = reachable;
    return s;
}

// The character type is set explicitly; names and notes are what the persona profile in the prompt
// is built from.
WorldNode character(const char* name, const char* notes) {
    WorldNode n;
    n.name = name;
    n.notes = notes;
    n.type = tessarine_client::WorldNodeType::character;
    return n;
}

// A scene editor beside the panel under test, the author's statuses given by the test, and a
// studio server (a loopback peer) for the requests that go there.
struct Fixture {
    FakeModelServer model;
    tessarine_client::testing::LoopbackPeer server;
    std::shared_ptr<tessarine_client::Client> client;
    std::shared_ptr<ApiKeyStatuses> statuses = std::make_shared<ApiKeyStatuses>();
    // Shared with the provider overrides below, so a test can change the contents after the
    // container exists.
    std::shared_ptr<std::vector<WorldNode>> linked = std::make_shared<std::vector<WorldNode>>();
    std::unique_ptr<ProviderContainer> container;
    std::map<SceneId, QString> stored;
    // Declared after the container on purpose of lifetime: members are destroyed in reverse order,
    // so the window and the panels in it go before the container they point to.
    QWidget window;
    // The window owns this layout, and widgets added to it become the window's children, so
    // neither needs deleting here.
    QHBoxLayout* row = new QHBoxLayout(&window);
    DocumentEditor* editor = nullptr;
    SceneId scene = SceneId::random();
    std::vector<QString> messages;

    Fixture() {
        rich_text_editor::installRichLocalizations(
            &window, rich_text_editor::RichLocale(QStringLiteral("en"), QStringLiteral("US")));
        client = std::make_shared<tessarine_client::Client>(server.address());
        // The lambdas hold copies of the shared pointers, not of the vectors. A provider run
        // copies the contents as they are at that moment, so a later change is seen only after the
        // provider runs again.
        auto s = statuses;
        auto l = linked;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clientProvider.overrideWithValue(client),
            apiKeysProvider.overrideWith([s](Ref) -> QCoro::Task<ApiKeyStatuses> { co_return ApiKeyStatuses(*s); }),
            toolPlatformPrefsProvider.overrideWith(
                [](Ref) -> QCoro::Task<ToolPlatformPrefs> { co_return ToolPlatformPrefs{}; }),
            linkedWorldNodesProvider.overrideWith(
                [l](Ref, OptionalId) -> QCoro::Task<std::vector<WorldNode>> { co_return std::vector<WorldNode>(*l); }),
            initialLoadProvider.overrideWith(
                [](Ref) -> QCoro::Task<std::optional<tessarine_client::Project>> { co_return std::nullopt; }),
        });
    }

    ManuscriptServices manuscript() {
        ManuscriptServices s;
        // An id that was never stored yields nullopt, which is different from a stored empty
        // document.
        s.loadSceneContent = [this](SceneId id, bool) -> QCoro::Task<std::optional<QString>> {
            if (!stored.count(id)) co_return std::nullopt;
            co_return stored[id];
        };
        s.saveSceneContent = [this](SceneId id, QString json, int, int, int) -> QCoro::Task<std::optional<QDateTime>> {
            stored[id] = json;
            co_return QDateTime::currentDateTime();
        };
        // Queued content is dropped, so the store changes only through openScene and
        // saveSceneContent.
        s.queueSceneContent = [](SceneId, QString, int, int, int) {};
        s.autosaveDelaySeconds = [] { return 60; };
        s.spellCheck = [](QString) -> QCoro::Task<std::vector<SpellRange>> { co_return std::vector<SpellRange>(); };
        return s;
    }

    // Stores a one-paragraph document first, since the editor loads it through the services. The
    // text goes into the JSON unescaped, so it must not contain quotes, backslashes or line
    // breaks. The added line break is why the plain text reads back as "The keeper waited.\n".
    void openScene(const QString& text) {
        stored[scene] = QStringLiteral(R"([{"insert":"%1\n"}])").arg(text);
        ChapterOutline chapter;
        chapter.id = SceneId::random();
        chapter.title = QStringLiteral("Harbour");
        chapter.scenes.push_back({scene, QStringLiteral("Arrival")});
        editor = new DocumentEditor(DocumentEditorConfig{scene, chapter, QStringLiteral("scene:x")}, manuscript(), {},
                                    &window);
        row->addWidget(editor, 1);
        window.resize(1000, 700);
        window.show();
        // Focus needs a loaded scene. If the wait times out, the assertion returns from this
        // function before the focus call.
        ASSERT_TRUE(waitUntil([&] { return editor->state().isLoaded(scene); }));
        editor->state().onSceneFocused(scene);
    }

    // The end offset is exclusive: 4 to 10 in "The keeper climbed the stairs." covers "keeper".
    void select(int start, int end) {
        editor->state().controllerFor(scene)->updateSelection(rich_text_editor::TextSelection::range(start, end));
    }

    // The editor is taken as it is at the time of the call, so openScene must come first unless
    // the test wants a panel without one. Passing false leaves out the scene id but still hands
    // over an editor that exists.
    RailPanelContext context(bool withScene = true) {
        RailPanelContext c;
        c.container = container.get();
        c.editor = DocumentEditorRef(editor);
        if (withScene) c.sceneId = scene;
        c.services.copyText = [](const QString&) {};
        // Messages are collected instead of shown, which lets a test read the last one from the
        // messages vector.
        c.services.showMessage = [this](QWidget*, const QString& text, int) { messages.push_back(text); };
        c.services = c.services.withDefaults();
        return c;
    }

    // The statuses load before the panel reads them.
    void loadStatuses() {
        // Makes the override run again and copy the current statuses. A test must therefore fill
        // *statuses before calling this function.
        container->invalidate(apiKeysProvider);
        container->read(apiKeysProvider);
        container->read(toolPlatformPrefsProvider);
        ASSERT_TRUE(waitUntil([&] {
            return container->read(apiKeysProvider).hasValue() && container->read(toolPlatformPrefsProvider).hasValue();
        }));
    }
};

TEST(AiAssistPanel, ABrainstormResultIsInsertedAfterTheSelectionEvenWhenExpandIsSelectedLater) {
    Fixture f;
    f.openScene(QStringLiteral("The keeper climbed the stairs."));
    *f.statuses = {localOllama(f.model.address(), false)};
    f.loadStatuses();
    // The blanks and line breaks around the reply are there to show that the panel trims the
    // result.
    f.model.script({FakeModelServer::completion(QStringLiteral("\n  1. A storm.\n2. A letter.  \n"))});
    auto* panel = new AiAssistPanel(f.context(), &f.window);
    f.row->addWidget(panel);
    // Declared before the subscription, whose listener writes to it, so it is destroyed after the
    // subscription.
    std::vector<QString> accepted;
    auto subscription = appEventBus.listen([&accepted](const AppEventPtr& e) {
        if (auto* a = dynamic_cast<const AiDraftAcceptedEvent*>(e.get())) accepted.push_back(a->kind());
    });

    panel->selectMode(QStringLiteral("brainstorm"));
    panel->selectTone(QStringLiteral("Ominous"));
    panel->subjectField()->setPlainText(QStringLiteral("  endings  "));
    panel->generate();
    // Checked before any event is processed: generate() must enter the loading state before it
    // returns.
    EXPECT_TRUE(panel->isLoading());
    EXPECT_EQ(panel->generateButton()->text(), QStringLiteral("Writing…"));
    ASSERT_TRUE(waitUntil([&] { return panel->result().has_value(); })) << panel->errorText().toStdString();
    EXPECT_EQ(*panel->result(), QStringLiteral("1. A storm.\n2. A letter."));
    ASSERT_EQ(f.model.requests().size(), 1u);
    // The expected prompt is built from the trimmed subject "endings", so stray blanks in the
    // request would make the bodies differ.
    const QString prompt = AiPrompts::buildGeneratePrompt(QStringLiteral("brainstorm"), QStringLiteral("endings"),
                                                          f.editor->state().getPlainText().value_or(QString()),
                                                          QString(), QStringLiteral("Ominous"));
    // Comparing the complete body fixes the model name, the number passed and the prompt in one
    // check.
    EXPECT_EQ(f.model.requests()[0].body, LocalLlmService::completionBody(QStringLiteral("llama3"), 2048, prompt));
    EXPECT_FALSE(f.model.requests()[0].has("authorization"));

    // The author now selects a passage and picks Expand: the brainstorm must not overwrite it.
    f.select(4, 10);
    panel->selectMode(QStringLiteral("expand"));
    // Expand would replace the selection, but the waiting result came from brainstorm. The button
    // follows the mode that produced the result.
    EXPECT_EQ(panel->insertButton()->text(), QStringLiteral("Insert"));
    panel->insert();
    // The text goes in at offset 10, the end of the selection, with two line breaks before it.
    // "keeper" is still there, and the rest of the sentence follows the inserted draft.
    EXPECT_EQ(f.editor->state().getPlainText().value_or(QString()),
              QStringLiteral("The keeper\n\n1. A storm.\n2. A letter. climbed the stairs.\n"));
    // The event names the producing mode too, although expand is selected by now.
    EXPECT_EQ(accepted, std::vector<QString>{QStringLiteral("brainstorm")});
    // Inserting uses up the result, so the same draft cannot go in twice, while the selected mode
    // stays as it was.
    EXPECT_FALSE(panel->result().has_value());
    EXPECT_EQ(f.messages.back(), QStringLiteral("Inserted into scene."));
    EXPECT_EQ(panel->mode(), QStringLiteral("expand"));
}

TEST(AiAssistPanel, InputProblemsNeverReachAPlatform) {
    Fixture f;
    f.openScene(QStringLiteral("Text."));
    *f.statuses = {localOllama(f.model.address(), false)};
    f.loadStatuses();
    auto* panel = new AiAssistPanel(f.context(), &f.window);
    // This subject would satisfy describe but not expand, which needs a selected passage.
    panel->subjectField()->setPlainText(QStringLiteral("hidden subject"));
    panel->selectMode(QStringLiteral("expand"));
    panel->generate();
    EXPECT_EQ(panel->errorText(), QStringLiteral("Select the passage you want to expand."));
    panel->selectMode(QStringLiteral("describe"));
    // Changing the mode clears the error, since it described a rule of the mode just left.
    EXPECT_TRUE(panel->errorText().isEmpty());
    panel->subjectField()->clear();
    panel->generate();
    EXPECT_EQ(panel->errorText(), QStringLiteral("Select a subject or type what to describe."));
    // Covers both refused attempts: the checks ran before any request was made.
    EXPECT_TRUE(f.model.requests().empty());

    // An editor is present in this context, so the missing scene id alone brings up the
    // placeholder.
    auto* noScene = new AiAssistPanel(f.context(false), &f.window);
    EXPECT_TRUE(noScene->findChild<QLabel*>(QStringLiteral("aiAssistNoScene")));
}

TEST(AiAssistPanel, AClosedPanelDropsItsReplyAndAFailureShowsItsDescription) {
    Fixture f;
    f.openScene(QStringLiteral("The keeper waited."));
    *f.statuses = {localOllama(f.model.address(), false)};
    f.loadStatuses();
    f.model.script({FakeModelServer::Reply{500, "overloaded", "text/plain", 0}});
    auto* panel = new AiAssistPanel(f.context(), &f.window);
    // No mode was picked, so the default, continue, applies. It needs no prompt because the scene
    // has text.
    panel->generate();
    ASSERT_TRUE(waitUntil([&] { return !panel->isLoading(); }));
    EXPECT_EQ(panel->errorText(), QStringLiteral("Exception: Local model error 500: overloaded"));
    EXPECT_FALSE(panel->result().has_value());
    // The button must work again after a failure, or the author could not retry by hand.
    EXPECT_TRUE(panel->generateButton()->isEnabled());
    EXPECT_EQ(f.model.requests().size(), 1u);  // no retry

    f.model.script({FakeModelServer::completion(QStringLiteral("Late draft."), 300)});
    panel->generate();
    // Deleting the panel is only a real test once the request has arrived and the delayed reply is
    // still due.
    ASSERT_TRUE(waitUntil([&] { return f.model.requests().size() == 2; }));
    delete panel;
    ASSERT_TRUE(waitUntil([&] { return f.model.answered() == 2; }));
    // Answered means that the server has replied, not that the client has handled it. Draining
    // gives the late reply its chance to run after the panel is gone.
    tessarine_testing::drainEvents();
    EXPECT_EQ(f.editor->state().getPlainText().value_or(QString()), QStringLiteral("The keeper waited.\n"));
}

TEST(AiAssistPanel, AServerReachableLocalModelGoesThroughTheServerWithItsPlatform) {
    Fixture f;
    f.openScene(QStringLiteral("The keeper waited."));
    *f.statuses = {localOllama(f.model.address(), true)};
    f.loadStatuses();
    // The server's answer is a JSON string, hence the inner quotes. The blanks inside them must be
    // trimmed just like those of a direct reply.
    f.server.answerWith({{200, "\"  Drafted by the server.  \""}});
    auto* panel = new AiAssistPanel(f.context(), &f.window);
    panel->generate();
    ASSERT_TRUE(waitUntil([&] { return panel->result().has_value(); })) << panel->errorText().toStdString();
    EXPECT_EQ(*panel->result(), QStringLiteral("Drafted by the server."));
    // The status still carries the model's address, so a panel that ignored the reachable flag
    // would show up here.
    EXPECT_TRUE(f.model.requests().empty());
    ASSERT_EQ(f.server.requests().size(), 1u);
    // The server has to be told which platform was chosen, as it now makes the call in the panel's
    // place.
    EXPECT_NE(f.server.requests()[0].body.find("\"platform\":\"ollama\""), std::string::npos)
        << f.server.requests()[0].body;
    EXPECT_NE(f.server.requests()[0].body.find("\"mode\":\"continue\""), std::string::npos);
}

TEST(AiChatPanel, APersonaChangeOrClearDuringARequestDropsTheLateReply) {
    Fixture f;
    f.openScene(QStringLiteral("The keeper waited."));
    *f.statuses = {localOllama(f.model.address(), false)};
    // One node serves as linked character and as persona, so both uses carry the same id.
    const WorldNode mara = character("Mara Vell", "Lighthouse keeper.");
    f.linked->clear();
    f.linked->push_back(mara);
    f.loadStatuses();
    auto* panel = new AiChatPanel(f.context(), &f.window);
    f.row->addWidget(panel);
    ASSERT_EQ(f.linked->size(), 1u);
    ASSERT_EQ(f.statuses->size(), 1u);

    panel->selectPersona(mara);
    f.model.script({FakeModelServer::completion(QStringLiteral("  I keep the light.  "))});
    panel->composer()->setPlainText(QStringLiteral("  Who are you?  "));
    panel->send();
    // The composer is emptied as soon as the message is sent, not when the reply arrives.
    EXPECT_TRUE(panel->composer()->toPlainText().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return panel->messages().size() == 2; })) << panel->errorText().toStdString();
    EXPECT_EQ(panel->messages()[0].content, QStringLiteral("Who are you?"));
    EXPECT_EQ(panel->messages()[1].content, QStringLiteral("I keep the light."));
    // The prompt combines the trimmed question, the linked characters' block, the persona's name
    // and the persona's profile.
    const QString prompt = AiPrompts::buildChatPrompt({{QStringLiteral("user"), QStringLiteral("Who are you?")}},
                                                      AiPrompts::buildBibleBlock({mara}), QStringLiteral("Mara Vell"),
                                                      QStringLiteral("Name: Mara Vell\nLighthouse keeper."));
    EXPECT_EQ(f.model.requests()[0].body, LocalLlmService::completionBody(QStringLiteral("llama3"), 1024, prompt));

    // Tapping the selected persona keeps the conversation.
    panel->selectPersona(mara);
    EXPECT_EQ(panel->messages().size(), 2u);

    // A persona change while a reply is on its way: the reply belongs to the old conversation.
    f.model.script({FakeModelServer::completion(QStringLiteral("Old reply."), 300)});
    panel->composer()->setPlainText(QStringLiteral("And the storm?"));
    panel->send();
    // The request must be under way before the persona changes; otherwise there would be no late
    // reply to drop.
    ASSERT_TRUE(waitUntil([&] { return f.model.requests().size() == 2; }));
    panel->selectPersona(std::nullopt);
    // The change empties the conversation and ends the sending state at once, without waiting for
    // the old request.
    EXPECT_TRUE(panel->messages().empty());
    EXPECT_FALSE(panel->isSending());
    ASSERT_TRUE(waitUntil([&] { return f.model.answered() == 2; }));
    tessarine_testing::drainEvents();
    // Checked a second time after the reply was answered and events were drained: the old reply
    // must not appear in the new, empty conversation.
    EXPECT_TRUE(panel->messages().empty());

    // "Clear chat" during a request likewise, and a late failure shows nothing either.
    f.model.script({FakeModelServer::Reply{500, "overloaded", "text/plain", 300}});
    panel->composer()->setPlainText(QStringLiteral("Hello"));
    panel->send();
    ASSERT_TRUE(waitUntil([&] { return f.model.requests().size() == 3; }));
    panel->clearChat();
    // The counts run over the whole test, so this third answer is the failure scripted just above.
    ASSERT_TRUE(waitUntil([&] { return f.model.answered() == 3; }));
    tessarine_testing::drainEvents();
    EXPECT_TRUE(panel->messages().empty());
    EXPECT_TRUE(panel->errorText().isEmpty());
}

TEST(AiChatPanel, AFailedSendKeepsTheMessageAndTheNextSendCarriesIt) {
    Fixture f;
    f.openScene(QStringLiteral("The keeper waited."));
    *f.statuses = {localOllama(f.model.address(), false)};
    f.loadStatuses();
    auto* panel = new AiChatPanel(f.context(), &f.window);
    // The replies are used in order, the failure for "First" and the completion for "Second". The
    // blank message sends nothing and so takes no reply from the script.
    f.model.script({FakeModelServer::Reply{500, "overloaded", "text/plain", 0},
                    FakeModelServer::completion(QStringLiteral("Fine."))});
    panel->composer()->setPlainText(QStringLiteral("   "));
    panel->send();
    // A refused message is left in the composer untouched, unlike one that is really sent.
    EXPECT_EQ(panel->composer()->toPlainText(), QStringLiteral("   "));
    EXPECT_TRUE(f.model.requests().empty());
    panel->composer()->setPlainText(QStringLiteral("First"));
    panel->send();
    ASSERT_TRUE(waitUntil([&] { return !panel->isSending(); }));
    EXPECT_EQ(panel->errorText(), QStringLiteral("Exception: Local model error 500: overloaded"));
    ASSERT_EQ(panel->messages().size(), 1u);
    panel->composer()->setPlainText(QStringLiteral("Second"));
    panel->send();
    // Three messages are "First", "Second" and the reply; the failed attempt added no line for its
    // error.
    ASSERT_TRUE(waitUntil([&] { return panel->messages().size() == 3; }));
    EXPECT_TRUE(panel->errorText().isEmpty());
    // Two user lines follow each other because the first never got an answer. No persona is
    // selected, so the block is empty and no name or profile is passed.
    const QString prompt = AiPrompts::buildChatPrompt(
        {{QStringLiteral("user"), QStringLiteral("First")}, {QStringLiteral("user"), QStringLiteral("Second")}},
        QString());
    EXPECT_EQ(f.model.requests()[1].body, LocalLlmService::completionBody(QStringLiteral("llama3"), 1024, prompt));
}

TEST(AiChatPanel, TheServerGetsThePersonaId) {
    Fixture f;
    f.openScene(QStringLiteral("The keeper waited."));
    f.loadStatuses();  // no statuses: the server chooses
    f.server.answerWith({{200, "\"Tell me more.\""}});
    auto* panel = new AiChatPanel(f.context(), &f.window);
    // The node is not among the linked ones, so the id in the request can only come from the
    // selected persona.
    const WorldNode mara = character("Mara Vell", "");
    panel->selectPersona(mara);
    panel->composer()->setPlainText(QStringLiteral("Hi"));
    panel->send();
    ASSERT_TRUE(waitUntil([&] { return panel->messages().size() == 2; })) << panel->errorText().toStdString();
    ASSERT_EQ(f.server.requests().size(), 1u);
    const std::string& body = f.server.requests()[0].body;
    EXPECT_NE(body.find("\"characterNodeId\":\"" + mara.id.toString() + "\""), std::string::npos) << body;
    // With no statuses there is no platform to name, and the field is sent as null instead of
    // being left out.
    EXPECT_NE(body.find("\"platform\":null"), std::string::npos) << body;
}

// Puts a service with a fake engine in place for one scope. The engine is declared first because
// the service points to it and must be destroyed before it. The destructor resets the instance
// while the service still exists.
struct ScopedTts {
    FakeSpeechEngine engine;
    TtsService service{&engine};
    ScopedTts() { TtsService::setInstanceForTesting(&service); }
    ~ScopedTts() { TtsService::setInstanceForTesting(nullptr); }
};

TEST(ReadAloudPanel, PlaysPausesStopsAndStopsWhenClosed) {
    Fixture f;
    // Destroyed before the fixture and its window, which own the panels. That is why the panels
    // are deleted by hand while the fake service is still in place.
    ScopedTts tts;
    f.openScene(QStringLiteral("The keeper climbed the stairs."));
    auto* panel = new ReadAloudPanel(f.context(), &f.window);
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Ready"));
    EXPECT_EQ(panel->multiplierLabel()->text(), QStringLiteral("1.0×"));
    EXPECT_FALSE(panel->stopButton()->isEnabled());

    // The slider position 0.2 is shown as 0.4× and reaches the engine as 0.4 - 1 = -0.6. The small
    // tolerance allows for binary rounding.
    panel->releaseSpeed(0.2);
    EXPECT_EQ(panel->multiplierLabel()->text(), QStringLiteral("0.4×"));
    EXPECT_NEAR(tts.engine.rates.back(), -0.6, 1e-12);
    panel->playButton()->click();
    // The scene's closing line break is not passed to the engine.
    EXPECT_EQ(tts.engine.spoken, QStringList{QStringLiteral("The keeper climbed the stairs.")});
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Reading…"));
    EXPECT_EQ(panel->playButton()->toolTip(), QStringLiteral("Pause"));
    // One button serves both actions: while reading, its tooltip says Pause and a click pauses.
    panel->playButton()->click();
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Paused"));
    // Play again starts the scene from its first word.
    panel->playButton()->click();
    EXPECT_EQ(tts.engine.spoken.size(), 2);
    // The end of the text is reported by the engine, and the panel must return to Ready without a
    // click.
    tts.engine.reportCompleted();
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Ready"));
    // Speech is started again so that the panel is closed while reading. Its destruction has to
    // stop the engine, since no control would be left to do so.
    panel->playButton()->click();
    delete panel;
    EXPECT_EQ(tts.service.state(), TtsState::idle);
    EXPECT_EQ(tts.engine.calls.last(), QStringLiteral("stop"));

    // The speed survives reopening within the run.
    auto* again = new ReadAloudPanel(f.context(), &f.window);
    EXPECT_EQ(again->multiplierLabel()->text(), QStringLiteral("0.4×"));
    delete again;
}

TEST(ReadAloudPanel, NothingToReadAndNoEngine) {
    Fixture f;
    {
        ScopedTts tts;
        // openScene was not called, so the context carries a null editor and there is no text to
        // speak.
        auto* panel = new ReadAloudPanel(f.context(false), &f.window);  // no editor
        panel->playButton()->click();
        EXPECT_EQ(f.messages.back(), QStringLiteral("Nothing to read in this scene yet."));
        EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Ready"));
        EXPECT_TRUE(tts.engine.spoken.isEmpty());
        // Stop is disabled when nothing is being read, and Qt ignores click() on a disabled
        // button, so the engine gets no call.
        panel->stopButton()->click();
        EXPECT_TRUE(tts.engine.calls.isEmpty());
        delete panel;
    }
    {
        ScopedTts tts;
        // Set before the panel is built, because the panel then shows a notice and creates no play
        // button.
        tts.engine.available = false;
        auto* panel = new ReadAloudPanel(f.context(false), &f.window);
        EXPECT_TRUE(panel->findChild<QLabel*>(QStringLiteral("readAloudUnavailable")));
        EXPECT_EQ(panel->playButton(), nullptr);
        delete panel;
        // Closing a panel that had no controls must not send the engine a stop.
        EXPECT_TRUE(tts.engine.calls.isEmpty());
    }
}

}  // namespace
}  // namespace ai_panels_ui
}  // namespace tessarine_studio
