#include "screenplay/docx_screenplay_codec.h"

#include "screenplay/fountain_codec.h"
#include "screenplay/script_text.h"
#include "screenplay/script_xml.h"

#include "common/archive_reader.h"
#include "common/xml_reader.h"
#include "common/zip_writer.h"

#include <vector>

namespace tessarine_export {

using T = ScriptElementType;
using namespace Qt::Literals::StringLiterals;

namespace {

// Paragraph texts are built from pieces, so a paragraph nested in others (a text box) costs
// its text once per enclosing paragraph; past this many characters in all the document is
// refused rather than let memory grow without end.
constexpr qsizetype kMaxTextChars = 64 * 1024 * 1024;

struct DocxParagraph {
    std::size_t firstPiece = 0;
    std::size_t endPiece = 0;
    QString style;
};

bool isLineBreak(const XmlNode& node) {
    if (node.localName == u"cr") return true;
    if (node.localName != u"br") return false;
    const QString* kind = node.attribute(u"w:type");
    return !kind || kind->isEmpty() || *kind == u"textWrapping";
}

QString styleValue(const XmlNode& node) {
    if (const QString* value = node.attribute(u"w:val")) return *value;
    if (const QString* value = node.attribute(u"val")) return *value;
    return {};
}

void appendEscaped(QString& out, QStringView text) {
    const QString clean = xmlSafeText(text.toString());
    for (const QChar c : clean) {
        switch (c.unicode()) {
            case u'&':
                out += u"&amp;"_s;
                break;
            case u'<':
                out += u"&lt;"_s;
                break;
            case u'>':
                out += u"&gt;"_s;
                break;
            case u'"':
                out += u"&quot;"_s;
                break;
            default:
                out += c;
        }
    }
}

#define DOCX_DECLARATION u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
#define DOCX_STANDALONE u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
#define DOCX_WORD_NAMESPACE u"\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""

QString contentTypes() {
    return DOCX_DECLARATION
         u"<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         u"<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         u"<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         u"<Override PartName=\"/word/document.xml\" "
         u"ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         // Without its own type Word and other readers do not take the part for the styles.
         u"<Override PartName=\"/word/styles.xml\" "
         u"ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
         u"<Override PartName=\"/docProps/core.xml\" "
         u"ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
         u"</Types>\n"_s;
}

QString packageRelationships() {
    return DOCX_DECLARATION
         u"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         u"<Relationship Id=\"rId1\" "
         u"Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         u"Target=\"word/document.xml\"/>"
         u"<Relationship Id=\"rId2\" "
         u"Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
         u"Target=\"docProps/core.xml\"/>"
         u"</Relationships>\n"_s;
}

QString documentRelationships() {
    return DOCX_DECLARATION
         u"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         u"<Relationship Id=\"rId1\" "
         u"Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
         u"Target=\"styles.xml\"/>"
         u"</Relationships>\n"_s;
}

QString documentPart(const ScriptDocument& document) {
    QString out;
    out.reserve(256 + document.blocks().size() * 128);
    out += DOCX_STANDALONE u"<w:document xmlns:w=" DOCX_WORD_NAMESPACE u"><w:body>"_s;
    for (const ScriptBlock& b : document.blocks()) {
        out += u"<w:p><w:pPr><w:pStyle w:val=\""_s;
        out += DocxScreenplayCodec::styleIdFor(b.type());
        out += u"\"/></w:pPr><w:r>"_s;
        // A line break inside a text is Word's break element: a bare line feed shows as a space.
        const QStringView text = b.text();
        qsizetype start = 0;
        while (true) {
            const qsizetype end = text.indexOf(u'\n', start);
            out += u"<w:t xml:space=\"preserve\">"_s;
            appendEscaped(out, text.sliced(start, (end < 0 ? text.size() : end) - start));
            out += u"</w:t>"_s;
            if (end < 0) break;
            out += u"<w:br/>"_s;
            start = end + 1;
        }
        out += u"</w:r></w:p>"_s;
    }
    out += u"<w:sectPr/></w:body></w:document>\n"_s;
    return out;
}

QString stylesPart() {
    struct Style {
        const char16_t* id;
        const char16_t* name;
        const char16_t* properties;
    };
    static constexpr Style styles[] = {
        {u"Action", u"Action", u""},
        {u"SceneHeading", u"Scene Heading", u"<w:keepNext/>"},
        {u"Character", u"Character", u"<w:keepNext/><w:jc w:val=\"center\"/>"},
        {u"Parenthetical", u"Parenthetical", u"<w:ind w:left=\"720\"/>"},
        {u"Dialogue", u"Dialogue", u"<w:ind w:left=\"1440\" w:right=\"1440\"/>"},
        {u"Transition", u"Transition", u"<w:jc w:val=\"right\"/>"},
    };
    QString out = DOCX_STANDALONE u"<w:styles xmlns:w=" DOCX_WORD_NAMESPACE u">"
                u"<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\"/>"
                u"<w:sz w:val=\"24\"/></w:rPr></w:rPrDefault></w:docDefaults>"_s;
    bool first = true;
    for (const Style& s : styles) {
        out += first ? u"<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\""_s
                     : u"<w:style w:type=\"paragraph\" w:styleId=\""_s;
        out.append(QStringView(s.id)).append(u"\"><w:name w:val=\""_s).append(QStringView(s.name));
        out += u"\"/><w:qFormat/>"_s;
        if (*s.properties) out.append(u"<w:pPr>"_s).append(QStringView(s.properties)).append(u"</w:pPr>"_s);
        out += u"</w:style>"_s;
        first = false;
    }
    out += u"</w:styles>\n"_s;
    return out;
}

QString corePart(const QString& title) {
    QString out = DOCX_STANDALONE
                u"<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                u"xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>"_s;
    appendEscaped(out, title);
    out += u"</dc:title><dc:creator>Tessarine</dc:creator></cp:coreProperties>\n"_s;
    return out;
}

// Every paragraph, nested ones too, in document order; the text of a paragraph nested in
// another (a text box) also counts for the outer one. Texts are gathered as pieces with the
// range each paragraph spans, so nesting costs no second walk.
ScriptDocument readDocument(const XmlDocument& xml) {
    std::vector<QString> pieces;
    std::vector<DocxParagraph> paragraphs;
    std::vector<std::size_t> open;
    qsizetype budget = kMaxTextChars;
    // A null node closes the paragraph on top of `open`.
    std::vector<std::pair<const XmlNode*, bool>> pending{{xml.root(), false}};
    while (!pending.empty()) {
        const auto [node, inText] = pending.back();
        pending.pop_back();
        if (!node) {
            paragraphs[open.back()].endPiece = pieces.size();
            open.pop_back();
            continue;
        }
        if (node->isText) {
            if (inText && !open.empty()) {
                budget -= node->text.size() * static_cast<qsizetype>(open.size());
                pieces.push_back(node->text);
            }
        } else if (node->localName == u"p") {
            open.push_back(paragraphs.size());
            paragraphs.push_back({pieces.size(), pieces.size(), {}});
            pending.push_back({nullptr, false});
        } else if (node->localName == u"pStyle") {
            const QString style = styleValue(*node).toLower();
            for (const std::size_t p : open) {
                if (paragraphs[p].style.isEmpty()) paragraphs[p].style = style;
            }
        } else if (!open.empty() && isLineBreak(*node)) {
            // The writer's line breaks come back as line breaks, so a text keeps its lines.
            pieces.push_back(u"\n"_s);
            budget -= static_cast<qsizetype>(open.size());
        }
        if (budget < 0) throw RefusedInput(u"The document's text is too large to read."_s);
        const bool childrenInText = inText || (!node->isText && node->localName == u"t");
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
            pending.push_back({*it, childrenInText});
        }
    }

