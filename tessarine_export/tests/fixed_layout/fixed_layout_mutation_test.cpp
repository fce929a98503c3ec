/*
 * Feeds randomly damaged books to the EPUB and PDF writers and accepts two outcomes: a refusal by
 * an expected exception, or a file that passes the XML or PDF stream check. Mutator makes the
 * damage, either in the fields of a built document or in raw JSON bytes. Each test copies a good
 * base, damages the copy a few times and hands it to the writers. Seeds are fixed and failure
 * messages carry seed and round, so a failing round can be found again. An exception of another
 * type escapes and fails the test.
 */
#include "fixed_layout/comic_book_epub_generator.h"
#include "fixed_layout/comic_book_json.h"
#include "fixed_layout/comic_book_pdf_generator.h"
#include "fixed_layout/picture_book_epub_generator.h"

#include "fixed_layout_checks.h"
#include "fixed_layout_fixtures.h"
#include "picture_book_fixtures.h"

#include "protocol/errors.h"

#include "pdf_stream_problem.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace fixed_layout_test;

namespace {

// Source of all random choices in a test. Results depend on the order of calls, so one instance is
// used through all rounds.
class Mutator {
public:
    explicit Mutator(unsigned seed) : rng_(seed) {}

    // Gives 0 to n - 1. The range must not be empty, so n has to be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Values that upset layout arithmetic: not a number, both infinities, negative zero, and
    // magnitudes that vanish or overflow when multiplied, beside a few plain ones.
    double number() {
        const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(), -1, 0, 1e-300, 1e300, -0.0, 0.5, 2, 1e6};
        return values[pick(int(std::size(values)))];
    }

    // Strings that are awkward in XML, in fonts or as colours: markup characters, a right-to-left
    // override, control characters, bytes that are not UTF-8, and the ends of CDATA and comment
    // sections. About one call in twelve gives 10000 letters instead, to strain line breaking and
    // fitting.
    std::string text() {
        const char* values[] = {"", " ", "& < > \" ' \u202E", "\x01\x02\x1F", "\xE4\xBD\xA0\xE5\xA5\xBD",
                                "\xF0\x9F\x92\xA5", "\xFF\xFE bad utf-8", "#zzz", "a\nb\nc", "]]>--><!--"};
        if (pick(12) == 0) return std::string(10000, 'W');
        return values[pick(int(std::size(values)))];
    }

    // Changes one thing in place. The document needs at least one page and one asset, and the page
    // at least one element, since pick is called on their counts; only an empty panel list is
    // allowed for.
    void mutate(ComicBookExportDocument& d) {
        auto& page = d.pages[size_t(pick(int(d.pages.size())))];
        switch (pick(14)) {
            case 0: if (!page.panels.empty()) page.panels[size_t(pick(int(page.panels.size())))].x = number(); break;
            case 1: if (!page.panels.empty()) page.panels[size_t(pick(int(page.panels.size())))].rotationDegrees = number(); break;
            case 2: if (!page.panels.empty()) page.panels[size_t(pick(int(page.panels.size())))].cornerRadius = number(); break;
            // The element is chosen whatever its type, so artwork can receive text and lettering
            // can receive a crop.
            case 3: page.elements[size_t(pick(int(page.elements.size())))].text = text(); break;
            case 4: page.elements[size_t(pick(int(page.elements.size())))].fontSize = number(); break;
            case 5: page.elements[size_t(pick(int(page.elements.size())))].cropX = number(); break;
            case 6: page.elements[size_t(pick(int(page.elements.size())))].cropWidth = number(); break;
            case 7: page.elements[size_t(pick(int(page.elements.size())))].id = text(); break;
            case 8: page.elements[size_t(pick(int(page.elements.size())))].tailX = number(); break;
            case 9: page.elements[size_t(pick(int(page.elements.size())))].outlineWidth = number(); break;
            case 10: page.elements[size_t(pick(int(page.elements.size())))].fill = text(); break;
            case 11: {
                auto& a = d.assets[size_t(pick(int(d.assets.size())))];
                // pick stays below the size, so the picture always loses at least its last byte
                // and may end up empty. One that is already empty is left alone.
                if (a.bytes && !a.bytes->isEmpty()) a.bytes = a.bytes->left(pick(int(a.bytes->size())));
                break;
            }
            case 12: d.assets[size_t(pick(int(d.assets.size())))].id = text(); break;
            default: d.title = text(); break;
        }
    }

