/*
 * Checks the EPUB generator at two levels: the content tests compare pieces of generated HTML and
 * CSS with exact text, and the package tests build an archive and look inside it. Fixtures such as
 * emptyBook() and richBook() supply the book, epubOf() adds a cover and a fixed time,
 * EpubGenerator::generate() makes the bytes, and names() and entry() read them back. Tests that
 * need python3, java with epubcheck, or chromium skip when the tool is absent, so a green run may
 * have checked less. Setting BOOK_WRITE_GOLDEN makes the style sheet test rewrite its own expected
 * files first.
 */
#include "epub/epub_generator.h"
#include "format/format_css.h"
#include "format/format_presets.h"

#include "book_fixtures.h"
#include "book_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tessarine_export;
using namespace book_test;

namespace {

// A file that cannot be opened reads as "", the same as an empty one, so callers that need the
// file must test for empty text.
std::string readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

// The text of one archive entry, through python3's zipfile; the last archive's entries are kept.
std::string entry(const QByteArray& archive, const std::string& name) {
    // The key of this one-archive cache is the whole content of the archive, so several lookups in
    // one book unpack it once and a different book replaces the entries. Both statics live on from
    // test to test.
    static QByteArray last;
    static std::map<std::string, std::string> entries;
    if (archive != last) {
        last = archive;
        entries = zipEntries(archive);
    }
    // A missing entry reads as "", which makes a search for expected text fail in the calling test
    // instead of throwing here.
    const auto it = entries.find(name);
    return it == entries.end() ? std::string() : it->second;
}

// The defaults give a valid PNG cover with a matching type, so a test passes these arguments only
// when the cover is what it is about.
EpubInput epubOf(BookExportInput in, QByteArray cover = imageBytes(60, 90, "PNG"),
                 std::optional<std::string> type = std::string("image/png")) {
    EpubInput e;
    // Assigns only the base part of the EpubInput: the book data moves in, and the members that
    // EpubInput adds keep their defaults until they are set.
    static_cast<BookExportInput&>(e) = std::move(in);
    e.coverImage = std::move(cover);
    e.coverMediaType = std::move(type);
    // A fixed UTC time makes the modified date in content.opf predictable;
    // EmptyBookHasTheMinimalPackage expects exactly 2025-01-02T03:04:05Z.
    e.modified = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC);
    return e;
}

// Keeps the order of the listing, because the tests compare entry order as well as entry names.
// The name is the text before the first tab.
std::vector<std::string> names(const QByteArray& archive) {
    std::string error;
    std::vector<std::string> out;
    for (const std::string& line : splitLines(zipListing(archive, &error)))
        out.push_back(line.substr(0, line.find('\t')));
    return out;
}

// Runs epubcheck when it is installed; "" when it passes with no errors and no warnings.
std::string epubcheck(const QByteArray& epub, const QString& name, bool* skipped) {
    // Debian's epubcheck is a jar behind a symlink: run it through java.
    const QString checker = tool("epubcheck");
    const QString java = tool("java");
    *skipped = checker.isEmpty() || java.isEmpty();
    // Both "not installed" and "passed" return "", so a caller has to look at skipped before it
    // trusts the report.
    if (*skipped) return {};
    // The folder and the book in it are deleted on return, which is why the result is the report
    // text and not a path.
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // Failures to write or to start come back as text too, so the caller's comparison with ""
    // fails and shows the reason.
    if (!writeFile(path, epub)) return "cannot write " + path.toStdString();
    const Run r = run(java, {QStringLiteral("-jar"), QFileInfo(checker).canonicalFilePath(), path});
    if (!r.started) return "epubcheck did not start";
    // The exit code alone is not enough, since epubcheck can exit with 0 after mere warnings; the
    // sentence in its output rules those out.
    if (r.exitCode == 0 && r.output.contains(QStringLiteral("No errors or warnings detected"))) return {};
    return r.output.toStdString();
}

}  // namespace

