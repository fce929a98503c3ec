/*
 * Finds a newer release, downloads its package, checks the digest and hands the package to a
 * script that installs it once the application has quit. The notifier holds the flow and the
 * visible state, while everything that touches the server, preferences, disk or processes goes
 * through an UpdateEnvironment, which tests can override. checkForUpdate puts a release into the
 * state, and downloadAndApply or dismiss then act on that release. A package is installed only
 * after its SHA-256 digest matched the one that came with the release; without a digest the
 * download page is opened instead.
 */
#include "core/services/update_service.h"

#include "core/providers/client_provider.h"
#include "core/services/held_reply.h"
#include "core/state/guarded.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"

#include "protocol/client.h"
#include "protocol/definitions/release_and_download_records.h"
#include "protocol/json.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>

#include <cmath>
#include <stdexcept>

namespace tessarine_studio {

// ---- state ----

UpdateState UpdateState::copyWith(std::optional<UpdateStatus> s, std::optional<std::optional<ReleaseInfo>> r,
                                  std::optional<double> p, std::optional<QString> e) const {
    // Arguments left out keep the old value, except the error, which is replaced on each call and
    // so disappears unless given again. The release is a nested optional: an empty outer one keeps
    // it, an empty inner one clears it.
    UpdateState next = *this;
    if (s) next.status = *s;
    if (r) next.release = *r;
    if (p) next.downloadProgress = *p;
    next.error = std::move(e);
    return next;
}

// ---- comparison and digests ----

namespace {
// A part that is missing or not a plain number counts as 0, so "1.4" equals "1.4.0" and the
// "0-beta" in "2.0.0-beta" counts as 0.
int partAt(const QStringList& parts, int i) {
    if (i >= parts.size()) return 0;
    bool ok = false;
    const int v = parts[i].toInt(&ok);
    return ok ? v : 0;
}
}  // namespace

int compareSemver(const QString& a, const QString& b) {
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    // Only the first three parts count, and the first difference decides. For "1.10.0" against
    // "1.9.9" that is 10 - 9 = 1. Callers may rely on the sign alone.
    for (int i = 0; i < 3; ++i) {
        const int d = partAt(pa, i) - partAt(pb, i);
        if (d != 0) return d;
    }
    return 0;
}

bool isNewerRelease(const QString& releaseVersion, std::int64_t releaseBuild, const QString& runningVersion,
                    const QString& runningBuild) {
    const int cmp = compareSemver(releaseVersion, runningVersion);
    if (cmp == 0) {
        bool ok = false;
        // A running build that is not a number counts as 0, so any release build above 0 is then
        // newer.
        const qint64 running = runningBuild.toLongLong(&ok);
        return (ok ? running : 0) < releaseBuild;
    }
    return cmp > 0;
}

bool sha256Matches(const QString& filePath, const QString& expectedHex) {
    const QString expected = expectedHex.trimmed().toLower();
    // A SHA-256 digest has 64 hex digits. This turns away an empty or shortened value before the
    // file is read.
    if (expected.size() != 64) return false;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashes straight from the open file, so the package need not fit in memory; a read error
    // counts as a mismatch.
    if (!hash.addData(&file)) return false;
    return QString::fromLatin1(hash.result().toHex()) == expected;
}

QString downloadingText(double progress) {
    // 0.333 becomes "33%". Zero, negative and NaN values fall through to the text without a
    // number.
    if (progress > 0 && !std::isnan(progress))
        return QStringLiteral("Downloading update… %1%").arg(static_cast<int>(std::lround(progress * 100)));
    return QStringLiteral("Downloading update…");
}

// ---- the notifier ----

QCoro::Task<void> UpdateNotifier::checkForUpdate() {
    // A check is silent: whatever fails, and whenever there is nothing to offer, the state stays
    // as it was.
    try {
        auto env = ref().read(updateEnvironmentProvider);
        if (!env) co_return;
        const std::optional<ReleaseCandidate> release = co_await env->latestRelease();
        if (!release || release->packageUrl.isEmpty()) co_return;
        if (!isNewerRelease(release->version, release->buildNumber, env->runningVersion(), env->runningBuildNumber()))
            co_return;
        // Putting off a release silences that exact version only. A later version is offered
        // again, and a required release is offered regardless.
        if (!release->required && env->dismissedVersion() == release->version) co_return;
        // The digest is trimmed here, so one made of white space becomes empty and
        // downloadAndApply treats it as missing.
        ReleaseInfo info{release->version, release->packageUrl, release->releaseNotes, release->required,
                         release->sha256.trimmed().toLower()};
        setState(
            state().copyWith(UpdateStatus::available, std::optional<ReleaseInfo>(info), std::nullopt, std::nullopt));
    } catch (...) {
        // The next check comes with the timer, the release stream or the next start.
    }
}

QCoro::Task<void> UpdateNotifier::downloadAndApply() {
    // Works on copies, because the state is replaced again and again while the download runs.
    const UpdateState current = state();
    if (!current.release || current.release->downloadUrl.isEmpty()) co_return;
    const ReleaseInfo release = *current.release;
    auto env = ref().read(updateEnvironmentProvider);
    if (!env) co_return;
    if (release.sha256.isEmpty()) {
        // Nothing to check the package against: never install it, let the author fetch it.
        env->openDownloadPage(release.downloadUrl);
        co_return;
    }
    setState(state().copyWith(UpdateStatus::downloading, std::nullopt, 0.0, std::nullopt));
    auto dir = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tessarine_update_XXXXXX"));
    // The package has to outlive this coroutine and the application itself, since the script
    // installs it after the exit.
    dir->setAutoRemove(false);
    QString packagePath;
    try {
        if (!dir->isValid()) throw std::runtime_error("Could not create a folder for the download.");
        // Only the ending of the remote name is used; the local name is fixed, so no text from the
        // address gets into the path. QUrl::fileName leaves out a query, so "a.rpm?x=1" still
        // counts as an rpm. installAndRestart picks its install command by this same ending.
        const QString fileName = QUrl(release.downloadUrl).fileName();
        packagePath = dir->path() + QLatin1Char('/') +
                      (fileName.endsWith(QLatin1String(".rpm")) ? QStringLiteral("Tessarine-Studio.rpm")
                                                                : QStringLiteral("Tessarine-Studio.deb"));
        co_await env->download(release.downloadUrl, packagePath, [this](qint64 received, qint64 expected) {
            // With an unknown size the expected count is 0; skipping it avoids a division by zero
            // and leaves the progress where it was.
            if (expected >= 1)
                setState(
                    state().copyWith(std::nullopt, std::nullopt, double(received) / double(expected), std::nullopt));
        });
        // Has to stay between the download and the installation. A package that does not match is
        // deleted before the error is raised, so it cannot be installed later by hand from the
        // folder.
        if (!sha256Matches(packagePath, release.sha256)) {
            QFile::remove(packagePath);
            throw std::runtime_error("The downloaded package does not match its published SHA-256 digest.");
        }
        env->installAndRestart(packagePath);
    } catch (...) {
        // The release is left in place, so the user can try again or dismiss it. Errors from the
        // folder, the download, the digest check and the installer all end here.
        setState(
            state().copyWith(UpdateStatus::error, std::nullopt, std::nullopt, errorText(std::current_exception())));
    }
}

QCoro::Task<void> UpdateNotifier::dismiss() {
    // The version has to be stored before the state is reset, because it is read from that state.
    // With no release there is only the reset.
    if (state().release) {
        if (auto env = ref().read(updateEnvironmentProvider)) env->setDismissedVersion(state().release->version);
    }
    setState(UpdateState{});
    co_return;
}

const NotifierProvider<UpdateNotifier> updateProvider{"updateProvider"};

// ---- the system environment ----

namespace {

// Makes the text one literal word for the shell. A single quote cannot stand inside single quotes,
// so each one closes the quoting, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
QString shellQuoted(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

bool hasProgram(const char* name) { return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty(); }

// The downloads' manager, owned by the application: a download's coroutine that is never resumed
// (the studio quitting mid-download) must not keep a manager, and its network thread, running past
// the application's end; nor may a manager that goes with the coroutine take the reply along
// while the reply is still telling that it finished.
QNetworkAccessManager& downloads() {
    // The application deletes the manager as its child, which clears this pointer, so a later call
    // makes a new manager instead of using a dead one.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

// The real environment. It keeps a reference to the container and reads the client and the
// preference store from it on each call, so the container must outlive it.
class SystemUpdateEnvironment : public UpdateEnvironment {
public:
    SystemUpdateEnvironment(ProviderContainer& container, UpdateInstaller installer)
        : container_(container), installer_(std::move(installer)) {
        // Only the hooks the caller left empty get the real process start and application exit, so
        // a caller can replace either one alone.
        if (!installer_.startDetached)
            installer_.startDetached = [](const QString& program, const QStringList& arguments) {
                return QProcess::startDetached(program, arguments);
            };
        if (!installer_.quit) installer_.quit = [] { QCoreApplication::exit(0); };
    }

    QCoro::Task<std::optional<ReleaseCandidate>> latestRelease() override {
        auto client = container_.read(clientProvider);
        // The rpm package is chosen only where rpm exists and dpkg does not. A system with both,
        // or with neither, gets the deb.
        const bool rpm = !hasProgram("dpkg") && hasProgram("rpm");
        tessarine_client::Json::object_t args;
        args["platform"] = "linux";
        args["linuxPackage"] = rpm ? "rpm" : "deb";
        // Read raw: the release's digest travels beside the record's own fields.
        const QByteArray raw = co_await client->callEndpointRaw("releases", "getLatestRelease", args, true);
        // The view points into raw, which therefore has to stay alive while it is parsed.
        const tessarine_client::Json json = tessarine_client::parseJson(std::string_view(raw.constData(), raw.size()));
        if (json.is_null()) co_return std::nullopt;
        const auto info = tessarine_client::LatestReleaseInfo::fromJson(json);
        const auto links = co_await client->downloadAccess.getDownloadLinks();
        const std::optional<std::string>& url = rpm ? links.linuxRpmUrl : links.linuxDebUrl;
        ReleaseCandidate candidate;
        candidate.version = QString::fromStdString(info.version);
        candidate.buildNumber = info.buildNumber;
        candidate.releaseNotes = QString::fromStdString(info.releaseNotes);
        candidate.required = info.isRequired;
        // Without a link for this package type the address stays empty, and checkForUpdate then
        // offers nothing.
        candidate.packageUrl = url ? QString::fromStdString(*url) : QString();
        // A digest that is missing or not a string leaves the field empty, which later leads to
        // the download page instead of an installation.
        if (auto it = json.find("sha256"); it != json.end() && it->is_string())
            candidate.sha256 = QString::fromStdString(it->get<std::string>());
        co_return candidate;
    }

    QString runningVersion() const override { return QCoreApplication::applicationVersion(); }
    QString runningBuildNumber() const override {
        return qEnvironmentVariable("TESSARINE_BUILD_NUMBER", QStringLiteral("0"));
    }
    std::optional<QString> dismissedVersion() const override {
        PreferenceStore* store = container_.read(preferenceStoreProvider);
        // Without a preference store no version counts as put off.
        return store ? store->getString(QString::fromLatin1(kUpdateDismissedVersionKey)) : std::nullopt;
    }
    void setDismissedVersion(const QString& version) override {
        if (PreferenceStore* store = container_.read(preferenceStoreProvider))
            store->setString(QString::fromLatin1(kUpdateDismissedVersionKey), version);
    }

    QCoro::Task<void> download(QString url, QString filePath, std::function<void(qint64, qint64)> progress) override {
        QFile file(filePath);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error((QStringLiteral("Could not write ") + filePath).toStdString());
        QNetworkRequest request{QUrl(url)};
        // Follows redirects, but not from https to http.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        const HeldReply held(downloads().get(request));
        // After the wait this raw pointer may be used only once held.reply has shown that the
        // reply still exists.
        QNetworkReply* reply = held.reply;
        qint64 received = 0;
        bool failed = false;
        // Writes each piece to the file as it arrives instead of collecting the package in memory.
        // The handler uses the coroutine's locals by reference, and a failed write is only noted
        // here, to be raised after the transfer.
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status < 200 || status > 299) return;  // the body of a refusal is discarded
            const QByteArray chunk = reply->readAll();
            if (file.write(chunk) != chunk.size()) failed = true;
            received += chunk.size();
            const qint64 expected = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            // A missing length is passed on as 0, which the notifier takes as unknown.
            progress(received, expected > 0 ? expected : 0);
        });
        co_await qCoro(reply).waitForFinished();
        // The reply is gone if its manager was destroyed during the wait, so it must not be
        // touched before this test.
        if (!held.reply) throw std::runtime_error("The download was cancelled.");
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const auto error = reply->error();
        const QString errorString = reply->errorString();
        if (status >= 200 && status <= 299) {
            // Picks up bytes that the read handler has not taken. They are written but not
            // reported as progress.
            const QByteArray rest = reply->readAll();
            if (file.write(rest) != rest.size()) failed = true;
        }
        file.close();
        // The HTTP status comes first, because a 404 also sets a network error and its text would
        // hide the status. Status 0 means that no HTTP answer came, as when the connection fails,
        // and falls through to the network error's own text.
        if (status != 0 && (status < 200 || status > 299))
            throw std::runtime_error(
                QStringLiteral("HttpException: Download failed with HTTP %1.").arg(status).toStdString());
        if (error != QNetworkReply::NoError) throw std::runtime_error(errorString.toStdString());
        if (failed) throw std::runtime_error((QStringLiteral("Could not write ") + filePath).toStdString());
    }

