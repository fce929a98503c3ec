// The prose PDF of a print book: a 300-page 6 × 9 novel (about 75,000 words, drop caps,
// footnotes) and a 1,000,000-word one. With BOOK_PDF_DUMP=<file> it also writes the 300-page
// book's chapters as JSON, so compare.py can give LibreOffice the same text, and with
// BOOK_PDF_BOOK_FILE=<file> the same book as tessarine-book-export's book file.
// Fair: compare.py times tessarine-book-export on that file and LibreOffice converting a DOCX of
// the same text, both whole processes from start to exit, and each one's start-up apart; the
// figures here are in memory only.
#include "bench_book_file.h"
#include "format/book_format_settings.h"
#include "pdf/font_bytes_loader.h"
#include "protocol/definitions/book_format.h"
#include "prose_pdf/pdf_generator.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>

using namespace tessarine_export;
using namespace tessarine_client;

namespace {

// One book in two forms: `contents` holds the scene operations by scene id for the generator,
// `dump` the same paragraphs as plain JSON.
struct BenchBook {
    Book book;
    std::vector<Chapter> chapters;
    SceneContents contents;
    QJsonArray dump;
};

// Deterministic prose: words of 2 to 9 letters, sentences of 8 to 20 words, paragraphs of 4 to
// 8 sentences, a footnote every few paragraphs.
BenchBook makeBook(int totalWords, int chapterCount) {
    BenchBook b;
    b.book.title = "The Bench Book";
    quint32 seed = 12345;
    // Gives 0 to n - 1, for n above zero. The unsigned seed wraps at 32 bits by design, and its
    // low 8 bits are dropped because they repeat after short periods in a generator of this kind.
    const auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(n));
    };
    // 75,000 words in 24 chapters give 75000 / 72 = 1041 words a scene. A scene ends only after a
    // whole sentence, so it can run up to 19 words over.
    const int perScene = totalWords / (chapterCount * 3);
    int uuid = 0;
    // A counter instead of random ids: chapter 1 gets 1, its scenes 2 to 4, chapter 2 gets 5. Two
    // books made with the same arguments therefore match in their ids too.
    const auto newId = [&uuid] {
        return UuidValue::parse(
            QStringLiteral("00000000-0000-4000-8000-%1").arg(++uuid, 12, 10, QLatin1Char('0')).toStdString());
    };
    for (int c = 0; c < chapterCount; ++c) {
        Chapter ch;
        ch.id = newId();
        ch.title = "Chapter " + std::to_string(c + 1);
        ch.sortOrder = c;
        RecordList<Scene> scenes;
        QJsonArray sceneDump;
        for (int s = 0; s < 3; ++s) {
            Scene sc;
            sc.id = newId();
            sc.sortOrder = s;
            nlohmann::ordered_json ops = nlohmann::ordered_json::array();
            QJsonArray paragraphs;
            int words = 0, paragraph = 0;
            while (words < perScene) {
                std::string text;
                const int sentences = 4 + next(5);
                // The limit is tested between sentences, so the last paragraph may have fewer than
                // four but no sentence is broken off.
                for (int k = 0; k < sentences && words < perScene; ++k) {
                    const int len = 8 + next(13);
                    for (int w = 0; w < len; ++w, ++words) {
                        std::string word;
                        const int letters = 2 + next(8);
                        for (int l = 0; l < letters; ++l) word += char('a' + next(26));
                        // Makes the first letter a capital: in ASCII 'h' is 104 and 'H' is 72. A
                        // word has at least two letters, so there is a first one.
                        if (w == 0) word[0] = char(word[0] - 32);
                        text += word + (w + 1 == len ? ". " : " ");
                    }
                }
                ops.push_back({{"insert", text}});
                QString note;
                // The count starts anew in each scene, so notes fall on its paragraphs 7, 14 and
                // so on, and a scene with fewer than seven has none. Elsewhere `note` stays empty
                // and is dumped as such.
                if (++paragraph % 7 == 0) {
                    note = QStringLiteral("A note on paragraph %1.").arg(paragraph);
                    ops.push_back({{"insert", "*"}, {"attributes", {{"footnote", note.toStdString()}}}});
                }
                // Closes the paragraph after the note mark, so that the mark belongs to this
                // paragraph and not the next.
                ops.push_back({{"insert", "\n"}});
                paragraphs.append(QJsonObject{{QStringLiteral("text"), QString::fromStdString(text)},
                                              {QStringLiteral("note"), note}});
            }
            b.contents[sc.id] = ops.dump();
            scenes.push_back(sc);
            sceneDump.append(paragraphs);
        }
        ch.scenes = scenes;
        b.chapters.push_back(ch);
        b.dump.append(QJsonObject{{QStringLiteral("title"), QString::fromStdString(ch.title)},
                                  {QStringLiteral("scenes"), sceneDump}});
    }
    return b;
}

