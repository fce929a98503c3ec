// The blog tab, the post editor and the author directory against a canned server: what starting
// a blog sends, when "Save Settings" may be pressed, the rows' texts, what marks a post unsaved,
// the order of a save and a publish, a newer copy asked about, a post that cannot be loaded, and
// the directory's stars and links.

#include "features/social/authors_tab.h"
#include "features/social/blog_post_editor.h"
#include "features/social/blog_tab.h"
#include "features/social/social_widgets.h"

#include "core/providers/core_providers.h"
#include "core/providers/public_site.h"
#include "core/providers/tests/studio_test_support.h"
#include "features/world/tag_editor.h"
#include "ui/components/controls/toggle_switch.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "controller/rich_controller.h"
#include "document/document.h"

#include "protocol/definitions/author_profile.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tessarine_studio::blog_tabs_test {

using namespace tessarine_studio::testing;
using tessarine_client::AuthorProfile;
using tessarine_client::Blog;
using tessarine_client::BlogPost;
using tessarine_client::DateTime;
using tessarine_client::UuidValue;
using tessarine_testing::drainEvents;
using tessarine_testing::waitUntil;

// The ids are fixed so that records built by separate helpers refer to one another: blog() names
// kMe as its author and post() names kBlog as its blog. A test that needs another record beside
// these takes UuidValue::random() for it.
const UuidValue kMe = UuidValue::parse("aa000000-0000-4000-8000-0000000000a1");
const UuidValue kBlog = UuidValue::parse("bb000000-0000-4000-8000-0000000000a2");
const UuidValue kPost = UuidValue::parse("cc000000-0000-4000-8000-0000000000a3");

AuthorProfile me() {
    AuthorProfile p;
    p.id = kMe;
    p.authUserId = kUserId;
    p.penName = std::string("Mara");
    return p;
}

// The slug is not derived from the title here, so an address that ends in "/blog/notes" can only
// have been built from the slug.
Blog blog(bool isPublic = false) {
    Blog b;
    b.id = kBlog;
    b.authorId = kMe;
    b.title = "Desk Diary";
    b.slug = "notes";
    b.isPublic = isPublic;
    return b;
}

// Two things are the same for every caller: the id is kPost, and updatedAt is 1 May 2026, 10:00
// UTC. publishedAt stays unset even when the status passed is published, and the settings test
// relies on that. A test that wants two posts or a newer copy changes those fields itself.
BlogPost post(std::string body = "", tessarine_client::BlogPostStatus status = tessarine_client::BlogPostStatus::draft) {
    BlogPost p;
    p.id = kPost;
    p.blogId = kBlog;
    p.title = "Untitled Post";
    p.body = std::move(body);
    p.status = status;
    p.updatedAt = DateTime::utc(2026, 5, 1, 10);
    return p;
}

// Stands in for the browser: the addresses the studio asked to open.
class OpenedLinks : public QObject {
    Q_OBJECT
public:
    // Addresses are appended in the order they arrive, so comparing the whole list also shows that
    // nothing else was opened.
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices finds this by its name, "open", so it has to stay a slot taking one QUrl.
    // The .moc include at the end of the file supplies the meta-object code for it.
    void open(const QUrl& url) { urls << url; }
};

class BlogTabsTest : public StudioFixture {
protected:
    // The answers are canned before start(), so even the first read finds them. Without a blog the
    // server answers JSON null, which is what brings up the form for creating one. The overridden
    // site base keeps the expected addresses independent of the server's own address. Other routes
    // a test needs must be canned by the test.
    void begin(std::optional<Blog> mine, std::vector<BlogPost> posts) {
        server.onJson("blog.getMyBlog", mine ? mine->toJson() : Json(nullptr));
        server.onJson("blog.getMyPosts", jsonList(posts));
        start(true, true,
              {authorProfileProvider.overrideWithValue(me()),
               publicSiteBaseProvider.overrideWithValue(QStringLiteral("https://site.example"))});
        window.resize(1100, 800);
        window.show();
    }
    std::size_t calls(const std::string& route) { return server.calls(route).size(); }
    // Looks only at the most recent request. At least one must have arrived, since back() on an
    // empty list is undefined; the tests first wait for the call count.
    Json lastArgs(const std::string& route) { return tessarine_client::parseJson(server.calls(route).back().body); }
    // calls() knows one route at a time and can't tell which of two routes came first. This goes
    // through all requests together and keeps their sequence.
    std::vector<std::string> routes() {
        std::vector<std::string> out;
        for (const auto& r : server.peer.requests()) out.push_back(CannedServer::routeOf(r));
        return out;
    }
    QWidget window;
};

