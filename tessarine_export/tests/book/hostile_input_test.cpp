// Seeded random mutations of Delta texts and book records: every generator gives a valid file or
// a clear error, never a crash and never XML that a parser refuses.
#include "book/delta_convert.h"
#include "book/project_export_generator.h"
#include "docx/docx_generator.h"
#include "epub/epub_generator.h"

#include "book_fixtures.h"
#include "book_test_support.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <random>

using namespace tessarine_export;
using namespace book_test;

namespace {

const char* kSeeds[] = {
    R"J([{"insert":"Bold","attributes":{"bold":true,"footnote":"n"}},{"insert":"\n","attributes":{"header":2,"align":"center"}}])J",
    R"J([{"insert":"a\nb\n","attributes":{"list":"ordered","link":"https://x"}},{"insert":{"image":"i"}},{"insert":"tail"}])J",
    R"J([{"insert":"\u0000\u0001\uFFFF \u202E\u05E9 e\u0301","attributes":{"italic":true,"strike":true,"underline":true}}])J",
};

// Makes one to six random edits on its own copy of the text. It takes remainders of rng() rather
// than a standard distribution, because mt19937's numbers are fixed by the standard while a
// distribution's may differ between libraries.
std::string mutate(std::string s, std::mt19937& rng) {
    // JSON punctuation, markup characters, a control byte, digits and letters of JSON literals.
    // Bytes are drawn singly, so the multi-byte sequences here mostly land as broken UTF-8.
    static const std::string pool = "[]{}\":,\\\n\x01<>&'\xED\xA0\x80\xF0\x9F\x93\x9A 0123456789truefalsenull";
    const int edits = 1 + int(rng() % 6);
    // An erase can leave nothing, and rng() % s.size() would then divide by zero, so the loop also
    // ends on an empty text.
    for (int e = 0; e < edits && !s.empty(); ++e) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 4) {
            case 0:
                // erase stops at the end of the string: with at on the last byte and a count of 3,
                // one byte goes.
                s.erase(at, 1 + rng() % 3);
                break;
            case 1:
                s.insert(at, 1, pool[rng() % pool.size()]);
                break;
            case 2:
                s[at] = pool[rng() % pool.size()];
                break;
            default: {
                // Drawn one after the other so that every compiler makes the same texts.
                const std::size_t from = rng() % s.size();
                const std::size_t length = 1 + rng() % 8;
                s.insert(at, s.substr(from, length));
                break;
            }
        }
    }
    return s;
}

// True when a strict XML parser reads the whole text without an error.
bool wellFormed(const std::string& xml, std::string* why) {
    // atEnd() also turns true once the reader hits an error, so the loop in wellFormed ends on
    // malformed text too. why is written only on failure.
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    while (!reader.atEnd()) reader.readNext();
    if (reader.hasError()) *why = reader.errorString().toStdString();
    return !reader.hasError();
}

}  // namespace

TEST(HostileInputTest, MutatedDeltaNeverBreaksTheGenerators) {
    // The fixed seed makes a failing round repeat, and the messages print the mutated text.
    std::mt19937 rng(20261216);
    // With three seeds, each is mutated 100 times.
    for (int round = 0; round < 300; ++round) {
        const std::string delta = mutate(kSeeds[round % std::size(kSeeds)], rng);
        // A DeltaTypeError is an accepted answer to a mutated text; another exception type leaves
        // the try block and fails the test.
        try {
            (void)DeltaConvert::toMarkdown(delta);
            (void)DeltaConvert::toHtml(delta);
        } catch (const DeltaTypeError&) {
        }
        std::vector<std::string> notes;
        // The generator returns fragments, so the wrapper supplies the single root element and
        // declares the epub prefix. Without that declaration a prefixed attribute would itself be
        // an error.
        const std::string xhtml = "<body xmlns:epub=\"e\">" + EpubGenerator::_deltaToHtml(delta, &notes) +
                                  EpubGenerator::_footnotesSection(notes) + "</body>";
        std::string why;
        EXPECT_TRUE(wellFormed(xhtml, &why)) << why << "\n" << delta;
        std::string docx;
        std::vector<std::string> docxNotes;
        const std::optional<std::string> content = delta;
        DocxGenerator::_writeDelta(docx, &content, 360, "F", docxNotes, std::pair{std::string("F"), 3}, 2);
        EXPECT_TRUE(wellFormed("<w:body xmlns:w=\"w\">" + docx + "</w:body>", &why)) << why << "\n" << delta;
    }
}

