// The review: summary, selection, accepting, re-runs (unchanged, replaced, failed), element labels
// and the source trace; and the source dialog.

#include "features/story_assist/layout_suggestion_engine.h"
#include "features/story_assist/story_assist_dialog.h"
#include "features/story_assist/story_beat_parser.h"

#include "ui/components/dialogs/tessarine_dialog.h"
#include "core/state/guarded.h"
#include "ui/components/shell_message.h"

#include "test_wait.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_testing::waitUntil;

const PageSizeMetrics kPage{576, 720, 36};

// Gives the whole proposal, with its warnings, because the summary of the review shows them as
// well as the pages.
LayoutProposal comicProposal(const QString& script) {
    return LayoutSuggestionEngine::suggestForComic(StoryBeatParser::parseFreeformText(script), kPage,
                                                   QStringLiteral("leftToRight"));
}

// The digest is computed from the same text, so a source made here is consistent in itself. Tests
// that never re-run pass an empty text, whatever script their proposal came from.
StorySourceModel sourceOf(const QString& kind, const QString& text) {
    return {QStringLiteral("Storm"), kind, text, StorySourceModel::computeContentDigest(text)};
}

// Wraps a ready value as a task. It is taken by value, so it lives in the coroutine and not in the
// caller's frame.
template <typename T>
QCoro::Task<T> answer(T value) {
    co_return value;
}

QCoro::Task<void> done() { co_return; }

// The outer optional tells whether the task has ended, the inner one is its answer, which is empty
// after a cancel. out is written when the task ends, so it must still exist then.
QCoro::Task<void> collect(QCoro::Task<std::optional<QString>> task, std::optional<std::optional<QString>>* out) {
    *out = co_await std::move(task);
}

// The co_return after the throw makes this a coroutine. The exception is therefore kept in the
// task and comes out where the dialog awaits it, not at the call.
QCoro::Task<StoryAssistRerunResult> failing(QString) {
    throw std::runtime_error("boom");
    co_return StoryAssistRerunResult{};
}

class StoryAssistDialogTest : public ::testing::Test {
protected:
    // The window is shown because Qt reports a child as visible only when its parents are, and
    // many checks below ask isVisible. Its size also limits how many page tiles fit on a screen.
    StoryAssistDialogTest() {
        window_.resize(900, 700);
        window_.show();
    }
    // The dialog is a child of window_, which deletes it at the latest when the fixture goes. The
    // default re-run action answers with a default result, for tests that do not press the button.
    StoryAssistDialog* open(LayoutProposal proposal, StorySourceModel source,
                            StoryAssistRerunAction rerun = [](QString) { return answer(StoryAssistRerunResult{}); }) {
        auto* dialog = new StoryAssistDialog(
            std::move(source), std::move(proposal),
            [this](std::vector<ProposalPage> pages) {
                // Keeps a copy of the pages handed over, then reports success at once through a
                // finished task.
                accepted_ = pages;
                return done();
            },
            std::move(rerun), &window_);
        dialog->setGeometry(window_.rect());
        dialog->show();
        return dialog;
    }
    // The dialog open over the window now; one closed a moment ago may not be deleted yet.
    TessarineDialog* openDialog() {
        // The search goes through all levels below the window, so a dialog opened by the review is
        // found too. The result is null when none is open, which the callers poll for.
        for (auto* d : window_.findChildren<TessarineDialog*>())
            if (!d->isClosed()) return d;
        return nullptr;
    }
    // QAbstractButton as the default type covers push buttons and check boxes alike. An unknown
    // name gives null, which one test uses to show that a button is absent.
    template <typename T = QAbstractButton>
    T* find(QWidget* in, const QString& name) {
        return in->findChild<T*>(name);
    }
    // Types the text into the source dialog the re-run opened and presses "Generate layout".
    void answerSourceDialog(const QString& text) {
        // A failed ASSERT leaves only this helper, not the test that called it, and needs a void
        // function. The dialog is waited for because the re-run may open it after the click has
        // returned.
        TessarineDialog* source = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (source = openDialog()) != nullptr; }));
        EXPECT_EQ(source->title(), u"Paste a comic script");
        source->findChild<QPlainTextEdit*>(QStringLiteral("story-assist-source"))->setPlainText(text);
        source->findChild<QPushButton*>(QStringLiteral("story-assist-generate"))->click();
    }

    QWidget window_;
    // Empty until the accept callback runs, so a call with no pages can be told from no call.
    std::optional<std::vector<ProposalPage>> accepted_;
};

