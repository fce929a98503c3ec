// The collaboration section: the teams with their invitations, cards and sheets; the create-team
// dialog; the "Books I'm Sharing" chips; and the "Shared with Me" list: what each card says for a
// pending, an accepted and a book-less entry; the empty and failed lists; Accept and Leave through
// the server, each reading the list again; Open handing the collaboration to the workspace.
#include "features/collaboration/collaboration_section.h"
#include "features/collaboration/team_dialogs.h"
#include "features/collaboration/team_sheets.h"
#include "features/collaboration/team_tasks_section.h"
#include "features/manuscript/review/review_actions.h"
#include "ui/components/shell_message.h"

#include "core/navigation/tessarine_section.h"
#include "core/providers/core_providers.h"
#include "core/providers/current_author.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/team_providers.h"
#include "core/providers/tests/studio_test_support.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

#include <set>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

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

// Builds teams, members and collaborations by hand, serves them as JSON from a scripted server,
// and checks the real section through its cards, labels and dialogs. A test sets its answers first
// and then calls begin(), which gives the remaining list routes an empty list and shows the
// section. An answer replaced later is seen by the next read of that route, which is how the tests
// tell a fresh read from the old one. Lists and dialogs arrive through the event loop, so tests
// wait for a condition before they look.
const UuidValue kMe = UuidValue::parse("aa000000-0000-4000-8000-0000000000c1");

AuthorProfile me() {
    AuthorProfile p;
    p.id = kMe;
    p.authUserId = kUserId;
    p.penName = std::string("Ada Quill");
    return p;
}

