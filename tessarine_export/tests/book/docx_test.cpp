/*
 * Checks the DOCX export at two levels: the XML strings that single generator helpers return, and
 * whole books generated, unzipped with python3 and searched part by part. Many delta tests build
 * their expected text from the generator's own paragraph and run helpers, so they check how text
 * is divided and styled, while other tests compare literal XML. The notes list is passed in by the
 * caller and grows as text is written, which is how footnote numbers carry on. Tests that need an
 * external program skip when it is not installed.
 */
#include "docx/docx_generator.h"
#include "format/format_presets.h"

#include "book_fixtures.h"
#include "book_test_support.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tessarine_export;
using namespace book_test;

namespace {

// Runs the delta writer with fixed settings: 1.5 line spacing (360) and a font called F. The
// caller owns notes, because new footnotes are appended to those already there.
std::string write(const std::string& delta, std::vector<std::string>& notes,
                  std::optional<std::pair<std::string, int>> dropCap = {}, int runIn = 0) {
    std::string out;
    const std::optional<std::string> content = delta;
    DocxGenerator::_writeDelta(out, &content, 360, "F", notes, dropCap, runIn);
    return out;
}

// Uses the same font F as write(), so its result can be searched for in that output. The process
// runner of the same name is called as book_test::run.
std::string run(const char* text, DocxGenerator::RunStyle st = {}) { return DocxGenerator::_run(text, "F", st); }

// Counts matches that do not overlap, since the search resumes after the end of each hit. The text
// sought must not be empty, or the search would never move on.
std::size_t count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t i = s.find(what); i != std::string::npos; i = s.find(what, i + what.size())) ++n;
    return n;
}

}  // namespace

// A twip is a twentieth of a point: letter paper is 792 points high, which gives 15840. A4 is 210
// mm wide, about 11905.5 twips, so the expected 11906 is a rounded figure.
TEST(DocxUnitsTest, PageLineAndPictureUnits) {
    EXPECT_EQ(DocxGenerator::twips(widthPt(TrimSize::a4)), 11906);
    EXPECT_EQ(DocxGenerator::twips(heightPt(TrimSize::a4)), 16838);
    EXPECT_EQ(DocxGenerator::twips(widthPt(TrimSize::s55x85)), 7920);
    EXPECT_EQ(DocxGenerator::twips(heightPt(TrimSize::letter)), 15840);
    // Line spacing is counted in 240ths of a line: 1.5 * 240 = 360.
    EXPECT_EQ(DocxGenerator::lineSpacing(1.5), 360);
    EXPECT_EQ(DocxGenerator::lineSpacing(2.0), 480);
    const QByteArray png = imageBytes(400, 100, "PNG");
    const auto size = DocxGenerator::_pngSize(png);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, (std::pair<quint32, quint32>{400, 100}));
    // There are 914400 EMU to the inch, so the width is 1.2 inches. An unknown size and a height
    // of 0, from which no ratio can be taken, get this same width.
    EXPECT_EQ(DocxGenerator::pictureWidthEmu(size), 1097280);
    EXPECT_EQ(DocxGenerator::pictureWidthEmu(std::nullopt), 1097280);
    EXPECT_EQ(DocxGenerator::pictureWidthEmu(std::pair<quint32, quint32>{100, 0}), 1097280);
    // A PNG keeps its width and height in bytes 16 to 23, so four bytes of signature must give no
    // size.
    EXPECT_FALSE(DocxGenerator::_pngSize(QByteArray("\x89PNG", 4)));
}

