// Cloud storage connections and backups against a fake provider on 127.0.0.1.

#include "data_test_support.h"

#include "data/data_service_impl.h"

#include "cloud_backup/backup_timing.h"
#include "fake_cloud_provider.h"
#include "test_wait.h"

#include "protocol/date_time.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace tessarine_server::testing {
namespace {

using tessarine_client::DateTime;

// Random bytes in the URL alphabet without padding: 64 bytes give 86 characters, within the 43 to
// 128 that PKCE allows for a verifier, and 24 bytes give 32.
std::string urlToken(int bytes) {
    QByteArray raw(bytes, '\0');
    for (char& b : raw) b = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

// Hashes the verifier's text as sent, not the bytes it was encoded from, and encodes the raw
// 32-byte digest, which gives 43 characters. Hex or padding here would make the challenge differ
// from the one worked out from the verifier at the end of the sign-in.
std::string challengeOf(const std::string& verifier) {
    return QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

// The browser's first step: the provider's answer to the authorization address.
QUrl redirectOf(const std::string& address) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QString::fromStdString(address)));
    // The code travels in the Location header, so the request has to stop at the redirect.
    // Following it would lead on to the redirect address instead of handing the header back.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = network.get(request);
    // get() returns at once and the header can be read only once the answer is in. A timeout is
    // recorded with EXPECT because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(tessarine_testing::waitUntil([&] { return reply->isFinished(); }));
    const QUrl location = reply->header(QNetworkRequest::LocationHeader).toUrl();
    delete reply;
    return location;
}

// Points the service at a fake provider and walks through the real sign-in steps, so the tests can
// compare what the service answers with what the provider saw. connect() gives the connection id
// on which folders, schedules and runs depend, and schedule() builds a valid record for that id
// which a test bends in one place.
class CloudBackupTest : public DataServiceTest {
protected:
    void SetUp() override {
        DataServiceTest::SetUp();
        // Comes after the base set-up, as it configures the base fixture's service. The setting
        // belongs to that one object: a service made later in a test starts without it.
        service->setCloudStorage(tessarine_client::parseJson(provider.configJson().toStdString()), false);
    }

    // Sent both when a sign-in starts and when it is completed. It is a bare loopback address with
    // a port, as the sign-in test has the same address with a path refused.
    const std::string redirect = "http://127.0.0.1:53682";

    // Signs `who` in through the fake and answers the new connection's status.
    Json connect(const Session& who) {
        // The verifier stays here while only its hash goes out with the start. It is shown at
        // completion, which proves that the one who finishes the sign-in also began it.
        const std::string verifier = urlToken(64), state = urlToken(24);
        const Json address = call(who, "cloudStorage", "startOAuth",
                                  {{"provider", "googleDrive"},
                                   {"redirectUri", redirect},
                                   {"state", state},
                                   {"codeChallenge", challengeOf(verifier)}});
        // The state must come back unchanged, which ties the answer to this request. It can be
        // compared as plain text because urlToken uses no character that a query string would
        // escape.
        const QUrlQuery back(redirectOf(address.get<std::string>()));
        EXPECT_EQ(back.queryItemValue(QStringLiteral("state")).toStdString(), state);
        return call(who, "cloudStorage", "completeOAuth",
                    {{"provider", "googleDrive"},
                     {"code", back.queryItemValue(QStringLiteral("code")).toStdString()},
                     {"codeVerifier", verifier},
                     {"redirectUri", redirect}});
    }

    // The defaults form a valid weekly schedule for Monday 07:05 UTC, owned by Alice. Changes
    // replace whole top-level fields, and a null is stored as null rather than removing the field,
    // which is how a weekly schedule without a weekday is made.
    Json schedule(const std::string& connectionId, Json changes = Json::object()) {
        Json s = {{"authorId", alice.authorId},
                  {"connectionId", connectionId},
                  {"destinationFolderId", ""},
                  {"destinationFolderPath", "Root"},
                  {"frequency", "weekly"},
                  {"hourUtc", 7},
                  {"minuteUtc", 5},
                  {"dayOfWeek", 1},
                  {"includeZip", true},
                  {"includeEpub", true},
                  {"retentionCount", 3},
                  {"isActive", true},
                  {"nextRunAt", DateTime::now().toIso8601Utc()}};
        for (const auto& [k, v] : changes.items()) s[k] = v;
        return s;
    }

