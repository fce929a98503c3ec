// The daily goal dialog (what it accepts, unchanged goals, saves) and the creative goals panel
// (its figures, and a failed save of the targets that says so).

#include "core/providers/tests/studio_test_support.h"

#include "core/providers/core_providers.h"
#include "core/providers/project_providers.h"
#include "core/preferences/tessarine_palette.h"
#include "ui/components/creative_goals_panel.h"
#include "ui/components/creative_progress_card.h"
#include "ui/components/daily_goal_settings_dialog.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"
#include "ui/theme/appearance.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tessarine_studio::testing {
namespace {

// A press and release of the left button, as a hand on the mouse gives them.
inline void clickInGoals(QWidget* widget, std::optional<QPoint> at = std::nullopt) {
    // The assertion leaves only this helper: with a null widget the test is marked as failed, but
    // the caller goes on.
    ASSERT_TRUE(widget);
    const QPointF local = at ? QPointF(*at) : QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(local);
    // The buttons argument is the state after the event: the left button is held after the press,
    // and none is after the release.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, so the handlers that the click calls directly have run when this
    // helper returns. Anything they start in the background still has to be waited for.
    QCoreApplication::sendEvent(widget, &release);
}

using namespace tessarine_client;

const UuidValue kGoalsAuthor = UuidValue::parse("aaaaaaaa-1111-4111-8111-111111111111");
const UuidValue kGoalsDocument = UuidValue::parse("dddddddd-1111-4111-8111-111111111111");

TEST(DailyGoalInput, WhatTheDialogAccepts) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> goal;
        const char* error;
    };
    // Spaces around the number are dropped but not those inside it. Both ends of the range are
    // allowed: 0 and 1,000,000 pass, while -5 and 1,000,001 get the same message as text that is
    // no number. An accepted goal comes with an empty error.
    for (const Case& c : std::vector<Case>{{"", std::nullopt, "Please enter a goal"},
                                           {"   ", std::nullopt, "Please enter a goal"},
                                           {"800", 800, ""},
                                           {" 800 ", 800, ""},
                                           {"0", 0, ""},
                                           {"1000000", 1'000'000, ""},
                                           {"8 00", std::nullopt, "Please enter a valid number"},
                                           {"abc", std::nullopt, "Please enter a valid number"},
                                           {"12.5", std::nullopt, "Please enter a valid number"},
                                           {"-5", std::nullopt, "Please enter a valid number"},
                                           {"1000001", std::nullopt, "Please enter a valid number"}}) {
        const auto input = readDailyGoal(QString::fromLatin1(c.text));
        EXPECT_EQ(input.goal, c.goal) << c.text;
        EXPECT_EQ(input.error, QString::fromLatin1(c.error)) << c.text;
    }
}

// A target left out means that none was set, which is not the same as a target of 0: the first
// gives the caption "words written", the second "of 0 words".
CreativeProgressSnapshot goalsSnapshot(std::int64_t words, std::optional<std::int64_t> wordTarget, std::int64_t units,
                                    std::optional<std::int64_t> unitTarget, CreativeUnitKind kind) {
    CreativeProgressSnapshot s;
    s.documentType = CreativeDocumentType::comicBook;
    s.documentId = kGoalsDocument;
    s.wordCount = words;
    s.wordTarget = wordTarget;
    s.unitCount = units;
    s.unitTarget = unitTarget;
    s.unitKind = kind;
    return s;
}