    ScriptBlocks blocks;
    for (const DocxParagraph& p : paragraphs) {
        QString text;
        for (std::size_t i = p.firstPiece; i < p.endPiece; ++i) text += pieces[i];
        text = trimmedText(text);
        if (text.isEmpty()) continue;
        const T type = DocxScreenplayCodec::typeFor(p.style, text);
        blocks.append(ScriptBlock(u"docx-"_s + QString::number(blocks.size() + 1), type, std::move(text)));
    }
    return ScriptDocument(ScriptFormatProfile::screen, std::move(blocks));
}

}  // namespace

QString DocxScreenplayCodec::styleIdFor(ScriptElementType type) {
    switch (type) {
        case T::sceneHeading:
            return u"SceneHeading"_s;
        case T::character:
            return u"Character"_s;
        case T::parenthetical:
            return u"Parenthetical"_s;
        case T::dialogue:
            return u"Dialogue"_s;
        case T::transition:
            return u"Transition"_s;
        default:
            return u"Action"_s;
    }
}

ScriptElementType DocxScreenplayCodec::typeFor(const QString& style, QStringView text) {
    if (style.contains(u"scene") || style.contains(u"heading")) return T::sceneHeading;
    if (FountainCodec::isSceneHeading(text)) return T::sceneHeading;
    if (style.contains(u"character") || style.contains(u"dialoguecue") || style == u"cue") return T::character;
    if (style.contains(u"parenth")) return T::parenthetical;
    if (style.contains(u"dialogue")) return T::dialogue;
    if (style.contains(u"transition")) return T::transition;
    return T::action;
}

std::optional<ScriptDocument> DocxScreenplayCodec::decodeXml(const QString& xml, QString* error) {
    try {
        return readDocument(XmlDocument::parse(xml));
    } catch (const ReadError& e) {
        if (error) *error = e.message();
        return std::nullopt;
    }
}

std::optional<ScriptDocument> DocxScreenplayCodec::decode(const QByteArray& bytes, QString* error) {
    try {
        const ArchiveReader archive(bytes);
        const int main = archive.indexOf(u"word/document.xml"_s);
        if (main < 0) return ScriptDocument();
        // Malformed UTF-8 becomes replacement characters instead of ending the read.
        return readDocument(XmlDocument::parse(QString::fromUtf8(archive.read(main))));
    } catch (const ReadError& e) {
        if (error) *error = e.message();
        return std::nullopt;
    }
}

QList<std::pair<QString, QByteArray>> DocxScreenplayCodec::packageParts(const ScriptDocument& document,
                                                                        const QString& title) {
    return {
        {u"[Content_Types].xml"_s, contentTypes().toUtf8()},
        {u"_rels/.rels"_s, packageRelationships().toUtf8()},
        {u"word/_rels/document.xml.rels"_s, documentRelationships().toUtf8()},
        {u"word/document.xml"_s, documentPart(document).toUtf8()},
        {u"word/styles.xml"_s, stylesPart().toUtf8()},
        {u"docProps/core.xml"_s, corePart(title).toUtf8()},
    };
}

QByteArray DocxScreenplayCodec::encode(const ScriptDocument& document, const QString& title) {
    ZipWriter zip;
    for (const auto& [name, bytes] : packageParts(document, title)) zip.add(name.toStdString(), bytes);
    return zip.finish();
}

}  // namespace tessarine_export
