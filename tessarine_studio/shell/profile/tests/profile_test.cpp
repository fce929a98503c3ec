// The profile card's menu and looks, the start and end of an administrator's view as another
// author (search, controller, banner), and the edit-profile dialog's save against a canned server.

#include "shell/main_screen/tests/shell_test_support.h"

#include "fake_file_dialogs.h"

#include "core/providers/impersonation_provider.h"
#include "core/state/provider_container.h"
#include "shell/profile/edit_profile_dialog.h"
#include "shell/profile/impersonate_author_dialog.h"
#include "shell/profile/impersonation_banner.h"
#include "shell/profile/profile_card.h"
#include "shell/profile/profile_menu.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/json.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionMenuItem>
#include <QTimer>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using namespace testing;
using tessarine_client::AuthorProfile;
using tessarine_client::Json;
using tessarine_client::PublishedWork;
using tessarine_client::testing::PeerResponse;

// An exclamation mark after a label stands for a destructive entry, so one comparison checks
// labels, order and that flag.
QStringList labels(const std::vector<ProfileMenuEntry>& entries) {
    QStringList out;
    for (const auto& e : entries) out << e.label + (e.destructive ? QStringLiteral("!") : QString());
    return out;
}

// The administrator's entry may appear only for a successful yes. The last case carries both an
// error and an earlier true, which shows that the error wins over the kept value.
TEST(ProfileMenu, EntriesFollowTheAdministratorAnswer) {
    const QStringList plain{QStringLiteral("Edit Profile"), QStringLiteral("Log Out!")};
    const QStringList admin{QStringLiteral("Edit Profile"), QStringLiteral("Impersonate Author"),
                            QStringLiteral("Log Out!")};
    const struct {
        const char* name;
        AsyncValue<bool> answer;
        QStringList entries;
    } cases[] = {
        {"no answer yet", AsyncValue<bool>::loading(), plain},
        {"administrator", AsyncValue<bool>::data(true), admin},
        {"author", AsyncValue<bool>::data(false), plain},
        {"check failed", AsyncValue<bool>::error(std::make_exception_ptr(std::runtime_error("403"))), plain},
        {"failed again after a yes",
         AsyncValue<bool>::error(std::make_exception_ptr(std::runtime_error("403")), AsyncValue<bool>::data(true)),
         plain},
    };
    for (const auto& c : cases) EXPECT_EQ(labels(profileMenuEntries(c.answer)), c.entries) << c.name;
}

TEST(ProfileMenu, LogOutHasItsLabelInTheWarningRedAndTheOthersKeepTheMenuInk) {
    ProfileMenu menu;
    QAction* edit = menu.addAction(QStringLiteral("Edit Profile"));
    QAction* logOut = menu.addAction(QStringLiteral("Log Out"));
    ProfileMenu::markDestructive(logOut);
    const QColor ink = menu.palette().color(QPalette::Text);
    EXPECT_EQ(menu.styleOptionOf(edit).palette.color(QPalette::Text), ink);
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        EXPECT_EQ(menu.styleOptionOf(logOut).palette.color(role), QColor(0xF8, 0x71, 0x71)) << role;
    // Recolouring must leave the rest of the base class's option intact, here the label.
    EXPECT_EQ(menu.styleOptionOf(logOut).text, QStringLiteral("Log Out"));
}

TEST(ProfileMenu, CardNameAndPresenceDot) {
    AuthorProfile named;
    named.penName = std::string("Ada");
    AuthorProfile blank;
    blank.penName = std::string();
    AuthorProfile none;
    EXPECT_EQ(profileCardName(&named), QStringLiteral("Ada"));
    EXPECT_EQ(profileCardName(&blank), QStringLiteral("Unknown"));
    EXPECT_EQ(profileCardName(&none), QStringLiteral("Unknown"));
    EXPECT_EQ(profileCardName(nullptr), QStringLiteral("Unknown"));
    const QColor green = presenceDotColor(QStringLiteral("active"));
    const QColor yellow = presenceDotColor(QStringLiteral("idle"));
    // Compares channels instead of exact values, so the shades may be adjusted while green and
    // yellow remain recognisable.
    EXPECT_GT(green.green(), green.red());
    EXPECT_GT(yellow.red(), yellow.blue());
    EXPECT_NE(green, yellow);
    for (const char* other : {"offline", "", "away"})
        EXPECT_EQ(presenceDotColor(QString::fromLatin1(other)), TessarineColors::softInk) << other;
}

