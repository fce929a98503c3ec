// The discussions tab and the moderation queue against a canned server: the feed's states, the
// new-post dialog's checks and what it sends, tags chosen from a tile and from the open post, the
// narrow layout, the post's panel (writer, divider, comments, literal bodies) and the queue's
// cards for a moderator and for anyone else.

#include "features/social/discussions_tab.h"
#include "features/social/moderation_tab.h"
#include "features/social/post_detail_panel.h"
#include "features/social/post_list_view.h"
#include "features/social/social_section.h"
#include "features/social/social_widgets.h"

#include "core/events/app_events.h"
#include "core/providers/core_providers.h"
#include "core/providers/navigation_provider.h"
#include "core/providers/tests/studio_test_support.h"
#include "ui/components/avatar_circle.h"
#include "ui/components/controls/segmented_control.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/definitions/author_profile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tessarine_studio::discussions_tab_test {

using namespace tessarine_studio::testing;
using tessarine_client::AuthorProfile;
using tessarine_client::DateTime;
using tessarine_client::DiscussionComment;
using tessarine_client::DiscussionPost;
using tessarine_client::UuidValue;
using tessarine_testing::drainEvents;
using tessarine_testing::waitUntil;

// The author's profile id, fixed so that the tests can look for it in what is sent; it is kept
// apart from kUserId, which goes into authUserId.
const UuidValue kMe = UuidValue::parse("aa000000-0000-4000-8000-0000000000e1");

AuthorProfile me(bool moderator = false) {
    AuthorProfile p;
    p.id = kMe;
    p.authUserId = kUserId;
    p.penName = std::string("Mara");
    p.isModerator = moderator;
    return p;
}

// A feed record with a random author. Without withAuthor the author's id is still set but no
// profile comes along, which is the case the screens show as Anonymous with a "?" avatar.
DiscussionPost post(int n, std::vector<std::string> tags = {}, bool withAuthor = true) {
    DiscussionPost p;
    // The number fills the last group, padded to twelve decimal digits: post 5 ends in
    // 000000000005. Different numbers thus give different ids, and the same number the same id.
    p.id = UuidValue::parse(QStringLiteral("cc000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString());
    p.authorId = UuidValue::random();
    if (withAuthor) {
        AuthorProfile writer;
        writer.id = p.authorId;
        writer.penName = std::string("Bo Writer");
        p.author = writer;
    }
    p.title = "Post " + std::to_string(n);
    // Read as rich text, the tags would vanish from the label; the test of the open post expects
    // this string unchanged.
    p.body = "<img src=http://127.0.0.1:9/x> <b>hi</b>";
    p.tags = std::move(tags);
    p.status = tessarine_client::DiscussionStatus::approved;
    // One comment is claimed although the canned comment list is empty, so the divider's count can
    // only come from the post.
    p.commentCount = 1;
    p.createdAt = DateTime::now();
    return p;
}

// Holds one tab in a shown window, with the events heard while it is used. A test calls begin
// before it touches the tab, which is null until then. The window and its child tab are destroyed
// with this derived part, ahead of the base fixture.
class DiscussionsTabTest : public StudioFixture {
protected:
    // The answers are registered before start, so that requests made on starting or by the new tab
    // find them. They replace what was set earlier for the same routes, so a test with its own
    // answer for one of these sets it afterwards.
    void begin(std::vector<DiscussionPost> feed, bool moderator = false) {
        server.onJson("discussion.getPosts", jsonList(feed));
        server.onJson("discussion.getMyPosts", Json::array());
        server.onJson("discussion.getMyVotes", Json::array());
        server.onJson("discussion.getComments", Json::array());
        server.onJson("discussion.createPost", feed.empty() ? post(99).toJson() : feed.front().toJson());
        server.onJson("discussion.getPendingPosts", Json::array());
        server.onJson("discussion.getPendingComments", Json::array());
        start(true, true, {authorProfileProvider.overrideWithValue(me(moderator))});
        // Listening starts before the tab exists, so no event it sends is missed. The texts are
        // kept in order of arrival, and comparing the whole vector also rules out extra events.
        events = std::make_unique<ZenBusSubscription<AppEventPtr>>(
            appEventBus.listen([this](const AppEventPtr& e) { heard.push_back(e->toString()); }));
        window.resize(1100, 760);
        tab = new DiscussionsTab(container(), &window);
        tab->resize(window.size());
        window.show();
        // Tests begin with the first load done. A failed assertion here leaves only begin, as it
        // returns from the function it stands in.
        ASSERT_TRUE(waitUntil([&] { return !tab->listPage()->showsSpinner(); }));
    }
    std::size_t calls(const std::string& route) { return server.calls(route).size(); }
    // Needs at least one call on the route, as it takes the last of them. Tests that type text
    // wait on this until the newest request has the whole value.
    Json lastArgs(const std::string& route) { return tessarine_client::parseJson(server.calls(route).back().body); }
    void clickAt(QWidget* w, QPoint at) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at); }
    // Rows are painted, not made of widgets, so clicks are aimed with the tile's layout. The age
    // lies apart from the tag chips, so a click there opens the post instead of choosing a tag.
    void clickTile(int row) { clickAt(tab->postList()->viewport(), tab->postList()->tileLayout(row).age.center()); }

    QWidget window;
    DiscussionsTab* tab = nullptr;
    std::unique_ptr<ZenBusSubscription<AppEventPtr>> events;
    std::vector<QString> heard;
};

