/*
 * Converts a ScriptDocument to a Word package and back. Writing goes from encode through
 * packageParts, which builds the XML parts as strings, documentPart giving the script and
 * stylesPart the styles; encode then zips them. Reading goes from decode or decodeXml to
 * readDocument, which walks the parsed XML once to gather text pieces, then turns paragraphs into
 * blocks or title page fields. The style ids tie the two ways together: a change to what
 * styleIdFor or titleStyleId gives has to be matched in stylesPart's table, and typeFor must still
 * recognise the element ids.
 */
#include "screenplay/docx_screenplay_codec.h"

#include "screenplay/fountain_codec.h"
#include "screenplay/screenplay_paginator.h"
#include "screenplay/script_emphasis.h"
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

// A paragraph seen by readDocument, as the half-open range [firstPiece, endPiece) of the shared
// piece list. A nested paragraph's range lies inside that of the outer one. The style is kept in
// lower case and stays empty when none is named.
struct DocxParagraph {
    std::size_t firstPiece = 0;
    std::size_t endPiece = 0;
    QString style;
};

// A "br" without a type, or with "textWrapping", breaks the line. Other types, such as "page", add
// nothing to the text.
bool isLineBreak(const XmlNode& node) {
    if (node.localName == u"cr") return true;
    if (node.localName != u"br") return false;
    const QString* kind = node.attribute(u"w:type");
    return !kind || kind->isEmpty() || *kind == u"textWrapping";
}

// Takes the prefixed attribute first and the bare one as a fallback; empty when the node has
// neither.
QString styleValue(const XmlNode& node) {
    if (const QString* value = node.attribute(u"w:val")) return *value;
    if (const QString* value = node.attribute(u"val")) return *value;
    return {};
}

// The text goes through xmlSafeText before the escaping, so that step sees the plain characters
// and not the entities added here. The quote is escaped too, which lets the result stand inside a
// double-quoted attribute.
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

// These are macros and not constants so that the compiler joins them with the literals next to
// them; the _s on the last literal then makes one QString of the whole. The namespace macro brings
// its own quotes.
#define DOCX_DECLARATION u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
#define DOCX_STANDALONE u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
#define DOCX_WORD_NAMESPACE u"\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""

// The part names here start with a slash but must otherwise equal the entry names in packageParts.
// Relationship parts have no override because the "rels" extension covers them.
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

// Targets are relative to the package root. A reader finds the main part and the core properties
// through these entries.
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

// Targets here are relative to the folder of word/document.xml, so "styles.xml" means
// word/styles.xml.
QString documentRelationships() {
    return DOCX_DECLARATION
         u"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         u"<Relationship Id=\"rId1\" "
         u"Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
         u"Target=\"styles.xml\"/>"
         u"</Relationships>\n"_s;
}

// The style id of a title page field: "Title" and the key without blanks ("TitleDraftdate").
QString titleStyleId(const QString& key) {
    QString id = u"Title"_s;
    for (const QChar c : key) {
        // At size 5 the id is still just "Title", so only the first letter kept from the key is
        // raised and the later ones are lowered: "Draft date" gives "TitleDraftdate".
        if (c.isLetterOrNumber()) id += id.size() == 5 ? c.toUpper() : c.toLower();
    }
    return id;
}

// Writes one run with a single set of emphasis flags; flags of 0 leave the properties out. Empty
// text still gives a run with one empty text element.
void appendRun(QString& out, QStringView text, int flags) {
    out += u"<w:r>"_s;
    if (flags) {
        out += u"<w:rPr>"_s;
        if (flags & kBold) out += u"<w:b/>"_s;
        if (flags & kItalic) out += u"<w:i/>"_s;
        if (flags & kUnderline) out += u"<w:u w:val=\"single\"/>"_s;
        out += u"</w:rPr>"_s;
    }
    // A line break inside a text is Word's break element: a bare line feed shows as a space.
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(u'\n', start);
        // Runs are cut where the emphasis changes, so a piece may begin or end with a blank;
        // without "preserve" Word may drop it.
        out += u"<w:t xml:space=\"preserve\">"_s;
        appendEscaped(out, text.sliced(start, (end < 0 ? text.size() : end) - start));
        out += u"</w:t>"_s;
        if (end < 0) break;
        out += u"<w:br/>"_s;
        start = end + 1;
    }
    out += u"</w:r>"_s;
}