// A null pointer leaves the pen name unset, while an empty string sets an empty one; the
// placeholder must cover both.
AuthorProfile author(const char* penName) {
    AuthorProfile p;
    if (penName) p.penName = std::string(penName);
    return p;
}

// A search whose answers the test gives by hand, in any order.
struct HandSearch {
    // asked[i] and answers[i] belong to the same search, as each call appends one entry to both.
    std::vector<QString> asked;
    std::vector<std::shared_ptr<Completer<AuthorSearch::Profiles>>> answers;
    AuthorSearch::SearchFn fn() {
        // Uses this only before it suspends; afterwards it needs just its own answer. A search
        // destroyed with an answer outstanding takes this function with it, so nothing captured
        // may be read after the co_await.
        return [this](QString query) -> QCoro::Task<AuthorSearch::Profiles> {
            asked.push_back(query);
            auto answer = std::make_shared<Completer<AuthorSearch::Profiles>>();
            answers.push_back(answer);
            co_return co_await answer->task();
        };
    }
};

QStringList names(const AuthorSearch& search) {
    QStringList out;
    for (const auto& p : search.results()) out << penNameOrPlaceholder(p);
    return out;
}

TEST(AuthorSearchTest, TypingWithinTheWaitSendsOneSearchForTheLastText) {
    // Declared before the search, so it is destroyed after it; fn() keeps a pointer to it.
    HandSearch hand;
    AuthorSearch search(hand.fn());
    search.queryChanged(QStringLiteral("ja"));
    search.queryChanged(QStringLiteral("jan"));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !hand.asked.empty(); }));
    // Lets pending events run, so that an extra search already queued would be counted below.
    drainEvents();
    EXPECT_EQ(hand.asked, std::vector<QString>{QStringLiteral("jan")});
    EXPECT_TRUE(search.loading());
    hand.answers[0]->complete({author("Jan"), author(nullptr)});
    // complete() resumes the waiting coroutine at once, so the result is checked without running
    // the event loop.
    EXPECT_FALSE(search.loading());
    EXPECT_EQ(names(search), (QStringList{QStringLiteral("Jan"), QStringLiteral("(no pen name)")}));
}

TEST(AuthorSearchTest, OnlyTheLatestSearchIsAppliedWhateverTheOrderOfAnswers) {
    HandSearch hand;
    AuthorSearch search(hand.fn());
    // search() is called directly to leave out the timer, which makes the order of the requests
    // fixed.
    search.search(QStringLiteral("a"));
    search.search(QStringLiteral("  b "));
    ASSERT_EQ(hand.asked, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    // The newer search is answered first; the older answer, arriving last, must not replace Bea by
    // Al.
    hand.answers[1]->complete({author("Bea")});
    hand.answers[0]->complete({author("Al")});
    EXPECT_EQ(names(search), QStringList{QStringLiteral("Bea")});
    // A stale failure is dropped too; the latest one shows instead of the results it keeps.
    search.search(QStringLiteral("c"));
    search.search(QStringLiteral("d"));
    // Indexes 2 and 3 are the searches for c and d; the failure of c comes after d has started and
    // is therefore dropped.
    hand.answers[2]->fail("late");
    EXPECT_FALSE(search.error());
    hand.answers[3]->fail("server gone");
    ASSERT_TRUE(search.error());
    EXPECT_EQ(*search.error(), QStringLiteral("Search failed: server gone"));
    EXPECT_EQ(names(search), QStringList{QStringLiteral("Bea")});
    // Blanks ask nothing and clear the list and the error.
    search.search(QStringLiteral("   "));
    EXPECT_EQ(hand.asked.size(), 4u);
    EXPECT_TRUE(search.results().empty());
    EXPECT_FALSE(search.error());
    EXPECT_FALSE(search.loading());
}

TEST(AuthorSearchTest, AnAnswerAfterTheDialogClosedChangesNothing) {
    HandSearch hand;
    auto search = std::make_unique<AuthorSearch>(hand.fn());
    search->search(QStringLiteral("jan"));
    // Destroyed while the request is open, so the completion below resumes a coroutine whose
    // search is gone.
    search.reset();
    hand.answers[0]->complete({author("Jan")});  // nothing to crash into
    SUCCEED();
}

class ImpersonationTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.profile = AsyncValue<Profile>::data(author("Admin"));
        container = std::make_unique<ProviderContainer>(env.overrides());
        env.server.handler = [this](const std::string& route, const Json&) -> std::optional<PeerResponse> {
            // startStatus is read at each request, so a test can switch between failure and
            // success half-way.
            if (route == "admin.logImpersonationStart") return PeerResponse{startStatus, "null"};
            return PeerResponse{404, R"({"message":"no route"})"};
        };
    }
    ImpersonationController& controller() { return container->read(impersonatedProfileProvider.notifier()); }

    // Members are destroyed in reverse order, so the container goes before the environment it was
    // built from.
    ShellTestEnv env;
    std::unique_ptr<ProviderContainer> container;
    int startStatus = 200;
};