TEST_F(BlogTabsTest, StartingABlogSendsTheTrimmedTitleAndNoBlankDescription) {
    begin(std::nullopt, {});
    BlogTab tab(container(), &window);
    tab.resize(window.size());
    tab.show();
    ASSERT_TRUE(waitUntil([&] { return tab.createView() != nullptr; }));
    CreateBlogView* view = tab.createView();
    QTest::keyClicks(view->titleField(), QStringLiteral("   "));
    QTest::mouseClick(view->createButton(), Qt::LeftButton);
    drainEvents();
    // Zero means something only after drainEvents(): a request started by the click could
    // otherwise still be waiting in the event loop. The title typed so far is three spaces, which
    // counts as no title.
    EXPECT_EQ(calls("blog.createBlog"), 0u);
    server.onJson("blog.createBlog", blog().toJson());
    view->titleField()->clear();
    QTest::keyClicks(view->titleField(), QStringLiteral(" Notes from the Desk "));
    QTest::keyClicks(view->descriptionField(), QStringLiteral("   "));
    // Changed before the press, so that a read following the creation finds the new blog and not
    // the null canned in begin().
    server.onJson("blog.getMyBlog", blog().toJson());
    QTest::mouseClick(view->createButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return calls("blog.createBlog") == 1; }));
    // The title loses its outer spaces, a description of three spaces goes out as null, and so
    // does the slug, which was never entered.
    EXPECT_EQ(lastArgs("blog.createBlog").at("title"), "Notes from the Desk");
    EXPECT_TRUE(lastArgs("blog.createBlog").at("description").is_null());
    EXPECT_TRUE(lastArgs("blog.createBlog").at("slug").is_null());
    // The tab turns to the blog's management by itself.
    ASSERT_TRUE(waitUntil([&] { return tab.managementView() != nullptr; }));
}

