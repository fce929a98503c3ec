// A book shared with the author, in the whole studio against the local server: another author
// invites this one by pen name as an editor; the Collaboration section shows the invitation, the
// author accepts it, opens the book (the workspace shows the shared book with its chapters and
// the scene in the editor), goes back to their own books and finally leaves the book, which the
// server then no longer lists. Screenshots land in the build folder.

#include "signed_up_author.h"
#include "studio_harness.h"

#include "core/navigation/tessarine_section.h"
#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/providers/navigation_provider.h"
#include "core/session/app_session.h"
#include "features/collaboration/collaboration_section.h"
#include "features/manuscript/document_editor.h"
#include "features/writing_rail/shared_book_view.h"
#include "shell/app/app_bootstrap.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "shell/top_bar/refresh_button.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/definitions/project_record.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace collaboration_e2e {

using namespace tessarine_studio;
using tessarine_client::BookCollaboratorRole;
using tessarine_testing::await;
using tessarine_testing::buttonLabelled;
using tessarine_testing::click;
using tessarine_testing::clickWhenShown;
using tessarine_testing::saveShot;
using tessarine_testing::waitForServer;

// The invited author, signed up through the form; the owner's book comes later, by the client.
class CollaborationE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    CollaborationE2E()
        : SignedUpAuthorWithProject({.email = "reader@example.org", .size = QSize(1440, 900), .withProject = false}) {}

    // By its C++ type: not every widget here declares its own meta-object.
    template <typename T>
    T* visible() {
        for (QWidget* w : studio->findChildren<QWidget*>())
            if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) return t;
        return nullptr;
    }
    CollaborationSection* section() { return visible<CollaborationSection>(); }
    SharedBookView* sharedView() { return visible<SharedBookView>(); }

    void goTo(TessarineSection where) {
        RailItem* entry = main()->rail()->entryFor(where);
        ASSERT_TRUE(entry);
        click(entry);
    }
    SharedWithMeCard* onlyCard() {
        auto* s = section();
        if (!s) return nullptr;
        const auto cards = s->sharedWithMeCards();
        return cards.size() == 1 ? cards.front() : nullptr;
    }
    // A button of the only card, clicked once it shows: the list is read again after each step.
    void clickOnCard(QPushButton* (SharedWithMeCard::*button)() const, const char* what) {
        ASSERT_NO_FATAL_FAILURE(clickWhenShown(
            [&]() -> QWidget* {
                SharedWithMeCard* card = onlyCard();
                return card ? (card->*button)() : nullptr;
            },
            what));
    }

    tessarine_testing::LocalServer& server = machine.server;
};

