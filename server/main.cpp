// tessarine-server --data DIR [--port N] [--access-token-seconds N] [--storage-quota-mib N] [--new-account-setup-step N]
//                  [--cloud-config FILE]
// tessarine-server --data DIR add-account EMAIL [--must-change-password] [--moderator] [--admin] [--new-account-setup-step N]
//   (password on standard input)
// tessarine-server --data DIR staff-reply NUMBER TEXT
// tessarine-server --data DIR add-consent-request CLIENT RESOURCE SCOPES

#include "account_service.h"
#include "server_api.h"
#include "tessarine_server.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>

#include <sys/stat.h>

#include <cstdio>
#include <exception>

namespace {

// Messages go to standard error, so standard output carries just the results a calling script
// reads: a port, an id or a ticket number. Code 2 marks wrong usage or unusable option files, code
// 1 a failure while doing the work.
int fail(const std::string& message, int code = 1) {
    std::fprintf(stderr, "tessarine-server: %s\n", message.c_str());
    return code;
}

}  // namespace

// Options are checked before the data folder is touched. After that there are three ways on:
// staff-reply and add-consent-request work on the data service alone and exit, add-account builds
// the server without listening, and no command at all starts serving.
int main(int argc, char** argv) {
    // Before SQLite makes its files (the databases and their -wal and -shm): the owner's alone.
    ::umask(077);
    // A GUI application without a screen: painting script PDFs needs fonts, and the server never
    // shows a window whatever the environment asks for.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is constructed, so the variable has to be set
    // by now.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessarine-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The local Tessarine server."));
    parser.addHelpOption();
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("The data folder."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("The port on 127.0.0.1 (0: any free one)."), QStringLiteral("N"),
                                        QStringLiteral("0"));
    const QCommandLineOption lifetimeOption(QStringLiteral("access-token-seconds"),
                                            QStringLiteral("How long an access token stays valid."),
                                            QStringLiteral("N"), QStringLiteral("900"));
    const QCommandLineOption mustChangeOption(QStringLiteral("must-change-password"),
                                              QStringLiteral("add-account: the account must choose a new password."));
    const QCommandLineOption moderatorOption(QStringLiteral("moderator"),
                                             QStringLiteral("add-account: the author reviews discussion posts."));
    const QCommandLineOption adminOption(QStringLiteral("admin"),
                                         QStringLiteral("add-account: the author may view the studio as other authors."));
    const QCommandLineOption loopbackPreviewsOption(
        QStringLiteral("allow-loopback-link-previews"),
        QStringLiteral("Link previews may fetch pages on this machine (for tests)."));
    const QCommandLineOption quotaOption(QStringLiteral("storage-quota-mib"),
                                         QStringLiteral("How many MiB of uploaded files each author may keep."),
                                         QStringLiteral("N"), QStringLiteral("5120"));
    const QCommandLineOption questsOption(QStringLiteral("quest-catalog"),
                                          QStringLiteral("A JSON list of Quest records in place of the built-in quests."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption setupStepOption(
        QStringLiteral("new-account-setup-step"),
        QStringLiteral("The first-run setup step new accounts start at (0: the whole setup, 4: none)."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption cloudOption(QStringLiteral("cloud-config"),
                                         QStringLiteral("A JSON file naming the cloud storage providers for backups."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption memoryTokensOption(
        QStringLiteral("cloud-tokens-in-memory"),
        QStringLiteral("Keep cloud storage tokens in memory only, not in the keychain (for tests)."));
    parser.addOptions({dataOption, portOption, lifetimeOption, mustChangeOption, moderatorOption, adminOption,
                       loopbackPreviewsOption, quotaOption, questsOption, setupStepOption, cloudOption,
                       memoryTokensOption});
    // Positional arguments declared here only feed the help text. Qt does not check their number
    // or spelling; the code below does.
    parser.addPositionalArgument(
        QStringLiteral("add-account"),
        QStringLiteral("add-account EMAIL: create an account (password read from standard input) and exit."));
    parser.addPositionalArgument(QStringLiteral("staff-reply"),
                                 QStringLiteral("staff-reply NUMBER TEXT: answer a support ticket as the staff and exit."));
    parser.addPositionalArgument(
        QStringLiteral("add-consent-request"),
        QStringLiteral("add-consent-request CLIENT RESOURCE SCOPES: a connector's request (scopes parted by blanks or "
                       "commas), valid for 10 minutes; prints its id and exits."));
    // This call ends the process itself for --help and for unknown options, so the code below sees
    // options that parsed.
    parser.process(app);

    if (!parser.isSet(dataOption) || parser.value(dataOption).isEmpty()) return fail("--data DIR is required.", 2);
    // Shared by the conversions below. Each one overwrites it, so it must be tested before the
    // next conversion runs.
    bool ok = false;
    // toUInt refuses signs below zero and stray letters but accepts numbers above 65535. Without
    // the range check the later cast to 16 bits would turn 65536 into 0, which means any free
    // port.
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) return fail("--port must be a number from 0 to 65535.", 2);
    const qlonglong lifetime = parser.value(lifetimeOption).toLongLong(&ok);
    if (!ok || lifetime < 1) return fail("--access-token-seconds must be a whole number of at least 1.", 2);

    // Zero is accepted here, unlike for the token lifetime.
    const qlonglong quotaMiB = parser.value(quotaOption).toLongLong(&ok);
    if (!ok || quotaMiB < 0) return fail("--storage-quota-mib must be a whole number of at least 0.", 2);
    const qlonglong setupStep = parser.value(setupStepOption).toLongLong(&ok);
    if (!ok || setupStep < 0 || setupStep > 4)
        return fail("--new-account-setup-step must be a whole number from 0 to 4.", 2);

    const QStringList positional = parser.positionalArguments();
    // An empty command means that the server is to run.
    const QString command = positional.isEmpty() ? QString() : positional.first();
    if (command == QLatin1String("staff-reply") || command == QLatin1String("add-consent-request")) {
        const bool reply = command == QLatin1String("staff-reply");
        // The count includes the command word: staff-reply NUMBER TEXT makes 3. The text must
        // therefore reach the program as one quoted argument; two loose words would make 4 and end
        // in the usage message.
        if (positional.size() != (reply ? 3 : 4))
            return fail(reply ? "usage: tessarine-server --data DIR staff-reply NUMBER TEXT"
                              : "usage: tessarine-server --data DIR add-consent-request CLIENT RESOURCE SCOPES",
                        2);
        try {
            auto data = tessarine_server::makeDataService(parser.value(dataOption));
            if (reply) {
                // Trimming serves this test alone; the reply is passed on as it was typed.
                if (positional.at(2).trimmed().isEmpty()) return fail("staff-reply needs a text.", 2);
                if (!data->addStaffReply(positional.at(1).toStdString(), positional.at(2).toStdString()))
                    return fail("No ticket has the number " + positional.at(1).toStdString() + ".");
                std::printf("replied %s\n", positional.at(1).toStdString().c_str());
                return 0;
            }
            std::vector<std::string> scopes;
            // A run of blanks and commas is one separator, so "read, write" gives two scopes, and
            // separators at either end add no empty one. An argument of nothing but separators
            // gives an empty list.
            for (const QString& scope : positional.at(3).split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts))
                scopes.push_back(scope.toStdString());
            std::printf("%s\n", data->addConsentRequest(positional.at(1).toStdString(), positional.at(2).toStdString(), scopes)
                                     .c_str());
            return 0;
        } catch (const std::exception& e) {
            return fail(e.what());
        }
    }
    const bool addAccount = command == QLatin1String("add-account");
    // The password on the command line is still taken for older scripts; standard input keeps it
    // out of the process list.
    if (!positional.isEmpty() && (!addAccount || positional.size() < 2 || positional.size() > 3))
        return fail("usage: tessarine-server --data DIR add-account EMAIL [--must-change-password] [--moderator] [--admin] < password", 2);
    // Stays empty unless an account is being added; a server start does not use it.
    std::string password;
    if (addAccount && positional.size() == 3) {
        password = positional.at(2).toStdString();
    } else if (addAccount) {
        // One line is read, at most 4095 bytes of it, as fgets keeps the last place for the
        // terminator. End of input before any byte counts as no password.
        char line[4096];
        if (!std::fgets(line, sizeof line, stdin))
            return fail("add-account reads the password from standard input.", 2);
        // Line ends are stripped, so "secret\r\n" becomes "secret". Blanks stay, since they may
        // belong to the password.
        password = line;
        while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();
    }

    try {
        tessarine_server::ServerOptions options;
        options.dataDir = parser.value(dataOption);
        options.accessTokenSeconds = lifetime;
        options.allowLoopbackLinkPreviews = parser.isSet(loopbackPreviewsOption);
        // Quota, setup step, quests and cloud storage are set while the data service is still held
        // here, so they are in place before the first request is served.
        auto data = tessarine_server::makeDataService(options.dataDir);
        // The product is formed in 64 bits: the default of 5120 MiB is 5368709120 bytes, more than
        // 32 bits can hold.
        data->storageQuotaBytes = quotaMiB * 1024 * 1024;
        data->newAccountSetupStep = setupStep;
        if (parser.isSet(questsOption)) {
            QFile file(parser.value(questsOption));
            if (!file.open(QIODevice::ReadOnly)) return fail("--quest-catalog: the file cannot be read.", 2);
            const auto catalog = tessarine_client::parseJson(file.readAll().toStdString());
            if (!catalog.is_array()) return fail("--quest-catalog: the file must hold a JSON list of quests.", 2);
            data->setQuestCatalog(catalog);
        }
        if (parser.isSet(cloudOption)) {
            QFile file(parser.value(cloudOption));
            if (!file.open(QIODevice::ReadOnly)) return fail("--cloud-config: the file cannot be read.", 2);
            // Caught here and not by the outer handler, so that a bad file is reported under the
            // option's name and with code 2 instead of 1.
            try {
                data->setCloudStorage(tessarine_client::parseJson(file.readAll().toStdString()),
                                      !parser.isSet(memoryTokensOption));
            } catch (const std::exception& e) {
                return fail(std::string("--cloud-config: ") + e.what(), 2);
            }
        }
        // Takes over the data service; data must not be used below this line. The account service
        // belongs to the server, which is why add-account needs one too.
        tessarine_server::Server server(options, std::move(data));

        if (addAccount) {
            // Length and address rules are enforced in addAccount(), whose exceptions reach the
            // handler below and become the error message.
            const std::string userId =
                server.accounts().addAccount(positional.at(1).toStdString(), password, parser.isSet(mustChangeOption),
                                             parser.isSet(moderatorOption), parser.isSet(adminOption));
            std::printf("account %s\n", userId.c_str());
            return 0;
        }

        // With port 0 the system chooses, so the number returned here, not the one asked for, is
        // what clients need.
        const quint16 bound = server.listen(static_cast<quint16>(port));
        std::printf("port %u\n", static_cast<unsigned>(bound));
        // Standard output is buffered when it goes to a pipe, and exec() does not return while the
        // server runs. Without the flush a program waiting for the port line would wait in vain.
        std::fflush(stdout);
        // Runs inside the try block, so the server object lives until the event loop ends.
        return QCoreApplication::exec();
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