TEST_F(StoryAssistDialogTest, EmptyProposal) {
    auto* dialog = open(LayoutProposal{}, sourceOf(QStringLiteral("comic"), {}));
    EXPECT_EQ(find<QLabel>(dialog, QStringLiteral("story-assist-page-count"))->text(), u"0 pages");
    EXPECT_EQ(find<QLabel>(dialog, QStringLiteral("story-assist-art-count"))->text(), u"0 art placeholders");
    // At zero the warning label is still there but hidden, while the other two counts show their
    // 0.
    EXPECT_FALSE(find<QLabel>(dialog, QStringLiteral("story-assist-warnings"))->isVisible());
    bool nothing = false;
    // This label is looked up by its text. It must also be visible, since a hidden one with the
    // same words would prove nothing.
    for (auto* label : dialog->findChildren<QLabel*>())
        nothing |= label->text() == u"Nothing to review yet." && label->isVisible();
    EXPECT_TRUE(nothing);
    // With no pages there is nothing to accept or reject, so all three actions are disabled.
    for (const char* name : {"reject-all", "accept-selected", "accept-all"})
        EXPECT_FALSE(find(dialog, QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_EQ(find(dialog, QStringLiteral("accept-selected"))->text(), u"Accept selected (0)");
}

TEST_F(StoryAssistDialogTest, SummaryCountsArtAndWarnings) {
    // Eight unmarked lines land on one page with six panels, so the art count is 6 and not 8, and
    // the engine adds one warning.
    const auto proposal = comicProposal(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"));
    auto* dialog = open(proposal, sourceOf(QStringLiteral("comic"), {}));
    EXPECT_EQ(find<QLabel>(dialog, QStringLiteral("story-assist-page-count"))->text(), u"1 page");
    EXPECT_EQ(find<QLabel>(dialog, QStringLiteral("story-assist-art-count"))->text(), u"6 art placeholders");
    auto* warnings = find<QLabel>(dialog, QStringLiteral("story-assist-warnings"));
    EXPECT_TRUE(warnings->isVisible());
    EXPECT_EQ(warnings->text(), u"1 warning");
    // The label gives only the number; the wording of the warning is in its tool tip.
    EXPECT_EQ(warnings->toolTip(), proposal.warnings.at(0));
    // Picture-book placeholders stand on the page itself and count too.
    auto* book = open(LayoutSuggestionEngine::suggestForPictureBook(
                          StoryBeatParser::parseFreeformText(QStringLiteral("// fox\nOnce.")), kPage),
                      sourceOf(QStringLiteral("picture-book"), {}));
    // The note gives the one image, and the count uses the singular form.
    EXPECT_EQ(find<QLabel>(book, QStringLiteral("story-assist-art-count"))->text(), u"1 art placeholder");
}

TEST_F(StoryAssistDialogTest, AcceptSelectedHandsOverThePagesInProposalOrder) {
    auto* dialog = open(comicProposal(QStringLiteral("[PAGE 1]\na\n[PAGE 2]\nb\n[PAGE 3]\nc")),
                        sourceOf(QStringLiteral("comic"), {}));
    QPointer<StoryAssistDialog> guard(dialog);
    // Page 3 is chosen before page 1, so a selection kept in click order would hand the pages over
    // the wrong way round. The button on the tile and the check box both change the same
    // selection, and neither hands anything over yet.
    find(dialog, QStringLiteral("accept-page-3"))->click();
    find(dialog, QStringLiteral("story-page-check-1"))->click();
    EXPECT_EQ(find(dialog, QStringLiteral("accept-selected"))->text(), u"Accept selected (2)");
    // Rejecting takes page 3 out and accepting puts it back, which must leave two pages and no
    // duplicate.
    find(dialog, QStringLiteral("reject-page-3"))->click();
    find(dialog, QStringLiteral("accept-page-3"))->click();
    find(dialog, QStringLiteral("accept-selected"))->click();
    // Accepting goes through a task, so the result is waited for instead of read right after the
    // click.
    ASSERT_TRUE(waitUntil([&] { return dialog->accepted().has_value(); }));
    ASSERT_TRUE(accepted_);
    ASSERT_EQ(accepted_->size(), 2u);
    EXPECT_EQ((*accepted_)[0].number, 1);
    EXPECT_EQ((*accepted_)[1].number, 3);
    EXPECT_EQ(dialog->accepted()->size(), 2u);
}

TEST_F(StoryAssistDialogTest, RejectAllEmptiesTheSelection) {
    auto* dialog = open(comicProposal(QStringLiteral("[PAGE 1]\na\n[PAGE 2]\nb")), sourceOf(QStringLiteral("comic"), {}));
    // toggle takes the page number, which counts from 1, not an index.
    dialog->toggle(1, true);
    dialog->toggle(2, true);
    find(dialog, QStringLiteral("reject-all"))->click();
    EXPECT_TRUE(dialog->selection().empty());
    EXPECT_FALSE(find(dialog, QStringLiteral("accept-selected"))->isEnabled());
    // The check box was ticked by toggle and not by a click, so this also shows that it follows
    // the selection.
    EXPECT_FALSE(find(dialog, QStringLiteral("story-page-check-1"))->isChecked());
}

TEST_F(StoryAssistDialogTest, ReRunReplacedUnchangedAndFailed) {
    const QString text = QStringLiteral("[PAGE 1]\nHero: Hi");
    StoryAssistRerunResult replaced{StoryAssistRerunStatus::replaced,
                                    comicProposal(QStringLiteral("[PAGE 1]\na\n[PAGE 2]\nb")),
                                    sourceOf(QStringLiteral("comic"), QStringLiteral("new")), std::nullopt};
    // A queue of answers: the first re-run gets a default result, which the dialog treats as
    // unchanged, and the second gets the replacement.
    std::vector<StoryAssistRerunResult> answers{StoryAssistRerunResult{}, replaced};
    auto* dialog = open(comicProposal(text), sourceOf(QStringLiteral("comic"), text), [&answers](QString) {
        // The answer is copied before erase, because a reference to the front would then point at
        // another element.
        auto next = answers.front();
        answers.erase(answers.begin());
        return answer(next);
    });
    // One page is selected so that the test can tell a selection that is kept from one that is
    // cleared.
    dialog->toggle(1, true);
    // Blank text does nothing.
    find(dialog, QStringLiteral("story-assist-rerun"))->click();
    answerSourceDialog(QStringLiteral("  \n"));
    // Both answers are still in the queue, so the blank text did not reach the re-run action.
    EXPECT_EQ(answers.size(), 2u);

    find(dialog, QStringLiteral("story-assist-rerun"))->click();
    answerSourceDialog(text);
    // The queue shrinks as soon as the action is called, but the dialog is done only when
    // isRegenerating turns false. Both are needed before its message is read.
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 1 && !dialog->isRegenerating(); }));
    EXPECT_EQ(currentShellMessage(dialog), QString::fromUtf16(u"Source unchanged \u2014 layout is up to date."));
    // An unchanged source keeps the proposal, so the choice made before the re-run stays.
    EXPECT_EQ(dialog->selection().size(), 1u);

    find(dialog, QStringLiteral("story-assist-rerun"))->click();
    answerSourceDialog(text + u' ');
    // The second answer has two pages where the first proposal had one, so the page count shows
    // when the replacement has arrived.
    ASSERT_TRUE(waitUntil([&] { return dialog->proposal().pages.size() == 2; }));
    // A new proposal starts with nothing selected. A page number kept from the old one could now
    // mean a different page.
    EXPECT_TRUE(dialog->selection().empty());
    // The source comes from the result and not from what was typed, which was the old script with
    // a space added.
    EXPECT_EQ(dialog->source().text, u"new");
    EXPECT_EQ(currentShellMessage(dialog), u"Regenerated from the updated source (2 pages). Review and accept.");
    EXPECT_EQ(find<QLabel>(dialog, QStringLiteral("story-assist-page-count"))->text(), u"2 pages");
}

