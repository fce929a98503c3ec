// The author's blog and the author directory in the whole studio against the local server. Ana
// starts her blog, gives it an address and makes it public, writes a post in its workspace tab
// (tags, bold, a link), saves, publishes, edits and closes the tab (the edit is saved), is asked
// before replacing a copy saved elsewhere, and deletes the post. In the directory she finds Bo by
// name and by genre (never the private Cara), opens his blog link (his website opens nothing) and
// stars him. Screenshots land in the build folder.

#include "signed_up_author.h"

#include "core/providers/navigation_provider.h"
#include "features/social/authors_tab.h"
#include "features/social/blog_post_editor.h"
#include "features/social/blog_tab.h"
#include "features/social/social_widgets.h"
#include "features/workspace/docking/dock_area.h"
#include "features/workspace/workspace_controller.h"
#include "features/workspace/workspace_section.h"
#include "features/world/tag_editor.h"
#include "shell/main_screen/main_content_frame.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "ui/components/controls/toggle_switch.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "controller/rich_controller.h"
#include "document/document.h"
#include "toolbar/link_dialogs.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/blog_records.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/json.h"

#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace blog_authors_e2e {

using namespace tessarine_studio;
using tessarine_testing::await;
using tessarine_testing::click;
using tessarine_testing::clickWhenShown;
using tessarine_testing::drainEvents;
using tessarine_testing::saveShot;
using tessarine_testing::SignedInClient;
using tessarine_testing::waitForServer;

// Drives the studio's own widgets with simulated clicks and keys, then asks the server through a
// signed-in client, so the outcome is judged by stored data as well as by the screen. The fixture
// fills two more accounts straight through their clients before the social pages are opened. One
// long test then carries its state from stage to stage: the id of the new post names the workspace
// tab that is closed later, and the post that survives the overwrite is the one deleted. Widgets
// and server answer in their own time, so the steps wait for a condition before they read a
// result.
const std::string kPassword = "a long enough password";

// Stands in for the browser: what the studio asked to open.
class Browser : public QObject {
    Q_OBJECT
public:
    // In the order they were asked for. It is not cleared during the test, so a later comparison
    // with one address also proves that earlier clicks opened nothing.
    QList<QUrl> opened;
public Q_SLOTS:
    // Qt calls this by its name, given as text when the handlers are set, so it has to stay a slot
    // called "open" that takes one QUrl.
    void open(const QUrl& url) { opened << url; }
};

