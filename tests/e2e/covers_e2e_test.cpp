// The prose cover flow in the whole studio against a local server, as an author works: the book
// tab's "Design cover" on a 6 x 9 book opens the Cover Designer on Classic with the title and pen
// name and nothing to undo; "Apply cover" saves the design and two 300-dpi pictures in one call;
// reopening reuses the stored page count; a server that stops mid-way shows the failure with the
// design kept, and after it comes back "Retry" goes on. Screenshots land in the build folder.

#include "signed_up_author.h"
#include "widget_driving.h"

#include "features/covers/cover_composer_controller.h"
#include "features/covers/cover_composer_dialog.h"
#include "features/export/export_io.h"
#include "features/manuscript/review/book_details_view.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_section.h"
#include "features/workspace/workspace_tab.h"

#include "core/providers/book_formats_provider.h"
#include "core/providers/project_providers.h"
#include "cover/prose_print_export.h"
#include "shell/main_screen/main_content_frame.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/client.h"
#include "protocol/definitions/book_format.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
namespace cover = tessarine_export::cover;
using tessarine_client::Book;
using tessarine_client::BookFormat;
using tessarine_client::NewBookRequest;
using tessarine_client::UuidValue;
using tessarine_testing::await;
using tessarine_testing::click;
using tessarine_testing::saveShot;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

class CoversE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    CoversE2E() : SignedUpAuthorWithProject({.email = "covers@example.com", .projectName = "Harbour", .size = QSize(1500, 1000)}) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedUpAuthorWithProject::SetUp());
        book = await(client().projects.createBook(NewBookRequest{.project = project, .title = "Harbour Lights"}));
        // A 6 x 9 inch book: a saved format of that trim, assigned to it.
        const auto me = profile();
        BookFormat format;
        format.authorId = me.id;
        format.name = "Harbour 6x9";
        format.trimSize = "6x9";
        await(client().bookFormat.saveFormat(me.id, format));
        const auto mine = await(client().bookFormat.listMyFormats(me.id));
        ASSERT_EQ(mine.size(), 1u);
        await(client().bookFormat.assignFormatToBook(book.id, mine.begin()->id));
        await(container().read(bookFormatsProvider.notifier()).load());
        penName = me.penName;

        RailItem* entry = main()->rail()->entryFor(TessarineSection::workspace);
        ASSERT_TRUE(entry);
        click(entry);
        ASSERT_TRUE(waitForServer([&] { return main()->currentSection() == TessarineSection::workspace && workspace(); }));
        container().invalidate(initialLoadProvider);
        workspace()->controller().openTab(
            WorkspaceTab(QStringLiteral("book"), QString::fromStdString(book.id.toString()), QStringLiteral("Harbour Lights")));
        ASSERT_TRUE(waitForServer([&] { return designButton() && designButton()->isEnabled(); }));
    }

    WorkspaceSection* workspace() {
        return dynamic_cast<WorkspaceSection*>(main()->contentFrame()->screenAt(contentPosition(TessarineSection::workspace)));
    }
    QPushButton* designButton() {
        for (auto* view : studio->findChildren<BookDetailsView*>())
            if (view->isVisible())
                if (auto* b = view->findChild<QPushButton*>(QStringLiteral("designCover"))) return b;
        return nullptr;
    }
    // Dialogs stand over whichever window the screen that opened them is in.
    CoverComposerDialog* designer() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<CoverComposerDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    TessarineDialog* operation() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<TessarineDialog*>(w);
                d && d->objectName() == QStringLiteral("coverOperationFrame") && d->isVisible() && !d->isClosed())
                return d;
        return nullptr;
    }
    Book serverBook() {
        for (const Book& b : await(client().projects.getBooksForProject(project.id)))
            if (b.id == book.id) return b;
        throw std::runtime_error("the book is gone");
    }
    QSize pictureSize(const std::optional<std::string>& path) {
        const auto address = export_screens::storedImageAddress(path, client().serverAddress());
        if (!address) return {};
        return QImage::fromData(await(export_screens::httpGet(*address)).bytes).size();
    }
    QLabel* failure() {
        auto* o = operation();
        auto* label = o ? o->findChild<QLabel*>(QStringLiteral("coverOperationFailure")) : nullptr;
        return label && label->isVisible() ? label : nullptr;
    }
    QString banner() {
        auto* label = designer() ? designer()->findChild<QLabel*>(QStringLiteral("cover-pagination-banner")) : nullptr;
        return label ? label->text() : QString();
    }

    Book book;
    std::optional<std::string> penName;
};

