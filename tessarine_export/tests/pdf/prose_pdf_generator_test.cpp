/*
 * Builds small books in memory, prints them to PDF and compares page counts and placed text with
 * what the layout rules give. A test fills a Fixture, adjusts a BookFormatSettings and passes both
 * to generate(), which runs PdfGenerator::generateResult with a list attached that receives the
 * placed text. Assertions read that list page by page, sorted from top to bottom, so the layout is
 * checked without parsing the PDF. Page indices start at 0 with the title page, or with the cover
 * when one is included. A Fixture is only read while generating, so one fixture can serve several
 * runs with different settings.
 */
#include "format/book_format_settings.h"
#include "pdf/font_bytes_loader.h"
#include "pdf_tools.h"
#include "prose_pdf/pdf_generator.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace tessarine_export;
using namespace tessarine_export::pdf;
using namespace tessarine_client;
using tessarine_testing::hasTool;
using tessarine_testing::runTool;

namespace {

// Shared by all tests in the process and not reset, so no two fixtures get the same id. It is a
// plain int without a lock, so ids have to be taken on one thread at a time.
int idCounter = 0;
UuidValue nextId() {
    // The counter fills the last group, padded with zeros to its twelve digits: the first call
    // gives 00000000-0000-4000-8000-000000000001.
    return UuidValue::parse(
        QStringLiteral("00000000-0000-4000-8000-%1").arg(++idCounter, 12, 10, QLatin1Char('0')).toStdString());
}

Book makeBook(const char* title, std::optional<std::string> subtitle = std::nullopt) {
    Book b;
    b.title = title;
    b.subtitle = std::move(subtitle);
    return b;
}

// Input for one book. Chapters hold their scenes' ids and order, while the scene texts lie apart
// in contents, keyed by scene id. Both must come from the same fixture or the texts are not found.
struct Fixture {
    std::vector<Chapter> chapters;
    std::vector<BookPart> parts;
    std::vector<FrontMatterPage> matter;
    SceneContents contents;

    // A chapter with one scene per Delta text (none: a scene without content).
    Chapter& chapter(const char* title, std::vector<std::optional<std::string>> scenes,
                     std::optional<UuidValue> partId = std::nullopt) {
        Chapter c;
        c.id = nextId();
        c.title = title;
        // Taken before the push below, so the first chapter gets 0, the second 1, and the print
        // order is the order of the calls.
        c.sortOrder = std::int64_t(chapters.size());
        c.partId = partId;
        RecordList<Scene> list;
        for (size_t i = 0; i < scenes.size(); ++i) {
            Scene s;
            s.id = nextId();
            s.sortOrder = std::int64_t(i);
            // A scene without text gets no entry at all, yet still stands in the chapter's list.
            if (scenes[i]) contents[s.id] = scenes[i];
            list.push_back(s);
        }
        c.scenes = list;
        chapters.push_back(c);
        // Points into the vector: the next call may reallocate it, so use the reference before
        // adding another chapter.
        return chapters.back();
    }
    // Gives back the id to pass to chapter(). The part prints nothing by itself; its page comes
    // before the chapter that names it.
    UuidValue part(const char* title, const char* subtitle) {
        BookPart p;
        p.id = nextId();
        p.title = title;
        p.subtitle = std::string(subtitle);
        parts.push_back(p);
        return p.id;
    }
    // The order is the caller's to set and, unlike a chapter's, is not derived from the calls.
    // Content is Delta text; a page without content still takes up a page and a number.
    void matterPage(BookMatterPlacement placement, int order, std::optional<std::string> content) {
        FrontMatterPage p;
        p.id = nextId();
        p.placement = placement;
        p.sortOrder = order;
        p.content = std::move(content);
        matter.push_back(p);
    }
};

// Wraps the text as a one-operation Delta: "Text" becomes [{"insert":"Text\n"}]. The newline ends
// the paragraph. The brace depth matters: with one level fewer, the element would be a JSON array
// and not an object.
std::string para(const QString& text) {
    return nlohmann::ordered_json::array({{{"insert", (text + QLatin1Char('\n')).toStdString()}}}).dump();
}

// Numbered from 0, so words(3) is "word0 word1 word2". The result has no newline; para() adds it.
QString words(int n, const char* stem = "word") {
    QStringList w;
    for (int i = 0; i < n; ++i) w << QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(i);
    return w.join(QLatin1Char(' '));
}

struct Generated {
    ProsePdfResult result;
    QList<PlacedText> placed;

