/*
 * Runs the real rail widgets beside a document editor, against a container whose providers are
 * replaced by values the tests control. Each fixture test opens one scene, waits until the editor
 * and the preferences are ready, then acts through the rail or one of its panels and checks
 * widgets, stored keys or events. Work done by providers and coroutines finishes on the event
 * loop, so results are awaited and not read at once. Process-wide state, namely the rail's run
 * memory and the interface scale, is reset by the tests that depend on it.
 */
#include "features/writing_rail/editor_right_toolbar.h"
#include "features/writing_rail/goals_panel.h"
#include "features/writing_rail/info_panels.h"
#include "features/writing_rail/rail_providers.h"
#include "features/writing_rail/search_panel.h"
#include "features/writing_rail/text_panels.h"
#include "features/writing_rail/writing_rail.h"

#include "features/manuscript/document_editor.h"

#include "core/events/app_event.h"
#include "core/events/app_events.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/preferences/ui_scale.h"
#include "core/providers/core_providers.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/project_providers.h"

#include "l10n/rich_localizations.h"

#include "test_wait.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>

namespace tessarine_studio {
namespace writing_rail_ui {
namespace {

using tessarine_client::UuidValue;
using tessarine_testing::drainEvents;
using tessarine_testing::waitUntil;

// Pictures go to a folder beside the directory of the test program. The folder is created first,
// because saving an image does not create missing directories.
QString screenshotPath(const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    const QString folder = QStringLiteral("screenshots/writing_rail_ui");
    dir.mkpath(folder);
    return dir.filePath(folder + QLatin1Char('/') + name);
}

// The text is inserted without JSON escaping, so it must not contain quotes or backslashes. In the
// raw string the \n stays two characters, which JSON then reads as the line break ending the
// document.
QString deltaOf(const QString& text) { return QStringLiteral(R"([{"insert":"%1\n"}])").arg(text); }

// A fake studio: stored scenes, a word count the test moves, preferences in a temporary file.
struct Fixture {
    // The order of these members matters. They are destroyed from the last to the first, so the
    // container goes before the preference store it points to, and the store before the directory
    // holding its file.
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> prefs =
        std::make_unique<PreferenceStore>(dir.filePath(QStringLiteral("prefs.ini")));
    // Plays the server's part: loading reads a scene's delta from here and saving replaces it.
    std::map<SceneId, QString> stored;
    // Words written and the project's target. The provider override shares the pair, so a test can
    // change the count after the container is built.
    std::shared_ptr<std::pair<std::int64_t, std::int64_t>> words =
        std::make_shared<std::pair<std::int64_t, std::int64_t>>(1000, 80000);
    std::shared_ptr<int> comments = std::make_shared<int>(0);
    std::unique_ptr<ProviderContainer> container;
    QDate today{2026, 1, 30};
    QDateTime now{QDate(2026, 1, 30), QTime(9, 0)};

    // The run memory outlives a single test. Without this reset a rail would start with the tool
    // and panel state that an earlier test left behind.
    Fixture(bool ai = false) {
        RailRunMemory::shared() = {};
        auto w = words;
        auto c = comments;
        // The overrides read the shared values each time they are computed. A changed value is
        // therefore seen only after the provider has been invalidated or otherwise read again.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            preferenceStoreProvider.overrideWithValue(prefs.get()),
            aiEnabledProvider.overrideWithValue(ai),
            questsEnabledProvider.overrideWithValue(true),
            initialLoadProvider.overrideWith(
                [](Ref) -> QCoro::Task<std::optional<tessarine_client::Project>> { co_return std::nullopt; }),
            projectWordCountProvider.overrideWith(
                [w](Ref) -> QCoro::Task<std::pair<std::int64_t, std::int64_t>> { co_return *w; }),
            authorDailyWordGoalProvider.overrideWith(
                [](Ref) -> QCoro::Task<std::optional<tessarine_client::AuthorWordGoal>> {
                    tessarine_client::AuthorWordGoal goal;
                    goal.currentWordCount = 420;
                    goal.targetWordCount = 1000;
                    co_return goal;
                }),
            sceneCommentsProvider.overrideWith(
                [c](Ref, OptionalId) -> QCoro::Task<std::vector<tessarine_client::SceneComment>> {
                    // Blank comments are enough, since the badge depends only on how many there
                    // are.
                    co_return std::vector<tessarine_client::SceneComment>(static_cast<std::size_t>(*c));
                }),
        });
    }

