// Crafted files through the readers in a child process under a memory and processor limit:
// each ends within the limits with sections or a clear message, never a hang or a crash.

#include "docx_fixture.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

struct Dumped {
    int exitCode = -1;  // -1: killed, crashed or still running at the deadline
    QString err;
    QByteArray out;
};

Dumped dump(const QString& path, const QStringList& options = {}) {
    QProcess p;
    p.setChildProcessModifier([] {
        // Generous for an unoptimised build; the shapes used to take minutes and gigabytes.
        const rlimit cpu{60, 60};
        setrlimit(RLIMIT_CPU, &cpu);
        const rlimit memory{2ull << 30, 2ull << 30};
        setrlimit(RLIMIT_AS, &memory);
    });
    // Counts only: the dump's own printing of the texts is no part of the readers.
    p.start(QStringLiteral(TESSARINE_IMPORT_DUMP),
            QStringList{QStringLiteral("--summary")} + options + QStringList{path});
    Dumped d;
    // The CPU limit bounds the work; the wall clock only catches a child that hangs, so it is
    // generous for a machine busy with other builds.
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished();
        return d;
    }
    d.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    d.err = QString::fromUtf8(p.readAllStandardError());
    d.out = p.readAllStandardOutput();
    return d;
}

void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QByteArray kUuid = "0F1E2D3C-0000-4000-8000-000000000001";

// A project folder whose draft shows the one text `references` times.
void scrivenerFolder(const QString& root, int references) {
    QByteArray items;
    for (int i = 0; i < references; ++i) {
        items += "<BinderItem UUID=\"" + kUuid + "\" Type=\"Text\"><Title>S" + QByteArray::number(i) +
                 "</Title></BinderItem>";
    }
    put(root + QStringLiteral("/P.scrivx"),
        "<ScrivenerProject><Binder><BinderItem UUID=\"D\" Type=\"DraftFolder\"><Title>Draft</Title><Children>" +
            items + "</Children></BinderItem></Binder></ScrivenerProject>");
    QDir().mkpath(root + QStringLiteral("/Files/Data/") + QString::fromLatin1(kUuid));
}

QString contentRtf(const QString& root) {
    return root + QStringLiteral("/Files/Data/") + QString::fromLatin1(kUuid) + QStringLiteral("/content.rtf");
}

}  // namespace

TEST(ReaderLimits, ScrivenerTextThatIsNoRegularFileIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("Pipe.scriv"));
    scrivenerFolder(root, 1);
    ASSERT_EQ(mkfifo(contentRtf(root).toLocal8Bit().constData(), 0600), 0);
    const Dumped d = dump(root);
    EXPECT_EQ(d.exitCode, 1);
    EXPECT_TRUE(d.err.contains(QStringLiteral("is not a regular file"))) << d.err.toStdString();
}

TEST(ReaderLimits, ScrivenerSparseGiantTextIsRefusedBeforeReading) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("Sparse.scriv"));
    scrivenerFolder(root, 1);
    {
        QFile f(contentRtf(root));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(3) << 30));
    }
    const Dumped d = dump(root);
    EXPECT_EQ(d.exitCode, 1);
    EXPECT_TRUE(d.err.contains(QStringLiteral("is larger than 256 MB"))) << d.err.toStdString();
}

// One 1 MB text shown 300 times would make 300 MB of scenes: refused against the total budget;
// shown 20 times it reads, converted once.
TEST(ReaderLimits, ScrivenerTextShownManyTimesCountsAgainstTheBudget) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray rtf = "{\\rtf1\\ansi " + QByteArray("words and more words ").repeated(50'000) + "}";
    for (const auto& [references, refused] : {std::pair{300, true}, {20, false}}) {
        const QString root = dir.filePath(QStringLiteral("Refs%1.scriv").arg(references));
        scrivenerFolder(root, references);
        put(contentRtf(root), rtf);
        const Dumped d = dump(root);
        if (refused) {
            EXPECT_EQ(d.exitCode, 1) << d.err.toStdString();
            EXPECT_TRUE(d.err.contains(QStringLiteral("more than 128 million characters"))) << d.err.toStdString();
        } else {
            EXPECT_EQ(d.exitCode, 0) << d.err.toStdString();
            EXPECT_EQ(d.out.count("\"title\": \"S"), references);
        }
    }
}

// Words of varied letters, so an archive of them is not refused for compressing too well.
QByteArray words(qsizetype bytes) {
    QRandomGenerator rng(60601);
    QByteArray out;
    out.reserve(bytes + 16);
    while (out.size() < bytes) {
        const int length = 2 + int(rng.bounded(8));
        for (int i = 0; i < length; ++i) out += char('a' + rng.bounded(26));
        out += ' ';
    }
    return out;
}

// Many short runs of alternating attributes, and one huge paragraph: read within the limits,
// holding at most a small multiple of the text they produce (the readers once held six or seven
// times as much: every run as an object, the text copied at each step).
TEST(ReaderLimits, LongDocumentsReadWithinTheLimits) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray runs;
    runs.reserve(64 << 20);
    const QByteArray text = words(8 << 20);
    for (qsizetype i = 0, n = 0; i + 6 <= text.size(); i += 6, ++n) {
        const QByteArray piece = text.mid(i, 6);
        runs += (n % 2) ? "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">" + piece + "</w:t></w:r>"
                        : "<w:r><w:t xml:space=\"preserve\">" + piece + "</w:t></w:r>";
    }
    put(dir.filePath(QStringLiteral("runs.docx")), docx_fixture::docx("<w:p>" + runs + "</w:p>"));
    const QByteArray big = words(50 << 20);  // one 50 MB paragraph
    put(dir.filePath(QStringLiteral("big.docx")), docx_fixture::docx("<w:p><w:r><w:t>" + big + "</w:t></w:r></w:p>"));
    put(dir.filePath(QStringLiteral("big.rtf")), "{\\rtf1\\ansi " + big + "}");
    put(dir.filePath(QStringLiteral("big.md")), big);
    for (const char* name : {"runs.docx", "big.docx", "big.rtf", "big.md"}) {
        const Dumped d = dump(dir.filePath(QString::fromLatin1(name)), {QStringLiteral("--peak-memory")});
        EXPECT_EQ(d.exitCode, 0) << name << ": " << d.err.toStdString();
        EXPECT_TRUE(d.out.contains("wordCount")) << name;
        const QRegularExpressionMatch memory =
            QRegularExpression(QStringLiteral("peak KiB (\\d+) produced KiB (\\d+)")).match(d.err);
        ASSERT_TRUE(memory.hasMatch()) << name << ": " << d.err.toStdString();
        const qint64 peakKiB = memory.captured(1).toLongLong(), producedKiB = memory.captured(2).toLongLong();
        EXPECT_GT(producedKiB, 80 * 1024) << name;
        EXPECT_LE(peakKiB, 4 * producedKiB) << name << ": " << d.err.toStdString();
    }
}
