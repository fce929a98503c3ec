// The Word reader's XML scanner: the tokens of well-formed documents, the reason and line of
// each fault, and agreement with Qt's XML reader on damaged copies of a Word document.

#include "features/import/readers/xml_scanner.h"

#include "docx_fixture.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QXmlStreamReader>

using namespace tessarine_studio;

namespace {

// Tokens as one line: <a k=v> for a start (with the attributes asked for), </a>, [text].
std::string tokens(std::string_view xml, std::initializer_list<std::string_view> attributes = {}) {
    XmlScanner scanner(xml);
    std::string out;
    for (;;) {
        // There is no default branch: the loop ends with the end token or with the exception that
        // next() throws on a fault.
        switch (scanner.next()) {
            case XmlScanner::Token::end:
                return out;
            case XmlScanner::Token::startElement:
                out += "<" + std::string(scanner.name());
                // Attributes come out in the order asked for, not the document's order, and absent
                // ones are left out, so one list can serve different documents.
                for (const std::string_view a : attributes)
                    if (scanner.hasAttribute(a)) out += " " + std::string(a) + "=" + scanner.attribute(a);
                out += ">";
                break;
            case XmlScanner::Token::endElement:
                out += "</" + std::string(scanner.name()) + ">";
                break;
            case XmlScanner::Token::text:
                out += "[" + std::string(scanner.text()) + "]";
                break;
        }
    }
}

// A copy of what XmlScanError carries, so that a test can compare it after the catch block.
struct Fault {
    QString reason;
    std::size_t line = 0;
    // Set when the scanner turns a document away by rule (a document type declaration, an entity,
    // too deep a nesting), and unset for plain syntax faults.
    bool refused = false;
};

// Scans the whole document and drops the tokens; none means that it was read to its end.
std::optional<Fault> faultOf(std::string_view xml) {
    try {
        tokens(xml);
    } catch (const XmlScanError& e) {
        return Fault{e.reason, e.line, e.refused};
    }
    return std::nullopt;
}

}  // namespace

TEST(XmlScanner, ReadsWellFormedDocuments) {
    // Some rules behind the expected lines: an empty tag gives a start and an end, comments and
    // white space around the root give nothing, and a CDATA section is a text token of its own. In
    // text, \r\n and a lone \r become \n; in an attribute's value, a tab or line break becomes a
    // space. "]]" is allowed in text as long as no ">" follows it directly.
    const std::pair<const char*, const char*> cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<a>x</a>", "<a>[x]</a>"},
        {"\xEF\xBB\xBF<a/>", "<a></a>"},
        {"<!-- before --><?pi data?><a><b/>t<![CDATA[<raw> & ]]>u</a> <!-- after -->\n",
         "<a><b></b>[t][<raw> & ][u]</a>"},
        {"<w:p w:val='1' w:x = \"a&amp;b&#x41;&#66;&lt;&gt;&quot;&apos;\"/>", "<w:p w:val=1 w:x=a&bAB<>\"'></w:p>"},
        {"<a>caf\xC3\xA9 &#x1F600; line\r\nnext\rlast</a>", "<a>[caf\xC3\xA9 \xF0\x9F\x98\x80 line\nnext\nlast]</a>"},
        {"<a v=\"one\ttwo\nthree\"/>", "<a v=one two three></a>"},
        {"<a>]] ] &gt;</a>", "<a>[]] ] >]</a>"},
    };
    for (const auto& [xml, expected] : cases) {
        EXPECT_EQ(tokens(xml, {"w:val", "w:x", "v"}), expected) << xml;
    }
}