// A null title gives an entry without its book, though it still has a book id. That id is random
// on each call, so two entries with the same number share their own id but not their book.
BookCollaborator entry(int n, const char* title, BookCollaboratorRole role, bool accepted) {
    BookCollaborator c;
    c.id =
        UuidValue::parse(QStringLiteral("33333333-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString());
    c.bookId = UuidValue::random();
    c.profileId = kMe;
    c.role = role;
    c.invitedAt = DateTime::utc(2026, 3, 1);
    if (accepted) c.acceptedAt = DateTime::utc(2026, 3, 2);
    // The owner sits three levels down, in the book's project's author; the "by Mara Vell" line on
    // a card comes from here.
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

// Visibility is judged relative to the root, so labels hidden inside it are left out even if the
// root itself is not on screen. Callers use contains() on the list, which matches a whole label
// and not a part of one.
QStringList visibleTexts(QWidget* root) {
    QStringList out;
    for (auto* l : root->findChildren<QLabel*>())
        if (l->isVisibleTo(root) && !l->text().isEmpty()) out << l->text();
    return out;
}

class CollaborationSectionTest : public StudioFixture {
protected:
    // Call it after the answers the first load should see, since building and showing the section
    // starts the reads.
    void begin() {
        // Lists a test does not set answer empty.
        for (const char* route : {"team.getTeamsIOwnWithMembers", "team.getMyTeamMemberships", "team.getTeamSharedProjects",
                                  "team.getMyOwnedProjects", "collaborator.getMyBooksWithCollaborators",
                                  "collaborator.getSharedWithMe"})
            if (!routed.contains(route)) server.on(route, "[]");
        // The author is set both in the fixture and as the profile provider's value, before the
        // section is built, because the lists are asked for by the author's profile id.
        setCurrentAuthor(me());
        start(true, true, {authorProfileProvider.overrideWithValue(me())});
        section = std::make_unique<CollaborationSection>(container());
        section->resize(900, 700);
        // The section is really shown because press() and shownDialog() test isVisible(), which is
        // false for children of a hidden window.
        section->show();
    }
    // The section goes before the base class takes down the fixture, since it was built on that
    // fixture's container.
    void TearDown() override {
        section.reset();
        StudioFixture::TearDown();
    }
    // Noting the route keeps begin() from replacing this answer with an empty list.
    void answer(const std::string& route, const Json& body) {
        routed.insert(route);
        server.onJson(route, body);
    }
    // For raw bodies and failures: the status decides whether the client sees an answer or an
    // error.
    void answer(const std::string& route, const std::string& body, int status) {
        routed.insert(route);
        server.on(route, body, status);
    }
    std::unique_ptr<CollaborationSection> section;
    // Not cleared when a test restarts the fixture halfway, so a route answered before the restart
    // gets no empty default after it and has to be answered again.
    std::set<std::string> routed;
};

// Looks at top-level windows and at their children, since a dialog may be either. One that is
// closed but still visible does not count, and with several open the last one found wins. Null
// when there is none.
TessarineDialog* shownDialog() {
    TessarineDialog* found = nullptr;
    for (auto* top : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<TessarineDialog*>(top); d && d->isVisible() && !d->isClosed()) found = d;
        for (auto* d : top->findChildren<TessarineDialog*>())
            if (d->isVisible() && !d->isClosed()) found = d;
    }
    return found;
}

// Clicks the first visible button with exactly this label. False means there was none, so callers
// assert on the result rather than wait for an effect that cannot come.
bool press(QWidget* root, const QString& label) {
    for (auto* b : root->findChildren<QPushButton*>())
        if (b->text() == label && b->isVisible()) {
            b->click();
            return true;
        }
    return false;
}

// Without a profile the member is an invitation to an address: it has no profile id and carries
// the e-mail instead. The acceptance date alone separates a member from a pending invitation.
tessarine_client::TeamMember teamMember(int n, std::optional<AuthorProfile> who, bool accepted) {
    tessarine_client::TeamMember m;
    m.id = UuidValue::parse(QStringLiteral("44444444-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString());
    m.teamId = UuidValue::parse("55555555-0000-4000-8000-000000000001");
    if (who) {
        m.profileId = who->id;
        m.profile = *who;
    } else {
        m.inviteEmail = std::string("c@example.org");
    }
    m.role = tessarine_client::TeamMemberRole::member;
    // Noon UTC is the same calendar day from UTC-12 to UTC+11, so the "Mar 5" and "Mar 6" the
    // tests expect do not shift in those zones even when a date is shown in local time.
    m.invitedAt = DateTime::utc(2026, 3, 5, 12);
    if (accepted) m.acceptedAt = DateTime::utc(2026, 3, 6, 12);
    return m;
}

// The id is fixed, so a test that needs several teams must give the others their own.
tessarine_client::Team guild(std::vector<tessarine_client::TeamMember> members) {
    tessarine_client::Team t;
    t.id = UuidValue::parse("55555555-0000-4000-8000-000000000001");
    t.ownerId = kMe;
    t.owner = me();
    t.name = "Guild";
    // Makes the list present before it is filled, so a team without members has an empty list and
    // not a missing one.
    t.members.emplace();
    for (auto& m : members) t.members->push_back(m);
    return t;
}

// The profile id is fixed but the user id is random on each call, so compare two results by id
// only.
AuthorProfile bo() {
    AuthorProfile p;
    p.id = UuidValue::parse("aa000000-0000-4000-8000-0000000000b0");
    p.authUserId = UuidValue::random();
    p.penName = std::string("Bo");
    return p;
}

TEST_F(CollaborationSectionTest, TeamsShowInvitationsOwnedAndJoinedTeamsOrTheEmptyState) {
    // Nothing at all: the empty state.
    begin();
    ASSERT_TRUE(waitUntil([&] {
        return visibleTexts(section.get()).contains(QStringLiteral(
            "You haven't created or joined any teams yet.\nCreate a team to collaborate with other authors."));
    }));
    EXPECT_FALSE(section->teamTasks()->isVisibleTo(section.get())) << "no team: no TEAM TASKS block";
    // Restarts the fixture for the second half with other answers. SetUp() must follow, because
    // the framework calls TearDown() once more when the test ends.
    TearDown();
    SetUp();

    tessarine_client::Team other = guild({});
    other.id = UuidValue::parse("55555555-0000-4000-8000-000000000002");
    other.name = "Crew";
    other.ownerId = bo().id;
    other.owner = bo();
    // Not accepted, so it belongs under the pending invites, while the accepted membership below
    // makes a joined team. Each record carries the team its card shows.
    auto invitation = teamMember(1, me(), false);
    invitation.team = other;
    invitation.role = tessarine_client::TeamMemberRole::admin;
    tessarine_client::Team joinedTeam = other;
    joinedTeam.id = UuidValue::parse("55555555-0000-4000-8000-000000000003");
    joinedTeam.name = "Owls";
    auto joined = teamMember(2, me(), true);
    joined.team = joinedTeam;
    auto teamless = teamMember(3, me(), true);  // came without its team: shown nowhere
    answer("team.getMyTeamMemberships", jsonList(std::vector{invitation, joined, teamless}));
    answer("team.getTeamsIOwnWithMembers",
           jsonList(std::vector{guild({teamMember(4, bo(), true), teamMember(5, std::nullopt, false),
                                       teamMember(6, AuthorProfile(me()), false)})}));
    answer("task.getTeamTasks", std::string("[]"), 200);
    begin();
    // Two team cards are the owned Guild and the joined Owls, and the one invite is Crew. The
    // membership without a team adds to neither.
    ASSERT_TRUE(waitUntil([&] { return section->teamCards().size() == 2 && section->inviteCards().size() == 1; }));
    tessarine_testing::drainEvents();  // new cards show on the next turn
    const QStringList texts = visibleTexts(section.get());
    // "1 member · 2 pending" is Bo against the address invitation and the author's own unaccepted
    // one; "0 members" is a team whose list is empty.
    for (const char* expected : {"PENDING INVITES", "MY TEAMS", "TEAMS I'VE JOINED", "Invited by Bo · Admin",
                                 "1 member · 2 pending", "0 members", "Owner", "Member"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << ": " << texts.join(QLatin1Char('|')).toStdString();
    // Owned teams come before joined ones in the list, so index 0 is managed and index 1 only
    // viewed.
    EXPECT_EQ(section->teamCards()[0]->openButton()->text(), QStringLiteral("Manage"));
    EXPECT_EQ(section->teamCards()[1]->openButton()->text(), QStringLiteral("View"));
    // Both teams have a TEAM TASKS card, the owned one first.
    ASSERT_TRUE(waitUntil([&] { return section->teamTasks()->cards().size() == 2; }));
    EXPECT_EQ(section->teamTasks()->cards()[0]->teamId(), guild({}).id);

    // Accepting fails: the card stays and the error shows.
    answer("team.acceptInvite", std::string(R"({"message":"gone"})"), 404);
    section->inviteCards().front()->acceptButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !currentShellMessage(section.get()).isEmpty(); }));
    EXPECT_TRUE(currentShellMessage(section.get()).contains(QStringLiteral("Not found")))
        << currentShellMessage(section.get()).toStdString();
    // The invitation is still there after the error, so the author can try again.
    EXPECT_EQ(section->inviteCards().size(), 1);
}

// F5, or a reload after a project switch, that brings the lists back unchanged keeps every card:
// one built again between a press and its release would lose the author's click. A change still
// shows.
TEST_F(CollaborationSectionTest, AReloadThatBringsTheSameListsKeepsTheirCards) {
    auto joined = teamMember(2, me(), true);
    joined.team = guild({});
    // A separate id keeps the joined team apart from the owned Guild, so each has a card of its
    // own.
    joined.team->id = UuidValue::parse("55555555-0000-4000-8000-000000000003");
    joined.team->name = "Owls";
    auto invitation = teamMember(1, me(), false);
    invitation.team = guild({});
    invitation.team->name = "Crew";
    answer("team.getMyTeamMemberships", jsonList(std::vector{invitation, joined}));
    answer("team.getTeamsIOwnWithMembers", jsonList(std::vector{guild({teamMember(4, bo(), true)})}));
    answer("task.getTeamTasks", std::string("[]"), 200);
    Book book;
    book.id = UuidValue::parse("66666666-0000-4000-8000-000000000001");
    book.title = "Salt Road";
    book.collaborators = tessarine_client::RecordList<BookCollaborator>({entry(5, nullptr, BookCollaboratorRole::viewer, true)});
    answer("collaborator.getMyBooksWithCollaborators", jsonList(std::vector{book}));
    answer("collaborator.getSharedWithMe", jsonList(std::vector{entry(6, "Tides", BookCollaboratorRole::editor, true)}));
    begin();
    // Collects the cards in a fixed order so that two snapshots can be compared by index. A
    // QPointer turns null when its widget is deleted, so a rebuilt card is noticed even if the new
    // one lands at the old address.
    const auto shown = [&] {
        std::vector<QPointer<QWidget>> cards;
        for (auto* c : section->teamCards()) cards.emplace_back(c);
        for (auto* c : section->inviteCards()) cards.emplace_back(c);
        for (auto* c : section->sharedByMeCards()) cards.emplace_back(c);
        for (auto* c : section->sharedWithMeCards()) cards.emplace_back(c);
        for (auto* c : section->teamTasks()->cards()) cards.emplace_back(c);
        return cards;
    };
    // The number of calls rises when a request reaches the server, before its answer is taken in,
    // so the providers must have stopped loading too. The task lists are not part of this check.
    const auto settled = [&](std::size_t reads) {
        for (const char* route : {"team.getTeamsIOwnWithMembers", "team.getMyTeamMemberships",
                                  "collaborator.getMyBooksWithCollaborators", "collaborator.getSharedWithMe"})
            if (server.calls(route).size() != reads) return false;
        return !container().read(teamsIOwnProvider).isLoading() && !container().read(myTeamMembershipsProvider).isLoading() &&
               !container().read(mySharedBooksProvider).isLoading() && !container().read(sharedWithMeProvider).isLoading();
    };
    // Seven is two team cards, one invite, one book shared by the author, one shared with them,
    // and two task cards.
    ASSERT_TRUE(waitUntil([&] { return settled(1) && shown().size() == 7; }));
    tessarine_testing::drainEvents();
    const auto before = shown();

    // No answer was changed, so the second read brings the same lists.
    section->refresh();
    ASSERT_TRUE(waitUntil([&] { return settled(2); }));
    tessarine_testing::drainEvents();  // a card let go would be deleted by now
    const auto after = shown();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        // The old pointer is tested first: null means the card was deleted. The next check then
        // makes sure the surviving card is still in its place.
        EXPECT_TRUE(before[i]) << "card " << i << " was built again";
        EXPECT_EQ(after[i], before[i]) << "card " << i;
    }

    // A renamed team is shown by its name.
    tessarine_client::Team renamed = guild({teamMember(4, bo(), true)});
    // The id and the member stay the same and only the name differs, so comparing teams by id
    // alone would miss this change.
    renamed.name = "Guild of Poets";
    answer("team.getTeamsIOwnWithMembers", jsonList(std::vector{renamed}));
    section->refresh();
    ASSERT_TRUE(waitUntil([&] {
        for (auto* c : section->teamCards())
            if (c->team().name == "Guild of Poets") return true;
        return false;
    }));
}

TEST_F(CollaborationSectionTest, CreateTeamRefusesABlankNameAndSendsTheNameAsTypedWithoutABlankDescription) {
    tessarine_client::Team created = guild({});
    created.name = "  Guild ";
    answer("team.createTeam", created.toJson());
    begin();
    section->createTeamButton()->click();
    TessarineDialog* dialog = nullptr;
    // The condition also stores the dialog, which opens some time after the click.
    ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog()) != nullptr; }));
    EXPECT_EQ(dialog->title(), QStringLiteral("Create Team"));
    const auto fields = dialog->findChildren<QLineEdit*>();
    // The first field is the name and the second the description; the indexes below rely on that
    // order.
    ASSERT_EQ(fields.size(), 2);
    fields[0]->setText(QStringLiteral("   "));
    ASSERT_TRUE(press(dialog, QStringLiteral("Create Team")));
    EXPECT_TRUE(visibleTexts(dialog).contains(QStringLiteral("Please enter a name")));
    // The blank name is stopped in the dialog, before a request is made.
    EXPECT_TRUE(server.calls("team.createTeam").empty());

    fields[0]->setText(QStringLiteral("  Guild "));
    fields[1]->setText(QStringLiteral("   "));
    // Enter in the description submits.
    Q_EMIT fields[1]->returnPressed();
    // The dialog closes by itself once the team is created, so its absence marks the end of the
    // request.
    ASSERT_TRUE(waitUntil([&] { return shownDialog() == nullptr; }));
    ASSERT_EQ(server.calls("team.createTeam").size(), 1u);
    const auto body = tessarine_client::parseJson(server.calls("team.createTeam").front().body);
    // The name keeps its outer spaces, while the description of three spaces is sent as null and
    // not as an empty text.
    EXPECT_EQ(body["name"], "  Guild ");
    EXPECT_TRUE(body["description"].is_null()) << body.dump();
}

