// The Tools section in the whole studio against a local server, as an author works: the four
// cards; the AI editor's analysis on the server with its edits applied, undone and applied all,
// and the quick style check; the same editor on an Ollama connection that only this machine
// reaches (a fake model server), its request and a failure; manuscript analysis of two books;
// and the cards while the server is gone. Screenshots land in the build folder.

#include "signed_up_author.h"
#include "widget_driving.h"

#include "features/tools/ai_editor_results.h"
#include "features/tools/ai_editor_screen.h"
#include "features/tools/ai_platforms.h"
#include "features/tools/ai_prompts.h"
#include "features/tools/manuscript_analysis_screen.h"
#include "features/tools/tests/fake_model_server.h"
#include "features/tools/tools_section.h"

#include "core/providers/core_providers.h"
#include "shell/main_screen/main_content_frame.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"

#include "protocol/client.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/json.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using namespace tessarine_studio::tools;
using ai_editor_views::AiEditorOutput;
using tessarine_testing::await;
using tessarine_testing::click;
using tessarine_testing::FakeModelServer;
using tessarine_testing::saveShot;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

// A new book arrives with one draft, and that draft already has a chapter with a scene. Ember gets
// a second chapter with its own first scene, so its analysis counts 2 chapters and 2 scenes, while
// Ash stays at 1 and 1. Ember is created first and is expected first in the book choice.
void seedTwoBooks(tessarine_client::Client& c, const tessarine_client::Project& project) {
    const auto ember = await(c.projects.createBook(tessarine_client::NewBookRequest{.project = project, .title = "Ember"}));
    const auto drafts = await(c.projects.getDraftsForBook(ember.id));
    ASSERT_EQ(drafts.size(), 1u);
    await(c.projects.createChapter(
        tessarine_client::NewChapterRequest{.draftId = drafts.begin()->id, .title = "Embers", .skipInitialScene = false}));
    await(c.projects.createBook(tessarine_client::NewBookRequest{.project = project, .title = "Ash"}));
}

// The base class provides the server, the signed-up author and the running studio; this class
// turns AI on and moves to the Tools section. The accessors look their widget up on each call
// instead of keeping it, because opening a card builds a new tool screen and going back removes
// it.
class AiToolsE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    AiToolsE2E()
        : SignedUpAuthorWithProject(
              {.email = "tools@example.com", .projectName = "Embers", .size = QSize(1440, 900), .seed = &seedTwoBooks}) {}

    // An ASSERT inside a helper returns only from that helper. The wrappers pass the failure on,
    // so SetUp stops at the first step that fails.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedUpAuthorWithProject::SetUp());
        ASSERT_NO_FATAL_FAILURE(tessarine_testing::turnAiOn(*studio));
        ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::tools));
        ASSERT_TRUE(tools());
    }

    ToolsSection* tools() {
        return dynamic_cast<ToolsSection*>(main()->contentFrame()->screenAt(contentPosition(TessarineSection::tools)));
    }
    // Null while the landing page or the other tool is showing. output(), excerpt() and analyze()
    // use the result unchecked, so they need the AI editor to be open.
    AiEditorScreen* editor() { return qobject_cast<AiEditorScreen*>(tools()->toolScreen()); }
    ManuscriptAnalysisScreen* analysis() { return qobject_cast<ManuscriptAnalysisScreen*>(tools()->toolScreen()); }
    AiEditorOutput& output() { return *editor()->output(); }
    // Returns the first card with this tag, or null when there is none, so a test does not depend
    // on the order of the cards.
    ai_editor_views::SuggestionCard* card(const char* tag) {
        for (auto* c : output().cards())
            if (c->tag()->text() == QString::fromUtf8(tag)) return c;
        return nullptr;
    }
    QString excerpt() { return editor()->excerpt()->toPlainText(); }
    // Relies on loading being set by the time the click returns; otherwise the wait would end at
    // once on the previous state. It does not judge the outcome, since the test uses it for
    // failures too.
    void analyze() {
        click(editor()->analyzeButton());
        ASSERT_TRUE(waitForServer([&] { return !editor()->state().loading; }));
    }
    // Label and count as one text, such as "Style 1", in the order of the chips, so a single
    // comparison covers all three.
    QStringList chips() {
        QStringList out;
        for (auto* chip : output().chips()) out << chip->label() + QLatin1Char(' ') + QString::number(chip->count());
        return out;
    }
    // True only when all cards agree. With mixed cards both cardsOffline(true) and
    // cardsOffline(false) are false, so one is not the negation of the other. An empty list would
    // pass either way, which is why the test first counts the four cards.
    bool cardsOffline(bool offline) {
        for (ToolCard* c : tools()->cards())
            if (c->isOffline() != offline) return false;
        return true;
    }
};