    // A few bytes of the JSON text replaced, dropped or repeated.
    QByteArray mutate(QByteArray json) {
        // One to four edits, each on the result of the one before. Removal can empty the text, and
        // then there is no position left to pick.
        for (int n = 1 + pick(4); n > 0 && !json.isEmpty(); --n) {
            const int at = pick(int(json.size()));
            switch (pick(3)) {
                case 0: json[at] = char(pick(256)); break;
                case 1: json.remove(at, 1 + pick(8)); break;
                // Repeats a stretch in place: position 2 and length 3 turn abcdef into abcdecdef.
                // Near the end, mid returns only what is left.
                default: json.insert(at, json.mid(at, 1 + pick(16))); break;
            }
        }
        return json;
    }

private:
    // Every pick advances this one generator, so adding or removing a pick changes all later
    // rounds of a seed. The standard does not fix how distributions map its numbers, so another
    // standard library may give other rounds.
    std::mt19937 rng_;
};

// Either the writers refuse it, or what they write is sound.
void expectSoundOrRefused(const ComicBookExportDocument& d, const std::string& what) {
    // Each writer has its own try block, so a refusal by the EPUB writer does not skip the PDF.
    try {
        const QByteArray epub = ComicBookEpubGenerator::generate(d, testFonts());
        tessarine_export::ArchiveReader reader(epub);
        for (const auto& e : reader.entries()) {
            // The suffix has no dot, so it matches .xhtml as well as .html.
            if (e.name.endsWith(QLatin1String("html")) || e.name.endsWith(QLatin1String(".opf")) ||
                e.name.endsWith(QLatin1String(".xml"))) {
                EXPECT_EQ(xmlProblem(reader.read(e.name)), "") << what << " " << e.name.toStdString();
            }
        }
    } catch (const FixedLayoutStateError&) {
    }
    try {
        const QByteArray pdf = ComicBookPdfGenerator::generate(d, testFonts(), true);
        EXPECT_EQ(pdfStreamProblem(pdf), "") << what;
    } catch (const FixedLayoutStateError&) {
    }
}

}  // namespace

TEST(FixedLayoutMutationTest, MutatedDocumentsGiveSoundFilesOrErrors) {
    const unsigned seed = 20261218;
    Mutator m(seed);
    const ComicBookExportDocument base = sampleComic();
    for (int round = 0; round < 40; ++round) {
        // Starts from the undamaged book again, so a round holds only its own one to four
        // mutations.
        ComicBookExportDocument d = base;
        for (int n = 1 + m.pick(4); n > 0; --n) m.mutate(d);
        expectSoundOrRefused(d, "seed " + std::to_string(seed) + " round " + std::to_string(round));
    }
}