// The saved format record, as the book file carries it.
nlohmann::ordered_json printSixByNineRecord() {
    return {{"authorId", "00000000-0000-4000-8000-00000000a001"},
            {"name", "Print 6 x 9"},
            {"trimSize", "6x9"},
            {"mirrorMargins", true},
            {"marginInsidePt", 90.0},
            {"marginOutsidePt", 54.0},
            {"runningHeaderEnabled", true},
            {"pageNumberPosition", "footerOuter"},
            {"frontMatterRomanNumerals", true},
            {"dropCapEnabled", true},
            {"baseFontSizePt", 10.5},
            {"lineHeight", 1.3}};
}

// Goes through the record's JSON reader rather than setting fields directly, as a format read from
// a file would.
BookFormatSettings printSixByNine() {
    return BookFormatSettings::fromBookFormat(BookFormat::fromJson(printSixByNineRecord()));
}

// Leaves `in.format` at its default: the format goes into the file as the preset name and the
// record. Returns false when the file can't be written.
bool writeBookFile(const QString& path, const BenchBook& b) {
    BookExportInput in;
    in.author = "Bench Author";
    in.book = b.book;
    in.chapters = b.chapters;
    in.sceneContents = b.contents;
    return bench_book_file::write(path, bench_book_file::bookFileJson(in, "classicFiction", printSixByNineRecord()));
}

// Static, because the generator's options hold only a pointer to it; it is made once and serves
// each run.
const RootBundleFontLoader& fonts() {
    static const RootBundleFontLoader l(QStringLiteral(TESSARINE_ASSETS_DIR));
    return l;
}

// The book and its format are made before the loop, so only the generator is timed. Page and byte
// counts are those of the last iteration.
void run(benchmark::State& state, int words, int chapters) {
    const BenchBook book = makeBook(words, chapters);
    const BookFormatSettings format = printSixByNine();
    PdfGenerator::Options options;
    options.fonts = &fonts();
    int pages = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        const ProsePdfResult r =
            PdfGenerator::generateResult(QStringLiteral("Bench Author"), book.book, book.chapters, format, {}, false,
                                         {}, std::nullopt, book.contents, std::nullopt, options);
        pages = r.pageCount;
        bytes = r.bytes.size();
        benchmark::DoNotOptimize(r.bytes.data());
    }
    rusage usage{};
    // The peak is the whole process's since its start, so it takes in the making of the book and
    // any benchmark that ran earlier.
    getrusage(RUSAGE_SELF, &usage);
    state.counters["pages"] = pages;
    // The number asked for, not a count of the words written.
    state.counters["words"] = words;
    state.counters["pdf_MB"] = double(bytes) / 1e6;
    // Linux gives the peak in kilobytes, hence 1024 here, while the PDF's size above is in
    // millions of bytes.
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_PrintBook300Pages(benchmark::State& state) {
    state.SetLabel("row=PDF 300 pages, in memory;side=ours;like=no");
    // The same arguments as in main, so that the written files hold the text timed here. Change
    // them together.
    run(state, 75000, 24);
}
BENCHMARK(BM_PrintBook300Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MillionWordBook(benchmark::State& state) { run(state, 1000000, 120); }
BENCHMARK(BM_MillionWordBook)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform when it is made. A
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (const QString dump = qEnvironmentVariable("BOOK_PDF_DUMP"); !dump.isEmpty()) {
        QFile f(dump);
        if (f.open(QIODevice::WriteOnly))
            f.write(QJsonDocument(makeBook(75000, 24).dump).toJson(QJsonDocument::Compact));
    }
    if (const QString file = qEnvironmentVariable("BOOK_PDF_BOOK_FILE"); !file.isEmpty()) {
        // A book file that can't be written ends the program before any benchmark runs.
        if (!writeBookFile(file, makeBook(75000, 24))) return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
