// Automatic backups in the whole studio against the local server and a fake cloud provider: an
// account connected through the (fake) browser, a favicon request that changes nothing, a
// denied sign-in, a weekly schedule into a new folder, one into the account's root, "Back up
// now" whose ZIP and EPUB are checked, and a disconnect that removes the schedules and keeps the
// files. The provider's tokens reach no file of the server. Screenshots land in the build folder.

#include "fake_cloud_provider.h"
#include "fake_url_launcher.h"
#include "studio_harness.h"
#include "studio_project.h"
#include "widget_driving.h"

#include "features/settings/backup_settings_card.h"
#include "features/settings/settings_section.h"

#include "core/providers/core_providers.h"
#include "core/state/provider_container.h"
#include "ui/components/dialogs/tessarine_dialog.h"

#include "protocol/client.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/project_record.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

namespace backups_e2e {

using namespace tessarine_studio;
using tessarine_client::CloudStorageProvider;
using tessarine_testing::click;
using tessarine_testing::saveShot;
using tessarine_testing::waitForServer;

bool portIsFree(quint16 port) {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

QByteArray filesUnder(const QString& dir) {
    QByteArray all;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) all += f.readAll();
    }
    return all;
}

// Whether a label with exactly this text shows anywhere in the window (the shell's messages).
bool showsText(QWidget* window, const QString& text) {
    for (auto* label : window->findChildren<QLabel*>())
        if (label->isVisible() && label->text() == text) return true;
    return false;
}

void choose(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// Runs a checker; answers its exit code, or -1 when it could not run.
int check(const QString& program, const QStringList& arguments, QByteArray* output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(30000) || !p.waitForFinished(120000)) return -1;
    *output = p.readAll();
    return p.exitCode();
}

