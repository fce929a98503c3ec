// The profile card in the whole studio against the local server. An author's menu has no
// "Impersonate Author" and the server refuses the search; an administrator finds Jan, views the
// studio as him (banner, card, Jan's project, a note written into it and audited), leaves with
// "Exit", is signed out by a password reset elsewhere while viewing as Jan, and the next author
// finds nothing of it; a start with the server gone fails and shows nothing; Log Out signs out.
// Then the edit-profile dialog: a PNG avatar, works added, edited and deleted, the server killed
// during the works calls and a second "Save" that makes each work once; a text file named .png
// is refused before any upload. Screenshots land in the build folder.

#include "fake_file_dialogs.h"
#include "signed_up_author.h"
#include "studio_harness.h"

#include "core/providers/core_providers.h"
#include "features/settings/api_keys_card.h"
#include "features/settings/backup_settings_card.h"
#include "features/settings/settings_section.h"
#include "features/settings/settings_theme.h"
#include "core/providers/impersonation_provider.h"
#include "core/providers/project_providers.h"
#include "core/session/app_session.h"
#include "features/world/note_provider.h"
#include "shell/app/app_bootstrap.h"
#include "shell/app/app_root.h"
#include "shell/main_screen/main_screen.h"
#include "shell/navigation/navigation_rail.h"
#include "shell/profile/edit_profile_dialog.h"
#include "shell/profile/impersonate_author_dialog.h"
#include "shell/profile/impersonation_banner.h"
#include "shell/profile/profile_card.h"
#include "shell/sign_in/sign_in_screen.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/shell_message.h"

#include "protocol/auth_session.h"
#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/notes_mind_maps_research_boards_and_planning_folders.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

namespace profile_e2e {

using namespace tessarine_studio;
using namespace std::chrono_literals;
using tessarine_testing::await;
using tessarine_testing::saveShot;
using tessarine_testing::SignedInClient;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

const std::string kPassword = "a long enough password";
const std::string kAdmin = "admin@example.org";

class ProfileE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    ProfileE2E()
        : SignedUpAuthorWithProject(Start{.email = "b@example.org"},
                                    tessarine_testing::LocalServer::Options{.admins = {{kAdmin, kPassword}}}) {}