    // Every byte the server wrote to its data folder.
    QByteArray everythingOnDisk() const {
        QByteArray all;
        // Hidden files and subfolders are included, so that a token written to a side file or a
        // log in the data folder would be found too.
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) all += f.readAll();
        }
        return all;
    }

    // GoogleTest builds a new fixture for each test, so the count of redeemed codes, the issued
    // tokens and the files start afresh every time.
    tessarine_test::FakeCloudProvider provider;
};

// Runs on the base fixture, which skips the configuration step of CloudBackupTest. The state and
// the 43-character challenge have the form of real ones, so the refusal is about the server's
// set-up and not the arguments. The exception is caught by hand because its message is what is
// checked.
TEST_F(DataServiceTest, CloudSignInNeedsAConfiguredProvider) {
    try {
        call(alice, "cloudStorage", "startOAuth",
             {{"provider", "dropbox"},
              {"redirectUri", "http://127.0.0.1:53682"},
              {"state", "abcdefghijklmnopqrstuvwxyz123456"},
              {"codeChallenge", std::string(43, 'a')}});
        FAIL() << "started";
    } catch (const ApiError& e) {
        EXPECT_EQ(std::string(e.what()), "Cloud storage is not configured on this server.");
    }
}

TEST_F(CloudBackupTest, ConnectsWithPkceAndKeepsTokensOffDisk) {
    const Json status = connect(alice);
    expectDecodes(status, "CloudStorageConnectionStatus");
    EXPECT_EQ(status["accountLabel"], "ana@fake");
    EXPECT_EQ(status["isValid"], true);
    EXPECT_EQ(provider.redeemed, 1);
    const Json list = call(alice, "cloudStorage", "listConnections", Json::object());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["id"], status["id"]);
    EXPECT_TRUE(call(bob, "cloudStorage", "listConnections", Json::object()).empty());

    // Without a token the loop below would check nothing and still pass.
    ASSERT_FALSE(provider.issuedTokens.empty());
    const QByteArray disk = everythingOnDisk();
    for (const std::string& token : provider.issuedTokens)
        EXPECT_FALSE(disk.contains(QByteArray::fromStdString(token))) << token;

    // A new process without a keychain holds no tokens: the account needs reconnecting.
    service = makeDataService(dir.path());
    // The connection itself was read back from disk, so it is still listed; what is gone is the
    // token, and the author is told through isValid and lastError.
    const Json after = call(alice, "cloudStorage", "listConnections", Json::object());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]["isValid"], false);
    EXPECT_TRUE(after[0].contains("lastError"));
}

TEST_F(CloudBackupTest, SignInsThatDoNotMatchAreRefused) {
    const std::string verifier = urlToken(64);
    const Json start = {{"provider", "googleDrive"},
                        {"redirectUri", redirect},
                        {"state", urlToken(24)},
                        {"codeChallenge", challengeOf(verifier)}};
    struct Case {
        const char* name;
        const char* key;
        Json value;
    } badStarts[] = {
        {"redirect elsewhere", "redirectUri", "https://evil.example/cb"},
        {"redirect with a path", "redirectUri", "http://127.0.0.1:53682/cb"},
        {"plain challenge", "codeChallenge", "plain"},
        {"empty state", "state", ""},
    };
    for (const Case& c : badStarts) {
        // Each case spoils one field of a fresh copy. The unspoilt start is accepted right after
        // the loop, so each 400 is owed to the field that was changed.
        Json args = start;
        args[c.key] = c.value;
        EXPECT_EQ(status(alice, "cloudStorage", "startOAuth", args), 400) << c.name;
    }
    const Json address = call(alice, "cloudStorage", "startOAuth", start);
    const std::string code = QUrlQuery(redirectOf(address.get<std::string>())).queryItemValue(QStringLiteral("code")).toStdString();
    const Json complete = {{"provider", "googleDrive"}, {"code", code}, {"codeVerifier", verifier}, {"redirectUri", redirect}};
    Json wrongVerifier = complete;
    // As long and as well formed as the real verifier, so it can fail only by not matching the
    // challenge.
    wrongVerifier["codeVerifier"] = urlToken(64);
    EXPECT_EQ(status(alice, "cloudStorage", "completeOAuth", wrongVerifier), 400);
    // Code, verifier and redirect are all right here; only the caller differs from the one who
    // began the sign-in.
    EXPECT_EQ(status(bob, "cloudStorage", "completeOAuth", complete), 400) << "another author's sign-in";
    // Neither attempt got the code exchanged for tokens, and so no connection came of them.
    EXPECT_EQ(provider.redeemed, 0);
    EXPECT_TRUE(call(alice, "cloudStorage", "listConnections", Json::object()).empty());
}