TEST(CreativeGoalsFigures, DocumentAndDailyCards) {
    // The expected texts group thousands with commas, as in "1,200", so the default locale is
    // fixed instead of taken from the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* name;
        CreativeProgressSnapshot snapshot;
        const char* value;
        const char* caption;
        double progress;
        const char* footer;
    };
    for (const Case& c : std::vector<Case>{
             {"no targets", goalsSnapshot(1200, std::nullopt, 12, std::nullopt, CreativeUnitKind::pages), "1,200",
              "words written", 0, "12 pages created"},
             {"target of 0", goalsSnapshot(300, 0, 3, 40, CreativeUnitKind::panels), "300", "of 0 words", 0,
              "3 / 40 panels"},
             {"past the target", goalsSnapshot(1500, 1000, 2, 10, CreativeUnitKind::pages), "1,500", "of 1,000 words", 1,
              "2 / 10 pages"},
             {"halfway", goalsSnapshot(500, 1000, 0, std::nullopt, CreativeUnitKind::panels), "500", "of 1,000 words", 0.5,
              "0 panels created"},
         }) {
        // Progress is words over target, kept at 1 at most: 500 of 1,000 gives 0.5 and 1,500 of
        // 1,000 gives 1. No target or a target of 0 gives 0, so nothing is divided by zero. Units
        // affect only the footer: "3 / 40 panels" with a target, "12 pages created" without.
        const auto f = documentGoalFigures(c.snapshot, QStringLiteral("Comic Book"));
        EXPECT_EQ(f.title, QStringLiteral("Comic Book")) << c.name;
        EXPECT_EQ(f.value, QString::fromLatin1(c.value)) << c.name;
        EXPECT_EQ(f.caption, QString::fromLatin1(c.caption)) << c.name;
        EXPECT_DOUBLE_EQ(f.progress, c.progress) << c.name;
        EXPECT_EQ(f.footer, QString::fromLatin1(c.footer)) << c.name;
    }
    // The daily card follows the same rules: 1,250 of 1,000 stops at 1, and a goal of 0 gives no
    // progress however many words there are.
    const auto daily = dailyGoalFigures(1250, 1000);
    EXPECT_EQ(daily.title, QStringLiteral("Today"));
    EXPECT_EQ(daily.value, QStringLiteral("1,250"));
    EXPECT_EQ(daily.caption, QStringLiteral("of 1,000 words written"));
    EXPECT_DOUBLE_EQ(daily.progress, 1.0);
    EXPECT_DOUBLE_EQ(dailyGoalFigures(10, 0).progress, 0.0);
}

// Cards built under one palette take the next one's colours when the studio switches while they show.
TEST(CreativeGoalsLook, CardsTakeTheNewPaletteWhileTheyShow) {
    const TessarinePalette sepia = TessarinePalette::byId(QStringLiteral("sepiaStudy"));
    // If the two palettes shared this colour, the checks after the switch would pass without any
    // card having changed.
    ASSERT_NE(sepia.interfaceSecondary(), TessarinePalette::classic().interfaceSecondary());
    // Applied before the cards are built, because this test is about cards that took their first
    // colours from another palette.
    TessarineColors::apply(TessarinePalette::classic());
    CreativeGoalsStatCard stat(documentGoalFigures(goalsSnapshot(10, 100, 1, 5, CreativeUnitKind::pages),
                                                   QStringLiteral("Storybook")));
    CreativeProgressCard card(goalsSnapshot(10, 100, 1, 5, CreativeUnitKind::pages), {});
    // Takes one pixel from the middle of the card, 3 pixels below its top edge, to meet the
    // background and not the content. rgb() makes the colour opaque, so alpha plays no part in the
    // comparison.
    auto backgroundOf = [](QWidget& w) {
        w.resize(300, 120);
        return w.grab().toImage().pixelColor(w.width() / 2, 3).rgb();
    };
    EXPECT_EQ(backgroundOf(stat), TessarinePalette::classic().interfaceSecondary().rgb());
    EXPECT_EQ(backgroundOf(card), TessarinePalette::classic().interfaceSecondary().rgb());

    TessarineColors::apply(sepia);
    for (QWidget* w : std::initializer_list<QWidget*>{&stat, &card}) {
        // sendEvent reaches only the widget it is given, so the card and all its descendants are
        // listed and each gets the change event itself.
        QList<QWidget*> all{w};
        all += w->findChildren<QWidget*>();
        for (QWidget* each : all) {
            QEvent changed(appearanceChangedEventType());
            QCoreApplication::sendEvent(each, &changed);
        }
    }
    EXPECT_EQ(backgroundOf(stat), sepia.interfaceSecondary().rgb());
    EXPECT_EQ(backgroundOf(card), sepia.interfaceSecondary().rgb());
    // A colour written into a style sheet is plain text and doesn't follow the palette, so the
    // label has to build its sheet again; its text is searched for the new colour.
    auto* caption = stat.findChild<QLabel*>(QStringLiteral("statCaption"));
    ASSERT_TRUE(caption);
    EXPECT_TRUE(caption->styleSheet().contains(sepia.mist().name())) << caption->styleSheet().toStdString();
    // The palette is shared by the whole process, so the classic one is put back for the tests
    // that follow.
    TessarineColors::apply(TessarinePalette::classic());
}