TEST_F(BlogTabsTest, SettingsMaySaveOnceChangedAndTheAddressFollowsTheSlug) {
    BlogPost published = post("", tessarine_client::BlogPostStatus::published);
    published.title = "Out now";
    BlogPost dated = published;
    // post() always hands out kPost, so without a new id both rows would stand for the same post.
    dated.id = UuidValue::random();
    dated.title = "Dated";
    // Built from local time because the row shows the local calendar date. Given as 09:00 UTC
    // instead, a machine ten hours behind UTC would show 1 April, 23:00 of the day before, and the
    // expected "2026-04-02" would fail there.
    dated.publishedAt = DateTime::local(2026, 4, 2, 9, 0).toUtc();
    begin(blog(true), {published, dated});
    BlogTab tab(container(), &window);
    tab.resize(window.size());
    tab.show();
    ASSERT_TRUE(waitUntil([&] { return tab.managementView() && tab.managementView()->rows().size() == 2; }));
    BlogManagementView* view = tab.managementView();
    EXPECT_FALSE(view->saveButton()->isEnabled());
    EXPECT_EQ(view->addressLine()->text(), QStringLiteral("Visible at site.example/blog/notes"));
    // Put back as it was, the change still counts.
    QTest::keyClicks(view->slugField(), QStringLiteral("x"));
    // The address line follows the field as it is typed, before anything is saved.
    EXPECT_EQ(view->addressLine()->text(), QStringLiteral("Visible at site.example/blog/notesx"));
    QTest::keyClick(view->slugField(), Qt::Key_Backspace);
    EXPECT_TRUE(view->saveButton()->isEnabled());
    // The blog began as public, so this press turns it private. The address gives way to the
    // notice at once, and the same change is what later goes out as isPublic false.
    QTest::mouseClick(view->publicSwitch(), Qt::LeftButton);
    EXPECT_EQ(view->addressLine()->text(), QStringLiteral("Only you can see this blog"));

    // A failed save keeps the edits and the button.
    server.on("blog.updateBlog", "That address is taken.", 409);
    QTest::mouseClick(view->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return currentShellMessage(&window).startsWith(QStringLiteral("Error saving: ")); }));
    ASSERT_TRUE(waitUntil([&] { return view->saveButton()->isEnabled(); }));
    // Canning the route again replaces the 409 answer. The failed attempt stays in the record, so
    // the next press brings the count to 2.
    server.onJson("blog.updateBlog", blog(false).toJson());
    view->descriptionField()->setPlainText(QStringLiteral("  "));
    QTest::mouseClick(view->saveButton(), Qt::LeftButton);
    // Both conditions are needed: the count rises when the request reaches the server, while
    // settingsChanged() can fall only once the answer has come back.
    ASSERT_TRUE(waitUntil([&] { return calls("blog.updateBlog") == 2 && !view->settingsChanged(); }));
    EXPECT_FALSE(view->saveButton()->isEnabled());
    const Json sent = lastArgs("blog.updateBlog");
    EXPECT_TRUE(sent.at("description").is_null());
    EXPECT_EQ(sent.at("isPublic"), false);
    EXPECT_EQ(sent.at("slug"), "notes");

    // A published post without a time reads "Draft" under its title but is published.
    BlogPostRow* first = view->rows().at(0);
    EXPECT_EQ(first->subtitle()->text(), QStringLiteral("Draft"));
    EXPECT_EQ(first->chip()->text(), QStringLiteral("Published"));
    EXPECT_EQ(first->publishButton()->toolTip(), QStringLiteral("Unpublish"));
    EXPECT_EQ(view->rows().at(1)->subtitle()->text(), QStringLiteral("Published 2026-04-02"));
}

class EditorTest : public BlogTabsTest {
protected:
    // The post passed in must carry kPost, because that is the id the editor is told to look for.
    // EXPECT_TRUE is used since the fatal ASSERT macros work only in functions returning void, and
    // this one returns the editor.
    BlogPostEditor* open(BlogPost p) {
        begin(blog(), {p});
        editor = new BlogPostEditor(container(), kPost, &window);
        editor->resize(window.size());
        editor->show();
        EXPECT_TRUE(waitUntil([&] { return editor->isLoaded(); }));
        return editor;
    }
    // Null until open() or the test itself creates the editor. The window is its parent and
    // deletes it, so no test may delete it through this pointer and leave it dangling.
    BlogPostEditor* editor = nullptr;
};

TEST_F(EditorTest, OnlyContentEditsMakeThePostUnsaved) {
    open(post("Hello"));
    EXPECT_EQ(editor->titleField()->text(), QStringLiteral("Untitled Post"));
    // The stored body is plain words and no Delta JSON, so it becomes one paragraph, and a
    // paragraph ends in a newline.
    EXPECT_EQ(editor->controller().document().toPlainText(), QStringLiteral("Hello\n"));
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // A click into the body moves the caret: nothing to save.
    QTest::mouseClick(editor->bodyEditor(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
    drainEvents();
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    EXPECT_FALSE(editor->hasUnsavedChanges());
    // Blanks count as an edit and enable the button, although the excerpt is then sent as null.
    QTest::keyClicks(editor->excerptField(), QStringLiteral("   "));
    ASSERT_TRUE(waitUntil([&] { return editor->saveButton()->isEnabled(); }));
    // Unlike the title of a new blog, a post's title is sent exactly as it stands, here as two
    // spaces.
    editor->titleField()->setText(QStringLiteral("  "));
    server.onJson("blog.updatePost", post("Hello").toJson());
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return calls("blog.updatePost") == 1 && !editor->isDirty(); }));
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    const Json sent = lastArgs("blog.updatePost");
    EXPECT_EQ(sent.at("title"), "  ");
    EXPECT_TRUE(sent.at("excerpt").is_null());
    // The body is stored as Delta JSON from here on.
    EXPECT_EQ(tessarine_client::parseJson(sent.at("body").get<std::string>()), Json::array({{{"insert", "Hello\n"}}}));
}