TEST(HostileInputTest, MutatedBooksGiveValidPackages) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        BookExportInput in = richBook();
        for (auto& [id, content] : in.sceneContents) {
            // Scenes without content stay without it, so that path is exercised as well.
            if (content) content = mutate(*content, rng);
        }
        in.book.title = mutate(in.book.title + std::string(10000, 'T'), rng);
        EpubInput epub;
        // Assigning through the base reference copies the book part and leaves the fields
        // EpubInput adds untouched.
        static_cast<BookExportInput&>(epub) = in;
        epub.coverImage = imageBytes(10, 10, "PNG");
        const auto parts = zipEntries(EpubGenerator::generate(epub));
        const auto docx = zipEntries(DocxGenerator::generate(in));
        // Placed after both generate calls, so a throw or crash in the first round still fails
        // where python3 is absent.
        if (tool("python3").isEmpty()) GTEST_SKIP() << "python3 is not installed";
        for (const auto* archive : {&parts, &docx}) {
            for (const auto& [name, text] : *archive) {
                if (name.find(".xhtml") == std::string::npos && name.find(".xml") == std::string::npos &&
                    name.find(".opf") == std::string::npos && name.find(".rels") == std::string::npos)
                    continue;
                std::string why;
                EXPECT_TRUE(wellFormed(text, &why)) << name << ": " << why;
            }
        }
    }
}

TEST(HostileInputTest, HugeAndBrokenImages) {
    // A PNG header that claims a giant picture is embedded as it is, never decoded.
    QByteArray giant = imageBytes(4, 4, "PNG");
    // A PNG's width is four big-endian bytes at offset 16. Setting the upper two to 00 01 turns 4
    // into 65536 + 4 = 65540; the header's checksum is left as it was.
    giant[16] = char(0x00);
    giant[17] = char(0x01);  // width 65536+
    EpubInput e;
    static_cast<BookExportInput&>(e) = emptyBook();
    e.coverImage = giant;
    EXPECT_NO_THROW(EpubGenerator::generate(e));
    // Garbage that claims to be a bitmap is refused with the message.
    e.coverImage = QByteArray("BM") + QByteArray(100, '\xff');
    EXPECT_THROW(EpubGenerator::generate(e), EpubError);
    BookExportInput d = richBook();
    d.format.sceneBreakStyle = SceneBreakStyle::custom;
    // A bare PNG signature and ten zero bytes: it starts like a picture but holds no usable
    // header, and the DOCX must still be written.
    d.sceneBreakImage = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(10, '\0');
    EXPECT_NO_THROW(DocxGenerator::generate(d));
}

// Scene content nested 100,000 deep (a list in a list …, or attributes in attributes) ends the
// export with a clear message under a memory limit, never a crash.
TEST(HostileInputTest, DeeplyNestedContentIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr int kDepth = 100'000;
    const std::string head = R"J({"book":{"id":"00000000-0000-4000-8000-000000000001","title":"Deep"},)J"
                             R"J("chapters":[{"id":"00000000-0000-4000-8000-000000000002","title":"One",)J"
                             R"J("scenes":[{"id":"00000000-0000-4000-8000-000000000003","content":)J";
    // Valid JSON made only of brackets, so it is the depth and not the syntax that gets refused.
    const std::string lists = std::string(kDepth, '[') + std::string(kDepth, ']');
    std::string attributes = R"J([{"insert":"x","attributes":)J";
    for (int i = 0; i < kDepth; ++i) attributes += R"J({"a":)J";
    // Closes the 100,000 inner objects around the 1, then the op and the list.
    attributes += "1" + std::string(kDepth, '}') + "}]";
    for (const std::string& content : {lists, attributes}) {
        const QString book = dir.filePath(QStringLiteral("deep.json"));
        ASSERT_TRUE(writeFile(book, QByteArray::fromStdString(head + content + "}]}]}")));
        for (const char* extension : {"md", "epub"}) {
            // The tool runs as a child process, so a stack overflow there would be seen as an exit
            // status instead of ending the tests.
            QProcess p;
            // Runs in the child before the tool starts, so the 4 GiB address space limit does not
            // touch the test process.
            p.setChildProcessModifier([] {
                const rlimit memory{4ull << 30, 4ull << 30};
                setrlimit(RLIMIT_AS, &memory);
            });
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(QStringLiteral(TESSARINE_BOOK_EXPORT), {book, dir.filePath(QStringLiteral("out.") + QLatin1String(extension))});
            ASSERT_TRUE(p.waitForFinished(120000));
            // Tells a crash from a refusal: exitCode() means something only after a normal exit.
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << extension;
            EXPECT_EQ(p.exitCode(), 1) << extension;
            EXPECT_TRUE(p.readAll().contains("\"content\" is nested more than 256 levels deep.")) << extension;
        }
    }
}