TEST(XmlScanner, NamesTheReasonAndTheLineOfEachFault) {
    // refused comes last and defaults to false, so just the rows for documents turned away by rule
    // need to name it.
    struct Case {
        const char* xml;
        const char* reason;
        std::size_t line;
        bool refused = false;
    };
    const Case cases[] = {
        {"<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>", "document type declaration", 1, true},
        {"<a>\n<b>&x;</b></a>", "refers to an entity", 2, true},
        {"<a>\n\n<b></a>", "</a> does not close <b>", 3},
        {"<a></a></b>", "outside the document's element", 1},
        {"<a></a><b/>", "second element", 1},
        {"<a>", "ends before </a>", 1},
        {"", "no element", 1},
        {"text<a/>", "text stands outside", 1},
        {"<a x=\"1\" x=\"2\"/>", "attribute x twice", 1},
        {"<a x=1/>", "not quoted", 1},
        {"<a x=\"<\"/>", "holds a \"<\"", 1},
        {"<a x=\"&bogus\"/>", "starts no reference", 1},
        {"<a>&#0;</a>", "names no allowed character", 1},
        {"<a>&#xD800;</a>", "names no allowed character", 1},
        {"<a>\x01</a>", "control character", 1},
        {"<a>\xC3</a>", "not in UTF-8", 1},
        {"<a>\xED\xA0\x80</a>", "not in UTF-8", 1},
        {"<a>\xEF\xBF\xBF</a>", "not in UTF-8", 1},
        {"<a>]]></a>", "\"]]>\"", 1},
        {"<a><!-- a -- b --></a>", "\"--\"", 1},
        {"<a><!-- open</a>", "comment is not closed", 1},
        {"<a><![CDATA[open</a>", "CDATA section is not closed", 1},
        {"<a>\n<?xml version=\"1.0\"?></a>", "XML declaration stands after the start", 2},
        {"<a b></a>", "has no value", 1},
        {"<a><1/></a>", "starts no tag", 1},
        {"<a>\n<?p:q data?></a>", "processing instruction's name holds a \":\"", 2},
        {"<?x:ml version=\"1.0\"?><a/>", "processing instruction's name holds a \":\"", 1},
    };
    for (const Case& c : cases) {
        const auto fault = faultOf(c.xml);
        // Ends the whole test at the first document that gives no fault, since the lines below
        // read through the optional.
        ASSERT_TRUE(fault) << c.xml;
        // The reason is matched in part, so its wording may grow around the quoted piece.
        EXPECT_TRUE(fault->reason.contains(QLatin1String(c.reason))) << c.xml << ": " << fault->reason.toStdString();
        EXPECT_EQ(fault->line, c.line) << c.xml;
        EXPECT_EQ(fault->refused, c.refused) << c.xml;
    }
}

// Both documents are well formed, so depth alone decides: 600 open elements are refused and
// exactly 512 still pass.
TEST(XmlScanner, NestingPastTheLimitIsRefused) {
    std::string xml;
    for (int i = 0; i < 600; ++i) xml += "<a>";
    for (int i = 0; i < 600; ++i) xml += "</a>";
    const auto fault = faultOf(xml);
    ASSERT_TRUE(fault);
    EXPECT_TRUE(fault->refused);
    EXPECT_TRUE(fault->reason.contains(QStringLiteral("deeper than 512"))) << fault->reason.toStdString();
    std::string shallow;
    for (int i = 0; i < 512; ++i) shallow += "<a>";
    for (int i = 0; i < 512; ++i) shallow += "</a>";
    EXPECT_FALSE(faultOf(shallow));
}

namespace {

// What Qt's reader makes of a document in the same notation; none when it finds a fault, or
// when the document uses what the scanner turns away on purpose (a document type declaration).
std::optional<std::string> qtTokens(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    // With namespace processing on, Qt would report undeclared prefixes as errors, while the
    // scanner takes a name such as w:p as it stands. Turning it off makes both judge the same
    // syntax.
    reader.setNamespaceProcessing(false);
    std::string out;
    std::string text;
    // Texts are collected until a tag comes, so a comment or a CDATA border between two pieces
    // does not split them. An empty text writes no brackets.
    const auto flushText = [&] {
        if (!text.empty()) out += "[" + text + "]";
        text.clear();
    };
    // atEnd() also becomes true after an error, so the loop ends on broken input and hasError()
    // must be asked afterwards.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                return std::nullopt;
            case QXmlStreamReader::StartElement:
                flushText();
                out += "<" + reader.qualifiedName().toString().toStdString() + ">";
                break;
            case QXmlStreamReader::EndElement:
                flushText();
                out += "</" + reader.qualifiedName().toString().toStdString() + ">";
                break;
            case QXmlStreamReader::Characters:
                // Text outside the root is white space, which neither side hands out.
                if (!reader.isWhitespace() || !out.empty()) text += reader.text().toString().toStdString();
                break;
            default:
                break;
        }
    }
    // A fault discards the tokens read before it, as the scanner's side does when it throws.
    if (reader.hasError()) return std::nullopt;
    flushText();
    return out;
}

// The same notation from the scanner, with adjacent texts joined as Qt joins them.
std::optional<std::string> scannerTokens(const QByteArray& xml) {
    try {
        // The view borrows the bytes of xml, which the caller keeps alive for the whole scan.
        XmlScanner scanner(std::string_view(xml.constData(), std::size_t(xml.size())));
        std::string out;
        std::string text;
        for (;;) {
            const auto token = scanner.next();
            // Any token but text closes the run, the end token included, so this has to stand
            // before the return. The tokens "t", "<raw> & " and "u" come out as one [t<raw> & u].
            if (token != XmlScanner::Token::text && !text.empty()) {
                out += "[" + text + "]";
                text.clear();
            }
            if (token == XmlScanner::Token::end) return out;
            if (token == XmlScanner::Token::text) text += scanner.text();
            if (token == XmlScanner::Token::startElement) out += "<" + std::string(scanner.name()) + ">";
            if (token == XmlScanner::Token::endElement) out += "</" + std::string(scanner.name()) + ">";
        }
    } catch (const XmlScanError&) {
        // Refused and malformed documents both give none, matching the two ways in which qtTokens
        // gives none.
        return std::nullopt;
    }
}