TEST_F(EditorTest, PublishingSavesFirstAndANewerCopyIsAskedAbout) {
    open(post(""));
    QTest::keyClicks(editor->excerptField(), QStringLiteral("Short"));
    ASSERT_TRUE(waitUntil([&] { return editor->isDirty(); }));
    // Someone saved the post elsewhere since it was read.
    BlogPost newer = post("");
    // One day later than the 1 May the editor loaded. This difference in updatedAt is what makes
    // the copy on the server the newer one.
    newer.updatedAt = DateTime::utc(2026, 5, 2, 10);
    server.onJson("blog.getMyPosts", jsonList(std::vector<BlogPost>{newer}));
    server.onJson("blog.updatePost", newer.toJson());
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    TessarineDialog* ask = nullptr;
    // The assignment inside the condition is intended: the lambda keeps the dialog it found for
    // the lines below and tells waitUntil whether there was one.
    ASSERT_TRUE(waitUntil([&] { return (ask = window.findChild<TessarineDialog*>(QStringLiteral("overwritePostDialog"))); }));
    // Closing without a value counts as declining. Nothing is written, the edits stay unsaved, and
    // the button can be pressed again.
    ask->closeWith(std::nullopt);
    drainEvents();
    ASSERT_TRUE(waitUntil([&] { return editor->saveButton()->isEnabled(); }));
    EXPECT_EQ(calls("blog.updatePost"), 0u);
    EXPECT_TRUE(editor->isDirty());

    BlogPost published = newer;
    published.status = tessarine_client::BlogPostStatus::published;
    published.publishedAt = DateTime::utc(2026, 5, 2, 11);
    server.onJson("blog.publishPost", published.toJson());
    // The post is still unsaved at this point, so publishing has to go through the save and meets
    // the same question. This time it is closed with 1, which lets the save go ahead.
    QTest::mouseClick(editor->publishButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return (ask = window.findChild<TessarineDialog*>(QStringLiteral("overwritePostDialog"))); }));
    ask->closeWith(1);
    ASSERT_TRUE(waitUntil([&] { return editor->statusChip()->text() == QStringLiteral("Published"); }));
    EXPECT_EQ(editor->publishButton()->text(), QStringLiteral("Unpublish"));
    // The reads lie between the writes in the record, so they are left out. Comparing the whole
    // list then checks the order and also that each write was sent once.
    std::vector<std::string> writes;
    for (const auto& r : routes())
        if (r == "blog.updatePost" || r == "blog.publishPost") writes.push_back(r);
    EXPECT_EQ(writes, (std::vector<std::string>{"blog.updatePost", "blog.publishPost"}));
}

TEST_F(EditorTest, APostThatCannotBeLoadedSaysSoAndMayBeTriedAgain) {
    // The request itself succeeds here; the failure is that the list it returns doesn't contain
    // kPost.
    begin(blog(), {});
    editor = new BlogPostEditor(container(), kPost, &window);
    editor->show();
    ASSERT_TRUE(waitUntil([&] { return editor->failureText()->isVisible(); }));
    EXPECT_FALSE(editor->failureText()->text().isEmpty());
    server.onJson("blog.getMyPosts", jsonList(std::vector<BlogPost>{post("")}));
    // Drops the empty list that was already read, so the retry meets the list that now holds the
    // post.
    container().invalidate(myBlogPostsProvider);
    QTest::mouseClick(editor->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return editor->isLoaded(); }));
}