// Adds to the studio fixture an author profile, a window to open things over, and helpers that
// work a dialog as an author would: open it, find it by title, type, and press a button by its
// text.
class GoalsFixture : public StudioFixture {
protected:
    // The profile comes from an override, not from the server, and is read to its end before the
    // window is made, so the tests begin with the author known. It can fail with a fatal assertion
    // inside, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void startWithProfile() {
        start(true, true,
              {authorProfileProvider.overrideWith([](Ref) -> QCoro::Task<AuthorProfile> {
                  AuthorProfile p;
                  p.id = kGoalsAuthor;
                  p.authUserId = kUserId;
                  co_return p;
              })});
        (void)finish(container().read(authorProfileProvider.future()));
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        window->show();
        tessarine_testing::drainEvents();
    }
    // Polls, since a dialog may appear only after events have been processed. Closed dialogs are
    // skipped because one can still be a child of the window after it closes, and a second dialog
    // with the same title must not be mistaken for it. Gives null when none shows up in time.
    TessarineDialog* openDialog(const QString& title) {
        TessarineDialog* found = nullptr;
        tessarine_testing::waitUntil([&] {
            for (auto* d : window->findChildren<TessarineDialog*>())
                if (d->title() == title && !d->isClosed()) found = d;
            return found != nullptr;
        });
        return found;
    }
    // Matches the whole text and gives the first hit, or null, which clickInGoals reports as a
    // failure.
    static QAbstractButton* button(QWidget* root, const QString& text) {
        for (auto* b : root->findChildren<QAbstractButton*>())
            if (b->text() == text) return b;
        return nullptr;
    }
    // Types a goal, presses Save and tells how it went. The outer optional is empty when the
    // dialog stayed open, and the inner value is what the dialog returned. With a current goal of
    // 500, "500" gives false and "750" gives true; with 750, "-5" gives an empty outer optional.
    std::optional<std::optional<bool>> runDialog(std::int64_t current, const QString& typed) {
        std::optional<std::optional<bool>> outcome;
        launchDialog(current, outcome);
        TessarineDialog* dialog = openDialog(QStringLiteral("Daily Word Goal"));
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return std::nullopt;
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("dailyGoalField"));
        // The field must start with the current goal, or saving without typing would change it.
        EXPECT_EQ(field->text(), QString::number(current));
        field->setText(typed);
        clickInGoals(button(dialog, QStringLiteral("Save")));
        // Staying open can only be told by waiting, so each refused goal costs the full 3 seconds.
        tessarine_testing::waitUntil([&] { return outcome.has_value(); }, std::chrono::milliseconds(3000));
        if (!outcome) {
            // The error is read before the dialog is closed, while its label is sure to exist.
            lastError = dialog->findChild<QLabel*>(QStringLiteral("dailyGoalError"))->text();
            dialog->closeWith(std::nullopt);
            // The coroutine still holds a pointer to the local outcome, so it has to finish before
            // this function returns; otherwise it would write into a dead stack frame.
            tessarine_testing::waitUntil([&] { return outcome.has_value(); });
            return std::nullopt;
        }
        return outcome;
    }
    // Returns while the dialog is still open. The result is written through the reference later,
    // so the caller's variable must live until then.
    void launchDialog(std::int64_t current, std::optional<std::optional<bool>>& outcome) {
        auto* out = &outcome;
        // The lambda captures nothing and gets all it needs as arguments. A coroutine copies its
        // parameters into its own frame, but captures would stay in the lambda object, which is
        // destroyed at the end of this statement while the coroutine is still suspended.
        launch(QStringLiteral("test"), [](QWidget* w, ProviderContainer* c, std::int64_t t,
                                           std::optional<std::optional<bool>>* out) -> QCoro::Task<void> {
            *out = co_await DailyGoalSettingsDialog::show(w, *c, t);
        }(window.get(), &container(), current, out));
    }

    // Parent of the dialogs and of the panel, which are deleted with it.
    std::unique_ptr<QWidget> window;
    // Set by runDialog only when the dialog stayed open; after a run that ended, it still holds
    // the text from before.
    QString lastError;
};