TEST_F(ImpersonationTest, StartRecordsFirstAndAFailedRecordChangesNothing) {
    const int loadsBefore = *env.projectLoads;
    (void)container->read(initialLoadProvider);
    AuthorProfile jan = author("Jan");
    startStatus = 500;
    // The refused record must surface as an exception from start(), and the view must still be
    // unset after it.
    EXPECT_ANY_THROW(tessarine_testing::waitForTask(controller().start(jan), std::chrono::seconds(20)));
    EXPECT_FALSE(container->read(impersonatedProfileProvider));
    startStatus = 200;
    tessarine_testing::waitForTask(controller().start(jan), std::chrono::seconds(20));
    ASSERT_TRUE(container->read(impersonatedProfileProvider));
    EXPECT_EQ(container->read(impersonatedProfileProvider)->id, jan.id);
    // The current project is loaded again for the viewed author, and again after the end.
    (void)container->read(initialLoadProvider);
    // One load came from the read above and one from the read after the start, so the count grew
    // by at least 2.
    EXPECT_GE(*env.projectLoads, loadsBefore + 2);
    const int afterStart = *env.projectLoads;
    controller().stop();
    (void)container->read(initialLoadProvider);
    EXPECT_FALSE(container->read(impersonatedProfileProvider));
    // Counted from after the start, the end adds exactly one load.
    EXPECT_EQ(*env.projectLoads, afterStart + 1);
    // One refused and one accepted record; stop() sends none.
    EXPECT_EQ(std::count(env.server.routes.begin(), env.server.routes.end(), "admin.logImpersonationStart"), 2);
}

TEST_F(ImpersonationTest, EveryEndOfASessionEndsTheViewAndTheAdminCheck) {
    controller().enter(author("Jan"));
    ASSERT_TRUE(container->read(impersonatedProfileProvider));
    endImpersonation(*container);
    EXPECT_FALSE(container->read(impersonatedProfileProvider));
}

TEST_F(ImpersonationTest, BannerSaysWhoseAccountAndExitEndsIt) {
    QWidget host;
    host.resize(900, 40);
    // The host owns the banner as its parent, so there is no delete.
    auto& banner = *new ImpersonationBanner(*container, &host);
    banner.resize(900, 40);
    host.show();
    drainEvents();
    // The host is on screen by now, so a hidden banner is hidden by its own render and not by its
    // parent.
    EXPECT_FALSE(banner.isVisible());
    EXPECT_TRUE(banner.text().isEmpty());
    const struct {
        const char* penName;
        const char* text;
    } cases[] = {
        {"Jan", "Viewing as Jan — changes are saved to their account."},
        {nullptr, "Viewing as (no pen name) — changes are saved to their account."},
        {"", "Viewing as (no pen name) — changes are saved to their account."},
    };
    for (const auto& c : cases) {
        // Each enter() replaces the previous view without a stop(), so the text must follow a
        // change as well as a start.
        controller().enter(author(c.penName));
        ASSERT_TRUE(tessarine_testing::waitUntil([&] { return banner.text() == QString::fromUtf8(c.text); }))
            << banner.text().toStdString();
        EXPECT_TRUE(banner.isVisible());
    }
    banner.exitButton()->click();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !banner.isVisible(); }));
    EXPECT_FALSE(container->read(impersonatedProfileProvider));
}

