// The screenplay studio's views: the five dialogs (required texts, trimmed values, busy labels,
// failure messages), the rail's states, the statistics bar, the Document panel, the beat board,
// the season board, the series bible, and the workspace tab on a canned server (controller
// identity, one save after a burst, kept block ids, flush on close, no reload over unsaved work).

#include "core/providers/tests/studio_test_support.h"

#include "features/screenplay/screenplay_beat_board.h"
#include "features/screenplay/screenplay_dialogs.h"
#include "features/screenplay/screenplay_provider.h"
#include "features/screenplay/screenplay_rail.h"
#include "features/screenplay/screenplay_series_panels.h"
#include "features/screenplay/screenplay_workspace.h"
#include "features/screenplay/script_editor.h"

#include "core/providers/connectivity_provider.h"
#include "core/providers/live_reload_tabs.h"
#include "core/state/guarded.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "test_wait.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace screenplay_studio_test {

using namespace Qt::Literals::StringLiterals;

using namespace tessarine_studio;
using namespace tessarine_export;
using tessarine_client::DateTime;
using tessarine_client::Json;
using tessarine_client::RecordList;
using tessarine_client::ScreenplayBlock;
using tessarine_client::ScreenplayDocument;
using tessarine_client::ScreenplayEpisode;
using tessarine_client::ScreenplaySeason;
using tessarine_client::UuidValue;

// A write that succeeds at once, for callbacks that have no value to return.
QCoro::Task<void> nothing() { co_return; }

// Because this is a coroutine, the exception does not leave the call. The task keeps it and throws
// it where the dialog awaits the result, as a failed request would. The value is taken by copy so
// that it lives as long as the task.
template <typename T>
QCoro::Task<T> answer(T value, bool fail) {
    if (fail) throw std::runtime_error("server down");
    co_return value;
}

// Relies on the submit button being the last one in the action row. The text cannot be used to
// find it, since it changes while the dialog is busy.
QAbstractButton* submitOf(TessarineDialog* d) {
    const auto buttons = d->actionRow()->findChildren<QAbstractButton*>();
    return buttons.isEmpty() ? nullptr : buttons.back();
}
QLabel* errorOf(TessarineDialog* d) { return d->findChild<QLabel*>(QStringLiteral("dialogError")); }
// A hidden error label counts as no error, whatever text it still holds, so the tests see what a
// user would see.
QString shownError(TessarineDialog* d) { return errorOf(d)->isHidden() ? QString() : errorOf(d)->text(); }

// ---- dialogs --------------------------------------------------------------------------------------

