// Teams and book sharing in the whole studio against the local server. The owner creates a team,
// invites one author by pen name as an admin and another by address, changes the admin's role,
// shares a project and shares a book; the other authors answer through their own clients and are
// refused what only the owner may do. The member then signs in to the same studio, sees the team,
// its task for them and an invitation, opens the shared project and leaves; the owner deletes the
// team, first with the server down. Screenshots land in the build folder.

#include "signed_up_author.h"

#include "core/events/app_events.h"
#include "core/providers/team_providers.h"
#include "core/session/app_session.h"
#include "features/collaboration/collaboration_section.h"
#include "features/collaboration/team_dialogs.h"
#include "features/collaboration/team_sheets.h"
#include "features/collaboration/team_tasks_section.h"
#include "features/manuscript/review/book_details_view.h"
#include "features/manuscript/review/sharing_section.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_section.h"
#include "features/workspace/workspace_tab.h"
#include "shell/main_screen/main_content_frame.h"
#include "shell/main_screen/main_screen.h"
#include "shell/top_bar/refresh_button.h"
#include "shell/top_bar/top_window_bar.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "protocol/auth_session.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/notification_and_activity_records.h"
#include "protocol/definitions/task_record.h"
#include "protocol/endpoint_call_exception.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace teams_e2e {

using namespace tessarine_studio;
using namespace tessarine_testing;
namespace tc = tessarine_client;

// Shared by the accounts this test registers and by signInAs, which types it into the form. An
// account registered with another password could not be signed in there.
const std::string kPassword = "a long enough password";

// The status a refused call answers, or 200.
template <typename T>
int statusOf(QCoro::Task<T> task) {
    // Waiting for the call throws its error again here. An answered refusal becomes a number, such
    // as 403 for a member who deletes the team; another kind of exception passes through and fails
    // the test.
    try {
        (void)await(std::move(task));
        return 200;
    } catch (const tc::EndpointCallException& e) {
        return e.statusCode();
    }
}

// The studio belongs to one author at a time, while the others act through clients of their own.
// The helpers look widgets up anew at each call, because sheets, cards and tiles are rebuilt as
// the data changes.
class TeamsE2E : public SignedUpAuthorWithProject {
protected:
    // The seed adds the book "Tides" to the project "Harbour". Both names are used again below:
    // the project is shared with the team, the book with one author.
    TeamsE2E()
        : SignedUpAuthorWithProject(Start{.email = "a@example.org",
                                          .projectName = "Harbour",
                                          .size = QSize(1440, 900),
                                          .seed = [](tc::Client& c, const tc::Project& p) {
                                              (void)await(c.projects.createBook({.project = p, .title = "Tides"}));
                                          }}) {}

