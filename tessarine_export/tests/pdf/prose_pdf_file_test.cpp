// The book PDF as a reader's tools see it: qpdf, pdfinfo, pdffonts, pdftotext and pdftoppm.
#include "format/book_format_settings.h"
#include "pdf_tools.h"
#include "prose_pdf/pdf_generator.h"
#include "prose_pdf/prose_print_package_generator.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace tessarine_export;
using namespace tessarine_export::pdf;
using namespace tessarine_client;
using tessarine_testing::hasTool;
using tessarine_testing::runTool;

namespace {

// Puts n in decimal, zero-padded to twelve digits, in the last UUID group, so id(301) ends in
// 000000000301. Equal numbers give equal ids, which is how scenes, contents and parts are tied
// together below.
UuidValue id(int n) {
    return UuidValue::parse(
        QStringLiteral("00000000-0000-4000-9000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString());
}

// In the calls below the outer braces form the array of ops, the next pair one op object, and the
// innermost a key with its value. The ordered JSON type keeps keys as written, so "insert" stays
// ahead of "attributes".
std::string delta(const nlohmann::ordered_json& ops) { return ops.dump(); }

// Counts from zero, so words(3, "alpha") gives "alpha0 alpha1 alpha2" and the last word carries n
// - 1. The reading-order test searches for alpha899 and omega39 for that reason.
QString words(int n, const char* stem) {
    QStringList w;
    for (int i = 0; i < n; ++i) w << QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(i);
    return w.join(QLatin1Char(' '));
}

// Keeps the generator's inputs beside its output, so a test can compare the PDF with what went in.
// The placed list is filled through a pointer in the options and tells on which page each text
// landed.
struct FullBook {
    Book book;
    std::vector<Chapter> chapters;
    std::vector<BookPart> parts;
    std::vector<FrontMatterPage> matter;
    SceneContents contents;
    BookFormatSettings format;
    ProsePdfResult result;
    QList<PlacedText> placed;
};

// The text is not set here. It goes into the contents map under the same id, so the number passed
// must match the key used there.
Scene scene(int n, int order) {
    Scene s;
    s.id = id(n);
    s.sortOrder = order;
    return s;
}

// Two roman front pages, a part page between two chapters, footnotes in two scenes, every
// awkward ornament in the break, a drop cap on a paragraph of two pages and hostile text; the
// print layout on A4.
const FullBook& fullBook() {
    // A function-local static is built on the first call and then shared, so the book is laid out
    // once per test process. It is const because a change by one test would reach the others.
    static const FullBook b = [] {
        FullBook b;
        b.book.title = "The Long Road";
        b.book.subtitle = std::string("A Novel");
        for (int i = 0; i < 2; ++i) {
            FrontMatterPage p;
            p.id = id(100 + i);
            p.placement = BookMatterPlacement::front;
            p.sortOrder = i;
            p.content = delta({{{"insert", i == 0 ? "For everyone who waited.\n" : "Contents would go here.\n"}}});
            b.matter.push_back(p);
        }
        BookPart part;
        part.id = id(200);
        part.title = "Part Two";
        part.subtitle = std::string("The Return");
        b.parts.push_back(part);

        Chapter one;
        one.id = id(300);
        one.title = "The Beginning";
        one.sortOrder = 0;
        one.scenes = RecordList<Scene>{scene(301, 0), scene(302, 1), scene(303, 2)};
        // The newline ends a paragraph, not the op. The second and third ops therefore make one
        // paragraph, with the note's mark in its middle, and the 900 words before them push the
        // chapter over several pages.
        b.contents[id(301)] =
            delta({{{"insert", (QStringLiteral("Once ") + words(900, "alpha") + QStringLiteral("\n")).toStdString()}},
                   {{"insert", "A second paragraph with a note"}, {"attributes", {{"footnote", "The first note."}}}},
                   {{"insert", " and more.\n"}}});
        // One sentence split into differently styled runs makes the PDF use the bold and italic
        // faces that the font test looks for. Its footnote sits in another scene than the first,
        // which shows that numbering runs on across scenes.
        b.contents[id(302)] = delta({{{"insert", "Bold "}, {"attributes", {{"bold", true}}}},
                                     {{"insert", "and italic"}, {"attributes", {{"italic", true}}}},
                                     {{"insert", " words"}, {"attributes", {{"footnote", "The second note."}}}},
                                     {{"insert", ".\n"}}});
        // Mixes markup, PDF keywords, unbalanced parentheses, a backslash, a control character, a
        // tab, right-to-left scripts, an emoji and a 300-letter word without a break. The text
        // test expects "tabhere", so neither the control character nor the tab may leave a gap or
        // a mark there.
        const QString hostile =
            QStringLiteral("<script>alert(1)</script> endobj ) ( \\ %PDF-1.4 ") + QChar(0x0007) +
            QStringLiteral("tab\there \u05e9\u05dc\u05d5\u05dd \u0639\u0631\u0628\u064a \U0001F600 ") +
            QString(300, QLatin1Char('x')) + QStringLiteral(" end.\n");
        b.contents[id(303)] = delta({{{"insert", hostile.toStdString()}}});

        Chapter two;
        two.id = id(400);
        two.title = "The Return";
        two.sortOrder = 1;
        // Only this chapter belongs to the part, so the part page has to fall between the two
        // chapters.
        two.partId = id(200);
        two.scenes = RecordList<Scene>{scene(401, 0)};
        b.contents[id(401)] = delta({{{"insert", (words(40, "omega") + QStringLiteral("\n")).toStdString()}}});
        // Deliberately out of order: the chapter with sortOrder 1 comes first in the vector. The
        // reading-order checks thus fail if the generator follows the vector instead of sortOrder.
        b.chapters = {two, one};

        b.format.trimSize = TrimSize::a4;
        b.format.mirrorMargins = true;
        // Different inside and outside values make the two sides distinguishable. The text width
        // is the same on both: 595.28 - 90 - 54 = 451.28 points.
        b.format.marginInsidePt = 90;
        b.format.marginOutsidePt = 54;
        b.format.runningHeaderEnabled = true;
        b.format.pageNumberPosition = PageNumberPosition::footerOuter;
        b.format.frontMatterRomanNumerals = true;
        b.format.dropCapEnabled = true;
        b.format.sceneBreakGlyph = "\u2767 \u2042 \uff0a\uff0a\uff0a \u203b";

        PdfGenerator::Options options;
        // Must be set before the call below, since pageOf later searches this list.
        options.placed = &b.placed;
        b.result = PdfGenerator::generateResult(QStringLiteral("Ann Author"), b.book, b.chapters, b.format, b.matter,
                                                false, b.parts, std::nullopt, b.contents, std::nullopt, options);
        return b;
    }();
    return b;
}

class BookFile : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, and the test body then does not run. One missing tool
        // therefore skips each test of this fixture, not just those that use it.
        for (const char* tool : {"qpdf", "pdfinfo", "pdffonts", "pdftotext", "pdftoppm"})
            if (!hasTool(QLatin1String(tool))) GTEST_SKIP() << tool << " is needed (qpdf, poppler-utils)";
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("book.pdf"));
        // The file object goes out of scope at the end of SetUp, which flushes and closes it
        // before a test hands the path to an outside tool.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fullBook().result.bytes);
    }
    QStringList pagesText(const QStringList& extra = {}) {
        // The "-" sends the text to standard output, where pdftotext ends each page with a form
        // feed. The split therefore leaves an empty piece after the last page, and callers compare
        // the size with "at least", not "equal".
        const auto r = runTool(QStringLiteral("pdftotext"), extra + QStringList{path, QStringLiteral("-")});
        return r.out.split(QLatin1Char('\f'));
    }
    // The page (0-based) where a placed text first appears.
    static int pageOf(const QString& text) {
        // Compares the whole placed text, so a longer line that merely contains the words does not
        // count.
        for (const PlacedText& t : fullBook().placed)
            if (t.text == text) return t.pageIndex;
        // Callers assert a lower bound on the result, so a text that was never placed stops the
        // test instead of being used as an index.
        return -1;
    }