TEST_F(CloudBackupTest, FoldersAreTheProvidersAndTheRootIsEmpty) {
    const std::string id = connect(alice)["id"];
    // A null parent means the root here, as the empty string does in the listing below. The spaces
    // around the name are trimmed before the folder is made.
    const Json made = call(alice, "cloudStorage", "createFolder",
                           {{"connectionId", id}, {"parentFolderId", nullptr}, {"name", "  Backups "}});
    expectDecodes(made, "CloudStorageFolder");
    EXPECT_EQ(made["name"], "Backups");
    // Gives Backups a child, which hasChildren must report, while the root must still list one
    // folder: a listing goes one level deep.
    call(alice, "cloudStorage", "createFolder", {{"connectionId", id}, {"parentFolderId", made["id"]}, {"name", "Inner"}});
    const Json root = call(alice, "cloudStorage", "listFolders", {{"connectionId", id}, {"parentFolderId", ""}});
    expectDecodes(root, "List<CloudStorageFolder>");
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(root[0]["name"], "Backups");
    EXPECT_EQ(root[0]["hasChildren"], true);
    EXPECT_EQ(call(alice, "cloudStorage", "listFolders", {{"connectionId", id}, {"parentFolderId", made["id"]}}).size(), 1u);
    // A name of spaces alone is empty once trimmed, so it is refused rather than passed on.
    EXPECT_EQ(status(alice, "cloudStorage", "createFolder", {{"connectionId", id}, {"parentFolderId", nullptr}, {"name", "  "}}),
              400);
    EXPECT_EQ(status(bob, "cloudStorage", "listFolders", {{"connectionId", id}, {"parentFolderId", nullptr}}), 403);
}

TEST_F(CloudBackupTest, SchedulesAreCheckedAndTheServerSetsTheNextRun) {
    const std::string id = connect(alice)["id"];
    // Each row bends the valid default, mostly to a value just outside its range: weekdays run
    // from 1 to 7, hours from 0 to 23, and 28 is the last day that every month has.
    struct Case {
        const char* name;
        Json changes;
    } bad[] = {
        {"weekday 0", {{"dayOfWeek", 0}}},
        {"weekday 8", {{"dayOfWeek", 8}}},
        {"weekly without weekday", {{"dayOfWeek", nullptr}}},
        {"day 29", {{"frequency", "monthly"}, {"dayOfMonth", 29}}},
        {"hour 24", {{"hourUtc", 24}}},
        {"no format", {{"includeZip", false}, {"includeEpub", false}}},
        {"keep 0", {{"retentionCount", 0}}},
        {"keep 51", {{"retentionCount", 51}}},
    };
    for (const Case& c : bad) EXPECT_EQ(status(alice, "backup", "createSchedule", {{"schedule", schedule(id, c.changes)}}), 400) << c.name;
    // Bob names himself as the author, so the 403 is about Alice's connection, which he may not
    // use.
    EXPECT_EQ(status(bob, "backup", "createSchedule", {{"schedule", schedule(id, {{"authorId", bob.authorId}})}}), 403);

    // The schedule is sent with the present moment as its next run. A stored time that is later
    // than this, and falls on Monday at 07:05, must therefore have been worked out by the server.
    const std::int64_t before = DateTime::now().microsecondsSinceEpoch();
    const Json made = call(alice, "backup", "createSchedule", {{"schedule", schedule(id)}});
    expectDecodes(made, "BackupSchedule");
    const DateTime next = DateTime::parse(made["nextRunAt"].get<std::string>());
    EXPECT_GT(next.microsecondsSinceEpoch(), before);
    // DateTime counts microseconds and Qt milliseconds, hence the division. Qt numbers Monday as
    // 1, as the schedule does, so the weekdays compare directly.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(next.microsecondsSinceEpoch() / 1000, Qt::UTC);
    EXPECT_EQ(at.date().dayOfWeek(), 1);
    EXPECT_EQ(at.time(), QTime(7, 5));

    Json edited = made;
    // The whole record goes back with two changes, of which one is taken and one ignored: the
    // schedule is paused, but the client's next run does not replace the server's.
    edited["isActive"] = false;
    edited["nextRunAt"] = DateTime::now().toIso8601Utc();
    const Json updated = call(alice, "backup", "updateSchedule", {{"schedule", edited}});
    EXPECT_EQ(updated["isActive"], false);
    EXPECT_EQ(updated["nextRunAt"], made["nextRunAt"]) << "an edit does not make the schedule due";
    EXPECT_EQ(status(bob, "backup", "updateSchedule", {{"schedule", edited}}), 403);
}

