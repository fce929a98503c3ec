// The palette's typing and searching: what the list holds after each change of the text, when
// the server is asked, and which answers are applied.
#include "features/command_palette/power_bar_state.h"

#include "core/registry/registries.h"
#include "core/state/tests/test_async.h"

#include "test_wait.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tessarine_studio::command_palette {
namespace {

using tessarine_client::SearchResult;
using tessarine_testing::drainEvents;
using tessarine_testing::waitUntil;
using tessarine_studio::testing::Completer;

SearchResult hit(const char* title, const char* type = "scene") {
    SearchResult r;
    r.id = tessarine_client::UuidValue::random();
    r.title = title;
    r.resultType = type;
    return r;
}

// A fake server: each search waits until the test answers it.
struct Server {
    // Copies of a Completer share one result: completing the copy stored here finishes the task
    // that waits on the copy handed to the coroutine.
    struct Pending {
        QString text;
        Completer<std::vector<SearchResult>> answer;
    };
    std::vector<Pending> pending;
    bool signedIn = true;

    PowerBarState::Search search() {
        // The signedIn flag is read at each call, so a test can flip it halfway. Signed out, the
        // call returns no task and records nothing in pending, so the size of pending counts the
        // searches really sent.
        return [this](QString text) -> std::optional<QCoro::Task<std::vector<SearchResult>>> {
            if (!signedIn) return std::nullopt;
            pending.push_back({text, {}});
            // A copy rather than a reference into the vector, because a later push_back may move
            // the entries while this search still waits.
            Completer<std::vector<SearchResult>> answer = pending.back().answer;
            // The completer goes in as a parameter because a coroutine keeps its parameters in its
            // own frame. A capture would live in the lambda object, which is gone once this
            // statement ends, while the task is still suspended.
            return [](Completer<std::vector<SearchResult>> a) -> QCoro::Task<std::vector<SearchResult>> {
                co_return co_await a.task();
            }(answer);
        };
    }
};

// The state is declared last so that it is destroyed first: its search callback points at the
// server and its availability callback at this fixture.
struct PowerBarStateTest : ::testing::Test {
    Server server;
    Availability availability{false, true, false};
    Registries registries;
    std::unique_ptr<PowerBarState> state;