TEST_F(StoryAssistDialogTest, FailedReRunIsShownAndKeepsTheProposal) {
    const QString text = QStringLiteral("[PAGE 1]\nHero: Hi");
    auto* dialog = open(comicProposal(text), sourceOf(QStringLiteral("comic"), text), failing);
    find(dialog, QStringLiteral("story-assist-rerun"))->click();
    // Any text that is not blank will do, since the action throws whatever it gets.
    answerSourceDialog(QStringLiteral("x"));
    auto* error = find<QLabel>(dialog, QStringLiteral("story-assist-error"));
    // The error label exists from the start, so the test waits for it to be shown, not to be
    // created.
    ASSERT_TRUE(waitUntil([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), u"Story assist failed: boom");
    // The failure has to end the busy state as well. Otherwise the button would stay disabled and
    // the user could not try again.
    EXPECT_FALSE(dialog->isRegenerating());
    EXPECT_TRUE(find(dialog, QStringLiteral("story-assist-rerun"))->isEnabled());
    EXPECT_EQ(dialog->proposal().pages.size(), 1u);
}

TEST_F(StoryAssistDialogTest, ElementLabelsAndTheSourceTrace) {
    auto* dialog = open(comicProposal(QStringLiteral("[PAGE 2]\nJust words\n: x")), sourceOf(QStringLiteral("comic"), {}));
    // The 1 in these names belongs to the proposal, although the script says [PAGE 2]. The 2 is
    // kept in the source reference.
    EXPECT_EQ(find<QLabel>(dialog, QStringLiteral("story-element-art-1-0"))->text(), u"Artwork placeholder");
    EXPECT_EQ(find<QLabel>(dialog, QStringLiteral("story-element-caption-1-0-0"))->text(), u"Just words");
    // Comic artwork has no source reference, so there is no button to trace it.
    EXPECT_EQ(find(dialog, QStringLiteral("source-trace-art-1-0")), nullptr);
    find(dialog, QStringLiteral("source-trace-caption-1-0-0"))->click();
    TessarineDialog* trace = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (trace = openDialog()) != nullptr; }));
    EXPECT_EQ(trace->title(), u"Source reference");
    // U+2026 is the ellipsis. The trace names page 2, the number in the script, and not the 1 in
    // the element's name.
    EXPECT_EQ(trace->findChild<QLabel*>(QStringLiteral("story-source-text"))->text(),
              QString::fromUtf16(u"\u2026\npage 2\n\u2026"));
    trace->closeWith(std::nullopt);

    ProposalPage page;
    // Built by hand so that the element ids are known: a label is named "story-element-" followed
    // by the id.
    page.kind = QStringLiteral("picture-book");
    ProposalElement image;
    image.id = QStringLiteral("img");
    image.kind = QStringLiteral("image");
    // An empty note counts as none, and the label falls back to the general words.
    image.metadata["note"] = "";
    ProposalElement balloon;
    balloon.id = QStringLiteral("b");
    balloon.kind = QStringLiteral("balloon");
    balloon.text = QStringLiteral("Alone");
    ProposalElement text;
    text.id = QStringLiteral("t");
    text.kind = QStringLiteral("text");
    // The label joins the inserts of the delta, "Hello " and "fox\n", and keeps the line break at
    // the end.
    text.delta = QStringLiteral(R"([{"insert":"Hello "},{"insert":"fox\n"}])");
    page.elements = {image, balloon, text};
    LayoutProposal one;
    one.pages = {page};
    auto* other = open(one, sourceOf(QStringLiteral("picture-book"), {}));
    EXPECT_EQ(find<QLabel>(other, QStringLiteral("story-element-img"))->text(), u"Artwork placeholder");
    EXPECT_EQ(find<QLabel>(other, QStringLiteral("story-element-b"))->text(), u"Alone");
    EXPECT_EQ(find<QLabel>(other, QStringLiteral("story-element-t"))->text(), u"Hello fox\n");
}

