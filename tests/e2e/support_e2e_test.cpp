// Support tickets, feedback reports and connector consent in the whole studio against a local
// server, as an author meets them: a ticket with a bold word, a picture and a file too large to
// send, the staff's reply from the server's command line, the author's answer, a filing while the
// server is down; a feature request from a narrow window; and a consent request handed over by a
// second launch of the studio. Screenshots land in the build folder.

#include "fake_file_dialogs.h"
#include "fake_url_launcher.h"
#include "signed_up_author.h"
#include "widget_driving.h"

#include "features/support/support_dialog.h"
#include "core/registry/registries.h"
#include "core/registry/studio_commands.h"
#include "core/state/provider_container.h"
#include "shell/connectors/launch_address.h"
#include "shell/connectors/oauth_consent_gate.h"
#include "shell/connectors/oauth_consent_screen.h"
#include "shell/connectors/single_instance.h"
#include "shell/main_screen/main_screen.h"
#include "ui/components/file_dialogs.h"

#include "controller/rich_controller.h"
#include "document/attribute.h"

#include "protocol/definitions/backup_cloud_storage_and_connector_records.h"
#include "protocol/definitions/support_ticket_and_bug_report_records.h"
#include "protocol/endpoints/endpoint_bug_report.h"
#include "protocol/endpoints/endpoint_connector_oauth.h"
#include "protocol/json.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using tessarine_testing::click;
using tessarine_testing::saveShot;
using tessarine_testing::waitForServer;
using tessarine_testing::waitUntil;

