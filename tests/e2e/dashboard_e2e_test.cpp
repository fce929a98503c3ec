// The dashboard and the activity log in the whole studio against the local server. An author with
// two projects, a book of two drafts (the second active) and four tasks sees the greeting, the
// figures of the active draft and three community cards; writes 120 words into a new scene and
// sees today's square at the top level and "Words Written" grow after a refresh; follows "View
// all" to the log, filters it and comes back. A moderator sees five cards, and "Posts Pending"
// opens the moderation queue. Screenshots land in the build folder.

#include "signed_up_author.h"

#include "core/providers/navigation_provider.h"
#include "features/dashboard/activity_log_section.h"
#include "features/dashboard/dashboard_section.h"
#include "features/dashboard/heat_map.h"
#include "features/manuscript/document_editor.h"
#include "features/manuscript/document_editor_state.h"
#include "features/social/moderation_tab.h"
#include "features/structure/project_actions.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_providers.h"
#include "features/writing_rail/rail_host.h"
#include "shell/main_screen/main_screen.h"
#include "shell/top_bar/refresh_button.h"
#include "ui/components/stat_pill.h"

#include "editor/rich_editor.h"

#include "protocol/client.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/task_record.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace dashboard_e2e {

using namespace tessarine_studio;
using namespace tessarine_client;
using tessarine_testing::await;
using tessarine_testing::click;
using tessarine_testing::saveShot;
using tessarine_testing::waitForServer;

// Shared by the author and the moderator, so both accounts sign in with the same literal.
const std::string kPassword = "a long enough password";
const std::string kModerator = "mo@example.org";

// A free function, so the fixture's constructor can call it while the base class is still being
// built. The moderator account exists from the server's start, and the last part of the test signs
// in with it.
tessarine_testing::LocalServer::Options withModerator() {
    tessarine_testing::LocalServer::Options options;
    options.moderators.push_back({kModerator, kPassword});
    return options;
}

// The book of the author's project: two drafts, the second active; one chapter each.
struct Seeded {
    // Set once "Second pass" has been made active. The test puts its new scene in this chapter, so
    // the scene's words count towards the figures of the active draft.
    UuidValue activeChapter;
};
// At namespace scope because seedBook is a free function that gets a client and a project but not
// the fixture; the test body picks the chapter up from here.
Seeded seeded;

// Each create request skips its initial child, so the server adds no draft, chapter or scene of
// its own and the counts checked later are exact: 2 drafts, and 1 chapter and 1 scene in the
// active one. The function returns void because ASSERT_TRUE leaves it with a plain return.
void seedBook(Client& client, const Project& project) {
    const Book book = await(client.projects.createBook(
        NewBookRequest{.project = project, .title = "Harbour Lights", .skipInitialDraft = true}));
    // Makes a draft with one chapter and one scene per entry of `words`: {300, 200} gives two
    // scenes with 500 words, {100} gives one scene with 100. The differing totals let the test
    // tell which draft the dashboard counts.
    auto draftWith = [&](const char* name, std::vector<std::int64_t> words) {
        const Draft draft = await(client.projects.createDraft(NewDraftRequest{.name = name, .bookId = book.id, .skipInitialContent = true}));
        const Chapter chapter = await(
            client.projects.createChapter(NewChapterRequest{.draftId = draft.id, .title = "Landfall", .skipInitialScene = true}));
        int n = 0;
        for (std::int64_t count : words) {
            const Scene scene =
                *await(client.projects.createScene(NewSceneRequest{.chapterId = chapter.id, .name = "Scene " + std::to_string(++n)}));
            std::string text;
            for (std::int64_t i = 0; i < count; ++i) text += "word ";
            // One insert operation, closed by the newline that ends a Delta document. The length
            // saved with it is that of the text without this newline: 100 words of "word " are 500
            // characters.
            const auto delta = nlohmann::ordered_json::array({{{"insert", text + "\n"}}});
            // No difference counted: the words are old, not today's.
            await(client.projects.saveSceneContent(scene.id, delta.dump(), count, 0, std::int64_t(text.size())));
        }
        return std::pair{draft, chapter};
    };
    (void)draftWith("First pass", {300, 200});
    const auto [second, chapter] = draftWith("Second pass", {100});
    // Which draft is active decides the expected figures: 100 words here, against 500 if "First
    // pass" were active or 600 if both were added up.
    ASSERT_TRUE(await(client.projects.setDraftActive(second.id)));
    seeded.activeChapter = chapter.id;
}