    RailServices services() {
        RailServices s;
        // Date and time are read from the fixture at each call, so a test moves the clock by
        // assigning to now or today and has no real time to wait.
        s.today = [this] { return today; };
        s.now = [this] { return now; };
        return s;
    }

    ManuscriptServices manuscript() {
        ManuscriptServices s;
        s.loadSceneContent = [this](SceneId id, bool) -> QCoro::Task<std::optional<QString>> {
            // An unknown scene gives no content, which is kept apart from a scene whose text is
            // empty.
            if (!stored.count(id)) co_return std::nullopt;
            co_return stored[id];
        };
        s.saveSceneContent = [this](SceneId id, QString json, int, int, int) -> QCoro::Task<std::optional<QDateTime>> {
            stored[id] = json;
            co_return QDateTime::currentDateTime();
        };
        s.queueSceneContent = [](SceneId, QString, int, int, int) {};
        // A minute is far longer than these tests need, so no autosave comes in between.
        s.autosaveDelaySeconds = [] { return 60; };
        s.spellCheck = [](QString) -> QCoro::Task<std::vector<SpellRange>> { co_return std::vector<SpellRange>(); };
        return s;
    }
};

struct HostWindow : QWidget {
    QHBoxLayout* row = new QHBoxLayout(this);
    HostWindow() {
        // The editor is created as a child of this window, and its texts are fixed to US English
        // here, whatever the machine's language.
        rich_text_editor::installRichLocalizations(
            this, rich_text_editor::RichLocale(QStringLiteral("en"), QStringLiteral("US")));
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
    }
};

class WritingRailTest : public ::testing::Test {
protected:
    // Declared before the window so that it is destroyed after it. The editor and the rail are
    // children of the window and still use the fixture's container and services while they go.
    Fixture f;
    HostWindow window;
    DocumentEditor* editor = nullptr;
    WritingRightToolbar* rail = nullptr;
    SceneId scene = SceneId::random();

    // The default configuration starts with the panel closed, so an open panel in a test comes
    // from reading the preferences. The function returns nothing because ASSERT_TRUE can only be
    // used in a void function.
    void open(const QString& text, RailConfig config = {WritingTool::goals, false, false}) {
        // The scene has to be stored before the editor is created, or loading it would find
        // nothing.
        f.stored[scene] = deltaOf(text);
        ChapterOutline chapter;
        chapter.id = SceneId::random();
        chapter.title = QStringLiteral("Harbour");
        chapter.scenes.push_back({scene, QStringLiteral("Arrival")});
        editor = new DocumentEditor(DocumentEditorConfig{scene, chapter, QStringLiteral("scene:x")}, f.manuscript(), {},
                                    &window);
        window.row->addWidget(editor, 1);
        rail = new WritingRightToolbar(*f.container, config, DocumentEditorRef(editor), f.services(), &window);
        // 1000 words and 5400 characters for the chapter; the statistics test derives its reading
        // time of 4.0 minutes from the first.
        rail->setScene(scene, RailChapter{1000, 5400});
        window.row->addWidget(rail);
        window.resize(1100, 760);
        window.show();
        // Either part may finish first, so both are awaited. Before the preferences are read the
        // panel is still closed and the tests would find no panel.
        ASSERT_TRUE(waitUntil([&] { return editor->state().isLoaded(scene) && rail->preferencesRead(); }));
    }

