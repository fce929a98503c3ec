/*
 * Checks the update flow from comparing versions to fetching a package. The pure helpers are run
 * over tables of cases. The notifier runs in a provider container whose update environment is
 * replaced by a fake, so a test sets the offered release and the downloaded bytes, calls the
 * notifier, and then reads the state and what the fake recorded. The system environment's own
 * download is tried against a loopback peer. A check has to come before a download, because the
 * download works on the release that the check left in the state.
 */
#include "core/services/update_service.h"

#include "core/state/provider_container.h"
#include "core/state/tests/test_async.h"

#include "tessarine_client/tests/loopback_peer.h"

#include "test_task.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

namespace tessarine_studio {
namespace {

TEST(UpdateVersionTest, CompareSemverAndIsNewer) {
    // With equal versions the build number decides, so 12 is newer than 11 but not than 12. A
    // missing third part counts as 0 and a fourth is ignored. The running build "abc" counts as 0,
    // so release build 1 is newer than it and release build 0 is not.
    struct Case {
        const char* release;
        std::int64_t releaseBuild;
        const char* running;
        const char* runningBuild;
        bool newer;
    } cases[] = {
        {"1.4.0", 12, "1.4.0", "11", true}, {"1.4.0", 12, "1.4.0", "12", false}, {"1.4", 12, "1.4.0", "11", true},
        {"1.10.0", 1, "1.9.9", "50", true}, {"1.9.9", 99, "1.10.0", "1", false}, {"2.0.0-beta", 5, "2.0.0", "5", false},
        {"1.2.3.9", 7, "1.2.3", "6", true}, {"1.4.0", 1, "1.4.0", "abc", true},  {"1.4.0", 0, "1.4.0", "abc", false},
        {"", 0, "0.0.0", "0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isNewerRelease(QString::fromLatin1(c.release), c.releaseBuild, QString::fromLatin1(c.running),
                                 QString::fromLatin1(c.runningBuild)),
                  c.newer)
            << c.release << " vs " << c.running;
    // The parts compare as numbers; as text, "1.10.0" would sort before "1.9.9".
    EXPECT_GT(compareSemver(QStringLiteral("1.10.0"), QStringLiteral("1.9.9")), 0);
    EXPECT_EQ(compareSemver(QStringLiteral("2.0.0-beta"), QStringLiteral("2.0.0")), 0);
    EXPECT_EQ(compareSemver(QStringLiteral("1.2.3.9"), QStringLiteral("1.2.3")), 0);
}

TEST(UpdateVersionTest, DownloadingTexts) {
    EXPECT_EQ(downloadingText(0.333), QStringLiteral("Downloading update… 33%"));
    // 99.9 rounds to 100, so the text can show 100% shortly before the last byte.
    EXPECT_EQ(downloadingText(0.999), QStringLiteral("Downloading update… 100%"));
    // Zero and NaN give the text without a percentage.
    EXPECT_EQ(downloadingText(0.0), QStringLiteral("Downloading update…"));
    EXPECT_EQ(downloadingText(std::nan("")), QStringLiteral("Downloading update…"));
}

QString digestOf(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

TEST(UpdateDigestTest, AcceptsOnlyTheMatchingDigest) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pkg.deb"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("package bytes");
    f.close();
    const QString good = digestOf("package bytes");
    // Upper case and surrounding white space are forgiven. The 63-character and empty digests fail
    // on their length, while the "zz" case keeps 64 characters and so fails only in the
    // comparison.
    struct Case {
        QString expected;
        bool accepted;
    } cases[] = {
        {good, true},
        {good.toUpper(), true},
        {QStringLiteral("  ") + good + QStringLiteral("\n"), true},
        {digestOf("other bytes"), false},
        {good.left(63), false},
        {QString(), false},
        {QStringLiteral("zz") + good.mid(2), false},
    };
    for (const Case& c : cases) EXPECT_EQ(sha256Matches(path, c.expected), c.accepted) << c.expected.toStdString();
    // A file that cannot be opened counts as a mismatch, even with a well-formed digest.
    EXPECT_FALSE(sha256Matches(dir.filePath(QStringLiteral("missing.deb")), good));
}

// Stands in for the server, the stored preference, the network and the installer. Tests steer it
// through its public fields, and it records the calls that would otherwise change the computer.
class FakeUpdateEnvironment : public UpdateEnvironment {
public:
    // While this is unset, latestRelease throws, which plays an unreachable server.
    std::optional<ReleaseCandidate> release;
    QString version = QStringLiteral("1.0.0");
    QString build = QStringLiteral("1");
    std::optional<QString> dismissed;
    // The bytes that download writes. A release installs only if its digest is that of these
    // bytes.
    QByteArray body = "new package";
    bool failDownload = false;
    QStringList installed;
    QStringList opened;
    std::vector<std::pair<qint64, qint64>> progressCalls;

