// The AI editor screen with its server (a loopback peer) or a local model server (a fake on
// 127.0.0.1): what each is sent, how the answer shows, how edits land in the excerpt, and what a
// failure or a closed screen leaves.
#include "features/tools/ai_editor_results.h"
#include "features/tools/ai_editor_screen.h"

#include "features/tools/ai_platforms.h"
#include "features/tools/ai_prompts.h"
#include "features/tools/local_llm_service.h"
#include "features/tools/tests/fake_model_server.h"

#include "core/providers/client_provider.h"
#include "core/state/provider_container.h"

#include "protocol/client.h"
#include "protocol/json.h"

#include "tessarine_client/tests/loopback_peer.h"
#include "features/tools/tests/tool_input.h"
#include "test_wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tessarine_studio::tools {
namespace ai_editor_screen_ui {
namespace {

using ai_editor_views::AiEditorOutput;
using tessarine_client::Json;
using tessarine_client::testing::LoopbackPeer;
using tessarine_client::testing::PeerRequest;
using tessarine_client::testing::PeerResponse;
using tessarine_testing::FakeModelServer;
using tessarine_testing::waitUntil;
using tool_tests::press;
using tool_tests::typeKeys;
using tool_tests::redoKey;
using tool_tests::undoKey;

// An answer of the server's text method.
PeerResponse serverText(const std::string& text) { return {200, tessarine_client::dumpJson(Json(text))}; }

// Both edits quote words from the excerpt typed in the first test. Their order, style before
// grammar, is also the order of the filter chips there.
const std::string kTwoEdits =
    R"({"summary":"Found 2 edits.","suggestions":[)"
    R"({"type":"style","original":"very cold","suggested":"cold","explanation":"Cut the intensifier.","severity":"minor"},)"
    R"({"type":"grammar","original":"the the","suggested":"the","explanation":"Doubled.","severity":"moderate"}]})";

// Members are destroyed in reverse order, so the window goes first, and the screen with it, while
// the container and the two servers still exist. Moving window above container would break that.
struct Fixture {
    LoopbackPeer server;
    FakeModelServer model;
    std::shared_ptr<ApiKeyStatuses> statuses = std::make_shared<ApiKeyStatuses>();
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    AiEditorScreen* screen = nullptr;
    int backs = 0;

    explicit Fixture(QSize size = {1200, 800}) {
        auto client = std::make_shared<tessarine_client::Client>(server.address());
        // The provider's lambda shares ownership of the key statuses, and each run returns a copy
        // of what they hold at that time. It therefore reads the same object that useLocalModel()
        // passes on after construction.
        auto s = statuses;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clientProvider.overrideWithValue(client),
            apiKeysProvider.overrideWith([s](Ref) -> QCoro::Task<ApiKeyStatuses> { co_return ApiKeyStatuses(*s); }),
            toolPlatformPrefsProvider.overrideWith(
                [](Ref) -> QCoro::Task<ToolPlatformPrefs> { co_return ToolPlatformPrefs{}; }),
        });
        // The window gets its size before the screen takes over its rect, since no layout here
        // would correct it later. The width matters to the tests: at 420 the screen shows one pane
        // at a time.
        window->resize(size);
        // The callback holds this, so a Fixture must stay where it was built.
        screen = new AiEditorScreen(*container, [this] { ++backs; }, window.get());
        screen->setGeometry(window->rect());
        window->show();
    }

    void useLocalModel() { tool_tests::useLocalOllama(*container, *statuses, model.address()); }

    AiEditorOutput& output() { return *screen->output(); }
    // Real key presses leave undo steps in the excerpt, which the undo checks rely on.
    // setPlainText() clears the undo history instead, so it suits only tests that do not undo.
    void type(const QString& text) {
        screen->excerpt()->setFocus();
        typeKeys(screen->excerpt(), text);
    }
    // Loading must be set by the time the press returns; without that check the wait could see the
    // idle state from before and pass at once. An ASSERT here leaves just this helper, so callers
    // wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void analyzeAndWait() {
        press(screen->analyzeButton());
        ASSERT_TRUE(screen->state().loading);
        ASSERT_TRUE(waitUntil([&] { return !screen->state().loading; }));
    }
    // Finds the first card by its tag in capitals, and returns null when a filter hides it or the
    // reply had no such type. Tests ask again after each step instead of keeping a pointer.
    ai_editor_views::SuggestionCard* card(const char* type) {
        for (auto* c : output().cards())
            if (c->tag()->text() == QString::fromUtf8(type)) return c;
        return nullptr;
    }
    // Reads the newest request, so at least one must have arrived; back() on an empty list is
    // undefined.
    Json lastServerArgs() { return tessarine_client::parseJson(server.requests().back().body); }
};

