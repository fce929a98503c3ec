// Seeded random mutations of small valid inputs (bit flips, cuts, splices, repeats) through every
// reader: each result is sections, a project or nothing, or a ReadError with a message; never a
// crash, a hang or another exception. The seed is fixed, so a failure replays.

#include "common/read_error.h"
#include "docx_fixture.h"
#include "features/import/readers/docx_parser.h"
#include "features/import/readers/markdown_parser.h"
#include "features/import/readers/rtf_to_rich.h"
#include "features/import/readers/scrivener_parser.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace tessarine_studio;
using tessarine_export::ReadError;

namespace {

constexpr int kInputsPerReader = 2000;

QByteArray mutate(const QByteArray& seed, const std::vector<QByteArray>& others, QRandomGenerator& rng) {
    QByteArray out = seed;
    const int steps = 1 + int(rng.bounded(4));
    for (int s = 0; s < steps; ++s) {
        const auto pos = [&] { return out.isEmpty() ? 0 : qsizetype(rng.bounded(quint32(out.size()))); };
        switch (rng.bounded(6)) {
            case 0:  // flip bits
                if (!out.isEmpty()) out[pos()] = char(out[pos()] ^ char(1u << rng.bounded(8)));
                break;
            case 1:  // cut the tail
                out.truncate(pos());
                break;
            case 2: {  // remove a slice
                const qsizetype at = pos();
                out.remove(at, qsizetype(rng.bounded(64)));
                break;
            }
            case 3: {  // splice in a slice of another input
                const QByteArray& other = others[rng.bounded(quint32(others.size()))];
                if (other.isEmpty()) break;
                const qsizetype from = qsizetype(rng.bounded(quint32(other.size())));
                out.insert(pos(), other.mid(from, qsizetype(rng.bounded(128))));
                break;
            }
            case 4: {  // repeat a slice
                const qsizetype at = pos();
                const QByteArray slice = out.mid(at, qsizetype(1 + rng.bounded(16)));
                out.insert(at, slice.repeated(int(1 + rng.bounded(64))));
                break;
            }
            default:  // an interesting byte
                static const char bytes[] = {'\0', '{',  '}',  '\\', '<', '>',       '*',
                                             '_',  '\n', '\r', '#',  '&', char(0xff)};
                out.insert(pos(), bytes[rng.bounded(quint32(sizeof bytes))]);
                break;
        }
    }
    return out;
}

template <typename Read>
void fuzz(const std::vector<QByteArray>& seeds, quint32 seed, Read read) {
    QRandomGenerator rng(seed);
    int errors = 0;
    for (int i = 0; i < kInputsPerReader; ++i) {
        const QByteArray input = mutate(seeds[rng.bounded(quint32(seeds.size()))], seeds, rng);
        try {
            read(input);
        } catch (const ReadError& e) {
            ++errors;
            EXPECT_FALSE(e.message().isEmpty());
        } catch (const std::exception& e) {
            ADD_FAILURE() << "input " << i << " threw " << e.what();
        }
    }
    // Most mutations still read: the test is not only exercising the error paths.
    EXPECT_LT(errors, kInputsPerReader);
}

const QByteArray kRtf =
    "{\\rtf1\\ansi\\uc0{\\fonttbl\\f0 Helvetica;}{\\*\\expandedcolortbl;;}\\pard\\f0 "
    "\\b Title\\b0\\par Some {\\i italic} text \\u8220 quoted\\u8221 \\'93x\\'94\\par"
    "{\\field{\\*\\fldinst HYPERLINK}{\\fldrslt link}}\\tab end\\line\\ul u\\ulnone}";

}  // namespace