TEST_F(GoalsFixture, DailyGoalDialogSendsOnlyAChangedValidGoal) {
    server.on("author.updateDailyWordGoal", "null");
    ASSERT_NO_FATAL_FAILURE(startWithProfile());
    // Saving the goal that is already set closes the dialog with false and sends nothing.
    EXPECT_EQ(runDialog(500, QStringLiteral("500")), std::optional<std::optional<bool>>(false));
    EXPECT_TRUE(server.calls("author.updateDailyWordGoal").empty());
    EXPECT_EQ(runDialog(500, QStringLiteral("750")), std::optional<std::optional<bool>>(true));
    ASSERT_EQ(server.calls("author.updateDailyWordGoal").size(), 1u);
    EXPECT_EQ(parseJson(server.calls("author.updateDailyWordGoal")[0].body)["newGoal"], 750);

    EXPECT_EQ(runDialog(750, QStringLiteral("-5")), std::nullopt);
    EXPECT_EQ(lastError, QStringLiteral("Please enter a valid number"));
    // Still the one call from the 750 above: a refused goal never reaches the server.
    EXPECT_EQ(server.calls("author.updateDailyWordGoal").size(), 1u);

    // A failed save keeps the dialog open and says why.
    server.on("author.updateDailyWordGoal", R"({"message":"down"})", 500);
    EXPECT_EQ(runDialog(750, QStringLiteral("900")), std::nullopt);
    EXPECT_TRUE(currentShellMessage(window.get()).startsWith(QStringLiteral("Error updating daily goal: ")));
}

TEST_F(GoalsFixture, PanelShowsTodayAndTheDocumentAndSaysWhenTargetsFail) {
    AuthorWordGoal goal;
    goal.authorId = kGoalsAuthor;
    goal.currentWordCount = 120;
    goal.targetWordCount = 500;
    // The replies are in place before the panel exists, so its first requests find them.
    server.onJson("projects.getTodaysWordGoal", goal.toJson());
    server.onJson("creativeProgress.getCreativeProgress",
                  goalsSnapshot(1500, 3000, 4, 24, CreativeUnitKind::pages).toJson());
    server.on("creativeProgress.updateCreativeProgressTargets", R"({"message":"offline"})", 500);
    ASSERT_NO_FATAL_FAILURE(startWithProfile());
    // The window is the parent and owns the panel, so the test doesn't delete it.
    auto* panel = new CreativeGoalsPanel(container(), {CreativeDocumentType::comicBook, kGoalsDocument},
                                         QStringLiteral("Comic Book"), window.get());
    panel->resize(320, 500);
    panel->show();
    // Waiting for the cards alone is not enough: the daily card's title must be filled in too
    // before its figures are read.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        return panel->dailyCard() && panel->documentCard() && !panel->dailyCard()->figures().title.isEmpty();
    }));
    EXPECT_EQ(panel->dailyCard()->figures().caption, QStringLiteral("of 500 words written"));
    EXPECT_EQ(panel->documentCard()->figures().footer, QStringLiteral("4 / 24 pages"));

    clickInGoals(panel->documentCard()->actionButton());
    TessarineDialog* dialog = openDialog(QStringLiteral("Progress targets"));
    ASSERT_NE(dialog, nullptr);
    // Only the word target is changed, from 3,000 to 4,000, so there is something to save.
    dialog->findChild<QLineEdit*>(QStringLiteral("creative-progress-word-target"))->setText(QStringLiteral("4000"));
    clickInGoals(button(dialog, QStringLiteral("Save")));
    // The text after the prefix is left open, as it comes from the error. The message is looked up
    // through the window, not through the dialog or the panel.
    ASSERT_TRUE(tessarine_testing::waitUntil(
        [&] { return currentShellMessage(window.get()).startsWith(QStringLiteral("Could not save targets: ")); }));
    // A failed save is reported after one attempt and not sent again.
    EXPECT_EQ(server.calls("creativeProgress.updateCreativeProgressTargets").size(), 1u);
}

}  // namespace
}  // namespace tessarine_studio::testing