    QWidget* window() { return studio->root()->window(); }
    ProfileCard* card() {
        auto* screen = main();
        return screen ? dynamic_cast<ProfileCard*>(screen->rail()->profileCard()) : nullptr;
    }
    ImpersonationBanner* banner() { return main() ? main()->impersonationBanner() : nullptr; }
    bool signedOut() {
        return studio->root()->signInScreen()->state() == SignInScreen::State::signedOut && !main();
    }
    void clickCard() {
        ProfileCard* c = card();
        ASSERT_NE(c, nullptr);
        QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
    }
    // The window with the open menu drawn where it stands (a popup is a window of its own).
    void shootWithMenu(QMenu* menu, const QString& name) {
        QPixmap shot = window()->grab();
        QPainter painter(&shot);
        painter.drawPixmap(menu->mapToGlobal(QPoint(0, 0)) - window()->mapToGlobal(QPoint(0, 0)), menu->grab());
        painter.end();
        ASSERT_TRUE(shot.save(tessarine_testing::screenshotPath(name)));
    }
    // Opens the card's menu, reads its entries (and shoots it, given a name) and closes it.
    QStringList menuEntries(const QString& shotName = {}) {
        QStringList seen;
        bool done = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible()) return;
            poll.stop();
            for (QAction* a : menu->actions()) seen << a->text();
            if (!shotName.isEmpty()) shootWithMenu(menu, shotName);
            menu->close();
            done = true;
        });
        poll.start();
        clickCard();
        EXPECT_TRUE(waitUntil([&] { return done && !QApplication::activePopupWidget(); }));
        return seen;
    }
    void choose(const QString& label) {
        ASSERT_TRUE(tessarine_testing::chooseFromNextMenu([&] { clickCard(); }, label)) << label.toStdString();
    }
    void waitForAdminAnswer(bool expected) {
        ASSERT_TRUE(waitForServer([&] {
            const auto v = container().read(isAdminProvider);
            return !v.isLoading() && v.valueOrNull() && *v.valueOrNull() == expected;
        }));
    }
    QString snack() { return studio->root()->signInScreen()->messageBar()->text(); }
    // Log Out brings the sign-in page back without saying the session expired.
    void logOut() {
        studio->root()->signInScreen()->messageBar()->expire();
        choose(QStringLiteral("Log Out"));
        ASSERT_TRUE(waitForServer([&] { return signedOut(); })) << "the sign-in screen did not show";
        QCoreApplication::processEvents();  // what the page posted when it came back
        EXPECT_EQ(snack(), QString());
    }
    QWidget* impersonateDialog() {
        for (auto* d : window()->findChildren<TessarineDialog*>(QStringLiteral("impersonateAuthorDialog")))
            if (!d->isClosed()) return d;
        return nullptr;
    }
    // Opens "Impersonate Author" and types the text into its field; returns once authors show.
    void searchFor(const QString& first, const QString& then) {
        choose(QStringLiteral("Impersonate Author"));
        ASSERT_TRUE(waitUntil([&] { return impersonateDialog(); }));
        auto* field = impersonateDialog()->findChild<QLineEdit*>(QStringLiteral("impersonateSearchField"));
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, first);
        QTest::keyClicks(field, then);
        ASSERT_TRUE(waitForServer([&] { return authorRow() != nullptr; }));
    }
    QWidget* authorRow() {
        QWidget* d = impersonateDialog();
        if (!d) return nullptr;
        for (auto* w : d->findChildren<QWidget*>(QStringLiteral("impersonateAuthorRow")))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The audit's rows as "method record".
    QStringList audit() {
        const QString name = QUuid::createUuid().toString();
        QStringList rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(machine.server.dataDir() + QStringLiteral("/records.sqlite"));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT method, record FROM impersonation_audit ORDER BY seq"));
            while (query.next()) rows << query.value(0).toString() + QLatin1Char(' ') + query.value(1).toString();
        }
        QSqlDatabase::removeDatabase(name);
        return rows;
    }
    // The status a raw call with this access token gets.
    int statusWithToken(const std::string& token) {
        QNetworkAccessManager net;
        QNetworkRequest request(QUrl(QString::fromStdString(machine.server.address()) + QStringLiteral("admin")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("authorization", "Bearer " + QByteArray::fromStdString(token));
        QNetworkReply* reply = net.post(request, QByteArray(R"({"method":"ping"})"));
        EXPECT_TRUE(waitForServer([&] { return reply->isFinished(); }));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    }
    std::optional<tessarine_client::UuidValue> currentProjectId() {
        const auto v = container().read(initialLoadProvider);
        if (v.isLoading() || !v.valueOrNull() || !v.valueOrNull()->has_value()) return std::nullopt;
        return (*v.valueOrNull())->id;
    }
};

TEST_F(ProfileE2E, AnAdministratorViewsAsAnotherAuthorAndNothingOfItOutlivesTheSession) {
    // B is no administrator: the check says no, the menu has no entry, the server refuses.
    ASSERT_NO_FATAL_FAILURE(waitForAdminAnswer(false));
    EXPECT_EQ(menuEntries(), (QStringList{QStringLiteral("Edit Profile"), QStringLiteral("Log Out")}));
    EXPECT_ANY_THROW(await(client().admin.searchAuthors("ja", 25)));

    // Jan, with a project of his own.
    SignedInClient jan(machine.server.address());
    (void)await(machine.server.registerAccount(jan.client, "jan@example.org", kPassword));
    jan.signIn("jan@example.org", kPassword);
    auto janProfile = *await(jan.client.author.getAuthorProfile(jan.session->currentSession()->authUserId));
    await(jan.client.author.updateProfile(janProfile.id, "Jan", std::nullopt, std::nullopt, std::nullopt, true));
    janProfile.penName = std::string("Jan");
    const auto janProject = await(jan.client.projects.createProject(
        tessarine_client::NewProjectRequest{.authorProfile = janProfile, .name = "Jan's saga"}));
    await(jan.client.projects.setAuthorCurrentProject(janProfile, janProject.id));

    ASSERT_NO_FATAL_FAILURE(logOut());
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::signInThroughForm(*studio, kAdmin, kPassword));
    tessarine_client::Project adminProject;
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::makeCurrentProject(*studio, "Admin's desk", adminProject));
    ASSERT_NO_FATAL_FAILURE(waitForAdminAnswer(true));
    EXPECT_EQ(menuEntries(QStringLiteral("profile_menu")),
              (QStringList{QStringLiteral("Edit Profile"), QStringLiteral("Impersonate Author"), QStringLiteral("Log Out")}));

    // "ja", then "jan" at once: one search, for "jan".
    ASSERT_NO_FATAL_FAILURE(searchFor(QStringLiteral("ja"), QStringLiteral("n")));
    auto* search = impersonateDialog()->findChild<AuthorSearch*>();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->searchesSent(), 1);
    EXPECT_EQ(search->searched(), QStringLiteral("jan"));
    saveShot(*window(), QStringLiteral("impersonate_dialog"));
    QTest::mouseClick(authorRow(), Qt::LeftButton, {}, authorRow()->rect().center());
    ASSERT_TRUE(waitForServer([&] { return !impersonateDialog() && banner()->isVisible(); }));
    EXPECT_EQ(banner()->text(), QStringLiteral("Viewing as Jan — changes are saved to their account."));
    ASSERT_TRUE(waitUntil([&] { return card()->name() == QStringLiteral("Jan"); }));
    ASSERT_TRUE(waitForServer([&] { return currentProjectId() == janProject.id; }));
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::workspace));
    saveShot(*window(), QStringLiteral("impersonation_banner_workspace"));

    // A note written now lands in Jan's project, and the audit holds the start and the write.
    tessarine_client::Note note;
    note.projectId = janProject.id;
    note.name = "Found in the attic";
    note.createdAt = tessarine_client::DateTime::now().toUtc();
    const auto created = await(NoteActions::createNote(container(), note));
    const auto janNotes = await(jan.client.note.getNotesForProject(janProject.id));
    ASSERT_EQ(janNotes.size(), 1u);
    EXPECT_EQ(janNotes[0].name, "Found in the attic");
    const QString janId = QString::fromStdString(janProfile.id.toString());
    EXPECT_EQ(audit(), (QStringList{QStringLiteral("admin.logImpersonationStart ") + janId,
                                    QStringLiteral("note.createNote ") + QString::fromStdString(created.id.toString())}));

    // Settings: the backups and keys cards, which are the administrator's own, say so instead.
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::settings));
    auto* settings = tessarine_testing::shownWidget<SettingsSection>(studio.get());
    ASSERT_NE(settings, nullptr);
    SectionCard* backupsCard = nullptr;
    SectionCard* keysCard = nullptr;
    for (SectionCard* c : settings->findChildren<SectionCard*>()) {
        if (c->findChild<BackupSettingsCard*>()) backupsCard = c;
        if (c->findChild<ApiKeysSettingsCard*>()) keysCard = c;
    }
    ASSERT_TRUE(backupsCard && keysCard);
    auto standsAside = [](SectionCard* c) {
        return c->standInLabel() && c->standInLabel()->isVisible() && !c->body()->isVisible() &&
               c->standInLabel()->text() == QStringLiteral("Not available while viewing as another author.");
    };
    ASSERT_TRUE(waitUntil([&] { return standsAside(backupsCard) && (!keysCard->isVisible() || standsAside(keysCard)); }));
    settings->findChild<QScrollArea*>()->ensureWidgetVisible(backupsCard, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return !backupsCard->visibleRegion().isEmpty(); }));
    saveShot(*window(), QStringLiteral("settings_viewing_as_another_author"));

    // "Exit": Admin's own card and project again.
    QTest::mouseClick(banner()->exitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !banner()->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return backupsCard->body()->isVisible() && !backupsCard->standInLabel()->isVisible(); }));
    EXPECT_TRUE(!keysCard->isVisible() || keysCard->body()->isVisible());
    // Back with room for all it holds (a card squeezed to its loading height has buttons no click reaches).
    ASSERT_TRUE(waitUntil([&] {
        QWidget* body = backupsCard->body();
        return body->height() >= body->minimumSizeHint().height() && body->minimumSizeHint().height() > 40;
    })) << backupsCard->body()->height() << " of " << backupsCard->body()->minimumSizeHint().height();
    ASSERT_TRUE(waitForServer([&] { return currentProjectId() == adminProject.id; }));
    EXPECT_EQ(card()->name(), QStringLiteral("admin"));

    // Viewing as Jan again, Admin's password is reset on another device: every session ends.
    ASSERT_NO_FATAL_FAILURE(searchFor(QStringLiteral("jan"), QString()));
    QTest::mouseClick(authorRow(), Qt::LeftButton, {}, authorRow()->rect().center());
    ASSERT_TRUE(waitForServer([&] { return banner()->isVisible(); }));
    const std::string oldToken = container().read(authSessionProvider)->currentSession()->token;
    tessarine_client::Client elsewhere(machine.server.address());
    const auto request = await(elsewhere.emailIdp.startPasswordReset(kAdmin));
    ASSERT_TRUE(waitForServer([&] { return machine.server.latestCode(kAdmin).has_value(); }));
    const auto finish = await(elsewhere.emailIdp.verifyPasswordResetCode(request, *machine.server.latestCode(kAdmin)));
    const std::string newPassword = "another long password";
    await(elsewhere.emailIdp.finishPasswordReset(finish, newPassword));
    // The studio learns of it at its next call, which the server refuses, and so the renewal of
    // its key: the session ends as expired.
    EXPECT_ANY_THROW(await(client().admin.ping()));
    ASSERT_TRUE(waitForServer([&] { return signedOut(); })) << "the sign-in screen did not show";
    EXPECT_FALSE(container().read(impersonatedProfileProvider));
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QStringLiteral("Your session has expired. Please sign in again."));

    // B signs in on the same running studio: B's card, no banner; the old token is refused.
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::signInThroughForm(*studio, email(), password()));
    ASSERT_TRUE(waitUntil([&] { return card() && card()->name() == QStringLiteral("b"); }));
    EXPECT_FALSE(banner()->isVisible());
    EXPECT_FALSE(container().read(impersonatedProfileProvider));
    ASSERT_NO_FATAL_FAILURE(waitForAdminAnswer(false));
    EXPECT_EQ(statusWithToken(oldToken), 401);

    // With the server gone a start fails where the author looks, and nothing changes.
    ASSERT_NO_FATAL_FAILURE(logOut());
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::signInThroughForm(*studio, kAdmin, newPassword));
    ASSERT_NO_FATAL_FAILURE(waitForAdminAnswer(true));
    ASSERT_NO_FATAL_FAILURE(searchFor(QStringLiteral("jan"), QString()));
    machine.server.kill();
    QTest::mouseClick(authorRow(), Qt::LeftButton, {}, authorRow()->rect().center());
    QLabel* message = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        message = impersonateDialog() ? impersonateDialog()->findChild<QLabel*>(QStringLiteral("impersonateMessage")) : nullptr;
        return message && message->isVisible() && message->text().startsWith(QStringLiteral("Could not start: "));
    })) << (message ? message->text().toStdString() : std::string("no message"));
    EXPECT_FALSE(banner()->isVisible());
    EXPECT_FALSE(container().read(impersonatedProfileProvider));
    machine.server.restart();
    QTest::keyClick(impersonateDialog(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !impersonateDialog(); }));

    ASSERT_NO_FATAL_FAILURE(logOut());
}