// Paragraph spacing and page breaks come from the paginator, so a word processor lays the
// script out on the same pages: one blank line (12 points) before an element unless it
// continues a speech, none at the top of a page.
QString documentPart(const ScriptDocument& document, const ScriptTitleFields& titlePage) {
    QString out;
    const auto& blocks = document.blocks();
    out.reserve(256 + blocks.size() * 160);
    out += DOCX_STANDALONE u"<w:document xmlns:w=" DOCX_WORD_NAMESPACE u"><w:body>"_s;
    bool titleWritten = false;
    for (const auto& field : titlePage) {
        const QString key = trimmedText(field.key);
        if (key.isEmpty() || isBlankText(field.value)) continue;
        // Each line of a field becomes a paragraph of its own under the same style. readDocument
        // joins neighbours of one title style with line feeds again, so a two-line contact comes
        // back as one field.
        for (const QStringView line : trimmedView(field.value).split(u'\n')) {
            out += u"<w:p><w:pPr><w:pStyle w:val=\""_s + titleStyleId(key) + u"\"/></w:pPr>"_s;
            appendRun(out, trimmedView(line), 0);
            out += u"</w:p>"_s;
        }
        titleWritten = true;
    }
    // One mark per block, set when a page after the first begins with that block.
    std::vector<char> pageStart(static_cast<std::size_t>(blocks.size()), 0);
    const auto pages = ScreenplayPaginator::paginate(document);
    for (std::size_t p = 1; p < pages.size(); ++p) {
        // A page that starts inside a block gets no mark: a break before the paragraph would push
        // the whole block over, so Word's own line flow has to split it.
        if (!pages[p].startsInsideBlock && pages[p].firstBlock < pageStart.size()) pageStart[pages[p].firstBlock] = 1;
    }
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const ScriptBlock& b = blocks[i];
        // The first block breaks only when title page paragraphs stand before it; otherwise the
        // file would open with an empty page.
        const bool breakBefore = pageStart[static_cast<std::size_t>(i)] || (i == 0 && titleWritten);
        const int gap = i == 0 || breakBefore ? 0 : ScreenplayPaginator::gapBetween(blocks[i - 1].type(), b.type());
        out += u"<w:p><w:pPr><w:pStyle w:val=\""_s;
        out += DocxScreenplayCodec::styleIdFor(b.type());
        out += u"\"/>"_s;
        if (breakBefore) out += u"<w:pageBreakBefore/>"_s;
        // The zero is written out because the styles of some elements carry 240 themselves, which
        // would otherwise show at the top of a page. 240 is in twentieths of a point, so 12 points
        // or one line, whatever the size of a nonzero gap. Style, page break and spacing keep this
        // order because the schema fixes the sequence of paragraph properties.
        out += gap ? u"<w:spacing w:before=\"240\"/>"_s : u"<w:spacing w:before=\"0\"/>"_s;
        out += u"</w:pPr>"_s;
        const QString& text = b.text();
        const EmphasisRuns runs = emphasisOf(b);
        // Position up to which the text has been written. The loop relies on runs that are sorted
        // and do not overlap. With "He is here" and one run from 3 to 5 it writes "He " plain,
        // "is" with flags, and the rest after the loop as " here".
        qsizetype at = 0;
        for (const EmphasisRun& r : runs) {
            if (r.start > at) appendRun(out, QStringView(text).sliced(at, r.start - at), 0);
            appendRun(out, QStringView(text).sliced(r.start, r.end - r.start), r.flags);
            at = r.end;
        }
        // Writes the plain tail. A block without emphasis gets its run here even when its text is
        // empty.
        if (at < text.size() || runs.empty()) appendRun(out, QStringView(text).sliced(at), 0);
        out += u"</w:p>"_s;
    }
    // US Letter with the screenplay margins; 12-point lines, 55 to a page.
    out += u"<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
           u"<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1200\" w:left=\"2160\" w:header=\"720\" "
           u"w:footer=\"600\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>\n"_s;
    return out;
}

