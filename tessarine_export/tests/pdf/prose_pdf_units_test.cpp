/*
 * Calls single steps of the export directly, without laying out a page: reading Delta text into
 * blocks, styling spans, roman numerals, ordering matter pages, and the print package's title and
 * PDF checks. Most block tests go through blocks(), which hands a Delta and the shared styles to
 * _deltaToWidgets and returns the blocks to compare. The styles are built once and give each
 * emphasis a face of its own, so a face pointer tells which style was chosen. Expected sizes and
 * gaps follow from the 12-pt base and line height 1.5 used there.
 */
#include "pdf/font_bytes_loader.h"
#include "book/book_matter_pages.h"
#include "prose_pdf/pdf_generator.h"
#include "prose_pdf/prose_print_package_generator.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace tessarine_export;
using namespace tessarine_export::pdf;
using tessarine_client::BookMatterPlacement;
using tessarine_client::DateTime;
using tessarine_client::FrontMatterPage;
using tessarine_client::UuidValue;

namespace {

// Created on first use and kept until the process ends, so the reference stays valid.
const RootBundleFontLoader& loader() {
    static const RootBundleFontLoader l;
    return l;
}

struct Styles {
    TextStyle base, bold, italic, boldItalic;
    PdfFacePtr heading;
};

// The faces live as long as the process, so tests may compare and keep raw pointers to them.
const Styles& styles() {
    static const Styles s = [] {
        Styles s;
        s.base.face = loadPdfFace(QStringLiteral("Manrope-Regular.ttf"), loader());
        s.base.sizePt = 12;
        // The part of the line height beyond one: 12 × (1.5 - 1) = 6.
        s.base.lineSpacingPt = 6;
        // Copied after size and spacing are set, so the variants differ from the base in their
        // face alone.
        s.bold = s.base;
        s.bold.face = loadPdfFace(QStringLiteral("Manrope-Bold.ttf"), loader());
        s.italic = s.base;
        // The italic slot holds the Medium weight and the bold italic slot SemiBold. What matters
        // is that the four files differ; with one shared by two slots, a mixed-up style would pass
        // unnoticed.
        s.italic.face = loadPdfFace(QStringLiteral("Manrope-Medium.ttf"), loader());
        s.boldItalic = s.base;
        s.boldItalic.face = loadPdfFace(QStringLiteral("Manrope-SemiBold.ttf"), loader());
        s.heading = s.bold.face;
        return s;
    }();
    return s;
}

QList<Block> blocks(const char* delta, std::optional<PdfDropCap> cap = std::nullopt, QStringList* notes = nullptr) {
    const Styles& s = styles();
    // Bold italic comes before bold here, while _span takes bold, italic, bold italic. All are
    // TextStyle, so a wrong order compiles.
    return PdfGenerator::_deltaToWidgets(std::string(delta), TextAlign::justify, s.base, s.boldItalic, s.bold,
                                         s.heading, 12, 1.5, s.italic, cap, notes);
}

// Footnote markers are spans and are included; a drop cap is held apart from the spans and is not.
QString textOf(const Block& b) {
    QString t;
    for (const Span& s : b.spans) t += s.text;
    return t;
}

}  // namespace

