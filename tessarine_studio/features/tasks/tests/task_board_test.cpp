// The task board: columns by exact status, counts and empty states, cards, drops (refused on the
// card's own column and from other programs; a failed change keeps the board and says why), the
// spinner while the server answers, and the tabs of a narrow window.
#include "features/tasks/tests/task_ui_test_support.h"

#include "features/tasks/kanban_column.h"
#include "features/tasks/task_card_list.h"
#include "features/tasks/task_manager_screen.h"
#include "features/tasks/task_providers.h"
#include "ui/components/shell_message.h"

#include "core/local/cache_keys.h"

#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QTabWidget>

namespace tessarine_studio::task_board_test {

using namespace tessarine_studio::task_ui_testing;
using tessarine_testing::waitUntil;

class TaskBoardTest : public TaskUiFixture {
protected:
    TaskManagerScreen& open(int width = 1200) {
        screen = std::make_unique<TaskManagerScreen>(container(), UuidValue::random());
        screen->resize(width, 800);
        screen->show();
        EXPECT_TRUE(waitUntil([&] { return screen->bodyState() == QStringLiteral("board"); }));
        return *screen;
    }
    std::vector<std::string> titlesIn(int column) {
        std::vector<std::string> out;
        for (const auto& t : screen->column(column)->cards()->tasks()) out.push_back(t.title);
        return out;
    }
    std::unique_ptr<QMimeData> drag(const Task& t) { return std::unique_ptr<QMimeData>(taskMimeData(t)); }
    void TearDown() override {
        screen.reset();
        TaskUiFixture::TearDown();
    }
    std::unique_ptr<TaskManagerScreen> screen;
};

TEST_F(TaskBoardTest, EmptyListShowsThreeEmptyColumns) {
    server.on("task.getTasks", "[]");
    begin();
    open();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(screen->column(i)->showsEmptyState());
        EXPECT_EQ(screen->column(i)->countBadge()->text(), QStringLiteral("0"));
    }
    EXPECT_EQ(screen->column(0)->definition().label, std::string("To Do"));
    EXPECT_FALSE(screen->isNarrow());
}

TEST_F(TaskBoardTest, TasksGoToTheColumnOfTheirExactStatus) {
    server.onJson("task.getTasks",
                  jsonList(std::vector{task(1, "Outline", "todo", R"([{"insert":"Hello\n"}])"),
                                       task(2, "Draft", "in_progress"), task(3, "Lost", "archived"),
                                       task(4, "Plain", "todo", "not json at all"), task(5, "Done", "completed")}));
    begin();
    open();
    EXPECT_EQ(titlesIn(0), (std::vector<std::string>{"Outline", "Plain"}));
    EXPECT_EQ(titlesIn(1), (std::vector<std::string>{"Draft"}));
    EXPECT_EQ(titlesIn(2), (std::vector<std::string>{"Done"}));
    EXPECT_EQ(screen->column(0)->countBadge()->text(), QStringLiteral("2"));
    EXPECT_FALSE(screen->column(1)->showsEmptyState());
    // The card with a line of description is taller than the one whose description is not Delta.
    auto* cards = screen->column(0)->cards();
    EXPECT_GT(cards->cardRect(0).height(), cards->cardRect(1).height());
}

TEST_F(TaskBoardTest, DropsAreTakenOnlyFromThisStudioOntoAnotherColumn) {
    const Task todo = task(1, "Outline");
    server.onJson("task.getTasks", jsonList(std::vector{todo}));
    begin();
    open();
    auto* own = screen->column(0);
    auto* other = screen->column(1);
    const auto mime = drag(todo);
    EXPECT_EQ(own->acceptedTask(mime.get(), true), nullptr);
    ASSERT_NE(other->acceptedTask(mime.get(), true), nullptr);
    EXPECT_EQ(other->acceptedTask(mime.get(), false), nullptr);  // another program's drag
    const auto unknown = drag(task(9, "Not on the board"));
    EXPECT_EQ(other->acceptedTask(unknown.get(), true), nullptr);
    QMimeData text;
    text.setText(QString::fromStdString(todo.id.toString()));
    EXPECT_EQ(other->acceptedTask(&text, true), nullptr);

    // A drop on the card's own column calls nothing.
    EXPECT_FALSE(own->takeDrop(mime.get(), true));
    tessarine_testing::drainEvents();
    EXPECT_TRUE(server.calls("task.updateTask").empty());
    EXPECT_EQ(titlesIn(0), (std::vector<std::string>{"Outline"}));
}