// The edit-profile dialog against a canned server that records the calls and fails the ones a
// test names.
class EditProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.profile = AsyncValue<Profile>::data(author("Ada"));
        container = std::make_unique<ProviderContainer>(env.overrides());
        env.server.handler = [this](const std::string& route, const Json& body) -> std::optional<PeerResponse> {
            // A call is recorded as its route, with the work's title when it has one, such as
            // "social.addPublishedWork First"; a deletion sends no work and shows as the bare
            // route.
            calls.push_back(route + (body.contains("work") ? " " + body["work"]["title"].get<std::string>() : ""));
            // Recorded before it is failed, so refused calls are in the list too. An entry of
            // failing must equal the whole recorded string, title included.
            if (failing.contains(calls.back())) return PeerResponse{500, R"({"message":"server gone"})"};
            if (route == "fileUpload.uploadAvatar") return PeerResponse{200, R"("files/avatar")"};
            if (route == "social.addPublishedWork" || route == "social.updatePublishedWork")
                return PeerResponse{200, tessarine_client::dumpJson(body["work"])};
            return PeerResponse{200, "null"};
        };
        window.resize(900, 800);
        window.show();
    }

    PublishedWork work(const char* title) {
        PublishedWork w;
        w.authorId = authorId;
        w.title = title;
        return w;
    }

    // Opens the dialog over the window; the save action records its arguments.
    EditProfileForm* open(std::vector<PublishedWork> works) {
        EditProfileInput input;
        input.authorId = authorId;
        input.penName = QStringLiteral("Ada");
        input.works = std::move(works);
        // Launched rather than awaited, as the test has to work with the dialog while this task is
        // still running.
        launch(QStringLiteral("test"),
               showEditProfileDialog(&window, *container, std::move(input),
                                     [this](QString penName, std::optional<QString> avatar, QString, QString,
                                            bool) -> QCoro::Task<void> {
                                         // A dash stands for no avatar, so "save Ada -" is a save
                                         // that leaves out the picture.
                                         calls.push_back("save " + penName.toStdString() + " " +
                                                         avatar.value_or(QStringLiteral("-")).toStdString());
                                         co_return;
                                     }));
        EditProfileForm* form = nullptr;
        tessarine_testing::waitUntil([&] { return (form = window.findChild<EditProfileForm*>()) != nullptr; });
        return form;
    }

    bool dialogOpen() { return window.findChild<EditProfileForm*>() != nullptr; }

    ShellTestEnv env;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    tessarine_client::UuidValue authorId = tessarine_client::UuidValue::random();
    std::vector<std::string> calls;
    std::set<std::string> failing;
};

