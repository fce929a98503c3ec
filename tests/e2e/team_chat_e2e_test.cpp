// Team chat and presence in the whole studio against the local server. The owner is in the studio,
// a member on a client of their own: the member's presence colours the members column, their
// messages raise the rail badge, opening the chat clears it and stores the read mark, the owner's
// message reaches the member trimmed, a message typed while the server is down stays in the input
// and goes once it is back, and after the owner logs out the member hears "offline" and the next
// author on the studio sees none of the owner's contacts. Screenshots land in the build folder.

#include "signed_up_author.h"

#include "core/providers/presence_provider.h"
#include "core/providers/team_providers.h"
#include "core/session/app_session.h"
#include "features/collaboration/chat_message_list.h"
#include "features/collaboration/team_chat.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "shell/top_bar/top_window_bar.h"
#include "ui/components/bottom_sheet.h"

#include "protocol/auth_session.h"

#include <QLineEdit>
#include <QToolButton>
#include <QTest>

namespace team_chat_e2e {

using namespace tessarine_studio;
using namespace tessarine_testing;
namespace tc = tessarine_client;

const std::string kPassword = "a long enough password";

// What a client receives on a stream it opened.
template <typename T>
struct Received {
    std::vector<T> records;
    bool ended = false;
    std::function<void()> cancel;  // closes the stream, as the member's client going away would
};

class TeamChatE2E : public SignedUpAuthorWithProject {
protected:
    TeamChatE2E() : SignedUpAuthorWithProject(Start{.email = "a@example.org", .size = QSize(1280, 800), .withProject = false}) {}

    template <typename T>
    T* shown() {
        for (QWidget* w : studio->findChildren<QWidget*>())
            if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) return t;
        return nullptr;
    }
    TeamChatNavButton* chatButton() { return shown<TeamChatNavButton>(); }
    TeamChatOverlay* overlay() { return shown<TeamChatOverlay>(); }
    QString statusOf(const QString& pen) {
        if (!overlay()) return {};
        for (const auto& [name, status] : overlay()->members()->rows())
            if (name == pen) return status;
        return QStringLiteral("none");
    }

    // A stream the member holds open, recording what it receives.
    template <typename T>
    std::shared_ptr<Received<T>> follow(tc::MethodStream<T> stream) {
        auto got = std::make_shared<Received<T>>();
        stream.listen([got](T r) { got->records.push_back(std::move(r)); }, [got](std::exception_ptr) { got->ended = true; },
                      [got] { got->ended = true; });
        got->cancel = [stream]() mutable { stream.cancel(); };
        streams_.push_back(got->cancel);
        return got;
    }
    std::vector<std::function<void()>> streams_;
};