TEST_F(TaskBoardTest, DropOnAnotherColumnMovesTheCardThroughTheServer) {
    const Task todo = task(1, "Outline");
    server.onJson("task.getTasks", jsonList(std::vector{todo}));
    server.onJson("task.updateTask", todo.copyWith({.status = std::string("in_progress")}).toJson());
    begin();
    open();
    const auto mime = drag(todo);
    ASSERT_TRUE(screen->column(1)->takeDrop(mime.get(), true));
    // The spinner holds the board while the server answers.
    EXPECT_TRUE(waitUntil([&] { return screen->bodyState() == QStringLiteral("loading"); }));
    EXPECT_TRUE(waitUntil([&] { return screen->bodyState() == QStringLiteral("board"); }));
    EXPECT_EQ(lastBody("task.updateTask")["task"]["status"], "in_progress");
    EXPECT_TRUE(titlesIn(0).empty());
    EXPECT_EQ(titlesIn(1), (std::vector<std::string>{"Outline"}));
}

TEST_F(TaskBoardTest, FailedMoveKeepsTheCardAndSaysWhy) {
    const Task todo = task(1, "Outline");
    server.onJson("task.getTasks", jsonList(std::vector{todo}));
    server.on("task.updateTask", R"({"message":"refused"})", 500);
    begin();
    open();
    const auto mime = drag(todo);
    ASSERT_TRUE(screen->column(2)->takeDrop(mime.get(), true));
    EXPECT_TRUE(waitUntil(
        [&] { return currentShellMessage(screen.get()).startsWith(QStringLiteral("Error updating task: ")); }));
    EXPECT_TRUE(waitUntil([&] { return screen->bodyState() == QStringLiteral("board"); }));
    EXPECT_EQ(titlesIn(0), (std::vector<std::string>{"Outline"}));
    EXPECT_TRUE(titlesIn(2).empty());
}

TEST_F(TaskBoardTest, UnreadableCacheShowsTheLoadError) {
    cache->put(CK::tasks(kAuthor), "{broken");
    server.on("task.getTasks", R"({"message":"down"})", 500);
    begin();
    screen = std::make_unique<TaskManagerScreen>(container(), UuidValue::random());
    screen->show();
    EXPECT_TRUE(waitUntil([&] { return screen->bodyState() == QStringLiteral("error"); }));
    EXPECT_EQ(screen->errorLabel()->text(), QStringLiteral("Could not load tasks."));
}

TEST_F(TaskBoardTest, NarrowWindowShowsOneColumnPerTab) {
    server.onJson("task.getTasks", jsonList(std::vector{task(1, "Outline")}));
    begin();
    open(500);
    ASSERT_TRUE(screen->isNarrow());
    ASSERT_EQ(screen->tabs()->count(), 3);
    EXPECT_EQ(screen->tabs()->tabText(0), QStringLiteral("To Do"));
    EXPECT_EQ(screen->tabs()->tabText(2), QStringLiteral("Completed"));
    EXPECT_EQ(screen->tabs()->widget(0), screen->column(0));
    // Only one column is visible at a time.
    int visible = 0;
    for (int i = 0; i < 3; ++i) visible += screen->column(i)->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 1);
    screen->resize(1200, 800);
    EXPECT_FALSE(screen->isNarrow());
    EXPECT_EQ(screen->tabs()->count(), 0);
    EXPECT_TRUE(screen->column(2)->isVisible());
}

TEST_F(TaskBoardTest, CardChips) {
    Task t = task(1, "Outline");
    t.priority = "high";
    t.dueDate = DateTime::local(2026, 3, 5);
    tessarine_client::Team team;
    team.name = "Owls";
    t.team = team;
    AuthorProfile bo;
    bo.penName = std::string("Bo");
    t.assignedToProfile = bo;
    const auto chips = taskChips(t, DateTime::local(2026, 3, 5, 10));
    ASSERT_EQ(chips.size(), 4u);
    EXPECT_EQ(chips[0].label, QStringLiteral("High"));
    EXPECT_EQ(chips[1].label, QLocale().toString(QDate(2026, 3, 5), QStringLiteral("MMM d")));
    EXPECT_EQ(chips[1].color, kTaskIndigo);  // overdue
    EXPECT_EQ(chips[2].label, QStringLiteral("Owls"));
    EXPECT_EQ(chips[3].label, QStringLiteral("Bo"));
    EXPECT_EQ(taskChips(t, DateTime::local(2026, 3, 4, 23))[1].color, kTaskMuted);
    EXPECT_EQ(taskChips(task(2, "Bare"), DateTime::local(2026, 3, 4)).size(), 1u);
}