    template <typename P>
    P* panel() {
        // Gives null when the panel is closed or another kind is showing, so a test also checks
        // the kind of panel by checking the pointer.
        return qobject_cast<P*>(rail->currentPanel());
    }
};

TEST_F(WritingRailTest, FirstRunOpensGoalsOnceThePreferencesAreReadAndRestartRestoresState) {
    open(QStringLiteral("The tide came in."));
    EXPECT_EQ(rail->model().activeTool(), WritingTool::goals);
    EXPECT_TRUE(rail->model().panelOpen());
    ASSERT_TRUE(panel<GoalsPanel>());
    EXPECT_TRUE(waitUntil([&] { return rail->panelTargetWidth() > 0; }));

    rail->tapTool(WritingTool::search);
    rail->toggleCollapsed();
    // 7 is the index of the search tool. Each change is written at once, so the keys are there
    // without closing the rail.
    EXPECT_EQ(f.prefs->getInt(QStringLiteral("toolbar_active_tool")), 7);
    EXPECT_EQ(f.prefs->getBool(QStringLiteral("toolbar_rail_collapsed")), true);
    EXPECT_EQ(f.prefs->getBool(QStringLiteral("toolbar_panel_open")), true);
    // The width drops to 0 while the stored open flag stays true: collapsing hides the panel but
    // does not close it.
    EXPECT_EQ(rail->panelTargetWidth(), 0);
    // Collapsing keeps the panel's view.
    EXPECT_TRUE(panel<SearchPanel>());

    // A new run: nothing remembered, everything from the stored keys.
    RailRunMemory::shared() = {};
    auto* again = new WritingRightToolbar(*f.container, {WritingTool::goals, false, false}, DocumentEditorRef(editor),
                                          f.services(), &window);
    window.row->addWidget(again);
    ASSERT_TRUE(waitUntil([&] { return again->preferencesRead(); }));
    EXPECT_EQ(again->model().activeTool(), WritingTool::search);
    EXPECT_TRUE(again->model().collapsed());
    EXPECT_TRUE(again->model().panelOpen());
}

TEST_F(WritingRailTest, RequestsToggleThePanelAndIgnoreDisabledTools) {
    open(QStringLiteral("Words."));
    rail->requestTool(WritingTool::goals);  // shown and open: closes
    ASSERT_TRUE(waitUntil([&] { return !rail->model().panelOpen(); }));
    // A closed panel is gone, unlike a collapsed one, whose view is kept.
    EXPECT_EQ(rail->currentPanel(), nullptr);
    rail->requestTool(WritingTool::goals);
    ASSERT_TRUE(waitUntil([&] { return rail->model().panelOpen(); }));
    rail->requestTool(WritingTool::aiAssist);  // AI is off here
    // An ignored request changes nothing that could be awaited. The pending events are run so that
    // a late change would show up in the next check.
    drainEvents();
    EXPECT_EQ(rail->model().activeTool(), WritingTool::goals);
    // The button of a disabled tool still exists and is only hidden.
    EXPECT_TRUE(rail->toolButton(WritingTool::aiAssist)->isHidden());
    EXPECT_FALSE(rail->toolButton(WritingTool::questTracker)->isHidden());
}

TEST_F(WritingRailTest, ShortWindowKeepsEveryButtonWholeWithoutAScrollBar) {
    open(QStringLiteral("Words."));
    window.resize(1100, 420);  // shorter than the strip of buttons
    // Resizing takes effect through the event loop. Both the window's new height and a laid-out
    // button are needed before positions can be compared.
    ASSERT_TRUE(
        waitUntil([&] { return rail->toolButton(WritingTool::goals)->height() > 0 && window.height() == 420; }));
    drainEvents();
    QWidget* column = rail->findChild<QWidget*>(QStringLiteral("railColumn"));
    ASSERT_TRUE(column);
    for (QScrollBar* bar : column->findChildren<QScrollBar*>())
        EXPECT_FALSE(bar->isVisible()) << "a scroll bar covers the rail's buttons";
    QToolButton* goals = rail->toolButton(WritingTool::goals);
    // The button's rectangle is translated into the column's coordinates. contains then requires
    // it to lie wholly inside, so a button cut off by a few pixels fails.
    const QRect inColumn(goals->mapTo(column, QPoint(0, 0)), goals->size());
    EXPECT_TRUE(column->rect().contains(inColumn)) << "the button is cut by the rail's edge";
}

TEST_F(WritingRailTest, CommentsBadgeFollowsTheProvider) {
    *f.comments = 120;
    open(QStringLiteral("Words."));
    // The count of 120 was set before the rail was built and is shown capped.
    EXPECT_TRUE(waitUntil([&] { return rail->badgeText(WritingTool::comments) == QStringLiteral("99+"); }));
    *f.comments = 0;
    // Changing the number alone is not noticed; the invalidation makes the provider compute again
    // and the badge follow.
    f.container->invalidate(sceneCommentsProvider);
    EXPECT_TRUE(waitUntil([&] { return rail->badgeText(WritingTool::comments).isEmpty(); }));
    *f.comments = 3;
    f.container->invalidate(sceneCommentsProvider);
    EXPECT_TRUE(waitUntil([&] { return rail->badgeText(WritingTool::comments) == QStringLiteral("3"); }));
}

TEST_F(WritingRailTest, DeadlineIsStoredAsLocalMidnightAndShowsItsPace) {
    RailServices services = f.services();
    open(QStringLiteral("Words."));
    auto* goals = panel<GoalsPanel>();
    ASSERT_TRUE(goals);
    DeadlineCard* card = goals->deadlineCard();
    EXPECT_EQ(card->scope(), QStringLiteral("global"));
    // The button to set a deadline shows that the card has found none stored.
    ASSERT_TRUE(waitUntil([&] { return card->findChild<QPushButton*>(QStringLiteral("setDeadline")) != nullptr; }));

    // The target offered in the dialog and the pace both come from the word count, so it must have
    // arrived before the card is edited.
    ASSERT_TRUE(waitUntil([&] { return f.container->read(projectWordCountProvider).hasValue(); }));
    // The pickers answer as an author would: 30 days ahead, 80000 words.
    RailPanelContext context;
    context.container = f.container.get();
    context.services = services;
    context.services.preferences = [this] { return f.prefs.get(); };
    // Accepting the suggested date unchanged tests the suggestion too: 1 March is 30 days after
    // the fixture's 30 January.
    context.services.pickDate = [](QWidget*, QDate initial, QDate, QDate) -> QCoro::Task<std::optional<QDate>> {
        co_return initial;
    };
    context.services.askTarget = [](QWidget*, QString prefill) -> QCoro::Task<std::optional<qint64>> {
        EXPECT_EQ(prefill, QStringLiteral("80000"));  // the project's target
        co_return 80000;
    };
    // A separate card is built for the scripted answers, because the one in the rail was given
    // services without them.
    DeadlineCard own(context);
    bool done = false;
    // The card and the flag are passed as arguments, which a coroutine copies into its own frame.
    // Captures would live in the lambda, a temporary that is gone once this statement ends, while
    // the coroutine may still be waiting.
    launch(QStringLiteral("test"), [](DeadlineCard* c, bool* d) -> QCoro::Task<void> {
        co_await c->edit();
        *d = true;
    }(&own, &done));
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(f.prefs->getString(QStringLiteral("deadline_date_global")), QStringLiteral("2026-03-01T00:00:00.000"));
    EXPECT_EQ(f.prefs->getInt(QStringLiteral("deadline_target_global")), 80000);
    // 80000 less the 1000 words written leaves 79000. Over 30 days that is 2633.33, rounded up to
    // 2634.
    ASSERT_TRUE(waitUntil([&] { return own.headlineText() == QStringLiteral("2634 words/day to finish"); }));
    // The first 24 characters cover the date and the days left and end in the middle of "left".
    EXPECT_EQ(own.detailText().left(24), QStringLiteral("2026-03-01 · 30 days lef"));

    // A target of 0 stores nothing.
    launch(QStringLiteral("test"), own.clear());
    context.services.askTarget = [](QWidget*, QString) -> QCoro::Task<std::optional<qint64>> { co_return 0; };
    DeadlineCard refused(context);
    done = false;
    launch(QStringLiteral("test"), [](DeadlineCard* c, bool* d) -> QCoro::Task<void> {
        co_await c->edit();
        *d = true;
    }(&refused, &done));
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The first card's deadline was cleared beforehand, so a key found here could only come from
    // the refused target.
    EXPECT_FALSE(f.prefs->contains(QStringLiteral("deadline_date_global")));
    EXPECT_FALSE(refused.date());
}

TEST_F(WritingRailTest, SprintCountsWordsSavedDuringItAndFiresItsEvent) {
    open(QStringLiteral("Words."));
    SprintCard* sprint = panel<GoalsPanel>()->sprintCard();
    std::vector<std::pair<int, int>> finished;
    const auto subscription = appEventBus.listen([&](const AppEventPtr& e) {
        // Other kinds of event may pass over the same bus, so only completed sprints are
        // collected.
        if (auto* s = dynamic_cast<const SprintCompletedEvent*>(e.get()))
            finished.emplace_back(s->minutes(), s->words());
    });
    // The sprint subtracts the count it starts with. It may only begin once the 1000 is known.
    ASSERT_TRUE(waitUntil([&] { return f.container->read(projectWordCountProvider).hasValue(); }));
    sprint->chooseLength(5);
    sprint->start();
    EXPECT_EQ(sprint->clockText(), QStringLiteral("05:00"));
    // The author writes and the scene saves: the project's count is read again.
    f.words->first = 1180;
    sprint->sceneSaved();
    // The new count has to be in place before the tick that ends the sprint, or the result would
    // be 0 words and not 1180 - 1000 = 180.
    ASSERT_TRUE(waitUntil([&] { return f.container->read(projectWordCountProvider).valueOrNull()->first == 1180; }));
    // Exactly the 300 seconds of a five minute sprint; reaching the end is enough, it need not be
    // passed.
    f.now = f.now.addSecs(300);
    sprint->tick();
    EXPECT_TRUE(sprint->model().done());
    EXPECT_EQ(sprint->resultText(), QStringLiteral("Sprint done — 180 words in 5 min!"));
    // One completion gives one event, with the minutes and the words.
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], std::make_pair(5, 180));
}