    QTemporaryDir dir;
    QString path;
};

}  // namespace

TEST_F(BookFile, PassesQpdfAndHasExactA4Boxes) {
    const int pages = fullBook().result.pageCount;
    // Title, two front pages, the first chapter, the part page and the second chapter.
    ASSERT_GE(pages, 7);
    // qpdf exits with 0 only when it has neither errors nor warnings, so a damaged but recoverable
    // file fails too.
    const auto check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    const QString info =
        runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-box"), QStringLiteral("-f"), QStringLiteral("1"),
                                            QStringLiteral("-l"), QString::number(pages), path})
            .out;
    // The newline after the number keeps 9 from matching a count of 90.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages)))) << info.toStdString();
    for (int p = 1; p <= pages; ++p) {
        // pdfinfo pads the page number to four columns when given a range, hence the field width.
        const QString n = QStringLiteral("Page %1").arg(p, 4);
        // Size and boxes agree although the boxes start at 0.11: 842.00 - 0.11 = 841.89, the A4
        // height in points.
        EXPECT_TRUE(info.contains(QRegularExpression(n + QStringLiteral(" size:\\s+595.28 x 841.89 pts")))) << p;
        EXPECT_TRUE(
            info.contains(QRegularExpression(n + QStringLiteral(" MediaBox:\\s+0.00\\s+0.11\\s+595.28\\s+842.00"))))
            << p;
        EXPECT_TRUE(
            info.contains(QRegularExpression(n + QStringLiteral(" TrimBox:\\s+0.00\\s+0.11\\s+595.28\\s+842.00"))))
            << p;
    }
    // The options set nothing but the placed list, so a default book must carry no PDF/X marks.
    EXPECT_FALSE(fullBook().result.bytes.contains("/OutputIntents"));
    EXPECT_FALSE(fullBook().result.bytes.contains("/GTS_PDFX"));
}

