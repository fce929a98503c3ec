// A book in several scripts, with lists, as a reader's tools see its PDF: every script's text
// extracts, every font is embedded as a subset, right-to-left words run from the right, emoji print
// in colour, list markers count; and the same book gives the same bytes. The print package and a
// screenplay in the same scripts.
#include "common/archive_reader.h"
#include "cover/prose_print_export.h"
#include "cover_test_support.h"
#include "format/book_format_settings.h"
#include "pdf/font_bytes_loader.h"
#include "pdf/pdf_font_fallback.h"
#include "pdf/pdf_layout.h"
#include "pdf_tools.h"
#include "prose_pdf/pdf_generator.h"
#include "screenplay/fountain_codec.h"
#include "pdf/screenplay_pdf_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>

using namespace tessarine_export;
using namespace tessarine_export::pdf;
using namespace tessarine_client;
using tessarine_testing::hasTool;
using tessarine_testing::runTool;

namespace {

// Ids are fixed by their number, padded to twelve digits: uid(101) ends in 000000000101. Random
// ids could make two runs over the same book differ, which the byte comparisons below would
// report.
UuidValue uid(int n) {
    return UuidValue::parse(
        QStringLiteral("00000000-0000-4000-a000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString());
}

// The Arabic and Hebrew samples are two words with a space between them, while the Chinese and
// Japanese ones have no space. Tests that split on spaces therefore look for two words in the
// first two and for the whole string in the others.
const char* kArabic = "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645";
const char* kHebrew = "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd";
const char* kChinese = "\u4f60\u597d\u4e16\u754c\uff0c\u6211\u5011\u5beb\u66f8\u3002";
const char* kJapanese = "\u3053\u3093\u306b\u3061\u306f\u3001\u65e5\u672c\u8a9e\u306e\u672c\u3067\u3059\u3002";
const char* kEmoji = "\U0001F600\U0001F389";

// The chapters hold scenes without their text; the text is in contents, keyed by scene id. A test
// that changes what a chapter says must change the entry for its scene.
struct ScriptBook {
    Book book;
    std::vector<Chapter> chapters;
    SceneContents contents;
    BookFormatSettings format;
};

// Makes a chapter with one scene and files the scene's text in the contents map passed in. Chapter
// n gets id uid(n) and its scene uid(100 + n), so the text of chapter 1 is found under uid(101).
// Numbers from 101 up would clash with scene ids if used for chapters.
Chapter chapterOf(int n, const char* title, const nlohmann::ordered_json& ops, SceneContents& contents) {
    Chapter c;
    c.id = uid(n);
    c.title = title;
    c.sortOrder = n;
    Scene s;
    s.id = uid(100 + n);
    c.scenes = RecordList<Scene>{s};
    contents[s.id] = ops.dump();
    return c;
}

// One chapter per script, a bold Arabic heading, and a chapter of lists.
ScriptBook scriptBook() {
    ScriptBook b;
    b.book.title = "Every Script";
    // Fixed, different dates: the PDF carries one of them, so they keep its bytes independent of
    // the clock and let a test tell which of the two was used.
    b.book.createdAt = DateTime::utc(2024, 1, 2, 3, 4, 5);
    b.book.updatedAt = DateTime::utc(2024, 5, 6, 7, 8, 9);
    using J = nlohmann::ordered_json;
    b.chapters.push_back(chapterOf(1, "Arabic", J::array({{{"insert", std::string(kArabic) + "\n"}}}), b.contents));
    b.chapters.push_back(chapterOf(2, "Hebrew", J::array({{{"insert", std::string(kHebrew) + "\n"}}}), b.contents));
    // The title is Chinese as well as the text, so the heading needs a fallback face too.
    b.chapters.push_back(chapterOf(3, kChinese, J::array({{{"insert", std::string(kChinese) + "\n"}}}), b.contents));
    b.chapters.push_back(chapterOf(4, "Japanese", J::array({{{"insert", std::string(kJapanese) + "\n"}}}), b.contents));
    b.chapters.push_back(
        chapterOf(5, "Emoji", J::array({{{"insert", std::string("Party ") + kEmoji + " time.\n"}}}), b.contents));
    // A line's list attributes sit on the newline that ends it, not on its words: "Apples" is
    // plain and the "\n" after it makes it an ordered item. The plain paragraph between the lists
    // is there to end the first one, so that "Again" has to start a new count.
    b.chapters.push_back(chapterOf(6, "Lists",
                                   J::array({{{"insert", "Apples"}},
                                             {{"insert", "\n"}, {"attributes", {{"list", "ordered"}}}},
                                             {{"insert", "Pears"}},
                                             {{"insert", "\n"}, {"attributes", {{"list", "ordered"}}}},
                                             {{"insert", "Green pears"}},
                                             {{"insert", "\n"}, {"attributes", {{"list", "bullet"}, {"indent", 1}}}},
                                             {{"insert", "Plums"}},
                                             {{"insert", "\n"}, {"attributes", {{"list", "ordered"}}}},
                                             {{"insert", "Between the lists.\n"}},
                                             {{"insert", "Again"}},
                                             {{"insert", "\n"}, {"attributes", {{"list", "ordered"}}}}}),
                                   b.contents));
    return b;
}

bool notoInstalled() {
    return QFileInfo::exists(QStringLiteral("/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf")) &&
           QFileInfo::exists(QStringLiteral("/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc")) &&
           QFileInfo::exists(QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"));
}

// Runs the generator on the book with a fixed author. A caller that passes a list gets the placed
// text back in it, for checks on page and position that the bytes alone would not give.
ProsePdfResult generate(const ScriptBook& b, QList<PlacedText>* placed = nullptr) {
    PdfGenerator::Options options;
    options.placed = placed;
    return PdfGenerator::generateResult(QStringLiteral("Ann Author"), b.book, b.chapters, b.format, {}, false, {},
                                        std::nullopt, b.contents, std::nullopt, options);
}

// Extracted text in its compatibility form: shaped Arabic letters and CJK radicals read as the
// letters they are.
QString normalised(const QString& text) { return text.normalized(QString::NormalizationForm_KC); }

// Makes the whole book's PDF afresh for each test and leaves it both as a file for the tools and
// as a list of placed text. A skip or a failed assertion in SetUp() keeps the test body from
// running, so the bodies can take the tools, the fonts and the file for granted.
class ScriptPdf : public ::testing::Test {
protected:
    void SetUp() override {
        if (!notoInstalled()) GTEST_SKIP() << "the Noto fonts are needed (scripts/setup installs them)";
        for (const char* tool : {"pdffonts", "pdftotext", "pdftoppm", "qpdf"})
            if (!hasTool(QLatin1String(tool))) GTEST_SKIP() << tool << " is needed (qpdf, poppler-utils)";
        ASSERT_TRUE(dir.isValid());
        result = generate(scriptBook(), &placed);
        path = dir.filePath(QStringLiteral("scripts.pdf"));
        // The file is closed when this local goes out of scope at the end of SetUp(), before a
        // test body hands the path to a tool.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(result.bytes);
    }
    // Gives the zero-based page of the first placed text that contains the words, or -1 if none
    // does. The tools count pages from one, so callers add 1.
    int pageOf(const QString& text) const {
        for (const PlacedText& t : placed)
            if (t.text.contains(text)) return t.pageIndex;
        return -1;
    }

    QTemporaryDir dir;
    QString path;
    ProsePdfResult result;
    QList<PlacedText> placed;
};

}  // namespace

TEST_F(ScriptPdf, EveryScriptsTextExtracts) {
    const auto check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    // Both sides of the comparison are normalised. The extracted text may hold shaped Arabic
    // forms, and the same step also turns the full-width comma in the Chinese sample into a plain
    // one, so normalising just one side would make equal text differ.
    const QString text = normalised(runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).out);
    for (const char* script : {kArabic, kHebrew, kChinese, kJapanese}) {
        // Word by word: a reader may mark the direction between them.
        for (const QString& word : QString::fromUtf8(script).split(QLatin1Char(' ')))
            EXPECT_TRUE(text.contains(normalised(word))) << word.toStdString() << " in\n" << text.toStdString();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Party"))) << text.toStdString();
}

TEST_F(ScriptPdf, EveryFontIsAnEmbeddedSubsetAndEachScriptHasItsFace) {
    const QStringList lines =
        runTool(QStringLiteral("pdffonts"), {path}).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // pdffonts prints two heading lines before the fonts. Requiring more than two lines makes sure
    // the loop below checks at least one font and does not pass on an empty table.
    ASSERT_GT(lines.size(), 2);
    QStringList names;
    // A subset's name starts with six capitals and a plus sign, as in ABCDEF+SomeFont, and the
    // three "yes" columns must follow in a row.
    for (const QString& line : lines.mid(2)) {
        // Name, type, encoding, then embedded, subset and Unicode map.
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+\\S+ .*\\s+yes\\s+yes\\s+yes\\s+"))))
            << line.toStdString();
        names << line.section(QLatin1Char(' '), 0, 0);
    }
    const QString all = names.join(QLatin1Char(' '));
    // The plus sign ties each name to the end of the subset tag. The CJK entry is just the start
    // of a name, so any regional ending after it is accepted.
    for (const char* face : {"+NotoNaskhArabic-Regular", "+NotoSerifCJK", "+LiberationSerif"})
        EXPECT_TRUE(all.contains(QLatin1String(face))) << face << " in " << all.toStdString();
}

TEST_F(ScriptPdf, RightToLeftWordsRunFromTheRightMargin) {
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}).out;
    // The reader boxes shaped Arabic letter by letter: the initial meem opens the first word, the
    // initial beh the second.
    static const QRegularExpression box(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    // Minus one means not seen yet. It lets the loop keep the first match for each letter, and
    // lets the assertions after it tell a missing letter from one at the left edge.
    double firstWord = -1, secondWord = -1, rightmost = 0;
    for (auto m = box.globalMatch(html); m.hasNext();) {
        const auto match = m.next();
        const QString letter = match.captured(3);
        // The text is deliberately left as extracted here. normalised() would turn the initial
        // forms U+FEE3 and U+FE91 into the plain letters, which also occur elsewhere in the words,
        // and the start of each word could no longer be told apart.
        if (letter.isEmpty() || QChar::script(letter.at(0).unicode()) != QChar::Script_Arabic) continue;
        rightmost = std::max(rightmost, match.captured(2).toDouble());
        if (letter == QStringLiteral("\ufee3") && firstWord < 0) firstWord = match.captured(1).toDouble();
        if (letter == QStringLiteral("\ufe91") && secondWord < 0) secondWord = match.captured(1).toDouble();
    }
    ASSERT_GE(firstWord, 0) << html.toStdString();
    ASSERT_GE(secondWord, 0);
    // The first word stands right of the second, and the paragraph starts at the right margin.
    EXPECT_GT(firstWord, secondWord);
    // The page is 612 points wide with a margin of 72, so the line must begin at 540. The two
    // points of slack allow for the difference between a letter's box and the margin.
    EXPECT_NEAR(rightmost, 612 - 72, 2);
}

TEST_F(ScriptPdf, EmojiPrintInColourAndPagesCanBeLookedAt) {
    const QString out = QStringLiteral(TESSARINE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    // Each search text is a short opening piece, because pageOf() looks inside one placed text at
    // a time and does not join neighbours. The emoji page is found by the Latin word that stands
    // before the emoji.
    const std::pair<const char*, QString> shots[] = {
        {"arabic", QString::fromUtf8(kArabic).section(QLatin1Char(' '), 0, 0)},
        {"chinese", QString::fromUtf8(kChinese).left(4)},
        {"japanese", QString::fromUtf8(kJapanese).left(5)},
        {"emoji", QStringLiteral("Party")},
        {"lists", QStringLiteral("Apples")}};
    for (const auto& [name, text] : shots) {
        const int index = pageOf(text);
        ASSERT_GE(index, 0) << name;
        const QString page = QString::number(index + 1);
        const QString stem = out + QStringLiteral("/scripts_pdf_") + QLatin1String(name);
        // With -singlefile the tool writes exactly stem + ".png" and adds no page number, which is
        // the name loaded below. At 100 dots per inch a page 612 points wide becomes 850 pixels.
        const auto r =
            runTool(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-singlefile"),
                     QStringLiteral("-f"), page, QStringLiteral("-l"), page, path, stem});
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
        const QImage image(stem + QStringLiteral(".png"));
        ASSERT_FALSE(image.isNull()) << name;
        int coloured = 0, ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Saturation and value run from 0 to 255. Black, grey and white have saturation 0,
                // so the smoothed edges of black text do not count as colour, while a pure red
                // pixel, at 255 for both, does.
                if (c.saturation() > 120 && c.value() > 80) ++coloured;
                if (c.value() < 128) ++ink;
            }
        // Text printed; colour only where the emoji are.
        EXPECT_GT(ink, 50) << name;
        // The other pages must have no coloured pixel at all, so a coloured ornament or heading
        // added to the default format would fail this test.
        if (QLatin1String(name) == QLatin1String("emoji")) EXPECT_GT(coloured, 30) << name;
        else EXPECT_EQ(coloured, 0) << name;
    }
}

TEST_F(ScriptPdf, ListMarkersCountRestartAndHangBeforeTheirText) {
    // The match is on the full text, so looking for "Pears" does not stop at "Green pears". The
    // pointer leads into the fixture's list, which stays unchanged during the test.
    const auto find = [&](const QString& text) -> const PlacedText* {
        for (const PlacedText& t : placed)
            if (t.text == text) return &t;
        return nullptr;
    };
    // 1. 2. and a nested bullet, 3. after it, then a paragraph ends the list and the next starts at 1.
    const std::pair<const char*, const char*> items[] = {
        {"1.", "Apples"}, {"2.", "Pears"}, {"\u25e6", "Green pears"}, {"3.", "Plums"}, {"1.", "Again"}};
    double topLevelIndent = 0;
    for (const auto& [marker, text] : items) {
        const PlacedText* item = find(QString::fromUtf8(text));
        ASSERT_NE(item, nullptr) << text;
        const PlacedText* mark = nullptr;
        // The marker "1." occurs twice, so text alone cannot identify it; it also has to stand on
        // the item's line. Bottom edges may differ by up to 4 points, which leaves room for a
        // bullet and its text being set in faces of different height.
        for (const PlacedText& t : placed)
            if (t.text == QString::fromUtf8(marker) && std::abs(t.rectPt.bottom() - item->rectPt.bottom()) < 4)
                mark = &t;
        ASSERT_NE(mark, nullptr) << marker << " before " << text;
        EXPECT_LT(mark->rectPt.right(), item->rectPt.left()) << text;
        if (QLatin1String(text) == QLatin1String("Apples")) topLevelIndent = item->rectPt.left();
    }
    // Each list level moves the text in by 24 points from the margin at 72: top-level items start
    // at 96, the nested one at 120, and the paragraph between the lists goes back to 72.
    EXPECT_NEAR(topLevelIndent, 72 + 2 * 12, 0.5);
    EXPECT_NEAR(find(QStringLiteral("Green pears"))->rectPt.left(), 72 + 4 * 12, 0.5);
    EXPECT_NEAR(find(QStringLiteral("Between the lists."))->rectPt.left(), 72, 0.5);
}

TEST(ScriptPdfFallback, WithoutTheFallbackFontsTheBookStillPrints) {
    QTemporaryDir empty;
    TextStyle s;
    s.face = loadPdfFace(QStringLiteral("LiberationSerif-Regular.ttf"), RootBundleFontLoader());
    // The fallback is pointed at an empty directory, so it has no font file to find there. Layout
    // must carry on without one: no exception, one page, and the text recorded in full even where
    // the face has no glyph for it.
    s.scripts = std::make_shared<FontFallback>(true, false, false, QStringList{empty.path()});
    PdfDocument doc(QStringLiteral("T"), QString());
    doc.setRecording(true);
    doc.addFlow(PageSetup{QSizeF(300, 300), QMarginsF(20, 20, 20, 20)},
                {Block::text(QString::fromUtf8(kChinese), s, TextAlign::left)}, {}, {});
    const FinishedPdf pdf = doc.finish();
    EXPECT_EQ(pdf.pageCount, 1);
    ASSERT_FALSE(doc.placed().isEmpty());
    EXPECT_EQ(doc.placed().first().text, QString::fromUtf8(kChinese));
}

TEST(ScriptPdfFallback, ALatinBookUsesNoFallbackFace) {
    if (!hasTool(QStringLiteral("pdffonts"))) GTEST_SKIP() << "pdffonts is needed (poppler-utils)";
    ScriptBook b = scriptBook();
    // Just the first chapter is kept, and its title is in Latin letters. The texts of the other
    // scenes stay in the map with no chapter pointing to them, so this also checks that such
    // leftovers bring no fallback font into the PDF.
    b.chapters.resize(1);
    // The curly quotes are outside ASCII but must still come from the main face; a fallback chosen
    // for everything beyond ASCII would fail here.
    b.contents[uid(101)] = nlohmann::ordered_json::array({{{"insert", "Plain words, \u201cquoted\u201d.\n"}}}).dump();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("latin.pdf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(generate(b).bytes);
    f.close();
    const QString fonts = runTool(QStringLiteral("pdffonts"), {path}).out;
    EXPECT_FALSE(fonts.contains(QStringLiteral("Noto"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSerif"))) << fonts.toStdString();
}

// Printing a colour emoji face must not change how it measures: every document of the process
// sets the emoji at the face's own advance (a PDF once finished used to leave them a third as wide).
TEST(ScriptPdfFallback, EmojiKeepTheirWidthFromOneDocumentToTheNext) {
    const QString emojiFile = QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
    if (!QFileInfo::exists(emojiFile)) GTEST_SKIP() << "fonts-noto-color-emoji is needed (scripts/setup installs it)";
    const QString emoji = QString::fromUtf8(kEmoji);
    // The advances as a face of its own reads them, at the size the documents set them.
    const QRawFont own(emojiFile, 12 * kDeviceUnitsPerPt);
    double expected = 0;
    for (const QPointF& a : own.advancesForGlyphIndexes(own.glyphIndexesForString(emoji))) expected += a.x();
    expected /= kDeviceUnitsPerPt;
    // Guards the yardstick itself: if the glyphs were not found or had no advance, the widths
    // below would be compared with a useless number.
    ASSERT_GT(expected, 12);

    TextStyle s;
    s.face = loadPdfFace(QStringLiteral("LiberationSerif-Regular.ttf"), RootBundleFontLoader());
    s.scripts = FontFallback::standard(true, false, false);
    // All three documents use the same style and so the same fallback object. Each is finished
    // before the next begins, so whatever finishing does to a shared face shows in the following
    // round. With an expected width above 12, a third of it would miss by more than 8 points, far
    // beyond the 0.1 allowed.
    for (int document = 1; document <= 3; ++document) {
        PdfDocument doc(QStringLiteral("T"), QString());
        doc.setRecording(true);
        doc.addFlow(PageSetup{QSizeF(300, 300), QMarginsF(20, 20, 20, 20)}, {Block::text(emoji, s, TextAlign::left)},
                    {}, {});
        doc.finish();
        ASSERT_FALSE(doc.placed().isEmpty());
        EXPECT_NEAR(doc.placed().first().rectPt.width(), expected, 0.1) << "document " << document;
    }
}

TEST(ReproduciblePdf, TheSameBookGivesTheSameBytesDatedByItsLastChange) {
    const ScriptBook b = scriptBook();
    const QByteArray first = generate(b).bytes;
    const QByteArray second = generate(b).bytes;
    EXPECT_EQ(first, second);
    // The stamp is the date and time run together, in UTC: 2024-05-06 07:08:09 becomes
    // 20240506070809Z.
    EXPECT_TRUE(first.contains("/CreationDate (D:20240506070809Z)")) << "dated by updatedAt";

    // A reproducible build's epoch wins over the book's date.
    ASSERT_EQ(setenv("SOURCE_DATE_EPOCH", "1700000000", 1), 0);
    const QByteArray pinned = generate(b).bytes;
    // The environment belongs to the whole process, so the variable has to go before anything else
    // is generated. Left in place, it would also date the last PDF of this test and those of later
    // tests.
    unsetenv("SOURCE_DATE_EPOCH");
    EXPECT_TRUE(pinned.contains("/CreationDate (D:20231114221320Z)"));

    ScriptBook unchanged = b;
    // Without a last change the date falls back to createdAt, 2024-01-02 03:04:05.
    unchanged.book.updatedAt.reset();
    EXPECT_TRUE(generate(unchanged).bytes.contains("/CreationDate (D:20240102030405Z)")) << "or by createdAt";
}

namespace {

// What pdftotext and pdffonts make of a PDF: its text in compatibility form, and every font line.
struct Read {
    QString text;
    QStringList fonts;
};

// Writes the bytes to the path, where they stay for later calls such as colouredPixels(), and runs
// both tools on the file. The two heading lines of pdffonts are cut off; if it prints no fonts the
// list is empty, and callers have to check for that.
Read readPdf(const QByteArray& bytes, const QString& path) {
    QFile f(path);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot be
    // used in a function that returns one.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    Read r;
    r.text = normalised(runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).out);
    r.fonts = runTool(QStringLiteral("pdffonts"), {path}).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    return r;
}

// Renders the PDF's page (at 100 dpi, into the screenshots as `name`.png) and counts its pixels
// of strong, light colour: emoji, not text or dark grounds.
int colouredPixels(const QString& pdf, const QString& name, int page = 1) {
    const QString out = QStringLiteral(TESSARINE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    const QString stem = out + QLatin1Char('/') + name;
    const QString n = QString::number(page);
    const auto r = runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                                        QStringLiteral("-singlefile"), QStringLiteral("-f"), n,
                                                        QStringLiteral("-l"), n, pdf, stem});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    const QImage image(stem + QStringLiteral(".png"));
    EXPECT_FALSE(image.isNull()) << name.toStdString();
    int coloured = 0;
    // An image that failed to load has no rows, so the loop is skipped and the count is 0, which
    // also fails the callers' minimum.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.saturation() > 120 && c.value() > 80) ++coloured;
    return coloured;
}

// Shared by the interior and the screenplay; `what` names the PDF in the messages. The fatal check
// on an empty font list leaves this function but not the test that called it.
void expectEveryScriptAndEmbeddedSubsets(const Read& r, const char* what) {
    for (const char* script : {kArabic, kHebrew, kChinese, kJapanese})
        for (const QString& word : QString::fromUtf8(script).split(QLatin1Char(' ')))
            EXPECT_TRUE(r.text.contains(normalised(word))) << what << ": " << word.toStdString() << " in\n"
                                                            << r.text.toStdString();
    ASSERT_FALSE(r.fonts.isEmpty()) << what;
    for (const QString& line : r.fonts)
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+\\S+ .*\\s+yes\\s+yes\\s+yes\\s+"))))
            << what << ": " << line.toStdString();
}

}  // namespace

// The print package holds the interior and the cover as they print: every script's text in both,
// fonts embedded as subsets, and the same book packs to the same bytes.
TEST_F(ScriptPdf, ThePrintPackageCarriesEveryScript) {
    const ScriptBook b = scriptBook();
    cover::ProseInteriorInput in;
    in.book = b.book;
    // Book and draft get fixed ids outside the ranges used for chapters and scenes, so they clash
    // with neither and stay the same in both runs.
    in.book.id = uid(900);
    in.draft.id = uid(901);
    in.author = "Ann Author";
    in.chapters = b.chapters;
    in.sceneContents = b.contents;
    in.format = b.format;
    in.format.trimSize = TrimSize::s6x9;
    // The title puts three scripts in one text element, which makes the cover deal with both
    // directions and several faces on the same lines. Hebrew goes on the back; Japanese is not on
    // the cover at all, which is why the cover gets its own word check below.
    const std::string coverTitle = std::string(kArabic) + " " + kChinese + " " + kEmoji;
    const auto composition = cover::CoverComposition::fromJson(cover_testing::composition(nlohmann::ordered_json::array(
        {cover_testing::textElement(cover_testing::kTitle, "front", 0, coverTitle.c_str(), 0.1, 0.1, 0.8, 0.3),
         cover_testing::textElement(cover_testing::kBlurb, "back", 0, kHebrew, 0.1, 0.3, 0.8, 0.2)})));
    const RootBundleFontLoader fonts;
    const auto service = cover::ProsePrintExportService::standard(fonts);
    const auto first = service.generate({}, composition, in, cover::ProsePrintTarget::completePackage);
    const auto second = service.generate({}, composition, in, cover::ProsePrintTarget::completePackage);
    ASSERT_TRUE(first.package && second.package);
    // The parts are compared before the package, so if the bytes differ the messages show whether
    // the interior, the cover or just the packing is the cause.
    EXPECT_EQ(first.interior.bytes, second.interior.bytes) << "the interior";
    EXPECT_EQ(first.coverPdf, second.coverPdf) << "the cover";
    EXPECT_EQ(*first.package, *second.package) << "the same book packs to the same bytes";

    ArchiveReader archive(*first.package);
    // The entry names are built from the book's title, so renaming the book in scriptBook() means
    // changing them here.
    const QByteArray interior = archive.read(archive.indexOf(QStringLiteral("Every Script-interior.pdf")));
    const QByteArray coverPdf = archive.read(archive.indexOf(QStringLiteral("Every Script-cover.pdf")));
    expectEveryScriptAndEmbeddedSubsets(readPdf(interior, dir.filePath(QStringLiteral("interior.pdf"))), "interior");
    const Read cover = readPdf(coverPdf, dir.filePath(QStringLiteral("cover.pdf")));
    // Word by word; the Chinese without its punctuation, which the right-to-left title moves.
    for (const QString& word : (QString::fromUtf8(kArabic) + QStringLiteral(" \u4f60\u597d\u4e16\u754c ") +
                                QString::fromUtf8(kHebrew))
                                   .split(QLatin1Char(' ')))
        EXPECT_TRUE(cover.text.contains(normalised(word))) << word.toStdString() << " in\n" << cover.text.toStdString();
    for (const QString& line : cover.fonts)
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("\\s+yes\\s+yes\\s+yes\\s+")))) << line.toStdString();
    // The title's emoji print in colour on the dark front.
    EXPECT_GT(colouredPixels(dir.filePath(QStringLiteral("cover.pdf")), QStringLiteral("scripts_print_cover")), 30);
}