TEST_F(DiscussionsTabTest, AnEmptyOrFailedFeedSaysSo) {
    begin({});
    EXPECT_EQ(tab->listPage()->message(), QStringLiteral("No posts yet. Be the first!"));
    server.on("discussion.getPosts", "down", 500);
    container().read(discussionFeedProvider.notifier()).refresh();
    ASSERT_TRUE(waitUntil([&] { return tab->listPage()->message().startsWith(QStringLiteral("Error: ")); }));
}

TEST_F(DiscussionsTabTest, TheNewPostDialogChecksItsFieldsSendsTheTagsAndReloadsTheLists) {
    begin({});
    // Loading the tab has already read the feed, so only a rise above these counts shows a reload
    // after the submit.
    const std::size_t feedBefore = calls("discussion.getPosts");
    const std::size_t mineBefore = calls("discussion.getMyPosts");
    QTest::mouseClick(tab->newPostButton(), Qt::LeftButton);
    TessarineDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = window.findChild<TessarineDialog*>()) != nullptr; }));
    EXPECT_EQ(dialog->title(), QStringLiteral("New Post"));
    auto* title = dialog->findChild<QLineEdit*>(QStringLiteral("newPostTitle"));
    auto* body = dialog->findChild<QPlainTextEdit*>(QStringLiteral("newPostBody"));
    auto* tags = dialog->findChild<QLineEdit*>(QStringLiteral("newPostTags"));
    auto* error = dialog->findChild<QLabel*>(QStringLiteral("newPostError"));
    QAbstractButton* submit = nullptr;
    for (auto* b : dialog->findChildren<QAbstractButton*>())
        if (b->text() == QStringLiteral("Submit for Review")) submit = b;
    ASSERT_TRUE(title && body && tags && error && submit);

    // Three blanks count as no title. The check happens in the dialog, so nothing reaches the
    // server.
    QTest::keyClicks(title, QStringLiteral("   "));
    QTest::keyClicks(body, QStringLiteral("Words"));
    QTest::mouseClick(submit, Qt::LeftButton);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("Title and body are required."));
    EXPECT_EQ(calls("discussion.createPost"), 0u);

    // Only the title is typed again; "Words" is still in the body from the refused attempt and
    // goes out with the second.
    title->clear();
    QTest::keyClicks(title, QStringLiteral("  Maps of the north "));
    QTest::keyClicks(tags, QStringLiteral(" #Fantasy, world building"));
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialog->isClosed(); }));
    const Json sent = lastArgs("discussion.createPost");
    EXPECT_EQ(sent.at("title"), "Maps of the north");
    EXPECT_EQ(sent.at("body"), "Words");
    EXPECT_EQ(sent.at("tags"), Json::array({"fantasy", "world", "building"}));
    EXPECT_EQ(sent.at("authorId"), kMe.toString());
    // One event with the trimmed title: the refused attempt announced nothing.
    EXPECT_EQ(heard, std::vector<QString>{QStringLiteral("Submitted discussion post \"Maps of the north\" for review")});
    ASSERT_TRUE(waitUntil([&] {
        return calls("discussion.getPosts") > feedBefore && calls("discussion.getMyPosts") > mineBefore;
    }));
}