TEST_F(BookFile, EmbedsEveryFontAsCidTrueTypeWithUnicode) {
    const QStringList lines =
        runTool(QStringLiteral("pdffonts"), {path}).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first two lines of pdffonts are the column titles and a rule. Without this check an
    // empty font list would pass the loop unnoticed.
    ASSERT_GT(lines.size(), 2);
    QStringList names;
    for (const QString& line : lines.mid(2)) {
        EXPECT_TRUE(line.contains(QStringLiteral("CID TrueType"))) << line.toStdString();
        // Embedded, named as the subset it is, and with a Unicode map.
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("Identity-H\\s+yes\\s+yes\\s+yes\\s+"))))
            << line.toStdString();
        names << line.section(QLatin1Char(' '), 0, 0);
    }
    // The regular face is searched with a trailing space, since "LiberationSerif" alone would also
    // match the bold and italic names. The space added in the loop lets it match as the last name
    // as well.
    const QString all = names.join(QLatin1Char(' '));
    for (const char* face : {"LiberationSerif-Bold", "LiberationSerif-Italic", "LiberationSerif ", "NotoSansSymbols2",
                             "NotoSerif", "DroidSansFallback"})
        EXPECT_TRUE((all + QLatin1Char(' ')).contains(QLatin1String(face))) << face << " in " << all.toStdString();
}

