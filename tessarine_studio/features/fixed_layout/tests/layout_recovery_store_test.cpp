/*
 * Exercises the on-disk store for unsaved books against a temporary folder: one JSON file for each
 * pair of kind and id, written by keep, read by load and removed by discard. Bad names and a
 * folder that cannot be created must come back as false or empty results.
 */
#include "features/fixed_layout/layout_recovery_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

// A well-formed UUID, since the store refuses ids that are not; the refusal cases below depend on
// this one being accepted.
const QString kId = QStringLiteral("1b4e28ba-2fa1-41d2-883f-0016d3cca427");

TEST(LayoutRecoveryStore, KeepsLoadsAndDiscardsOneFilePerBook) {
    QTemporaryDir dir;
    const LayoutRecoveryStore store(dir.filePath(QStringLiteral("recovery")));
    EXPECT_FALSE(store.load(QStringLiteral("comicBook"), kId));
    ASSERT_TRUE(store.keep(QStringLiteral("comicBook"), kId, R"({"document":{}})"));
    ASSERT_TRUE(store.keep(QStringLiteral("comicBook"), kId, R"({"document":{"title":"B"}})"));  // replaced whole
    EXPECT_EQ(store.load(QStringLiteral("comicBook"), kId), std::optional<std::string>(R"({"document":{"title":"B"}})"));
    EXPECT_FALSE(store.load(QStringLiteral("pictureBook"), kId));  // kinds apart
    const QFileInfo file(dir.filePath(QStringLiteral("recovery/comicBook-") + kId + QStringLiteral(".json")));
    EXPECT_TRUE(file.exists());
    // Masks out the read bits of group and others and expects none set; the other permission bits
    // are not checked.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    store.discard(QStringLiteral("comicBook"), kId);
    EXPECT_FALSE(store.load(QStringLiteral("comicBook"), kId));
}

TEST(LayoutRecoveryStore, NamesThatCouldReachAnotherFolderAreRefused) {
    QTemporaryDir dir;
    const LayoutRecoveryStore store(dir.filePath(QStringLiteral("recovery")));
    struct Case {
        const char* kind;
        QString id;
    };
    // Each case spoils one part only: the first three pair a bad kind with a good id, the last two
    // a good kind with a bad id.
    const Case cases[] = {
        {"../comicBook", kId},
        {"comic/Book", kId},
        {"", kId},
        {"comicBook", QStringLiteral("../../etc/passwd")},
        {"comicBook", QStringLiteral("not-a-uuid")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_FALSE(store.keep(QString::fromLatin1(c.kind), c.id, "{}"));
        EXPECT_FALSE(store.load(QString::fromLatin1(c.kind), c.id));
    }
    // A kind of "../comicBook" would climb out of recovery and land here, directly in the
    // temporary folder. Only files are listed, so an empty recovery folder would not fail the
    // check.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

TEST(LayoutRecoveryStore, AFolderThatCannotBeMadeAnswersFalse) {
    QTemporaryDir dir;
    // A plain file takes the path where the store needs its folder.
    QFile blocker(dir.filePath(QStringLiteral("recovery")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const LayoutRecoveryStore store(blocker.fileName());
    EXPECT_FALSE(store.keep(QStringLiteral("comicBook"), kId, "{}"));
}

}  // namespace
}  // namespace tessarine_studio