TEST_F(ProfileE2E, EditProfileSavesOnceMoreAfterTheServerWentAwayDuringTheWorks) {
    const auto me = profile();
    for (const char* title : {"Old One", "Old Two"}) {
        tessarine_client::PublishedWork w;
        w.authorId = me.id;
        w.title = title;
        (void)await(client().social.addPublishedWork(me.id, w));
    }
    // The card's profile with the works, as the studio reads it.
    container().invalidate(authorProfileProvider);
    ASSERT_TRUE(waitForServer([&] {
        const auto v = container().read(authorProfileProvider);
        return !v.isLoading() && v.valueOrNull() && v.valueOrNull()->publishedWorks &&
               v.valueOrNull()->publishedWorks->size() == 2;
    }));

    QTemporaryDir files;
    const QString fake = files.filePath(QStringLiteral("notes.png"));
    {
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("These are notes, not a picture.\n");
    }
    const QString avatar = files.filePath(QStringLiteral("me.png"));
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(0x33, 0x66, 0x99));
    ASSERT_TRUE(image.save(avatar, "PNG"));
    auto dialogs = std::make_shared<tessarine_testing::FakeFileDialogs>();
    ScopedFileDialogs scope(dialogs);

    choose(QStringLiteral("Edit Profile"));
    EditProfileForm* form = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (form = window()->findChild<EditProfileForm*>()) != nullptr; }));
    ASSERT_EQ(form->works().size(), 2u);

    // The text file is refused before anything is uploaded; the PNG is taken.
    dialogs->answer(fake);
    QTest::mouseClick(form->avatarPicker(), Qt::LeftButton, {}, form->avatarPicker()->rect().center());
    EXPECT_EQ(currentShellMessage(window()), QStringLiteral("Choose a PNG, JPEG or WebP image of at most 8 MB."));
    EXPECT_FALSE(form->hasPickedAvatar());
    dialogs->answer(avatar);
    QTest::mouseClick(form->avatarPicker(), Qt::LeftButton, {}, form->avatarPicker()->rect().center());
    EXPECT_TRUE(form->hasPickedAvatar());

    // Two works added, one edited, one deleted.
    for (const char* title : {"New Saga", "New Poems"}) {
        form->startAddWork();
        QTest::keyClicks(form->workTitleField(), QString::fromUtf8(title));
        QTest::keyClicks(form->workYearField(), QStringLiteral("2024"));
        form->commitWork();
    }
    form->startEditWork(0);
    form->workTitleField()->clear();
    QTest::keyClicks(form->workTitleField(), QStringLiteral("Old One, revised"));
    form->commitWork();
    launch(QStringLiteral("test"), form->deleteWork(1));
    QAbstractButton* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        TessarineDialog* d = tessarine_testing::openDialogTitled(window(), QStringLiteral("Delete published work?"));
        confirm = d ? tessarine_testing::buttonLabelled(d, QStringLiteral("Delete")) : nullptr;
        return confirm != nullptr;
    }));
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return form->works().size() == 3u; }));
    saveShot(*window(), QStringLiteral("edit_profile_dialog"));

    // The server goes the moment the profile fields are stored, before the works calls end.
    bool armed = true;
    auto subscription = container().listen(authorProfileProvider, [&](const auto*, const auto&) {
        if (!armed) return;
        armed = false;
        machine.server.kill();
    });
    auto* save = window()->findChild<QAbstractButton*>(QStringLiteral("editProfileSave"));
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitForServer([&] {
        return currentShellMessage(window()).startsWith(QStringLiteral("Failed to save profile: ")) && !form->saving();
    })) << currentShellMessage(window()).toStdString();
    EXPECT_EQ(window()->findChild<EditProfileForm*>(), form);

    machine.server.restart();
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitForServer([&] { return window()->findChild<EditProfileForm*>() == nullptr; }));
    const auto stored = await(client().social.getPublicAuthorById(me.id));
    ASSERT_TRUE(stored && stored->publishedWorks);
    QStringList titles;
    for (const auto& w : *stored->publishedWorks) titles << QString::fromStdString(w.title);
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("New Poems"), QStringLiteral("New Saga"), QStringLiteral("Old One, revised")}));
    EXPECT_TRUE(stored->avatarUrl.has_value());
}

}  // namespace profile_e2e