// Runs the server program on the test's data folder (a subcommand); answers its standard output.
QByteArray serverCommand(const QString& dataDir, const QStringList& arguments) {
    // Blocks until the program ends, for at most 60 seconds, so whatever the subcommand stores is
    // in place when the caller goes on. The checks are EXPECT and not ASSERT because the function
    // returns a value; after a failure the caller still gets whatever was printed.
    QProcess process;
    process.start(QStringLiteral(TESSARINE_SERVER_EXECUTABLE), QStringList{QStringLiteral("--data"), dataDir} + arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// The base class brings the server, the signed-in studio and its client; this one adds the lookups
// and files that the tests share. File choices and opened links go to fakes, so no system dialog
// or browser is needed.
class SupportE2E : public tessarine_testing::SignedUpAuthorWithProject {
protected:
    SupportE2E()
        : SignedUpAuthorWithProject({.email = "support@example.org", .password = "a long enough password",
                                     .size = QSize(1280, 800), .withProject = false}) {}

    // Found by its tooltip, which ties the test to the English text. Hidden buttons are passed
    // over, and the result is null when none is left.
    QToolButton* helpButton() {
        for (auto* b : main()->findChildren<QToolButton*>())
            if (b->toolTip() == QStringLiteral("Help") && b->isVisible()) return b;
        return nullptr;
    }
    // Null both when no dialog has this title and when the one found is not a SupportDialog.
    SupportDialog* dialog(const QString& title) {
        return qobject_cast<SupportDialog*>(tessarine_testing::openDialogTitled(main()->window(), title));
    }
    // Opens the dialog as an author would, through the Help menu. The wait's own result is
    // dropped: if the dialog never appears `shown` stays null, and the tests assert on that.
    SupportDialog* openFromHelp(const QString& entry, const QString& title) {
        tessarine_testing::chooseInMenuOf(helpButton(), entry);
        SupportDialog* shown = nullptr;
        waitUntil([&] { return (shown = dialog(title)) != nullptr; });
        return shown;
    }
    // Writes a real picture padded with zeros up to the size asked for. With 10240, an encoding of
    // N bytes gets 10240 - N zeros; one that is already longer gets none, as the count is held at
    // zero or above. The name is fixed, so a second call in the same test replaces the file.
    QString png(qint64 approxBytes) {
        QImage image(64, 64, QImage::Format_RGB32);
        // A computed pattern, the same on every run and with varied colours: pixel (10, 20) gets
        // red 590 % 256 = 78, green 200 and blue 1060 % 256 = 36.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (y * 53) % 256));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        bytes.append(QByteArray(std::max<qint64>(0, approxBytes - bytes.size()), '\0'));  // padding after IEND
        QFile file(files.filePath(QStringLiteral("shot.png")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The name is copied into the result before `file` is destroyed; its destructor then
        // closes the file, so the bytes are on disk when the caller reads them.
        return file.fileName();
    }
    // Writes 9 * 1024 * 1024 = 9437184 bytes, which the form must mark as too large. The content
    // is one repeated letter and not a recording. The count written is checked, so that a short
    // write is not taken for a wrong limit.
    QString bigFile() {
        QFile file(files.filePath(QStringLiteral("recording.mov")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(QByteArray(9 * 1024 * 1024, 'm')), 9 * 1024 * 1024);
        file.close();
        return file.fileName();
    }
    // The files the server keeps for uploads.
    QStringList storedFiles() const {
        // Gives bare file names without their folder, so a caller has to join the path again.
        // Subfolders are left out, and a folder that does not exist gives an empty list.
        return QDir(QDir(machine.server.dataDir()).filePath(QStringLiteral("files"))).entryList(QDir::Files);
    }

    QTemporaryDir files;
    // Shared with `scoped` below; the tests keep this pointer to set the next answer.
    std::shared_ptr<tessarine_testing::FakeFileDialogs> dialogs = std::make_shared<tessarine_testing::FakeFileDialogs>();
    // Has to follow `dialogs`, which it is initialised from. Being declared later, it is also
    // destroyed first.
    ScopedFileDialogs scoped{dialogs};
    tessarine_test::FakeUrlLauncher launcher;
};

// One long test, because its steps lean on each other: the staff reply names the ticket filed
// first, and the answer goes to that reply. The server is killed last, as nothing after that could
// reach it.
TEST_F(SupportE2E, ATicketWithAPictureAStaffReplyAndAnAnswer) {
    SupportDialog* support = openFromHelp(QStringLiteral("Support"), QStringLiteral("Support"));
    ASSERT_TRUE(support);
    ASSERT_TRUE(waitUntil([&] { return support->findChild<QLabel*>(QStringLiteral("reportListEmpty")) != nullptr; }));
    tessarine_testing::typeInto(support->titleField(), QStringLiteral("Export stops at chapter 3"));
    auto* editor = support->findChild<QWidget*>(QStringLiteral("supportDescriptionEditor"));
    ASSERT_TRUE(editor);
    tessarine_testing::sendKeys(editor, QStringLiteral("It stops here"));
    // Start 3 and length 5: in "It stops here" the positions 0 to 2 are "It" and the space, and 3
    // to 7 are the word.
    support->descriptionController().formatText(3, 5, rich_text_editor::Attribute::bold());  // "stops"

    const QString picture = png(10 * 1024);
    // The answer is set before the click that asks for files. The order matters too: the picture
    // becomes pending file 0 and the large one pending file 1.
    dialogs->answer(QStringList{picture, bigFile()});
    click(tessarine_testing::buttonLabelled(support, QStringLiteral("Add Attachment")));
    // The large file is listed with a mark, not dropped, so the author can see why it will not be
    // sent.
    ASSERT_EQ(support->pendingFiles().size(), 2u);
    EXPECT_TRUE(support->pendingFiles()[1].tooLarge);
    ASSERT_TRUE(tessarine_testing::buttonLabelled(support, QStringLiteral("Submit Ticket")));
    saveShot(*main()->window(), QStringLiteral("support_form"));

    click(tessarine_testing::buttonLabelled(support, QStringLiteral("Submit Ticket")));
    // A selected ticket alone is not enough: the attachment may arrive later than the ticket
    // itself. Two files were pending and one is expected here.
    ASSERT_TRUE(waitForServer([&] { return support->selected() && !support->isSubmitting() && support->attachments().size() == 1; }));
    // The server started without tickets, so the number is known in advance. The staff's command
    // below uses the same one.
    EXPECT_EQ(*support->selected()->number, "T-000001");
    auto* status = support->findChild<QLabel*>(QStringLiteral("statusBadge"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->text(), QStringLiteral("OPEN"));
    // The description is stored as JSON text, and the search is for the exact characters, with no
    // space after the colon.
    EXPECT_NE(support->selected()->description.find("\"bold\":true"), std::string::npos) << support->selected()->description;
    // One attachment kept, byte for byte; the large file never went.
    const QStringList stored = storedFiles();
    ASSERT_EQ(stored.size(), 1);
    QFile original(picture), kept(QDir(machine.server.dataDir()).filePath(QStringLiteral("files/") + stored.first()));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
    // The zeros after the picture's end take part in this comparison, so a picture that was
    // decoded and saved again would not pass.
    EXPECT_EQ(kept.readAll(), original.readAll());
    // Its chip opens it in the browser.
    click(support->findChild<QPushButton*>(QStringLiteral("attachmentChip")));
    // The fake launcher keeps the address in a list. The check looks at the path alone, since the
    // server's host and port are not the point here.
    ASSERT_EQ(launcher.launched.size(), 1);
    EXPECT_TRUE(launcher.launched.first().path().startsWith(QStringLiteral("/files/")));
    // Closed so that the next opening has to fetch the list from the server, with the staff's
    // reply already stored.
    support->closeWith(std::nullopt);

    serverCommand(machine.server.dataDir(), {QStringLiteral("staff-reply"), QStringLiteral("T-000001"),
                                             QStringLiteral("Thanks, we found it: the fix ships on Friday.")});
    support = openFromHelp(QStringLiteral("Support"), QStringLiteral("Support"));
    ASSERT_TRUE(support);
    ASSERT_TRUE(waitForServer([&] { return support->items().size() == 1; }));
    // `findChild` returns a single match; the wait above made sure that there is one ticket, so
    // this is its tile.
    click(support->findChild<QPushButton*>(QStringLiteral("reportTile")));
    ASSERT_TRUE(waitForServer([&] { return support->comments().size() == 1; }));
    EXPECT_TRUE(support->comments()[0].isStaffReply);
    // A reply longer than the field is wide: the field takes two lines.
    const int oneLine = support->replyField()->height();
    tessarine_testing::sendKeys(support->replyField(),
                                QStringLiteral("Wonderful, thank you! I will try the new version on Friday and tell you whether "
                                               "the export gets past chapter three this time."));
    EXPECT_GT(support->replyField()->height(), oneLine);
    saveShot(*main()->window(), QStringLiteral("ticket_reply_two_lines"));
    click(support->findChild<QToolButton*>(QStringLiteral("sendReplyButton")));
    ASSERT_TRUE(waitForServer([&] { return support->comments().size() == 2; }));
    EXPECT_FALSE(support->comments()[1].isStaffReply);
    // Lets pending layout work finish, as the positions read below would otherwise be those from
    // before the second bubble was placed.
    tessarine_testing::drainEvents();
    // The staff's reply on the left of the conversation, the author's on the right.
    int staffLeft = 0;
    int ownRight = 0;
    for (auto* bubble : support->findChildren<QWidget*>(QStringLiteral("commentBubble"))) {
        // `geometry()` is in the parent's coordinates, so the bubble's centre can be compared with
        // half the parent's width. In a parent 600 wide, a bubble from 0 to 400 has its centre
        // near 200 and counts as left; one from 200 to 600 has it near 400 and counts as right.
        const bool left = bubble->geometry().center().x() < bubble->parentWidget()->width() / 2;
        // A bubble on the wrong side adds to neither count, so with two comments a 1 in both means
        // that each is where it belongs.
        if (bubble->property("staff").toBool()) staffLeft += left ? 1 : 0;
        else ownRight += left ? 0 : 1;
    }
    EXPECT_EQ(staffLeft, 1);
    EXPECT_EQ(ownRight, 1);
    saveShot(*main()->window(), QStringLiteral("ticket_conversation"));

    // The server gone: the filing says so and the form keeps everything.
    click(support->findChild<QPushButton*>(QStringLiteral("newReportButton")));
    tessarine_testing::typeInto(support->titleField(), QStringLiteral("Offline"));
    dialogs->answer(QStringList{picture});
    click(tessarine_testing::buttonLabelled(support, QStringLiteral("Add Attachment")));
    // Killed after the file was picked and before the submit, so that the filing is the step that
    // fails.
    machine.server.kill();
    click(tessarine_testing::buttonLabelled(support, QStringLiteral("Submit Ticket")));
    ASSERT_TRUE(waitForServer([&] { return support->messageText() == QStringLiteral("Failed to submit. Please try again."); }));
    EXPECT_EQ(support->titleField()->text(), QStringLiteral("Offline"));
    EXPECT_EQ(support->pendingFiles().size(), 1u);
    // No ticket may be selected: that would mean the form had given way to a report that was never
    // filed.
    EXPECT_FALSE(support->selected());
    saveShot(*main()->window(), QStringLiteral("support_offline"));
}

TEST_F(SupportE2E, AFeatureRequestFromANarrowWindow) {
    // The studio's window keeps a larger size; the dialog is opened over a narrow window of its own,
    // through the same command the Help menu runs.
    QWidget narrow;
    narrow.resize(576, 760);
    narrow.show();
    // The window system may apply the size later than `resize` returns, and the dialog's width is
    // checked against this one.
    ASSERT_TRUE(waitUntil([&] { return narrow.isVisible() && narrow.width() == 576; }));
    // A pointer to the registered command, null if there is none. It is then called with the
    // narrow window, which the dialog is looked up under.
    const auto* open = container().read(registriesProvider)->command(commands::showFeedback);
    ASSERT_TRUE(open);
    (*open)(&narrow, container());
    SupportDialog* feedback = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (feedback = qobject_cast<SupportDialog*>(tessarine_testing::openDialogTitled(&narrow, QStringLiteral("Feedback")))) != nullptr;
    }));
    // The dialog takes its width from the window it opens over: 576 leaves it 560. At this width
    // the list and the right pane take turns, so the list shows first and the pane appears with a
    // new report.
    ASSERT_TRUE(waitUntil([&] { return feedback->width() == 560; })) << feedback->width();
    EXPECT_TRUE(feedback->showsList());
    EXPECT_FALSE(feedback->showsRightPane());
    click(feedback->findChild<QPushButton*>(QStringLiteral("newReportButton")));
    ASSERT_TRUE(feedback->showsRightPane());
    click(tessarine_testing::buttonLabelled(feedback, QStringLiteral("Feature Request")));
    // Looked up after the kind is chosen, by the label the button carries for a request.
    auto* submit = tessarine_testing::buttonLabelled(feedback, QStringLiteral("Submit Request"));
    ASSERT_TRUE(submit);
    // Without a title the button is off. The title alone turns it on; the description stays empty
    // throughout.
    EXPECT_FALSE(submit->isEnabled());
    tessarine_testing::typeInto(feedback->titleField(), QStringLiteral("Typewriter scrolling"));
    EXPECT_TRUE(submit->isEnabled());
    saveShot(narrow, QStringLiteral("feedback_narrow"));
    click(submit);
    ASSERT_TRUE(waitForServer([&] { return feedback->selected() && !feedback->isSubmitting(); }));

    // Asks the server directly and not the dialog, so the values checked are those that were
    // stored.
    const auto reports = tessarine_testing::await(client().bugReport.listMyReports());
    ASSERT_EQ(reports.size(), 1u);
    // Ties this test to a Linux build of the studio.
    EXPECT_EQ(reports[0].platform, "Linux");
    EXPECT_EQ(reports[0].type, "feature_request");
    EXPECT_EQ(reports[0].appVersion, QCoreApplication::applicationVersion().toStdString());
    saveShot(narrow, QStringLiteral("feedback_report"));
}

TEST_F(SupportE2E, ASecondLaunchHandsAConsentRequestToTheRunningStudio) {
    // The running studio listens where a second launch of this user looks.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // Full access for the owner and none for others, which is what the XDG rules ask of a runtime
    // folder.
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The file name has to be the one the second launch looks for inside XDG_RUNTIME_DIR, which is
    // set to this folder below. With another name the two would not meet.
    const QString socket = runtime.filePath(QStringLiteral("tessarine-studio.socket"));
    // What the host does with an address handed over.
    SingleInstanceListener listener(&receiveLaunchAddress);
    ASSERT_TRUE(listener.listen(socket));

    const QString id = QString::fromUtf8(
        serverCommand(machine.server.dataDir(), {QStringLiteral("add-consent-request"), QStringLiteral("claude-desktop"),
                                                 QStringLiteral("https://mcp.tessarine.example"),
                                                 QStringLiteral("workspace:read workspace:write workspace:delete")})
            .trimmed());
    // A UUID as text: 32 hexadecimal digits and 4 hyphens. It also catches stray output from the
    // command before the id goes into an address.
    ASSERT_EQ(id.size(), 36);

    // The id is put in capitals although the server printed it otherwise, so the request must be
    // found whatever the case of its letters.
    const QString address = QStringLiteral("tessarine-studio://consent?connector_oauth_request=") + id.toUpper();
    QProcess second;
    // Starts from this process's environment and replaces one variable, so the second studio still
    // has the display and library settings it needs.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    second.setProcessEnvironment(env);
    // The wait that follows polls the state and does not use `waitForFinished`, which would block
    // this thread: the running studio has to handle events to accept the connection, and the
    // second launch is waiting for it.
    second.start(QStringLiteral(TESSARINE_STUDIO_EXECUTABLE), {QStringLiteral("--url"), address});
    // It hands the address over and ends, while this studio keeps running.
    ASSERT_TRUE(waitUntil([&] { return second.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    // The gate sits in the main window and decides between the studio's content and the consent
    // screen. It has to be there already; the consent screen appears later and is waited for.
    auto* gate = main()->window()->findChild<OAuthConsentGate*>();
    ASSERT_TRUE(gate);
    OAuthConsentScreen* screen = nullptr;
    // The running studio's launch address is the one handed over, as it was given.
    ASSERT_TRUE(waitUntil([&] { return container().read(launchAddressProvider) == address; }))
        << container().read(launchAddressProvider).toStdString() << " " << second.readAllStandardError().toStdString();
    ASSERT_TRUE(waitForServer([&] { return (screen = gate->consentScreen()) != nullptr; }))
        << gate->messageText().toStdString() << " content " << gate->showsContent();
    // A plain later launch hands over no address: the request stays.
    receiveLaunchAddress(QString());
    EXPECT_EQ(container().read(launchAddressProvider), address);
    // All label texts are collected and compared whole, so a line with extra words would not
    // match. The three scopes of the request give the three bulleted lines.
    QStringList texts;
    for (auto* l : screen->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("claude-desktop")));
    EXPECT_TRUE(texts.contains(QStringLiteral("https://mcp.tessarine.example")));
    EXPECT_TRUE(texts.contains(QStringLiteral("• Read your Tessarine workspace")));
    EXPECT_TRUE(texts.contains(QStringLiteral("• Create and edit Tessarine content")));
    EXPECT_TRUE(texts.contains(QStringLiteral("• Permanently delete Tessarine content")));
    saveShot(*main()->window(), QStringLiteral("consent"));

    // Two quick presses: one approval.
    QTest::mouseClick(screen->allowButton(), Qt::LeftButton);
    // The second press comes before any wait for the server's answer. It is skipped if the first
    // one has already taken the button away.
    if (screen->allowButton()->isVisible()) QTest::mouseClick(screen->allowButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForServer([&] { return screen->isDone(); }));
    EXPECT_TRUE(screen->continueButton()->isVisible());
    saveShot(*main()->window(), QStringLiteral("consent_done"));
    click(screen->continueButton());
    // Leaving the consent screen has to bring the studio's own content back, in the same run and
    // without a restart.
    ASSERT_TRUE(waitUntil([&] { return gate->showsContent(); }));
    // The request took its one decision: asking again finds nothing.
    EXPECT_THROW(tessarine_testing::await(client().connectorOAuth.getPendingConsent(
                     tessarine_client::UuidValue::parse(id.toStdString()))),
                 std::exception);
}

}  // namespace