TEST_F(TeamChatE2E, PresenceUnreadBadgesSendingThroughAnOutageAndASessionsEnd) {
    SignedInClient b(machine.server.address());
    await(machine.server.registerAccount(b.client, "b@example.org", kPassword));
    b.signIn("b@example.org", kPassword);
    const auto bProfile = *await(b.client.author.getAuthorProfile(b.session->currentSession()->authUserId));
    const auto aProfile = profile();
    const tc::Team guild = await(client().team.createTeam("Guild", std::nullopt));
    const tc::TeamMember invite = await(client().team.inviteMember(guild.id, "b", tc::TeamMemberRole::member));
    (void)await(b.client.team.acceptInvite(invite.id));
    // The studio learns of the team; its rail shows the team's chat button.
    container().invalidate(teamsIOwnProvider);
    ASSERT_TRUE(waitForServer([&] { return chatButton() != nullptr; }));
    saveShot(*main(), QStringLiteral("rail_expanded"));
    click(main()->rail()->collapseToggle());
    ASSERT_TRUE(waitForServer([&] { return chatButton() && chatButton()->width() < 60; }));
    saveShot(*main(), QStringLiteral("rail_collapsed"));
    click(main()->rail()->collapseToggle());
    ASSERT_TRUE(waitForServer([&] { return chatButton() && chatButton()->width() > 100; }));

    // B's presence: active, then idle, then gone.
    tc::OutgoingStream<tc::PresenceMessage> bPresenceOut;
    auto bPresence = follow<tc::AuthorPresence>(b.client.presence.connect(bPresenceOut));
    bPresenceOut.send(tc::PresenceMessage{.status = "active", .platform = std::string("linux")});
    click(chatButton());
    ASSERT_TRUE(waitForServer([&] { return overlay() != nullptr; }));
    click(overlay()->chat()->membersToggle());
    ASSERT_TRUE(waitForServer([&] { return statusOf(QStringLiteral("b")) == QStringLiteral("active"); }))
        << statusOf(QStringLiteral("b")).toStdString();
    saveShot(*main(), QStringLiteral("chat_with_members"));
    bPresenceOut.send(tc::PresenceMessage{.status = "idle"});
    ASSERT_TRUE(waitForServer([&] { return statusOf(QStringLiteral("b")) == QStringLiteral("idle"); }));
    bPresence->cancel();
    ASSERT_TRUE(waitForServer([&] { return statusOf(QStringLiteral("b")) == QStringLiteral("offline"); }));
    click(overlay()->findChild<QWidget*>(QStringLiteral("closeChat")));
    ASSERT_TRUE(waitForServer([&] { return overlay() == nullptr; }));

    // B sends three messages: A's badge reads 3; opening the chat clears it and the read mark.
    tc::OutgoingStream<std::string> bChatOut;
    auto bChat = follow<tc::ChatMessage>(b.client.chat.connect(bChatOut, guild.id));
    for (const char* text : {"one", "two", "three"}) bChatOut.send(std::string(text));
    ASSERT_TRUE(waitForServer([&] { return chatButton()->badgeText() == QStringLiteral("3"); })) << chatButton()->badgeText().toStdString();
    click(chatButton());
    ASSERT_TRUE(waitForServer([&] { return overlay() != nullptr; }));
    EXPECT_TRUE(chatButton()->badgeText().isEmpty());
    ASSERT_TRUE(waitForServer([&] { return await(client().chat.getUnreadCount(guild.id)) == 0; }));
    ASSERT_TRUE(waitForServer([&] { return overlay()->chat()->messages()->model()->rowCount() == 3; }));

    // A's "  hi  " reaches B as "hi", from A.
    QLineEdit* input = overlay()->chat()->input();
    typeInto(input, QStringLiteral("  hi  "));
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(waitForServer([&] {
        return !bChat->records.empty() && bChat->records.back().content == "hi";
    }));
    EXPECT_EQ(bChat->records.back().authorId, std::optional<tc::UuidValue>(aProfile.id));
    EXPECT_TRUE(input->text().isEmpty());

    // The server goes away: the text stays, and goes once the chat is back.
    machine.server.kill();
    ASSERT_TRUE(waitForServer([&] { return overlay()->chat()->statusText() == QStringLiteral("Connection error"); }));
    typeInto(input, QStringLiteral("still there?"));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(input->text(), QStringLiteral("still there?"));
    EXPECT_EQ(overlay()->chat()->note(), QStringLiteral("Not sent — reconnecting…"));
    saveShot(*main(), QStringLiteral("chat_not_sent"));
    machine.server.restart();
    ASSERT_TRUE(waitForServer([&] {
        QTest::keyClick(input, Qt::Key_Return);
        return input->text().isEmpty();
    }, std::chrono::seconds(90)));
    std::size_t copies = 0;
    ASSERT_TRUE(waitForServer([&] {
        tc::OutgoingStream<std::string> out;
        auto history = follow<tc::ChatMessage>(b.client.chat.connect(out, guild.id));
        if (!waitUntil([&] { return history->records.size() >= 5 || history->ended; })) return false;
        copies = 0;
        for (const auto& m : history->records) copies += m.content == "still there?";
        return copies > 0;
    }));
    EXPECT_EQ(copies, 1u) << "sent once";

    // In a window too narrow for the overlay, the chat opens as a sheet from the bottom, with the
    // same conversation.
    click(overlay()->findChild<QWidget*>(QStringLiteral("closeChat")));
    ASSERT_TRUE(waitForServer([&] { return overlay() == nullptr; }));
    {
        QWidget narrow;
        narrow.resize(420, 760);
        auto* anchor = new QWidget(&narrow);
        anchor->setGeometry(0, 700, 420, 40);
        narrow.show();
        narrow.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&narrow));
        QWidget* sheet = openTeamChat(anchor, container(), guild.id, QStringLiteral("Guild"));
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->objectName(), QStringLiteral("teamChatSheet"));
        EXPECT_EQ(BottomSheet::openOver<BottomSheet>(anchor), sheet);
        TeamChatPanel* panel = nullptr;  // by the C++ type: the panel declares no meta-object
        for (QWidget* w : sheet->findChildren<QWidget*>())
            if (!panel) panel = dynamic_cast<TeamChatPanel*>(w);
        ASSERT_TRUE(panel);
        ASSERT_TRUE(waitForServer([&] { return panel->messages()->model()->rowCount() >= 5; }));
        EXPECT_TRUE(waitForServer([&] { return QApplication::focusWidget() == panel->input(); }));
        saveShot(narrow, QStringLiteral("chat_narrow_sheet"));
    }

    // A logs out: B hears "offline"; the next author sees none of A's contacts.
    tc::OutgoingStream<tc::PresenceMessage> bAgainOut;
    auto bAgain = follow<tc::AuthorPresence>(b.client.presence.connect(bAgainOut));
    bAgainOut.send(tc::PresenceMessage{.status = "active", .platform = std::string("linux")});
    ASSERT_TRUE(waitForServer([&] {
        return container().read(presenceProvider).statusOf(bProfile.id) == QStringLiteral("active");
    }));
    await(container().read(authSessionProvider)->signOutDevice());
    ASSERT_TRUE(waitForServer([&] {
        for (const auto& p : bAgain->records)
            if (p.authorId == aProfile.id && p.status == "offline") return true;
        return false;
    }));
    EXPECT_TRUE(container().read(presenceProvider).presences.empty());
    SignedInClient c(machine.server.address());
    await(machine.server.registerAccount(c.client, "c@example.org", kPassword));
    ASSERT_NO_FATAL_FAILURE(signInThroughForm(*studio, "c@example.org", kPassword));
    EXPECT_TRUE(container().read(presenceProvider).presences.empty());
    EXPECT_TRUE(waitForServer([&] { return chatButton() == nullptr; })) << "C has no team";
    for (auto& cancel : streams_) cancel();
}

}  // namespace team_chat_e2e