    // Finds the first visible widget by its C++ type. A widget on a hidden page does not count, so
    // null can mean "not built" as well as "not on screen".
    template <typename T>
    T* shown() {
        for (QWidget* w : studio->findChildren<QWidget*>())
            if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) return t;
        return nullptr;
    }
    CollaborationSection* section() { return shown<CollaborationSection>(); }
    // Null while no such sheet is open over the main window, so the same call serves to wait for
    // its opening and for its closing.
    TeamManageSheet* manage() { return BottomSheet::openOver<TeamManageSheet>(main()); }
    TessarineDialog* dialog(const QString& title) { return openDialogTitled(studio.get(), title); }
    // Gives null both without the section and without a matching card, which lets a wait call it
    // while the list is being read.
    TeamCard* card(const QString& name) {
        if (!section()) return nullptr;
        for (TeamCard* c : section()->teamCards())
            if (QString::fromStdString(c->team().name) == name) return c;
        return nullptr;
    }
    MemberTile* tile(const QString& shownName) {
        if (!manage()) return nullptr;
        for (MemberTile* t : manage()->tiles())
            for (auto* l : t->findChildren<QLabel*>(QStringLiteral("memberName")))
                if (l->text() == shownName) return t;
        return nullptr;
    }
    // A missing tile or label gives an empty text, so a wait that compares the ending simply tries
    // again instead of following a null pointer.
    static QString statusOfTile(MemberTile* t) {
        auto* l = t ? t->findChild<QLabel*>(QStringLiteral("memberStatus")) : nullptr;
        return l ? l->text() : QString();
    }
    // F5 in the section.
    void refreshSection() { QTest::keyClick(section()->createTeamButton(), Qt::Key_F5); }
    // The team card's Manage or View, once it shows: the list may be being read again.
    void openGuild() {
        // The button is fetched through a lambda, not passed as a pointer, so each attempt sees
        // the card that exists at that moment. Null means "not yet".
        ASSERT_NO_FATAL_FAILURE(clickWhenShown(
            [&]() -> QWidget* {
                TeamCard* c = card(QStringLiteral("Guild"));
                return c ? c->openButton() : nullptr;
            },
            "Guild's card"));
    }
    // For an owner's studio: there the card opens the manage sheet. For a member the same card
    // opens TeamViewSheet, so the last part of the test calls openGuild instead.
    void openManageSheet() {
        ASSERT_NO_FATAL_FAILURE(openGuild());
        ASSERT_TRUE(waitForServer([&] { return manage() != nullptr; }));
    }
    // Presses the named button in a question that the studio has just asked. It does not wait for
    // the effect; each caller checks that itself.
    void confirm(const QString& title, const QString& button) {
        TessarineDialog* d = nullptr;
        ASSERT_TRUE(waitForServer([&] { return (d = dialog(title)) != nullptr; })) << title.toStdString();
        click(buttonLabelled(d, button));
    }
    std::vector<tc::Team> ownedOnServer() {
        const auto teams = await(client().team.getTeamsIOwnWithMembers());
        return {teams.begin(), teams.end()};
    }
    // Needs a client that is signed in, since both the session and the profile found for it are
    // dereferenced without a check.
    tc::AuthorProfile profileOf(SignedInClient& who) {
        return *await(who.client.author.getAuthorProfile(who.session->currentSession()->authUserId));
    }
    // The same studio is kept and changes hands: the present author is signed out first, then the
    // next one goes through the real form. The account must already exist.
    void signInAs(const std::string& email) {
        await(container().read(authSessionProvider)->signOutDevice());
        ASSERT_NO_FATAL_FAILURE(signInThroughForm(*studio, email, kPassword));
    }
};

