#pragma once

// Keeps the studio up to date: finds a newer release on the server, offers it, downloads the
// Linux package with progress and installs it only after its SHA-256 digest matches the one the
// release gives. A release without a digest is offered as a download page instead.

#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tessarine_studio {

enum class UpdateStatus { idle, available, downloading, error };

struct ReleaseInfo {
    QString version;
    QString downloadUrl;   // the Linux package
    QString releaseNotes;  // Markdown
    bool required = false;
    QString sha256;  // lower-case hex; empty when the release gives none
    friend bool operator==(const ReleaseInfo&, const ReleaseInfo&) = default;
};

struct UpdateState {
    UpdateStatus status = UpdateStatus::idle;
    std::optional<ReleaseInfo> release;
    double downloadProgress = 0.0;
    std::optional<QString> error;

    // Keeps what is not given, except the error: a copy without one has none.
    UpdateState copyWith(std::optional<UpdateStatus> status, std::optional<std::optional<ReleaseInfo>> release,
                         std::optional<double> progress, std::optional<QString> error) const;
    friend bool operator==(const UpdateState&, const UpdateState&) = default;
};

// What the server says of the latest Linux release.
struct ReleaseCandidate {
    QString version;
    std::int64_t buildNumber = 0;
    QString releaseNotes;
    bool required = false;
    QString packageUrl;  // empty when the release has no package for this system
    QString sha256;
};

// Everything the updater touches outside itself; tests give a fake.
class UpdateEnvironment {
public:
    virtual ~UpdateEnvironment() = default;
    // The latest release for this system; none when there is none.
    virtual QCoro::Task<std::optional<ReleaseCandidate>> latestRelease() = 0;
    virtual QString runningVersion() const = 0;
    virtual QString runningBuildNumber() const = 0;
    virtual std::optional<QString> dismissedVersion() const = 0;
    virtual void setDismissedVersion(const QString& version) = 0;
    // Streams the address into the file; progress(received, expected or 0). Raises on failure.
    virtual QCoro::Task<void> download(QString url, QString filePath, std::function<void(qint64, qint64)> progress) = 0;
    // Hands the verified package to the system installer and ends the studio.
    virtual void installAndRestart(const QString& packagePath) = 0;
    // Opens the release's download page in the browser.
    virtual void openDownloadPage(const QString& url) = 0;
};

// How a verified package reaches the system: a script, started detached, waits for the studio to
// end, runs `command` with the package's path added, deletes the package and starts the studio
// again. Tests record the start instead of letting it run.
struct UpdateInstaller {
    // Empty: "pkexec dpkg -i" (or "pkexec rpm -U" for an .rpm).
    QStringList command;
    // Starts the script detached; false when it cannot.
    std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
    // Ends the studio once the script runs.
    std::function<void()> quit;
};

// The real one: the server client of the container, the preference store, HTTP, the system's
// package installer.
std::shared_ptr<UpdateEnvironment> makeSystemUpdateEnvironment(ProviderContainer& container,
                                                               UpdateInstaller installer = {});
extern const Provider<std::shared_ptr<UpdateEnvironment>> updateEnvironmentProvider;

// Compares the first three dot-separated parts; a part that is no number counts as 0.
int compareSemver(const QString& a, const QString& b);
// Equal versions: newer when the running build is smaller; a build that is no number counts as 0.
bool isNewerRelease(const QString& releaseVersion, std::int64_t releaseBuild, const QString& runningVersion,
                    const QString& runningBuild);
// Whether the file's SHA-256 equals the expected hex digest (any case, surrounding blanks ignored).
bool sha256Matches(const QString& filePath, const QString& expectedHex);
// "Downloading update… 33%" / "Downloading update…".
QString downloadingText(double progress);

inline constexpr const char* kUpdateDismissedVersionKey = "update_dismissed_version";
inline constexpr int kUpdateCheckIntervalMs = 6 * 60 * 60 * 1000;

class UpdateNotifier : public Notifier<UpdateState> {
public:
    UpdateState build() override { return {}; }
    // Never fails: every error ends the check quietly.
    QCoro::Task<void> checkForUpdate();
    // Downloads, checks the digest and installs; on a failure the state says why.
    QCoro::Task<void> downloadAndApply();
    QCoro::Task<void> dismiss();
};
extern const NotifierProvider<UpdateNotifier> updateProvider;

}  // namespace tessarine_studio