    void installAndRestart(const QString& packagePath) override {
        QTemporaryDir scriptDir(QDir::tempPath() + QStringLiteral("/ts_script_XXXXXX"));
        // The script runs after this function and the application have ended, so the folder must
        // stay. The script deletes it as its last step.
        scriptDir.setAutoRemove(false);
        if (!scriptDir.isValid()) throw std::runtime_error("Could not create a folder for the updater.");
        const QString scriptPath = scriptDir.path() + QStringLiteral("/update.sh");
        const bool rpm = packagePath.endsWith(QLatin1String(".rpm"));
        // A command given by the caller replaces the system's package tool; the package path is
        // still added at the end.
        QStringList command = installer_.command;
        if (command.isEmpty())
            command = rpm ? QStringList{QStringLiteral("pkexec"), QStringLiteral("rpm"), QStringLiteral("-U")}
                          : QStringList{QStringLiteral("pkexec"), QStringLiteral("dpkg"), QStringLiteral("-i")};
        QStringList words;
        // Each word is quoted on its own, while "$PKG" stays in double quotes so that bash fills
        // it in.
        for (const QString& word : command) words << shellQuoted(word);
        const QString install = words.join(QLatin1Char(' ')) + QStringLiteral(" \"$PKG\"");
        // The script waits until the application's process is gone, for about 30 s at most (151
        // sleeps of 0.2 s), and then goes on regardless. If the installation fails it stops,
        // leaving the package in place and the application closed. Otherwise it deletes the
        // package, starts the application in the background and removes its own folder. The last
        // arg call fills %2 to %5 in one pass, so a percent sign in a path is not mistaken for a
        // placeholder.
        const QString script = QStringLiteral(
                                   "#!/bin/bash\n"
                                   "APP_PID=%1\n\n"
                                   "COUNT=0\n"
                                   "while kill -0 \"$APP_PID\" 2>/dev/null; do\n"
                                   "  sleep 0.2\n"
                                   "  COUNT=$((COUNT + 1))\n"
                                   "  [ $COUNT -gt 150 ] && break\n"
                                   "done\n\n"
                                   "PKG=%2\n"
                                   "APP=%3\n\n"
                                   "%4 || exit 1\n"
                                   "rm -f \"$PKG\"\n"
                                   "\"$APP\" &\n"
                                   "rm -rf %5\n")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(shellQuoted(packagePath), shellQuoted(QCoreApplication::applicationFilePath()),
                                        install, shellQuoted(scriptDir.path()));
        // QSaveFile puts the file in place only on commit, so a failed write leaves no
        // half-written script to run.
        QSaveFile file(scriptPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0 || !file.commit())
            throw std::runtime_error("Could not write the updater script.");
        QFile::setPermissions(scriptPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The application quits only once the script has started. If it cannot start, the
        // exception reaches downloadAndApply, which shows the error while the application keeps
        // running.
        if (!installer_.startDetached(QStringLiteral("bash"), {scriptPath}))
            throw std::runtime_error("Could not start the updater script.");
        installer_.quit();
    }

    void openDownloadPage(const QString& url) override { QDesktopServices::openUrl(QUrl(url)); }

private:
    ProviderContainer& container_;
    UpdateInstaller installer_;
};

}  // namespace

std::shared_ptr<UpdateEnvironment> makeSystemUpdateEnvironment(ProviderContainer& container,
                                                               UpdateInstaller installer) {
    return std::make_shared<SystemUpdateEnvironment>(container, std::move(installer));
}

// The notifier reaches the environment only through this provider, so overriding it replaces the
// server, the disk and the installer together.
const Provider<std::shared_ptr<UpdateEnvironment>> updateEnvironmentProvider{
    "updateEnvironmentProvider", [](Ref ref) { return makeSystemUpdateEnvironment(ref.container()); }};

}  // namespace tessarine_studio