TEST_F(WritingRailTest, ChapterStatsAndGoalsScreenshotsAtEachScale) {
    open(QStringLiteral("The tide came in."));
    auto* goals = panel<GoalsPanel>();
    ASSERT_TRUE(goals);
    EXPECT_EQ(goals->findChild<QLabel*>(QStringLiteral("metric_Reading time"))->text(), QStringLiteral("4.0 min"));
    // The expected text is built with the panel's own number format, so the check does not depend
    // on which separator is in use.
    EXPECT_EQ(goals->findChild<QLabel*>(QStringLiteral("metric_Words"))->text(), groupedNumber(1000));
    // The panel and the rail take their widths from the interface scale.
    for (const double scale : {0.9, 1.0, 1.15}) {
        // The factor is set before the rail is built, so the rail is measured at that scale from
        // the start.
        setGlobalUiScaleFactor(scale);
        // Otherwise the rail would take over the state remembered from an earlier one instead of
        // its configuration.
        RailRunMemory::shared() = {};
        QWidget frame;
        auto* row = new QHBoxLayout(&frame);
        row->setContentsMargins(0, 0, 0, 0);
        auto* scaled = new WritingRightToolbar(*f.container, {WritingTool::goals, true, false},
                                               DocumentEditorRef(editor), f.services(), &frame);
        scaled->setScene(scene, RailChapter{1000, 5400});
        row->addWidget(scaled);
        frame.resize(500, 820);
        frame.show();
        // The manuscript card marks the panel as filled; a picture taken earlier could show it
        // half built.
        ASSERT_TRUE(waitUntil([&] {
            return scaled->preferencesRead() && scaled->currentPanel() &&
                   scaled->currentPanel()->findChild<QWidget*>(QStringLiteral("manuscriptCard")) != nullptr;
        }));
        // At 0.9 the panel is 288 wide and the rail 45; at 1.15 the panel is 368. Rounding comes
        // before the conversion to int, which by itself would cut the fraction off.
        EXPECT_EQ(scaled->panelTargetWidth(), static_cast<int>(std::lround(320 * scale)));
        EXPECT_EQ(scaled->railTargetWidth(), static_cast<int>(std::lround(50 * scale)));
        drainEvents();
        ASSERT_TRUE(frame.grab().save(screenshotPath(QStringLiteral("goals_%1.png").arg(scale, 0, 'f', 2))));
    }
    // The factor is global and would change the sizes in the tests that follow.
    setGlobalUiScaleFactor(1.0);
}