TEST(ScreenplayDialogs, NewDialogsRefuseBlanksTrimAndShowBusyAndFailure) {
    // What the dialog looked like at the moment its write callback ran. The busy state is gone
    // again once the answer is in, so it has to be recorded from inside the callback.
    struct Seen {
        std::vector<QString> values;
        QString busyLabel;
        bool cancelEnabled = true;
        bool fieldEnabled = true;
    };
    // One row for each dialog. fields, typed and sent run in parallel for a dialog's inputs:
    // typed[i] goes into fields[i] and sent[i] is what must reach the write, already trimmed.
    struct Case {
        const char* name;
        std::function<TessarineDialog*(std::shared_ptr<Seen>, bool fail)> make;
        std::vector<const char*> fields;  // object names, in order
        std::vector<QString> typed;
        const char* missing;  // expected message for blanks, or none
        std::vector<QString> sent;
        const char* busy;
        const char* failure;
    };
    // Runs inside the write callback, between the click and the answer. It takes the first button
    // of the action row for Cancel and the first line edit to stand for all the fields.
    auto seenFor = [](std::shared_ptr<Seen> seen, TessarineDialog** d, std::vector<QString> values) {
        seen->values = std::move(values);
        seen->busyLabel = submitOf(*d)->text();
        seen->cancelEnabled = d[0]->actionRow()->findChildren<QAbstractButton*>().front()->isEnabled();
        seen->fieldEnabled = d[0]->findChildren<QLineEdit*>().front()->isEnabled();
    };
    // The callbacks are made before the dialog they look at exists. They share this slot instead,
    // and each round below puts the new dialog in it before clicking. A click with an outdated
    // slot would read a dialog that has been destroyed.
    auto dialogSlot = std::make_shared<TessarineDialog*>(nullptr);
    const std::vector<Case> cases{
        {"new screenplay",
         [=](std::shared_ptr<Seen> seen, bool fail) {
             // The dialog needs somewhere to put the created record. Nothing here reads it: the
             // rename test below checks what ends up in it.
             auto result = std::make_shared<std::optional<ScreenplayDocument>>();
             return NewScreenplayDialog::create(
                 [=](QString title) {
                     seenFor(seen, dialogSlot.get(), {title});
                     return answer(ScreenplayDocument{}, fail);
                 },
                 result);
         },
         {"screenplay-title"},
         {QStringLiteral("  Pilot  ")},
         "Enter a screenplay title.",
         {QStringLiteral("Pilot")},
         "Creating…",
         "Could not create screenplay: server down"},
        {"new season",
         [=](std::shared_ptr<Seen> seen, bool fail) {
             auto result = std::make_shared<std::optional<ScreenplaySeason>>();
             return NewSeasonDialog::create(
                 [=](QString name) {
                     seenFor(seen, dialogSlot.get(), {name});
                     return answer(ScreenplaySeason{}, fail);
                 },
                 result);
         },
         {"season-name"},
         {QStringLiteral(" Season One ")},
         "Enter a season name.",
         {QStringLiteral("Season One")},
         "Creating…",
         "Could not create season: server down"},
        {"new episode",
         [=](std::shared_ptr<Seen> seen, bool fail) {
             auto result = std::make_shared<std::optional<ScreenplayDocument>>();
             // The only one of the three with two required inputs, so its callback takes both, and
             // one message covers either being blank.
             return NewEpisodeDialog::create(
                 [=](QString code, QString title) {
                     seenFor(seen, dialogSlot.get(), {code, title});
                     return answer(ScreenplayDocument{}, fail);
                 },
                 result);
         },
         {"episode-code", "episode-title"},
         {QStringLiteral(" 101 "), QStringLiteral(" Pilot ")},
         "Enter an episode code and title.",
         {QStringLiteral("101"), QStringLiteral("Pilot")},
         "Creating…",
         "Could not create episode: server down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Blanks: every field of spaces, then each required field left empty in turn.
        for (std::size_t blank = 0; blank <= c.fields.size(); ++blank) {
            auto seen = std::make_shared<Seen>();
            std::unique_ptr<TessarineDialog> d(c.make(seen, false));
            *dialogSlot = d.get();
            // blank picks the field that gets spaces, and a value equal to the number of fields
            // blanks them all. For the episode dialog, 0 blanks the code, 1 the title and 2 both,
            // so filling in just one of them is not enough.
            for (std::size_t i = 0; i < c.fields.size(); ++i)
                d->findChild<QLineEdit*>(QString::fromLatin1(c.fields[i]))
                    ->setText(blank == c.fields.size() || blank == i ? QStringLiteral("   ") : c.typed[i]);
            submitOf(d.get())->click();
            EXPECT_EQ(shownError(d.get()), QString::fromUtf8(c.missing));
            // No values were recorded, so the write callback was never called: the check comes
            // before any request.
            EXPECT_TRUE(seen->values.empty());
            EXPECT_FALSE(d->isClosed());
        }
        // A failing write keeps the dialog open with the message; a good one closes it.
        for (const bool fail : {true, false}) {
            auto seen = std::make_shared<Seen>();
            std::unique_ptr<TessarineDialog> d(c.make(seen, fail));
            *dialogSlot = d.get();
            for (std::size_t i = 0; i < c.fields.size(); ++i)
                d->findChild<QLineEdit*>(QString::fromLatin1(c.fields[i]))->setText(c.typed[i]);
            submitOf(d.get())->click();
            // Checked straight after the click, without waiting: the callback runs within the
            // click itself, and only the answer may come later.
            EXPECT_EQ(seen->values, c.sent);
            EXPECT_EQ(seen->busyLabel, QString::fromUtf8(c.busy));
            EXPECT_FALSE(seen->cancelEnabled);
            EXPECT_FALSE(seen->fieldEnabled);
            // Waits for either outcome. A dialog that closes when it should stay open, or the
            // other way round, then fails at the check that names it instead of running into the
            // time limit.
            ASSERT_TRUE(tessarine_testing::waitUntil([&] { return d->isClosed() || !shownError(d.get()).isEmpty(); }));
            if (fail) {
                EXPECT_EQ(shownError(d.get()), QString::fromUtf8(c.failure));
                EXPECT_FALSE(d->isClosed());
                // After a failure the button works again and has its first text back, so the
                // author can try once more without typing anything again.
                EXPECT_TRUE(submitOf(d.get())->isEnabled());
                EXPECT_EQ(submitOf(d.get())->text(), QStringLiteral("Create"));
            } else {
                EXPECT_TRUE(d->isClosed());
            }
        }
    }
}

TEST(ScreenplayDialogs, SeasonDialogKeepsTheLastFailureWhileTheNextAttemptRuns) {
    int calls = 0;
    QString errorDuringSecond;
    std::unique_ptr<TessarineDialog> d;
    auto result = std::make_shared<std::optional<ScreenplaySeason>>();
    // The callback captures d by reference and uses it while a write runs. That works because
    // reset has stored the dialog by then: the first click comes only after create has returned.
    d.reset(EditSeasonDialog::create(
        ScreenplaySeason{.name = "Old"},
        [&](QString) {
            // The counter goes up before it is used, so call 1 fails and call 2 succeeds. The
            // second call records the error on display while it is still running, before its own
            // outcome can change the label.
            if (++calls == 2) errorDuringSecond = shownError(d.get());
            return answer(ScreenplaySeason{.name = "New"}, calls == 1);
        },
        result));
    EXPECT_EQ(d->title(), QStringLiteral("Rename Season"));
    EXPECT_EQ(d->findChild<QLineEdit*>()->text(), QStringLiteral("Old"));
    submitOf(d.get())->click();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !shownError(d.get()).isEmpty(); }));
    // Unlike the dialogs that create something, this one shows the error text alone.
    EXPECT_EQ(shownError(d.get()), QStringLiteral("server down"));  // no prefix
    submitOf(d.get())->click();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return d->isClosed(); }));
    EXPECT_EQ(errorDuringSecond, QStringLiteral("server down"));
    ASSERT_TRUE(*result);
    // The result is the record the write returned, "New", not the text in the field, which is
    // still "Old".
    EXPECT_EQ((*result)->name, "New");
}

TEST(ScreenplayDialogs, EditEpisodeSendsAllEightValuesTrimmed) {
    ScreenplayEpisode e;
    e.code = "101";
    e.title = "Pilot";
    e.status = "greenlit";  // none of the three: offered and sent back as it stands
    e.logline = "Old logline";
    std::optional<EditEpisodeDialog::Values> sent;
    QString busyLabel;
    bool statusEnabled = true;
    std::unique_ptr<TessarineDialog> d;
    auto result = std::make_shared<std::optional<ScreenplayEpisode>>();
    d.reset(EditEpisodeDialog::create(
        e,
        [&](EditEpisodeDialog::Values v) {
            // Copies the values and the busy look of the dialog during the write. The write fails
            // only for the title "fail", which this test does not send.
            sent = v;
            busyLabel = submitOf(d.get())->text();
            statusEnabled = d->findChild<QComboBox*>()->isEnabled();
            return answer(ScreenplayEpisode{}, sent->title == u"fail"_s);
        },
        result));
    auto edits = d->findChildren<QLineEdit*>();
    // Stops here if the number of line edits changes, as the lines below pick them by position:
    // code, title and logline.
    ASSERT_EQ(edits.size(), 3);
    // The combo box has to offer a status it does not know. Otherwise opening and saving the
    // dialog would replace "greenlit" with one of its own values without the author noticing.
    EXPECT_EQ(d->findChild<QComboBox*>()->currentText(), QStringLiteral("greenlit"));
    edits[0]->setText(QStringLiteral(" 101 "));
    // The code is valid and the title empty, which is enough to be refused with the message that
    // covers both.
    edits[1]->setText(QStringLiteral(""));
    submitOf(d.get())->click();
    EXPECT_EQ(shownError(d.get()), QStringLiteral("Episode code and title are required."));
    EXPECT_FALSE(sent);
    edits[1]->setText(QStringLiteral(" Pilot "));
    // The logline is optional, so spaces are accepted here and mean that the old one is to be
    // cleared.
    edits[2]->setText(QStringLiteral("   "));
    d->findChildren<QPlainTextEdit*>()[0]->setPlainText(QStringLiteral("  story  "));
    submitOf(d.get())->click();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->code, QStringLiteral("101"));
    EXPECT_EQ(sent->title, QStringLiteral("Pilot"));
    EXPECT_EQ(sent->status, QStringLiteral("greenlit"));
    // QString treats null and empty as equal, so this checks that the text is empty, not which of
    // the two it is.
    EXPECT_EQ(sent->logline, QString());  // cleared, sent as empty text
    EXPECT_EQ(sent->storyNotes, QStringLiteral("story"));
    EXPECT_EQ(sent->productionNotes, QString());
    EXPECT_EQ(busyLabel, QStringLiteral("Saving…"));
    EXPECT_FALSE(statusEnabled);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return d->isClosed(); }));
}