    // Filters and sorts afresh on each call. A page without text, such as a cover, or an index
    // past the end gives an empty list; that is why footer() and head() test for emptiness before
    // they take an element.
    QList<PlacedText> page(int index) const {
        QList<PlacedText> out;
        for (const PlacedText& t : placed)
            if (t.pageIndex == index) out << t;
        // Texts with equal tops stay in the order in which they were placed, which keeps indices
        // such as page(1)[2] repeatable.
        std::stable_sort(out.begin(), out.end(),
                         [](const PlacedText& a, const PlacedText& b) { return a.rectPt.top() < b.rectPt.top(); });
        return out;
    }
    // The line nearest the page's foot, and the one nearest its head.
    QString footer(int index) const { return page(index).isEmpty() ? QString() : page(index).last().text; }
    QString head(int index) const { return page(index).isEmpty() ? QString() : page(index).first().text; }
};

// The defaults give a book with author and title but no cover, break image or loader of its own. A
// null author means that the book has none.
Generated generate(const Fixture& f, const BookFormatSettings& format, const char* author = "Ann Author",
                   const Book& book = makeBook("The Book"), bool includeCover = false,
                   std::optional<QByteArray> cover = std::nullopt, std::optional<QByteArray> breakImage = std::nullopt,
                   const FontBytesLoader* fonts = nullptr) {
    Generated g;
    PdfGenerator::Options options;
    // The generator writes through this pointer during the call, so g has to exist before
    // generateResult runs.
    options.placed = &g.placed;
    options.fonts = fonts;
    // A null pointer is turned into nullopt here, since fromUtf8 would make it an empty string,
    // which counts as a given author. The break image and the cover have the same type but sit
    // apart in this call: swapping them would still compile.
    g.result = PdfGenerator::generateResult(author ? std::optional<QString>(QString::fromUtf8(author)) : std::nullopt,
                                            book, f.chapters, format, f.matter, includeCover, f.parts, breakImage,
                                            f.contents, cover, options);
    return g;
}

// A one-coloured image encoded in memory, so no test depends on an image file.
QByteArray pngBytes(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Takes a copy and returns it, leaving the caller's settings alone. The side margins differ, so a
// swapped pair shows at once, yet add up to 144, which leaves 612 - 144 = 468 pt of text width on
// left and right pages alike.
BookFormatSettings printLayout(BookFormatSettings f = BookFormatSettings()) {
    f.mirrorMargins = true;
    f.marginInsidePt = 90;
    f.marginOutsidePt = 54;
    f.marginTopPt = 72;
    f.marginBottomPt = 72;
    f.runningHeaderEnabled = true;
    f.runningHeaderContent = RunningHeaderContent::authorTitle;
    f.pageNumberPosition = PageNumberPosition::footerOuter;
    f.frontMatterRomanNumerals = true;
    return f;
}

// Replaces what is at the path and closes the file on return, so a tool started next sees all the
// bytes. A failed open is not reported here; it shows when the tool finds no usable file.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return path;
}

}  // namespace

