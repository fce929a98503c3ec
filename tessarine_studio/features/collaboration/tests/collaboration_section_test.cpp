// The "Shared with Me" list: what each card says for a pending, an accepted and a book-less
// entry; the empty and failed lists; Accept and Leave through the server, each reading the list
// again; Open handing the collaboration to the workspace.
#include "features/collaboration/collaboration_section.h"

#include "core/navigation/tessarine_section.h"
#include "core/providers/core_providers.h"
#include "core/providers/current_author.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/tests/studio_test_support.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace tessarine_studio::collaboration_section_test {

using namespace tessarine_studio::testing;
using tessarine_client::AuthorProfile;
using tessarine_client::Book;
using tessarine_client::BookCollaborator;
using tessarine_client::BookCollaboratorRole;
using tessarine_client::DateTime;
using tessarine_client::Project;
using tessarine_client::UuidValue;
using tessarine_testing::waitUntil;

const UuidValue kMe = UuidValue::parse("aa000000-0000-4000-8000-0000000000c1");

AuthorProfile me() {
    AuthorProfile p;
    p.id = kMe;
    p.authUserId = kUserId;
    p.penName = std::string("Ada Quill");
    return p;
}

BookCollaborator entry(int n, const char* title, BookCollaboratorRole role, bool accepted) {
    BookCollaborator c;
    c.id =
        UuidValue::parse(QStringLiteral("33333333-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString());
    c.bookId = UuidValue::random();
    c.profileId = kMe;
    c.role = role;
    c.invitedAt = DateTime::utc(2026, 3, 1);
    if (accepted) c.acceptedAt = DateTime::utc(2026, 3, 2);
    if (title) {
        Book book;
        book.id = c.bookId;
        book.title = title;
        Project project;
        project.name = "Sea";
        AuthorProfile owner;
        owner.penName = std::string("Mara Vell");
        project.author = owner;
        book.project = project;
        c.book = book;
    }
    return c;
}

QStringList visibleTexts(QWidget* root) {
    QStringList out;
    for (auto* l : root->findChildren<QLabel*>())
        if (l->isVisibleTo(root) && !l->text().isEmpty()) out << l->text();
    return out;
}

class CollaborationSectionTest : public StudioFixture {
protected:
    void begin() {
        setCurrentAuthor(me());
        start(true, true, {authorProfileProvider.overrideWithValue(me())});
        section = std::make_unique<CollaborationSection>(container());
        section->resize(900, 700);
        section->show();
    }
    void TearDown() override {
        section.reset();
        StudioFixture::TearDown();
    }
    std::unique_ptr<CollaborationSection> section;
};

TEST_F(CollaborationSectionTest, CardsSayWhoSharedWhatAndOfferWhatTheirStateAllows) {
    server.onJson("collaborator.getSharedWithMe",
                  jsonList(std::vector{entry(1, "Salt Road", BookCollaboratorRole::editor, false),
                                       entry(2, "Tides", BookCollaboratorRole::coAuthor, true),
                                       entry(3, nullptr, BookCollaboratorRole::viewer, true)}));
    begin();
    ASSERT_TRUE(waitUntil([&] { return section->sharedWithMeCards().size() == 3; }));
    const auto cards = section->sharedWithMeCards();

    const QStringList pending = visibleTexts(cards[0]);
    EXPECT_TRUE(pending.contains(QStringLiteral("Salt Road")));
    EXPECT_TRUE(pending.contains(QStringLiteral("by Mara Vell")));
    EXPECT_TRUE(pending.contains(QStringLiteral("Editor")));
    EXPECT_TRUE(pending.contains(QStringLiteral("Invite Pending")));
    ASSERT_TRUE(cards[0]->acceptButton());
    EXPECT_FALSE(cards[0]->openButton());
    EXPECT_FALSE(cards[0]->leaveButton());

    const QStringList accepted = visibleTexts(cards[1]);
    EXPECT_TRUE(accepted.contains(QStringLiteral("Co-Author")));
    EXPECT_FALSE(accepted.contains(QStringLiteral("Invite Pending")));
    EXPECT_FALSE(cards[1]->acceptButton());
    ASSERT_TRUE(cards[1]->openButton());
    EXPECT_EQ(cards[1]->openButton()->text(), QStringLiteral("Open"));
    EXPECT_EQ(cards[1]->leaveButton()->text(), QStringLiteral("Leave"));

    const QStringList bookless = visibleTexts(cards[2]);
    EXPECT_TRUE(bookless.contains(QStringLiteral("Unknown Book")));
    EXPECT_FALSE(bookless.join(QLatin1Char('|')).contains(QStringLiteral("by ")));
    EXPECT_TRUE(bookless.contains(QStringLiteral("Viewer")));
    // The list asks for this author's collaborations.
    const auto body = tessarine_client::parseJson(server.calls("collaborator.getSharedWithMe").front().body);
    EXPECT_EQ(body["profileId"], kMe.toString()) << body.dump();
}

TEST_F(CollaborationSectionTest, EmptyAndFailedListsSaySo) {
    struct Case {
        const char* answer;
        int status;
        QString shown;
    };
    for (const Case& c : {Case{"[]", 200, QStringLiteral("No books have been shared with you yet.")},
                          Case{R"({"message":"down"})", 500, QStringLiteral("Error: ")}}) {
        SCOPED_TRACE(c.status);
        server.on("collaborator.getSharedWithMe", c.answer, c.status);
        begin();
        EXPECT_TRUE(waitUntil([&] {
            for (const auto& text : visibleTexts(section.get()))
                if (text.startsWith(c.shown)) return true;
            return false;
        })) << visibleTexts(section.get()).join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(section->sharedWithMeCards().isEmpty());
        TearDown();
        SetUp();
    }
}

TEST_F(CollaborationSectionTest, AcceptAsksTheServerThenReadsTheListAgain) {
    const BookCollaborator invite = entry(1, "Salt Road", BookCollaboratorRole::editor, false);
    BookCollaborator joined = invite;
    joined.acceptedAt = DateTime::utc(2026, 3, 3);
    server.onJson("collaborator.getSharedWithMe", jsonList(std::vector{invite}));
    server.onJson("collaborator.acceptInvite", joined.toJson());
    begin();
    ASSERT_TRUE(waitUntil([&] { return section->sharedWithMeCards().size() == 1; }));
    server.onJson("collaborator.getSharedWithMe", jsonList(std::vector{joined}));
    section->sharedWithMeCards().front()->acceptButton()->click();
    ASSERT_TRUE(waitUntil([&] {
        const auto cards = section->sharedWithMeCards();
        return cards.size() == 1 && cards.front()->openButton() != nullptr;
    }));
    ASSERT_EQ(server.calls("collaborator.acceptInvite").size(), 1u);
    const auto body = tessarine_client::parseJson(server.calls("collaborator.acceptInvite").front().body);
    EXPECT_EQ(body["collaboratorId"], invite.id.toString()) << body.dump();
}

TEST_F(CollaborationSectionTest, OpenHandsTheCollaborationToTheWorkspace) {
    const BookCollaborator shared = entry(2, "Tides", BookCollaboratorRole::editor, true);
    server.onJson("collaborator.getSharedWithMe", jsonList(std::vector{shared}));
    begin();
    ASSERT_TRUE(waitUntil([&] { return section->sharedWithMeCards().size() == 1; }));
    section->sharedWithMeCards().front()->openButton()->click();
    const auto active = container().read(activeSharedCollaborationProvider);
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(active->id, shared.id);
    EXPECT_EQ(container().read(requestedSectionProvider), std::optional<TessarineSection>(TessarineSection::workspace));
}

TEST_F(CollaborationSectionTest, LeaveAsksFirstAndOnlyAConfirmedLeaveReachesTheServer) {
    const BookCollaborator shared = entry(2, "Tides", BookCollaboratorRole::viewer, true);
    server.onJson("collaborator.getSharedWithMe", jsonList(std::vector{shared}));
    server.on("collaborator.removeCollaborator", "true");
    begin();
    ASSERT_TRUE(waitUntil([&] { return section->sharedWithMeCards().size() == 1; }));
    const auto dialogShown = [&]() -> TessarineDialog* {
        TessarineDialog* found = nullptr;
        for (auto* top : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<TessarineDialog*>(top); d && d->isVisible()) found = d;
            for (auto* d : top->findChildren<TessarineDialog*>())
                if (d->isVisible()) found = d;
        }
        return found;
    };
    const auto press = [&](TessarineDialog* dialog, const QString& label) {
        for (auto* b : dialog->findChildren<QPushButton*>())
            if (b->text() == label) {
                b->click();
                return true;
            }
        return false;
    };

    // Cancel: nothing is sent.
    section->sharedWithMeCards().front()->leaveButton()->click();
    TessarineDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = dialogShown()) != nullptr; }));
    EXPECT_EQ(dialog->title(), QStringLiteral("Leave Book"));
    EXPECT_TRUE(visibleTexts(dialog).contains(QStringLiteral("Remove yourself from \"Tides\"?")));
    ASSERT_TRUE(press(dialog, QStringLiteral("Cancel")));
    ASSERT_TRUE(waitUntil([&] { return dialogShown() == nullptr; }));
    EXPECT_TRUE(server.calls("collaborator.removeCollaborator").empty());

    // Leave: the server is asked and the list is read again, now without the book.
    server.on("collaborator.getSharedWithMe", "[]");
    section->sharedWithMeCards().front()->leaveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return (dialog = dialogShown()) != nullptr; }));
    ASSERT_TRUE(press(dialog, QStringLiteral("Leave")));
    ASSERT_TRUE(waitUntil([&] { return section->sharedWithMeCards().isEmpty(); }));
    ASSERT_EQ(server.calls("collaborator.removeCollaborator").size(), 1u);
    const auto body = tessarine_client::parseJson(server.calls("collaborator.removeCollaborator").front().body);
    EXPECT_EQ(body["collaboratorId"], shared.id.toString()) << body.dump();
}

}  // namespace tessarine_studio::collaboration_section_test