TEST_F(WritingRailTest, StylePillSelectsItsWordAndBlogCopiesThePreview) {
    open(QStringLiteral("He ran Quickly away. She ran quickly home. They ran quickly on. Slowly now."));
    rail->tapTool(WritingTool::style);
    auto* style = panel<StylePanel>();
    ASSERT_TRUE(style);
    // The text is analysed after the panel opens, and the jump relies on a finished analysis.
    ASSERT_TRUE(waitUntil([&] { return style->stats().has_value(); }));
    style->jumpTo(QStringLiteral("quickly"));
    const auto selection = editor->state().getCurrentSelection();
    // The lowercase pill finds the first occurrence in any case: "He ran " takes 7 characters, so
    // "Quickly" starts at 7.
    EXPECT_EQ(selection.start, 7);
    EXPECT_EQ(selection.text, QStringLiteral("Quickly"));

    std::vector<QString> copied;
    std::vector<QString> messages;
    RailPanelContext context;
    context.container = f.container.get();
    context.editor = DocumentEditorRef(editor);
    context.services = f.services();
    // Copies and messages are caught here, so the test neither touches the system clipboard nor
    // opens a message.
    context.services.copyText = [&](const QString& t) { copied.push_back(t); };
    context.services.showMessage = [&](QWidget*, const QString& m, int) { messages.push_back(m); };
    BlogExportPanel blog(context);
    blog.copy(QStringLiteral("Markdown"), blog.markdown());
    ASSERT_EQ(copied.size(), 1u);
    // The preview shows exactly the Markdown that is copied.
    EXPECT_EQ(copied[0], blog.previewText());
    EXPECT_EQ(messages.back(), QStringLiteral("Markdown copied to clipboard."));
    // Text made only of white space counts as empty. The message says so, and the size check below
    // shows that nothing reached the clipboard.
    blog.copy(QStringLiteral("HTML"), QStringLiteral("  \n"));
    EXPECT_EQ(messages.back(), QStringLiteral("Nothing to copy in this scene yet."));
    EXPECT_EQ(copied.size(), 1u);
}