// ---- rail, statistics and Document panel ------------------------------------------------------------

TEST(ScreenplayRail, StatesFollowButtonsCloseAndStrip) {
    std::vector<std::pair<ScreenplayToolbarPanel, QWidget*>> panels;
    for (const auto p : {ScreenplayToolbarPanel::goals, ScreenplayToolbarPanel::beats})
        panels.push_back({p, new QLabel});
    // The panels are given in the order goals, beats, so goals is the one to fall back on.
    ScreenplayRightToolbar rail(panels, ScreenplayToolbarPanel::inspector);  // not among them: the first key
    EXPECT_EQ(rail.activePanel(), ScreenplayToolbarPanel::goals);
    EXPECT_TRUE(rail.panelOpen());
    EXPECT_EQ(rail.targetPanelWidth(), ScreenplayRightToolbar::kPanelWidth);
    EXPECT_EQ(rail.targetRailWidth(), ScreenplayRightToolbar::kRailWidth);
    // There is no button for a panel that was not handed in, and asking for it gives null rather
    // than creating one.
    EXPECT_FALSE(rail.railButton(ScreenplayToolbarPanel::review));
    ASSERT_TRUE(rail.railButton(ScreenplayToolbarPanel::beats));
    EXPECT_EQ(rail.railButton(ScreenplayToolbarPanel::beats)->objectName(), QStringLiteral("screenplay-toolbar-beats"));

    rail.railButton(ScreenplayToolbarPanel::beats)->click();
    EXPECT_EQ(rail.activePanel(), ScreenplayToolbarPanel::beats);
    EXPECT_EQ(rail.panelTitle()->text(), QStringLiteral("Beat board"));
    // Closing takes the width to 0 and clears the selection of the button, but activePanel still
    // says beats. The rail remembers what to show when it is opened again.
    rail.closePanel();
    EXPECT_FALSE(rail.panelOpen());
    EXPECT_EQ(rail.targetPanelWidth(), 0);
    EXPECT_FALSE(rail.isButtonSelected(ScreenplayToolbarPanel::beats));
    EXPECT_EQ(rail.activePanel(), ScreenplayToolbarPanel::beats);
    // Collapsing keeps the closed panel closed; expanding returns to it.
    rail.toggle()->click();
    EXPECT_TRUE(rail.collapsed());
    EXPECT_EQ(rail.targetRailWidth(), 0);
    EXPECT_EQ(rail.toggle()->toolTip(), QStringLiteral("Expand toolbar"));
    rail.toggle()->click();
    EXPECT_FALSE(rail.collapsed());
    EXPECT_FALSE(rail.panelOpen());
    EXPECT_EQ(rail.toggle()->toolTip(), QStringLiteral("Collapse toolbar"));
    // The active panel's button opens it again; collapsing then a button expands at once.
    rail.railButton(ScreenplayToolbarPanel::beats)->click();
    EXPECT_TRUE(rail.panelOpen());
    EXPECT_TRUE(rail.isButtonSelected(ScreenplayToolbarPanel::beats));
    // Selecting a panel on a collapsed rail has to undo two things at once: the rail expands and
    // the panel opens, although the author pressed only one button.
    rail.toggleCollapsed();
    rail.select(ScreenplayToolbarPanel::goals);
    EXPECT_FALSE(rail.collapsed());
    EXPECT_TRUE(rail.panelOpen());
}

TEST(ScreenplayRail, StatisticsBarAndDocumentPanel) {
    ScreenplayStatisticsBar bar;
    // A bar that was never given a script shows zeros, not blank labels. This also fixes the order
    // of the five figures, which the checks below use by position.
    EXPECT_EQ(bar.metricTexts(),
              (QStringList{u"0 Scenes"_s, u"0 Characters"_s, u"0 Dialogue"_s, u"0 Est. pages"_s, u"0 Words"_s}));
    bar.setDocument(ScriptDocument(ScriptFormatProfile::screen,
                                   {ScriptBlock(u"h"_s, ScriptElementType::sceneHeading, u"INT. HALL - DAY"_s),
                                    ScriptBlock(u"c"_s, ScriptElementType::character, u"MARA"_s),
                                    ScriptBlock(u"d"_s, ScriptElementType::dialogue, u"Hello there."_s)}));
    // The noun does not follow the number, so a single scene reads "1 Scenes".
    EXPECT_EQ(bar.metricTexts().front(), QStringLiteral("1 Scenes"));
    EXPECT_EQ(bar.metricTexts()[2], QStringLiteral("1 Dialogue"));

    int saves = 0;
    // Only the save callback is set. The panel lists its other entries all the same, so an entry
    // being there does not mean that it has a handler.
    ScreenplayDocumentPanel panel({.saveNow = [&] { ++saves; }});
    EXPECT_EQ(panel.entryTitles(),
              (QStringList{u"Save screenplay now"_s, u"Title page"_s, u"Export screenplay"_s, u"Final Draft (FDX)"_s,
                           u"Fountain"_s, u"Markdown"_s, u"Word document"_s}));
    // The entry for episode details appears once a handler for it is set. It is not in the list
    // checked above.
    panel.setEpisodeDetails([] {});
    EXPECT_TRUE(panel.entryTitles().contains(QStringLiteral("Episode details")));
    static_cast<QPushButton*>(panel.entry(QStringLiteral("Save screenplay now")))->click();
    EXPECT_EQ(saves, 1);
    // The save state is shown as the text of the button, yet the entry is still found under its
    // first title. Callers can look it up by that name in every state.
    panel.setSaveStatusLabel(screenplaySaveStatusLabel(ScreenplaySaveStatus::failed));
    EXPECT_TRUE(static_cast<QPushButton*>(panel.entry(QStringLiteral("Save screenplay now")))
                    ->text()
                    .startsWith(QStringLiteral("Save failed")));
}

