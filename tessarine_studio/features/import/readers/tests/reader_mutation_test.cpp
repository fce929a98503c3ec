// Seeded random mutations of small valid inputs (bit flips, cuts, splices, repeats) through every
// reader: each result is sections, a project or nothing, or a ReadError with a message; never a
// crash, a hang or another exception. The seed is fixed, so a failure replays.

#include "common/read_error.h"
#include "docx_fixture.h"
#include "features/import/readers/delta_text.h"
#include "features/import/readers/docx_parser.h"
#include "features/import/readers/markdown_parser.h"
#include "features/import/readers/rtf_to_rich.h"
#include "features/import/readers/scrivener_parser.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <nlohmann/json.hpp>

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

// What a full JSON parser reads from a Delta: the "insert" strings of the list's objects, joined;
// nothing when the text is not JSON or not a list.
class ReferenceInserts : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool string(string_t& text) override {
        if (depth_ == 2 && inOp_ && key_ == "insert") joined += text;
        return value();
    }
    bool start_object(std::size_t) override {
        if (++depth_ == 2) inOp_ = inList_;
        key_.clear();
        return true;
    }
    bool end_object() override {
        --depth_;
        key_.clear();
        return true;
    }
    bool start_array(std::size_t) override {
        if (++depth_ == 1) inList_ = true;
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool key(string_t& name) override {
        if (depth_ == 2) key_ = name;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    std::string joined;

private:
    bool value() {
        if (depth_ == 2) key_.clear();
        return true;
    }
    int depth_ = 0;
    bool inList_ = false;
    bool inOp_ = false;
    std::string key_;
};

std::optional<QString> referenceJoined(const QByteArray& json) {
    qsizetype first = 0;
    while (first < json.size() && QChar::isSpace(uchar(json[first]))) ++first;
    if (first >= json.size() || json[first] != '[') return std::nullopt;
    ReferenceInserts reference;
    if (!nlohmann::json::sax_parse(json.constBegin(), json.constEnd(), &reference)) return std::nullopt;
    return QString::fromStdString(reference.joined);
}

}  // namespace

TEST(ReaderMutation, DocxDocumentPart) {
    const QByteArray body = docx_fixture::para("Chapter", "Heading1") +
                            "<w:p><w:r><w:rPr><w:b/><w:i w:val=\"0\"/></w:rPr><w:t>bold</w:t><w:tab/><w:br/></w:r>"
                            "<w:hyperlink><w:r><w:t>link</w:t></w:r></w:hyperlink></w:p>"
                            "<w:tbl><w:tr><w:tc>" +
                            docx_fixture::para("cell") + "</w:tc></w:tr></w:tbl>" +
                            "<w:p><w:pPr><w:outlineLvl w:val=\"1\"/></w:pPr><w:r><w:t>Scene</w:t></w:r></w:p>";
    // The crafted shapes in small: runs of alternating attributes, and one long paragraph.
    QByteArray runs;
    for (int i = 0; i < 200; ++i)
        runs += (i % 2) ? "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">ab cd </w:t></w:r>"
                        : "<w:r><w:t xml:space=\"preserve\">ef gh </w:t></w:r>";
    const std::vector<QByteArray> seeds = {
        docx_fixture::documentXml(body), docx_fixture::documentXml("<w:p>" + runs + "</w:p>"),
        docx_fixture::documentXml(docx_fixture::para(QByteArray("long paragraph &amp; more ").repeated(400)))};
    // Mutated inside the archive, so the XML reader sees the damage rather than the archive reader.
    fuzz(seeds, 40101, [](const QByteArray& xml) {
        const auto sections = DocxParser::parse(zip_fixture::build({{"word/document.xml", xml}}));
        for (const auto& s : sections) EXPECT_FALSE(s.deltaJson.isEmpty());
    });
}