TEST(AiEditorScreen, AServerAnalysisShowsItsEditsAndAppliesThemAsUndoSteps) {
    Fixture f;
    // The answer is queued before the button is pressed, so the peer has it ready when the request
    // comes in.
    f.server.answerWith({serverText(kTwoEdits)});
    EXPECT_EQ(f.output().view(), AiEditorOutput::View::empty);
    EXPECT_EQ(f.output().emptyLine(),
              QStringLiteral("The model will review your excerpt and surface\nspecific, actionable improvements."));
    EXPECT_FALSE(f.screen->analyzeButton()->isEnabled());
    // The outer spaces stay in the excerpt but are cut from what is sent, and the genre is trimmed
    // likewise. The count is 9 because "the the" is two words.
    f.type(QStringLiteral("  It was very cold and the the wind bit.  "));
    EXPECT_EQ(f.screen->wordCountLabel()->text(), QStringLiteral("9 words"));
    // Off and on again moves Pacing to the end, and the request below must carry that order.
    f.screen->toggleFocusArea(QStringLiteral("Pacing"));
    f.screen->toggleFocusArea(QStringLiteral("Pacing"));
    f.screen->genreField()->setText(QStringLiteral("  gothic  "));
    ASSERT_NO_FATAL_FAILURE(f.analyzeAndWait());

    const Json args = f.lastServerArgs();
    EXPECT_EQ(args.at("method"), "analyzeText");
    EXPECT_EQ(args.at("text"), "It was very cold and the the wind bit.");
    EXPECT_EQ(args.at("focusAreas"), Json::array({"Clarity", "Style", "Pacing"}));
    EXPECT_EQ(args.at("genreContext"), "gothic");
    EXPECT_TRUE(args.at("platform").is_null());
    // Either form will do: no scene id, or a null one.
    EXPECT_TRUE(!args.contains("sceneId") || args.at("sceneId").is_null());

    EXPECT_EQ(f.output().view(), AiEditorOutput::View::results);
    EXPECT_EQ(f.output().title(), QStringLiteral("2 Suggestions"));
    EXPECT_EQ(f.output().subtitle(), QStringLiteral("Found 2 edits."));
    EXPECT_EQ(f.output().applyAllButton()->text(), QStringLiteral("Apply All (2)"));
    QStringList chips;
    // Label and count are joined without a space, so "All2" is the chip All with 2 edits. All
    // comes first, and the types follow in the order in which the reply first names them.
    for (auto* chip : f.output().chips()) chips << chip->label() + QString::number(chip->count());
    EXPECT_EQ(chips, (QStringList{QStringLiteral("All2"), QStringLiteral("Style1"), QStringLiteral("Grammar1")}));
    ASSERT_NE(f.output().styleReport(), nullptr);
    ASSERT_NE(f.card("GRAMMAR"), nullptr);
    EXPECT_EQ(f.card("GRAMMAR")->severityDot()->toolTip(), QStringLiteral("Moderate severity"));

    // One edit is one undo step of the excerpt; undone, its card can be applied again.
    press(f.card("GRAMMAR")->applyButton());
    // The server saw the trimmed text, but the edit lands in the untrimmed one. That works because
    // an edit is found by the words it quotes and not by an offset from the reply.
    EXPECT_EQ(f.screen->excerpt()->toPlainText(), QStringLiteral("  It was very cold and the wind bit.  "));
    EXPECT_TRUE(f.card("GRAMMAR")->isApplied());
    EXPECT_EQ(f.output().applyAllButton()->text(), QStringLiteral("Apply All (1)"));
    f.screen->excerpt()->setFocus();
    // The typed letter must be an undo step of its own. If it merged with the edit, the first undo
    // would take back both and the mark would go too early.
    typeKeys(f.screen->excerpt(), QStringLiteral("x"));
    undoKey(f.screen->excerpt());  // the typing alone
    EXPECT_TRUE(f.card("GRAMMAR")->isApplied());
    // This undo takes back the edit itself, so the card opens again and the button counts two.
    undoKey(f.screen->excerpt());
    EXPECT_EQ(f.screen->excerpt()->toPlainText(), QStringLiteral("  It was very cold and the the wind bit.  "));
    EXPECT_FALSE(f.card("GRAMMAR")->isApplied());
    EXPECT_EQ(f.output().applyAllButton()->text(), QStringLiteral("Apply All (2)"));
    // Redone, the edit stands again and so does its mark; typing after an undo ends that road.
    redoKey(f.screen->excerpt());
    EXPECT_EQ(f.screen->excerpt()->toPlainText(), QStringLiteral("  It was very cold and the wind bit.  "));
    EXPECT_TRUE(f.card("GRAMMAR")->isApplied());
    EXPECT_EQ(f.output().applyAllButton()->text(), QStringLiteral("Apply All (1)"));
    undoKey(f.screen->excerpt());
    EXPECT_FALSE(f.card("GRAMMAR")->isApplied());
    // Typing after an undo discards the redo steps, so the redo that follows changes nothing and
    // must not bring the mark back either.
    typeKeys(f.screen->excerpt(), QStringLiteral("y"));
    redoKey(f.screen->excerpt());
    EXPECT_FALSE(f.card("GRAMMAR")->isApplied());
    undoKey(f.screen->excerpt());  // the "y"
    EXPECT_EQ(f.screen->excerpt()->toPlainText(), QStringLiteral("  It was very cold and the the wind bit.  "));
    EXPECT_FALSE(f.card("GRAMMAR")->isApplied());

    // Apply All under a filter applies the other types too, in one undo step.
    f.screen->setTypeFilter(QStringLiteral("grammar"));
    // The filter only narrows the cards. Apply All still works on both suggestions, so "very cold"
    // is changed although no style card is showing.
    EXPECT_EQ(f.output().cards().size(), 1);
    press(f.output().applyAllButton());
    EXPECT_EQ(f.screen->excerpt()->toPlainText(), QStringLiteral("  It was cold and the wind bit.  "));
    // With nothing left to apply the button hides, while the three chips stay, because applied
    // edits still count towards their type.
    EXPECT_FALSE(f.output().applyAllButton()->isVisibleTo(f.screen));
    EXPECT_EQ(f.output().chips().size(), 3);
    // The filter comes off first so that the loop sees both cards and not just the grammar one.
    f.screen->setTypeFilter(std::nullopt);
    for (auto* c : f.output().cards()) EXPECT_TRUE(c->isApplied());
    // A single undo reverts both replacements, so both marks must clear together.
    undoKey(f.screen->excerpt());
    EXPECT_EQ(f.screen->excerpt()->toPlainText(), QStringLiteral("  It was very cold and the the wind bit.  "));
    for (auto* c : f.output().cards()) EXPECT_FALSE(c->isApplied());

    press(f.screen->backButton());
    EXPECT_EQ(f.backs, 1);
}