// Text runs gather until a newline insert, and the attributes of that newline style the whole
// line. In the alignment row "center" therefore applies to "c" before it, while "l" ends with its
// own newline and "left" writes no style.
TEST(EpubContentTest, DeltaToXhtml) {
    struct Case {
        const char* delta;
        const char* html;
    };
    // Input that does not parse, or is not an array, gives "". A blank paragraph gets a no-break
    // space, but a blank heading stays empty. Header 4 and the header given as the string "1" both
    // fall back to a plain paragraph. The control character U+0001 is dropped, because XML 1.0
    // does not allow it. A link keeps its text only, and a last line without a newline still gets
    // its closing tag.
    const Case cases[] = {
        {"", ""},
        {"[1", ""},
        {R"J({"a":1})J", ""},
        {R"J([{"insert":"\n"}])J", "<p>&#160;</p>\n"},
        {R"J([{"insert":"\n","attributes":{"header":2}}])J", "<h2></h2>\n"},
        {R"J([{"insert":"a<b","attributes":{"bold":true,"italic":true}},{"insert":"\n"}])J",
         "<p><em><strong>a&lt;b</strong></em></p>\n"},
        {R"J([{"insert":"x","attributes":{"underline":true,"strike":true}},{"insert":"\n"}])J",
         "<p><del><u>x</u></del></p>\n"},
        {R"J([{"insert":"c"},{"insert":"\n","attributes":{"align":"center"}},{"insert":"l"},{"insert":"\n","attributes":{"align":"left"}}])J",
         "<p style=\"text-align:center\">c</p>\n<p>l</p>\n"},
        {R"J([{"insert":"h4"},{"insert":"\n","attributes":{"header":4}}])J", "<p>h4</p>\n"},
        {R"J([{"insert":"\"q\" & 'a'\u0001"},{"insert":"\n","attributes":{"header":"1"}}])J",
         "<p>&quot;q&quot; &amp; 'a'</p>\n"},
        {R"J([{"insert":"link","attributes":{"link":"http://x"}},{"insert":"tail"}])J", "<p>linktail</p>\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(EpubGenerator::_deltaToHtml(std::string_view(c.delta)), c.html) << c.delta;
}

// The notes vector carries the numbering from scene to scene: the first call adds "one" and writes
// mark 1, and the second finds one note there and writes mark 2. An empty footnote adds neither a
// mark nor a note, so "c" stays plain.
TEST(EpubContentTest, FootnotesNumberPerChapterAcrossScenes) {
    std::vector<std::string> notes;
    const std::string first = EpubGenerator::_deltaToHtml(
        std::string_view(R"J([{"insert":"a","attributes":{"footnote":"one"}},{"insert":"\n"}])J"), &notes);
    const std::string second = EpubGenerator::_deltaToHtml(
        std::string_view(
            R"J([{"insert":"b","attributes":{"footnote":"two & more"}},{"insert":"c","attributes":{"footnote":""}},{"insert":"\n"}])J"),
        &notes);
    EXPECT_EQ(first, "<p>a<sup class=\"fn\"><a epub:type=\"noteref\" href=\"#fn1\" id=\"fnref1\">1</a></sup></p>\n");
    EXPECT_EQ(second, "<p>b<sup class=\"fn\"><a epub:type=\"noteref\" href=\"#fn2\" id=\"fnref2\">2</a></sup>c</p>\n");
    // Notes are stored as raw text; the ampersand is escaped only when the section is built.
    ASSERT_EQ(notes, (std::vector<std::string>{"one", "two & more"}));
    // The ids have to match those in the text: mark fnref1 links to fn1, and the note's own number
    // links back to fnref1.
    EXPECT_EQ(EpubGenerator::_footnotesSection(notes),
              "<section epub:type=\"endnotes\" class=\"footnotes\"><hr/>"
              "<aside epub:type=\"footnote\" id=\"fn1\"><p class=\"fn-item\"><a href=\"#fnref1\">1.</a> one</p></aside>"
              "<aside epub:type=\"footnote\" id=\"fn2\"><p class=\"fn-item\"><a href=\"#fnref2\">2.</a> two &amp; "
              "more</p></aside>"
              "</section>");
    // Without notes there is no section at all, not even the rule above it.
    EXPECT_EQ(EpubGenerator::_footnotesSection({}), "");
    // A scene that does not convert adds no notes.
    EpubGenerator::_deltaToHtml(std::string_view("[{\"insert\":\"x\",\"attributes\":{\"footnote\":\"lost\"}}"), &notes);
    // The array in that delta is never closed, so the count stays at 2 and the next good note
    // would get number 3 without a gap.
    EXPECT_EQ(notes.size(), 2u);
}