    void SetUp() override {
        state = std::make_unique<PowerBarState>([this] { return availability; }, server.search(), registries);
    }
    QStringList rows() const {
        QStringList out;
        for (int i = 0; i < state->model()->rowCount(); ++i) out << state->model()->at(i).title;
        return out;
    }
    // Waits for the search that a pause in typing sends.
    bool searchSent(std::size_t count) {
        // True as soon as at least count searches exist, so a test that needs exactly that many
        // checks the size as well.
        return waitUntil([&] { return server.pending.size() >= count; });
    }
};

TEST_F(PowerBarStateTest, OpensWithTheAvailableCommandsAndTheFirstSelected) {
    EXPECT_EQ(rows().size(), 43);  // no Tools without AI, no moderator queue
    EXPECT_EQ(rows().front(), QStringLiteral("New Project"));
    EXPECT_EQ(state->selectedIndex(), 0);
    EXPECT_EQ(state->selectedResult()->command, CommandId::newProject);
}

TEST_F(PowerBarStateTest, OneSearchPerPauseAndOnlyForTwoCharactersOnceTrimmed) {
    // Trimmed, these texts have 1, 1 and 0 characters, all below the two a search needs.
    for (const char* text : {"e", " e ", "   "}) {
        state->onQueryChanged(QString::fromLatin1(text));
        EXPECT_FALSE(state->isSearchPending()) << text;
    }
    EXPECT_TRUE(rows().isEmpty());  // three spaces match nothing; no message either
    // No events run between these two changes, so they fall within one pause and just the later
    // text is sent.
    state->onQueryChanged(QStringLiteral("sce"));
    state->onQueryChanged(QStringLiteral("scen"));
    ASSERT_TRUE(searchSent(1));
    EXPECT_EQ(server.pending.size(), 1u);
    EXPECT_EQ(server.pending[0].text, QStringLiteral("scen"));
    EXPECT_TRUE(state->isSearching());
    server.pending[0].answer.complete({hit("Harbour scene"), hit("Night scene")});
    ASSERT_TRUE(waitUntil([&] { return !state->isSearching(); }));
    // The command that matches the text comes first, then the hits in the order the server gave
    // them.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("New Scene"), QStringLiteral("Harbour scene"), QStringLiteral("Night scene")}));
    EXPECT_EQ(state->selectedIndex(), 0);
}

TEST_F(PowerBarStateTest, HitsStayBelowTheCommandsUntilTheFieldIsEmptied) {
    state->onQueryChanged(QStringLiteral("chapter"));
    ASSERT_TRUE(searchSent(1));
    server.pending[0].answer.complete({hit("Arrival", "chapter")});
    ASSERT_TRUE(waitUntil([&] { return rows().contains(QStringLiteral("Arrival")); }));
    // The loop ends on one character and never waits, so no new answer can replace the hit.
    // "Arrival" contains no "c", which shows that hits are not filtered again by the text.
    for (const char* text : {"chapte", "chapt", "chap", "cha", "ch", "c"}) state->onQueryChanged(QString::fromLatin1(text));
    EXPECT_EQ(rows().back(), QStringLiteral("Arrival"));
    EXPECT_TRUE(rows().contains(QStringLiteral("New Chapter")));
    state->onQueryChanged(QString());
    EXPECT_FALSE(rows().contains(QStringLiteral("Arrival")));
    EXPECT_EQ(rows().size(), 43);
}

TEST_F(PowerBarStateTest, StaleAnswersAreDropped) {
    // An answer for a text the author has typed past.
    state->onQueryChanged(QStringLiteral("harbour"));
    ASSERT_TRUE(searchSent(1));
    state->onQueryChanged(QStringLiteral("harbours"));
    server.pending[0].answer.complete({hit("Old")});
    // Waiting for the second search also runs the events that deliver the old answer, so the check
    // below looks at a list that had its chance to change.
    ASSERT_TRUE(searchSent(2));
    EXPECT_FALSE(rows().contains(QStringLiteral("Old")));

    // Two searches for the same text (typed away and back): the older answer, arriving after
    // the newer one, is dropped.
    state->onQueryChanged(QStringLiteral("harbour"));
    // Entries 0 and 2 of pending now ask for "harbour", and entries 1 and 3 for "harbours". The
    // text cannot tell 1 from 3, so the order of sending has to decide.
    ASSERT_TRUE(searchSent(3));
    state->onQueryChanged(QStringLiteral("harbours"));
    ASSERT_TRUE(searchSent(4));
    EXPECT_EQ(server.pending[1].text, QStringLiteral("harbours"));
    server.pending[3].answer.complete({hit("Newer")});
    ASSERT_TRUE(waitUntil([&] { return rows().contains(QStringLiteral("Newer")); }));
    server.pending[1].answer.complete({hit("Older")});
    server.pending[2].answer.complete({});
    ASSERT_TRUE(waitUntil([&] { return !state->isSearching(); }));
    EXPECT_TRUE(rows().contains(QStringLiteral("Newer")));
    EXPECT_FALSE(rows().contains(QStringLiteral("Older")));
    EXPECT_FALSE(state->isSearching());
}

TEST_F(PowerBarStateTest, AFailedSearchKeepsTheListAndNobodySignedInSendsNone) {
    state->onQueryChanged(QStringLiteral("pdf"));
    ASSERT_TRUE(searchSent(1));
    server.pending[0].answer.fail("offline");
    ASSERT_TRUE(waitUntil([&] { return !state->isSearching(); }));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Export PDF")});

    server.signedIn = false;
    state->onQueryChanged(QStringLiteral("pdfs"));
    // The pause has to run out first; only then has the search function been asked and returned no
    // task.
    ASSERT_TRUE(waitUntil([&] { return !state->isSearchPending(); }));
    EXPECT_EQ(server.pending.size(), 1u);
    EXPECT_FALSE(state->isSearching());
}

TEST_F(PowerBarStateTest, AnAnswerAfterClosingChangesNothing) {
    state->onQueryChanged(QStringLiteral("harbour"));
    ASSERT_TRUE(searchSent(1));
    state->close();
    server.pending[0].answer.complete({hit("Late")});
    // Nothing visible should change, so there is no condition to wait for; the queued events are
    // run instead to let the late answer arrive.
    drainEvents();
    EXPECT_FALSE(rows().contains(QStringLiteral("Late")));
}

TEST_F(PowerBarStateTest, TheSelectionMovesWithoutWrappingAround) {
    EXPECT_FALSE(state->moveSelection(-1));
    EXPECT_EQ(state->selectedIndex(), 0);
    EXPECT_TRUE(state->moveSelection(1));
    EXPECT_EQ(state->selectedIndex(), 1);
    state->onQueryChanged(QStringLiteral("pdf"));
    // The new text puts the selection back from row 1 to row 0, and since one command matches, row
    // 0 is also the last.
    EXPECT_EQ(state->selectedIndex(), 0);
    EXPECT_FALSE(state->moveSelection(1));  // the last row
    state->onQueryChanged(QStringLiteral("zzz"));
    EXPECT_FALSE(state->moveSelection(1));
    EXPECT_EQ(state->selectedResult(), nullptr);
}

}  // namespace
}  // namespace tessarine_studio::command_palette