// Makes one to three random edits to a copy of the seed: insert a byte, remove up to 8, overwrite
// one, or repeat a piece of up to 23 bytes elsewhere. Later edits work on the result of earlier
// ones. The order of the draws is part of the test, since changing it changes the documents that
// follow.
QByteArray damaged(const QByteArray& seed, QRandomGenerator& rng) {
    QByteArray out = seed;
    // Mostly characters with a meaning in markup, plus a control character, the two bytes of an
    // accented letter, which are faults when apart, and FF, which UTF-8 never uses.
    static const char bytes[] = {'<', '>', '/', '&', ';', '"', '\'', '=', '!', '?', '-', '[', ']', ' ',
                                 '\r', '\x01', 'a', ':', '#', 'x', char(0xC3), char(0xA9), char(0xFF)};
    for (int s = 0, steps = 1 + int(rng.bounded(3)); s < steps; ++s) {
        // bounded() needs a limit above 0, hence the separate case for an empty document.
        const qsizetype at = out.isEmpty() ? 0 : qsizetype(rng.bounded(quint32(out.size())));
        switch (rng.bounded(4)) {
            case 0:
                out.insert(at, bytes[rng.bounded(quint32(sizeof bytes))]);
                break;
            case 1:
                // remove() stops at the end of the array, so a length that reaches past it is no
                // problem.
                out.remove(at, qsizetype(1 + rng.bounded(8)));
                break;
            case 2:
                out[at] = bytes[rng.bounded(quint32(sizeof bytes))];
                break;
            default: {
                // One draw after the other: as two arguments of one call their order would be the
                // compiler's choice, and another compiler would test other documents.
                const auto from = qsizetype(rng.bounded(quint32(out.size())));
                const auto length = qsizetype(rng.bounded(24));
                // mid() is cut off at the end too and returns a copy, so the insertion does not
                // disturb its own source. A drawn length of 0 leaves the document as it was.
                out.insert(at, out.mid(from, length));
                break;
            }
        }
    }
    return out;
}

}  // namespace

// On damaged copies of a Word document both readers find the same fault or the same tokens.
TEST(XmlScanner, AgreesWithQtsReaderOnDamagedDocuments) {
    const QByteArray seed = docx_fixture::documentXml(
        "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Caf\xC3\xA9 &amp; co</w:t></w:r></w:p>"
        "<w:p><w:r><w:rPr><w:b/><w:i w:val=\"0\"/></w:rPr><w:t xml:space=\"preserve\"> bold </w:t><w:tab/></w:r>"
        "<!-- note --><w:hyperlink r:id=\"x\"><w:r><w:t><![CDATA[a<b]]>&#x263A;</w:t></w:r></w:hyperlink></w:p>");
    // The undamaged document has to agree first; otherwise the differences below would say nothing
    // about the damage.
    ASSERT_EQ(scannerTokens(seed), qtTokens(seed));
    // A fixed seed gives the same documents on each run, so the input number in a failure message
    // leads back to the same bytes.
    QRandomGenerator rng(60602);
    int read = 0;
    for (int i = 0; i < 4000; ++i) {
        const QByteArray xml = damaged(seed, rng);
        const auto ours = scannerTokens(xml);
        const auto qt = qtTokens(xml);
        if (ours) ++read;
        // Qt's reader lets a control character through inside an attribute's name; XML does not.
        const bool control = std::any_of(xml.begin(), xml.end(), [](char c) { return c == '\x01'; });
        // Skips just one kind of difference: Qt reads the document, the scanner does not, and the
        // byte 01 is in it. The reverse case is still compared and fails.
        if (qt && !ours && control) continue;
        // The message shows the input in hex because damaged bytes may not be printable.
        EXPECT_EQ(ours.has_value(), qt.has_value()) << "input " << i << ": " << xml.toHex().toStdString();
        if (ours && qt) {
            EXPECT_EQ(*ours, *qt) << "input " << i << ": " << xml.toStdString();
        }
    }
    // Two readers that reject everything would agree as well. More than 200 of the 4000 documents
    // must be read by the scanner, so that tokens get compared and not just faults.
    EXPECT_GT(read, 200);
}