TEST(AiEditorScreen, RepliesWithoutEditsAndTheQuickCheck) {
    Fixture f;
    f.type(QStringLiteral("The door was quickly opened. It was slowly closed."));
    f.server.answerWith({serverText(R"({"summary":"Clean.","suggestions":[]})")});
    ASSERT_NO_FATAL_FAILURE(f.analyzeAndWait());
    EXPECT_EQ(f.output().title(), QStringLiteral("0 Suggestions"));
    EXPECT_FALSE(f.output().applyAllButton()->isVisibleTo(f.screen));
    EXPECT_TRUE(f.output().chips().isEmpty());
    // An empty list of suggestions counts as no match even when no filter is set.
    EXPECT_TRUE(f.output().showsNoMatch());

    // This edit names no type and so becomes "style"; the pacing filter then matches nothing.
    f.server.answerWith({serverText(R"({"summary":"One.","suggestions":[{"original":"door","suggested":"gate"}]})")});
    ASSERT_NO_FATAL_FAILURE(f.analyzeAndWait());
    EXPECT_EQ(f.output().title(), QStringLiteral("1 Suggestions"));
    f.screen->setTypeFilter(QStringLiteral("pacing"));
    EXPECT_TRUE(f.output().showsNoMatch());

    // The two analyses above are already on record, so the check compares with this number and not
    // with zero.
    const std::size_t asked = f.server.requests().size();
    press(f.screen->quickCheckButton());
    EXPECT_EQ(f.server.requests().size(), asked);  // nothing leaves the machine
    EXPECT_EQ(f.output().title(), QStringLiteral("Style Report"));
    // 9 words in 2 sentences: 4.5 words each, shown as 5.
    EXPECT_TRUE(f.output().subtitle().endsWith(QStringLiteral(" readability \u00b7 9 words \u00b7 avg 5 words/sentence")))
        << f.output().subtitle().toStdString();
    // The pacing filter set above must not put the no-match line into the report, which has no
    // suggestions to filter.
    EXPECT_FALSE(f.output().showsNoMatch());
    EXPECT_TRUE(f.output().chips().isEmpty());
    ai_editor_views::StyleReportCard* report = f.output().styleReport();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->tile(QStringLiteral("Passive voice"))->property("warning").toBool());  // 2 of 2 sentences
    EXPECT_TRUE(report->tile(QStringLiteral("Adverbs"))->property("warning").toBool());        // 2 of 9 words
    EXPECT_FALSE(report->tile(QStringLiteral("Readability"))->property("warning").toBool());

    // Digits alone give no style statistics: the title is still the report's, but there is no
    // report card and the subtitle falls back to the general line.
    f.screen->excerpt()->setPlainText(QStringLiteral("12 34"));
    press(f.screen->quickCheckButton());
    EXPECT_EQ(f.output().title(), QStringLiteral("Style Report"));
    EXPECT_EQ(f.output().subtitle(), QStringLiteral("Instant on-device style stats."));
    EXPECT_EQ(f.output().styleReport(), nullptr);

    // Spaces alone count as an empty excerpt for both buttons.
    f.screen->excerpt()->setPlainText(QStringLiteral("    "));
    EXPECT_EQ(f.screen->wordCountLabel()->text(), QStringLiteral("0 words"));
    EXPECT_FALSE(f.screen->analyzeButton()->isEnabled());
    EXPECT_FALSE(f.screen->quickCheckButton()->isEnabled());
}

