// The comic studio's undo history against a reference that keeps every state as the JSON it
// would save: random edits of the working copy, checkpoints, undos and redos. Every state an undo
// or redo returns must equal, as saved JSON, the one the reference recorded; in-place changes of
// the working copy after a checkpoint or an undo must reach no snapshot.

#include "features/comics/comic_book_spreads.h"
#include "features/fixed_layout/layout_history.h"

#include "comic_test_records.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tessarine_studio {
namespace {

using namespace comic_test;
using tessarine_client::ComicBookPage;
using tessarine_client::ComicBookSpread;
using tessarine_client::RecordList;

std::string saved(const ComicBookSpreads& spreads) { return tessarine_client::dumpJson(spreads.toJson()); }

ComicBookSpreads smallBook() {
    RecordList<ComicBookSpread> spreads;
    int n = 0;
    for (int s = 0; s < 3; ++s) {
        ComicBookSpread spread;
        spread.id = uuidValue(s, 0xc);
        spread.sortOrder = s;
        spread.pages.emplace();
        for (int p = 0; p < 2; ++p) {
            ComicBookPage page;
            page.id = uuidValue(s * 10 + p, 0xd);
            page.sortOrder = p;
            page.elements.emplace();
            for (int e = 0; e < 3; ++e, ++n)
                page.elements->push_back(element(uuid(n), "caption", e, e, R"({"text":"t)" + std::to_string(n) + R"("})"));
            spread.pages->push_back(std::move(page));
        }
        spreads.push_back(std::move(spread));
    }
    return ComicBookSpreads::fromRecords(std::move(spreads));
}

// One change of the working copy, the way the studio makes them: a page replaced by a changed
// copy, a page added or removed, a spread renamed in place.
void edit(ComicBookSpreads& book, std::mt19937& random, int step) {
    if (book.spreadCount() == 0) return;
    const std::size_t s = random() % book.spreadCount();
    const std::size_t pages = book.pageCount(s);
    switch (random() % 4) {
        case 0:
        case 1: {
            if (pages == 0) break;
            const std::size_t p = random() % pages;
            ComicBookPage page = book.page(s, p);
            if (!page.elements->empty()) {
                auto& e = (*page.elements)[random() % page.elements->size()];
                e.payloadJson = R"({"text":"step )" + std::to_string(step) + R"("})";
                e.sortOrder = step;
            }
            book.replacePage(s, p, std::move(page));
            break;
        }
        case 2:
            if (pages < 4) {
                ComicBookPage page;
                page.id = uuidValue(100000 + step, 0xd);
                page.sortOrder = step;
                book.insertPage(s, random() % (pages + 1), std::move(page));
            } else {
                book.removePage(s, random() % pages);
            }
            break;
        case 3: {
            ComicBookSpread header = book.spread(s);
            header.layout = "layout " + std::to_string(step);
            book.replaceSpreadHeader(s, std::move(header));
            break;
        }
    }
}

TEST(ComicHistoryProperty, EveryUndoAndRedoGivesTheRecordedState) {
    std::mt19937 random(20261218);
    LayoutHistory<ComicBookSpreads> history([](const ComicBookSpreads& s) { return s; });
    ComicBookSpreads live = smallBook();
    std::vector<std::string> undoStack;
    std::vector<std::string> redoStack;
    int undos = 0;
    int redos = 0;
    for (int step = 0; step < 10000; ++step) {
        switch (random() % 5) {
            case 0:
            case 1:
                edit(live, random, step);
                break;
            case 2:
                history.checkpoint(live);
                undoStack.push_back(saved(live));
                if (undoStack.size() > 50) undoStack.erase(undoStack.begin());
                redoStack.clear();
                break;
            case 3: {
                const std::string before = saved(live);
                auto back = history.undo(live);
                ASSERT_EQ(back.has_value(), !undoStack.empty()) << step;
                if (!back) break;
                redoStack.push_back(before);
                ASSERT_EQ(saved(*back), undoStack.back()) << step;
                undoStack.pop_back();
                live = std::move(*back);
                ++undos;
                break;
            }
            case 4: {
                const std::string before = saved(live);
                auto forward = history.redo(live);
                ASSERT_EQ(forward.has_value(), !redoStack.empty()) << step;
                if (!forward) break;
                undoStack.push_back(before);
                ASSERT_EQ(saved(*forward), redoStack.back()) << step;
                redoStack.pop_back();
                live = std::move(*forward);
                ++redos;
                break;
            }
        }
        ASSERT_EQ(history.canUndo(), !undoStack.empty());
        ASSERT_EQ(history.canRedo(), !redoStack.empty());
        ASSERT_LE(history.undoDepth(), 50u);
    }
    // The run reached both directions often enough to mean something.
    EXPECT_GT(undos, 500);
    EXPECT_GT(redos, 200);
}

TEST(ComicBookSpreads, RecordsRoundTripAndChangesReachNoCopy) {
    const ComicBookSpreads book = smallBook();
    ComicBookSpreads copy = book;
    ComicBookPage page = copy.page(1, 1);
    page.backgroundColor = "#000000";
    copy.replacePage(1, 1, std::move(page));
    copy.removePage(0, 0);
    EXPECT_EQ(book.page(1, 1).backgroundColor, "#FFFFFF");
    EXPECT_EQ(book.pageCount(0), 2u);
    EXPECT_EQ(&book.page(2, 0), &copy.page(2, 0));  // unchanged pages are shared
    const auto records = book.toRecords();
    EXPECT_EQ(saved(ComicBookSpreads::fromRecords(records)), saved(book));
    EXPECT_THROW(copy.removePage(0, 7), std::out_of_range);
}

}  // namespace
}  // namespace tessarine_studio
