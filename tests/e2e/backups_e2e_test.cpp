// Automatic backups in the whole studio against the local server and a fake cloud provider: an
// account connected through the (fake) browser, a favicon request that changes nothing, a
// denied sign-in, a weekly schedule into a new folder, one into the account's root, "Back up
// now" whose ZIP and EPUB are checked, and a disconnect that removes the schedules and keeps the
// files. The provider's tokens reach no file of the server and nothing the server or the studio
// prints. The sign-in listens on a port of its own, so two copies of this program can run side
// by side. Screenshots land in the build folder.

#include "fake_cloud_provider.h"
#include "fake_url_launcher.h"
#include "studio_harness.h"
#include "studio_project.h"
#include "widget_driving.h"

#include "features/settings/backup_settings_card.h"
#include "features/settings/settings_section.h"

#include "core/providers/core_providers.h"
#include "core/state/provider_container.h"
#include "ui/components/controls/progress_circle.h"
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

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include <poll.h>
#include <unistd.h>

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

// A loopback port nobody listens on now, for this run's sign-in listener.
quint16 freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

// What this process (the studio) prints on standard output and error while it lives, kept and
// still passed on to standard error as it comes.
class PrintedByStudio {
public:
    PrintedByStudio() {
        std::fflush(stdout);
        std::fflush(stderr);
        if (::pipe(pipe_) != 0) return;
        savedOut_ = ::dup(1);
        savedErr_ = ::dup(2);
        ::dup2(pipe_[1], 1);
        ::dup2(pipe_[1], 2);
        reader_ = std::thread([this] { read(); });
    }
    ~PrintedByStudio() { finish(); }

    // Gives the channels back and answers all that was printed.
    QByteArray finish() {
        if (reader_.joinable()) {
            std::fflush(stdout);
            std::fflush(stderr);
            ::dup2(savedOut_, 1);
            ::dup2(savedErr_, 2);
            stop_ = true;
            reader_.join();
            for (int fd : {pipe_[0], pipe_[1], savedOut_, savedErr_}) ::close(fd);
        }
        std::lock_guard lock(mutex_);
        return kept_;
    }

private:
    void read() {
        char buffer[4096];
        pollfd in{pipe_[0], POLLIN, 0};
        // Once stopped, what is still in the pipe is read before the thread ends.
        for (;;) {
            const int ready = ::poll(&in, 1, 50);
            if (ready <= 0) {
                if (stop_) return;
                continue;
            }
            const ssize_t n = ::read(pipe_[0], buffer, sizeof buffer);
            if (n <= 0) return;
            {
                std::lock_guard lock(mutex_);
                kept_.append(buffer, n);
            }
            (void)!::write(savedErr_, buffer, static_cast<std::size_t>(n));
        }
    }