TEST(AiEditorScreen, ALocalModelGetsTheEditorPromptFromThisMachine) {
    Fixture f;
    ASSERT_NO_FATAL_FAILURE(f.useLocalModel());
    f.type(QStringLiteral("It was very cold."));
    // Toggling each entry of a copy removes every chosen area. With none left, the prompt asks for
    // "all aspects of the writing".
    for (const QString& area : QStringList(f.screen->state().focusAreas)) f.screen->toggleFocusArea(area);
    // The reply wraps the JSON in prose and a fence, which the local path cuts away before
    // decoding. The next test shows that a fenced server reply is an error.
    f.model.script({FakeModelServer::completion(QStringLiteral("Here:\n```json\n") + QString::fromStdString(kTwoEdits) +
                                                QStringLiteral("\n```"))});
    ASSERT_NO_FATAL_FAILURE(f.analyzeAndWait());
    EXPECT_TRUE(f.server.requests().empty());
    ASSERT_EQ(f.model.requests().size(), 1u);
    // The expected body is built with the same helpers that production code offers, so the
    // comparison checks the values the screen puts in: the excerpt, no areas and no genre. The
    // wording of the focus line is checked separately.
    const QString prompt = AiPrompts::buildEditorPrompt(QStringLiteral("It was very cold."), {}, QString());
    EXPECT_TRUE(prompt.contains(QStringLiteral("Focus areas: all aspects of the writing")));
    EXPECT_EQ(f.model.requests()[0].body, LocalLlmService::completionBody(QStringLiteral("llama3"), 4096, prompt));
    EXPECT_EQ(f.output().title(), QStringLiteral("2 Suggestions"));
}