// Measures are in twentieths of a point, 1440 to the inch. The line is 12240 - 2160 - 1440 = 8640
// wide, so dialogue keeps 8640 - 1440 - 2160 = 5040, or 3.5 inches. The ids must equal what
// styleIdFor returns and, for the title page, what titleStyleId builds.
QString stylesPart() {
    struct Style {
        const char16_t* id;
        const char16_t* name;
        const char16_t* properties;
    };
    // Widths on the 6-inch line: dialogue 3.5 inches from 1 inch in, parentheticals 2.5 from
    // 1.5, transitions the last 2 inches, right-aligned; cues centred.
    static constexpr Style styles[] = {
        {u"Action", u"Action", u"<w:spacing w:before=\"240\"/>"},
        {u"SceneHeading", u"Scene Heading", u"<w:keepNext/><w:spacing w:before=\"240\"/>"},
        {u"Character", u"Character", u"<w:keepNext/><w:spacing w:before=\"240\"/><w:jc w:val=\"center\"/>"},
        {u"Parenthetical", u"Parenthetical", u"<w:keepNext/><w:ind w:left=\"2160\" w:right=\"2880\"/>"},
        {u"Dialogue", u"Dialogue", u"<w:ind w:left=\"1440\" w:right=\"2160\"/>"},
        {u"Transition", u"Transition", u"<w:spacing w:before=\"240\"/><w:ind w:left=\"5760\"/><w:jc w:val=\"right\"/>"},
        {u"TitleTitle", u"Title Page Title", u"<w:jc w:val=\"center\"/>"},
        {u"TitleCredit", u"Title Page Credit", u"<w:spacing w:before=\"240\"/><w:jc w:val=\"center\"/>"},
        {u"TitleAuthor", u"Title Page Author", u"<w:spacing w:before=\"240\"/><w:jc w:val=\"center\"/>"},
        {u"TitleSource", u"Title Page Source", u"<w:spacing w:before=\"240\"/><w:jc w:val=\"center\"/>"},
        {u"TitleDraftdate", u"Title Page Draft Date", u"<w:spacing w:before=\"240\"/>"},
        {u"TitleContact", u"Title Page Contact", u"<w:spacing w:before=\"240\"/>"},
        {u"TitleCopyright", u"Title Page Copyright", u"<w:spacing w:before=\"240\"/>"},
        {u"TitleNotes", u"Title Page Notes", u"<w:spacing w:before=\"240\"/>"},
    };
    // Size 24 is in half-points, so 12-point type. The exact line height of 240 is what makes the
    // page hold its lines: 15840 - 1440 - 1200 leaves 13200, which is 55 lines of 240. A looser
    // line rule would move Word's page ends away from the paginator's.
    QString out = DOCX_STANDALONE u"<w:styles xmlns:w=" DOCX_WORD_NAMESPACE u">"
                u"<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\"/>"
                u"<w:sz w:val=\"24\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" "
                u"w:line=\"240\" w:lineRule=\"exact\"/></w:pPr></w:pPrDefault></w:docDefaults>"_s;
    // The first row of the table becomes the default paragraph style, so Action has to stay on
    // top; typeFor likewise falls back to action.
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
    // The title is the caller's text, so it is escaped, unlike the fixed markup around it.
    appendEscaped(out, title);
    out += u"</dc:title><dc:creator>Tessarine</dc:creator></cp:coreProperties>\n"_s;
    return out;
}

// A property element without a value counts as on, as "w:b" alone means bold. "none" is the value
// by which an underline is switched off.
bool propertyOn(const XmlNode& node) {
    const QString* value = node.attribute(u"w:val");
    if (!value) value = node.attribute(u"val");
    return !value || (*value != u"0" && *value != u"false" && *value != u"none");
}

// The bold, italic and underline of a run, from its own properties.
int runFlags(const XmlNode& run) {
    // Only the run's direct properties are read. Emphasis that comes from a paragraph or character
    // style is not looked up.
    const XmlNode* properties = run.firstChild(u"rPr");
    if (!properties) return 0;
    int flags = 0;
    for (const XmlNode* c : properties->children) {
        if (c->isText) continue;
        if (c->localName == u"b" && propertyOn(*c)) flags |= kBold;
        if (c->localName == u"i" && propertyOn(*c)) flags |= kItalic;
        if (c->localName == u"u" && propertyOn(*c)) flags |= kUnderline;
    }
    return flags;
}

// The title page key of a style written by encode ("titledraftdate"), or empty.
QString titleKeyOfStyle(const QString& style) {
    // Expects the style in lower case, as readDocument stores it. Building each id with
    // titleStyleId keeps this the inverse of the writer. A style named just "Title" does not stand
    // for the "Title" key, whose id is "titletitle".
    if (!style.startsWith(u"title")) return {};
    for (const QString& key : standardTitleKeys()) {
        if (titleStyleId(key).toLower() == style) return key;
    }
    return {};
}