TEST_F(DiscussionsTabTest, AFailedPostShowsTheFailureAndKeepsTheFields) {
    begin({});
    // Set after begin, which registers a success for the same route.
    server.on("discussion.createPost", "A title has 1 to 200 characters.", 400);
    QTest::mouseClick(tab->newPostButton(), Qt::LeftButton);
    TessarineDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = window.findChild<TessarineDialog*>()) != nullptr; }));
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("newPostTitle")), QStringLiteral("T"));
    QTest::keyClicks(dialog->findChild<QPlainTextEdit*>(QStringLiteral("newPostBody")), QStringLiteral("B"));
    DialogActionButton* submit = nullptr;
    for (auto* b : dialog->findChildren<DialogActionButton*>())
        if (b->text() == QStringLiteral("Submit for Review")) submit = b;
    QTest::mouseClick(submit, Qt::LeftButton);
    auto* error = dialog->findChild<QLabel*>(QStringLiteral("newPostError"));
    ASSERT_TRUE(waitUntil([&] { return error->isVisible(); }));
    EXPECT_TRUE(error->text().contains(QStringLiteral("A title has 1 to 200 characters.")));
    EXPECT_FALSE(submit->isLoading());
    EXPECT_FALSE(dialog->isClosed());
    EXPECT_TRUE(heard.empty());
    dialog->closeWith(std::nullopt);
}

TEST_F(DiscussionsTabTest, TagsChosenFromATileKeepThePostOpenAndFromThePostCloseIt) {
    // Five tags, one more than a tile draws: "fantasy" can be clicked only in the open post, whose
    // chips show all five.
    begin({post(1, {"a", "b", "c", "d", "fantasy"}), post(2)});
    EXPECT_EQ(tab->postList()->tileLayout(0).chips.size(), 4u);
    clickTile(0);
    ASSERT_TRUE(tab->detailPanel());
    EXPECT_EQ(tab->detailPanel()->tagChips()->chips().size(), 5u);
    QTest::keyClicks(tab->searchField(), QStringLiteral("drag"));
    // Waits for the request with the full word before counting, so a late search request cannot
    // pass for the one the tag click makes.
    ASSERT_TRUE(waitUntil([&] { return lastArgs("discussion.getPosts").at("search") == "drag"; }));

    const std::size_t before = calls("discussion.getPosts");
    clickAt(tab->postList()->viewport(), tab->postList()->tileLayout(0).chips.at(1).box.center());
    // Choosing the tag also empties the search field, and both changes arrive in a single request:
    // tag b with a null search.
    ASSERT_TRUE(waitUntil([&] { return calls("discussion.getPosts") == before + 1; }));
    EXPECT_EQ(lastArgs("discussion.getPosts").at("tag"), "b");
    EXPECT_TRUE(lastArgs("discussion.getPosts").at("search").is_null());
    EXPECT_TRUE(tab->searchField()->text().isEmpty());
    EXPECT_EQ(tab->chosenTagLabel()->text(), QStringLiteral("b"));
    ASSERT_TRUE(tab->detailPanel());

    // Taken from the panel as it is now: the click closes the panel, so this pointer must not be
    // used after it.
    TagChipsWidget* chips = tab->detailPanel()->tagChips();
    clickAt(chips, chips->chips().at(4).box.center());
    ASSERT_TRUE(waitUntil([&] { return lastArgs("discussion.getPosts").at("tag") == "fantasy"; }));
    EXPECT_FALSE(tab->detailPanel());
    EXPECT_FALSE(tab->selectedPost());

    QTest::mouseClick(tab->clearTagButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return lastArgs("discussion.getPosts").at("tag").is_null(); }));
    EXPECT_FALSE(tab->chosenTagLabel()->isVisible());
}