// ---- boards -----------------------------------------------------------------------------------------

TEST(ScreenplayBoards, BeatBoardColumnsFiltersAndCallbacks) {
    ScreenplayBeatBoard board;
    // An empty board has to show its text before any script was set, not only after an empty one.
    EXPECT_EQ(board.countText(), QStringLiteral("0 scenes"));
    EXPECT_TRUE(board.showsEmptyText());
    auto meta = [](nlohmann::ordered_json j) { return makeScriptMetadata(std::move(j)); };
    const ScriptDocument script(
        ScriptFormatProfile::screen,
        {ScriptBlock(u"a"_s, ScriptElementType::sceneHeading, u"INT. ONE"_s, meta({{"status", "finalised"}})),
         ScriptBlock(u"b"_s, ScriptElementType::sceneHeading, u"INT. TWO"_s,
                     meta({{"status", "Final"}, {"beatTag", "Midpoint"}})),
         ScriptBlock(u"x"_s, ScriptElementType::action, u"Inside two."_s)});
    // The second argument is the id of the focused element. Here it is the action within the
    // second scene, not a heading.
    board.setDocument(script, QStringLiteral("x"));
    EXPECT_EQ(board.countText(), QStringLiteral("2 scenes"));
    // "finalised" is read as final, while "Final" with a capital is not a known status and lands
    // in the outline column.
    EXPECT_EQ(board.columnTitles(ScreenplayBeatStatus::finalised), QStringList{u"INT. ONE"_s});
    EXPECT_EQ(board.columnTitles(ScreenplayBeatStatus::outline), QStringList{u"INT. TWO"_s});
    EXPECT_FALSE(board.card(u"a"_s)->property("selected").toBool());  // the focus is inside a scene
    EXPECT_EQ(board.tagMenuEntries(), (QStringList{u"All tags"_s, u"Midpoint"_s}));
    // Only INT. ONE has no tag, so one scene is left. Adding the Midpoint filter then asks for a
    // scene that is both tagged and untagged, and the board shows its empty text.
    board.setUnplannedOnly(true);
    EXPECT_EQ(board.countText(), QStringLiteral("1 scenes"));
    board.setTagFilter(QStringLiteral("Midpoint"));
    EXPECT_TRUE(board.showsEmptyText());
    board.setUnplannedOnly(false);
    // No value turns the tag filter off. Both filters have to be cleared here, since they outlast
    // a new script and would still hide cards after the next setDocument.
    board.setTagFilter(std::nullopt);
    board.setDocument(script, QStringLiteral("b"));
    EXPECT_TRUE(board.card(u"b"_s)->property("selected").toBool());
    std::optional<std::pair<QString, ScreenplayBeatStatus>> moved;
    board.onStatusChanged = [&](const QString& id, ScreenplayBeatStatus s) { moved = {id, s}; };
    auto* menu = board.card(u"b"_s)->findChild<QToolButton*>(QStringLiteral("beat-status"))->menu();
    // The last entry of the status menu is Final. Triggering the action runs its handler without a
    // menu opening on the screen.
    menu->actions().back()->trigger();
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->first, QStringLiteral("b"));
    EXPECT_EQ(moved->second, ScreenplayBeatStatus::finalised);
}

// A tag named with "&" shows it in the filter menu, not as an underlined shortcut letter.
TEST(ScreenplayBoards, ATagWithAnAmpersandShowsItInTheTagMenu) {
    ScreenplayBeatBoard board;
    const ScriptDocument script(ScriptFormatProfile::screen,
                                {ScriptBlock(u"a"_s, ScriptElementType::sceneHeading, u"EXT. COVE"_s,
                                             makeScriptMetadata({{"beatTag", "Cliffs & Coves"}}))});
    board.setDocument(script, QStringLiteral("a"));
    QMenu* menu = board.findChild<QToolButton*>(QStringLiteral("beat-filter-tag"))->menu();
    ASSERT_TRUE(menu);
    // Qt sends this signal just before a menu is shown. Sending it by hand brings the entries up
    // to date without opening a popup, which would need someone to close it.
    Q_EMIT menu->aboutToShow();
    ASSERT_EQ(menu->actions().size(), 2);
    // In the text of an action a single "&" marks the shortcut letter and "&&" stands for the
    // character itself. iconText gives the text with those marks removed, which is what the reader
    // sees.
    EXPECT_EQ(menu->actions().back()->text(), QStringLiteral("Cliffs && Coves"));
    EXPECT_EQ(menu->actions().back()->iconText(), QStringLiteral("Cliffs & Coves"));
    // The filter is still the tag itself.
    menu->actions().back()->trigger();
    // The scene is still shown after choosing the entry, so the filter compared "Cliffs & Coves".
    // With the doubled form from the menu nothing would match and the board would be empty.
    EXPECT_FALSE(board.showsEmptyText());
}