class DashboardE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    DashboardE2E()
        : SignedUpAuthorWithProject(Start{.email = "mara@example.org", .password = kPassword, .seed = &seedBook},
                                    withModerator()) {}

    // Searches from the present studio on every call and keeps no pointer, so the same helpers
    // work after the test replaces the author's studio with the moderator's.
    template <typename T>
    T* shown() {
        return tessarine_testing::shownWidget<T>(studio.get());
    }
    DashboardSection* dashboard() { return shown<DashboardSection>(); }
    // A failed ASSERT leaves this helper and not the test, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE. The end of the button's refreshing state is the signal waited for;
    // callers that need a certain figure still poll for it afterwards.
    void refresh() {
        auto* button = shown<RefreshButton>();
        ASSERT_TRUE(button);
        click(button);
        ASSERT_TRUE(waitForServer([&] { return !button->isRefreshing(); }));
    }
    // Answers an empty string when the dashboard or the card is not there, so a polling condition
    // can compare the result directly and simply try again.
    QString value(const char* label) {
        auto* d = dashboard();
        StatCard* card = d ? d->card(QString::fromLatin1(label)) : nullptr;
        return card ? card->value() : QString();
    }
    // Writes the task through the client and not the studio's interface; the refresh that follows
    // brings it to the dashboard. A `due` of std::nullopt makes a task with no due date.
    void addTask(const char* title, const char* status, const char* priority, std::optional<DateTime> due) {
        tessarine_client::Task t;
        t.title = title;
        t.status = status;
        t.priority = priority;
        t.dueDate = due;
        t.authorProfileId = profile().id;
        t.createdAt = DateTime::now();
        (void)await(client().task.createTask(t, t.authorProfileId));
    }
};

