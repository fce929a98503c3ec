// The comic book's server actions when their answer comes after the studio has closed: a save sent
// as the studio went must not touch the container that went with it.

#include "features/comics/comic_book_provider.h"

#include "core/providers/tests/studio_test_support.h"
#include "features/comics/tests/comic_test_records.h"

#include "protocol/definitions/comic_book_records.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

namespace tessarine_studio::comic_book_actions_test {

using namespace tessarine_studio::testing;
using tessarine_client::ComicBookDocument;
using tessarine_client::ComicBookSpread;
using tessarine_client::DateTime;
using tessarine_client::RecordList;

ComicBookDocument book() { return comic_test::stormBook(); }

class ComicBookActionsTest : public StudioFixture {};

TEST_F(ComicBookActionsTest, ASaveAnsweredAfterTheContainerWentTouchesNothing) {
    const ComicBookDocument document = book();
    server.onJson("comicBook.saveDocumentLayout", document.toJson());
    server.hold("comicBook.saveDocumentLayout");
    ComicBookActionServices services;
    services.markSelfSaved = [](ProviderContainer&, const tessarine_client::UuidValue&) {};
    start(true, true, {comicBookActionServicesProvider.overrideWithValue(services)});

    bool done = false;
    bool failed = false;
    auto save = [&]() -> QCoro::Task<void> {
        try {
            (void)co_await ComicBookActions::saveLayout(container(), document, RecordList<ComicBookSpread>{});
        } catch (...) {
            failed = true;
        }
        done = true;
    };
    auto running = save();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !server.calls("comicBook.saveDocumentLayout").empty(); }));
    // The studio closes while the save is on its way; the answer comes afterwards.
    closeContainer();
    server.release("comicBook.saveDocumentLayout");
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return done; }));
    EXPECT_FALSE(failed);
}

}  // namespace tessarine_studio::comic_book_actions_test