// The present time is an argument of nextRunMicros, so this needs neither the service nor a real
// clock.
TEST(BackupTimingTest, NextRunTimes) {
    const auto at = [](int y, int mo, int d, int h, int mi) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toMSecsSinceEpoch() * 1000;
    };
    // The next run lies strictly after now: at 07:05 sharp a daily 07:05 moves to the next day, or
    // a run would be due again in its own minute. Monday 08:00 is past a weekly Monday 07:05, so
    // it moves seven days, to 4 January, while Sunday is six days off, on the 3rd. On 28 December
    // at 03:00 a monthly 02:00 has passed and goes to 28 January; on 1 February it still falls in
    // the same month.
    struct Case {
        const char* name;
        tessarine_client::Json schedule;
        std::int64_t now, expected;
    } cases[] = {
        // 2026-12-28 is a Monday.
        {"daily later today", {{"frequency", "daily"}, {"hourUtc", 7}, {"minuteUtc", 5}}, at(2026, 12, 28, 6, 0), at(2026, 12, 28, 7, 5)},
        {"daily at the minute itself", {{"frequency", "daily"}, {"hourUtc", 7}, {"minuteUtc", 5}}, at(2026, 12, 28, 7, 5), at(2026, 12, 29, 7, 5)},
        {"weekly Monday, passed", {{"frequency", "weekly"}, {"hourUtc", 7}, {"minuteUtc", 5}, {"dayOfWeek", 1}}, at(2026, 12, 28, 8, 0), at(2027, 1, 4, 7, 5)},
        {"weekly Sunday", {{"frequency", "weekly"}, {"hourUtc", 0}, {"minuteUtc", 0}, {"dayOfWeek", 7}}, at(2026, 12, 28, 8, 0), at(2027, 1, 3, 0, 0)},
        {"monthly into next year", {{"frequency", "monthly"}, {"hourUtc", 2}, {"minuteUtc", 0}, {"dayOfMonth", 28}}, at(2026, 12, 28, 3, 0), at(2027, 1, 28, 2, 0)},
        {"monthly in February", {{"frequency", "monthly"}, {"hourUtc", 2}, {"minuteUtc", 0}, {"dayOfMonth", 28}}, at(2027, 2, 1, 3, 0), at(2027, 2, 28, 2, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(cloud::nextRunMicros(c.schedule, c.now), c.expected) << c.name;
}

TEST_F(CloudBackupTest, RunsUploadKeepTheNewestAndDisconnectKeepsTheFiles) {
    const std::string projectId = createProject(alice, "Harbour Lights");
    createBook(alice, projectId, "The Tide");
    const std::string id = connect(alice)["id"];
    const Json folder = call(alice, "cloudStorage", "createFolder",
                             {{"connectionId", id}, {"parentFolderId", nullptr}, {"name", "Backups"}});
    const std::string folderId = folder["id"];
    const Json made = call(alice, "backup", "createSchedule",
                           {{"schedule", schedule(id, {{"destinationFolderId", folderId}, {"retentionCount", 2}})}});

    std::vector<std::vector<std::string>> runs;
    // One run more than the two that are kept: three runs upload 3 x 2 = 6 files, and the oldest
    // run's pair is removed, which leaves 4.
    for (int i = 0; i < 3; ++i) {
        const Json run = call(alice, "backup", "runNow", {{"scheduleId", made["id"]}});
        expectDecodes(run, "BackupRun");
        ASSERT_EQ(run["status"], "success") << run.dump();
        EXPECT_EQ(run["fileCount"], 2);
        EXPECT_FALSE(run.contains("uploadedFileIds"));
        // The folder was empty before the first run, so the first entry holds just that run's
        // files, which must be gone at the end.
        runs.push_back(provider.filesIn(folderId));
    }
    // Two runs' files stay: the first run's two are gone.
    const auto kept = provider.filesIn(folderId);
    EXPECT_EQ(kept.size(), 4u);
    for (const std::string& first : runs[0]) EXPECT_EQ(std::count(kept.begin(), kept.end(), first), 0) << first;
    std::set<std::string> names;
    // The last four characters are enough to tell the two formats apart: ".zip" stays whole and
    // ".epub" becomes "epub". The set folds the four files into these two endings.
    for (const auto& f : kept) names.insert(provider.files.at(f).name.substr(provider.files.at(f).name.size() - 4));
    EXPECT_EQ(names, (std::set<std::string>{".zip", "epub"}));
    // An EPUB is a ZIP container, so both kinds open with the same ZIP signature.
    for (const auto& f : kept) EXPECT_TRUE(provider.files.at(f).bytes.startsWith("PK\x03\x04"));

    const Json listed = call(alice, "backup", "listSchedules", Json::object());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["lastRunStatus"], "success");
    EXPECT_EQ(status(bob, "backup", "runNow", {{"scheduleId", made["id"]}}), 403);

    // A file the author put there is never touched.
    provider.files["mine"] = {"notes.txt", folderId, "mine"};
    // Disconnecting takes the connection's schedules with it. The provider's folder keeps the 4
    // backups and the author's own file, hence 5 below.
    call(alice, "cloudStorage", "disconnect", {{"connectionId", id}});
    EXPECT_TRUE(call(alice, "backup", "listSchedules", Json::object()).empty());
    EXPECT_TRUE(call(alice, "cloudStorage", "listConnections", Json::object()).empty());
    EXPECT_EQ(provider.filesIn(folderId).size(), 5u);
}

TEST_F(CloudBackupTest, DueSchedulesRunOnTheServersClock) {
    const std::string projectId = createProject(alice, "Harbour Lights");
    const std::string id = connect(alice)["id"];
    const Json made = call(alice, "backup", "createSchedule", {{"schedule", schedule(id, {{"includeEpub", false}})}});
    // Make it due, as time passing would.
    auto* impl = dynamic_cast<data::DataServiceImpl*>(service.get());
    ASSERT_NE(impl, nullptr);
    // The record is changed in the store itself, because an edit through updateSchedule keeps the
    // server's next run and could not make the schedule due.
    auto stored = impl->store().get(made["id"].get<std::string>());
    stored->body["nextRunAt"] = DateTime::fromMicrosecondsSinceEpoch(0).toIso8601Utc();
    impl->store().put(*stored);
    // Starts the check for due schedules by hand, so the test does not wait for the server to get
    // round to it. The outcome is then polled through the same listing a client would use.
    impl->runDueBackups();
    ASSERT_TRUE(tessarine_testing::waitUntil([&] {
        // value() gives null while the field is missing, so the comparison is simply false until
        // the run has been recorded.
        return call(alice, "backup", "listSchedules", Json::object())[0].value("lastRunStatus", Json()) == "success";
    }));
    // The schedule names no folder, so the backup lands in the root; with EPUB switched off it is
    // a single file.
    EXPECT_EQ(provider.filesIn("").size(), 1u);
    const Json after = call(alice, "backup", "listSchedules", Json::object())[0];
    // The run must move the schedule from 1970 to a future time, or it would be due again at the
    // next check.
    EXPECT_GT(DateTime::parse(after["nextRunAt"].get<std::string>()).microsecondsSinceEpoch(),
              DateTime::now().microsecondsSinceEpoch());
}

}  // namespace
}  // namespace tessarine_server::testing