// A screenplay's PDF: every script's text, embedded subsets only, a right-to-left line ending at
// its column's right edge, emoji in colour.
TEST_F(ScriptPdf, AScreenplayPrintsEveryScript) {
    // Blank lines decide what each piece becomes. The Arabic stands alone and is an action line;
    // NADIA, in capitals with text directly below, is a character cue, and the Hebrew is her
    // dialogue. The blank line after it returns to action for the rest.
    const QString fountain = QStringLiteral("INT. ROOM - DAY\n\n") + QString::fromUtf8(kArabic) +
                             QStringLiteral("\n\nNADIA\n") + QString::fromUtf8(kHebrew) + QStringLiteral("\n\n") +
                             QString::fromUtf8(kChinese) + QStringLiteral("\n\n") + QString::fromUtf8(kJapanese) +
                             QStringLiteral("\n\nParty ") + QString::fromUtf8(kEmoji) + QStringLiteral(" time.\n");
    // Having a title field gives the script a title page, here in Chinese, so the script itself
    // starts on page 2.
    const ScriptTitleFields title = {{QStringLiteral("Title"), QString::fromUtf8(kChinese)}};
    const QByteArray pdf = writeScreenplayPdf(FountainCodec::decode(fountain), title);
    const QString file = dir.filePath(QStringLiteral("script.pdf"));
    expectEveryScriptAndEmbeddedSubsets(readPdf(pdf, file), "screenplay");

    // The action line in Arabic ends at the right edge of the action column (1.5 + 6 inches).
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}).out;
    static const QRegularExpression box(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    // The starting values are out of reach on purpose. If no Arabic word is found, the right edge
    // stays 0 and the check against 540 fails.
    double arabicRight = 0, arabicLeft = 1e9;
    for (auto m = box.globalMatch(html); m.hasNext();) {
        const auto match = m.next();
        const QString word = match.captured(3);
        // Filtering by script leaves out the Hebrew, which also runs from the right but is
        // dialogue and has other margins.
        if (word.isEmpty() || QChar::script(word.at(0).unicode()) != QChar::Script_Arabic) continue;
        arabicRight = std::max(arabicRight, match.captured(2).toDouble());
        arabicLeft = std::min(arabicLeft, match.captured(1).toDouble());
    }
    EXPECT_NEAR(arabicRight, 108 + 432, 2) << html.toStdString();
    // The column starts at 108 and is 432 wide, so 108 + 216 = 324 is its middle. The short line
    // must lie wholly in the right half; one stretched across the column, or starting at the left,
    // would reach below that.
    EXPECT_GT(arabicLeft, 108 + 216) << "set from the right, not from the left margin";

    EXPECT_GT(colouredPixels(file, QStringLiteral("scripts_screenplay_pdf"), 2), 30) << "the emoji print in colour";
}