TEST_F(AiToolsE2E, TheAuthorsAiToolsOnTheServerAndOnALocalModel) {
    ASSERT_EQ(tools()->cards().size(), 4);
    ASSERT_TRUE(waitUntil([&] { return cardsOffline(false); }));
    saveShot(*studio, QStringLiteral("landing_online"));

    // The AI editor on the server: an intensifier and a doubled word.
    QTest::mouseClick(tools()->card(QStringLiteral("AI Editor")), Qt::LeftButton);
    ASSERT_TRUE(editor());
    // Five words and eight make the 13 counted below. "very" is the style suggestion and the
    // doubled "the" the grammar one.
    const QString text = QStringLiteral("The lamp was very cold. It was the the end of the watch.");
    editor()->excerpt()->setFocus();
    QTest::keyClicks(editor()->excerpt(), text);
    EXPECT_EQ(editor()->wordCountLabel()->text(), QStringLiteral("13 words"));
    ASSERT_NO_FATAL_FAILURE(analyze());
    ASSERT_EQ(output().view(), AiEditorOutput::View::results) << output().errorText().toStdString();
    EXPECT_EQ(output().title(), QStringLiteral("2 Suggestions"));
    EXPECT_EQ(output().subtitle(), QStringLiteral("Found 2 edits."));
    EXPECT_EQ(chips(), (QStringList{QStringLiteral("All 2"), QStringLiteral("Style 1"), QStringLiteral("Grammar 1")}));
    saveShot(*studio, QStringLiteral("results_wide"));

    ASSERT_TRUE(card("GRAMMAR"));
    click(card("GRAMMAR")->applyButton());
    EXPECT_EQ(excerpt(), QStringLiteral("The lamp was very cold. It was the end of the watch."));
    // The click on the card may have moved the focus, so it goes back to the excerpt before
    // Ctrl+Z. One undo must restore the text and also mark the card as not applied.
    editor()->excerpt()->setFocus();
    QTest::keyClick(editor()->excerpt(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(excerpt(), text);
    EXPECT_FALSE(card("GRAMMAR")->isApplied());
    // The undone edit is available again, so both are applied here. Each removes a word, which
    // takes the excerpt from 13 words to 11, and neither may disturb the place of the other.
    click(output().applyAllButton());
    EXPECT_EQ(excerpt(), QStringLiteral("The lamp was cold. It was the end of the watch."));
    for (auto* c : output().cards()) EXPECT_TRUE(c->isApplied());
    // Asks whether the button would show within the editor, regardless of whether the window
    // itself is visible.
    EXPECT_FALSE(output().applyAllButton()->isVisibleTo(editor()));
    saveShot(*studio, QStringLiteral("results_applied"));

    // The quick check stays on this machine.
    click(editor()->quickCheckButton());
    EXPECT_EQ(output().title(), QStringLiteral("Style Report"));
    // The edited excerpt has sentences of 4 and 7 words: 11 in all, and an average of 5.5 that is
    // shown as 6.
    EXPECT_EQ(output().subtitle(), QStringLiteral("Very easy readability \u00b7 11 words \u00b7 avg 6 words/sentence"));
    EXPECT_TRUE(output().styleReport());

    // A narrow window shows the results alone after an analysis. The studio itself does not go
    // below the width its other sections need, so the editor stands in a window of its own here,
    // on the studio's providers and server.
    {
        QWidget narrowWindow;
        narrowWindow.resize(420, 820);
        // Owned by the window on the stack, so it is deleted at the end of this block, while the
        // container it uses lives on with the studio.
        auto* narrow = new AiEditorScreen(container(), {}, &narrowWindow);
        narrow->setGeometry(narrowWindow.rect());
        narrowWindow.show();
        narrow->excerpt()->setFocus();
        QTest::keyClicks(narrow->excerpt(), text);
        EXPECT_TRUE(narrow->inputPane()->isVisible());
        EXPECT_FALSE(narrow->output()->isVisible());
        click(narrow->analyzeButton());
        // Waits on this editor's own state, because analyze() works on the one inside the studio.
        ASSERT_TRUE(waitForServer([&] { return !narrow->state().loading; }));
        EXPECT_FALSE(narrow->inputPane()->isVisible());
        EXPECT_TRUE(narrow->output()->isVisible());
        EXPECT_EQ(narrow->output()->title(), QStringLiteral("2 Suggestions"));
        saveShot(narrowWindow, QStringLiteral("results_narrow"));
        // Going back to the text does not discard the results: a button to return to them is
        // offered.
        click(narrow->output()->editTextButton());
        EXPECT_TRUE(narrow->inputPane()->isVisible());
        EXPECT_TRUE(narrow->viewResultsButton()->isVisible());
    }

    // The server gone: the failure reads as the studio's other screens say it, not as the call's
    // own wording, and the excerpt stays.
    machine.server.kill();
    ASSERT_NO_FATAL_FAILURE(analyze());
    EXPECT_EQ(output().view(), AiEditorOutput::View::error);
    EXPECT_EQ(output().errorText(), QStringLiteral("Could not reach the server."));
    EXPECT_EQ(excerpt(), QStringLiteral("The lamp was cold. It was the end of the watch."));
    saveShot(*studio, QStringLiteral("editor_server_gone"));
    // The server has to be back before the next step, which stores a connection on it.
    machine.server.restart();

    // An Ollama connection that only this machine reaches: the request goes from here.
    FakeModelServer model;
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::connectLocalOllama(*studio, model.address()));
    // The editor has stayed open since before the connection was made, so this waits until it has
    // taken the connection in.
    ASSERT_TRUE(waitForServer([&] {
        auto* platform = editor()->findChild<QWidget*>(QStringLiteral("toolPlatformDropdown"));
        return platform && platform->isVisible();
    }));
    // Pacing is chosen to begin with: the first click takes it off and the second puts it back at
    // the end of the list. The order matters because the request lists the areas in the same
    // order.
    click(editor()->focusChip(QStringLiteral("Pacing")));
    click(editor()->focusChip(QStringLiteral("Pacing")));
    EXPECT_EQ(editor()->state().focusAreas,
              (QStringList{QStringLiteral("Clarity"), QStringLiteral("Style"), QStringLiteral("Pacing")}));
    // The JSON comes inside a code fence with a sentence before it, so the editor has to pick it
    // out of the reply. The excerpt no longer contains "the the", yet the suggestion is still
    // counted.
    model.script({FakeModelServer::completion(QStringLiteral(
        "Here is the review.\n```json\n{\"summary\":\"Vivid.\",\"suggestions\":[{\"type\":\"clarity\",\"original\":"
        "\"the the\",\"suggested\":\"the\",\"explanation\":\"Typo.\",\"severity\":\"significant\"}]}\n```"))});
    ASSERT_NO_FATAL_FAILURE(analyze());
    // The model server is new and this is its first request, so storing the connection did not
    // contact it.
    ASSERT_EQ(model.requests().size(), 1u);
    const auto body = tessarine_client::parseJson(model.requests()[0].body.toStdString());
    EXPECT_EQ(body.at("max_tokens"), 4096);
    EXPECT_TRUE(QString::fromStdString(body.at("messages")[0].at("content").get<std::string>())
                    .contains(QStringLiteral("Focus areas: Clarity, Style, Pacing")));
    EXPECT_EQ(output().title(), QStringLiteral("1 Suggestions"));
    EXPECT_EQ(output().subtitle(), QStringLiteral("Vivid."));
    // The local failure keeps the model server's status and text, unlike the general message shown
    // when the studio's own server was gone.
    model.script({FakeModelServer::Reply{500, "the model is loading", "text/plain", 0}});
    ASSERT_NO_FATAL_FAILURE(analyze());
    EXPECT_EQ(output().errorText(), QStringLiteral("Exception: Local model error 500: the model is loading"));
    EXPECT_TRUE(output().retryButton()->isVisible());
    EXPECT_EQ(output().retryButton()->text(), QStringLiteral("Try Again"));

    // Back and in again: nothing of it is left.
    click(editor()->backButton());
    ASSERT_TRUE(waitUntil([&] { return tools()->toolScreen() == nullptr && tools()->landing()->isVisible(); }));
    QTest::mouseClick(tools()->card(QStringLiteral("AI Editor")), Qt::LeftButton);
    ASSERT_TRUE(editor());
    EXPECT_TRUE(excerpt().isEmpty());
    EXPECT_EQ(output().view(), AiEditorOutput::View::empty);
    click(editor()->backButton());

    // Manuscript analysis of the first book, then the second.
    ASSERT_TRUE(waitUntil([&] { return tools()->landing()->isVisible(); }));
    QTest::mouseClick(tools()->card(QStringLiteral("Manuscript Analysis")), Qt::LeftButton);
    ASSERT_TRUE(analysis());
    // The books load after the screen opens, so the analysis starts only once both can be chosen.
    ASSERT_TRUE(waitForServer([&] { return analysis()->bookChoice()->count() == 2; }));
    EXPECT_EQ(analysis()->bookChoice()->currentText(), QStringLiteral("Ember"));
    click(analysis()->analyzeButton());
    ASSERT_TRUE(waitForServer([&] { return !analysis()->isAnalyzing(); }));
    ASSERT_EQ(analysis()->body(), ManuscriptAnalysisScreen::Body::report) << analysis()->error().value_or(QString()).toStdString();
    const auto& report = *analysis()->report();
    EXPECT_EQ(report.summary, QStringLiteral("\"Ember\" has a clear premise.\nIts opening sets the tone."));
    EXPECT_FALSE(report.strengths.isEmpty());
    EXPECT_FALSE(report.concerns.isEmpty());
    EXPECT_FALSE(report.nextSteps.isEmpty());
    ASSERT_EQ(report.sections.size(), 1u);
    EXPECT_EQ(report.sections[0].assessment, QStringLiteral("2 chapters, 2 scenes"));
    // Gathers the headings in the order of the widget tree, so a missing, repeated or misplaced
    // part of the report fails the comparison.
    QStringList titles;
    for (auto* label : analysis()->reportView()->findChildren<QLabel*>())
        if (label->objectName() == QLatin1String("cardTitle") || label->objectName() == QLatin1String("sectionTitle"))
            titles << label->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("STRENGTHS"), QStringLiteral("CONCERNS"), QStringLiteral("STRUCTURE"),
                                   QStringLiteral("NEXT STEPS")}));
    saveShot(*studio, QStringLiteral("report_ember"));

    // The Down key moves a closed combo box to its next entry, so no popup has to be opened.
    analysis()->bookChoice()->setFocus();
    QTest::keyClick(analysis()->bookChoice(), Qt::Key_Down);
    ASSERT_EQ(analysis()->bookChoice()->currentText(), QStringLiteral("Ash"));
    // Choosing another book drops the report on Ember, so the first book's findings never stand
    // under the second book's name.
    EXPECT_EQ(analysis()->body(), ManuscriptAnalysisScreen::Body::prompt);
    click(analysis()->analyzeButton());
    ASSERT_TRUE(waitForServer([&] { return !analysis()->isAnalyzing(); }));
    ASSERT_EQ(analysis()->body(), ManuscriptAnalysisScreen::Body::report);
    EXPECT_TRUE(analysis()->report()->summary.startsWith(QStringLiteral("\"Ash\"")));
    EXPECT_EQ(analysis()->report()->sections[0].assessment, QStringLiteral("1 chapter, 1 scene"));
    saveShot(*studio, QStringLiteral("report_ash"));
    click(analysis()->backButton());
    ASSERT_TRUE(waitUntil([&] { return tools()->landing()->isVisible(); }));

    // The server goes away: the cards take no taps until it is back.
    machine.server.kill();
    // The studio notices the lost server only after a while, so the cards are polled rather than
    // checked at once.
    ASSERT_TRUE(waitForServer([&] { return cardsOffline(true); }));
    EXPECT_EQ(tools()->card(QStringLiteral("AI Editor"))->actionText(), QStringLiteral("Requires internet connection"));
    saveShot(*studio, QStringLiteral("landing_offline"));
    // The click is sent all the same, to show that an offline card opens nothing.
    QTest::mouseClick(tools()->card(QStringLiteral("AI Editor")), Qt::LeftButton);
    EXPECT_EQ(tools()->toolScreen(), nullptr);
    machine.server.restart();
    // The cards must recover by themselves: nothing is reloaded or reopened between the restart
    // and this wait.
    ASSERT_TRUE(waitForServer([&] { return cardsOffline(false); }));
    QTest::mouseClick(tools()->card(QStringLiteral("AI Editor")), Qt::LeftButton);
    EXPECT_TRUE(editor());
}

}  // namespace