TEST_F(DiscussionsTabTest, OnANarrowWindowTheOpenPostTakesThePlaceOfTheList) {
    begin({post(1)});
    window.resize(480, 760);
    // No layout ties the tab to the window, so it is resized by hand, as in begin.
    tab->resize(window.size());
    ASSERT_TRUE(waitUntil([&] { return tab->isNarrow(); }));
    QTest::keyClicks(tab->searchField(), QStringLiteral("x"));
    clickTile(0);
    ASSERT_TRUE(tab->detailPanel());
    EXPECT_FALSE(tab->header()->isVisible());
    EXPECT_FALSE(tab->postList()->isVisible());
    EXPECT_TRUE(tab->backButton()->isVisible());
    QTest::mouseClick(tab->backButton(), Qt::LeftButton);
    EXPECT_TRUE(tab->postList()->isVisible());
    EXPECT_TRUE(tab->header()->isVisible());
    EXPECT_EQ(tab->searchField()->text(), QStringLiteral("x"));
    // The list is back as soon as the click returns; the panel is only expected gone once pending
    // events have run.
    drainEvents();
    EXPECT_FALSE(tab->detailPanel());
}

TEST_F(DiscussionsTabTest, TheOpenPostShowsItsWordsAsTheyStandAndTakesComments) {
    begin({post(1, {}, false)});
    clickTile(0);
    PostDetailPanel* panel = tab->detailPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->bodyLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(panel->bodyLabel()->text(), QStringLiteral("<img src=http://127.0.0.1:9/x> <b>hi</b>"));
    // The count comes from the post, and the word stays plural even for one.
    EXPECT_EQ(panel->dividerLabel()->text(), QStringLiteral("1 COMMENTS"));
    auto* avatar = panel->findChild<AvatarCircle*>();
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->initials(), QStringLiteral("?"));
    EXPECT_TRUE(panel->findChildren<QLabel*>().size() > 0);
    bool anonymous = false;
    for (auto* l : panel->findChildren<QLabel*>()) anonymous = anonymous || l->text() == QStringLiteral("Anonymous");
    EXPECT_TRUE(anonymous);

    // Blanks and line breaks send nothing and stay in the field.
    QTest::keyClicks(panel->commentField(), QStringLiteral("  "));
    QTest::keyClick(panel->commentField(), Qt::Key_Return);
    QTest::mouseClick(panel->postButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(calls("discussion.createComment"), 0u);
    EXPECT_FALSE(panel->commentField()->toPlainText().isEmpty());

    DiscussionComment c;
    c.postId = tab->selectedPost()->id;
    c.authorId = kMe;
    c.body = "Nice";
    server.onJson("discussion.createComment", c.toJson());
    const std::size_t readBefore = calls("discussion.getComments");
    panel->commentField()->clear();
    QTest::keyClicks(panel->commentField(), QStringLiteral(" Nice "));
    QTest::mouseClick(panel->postButton(), Qt::LeftButton);
    // An empty field marks the send as done; until then, reading the last createComment call could
    // find none.
    ASSERT_TRUE(waitUntil([&] { return panel->commentField()->toPlainText().isEmpty(); }));
    EXPECT_EQ(lastArgs("discussion.createComment").at("body"), "Nice");
    // A comment written in the panel's own field answers the post itself, so no parent is named.
    EXPECT_TRUE(lastArgs("discussion.createComment").at("parentCommentId").is_null());
    EXPECT_EQ(heard, std::vector<QString>{QStringLiteral("Commented on \"Post 1\"")});
    ASSERT_TRUE(waitUntil([&] { return calls("discussion.getComments") > readBefore; }));
    // The divider keeps the count the post came with.
    EXPECT_EQ(panel->dividerLabel()->text(), QStringLiteral("1 COMMENTS"));
}