TEST_F(BookFile, TextReadsInOrderWithNumbersHeadersNotesAndOrnaments) {
    const QStringList pages = pagesText({QStringLiteral("-layout")});
    const int count = fullBook().result.pageCount;
    ASSERT_GE(pages.size(), count);
    // Trimming first removes the blank lines around the page text, so section -1 is the last
    // printed line, here the page number.
    const auto lastLine = [&](int i) { return pages[i].trimmed().section(QLatin1Char('\n'), -1).trimmed(); };
    const auto firstLine = [&](int i) { return pages[i].trimmed().section(QLatin1Char('\n'), 0, 0).trimmed(); };
    EXPECT_TRUE(pages[0].contains(QStringLiteral("The Long Road")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("by Ann Author")));
    // The title page carries no part of the roman count: index 1 is "i", index 2 is "ii", and the
    // first chapter starts afresh at "1" on index 3.
    EXPECT_EQ(lastLine(1), QStringLiteral("i"));
    EXPECT_EQ(lastLine(2), QStringLiteral("ii"));
    EXPECT_EQ(firstLine(3), QStringLiteral("The Beginning"));
    EXPECT_EQ(lastLine(3), QStringLiteral("1"));
    // Alternating running heads after the chapter's first page: the author on even pages, the title on odd.
    EXPECT_EQ(firstLine(4), QStringLiteral("The Long Road"));  // page 5
    // The printed number and the side differ in parity. Index 4 is the fifth page of the file, so
    // it takes the odd-page head, yet it prints 2.
    EXPECT_EQ(lastLine(4), QStringLiteral("2"));
    EXPECT_EQ(firstLine(5), QStringLiteral("Ann Author"));  // page 6
    EXPECT_EQ(lastLine(5), QStringLiteral("3"));

    const QString all = pages.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("\u2767 \u2042 \uff0a\uff0a\uff0a \u203b"))) << "ornaments";
    EXPECT_TRUE(all.contains(QStringLiteral("Notes")));
    EXPECT_TRUE(all.contains(QStringLiteral("1. The first note.")));
    EXPECT_TRUE(all.contains(QStringLiteral("2. The second note.")));
    // Justified, so the gaps between words vary.
    EXPECT_TRUE(all.contains(QRegularExpression(
        QStringLiteral("<script>alert\\(1\\)</script>\\s+endobj\\s+\\)\\s+\\(\\s+\\\\\\s+%PDF-1.4\\s+tabhere"))));
    EXPECT_TRUE(all.contains(QStringLiteral("Part Two")));
    // Reading order: the first chapter's words, then its notes, then the part, then the second chapter.
    const qsizetype a = all.indexOf(QStringLiteral("alpha899")), n = all.indexOf(QStringLiteral("1. The first note.")),
                    p = all.indexOf(QStringLiteral("Part Two")), o = all.indexOf(QStringLiteral("omega39"));
    EXPECT_LT(all.indexOf(QStringLiteral("alpha0")), a);
    EXPECT_LT(a, n);
    EXPECT_LT(n, p);
    EXPECT_LT(p, o);
}

TEST_F(BookFile, TheGutterIsLeftOnOddAndRightOnEvenPages) {
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}).out;
    // The piece before the first "<page " is the HTML preamble, so page index i is found at i + 1.
    const QStringList pages = html.split(QStringLiteral("<page "));
    const int partPage = pageOf(QStringLiteral("Part Two"));
    ASSERT_GT(partPage, 3);
    // Justified lines reach the outside margin: the text block ends 54 from the right edge on odd
    // pages and 90 from it on even ones.
    static const QRegularExpression xMax(QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\""));
    int checked = 0;
    for (int i = 3; i < fullBook().result.pageCount; ++i) {
        // A part page has no justified text to reach the margin, so its widest word says nothing
        // about the gutter.
        if (i == partPage) continue;
        double most = 0;
        for (auto m = xMax.globalMatch(pages.value(i + 1)); m.hasNext();)
            most = std::max(most, m.next().captured(1).toDouble());
        const int pageNumber = i + 1;
        // The expected edges are 541.28 on odd pages and 505.28 on even ones. They lie 36 points
        // apart, so a tolerance of 1.5 cannot confuse them.
        EXPECT_NEAR(most, pageNumber % 2 == 1 ? 595.28 - 54 : 595.28 - 90, 1.5) << "page " << pageNumber;
        ++checked;
    }
    // Makes sure the loop saw enough pages to cover both an odd and an even one.
    EXPECT_GE(checked, 3);
}