TEST(FixedLayoutMutationTest, MutatedDocumentFilesGiveSoundFilesOrErrors) {
    const unsigned seed = 68;
    Mutator m(seed);
    // One 60 x 60 picture serves both assets, though the first is recorded as 600 x 600.
    const QByteArray png = imageBytes(60, 60, "PNG").toBase64();
    const QByteArray json = R"({"id":"d","title":"T","language":"en","trimWidthPt":300,"trimHeightPt":400,"bleedPt":9,
      "coverAssetId":"c","assets":[{"id":"a","pixelWidth":600,"pixelHeight":600,"altText":"x","base64":")" + png +
                            R"("},{"id":"c","pixelWidth":60,"pixelHeight":60,"altText":"c","base64":")" + png + R"("}],
      "pages":[{"id":"p","panels":[{"id":"q","readingOrder":0,"x":0.1,"y":0.1,"width":0.8,"height":0.8}],
        "elements":[{"id":"e","panelId":"q","type":"artwork","assetId":"a","readingOrder":0,"x":0,"y":0,"width":1,"height":1},
                    {"id":"f","panelId":"q","type":"balloon","text":"Hi","readingOrder":1,"x":0.1,"y":0.1,"width":0.3,"height":0.2}]}]})";
    int read = 0;
    for (int round = 0; round < 60; ++round) {
        const QByteArray mutated = m.mutate(json);
        ComicBookExportDocument d;
        try {
            // Both pictures are embedded as Base64, so the callback has no file to offer.
            d = readComicBookJson(mutated, [](const std::string&) { return std::nullopt; });
        } catch (const ComicBookJsonError&) {
            continue;
        }
        ++read;
        expectSoundOrRefused(d, "seed 68 round " + std::to_string(round));
    }
    // Most mutations break the JSON; some must get through to the writers.
    EXPECT_GT(read, 0);
}

// The stored texts of a picture book's elements, its colours and its pictures, mutated: the
// writers refuse the book (a blocking finding, an element's text of the wrong kind) or write a
// sound file.
TEST(FixedLayoutMutationTest, MutatedPictureBooksGiveSoundFilesOrErrors) {
    const unsigned seed = 69;
    Mutator m(seed);
    const PictureBookCase base = fixtureBook();
    const auto fonts = testFonts();
    int written = 0;
    for (int round = 0; round < 30; ++round) {
        PictureBookCase c = base;
        for (int n = 1 + m.pick(3); n > 0; --n) {
            // Only the first page of the chosen spread is touched.
            auto& page = c.spreads[m.pick(int(c.spreads.size()))].pages->at(0);
            auto& e = page.elements->at(m.pick(int(page.elements->size())));
            switch (m.pick(5)) {
                case 0: e.geometryJson = m.mutate(QByteArray::fromStdString(e.geometryJson)).toStdString(); break;
                case 1: e.payloadJson = m.mutate(QByteArray::fromStdString(e.payloadJson)).toStdString(); break;
                case 2: page.backgroundColor = m.text(); break;
                case 3: {
                    // The pictures are held in a map, which has no index, so the iterator is
                    // stepped to a random entry.
                    auto it = c.bytes.begin();
                    std::advance(it, m.pick(int(c.bytes.size())));
                    it->second = it->second.left(m.pick(int(it->second.size())));
                    break;
                }
                // Changes the type but not the payload, so an image payload can end up under a
                // text element and the other way round.
                default: e.type = m.pick(2) ? "text" : "image"; break;
            }
        }
        const std::string what = "seed 69 round " + std::to_string(round);
        try {
            const QByteArray pdf = PictureBookPdfGenerator::generate(c.bytes, c.assets, c.document, true, c.spreads, &fonts);
            EXPECT_EQ(pdfStreamProblem(pdf), "") << what;
            // Counts PDFs only, and only after generate has returned; a refusal jumps past it.
            ++written;
        } catch (const FixedLayoutStateError&) {
        }
        try {
            const QByteArray epub = PictureBookEpubGenerator::generate(c.bytes, c.assets, c.document, c.spreads, &fonts);
            tessarine_export::ArchiveReader reader(epub);
            for (const auto& entry : reader.entries()) {
                if (entry.name.endsWith(QLatin1String("html")) || entry.name.endsWith(QLatin1String(".opf"))) {
                    EXPECT_EQ(xmlProblem(reader.read(entry.name)), "") << what << " " << entry.name.toStdString();
                }
            }
        } catch (const FixedLayoutStateError&) {
        } catch (const tessarine_client::TypeError&) {
        }
    }
    // Without this the test would still pass if the PDF writer refused every book.
    EXPECT_GT(written, 0);
}