TEST_F(StoryAssistDialogTest, LongProposalsMakeTheirTilesAsTheListScrolls) {
    // Several batches of tiles: enough to scroll through, few enough for a debug build under load.
    constexpr int kPages = 60;
    QString script;
    for (int page = 1; page <= kPages; ++page) script += QStringLiteral("[PAGE %1]\nHero: line %1\n").arg(page);
    auto* dialog = open(comicProposal(script), sourceOf(QStringLiteral("comic"), script));
    // Lets the pending events run, so that the tiles made on opening are there before they are
    // counted.
    tessarine_testing::drainEvents();
    const int first = dialog->builtPageTiles();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, kPages);
    auto* list = dialog->findChild<QScrollArea*>(QStringLiteral("story-assist-pages"));
    // Every poll scrolls to the end again, because new tiles make the list longer and move its
    // maximum. Scrolling once would stop at the end of the first batch.
    ASSERT_TRUE(waitUntil([&] {
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        return dialog->builtPageTiles() == kPages;
    }));
    // Accepting all takes every page, built or not.
    find(dialog, QStringLiteral("accept-all"))->click();
    ASSERT_TRUE(waitUntil([&] { return accepted_.has_value(); }));
    // The count is that of the proposal, which does not depend on how many tiles exist.
    EXPECT_EQ(accepted_->size(), std::size_t(kPages));
}

