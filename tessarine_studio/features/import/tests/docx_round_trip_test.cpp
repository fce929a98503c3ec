// A book exported as Word and imported again keeps its chapters: the export's Heading 1 chapter
// titles are what the Word reader splits at.

#include "docx/docx_generator.h"
#include "features/import/readers/docx_parser.h"
#include "tessarine_export/tests/book/book_fixtures.h"

#include <gtest/gtest.h>

using namespace tessarine_studio;

TEST(DocxRoundTrip, ExportedBookImportsWithItsChapters) {
    tessarine_export::BookExportInput book = book_test::emptyBook();
    book.book.title = "Gull Rock";
    constexpr int kChapters = 60;
    // 60 chapters of two 1,250-word scenes: a 150,000-word book, of words varied enough that the
    // archive is not refused for compressing too well.
    const auto words = [](int seed) {
        std::string out;
        for (int i = 0; i < 1'250; ++i) out += "w" + std::to_string((i * 7'919 + seed * 104'729) % 1'000'003) + " ";
        return out;
    };
    for (int c = 0; c < kChapters; ++c) {
        auto chapter = book_test::chapter("Chapter " + std::to_string(c + 1), c);
        book_test::addScene(book, chapter, book_test::para(words(2 * c)));
        book_test::addScene(book, chapter, book_test::para(words(2 * c + 1)));
        book.chapters.push_back(std::move(chapter));
    }
    const QList<DocxSection> sections = DocxParser::parse(tessarine_export::DocxGenerator::generate(book));
    int chapters = 0;
    int wordsRead = 0;
    for (const DocxSection& s : sections) {
        if (s.kind == SectionKind::chapter) {
            ++chapters;
            EXPECT_EQ(s.title, QStringLiteral("Chapter %1").arg(chapters));
        }
        wordsRead += s.wordCount();
    }
    EXPECT_EQ(chapters, kChapters);
    EXPECT_GE(wordsRead, kChapters * 2 * 1'250);
}