TEST(ProsePdfGenerator, AMinimalBookHasATitlePageAndAChapterPage) {
    Fixture f;
    f.chapter("Only", {std::nullopt});
    const Generated plain = generate(f, BookFormatSettings());
    EXPECT_EQ(plain.result.pageCount, 2);
    EXPECT_TRUE(plain.result.bytes.startsWith("%PDF-"));
    EXPECT_EQ(plain.head(0), QStringLiteral("The Book"));
    EXPECT_EQ(plain.page(0).last().text, QStringLiteral("by Ann Author"));
    EXPECT_EQ(plain.head(1), QStringLiteral("Only"));
    // Letter with the fixed 72-pt margins.
    EXPECT_NEAR(plain.page(1).first().rectPt.top(), 72, 0.01);

    // The cover goes in front of the title page and is an image only, so index 0 has no placed
    // text and the count rises from 2 to 3.
    const Generated withCover =
        generate(f, BookFormatSettings(), "Ann Author", makeBook("The Book"), true, pngBytes(60, 90));
    EXPECT_EQ(withCover.result.pageCount, 3);
    EXPECT_TRUE(withCover.page(0).isEmpty());
    // A cover page needs both the request and the image. This run has only the request and the
    // next only the image; each stays at two pages.
    const Generated askedWithoutImage = generate(f, BookFormatSettings(), "Ann Author", makeBook("The Book"), true);
    EXPECT_EQ(askedWithoutImage.result.pageCount, 2);
    const Generated coverNotAsked =
        generate(f, BookFormatSettings(), "Ann Author", makeBook("The Book"), false, pngBytes(6, 9));
    EXPECT_EQ(coverNotAsked.result.pageCount, 2);

    // Skipping leaves the test at this point. The expectations above have already run and still
    // count where the tools are absent.
    if (!hasTool(QStringLiteral("qpdf")) || !hasTool(QStringLiteral("pdfinfo")))
        GTEST_SKIP() << "qpdf and pdfinfo are needed";
    QTemporaryDir dir;
    // Both documents use the same path, which works because the tools finish with one before the
    // next overwrites it.
    for (const Generated* g : {&plain, &withCover}) {
        const QString path = writeFile(dir.filePath(QStringLiteral("minimal.pdf")), g->result.bytes);
        // qpdf ends with 0 only when its check finds neither errors nor warnings.
        EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).exitCode, 0);
        const QString info = runTool(QStringLiteral("pdfinfo"), {path}).out;
        // The newline in the pattern stops a count of 2 from matching the start of 23.
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(g->result.pageCount))))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Author:          Ann Author"))) << info.toStdString();
    }
}

TEST(ProsePdfGenerator, AnUndecodableCoverFailsWithItsMessage) {
    Fixture f;
    f.chapter("Only", {std::nullopt});
    try {
        // The eight signature bytes announce a PNG, but the six after them are no image data. The
        // length is given because the array constructor would otherwise stop at its own reading of
        // the string's end.
        generate(f, BookFormatSettings(), "A", makeBook("T"), true, QByteArray("\x89PNG\r\n\x1a\nbroken", 14));
        FAIL() << "a broken cover was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The cover image cannot be read.");
    }
}

TEST(ProsePdfGenerator, AMissingFontFailsNamingTheFile) {
    // Lora is used by no other test, so nothing of it is cached yet.
    class Failing final : public FontBytesLoader {
    public:
        // Every other file goes to the packaged loader, so the run breaks on this one face alone.
        QByteArray load(const QString& fileName) const override {
            if (fileName == QStringLiteral("Lora-BoldItalic.ttf"))
                throw std::runtime_error("Font file not found: " + fileName.toStdString());
            return packaged.load(fileName);
        }
        RootBundleFontLoader packaged;
    } failing;
    Fixture f;
    f.chapter("Only", {para(QStringLiteral("Text"))});
    BookFormatSettings settings;
    // Settings hold only the address of the library's entry, not a copy of the font.
    settings.bodyFont = &FontLibrary::byKey("lora");
    try {
        // Has to run before the good one below: a face that is already cached would not be asked
        // of this loader, and nothing would throw.
        generate(f, settings, "A", makeBook("T"), false, std::nullopt, std::nullopt, &failing);
        FAIL() << "a missing font was not reported";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Lora-BoldItalic.ttf"), std::string::npos) << e.what();
    }
    // Nothing was cached for the file: the packaged loader now succeeds.
    EXPECT_EQ(generate(f, settings).result.pageCount, 2);
}