// Pages of five full panels: one tile nearly fills the list, so opening makes only the tiles of
// the first screen and one more screen, not a fixed batch; scrolling makes the rest.
TEST_F(StoryAssistDialogTest, LongPagesOpenWithTheTilesOfTheFirstScreens) {
    constexpr int kPages = 40;
    QString script;
    for (int page = 1; page <= kPages; ++page) {
        script += QStringLiteral("[PAGE %1]\n").arg(page);
        // Each panel has a note and six lines of lettering, so a page shows 5 * 6 = 30 lines
        // besides its artwork.
        for (int panel = 1; panel <= 5; ++panel)
            script += QStringLiteral("[PANEL %1]\n// rain\nHero: One.\nOld Sailor: Two.\nThe lamps go out.\n"
                                     "Hero: Three.\nStranger: Four.\nA gull cries.\n")
                          .arg(panel);
    }
    auto* dialog = open(comicProposal(script), sourceOf(QStringLiteral("comic"), script));
    tessarine_testing::drainEvents();
    auto* list = dialog->findChild<QScrollArea*>(QStringLiteral("story-assist-pages"));
    const int first = dialog->builtPageTiles();
    // A range and not an exact number, because the height of a tile depends on the fonts of the
    // machine. The upper end is far below the 40 pages.
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 4);
    // What was made covers the list with more to scroll to.
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
    // The rest needs repeated scrolling to an end that keeps moving, as in the test before.
    ASSERT_TRUE(waitUntil([&] {
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        return dialog->builtPageTiles() == kPages;
    }));
}

TEST_F(StoryAssistDialogTest, SourceDialogGivesTheTextAsTyped) {
    struct Case {
        bool comic;
        QString typed;
        bool cancel;
        std::optional<QString> result;
    };
    // Three cases: an empty text confirmed gives an empty text and not nullopt, spaces and line
    // breaks around the text are kept, and a cancel gives nullopt even though something was typed.
    for (const Case& c : {Case{true, QString(), false, QString()}, Case{false, QStringLiteral("  Fox \n"), false,
                                                                      QStringLiteral("  Fox \n")},
                          Case{true, QStringLiteral("x"), true, std::nullopt}}) {
        // Must outlive the task that writes to it, so the round does not end before the wait below
        // has seen a value.
        std::optional<std::optional<QString>> result;
        auto task = showStoryAssistSourceDialog(&window_, c.comic);
        // collect awaits the dialog in the background, which leaves the test free to operate it.
        launch(QStringLiteral("test"), collect(std::move(task), &result));
        TessarineDialog* dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = openDialog()) != nullptr; }));
        EXPECT_EQ(dialog->title(), c.comic ? u"Paste a comic script" : u"Paste a manuscript");
        auto* field = dialog->findChild<QPlainTextEdit*>(QStringLiteral("story-assist-source"));
        // The field opens empty in every round; nothing typed in the round before is carried over.
        EXPECT_TRUE(field->toPlainText().isEmpty());
        EXPECT_TRUE(field->placeholderText().startsWith(c.comic ? u"[PAGE 1]\n[PANEL 1]\nHero: Dialogue line"
                                                                : u"Once upon a time there was a fox."));
        field->setPlainText(c.typed);
        if (c.cancel) {
            // The cancel button is found by its caption.
            for (auto* b : dialog->findChildren<QPushButton*>())
                if (b->text() == u"Cancel") b->click();
        } else {
            dialog->findChild<QPushButton*>(QStringLiteral("story-assist-generate"))->click();
        }
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        // The outer optional is taken off here, so an empty text and a cancel are compared as
        // different results.
        EXPECT_EQ(*result, c.result);
        // A closed dialog stays a child of the window until it is deleted. This search, unlike
        // openDialog, still finds it, so the next round starts only when it is gone.
        ASSERT_TRUE(waitUntil([&] { return window_.findChild<TessarineDialog*>() == nullptr; }));
    }
}

}  // namespace
}  // namespace tessarine_studio