    int pipe_[2] = {-1, -1};
    int savedOut_ = -1;
    int savedErr_ = -1;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    QByteArray kept_;
    std::thread reader_;
};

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
    options.keepOutput = true;
    auto machine = std::make_unique<tessarine_testing::StudioMachine>(options);
    const quint16 signInPort = freePort();
    ASSERT_NE(signInPort, 0);
    CloudOAuthOptions signIn;
    signIn.port = signInPort;
    machine->overrides.push_back(cloudOAuthOptionsProvider.overrideWithValue(signIn));
    PrintedByStudio printed;
    std::fprintf(stderr, "backups e2e: what is printed from here on is read\n");
    tessarine_test::FakeUrlLauncher browser;
    bool faviconFirst = true;
    // What the connect button showed while the sign-in waited for the browser.
    struct Connecting {
        QString text;
        bool spinner = false;
    };
    std::optional<Connecting> whileConnecting;
    BackupSettingsCard* card = nullptr;
    QScrollArea* scroll = nullptr;
    browser.onLaunch = [&](const QUrl& url) {
        if (card && !whileConnecting) {
            QPushButton* b = card->connectButton(CloudStorageProvider::googleDrive);
            whileConnecting = Connecting{b->text(), buttonProgressCircle(b) != nullptr};
            scroll->ensureWidgetVisible(b, 0, 200);
            saveShot(*card, QStringLiteral("backups_connecting"));
        }
        provider.browse(url, faviconFirst);
    };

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
    ASSERT_TRUE(waitForServer([&] { return (card = section->findChild<BackupSettingsCard*>()) && card->isVisible(); }));
    ASSERT_TRUE(waitForServer([&] { return card->connectButton(CloudStorageProvider::googleDrive)->isVisible(); }));
    scroll = section->findChild<QScrollArea*>();

    // Connected through the browser; a favicon request first changes nothing. While it waits, the
    // button turns a progress circle where its link icon was.
    EXPECT_FALSE(card->connectButton(CloudStorageProvider::googleDrive)->icon().isNull());
    EXPECT_EQ(card->connectButton(CloudStorageProvider::googleDrive)->property("variant").toString(), QStringLiteral("outlined"));
    click(card->connectButton(CloudStorageProvider::googleDrive));
    ASSERT_TRUE(waitForServer([&] { return !card->message().text.isEmpty(); }))
        << "launched " << browser.launched.size() << " answered " << provider.redirectAnswered() << " redeemed "
        << provider.redeemed << " " << provider.lastRedirectAnswer().toStdString();
    EXPECT_EQ(card->message().text, QStringLiteral("Connected Google Drive (ana@fake)."));
    EXPECT_FALSE(card->message().isError);
    ASSERT_TRUE(waitForServer([&] { return provider.redirectAnswered(); }));
    EXPECT_TRUE(provider.lastRedirectAnswer().contains("You're connected"));
    EXPECT_TRUE(portIsFree(signInPort));
    ASSERT_TRUE(whileConnecting);
    EXPECT_EQ(whileConnecting->text, QStringLiteral("Connecting… Google Drive"));
    EXPECT_TRUE(whileConnecting->spinner);
    EXPECT_EQ(buttonProgressCircle(card->connectButton(CloudStorageProvider::googleDrive)), nullptr);

    // A denial is told, and nothing is connected.
    faviconFirst = false;
    provider.denyNext = true;
    click(card->connectButton(CloudStorageProvider::googleDrive));
    ASSERT_TRUE(waitForServer([&] { return card->message().isError; }));
    EXPECT_EQ(card->message().text,
              QStringLiteral("Could not connect Google Drive: Exception: Authorization was denied (access_denied)."));
    ASSERT_TRUE(waitForServer([&] { return provider.redirectAnswered(); }));
    EXPECT_TRUE(provider.lastRedirectAnswer().contains("Sign-in did not complete."));
    EXPECT_TRUE(portIsFree(signInPort));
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
    // Busy at once: the circle stands where the icon was, the other actions wait.
    EXPECT_NE(buttonProgressCircle(weekly->runNowButton()), nullptr);
    EXPECT_FALSE(weekly->editButton()->isEnabled());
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

    // The provider's tokens are in no file of the server and in nothing it or the studio printed.
    const QByteArray disk = filesUnder(machine->server.dataDir());
    machine->server.kill();  // its last words are read as it goes
    const QByteArray serverSaid = machine->server.printedOutput();
    const QByteArray studioSaid = printed.finish();
    EXPECT_TRUE(serverSaid.contains("port " + QByteArray::number(machine->server.port()))) << serverSaid.left(300).toStdString();
    EXPECT_TRUE(studioSaid.contains("backups e2e: what is printed from here on is read"));
    ASSERT_FALSE(provider.issuedTokens.empty());
    for (const std::string& token : provider.issuedTokens) {
        const QByteArray t = QByteArray::fromStdString(token);
        EXPECT_FALSE(disk.contains(t)) << token;
        EXPECT_FALSE(serverSaid.contains(t)) << "the server printed " << token;
        EXPECT_FALSE(studioSaid.contains(t)) << "the studio printed " << token;
    }
}

}  // namespace backups_e2e
