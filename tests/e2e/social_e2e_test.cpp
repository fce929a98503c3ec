// Community discussions in the whole studio against the local server, with three authors: Ana
// writes a post (it waits for review), Bo posts from his own client (one of them spam, one with
// markup in its body), Mo the moderator approves two and rejects the spam from the queue, and
// Ana then reads the approved posts, sees Bo's markup as plain text with nothing fetched,
// comments (shown once Mo approves it) and votes. Screenshots land in the build folder.

#include "signed_up_author.h"

#include "core/events/app_event.h"
#include "core/providers/navigation_provider.h"
#include "features/social/discussions_tab.h"
#include "features/social/moderation_tab.h"
#include "features/social/post_detail_panel.h"
#include "features/social/post_list_view.h"
#include "features/social/social_widgets.h"
#include "shell/app/app_bootstrap.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/avatar_circle.h"
#include "ui/components/controls/segmented_control.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/discussion_and_favourite_records.h"
#include "protocol/definitions/notification_and_activity_records.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace social_e2e {

using namespace tessarine_studio;
using tessarine_client::DiscussionStatus;
using tessarine_testing::await;
using tessarine_testing::buttonLabelled;
using tessarine_testing::click;
using tessarine_testing::drainEvents;
using tessarine_testing::LocalServer;
using tessarine_testing::saveShot;
using tessarine_testing::SignedInClient;
using tessarine_testing::waitForServer;

const std::string kPassword = "a long enough password";
const std::string kModerator = "mo@example.org";

LocalServer::Options withModerator() {
    LocalServer::Options options;
    // Mo's account comes with the server's options, so the test signs him in without registering
    // him.
    options.moderators.push_back({kModerator, kPassword});
    return options;
}

QByteArray pictureBytes() {
    // Two halves, so that the avatar plainly shows a picture.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(0x3B, 0x7D, 0xD8));
    // Rows 0 to 31 keep the blue fill and rows 32 to 63 turn orange.
    for (int y = 32; y < 64; ++y)
        for (int x = 0; x < 64; ++x) image.setPixelColor(x, y, QColor(0xE6, 0x7E, 0x22));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix from which Qt could derive it.
    image.save(&buffer, "PNG");
    return bytes;
}

class SocialE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    // The base fixture gets Ana's sign-up details and, as its second argument, the server options
    // with the moderator. Discussions need no project, so none is made.
    SocialE2E()
        : SignedUpAuthorWithProject(Start{.email = "ana@example.org", .password = kPassword, .withProject = false},
                                    withModerator()) {}

    template <typename T>
    T* shown() {
        // Looked up afresh on every call, because restartWith replaces the studio and its widgets
        // with it. Null when no such widget is shown.
        return tessarine_testing::shownWidget<T>(studio.get());
    }
    void openSocial(SocialSubSection entry) { ASSERT_NO_FATAL_FAILURE(tessarine_testing::openSocialTab(*studio, entry)); }
    DiscussionsTab* discussions() { return shown<DiscussionsTab>(); }
    // Gives the titles in the order of the list's model. The result is empty both for an empty
    // feed and when the tab isn't shown, so a check for emptiness needs the tab's presence
    // established separately.
    std::vector<std::string> feedTitles() {
        std::vector<std::string> out;
        if (auto* tab = discussions())
            for (const auto& p : tab->postList()->postModel()->posts()) out.push_back(p.title);
        return out;
    }
    // With equal titles the first row wins; -1 means that the title is not in the feed.
    int rowOf(const std::string& title) {
        const auto titles = feedTitles();
        for (std::size_t i = 0; i < titles.size(); ++i)
            if (titles[i] == title) return static_cast<int>(i);
        return -1;
    }
    void clickTile(const std::string& title) {
        const int row = rowOf(title);
        ASSERT_GE(row, 0) << title;
        PostListView* list = discussions()->postList();
        // Scrolled first, so that the tile lies inside the viewport when its layout is asked for.
        // The tile is hit by position: the click goes to the viewport at the centre of the
        // layout's age rectangle.
        list->scrollTo(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->tileLayout(row).age.center());
    }
    // Another studio run on this machine, signed in with another keychain.
    void restartWith(std::shared_ptr<tessarine_client::InMemorySessionStore> keychain) {
        // The running studio goes before the keychain is exchanged, and the new one starts after
        // it, so two studios never run on this machine at once. Widget pointers taken before this
        // call are dangling afterwards.
        studio.reset();
        machine.keychain = std::move(keychain);
        studio = machine.startStudio(QSize(1280, 800));
    }
    // The client is a parameter because client() follows whoever is signed in to the studio, while
    // some checks read Ana's log through her own connection.
    std::vector<std::string> activityTexts(tessarine_client::Client& client, const tessarine_client::UuidValue& id) {
        std::vector<std::string> out;
        for (const auto& a : await(client.activityLog.getActivitiesForAuthor(id))) out.push_back(a.description);
        return out;
    }
    static bool contains(const std::vector<std::string>& list, const std::string& text) {
        return std::find(list.begin(), list.end(), text) != list.end();
    }
};