// Quotes stay as they are, because in element text only the markup characters need escaping.
TEST(DocxUnitsTest, TextRunsAndParagraphs) {
    EXPECT_EQ(DocxGenerator::_t("a<b>&\"c\""), "<w:t>a&lt;b&gt;&amp;\"c\"</w:t>");
    // Without xml:space a word processor may drop the space at the edge, and words split over two
    // runs would join. The next check shows that a tab at the end does not bring the attribute.
    EXPECT_EQ(DocxGenerator::_t(" lead"), "<w:t xml:space=\"preserve\"> lead</w:t>");
    EXPECT_EQ(DocxGenerator::_t("tab\t"), "<w:t>tab\t</w:t>");
    // XML 1.0 does not allow this character even when escaped, so a single one would make the
    // whole part unreadable.
    EXPECT_EQ(DocxGenerator::_t("bad\x01"), "<w:t>bad</w:t>");
    DocxGenerator::RunStyle st;
    st.bold = st.italic = st.underline = true;
    // The size is in half-points, so 40 means 20 points.
    st.hp = 40;
    // The whole string is compared because the schema fixes the order of the run properties:
    // fonts, bold, italic, sizes, then underline.
    EXPECT_EQ(run("x", st),
              "<w:r><w:rPr><w:rFonts w:ascii=\"F\" w:hAnsi=\"F\" w:cs=\"F\"/><w:b/><w:i/>"
              "<w:sz w:val=\"40\"/><w:szCs w:val=\"40\"/><w:u w:val=\"single\"/></w:rPr><w:t>x</w:t></w:r>");
    EXPECT_EQ(DocxGenerator::_spacing(360, 240, 240),
              "<w:spacing w:line=\"360\" w:lineRule=\"auto\" w:before=\"240\" w:after=\"240\"/>");
    EXPECT_EQ(DocxGenerator::_pageBreak(), "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>");
}

TEST(DocxUnitsTest, DeltaWriterTable) {
    struct Case {
        const char* what;
        const char* delta;
        // A std::string, unlike its neighbours, since the expected XML is put together at run time
        // by the generator's helpers.
        std::string expected;
    };
    // Headers take line spacing 240 instead of the 360 passed in. A header given as text ends the
    // writing but keeps what came before: "a" has its own line feed and stays, while "b" and the
    // later "c" are left out.
    const Case cases[] = {
        {"justify", R"J([{"insert":"x"},{"insert":"\n","attributes":{"align":"justify"}}])J",
         DocxGenerator::_para("both", 360, run("x"))},
        {"no align", R"J([{"insert":"x\n"}])J", DocxGenerator::_para("left", 360, run("x"))},
        {"empty line", R"J([{"insert":"\n","attributes":{"align":"center"}}])J",
         DocxGenerator::_para("center", 360, "")},
        {"header 4", R"J([{"insert":"H"},{"insert":"\n","attributes":{"header":4}}])J",
         DocxGenerator::_para("left", 240, run("H", {.bold = true, .hp = 28}), 120)},
        {"header 1", R"J([{"insert":"H"},{"insert":"\n","attributes":{"header":1}}])J",
         DocxGenerator::_para("left", 240, run("H", {.bold = true, .hp = 40}), 120)},
        {"empty header", R"J([{"insert":"\n","attributes":{"header":2}}])J", DocxGenerator::_para("left", 240, "")},
        {"header as text stops the text",
         R"J([{"insert":"a\nb"},{"insert":"\n","attributes":{"header":"2"}},{"insert":"c\n"}])J",
         DocxGenerator::_para("left", 360, run("a"))},
        {"not JSON", "[", ""},
        {"strike and underline", R"J([{"insert":"s","attributes":{"strike":true,"underline":true}},{"insert":"\n"}])J",
         DocxGenerator::_para("left", 360, run("s", {.strike = true, .underline = true}))},
    };
    for (const Case& c : cases) {
        // A new list for each row keeps footnote numbers independent of the rows before.
        std::vector<std::string> notes;
        EXPECT_EQ(write(c.delta, notes), c.expected) << c.what;
    }
}