// A change to one scene touches that scene's card only: the other cards stay the same widgets,
// a new status moves the card itself, and a scene that is gone takes its card with it.
TEST(ScreenplayBoards, BeatBoardKeepsCardWidgetsAcrossChanges) {
    ScreenplayBeatBoard board;
    board.resize(320, 900);
    board.show();
    // The default is an empty object rather than null, because it goes to makeScriptMetadata
    // without the check for an object.
    auto heading = [](const QString& id, const QString& text,
                      nlohmann::ordered_json meta = nlohmann::ordered_json::object()) {
        return ScriptBlock(id, ScriptElementType::sceneHeading, text, makeScriptMetadata(std::move(meta)));
    };
    ScriptBlocks blocks{heading(u"a"_s, u"INT. ONE"_s), ScriptBlock(u"a1"_s, ScriptElementType::action, u"Rain."_s),
                        heading(u"b"_s, u"INT. TWO"_s), heading(u"c"_s, u"INT. THREE"_s)};
    board.setDocument(ScriptDocument(ScriptFormatProfile::screen, blocks), std::nullopt);
    // These pointers are the point of the test: later calls to card() are compared with them to
    // tell a card that was updated from one that was built again with the same text.
    QWidget* const a = board.card(u"a"_s);
    QWidget* const b = board.card(u"b"_s);
    QWidget* const c = board.card(u"c"_s);
    ASSERT_TRUE(a && b && c);
    // The second label of a card holds its page count. It is kept as the card first showed it, as
    // none of the edits to this heading may change it.
    const QString bPages = b->findChildren<QLabel*>().at(1)->text();

    // Typing in the second scene's heading.
    blocks[2] = heading(u"b"_s, u"INT. TWO - NIGHT"_s);
    board.setDocument(ScriptDocument(ScriptFormatProfile::screen, blocks), u"b"_s);
    EXPECT_EQ(board.card(u"a"_s), a);
    EXPECT_EQ(board.card(u"b"_s), b);
    EXPECT_EQ(board.card(u"c"_s), c);
    EXPECT_EQ(board.columnTitles(ScreenplayBeatStatus::outline),
              (QStringList{u"INT. ONE"_s, u"INT. TWO - NIGHT"_s, u"INT. THREE"_s}));
    // The same widget now has the new title, so keeping the card did not mean leaving it as it
    // was.
    EXPECT_EQ(b->findChildren<QLabel*>().front()->text(), u"INT. TWO - NIGHT"_s);
    EXPECT_EQ(b->findChildren<QLabel*>().at(1)->text(), bPages);
    EXPECT_TRUE(b->property("selected").toBool());
    EXPECT_FALSE(a->property("selected").toBool());

    // A new status, a tag and a summary: the same card, now in the Final column, shows them.
    blocks[2] = heading(u"b"_s, u"INT. TWO - NIGHT"_s,
                        {{"status", "final"}, {"beatTag", "Midpoint"}, {"summary", "They meet."}});
    board.setDocument(ScriptDocument(ScriptFormatProfile::screen, blocks), u"b"_s);
    EXPECT_EQ(board.card(u"b"_s), b);
    EXPECT_EQ(board.columnTitles(ScreenplayBeatStatus::finalised), QStringList{u"INT. TWO - NIGHT"_s});
    EXPECT_EQ(board.columnTitles(ScreenplayBeatStatus::outline), (QStringList{u"INT. ONE"_s, u"INT. THREE"_s}));
    // The card was moved to another column by changing its parent. The outline column above lists
    // only the other two scenes, so it has not left a copy behind.
    EXPECT_EQ(b->parentWidget()->objectName(), u"beat-column-final"_s);
    QStringList shown;
    // The labels for the tag and the summary stay in the card when they have nothing to show and
    // are hidden instead. Looking at all labels would therefore count texts that nobody sees.
    for (auto* label : b->findChildren<QLabel*>())
        if (!label->isHidden()) shown << label->text();
    EXPECT_TRUE(shown.contains(u"Midpoint"_s)) << shown.join(u" | ").toStdString();
    EXPECT_TRUE(shown.contains(u"They meet."_s)) << shown.join(u" | ").toStdString();
    // The status menu still reports the card's own scene.
    std::optional<std::pair<QString, ScreenplayBeatStatus>> moved;
    board.onStatusChanged = [&](const QString& id, ScreenplayBeatStatus s) { moved = {id, s}; };
    // The first entry is Outline. The card has changed title, column and details since it was
    // made, and its menu must still name scene b.
    b->findChild<QToolButton*>(QStringLiteral("beat-status"))->menu()->actions().front()->trigger();
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->first, u"b"_s);
    EXPECT_EQ(moved->second, ScreenplayBeatStatus::outline);

    // The tag and summary cleared: hidden again. The first scene removed: its card goes, the rest stay.
    blocks[2] = heading(u"b"_s, u"INT. TWO - NIGHT"_s);
    blocks.removeFirst();
    blocks.removeFirst();
    // The QPointer turns null when the widget is destroyed, so the end of the card can be checked
    // without touching freed memory through a.
    QPointer<QWidget> gone(a);
    board.setDocument(ScriptDocument(ScriptFormatProfile::screen, blocks), std::nullopt);
    // The lookup forgets the card at once, while the widget itself may be deleted on a later turn
    // of the event loop. That is why the last check of this test waits.
    EXPECT_EQ(board.card(u"a"_s), nullptr);
    EXPECT_EQ(board.card(u"b"_s), b);
    EXPECT_EQ(board.card(u"c"_s), c);
    EXPECT_EQ(board.columnTitles(ScreenplayBeatStatus::outline), (QStringList{u"INT. TWO - NIGHT"_s, u"INT. THREE"_s}));
    shown.clear();
    for (auto* label : b->findChildren<QLabel*>())
        if (!label->isHidden()) shown << label->text();
    // The whole list is compared, so a tag or summary label left visible with old text would show
    // up here as an extra entry.
    EXPECT_EQ(shown, (QStringList{u"INT. TWO - NIGHT"_s, bPages}));
    EXPECT_TRUE(tessarine_testing::waitUntil([&] { return gone.isNull(); }));
}