// Zero and negative numbers come back as plain digits. Subtractive pairs are taken before smaller
// values: 944 is 900 + 40 + 4, so cm, xl, iv.
TEST(ProsePdfUnits, Romanize) {
    const std::pair<int, const char*> cases[] = {{-2, "-2"},
                                                 {0, "0"},
                                                 {1, "i"},
                                                 {3, "iii"},
                                                 {4, "iv"},
                                                 {9, "ix"},
                                                 {14, "xiv"},
                                                 {40, "xl"},
                                                 {90, "xc"},
                                                 {400, "cd"},
                                                 {944, "cmxliv"},
                                                 {1999, "mcmxcix"},
                                                 {3888, "mmmdccclxxxviii"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(PdfGenerator::_romanize(n), QLatin1String(text)) << n;
}

// Pages are ordered by sortOrder, then by creation time, then by id, separately for front and
// back. In front, 02, 03 and 04 share order 1: 03 and 04 were created at 3 and are settled by id,
// 02 follows with 9, and 05 comes last for its order 2 although it is the oldest.
TEST(ProsePdfUnits, SplitBookMatterPagesSortsAndSplits) {
    const auto page = [](const char* id, BookMatterPlacement placement, int order, std::int64_t micros) {
        FrontMatterPage p;
        p.id = UuidValue::parse(id);
        p.placement = placement;
        p.sortOrder = order;
        p.createdAt = DateTime::fromMicrosecondsSinceEpoch(micros, true);
        p.isEnabled = false;  // not looked at
        return p;
    };
    const auto B = BookMatterPlacement::back, F = BookMatterPlacement::front;
    const std::vector<FrontMatterPage> pages{
        page("00000000-0000-4000-8000-000000000006", B, 0, 5), page("00000000-0000-4000-8000-000000000002", F, 1, 9),
        page("00000000-0000-4000-8000-000000000005", F, 2, 1), page("00000000-0000-4000-8000-000000000004", F, 1, 3),
        page("00000000-0000-4000-8000-000000000003", F, 1, 3), page("00000000-0000-4000-8000-000000000001", B, -1, 7),
    };
    const BookMatterPageSections s = splitBookMatterPages(pages);
    std::vector<std::string> front, back;
    // An id has 36 characters, so this leaves its last two digits.
    for (const auto& p : s.front) front.push_back(p.id.toString().substr(34));
    for (const auto& p : s.back) back.push_back(p.id.toString().substr(34));
    EXPECT_EQ(front, (std::vector<std::string>{"03", "04", "02", "05"}));
    EXPECT_EQ(back, (std::vector<std::string>{"01", "06"}));
    EXPECT_TRUE(splitBookMatterPages({}).front.empty());
}

TEST(ProsePdfUnits, SpanStylesOnlyTrueAttributes) {
    const Styles& s = styles();
    struct Case {
        const char* attrs;
        // Borrowed from styles(), which keeps the face alive.
        const PdfFace* face;
        bool underline, strike;
    };
    // Only the JSON value true switches an attribute on; "true", 1 and "yes" count as unset. An
    // attribute of the wrong type does not disturb the others, as the last row shows.
    const Case cases[] = {
        {"null", s.base.face.get(), false, false},
        {R"({"bold":true})", s.bold.face.get(), false, false},
        {R"({"italic":true})", s.italic.face.get(), false, false},
        {R"({"bold":true,"italic":true})", s.boldItalic.face.get(), false, false},
        {R"({"bold":"true","italic":1})", s.base.face.get(), false, false},
        {R"({"underline":true,"strike":true})", s.base.face.get(), true, true},
        {R"({"underline":"yes","bold":true,"strike":true})", s.bold.face.get(), false, true},
    };
    for (const Case& c : cases) {
        const auto attrs = nlohmann::ordered_json::parse(c.attrs);
        // JSON null stands for an operation without attributes and is passed as a null pointer.
        const Span span = PdfGenerator::_span(QStringLiteral("w"), attrs.is_null() ? nullptr : &attrs, s.base, s.bold,
                                              s.italic, s.boldItalic);
        EXPECT_EQ(span.text, QStringLiteral("w"));
        EXPECT_EQ(span.style.face.get(), c.face) << c.attrs;
        EXPECT_EQ(span.style.underline, c.underline) << c.attrs;
        EXPECT_EQ(span.style.strike, c.strike) << c.attrs;
    }
}

TEST(ProsePdfUnits, MalformedOrEmptyDeltaGivesNoBlocks) {
    const char* cases[] = {"",
                           "[]",
                           "not json",
                           R"({"insert":"a\n"})",
                           R"([{"insert":"a\n","attributes":[1]}])",
                           R"([{"insert":"a"},{"insert":"\n","attributes":{"header":"1"}}])",
                           R"([{"insert":"a"},{"insert":"\n","attributes":{"header":1.5}}])"};
    for (const char* c : cases) EXPECT_TRUE(blocks(c).isEmpty()) << c;
    EXPECT_TRUE(PdfGenerator::_deltaToWidgets(std::nullopt, TextAlign::left, styles().base, styles().boldItalic,
                                              styles().bold, styles().heading, 12, 1.5, styles().italic)
                    .isEmpty());
}

TEST(ProsePdfUnits, HeadingsParagraphsAndEmptyLines) {
    // A bold word as a level-1 heading: the heading face at 20, the bold not shown.
    const QList<Block> h =
        blocks(R"([{"insert":"Title","attributes":{"bold":true}},{"insert":"\n","attributes":{"header":1}},
        {"insert":"Sub"},{"insert":"\n","attributes":{"header":2}},{"insert":"Low"},{"insert":"\n","attributes":{"header":5}},
        {"insert":"\n","attributes":{"header":2}}])");
    // The attributes of a newline apply to the line that it ends. At base 12, level 1 gives 20 pt,
    // level 2 gives 16 and level 5 gives 14; a heading line without text becomes a gap of its
    // heading size.
    ASSERT_EQ(h.size(), 4);
    EXPECT_EQ(textOf(h[0]), QStringLiteral("Title"));
    EXPECT_EQ(h[0].spans[0].style.face, styles().heading);
    EXPECT_DOUBLE_EQ(h[0].spans[0].style.sizePt, 20);
    EXPECT_DOUBLE_EQ(h[0].spaceBeforePt, 10);
    EXPECT_DOUBLE_EQ(h[0].spaceAfterPt, 4);
    EXPECT_DOUBLE_EQ(h[1].spans[0].style.sizePt, 16);
    EXPECT_DOUBLE_EQ(h[2].spans[0].style.sizePt, 14);
    EXPECT_EQ(h[3].kind, Block::Kind::gap);
    EXPECT_DOUBLE_EQ(h[3].heightPt, 16);

    // Two words with two newlines and a final one: paragraph, empty line, paragraph.
    const QList<Block> p = blocks(R"([{"insert":"one\n\ntwo\n"}])");
    // Three newlines end three lines, and the final one adds no block after "two".
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(textOf(p[0]), QStringLiteral("one"));
    EXPECT_DOUBLE_EQ(p[0].spaceAfterPt, 6);
    EXPECT_EQ(p[0].align, TextAlign::justify);
    EXPECT_EQ(p[1].kind, Block::Kind::gap);
    // An empty line is as high as a line of text: 12 × 1.5 = 18.
    EXPECT_DOUBLE_EQ(p[1].heightPt, 18);
    EXPECT_EQ(textOf(p[2]), QStringLiteral("two"));

    // No final newline: finished at the end; embeds and non-maps are skipped.
    const QList<Block> w = blocks(R"([5,{"insert":{"image":"x"}},{"insert":"word"}])");
    ASSERT_EQ(w.size(), 1);
    EXPECT_EQ(textOf(w[0]), QStringLiteral("word"));

    // An alignment centres its own line only; an unknown one keeps the paragraph alignment.
    const QList<Block> a = blocks(R"([{"insert":"a"},{"insert":"\n","attributes":{"align":"center"}},
        {"insert":"b\n"},{"insert":"c"},{"insert":"\n","attributes":{"align":"middle"}}])");
    ASSERT_EQ(a.size(), 3);
    EXPECT_EQ(a[0].align, TextAlign::center);
    EXPECT_EQ(a[1].align, TextAlign::justify);
    EXPECT_EQ(a[2].align, TextAlign::justify);
}