// Neither the heading nor the empty line uses up the drop cap. The paragraph then opens with a
// book emoji, a surrogate pair in the JSON and four bytes in UTF-8, followed by an e with a
// separate combining accent.
TEST(DocxUnitsTest, DropCapTakesTheFirstGraphemeAndPassesOverHeadings) {
    std::vector<std::string> notes;
    const std::string out = write(
        R"J([{"insert":"Head"},{"insert":"\n","attributes":{"header":2}},{"insert":"\n"},{"insert":"\uD83D\uDCDAe\u0301 book\n"}])J",
        notes, std::pair{std::string("D"), 3});
    const std::string cap = DocxGenerator::_dropCapPara("\xF0\x9F\x93\x9A", "D", 3);
    // The cap is a paragraph of its own, directly followed by the rest of the text without that
    // letter.
    EXPECT_NE(out.find(cap + DocxGenerator::_para("left", 360, run("e\xCC\x81 book"))), std::string::npos) << out;
    EXPECT_EQ(count(out, "w:dropCap"), 1u);
    EXPECT_NE(cap.find("<w:sz w:val=\"72\"/>"), std::string::npos);
    // The accent is a code point of its own, so cutting after one byte or one code point would
    // tear it from its letter.
    EXPECT_EQ(DocxGenerator::firstGrapheme("e\xCC\x81x"), "e\xCC\x81");
    EXPECT_EQ(DocxGenerator::firstGrapheme(""), "");
}

TEST(DocxUnitsTest, RunInWordsInSmallCaps) {
    std::vector<std::string> notes;
    // Three words are asked for and only two exist, so the whole text is taken. Bold survives in
    // the run-in, while underline gives way to small caps.
    EXPECT_EQ(write(R"J([{"insert":"two words","attributes":{"bold":true,"underline":true}},{"insert":"\n"}])J", notes,
                    {}, 3),
              DocxGenerator::_para("left", 360, run("two words", {.bold = true, .smallCaps = true})));
    // The run is split before the space, so the plain remainder starts with it and relies on the
    // preserved space.
    EXPECT_EQ(write(R"J([{"insert":"one two three four\n"}])J", notes, {}, 2),
              DocxGenerator::_para("left", 360, run("one two", {.smallCaps = true}) + run(" three four")));
    // With a drop cap, the run-in counts the words after the letter.
    const std::string both = write(R"J([{"insert":"Once upon a time\n"}])J", notes, std::pair{std::string("F"), 2}, 2);
    // The cap takes the O, so "nce" counts as the first word and "upon" as the second.
    EXPECT_NE(both.find(run("nce upon", {.smallCaps = true}) + run(" a time")), std::string::npos) << both;
}

TEST(DocxUnitsTest, FootnotesReferenceTheirNumber) {
    // One note is already there, so the new one becomes number 2. It is stored unescaped; the
    // ampersand is escaped only when the notes part is written.
    std::vector<std::string> notes{"earlier"};
    const std::string out = write(R"J([{"insert":"a","attributes":{"footnote":"n & m"}},{"insert":"\n"}])J", notes);
    EXPECT_NE(out.find("<w:footnoteReference w:id=\"2\"/>"), std::string::npos);
    EXPECT_EQ(notes.back(), "n & m");
}

namespace {

// A generated package with its entries by name. The map is empty when python3 is absent, so tests
// check for the program before they call at().
struct Docx {
    QByteArray bytes;
    std::map<std::string, std::string> parts;
};

// Takes the book by value, so the caller's input stays unchanged.
Docx build(BookExportInput in) {
    Docx d;
    d.bytes = DocxGenerator::generate(in);
    d.parts = zipEntries(d.bytes);
    return d;
}

}  // namespace