// Adds to the signed-up author the lookups the test repeats and two further authors, one public
// and one private.
class BlogAuthorsE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    BlogAuthorsE2E() : SignedUpAuthorWithProject(Start{.email = "ana@example.org", .password = kPassword}) {}

    // Searches afresh on each call and answers null when no such widget shows; the test relies on
    // that null to see that the post editor has closed.
    template <typename T>
    T* shown() {
        return tessarine_testing::shownWidget<T>(studio.get());
    }
    // A fatal failure in here leaves only this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE again to stop the test itself.
    void openSocial(SocialSubSection entry) { ASSERT_NO_FATAL_FAILURE(tessarine_testing::openSocialTab(*studio, entry)); }
    // The cast gives null for any other kind of screen, so it is called only after "New Post" has
    // brought the workspace up.
    WorkspaceSection* workspace() {
        return dynamic_cast<WorkspaceSection*>(
            main()->contentFrame()->screenAt(contentPosition(TessarineSection::workspace)));
    }
    // Takes the value out of an optional without looking, so the blog must exist already. Before
    // it is created the test calls getMyBlog itself.
    tessarine_client::Blog myBlog() { return *await(client().blog.getMyBlog(profile().id)); }
    // Two requests each time, the blog for its id and then its posts. Nothing is remembered
    // between calls, so a wait that polls this sees a change as soon as the server has it.
    std::vector<tessarine_client::BlogPost> myPosts() {
        const auto posts = await(client().blog.getMyPosts(myBlog().id, 0));
        return {posts.begin(), posts.end()};
    }
    // Selects all of a line field and types the text over it.
    static void retype(QLineEdit* field, const QString& text) {
        // The keys need the focus first. With everything selected, the first typed character
        // replaces the old text; an empty text would type nothing and leave the old one standing.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    }
    // Both accounts follow the same order: register, sign in, read the profile through the
    // session's user id, then write with the profile's id. The sign-in cannot move down, as the
    // session it opens is what the profile lookup reads.
    void makeBo(SignedInClient& bo, SignedInClient& cara) {
        await(machine.server.registerAccount(bo.client, "bo@example.org", kPassword));
        bo.signIn("bo@example.org", kPassword);
        boProfile = *await(bo.client.author.getAuthorProfile(bo.session->currentSession()->authUserId));
        // The website is a script address, not a web address, so the test can see that the
        // directory does not open it. The final true makes the profile public.
        await(bo.client.author.updateProfile(boProfile.id, "Bo Marlow", std::nullopt, std::string("Stories of the night"),
                                             std::string("javascript:alert(1)"), true));
        // Chosen for the line the directory shows: the second Fantasy is dropped as a repeat, the
        // work without a genre is passed over, and Mystery falls away as the fourth, which leaves
        // "Fantasy · Horror · Romance". Sorting by name would have put Mystery before Romance, so
        // the order is checked too.
        const std::vector<std::optional<std::string>> genres = {"Fantasy", "Horror", "Fantasy", std::nullopt,
                                                                "Romance", "Mystery"};
        int n = 0;
        for (const auto& g : genres) {
            tessarine_client::PublishedWork w;
            w.authorId = boProfile.id;
            w.title = "Work " + std::to_string(++n);
            w.genre = g;
            // The counter was raised for the title just above, so "Work 1" gets 2001 and the sixth
            // work 2006.
            w.year = 2000 + n;
            (void)await(bo.client.social.addPublishedWork(boProfile.id, w));
        }
        // Created without an address and private as far as the test cares; the update that follows
        // sets "night-notes" and the public flag, and the blog link checked later is built from
        // that address.
        const auto blog = await(bo.client.blog.createBlog(boProfile.id, "Night Notes", std::nullopt, std::nullopt));
        (void)await(bo.client.blog.updateBlog(boProfile.id, blog.id, "Night Notes", std::nullopt, "night-notes", true));

        await(machine.server.registerAccount(cara.client, "cara@example.org", kPassword));
        cara.signIn("cara@example.org", kPassword);
        caraProfile = *await(cara.client.author.getAuthorProfile(cara.session->currentSession()->authUserId));
        // Cara would match both searches: her pen name and her text contain "Bo", and her one work
        // is Horror. Only the final false, which keeps her profile private, explains her absence
        // from the results.
        await(cara.client.author.updateProfile(caraProfile.id, "Bo's Shadow", std::nullopt, std::string("Bo fan"),
                                               std::nullopt, false));
        tessarine_client::PublishedWork hidden;
        hidden.authorId = caraProfile.id;
        hidden.title = "Hidden";
        hidden.genre = std::string("Horror");
        (void)await(cara.client.social.addPublishedWork(caraProfile.id, hidden));
    }

    // Both are read before makeBo updates the profiles, so the names and flags in them are old.
    // Use them for their ids.
    tessarine_client::AuthorProfile boProfile;
    tessarine_client::AuthorProfile caraProfile;
};