// A numbering part mutated beside a document whose paragraphs refer to it.
TEST(ReaderMutation, DocxNumberingPart) {
    const QByteArray body = "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>"
                            "<w:r><w:t>item</w:t></w:r></w:p>";
    const std::vector<QByteArray> seeds = {
        "<?xml version=\"1.0\"?><w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/></w:lvl>"
        "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"bullet\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\">"
        "<w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"none\"/>"
        "</w:lvl></w:lvlOverride></w:num></w:numbering>"};
    fuzz(seeds, 40105, [&](const QByteArray& numbering) {
        const auto sections = DocxParser::parse(zip_fixture::build(
            {{"word/document.xml", docx_fixture::documentXml(body)}, {"word/numbering.xml", numbering}}));
        ASSERT_EQ(sections.size(), 1);
        EXPECT_EQ(sections[0].wordCount(), 1);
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
        "plain text\n\n> quote **b**\n### Deep ###\n",
        // A long paragraph in small.
        QByteArray("long paragraph **and** more ").repeated(400)};
    fuzz(seeds, 40103, [](const QByteArray& bytes) {
        const QString text = QString::fromUtf8(bytes);
        for (const auto& s : MarkdownParser::parseFile(text, QStringLiteral("f.md")))
            for (const QString& scene : MarkdownParser::splitOnHr(s.content)) {
                // Always a list of ops whose last one ends a line (a list item's carries attributes).
                const auto ops = nlohmann::json::parse(MarkdownParser::toRichDelta(scene).toStdString());
                EXPECT_TRUE(ops.is_array() && !ops.empty() && ops.back().value("insert", std::string()) == "\n");
            }
        MarkdownParser::parseFiles({{QString::fromUtf8(bytes.left(40)), text}});
    });
}

TEST(ReaderMutation, Rtf) {
    // With a long paragraph in small.
    fuzz({kRtf, "{\\rtf1\\ansi " + QByteArray("long paragraph {\\b and} more ").repeated(400) + "}"}, 40104,
         [](const QByteArray& bytes) {
             EXPECT_TRUE(RtfToRich::convert(bytes).endsWith(QStringLiteral(R"({"insert":"\n"}])")));
             for (const auto& s : RtfToRich::sections(bytes)) {
                 EXPECT_FALSE(s.title.isEmpty());
                 EXPECT_LE(s.title.size(), 61);
             }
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
    // One text shown by many binder items: counted once per item against the budget.
    QByteArray shared;
    for (int i = 0; i < 60; ++i)
        shared += "<BinderItem UUID=\"" + uuid + "\" Type=\"Text\"><Title>S" + QByteArray::number(i) + "</Title></BinderItem>";
    const QByteArray sharedScrivx = "<ScrivenerProject><Binder><BinderItem UUID=\"D\" Type=\"DraftFolder\"><Children>" +
                                    shared + "</Children></BinderItem></Binder></ScrivenerProject>";
    fuzz({scrivx, sharedScrivx}, 40105, [&](const QByteArray& bytes) {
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

// The counts read a Delta as a full JSON parser does: the same inserts, and nothing from a text
// that is not JSON, across escapes, surrogate pairs, nesting, broken UTF-8 and random damage.
TEST(ReaderMutation, DeltaCountsReadWhatAFullParserReads) {
    const std::vector<QByteArray> seeds = {
        R"([{"insert":"Harbour lights "},{"insert":"at dusk","attributes":{"bold":true}},{"insert":"\n"}])",
        R"( [ {"attributes":{"italic":true,"insert":"no"},"insert":"tab\there \"quoted\" back\\slash\/"} ,
            {"insert":{"image":"x.png"}},{"insert":"\u00e9t\u00E9 \ud83d\ude00 end\n"}] )",
        "[{\"insert\":\"caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x90\x9a\\n\"},{\"retain\":3},{\"insert\":\"\\n\"}]",
        R"([{"insert":"a"},[{"insert":"nested list, not an op"}],"loose",1,-2.5e+3,true,false,null,{}])",
        R"({"insert":"an object, not a list"})",
        R"([{"insert":"\ud800 lone high"}])",
        R"([{"insert":"\udc00 lone low"}])",
        "[{\"insert\":\"overlong \xc0\xaf\"}]",
        "[{\"insert\":\"surrogate in UTF-8 \xed\xa0\x80\"}]",
        R"([{"insert":"x"}] trailing)",
        R"([{"insert":"x",}])",
        R"([01])",
        "",
    };
    for (const QByteArray& seed : seeds) {
        // The studio hands over UTF-16 text: broken UTF-8 has become U+FFFD on the way.
        const QString text = QString::fromUtf8(seed);
        const auto expected = referenceJoined(text.toUtf8());
        const auto counts = delta_text::count(text);
        if (!expected) {
            EXPECT_EQ(counts.words + counts.chars, 0) << seed.toStdString();
            EXPECT_FALSE(delta_text::joinedText(text)) << seed.toStdString();
            continue;
        }
        EXPECT_EQ(delta_text::joinedText(text), *expected) << seed.toStdString();
        EXPECT_EQ(counts.words, delta_text::wordsIn(*expected)) << seed.toStdString();
        EXPECT_EQ(counts.chars, int(expected->size() - expected->count(u'\n'))) << seed.toStdString();
    }
    // The first two seeds read: the others are the ways a text fails.
    EXPECT_EQ(delta_text::count(QString::fromUtf8(seeds[0])).words, 4);
    EXPECT_EQ(delta_text::joinedText(QString::fromUtf8(seeds[1])),
              QStringLiteral("tab\there \"quoted\" back\\slash/\u00e9t\u00e9 \U0001F600 end\n"));
    EXPECT_EQ(delta_text::count(QString::fromUtf8(seeds[1])).chars, 39) << "the emoji counts two";

    // Damaged copies, through UTF-16 as above.
    QRandomGenerator rng(86060);
    int read = 0;
    for (int i = 0; i < kInputsPerReader * 2; ++i) {
        const QByteArray input = mutate(seeds[rng.bounded(quint32(seeds.size()))], seeds, rng);
        const QByteArray utf8 = QString::fromUtf8(input).toUtf8();
        const auto expected = referenceJoined(utf8);
        const auto counts = delta_text::count(QString::fromUtf8(utf8));
        if (!expected) {
            EXPECT_EQ(counts.words + counts.chars, 0) << "input " << i << ": " << utf8.toStdString();
            continue;
        }
        ++read;
        EXPECT_EQ(delta_text::joinedText(QString::fromUtf8(utf8)), *expected) << "input " << i << ": " << utf8.toStdString();
        EXPECT_EQ(counts.words, delta_text::wordsIn(*expected)) << "input " << i;
        EXPECT_EQ(counts.chars, int(expected->size() - expected->count(u'\n'))) << "input " << i;
    }
    EXPECT_GT(read, 100);
}

// The Delta writer writes what building the JSON tree and dumping it writes, byte for byte,
// across escapes, control characters, line ends, list items' line ends, attributes and surrogate
// pairs split between pieces, whether the pieces come as UTF-16 or as UTF-8.
TEST(ReaderMutation, DeltaWriterWritesWhatTheJsonTreeWrites) {
    const QString pieces[] = {
        QStringLiteral("plain"),  QStringLiteral(" "),          QStringLiteral("\""),   QStringLiteral("\\"),
        QStringLiteral("/"),      QStringLiteral("\n"),         QStringLiteral("a\nb"), QStringLiteral("\t\r\b\f"),
        QString(QChar(0x01)),     QString(QChar(0x1f)),         QString(QChar(0x7f)),   QStringLiteral("\u00e9t\u00e9"),
        QStringLiteral("\u2014"), QStringLiteral("\U0001F600"), QString(QChar(0xD83D)), QString(QChar(0xDE00)),
    };
    QRandomGenerator rng(58160);
    for (int round = 0; round < 400; ++round) {
        delta_text::DeltaWriter writer;
        delta_text::Ops ops = delta_text::Ops::array();
        // The reference: pieces join while their attributes are equal and neither is a line end.
        QString open;
        int openFlags = -1;
        bool openLineEnd = false;
        const auto closeOpen = [&] {
            if (openFlags >= 0)
                delta_text::appendInsert(ops, open, openFlags & 1, openFlags & 2, openFlags & 4, openFlags & 8);
            open.clear();
        };
        const int count = 1 + int(rng.bounded(12));
        for (int i = 0; i < count; ++i) {
            // Now and then a list item's line end, which stands alone.
            if (rng.bounded(6) == 0) {
                const bool ordered = rng.bounded(2);
                const int indent = int(rng.bounded(3));
                closeOpen();
                openFlags = -1;
                delta_text::appendListLineEnd(ops, ordered, indent);
                writer.listLineEnd(ordered, indent);
                continue;
            }
            const QString& piece = pieces[rng.bounded(quint32(std::size(pieces)))];
            const int flags = rng.bounded(3) == 0 ? int(rng.bounded(16)) : 0;
            const bool lineEnd = piece == u"\n";
            if (flags != openFlags || lineEnd || openLineEnd) {
                closeOpen();
                openFlags = flags;
                openLineEnd = lineEnd;
            }
            open += piece;
            // Whole characters may come as UTF-8 too.
            const bool whole = !piece.front().isSurrogate() || piece.size() == 2;
            if (whole && rng.bounded(2)) {
                const QByteArray utf8 = piece.toUtf8();
                writer.insertUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size())), flags & 1, flags & 2,
                                  flags & 4, flags & 8);
            } else {
                writer.insert(piece, flags & 1, flags & 2, flags & 4, flags & 8);
            }
        }
        closeOpen();
        EXPECT_EQ(writer.finish().toStdString(), delta_text::dump(ops)) << "round " << round;
        EXPECT_EQ(writer.finish(), QStringLiteral("[]")) << "the writer is empty after finishing";
    }
}