TEST(ScreenplayBoards, SeasonBoardCardsByEpisodeId) {
    SeasonBoard board;
    EXPECT_TRUE(board.showsEmptyText());
    ScreenplayEpisode a;
    a.code = "101";
    a.title = "Pilot";
    a.status = "locked";
    a.logline = "   ";
    // A copy with the same code, title and blank logline. Only the id, the status and the document
    // set after this differ, so a board that finds its cards by code would mix the two up.
    ScreenplayEpisode b = a;
    b.id = UuidValue::random();  // the same code twice
    b.status = "Locked";
    ScreenplayDocument doc;
    doc.pageCount = 12;
    b.document = doc;
    std::optional<QString> opened;
    board.onOpen = [&](const ScreenplayEpisode& e) { opened = QString::fromStdString(e.id.toString()); };
    // The second argument is the id of the episode that is open. It marks b alone, even though
    // both cards have the code 101.
    board.setEpisodes({a, b}, b.id);
    EXPECT_FALSE(board.showsEmptyText());
    EXPECT_EQ(board.cardCount(), 2);
    EXPECT_EQ(board.card(a.id)->objectName(), QStringLiteral("season-board-101"));
    EXPECT_TRUE(board.card(b.id)->property("open").toBool());
    EXPECT_FALSE(board.card(a.id)->property("open").toBool());
    const auto texts = [](QWidget* card) {
        QStringList out;
        for (auto* l : card->findChildren<QLabel*>()) out << l->text();
        return out;
    };
    // An episode without a screenplay shows 0 pages instead of leaving the figure out.
    EXPECT_TRUE(texts(board.card(a.id)).contains(QStringLiteral("0 pp")));
    EXPECT_TRUE(texts(board.card(b.id)).contains(QStringLiteral("12 pp")));
    EXPECT_FALSE(texts(board.card(a.id)).contains(QStringLiteral("   ")));  // a blank logline is left out
    // Status names are matched with their case: "locked" has its own colour and "Locked" gets a
    // different one. The values are alpha, red, green and blue, two hex digits each.
    EXPECT_EQ(SeasonBoard::statusColor("locked").rgba(), 0xFF5C8A64u);
    EXPECT_EQ(SeasonBoard::statusColor("Locked").rgba(), 0xFF9698B4u);
    EXPECT_EQ(SeasonBoard::statusColor("rewriting").rgba(), 0xFFB88A3Bu);
}

TEST(ScreenplayBoards, BibleAddsTrimmedAndShowsFailure) {
    std::vector<std::array<QString, 3>> sent;
    bool fail = false;
    // Takes the place of the write to the server. The values are recorded before the outcome is
    // decided, so a failing call leaves its entry in sent as well.
    SeriesBiblePanel panel([&](QString kind, QString name, QString body) -> QCoro::Task<void> {
        sent.push_back({kind, name, body});
        if (fail)
            return [](std::string) -> QCoro::Task<void> {
                // The co_return after this is never reached, but it makes the lambda a coroutine,
                // so the exception is kept in the task rather than thrown at the caller. The
                // lambda captures nothing, so its object may be gone while the task is still in
                // use.
                throw std::runtime_error("offline");
                co_return;
            }("");
        return nothing();
    });
    panel.bodyField()->setPlainText(QStringLiteral("body only"));
    panel.nameField()->setText(QStringLiteral("   "));
    // A body alone is not enough: with a blank name nothing is sent.
    panel.add();
    EXPECT_TRUE(sent.empty());
    panel.kindBox()->setCurrentText(QStringLiteral("location"));
    panel.nameField()->setText(QStringLiteral("  The Quay "));
    panel.bodyField()->setPlainText(QStringLiteral(" Wet stones. "));
    panel.add();
    // add() only starts the write. The fields are checked after busy has ended, since what happens
    // to them depends on the outcome.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !panel.busy(); }));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::array<QString, 3>{u"location"_s, u"The Quay"_s, u"Wet stones."_s}));
    // Success empties the name but leaves the kind on location, so several places can be entered
    // one after another.
    EXPECT_TRUE(panel.nameField()->text().isEmpty());
    EXPECT_EQ(panel.kindBox()->currentText(), QStringLiteral("location"));
    fail = true;
    panel.nameField()->setText(QStringLiteral("Mara"));
    panel.add();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !panel.busy(); }));
    EXPECT_EQ(panel.errorText(), QStringLiteral("Could not save bible entry: offline"));
    // After a failure the name stays in the field, so the entry can be sent again.
    EXPECT_EQ(panel.nameField()->text(), QStringLiteral("Mara"));
}

// ---- the workspace tab on a canned server ---------------------------------------------------------------

class ScreenplayWorkspaceTest : public tessarine_studio::testing::StudioFixture {
protected:
    // The answers are set before the container starts and before the workspace is built, because
    // the workspace asks for its document as soon as it exists. Every test then begins with the
    // document loaded and nothing unsaved.
    void SetUp() override {
        StudioFixture::SetUp();
        document.id = documentId;
        document.projectId = UuidValue::random();
        document.title = "Pilot";
        document.profile = "screen";
        document.createdAt = DateTime::utc(2026, 1, 1);
        document.updatedAt = DateTime::utc(2026, 1, 2);
        document.blocks = RecordList<ScreenplayBlock>{};
        // The first block is the scene heading and the second the action that the tests type into.
        // Their creation times, 1 and 2 June 2025, are older than the document and differ from
        // each other, so a mix-up in a save would be seen.
        for (int i = 0; i < 2; ++i) {
            ScreenplayBlock b;
            b.documentId = documentId;
            b.sortOrder = i;
            b.elementType = i == 0 ? "sceneHeading" : "action";
            b.text = i == 0 ? "INT. HALL - DAY" : "Rain.";
            b.createdAt = DateTime::utc(2025, 6, 1 + i);
            document.blocks->push_back(b);
        }
        serve(document);
        server.onJson("screenplay.listSeasons", Json::array());
        server.onJson("screenplay.listBibleEntries", Json::array());
        // A save is answered with the document as first loaded, whatever was sent. Tests that need
        // the stored result of a save have to build it and serve it themselves.
        server.onJson("screenplay.saveBlocks", document.toJson());
        // Connectivity is replaced by a stream that reports being online, so loading and saving do
        // not depend on the network of the machine.
        start(true, true, {connectivityProvider.overrideWith([](Ref, StreamSink<bool> s) { s.add(true); })});
        container().read(connectivityProvider);
        workspace = std::make_unique<ScreenplayWorkspace>(container(), documentId);
        workspace->resize(1000, 700);
        workspace->show();
        // The controller is null until the document has arrived. Tests use it without a check, so
        // the setup has to wait for it here.
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return workspace->controller() != nullptr; }));
    }
    // The workspace was built on the fixture's container and goes first, before the base class
    // takes down what it still uses.
    void TearDown() override {
        workspace.reset();
        StudioFixture::TearDown();
    }
    // Changes only the answer to later requests. An open workspace sees nothing of it until
    // reload() makes the provider ask again.
    void serve(const ScreenplayDocument& d) { server.onJson("screenplay.getDocument", d.toJson()); }
    // Gets the document again and returns once the workspace has had time to show it. The count is
    // read after the invalidation, so the wait is for a request sent after that point. A failed
    // ASSERT in here leaves this helper only, not the test that called it.
    void reload() {
        container().invalidate(screenplayDocumentProvider(OptionalId(documentId)));
        const int before = static_cast<int>(server.calls("screenplay.getDocument").size());
        ASSERT_TRUE(tessarine_testing::waitUntil(
            [&] { return static_cast<int>(server.calls("screenplay.getDocument").size()) > before; }));
        // The answer, not a fixed time: on a busy machine it can take longer than any pause.
        ASSERT_TRUE(tessarine_testing::waitUntil(
            [&] { return !container().read(screenplayDocumentProvider(OptionalId(documentId))).isLoading(); }));
        // The workspace renders on the turn of the event loop after the value arrived.
        tessarine_testing::runFor(std::chrono::milliseconds(50));
    }
    // Replaces the text of the last block and then reports the change by hand, because setting the
    // text on the controller does not go through the editor's own typing. Without onChanged the
    // workspace would not learn of unsaved work.
    void type(const QString& text) {
        auto* c = workspace->controller();
        c->replaceText(c->document().blocks().back().id(), text);
        workspace->editor()->onChanged();
    }
    std::size_t saves() { return server.calls("screenplay.saveBlocks").size(); }

    UuidValue documentId = UuidValue::random();
    ScreenplayDocument document;
    std::unique_ptr<ScreenplayWorkspace> workspace;
};