// The heading is passed over, and the first paragraph gives up its first grapheme to the cap.
// "Once upon" becomes the cap O and the text "nce upon"; later paragraphs stay whole.
TEST(ProsePdfUnits, DropCapTakesTheFirstParagraphsFirstGrapheme) {
    const PdfDropCap cap{styles().heading, 3};
    const QList<Block> b = blocks(R"([{"insert":"Heading"},{"insert":"\n","attributes":{"header":1}},
        {"insert":"Once upon\nLater\n"}])",
                                  cap);
    ASSERT_EQ(b.size(), 3);
    EXPECT_FALSE(b[0].dropCap);
    // Asserted because the lines below dereference it.
    ASSERT_TRUE(b[1].dropCap);
    EXPECT_EQ(b[1].dropCap->text, QStringLiteral("O"));
    EXPECT_NEAR(b[1].dropCap->style.sizePt, 63.43, 0.005);
    EXPECT_NEAR(b[1].dropCap->raisePt, 10.29, 0.005);
    EXPECT_DOUBLE_EQ(b[1].dropCap->gapPt, 3);
    EXPECT_EQ(b[1].dropCap->style.face, styles().heading);
    EXPECT_EQ(textOf(b[1]), QStringLiteral("nce upon"));
    EXPECT_FALSE(b[2].dropCap);

    // A letter with a combining accent stays whole.
    const QList<Block> e = blocks("[{\"insert\":\"E\u0301te\\n\"}]", cap);
    ASSERT_EQ(e.size(), 1);
    // E and the accent are two code units but one grapheme. Cutting after the first unit would
    // leave the accent at the head of "te".
    EXPECT_EQ(e[0].dropCap->text, QStringLiteral("E\u0301"));
    EXPECT_EQ(textOf(e[0]), QStringLiteral("te"));
}