// The run-in wraps the first words of a paragraph in a span, and only where plain text follows the
// opening tag directly.
TEST(EpubContentTest, RunIn) {
    struct Case {
        const char* html;
        int words;
        const char* out;
    };
    // Words are counted by single spaces: "a  b c" splits into "a", "", "b" and "c", so two words
    // give "a " and the rest starts with the second space. A paragraph with fewer words than asked
    // is wrapped whole. Leading markup, blank text, a missing tag and a count of 0 leave the input
    // as it is.
    const Case cases[] = {
        {"<p class=\"first-para\">Once upon a time there</p>\n", 2,
         "<p class=\"first-para\"><span class=\"run-in\">Once upon</span> a time there</p>\n"},
        {"<p>Two words</p>", 3, "<p><span class=\"run-in\">Two words</span></p>"},
        {"<p><em>Once</em> upon</p>", 3, "<p><em>Once</em> upon</p>"},
        {"<p>   </p>", 2, "<p>   </p>"},
        {"<p>a  b c</p>", 2, "<p><span class=\"run-in\">a </span> b c</p>"},
        {"no tag", 2, "no tag"},
        {"<p>x</p>", 0, "<p>x</p>"},
    };
    for (const Case& c : cases) EXPECT_EQ(EpubGenerator::_applyRunIn(c.html, c.words), c.out) << c.html;
}

// Compares a whole chapter page, so a change in indentation or line breaks fails here as well as a
// change in markup.
TEST(EpubContentTest, ChapterPageWithDropCapRunInAndBreaks) {
    BookExportInput in;
    Chapter c = chapter("T & t", 1);
    addScene(in, c, para("Once upon a time there"));
    addScene(in, c, R"J([{"insert":"b","attributes":{"footnote":"n"}},{"insert":"\n"}])J");
    // copyWith changes just the named setting; the scene break text expected below comes from the
    // fantasy preset.
    BookFormatSettings f = FormatPresets::fantasy().format.copyWith({.firstLineSmallCapsWords = 2});
    const std::string page = EpubGenerator::_chapterXhtml(c, c.title, in.sceneContents, f, nullptr);
    // The title is escaped in both the head and the heading. Only the opening paragraph of the
    // first scene gets first-para and the run-in; the paragraph after the break is plain. The
    // notes of the chapter follow its last scene.
    EXPECT_EQ(page,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
              "<html xmlns=\"http://www.w3.org/1999/xhtml\"\n      xmlns:epub=\"http://www.idpf.org/2007/ops\">\n"
              "<head>\n  <title>T &amp; t</title>\n"
              "  <link rel=\"stylesheet\" type=\"text/css\" href=\"css/styles.css\"/>\n</head>\n"
              "<body>\n  <h1 class=\"chapter-title\">T &amp; t</h1>\n"
              "  <p class=\"first-para\"><span class=\"run-in\">Once upon</span> a time there</p>\n"
              "\n  <p class=\"scene-break\">\u2014 \u00B7 \u2014</p>"
              "\n  <p>b<sup class=\"fn\"><a epub:type=\"noteref\" href=\"#fn1\" id=\"fnref1\">1</a></sup></p>\n"
              "\n  <section epub:type=\"endnotes\" class=\"footnotes\"><hr/><aside epub:type=\"footnote\" id=\"fn1\">"
              "<p class=\"fn-item\"><a href=\"#fnref1\">1.</a> n</p></aside></section>"
              "\n</body>\n</html>");
    const std::string path = "images/ornament.png";
    // The custom style draws a picture only when a path is passed as well; with a null path the
    // same asterisks that serve as alt text become the break.
    f.sceneBreakStyle = SceneBreakStyle::custom;
    EXPECT_EQ(EpubGenerator::_sceneBreakHtml(f, &path),
              "<p class=\"scene-break\"><img src=\"images/ornament.png\" alt=\"* * *\"/></p>");
    EXPECT_EQ(EpubGenerator::_sceneBreakHtml(f, nullptr), "<p class=\"scene-break\">* * *</p>");
}