// Five pages: title, two front matter pages, chapter, back matter. With roman numerals the front
// matter has its own count and the chapter starts again at 1, which the back matter continues.
// Without them one count runs on from the page after the title.
TEST(ProsePdfGenerator, PageNumbersByPageIndex) {
    Fixture f;
    f.matterPage(BookMatterPlacement::front, 0, para(QStringLiteral("Dedication")));
    // Has no content but is still printed and numbered, as the "ii" below shows.
    f.matterPage(BookMatterPlacement::front, 1, std::nullopt);
    f.chapter("One", {para(QStringLiteral("Text"))});
    f.matterPage(BookMatterPlacement::back, 0, para(QStringLiteral("About")));

    BookFormatSettings roman;
    roman.frontMatterRomanNumerals = true;
    const Generated r = generate(f, roman);
    ASSERT_EQ(r.result.pageCount, 5);
    EXPECT_EQ(r.footer(1), QStringLiteral("i"));
    EXPECT_EQ(r.footer(2), QStringLiteral("ii"));
    EXPECT_EQ(r.footer(3), QStringLiteral("1"));
    EXPECT_EQ(r.footer(4), QStringLiteral("2"));
    EXPECT_EQ(r.page(0).size(), 2);  // the title page shows no number

    const Generated shared = generate(f, BookFormatSettings());
    EXPECT_EQ(shared.footer(1), QStringLiteral("1"));
    EXPECT_EQ(shared.footer(2), QStringLiteral("2"));
    EXPECT_EQ(shared.footer(3), QStringLiteral("3"));
    EXPECT_EQ(shared.footer(4), QStringLiteral("4"));

    BookFormatSettings off;
    off.pageNumbersEnabled = false;
    const Generated none = generate(f, off);
    // With the number gone, the lowest text on the page is the body itself.
    EXPECT_EQ(none.footer(3), QStringLiteral("Text"));
}

// The pages are title, One, the part, Two and Three. The part page uses up number 2 without
// showing it, so the numbers that can be read go 1, 3, 4.
TEST(ProsePdfGenerator, APartPageCountsButShowsNoNumber) {
    Fixture f;
    f.chapter("One", {para(QStringLiteral("First"))});
    const UuidValue part = f.part("Part Two", "The middle");
    f.chapter("Two", {para(QStringLiteral("Second"))}, part);
    f.chapter("Three", {para(QStringLiteral("Third"))}, nextId());  // names no part: no page
    const Generated g = generate(f, BookFormatSettings());
    ASSERT_EQ(g.result.pageCount, 5);
    EXPECT_EQ(g.footer(1), QStringLiteral("1"));
    // Exactly two texts means that no number was placed, and it makes the two index accesses below
    // valid.
    ASSERT_EQ(g.page(2).size(), 2);
    EXPECT_EQ(g.page(2)[0].text, QStringLiteral("Part Two"));
    EXPECT_EQ(g.page(2)[1].text, QStringLiteral("The middle"));
    EXPECT_EQ(g.head(3), QStringLiteral("Two"));
    EXPECT_EQ(g.footer(3), QStringLiteral("3"));
    EXPECT_EQ(g.footer(4), QStringLiteral("4"));
}