// Every stage builds on records left by the one before, so the order matters: Mo's queue needs the
// three pending posts, Ana's feed needs his two approvals, and the comment and the vote need an
// approved post.
TEST_F(SocialE2E, PostsWaitForTheModeratorAndOthersWordsStayPlainText) {
    // A listener where Bo's markup points: nothing may reach it.
    QTcpServer bait;
    // Without a port given, the system picks a free one. Listening therefore has to come before
    // the markup, which contains the port.
    ASSERT_TRUE(bait.listen(QHostAddress::LocalHost));
    int baitHits = 0;
    // The signal arrives through the event loop, so the count is up to date only once events have
    // been processed.
    QObject::connect(&bait, &QTcpServer::newConnection, [&] { ++baitHits; });
    // Shown as rich text, this would load an image from the listener, set a word in bold and offer
    // a script link. Shown as plain text, it is just these characters.
    const std::string markup =
        "<img src=http://127.0.0.1:" + std::to_string(bait.serverPort()) + "/x> <b>hi</b> <a href=\"javascript:alert(1)\">go</a>";

    // Both are kept now because the studio is about to change hands. After a restart profile()
    // gives the author then signed in, and Ana's keychain is needed to bring her session back.
    const auto ana = profile();
    const auto anaKeychain = machine.keychain;
    // Ana's own client, to read her records on the server whoever uses the studio.
    SignedInClient anaClient(machine.server.address());
    anaClient.signIn(email(), password());

    // ---- Ana: an empty feed, the dialog's check, and a post that waits.
    ASSERT_NO_FATAL_FAILURE(openSocial(SocialSubSection::discussions));
    // The tab is tested before its message is read, as it may not exist in the first rounds of the
    // wait.
    ASSERT_TRUE(waitForServer([&] {
        return discussions() && discussions()->listPage()->message() == QStringLiteral("No posts yet. Be the first!");
    }));
    click(discussions()->newPostButton());
    TessarineDialog* dialog = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (dialog = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("New Post"))) != nullptr; }));
    // Submitted with the fields still empty. The dialog has to stay open with its message, and the
    // same pointer is used below to fill it in.
    click(buttonLabelled(dialog, QStringLiteral("Submit for Review")));
    auto* error = dialog->findChild<QLabel*>(QStringLiteral("newPostError"));
    ASSERT_TRUE(error && error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("Title and body are required."));
    saveShot(*main(), QStringLiteral("new_post_error"));
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("newPostTitle")), QStringLiteral("Maps of the north"));
    QTest::keyClicks(dialog->findChild<QPlainTextEdit*>(QStringLiteral("newPostBody")),
                     QStringLiteral("How do you draw yours?"));
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("newPostTags")), QStringLiteral(" #Fantasy, world building"));
    click(buttonLabelled(dialog, QStringLiteral("Submit for Review")));
    // An accepted submission closes the dialog, so its pointer is not used after this.
    ASSERT_TRUE(waitForServer([&] { return !tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("New Post")); }));
    const auto mine = await(client().discussion.getMyPosts(ana.id));
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].status, DiscussionStatus::pending);
    // Typed as " #Fantasy, world building": the comma and the space both separate tags, the # is
    // dropped and capitals become small, which makes three tags out of two entries.
    EXPECT_EQ(mine[0].tags, (std::vector<std::string>{"fantasy", "world", "building"}));
    const std::string submitted = "Submitted discussion post \"Maps of the north\" for review";
    // Polled, since the log entry may arrive later than the post itself. The notification below
    // must carry exactly the same text.
    ASSERT_TRUE(waitForServer([&] { return contains(activityTexts(client(), ana.id), submitted); }));
    ASSERT_TRUE(waitForServer([&] {
        for (const auto& n : await(client().notifications.getNotifications(ana.id, 20)))
            if (n.title == submitted) return true;
        return false;
    }));
    // A pending post stays out of the feed even for the author who wrote it.
    EXPECT_TRUE(feedTitles().empty());
    EXPECT_EQ(discussions()->listPage()->message(), QStringLiteral("No posts yet. Be the first!"));

    // ---- Bo, from his own client: spam, a post whose body holds markup, and a picture of himself.
    SignedInClient bo(machine.server.address());
    await(machine.server.registerAccount(bo.client, "bo@example.org", kPassword));
    bo.signIn("bo@example.org", kPassword);
    // The profile is found by the session's auth user id, but the posts below are made under the
    // profile's own id; the two must not be mixed up.
    const auto boProfile = await(bo.client.author.getAuthorProfile(bo.session->currentSession()->authUserId));
    ASSERT_TRUE(boProfile);
    const QByteArray picture = pictureBytes();
    const std::string stored = await(bo.client.fileUpload.uploadAvatar(picture, "bo.png"));

    // What the upload returned goes into the profile here; Ana's view later waits until an avatar
    // shows a picture.
    await(bo.client.author.updateProfile(boProfile->id, "Bo Marlow", stored, std::nullopt, std::nullopt, true));
    await(bo.client.discussion.createPost(boProfile->id, "Spam", "Buy cheap pens", {}));
    await(bo.client.discussion.createPost(boProfile->id, "Sketches", markup, {"art"}));

    // ---- Mo: the queue holds the three; two approved, the spam rejected.
    auto moKeychain = std::make_shared<tessarine_client::InMemorySessionStore>();
    restartWith(moKeychain);
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::signInThroughForm(*studio, kModerator, kPassword));
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::social));
    ASSERT_TRUE(waitForServer([&] { return main()->rail()->subEntryFor(SocialSubSection::moderation) != nullptr; }));
    EXPECT_EQ(main()->rail()->subEntryFor(SocialSubSection::moderation)->text(), QStringLiteral("Moderation"));
    ASSERT_NO_FATAL_FAILURE(openSocial(SocialSubSection::moderation));
    ModerationTab* queue = nullptr;
    // Three cards: one post from Ana and two from Bo. The condition also sets the pointer used for
    // the rest of Mo's stage.
    ASSERT_TRUE(waitForServer([&] { return (queue = shown<ModerationTab>()) && queue->cards().size() == 3; }));
    saveShot(*main(), QStringLiteral("queue_posts"));
    // Segment 1 holds comments and segment 0 posts. Going there and back checks the empty text of
    // the comments and that the posts return in full.
    click(queue->subTabs()->segment(1));
    ASSERT_TRUE(waitForServer(
        [&] { return queue->queuePage()->message() == QStringLiteral("No pending comments. Queue is clear."); }));
    saveShot(*main(), QStringLiteral("queue_comments"));
    click(queue->subTabs()->segment(0));
    ASSERT_TRUE(waitForServer([&] { return queue->cards().size() == 3; }));
    // Searches the current cards on every call, because a decision takes its card out of the
    // queue. Null means that the title is no longer waiting.
    auto cardOf = [&](const char* title) -> PendingCard* {
        for (PendingCard* card : queue->cards())
            if (card->findChild<QLabel*>(QStringLiteral("pendingTitle"))->text() == QString::fromLatin1(title)) return card;
        return nullptr;
    };
    for (const char* title : {"Maps of the north", "Sketches"}) {
        PendingCard* card = cardOf(title);
        ASSERT_TRUE(card) << title;
        click(card->approveButton());
        // Each approval is waited out before the next card is looked up; the old card pointer must
        // not be used after this.
        ASSERT_TRUE(waitForServer([&] { return cardOf(title) == nullptr; })) << title;
    }
    ASSERT_TRUE(cardOf("Spam"));
    click(cardOf("Spam")->rejectButton());
    ASSERT_TRUE(waitForServer([&] { return queue->cards().isEmpty(); }));
    EXPECT_EQ(queue->queuePage()->message(), QStringLiteral("No pending posts. Queue is clear."));
    // client() speaks for Mo now, so Ana's post is read through her own client.
    EXPECT_EQ(await(anaClient.client.discussion.getMyPosts(ana.id)).at(0).status, DiscussionStatus::approved);
    for (const auto& p : await(bo.client.discussion.getMyPosts(boProfile->id)))
        EXPECT_EQ(p.status, p.title == "Spam" ? DiscussionStatus::rejected : DiscussionStatus::approved) << p.title;
    // The studio belongs to Mo at this point, so this is his profile and not Ana's.
    const auto mo = profile();
    EXPECT_TRUE(mo.isModerator);
    const std::string approved = "Approved discussion post \"Maps of the north\"";
    // Decisions are logged for the moderator who made them, not for the post's author. Both
    // entries have to be present in the same reading.
    ASSERT_TRUE(waitForServer([&] {
        const auto texts = activityTexts(client(), mo.id);
        return contains(texts, approved) && contains(texts, "Rejected discussion post \"Spam\"");
    }));
    // Read after the log entry has been seen. Submitting a post made a log entry and a
    // notification, while approving one makes the log entry alone.
    for (const auto& n : await(client().notifications.getNotifications(mo.id, 20)))
        EXPECT_NE(n.title, approved) << "a decision makes no notification";

    // ---- Ana again: the two approved posts, Bo's words as plain text, a comment, a vote.
    restartWith(anaKeychain);
    ASSERT_TRUE(waitForServer([&] { return main() != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(openSocial(SocialSubSection::discussions));
    ASSERT_TRUE(waitForServer([&] { return feedTitles().size() == 2; }));
    // Sketches was both written and approved after Ana's post, so the newer one comes first.
    EXPECT_EQ(feedTitles(), (std::vector<std::string>{"Sketches", "Maps of the north"}));
    ASSERT_NO_FATAL_FAILURE(clickTile("Sketches"));
    ASSERT_TRUE(waitForServer([&] { return discussions()->detailPanel() != nullptr; }));
    PostDetailPanel* panel = discussions()->detailPanel();
    EXPECT_EQ(panel->bodyLabel()->text(), QString::fromStdString(markup));
    // The text alone proves little, because a QLabel returns its source string even when it
    // renders it as rich text. The format is what keeps the markup from being interpreted.
    EXPECT_EQ(panel->bodyLabel()->textFormat(), Qt::PlainText);
    // Bo's picture shows in his avatars; the page painted, nothing reached the bait.
    ASSERT_TRUE(waitForServer([&] {
        auto* avatar = panel->findChild<AvatarCircle*>();
        return avatar && avatar->showsPicture();
    }));
    saveShot(*main(), QStringLiteral("feed_and_open_post"));
    saveShot(*main(), QStringLiteral("avatars"));
    // Delivers connection signals that are still queued; without this a hit could be missed by the
    // check below.
    drainEvents();
    EXPECT_EQ(baitHits, 0);

    // A comment waits for Mo, then shows when the post is opened again.
    ASSERT_NO_FATAL_FAILURE(clickTile("Maps of the north"));
    // The panel may still show Sketches right after the click, so the title is awaited and not
    // just the panel's presence.
    ASSERT_TRUE(waitForServer([&] {
        return discussions()->detailPanel() &&
               discussions()->detailPanel()->titleLabel()->text() == QStringLiteral("Maps of the north");
    }));
    // Fetched again, since opening another post may have replaced the panel.
    panel = discussions()->detailPanel();
    QTest::keyClicks(panel->commentField(), QStringLiteral("I start from the coastline."));
    click(panel->postButton());
    // The field empties once the comment has been taken. The list beside it must still have no
    // rows, as the comment is pending.
    ASSERT_TRUE(waitForServer([&] { return panel->commentField()->toPlainText().isEmpty(); }));
    EXPECT_EQ(panel->comments()->commentModel()->rowCount(), 0);
    ASSERT_TRUE(waitForServer(
        [&] { return contains(activityTexts(anaClient.client, ana.id), "Commented on \"Maps of the north\""); }));
    // Mo approves from a client of his own, so Ana's studio keeps running and its state is not
    // lost to a restart.
    SignedInClient moClient(machine.server.address());
    moClient.signIn(kModerator, kPassword);
    const auto pending = await(moClient.client.discussion.getPendingComments(mo.id));
    ASSERT_EQ(pending.size(), 1u);
    await(moClient.client.discussion.approveComment(pending[0].id, mo.id));
    // Going to the other post and back is what opens this one afresh, so that its comments are
    // read again.
    ASSERT_NO_FATAL_FAILURE(clickTile("Sketches"));
    ASSERT_NO_FATAL_FAILURE(clickTile("Maps of the north"));
    ASSERT_TRUE(waitForServer([&] {
        auto* p = discussions()->detailPanel();
        // The post's id is compared along with the count, so that a panel still on the other post
        // can't end the wait.
        return p && p->postId() == mine[0].id && p->comments()->commentModel()->rowCount() == 1;
    }));
    panel = discussions()->detailPanel();
    EXPECT_EQ(panel->comments()->commentModel()->at(0)->body, "I start from the coastline.");

    // Up: green and 1; again: withdrawn, 0.
    VoteRowWidget* votes = panel->voteRow();
    // The arrow is hit by position within the vote row. The geometry is asked for again before the
    // second click, because the row may be laid out differently once it shows a vote.
    QTest::mouseClick(votes, Qt::LeftButton, Qt::NoModifier, votes->geometryNow().up.center());
    auto* model = discussions()->postList()->postModel();
    ASSERT_TRUE(waitForServer([&] {
        // The row is looked up in every round, as the feed may change in between. The feed's count
        // and the panel's vote row must both follow the click: 0 to 1 here, and back to 0 after
        // the second one.
        const auto* p = model->at(rowOf("Maps of the north"));
        return p && p->upvotes == 1 && votes->vote() == 1;
    }));
    EXPECT_EQ(model->voteOn(mine[0].id), 1);
    saveShot(*main(), QStringLiteral("voted_up"));
    QTest::mouseClick(votes, Qt::LeftButton, Qt::NoModifier, votes->geometryNow().up.center());
    ASSERT_TRUE(waitForServer([&] {
        const auto* p = model->at(rowOf("Maps of the north"));
        return p && p->upvotes == 0 && !votes->vote();
    }));
    EXPECT_FALSE(contains(feedTitles(), "Spam"));

    // A narrow window shows the open post alone, with its way back. The studio's window goes no
    // narrower than its widest section allows, so the tab is shown in a phone-sized window of its
    // own, on the studio's state.
    QWidget phone;
    // On the stack and parent of the tab below, so both are gone when the test body ends, while
    // the studio and its container still exist.
    phone.resize(480, 820);
    auto* layout = new QVBoxLayout(&phone);
    // Without margins the tab gets the full 480 pixels of the window.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* narrow = new DiscussionsTab(container(), &phone);
    layout->addWidget(narrow);
    phone.show();
    // The tab learns its width only once it is shown and laid out. It also fills a list of its
    // own, so its two posts are awaited too.
    ASSERT_TRUE(waitForServer([&] { return narrow->isNarrow() && narrow->postList()->postModel()->rowCount() == 2; }));
    PostListView* list = narrow->postList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->tileLayout(0).age.center());
    ASSERT_TRUE(waitForServer([&] { return narrow->detailPanel() && narrow->backButton()->isVisible(); }));
    // In the narrow layout the list and the open post take turns: opening hides the list, and the
    // back button brings it back.
    EXPECT_FALSE(narrow->postList()->isVisible());
    saveShot(phone, QStringLiteral("narrow_detail"));
    click(narrow->backButton());
    ASSERT_TRUE(waitForServer([&] { return narrow->postList()->isVisible(); }));
    // The count runs from the start of the test, so this covers the post opened in the second
    // window as well.
    EXPECT_EQ(baitHits, 0);
}

}  // namespace social_e2e