// Compares the style sheets of three presets with stored files, byte for byte.
TEST(EpubContentTest, FormatCssGoldenFiles) {
    for (const char* key : {"classicFiction", "fantasy", "nonfiction"}) {
        const QString path = QStringLiteral(BOOK_TEST_DATA "/css/") + QLatin1String(key) + QStringLiteral(".css");
        // BOOK_WRITE_GOLDEN=1 rewrites the files after a deliberate change of the style sheet.
        if (qEnvironmentVariableIsSet("BOOK_WRITE_GOLDEN"))
            writeFile(path, QByteArray::fromStdString(formatCss(FormatPresets::byKey(key).format)));
        // Read after the possible rewrite, so an update run compares against what it has just
        // written. A missing file, or one that could not be written, stops at the assertion below.
        const std::string expected = readFile(path);
        ASSERT_FALSE(expected.empty()) << key;
        EXPECT_EQ(formatCss(FormatPresets::byKey(key).format), expected) << key;
    }
    // Whole numbers keep one decimal, so 12 becomes "12.0", while 11.25 keeps both of its digits.
    EXPECT_EQ(cssNumber(12), "12.0");
    EXPECT_EQ(cssNumber(11.25), "11.25");
    EXPECT_EQ(cssNumber(1.5), "1.5");
}

