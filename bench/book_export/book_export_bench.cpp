// EPUB and DOCX of a 150,000-word book (60 chapters of 5 scenes, styled runs, footnotes, parts and
// matter pages), and of a 1,000,000-word one to show the cost grows in step with the text.
// Fair: compare_pandoc.py runs tessarine-book-export on this book's file and pandoc on the same
// book as Markdown, each a whole process from start to exit; the figures here are in memory only.
// `--markdown=PATH` writes the 150,000-word book as one Markdown file and `--book-json=PATH` as
// the book file the command-line program reads.
#include "bench_book_file.h"
#include "book/book_file.h"
#include "docx/docx_generator.h"
#include "epub/epub_generator.h"
#include "format/format_presets.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

using namespace tessarine_export;
using namespace tessarine_client;

namespace {

// Words are picked by index from a seeded generator, so changing the order or the number of
// entries changes every book made here.
const char* kWords[] = {"the",   "river",    "ran",    "quietly", "past",    "stone",  "houses",
                        "where", "lanterns", "burned", "and",     "someone", "waited", "for",
                        "news",  "of",       "a",      "ship",    "long",    "overdue"};

// Builds a scene as a JSON array of insert operations, each paragraph closed by a newline. Exactly
// `words` words are drawn from the table, the last paragraph being cut short to fit; the inserted
// "styled" and "*" are not counted. Zero words give an empty array.
std::string sceneDelta(std::mt19937& rng, int words) {
    nlohmann::ordered_json ops = nlohmann::ordered_json::array();
    int written = 0;
    while (written < words) {
        std::string para;
        // 40 to 119 words.
        const int len = 40 + int(rng() % 80);
        for (int i = 0; i < len && written < words; ++i, ++written) {
            if (i) para += ' ';
            para += kWords[rng() % std::size(kWords)];
        }
        // About one paragraph in ten gets a styled run and one in ten a footnote. The draw is made
        // for each paragraph, whatever comes of it.
        const int style = int(rng() % 10);
        if (style == 0) {
            // The cut is at half the bytes and may fall inside a word; the words are plain ASCII,
            // so no character is split.
            ops.push_back({{"insert", para.substr(0, para.size() / 2)}});
            ops.push_back({{"insert", "styled"}, {"attributes", {{"italic", true}, {"bold", rng() % 2 == 0}}}});
            ops.push_back({{"insert", para.substr(para.size() / 2) + "\n"}});
        } else if (style == 1) {
            ops.push_back({{"insert", para}});
            // The note travels as an attribute on the "*" mark, and the newline follows in an
            // operation of its own so that it stays outside the note.
            ops.push_back({{"insert", "*"}, {"attributes", {{"footnote", "A note about " + para.substr(0, 30)}}}});
            ops.push_back({{"insert", "\n"}});
        } else {
            ops.push_back({{"insert", para + "\n"}});
        }
    }
    return ops.dump();
}

// The seed is fixed and the mt19937 sequence is set by the C++ standard, so the same arguments
// give the same text on each run.
BookExportInput makeBook(int chapters, int scenesPerChapter, int wordsPerScene) {
    std::mt19937 rng(42);
    BookExportInput in;
    in.author = "Bench Author";
    in.book.title = "The Long Benchmark";
    in.book.subtitle = "A novel";
    for (int p = 0; p < 3; ++p) {
        BookPart part;
        part.title = "Part " + std::to_string(p + 1);
        in.parts.push_back(part);
    }
    for (int c = 0; c < chapters; ++c) {
        Chapter chapter;
        chapter.title = "Chapter " + std::to_string(c + 1);
        chapter.sortOrder = c;
        // Integer division shares the chapters out in order: of 60, chapters 0 to 19 go to part 0,
        // 20 to 39 to part 1 and 40 to 59 to part 2.
        chapter.partId = in.parts[std::size_t(c * 3 / chapters)].id;
        chapter.scenes = RecordList<Scene>{};
        for (int s = 0; s < scenesPerChapter; ++s) {
            Scene scene;
            scene.sortOrder = s;
            // The text is kept apart from the scene record and found again by the scene's id.
            in.sceneContents[scene.id] = sceneDelta(rng, wordsPerScene);
            chapter.scenes->push_back(scene);
        }
        in.chapters.push_back(std::move(chapter));
    }
    for (auto [placement, type] : {std::pair{BookMatterPlacement::front, FrontMatterPageType::copyright},
                                   {BookMatterPlacement::front, FrontMatterPageType::dedication},
                                   {BookMatterPlacement::back, FrontMatterPageType::aboutAuthor}}) {
        FrontMatterPage page;
        page.placement = placement;
        page.pageType = type;
        // Drawn after all chapters, so a change to these pages leaves the chapters' text as it
        // was.
        page.content = sceneDelta(rng, 60);
        in.frontMatterPages.push_back(page);
    }
    in.format = FormatPresets::fantasy().format;
    return in;
}

// 60 x 5 x 500 words. Built on the first call and then shared, so the timed book and the two
// written files hold the same text.
const BookExportInput& book150k() {
    static const BookExportInput book = makeBook(60, 5, 500);
    return book;
}

// 200 x 5 x 1000 words, built only when a benchmark of this size asks for it.
const BookExportInput& book1m() {
    static const BookExportInput book = makeBook(200, 5, 1000);
    return book;
}

// Copies the shared book fields through the base class, then encodes a plain cover as PNG into the
// EPUB's own field.
EpubInput epubOf(const BookExportInput& in) {
    EpubInput e;
    static_cast<BookExportInput&>(e) = in;
    QImage image(600, 900, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QBuffer buffer(&e.coverImage);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return e;
}

void BM_Epub(benchmark::State& state, const BookExportInput& (*book)()) {
    // Compares function pointers, without building a book; only the smaller book gets a labelled
    // row.
    state.SetLabel(book == book150k ? "row=EPUB 150,000 words, in memory;side=ours;like=no" : "");
    // The copy and the cover are made ahead of the loop, so only the generator is timed.
    const EpubInput in = epubOf(book());
    for (auto _ : state) benchmark::DoNotOptimize(EpubGenerator::generate(in));
}

void BM_Docx(benchmark::State& state, const BookExportInput& (*book)()) {
    state.SetLabel(book == book150k ? "row=DOCX 150,000 words, in memory;side=ours;like=no" : "");
    const BookExportInput& in = book();
    for (auto _ : state) benchmark::DoNotOptimize(DocxGenerator::generate(in));
}

}  // namespace

BENCHMARK_CAPTURE(BM_Epub, words150k, book150k)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Docx, words150k, book150k)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Epub, words1m, book1m)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Docx, words1m, book1m)->Unit(benchmark::kMillisecond);

// Takes out this program's own two options and hands the rest to the benchmark library. The
// benchmarks still run after a file is written; a failed write ends the program with 1.
int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--markdown=", 11) == 0) {
            QFile f(QString::fromLocal8Bit(argv[i] + 11));
            if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray::fromStdString(bookAsMarkdown(book150k()))) < 0)
                return 1;
            continue;
        }
        if (std::strncmp(argv[i], "--book-json=", 12) == 0) {
            if (!bench_book_file::write(QString::fromLocal8Bit(argv[i] + 12),
                                        bench_book_file::bookFileJson(book150k(), "fantasy")))
                return 1;
            continue;
        }
        args.push_back(argv[i]);
    }
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