TEST_F(DiscussionsTabTest, TheQueueOfANonModeratorIsEmptyWithoutAskingTheServer) {
    begin({});
    // begin has canned answers for both queues, so the server would reply if asked; the zero
    // counts below show that no request was made.
    ModerationTab queue(container());
    queue.resize(900, 700);
    queue.show();
    ASSERT_TRUE(waitUntil([&] { return !queue.queuePage()->message().isEmpty(); }));
    EXPECT_EQ(queue.queuePage()->message(), QStringLiteral("No pending posts. Queue is clear."));
    queue.subTabs()->segment(1)->click();
    ASSERT_TRUE(waitUntil(
        [&] { return queue.queuePage()->message() == QStringLiteral("No pending comments. Queue is clear."); }));
    EXPECT_EQ(calls("discussion.getPendingPosts"), 0u);
    EXPECT_EQ(calls("discussion.getPendingComments"), 0u);
}

TEST_F(DiscussionsTabTest, AModeratorsCardsCutLongBodiesAndActAtOnce) {
    DiscussionPost longPost = post(5, {"x"});
    // 301 and 300 characters lie on the two sides of the cut: the first loses one and gains the
    // ellipsis, the second is shown whole.
    longPost.body = std::string(301, 'w');
    DiscussionPost shortPost = post(6, {}, false);
    shortPost.body = std::string(300, 's');
    server.onJson("discussion.getPendingPosts", jsonList(std::vector<DiscussionPost>{longPost, shortPost}));
    server.on("discussion.approvePost", "null");
    begin({}, true);
    // begin puts an empty queue on this route, so the two posts are registered after it and before
    // the queue tab is built.
    server.onJson("discussion.getPendingPosts", jsonList(std::vector<DiscussionPost>{longPost, shortPost}));
    ModerationTab queue(container());
    queue.resize(900, 700);
    queue.show();
    ASSERT_TRUE(waitUntil([&] { return queue.cards().size() == 2; }));
    auto bodyOf = [](PendingCard* card) { return card->findChild<QLabel*>(QStringLiteral("pendingBody"))->text(); };
    EXPECT_EQ(bodyOf(queue.cards().at(0)), QString(300, QLatin1Char('w')) + QChar(0x2026));
    EXPECT_EQ(bodyOf(queue.cards().at(1)), QString(300, QLatin1Char('s')));
    EXPECT_FALSE(queue.cards().at(1)->findChild<TagChipsWidget*>());
    EXPECT_EQ(queue.cards().at(1)->findChild<AvatarCircle*>()->initials(), QStringLiteral("?"));
    // No dialog comes between: this one click sends the approval, with the id of the card's post.
    QTest::mouseClick(queue.cards().at(0)->approveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return calls("discussion.approvePost") == 1; }));
    EXPECT_EQ(lastArgs("discussion.approvePost").at("postId"), longPost.id.toString());
    ASSERT_TRUE(waitUntil([&] { return heard == std::vector<QString>{QStringLiteral("Approved discussion post \"Post 5\"")}; }));
}

// The section follows the provider: each set is a change of sub-section made from outside, and the
// tab shown is told by its class or object name.
TEST_F(DiscussionsTabTest, TheSectionShowsTheTabOfTheSubSection) {
    begin({});
    SocialSection section(container());
    section.resize(900, 700);
    section.show();
    EXPECT_EQ(section.currentTab()->objectName(), QStringLiteral("authorsTab"));
    container().read(socialSubSectionProvider.notifier()).set(SocialSubSection::discussions);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<DiscussionsTab*>(section.currentTab()) != nullptr; }));
    container().read(socialSubSectionProvider.notifier()).set(SocialSubSection::moderation);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ModerationTab*>(section.currentTab()) != nullptr; }));
    container().read(socialSubSectionProvider.notifier()).set(SocialSubSection::myBlog);
    ASSERT_TRUE(waitUntil([&] { return section.currentTab()->objectName() == QStringLiteral("blogTab"); }));
}

}  // namespace tessarine_studio::discussions_tab_test