TEST(DocxPackageTest, MinimalBookHasNoNotesPartAndNoTrailingBreak) {
    BookExportInput in = emptyBook();
    Chapter c = chapter("One", 1);
    addScene(in, c, para("Text"));
    // The chapter is copied here, so later changes to c would not reach the book.
    in.chapters = {c};
    in.format = in.format.copyWith({.trimSize = TrimSize::a4});
    const Docx d = build(in);
    // The skip has to come before the lookups below, because at() throws on an empty map.
    if (tool("python3").isEmpty()) GTEST_SKIP() << "python3 is not installed";
    std::vector<std::string> names;
    for (const auto& [name, _] : d.parts) names.push_back(name);
    // The map yields names in byte order, which is why the bracket comes first and word/_rels
    // before word/document.xml. Notes, numbering and pictures are absent, as this book has none.
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
                                               "word/document.xml", "word/fontTable.xml", "word/footer1.xml",
                                               "word/settings.xml", "word/styles.xml"}));
    const std::string& doc = d.parts.at("word/document.xml");
    // A break after the only chapter would raise this count to two and leave an empty last page.
    EXPECT_EQ(count(doc, "w:type=\"page\""), 1u);
    EXPECT_NE(doc.find("<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"), std::string::npos);
    EXPECT_EQ(d.parts.at("word/_rels/document.xml.rels").find("rId5"), std::string::npos);
    // An entry here would announce a part that the package does not hold.
    EXPECT_EQ(d.parts.at("[Content_Types].xml").find("footnotes"), std::string::npos);
    EXPECT_NE(d.parts.at("word/styles.xml").find("w:ascii=\"Times New Roman\""), std::string::npos);
}

TEST(DocxPackageTest, RichBookNumbersNotesThroughTheBookAndBreaksOncePerPart) {
    BookExportInput in = richBook();
    // The custom style goes with the picture set on the next line; together they put an ornament
    // into the package.
    in.format = FormatPresets::fantasy().format.copyWith({.sceneBreakStyle = SceneBreakStyle::custom});
    in.sceneBreakImage = imageBytes(400, 100, "PNG");
    const Docx d = build(in);
    if (tool("python3").isEmpty()) GTEST_SKIP() << "python3 is not installed";
    const std::string& doc = d.parts.at("word/document.xml");
    const std::string& notes = d.parts.at("word/footnotes.xml");
    // The dedication's note comes first, then the chapters'.
    EXPECT_LT(notes.find("a matter note"), notes.find("A note &amp; more"));
    // Numbers run on through matter and chapters without restarting, so the fourth note must exist
    // here and be referenced under the same number in the document.
    EXPECT_NE(notes.find("<w:footnote w:id=\"4\">"), std::string::npos);
    EXPECT_NE(doc.find("<w:footnoteReference w:id=\"4\"/>"), std::string::npos);
    // No two page breaks in a row anywhere: no empty page before a part.
    EXPECT_EQ(doc.find(DocxGenerator::_pageBreak() + DocxGenerator::_pageBreak()), std::string::npos);
    // Pictures are numbered one by one.
    EXPECT_NE(doc.find("<wp:docPr id=\"1\" name=\"SceneBreak\"/>"), std::string::npos);
    // Drawing ids must be unique within a document, so the second ornament may not reuse the first
    // one's.
    EXPECT_NE(doc.find("<wp:docPr id=\"2\" name=\"SceneBreak\"/>"), std::string::npos);
    // The picture of 400 by 100 keeps its ratio: 1097280 / 4 = 274320.
    EXPECT_NE(doc.find("<wp:extent cx=\"1097280\" cy=\"274320\"/>"), std::string::npos);
    // Drawings use the wp prefix, and a prefix that is not declared makes the part invalid for a
    // namespace-aware parser.
    EXPECT_NE(doc.find("xmlns:wp="), std::string::npos);
    EXPECT_NE(doc.find(">CHAPTER 2<"), std::string::npos);
    EXPECT_NE(doc.find(">Part 3<"), std::string::npos);
    EXPECT_EQ(d.parts.count("word/media/ornament.png"), 1u);
    // Without a content type for the extension, a reader cannot tell what the ornament part is.
    EXPECT_NE(d.parts.at("[Content_Types].xml").find("<Default Extension=\"png\""), std::string::npos);
    EXPECT_NE(d.parts.at("word/_rels/document.xml.rels").find("Id=\"rId6\""), std::string::npos);
}

