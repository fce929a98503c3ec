// Where the session stays between runs when no keychain answers: a file only its owner can read,
// written whole or not at all.

#include "protocol/session_store.h"

#include "test_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using tessarine_client::KeychainSessionStore;
using tessarine_client::OwnerOnlyFileSessionStore;
using tessarine_testing::waitForTask;

mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

// Restores the process's umask when the test ends.
struct Umask {
    explicit Umask(mode_t mask) : old(::umask(mask)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};

TEST(OwnerOnlyFileSessionStore, KeepsTheSessionOwnerOnlyWhateverTheUmask) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("session"));
    OwnerOnlyFileSessionStore store(path.toStdString());
    EXPECT_FALSE(waitForTask(store.read()).has_value());

    const Umask open(0);  // a umask that lets everything through changes nothing
    waitForTask(store.write(R"({"refreshToken":"first"})"));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(waitForTask(store.read()), std::optional<std::string>(R"({"refreshToken":"first"})"));

    waitForTask(store.write(R"({"refreshToken":"second"})"));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(waitForTask(store.read()), std::optional<std::string>(R"({"refreshToken":"second"})"));
    // Replaced by rename: no temporary file stays beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("session")});

    waitForTask(store.remove());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(waitForTask(store.read()).has_value());
}

TEST(OwnerOnlyFileSessionStore, TightensAWiderFileAndIgnoresALink) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("session"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    OwnerOnlyFileSessionStore store(path.toStdString());
    EXPECT_EQ(store.readNow(), std::optional<std::string>("kept"));
    EXPECT_EQ(modeOf(path), 0600u);

    // A link planted in its place is not followed.
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::rename(path, target));
    ASSERT_TRUE(QFile::link(target, path));
    EXPECT_FALSE(store.readNow().has_value());
}

TEST(OwnerOnlyFileSessionStore, AFolderThatCannotBeWrittenFailsTheWrite) {
    OwnerOnlyFileSessionStore store("/nonexistent-folder/session");
    EXPECT_THROW(store.writeNow("x"), std::runtime_error);
}

// No session bus at all: no keychain can answer, so the session goes to the file, said once.
TEST(KeychainSessionStore, WithoutAKeychainTheFileKeepsTheSession) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(dir.filePath(QStringLiteral("no-bus"))));
    const QString path = dir.filePath(QStringLiteral("session"));
    int said = 0;
    std::string saidPath;
    auto fallback = std::make_shared<OwnerOnlyFileSessionStore>(path.toStdString());
    KeychainSessionStore store("Tessarine Studio test", "session", fallback, [&](const std::string& p) {
        ++said;
        saidPath = p;
    });
    EXPECT_FALSE(waitForTask(store.read(), std::chrono::seconds(60)).has_value());
    waitForTask(store.write("one"), std::chrono::seconds(60));
    waitForTask(store.write("two"), std::chrono::seconds(60));
    EXPECT_EQ(said, 1);
    EXPECT_EQ(saidPath, path.toStdString());
    EXPECT_EQ(modeOf(path), 0600u);
    // The next run reads it back through a store of its own.
    KeychainSessionStore nextRun("Tessarine Studio test", "session",
                                 std::make_shared<OwnerOnlyFileSessionStore>(path.toStdString()));
    EXPECT_EQ(waitForTask(nextRun.read(), std::chrono::seconds(60)), std::optional<std::string>("two"));
    waitForTask(nextRun.remove(), std::chrono::seconds(60));
    EXPECT_FALSE(QFileInfo::exists(path));
    if (bus.isNull()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}

}  // namespace