TEST_F(DashboardE2E, FiguresOfTheActiveDraftTodaysWritingTheLogAndTheModeratorsCards) {
    // A second project, and the tasks.
    (void)await(client().projects.createProject(NewProjectRequest{.authorProfile = profile(), .name = "Lighthouse"}));
    // Read once, so that the task dates, the heat map square and the fixed history all mean the
    // same day.
    const QDate today = QDate::currentDate();
    // A due date is the start of the local day, sent as UTC. Two hours east of UTC, midnight on
    // the 5th goes out as 22:00 on the 4th and must still count as the 5th.
    auto localMidnight = [](QDate day) { return DateTime::fromQDateTime(QDateTime(day, QTime(0, 0))).toUtc(); };
    // Each task tests one rule: this one has no due date and belongs under "In Progress"; the next
    // is the sole one expected under "Due Today"; the third is due tomorrow and the fourth is due
    // today but completed, so both must stay out.
    addTask("Revise the opening", "in_progress", "medium", std::nullopt);
    addTask("Send pages to Bo", "todo", "high", localMidnight(today));
    addTask("Plan the sequel", "todo", "medium", localMidnight(today.addDays(1)));
    addTask("Book the venue", "completed", "high", localMidnight(today));

    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::dashboard));
    ASSERT_NO_FATAL_FAILURE(refresh());
    // The second project was created directly through the client, so reading "2" also shows that
    // the refreshed figures have arrived and the exact checks below can run without waiting.
    ASSERT_TRUE(waitForServer([&] { return dashboard() && value("Projects") == QStringLiteral("2"); }));
    DashboardSection* dash = dashboard();
    EXPECT_EQ(dash->greeting()->text(),
              QStringLiteral("Welcome back, ") + QString::fromStdString(*profile().penName) +
                  QStringLiteral(". Here's a snapshot of your writing."));
    // The active draft's one scene of 100 words; both drafts counted as drafts.
    EXPECT_EQ(value("Books"), QStringLiteral("1"));
    // Drafts are counted over the book, while chapters, scenes and words come from the active
    // draft: hence 2 here beside 1, 1 and 100.
    EXPECT_EQ(value("Drafts"), QStringLiteral("2"));
    EXPECT_EQ(value("Chapters"), QStringLiteral("1"));
    EXPECT_EQ(value("Scenes"), QStringLiteral("1"));
    EXPECT_EQ(value("Words Written"), QStringLiteral("100"));
    EXPECT_EQ(dash->card(QStringLiteral("Words Written"))->hint(), QStringLiteral("~100 per scene"));
    for (const char* label : {"Discussion Posts", "Comments", "Upvotes Received"}) EXPECT_TRUE(dash->card(QString::fromLatin1(label))) << label;
    // The counterpart of the moderator's part below, where this card must be present.
    EXPECT_FALSE(dash->card(QStringLiteral("Posts Pending")));
    // The task lists get a wait of their own, since the project count does not show that they have
    // been filled.
    ASSERT_TRUE(waitForServer([&] { return dashboard()->taskTitles(QStringLiteral("Due Today")).size() == 1; }));
    EXPECT_EQ(dashboard()->taskTitles(QStringLiteral("Due Today")), QStringList{QStringLiteral("Send pages to Bo")});
    EXPECT_EQ(dashboard()->taskTitles(QStringLiteral("In Progress")), QStringList{QStringLiteral("Revise the opening")});
    saveShot(*main(), QStringLiteral("dashboard_wide"));

    // A new scene in the active draft, and 120 words typed into it.
    const auto made = tessarine_testing::await(
        ProjectActions::createScene(container(), NewSceneRequest{.chapterId = seeded.activeChapter, .name = "Morning"}));
    ASSERT_TRUE(made);
    // Opening the tab comes before switching to the workspace, so the scene is the one on show
    // when the section appears.
    container().read(workspaceControllerProvider)
        ->openTab(WorkspaceTab(QStringLiteral("scene"), tessarine_testing::idTextOf(made->id), QStringLiteral("Morning")));
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));
    // The editor is taken once its host is visible and the scene's content is loaded; keys sent
    // before that could miss the document. The pointer is filled in by the polling condition
    // itself.
    rich_text_editor::RichEditor* editor = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        for (auto* host : studio->findChildren<ManuscriptTabWithRail*>())
            if (host->isVisible() && host->editor() && host->editor()->state().isLoaded(made->id))
                editor = host->editor()->sceneEditor(made->id);
        return editor != nullptr;
    }));
    // A scroll area receives its mouse events on the viewport, so the click that places the caret
    // goes there, while the keys go to the editor itself.
    auto* area = qobject_cast<QAbstractScrollArea*>(editor);
    QTest::mouseClick(area ? area->viewport() : editor, Qt::LeftButton, {}, QPoint(40, 20));
    QString words;
    // "tide " 120 times is 600 key presses and 120 words.
    for (int i = 0; i < 120; ++i) words += QStringLiteral("tide ");
    QTest::keyClicks(editor, words);
    // Waits until the server has recorded the writing, so the dashboard is not opened on a count
    // that is still on its way. The seeded scenes were saved with a difference of 0 and add
    // nothing to this count.
    ASSERT_TRUE(waitForServer([&] {
        for (const auto& g : await(client().projects.getWordGoalHistory(profile().id)))
            if (g.currentWordCount && *g.currentWordCount >= 120) return true;
        return false;
    }));

    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::dashboard));
    // Checked before the refresh below: the square must reach its top level just by returning to
    // the dashboard, whereas the "Words Written" card is read after a refresh.
    ASSERT_TRUE(waitForServer([&] { return dashboard() && dashboard()->heatmap()->levelOf(today) == 4; }));
    const QString hint = dashboard()->heatmap()->hintFor(today);
    // The C locale keeps the month's name in English on any machine, giving a hint such as "120
    // words · Mar 5".
    EXPECT_TRUE(hint.endsWith(QStringLiteral(" words \u00b7 ") + QLocale::c().toString(today, QStringLiteral("MMM d"))))
        << hint.toStdString();
    // Pins the figure to exactly 120; the wait on the server accepted anything from 120 up.
    EXPECT_TRUE(hint.startsWith(QStringLiteral("120 "))) << hint.toStdString();
    ASSERT_NO_FATAL_FAILURE(refresh());
    // The 100 seeded words of the active draft plus the 120 typed.
    ASSERT_TRUE(waitForServer([&] { return value("Words Written") == QStringLiteral("220"); })) << value("Words Written").toStdString();
    ASSERT_TRUE(waitForServer([&] {
        const auto lines = dashboard()->activityLines();
        return !lines.isEmpty() && lines.first()->text() == QStringLiteral("Created scene \"Morning\"");
    }));

    // "View all": the whole log, filtered, and back.
    click(dashboard()->viewAllLink());
    ActivityLogSection* log = nullptr;
    // The assignment inside the condition leaves `log` set when the wait succeeds. Both the widget
    // and the current section are required, so the log is really the section on show.
    ASSERT_TRUE(waitForServer([&] { return (log = shown<ActivityLogSection>()) && main()->currentSection() == TessarineSection::activityLog; }));
    ASSERT_TRUE(waitForServer([&] { return log->rows()->rowCount() > 0; }));
    // Taken before anything is typed in the search field, as the unfiltered total for the count
    // line.
    const int total = log->rows()->rowCount();
    QTest::keyClicks(log->searchField(), QStringLiteral("scene"));
    // Read straight after the typing with no wait, so the test relies on the search being applied
    // as the keys arrive.
    const int matching = log->rows()->rowCount();
    EXPECT_GE(matching, 1);
    EXPECT_EQ(log->countLine()->text(), QStringLiteral("Showing %1 of %2 entries").arg(matching).arg(total));
    saveShot(*main(), QStringLiteral("activity_log_filtered"));
    // A component's chip sits one place after its enum value: a value of 3 would be chip 4.
    const int sceneChip = static_cast<int>(EventComponent::scene) + 1;
    QTest::mouseClick(log->chips(), Qt::LeftButton, {}, log->chips()->chipRect(sceneChip).center());
    EXPECT_EQ(log->filter(), std::optional<EventComponent>(EventComponent::scene));
    // A second click on the same chip must clear the filter. The rectangle is asked for again in
    // case the first click changed the layout.
    QTest::mouseClick(log->chips(), Qt::LeftButton, {}, log->chips()->chipRect(sceneChip).center());
    EXPECT_FALSE(log->filter().has_value());
    click(log->backButton());
    ASSERT_TRUE(waitForServer([&] { return main()->currentSection() == TessarineSection::dashboard; }));

    // The compact dashboard, the heat map from a fixed history and the quest pills, each in a
    // window of its own on the studio's state.
    QWidget phone;
    // The narrow width is what should bring out the compact layout; with the margins at 0 the
    // dashboard gets all 480 pixels.
    phone.resize(480, 1400);
    auto* phoneLayout = new QVBoxLayout(&phone);
    phoneLayout->setContentsMargins(0, 0, 0, 0);
    // A second dashboard on the same container but under `phone`, so dashboard(), which searches
    // from the studio, keeps finding the studio's own.
    auto* compact = new DashboardSection(container(), &phone);
    phoneLayout->addWidget(compact);
    phone.show();
    ASSERT_TRUE(waitForServer([&] { return compact->isCompact() && compact->card(QStringLiteral("Projects")); }));
    saveShot(phone, QStringLiteral("dashboard_compact"));
    phone.hide();

    WritingActivityHeatmap fixture(false);
    std::vector<AuthorWordGoal> history;
    // 140 days, or 20 weeks, counted back from today.
    for (int day = 0; day < 140; day += 1) {
        AuthorWordGoal g;
        // Noon keeps the moment well clear of midnight, where a change of time zone would easily
        // move it to a neighbouring day.
        g.createdAt = DateTime::fromQDateTime(QDateTime(today.addDays(-day), QTime(12, 0)));
        // Fixed arithmetic in place of random numbers, so each run draws the same pattern. Every
        // eleventh day, today included, has 0 words; the others fall between 20 and 919: day 1
        // gives 73, day 17 gives 901 % 900 + 20 = 21.
        g.currentWordCount = (day * 37) % 11 == 0 ? 0 : ((day * 53) % 900) + 20;
        history.push_back(g);
    }
    fixture.setToday(today);
    fixture.setHistory(history);
    fixture.resize(fixture.sizeHint());
    fixture.show();
    saveShot(fixture, QStringLiteral("heat_map_fixture"));

    QWidget pills;
    auto* row = new QHBoxLayout(&pills);
    row->addWidget(new StatPill(QStringLiteral("military_tech"), QStringLiteral("Level 3"), &pills));
    row->addWidget(new StatPill(QStringLiteral("stars"), QStringLiteral("1,240 pts"), &pills));
    row->addWidget(new StatPill(QStringLiteral("account_balance_wallet"), QStringLiteral("320 to spend"), &pills));
    pills.show();
    saveShot(pills, QStringLiteral("stat_pills"));

    // ---- The moderator: five community cards; "Posts Pending" opens the queue.
    studio.reset();
    // An empty session store, put in place after the author's studio is gone and before the next
    // one starts. With the old store the new studio could find the author's session and not show
    // the sign-in form.
    machine.keychain = std::make_shared<InMemorySessionStore>();
    studio = machine.startStudio(QSize(1280, 800));
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::signInThroughForm(*studio, kModerator, kPassword));
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::dashboard));
    ASSERT_TRUE(waitForServer([&] { return dashboard() && dashboard()->card(QStringLiteral("Posts Pending")); }));
    // A missing card adds 0, so the sum reaches 5 only if every label has its card.
    int community = 0;
    for (const char* label : {"Discussion Posts", "Comments", "Upvotes Received", "Posts Pending", "Comments Pending"})
        community += dashboard()->card(QString::fromLatin1(label)) ? 1 : 0;
    EXPECT_EQ(community, 5);
    // The figures in, and the cards laid out at their full height.
    ASSERT_TRUE(waitForServer([&] {
        // The wait above has already seen this card, so it is used here without a null check. A
        // height below the minimum size hint means the layout has not settled, and the screenshot
        // would show squashed cards.
        StatCard* pending = dashboard()->card(QStringLiteral("Posts Pending"));
        return !dashboard()->isLoading() && pending->height() >= pending->minimumSizeHint().height();
    })) << dashboard()->card(QStringLiteral("Posts Pending"))->height();
    saveShot(*main(), QStringLiteral("dashboard_moderator"));
    click(dashboard()->card(QStringLiteral("Posts Pending")));
    ASSERT_TRUE(waitForServer([&] {
        return main()->currentSection() == TessarineSection::social && shown<ModerationTab>() != nullptr;
    }));
    // Being in the social section is not enough: the click must also have chosen its moderation
    // part.
    EXPECT_EQ(container().read(socialSubSectionProvider), SocialSubSection::moderation);
}

}  // namespace dashboard_e2e
