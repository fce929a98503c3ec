/*
 * Checks how the archive reader treats good, hostile and damaged ZIP bytes. Opening an archive
 * checks its structure, its entry names and their number, so those faults surface in the
 * constructor; size, ratio and damaged data surface when an entry is read. Failures arrive as
 * ReadError with a message that the tests search for key words, and refusals by policy are the
 * narrower RefusedInput.
 */
#include "common/archive_reader.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace tessarine_export;
using zip_fixture::Entry;

namespace {

// Gives the message of a ReadError, or an empty string when nothing was thrown. Other exceptions
// pass through and fail the test.
QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ReadError& e) {
        return e.message();
    }
    return {};
}

}  // namespace

TEST(ArchiveReader, ListsAndReadsEntriesInOrderLaterDuplicateWins) {
    const QByteArray zip =
        zip_fixture::build({{"a/one.txt", "first"}, {"a/", ""}, {"two.txt", "stored", false}, {"a/one.txt", "second"}});
    // Both copies of the repeated name stay in the list: a read by name finds the later one, while
    // an index still reaches the first.
    ArchiveReader archive(zip);
    ASSERT_EQ(archive.entries().size(), 4u);
    EXPECT_EQ(archive.entries()[0].name, QStringLiteral("a/one.txt"));
    EXPECT_TRUE(archive.entries()[1].isDirectory());
    EXPECT_EQ(archive.read(QStringLiteral("two.txt")), QByteArray("stored"));
    EXPECT_EQ(archive.read(QStringLiteral("a/one.txt")), QByteArray("second"));
    EXPECT_EQ(archive.read(0), QByteArray("first"));
    EXPECT_FALSE(archive.contains(QStringLiteral("A/ONE.TXT")));
    EXPECT_TRUE(errorOf([&] { archive.read(QStringLiteral("missing")); }).contains(u"\"missing\""));
}

TEST(ArchiveReader, RefusesNamesLeavingTheArchive) {
    struct Case {
        QByteArray name;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"../evil.txt", "\"..\""},
        {"word/../../evil.txt", "\"..\""},
        {"word/..", "\"..\""},
        {"/etc/passwd", "absolute"},
        {"C:/evil.txt", "absolute"},
        {"word\\evil.txt", "backslash"},
        {QByteArray("ok.txt\0evil", 11), "NUL"},
    };
    for (const Case& c : cases) {
        // A harmless entry comes first: one bad name is enough to refuse the whole archive, before
        // anything is read.
        const QByteArray zip = zip_fixture::build({{"fine.txt", "x"}, {c.name, "payload"}});
        const QString error = errorOf([&] { ArchiveReader archive(zip); });
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.name.toStdString() << ": " << error.toStdString();
        EXPECT_THROW(ArchiveReader{zip}, RefusedInput);
    }
    // Dots inside a name are not a parent reference.
    EXPECT_TRUE(ArchiveReader::nameProblem("a..b/c...txt").isEmpty());
}

TEST(ArchiveReader, RefusesTooManyEntries) {
    std::vector<Entry> entries;
    entries.reserve(100'001);
    // Empty, stored entries keep the fixture cheap.
    for (int i = 0; i < 100'001; ++i) entries.push_back({QByteArray::number(i), {}, false});
    const QString error = errorOf([&] { ArchiveReader archive(zip_fixture::build(entries)); });
    EXPECT_TRUE(error.contains(u"100001")) << error.toStdString();
    // One entry fewer gives exactly 100,000, which is accepted, so the limit itself is still
    // allowed.
    entries.pop_back();
    ArchiveReader ok(zip_fixture::build(entries));
    EXPECT_EQ(ok.entries().size(), 100'000u);
}

TEST(ArchiveReader, RefusesABombWhileInflating) {
    // 64 MiB of zeros deflate to about 64 KiB: past 1 MiB inflated the ratio gives it away,
    // and nothing near 64 MiB is ever held.
    const QByteArray zip = zip_fixture::build({{"word/document.xml", QByteArray(64 << 20, '\0')}});
    // Guards the fixture: the archive must really be small for the ratio to be what stops it.
    ASSERT_LT(zip.size(), 1 << 20);
    ArchiveReader archive(zip);
    const QString error = errorOf([&] { archive.read(0); });
    EXPECT_TRUE(error.contains(u"200 times")) << error.toStdString();
    EXPECT_TRUE(error.contains(u"word/document.xml"));
    // The refusal repeats on a second read of the same reader.
    EXPECT_THROW(archive.read(0), RefusedInput);

    // Exactly at the floor is still fine, whatever the ratio.
    ArchiveReader floor(zip_fixture::build({{"a", QByteArray(1 << 20, '\0')}}));
    EXPECT_EQ(floor.read(0).size(), 1 << 20);
}

TEST(ArchiveReader, RefusesAnEntryPastTheSizeLimitWhateverTheHeaderSays) {
    QByteArray noise(3 << 20, Qt::Uninitialized);
    QRandomGenerator rng(7);
    // Random data hardly compresses, so the ratio stays near 1 and only the 2 MiB limit can stop
    // these 3 MiB. The fixed seed keeps the bytes the same in each run.
    rng.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    ArchiveLimits limits;
    limits.maxEntryBytes = 2 << 20;
    // The header claims a small size; the count is what was inflated.
    for (qint64 declared : {qint64(-1), qint64(100)}) {
        ArchiveReader archive(zip_fixture::build({{"big.bin", noise, true, declared}}), limits);
        const QString error = errorOf([&] { archive.read(0); });
        EXPECT_FALSE(error.isEmpty());
        // For the false header any error will do; otherwise the message has to name the limit.
        if (declared < 0) {
            EXPECT_TRUE(error.contains(u"2 MiB")) << error.toStdString();
        }
    }
}

TEST(ArchiveReader, DamagedOrForeignBytesGiveAnError) {
    // Half of this archive lacks the central directory, which a ZIP keeps at its end, so it is
    // refused like foreign bytes.
    const QByteArray zip = zip_fixture::build({{"word/document.xml", QByteArray(5000, 'x') + "tail"}});
    const std::vector<QByteArray> inputs = {
        QByteArray(),
        QByteArray("%PDF-1.7\n1 0 obj\n<<>>\nendobj\n%%EOF"),
        zip.left(zip.size() / 2),
    };
    for (const QByteArray& bytes : inputs)
        EXPECT_TRUE(errorOf([&] { ArchiveReader archive(bytes); }).contains(u"not a ZIP archive"));

    // A flipped byte in the compressed data fails the inflate or the checksum.
    QByteArray corrupt = zip;
    // The header takes 30 bytes and the name 17, so with no extra field the data starts at 47 and
    // byte 50 lies inside it. The directory is intact, so opening succeeds and the damage shows
    // only on reading.
    corrupt[50] = char(corrupt[50] ^ 0x55);
    ArchiveReader archive(corrupt);
    EXPECT_TRUE(errorOf([&] { archive.read(0); }).contains(u"damaged"));
}