TEST_F(ScreenplayWorkspaceTest, ControllerIdentityFollowsStampAndCount) {
    auto* first = workspace->controller();
    // Moves the focus to the second element, away from where a new controller starts. An index of
    // 1 after the reload shows that the state of the editor survived, not just the pointer.
    workspace->controller()->focusBlock(workspace->controller()->document().blocks().back().id());
    reload();  // same stamp and count
    EXPECT_EQ(workspace->controller(), first);
    EXPECT_EQ(workspace->controller()->focusedIndex(), 1);
    // The number of blocks is unchanged, so the new stamp alone has to bring in a new controller.
    // The old pointer is compared afterwards but not used, as its object may be gone.
    document.updatedAt = DateTime::utc(2026, 1, 3);
    document.blocks->back().text = "Snow.";
    serve(document);
    reload();
    EXPECT_NE(workspace->controller(), first);
    EXPECT_EQ(workspace->controller()->document().blocks().back().text(), QStringLiteral("Snow."));
    // The focus is back on the first element: state from the old controller is not carried over to
    // the new one.
    EXPECT_EQ(workspace->controller()->focusedIndex(), 0);
}

TEST_F(ScreenplayWorkspaceTest, ABurstSavesOnceWithTheLoadedIdsAndTimes) {
    // Types "Rain", then "Rain!", up to "Rain!!!!" with a tenth of a second between them. The
    // status has to stay unsaved throughout, so a pause of that length must not set off a save.
    for (int i = 0; i < 5; ++i) {
        type(QStringLiteral("Rain") + QString(i, QLatin1Char('!')));
        tessarine_testing::runFor(std::chrono::milliseconds(100));
        EXPECT_EQ(workspace->saveStatus(), ScreenplaySaveStatus::unsaved);
    }
    EXPECT_EQ(saves(), 0u);
    // Nothing asks for this save: it comes by itself once the typing has stopped.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return workspace->saveStatus() == ScreenplaySaveStatus::saved; }));
    ASSERT_EQ(saves(), 1u);
    const Json body = tessarine_client::parseJson(server.calls("screenplay.saveBlocks").back().body);
    const Json& sent = body["blocks"];
    ASSERT_TRUE(sent.is_array()) << body.dump();
    ASSERT_EQ(sent.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // The ids are those the blocks were loaded with. New ones on each save would make every
        // block look replaced to anything that refers to them.
        EXPECT_EQ(sent[i]["id"], document.blocks->at(i).id.toString());
        // The times are parsed before they are compared, so the way they are written in the
        // request does not matter.
        EXPECT_EQ(DateTime::parse(sent[i]["createdAt"].get<std::string>()), document.blocks->at(i).createdAt);
    }
    // The one request holds the last text of the burst, with none of the steps in between.
    EXPECT_EQ(sent[1]["text"], "Rain!!!!");
}

TEST_F(ScreenplayWorkspaceTest, FlushSavesAtOnceAndANewerVersionWaitsForIt) {
    type(QStringLiteral("Typed just now"));
    EXPECT_TRUE(workspace->hasUnsavedChanges());
    // Another device's version arrives while the edit is unsaved: the editor keeps the edit.
    document.updatedAt = DateTime::utc(2026, 1, 5);
    document.blocks->back().text = "Theirs.";
    serve(document);
    reload();
    // The newer version is only noted while there is unsaved work. Waiting for that note proves
    // that it has arrived, so the next check does not pass merely because the reload was late.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return workspace->holdsNewerServerVersion(); }));
    EXPECT_EQ(workspace->controller()->document().blocks().back().text(), QStringLiteral("Typed just now"));
    // Closing the tab flushes at once rather than dropping the last keystrokes.
    auto done = tessarine_studio::testing::finishVoid(workspace->flush());
    EXPECT_FALSE(done.error);
    // One request, sent by the flush itself. finishVoid returns when the task is done, so no
    // further wait is needed before counting.
    EXPECT_EQ(saves(), 1u);
    EXPECT_FALSE(workspace->isSavePending());
    EXPECT_FALSE(workspace->hasUnsavedChanges());
    // Gives a save timer left over from the typing time to run out, so that a second save would be
    // seen.
    tessarine_testing::runFor(std::chrono::milliseconds(600));
    EXPECT_EQ(saves(), 1u);  // the cancelled timer does not save again
}