TEST_F(CollaborationSectionTest, TheManageSheetOffersRolesAndRemovalByTheRuleAndKeepsItselfOpenWhenDeletingFails) {
    // The owner invited to their own team and not yet accepted: the one kind of member here that
    // gets no remove button.
    const auto pendingOwner = teamMember(3, AuthorProfile(me()), false);
    answer("team.getTeamsIOwnWithMembers",
           jsonList(std::vector{guild({teamMember(1, bo(), true), teamMember(2, std::nullopt, false), pendingOwner})}));
    answer("team.getTeamProjects", std::string("[]"), 200);
    answer("task.getTeamTasks", std::string("[]"), 200);
    answer("team.deleteTeam", std::string(R"({"message":"busy"})"), 503);
    answer("team.updateMemberRole", teamMember(1, bo(), true).toJson());
    begin();
    ASSERT_TRUE(waitUntil([&] { return section->teamCards().size() == 1; }));
    section->teamCards().front()->openButton()->click();
    TeamManageSheet* sheet = nullptr;
    // The sheet opens first and fills later, so the wait covers both the sheet and its three
    // tiles.
    ASSERT_TRUE(waitUntil([&] {
        sheet = BottomSheet::openOver<TeamManageSheet>(section.get());
        return sheet && sheet->tiles().size() == 3;
    }));
    // Tiles follow the order of the team's members: Bo, the address invitation, then the owner.
    const auto tiles = sheet->tiles();
    EXPECT_TRUE(tiles[0]->removeButton() && tiles[0]->roleDropdown());
    EXPECT_TRUE(tiles[1]->removeButton()) << "an address invitation can be withdrawn";
    EXPECT_FALSE(tiles[2]->removeButton()) << "the owner's own pending invitation stays";
    EXPECT_TRUE(visibleTexts(tiles[1]).contains(QStringLiteral("Invited Mar 5 — awaiting sign-up")));
    EXPECT_TRUE(visibleTexts(tiles[0]).contains(QStringLiteral("Joined Mar 6")));

    // Choosing the role shown sends nothing; the other one is sent at once.
    tiles[0]->roleDropdown()->choose(tessarine_client::TeamMemberRole::member);
    EXPECT_TRUE(server.calls("team.updateMemberRole").empty());
    tiles[0]->roleDropdown()->choose(tessarine_client::TeamMemberRole::admin);
    ASSERT_TRUE(waitUntil([&] { return server.calls("team.updateMemberRole").size() == 1; }));
    // The first request the server saw carries "admin", so the earlier choice of the role already
    // shown did not send one late.
    EXPECT_EQ(tessarine_client::parseJson(server.calls("team.updateMemberRole").front().body)["role"], "admin");

    // Delete, confirmed, fails: the error shows and the sheet stays open.
    sheet->deleteButton()->click();
    TessarineDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog()) != nullptr; }));
    EXPECT_TRUE(visibleTexts(dialog).contains(
        QStringLiteral("Permanently delete \"Guild\"? All members will lose access to shared projects.")));
    ASSERT_TRUE(press(dialog, QStringLiteral("Delete")));
    ASSERT_TRUE(waitUntil([&] { return !currentShellMessage(section.get()).isEmpty(); }));
    EXPECT_TRUE(currentShellMessage(section.get()).contains(QStringLiteral("The server is busy.")))
        << currentShellMessage(section.get()).toStdString();
    // The same pointer as before, so the sheet stayed open and was not closed and opened anew.
    EXPECT_EQ(BottomSheet::openOver<TeamManageSheet>(section.get()), sheet);
    sheet->dismiss();
}