TEST_F(CollaborationE2E, AnInvitedEditorAcceptsOpensTheSharedBookAndLeavesIt) {
    const std::string password = this->password();
    const tessarine_client::AuthorProfile me = profile();
    ASSERT_TRUE(me.penName);

    // The owner's book, with one scene, shared with this author by pen name.
    tessarine_testing::SignedInClient owner(server.address());
    await(server.registerAccount(owner.client, "owner@example.org", password));
    owner.signIn("owner@example.org", password);
    const auto ownerProfile = await(owner.client.author.getAuthorProfile(owner.session->currentSession()->authUserId));
    ASSERT_TRUE(ownerProfile);
    const auto project =
        await(owner.client.projects.createProject({.authorProfile = *ownerProfile, .name = "Harbour Tales"}));
    const auto book = await(owner.client.projects.createBook({.project = project, .title = "The Salt Road"}));
    const auto draft = await(owner.client.projects.createDraft({.name = "First draft", .bookId = book.id}));
    const auto chapter = await(
        owner.client.projects.createChapter({.draftId = draft.id, .title = "Landfall", .skipInitialScene = true}));
    const auto scene = await(owner.client.projects.createScene({.chapterId = chapter.id, .name = "The pier"}));
    const std::string text = "The boats came in at dusk.";
    await(owner.client.projects.saveSceneContent(scene->id, R"([{"insert":")" + text + R"(\n"}])", 6, 0,
                                                 static_cast<std::int64_t>(text.size())));
    ASSERT_TRUE(await(owner.client.projects.setDraftActive(draft.id)));
    await(owner.client.collaborator.inviteCollaborator(book.id, *me.penName, BookCollaboratorRole::editor));

    // The invitation waits in "Shared with Me" once the author refreshes.
    ASSERT_NO_FATAL_FAILURE(goTo(TessarineSection::collaboration));
    ASSERT_TRUE(waitForServer([&] { return section() != nullptr; }));
    auto* refresh = visible<RefreshButton>();
    ASSERT_TRUE(refresh);
    click(refresh);
    const bool invited = waitForServer([&] { return onlyCard() && onlyCard()->acceptButton(); });
    if (!invited) saveShot(*main(), QStringLiteral("collaboration_no_invitation.png"));
    ASSERT_TRUE(invited) << await(client().collaborator.getSharedWithMe(me.id)).size() << " on the server";
    QStringList shown;
    for (auto* l : onlyCard()->findChildren<QLabel*>()) shown << l->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("The Salt Road"))) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Invite Pending")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Editor")));
    saveShot(*main(), QStringLiteral("collaboration_invitation.png"));

    ASSERT_NO_FATAL_FAILURE(clickOnCard(&SharedWithMeCard::acceptButton, "Accept"));
    ASSERT_TRUE(waitForServer([&] { return onlyCard() && onlyCard()->openButton(); }));
    saveShot(*main(), QStringLiteral("collaboration_accepted.png"));

    // Open: the workspace shows the shared book; its scene opens in the editor with tracked changes.
    ASSERT_NO_FATAL_FAILURE(clickOnCard(&SharedWithMeCard::openButton, "Open"));
    ASSERT_TRUE(waitForServer([&] { return sharedView() != nullptr; }));
    EXPECT_EQ(sharedView()->collaboration().bookId, book.id);
    EXPECT_TRUE(sharedView()->flags().trackChanges);
    EXPECT_FALSE(sharedView()->flags().readOnly);
    // The binder opens the book's active draft; the author picks the scene from it.
    const auto sceneRow = [&]() -> QPushButton* {
        for (auto* row : sharedView()->findChildren<QPushButton*>(QStringLiteral("sharedSceneRow")))
            if (row->isVisible() && row->text() == QStringLiteral("The pier")) return row;
        return nullptr;
    };
    ASSERT_TRUE(waitForServer([&] { return sharedView() && sceneRow() != nullptr; }));
    saveShot(*main(), QStringLiteral("collaboration_shared_binder.png"));
    ASSERT_NO_FATAL_FAILURE(clickWhenShown([&] { return sharedView() ? sceneRow() : nullptr; }, "the scene's row"));
    ASSERT_TRUE(waitForServer([&] {
        auto* editor = sharedView() ? sharedView()->editor() : nullptr;
        return editor && editor->state().isLoaded(scene->id);
    }));
    saveShot(*main(), QStringLiteral("collaboration_shared_book.png"));

    // Back to my books, then leave the book from its card.
    click(sharedView()->closeButton());
    ASSERT_TRUE(waitForServer([&] { return sharedView() == nullptr; }));
    EXPECT_FALSE(container().read(activeSharedCollaborationProvider).has_value());
    ASSERT_NO_FATAL_FAILURE(goTo(TessarineSection::collaboration));
    ASSERT_NO_FATAL_FAILURE(clickOnCard(&SharedWithMeCard::leaveButton, "Leave"));
    TessarineDialog* dialog = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        return (dialog = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Leave Book"))) != nullptr;
    }));
    saveShot(*dialog, QStringLiteral("collaboration_leave_dialog.png"));
    click(buttonLabelled(dialog, QStringLiteral("Leave")));
    ASSERT_TRUE(waitForServer([&] { return section() && section()->sharedWithMeCards().isEmpty(); }));
    EXPECT_TRUE(await(client().collaborator.getSharedWithMe(me.id)).empty());
    for (const auto& c : await(owner.client.collaborator.getCollaboratorsForBook(book.id)))
        EXPECT_NE(c.profileId, std::optional<tessarine_client::UuidValue>(me.id))
            << "the owner still lists the author";
    saveShot(*main(), QStringLiteral("collaboration_after_leaving.png"));
}

}  // namespace collaboration_e2e