TEST_F(ScreenplayWorkspaceTest, BeatStatusAndDetailsWriteMetadata) {
    const QString heading = workspace->controller()->document().blocks().front().id();
    // The status is stored in its written form, "final", not under the name of the enum value.
    workspace->changeBeatStatus(heading, ScreenplayBeatStatus::finalised);
    EXPECT_EQ(workspace->controller()->document().blocks().front().metadata()["status"], "final");
    // The first call gives the scene a tag so that the second has one to remove. Both send the
    // same summary, which shows that clearing the tag leaves the other value alone.
    workspace->setBeatDetails(heading, QStringLiteral(" Midpoint "), QStringLiteral("They meet."));
    workspace->setBeatDetails(heading, QStringLiteral("  "), QStringLiteral("They meet."));
    const auto& m = workspace->controller()->document().blocks().front().metadata();
    EXPECT_FALSE(m.contains("beatTag"));
    EXPECT_EQ(m["summary"], "They meet.");
    // Changes to metadata count as edits like typed text, so they mark the document as unsaved.
    EXPECT_EQ(workspace->saveStatus(), ScreenplaySaveStatus::unsaved);
}

// A live update of the document that comes after the own-write mark has run out (a busy machine)
// must not rebuild the tab: the tab tells its own saves from a change made elsewhere.
TEST_F(ScreenplayWorkspaceTest, TheTabTellsItsOwnSavesFromAChangeElsewhere) {
    TabContent tab = makeScreenplayDocumentTabContent(container(), documentId);
    // Takes ownership of the tab's widget, which no window holds in this test. own is only a typed
    // view of the same object. The fixture's workspace shows the same document alongside it.
    std::unique_ptr<QWidget> host(tab.widget);
    auto* own = static_cast<ScreenplayWorkspace*>(tab.widget);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return own->controller() != nullptr; }));
    // The question about own saves is answered by the tab's editor object, not by the widget. The
    // cast fails with a clear message if that object does not offer it.
    const auto* aware = dynamic_cast<const LiveReloadAware*>(tab.editor.get());
    ASSERT_TRUE(aware) << "the screenplay tab cannot tell its own saves";
    // True means that what the provider holds is a copy this tab loaded or saved itself, so a live
    // update need not rebuild it.
    const auto ownCopy = [&] { return aware->showsFreshData("screenplayDocument", documentId); };
    EXPECT_TRUE(ownCopy()) << "the document the tab opened with";
    // A different id or a different kind of record must be answered with false, even when the
    // other half matches.
    EXPECT_FALSE(aware->showsFreshData("screenplayDocument", UuidValue::random()));
    EXPECT_FALSE(aware->showsFreshData("screenplaySeason", documentId));

    // Does what type() does, but on the tab of this test rather than on the fixture's workspace.
    const auto typeInto = [&](const QString& text) {
        auto* c = own->controller();
        c->replaceText(c->document().blocks().back().id(), text);
        own->editor()->onChanged();
    };
    // What the server holds after the last save: the blocks it was sent, under a later stamp.
    int stamp = 10;
    // Builds the stored document from the last save request, so it must be called before the next
    // save. Each call moves the stamp on by a day: 10, 11 and then 12 January. The stamp therefore
    // differs from any the tab has seen, and only the blocks can show whose copy it is.
    const auto storedAfterSave = [&] {
        const Json body = tessarine_client::parseJson(server.calls("screenplay.saveBlocks").back().body);
        ScreenplayDocument stored = document;
        stored.blocks = RecordList<ScreenplayBlock>{};
        for (const Json& b : body["blocks"]) stored.blocks->push_back(ScreenplayBlock::fromJson(b));
        stored.updatedAt = DateTime::utc(2026, 1, stamp++);
        return stored;
    };
    const auto saveNow = [&] {
        own->saveNow();
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return own->saveStatus() == ScreenplaySaveStatus::saved; }));
    };

    // Two saves; the server's copy of each counts as its own, also while the author goes on typing.
    typeInto(QStringLiteral("Rain on the glass."));
    saveNow();
    const ScreenplayDocument first = storedAfterSave();
    typeInto(QStringLiteral("Rain on the roof."));
    saveNow();
    const ScreenplayDocument second = storedAfterSave();
    typeInto(QStringLiteral("Rain everywhere."));
    // The loop below must run with unsaved work in the editor, since that is when rebuilding the
    // tab would lose what was typed.
    ASSERT_TRUE(own->hasUnsavedChanges());
    // The older of the two saves is served first. It already differs from the latest save and from
    // the text in the editor, and still has to be known as the tab's own.
    for (const ScreenplayDocument* stored : {&first, &second}) {
        serve(*stored);
        reload();
        EXPECT_TRUE(ownCopy());
    }

    // A change from elsewhere is not its own, also once the tab has shown it.
    ASSERT_FALSE(tessarine_studio::testing::finishVoid(own->flush()).error);
    // Starts from what the flush just sent and changes one text. The flush also left nothing
    // unsaved, so the tab is free to show this version instead of holding it back.
    ScreenplayDocument elsewhere = storedAfterSave();
    elsewhere.blocks->back().text = "Theirs.";
    serve(elsewhere);
    reload();
    // The tab has to show the foreign text before the last check. Otherwise that check would not
    // cover a change that is already on display.
    ASSERT_TRUE(tessarine_testing::waitUntil(
        [&] { return own->controller()->document().blocks().back().text() == QStringLiteral("Theirs."); }));
    EXPECT_FALSE(ownCopy());
}

TEST_F(ScreenplayWorkspaceTest, ADocumentTheServerRefusesShowsTheFailureInPlaceOfTheEditor) {
    // From here on each request for a document is refused, whatever its id.
    server.on("screenplay.getDocument", R"({"message":"No such screenplay"})", 404);
    // A new id, because the fixture's document has been loaded already and would not have to be
    // asked for again.
    ScreenplayWorkspace other(container(), UuidValue::random());
    // The message also reads "Loading…" while the request is under way, so text alone is not yet a
    // failure.
    ASSERT_TRUE(tessarine_testing::waitUntil(
        [&] { return !other.errorMessage().isEmpty() && other.errorMessage() != u"Loading…"_s; }));
    // Neither object is created for a document that did not load, so code that uses the controller
    // or the editor has to allow for null.
    EXPECT_FALSE(other.controller());
    EXPECT_FALSE(other.editor());
}

}  // namespace screenplay_studio_test