// A column of thousands of cards is laid out again on every width change: a text is shaped once,
// and a description longer in characters than the column is wide never.
TEST(TaskCardListTest, CardsWrapAtEachWidthMeasuringEachShortTextOnce) {
    std::string words;
    while (words.size() < 3000) words += "lighthouse ";
    const std::string longDescription =
        tessarine_client::dumpJson(tessarine_client::Json::array({{{"insert", words + "\n"}}}));
    TaskCardList list;
    list.setTasks({task(1, "Outline", "todo", R"([{"insert":"Short note\n"}])"),
                   task(2, "Draft", "todo", longDescription.c_str())});
    struct Case {
        int width;
        bool shortWraps;  // "Outline" and "Short note" on two lines each
    };
    const Case cases[] = {{400, false}, {60, true}, {900, false}};
    int wideHeight = 0;
    for (const auto& c : cases) {
        list.resize(c.width, 100);
        const int shortCard = list.cardRect(0).height(), longCard = list.cardRect(1).height();
        if (!c.shortWraps) {
            EXPECT_GT(longCard, shortCard) << c.width;  // the long description takes two lines
            if (wideHeight) {
                EXPECT_EQ(shortCard, wideHeight);
            }
            wideHeight = shortCard;
        } else {
            EXPECT_GT(shortCard, wideHeight) << c.width;
        }
        EXPECT_EQ(list.measuredTexts(), 3) << c.width;  // two titles and the short description
    }
}

// Cards are measured from their characters' advances where that is clear of the width: at the
// width where a title just fits or just does not, the card still takes the lines the shaped text
// needs, for kerned pairs, ligatures, punctuation, other alphabets and a script that is shaped.
TEST(TaskCardListTest, TitlesNearTheWidthTakeTheLinesTheirShapedTextNeeds) {
    const QString titles[] = {QStringLiteral("AVATAR Wave Tower, Yard"), QStringLiteral("office fifth flight"),
                              QStringLiteral("\u201CThe harbour\u201D \u2014 act two\u2026"),
                              QStringLiteral("\u0393\u03C1\u03AC\u03C8\u03B5 \u043A\u043D\u0438\u0433\u0430"),
                              QStringLiteral("\u6E2F\u306E\u7AE0\u3092\u66F8\u304F")};
    const QFontMetrics fm(TaskCardList::titleFont());
    // A card width whose text width is the given one.
    auto cardWidthFor = [](int text) {
        int w = text;
        while (TaskCardList::textWidth(w) < text) ++w;
        return w;
    };
    for (const QString& title : titles) {
        TaskCardList list;
        list.setTasks({task(1, title.toStdString().c_str(), "todo", "")});
        list.resize(900, 100);
        const int oneLine = list.cardRect(0).height();
        const int shaped = fm.horizontalAdvance(title);
        list.resize(cardWidthFor(shaped), 100);
        EXPECT_EQ(list.cardRect(0).height(), oneLine) << title.toStdString();
        list.resize(cardWidthFor(shaped - 1), 100);
        EXPECT_GT(list.cardRect(0).height(), oneLine) << title.toStdString();
    }
}

// The board is rebuilt on each change of the list: a task whose texts did not change keeps what was
// read and measured of them, a changed one is read again.
TEST(TaskCardListTest, ARebuildReadsOnlyTheTextsThatChanged) {
    TaskCardList list;
    list.resize(400, 100);
    list.setTasks({task(1, "Outline", "todo", R"([{"insert":"Short note\n"}])"), task(2, "Draft", "todo")});
    const int measured = list.measuredTexts();
    EXPECT_EQ(measured, 3);
    auto moved = list.tasks();
    moved[1].status = "in_progress";
    list.setTasks(moved);
    EXPECT_EQ(list.measuredTexts(), measured);
    moved[0].description = R"([{"insert":"A ","attributes":{"bold":true}},{"insert":"new note\n"}])";
    moved[1].title = "Redraft";
    list.setTasks(moved);
    EXPECT_EQ(list.measuredTexts(), measured + 2);
    EXPECT_EQ(list.tasks()[1].title, "Redraft");
}

}  // namespace tessarine_studio::task_board_test