// The title and three matter pages fill indices 0 to 3, so the chapter opens at index 4, the fifth
// page, and ends at index 6.
TEST(ProsePdfGenerator, RunningHeadersAndOuterNumbers) {
    Fixture f;
    f.matterPage(BookMatterPlacement::front, 0, para(QStringLiteral("a")));
    f.matterPage(BookMatterPlacement::front, 1, para(QStringLiteral("b")));
    f.matterPage(BookMatterPlacement::front, 2, para(QStringLiteral("c")));
    // Starts on page 5 and runs over three pages.
    f.chapter("Long chapter", {para(words(700))});
    BookFormatSettings settings;
    settings.runningHeaderEnabled = true;
    settings.pageNumberPosition = PageNumberPosition::footerOuter;
    const Generated g = generate(f, settings);
    ASSERT_EQ(g.result.pageCount, 7);
    // A chapter's opening page has its heading at the top and no running header. After it, the
    // even page shows the author and the odd one the book title.
    EXPECT_EQ(g.head(4), QStringLiteral("Long chapter"));
    EXPECT_EQ(g.head(5), QStringLiteral("Ann Author"));
    EXPECT_EQ(g.head(6), QStringLiteral("The Book"));
    // Even page numbers at the left edge, odd at the right.
    const double left = 72, right = 612 - 72;
    // The side follows the page's place in the document: index 5 is the sixth page, so its number
    // is at the left, while indices 4 and 6 are odd pages with theirs at the right.
    EXPECT_NEAR(g.page(5).last().rectPt.left(), left, 0.5);
    EXPECT_NEAR(g.page(6).last().rectPt.right(), right, 0.5);
    EXPECT_NEAR(g.page(4).last().rectPt.right(), right, 0.5);

    settings.runningHeaderContent = RunningHeaderContent::chapter;
    settings.chapterHeadingStyle = ChapterHeadingStyle::smallCaps;
    // Small caps change the heading only; the running header keeps the title as it was typed.
    const Generated c = generate(f, settings, nullptr);
    EXPECT_EQ(c.head(4), QStringLiteral("LONG CHAPTER"));
    EXPECT_EQ(c.head(5), QStringLiteral("Long chapter"));
    settings.runningHeaderContent = RunningHeaderContent::authorTitle;
    const Generated noAuthor = generate(f, settings, nullptr);
    // Without an author the book title also takes the even pages, so the header does not go blank.
    EXPECT_EQ(noAuthor.head(5), QStringLiteral("The Book"));
}

TEST(ProsePdfGenerator, MarginsAreFixedUnlessMirroredAndTheGutterStaysInside) {
    Fixture f;
    f.chapter("One", {para(words(900))});
    BookFormatSettings settings;
    // Neither value has an effect while mirroring is off: top and left stay at 72.
    settings.marginTopPt = 36;
    settings.marginInsidePt = 10;
    const Generated fixed = generate(f, settings);
    EXPECT_NEAR(fixed.page(1).first().rectPt.top(), 72, 0.01);
    // Index 0 is the heading, so index 2 is a line of body text.
    EXPECT_NEAR(fixed.page(1)[2].rectPt.left(), 72, 0.01);

    BookFormatSettings print = printLayout();
    // With header and number off, the last text on each page is a body line, which the loop relies
    // on to find the left margin.
    print.runningHeaderEnabled = false;
    print.pageNumbersEnabled = false;
    const Generated mirrored = generate(f, print);
    // At least three text pages, so the loop meets both even and odd ones.
    ASSERT_GE(mirrored.result.pageCount, 4);
    for (int i = 1; i < mirrored.result.pageCount; ++i) {
        const int pageNumber = i + 1;
        const QList<PlacedText> lines = mirrored.page(i);
        ASSERT_FALSE(lines.isEmpty());
        // The inside edge is at the left on odd pages and at the right on even ones: page 3 starts
        // at 90, page 2 at 54.
        const double expected = pageNumber % 2 == 1 ? 90 : 54;
        EXPECT_NEAR(lines.last().rectPt.left(), expected, 0.01) << "page " << pageNumber;
    }
    // Same line width on both sides: the text breaks into as many lines with the sides swapped.
    EXPECT_EQ(mirrored.placed.size(), generate(f,
                                               [&] {
                                                   BookFormatSettings s = print;
                                                   s.marginInsidePt = 54;
                                                   s.marginOutsidePt = 90;
                                                   return s;
                                               }())
                                          .placed.size());
}

