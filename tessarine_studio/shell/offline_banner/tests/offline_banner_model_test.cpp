/*
 * Checks the banner's wording and its helpers without a widget or a running queue. Tables of cases
 * drive the content and server address tests, while the other two check the conflict message and
 * the reduction of a hand-built WriteQueueState to a view.
 */
#include "shell/offline_banner/offline_banner_model.h"

#include "core/local/operation_queue.h"
#include "core/providers/write_queue_provider.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

// The rows with several flags set pin the order of the decision: offline beats replaying, failed
// and back online together, a replay beats an earlier failure, and a failure beats back online.
// The last row has networkUp true while online and still expects "Back online."
TEST(OfflineBannerContentTest, TextsAndColoursByState) {
    struct Case {
        bool online;
        WriteQueueView queue;
        bool backOnline;
        OfflineBannerKind kind;
        const char* text;
        QRgb color;
        bool networkUp = false;  // offline with the network up: the server stopped answering
    } cases[] = {
        {false,
         {0, false, false, {}},
         false,
         OfflineBannerKind::offline,
         "No internet connection — your changes will be saved when you reconnect.",
         0xFF7A4E1E},
        {false,
         {1, false, false, {}},
         false,
         OfflineBannerKind::offline,
         "No internet connection — 1 change queued.",
         0xFF7A4E1E},
        {false,
         {3, true, true, {}},
         true,
         OfflineBannerKind::offline,
         "No internet connection — 3 changes queued.",
         0xFF7A4E1E},
        {true, {1, true, false, {}}, false, OfflineBannerKind::syncing, "Syncing 1 change...", 0xFF1A4A6E},
        {true, {2, true, true, {}}, true, OfflineBannerKind::syncing, "Syncing 2 changes...", 0xFF1A4A6E},
        {true,
         {2, false, true, {}},
         true,
         OfflineBannerKind::failed,
         "Sync failed — will retry when reconnected.",
         0xFF7A1E1E},
        {true, {0, false, false, {}}, true, OfflineBannerKind::backOnline, "Back online.", 0xFF1E4D2B},
        {true, {0, false, false, {}}, false, OfflineBannerKind::hidden, "", 0},
        {false,
         {0, false, false, {}},
         false,
         OfflineBannerKind::offline,
         "The server cannot be reached — your changes will be saved when it answers again.",
         0xFF7A4E1E,
         true},
        {false,
         {2, false, false, {}},
         false,
         OfflineBannerKind::offline,
         "The server cannot be reached — 2 changes queued.",
         0xFF7A4E1E,
         true},
        {true, {0, false, false, {}}, true, OfflineBannerKind::backOnline, "Back online.", 0xFF1E4D2B, true},
    };
    for (const Case& c : cases) {
        const auto content = offlineBannerContent(c.online, c.queue, c.backOnline, c.networkUp);
        EXPECT_EQ(content.kind, c.kind) << c.text;
        // Some expected texts hold a long dash, which Latin-1 does not have, so they are decoded
        // as UTF-8.
        EXPECT_EQ(content.text, QString::fromUtf8(c.text));
        // 0 marks the hidden row, whose colour is not compared: a default QColor is invalid and
        // its rgba() is not 0.
        if (c.color) {
            EXPECT_EQ(content.color.rgba(), c.color) << c.text;
        }
    }
}

TEST(OfflineBannerModelTest, AServerOnThisMachineIsTheBundledOne) {
    const struct {
        const char* address;
        bool here;
    } cases[] = {{"http://127.0.0.1:8088/", true},  {"http://localhost:8088/", true},
                 {"http://LOCALHOST/", true},        {"http://[::1]:8088/", true},
                 {"http://127.0.0.2:80/", true},     {"https://api.example.org/", false},
                 {"http://192.168.1.4:8088/", false}, {"not an address", false},
                 {"", false}};
    for (const auto& c : cases) EXPECT_EQ(isServerOnThisMachine(QString::fromLatin1(c.address)), c.here) << c.address;
}

TEST(ConflictMessageTest, NamesTheRecordAndAsksWhichVersionToKeep) {
    EXPECT_EQ(
        conflictMessage(QStringLiteral("A scene")),
        QStringLiteral(
            "\"A scene\" was edited on another device while you were offline. Which version would you like to keep?"));
}

// The queue holds one entry throughout: without a pendingConflict the view has no conflict id, and
// setting one fills in the id's text while pending stays 1. The entry saves screenplay blocks, so
// the id need not be a scene's.
TEST(WriteQueueViewTest, AWaitingConflictNamesItsRecord) {
    const auto document = tessarine_client::UuidValue::random();
    WriteQueueState state;
    OperationEntry save;
    save.id = "entry-1";
    save.type = "saveScreenplayBlocks";
    state.pending = shareEntries({save});
    EXPECT_FALSE(writeQueueView(state).conflictSceneId);
    state.pendingConflict = ConflictEntry{"entry-1", document};
    const WriteQueueView view = writeQueueView(state);
    ASSERT_TRUE(view.conflictSceneId);
    EXPECT_EQ(*view.conflictSceneId, QString::fromStdString(document.toString()));
    EXPECT_EQ(view.pending, 1);
}

}  // namespace
}  // namespace tessarine_studio