TEST(AiEditorScreen, FailuresShowTheirTextAndTryAgain) {
    struct Case {
        const char* name;
        bool local;
        // The answers are set through a function because the servers belong to a Fixture that is
        // built anew for each row, so nothing carries over from one failure to the next.
        std::function<void(Fixture&)> script;
        QString error;  // the start of it
    };
    const std::vector<Case> cases = {
        {"a local model failure", true,
         [](Fixture& f) { f.model.script({FakeModelServer::Reply{500, "overloaded", "text/plain", 0}}); },
         QStringLiteral("Exception: Local model error 500: overloaded")},
        {"a local reply without braces", true,
         [](Fixture& f) { f.model.script({FakeModelServer::completion(QStringLiteral("Looks fine to me."))}); },
         QStringLiteral("Exception: Unexpected response format")},
        {"a fenced server reply", false,
         [](Fixture& f) { f.server.answerWith({serverText("```json\n" + kTwoEdits + "\n```")}); }, QString()},
        {"a server failure", false, [](Fixture& f) { f.server.answerWith({{500, "boom"}}); },
         QStringLiteral("The server ran into a problem. Try again later.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.local) {
            ASSERT_NO_FATAL_FAILURE(f.useLocalModel());
        }
        c.script(f);
        f.type(QStringLiteral("A short excerpt."));
        ASSERT_NO_FATAL_FAILURE(f.analyzeAndWait());
        EXPECT_EQ(f.output().view(), AiEditorOutput::View::error);
        // The fenced server row gives no expected text, and any string starts with an empty one,
        // so this check is what makes sure that an error text is there.
        EXPECT_FALSE(f.output().errorText().isEmpty());
        EXPECT_TRUE(f.output().errorText().startsWith(c.error)) << f.output().errorText().toStdString();
        EXPECT_FALSE(f.screen->state().summary.has_value());
        EXPECT_TRUE(f.screen->state().suggestions.empty());
        // The statistics are there even though the call failed, while summary and suggestions stay
        // unset.
        EXPECT_TRUE(f.screen->state().stats.has_value());
        EXPECT_TRUE(f.screen->analyzeButton()->isEnabled());
    }

    // Try Again runs the same excerpt again, and nothing once it is emptied.
    Fixture f;
    // Two answers serve three presses: the retry with an empty excerpt must send nothing, or it
    // would use up the second answer.
    f.server.answerWith({{500, "boom"}, serverText(kTwoEdits)});
    f.type(QStringLiteral("It was very cold."));
    ASSERT_NO_FATAL_FAILURE(f.analyzeAndWait());
    f.screen->excerpt()->clear();
    press(f.output().retryButton());
    EXPECT_FALSE(f.screen->state().loading);
    // The error stays on show, so the retry button can be pressed again once the text is back.
    EXPECT_EQ(f.output().view(), AiEditorOutput::View::error);
    f.screen->excerpt()->setPlainText(QStringLiteral("It was very cold."));
    press(f.output().retryButton());
    ASSERT_TRUE(waitUntil([&] { return !f.screen->state().loading; }));
    EXPECT_EQ(f.output().title(), QStringLiteral("2 Suggestions"));
}

TEST(AiEditorScreen, ANarrowWindowShowsOnePaneAndAClosedScreenDropsItsAnswer) {
    Fixture f(QSize(420, 800));
    f.type(QStringLiteral("It was very cold."));
    EXPECT_TRUE(f.screen->inputPane()->isVisible());
    EXPECT_FALSE(f.output().isVisible());
    f.server.answerWith({{500, "boom"}});
    ASSERT_NO_FATAL_FAILURE(f.analyzeAndWait());
    EXPECT_TRUE(f.screen->inputPane()->isVisible());  // a failure leaves the input in front
    EXPECT_TRUE(f.screen->viewResultsButton()->isVisible());
    EXPECT_FALSE(f.screen->wordCountLabel()->isVisible());
    f.server.answerWith({serverText(kTwoEdits)});
    ASSERT_NO_FATAL_FAILURE(f.analyzeAndWait());
    // Unlike a failure, a successful answer brings the results to the front by itself.
    EXPECT_FALSE(f.screen->inputPane()->isVisible());
    EXPECT_TRUE(f.output().isVisible());
    EXPECT_TRUE(f.output().editTextButton()->isVisible());
    press(f.output().editTextButton());
    EXPECT_TRUE(f.screen->inputPane()->isVisible());

    // Closed while the model is still thinking: the late answer lands nowhere.
    ASSERT_NO_FATAL_FAILURE(f.useLocalModel());
    f.model.script({FakeModelServer::completion(QString::fromStdString(kTwoEdits), 300)});
    f.screen->setShowInput(true);
    press(f.screen->analyzeButton());
    // Waiting for the request makes sure that the call is under way when the screen is closed, so
    // the answer really does come late.
    ASSERT_TRUE(waitUntil([&] { return f.model.requests().size() == 1; }));
    f.screen->markClosed();
    ASSERT_TRUE(waitUntil([&] { return f.model.answered() == 1; }));
    // answered() tells what the fake server has done, not what the screen has received. Draining
    // the events lets a late answer reach any code that would still handle it; without this the
    // checks below could pass too early.
    tessarine_testing::drainEvents();
    // Loading stays true because the closed screen's state is left alone, even by the end of the
    // call.
    EXPECT_TRUE(f.screen->state().loading);
    // The earlier run had left two edits, so the empty list also shows that they were cleared
    // before this answer came.
    EXPECT_TRUE(f.screen->state().suggestions.empty());
}

}  // namespace
}  // namespace ai_editor_screen_ui
}  // namespace tessarine_studio::tools