// A member tile's avatar is tinted with the accent it is given (the sheets give the theme's
// primary colour): its circle and its initial are drawn in it.
TEST(MemberTileTest, TheAvatarIsTintedWithTheTilesAccent) {
    // A strong red that is easy to tell from greys and from a default theme colour when pixels are
    // counted.
    const QColor accent(200, 30, 30);
    MemberTile tile(teamMember(2, std::nullopt, false), accent);
    tile.resize(360, 48);
    auto* avatar = tile.findChild<QWidget*>(QStringLiteral("memberAvatar"));
    ASSERT_TRUE(avatar);
    // grab() renders the widget without a window, so the tile need not be shown; the size set
    // above gives it room to lay out.
    const QImage picture = avatar->grab().toImage();
    int inAccent = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // The accent passes with 200 over 150 and 30 under 90, with some slack for smoothed
            // edges. The alpha limit leaves out a see-through tint, so nearly solid pixels are
            // what counts.
            if (c.alpha() > 200 && c.red() > 150 && c.green() < 90 && c.blue() < 90) ++inAccent;
        }
    // More than ten, so that a few stray edge pixels are not enough.
    EXPECT_GT(inAccent, 10) << "the initial is not drawn in the accent";
}

TEST_F(CollaborationSectionTest, BooksImSharingShowsEveryCollaboratorAsAChip) {
    Book book;
    book.id = UuidValue::random();
    book.title = "Salt Road";
    // The three collaborators cover the three ways a chip gets its name: from the invited address,
    // from the profile's pen name, and "Unknown" when there is neither.
    BookCollaborator pending = entry(1, nullptr, BookCollaboratorRole::editor, false);
    pending.profile.reset();
    pending.inviteEmail = std::string("c@example.org");
    BookCollaborator viewer = entry(2, nullptr, BookCollaboratorRole::viewer, true);
    viewer.profile = bo();
    BookCollaborator nobody = entry(3, nullptr, BookCollaboratorRole::coAuthor, true);
    nobody.profile.reset();
    book.collaborators = tessarine_client::RecordList<BookCollaborator>({pending, viewer, nobody});
    answer("collaborator.getMyBooksWithCollaborators", jsonList(std::vector{book}));
    begin();
    ASSERT_TRUE(waitUntil([&] { return section->sharedByMeCards().size() == 1; }));
    const QStringList texts = visibleTexts(section->sharedByMeCards().front());
    for (const char* expected : {"Salt Road", "c@example.org", "Pending", "Bo", "Viewer", "Unknown", "Co-Author"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << ": " << texts.join(QLatin1Char('|')).toStdString();
    // Pending, accepted and nameless collaborators can all be removed, so each of the three chips
    // has its button.
    EXPECT_EQ(section->sharedByMeCards().front()->chipRemoveButtons().size(), 3);
    // The close mark asks first, naming whoever it is.
    section->sharedByMeCards().front()->chipRemoveButtons()[2]->click();
    TessarineDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = shownDialog()) != nullptr; }));
    EXPECT_EQ(dialog->title(), QStringLiteral("Remove collaborator?"));
    EXPECT_TRUE(visibleTexts(dialog).contains(QStringLiteral("This collaborator will lose access to \"Salt Road\".")));
    ASSERT_TRUE(press(dialog, QStringLiteral("Cancel")));
    // The dialog must be gone before the check, so that a request sent on closing would have had
    // its chance.
    ASSERT_TRUE(waitUntil([&] { return shownDialog() == nullptr; }));
    EXPECT_TRUE(server.calls("collaborator.removeCollaborator").empty());
}

