// The same book exported twice gives the same bytes, dated by the book and not by the clock; also
// from two runs of the export tool under different time zones.
#include "docx/docx_generator.h"
#include "epub/epub_generator.h"

#include "book_fixtures.h"
#include "book_test_support.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace tessarine_export;
using namespace book_test;

namespace {

// The two dates differ so that the test can tell which one is used: the expected stamps follow
// updatedAt. Its half second must vanish, 07:08:09.500 becoming 07:08:09Z.
BookExportInput datedBook() {
    BookExportInput in = richBook();
    in.book.createdAt = DateTime::utc(2023, 3, 4, 5, 6, 7);
    in.book.updatedAt = DateTime::utc(2024, 5, 6, 7, 8, 9, 500);
    return in;
}

// Every entry's stored time, as python3's zipfile reads it.
QString entryTimes(const QByteArray& archive) {
    // The archive goes in through standard input. The script collects the times in a set, so a
    // list with one item proves that all entries carry the same time.
    const Run r =
        run(tool("python3"),
            {QStringLiteral("-c"), QStringLiteral("import sys,zipfile,io\n"
                                                  "z=zipfile.ZipFile(io.BytesIO(sys.stdin.buffer.read()))\n"
                                                  "print(sorted(set(str(i.date_time) for i in z.infolist())))")},
            archive);
    return r.output.trimmed();
}

}  // namespace

TEST(ReproducibleExport, EpubAndDocxAreTheSameBytesDatedByTheBook) {
    const BookExportInput in = datedBook();
    EpubInput epub;
    static_cast<BookExportInput&>(epub) = in;
    epub.coverImage = imageBytes(60, 90, "PNG");
    // Both calls may fall within one second, so equal bytes alone would not rule out the clock;
    // the date checks below do.
    const QByteArray e1 = EpubGenerator::generate(epub), e2 = EpubGenerator::generate(epub);
    const QByteArray d1 = DocxGenerator::generate(in), d2 = DocxGenerator::generate(in);
    EXPECT_EQ(e1, e2);
    EXPECT_EQ(d1, d2);
    // The byte comparisons above have already run, so they count without python3 too.
    if (tool("python3").isEmpty()) GTEST_SKIP() << "python3 is not installed";
    EXPECT_NE(
        zipEntries(e1).at("OEBPS/content.opf").find("<meta property=\"dcterms:modified\">2024-05-06T07:08:09Z</meta>"),
        std::string::npos);
    // ZIP times have two-second steps.
    EXPECT_EQ(entryTimes(e1), QStringLiteral("['(2024, 5, 6, 7, 8, 8)']"));
    EXPECT_EQ(entryTimes(d1), QStringLiteral("['(2024, 5, 6, 7, 8, 8)']"));
}

TEST(ReproducibleExport, TwoRunsOfTheToolInOtherTimeZonesWriteTheSameFiles) {
    QTemporaryDir dir;
    // Ids given: the tool makes up random ones for those a file leaves out.
    const QString book = dir.filePath(QStringLiteral("book.json"));
    // The text mixes an ordered list with Arabic and Chinese, so numbering and several scripts are
    // covered by the comparison.
    ASSERT_TRUE(writeFile(
        book, QByteArrayLiteral(R"J({"book":{"id":"00000000-0000-4000-8000-000000000001","title":"Twice"},)J"
                                R"J("chapters":[{"id":"00000000-0000-4000-8000-000000000002","title":"One",)J"
                                R"J("scenes":[{"id":"00000000-0000-4000-8000-000000000003",)J"
                                R"J("content":[{"insert":"Item"},{"insert":"\n","attributes":{"list":"ordered"}},)J"
                                R"J({"insert":"مرحبا 你好.\n"}]}]}]})J")));
    for (const char* extension : {"epub", "docx", "pdf"}) {
        QByteArray outputs[2];
        // These zones lie about half a day apart, so a local time written into a file would differ
        // between the runs.
        const char* zones[] = {"UTC", "Pacific/Auckland"};
        for (int i = 0; i < 2; ++i) {
            const QString out = dir.filePath(QStringLiteral("out%1.%2").arg(i).arg(QLatin1String(extension)));
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TZ"), QLatin1String(zones[i]));
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            // By convention this variable fixes the time that tools write. One inherited from the
            // caller could hide a use of the clock.
            env.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(QStringLiteral(TESSARINE_BOOK_EXPORT), {book, out});
            ASSERT_TRUE(p.waitForFinished(120000));
            // A failing run prints the tool's own output, with standard error merged into it.
            ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            outputs[i] = f.readAll();
        }
        // Two empty files would be equal as well, so equality alone proves nothing.
        EXPECT_FALSE(outputs[0].isEmpty()) << extension;
        EXPECT_EQ(outputs[0], outputs[1]) << extension;
    }
}