TEST_F(BlogAuthorsE2E, ABlogIsWrittenPublishedAndDeletedAndTheDirectoryShowsPublicAuthorsOnly) {
    SignedInClient bo(machine.server.address());
    SignedInClient cara(machine.server.address());
    ASSERT_NO_FATAL_FAILURE(makeBo(bo, cara));

    // ---- My Blog: starting it.
    ASSERT_NO_FATAL_FAILURE(openSocial(SocialSubSection::myBlog));
    BlogTab* tab = nullptr;
    // The view for starting a blog is there only while the author has none; once the blog is
    // created the same tab offers the management view instead.
    ASSERT_TRUE(waitForServer([&] { return (tab = shown<BlogTab>()) && tab->createView(); }));
    CreateBlogView* create = tab->createView();
    click(create->createButton());
    // Lets work queued by the click run, so that a request sent for the blank title would be on
    // its way before the server is asked.
    drainEvents();
    EXPECT_FALSE(await(client().blog.getMyBlog(profile().id))) << "a blank title sends nothing";
    saveShot(*main(), QStringLiteral("blog_start"));
    QTest::keyClicks(create->titleField(), QStringLiteral("Notes from the Desk"));
    click(create->createButton());
    ASSERT_TRUE(waitForServer([&] { return tab->managementView() != nullptr; }));
    // A description left blank is stored as absent, not as an empty text.
    EXPECT_FALSE(myBlog().description.has_value());

    // The address and the switch, then "Save Settings".
    BlogManagementView* manage = tab->managementView();
    EXPECT_FALSE(manage->saveButton()->isEnabled());
    retype(manage->slugField(), QStringLiteral("desk-notes"));
    click(manage->publicSwitch());
    // The line follows the field and the switch before anything is saved.
    EXPECT_EQ(manage->addressLine()->text(), QStringLiteral("Visible at 127.0.0.1/blog/desk-notes"));
    click(manage->saveButton());
    ASSERT_TRUE(waitForServer([&] { return myBlog().slug == "desk-notes" && myBlog().isPublic; }));
    // The server can hold the new values before its answer reaches the view, so the button is
    // waited for separately. It goes dull again because the saved values are now the ones edits
    // are compared with.
    ASSERT_TRUE(waitForServer([&] { return !manage->saveButton()->isEnabled(); }));
    saveShot(*main(), QStringLiteral("blog_settings"));

    // ---- "New Post": the workspace shows its tab.
    click(manage->newPostButton());
    BlogPostEditor* editor = nullptr;
    // The editor can show before its post has arrived, and the post is read through a pointer just
    // below, so both conditions are needed.
    ASSERT_TRUE(waitForServer([&] { return (editor = shown<BlogPostEditor>()) && editor->isLoaded(); }));
    EXPECT_EQ(main()->currentSection(), TessarineSection::workspace);
    const auto postId = editor->post()->id;
    // The workspace knows the tab by this text. It depends on the post's id alone, so it still
    // fits when the same post is opened again later.
    const QString tabId = QStringLiteral("blogPost:") + tessarine_testing::idTextOf(postId);
    QTabBar* bar = workspace()->dockArea()->tabBarFor(tabId);
    ASSERT_TRUE(bar);
    bool titled = false;
    for (int i = 0; i < bar->count(); ++i) titled = titled || bar->tabText(i) == QStringLiteral("Untitled Post");
    EXPECT_TRUE(titled);
    EXPECT_FALSE(editor->saveButton()->isEnabled());

    retype(editor->titleField(), QStringLiteral("First light"));
    QLineEdit* tagInput = editor->tagEditor()->input();
    QTest::keyClicks(tagInput, QStringLiteral("craft"));
    QTest::keyClick(tagInput, Qt::Key_Return);
    // A comma ends a tag just as Return does, and is not kept in it: "voice," becomes "voice".
    QTest::keyClicks(tagInput, QStringLiteral("voice,"));
    EXPECT_EQ(editor->tagEditor()->tags(), (std::vector<std::string>{"craft", "voice"}));
    // Bold, then plain words, then one of them made a link through the toolbar.
    QWidget* body = editor->bodyEditor();
    QTest::mouseClick(body, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    // Switches bold on for what is typed next; the same keys after "Dawn" switch it off, so only
    // that word is bold.
    QTest::keyClick(body, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(body, QStringLiteral("Dawn"));
    QTest::keyClick(body, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(body, QStringLiteral(" comes early"));
    // The cursor stands at the end of " comes early", so five steps left with Shift select the
    // five letters of "early", the words the link will cover.
    for (int i = 0; i < 5; ++i) QTest::keyClick(body, Qt::Key_Left, Qt::ShiftModifier);
    rich_text_editor::RichToolbarLinkStyleButton* linkButton = editor->findChild<rich_text_editor::RichToolbarLinkStyleButton*>();
    ASSERT_TRUE(linkButton);
    click(linkButton);
    rich_text_editor::LinkDialog* link = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        for (auto* d : studio->findChildren<rich_text_editor::LinkDialog*>())
            if (d->isVisible()) link = d;
        return link != nullptr;
    }));
    QTest::keyClicks(link->linkField(), QStringLiteral("https://example.org/dawn"));
    click(link->okButton());
    ASSERT_TRUE(waitForServer([&] { return editor->saveButton()->isEnabled(); }));
    saveShot(*main(), QStringLiteral("post_editor"));
    click(editor->saveButton());
    ASSERT_TRUE(waitForServer([&] { return !myPosts().empty() && myPosts()[0].title == "First light"; }));
    const std::string stored = myPosts()[0].body;
    // The body is stored as the text of a JSON array. The searches below look in that raw text, so
    // the one for bold holds only while no space is written after the colon.
    const auto ops = tessarine_client::parseJson(stored);
    ASSERT_TRUE(ops.is_array()) << stored;
    EXPECT_NE(stored.find("\"bold\":true"), std::string::npos) << stored;
    EXPECT_NE(stored.find("https://example.org/dawn"), std::string::npos) << stored;
    EXPECT_EQ(myPosts()[0].tags, (std::vector<std::string>{"craft", "voice"}));

    // Publish: the chip follows the server.
    click(editor->publishButton());
    ASSERT_TRUE(waitForServer([&] { return editor->statusChip()->text() == QStringLiteral("Published"); }));
    EXPECT_EQ(editor->publishButton()->text(), QStringLiteral("Unpublish"));
    // The publication time is also needed further on, where the list's date is worked out from it
    // without another check.
    ASSERT_TRUE(myPosts()[0].publishedAt);

    // An edit, then the tab closed: the edit is saved.
    QTest::keyClicks(editor->excerptField(), QStringLiteral("Morning pages"));
    // The close must come after the editor has noticed the edit, or there would be nothing for it
    // to save.
    ASSERT_TRUE(waitForServer([&] { return editor->isDirty(); }));
    // The tab still bears the title it opened with, although the post is now called "First light",
    // so the old title is what finds it. The answer is -1 when no tab has it.
    const int index = [&] {
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == QStringLiteral("Untitled Post")) return i;
        return -1;
    }();
    ASSERT_GE(index, 0);
    // Null when the bar puts no button on that side; the tab is then closed through the controller
    // by its id.
    QWidget* closeButton = bar->tabButton(index, QTabBar::RightSide);
    if (closeButton) click(closeButton);
    else workspace()->controller().closeTab(tabId);
    ASSERT_TRUE(waitForServer([&] { return myPosts()[0].excerpt == std::optional<std::string>("Morning pages"); }));
    ASSERT_TRUE(waitForServer([&] { return shown<BlogPostEditor>() == nullptr; }));

    // The list says when it was published, on the author's calendar.
    ASSERT_NO_FATAL_FAILURE(openSocial(SocialSubSection::myBlog));
    ASSERT_TRUE(waitForServer([&] {
        auto* t = shown<BlogTab>();
        return t && t->managementView() && t->managementView()->rows().size() == 1;
    }));
    manage = shown<BlogTab>()->managementView();
    // The stored moment is turned into local time before the date is taken. At 23:30 UTC, for
    // example, an author two hours ahead already has the next day, and the row must show that one.
    const QString today = myPosts()[0].publishedAt->toQDateTime().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(manage->rows().at(0)->subtitle()->text(), QStringLiteral("Published ") + today);
    EXPECT_EQ(manage->rows().at(0)->chip()->text(), QStringLiteral("Published"));
    saveShot(*main(), QStringLiteral("blog_posts"));

    // A second client saves a newer copy: "Save" asks first.
    // The list may be read again as it opens: the row's button is clicked once it shows.
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(
        [&]() -> QWidget* {
            auto* t = shown<BlogTab>();
            return t && t->managementView() && t->managementView()->rows().size() == 1
                       ? t->managementView()->rows().at(0)->editButton()
                       : nullptr;
        },
        "the post's Edit"));
    // The editor has to hold its copy before the other client writes. Loaded afterwards, it would
    // already have the newer one and saving would raise no question.
    ASSERT_TRUE(waitForServer([&] { return (editor = shown<BlogPostEditor>()) && editor->isLoaded(); }));
    SignedInClient elsewhere(machine.server.address());
    elsewhere.signIn(email(), password());
    // The post is read first so that the update can send its body, tags and excerpt back
    // unchanged; only the title differs.
    const auto theirs = myPosts()[0];
    (void)await(elsewhere.client.blog.updatePost(theirs.id, "From the laptop", theirs.body, theirs.tags, theirs.excerpt));
    retype(editor->titleField(), QStringLiteral("From the desk"));
    ASSERT_TRUE(waitForServer([&] { return editor->saveButton()->isEnabled(); }));
    click(editor->saveButton());
    TessarineDialog* ask = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        return (ask = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Newer copy on the server")));
    }));
    saveShot(*main(), QStringLiteral("post_overwrite"));
    click(tessarine_testing::buttonLabelled(ask, QStringLiteral("Overwrite")));
    ASSERT_TRUE(waitForServer([&] { return myPosts()[0].title == "From the desk"; }));
    workspace()->controller().closeTab(tabId);

    // Deleting asks first. The list read before the overwrite may still be on screen: wait for the
    // re-read that carries the new title.
    ASSERT_NO_FATAL_FAILURE(openSocial(SocialSubSection::myBlog));
    ASSERT_TRUE(waitForServer([&] {
        auto* t = shown<BlogTab>();
        return t && t->managementView() && t->managementView()->rows().size() == 1 &&
               t->managementView()->rows().at(0)->post().title == "From the desk";
    }));
    ASSERT_NO_FATAL_FAILURE(clickWhenShown(
        [&]() -> QWidget* {
            auto* t = shown<BlogTab>();
            return t && t->managementView() && t->managementView()->rows().size() == 1
                       ? t->managementView()->rows().at(0)->deleteButton()
                       : nullptr;
        },
        "the post's Delete"));
    QMessageBox* confirm = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (confirm = shown<QMessageBox>()) != nullptr; }));
    EXPECT_EQ(confirm->text(), QStringLiteral("Delete \"From the desk\"? This cannot be undone."));
    QAbstractButton* yes = nullptr;
    for (QAbstractButton* b : confirm->buttons())
        if (b->text() == QStringLiteral("Delete")) yes = b;
    ASSERT_TRUE(yes);
    click(yes);
    ASSERT_TRUE(waitForServer([&] { return myPosts().empty(); }));

    // ---- The directory: by name, by genre, never the private author.
    Browser browser;
    ASSERT_NO_FATAL_FAILURE(openSocial(SocialSubSection::authors));
    AuthorsTab* authors = nullptr;
    // The list was read when the studio started, before Bo went public: a search reads it again.
    ASSERT_TRUE(waitForServer([&] { return (authors = shown<AuthorsTab>()) != nullptr; }));
    // Reads the rows as the list shows them, in order. Comparing with a list of one name therefore
    // also fails on any extra author.
    auto names = [&] {
        QStringList out;
        for (int i = 0; i < authors->list()->authorModel()->rowCount(); ++i)
            out << authors->list()->authorModel()->data(authors->list()->authorModel()->index(i), Qt::DisplayRole).toString();
        return out;
    };
    QTest::keyClicks(authors->searchField(), QStringLiteral("Bo"));
    ASSERT_TRUE(waitForServer([&] { return names() == QStringList{QStringLiteral("Bo Marlow")}; })) << names().join(u',').toStdString();
    EXPECT_EQ(authors->list()->authorModel()->genresAt(0), QStringLiteral("Fantasy \u00b7 Horror \u00b7 Romance"));
    // The name search is emptied first, so that the genre alone decides what is listed. Backspace
    // removes the selection, which typing an empty text would not do.
    authors->searchField()->setFocus();
    QTest::keyClick(authors->searchField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(authors->searchField(), Qt::Key_Backspace);
    // The genre is picked by stepping down with the keys, and the loop ends when "Horror" is
    // current, so that genre has to be among the choices.
    authors->genreChoice()->setFocus();
    while (authors->genreChoice()->currentText() != QStringLiteral("Horror")) QTest::keyClick(authors->genreChoice(), Qt::Key_Down);
    ASSERT_TRUE(waitForServer([&] { return names() == QStringList{QStringLiteral("Bo Marlow")}; })) << names().join(u',').toStdString();
    // Asks the server for Cara by her id, which shows that it withholds her profile itself and
    // that the list is not merely leaving her out.
    EXPECT_TRUE(await(client().social.getPublicAuthorById(caraProfile.id)) == std::nullopt);

    // Bo's profile: the blog link opens his public page; his website is no web address.
    QTest::mouseClick(authors->list()->viewport(), Qt::LeftButton, Qt::NoModifier, authors->list()->tileLayout(0).name.center());
    ASSERT_TRUE(waitForServer([&] { return authors->detailPanel() && authors->detailPanel()->blogLink(); }));
    {
        // Qt keeps these handlers for the whole program and calls the given object, so they are
        // removed when the block ends, also when a failed assertion leaves early. The script
        // scheme is included so that opening Bo's website would be recorded too.
        struct Handlers {
            explicit Handlers(Browser* b) {
                for (const char* scheme : {"http", "https", "javascript"})
                    QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), b, "open");
            }
            ~Handlers() {
                for (const char* scheme : {"http", "https", "javascript"})
                    QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
            }
        } handlers(&browser);
        // Not shown as a link either: it would not open.
        EXPECT_NE(authors->detailPanel()->websiteLink()->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(authors->detailPanel()->websiteLink(), Qt::LeftButton);
        EXPECT_TRUE(browser.opened.isEmpty());
        QTest::mouseClick(authors->detailPanel()->blogLink(), Qt::LeftButton);
        // One entry and no more: the click on the website added nothing before it.
        EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://127.0.0.1/blog/night-notes"))});
    }

    // The star adds Bo to the favourites, and again takes him out.
    auto favourites = [&] {
        std::vector<std::string> out;
        // A missing pen name becomes an empty text, so such an author still counts and would fail
        // the comparison.
        for (const auto& p : await(client().social.getMyFavorites(profile().id))) out.push_back(p.penName.value_or(""));
        return out;
    };
    // The click goes to the list's viewport, at the middle of the star in row 0. That row is Bo,
    // as the genre still leaves him alone in the list; the name in the same row opens the profile
    // instead.
    QTest::mouseClick(authors->list()->viewport(), Qt::LeftButton, Qt::NoModifier, authors->list()->tileLayout(0).star.center());
    ASSERT_TRUE(waitForServer([&] { return authors->favoriteTiles().size() == 1; }));
    EXPECT_EQ(favourites(), std::vector<std::string>{"Bo Marlow"});
    saveShot(*main(), QStringLiteral("directory"));
    QTest::mouseClick(authors->list()->viewport(), Qt::LeftButton, Qt::NoModifier, authors->list()->tileLayout(0).star.center());
    ASSERT_TRUE(waitForServer([&] { return authors->favoriteTiles().isEmpty(); }));
    EXPECT_TRUE(favourites().empty());

    // A narrow window: the profile alone with its way back (shown in a phone-sized window of its
    // own, as the studio's window goes no narrower than its widest section).
    QWidget phone;
    phone.resize(480, 820);
    auto* layout = new QVBoxLayout(&phone);
    layout->setContentsMargins(0, 0, 0, 0);
    // Works on the studio's own container, so it has the same signed-in author. The window is its
    // parent and deletes it at the end of the test, before the fixture is taken down.
    auto* narrow = new AuthorsTab(container(), &phone);
    layout->addWidget(narrow);
    phone.show();
    // The narrow layout is settled only once the window has its size, and the row must be loaded
    // before its place can be clicked.
    ASSERT_TRUE(waitForServer([&] { return narrow->isNarrow() && narrow->list()->authorModel()->rowCount() == 1; }));
    QTest::mouseClick(narrow->list()->viewport(), Qt::LeftButton, Qt::NoModifier, narrow->list()->tileLayout(0).name.center());
    ASSERT_TRUE(waitForServer([&] { return narrow->detailPanel() && narrow->detailPanel()->blogLink() && narrow->backButton()->isVisible(); }));
    // In the narrow layout the profile takes the list's place, and the back button brings the list
    // back.
    EXPECT_FALSE(narrow->list()->isVisible());
    saveShot(phone, QStringLiteral("narrow_profile"));
    click(narrow->backButton());
    ASSERT_TRUE(waitForServer([&] { return narrow->list()->isVisible(); }));
}

}  // namespace blog_authors_e2e

#include "blog_authors_e2e_test.moc"