// The preview puts front matter, part titles, chapters and back matter into a single page, without
// building an archive.
TEST(EpubContentTest, PreviewIsOneDocument) {
    BookExportInput in = richBook();
    const std::string html = EpubGenerator::previewHtml(in.book, in.chapters, FormatPresets::romance().format,
                                                        in.sceneContents, in.frontMatterPages, in.parts);
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // check.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n", 0), 0u);
    EXPECT_NE(html.find("<p class=\"front-title\">A &lt;subtitle&gt;</p>"), std::string::npos);
    EXPECT_NE(html.find("<h1 class=\"chapter-title\">Part One &amp; &lt;Two&gt;</h1>"), std::string::npos);
    EXPECT_NE(html.find("<h1 class=\"chapter-title\">Chapter 2</h1>"), std::string::npos);
    EXPECT_NE(html.find("<p class=\"scene-break\">\u2022 \u2022 \u2022</p>"), std::string::npos);
    EXPECT_EQ(html.find("\x01"), std::string::npos);
    EXPECT_LT(html.find("All rights reserved."), html.find("Once upon"));
    EXPECT_LT(html.find("Once upon"), html.find("About me."));
    // The length test comes first because size() - 7 would wrap round on a shorter text and substr
    // would throw.
    EXPECT_TRUE(html.size() > 10 && html.substr(html.size() - 7) == "</html>");
    // The saved page is for a person to open; the outcome of the test does not depend on it.
    const QString dir = QStringLiteral(TESSARINE_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    writeFile(dir + QStringLiteral("/preview.html"), QByteArray::fromStdString(html));
}

TEST(EpubPackageTest, EmptyBookHasTheMinimalPackage) {
    // Runs before the python3 check, so an exception from the generator fails the test even where
    // the archive cannot be listed.
    const QByteArray epub = EpubGenerator::generate(epubOf(emptyBook()));
    if (tool("python3").isEmpty()) GTEST_SKIP() << "python3 is not installed";
    // The order is part of the check: EPUB requires mimetype to be the first entry.
    EXPECT_EQ(names(epub), (std::vector<std::string>{"mimetype", "META-INF/container.xml", "OEBPS/css/styles.css",
                                                     "OEBPS/images/cover.png", "OEBPS/cover.xhtml", "OEBPS/nav.xhtml",
                                                     "OEBPS/content.opf"}));
    std::string error;
    const auto listing = splitLines(zipListing(epub, &error));
    EXPECT_EQ(listing[0], "mimetype\t0\t20\t0\t2048");
    // Starts at 1 because mimetype is the exception: EPUB wants it uncompressed, while the other
    // entries carry 8, the ZIP number for deflate.
    for (std::size_t i = 1; i < listing.size(); ++i) EXPECT_NE(listing[i].find("\t8\t"), std::string::npos);
    const std::string opf = entry(epub, "OEBPS/content.opf");
    // With no chapters the reading order holds just the cover; nav.xhtml is in the archive but not
    // in the spine.
    EXPECT_NE(opf.find("  <spine>\n    <itemref idref=\"cover\"/>\n  </spine>"), std::string::npos);
    EXPECT_NE(opf.find("<meta property=\"dcterms:modified\">2025-01-02T03:04:05Z</meta>"), std::string::npos);
    // A navigation list may not be empty in EPUB, and in a book without chapters the cover link
    // fills it.
    EXPECT_NE(
        entry(epub, "OEBPS/nav.xhtml").find("    <ol>\n      <li><a href=\"cover.xhtml\">Cover</a></li>\n    </ol>"),
        std::string::npos);
}

TEST(EpubPackageTest, RichBookEntriesNavAndPackage) {
    EpubInput in = epubOf(richBook());
    // The picture needs both settings: the style asks for it, and sceneBreakImage supplies its
    // bytes.
    in.format = FormatPresets::fantasy().format.copyWith({.sceneBreakStyle = SceneBreakStyle::custom});
    in.sceneBreakImage = imageBytes(40, 10, "PNG");
    const QByteArray epub = EpubGenerator::generate(in);
    if (tool("python3").isEmpty()) GTEST_SKIP() << "python3 is not installed";
    // Each part page stands directly before its chapters, so part_02 comes between chapters 3 and
    // 4. Chapter numbers run on across parts. Parts and chapters count from 1 with two digits,
    // front and back matter from 0 with one.
    EXPECT_EQ(names(epub), (std::vector<std::string>{"mimetype",
                                                     "META-INF/container.xml",
                                                     "OEBPS/css/styles.css",
                                                     "OEBPS/images/cover.png",
                                                     "OEBPS/cover.xhtml",
                                                     "OEBPS/images/ornament.png",
                                                     "OEBPS/front_matter_0.xhtml",
                                                     "OEBPS/front_matter_1.xhtml",
                                                     "OEBPS/part_01.xhtml",
                                                     "OEBPS/chapter_01.xhtml",
                                                     "OEBPS/chapter_02.xhtml",
                                                     "OEBPS/chapter_03.xhtml",
                                                     "OEBPS/part_02.xhtml",
                                                     "OEBPS/chapter_04.xhtml",
                                                     "OEBPS/part_03.xhtml",
                                                     "OEBPS/chapter_05.xhtml",
                                                     "OEBPS/chapter_06.xhtml",
                                                     "OEBPS/back_matter_0.xhtml",
                                                     "OEBPS/back_matter_1.xhtml",
                                                     "OEBPS/nav.xhtml",
                                                     "OEBPS/content.opf"}));
    const std::string nav = entry(epub, "OEBPS/nav.xhtml");
    EXPECT_NE(nav.find("<a href=\"front_matter_0.xhtml\">Copyright &amp; Co</a>"), std::string::npos);
    EXPECT_NE(nav.find("<a href=\"front_matter_1.xhtml\">Dedication</a>"), std::string::npos);
    EXPECT_NE(nav.find("<a href=\"part_03.xhtml\"><strong>Part 3</strong></a>"), std::string::npos);
    EXPECT_NE(nav.find("<a href=\"chapter_02.xhtml\">Chapter 2</a>"), std::string::npos);
    EXPECT_NE(nav.find("<a href=\"back_matter_0.xhtml\">About the Author</a>"), std::string::npos);
    EXPECT_EQ(nav.find('\x01'), std::string::npos);
    // The navigation links to this same file as "About the Author", but the page's own title
    // element holds "aboutAuthor"; the two texts differ on purpose in these expectations.
    EXPECT_NE(entry(epub, "OEBPS/back_matter_0.xhtml").find("<title>aboutAuthor</title>"), std::string::npos);
    const std::string opf = entry(epub, "OEBPS/content.opf");
    EXPECT_NE(opf.find("<dc:identifier>urn:isbn:9783161484100</dc:identifier>"), std::string::npos);
    EXPECT_NE(opf.find("<dc:date>2024</dc:date>"), std::string::npos);
    EXPECT_NE(opf.find("<dc:language>en</dc:language>"), std::string::npos);
    // EPUB requires each picture in the package to be listed in the manifest with its type, so the
    // ornament needs this item besides its archive entry.
    EXPECT_NE(opf.find("<item id=\"ornament\" href=\"images/ornament.png\" media-type=\"image/png\"/>"),
              std::string::npos);
    // Chapter pages lie in OEBPS, so the image path is relative to that folder and has no OEBPS
    // prefix.
    const std::string ch1 = entry(epub, "OEBPS/chapter_01.xhtml");
    EXPECT_NE(ch1.find("<img src=\"images/ornament.png\" alt=\"* * *\"/>"), std::string::npos);
    EXPECT_NE(ch1.find("id=\"fn3\""), std::string::npos);
    EXPECT_NE(entry(epub, "OEBPS/front_matter_1.xhtml").find("For you*</p>"), std::string::npos);
}

// The declared media type is no more than a hint from the caller; the file name and the manifest
// type have to follow the image data.
TEST(EpubPackageTest, ImageTypesComeFromTheBytes) {
    struct Case {
        QByteArray bytes;
        std::optional<std::string> declared;
        const char* file;
        const char* type;
    };
    // A JPEG declared as PNG is still stored as cover.jpg, and a PNG without a declared type is
    // recognised. BMP is not a core image type of EPUB, so it comes out as PNG whatever was
    // declared.
    const Case cases[] = {
        {imageBytes(20, 30, "JPEG"), std::string("image/png"), "OEBPS/images/cover.jpg", "image/jpeg"},
        {imageBytes(20, 30, "PNG"), std::nullopt, "OEBPS/images/cover.png", "image/png"},
        {imageBytes(20, 30, "BMP"), std::string("image/webp"), "OEBPS/images/cover.png", "image/png"},
    };
    for (const Case& c : cases) {
        const QByteArray epub = EpubGenerator::generate(epubOf(emptyBook(), c.bytes, c.declared));
        if (tool("python3").isEmpty()) GTEST_SKIP() << "python3 is not installed";
        const auto n = names(epub);
        // Index 3 is the cover in the fixed order of an empty book: mimetype, container.xml,
        // styles.css, cover.
        EXPECT_EQ(n[3], c.file);
        EXPECT_NE(entry(epub, "OEBPS/content.opf")
                      .find(std::string("media-type=\"") + c.type + "\" properties=\"cover-image\""),
                  std::string::npos);
    }
}

// The two pictures are treated differently: a bad cover stops the export with an error, while a
// bad ornament only costs the book its picture.
TEST(EpubPackageTest, UnreadableCoverFailsClearlyAndBadOrnamentFallsBackToText) {
    // The last case is just the eight-byte PNG signature. It looks like a PNG but holds no image,
    // so checking the first bytes would not be enough.
    for (const QByteArray& bad : {QByteArray(), QByteArray("not an image"), QByteArray("\x89PNG\r\n\x1a\n", 8)}) {
        try {
            // Reaching the next line means that nothing was thrown. An exception of another type
            // is not caught here, and gtest reports it as a failure.
            EpubGenerator::generate(epubOf(emptyBook(), bad));
            ADD_FAILURE() << "no error";
        } catch (const EpubError& e) {
            EXPECT_STREQ(e.what(), "The cover image cannot be read.");
        }
    }
    EpubInput in = epubOf(richBook());
    in.format.sceneBreakStyle = SceneBreakStyle::custom;
    in.sceneBreakImage = QByteArray("garbage");
    const QByteArray epub = EpubGenerator::generate(in);
    if (tool("python3").isEmpty()) GTEST_SKIP() << "python3 is not installed";
    const auto n = names(epub);
    // The garbage bytes must not end up in the archive either; the text break checked next takes
    // the place of the picture.
    EXPECT_EQ(std::count(n.begin(), n.end(), "OEBPS/images/ornament.png"), 0);
    EXPECT_NE(entry(epub, "OEBPS/chapter_01.xhtml").find("<p class=\"scene-break\">* * *</p>"), std::string::npos);
}

// dc:date takes a year of exactly four digits, so a year that cannot be written that way leaves
// the element out.
TEST(EpubPackageTest, DatesOutsideFourDigitsAreLeftOut) {
    for (std::int64_t year : {-5LL, 10000LL, 123456789LL}) {
        BookExportInput b = emptyBook();
        b.book.yearPublished = year;
        const QByteArray epub = EpubGenerator::generate(epubOf(b));
        // GTEST_SKIP returns from the whole test, so without python3 the loop ends in its first
        // round and the check after it does not run.
        if (tool("python3").isEmpty()) GTEST_SKIP() << "python3 is not installed";
        EXPECT_EQ(entry(epub, "OEBPS/content.opf").find("dc:date"), std::string::npos) << year;
    }
    BookExportInput b = emptyBook();
    // A short year is padded instead of dropped: 7 becomes 0007.
    b.book.yearPublished = 7;
    EXPECT_NE(entry(EpubGenerator::generate(epubOf(b)), "OEBPS/content.opf").find("<dc:date>0007</dc:date>"),
              std::string::npos);
}

TEST(EpubPackageTest, FixturesPassEpubcheck) {
    struct Fixture {
        const char* name;
        EpubInput input;
    };
    // This fixture takes the less common routes together: a JPEG cover, the custom break style and
    // a BMP ornament that has to be converted.
    EpubInput custom = epubOf(richBook(), imageBytes(30, 45, "JPEG"), std::string("image/jpeg"));
    custom.format = FormatPresets::fantasy().format.copyWith({.sceneBreakStyle = SceneBreakStyle::custom});
    custom.sceneBreakImage = imageBytes(40, 10, "BMP");
    // Blank book title too: the package still needs one.
    BookExportInput blank = richBook();
    blank.book.title = "  ";
    std::vector<Fixture> fixtures;
    fixtures.push_back({"empty.epub", epubOf(emptyBook())});
    fixtures.push_back({"rich.epub", epubOf(richBook())});
    fixtures.push_back({"custom.epub", custom});
    // epubcheck compares manifest types with the file contents, so passing the wrong declaration
    // "image/webp" on to the package would show up in the report.
    fixtures.push_back(
        {"blank-webp-declared.epub", epubOf(blank, imageBytes(20, 20, "BMP"), std::string("image/webp"))});
    for (const Fixture& f : fixtures) {
        bool skipped = false;
        // The book is generated before epubcheck is looked for, so every run without the tool
        // still exercises the generator on the first fixture.
        const std::string report = epubcheck(EpubGenerator::generate(f.input), QString::fromLatin1(f.name), &skipped);
        if (skipped) GTEST_SKIP() << "epubcheck is not installed (scripts/setup installs it)";
        EXPECT_EQ(report, "") << f.name;
    }
}

// What a reader sees: the one-page preview and a chapter of the package, as a browser draws them
// with the package's style sheet. Pictures for a person to look at; skipped without chromium.
TEST(EpubContentTest, PreviewAndAChapterInABrowser) {
    const QString chromium = tool("chromium");
    if (chromium.isEmpty()) GTEST_SKIP() << "chromium is not installed";
    QTemporaryDir unpacked;
    ASSERT_TRUE(unpacked.isValid());
    BookExportInput in = richBook();
    const QByteArray epub = EpubGenerator::generate(epubOf(richBook()));
    // Unpacks the archive with its folders, because the chapter page reaches its style sheet and
    // pictures through relative paths.
    for (const auto& [name, bytes] : zipEntries(epub)) {
        const QString path = unpacked.filePath(QString::fromStdString(name));
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(writeFile(path, QByteArray::fromStdString(bytes))) << name;
    }
    const std::string html = EpubGenerator::previewHtml(in.book, in.chapters, FormatPresets::romance().format,
                                                        in.sceneContents, in.frontMatterPages, in.parts);
    ASSERT_TRUE(writeFile(unpacked.filePath(QStringLiteral("preview.html")), QByteArray::fromStdString(html)));

    const QString dir = QStringLiteral(TESSARINE_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    const std::pair<QString, QString> pages[] = {
        {unpacked.filePath(QStringLiteral("preview.html")), dir + QStringLiteral("/preview.png")},
        {unpacked.filePath(QStringLiteral("OEBPS/chapter_01.xhtml")), dir + QStringLiteral("/chapter_01.png")},
    };
    // The browser keeps its configuration and caches here too, not in the shared home folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME alone would not do: XDG variables already set in the environment take precedence over
    // it.
    env.insert(QStringLiteral("HOME"), unpacked.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), unpacked.filePath(QStringLiteral("home/config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), unpacked.filePath(QStringLiteral("home/cache")));
    for (const auto& [page, png] : pages) {
        // Removes the picture of an earlier run, which would otherwise satisfy the size check
        // below even if the browser wrote nothing.
        QFile::remove(png);
        // The namespace is needed here: inside a TEST body plain Run would find the member
        // function of testing::Test first.
        const book_test::Run r =
            book_test::run(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                                      QStringLiteral("--disable-gpu"), QStringLiteral("--hide-scrollbars"),
                                      QStringLiteral("--user-data-dir=") + unpacked.filePath(QStringLiteral("profile")),
                                      QStringLiteral("--window-size=800,1100"), QStringLiteral("--screenshot=") + png,
                                      QUrl::fromLocalFile(page).toString()},
                           {}, env);
        ASSERT_TRUE(r.started);
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        // A missing file has size 0 and fails too. The check only shows that a picture was
        // written; what it looks like is left to the person.
        EXPECT_GT(QFileInfo(png).size(), 1000) << png.toStdString();
    }
}

namespace {

// Two numbers, a nested bullet between them, a paragraph, a list that starts again, boxes.
const char* kListsDelta = R"J([{"insert":"One"},{"insert":"\n","attributes":{"list":"ordered"}},)J"
                          R"J({"insert":"Inner"},{"insert":"\n","attributes":{"list":"bullet","indent":1}},)J"
                          R"J({"insert":"Two"},{"insert":"\n","attributes":{"list":"ordered"}},)J"
                          R"J({"insert":"Between.\n"},)J"
                          R"J({"insert":"Again"},{"insert":"\n","attributes":{"list":"ordered"}},)J"
                          R"J({"insert":"Bullet"},{"insert":"\n","attributes":{"list":"bullet"}},)J"
                          R"J({"insert":"Open"},{"insert":"\n","attributes":{"list":"unchecked"}},)J"
                          R"J({"insert":"Done"},{"insert":"\n","attributes":{"list":"checked"}}])J";

}  // namespace

// The nested bullet sits inside the item "One" and does not end the numbered list, so "Two"
// continues it. The paragraph does end it, so "Again" opens a new list. A change from numbers to
// bullets at the same level also starts a new list, while open and ticked boxes share one.
TEST(EpubContentTest, ListLinesBecomeNestedListsThatStartAgainAfterOtherLines) {
    EXPECT_EQ(EpubGenerator::_deltaToHtml(std::string_view(kListsDelta)),
              "<ol>\n<li>One<ul>\n<li>Inner</li>\n</ul>\n</li>\n<li>Two</li>\n</ol>\n"
              "<p>Between.</p>\n"
              "<ol>\n<li>Again</li>\n</ol>\n<ul>\n<li>Bullet</li>\n</ul>\n"
              "<ul style=\"list-style-type:none\">\n<li>\u2610 Open</li>\n<li>\u2611 Done</li>\n</ul>\n");
    // A level deeper than the open lists nests one level only; numbers nest as 1. a. i.
    EXPECT_EQ(EpubGenerator::_deltaToHtml(
                  std::string_view(R"J([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered","indent":2}},)J"
                                   R"J({"insert":"b"},{"insert":"\n","attributes":{"list":"ordered","indent":1}}])J")),
              "<ol>\n<li>a<ol type=\"a\">\n<li>b</li>\n</ol>\n</li>\n</ol>\n");
}

TEST(EpubPackageTest, ABookWithListsPassesEpubcheck) {
    BookExportInput in = emptyBook();
    Chapter c = chapter("Lists", 1);
    addScene(in, c, std::string(kListsDelta));
    // The chapter is copied into the list here, so its scenes have to be added before this line.
    in.chapters = {c};
    const QByteArray epub = EpubGenerator::generate(epubOf(in));
    const auto entries = zipEntries(epub);
    // An empty result is taken to mean that python3 is absent, since a generated book has at least
    // its fixed entries.
    if (entries.empty()) GTEST_SKIP() << "python3 is not installed";
    // at() throws when the chapter file is missing, which fails the test with a clearer cause than
    // a search in empty text.
    EXPECT_NE(entries.at("OEBPS/chapter_01.xhtml").find("<li>Two</li>"), std::string::npos);
    bool skipped = false;
    const std::string report = epubcheck(epub, QStringLiteral("lists.epub"), &skipped);
    if (skipped) GTEST_SKIP() << "epubcheck is not installed (scripts/setup installs it)";
    EXPECT_EQ(report, "");
}