// One long story whose steps build on each other: the invitations need the team, the refusals need
// the changed role, and the member's view needs the task and the second team made before. Moving a
// step changes what the later ones find.
TEST_F(TeamsE2E, AnOwnerRunsATeamAndSharesABookAndAMemberJoinsWorksAndLeaves) {
    SignedInClient b(machine.server.address());
    await(machine.server.registerAccount(b.client, "b@example.org", kPassword));
    b.signIn("b@example.org", kPassword);
    const tc::AuthorProfile bProfile = profileOf(b);

    // ---- the owner creates "Guild" with a blank description ----
    ASSERT_NO_FATAL_FAILURE(goToSection(*studio, TessarineSection::collaboration));
    ASSERT_TRUE(waitForServer([&] { return section() != nullptr; }));
    click(section()->createTeamButton());
    TessarineDialog* create = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (create = dialog(QStringLiteral("Create Team"))) != nullptr; }));
    const auto fields = create->findChildren<QLineEdit*>();
    // The fields are told apart by position, the name first and the description second, so the
    // count is checked before they are indexed.
    ASSERT_EQ(fields.size(), 2);
    typeInto(fields[0], QStringLiteral("Guild"));
    // Two spaces, not an empty text: the check on the stored description shows that blanks alone
    // also count as no description.
    typeInto(fields[1], QStringLiteral("  "));
    click(buttonLabelled(create, QStringLiteral("Create Team")));
    ASSERT_TRUE(waitForServer([&] { return card(QStringLiteral("Guild")) != nullptr; }));
    ASSERT_EQ(ownedOnServer().size(), 1u);
    EXPECT_FALSE(ownedOnServer()[0].description.has_value()) << "a blank description is stored as none";
    // Kept for the whole test. Even after the team is deleted, the id is needed to ask the server
    // for it and to search the memberships.
    const tc::UuidValue guildId = ownedOnServer()[0].id;

    // ---- invites: B by pen name as Admin, C by address ----
    ASSERT_NO_FATAL_FAILURE(openManageSheet());
    auto invite = [&](const QString& who, const QString& role, bool shoot) {
        // The sheet is built again as the team changes (the invitation before this one).
        ASSERT_NO_FATAL_FAILURE(clickWhenShown([&]() -> QWidget* { return manage() ? manage()->inviteButton() : nullptr; },
                                               "Invite Member"));
        TessarineDialog* d = nullptr;
        // The dialog is awaited by its title, and the end of this lambda waits for it to go.
        // Without that, the second invitation could pick up the dialog of the first.
        ASSERT_TRUE(waitForServer([&] { return (d = dialog(QStringLiteral("Invite Member"))) != nullptr; }));
        typeInto(d->findChild<QLineEdit*>(), who);
        ASSERT_NO_FATAL_FAILURE(chooseInCombo(d->findChild<QWidget*>(QStringLiteral("inviteRole"))->findChild<QComboBox*>(), role));
        if (shoot) saveShot(*main(), QStringLiteral("invite_dialog"));
        click(buttonLabelled(d, QStringLiteral("Send Invite")));
        ASSERT_TRUE(waitForServer([&] { return dialog(QStringLiteral("Invite Member")) == nullptr; }));
    };
    ASSERT_NO_FATAL_FAILURE(invite(QStringLiteral("b"), QStringLiteral("Admin"), true));
    ASSERT_NO_FATAL_FAILURE(invite(QStringLiteral("c@example.org"), QStringLiteral("Member"), false));
    ASSERT_TRUE(waitForServer([&] { return tile(QStringLiteral("b")) && tile(QStringLiteral("c@example.org")); }));
    // The two endings show the two cases: B has an account and merely has to answer, while no
    // account exists yet for C's address.
    EXPECT_TRUE(statusOfTile(tile(QStringLiteral("b"))).endsWith(QStringLiteral(" — pending")));
    EXPECT_TRUE(statusOfTile(tile(QStringLiteral("c@example.org"))).endsWith(QStringLiteral(" — awaiting sign-up")));

    // C signs up: after a refresh the invitation reads "pending".
    SignedInClient c(machine.server.address());
    await(machine.server.registerAccount(c.client, "c@example.org", kPassword));
    c.signIn("c@example.org", kPassword);
    // C signed up outside the studio, so the open sheet still shows the old state. It is closed
    // first, then the section is refreshed and the sheet opened on the new data.
    manage()->dismiss();
    ASSERT_TRUE(waitForServer([&] { return manage() == nullptr; }));
    refreshSection();
    ASSERT_NO_FATAL_FAILURE(openManageSheet());
    // The tile is now looked up as "c". If the wait fails, the message prints the status under the
    // old name, which tells whether the tile kept its address.
    ASSERT_TRUE(waitForServer([&] { return statusOfTile(tile(QStringLiteral("c"))).endsWith(QStringLiteral(" — pending")); }))
        << statusOfTile(tile(QStringLiteral("c@example.org"))).toStdString();

    // B accepts and is an admin of the team.
    std::optional<tc::TeamMember> bMembership;
    // The list also holds invitations that have not been answered, so B finds here the membership
    // to accept. Its id is used again for the refused role change.
    for (const auto& m : await(b.client.team.getMyTeamMemberships()))
        if (m.teamId == guildId) bMembership = m;
    ASSERT_TRUE(bMembership);
    await(b.client.team.acceptInvite(bMembership->id));
    for (const auto& m : await(b.client.team.getMyTeamMemberships()))
        if (m.teamId == guildId) {
            EXPECT_TRUE(m.acceptedAt.has_value());
            EXPECT_EQ(m.role, tc::TeamMemberRole::admin);
        }

    // The owner makes B a member and shares the project.
    manage()->dismiss();
    refreshSection();
    ASSERT_NO_FATAL_FAILURE(openManageSheet());
    // The status changes from the "pending" ending to a text that begins with "Joined ", which
    // shows that the sheet was read after B's acceptance.
    ASSERT_TRUE(waitForServer([&] { return statusOfTile(tile(QStringLiteral("b"))).startsWith(QStringLiteral("Joined ")); }));
    ASSERT_NO_FATAL_FAILURE(chooseInCombo(tile(QStringLiteral("b"))->roleDropdown(), QStringLiteral("Member")));
    // Asks through B's client, so the new role is known to be stored and visible to the member,
    // not just chosen in the owner's dropdown.
    ASSERT_TRUE(waitForServer([&] {
        for (const auto& m : await(b.client.team.getMyTeamMemberships()))
            if (m.teamId == guildId) return m.role == tc::TeamMemberRole::member;
        return false;
    }));
    // The row for adding a project exists while there is a project left to share. With Harbour as
    // the sole project it is there now and must be gone after the sharing.
    ASSERT_TRUE(waitForServer([&] { return manage()->projects()->addRow() != nullptr; }));
    EXPECT_EQ(manage()->projects()->addRow()->choice()->currentText(), QStringLiteral("Harbour"));
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(
        [&]() -> QWidget* {
            auto* row = manage() ? manage()->projects()->addRow() : nullptr;
            return row ? row->shareButton() : nullptr;
        },
        "Share"));
    // On failure the studio's current message is printed, which may say why the project did not
    // appear in the list.
    ASSERT_TRUE(waitForServer([&] {
        for (auto* l : manage()->projects()->findChildren<QLabel*>(QStringLiteral("teamProjectName")))
            if (l->text() == QStringLiteral("Harbour")) return true;
        return false;
    })) << currentShellMessage(main()).toStdString();
    EXPECT_EQ(currentShellMessage(main()), QStringLiteral("Project shared with team"));
    EXPECT_EQ(manage()->projects()->addRow(), nullptr) << "the only own project is shared";

    // B reads the project and is refused what only the owner may do.
    const auto shared = await(b.client.team.getTeamSharedProjects());
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared.begin()->id, project.id);
    // B is a plain member by now, so both calls are refused with 403: deleting the team, and
    // raising the own role back to admin.
    EXPECT_EQ(statusOf(b.client.team.deleteTeam(guildId)), 403);
    EXPECT_EQ(statusOf(b.client.team.updateMemberRole(bMembership->id, tc::TeamMemberRole::admin)), 403);

    // The owner withdraws C's invitation.
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(
        [&]() -> QWidget* {
            // Fetched again at each attempt, as the sheet may have been rebuilt since the project
            // was shared.
            MemberTile* t = tile(QStringLiteral("c"));
            return t ? t->removeButton() : nullptr;
        },
        "C's remove mark"));
    ASSERT_NO_FATAL_FAILURE(confirm(QStringLiteral("Remove member"), QStringLiteral("Remove")));
    // One tile is left, B's: the owner has no tile in this list.
    ASSERT_TRUE(waitForServer([&] { return tile(QStringLiteral("c")) == nullptr && manage()->tiles().size() == 1; }));
    saveShot(*main(), QStringLiteral("manage_sheet"));
    // The withdrawn invitation was C's sole entry, so the list is empty again and nothing is left
    // that C could still accept.
    EXPECT_TRUE(await(c.client.team.getMyTeamMemberships()).empty());
    manage()->dismiss();

    // ---- a team task for B, and an invitation into another team ----
    const tc::AuthorProfile aProfile = profile();
    // The task is written straight to the server, because here the way it reaches B's studio
    // matters and not the dialog. The owner's profile is read above while the owner is still
    // signed in.
    tc::Task task;
    task.title = "Chart the coast";
    // A rich text document that holds a single line break, in other words an empty description in
    // the stored JSON form.
    task.description = R"([{"insert":"\n"}])";
    task.status = "todo";
    task.priority = "high";
    task.authorProfileId = aProfile.id;
    task.teamId = guildId;
    // This assignment puts the task among B's "mine" rows later on; being in the team's list alone
    // would not show that.
    task.assignedToProfileId = bProfile.id;
    task.createdAt = tc::DateTime::now();
    (void)await(client().task.createTask(task, aProfile.id));
    // A second team, owned by C, gives B an invitation that stays unanswered. It is the one invite
    // card expected once B signs in, as the one from Guild has been accepted.
    const tc::Team crew = await(c.client.team.createTeam("Crew", std::optional<std::string>("Poets")));
    (void)await(c.client.team.inviteMember(crew.id, "b", tc::TeamMemberRole::admin));

    // ---- the owner shares the book from its tab ----
    ASSERT_NO_FATAL_FAILURE(goToSection(*studio, TessarineSection::workspace));
    // The cast gives null if the screen at that position is not the workspace or has not been
    // built, and the assertion stops the test before it is used.
    auto* workspace = dynamic_cast<WorkspaceSection*>(main()->contentFrame()->screenAt(contentPosition(TessarineSection::workspace)));
    ASSERT_TRUE(workspace);
    const auto books = await(client().projects.getBooksForProject(project.id));
    ASSERT_EQ(books.size(), 1u);
    const tc::Book book = *books.begin();
    // The tab is opened through the controller, with its kind, the book's id as text and its
    // title, so the test does not depend on how the book is reached by clicking.
    workspace->controller().openTab(WorkspaceTab(QStringLiteral("book"), idTextOf(book.id), QStringLiteral("Tides")));
    // The button counts once it is enabled in a visible view; until then null keeps clickWhenShown
    // trying.
    auto shareButton = [&]() -> QPushButton* {
        for (auto* v : studio->findChildren<BookDetailsView*>())
            if (v->isVisible())
                if (auto* b = v->findChild<QPushButton*>(QStringLiteral("shareBook")); b && b->isEnabled()) return b;
        return nullptr;
    };
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(shareButton, "Share"));
    TessarineDialog* share = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (share = dialog(QStringLiteral("Share \"Tides\""))) != nullptr; }));
    // The preset role is left as it is, so "Editor" is what the row must show after B accepts.
    EXPECT_EQ(share->findChild<QWidget*>(QStringLiteral("inviteRole"))->findChild<QComboBox*>()->currentText(),
              QStringLiteral("Editor"));
    // The spaces around the name are deliberate: the invitation must still find the author "b".
    typeInto(share->findChild<QLineEdit*>(), QStringLiteral(" b "));
    click(buttonLabelled(share, QStringLiteral("Send Invite")));
    auto sharing = [&]() { return shown<SharingSection>(); };
    ASSERT_TRUE(waitForServer([&] { return sharing() && sharing()->rows().size() == 1; }));
    // Takes the first row without a check, so the rows have to be there before it is called. The
    // first waits test for one row and then, through &&, read its status.
    auto rowStatus = [&] {
        auto* l = sharing()->rows().front()->findChild<QLabel*>(QStringLiteral("collaboratorStatus"));
        return l ? l->text() : QString();
    };
    EXPECT_EQ(rowStatus(), QStringLiteral("Invited — awaiting response"));
    // B accepts and opens the book; the owner refreshes and makes B a viewer.
    const auto invitations = await(b.client.collaborator.getSharedWithMe(bProfile.id));
    // The entry is kept because its id serves twice: to accept the invitation now and to leave the
    // book later.
    ASSERT_EQ(invitations.size(), 1u);
    (void)await(b.client.collaborator.acceptInvite(invitations.begin()->id));
    EXPECT_FALSE(await(b.client.projects.getDraftsForBook(book.id)).empty()) << "B reads the shared book";
    // B accepted through another client, so the owner's view is refreshed before the status can
    // change to "Editor · Accepted".
    click(shown<RefreshButton>());
    ASSERT_TRUE(waitForServer([&] { return sharing() && sharing()->rows().size() == 1 && rowStatus() == QStringLiteral("Editor · Accepted"); }));
    ASSERT_NO_FATAL_FAILURE(chooseInMenuOf(sharing()->rows().front()->roleMenu(), QStringLiteral("Viewer")));
    ASSERT_TRUE(waitForServer([&] { return sharing() && rowStatus() == QStringLiteral("Viewer · Accepted"); }));
    saveShot(*main(), QStringLiteral("sharing_section"));
    ASSERT_NO_FATAL_FAILURE(goToSection(*studio, TessarineSection::collaboration));
    ASSERT_TRUE(waitForServer([&] { return section() && section()->sharedByMeCards().size() == 1; }));
    QStringList chip;
    // The texts of all labels are gathered and searched, so the check does not depend on their
    // order within the card.
    for (auto* l : section()->sharedByMeCards().front()->findChildren<QLabel*>()) chip << l->text();
    EXPECT_TRUE(chip.contains(QStringLiteral("b")) && chip.contains(QStringLiteral("Viewer"))) << chip.join(QLatin1Char('|')).toStdString();
    // The owner's card shows what the studio believes; this reads the stored role from B's side.
    EXPECT_EQ(await(b.client.collaborator.getSharedWithMe(bProfile.id)).begin()->role, tc::BookCollaboratorRole::viewer);
    EXPECT_TRUE(await(b.client.collaborator.removeCollaborator(invitations.begin()->id))) << "B leaves the book";

    // ---- B in the studio: the team, its task, an invitation; the project opened; leaving ----
    ASSERT_NO_FATAL_FAILURE(signInAs("b@example.org"));
    ASSERT_NO_FATAL_FAILURE(goToSection(*studio, TessarineSection::collaboration));
    // Two lists are awaited together: the team that B has joined, and the one invitation, from
    // Crew, that is still open.
    ASSERT_TRUE(waitForServer([&] { return card(QStringLiteral("Guild")) && section()->inviteCards().size() == 1; }));
    EXPECT_FALSE(card(QStringLiteral("Guild"))->owned());
    // The streamed text is built only when the wait fails. It sets the studio's counts beside the
    // server's, which tells a task that was not stored from one that was not shown; -1 stands for
    // no card at all.
    ASSERT_TRUE(waitForServer([&] {
        const auto cards = section()->teamTasks()->cards();
        return cards.size() == 1 && cards.front()->rows(QStringLiteral("mine")).size() == 1;
    })) << section()->teamTasks()->cards().size() << " cards, "
        << (section()->teamTasks()->cards().empty() ? -1 : section()->teamTasks()->cards().front()->rows(QStringLiteral("all")).size())
        << " tasks, " << await(b.client.task.getTeamTasks(guildId)).size() << " on the server";
    EXPECT_EQ(section()->teamTasks()->cards().front()->rows(QStringLiteral("mine")).front()->task().title, "Chart the coast");
    saveShot(*main(), QStringLiteral("section_member"));

    auto* selector = shown<ProjectSelector>();
    ASSERT_TRUE(selector);
    // B has no project of their own: once B's lists have loaded, Harbour stands under TEAM PROJECTS.
    const auto entries = [&] {
        QStringList texts;
        for (int i = 0; i < selector->count(); ++i) texts << selector->itemText(i);
        return texts;
    };
    // The headings are entries of the selector too. "MY PROJECTS" is followed directly by "TEAM
    // PROJECTS" because B owns none, and the whole list is compared, so an extra project would
    // fail the wait.
    const QStringList expected{QStringLiteral("MY PROJECTS"), QStringLiteral("TEAM PROJECTS"), QStringLiteral("Harbour")};
    ASSERT_TRUE(waitForServer([&] { return entries() == expected; })) << entries().join(QStringLiteral(" | ")).toStdString();
    ASSERT_NO_FATAL_FAILURE(chooseInCombo(selector, QStringLiteral("Harbour")));
    // Three things must hold: the load has ended, it gave a project, and that project is the
    // owner's shared one. The id is compared, as the name alone would not prove it.
    ASSERT_TRUE(waitForServer([&] {
        const auto v = container().read(initialLoadProvider);
        return !v.isLoading() && v.valueOrNull() && v.valueOrNull()->has_value() && (*v.valueOrNull())->id == project.id;
    }));

    // The project switch reads the team lists again: the card is clicked once it shows.
    ASSERT_NO_FATAL_FAILURE(openGuild());
    // B is no owner, so the card's button opens the sheet for viewing, which offers to leave the
    // team.
    TeamViewSheet* view = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (view = BottomSheet::openOver<TeamViewSheet>(main())) != nullptr; }));
    click(view->leaveButton());
    ASSERT_NO_FATAL_FAILURE(confirm(QStringLiteral("Leave Team"), QStringLiteral("Leave")));
    // Both have to happen: the sheet closes, and the team's card disappears from the section.
    ASSERT_TRUE(waitForServer([&] { return BottomSheet::openOver<TeamViewSheet>(main()) == nullptr && card(QStringLiteral("Guild")) == nullptr; }));
    ASSERT_TRUE(waitForServer([&] {
        for (const auto& line : await(b.client.activityLog.getActivitiesForAuthor(bProfile.id)))
            if (line.description == "Left team \"Guild\"") return true;
        return false;
    })) << "B's log reads the team's name";
    // Leaving also ends the access that came with the team: Harbour was shared with B through
    // Guild and is no longer listed.
    EXPECT_TRUE(await(b.client.team.getTeamSharedProjects()).empty());

    // ---- the owner deletes the team: refused while the server is down, then done ----
    ASSERT_NO_FATAL_FAILURE(signInAs("a@example.org"));
    ASSERT_NO_FATAL_FAILURE(goToSection(*studio, TessarineSection::collaboration));
    // The sheet is opened while the server still answers, so that the deletion can be tried from
    // it once the server is down.
    ASSERT_NO_FATAL_FAILURE(openManageSheet());
    machine.server.kill();
    // An older message could still be standing. With it hidden, the next text that appears must
    // come from the failed deletion.
    hideShellMessage(main());
    ASSERT_NO_FATAL_FAILURE(clickWhenShown([&]() -> QWidget* { return manage() ? manage()->deleteButton() : nullptr; },
                                           "Delete Team"));
    ASSERT_NO_FATAL_FAILURE(confirm(QStringLiteral("Delete Team"), QStringLiteral("Delete")));
    // Waits for any message and compares the text afterwards, so a wrong wording is printed
    // instead of ending in a bare timeout.
    ASSERT_TRUE(waitForServer([&] { return !currentShellMessage(main()).isEmpty(); }));
    EXPECT_EQ(currentShellMessage(main()), QStringLiteral("The server cannot be reached. Try again when it answers."));
    EXPECT_NE(manage(), nullptr) << "the sheet stays open";
    saveShot(*main(), QStringLiteral("delete_failed"));
    machine.server.restart();
    // The sheet survived the failure, so the same deletion is tried again from it, without a new
    // sign-in or navigation.
    ASSERT_NO_FATAL_FAILURE(clickWhenShown([&]() -> QWidget* { return manage() ? manage()->deleteButton() : nullptr; },
                                           "Delete Team"));
    ASSERT_NO_FATAL_FAILURE(confirm(QStringLiteral("Delete Team"), QStringLiteral("Delete")));
    ASSERT_TRUE(waitForServer([&] { return manage() == nullptr && card(QStringLiteral("Guild")) == nullptr; }));
    EXPECT_TRUE(ownedOnServer().empty());
    // The owner asks here, so a refusal for lack of rights would not fit: 404 means that the team
    // itself is gone, unlike the 403 that B received.
    EXPECT_EQ(statusOf(client().team.getTeamProjects(guildId)), 404);
    // The team must be gone from the other authors' lists as well. C may still have Crew, so the
    // lists are searched for Guild's id and not expected to be empty.
    for (auto* who : {&b, &c})
        for (const auto& m : await(who->client.team.getMyTeamMemberships())) EXPECT_NE(m.teamId, guildId);
}

}  // namespace teams_e2e