// Numbering runs through the scenes of a chapter, so the second scene's note is 2. A scene that
// fails to read adds no note, and a matter page prints its text but neither marker nor note.
TEST(ProsePdfGenerator, FootnotesFormTheChaptersNotes) {
    Fixture f;
    f.chapter(
        "Noted",
        {R"([{"insert":"first","attributes":{"footnote":"Alpha note"}},{"insert":"\n"}])",
         R"([{"insert":"second","attributes":{"footnote":"Beta note"}},{"insert":"\n"}])",
         // Fails part-way: its note is not kept.
         R"([{"insert":"third","attributes":{"footnote":"Lost note"}},{"insert":"\n","attributes":{"header":"x"}}])"});
    f.matterPage(BookMatterPlacement::front, 0,
                 R"([{"insert":"m","attributes":{"footnote":"matter"}},{"insert":"\n"}])");
    const Generated g = generate(f, BookFormatSettings());
    QStringList texts;
    for (const PlacedText& t : g.placed) texts << t.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("Notes")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1. Alpha note")));
    EXPECT_TRUE(texts.contains(QStringLiteral("2. Beta note")));
    EXPECT_TRUE(texts.contains(QStringLiteral("second2")));
    // Joined first, because contains() on the list compares whole entries and would miss the word
    // inside a longer line.
    EXPECT_FALSE(texts.join(QLatin1Char('|')).contains(QStringLiteral("Lost")));
    EXPECT_FALSE(texts.join(QLatin1Char('|')).contains(QStringLiteral("matter")));
    EXPECT_TRUE(texts.contains(QStringLiteral("m")));
}

TEST(ProsePdfGenerator, DropCapOnlyFromAFirstSceneWithText) {
    Fixture f;
    f.chapter("Capped", {para(QStringLiteral("Once there was"))});
    // The cap does not move on to a later scene: with one, the second text would lose its L and
    // the whole line would not be found.
    f.chapter("Empty first", {std::nullopt, para(QStringLiteral("Later text"))});
    BookFormatSettings settings;
    settings.dropCapEnabled = true;
    const Generated g = generate(f, settings);
    const QList<PlacedText> capped = g.page(1);
    EXPECT_EQ(capped[1].text, QStringLiteral("O"));
    // The box should be about 63.43 × 1.15 = 72.9 pt high; the tolerance leaves room for the
    // font's own metrics.
    EXPECT_NEAR(capped[1].rectPt.height(), 63.43 * 1.15, 4);
    QStringList second;
    for (const PlacedText& t : g.page(2)) second << t.text;
    EXPECT_TRUE(second.contains(QStringLiteral("Later text"))) << second.join(QLatin1Char('|')).toStdString();
}

TEST(ProsePdfGenerator, RunsOnAWorkerThread) {
    // Filled before the thread starts, because the id counter is not synchronised. The worker only
    // reads it.
    Fixture f;
    f.chapter("Worker", {para(words(50))});
    ProsePdfResult result;
    std::string error;
    std::thread worker([&] {
        // An exception that left the thread function would end the whole process, so it is carried
        // out as text.
        try {
            result = generate(f, BookFormatSettings()).result;
        } catch (const std::exception& e) {
            error = e.what();
        }
    });
    // Result and error are written by the worker without a lock; reading them is valid only after
    // the join.
    worker.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(result.pageCount, 2);
}

TEST(ProsePdfGenerator, EveryOrnamentHasAGlyphInTheBodyFaceOrItsFallbacks) {
    const RootBundleFontLoader packaged;
    QList<QRawFont> faces;
    // The order counts: the last check takes indices 0 and 1 as the body face and the symbol font.
    for (const char* file : {"LiberationSerif-Regular.ttf", "NotoSansSymbols2-Regular.ttf", "NotoSerif-Regular.ttf",
                             "DroidSansFallback-Ornaments.ttf"})
        faces << QRawFont(packaged.load(QLatin1String(file)), 12);
    for (const auto& ornament : SceneBreakOrnaments::all) {
        const QString glyph = QString::fromUtf8(ornament.glyph.data(), qsizetype(ornament.glyph.size()));
        // Goes by code points, so a character outside the basic plane is looked up once and not as
        // two surrogates. One face per character is enough; they need not share one.
        for (const char32_t c : glyph.toUcs4()) {
            const bool found =
                std::any_of(faces.begin(), faces.end(), [c](const QRawFont& f) { return f.supportsCharacter(c); });
            EXPECT_TRUE(found) << std::string(ornament.key) << " U+" << std::hex << unsigned(c);
        }
    }
    // The symbol font alone lacks these three, which is why the break text has more fallbacks.
    for (const char32_t c : {U'\u2042', U'\uff0a', U'\u203b'})
        EXPECT_FALSE(faces[0].supportsCharacter(c) || faces[1].supportsCharacter(c)) << std::hex << unsigned(c);
}