TEST(ReaderMutation, DocxDocumentPart) {
    const QByteArray body = docx_fixture::para("Chapter", "Heading1") +
                            "<w:p><w:r><w:rPr><w:b/><w:i w:val=\"0\"/></w:rPr><w:t>bold</w:t><w:tab/><w:br/></w:r>"
                            "<w:hyperlink><w:r><w:t>link</w:t></w:r></w:hyperlink></w:p>"
                            "<w:tbl><w:tr><w:tc>" +
                            docx_fixture::para("cell") + "</w:tc></w:tr></w:tbl>" +
                            "<w:p><w:pPr><w:outlineLvl w:val=\"1\"/></w:pPr><w:r><w:t>Scene</w:t></w:r></w:p>";
    const std::vector<QByteArray> seeds = {docx_fixture::documentXml(body)};
    // Mutated inside the archive, so the XML reader sees the damage rather than the archive reader.
    fuzz(seeds, 40101, [](const QByteArray& xml) {
        const auto sections = DocxParser::parse(zip_fixture::build({{"word/document.xml", xml}}));
        for (const auto& s : sections) EXPECT_FALSE(s.deltaJson.isEmpty());
    });
}

TEST(ReaderMutation, DocxArchive) {
    const std::vector<QByteArray> seeds = {
        docx_fixture::docx(docx_fixture::para("One", "Heading1") + docx_fixture::para("text"),
                           docx_fixture::style("Heading1", "heading 1"))};
    fuzz(seeds, 40102, [](const QByteArray& bytes) { DocxParser::parse(bytes); });
}

TEST(ReaderMutation, Markdown) {
    const std::vector<QByteArray> seeds = {
        "---\ntitle: x\n---\n# One\nSome ***bold italic*** and __bold__ text\n\n## Two\n- list _it_ "
        "~~s~~\n***\nmore\r\n",
        "plain text\n\n> quote **b**\n### Deep ###\n"};
    fuzz(seeds, 40103, [](const QByteArray& bytes) {
        const QString text = QString::fromUtf8(bytes);
        for (const auto& s : MarkdownParser::parseFile(text, QStringLiteral("f.md")))
            for (const QString& scene : MarkdownParser::splitOnHr(s.content))
                EXPECT_TRUE(MarkdownParser::toRichDelta(scene).endsWith(QStringLiteral(R"({"insert":"\n"}])")));
        MarkdownParser::parseFiles({{QString::fromUtf8(bytes.left(40)), text}});
    });
}

TEST(ReaderMutation, Rtf) {
    fuzz({kRtf}, 40104, [](const QByteArray& bytes) {
        EXPECT_TRUE(RtfToRich::convert(bytes).endsWith(QStringLiteral(R"({"insert":"\n"}])")));
    });
}

TEST(ReaderMutation, ScrivenerProjectFile) {
    const QByteArray uuid = "0F1E2D3C-0000-4000-8000-000000000001";
    const QByteArray scrivx =
        "<?xml version=\"1.0\"?><ScrivenerProject><Binder><BinderItem UUID=\"D\" "
        "Type=\"DraftFolder\"><Title>Draft</Title>"
        "<Children><BinderItem UUID=\"" +
        uuid +
        "\" Type=\"Text\"><Title>One</Title></BinderItem>"
        "<BinderItem UUID=\"F\" Type=\"Folder\"><Title>Ch</Title><Children><BinderItem UUID=\"" +
        uuid +
        "\" Type=\"Text\"><Title>Two</Title></BinderItem></Children></BinderItem></Children></BinderItem>"
        "<BinderItem UUID=\"R\" Type=\"ResearchFolder\"><Children/></BinderItem></Binder></ScrivenerProject>";
    fuzz({scrivx}, 40105, [&](const QByteArray& bytes) {
        ScrivenerParser::parse(
            zip_fixture::build({{"P.scrivx", bytes}, {"Files/Data/" + uuid + "/content.rtf", kRtf}}));
    });
}

TEST(ReaderMutation, ScrivenerArchive) {
    const QByteArray uuid = "0F1E2D3C-0000-4000-8000-000000000001";
    const QByteArray zip = zip_fixture::build(
        {{"N.scriv/N.scrivx",
          "<ScrivenerProject><Binder><BinderItem Type=\"DraftFolder\"><Children><BinderItem UUID=\"" + uuid +
              "\" Type=\"Text\"><Title>One</Title></BinderItem></Children></BinderItem></Binder></ScrivenerProject>"},
         {"N.scriv/Files/Data/" + uuid + "/content.rtf", kRtf},
         {"N.scriv/Files/Data/" + uuid + "/synopsis.txt", "A synopsis."}});
    fuzz({zip}, 40106, [](const QByteArray& bytes) { ScrivenerParser::parse(bytes); });
}