// Every paragraph, nested ones too, in document order; the text of a paragraph nested in
// another (a text box) also counts for the outer one. Texts are gathered as pieces with the
// range each paragraph spans, so nesting costs no second walk.
ScriptDocument readDocument(const XmlDocument& xml, ScriptTitleFields* titlePage) {
    // A stretch of text with one set of flags, or a single line feed for a break element.
    struct Piece {
        QString text;
        int flags;
    };
    // A step of the walk, with the state handed down from the parent: whether a text element
    // encloses the node, and the flags of the enclosing run.
    struct Visit {
        const XmlNode* node;  // null closes the paragraph on top of `open`
        bool inText;
        int flags;
    };
    std::vector<Piece> pieces;
    std::vector<DocxParagraph> paragraphs;
    // Indexes of the paragraphs entered but not yet closed, innermost last. They are indexes and
    // not pointers because `paragraphs` grows during the walk and may move its elements.
    std::vector<std::size_t> open;
    qsizetype budget = kMaxTextChars;
    // An explicit stack replaces recursion, so deeply nested XML does not use up the call stack
    // here.
    std::vector<Visit> pending{{xml.root(), false, 0}};
    while (!pending.empty()) {
        auto [node, inText, flags] = pending.back();
        pending.pop_back();
        if (!node) {
            paragraphs[open.back()].endPiece = pieces.size();
            open.pop_back();
            continue;
        }
        if (node->isText) {
            if (inText && !open.empty()) {
                // The second pass copies a piece once for each paragraph whose range holds it, so
                // the cost is counted that way now: 100 characters in a text box paragraph inside
                // another paragraph take 200 from the budget.
                budget -= node->text.size() * static_cast<qsizetype>(open.size());
                pieces.push_back({node->text, flags});
            }
        } else if (node->localName == u"p") {
            open.push_back(paragraphs.size());
            paragraphs.push_back({pieces.size(), pieces.size(), {}});
            // The closing mark goes in before the children are pushed, so it is popped after all
            // of them and endPiece takes in everything nested.
            pending.push_back({nullptr, false, 0});
        } else if (node->localName == u"pStyle") {
            const QString style = styleValue(*node).toLower();
            // The first style met wins. An outer paragraph that names its style ahead of its
            // content keeps it; one without any takes the style of a paragraph nested in it.
            for (const std::size_t p : open) {
                if (paragraphs[p].style.isEmpty()) paragraphs[p].style = style;
            }
        } else if (node->localName == u"r") {
            // Replaces the flags handed down, so a run inside a text box does not inherit the
            // emphasis of the run that holds the box.
            flags = runFlags(*node);
        } else if (!open.empty() && isLineBreak(*node)) {
            // The writer's line breaks come back as line breaks, so a text keeps its lines.
            pieces.push_back({u"\n"_s, flags});
            budget -= static_cast<qsizetype>(open.size());
        }
        // Tested during the walk, before the second pass copies any text or adds a title field, so
        // a refused document leaves *titlePage as it was.
        if (budget < 0) throw RefusedInput(u"The document's text is too large to read."_s);
        const bool childrenInText = inText || (!node->isText && node->localName == u"t");
        // Pushed in reverse, so the first child is popped first and the pieces keep document
        // order.
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
            pending.push_back({*it, childrenInText, flags});
        }
    }

    ScriptBlocks blocks;
    // Paragraphs are listed in the order they opened, so an outer one yields its block before
    // those nested in it.
    for (const DocxParagraph& p : paragraphs) {
        QString text;
        EmphasisRuns runs;
        for (std::size_t i = p.firstPiece; i < p.endPiece; ++i) {
            const qsizetype start = text.size();
            text += pieces[i].text;
            appendEmphasis(runs, start, text.size(), pieces[i].flags);
        }
        const QStringView trimmed = trimmedView(text);
        // Blank paragraphs are dropped and use up no id.
        if (trimmed.isEmpty()) continue;
        // A title page paragraph never becomes a block, even when the caller passes no list for
        // it.
        if (const QString key = titleKeyOfStyle(p.style); !key.isEmpty()) {
            if (titlePage) {
                // Only neighbours with the same key are joined; the same key after another field
                // starts a new entry. The list is not cleared first, so fields the caller already
                // holds stay in front.
                if (!titlePage->isEmpty() && titlePage->back().key == key) {
                    titlePage->back().value += u'\n' + trimmed.toString();
                } else {
                    titlePage->append({key, trimmed.toString()});
                }
            }
            continue;
        }
        // The offset has to be taken while `trimmed` still points into `text`; the assignment two
        // lines down replaces that buffer. For "  Hello" it is 2, which lets the runs be carried
        // over to the shorter text.
        const qsizetype offset = trimmed.data() - text.constData();
        runs = clipEmphasis(runs, offset, trimmed.size());
        text = trimmed.toString();
        // The type is settled before the block is built, since the text is moved into it.
        const T type = DocxScreenplayCodec::typeFor(p.style, text);
        blocks.append(ScriptBlock(u"docx-"_s + QString::number(blocks.size() + 1), type, std::move(text),
                                  runs.empty() ? emptyScriptMetadata() : withEmphasis({}, runs)));
    }
    return ScriptDocument(ScriptFormatProfile::screen, std::move(blocks));
}

}  // namespace