TEST_F(BookFile, PagesAsImagesForAPersonToLookAt) {
    const QString out = QStringLiteral(TESSARINE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    QFile copy(out + QStringLiteral("/book_pdf_full.pdf"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(fullBook().result.bytes);
    copy.close();
    const int notesPage = pageOf(QStringLiteral("Notes"));
    ASSERT_GE(notesPage, 0);
    const std::pair<const char*, int> shots[] = {{"title", 0}, {"drop_cap_opening", 3}, {"notes", notesPage}};
    for (const auto& [name, index] : shots) {
        // pdftoppm counts pages from 1 and the table from 0, so the chapter opening at index 3 is
        // page 4.
        const QString page = QString::number(index + 1);
        const auto r = runTool(QStringLiteral("pdftoppm"),
                               {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                                QStringLiteral("-singlefile"), QStringLiteral("-f"), page, QStringLiteral("-l"), page,
                                path, out + QStringLiteral("/book_pdf_") + QLatin1String(name)});
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
        // With -singlefile the name gets no page number, only ".png". A file that was not written
        // has size 0 and fails here too.
        EXPECT_GT(QFileInfo(out + QStringLiteral("/book_pdf_") + QLatin1String(name) + QStringLiteral(".png")).size(),
                  1000);
    }
}

TEST(ProsePrintPackageFile, TheSameInputsGiveTheSameArchive) {
    if (!hasTool(QStringLiteral("python3"))) GTEST_SKIP() << "python3 is needed";
    const QByteArray interior = fullBook().result.bytes;
    const QByteArray cover("%PDF-1.4\n% cover\n");
    const QString preflight = QStringLiteral(R"({"ok":true,"title":"Ünïcode"})");
    // The title holds characters unfit for file names. The entries expected below show the result:
    // ": " becomes one space and "/" another, giving "My Book Part 1 2".
    const QByteArray first =
        ProsePrintPackageGenerator::generate(interior, cover, preflight, QStringLiteral("My Book: Part 1/2"));
    const QByteArray second =
        ProsePrintPackageGenerator::generate(interior, cover, preflight, QStringLiteral("My Book: Part 1/2"));
    EXPECT_EQ(first, second);

    QTemporaryDir dir;
    const QString zipPath = dir.filePath(QStringLiteral("package.zip"));
    QFile f(zipPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(first);
    // The file object is still in scope when Python opens the archive, so it must be closed by
    // hand to flush the data.
    f.close();
    // testzip reads each entry against its checksum. A failed assert ends Python with a non-zero
    // code, which the exit check below catches.
    const QString script = QStringLiteral(
        "import json,sys,zipfile,hashlib\n"
        "z=zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "print(json.dumps([[i.filename,list(i.date_time),hashlib.sha256(z.read(i)).hexdigest(),i.file_size] for i in "
        "z.infolist()]))\n");
    const auto r = runTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, zipPath});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
    const QJsonArray entries = QJsonDocument::fromJson(r.out.toUtf8()).array();
    // Output that is not valid JSON parses to an empty array, so it fails here before the entries
    // are indexed.
    ASSERT_EQ(entries.size(), 3);
    const auto sha = [](const QByteArray& b) {
        return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
    };
    const std::pair<QString, QByteArray> expected[] = {{QStringLiteral("My Book Part 1 2-interior.pdf"), interior},
                                                       {QStringLiteral("My Book Part 1 2-cover.pdf"), cover},
                                                       {QStringLiteral("preflight.json"), preflight.toUtf8()}};
    for (int i = 0; i < 3; ++i) {
        const QJsonArray e = entries[i].toArray();
        EXPECT_EQ(e[0].toString(), expected[i].first);
        // 1980-01-01 is the earliest date a zip entry can hold. Two archives made in quick
        // succession could match even with clock times, so the fixed date is checked by itself.
        EXPECT_EQ(e[1].toArray(), (QJsonArray{1980, 1, 1, 0, 0, 0}));
        EXPECT_EQ(e[2].toString(), sha(expected[i].second));
        EXPECT_EQ(e[3].toInteger(), expected[i].second.size());
    }
}

TEST(ProsePrintPackageFile, TheInteriorIsCheckedFirst) {
    try {
        // Both files are invalid here, the interior for its missing dash and the cover for being
        // empty. The error naming interiorPdf proves which one is looked at first.
        ProsePrintPackageGenerator::generate(QByteArray("%PDF"), QByteArray(), QStringLiteral("{}"),
                                             QStringLiteral("T"));
        FAIL() << "invalid PDFs were packed";
    } catch (const InvalidArgumentError& e) {
        EXPECT_EQ(e.name(), QStringLiteral("interiorPdf"));
        // The number at the end is the length of the rejected data: 4 bytes for "%PDF", and 3 for
        // "PDF" in the second case.
        EXPECT_STREQ(e.what(), "Invalid argument (interiorPdf): Invalid PDF.: 4");
    }
    try {
        // The bare five-byte header is enough for the interior to pass, so the error must come
        // from the cover.
        ProsePrintPackageGenerator::generate(QByteArray("%PDF-"), QByteArray("PDF"), QStringLiteral("{}"),
                                             QStringLiteral("T"));
        FAIL() << "an invalid cover was packed";
    } catch (const InvalidArgumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid argument (coverPdf): Invalid PDF.: 3");
    }
}