TEST(ProsePdfUnits, FootnotesAreNumberedAcrossTextsAndCommittedOnlyWhenTheTextReads) {
    QStringList notes;
    const QList<Block> first = blocks(R"([{"insert":"a","attributes":{"footnote":"Note one"}},
        {"insert":"b","attributes":{"footnote":""}},{"insert":"\n"}])",
                                      std::nullopt, &notes);
    EXPECT_EQ(notes, QStringList{QStringLiteral("Note one")});
    ASSERT_EQ(first.size(), 1);
    // These are a, its marker and b. The empty footnote on b yields neither marker nor note.
    ASSERT_EQ(first[0].spans.size(), 3);
    EXPECT_EQ(first[0].spans[1].text, QStringLiteral("1"));
    // Markers are set at 0.7 of the base size: 12 × 0.7 = 8.4.
    EXPECT_NEAR(first[0].spans[1].style.sizePt, 8.4, 1e-9);
    EXPECT_EQ(first[0].spans[2].text, QStringLiteral("b"));

    const QList<Block> second =
        blocks(R"([{"insert":"c","attributes":{"footnote":"Note two"}}])", std::nullopt, &notes);
    EXPECT_EQ(notes, (QStringList{QStringLiteral("Note one"), QStringLiteral("Note two")}));
    // The list already holds one note from the text before, so counting goes on at 2. Texts that
    // share a list must therefore be read in print order.
    EXPECT_EQ(second[0].spans[1].text, QStringLiteral("2"));

    // A footnote before an operation that cannot be read: the text prints nothing and its note
    // does not reach the chapter's list.
    const QList<Block> broken = blocks(R"([{"insert":"d","attributes":{"footnote":"Lost"}},{"insert":"\n"},
        {"insert":"e","attributes":"bold"}])",
                                       std::nullopt, &notes);
    EXPECT_TRUE(broken.isEmpty());
    // Still the two from before, although the operation with the note had itself been readable.
    EXPECT_EQ(notes.size(), 2);

    // Without a list, footnotes are ignored.
    const QList<Block> ignored = blocks(R"([{"insert":"f","attributes":{"footnote":"x"}}])");
    EXPECT_EQ(ignored[0].spans.size(), 1);
}

// Characters that file names cannot hold, and control characters, turn into spaces; runs of white
// space shrink to one, and dots and spaces go from both ends. In "My Book: Part 1/2" the colon and
// the space after it leave one space. If nothing remains, the name is "Book"; letters of other
// scripts are kept.
TEST(ProsePrintPackage, SanitizeTitle) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("My Book: Part 1/2"), QStringLiteral("My Book Part 1 2")},
        {QStringLiteral("...Word..."), QStringLiteral("Word")},
        {QStringLiteral("..."), QStringLiteral("Book")},
        {QStringLiteral("   "), QStringLiteral("Book")},
        {QStringLiteral(""), QStringLiteral("Book")},
        {QStringLiteral("Two\t\nWords"), QStringLiteral("Two Words")},
        {QStringLiteral("a\\b*c?d\"e<f>g|h\u0001i"), QStringLiteral("a b c d e f g h i")},
        {QStringLiteral(" . Dots . "), QStringLiteral("Dots")},
        {QStringLiteral("Ünïcode — Титул 書"), QStringLiteral("Ünïcode — Титул 書")},
    };
    for (const auto& [title, stem] : cases)
        EXPECT_EQ(ProsePrintPackageGenerator::_sanitizeTitle(title), stem) << title.toStdString();
}

TEST(ProsePrintPackage, RequirePdf) {
    // The five bytes %PDF- are enough; what follows them is not examined.
    EXPECT_NO_THROW(ProsePrintPackageGenerator::_requirePdf(QByteArray("%PDF-"), QStringLiteral("interiorPdf")));
    EXPECT_NO_THROW(ProsePrintPackageGenerator::_requirePdf(QByteArray("%PDF-1.7\n"), QStringLiteral("coverPdf")));
    // Each input is paired with its length, which the error reports as the invalid value. The mark
    // must stand at the very start, so one leading space is enough to be refused.
    const std::pair<QByteArray, qint64> bad[] = {
        {QByteArray("%PDF"), 4}, {QByteArray(), 0}, {QByteArray("%PDX-1.4"), 8}, {QByteArray(" %PDF-1.4"), 9}};
    for (const auto& [bytes, length] : bad) {
        try {
            ProsePrintPackageGenerator::_requirePdf(bytes, QStringLiteral("interiorPdf"));
            // Records the failure without leaving the test, so the remaining inputs are still
            // tried.
            ADD_FAILURE() << bytes.toStdString();
        } catch (const InvalidArgumentError& e) {
            EXPECT_EQ(e.name(), QStringLiteral("interiorPdf"));
            EXPECT_EQ(e.message(), QStringLiteral("Invalid PDF."));
            EXPECT_EQ(e.invalidValue(), length);
            EXPECT_EQ(std::string(e.what()), "Invalid argument (interiorPdf): Invalid PDF.: " + std::to_string(length));
        }
    }
}