TEST_F(BlogTabsTest, TheDirectoryStarsFavouritesAndOpensOnlyWebLinks) {
    AuthorProfile bo;
    bo.id = UuidValue::random();
    bo.authUserId = UuidValue::random();
    bo.penName = std::string("Bo Marlow");
    // This link and the purchase link below carry schemes that must not be opened. Both are
    // clicked later, and only the blog's address may turn up in the list of opened links.
    bo.websiteUrl = std::string("javascript:alert(1)");
    tessarine_client::PublishedWork w;
    w.title = "Cellar";
    w.genre = std::string("Horror");
    w.purchaseUrl = std::string("file:///etc/passwd");
    bo.publishedWorks = tessarine_client::RecordList<tessarine_client::PublishedWork>{w};
    Blog boBlog = blog(true);
    boBlog.slug = "night-notes";
    bo.blog = boBlog;
    server.onJson("social.getPublicAuthors", jsonList(std::vector<AuthorProfile>{bo}));
    server.onJson("social.getPublicAuthorById", bo.toJson());
    server.onJson("social.getMyFavorites", Json::array());
    server.on("social.favoriteAuthor", "null");
    begin(std::nullopt, {});
    OpenedLinks opened;
    // The handler also takes the schemes that must stay shut. Without that, a wrongly opened
    // "javascript" or "file" link would go to the desktop and never show up in the list.
    for (const char* scheme : {"http", "https", "javascript", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &opened, "open");
    AuthorsTab tab(container(), &window);
    tab.resize(window.size());
    tab.show();
    ASSERT_TRUE(waitUntil([&] { return tab.list()->authorModel()->rowCount() == 1; }));
    EXPECT_EQ(tab.list()->authorModel()->genresAt(0), QStringLiteral("Horror"));
    // The click is aimed by geometry: tileLayout(0) gives the rectangles of the first tile, and
    // the viewport receives the press. The name opens the detail panel, while the star rectangle
    // used further down toggles the favourite.
    QTest::mouseClick(tab.list()->viewport(), Qt::LeftButton, Qt::NoModifier, tab.list()->tileLayout(0).name.center());
    ASSERT_TRUE(waitUntil([&] { return tab.detailPanel() && tab.detailPanel()->blogLink(); }));
    QTest::mouseClick(tab.detailPanel()->websiteLink(), Qt::LeftButton);
    QTest::mouseClick(tab.detailPanel()->buyButtons().at(0), Qt::LeftButton);
    QTest::mouseClick(tab.detailPanel()->blogLink(), Qt::LeftButton);
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl(QStringLiteral("https://site.example/blog/night-notes"))});
    // URL handlers hold for the whole process, so they are taken out again before other tests run
    // and before the receiver goes out of scope.
    for (const char* scheme : {"http", "https", "javascript", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));

    // The star of the tile favours; the marks follow the list read again.
    server.onJson("social.getMyFavorites", jsonList(std::vector<AuthorProfile>{bo}));
    QTest::mouseClick(tab.list()->viewport(), Qt::LeftButton, Qt::NoModifier, tab.list()->tileLayout(0).star.center());
    ASSERT_TRUE(waitUntil([&] { return tab.favoriteTiles().size() == 1; }));
    EXPECT_EQ(lastArgs("social.favoriteAuthor").at("favoritedAuthorId"), bo.id.toString());
    EXPECT_TRUE(tab.list()->authorModel()->isFavorite(bo.id));
    // The star was pressed on the tile, yet the open detail panel has to show the new state as
    // well.
    EXPECT_EQ(tab.detailPanel()->star()->toolTip(), QStringLiteral("Remove from favorites"));
}

}  // namespace tessarine_studio::blog_tabs_test

#include "blog_and_authors_tabs_test.moc"
