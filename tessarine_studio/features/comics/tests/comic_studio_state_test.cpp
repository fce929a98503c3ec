/*
 * Drives ComicStudioState through editing, autosave, conflict, closing and recovery against an
 * in-memory server. The fixture hands the studio service callbacks that run small coroutines over
 * FakeServer and take dialog answers from queues, so a test scripts the server's mood and the
 * author's choices before it acts. Time moves only by hand: a test elapses the timer to start an
 * autosave, and a held save waits until it is released. The server's copy and the recovery folder
 * belong to the fixture and outlive a studio, which lets a test end one studio and open another on
 * what was left behind.
 */
#include "features/comics/comic_studio_state.h"

#include "features/comics/comic_book_editing.h"

#include "features/fixed_layout/tests/manual_autosave_timer.h"

#include "test_task.h"
#include "test_wait.h"

#include <QCoro/QCoroSignal>
#include <QTemporaryDir>

#include <deque>
#include <stdexcept>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::ComicBookDocument;
using tessarine_client::ComicBookPage;
using tessarine_client::ComicBookSpread;
using tessarine_client::ComicElement;
using tessarine_client::ComicPanel;
using tessarine_client::DateTime;
using tessarine_client::Json;
using tessarine_client::RecordList;
using tessarine_client::UuidValue;
using tessarine_testing::ManualAutosaveTimer;
using tessarine_testing::waitForTask;
using tessarine_testing::waitUntil;

