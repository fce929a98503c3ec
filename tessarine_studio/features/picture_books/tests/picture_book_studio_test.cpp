// The picture book studio against a canned server: after a save it takes over the server's copy
// only once the book and its pages have both been read again, so the rail never shows the pages
// of before the save beside the book of after it; a copy changed elsewhere is still taken over.

#include "features/fixed_layout/layout_recovery_store.h"
#include "features/picture_books/picture_book_actions.h"
#include "features/picture_books/picture_book_studio.h"
#include "features/picture_books/spread_thumbnail_rail.h"
#include "features/picture_books/tests/picture_book_test_records.h"
#include "features/writing_rail/editor_right_toolbar.h"

#include "core/providers/tests/studio_test_support.h"

#include "test_wait.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace picture_book_studio_test {

using tessarine_client::DateTime;
using tessarine_client::PictureBookDocument;
using namespace test_records;

class PictureBookStudioTest : public testing::StudioFixture {
protected:
    PictureBookDocument book(int second) {
        PictureBookDocument b;
        b.id = uuid(1);
        b.projectId = uuid(2);
        b.title = "Moon River";
        b.trimWidthPt = 612;
        b.trimHeightPt = 792;
        b.createdAt = DateTime::utc(2026, 1, 1);
        b.updatedAt = DateTime::utc(2026, 1, 1, 10, 0, second);
        return b;
    }
    // Both reads of the book have ended (the one of the pages may be held).
    bool settled(const char* which) {
        const OptionalUuid id(uuid(1));
        if (std::string(which) == "document") return !container().read(pictureBookDocumentProvider(id)).isLoading();
        return !container().read(pictureBookSpreadsProvider(id)).isLoading();
    }
};

TEST_F(PictureBookStudioTest, AfterASaveTheRailKeepsItsSpreadsUntilTheBookAndItsPagesAreReadAgain) {
    server.onJson("pictureBook.getDocument", book(0).toJson());
    server.onJson("pictureBook.getSpreads", tessarine_client::Json::array());
    server.onJson("pictureBook.getAssetsForProject", tessarine_client::Json::array());
    start();
    QTemporaryDir kept;
    PictureBookStudio studio(container(), uuid(1), nullptr, std::make_shared<const LayoutRecoveryStore>(kept.path()));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return studio.model() != nullptr; }));
    for (int i = 0; i < 3; ++i) studio.rail()->addButton()->click();
    ASSERT_EQ(studio.rail()->rowCount(), 3);
    const std::size_t undoSteps = studio.model()->undoDepth();

    // The save; the book is read again at once, its pages come only when the test lets them.
    const PictureBookDocument saved = book(1);
    server.onJson("pictureBook.saveDocumentLayout", saved.toJson());
    server.onJson("pictureBook.getDocument", saved.toJson());
    server.onJson("pictureBook.getSpreads", studio.model()->spreads().toJson());
    server.hold("pictureBook.getSpreads");
    tessarine_testing::waitForTask(studio.flush());
    ASSERT_FALSE(studio.model()->dirty());
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return settled("document"); }));
    tessarine_testing::drainEvents();
    EXPECT_FALSE(settled("spreads"));
    EXPECT_EQ(studio.rail()->rowCount(), 3) << "the pages read before the save were taken over";
    EXPECT_EQ(studio.model()->spreads().size(), 3u);

    // The pages arrive: the studio's own save, so its undo history stays.
    server.release("pictureBook.getSpreads");
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return settled("spreads"); }));
    tessarine_testing::drainEvents();
    EXPECT_EQ(studio.rail()->rowCount(), 3);
    EXPECT_EQ(studio.model()->undoDepth(), undoSteps);

    // Saved elsewhere with one spread left: once both are read, the studio shows it.
    PictureBookSpreads theirs;
    theirs.push_back(studio.model()->spreads()[0]);
    PictureBookDocument elsewhere = book(2);
    elsewhere.title = "Moon River, theirs";
    server.onJson("pictureBook.getDocument", elsewhere.toJson());
    server.onJson("pictureBook.getSpreads", theirs.toJson());
    container().invalidate(pictureBookDocumentProvider(OptionalUuid(uuid(1))));
    container().invalidate(pictureBookSpreadsProvider(OptionalUuid(uuid(1))));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return studio.rail()->rowCount() == 1; }));
    EXPECT_EQ(studio.model()->document().title, "Moon River, theirs");
}