// Fails a save half-way and repeats it, to show that what the server already took is neither sent
// again as an addition nor deleted twice.
TEST_F(EditProfileTest, ASecondSaveAfterAPartialFailureMakesEachWorkOnce) {
    EditProfileForm* form = open({work("Kept"), work("Gone")});
    ASSERT_NE(form, nullptr);
    form->startAddWork();
    form->workTitleField()->setText(QStringLiteral("  First  "));
    // Not a whole number, so the work is added without a year.
    form->workYearField()->setText(QStringLiteral("20x1"));
    form->commitWork();
    form->startAddWork();
    form->workTitleField()->setText(QStringLiteral("Second"));
    form->commitWork();
    // A blank title keeps the form open and adds nothing.
    form->startAddWork();
    form->commitWork();
    // The index reads -1 while the form of a new work is open.
    EXPECT_EQ(form->formIndex(), -1);
    form->cancelWork();
    ASSERT_EQ(form->works().size(), 4u);
    // The title was entered with blanks around it and is stored trimmed.
    EXPECT_EQ(form->works()[2].title, "First");
    EXPECT_FALSE(form->works()[2].year);
    // "Gone" goes once the question is answered.
    launch(QStringLiteral("test"), form->deleteWork(1));
    QAbstractButton* confirm = nullptr;
    // The question is a dialog under the same window, so the button is found by the dialog's title
    // and its own label.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        for (auto* d : window.findChildren<TessarineDialog*>())
            if (d->title() == QStringLiteral("Delete published work?"))
                for (auto* b : d->findChildren<QAbstractButton*>())
                    if (b->text() == QStringLiteral("Delete")) confirm = b;
        return confirm != nullptr;
    }));
    confirm->click();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return form->works().size() == 3u; }));
    failing = {"social.addPublishedWork Second"};
    form->penNameField()->setText(QStringLiteral("Ada L."));

    // First save: the add of "Second" fails; the dialog stays with its edits and says so.
    launch(QStringLiteral("test"), form->save());
    // saving() may be false before the save begins too, so the number of calls is waited for as
    // well.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !form->saving() && calls.size() >= 4; }));
    EXPECT_TRUE(dialogOpen());
    EXPECT_TRUE(currentShellMessage(&window).startsWith(QStringLiteral("Failed to save profile: ")))
        << currentShellMessage(&window).toStdString();
    // The profile goes first, then the deletion and the additions. The failure of Second ends the
    // save, so no update is sent.
    EXPECT_EQ(calls, (std::vector<std::string>{"save Ada L. -", "social.deletePublishedWork",
                                               "social.addPublishedWork First", "social.addPublishedWork Second"}));
    calls.clear();
    failing.clear();
    launch(QStringLiteral("test"), form->save());
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !dialogOpen(); }));
    // The server held Kept and Gone at first; after the first save the record is Kept and First.
    // The second plan therefore adds Second and updates Kept and First, with no deletion and no
    // second addition of First. The profile itself is saved again.
    EXPECT_EQ(calls, (std::vector<std::string>{"save Ada L. -", "social.addPublishedWork Second",
                                               "social.updatePublishedWork Kept", "social.updatePublishedWork First"}));
}

TEST_F(EditProfileTest, AnAvatarIsJudgedByItsBytesBeforeAnyUpload) {
    QTemporaryDir files;
    // The extension says PNG but the content is text, so a check by name alone would accept it.
    const QString fake = files.filePath(QStringLiteral("photo.png"));
    {
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just some notes, not a picture");
    }
    const QString real = files.filePath(QStringLiteral("me.jpg.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(real, "PNG"));
    auto dialogs = std::make_shared<tessarine_testing::FakeFileDialogs>();
    // Replaces the file dialogs within this test, so that pickAvatar gets the prepared answers
    // instead of opening one.
    ScopedFileDialogs scope(dialogs);

    EditProfileForm* form = open({});
    ASSERT_NE(form, nullptr);
    dialogs->answer(fake);
    form->pickAvatar();
    EXPECT_FALSE(form->hasPickedAvatar());
    EXPECT_EQ(currentShellMessage(&window), QStringLiteral("Choose a PNG, JPEG or WebP image of at most 8 MB."));
    dialogs->cancelNext();
    form->pickAvatar();
    EXPECT_FALSE(form->hasPickedAvatar());
    dialogs->answer(real);
    form->pickAvatar();
    EXPECT_TRUE(form->hasPickedAvatar());
    launch(QStringLiteral("test"), form->save());
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return !dialogOpen(); }));
    // The upload comes before the save action, which receives the address it returned. The
    // rejected file was never sent.
    EXPECT_EQ(calls, (std::vector<std::string>{"fileUpload.uploadAvatar", "save Ada files/avatar"}));
}

}  // namespace
}  // namespace tessarine_studio