    QCoro::Task<std::optional<ReleaseCandidate>> latestRelease() override {
        if (!release) throw std::runtime_error("server unreachable");
        co_return release;
    }
    QString runningVersion() const override { return version; }
    QString runningBuildNumber() const override { return build; }
    std::optional<QString> dismissedVersion() const override { return dismissed; }
    void setDismissedVersion(const QString& v) override { dismissed = v; }
    QCoro::Task<void> download(QString, QString filePath, std::function<void(qint64, qint64)> progress) override {
        if (failDownload) throw std::runtime_error("HttpException: Download failed with HTTP 404.");
        QFile f(filePath);
        if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write");
        // Two reports are made, as for a real transfer: the default 11-byte body gives 5 of 11,
        // then 11 of 11.
        const qint64 half = body.size() / 2;
        f.write(body.left(half));
        progress(half, body.size());
        f.write(body.mid(half));
        progress(body.size(), body.size());
        progressCalls.emplace_back(body.size(), body.size());
        co_return;
    }
    void installAndRestart(const QString& packagePath) override { installed << packagePath; }
    void openDownloadPage(const QString& url) override { opened << url; }
};

// The build number equals the fake's running build, so only the version decides whether the
// candidate is newer. Leaving out the digest makes a release that cannot be verified.
ReleaseCandidate candidate(const char* version, bool required, QString sha = {}) {
    ReleaseCandidate c;
    c.version = QString::fromLatin1(version);
    c.buildNumber = 1;
    c.releaseNotes = QStringLiteral("* Faster");
    c.required = required;
    c.packageUrl = QStringLiteral("https://downloads.example/tessarine.deb");
    c.sha256 = std::move(sha);
    return c;
}

// Swallows what the task throws, so that a test judges a failure by the notifier's state.
QCoro::Task<void> run(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

struct UpdateFixture : ::testing::Test {
    // Declared before the container, because members are initialised in this order and the
    // container's override takes this pointer.
    std::shared_ptr<FakeUpdateEnvironment> env = std::make_shared<FakeUpdateEnvironment>();
    ProviderContainer container{{updateEnvironmentProvider.overrideWithValue(env)}};
    UpdateNotifier& notifier() { return container.read(updateProvider.notifier()); }
    UpdateState state() { return container.read(updateProvider); }
};

TEST_F(UpdateFixture, CheckOffersANewerReleaseUnlessPutOff) {
    env->release = candidate("1.1.0", false);
    tessarine_testing::waitForTask(run(notifier().checkForUpdate()));
    ASSERT_EQ(state().status, UpdateStatus::available);
    EXPECT_EQ(state().release->version, QStringLiteral("1.1.0"));

    // Dismissing stores the version and resets the state. The check after it finds the same
    // version put off and leaves the state idle.
    tessarine_testing::waitForTask(run(notifier().dismiss()));
    EXPECT_EQ(state().status, UpdateStatus::idle);
    EXPECT_EQ(env->dismissed, QStringLiteral("1.1.0"));
    tessarine_testing::waitForTask(run(notifier().checkForUpdate()));
    EXPECT_EQ(state().status, UpdateStatus::idle);

    env->release = candidate("1.1.0", true);  // a required release is offered again
    tessarine_testing::waitForTask(run(notifier().checkForUpdate()));
    EXPECT_EQ(state().status, UpdateStatus::available);
}

TEST_F(UpdateFixture, CheckIgnoresOlderReleasesAndFailures) {
    env->release = candidate("0.9.0", false);
    tessarine_testing::waitForTask(run(notifier().checkForUpdate()));
    EXPECT_EQ(state().status, UpdateStatus::idle);
    env->release.reset();  // the server fails
    tessarine_testing::waitForTask(run(notifier().checkForUpdate()));
    EXPECT_EQ(state().status, UpdateStatus::idle);
    env->release = candidate("2.0.0", false);
    // The release is newer, but without a package address there is nothing to offer.
    env->release->packageUrl.clear();
    tessarine_testing::waitForTask(run(notifier().checkForUpdate()));
    EXPECT_EQ(state().status, UpdateStatus::idle);
}

TEST_F(UpdateFixture, InstallsOnlyWhenTheDigestMatches) {
    // The digest is that of the fake's default body, so the check after the download passes.
    env->release = candidate("1.1.0", false, digestOf("new package"));
    tessarine_testing::waitForTask(run(notifier().checkForUpdate()));
    tessarine_testing::waitForTask(run(notifier().downloadAndApply()));
    ASSERT_EQ(env->installed.size(), 1);
    EXPECT_TRUE(sha256Matches(env->installed.front(), digestOf("new package")));
    // The last report was 11 of 11. The fake installer does not quit the application, so the state
    // can still be read here.
    EXPECT_DOUBLE_EQ(state().downloadProgress, 1.0);
}

TEST_F(UpdateFixture, RefusesAPackageWhoseDigestDiffers) {
    env->release = candidate("1.1.0", false, digestOf("the published package"));
    // The served bytes no longer fit the digest in the release.
    env->body = "something else";
    tessarine_testing::waitForTask(run(notifier().checkForUpdate()));
    tessarine_testing::waitForTask(run(notifier().downloadAndApply()));
    EXPECT_TRUE(env->installed.isEmpty());
    EXPECT_EQ(state().status, UpdateStatus::error);
    EXPECT_EQ(state().error, QStringLiteral("The downloaded package does not match its published SHA-256 digest."));
    // The release stays in the state after the error, so the download can be tried again or
    // dismissed.
    EXPECT_EQ(state().release->version, QStringLiteral("1.1.0"));
}

// With no digest the notifier returns before it changes the state, so the release is still
// available after the page was opened.
TEST_F(UpdateFixture, WithoutADigestOffersTheDownloadPageInstead) {
    env->release = candidate("1.1.0", false);
    tessarine_testing::waitForTask(run(notifier().checkForUpdate()));
    tessarine_testing::waitForTask(run(notifier().downloadAndApply()));
    EXPECT_TRUE(env->installed.isEmpty());
    EXPECT_EQ(env->opened, QStringList{QStringLiteral("https://downloads.example/tessarine.deb")});
    EXPECT_EQ(state().status, UpdateStatus::available);
}

TEST_F(UpdateFixture, DownloadFailureShowsTheError) {
    env->release = candidate("1.1.0", false, digestOf("new package"));
    env->failDownload = true;
    tessarine_testing::waitForTask(run(notifier().checkForUpdate()));
    tessarine_testing::waitForTask(run(notifier().downloadAndApply()));
    EXPECT_EQ(state().status, UpdateStatus::error);
    // The exception's text reaches the state unchanged.
    EXPECT_EQ(state().error, QStringLiteral("HttpException: Download failed with HTTP 404."));
    // Dismissing works from the error state too, since the failed download kept the release whose
    // version is stored.
    tessarine_testing::waitForTask(run(notifier().dismiss()));
    EXPECT_EQ(state().status, UpdateStatus::idle);
    EXPECT_EQ(env->dismissed, QStringLiteral("1.1.0"));
}

// The system environment's download, against a peer on this computer: the package lands in the
// file with its progress; a refusal fails with its status.
TEST(SystemUpdateDownloadTest, WritesThePackageOrFailsWithTheStatus) {
    struct Case {
        const char* name;
        int status;
        const char* error;  // none: the download succeeds
    } cases[] = {
        {"the package", 200, nullptr},
        {"a missing package", 404, "HttpException: Download failed with HTTP 404."},
    };
    ProviderContainer container;
    const auto env = makeSystemUpdateEnvironment(container);
    // 300 KiB, enough that the body may arrive in more than one piece.
    const std::string package(300 * 1024, 'p');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tessarine_client::testing::LoopbackPeer peer;
        peer.answerWith({{c.status, c.status == 200 ? package : std::string("gone"), "application/octet-stream"}});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tessarine-Studio.deb"));
        // Holds the latest progress report. It stays at zero for the 404 case, because the
        // download's read handler returns before it reports.
        std::pair<qint64, qint64> last{0, 0};
        const auto done = tessarine_client::testing::run(
            env->download(QString::fromStdString(peer.address()) + QStringLiteral("tessarine.deb"), path,
                          [&](qint64 received, qint64 expected) { last = {received, expected}; }));
        if (!c.error) {
            ASSERT_FALSE(done.error) << tessarine_client::testing::failureOf<std::runtime_error>(done).what();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll().toStdString(), package);
            // The final report must have received and expected both at 307200, so the announced
            // length has to reach the callback as well.
            EXPECT_EQ(last, std::make_pair(qint64(package.size()), qint64(package.size())));
        } else {
            EXPECT_STREQ(tessarine_client::testing::failureOf<std::runtime_error>(done).what(), c.error);
            EXPECT_EQ(last.first, 0) << "the body of a refusal is not written";
        }
        // One request per case: a refusal is not tried again.
        ASSERT_EQ(peer.requests().size(), 1u);
        EXPECT_EQ(peer.requests()[0].path, "/tessarine.deb");
    }
}

TEST(UpdateStateTest, CopyWithDropsTheErrorUnlessGiven) {
    UpdateState s;
    s = s.copyWith(UpdateStatus::error, std::nullopt, std::nullopt, QStringLiteral("boom"));
    EXPECT_EQ(s.error, QStringLiteral("boom"));
    // Passing no error clears the old one, whereas the other fields left out keep their values.
    s = s.copyWith(UpdateStatus::available, std::nullopt, 0.5, std::nullopt);
    EXPECT_FALSE(s.error.has_value());
    EXPECT_DOUBLE_EQ(s.downloadProgress, 0.5);
}

}  // namespace
}  // namespace tessarine_studio