TEST(BackupsE2E, ConnectScheduleBackUpAndDisconnect) {
    tessarine_test::FakeCloudProvider provider;
    QTemporaryDir configDir;
    tessarine_testing::LocalServer::Options options;
    options.cloudConfig = provider.writeConfig(configDir.filePath(QStringLiteral("cloud.json")));
    auto machine = std::make_unique<tessarine_testing::StudioMachine>(options);
    tessarine_test::FakeUrlLauncher browser;
    bool faviconFirst = true;
    browser.onLaunch = [&](const QUrl& url) { provider.browse(url, faviconFirst); };

    auto studio = machine->startStudio(QSize(1280, 900));
    ASSERT_NO_FATAL_FAILURE(
        tessarine_testing::signUpThroughForm(*studio, machine->server, "backups@example.org", "a long enough password"));
    tessarine_client::Project project;
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::makeCurrentProject(
        *studio, "Harbour Lights", project, [](tessarine_client::Client& c, const tessarine_client::Project& p) {
            tessarine_testing::await(c.projects.createBook(tessarine_client::NewBookRequest{.project = p, .title = "The Tide"}));
        }));
    ASSERT_NO_FATAL_FAILURE(tessarine_testing::goToSection(*studio, TessarineSection::settings));
    auto* section = tessarine_testing::shownWidget<SettingsSection>(studio.get());
    ASSERT_TRUE(section);
    BackupSettingsCard* card = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (card = section->findChild<BackupSettingsCard*>()) && card->isVisible(); }));
    ASSERT_TRUE(waitForServer([&] { return card->connectButton(CloudStorageProvider::googleDrive)->isVisible(); }));
    auto* scroll = section->findChild<QScrollArea*>();

    // Connected through the browser; a favicon request first changes nothing.
    click(card->connectButton(CloudStorageProvider::googleDrive));
    ASSERT_TRUE(waitForServer([&] { return !card->message().text.isEmpty(); }))
        << "launched " << browser.launched.size() << " answered " << provider.redirectAnswered() << " redeemed "
        << provider.redeemed << " " << provider.lastRedirectAnswer().toStdString();
    EXPECT_EQ(card->message().text, QStringLiteral("Connected Google Drive (ana@fake)."));
    EXPECT_FALSE(card->message().isError);
    ASSERT_TRUE(waitForServer([&] { return provider.redirectAnswered(); }));
    EXPECT_TRUE(provider.lastRedirectAnswer().contains("You're connected"));
    EXPECT_TRUE(portIsFree(53682));

    // A denial is told, and nothing is connected.
    faviconFirst = false;
    provider.denyNext = true;
    click(card->connectButton(CloudStorageProvider::googleDrive));
    ASSERT_TRUE(waitForServer([&] { return card->message().isError; }));
    EXPECT_EQ(card->message().text,
              QStringLiteral("Could not connect Google Drive: Exception: Authorization was denied (access_denied)."));
    ASSERT_TRUE(waitForServer([&] { return provider.redirectAnswered(); }));
    EXPECT_TRUE(provider.lastRedirectAnswer().contains("Sign-in did not complete."));
    EXPECT_TRUE(portIsFree(53682));
    EXPECT_EQ(provider.redeemed, 1);

    // A weekly schedule into a new folder "Backups".
    ASSERT_TRUE(waitForServer([&] { return card->addScheduleButton()->isEnabled(); }));
    click(card->addScheduleButton());
    TessarineDialog* editorDialog = nullptr;
    ASSERT_TRUE(waitForServer(
        [&] { return (editorDialog = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("New backup schedule"))); }));
    auto* editor = editorDialog->findChild<BackupScheduleEditor*>();
    ASSERT_TRUE(editor);
    click(editor->chooseButton());
    TessarineDialog* pickerDialog = nullptr;
    ASSERT_TRUE(waitForServer([&] {
        return (pickerDialog = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Choose a destination folder")));
    }));
    auto* picker = pickerDialog->findChild<BackupFolderPicker*>();
    ASSERT_TRUE(waitForServer([&] { return !picker->loading(); }));
    EXPECT_EQ(picker->bodyText(), QStringLiteral("No subfolders here.\nUse this folder or create one."));
    EXPECT_EQ(picker->useLabel(), QStringLiteral("Use root folder"));
    click(picker->newFolderButton());
    TessarineDialog* nameDialog = nullptr;
    ASSERT_TRUE(waitForServer([&] { return (nameDialog = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("New folder"))); }));
    auto* field = nameDialog->findChild<QLineEdit*>();
    tessarine_testing::typeInto(field, QStringLiteral("Backups"));
    click(tessarine_testing::buttonLabelled(nameDialog, QStringLiteral("Create")));
    ASSERT_TRUE(waitForServer([&] { return picker->listedNames() == QStringList{QStringLiteral("Backups")}; }));
    saveShot(*pickerDialog->window(), QStringLiteral("backups_folder_picker"));
    picker->open(0);
    ASSERT_TRUE(waitForServer([&] { return !picker->loading() && picker->pathText() == QStringLiteral("Backups"); }));
    EXPECT_EQ(picker->useLabel(), QStringLiteral("Use \"Backups\""));
    click(picker->useButton());
    ASSERT_TRUE(waitForServer([&] { return editor->draft().folderPath == std::optional<std::string>("Backups"); }));

    choose(editor->frequencyBox(), 1);
    ASSERT_TRUE(waitForServer([&] { return editor->weekdayBox()->isVisible(); }));
    choose(editor->hourBox(), editor->hourBox()->findData(7));
    choose(editor->minuteBox(), editor->minuteBox()->findData(5));
    choose(editor->weekdayBox(), 0);
    click(editor->formatChip(QStringLiteral("EPUB")));
    choose(editor->keepBox(), editor->keepBox()->findData(3));
    saveShot(*editorDialog->window(), QStringLiteral("backups_editor"));
    click(tessarine_testing::buttonLabelled(editorDialog, QStringLiteral("Save")));
    ASSERT_TRUE(waitForServer([&] { return card->message().text == QStringLiteral("Backup schedule created."); }));
    ASSERT_TRUE(waitForServer([&] { return card->findChildren<BackupScheduleTile*>().size() == 1; }));
    BackupScheduleTile* weekly = card->findChildren<BackupScheduleTile*>().front();
    EXPECT_EQ(weekly->summaryText(), QStringLiteral("Weekly on Monday at 07:05 UTC  ·  ZIP · EPUB  ·  keep 3"));
    EXPECT_EQ(weekly->destinationText(), QStringLiteral("Google Drive · ana@fake → Backups"));
    EXPECT_EQ(weekly->lastRunText(), QStringLiteral("Not run yet"));

    // A second one into the account's root, which now counts as a destination.
    click(card->addScheduleButton());
    ASSERT_TRUE(waitForServer(
        [&] { return (editorDialog = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("New backup schedule"))); }));
    editor = editorDialog->findChild<BackupScheduleEditor*>();
    click(editor->chooseButton());
    ASSERT_TRUE(waitForServer([&] {
        return (pickerDialog = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Choose a destination folder")));
    }));
    picker = pickerDialog->findChild<BackupFolderPicker*>();
    ASSERT_TRUE(waitForServer([&] { return !picker->loading(); }));
    click(picker->useButton());
    ASSERT_TRUE(waitForServer([&] { return editor->draft().folderId == std::optional<std::string>(""); }));
    click(tessarine_testing::buttonLabelled(editorDialog, QStringLiteral("Save")));
    ASSERT_TRUE(waitForServer([&] { return card->findChildren<BackupScheduleTile*>().size() == 2; }));
    // The accounts and both rows in view.
    scroll->ensureWidgetVisible(card->findChildren<BackupScheduleTile*>().back(), 0, 20);
    saveShot(*section, QStringLiteral("backups_card_two_schedules"));

    // Back up now: a ZIP and an EPUB in "Backups".
    weekly = card->tile(weekly->schedule().id);
    ASSERT_TRUE(weekly);
    click(weekly->runNowButton());
    ASSERT_TRUE(waitForServer([&] { return showsText(studio.get(), QStringLiteral("Backup complete — 2 file(s) uploaded.")); }));
    ASSERT_TRUE(waitForServer([&] {
        auto* tile = card->tile(weekly->schedule().id);
        return tile && tile->lastRunText().contains(QStringLiteral("Last backup succeeded"));
    }));
    std::string folderId;
    for (const auto& [id, folder] : provider.folders)
        if (folder.name == "Backups") folderId = id;
    const auto uploaded = provider.filesIn(folderId);
    ASSERT_EQ(uploaded.size(), 2u);
    QTemporaryDir out;
    for (const auto& id : uploaded) {
        const auto& file = provider.files.at(id);
        const QString path = out.filePath(QString::fromStdString(file.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file.bytes);
        f.close();
        QByteArray said;
        if (path.endsWith(QLatin1String(".zip"))) {
            EXPECT_EQ(check(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("zipfile"), QStringLiteral("-t"), path}, &said), 0)
                << said.toStdString();
        } else if (path.endsWith(QLatin1String(".epub"))) {
            // The checker is a Java archive behind a link.
            const QString checker = QStandardPaths::findExecutable(QStringLiteral("epubcheck"));
            if (checker.isEmpty()) {
                std::printf("epubcheck is not installed; the EPUB is not checked\n");
            } else {
                EXPECT_EQ(check(QStringLiteral("java"), {QStringLiteral("-jar"), QFileInfo(checker).canonicalFilePath(), path}, &said), 0)
                    << said.toStdString();
            }
        } else {
            ADD_FAILURE() << "unexpected file " << file.name;
        }
    }
    saveShot(*section, QStringLiteral("backups_card_after_run"));

    // Disconnect: the schedules go, the files stay.
    QAbstractButton* disconnect = tessarine_testing::buttonLabelled(card, QStringLiteral("Disconnect"));
    ASSERT_TRUE(disconnect);
    click(disconnect);
    TessarineDialog* confirm = nullptr;
    ASSERT_TRUE(waitForServer(
        [&] { return (confirm = tessarine_testing::openDialogTitled(studio.get(), QStringLiteral("Disconnect Google Drive?"))); }));
    click(tessarine_testing::buttonLabelled(confirm, QStringLiteral("Disconnect")));
    ASSERT_TRUE(waitForServer([&] { return card->findChildren<BackupScheduleTile*>().isEmpty(); }));
    ASSERT_TRUE(waitForServer([&] { return !card->addScheduleButton()->isEnabled(); }));
    EXPECT_EQ(provider.filesIn(folderId).size(), 2u);

    // The provider's tokens are in no file of the server.
    const QByteArray disk = filesUnder(machine->server.dataDir());
    ASSERT_FALSE(provider.issuedTokens.empty());
    for (const std::string& token : provider.issuedTokens)
        EXPECT_FALSE(disk.contains(QByteArray::fromStdString(token))) << token;
}

}  // namespace backups_e2e