TEST_F(CoversE2E, AnAuthorDesignsAndSavesAPrintCover) {
    click(designButton());
    const bool opened = waitForServer([&] { return designer() != nullptr || failure(); });
    saveShot(*studio, QStringLiteral("covers_opened"));
    ASSERT_TRUE(opened) << (operation() ? "still working" : "no operation dialog");
    ASSERT_FALSE(failure()) << failure()->text().toStdString();
    CoverComposerDialog* d = designer();
    const auto& composition = d->controller().composition();
    bool title = false, creator = false;
    const QString expectedCreator = penName ? QString::fromStdString(*penName) : QStringLiteral("AUTHOR NAME");
    for (const auto& e : composition.elements) {
        title = title || QString::fromStdString(e.text).compare(QStringLiteral("Harbour Lights"), Qt::CaseInsensitive) == 0;
        creator = creator || QString::fromStdString(e.text).compare(expectedCreator, Qt::CaseInsensitive) == 0;
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(creator) << expectedCreator.toStdString();
    EXPECT_FALSE(d->findChild<QToolButton*>(QStringLiteral("cover-undo-button"))->isEnabled());
    EXPECT_TRUE(banner().endsWith(QStringLiteral(" pages · automatic"))) << banner().toStdString();
    saveShot(*studio, QStringLiteral("covers_designer_classic"));

    // Apply: one save of the design and both pictures.
    click(d->applyButton());
    const bool reached = waitForServer([&] {
        if (failure()) return true;
        const Book b = serverBook();
        return b.printCoverJson && b.frontCoverPath && b.backCoverPath;
    });
    ASSERT_FALSE(failure()) << failure()->text().toStdString();
    ASSERT_TRUE(reached) << (operation() ? "still saving" : "no operation dialog");
    const Book saved = serverBook();
    const auto stored = cover::ProseCoverService::decodeComposition(saved.printCoverJson);
    ASSERT_TRUE(stored && stored->prosePagination && stored->prosePagination->lastCalculated);
    EXPECT_EQ(cover::Json::parse(*saved.printCoverJson).at("version"), 2);
    const auto drafts = await(client().projects.getDraftsForBook(book.id));
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(stored->prosePagination->draftId, drafts.begin()->id.toString());
    EXPECT_EQ(stored->prosePagination->lastCalculated->inputFingerprint.size(), 64u);
    EXPECT_EQ(pictureSize(saved.frontCoverPath), QSize(1800, 2700));
    EXPECT_EQ(pictureSize(saved.backCoverPath), QSize(1800, 2700));
    const int pages = stored->prosePagination->lastCalculated->pageCount;

    // Reopened: the stored count is still good.
    ASSERT_TRUE(waitForServer([&] { return !designer() && !operation() && designButton() && designButton()->isEnabled(); }));
    ASSERT_TRUE(waitUntil([&] { return designButton() && designButton()->isVisible(); }));
    click(designButton());
    ASSERT_TRUE(waitForServer([&] { return designer() != nullptr; }));
    EXPECT_TRUE(banner().endsWith(QString::number(pages) + QStringLiteral(" pages · cached"))) << banner().toStdString();
    saveShot(*studio, QStringLiteral("covers_designer_cached"));
    click(designer()->cancelButton());
    ASSERT_TRUE(waitUntil([&] { return designer() == nullptr; }));

    // The server stops: the failure says the design is kept; back, it goes on with "Retry".
    machine.server.kill();
    click(designButton());
    ASSERT_TRUE(waitForServer([&] {
        auto* o = operation();
        auto* failure = o ? o->findChild<QLabel*>(QStringLiteral("coverOperationFailure")) : nullptr;
        return failure && failure->isVisible();
    }));
    EXPECT_TRUE(operation()->findChild<QLabel*>(QStringLiteral("coverOperationFailure"))->text().startsWith(
        QStringLiteral("The cover operation failed. Your design has not been lost.")));
    saveShot(*studio, QStringLiteral("covers_failure"));
    machine.server.restart();
    click(operation()->findChild<QPushButton*>(QStringLiteral("coverOperationRetry")));
    ASSERT_TRUE(waitForServer([&] { return designer() != nullptr; }));
    click(designer()->cancelButton());
    ASSERT_TRUE(waitUntil([&] { return designer() == nullptr; }));
}

}  // namespace