// A title longer than the bar leaves room for is cut with an ellipsis and named whole in its
// tooltip; the bar's actions stay where the author can reach them. A short title needs no tip.
TEST_F(PictureBookStudioTest, ALongTitleIsCutAndTheTitleBarKeepsItsActionsInSight) {
    const QString longTitle = QStringLiteral(
        "The Extraordinarily Long and Winding Tale of the Lighthouse Keeper's Daughter Who Learned to Sing to the Whales");
    PictureBookDocument b = book(0);
    b.title = longTitle.toStdString();
    server.onJson("pictureBook.getDocument", b.toJson());
    server.onJson("pictureBook.getSpreads", tessarine_client::Json::array());
    server.onJson("pictureBook.getAssetsForProject", tessarine_client::Json::array());
    start();
    QTemporaryDir kept;
    PictureBookStudio studio(container(), uuid(1), nullptr, std::make_shared<const LayoutRecoveryStore>(kept.path()));
    studio.resize(1400, 800);
    studio.show();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return studio.model() != nullptr; }));
    tessarine_testing::drainEvents();
    auto* title = studio.findChild<QLabel*>(QStringLiteral("bookTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), longTitle);
    EXPECT_EQ(title->toolTip(), longTitle);
    EXPECT_LT(title->width(), title->fontMetrics().horizontalAdvance(longTitle));
    // However narrow the studio, the title's first words show.
    studio.resize(studio.minimumSizeHint());
    tessarine_testing::drainEvents();
    EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(longTitle.left(16)));
    for (const QString& name : {QStringLiteral("Undo"), QStringLiteral("Add text"), QStringLiteral("Save")}) {
        QToolButton* button = studio.action(name);
        ASSERT_TRUE(button) << name.toStdString();
        const QRect at(button->mapTo(&studio, QPoint(0, 0)), button->size());
        EXPECT_TRUE(studio.rect().contains(at)) << name.toStdString() << " lies out of sight";
    }

    // Renamed to a short title: shown whole, no tip.
    b.title = "Moon";
    b.updatedAt = DateTime::utc(2026, 1, 1, 10, 0, 5);
    server.onJson("pictureBook.getDocument", b.toJson());
    container().invalidate(pictureBookDocumentProvider(OptionalUuid(uuid(1))));
    container().invalidate(pictureBookSpreadsProvider(OptionalUuid(uuid(1))));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return title->text() == QStringLiteral("Moon"); }));
    EXPECT_TRUE(title->toolTip().isEmpty());
}

// In a 1280 × 800 window with the side panel open the studio's tab is about 844 pixels wide, the
// panel taking some 390 of them: every action of the title bar is still there whole, in the
// Part's order, none over another nor under the panel, and the bar wraps rather than overflows.
TEST_F(PictureBookStudioTest, EveryTitleBarActionStaysReachableInANarrowTab) {
    server.onJson("pictureBook.getDocument", book(0).toJson());
    server.onJson("pictureBook.getSpreads", tessarine_client::Json::array());
    server.onJson("pictureBook.getAssetsForProject", tessarine_client::Json::array());
    start();
    QTemporaryDir kept;
    // The tab gives the studio its size, however much its layout would like.
    QWidget tab;
    PictureBookStudio studio(container(), uuid(1), nullptr, std::make_shared<const LayoutRecoveryStore>(kept.path()));
    studio.setParent(&tab);
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return studio.model() != nullptr; }));
    const QStringList order{QStringLiteral("Undo"),
                            QStringLiteral("Redo"),
                            QStringLiteral("Add text"),
                            QStringLiteral("Story assist"),
                            QStringLiteral("Zoom out"),
                            QStringLiteral("Reset zoom"),
                            QStringLiteral("Zoom in"),
                            QStringLiteral("Hide safe-area guides"),
                            QStringLiteral("Book settings"),
                            QStringLiteral("Publication settings"),
                            QStringLiteral("Accessibility audit"),
                            QStringLiteral("Print cover"),
                            QStringLiteral("Add page to this spread"),
                            QStringLiteral("Delete selected page"),
                            QStringLiteral("Add spread")};
    for (const QSize size : {QSize(844, 740), QSize(1400, 800)}) {
        SCOPED_TRACE(::testing::Message() << size.width() << " wide");
        tab.resize(size);
        studio.setGeometry(QRect(QPoint(0, 0), size));
        tab.show();
        tessarine_testing::drainEvents();
        ASSERT_TRUE(studio.rightRail() && studio.rightRail()->isVisible());
        // Nothing in it asks for more than the tab has: the window need not grow past the screen.
        EXPECT_LE(studio.minimumSizeHint().width(), 844);
        QWidget* panel = studio.rightRail();
        const QRect panelAt(panel->mapTo(&studio, QPoint(0, 0)), panel->size());
        std::vector<std::pair<QString, QRect>> placed;
        for (QToolButton* button : studio.actions()) {
            const QString name = button->toolTip().isEmpty() ? button->text() : button->toolTip();
            ASSERT_TRUE(button->isVisible()) << name.toStdString();
            const QRect at(button->mapTo(&studio, QPoint(0, 0)), button->size());
            EXPECT_TRUE(studio.rect().contains(at)) << name.toStdString() << " lies out of sight";
            EXPECT_FALSE(at.intersects(panelAt)) << name.toStdString() << " lies under the side panel";
            EXPECT_GE(button->width(), button->minimumSizeHint().width()) << name.toStdString() << " is cut";
            EXPECT_GE(button->height(), button->minimumSizeHint().height()) << name.toStdString() << " is cut";
            for (const auto& [other, otherAt] : placed)
                EXPECT_FALSE(at.intersects(otherAt)) << name.toStdString() << " lies over " << other.toStdString();
            placed.emplace_back(name, at);
        }
        QStringList shown;
        for (const auto& [name, at] : placed)
            if (order.contains(name)) shown << name;
        EXPECT_EQ(shown.join(QStringLiteral(", ")).toStdString(), order.join(QStringLiteral(", ")).toStdString());
        // The preview and export menus and Save are there too.
        EXPECT_EQ(placed.size(), std::size_t(order.size() + 3));
        EXPECT_TRUE(studio.action(QStringLiteral("Save")));
    }
}

}  // namespace picture_book_studio_test
}  // namespace tessarine_studio