// Goes in stages that need more and more programs. A skip halfway ends the test, but the checks
// made before it have already counted.
TEST(DocxPackageTest, PartsAreWellFormedAndOfficeOpensTheFile) {
    BookExportInput in = richBook();
    in.format = FormatPresets::fantasy().format;
    const QByteArray bytes = DocxGenerator::generate(in);
    const auto parts = zipEntries(bytes);
    if (parts.empty()) GTEST_SKIP() << "python3 is not installed";
    const QString xmllint = tool("xmllint");
    if (xmllint.isEmpty()) GTEST_SKIP() << "xmllint is not installed (scripts/setup installs it)";
    QTemporaryDir dir;
    for (const auto& [name, text] : parts) {
        // Relationship files are XML too, despite their ending. Other entries, such as pictures,
        // would fail in an XML parser.
        if (name.size() < 4 || (name.substr(name.size() - 4) != ".xml" && name.substr(name.size() - 5) != ".rels"))
            continue;
        const QString path = dir.filePath(QString::fromStdString(name).replace(QLatin1Char('/'), QLatin1Char('_')));
        ASSERT_TRUE(writeFile(path, QByteArray::fromStdString(text)));
        // This checks that the XML is well formed, not that it follows a schema. A program that
        // fails to start reports -1 and so fails here as well.
        const book_test::Run r = book_test::run(xmllint, {QStringLiteral("--noout"), path});
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.output.toStdString();
    }

    const QString soffice = tool("soffice");
    const QString pdftotext = tool("pdftotext");
    if (soffice.isEmpty() || pdftotext.isEmpty()) GTEST_SKIP() << "soffice or pdftotext is not installed";
    const QString docx = dir.filePath(QStringLiteral("book.docx"));
    ASSERT_TRUE(writeFile(docx, bytes));
    // A profile of its own keeps the user's settings out and avoids a clash with an office that is
    // already running. The option expects a URL, not a path.
    const QString profile = QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString();
    const book_test::Run conv = book_test::run(
        soffice, {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                  QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.path(), docx});
    const QString pdf = dir.filePath(QStringLiteral("book.pdf"));
    // The converter names its result after the input, so book.docx becomes book.pdf. The existence
    // of that file is the test of success, and the program's output explains a failure.
    ASSERT_TRUE(QFile::exists(pdf)) << conv.output.toStdString();
    // The final dash sends the text to standard output. Pages end with a form feed, which the
    // search for an empty page below relies on.
    const book_test::Run text = book_test::run(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    const std::string t = text.output.toStdString();
    // The strings must appear in this reading order. Characters escaped in the XML have to arrive
    // as plain ones again.
    const std::vector<std::string> order = {"All rights reserved.",
                                            "For you",
                                            "Part One & <Two>",
                                            "CHAPTER & ONE",
                                            "time there was",
                                            "CHAPTER 2",
                                            "INTERLUDE",
                                            "BACK IN PART ONE",
                                            "Part 3",
                                            "ORPHAN PART",
                                            "About me."};
    std::size_t at = 0;
    for (const std::string& s : order) {
        const std::size_t found = t.find(s, at);
        EXPECT_NE(found, std::string::npos) << s;
        // The position moves only on a hit, so one missing string gives one failure and the later
        // ones are still searched from the last good place.
        if (found != std::string::npos) at = found;
    }
    EXPECT_NE(t.find("A note & more"), std::string::npos);
    EXPECT_NE(t.find("a matter note"), std::string::npos);
    // No empty page before part 2: the page before it holds text.
    const std::size_t part2 = t.find("Part 3");
    // The searches below start from this position, so they make sense only when the title was
    // found.
    ASSERT_NE(part2, std::string::npos);
    const std::size_t pageStart = t.rfind('\f', part2);
    ASSERT_NE(pageStart, std::string::npos);
    // With "A\fB\fPart 3" the page start is 3 and this is 1, so the page between is "B". When
    // nothing is found, the previous page is the first one and starts at 0.
    const std::size_t prevStart = t.rfind('\f', pageStart - 1);
    const std::string previousPage = t.substr(prevStart == std::string::npos ? 0 : prevStart + 1,
                                              pageStart - (prevStart == std::string::npos ? 0 : prevStart + 1));
    // Digits are ignored along with white space, because a page that shows only its page number
    // counts as empty.
    EXPECT_FALSE(previousPage.find_first_not_of(" \n\r\t0123456789") == std::string::npos)
        << "empty page before part 2";

    // First pages as pictures, for a person to look at.
    const QString pdftoppm = tool("pdftoppm");
    // An extra without checks: a missing program does not skip the test, and the result of the run
    // is not examined. It draws pages up to the fourth at 50 dpi.
    if (!pdftoppm.isEmpty()) {
        const QString shots = QStringLiteral(TESSARINE_SCREENSHOT_DIR);
        QDir().mkpath(shots);
        book_test::run(pdftoppm,
                       {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-l"),
                        QStringLiteral("4"), pdf, shots + QStringLiteral("/docx-page")});
    }
}

TEST(DocxUnitsTest, ListLinesAreNumberedParagraphsThatStartAgainAfterOtherLines) {
    const std::optional<std::string> content =
        std::string(R"J([{"insert":"One"},{"insert":"\n","attributes":{"list":"ordered"}},)J"
                    R"J({"insert":"Inner"},{"insert":"\n","attributes":{"list":"bullet","indent":1}},)J"
                    R"J({"insert":"Two"},{"insert":"\n","attributes":{"list":"ordered"}},)J"
                    R"J({"insert":"Between.\n"},)J"
                    R"J({"insert":"Again"},{"insert":"\n","attributes":{"list":"ordered"}},)J"
                    R"J({"insert":"Done"},{"insert":"\n","attributes":{"list":"checked"}}])J");
    std::string out;
    std::vector<std::string> notes;
    // Collects the lists met while writing; the same object later yields the definitions that the
    // paragraphs refer to by number.
    DocxNumbering numbering;
    DocxGenerator::_writeDelta(out, &content, 360, "F", notes, std::pair{std::string("F"), 3}, 0, &numbering);
    // Builds the expected list paragraph. The number or bullet is not in the text: the paragraph
    // only names a level and a list, and the word processor draws the mark.
    const auto item = [](int level, int num, const char* text) {
        return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(level) + "\"/><w:numId w:val=\"" +
               std::to_string(num) + "\"/></w:numPr><w:spacing w:line=\"360\" w:lineRule=\"auto\" w:after=\"0\"/>" +
               "</w:pPr>" + run(text) + "</w:p>";
    };
    // One and Two share a list; the paragraph between ends it, so Again opens a list of its own.
    EXPECT_NE(out.find(item(0, 1, "One") + item(1, 2, "Inner") + item(0, 1, "Two")), std::string::npos) << out;
    // Done follows Again directly but is of another kind, so it opens list 4. The nested bullet,
    // in contrast, did not end the outer list, and Two stayed in list 1.
    EXPECT_NE(out.find(item(0, 3, "Again") + item(0, 4, "Done")), std::string::npos) << out;
    // List items take no drop cap: it waits for the paragraph.
    EXPECT_NE(out.find("w:dropCap"), std::string::npos);
    // A missing drop cap would give npos and pass this comparison, which is why its presence is
    // checked first.
    EXPECT_LT(out.find("Two"), out.find("w:dropCap"));

    const std::string xml = numbering.xml("F");
    // Lists 1 and 3 share definition 0, so the start override is what makes Again begin at 1
    // instead of counting on from Two. In the second level's pattern, %2 stands for that level's
    // own counter.
    for (const char* part :
         {"<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/>", "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/>",
          "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"0\"/>", "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"3\"/>",
          "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"1\"/></w:lvlOverride>",
          "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%2.\"/>",
          "<w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"\u2022\"/>", "<w:lvlText w:val=\"\u2611\"/>"})
        EXPECT_NE(xml.find(part), std::string::npos) << part;
    // The space in the search text keeps out longer tags such as w:numFmt.
    EXPECT_EQ(count(xml, "<w:num "), 4u);
}

TEST(DocxPackageTest, ChapterTitlesAreHeadingsAndListsAreNumberedForWordProcessors) {
    BookExportInput in = richBook();
    Chapter lists = chapter("Lists", 7);
    addScene(in, lists,
             R"J([{"insert":"First"},{"insert":"\n","attributes":{"list":"ordered"}},)J"
             R"J({"insert":"Second"},{"insert":"\n","attributes":{"list":"ordered"}},)J"
             R"J({"insert":"Dot"},{"insert":"\n","attributes":{"list":"bullet"}}])J");
    in.chapters.push_back(lists);
    const QByteArray bytes = DocxGenerator::generate(in);
    const auto parts = zipEntries(bytes);
    if (parts.empty()) GTEST_SKIP() << "python3 is not installed";
    // The part exists because the added chapter has lists; the minimal book above is written
    // without it.
    ASSERT_TRUE(parts.count("word/numbering.xml"));
    EXPECT_NE(parts.at("[Content_Types].xml").find("/word/numbering.xml"), std::string::npos);
    EXPECT_NE(parts.at("word/_rels/document.xml.rels").find("Target=\"numbering.xml\""), std::string::npos);

    // As a word processor's library reads it: styles by name, numbering by definition.
    const QString python = tool("python3");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.docx"));
    ASSERT_TRUE(writeFile(path, bytes));
    // Follows each paragraph's list number to its instance, from there to the shared definition,
    // and reads the format of the first level found. It prints style, format and up to 60
    // characters of text, and leaves out blank paragraphs.
    const char* script = R"PY(
import sys, docx
d = docx.Document(sys.argv[1])
ns = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
for p in d.paragraphs:
    num = p._p.find('.//' + ns + 'numPr')
    fmt = ''
    if num is not None:
        numId = num.find(ns + 'numId').get(ns + 'val')
        inst = d.part.numbering_part.element.find('.//%snum[@%snumId="%s"]' % (ns, ns, numId))
        absId = inst.find(ns + 'abstractNumId').get(ns + 'val')
        lvl = d.part.numbering_part.element.find('.//%sabstractNum[@%sabstractNumId="%s"]/%slvl' % (ns, ns, absId, ns))
        fmt = lvl.find(ns + 'numFmt').get(ns + 'val')
    if p.text.strip():
        print('%s|%s|%s' % (p.style.name, fmt, p.text[:60]))
)PY";
    const book_test::Run r = book_test::run(python, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // Comes before the exit code check, since a missing module also ends the script with an error.
    // Other script errors still fail the test.
    if (r.output.contains(QStringLiteral("No module named 'docx'"))) GTEST_SKIP() << "python3-docx is not installed";
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    const QString out = r.output;
    // Only presence is checked here, not order. Part titles have a style of their own, so they do
    // not add to the count of chapter headings below.
    for (const char* line :
         {"Heading 1||Chapter & One", "Heading 1||Chapter 2", "Heading 1||Interlude", "Heading 1||Lists",
          "Part Title||Part One & <Two>", "Normal|decimal|First", "Normal|decimal|Second", "Normal|bullet|Dot"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(line))) << line << " in\n" << out.toStdString();
    // Seven chapters, seven headings: the book's own reader splits chapters there.
    EXPECT_EQ(out.count(QStringLiteral("Heading 1|")), 7) << out.toStdString();
}