TEST_F(CollaborationSectionTest, CardsSayWhoSharedWhatAndOfferWhatTheirStateAllows) {
    // One entry for each state a card can show here: waiting for an answer, accepted with its
    // book, and accepted without it.
    answer("collaborator.getSharedWithMe",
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
    // A pending card offers Accept alone; the buttons it lacks are null and not merely hidden, so
    // test them before use.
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
    // The labels are joined so that "by " is looked for inside each text. Without the book there
    // is no owner to name, and the line is left out.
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
        // Names the status in a failure message, since both cases run through the same checks.
        SCOPED_TRACE(c.status);
        answer("collaborator.getSharedWithMe", c.answer, c.status);
        begin();
        EXPECT_TRUE(waitUntil([&] {
            // Compares only the start of each label, because the error text goes on after "Error:
            // " with details the test does not fix.
            for (const auto& text : visibleTexts(section.get()))
                if (text.startsWith(c.shown)) return true;
            return false;
        })) << visibleTexts(section.get()).join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(section->sharedWithMeCards().isEmpty());
        // Each case needs its own section and server. The closing SetUp() also leaves a live
        // fixture for the framework's own TearDown().
        TearDown();
        SetUp();
    }
}

TEST_F(CollaborationSectionTest, AcceptAsksTheServerThenReadsTheListAgain) {
    const BookCollaborator invite = entry(1, "Salt Road", BookCollaboratorRole::editor, false);
    // The same collaboration with the same id, now with an acceptance date, as the server would
    // return it.
    BookCollaborator joined = invite;
    joined.acceptedAt = DateTime::utc(2026, 3, 3);
    answer("collaborator.getSharedWithMe", jsonList(std::vector{invite}));
    // Set on the server directly: begin() gives defaults to list routes only, so this one needs no
    // note in routed.
    server.onJson("collaborator.acceptInvite", joined.toJson());
    begin();
    ASSERT_TRUE(waitUntil([&] { return section->sharedWithMeCards().size() == 1; }));
    // Replaced before the click, so that the read following the acceptance finds the accepted
    // entry.
    answer("collaborator.getSharedWithMe", jsonList(std::vector{joined}));
    section->sharedWithMeCards().front()->acceptButton()->click();
    // There is one card before and after, so the count alone proves nothing. The Open button
    // exists only once the accepted entry is shown.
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
    answer("collaborator.getSharedWithMe", jsonList(std::vector{shared}));
    begin();
    ASSERT_TRUE(waitUntil([&] { return section->sharedWithMeCards().size() == 1; }));
    section->sharedWithMeCards().front()->openButton()->click();
    // Read without waiting: the click sets the collaboration and asks for the section before it
    // returns.
    const auto active = container().read(activeSharedCollaborationProvider);
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(active->id, shared.id);
    EXPECT_EQ(container().read(requestedSectionProvider), std::optional<TessarineSection>(TessarineSection::workspace));
}