TEST_F(WritingRailTest, SearchWithoutAProjectFindsNothing) {
    open(QStringLiteral("Words."));
    rail->tapTool(WritingTool::search);
    auto* search = panel<SearchPanel>();
    ASSERT_TRUE(search);
    // The fixture's project load gives no project, so there are no scenes to fetch and the index
    // is ready at once, without waiting.
    EXPECT_TRUE(search->indexed());
    EXPECT_EQ(search->emptyText(), QStringLiteral("Search across all scenes in your manuscript"));
    search->queryField()->setText(QStringLiteral("the"));
    // The same empty list has two texts: an invitation while the query is empty, and this one when
    // a search found nothing.
    EXPECT_EQ(search->emptyText(), QStringLiteral("No matches found"));
    EXPECT_EQ(search->counterText(), QStringLiteral("No results"));
}

TEST_F(WritingRailTest, SettingsSwitchStoresShowSceneNames) {
    open(QStringLiteral("Words."));
    rail->tapTool(WritingTool::settings);
    auto* settings = panel<SettingsPanel>();
    ASSERT_TRUE(settings);
    // Nothing is stored yet, so this is the default. A click then turns it off.
    ASSERT_TRUE(settings->sceneNamesSwitch()->isChecked());
    settings->sceneNamesSwitch()->click();
    EXPECT_EQ(f.prefs->getBool(QStringLiteral("show_scene_names")), false);
    // The provider must change along with the stored key, since other views follow the provider
    // and would otherwise keep the old setting.
    EXPECT_FALSE(f.container->read(showSceneNamesProvider));
}

TEST(EditorRightToolbar, StudiosRailShowsTheirPanels) {
    std::vector<EditorRightToolbarPanel> panels;
    for (const char* id : {"goals", "panels", "art"})
        panels.push_back(
            {QString::fromLatin1(id), QString::fromLatin1(id).toUpper(), QIcon(), new QLabel(QString::fromLatin1(id))});
    EditorRightToolbar rail(std::move(panels));
    rail.resize(420, 600);
    rail.show();
    // The first panel in the list is shown without a click, and its title is the uppercase form of
    // its id.
    EXPECT_EQ(rail.title(), QStringLiteral("GOALS"));
    ASSERT_TRUE(rail.button(QStringLiteral("art")));
    rail.button(QStringLiteral("art"))->click();
    EXPECT_EQ(rail.title(), QStringLiteral("ART"));
    EXPECT_TRUE(rail.button(QStringLiteral("art"))->property("highlighted").toBool());
    rail.closePanel();
    // Closing takes the highlight away even though "art" is still the chosen panel; the click that
    // follows opens it again for the picture.
    EXPECT_FALSE(rail.button(QStringLiteral("art"))->property("highlighted").toBool());
    rail.button(QStringLiteral("art"))->click();
    // Pending layout and paint work is finished before the picture is taken.
    drainEvents();
    ASSERT_TRUE(rail.grab().save(screenshotPath(QStringLiteral("studios_rail.png"))));
}

}  // namespace
}  // namespace writing_rail_ui
}  // namespace tessarine_studio