// An element type without a style of its own is written as Action, so it reads back as action
// unless its text looks like a scene heading.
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

// The order of the tests decides. "dialoguecue" contains "dialogue", so the character test must
// come first. A text that FountainCodec takes for a scene heading wins over any style, even
// dialogue. Matching by substring also accepts names such as "heading 1". The tests are
// case-sensitive, so "Dialogue" with a capital would end as action.
ScriptElementType DocxScreenplayCodec::typeFor(const QString& style, QStringView text) {
    if (style.contains(u"scene") || style.contains(u"heading")) return T::sceneHeading;
    if (FountainCodec::isSceneHeading(text)) return T::sceneHeading;
    if (style.contains(u"character") || style.contains(u"dialoguecue") || style == u"cue") return T::character;
    if (style.contains(u"parenth")) return T::parenthetical;
    if (style.contains(u"dialogue")) return T::dialogue;
    if (style.contains(u"transition")) return T::transition;
    return T::action;
}

std::optional<ScriptDocument> DocxScreenplayCodec::decodeXml(const QString& xml, QString* error,
                                                             ScriptTitleFields* titlePage) {
    try {
        return readDocument(XmlDocument::parse(xml), titlePage);
    } catch (const ReadError& e) {
        if (error) *error = e.message();
        return std::nullopt;
    }
}

std::optional<ScriptDocument> DocxScreenplayCodec::decode(const QByteArray& bytes, QString* error,
                                                          ScriptTitleFields* titlePage) {
    try {
        const ArchiveReader archive(bytes);
        const int main = archive.indexOf(u"word/document.xml"_s);
        // *error stays untouched here, so a caller cannot tell this case from a script without
        // blocks by the message.
        if (main < 0) return ScriptDocument();
        // Malformed UTF-8 becomes replacement characters instead of ending the read.
        return readDocument(XmlDocument::parse(QString::fromUtf8(archive.read(main))), titlePage);
    } catch (const ReadError& e) {
        if (error) *error = e.message();
        return std::nullopt;
    }
}

QList<std::pair<QString, QByteArray>> DocxScreenplayCodec::packageParts(const ScriptDocument& document,
                                                                        const QString& title) {
    return packageParts(document, titleFieldsWithTitle({}, title));
}

QList<std::pair<QString, QByteArray>> DocxScreenplayCodec::packageParts(const ScriptDocument& document,
                                                                        const ScriptTitleFields& titlePage) {
    QString title;
    for (const auto& field : titlePage) {
        // The document property holds one line, so line feeds become blanks. If several fields
        // have this key, the last one counts.
        if (field.key == u"Title") title = trimmedText(field.value).replace(u'\n', u' ');
    }
    // These names are repeated in contentTypes and in the two relationship parts; renaming one
    // here alone would leave a reader unable to find the part.
    return {
        {u"[Content_Types].xml"_s, contentTypes().toUtf8()},
        {u"_rels/.rels"_s, packageRelationships().toUtf8()},
        {u"word/_rels/document.xml.rels"_s, documentRelationships().toUtf8()},
        {u"word/document.xml"_s, documentPart(document, titlePage).toUtf8()},
        {u"word/styles.xml"_s, stylesPart().toUtf8()},
        {u"docProps/core.xml"_s, corePart(title).toUtf8()},
    };
}

QByteArray DocxScreenplayCodec::encode(const ScriptDocument& document, const QString& title) {
    return encode(document, titleFieldsWithTitle({}, title));
}

// The other overload ends here too, after turning its plain title into title page fields.
QByteArray DocxScreenplayCodec::encode(const ScriptDocument& document, const ScriptTitleFields& titlePage) {
    ZipWriter zip;
    for (const auto& [name, bytes] : packageParts(document, titlePage)) zip.add(name.toStdString(), bytes);
    return zip.finish();
}

}  // namespace tessarine_export