TEST_F(CollaborationSectionTest, LeaveAsksFirstAndOnlyAConfirmedLeaveReachesTheServer) {
    const BookCollaborator shared = entry(2, "Tides", BookCollaboratorRole::viewer, true);
    answer("collaborator.getSharedWithMe", jsonList(std::vector{shared}));
    // The server's whole answer is the JSON value true.
    server.on("collaborator.removeCollaborator", "true");
    begin();
    ASSERT_TRUE(waitUntil([&] { return section->sharedWithMeCards().size() == 1; }));
    // Unlike shownDialog(), this also counts a dialog that is closed but still visible, so waiting
    // for null here means it has left the screen.
    const auto dialogShown = [&]() -> TessarineDialog* {
        TessarineDialog* found = nullptr;
        for (auto* top : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<TessarineDialog*>(top); d && d->isVisible()) found = d;
            for (auto* d : top->findChildren<TessarineDialog*>())
                if (d->isVisible()) found = d;
        }
        return found;
    };
    // Hides the function of the same name above and does not ask whether the button is visible;
    // the dialog it is given has already been found visible.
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
    // The cancelled dialog must be gone before the next click, or the next wait would find it
    // instead of the new one.
    ASSERT_TRUE(waitUntil([&] { return dialogShown() == nullptr; }));
    EXPECT_TRUE(server.calls("collaborator.removeCollaborator").empty());

    // Leave: the server is asked and the list is read again, now without the book.
    answer("collaborator.getSharedWithMe", std::string("[]"), 200);
    // The empty list is already set, so the card can only vanish through a new read after the
    // removal.
    section->sharedWithMeCards().front()->leaveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return (dialog = dialogShown()) != nullptr; }));
    ASSERT_TRUE(press(dialog, QStringLiteral("Leave")));
    ASSERT_TRUE(waitUntil([&] { return section->sharedWithMeCards().isEmpty(); }));
    // Exactly one request after two dialogs: the cancelled one added none.
    ASSERT_EQ(server.calls("collaborator.removeCollaborator").size(), 1u);
    const auto body = tessarine_client::parseJson(server.calls("collaborator.removeCollaborator").front().body);
    EXPECT_EQ(body["collaboratorId"], shared.id.toString()) << body.dump();
}

}  // namespace tessarine_studio::collaboration_section_test