TEST(ProsePdfGenerator, ACustomBreakImageReplacesTheTextUnlessItCannotBeRead) {
    Fixture f;
    f.chapter("Breaks", {para(QStringLiteral("one")), para(QStringLiteral("two"))});
    BookFormatSettings settings;
    settings.sceneBreakStyle = SceneBreakStyle::custom;
    settings.sceneBreakGlyph = "~ ~ ~";
    const auto breakShown = [](const Generated& g) {
        return std::any_of(g.placed.begin(), g.placed.end(),
                           [](const PlacedText& t) { return t.text == QStringLiteral("~ ~ ~"); });
    };
    const Generated image = generate(f, settings, "A", makeBook("T"), false, std::nullopt, pngBytes(300, 40));
    EXPECT_FALSE(breakShown(image));
    const QList<PlacedText> lines = image.page(1);
    // An image leaves no placed text, so only these four remain. The distance below comes to 6 +
    // 14 + 19.2 + 14 = 53.2 pt, the 6 being the space after a paragraph.
    ASSERT_EQ(lines.size(), 4);  // heading, two scenes, page number
    // The image's box (1.6 × 12 high) and the two 14-pt gaps lie between the scenes.
    EXPECT_NEAR(lines[2].rectPt.top() - lines[1].rectPt.bottom(), 6 + 14 + 19.2 + 14, 0.01);
    // Unlike a broken cover, a broken break image does not stop the export; the glyph text is
    // printed in its place.
    EXPECT_TRUE(breakShown(generate(f, settings, "A", makeBook("T"), false, std::nullopt, QByteArray("not an image"))));
    EXPECT_TRUE(breakShown(generate(f, settings)));
}

TEST(ProsePdfGenerator, AFaceIsChosenByItsFileSoNothingIsSynthesised) {
    // Benne has one file for all four faces: its bold is its regular, never an emboldened copy.
    BookFormatSettings settings;
    settings.bodyFont = &FontLibrary::byKey("benne");
    Fixture f;
    f.chapter("Plain", {R"([{"insert":"strong","attributes":{"bold":true}},{"insert":"\n"}])"});
    const Generated g = generate(f, settings);
    EXPECT_EQ(g.head(1), QStringLiteral("Plain"));
    const PdfFacePtr benne = loadPdfFace(QStringLiteral("Benne-Regular.ttf"), RootBundleFontLoader());
    EXPECT_EQ(benne->weight, QFont::Normal);
    const QFont font = benne->font(12);
    // QFontInfo tells which font was really matched, where QFont would only repeat the request.
    // Equal families rule out a substitute.
    EXPECT_EQ(QFontInfo(font).weight(), QFont::Normal);
    EXPECT_EQ(QFontInfo(font).family(), benne->family);
}

TEST(ProsePdfGenerator, TheBaseSizeAndLineHeightSetTheLineSpacing) {
    Fixture f;
    f.chapter("Sized", {para(words(300))});
    // Index 0 is the heading, so the difference between the tops of 1 and 2 is one full line step
    // in the body.
    const auto lineStep = [&](double size, double lineHeight) {
        BookFormatSettings settings;
        settings.baseFontSizePt = size;
        settings.lineHeight = lineHeight;
        const QList<PlacedText> lines = generate(f, settings).page(1);
        return lines[2].rectPt.top() - lines[1].rectPt.top();
    };
    // Liberation Serif's line (ascent and descent) is 1.107 em, within two tenths of a point: each
    // is rounded up to a device unit. The line height adds its extra between lines.
    EXPECT_NEAR(lineStep(10, 1.5), 10 * 1.107 + 5, 0.2);
    EXPECT_NEAR(lineStep(14, 1.5), 14 * 1.107 + 7, 0.2);
    // The extra is the size times the line height less one: 10.5 × 0.3 = 3.15, so the step is
    // about 14.77 pt.
    EXPECT_NEAR(lineStep(10.5, 1.3), 10.5 * 1.107 + 3.15, 0.2);
}