// Fixed instants one second apart, so tests can name a save time exactly: at(2) is 2'000'000
// microseconds after the base.
DateTime at(int second) { return DateTime::fromMicrosecondsSinceEpoch(1'700'000'000'000'000LL + second * 1'000'000LL); }

// The server as the studio sees it: one stored book, refusing saves from an older copy. A held
// save runs until the test releases it.
struct FakeServer {
    // The copy new saves are checked against. Its updatedAt is the version mark: a save must carry
    // the same time or it is refused.
    ComicBookDocument stored;
    RecordList<ComicBookSpread> storedSpreads;
    // Requests as they arrived, refused and failed ones included, so its size counts attempts and
    // not successful saves. sentSpreads runs parallel to it, index for index.
    std::vector<ComicBookDocument> sent;
    std::vector<RecordList<ComicBookSpread>> sentSpreads;
    // Error texts for coming saves, used up one per save from the front. With an empty queue a
    // save goes on to the version check.
    std::deque<std::string> failures;
    // Read once, as a save arrives. Setting it to false does not wake a save that already waits;
    // that takes release().
    bool hold = false;
    QObject gate;
    // The last second handed out. It starts at 1 to match the fixture's updatedAt of at(1), so the
    // first save or foreign edit gets at(2).
    int second = 1;

    // Qt signals objectNameChanged only when the name really differs, so a character is appended
    // and each release is a new name. It wakes only the saves already waiting on the gate.
    void release() { gate.setObjectName(gate.objectName() + QLatin1Char('+')); }
    // Another editor saves: the stored copy moves on.
    void savedElsewhere(RecordList<ComicBookSpread> spreads = {}) {
        // Only the time moves; title and revision stay. That alone makes a studio opened earlier
        // stale. Called without spreads, it also empties the stored list, so spreads found there
        // later must come from the studio.
        stored.updatedAt = at(++second);
        storedSpreads = std::move(spreads);
    }
};

// Document and spreads are taken by value because the coroutine may be suspended long after its
// caller has gone. The server is only a pointer and has to outlive the save.
QCoro::Task<ComicBookDocument> fakeSave(FakeServer* server, ComicBookDocument document,
                                        RecordList<ComicBookSpread> spreads) {
    // Recorded before the wait and before either error, so a test can look at a request while it
    // is still held.
    server->sent.push_back(document);
    server->sentSpreads.push_back(spreads);
    if (server->hold) co_await qCoro(&server->gate, &QObject::objectNameChanged);
    // Failures and the version check come after the wait, so they are judged by the server's state
    // at release, not at sending.
    if (!server->failures.empty()) {
        const std::string text = server->failures.front();
        server->failures.pop_front();
        throw std::runtime_error(text);
    }
    // Same exception type as an ordinary failure; only the text differs. A studio at at(1) facing
    // a stored at(2) ends here, and nothing is stored.
    if (document.updatedAt != server->stored.updatedAt) throw std::runtime_error("This book was changed elsewhere.");
    // A stored save gets a new time and the next revision, and the caller gets both back. The
    // studio must carry the returned time into its next save, or that one is refused as a
    // conflict.
    document.updatedAt = at(++server->second);
    document.revision = server->stored.revision + 1;
    server->stored = document;
    server->storedSpreads = spreads;
    co_return document;
}

QCoro::Task<ComicBookLatest> fakeLatest(FakeServer* server) {
    // Document and spreads are returned together, so a reload or an overwrite works from one
    // consistent pair.
    co_return ComicBookLatest{server->stored, server->storedSpreads};
}

// Wraps a ready value in a task, for dialogs that answer at once.
template <typename T>
QCoro::Task<T> answer(T value) {
    co_return value;
}

// The order is given by the caller and must run from 0 within a spread. The page keeps the id it
// was built with.
ComicBookPage pageRecord(const UuidValue& spreadId, std::int64_t order) {
    ComicBookPage page;
    page.spreadId = spreadId;
    page.sortOrder = order;
    page.createdAt = at(0);
    // Panels and elements are optional lists. They are filled with empty ones here, because the
    // tests reach through them without a check.
    page.panels.emplace();
    page.elements.emplace();
    return page;
}

// A book of two spreads given out of order: the first has pages A and B, the second page C.
RecordList<ComicBookSpread> twoSpreads(const UuidValue& documentId) {
    // The spread's own id is used below as the parent of its pages, so both pages must be built
    // from this same record.
    ComicBookSpread first;
    first.documentId = documentId;
    first.sortOrder = 0;
    first.layout = "facing";
    first.createdAt = at(0);
    first.pages.emplace();
    first.pages->push_back(pageRecord(first.id, 0));
    first.pages->push_back(pageRecord(first.id, 1));
    ComicBookSpread second;
    second.documentId = documentId;
    second.sortOrder = 1;
    second.createdAt = at(0);
    second.pages.emplace();
    second.pages->push_back(pageRecord(second.id, 0));
    // The higher sortOrder comes first on purpose: index 0 here is the one-page spread, while a
    // studio that sorts shows the two-page spread at index 0.
    return {second, first};
}

class ComicStudioStateTest : public ::testing::Test {
protected:
    // Sets up the book all tests start from: two spreads, three pages, last saved at at(1). The
    // spreads are made last because they take the stored document's id.
    ComicStudioStateTest() {
        server_.stored.projectId = UuidValue::random();
        server_.stored.title = "Night Market";
        server_.stored.trimWidthPt = 477;
        server_.stored.trimHeightPt = 738;
        server_.stored.createdAt = at(0);
        server_.stored.updatedAt = at(1);
        server_.storedSpreads = twoSpreads(server_.stored.id);
    }
    // Builds the studio's callbacks over the fixture. They hold plain pointers to it, so a studio
    // must end before the fixture does.
    ComicStudioServices services() {
        ComicStudioServices s;
        FakeServer* server = &server_;
        s.saveLayout = [server](ComicBookDocument d, RecordList<ComicBookSpread> sp) {
            return fakeSave(server, std::move(d), std::move(sp));
        };
        s.fetchLatest = [server](UuidValue) { return fakeLatest(server); };
        // An empty queue means yes, so a test lists answers only up to its last refusal. With
        // {false}, the first question is declined and later ones are accepted.
        s.confirm = [this](QString title, QString) {
            asked_.push_back(title);
            const bool yes = confirmations_.empty() || confirmations_.front();
            if (!confirmations_.empty()) confirmations_.pop_front();
            return answer(yes);
        };
        // Here an empty queue means cancel, the opposite of confirm. Only questions about a
        // recovered layout are counted, so an ordinary conflict leaves recoveredOffers_ at 0.
        s.chooseConflict = [this](bool recovered) {
            recoveredOffers_ += recovered ? 1 : 0;
            const auto choice = choices_.empty() ? std::optional<ComicConflictChoice>() : choices_.front();
            if (!choices_.empty()) choices_.pop_front();
            return answer(choice);
        };
        s.makeTimer = [this] {
            auto timer = std::make_unique<ManualAutosaveTimer>();
            // The studio owns the timer and the fixture keeps a bare pointer to elapse it. After
            // the studio ends the pointer dangles until the next open() replaces it.
            timer_ = timer.get();
            return std::unique_ptr<AutosaveTimer>(std::move(timer));
        };
        // The same folder for each studio of a test, so a layout one studio leaves is found by the
        // next.
        s.recovery = std::make_shared<const LayoutRecoveryStore>(dir_.filePath(QStringLiteral("recovery")));
        return s;
    }
    // Opens on whatever the server holds now. Calling it again in a test stands for the author's
    // next visit.
    std::unique_ptr<ComicStudioState> open() {
        return std::make_unique<ComicStudioState>(server_.stored, server_.storedSpreads, services());
    }
    // The timer runs out and the save it starts ends.
    void autosave(ComicStudioState& state) {
        timer_->elapse();
        // Waits for the end of the save, not for its success: after a refused or failed save this
        // returns too. The assertion ends only this helper, so the test itself carries on.
        ASSERT_TRUE(waitUntil([&] { return !state.autosave().isInFlight(); }));
    }
    // Needs a selected page. The reference points into the studio, so it must not be used once the
    // studio is replaced.
    const ComicBookPage& currentPage(const ComicStudioState& state) { return *state.page(); }

    FakeServer server_;
    QTemporaryDir dir_;
    ManualAutosaveTimer* timer_ = nullptr;
    std::deque<bool> confirmations_;
    std::deque<std::optional<ComicConflictChoice>> choices_;
    std::vector<QString> asked_;
    int recoveredOffers_ = 0;
};

// ---- loading and selection ----------------------------------------------------------------------------

TEST_F(ComicStudioStateTest, OpensOnTheFirstSpreadByOrderAndItsFirstPage) {
    const auto state = open();
    ASSERT_EQ(state->spreads().spreadCount(), 2u);
    // The records were handed over with order 1 first, so order 0 at index 0 shows that the studio
    // sorts them.
    EXPECT_EQ(state->spreads().spread(0).sortOrder, 0);
    EXPECT_EQ(state->selectedSpreadId(), state->spreads().spread(0).id);
    EXPECT_EQ(state->selectedPageId(), state->spreads().page(0, 0).id);
    EXPECT_TRUE(state->pageData());
    EXPECT_FALSE(state->isDirty());
}

TEST_F(ComicStudioStateTest, SelectingAnElementSelectsItsPanelAndAPageClearsBoth) {
    const auto state = open();
    state->applyTemplate(ComicPanelTemplate::verticalHalves);
    const UuidValue panel = state->page()->panels->operator[](1).id;
    state->selectPanel(panel);
    state->insertElement(ComicElementType::balloon);
    const UuidValue balloon = *state->selectedElementId();
    // The page selected is the one already shown. Panel and element are cleared even though the
    // page does not change.
    state->selectPage(state->page()->id);
    EXPECT_FALSE(state->selectedPanelId());
    EXPECT_FALSE(state->selectedElementId());
    // Only the element is named; the panel comes from the element's own panelId, as the previous
    // step left none selected.
    state->selectElement(balloon);
    EXPECT_EQ(state->selectedPanelId(), panel);
    state->selectPanel(panel);
    EXPECT_FALSE(state->selectedElementId());
}

// ---- autosave, conflicts and undo ---------------------------------------------------------------------

TEST_F(ComicStudioStateTest, SeveralChangesMakeOneSaveOfTheLastState) {
    const auto state = open();
    state->addPage();
    state->addPage();
    state->insertElement(ComicElementType::caption);
    EXPECT_TRUE(state->isDirty());
    // Edits only start the countdown. Nothing reaches the server until the timer runs out.
    EXPECT_TRUE(server_.sent.empty());
    autosave(*state);
    ASSERT_EQ(server_.sent.size(), 1u);
    // Two pages to begin with and two added make four, all in the one request. Index 0 is the
    // two-page spread because the studio sends them in order.
    EXPECT_EQ(server_.sentSpreads[0][0].pages->size(), 4u);
    EXPECT_FALSE(state->isDirty());
    EXPECT_EQ(state->document().updatedAt, server_.stored.updatedAt);
}

TEST_F(ComicStudioStateTest, AChangeDuringASaveIsSavedNextWithTheReturnedRecord) {
    const auto state = open();
    // Set before the timer runs out, since a save looks at it only on arrival.
    server_.hold = true;
    state->addPage();
    timer_->elapse();
    state->insertElement(ComicElementType::balloon);
    // Hold is dropped before the release so that the next save does not stop at the gate as well.
    server_.hold = false;
    server_.release();
    ASSERT_TRUE(waitUntil([&] { return !state->autosave().isInFlight(); }));
    // The first request left without the balloon, so its success must not mark the studio clean.
    // The countdown has to be running again, or the balloon would wait for another edit.
    EXPECT_TRUE(state->isDirty());
    ASSERT_TRUE(timer_->isActive());
    autosave(*state);
    ASSERT_EQ(server_.sent.size(), 2u);
    EXPECT_EQ(server_.sent[1].updatedAt, at(2));  // what the first save returned
    EXPECT_FALSE(state->isDirty());
}

TEST_F(ComicStudioStateTest, AnOrdinaryFailureKeepsEverythingAndRetrySendsItAgain) {
    const auto state = open();
    server_.failures = {"Connection refused"};
    state->addSpread();
    autosave(*state);
    EXPECT_EQ(state->statusMessage(), QStringLiteral("Changes are still local. Save failed: Connection refused"));
    EXPECT_TRUE(state->isDirty());
    EXPECT_FALSE(state->isPausedByConflict());
    EXPECT_TRUE(state->offersRetry());
    waitForTask(state->save());  // Retry
    // The failed attempt counts as the first request. Its error was used up, so the retry passes,
    // with two spreads plus the added one.
    ASSERT_EQ(server_.sent.size(), 2u);
    EXPECT_EQ(server_.sentSpreads[1].size(), 3u);
    EXPECT_FALSE(state->statusMessage());
    EXPECT_FALSE(state->isDirty());
}

// A save does not redo a failed delete, upload or alt text: only a failed save offers Retry.
TEST_F(ComicStudioStateTest, OnlyAFailedSaveOffersRetry) {
    const auto state = open();
    state->showStatus(QStringLiteral("Could not delete illustration: Could not reach the server."));
    EXPECT_FALSE(state->offersRetry());
    server_.failures = {"Connection refused"};
    state->addSpread();
    autosave(*state);
    EXPECT_TRUE(state->offersRetry());
    // The author's unsaved change stays, but the message now tells of a failed upload.
    state->showStatus(QStringLiteral("Illustration upload failed: Could not reach the server."));
    EXPECT_TRUE(state->isDirty());
    EXPECT_FALSE(state->offersRetry());
}

TEST_F(ComicStudioStateTest, AConflictPausesAndTheBannerStaysThroughLaterEdits) {
    const auto state = open();
    // The server is now at at(2) while the studio still holds at(1), so its next save is refused.
    server_.savedElsewhere();
    state->addPage();
    autosave(*state);
    EXPECT_TRUE(state->isPausedByConflict());
    EXPECT_EQ(state->statusMessage(), ComicStudioState::kConflictMessage);
    // A later gesture changes the copy but saves nothing, and the author still sees why.
    state->checkpoint();
    state->changed();
    EXPECT_EQ(state->statusMessage(), ComicStudioState::kConflictMessage);
    timer_->elapse();
    // The one request is the refused autosave. Running the timer out during a conflict sends
    // nothing more.
    EXPECT_EQ(server_.sent.size(), 1u);
    choices_ = {std::nullopt};  // Cancel
    waitForTask(state->resolveConflict());
    EXPECT_TRUE(state->isPausedByConflict());
    EXPECT_EQ(state->statusMessage(), ComicStudioState::kConflictMessage);
    EXPECT_FALSE(state->isSaving());
}

TEST_F(ComicStudioStateTest, KeepMyChangesStoresOursWithTheirTime) {
    const auto state = open();
    server_.savedElsewhere();
    state->addPage();
    autosave(*state);
    choices_ = {ComicConflictChoice::overwrite};
    waitForTask(state->resolveConflict());
    ASSERT_EQ(server_.sent.size(), 2u);
    // The first attempt carried at(1) and was refused. The second takes the time of the fetched
    // copy but keeps the studio's own spreads.
    EXPECT_EQ(server_.sent[1].updatedAt, at(2));  // the server's latest
    // The foreign save had left no spreads, so these three pages, two plus one added, can only be
    // the studio's.
    EXPECT_EQ(server_.storedSpreads[0].pages->size(), 3u);
    EXPECT_FALSE(state->isPausedByConflict());
    EXPECT_FALSE(state->statusMessage());
    EXPECT_FALSE(state->isDirty());
}

TEST_F(ComicStudioStateTest, ReloadLatestShowsTheirsAndEmptiesUndo) {
    const auto state = open();
    RecordList<ComicBookSpread> theirs = twoSpreads(server_.stored.id);
    // Index 0 is the one-page spread of order 1. Its copy gets a new id and order 2, so the
    // server's book differs visibly by having three spreads.
    theirs.push_back(theirs[0]);
    theirs[2].id = UuidValue::random();
    theirs[2].sortOrder = 2;
    server_.savedElsewhere(theirs);
    state->addPage();
    autosave(*state);
    choices_ = {ComicConflictChoice::reload};
    waitForTask(state->resolveConflict());
    EXPECT_EQ(state->spreads().spreadCount(), 3u);
    // The old steps describe the discarded copy; undoing into them would bring back what the
    // author chose to drop.
    EXPECT_FALSE(state->canUndo());
    EXPECT_FALSE(state->canRedo());
    EXPECT_FALSE(state->isDirty());
    EXPECT_FALSE(state->isPausedByConflict());
    EXPECT_EQ(state->selectedSpreadId(), state->spreads().spread(0).id);
    EXPECT_EQ(state->selectedPageId(), state->spreads().page(0, 0).id);
}

TEST_F(ComicStudioStateTest, UndoAndRedoKeepPageAndElementAndClearThePanel) {
    const auto state = open();
    const auto revision = state->editRevision();
    state->undo();  // nothing to undo: nothing scheduled
    EXPECT_EQ(state->editRevision(), revision);
    EXPECT_FALSE(timer_->isActive());
    state->applyTemplate(ComicPanelTemplate::fourGrid);
    state->insertElement(ComicElementType::balloon);
    const auto page = state->selectedPageId();
    const auto element = state->selectedElementId();
    state->undo();
    // The selected element id is kept although the element is gone, which is why redo finds it
    // selected again without a new choice.
    EXPECT_EQ(state->selectedPageId(), page);
    EXPECT_EQ(state->selectedElementId(), element);
    EXPECT_FALSE(state->selectedPanelId());
    EXPECT_FALSE(state->element());  // gone with the undone step
    // Template and balloon are separate steps, so one undo removes the balloon and leaves the four
    // panels.
    EXPECT_EQ(state->page()->panels->size(), 4u);
    state->redo();
    EXPECT_TRUE(state->element());
    EXPECT_TRUE(state->isDirty());
}

// ---- closing -----------------------------------------------------------------------------------------

TEST_F(ComicStudioStateTest, ClosingDuringASaveSendsTheLaterEditAfterIt) {
    const auto state = open();
    server_.hold = true;
    state->addPage();
    timer_->elapse();
    state->addPage();  // while the first save runs
    bool closed = false;
    // The lambda captures nothing and takes pointers as parameters: a coroutine copies its
    // parameters into its own frame, while captures would be lost with the temporary lambda. The
    // task is kept in a variable while it runs.
    auto close = [](ComicStudioState* s, bool* done) -> QCoro::Task<void> {
        co_await s->flushForClose();
        *done = true;
    }(state.get(), &closed);
    // Lets the close go as far as it can. It must still be waiting on the held save.
    tessarine_testing::drainEvents();
    EXPECT_FALSE(closed);
    server_.hold = false;
    server_.release();
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    ASSERT_EQ(server_.sent.size(), 2u);
    EXPECT_EQ(server_.stored.revision, 2);  // no conflict: the second carried the first's time
    EXPECT_EQ(server_.storedSpreads[0].pages->size(), 4u);
    EXPECT_FALSE(state->isDirty());
    // Both saves succeeded, so nothing may remain to be offered at the next open. A separate store
    // on the same folder reads what is really on disk.
    EXPECT_FALSE(LayoutRecoveryStore(dir_.filePath(QStringLiteral("recovery")))
                     .load(QStringLiteral("comicBook"), QString::fromStdString(server_.stored.id.toString())));
}

TEST_F(ComicStudioStateTest, AStudioEndedBeforeItsAutosaveKeepsTheChangeOnDiskAndSendsIt) {
    const QString id = QString::fromStdString(server_.stored.id.toString());
    const LayoutRecoveryStore disk(dir_.filePath(QStringLiteral("recovery")));
    auto state = open();
    server_.hold = true;
    state->addPage();  // the autosave's countdown still runs
    state.reset();     // the tab went with its section, no close path
    // Ending the studio sends the pending change straight away, without the timer. The save then
    // runs on its own, with the studio gone.
    ASSERT_EQ(server_.sent.size(), 1u);
    EXPECT_EQ(server_.sentSpreads[0][0].pages->size(), 3u);
    EXPECT_TRUE(disk.load(QStringLiteral("comicBook"), id));  // kept while the save runs
    server_.hold = false;
    server_.release();
    // The copy on disk goes only once the save has succeeded, so a failure in between would not
    // lose the page.
    ASSERT_TRUE(waitUntil([&] { return !disk.load(QStringLiteral("comicBook"), id); }));
    EXPECT_EQ(server_.storedSpreads[0].pages->size(), 3u);
}

TEST_F(ComicStudioStateTest, AStudioEndedInAConflictOrAfterAFailureKeepsTheChangeOnDiskOnly) {
    const QString id = QString::fromStdString(server_.stored.id.toString());
    const LayoutRecoveryStore disk(dir_.filePath(QStringLiteral("recovery")));
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"a conflict left open", [&] { server_.savedElsewhere(server_.storedSpreads); }},
        {"a failed save, nothing changed since", [&] { server_.failures = {"Connection refused"}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one book and one folder. Without this, the layout kept by the first
        // case would satisfy the check of the second.
        disk.discard(QStringLiteral("comicBook"), id);
        server_.sent.clear();
        auto state = open();
        // Arranged after opening, because a studio opened after the foreign save would already
        // hold its new time and meet no conflict.
        c.arrange();
        state->addPage();
        autosave(*state);
        ASSERT_TRUE(state->isDirty());
        state.reset();
        EXPECT_EQ(server_.sent.size(), 1u);  // not sent again
        EXPECT_TRUE(disk.load(QStringLiteral("comicBook"), id));
    }
}

TEST_F(ComicStudioStateTest, WhatCannotBeSavedIsKeptAndOfferedAtTheNextOpen) {
    auto state = open();
    server_.failures = {"Connection refused"};
    state->addSpread();
    state->insertElement(ComicElementType::soundEffect);
    waitForTask(state->flushForClose());
    EXPECT_TRUE(state->isDirty());
    // Ended before the next open(): with the assignment alone the new studio would be built first.
    state.reset();
    // The only queued failure was used by the close. Had ending the studio sent the layout again,
    // that save would have passed and there would be three spreads.
    EXPECT_EQ(server_.storedSpreads.size(), 2u);

    // Next time: "Reload latest" drops the kept layout for good.
    choices_ = {ComicConflictChoice::reload};
    state = open();
    waitForTask(state->offerRecovered());
    EXPECT_EQ(recoveredOffers_, 1);
    EXPECT_EQ(state->spreads().spreadCount(), 2u);
    waitForTask(state->offerRecovered());
    // The count stays at 1, so the second call found nothing on disk to ask about.
    EXPECT_EQ(recoveredOffers_, 1);
}

TEST_F(ComicStudioStateTest, AKeptLayoutChosenAtTheNextOpenIsSaved) {
    auto state = open();
    server_.savedElsewhere(server_.storedSpreads);  // and the server moved on meanwhile
    state->addSpread();
    autosave(*state);
    ASSERT_TRUE(state->isPausedByConflict());
    waitForTask(state->flushForClose());
    state.reset();

    choices_ = {ComicConflictChoice::overwrite};
    state = open();
    waitForTask(state->offerRecovered());
    // The test does not run the timer out here: accepting the kept layout must start its save by
    // itself.
    ASSERT_TRUE(waitUntil([&] { return !state->isDirty(); }));
    EXPECT_EQ(server_.storedSpreads.size(), 3u);
    EXPECT_EQ(state->spreads().spreadCount(), 3u);
    // Taking the kept layout is a step of its own, so the author can go back to the server's
    // version.
    EXPECT_TRUE(state->canUndo());
}

// ---- spreads and pages --------------------------------------------------------------------------------

TEST_F(ComicStudioStateTest, PagesSetTheSpreadLayoutByTheirCount) {
    const auto state = open();
    state->selectSpread(state->spreads().spread(1).id);  // one page
    struct Step {
        const char* name;
        std::function<void()> act;
        std::size_t pages;
        const char* layout;
    };
    // The steps build on one another, from one page to 2, 3, 2, 1 and 2, so their order matters.
    // Two pages are facing, other counts custom. The deletions are confirmed by the empty answer
    // queue.
    const Step steps[] = {
        {"a second page", [&] { state->addPage(); }, 2, "facing"},
        {"a third page", [&] { state->addPage(); }, 3, "custom"},
        {"one deleted", [&] { waitForTask(state->deleteSelectedPage()); }, 2, "facing"},
        {"another deleted", [&] { waitForTask(state->deleteSelectedPage()); }, 1, "custom"},
        {"the duplicate", [&] { state->duplicateSelectedPage(); }, 2, "facing"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(state->spreads().pageCount(1), step.pages);
        EXPECT_EQ(state->spreads().spread(1).layout, step.layout);
        for (std::size_t i = 0; i < step.pages; ++i) EXPECT_EQ(state->spreads().page(1, i).sortOrder, std::int64_t(i));
    }
}

TEST_F(ComicStudioStateTest, MovingAPagePastEitherEndRecordsNothing) {
    const auto state = open();
    struct Case {
        const char* name;
        std::size_t page;
        int step;
        bool moves;
    };
    // The moving case must stay last: all share one studio, and after a real move canUndo() would
    // be true for the others too.
    const Case cases[] = {
        {"first earlier", 0, -1, false},
        {"last later", 1, +1, false},
        {"first later", 0, +1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the page is selected, so the check also shows that selecting is not an
        // edit.
        const auto revision = state->editRevision();
        const UuidValue moved = state->spreads().page(0, c.page).id;
        state->selectPage(moved);
        state->moveSelectedPage(c.step);
        EXPECT_EQ(state->editRevision() != revision, c.moves);
        EXPECT_EQ(state->canUndo(), c.moves);
        if (c.moves) {
            EXPECT_EQ(state->spreads().page(0, c.page + 1).id, moved);
        }
    }
}

TEST_F(ComicStudioStateTest, DeletionsAskFirstAndACancelChangesNothing) {
    const auto state = open();
    // One answer for each of the four deletions below: the first is cancelled, then a spread, a
    // page and the last spread go.
    confirmations_ = {false, true, true, true};
    waitForTask(state->deleteSelectedSpread());
    EXPECT_EQ(state->spreads().spreadCount(), 2u);
    EXPECT_FALSE(state->canUndo());
    waitForTask(state->deleteSelectedSpread());
    EXPECT_EQ(state->spreads().spreadCount(), 1u);
    // The remaining spread had order 1 and moves up to 0.
    EXPECT_EQ(state->spreads().spread(0).sortOrder, 0);
    // The only page of the last spread, then the spread itself.
    waitForTask(state->deleteSelectedPage());
    EXPECT_EQ(state->spreads().pageCount(0), 0u);
    EXPECT_FALSE(state->selectedPageId());
    EXPECT_FALSE(state->page());
    waitForTask(state->deleteSelectedSpread());
    EXPECT_EQ(state->spreads().spreadCount(), 0u);
    EXPECT_FALSE(state->selectedSpreadId());
    EXPECT_EQ(asked_.front(), QStringLiteral("Delete selected spread?"));
    EXPECT_EQ(asked_[2], QStringLiteral("Delete selected page?"));
    state->applyTemplate(ComicPanelTemplate::fourGrid);  // no page: nothing
    EXPECT_EQ(state->spreads().spreadCount(), 0u);
}

TEST_F(ComicStudioStateTest, ATemplateReplacesThePanelsAndKeepsTheirContentOnThePage) {
    auto state = open();
    state->applyTemplate(ComicPanelTemplate::horizontalHalves);
    state->selectPanel(state->page()->panels->operator[](1).id);
    state->insertElement(ComicElementType::balloon);
    state->applyTemplate(ComicPanelTemplate::fourGrid);
    const ComicBookPage& page = currentPage(*state);
    ASSERT_EQ(page.panels->size(), 4u);
    // The panel selected before no longer exists, so the selection moves to the first new one.
    EXPECT_EQ(state->selectedPanelId(), page.panels->operator[](0).id);
    ASSERT_EQ(page.elements->size(), 1u);
    EXPECT_FALSE(page.elements->operator[](0).panelId);  // on the page, where it was
    const auto frame = NormalizedRect::fromJson(tessarine_client::parseJson(page.elements->operator[](0).geometryJson));
    // The balloon sat in the lower of two halves. Once it belongs to the page, its frame is
    // measured on the whole page, so its top lies below the middle.
    EXPECT_GT(frame.y, 0.5);

    // Right to left, the first panel reads from the right.
    server_.stored.readingDirection = "rightToLeft";
    // The new studio is built before the old one ends, and the page reference above is invalid
    // from here on.
    state = open();
    state->applyTemplate(ComicPanelTemplate::fourGrid);
    const auto data = state->pageData();
    ASSERT_TRUE(data);
    // The list need not be in reading order, so the first panel is found by its number. In a grid
    // of two columns, an x above 0.4 is the right one.
    const auto first = std::min_element(data->panels.begin(), data->panels.end(),
                                        [](const auto& a, const auto& b) { return a.readingOrder < b.readingOrder; });
    EXPECT_GT(first->frame.x, 0.4);
}

TEST_F(ComicStudioStateTest, MovingASpreadRenumbersAll) {
    const auto state = open();
    const UuidValue first = state->spreads().spread(0).id;
    state->moveSpread(0, 1);
    EXPECT_EQ(state->spreads().spread(1).id, first);
    EXPECT_EQ(state->spreads().spread(0).sortOrder, 0);
    EXPECT_EQ(state->spreads().spread(1).sortOrder, 1);
    EXPECT_TRUE(state->canUndo());
}

// ---- panels and elements ------------------------------------------------------------------------------

TEST_F(ComicStudioStateTest, InsertedLetteringTakesItsKindsTextAndOrders) {
    const auto state = open();
    struct Case {
        ComicElementType kind;
        std::optional<QString> script;
        const char* type;
        const char* text;
    };
    // The last case shows that script text replaces the default wording and is trimmed, and that
    // only such an element carries a scriptLineId.
    const Case cases[] = {
        {ComicElementType::balloon, std::nullopt, "balloon", "Dialogue"},
        {ComicElementType::caption, std::nullopt, "caption", "Meanwhile\u2026"},
        {ComicElementType::soundEffect, std::nullopt, "sfx", "BOOM"},
        {ComicElementType::balloon, QStringLiteral("  Who goes there?  "), "balloon", "Who goes there?"},
    };
    std::int64_t order = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        state->insertElement(c.kind, std::nullopt, c.script);
        const ComicElement* e = state->element();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->type, c.type);
        EXPECT_EQ(e->sortOrder, order);
        EXPECT_EQ(e->readingOrder, order);
        EXPECT_FALSE(e->panelId);
        // Compared as text, so key order and number format count too. With no panel selected, the
        // frame is in fractions of the page and the same for all four.
        EXPECT_EQ(e->geometryJson, R"({"x":0.15,"y":0.12,"width":0.7,"height":0.28,"rotationDegrees":0})");
        const Json payload = tessarine_client::parseJson(e->payloadJson);
        EXPECT_EQ(payload.at("text"), c.text);
        EXPECT_EQ(payload.contains("scriptLineId"), c.script.has_value());
        ++order;
    }
    state->insertElement(ComicElementType::text);
    EXPECT_NE(state->element()->payloadJson.find("Title"), std::string::npos);
}

TEST_F(ComicStudioStateTest, AnElementInsertedIntoASelectedPanelBelongsToIt) {
    const auto state = open();
    state->applyTemplate(ComicPanelTemplate::single);
    state->insertElement(ComicElementType::balloon);
    // Applying the template has already selected its panel, so the balloon goes there without a
    // selectPanel call.
    EXPECT_EQ(state->element()->panelId, state->selectedPanelId());
    // Moved to the page, it keeps its place: the frame is taken out of the panel.
    state->changeElementOwner(std::nullopt);
    EXPECT_FALSE(state->element()->panelId);
    EXPECT_FALSE(state->selectedPanelId());
}

TEST_F(ComicStudioStateTest, LayersMoveWithinTheirEndsOnly) {
    const auto state = open();
    state->insertElement(ComicElementType::balloon);
    state->insertElement(ComicElementType::caption);  // on top
    const auto revision = state->editRevision();
    // The caption has order 1, the top of two. Moving it up changes nothing; moving it down swaps
    // it with the balloon to order 0.
    state->moveSelectedElementLayer(+1);
    EXPECT_EQ(state->editRevision(), revision);
    state->moveSelectedElementLayer(-1);
    EXPECT_EQ(state->element()->sortOrder, 0);
}

TEST_F(ComicStudioStateTest, DeletingAPanelDetachesItsElementsAndRenumbers) {
    const auto state = open();
    state->applyTemplate(ComicPanelTemplate::horizontalThirds);
    // A copy, because the panel is used again after calls that may change the list it came from.
    const ComicPanel middle = state->page()->panels->operator[](1);
    state->selectPanel(middle.id);
    state->insertElement(ComicElementType::balloon);
    // The first deletion is declined and leaves three panels; the second leaves two, renumbered
    // from 0. The balloon stays on the page without an owner.
    confirmations_ = {false, true};
    waitForTask(state->deletePanel(middle));
    EXPECT_EQ(state->page()->panels->size(), 3u);
    waitForTask(state->deletePanel(middle));
    const ComicBookPage& page = currentPage(*state);
    ASSERT_EQ(page.panels->size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(page.panels->operator[](i).sortOrder, std::int64_t(i));
        EXPECT_EQ(page.panels->operator[](i).readingOrder, std::int64_t(i));
    }
    ASSERT_EQ(page.elements->size(), 1u);
    EXPECT_FALSE(page.elements->operator[](0).panelId);
    EXPECT_FALSE(state->selectedPanelId());
    EXPECT_FALSE(state->selectedElementId());
}

TEST_F(ComicStudioStateTest, RemovingAnElementAsksAndKeepsTheOthersOrders) {
    const auto state = open();
    state->insertElement(ComicElementType::balloon);
    state->insertElement(ComicElementType::caption);
    confirmations_ = {false};
    waitForTask(state->removeElement());
    EXPECT_EQ(state->page()->elements->size(), 2u);
    // The queue is empty now, which means yes. The caption, inserted last and still selected,
    // goes, and the balloon keeps order 0.
    waitForTask(state->removeElement());
    ASSERT_EQ(state->page()->elements->size(), 1u);
    EXPECT_EQ(state->page()->elements->operator[](0).sortOrder, 0);
    EXPECT_EQ(asked_.back(), QStringLiteral("Delete comic element?"));
}

TEST_F(ComicStudioStateTest, PanelDataFromTheInspectorIsKeptWithinThePage) {
    const auto state = open();
    state->applyTemplate(ComicPanelTemplate::single);
    ComicPanelData data = *state->panelData();
    struct Case {
        const char* name;
        NormalizedRect frame;
        double rotation;
        double storedRotation;
    };
    // The second frame would end at 0.8 + 0.5 = 1.3 and has to be brought back to 1 or less. A
    // rotation that is not a number is stored as 0.
    const Case cases[] = {
        {"in range", {0.1, 0.1, 0.5, 0.5}, 4.5, 4.5},
        {"past the edge", {0.8, 0.1, 0.5, 0.5}, 0, 0},
        {"not a number", {0.1, 0.1, 0.5, 0.5}, std::nan(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data.frame = c.frame;
        data.rotationDegrees = c.rotation;
        state->updatePanelData(data);
        const Json geometry = tessarine_client::parseJson(state->panel()->geometryJson);
        // The small margin allows for rounding in the sum of the two stored fractions.
        EXPECT_LE(geometry.at("x").get<double>() + geometry.at("width").get<double>(), 1.0 + 1e-9);
        EXPECT_DOUBLE_EQ(geometry.at("rotationDegrees").get<double>(), c.storedRotation);
    }
}

// ---- illustrations ---------------------------------------------------------------------------------

// The artwork of an illustration shown three times, replaced and the illustration then deleted:
// undo steps back past the replacement without ever showing the deleted one again.
TEST_F(ComicStudioStateTest, UndoAfterADeletedIllustrationShowsItsReplacement) {
    const auto state = open();
    const UuidValue gone = UuidValue::random();
    const UuidValue kept = UuidValue::random();
    for (int i = 0; i < 3; ++i) state->insertElement(ComicElementType::artwork, gone);
    state->insertElement(ComicElementType::caption);
    // Counts afresh from the current records at each call, over the whole book and not just the
    // open page.
    auto count = [&](const UuidValue& asset) {
        return ComicBookEditing::countAssetReferences(state->spreads().toRecords(), asset);
    };
    ASSERT_EQ(count(gone), 3);
    state->replaceAssetReferences(gone, kept);
    EXPECT_EQ(count(gone), 0);
    EXPECT_EQ(count(kept), 3);
    EXPECT_FALSE(state->selectedElementId());
    // Called after the replacement, whose own step still remembers the old illustration. It
    // rewrites the history, so undo cannot bring back an asset that is gone.
    state->forgetAsset(gone, kept);
    state->undo();  // the replacement's own step: nothing left to undo in it
    EXPECT_EQ(count(gone), 0);
    EXPECT_EQ(count(kept), 3);
    state->undo();  // the caption goes; the artwork keeps the replacement
    EXPECT_EQ(count(gone), 0);
    EXPECT_EQ(count(kept), 3);
    // Takes back the three artwork insertions, one step each, which leaves neither illustration on
    // the page.
    for (int i = 0; i < 3; ++i) state->undo();
    EXPECT_EQ(count(gone), 0);
    EXPECT_EQ(count(kept), 0);
    state->redo();
    // The steps ahead were rewritten as well: redo brings back one artwork, and it shows the
    // replacement.
    EXPECT_EQ(count(kept), 1);
}

}  // namespace
}  // namespace tessarine_studio
