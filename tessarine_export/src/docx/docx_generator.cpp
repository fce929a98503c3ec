/*
 * Builds a Word document as XML strings and zips them into one package. generate() goes through
 * the title page, front matter, parts, chapters, scenes and back matter in reading order and
 * appends finished paragraphs to one body string. _writeDelta() turns each rich text into
 * paragraphs and, on the way, collects footnotes and list numbers in two objects shared by the
 * whole book. Only when the body is complete is it known whether notes, lists or the ornament
 * picture occur, so the content types, relationships and optional parts are written last, from the
 * same three flags. Book text is escaped in _t() and font names in attr().
 */
#include "docx/docx_generator.h"

#include "book/book_images.h"
#include "book/book_matter_pages.h"
#include "book/delta_walk.h"
#include "common/xml_text.h"
#include "common/zip_writer.h"
#include "format/export_stamp.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace tessarine_export {

namespace {

using delta::Json;

constexpr std::string_view kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// 12700 EMU make a point, so this is 21.6 points. The ornament is set at this height whatever its
// pixel size, and pictureWidthEmu() scales the width to match.
constexpr int kPictureHeightEmu = 274320;

// Quotes are escaped as well because the value lands between double quotes; _t() leaves them
// alone, since element text may hold them.
std::string attr(std::string_view value) { return xml::escaped(value, xml::kEscapeMarkup | xml::kEscapeQuote); }

// The text is an own copy because the drop cap cuts its first letter off; attrs is borrowed from
// the delta walk and not owned.
struct DocxSeg {
    std::string text;
    const Json* attrs;
};

// Thrown in _writeDelta() for a header value that is no integer and caught in the same method, so
// callers do not see it.
struct ContentError {};

// WordprocessingML calls justified text "both". A missing or unknown value falls back to "left",
// for which no w:jc element is written.
std::string alignmentOf(const Json* attrs) {
    const std::string* a = delta::text(attrs, "align");
    if (!a) return "left";
    if (*a == "center") return "center";
    if (*a == "right") return "right";
    if (*a == "justify") return "both";
    return "left";
}

// Sets only what the text's own attributes can change. The size and small caps stay at the
// defaults of RunStyle and are up to the code that builds the run.
DocxGenerator::RunStyle styleOf(const Json* attrs) {
    DocxGenerator::RunStyle s;
    s.bold = delta::flag(attrs, "bold");
    s.italic = delta::flag(attrs, "italic");
    s.underline = delta::flag(attrs, "underline");
    s.strike = delta::flag(attrs, "strike");
    return s;
}

// Splits at each single space and keeps empty pieces, so that join() over the whole range gives
// back the same text: "a  b" with two spaces becomes "a", "" and "b". An empty text gives one
// empty piece. The pieces are views into the text, which has to outlive them.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t sp = text.find(' ', start);
        if (sp == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, sp - start));
        start = sp + 1;
    }
}

// Joins the words from `from` up to but not including `to`.
std::string join(const std::vector<std::string_view>& w, std::size_t from, std::size_t to) {
    std::string s;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) s += ' ';
        s += w[i];
    }
    return s;
}

// The number counts from 1 and has to equal the id footnotesXml() writes for the same note.
// Callers push the note first and then pass the new size of the list, so the first note gets 1.
std::string footnoteRef(std::size_t n) {
    return "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/><w:vertAlign w:val=\"superscript\"/></w:rPr>"
           "<w:footnoteReference w:id=\"" +
           std::to_string(n) + "\"/></w:r>";
}

// Goes through QString because upper case is a matter of characters, not bytes: "é" takes two
// bytes in UTF-8, and "ß" even grows to "SS".
std::string toUpper(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toUpper().toStdString();
}

// The flags have to agree with the parts generate() adds, because the package format wants a
// content type for each part. The picture is covered by its file extension, the Word parts by
// their full names.
std::string contentTypes(bool footnotes, bool picture, bool numbering) {
    std::string s(kDecl);
    s += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
    s += "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>";
    s += "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    if (picture) s += "<Default Extension=\"png\" ContentType=\"image/png\"/>";
    const std::string_view pre = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    // The word override is special only after a member function's declaration, so it is free as a
    // name here.
    auto override = [&](std::string_view part, std::string_view type) {
        s += "<Override PartName=\"";
        s += part;
        s += "\" ContentType=\"";
        s += pre;
        s += type;
        s += "\"/>";
    };
    override("/word/document.xml", "document.main+xml");
    override("/word/styles.xml", "styles+xml");
    override("/word/settings.xml", "settings+xml");
    override("/word/fontTable.xml", "fontTable+xml");
    override("/word/footer1.xml", "footer+xml");
    if (footnotes) override("/word/footnotes.xml", "footnotes+xml");
    if (numbering) override("/word/numbering.xml", "numbering+xml");
    s += "</Types>";
    return s;
}

std::string rootRels() {
    std::string s(kDecl);
    s += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    s += "<Relationship Id=\"rId1\" Type=\"" + std::string(kRel) + "officeDocument\" Target=\"word/document.xml\"/>";
    s += "</Relationships>";
    return s;
}

// The ids are fixed, not counted, because other code writes them as literals: rId4 for the footer
// in wrapDocument() and rId6 for the picture in _ornamentPara(). An optional entry that is left
// out leaves a gap, which does no harm, as ids only need to be unique.
std::string documentRels(bool footnotes, bool picture, bool numbering) {
    std::string s(kDecl);
    s += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    auto rel = [&](const char* id, const char* type, const char* target) {
        s += std::string("<Relationship Id=\"") + id + "\" Type=\"" + std::string(kRel) + type + "\" Target=\"" +
             target + "\"/>";
    };
    rel("rId1", "styles", "styles.xml");
    rel("rId2", "settings", "settings.xml");
    rel("rId3", "fontTable", "fontTable.xml");
    rel("rId4", "footer", "footer1.xml");
    if (footnotes) rel("rId5", "footnotes", "footnotes.xml");
    if (picture) rel("rId6", "image", "media/ornament.png");
    if (numbering) rel("rId7", "numbering", "numbering.xml");
    s += "</Relationships>";
    return s;
}

// Takes the page size in twips, twentieths of a point. The section properties have to be the last
// child of w:body, so they follow all paragraphs and hold for the whole book.
std::string wrapDocument(const std::string& body, int width, int height) {
    std::string s(kDecl);
    s.reserve(body.size() + 1024);
    s += "<w:document xmlns:w=\"" + std::string(kW) + "\" xmlns:r=\"" + std::string(kR) + "\"";
    // Pictures use these prefixes: declared at the root so that every part is well-formed.
    s += " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"";
    s += " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
    s += " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">";
    s += "<w:body>";
    s += body;
    s += "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId4\"/>";
    s += "<w:pgSz w:w=\"" + std::to_string(width) + "\" w:h=\"" + std::to_string(height) + "\"/>";
    // 1440 twips are one inch, and the margins are the same for each trim size: a page 6 inches
    // wide (8640 twips) keeps lines of 5760 twips, or 4 inches.
    s += "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" "
         "w:gutter=\"0\"/>";
    s += "</w:sectPr></w:body></w:document>";
    return s;
}

// Sizes are in half points: 24 is 12-point body text, 40 is 20 points, 52 is 26. generate() also
// puts 40 and 52 straight on the runs of chapter and part titles, and a run's own size wins over
// its style, so a change here needs the same change there.
std::string styles(std::string_view font) {
    const std::string f = attr(font);
    std::string s(kDecl);
    s += "<w:styles xmlns:w=\"" + std::string(kW) + "\">";
    s += "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"" + f + "\" w:hAnsi=\"" + f + "\" w:cs=\"" + f +
         "\"/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr></w:rPrDefault>";
    s += "<w:pPrDefault><w:pPr><w:spacing w:after=\"0\"/></w:pPr></w:pPrDefault></w:docDefaults>";
    s += "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>";
    // Chapter titles are headings and part titles stand above them in the outline, so a word
    // processor's navigation lists them and a reader of the file finds the chapters.
    s += "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
         "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:uiPriority w:val=\"9\"/><w:qFormat/>"
         "<w:pPr><w:keepNext/><w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"40\"/>"
         "<w:szCs w:val=\"40\"/></w:rPr></w:style>";
    s += "<w:style w:type=\"paragraph\" w:styleId=\"PartTitle\"><w:name w:val=\"Part Title\"/>"
         "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/>"
         "<w:pPr><w:keepNext/><w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"52\"/>"
         "<w:szCs w:val=\"52\"/></w:rPr></w:style>";
    s += "<w:style w:type=\"paragraph\" w:styleId=\"FootnoteText\"><w:name w:val=\"footnote text\"/>"
         "<w:rPr><w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/></w:rPr></w:style>";
    s += "<w:style w:type=\"character\" w:styleId=\"FootnoteReference\"><w:name w:val=\"footnote reference\"/>"
         "<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr></w:style>";
    s += "</w:styles>";
    return s;
}

std::string settings() {
    return std::string(kDecl) + "<w:settings xmlns:w=\"" + std::string(kW) +
           "\"><w:defaultTabStop w:val=\"720\"/></w:settings>";
}

// Only names the font; no font data goes into the package, so a computer without that font shows
// another in its place.
std::string fontTable(std::string_view font) {
    return std::string(kDecl) + "<w:fonts xmlns:w=\"" + std::string(kW) + "\"><w:font w:name=\"" + attr(font) +
           "\"><w:charset w:val=\"00\"/><w:pitch w:val=\"variable\"/></w:font></w:fonts>";
}

// The page number is a field made of three runs: begin, the instruction PAGE, and end. The word
// processor works out the number when it lays out the pages, so none is stored here.
std::string footer() {
    return std::string(kDecl) + "<w:ftr xmlns:w=\"" + std::string(kW) +
           "\"><w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
           "<w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p></w:ftr>";
}

// Takes the notes of the whole book in the order they were met. The ids -1 and 0 belong to the two
// separator lines, so notes[0] gets id 1, the number its reference in the body carries.
std::string footnotesXml(const std::vector<std::string>& notes, std::string_view font) {
    const std::string f = attr(font);
    std::string s(kDecl);
    s += "<w:footnotes xmlns:w=\"" + std::string(kW) + "\">";
    s += "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>";
    s += "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p>"
         "</w:footnote>";
    for (std::size_t i = 0; i < notes.size(); ++i) {
        s +=
            "<w:footnote w:id=\"" + std::to_string(i + 1) + "\"><w:p><w:pPr><w:pStyle w:val=\"FootnoteText\"/></w:pPr>";
        s += "<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/><w:vertAlign w:val=\"superscript\"/></w:rPr>"
             "<w:footnoteRef/></w:r>";
        // The added space keeps the note's text off its number; it survives because _t() marks a
        // text with a space at its edge.
        s += "<w:r><w:rPr><w:rFonts w:ascii=\"" + f + "\" w:hAnsi=\"" + f + "\"/></w:rPr>" +
             DocxGenerator::_t(" " + notes[i]) + "</w:r></w:p></w:footnote>";
    }
    s += "</w:footnotes>";
    return s;
}

// A view, not a copy: the string has to live as long as the view is in use. The temporaries in
// generate() last until the end of their zip.add() statement.
QByteArrayView docxBytes(const std::string& s) { return QByteArrayView(s.data(), qsizetype(s.size())); }

// A centred heading paragraph of one run in a paragraph style.
std::string styledCentredPara(std::string_view styleId, const std::string& centred) {
    // The style goes first in the paragraph's properties.
    return "<w:p><w:pPr><w:pStyle w:val=\"" + std::string(styleId) + "\"/>" +
           centred.substr(std::string("<w:p><w:pPr>").size());
}

// The values double as indexes into open_ and as abstractNumId in xml(), which runs from 0 to 3,
// so a new kind has to be added in all three places.
enum ListKind { orderedList, bulletList, uncheckedList, checkedList };

}  // namespace

// Gives the w:num id for one list line. kinds_ holds the kind last seen at each level, open_ the
// id now in use for each kind (0 for none), and nums_ the kind behind each id handed out. An
// unknown kind is treated as an unchecked box.
int DocxNumbering::item(const std::string& kind, int level) {
    const int k = kind == "ordered"   ? orderedList
                  : kind == "bullet"  ? bulletList
                  : kind == "checked" ? checkedList
                                      : uncheckedList;
    // Stepping back out cuts off the deeper levels, and stepping in adds empty ones. An ordered
    // line at level 0, a bullet at level 1 and an ordered line at level 0 get ids 1, 2 and 1, so
    // the outer list counts on.
    kinds_.resize(std::size_t(level) + 1);
    // Another kind of list at the same level ends the one before: numbers start again after it.
    if (kinds_[level] != kind) {
        // Clears the kind that begins, not the one that ends: ordered, bullet, ordered at level 0
        // gives ids 1, 2 and 3. A level just entered is empty and clears nothing, so an ordered
        // list inside an ordered one shares its id and differs only in level.
        if (!kinds_[level].empty()) open_[k] = 0;
        kinds_[level] = kind;
    }
    if (!open_[k]) {
        // The id is the new size of nums_, so ids start at 1 and leave 0 free to mean that no list
        // is open.
        nums_.push_back(k);
        open_[k] = int(nums_.size());
    }
    return open_[k];
}

// nums_ stays as it is, because the ids already written into the body still have to be defined by
// xml(). Only the open state goes, so the next list gets a new id.
void DocxNumbering::end() {
    std::fill(std::begin(open_), std::end(open_), 0);
    kinds_.clear();
}

// Writes four definitions, one for each kind, and then one w:num for each id handed out, since the
// schema wants all definitions before the first w:num. Call it when the body is finished, or ids
// handed out later would have no entry.
std::string DocxNumbering::xml(std::string_view font) const {
    const std::string f = attr(font);
    std::string s(kDecl);
    s += "<w:numbering xmlns:w=\"" + std::string(kW) + "\">";
    // Numbers nest as 1. a. i.; bullets as a disc, a circle and a square.
    static constexpr const char* kNumFormats[] = {"decimal", "lowerLetter", "lowerRoman"};
    static constexpr const char* kBullets[] = {"\u2022", "\u25e6", "\u25aa"};
    for (int k = 0; k < 4; ++k) {
        s += "<w:abstractNum w:abstractNumId=\"" + std::to_string(k) +
             "\"><w:multiLevelType w:val=\"hybridMultilevel\"/>";
        // Defines levels 0 to 8, with the formats coming round again after three, so level 3 is
        // decimal like level 0. In the level text, "%2" stands for the current number of the
        // second level, so level 1 shows "a." without its parent's number.
        for (int l = 0; l < 9; ++l) {
            const std::string text = k == orderedList   ? "%" + std::to_string(l + 1) + "."
                                     : k == bulletList  ? std::string(kBullets[l % 3])
                                     : k == checkedList ? std::string("\u2611")
                                                        : std::string("\u2610");
            // The indent grows by 720 twips, half an inch, for each level: 720 at level 0, 2160 at
            // level 2. The hanging 360 sets the number or bullet to the left of the text.
            s += "<w:lvl w:ilvl=\"" + std::to_string(l) + "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"" +
                 (k == orderedList ? kNumFormats[l % 3] : "bullet") + "\"/><w:lvlText w:val=\"" + text +
                 "\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"" + std::to_string(720 * (l + 1)) +
                 "\" w:hanging=\"360\"/></w:pPr><w:rPr><w:rFonts w:ascii=\"" + f + "\" w:hAnsi=\"" + f + "\" w:cs=\"" +
                 f + "\"/></w:rPr></w:lvl>";
        }
        s += "</w:abstractNum>";
    }
    for (std::size_t n = 0; n < nums_.size(); ++n) {
        s += "<w:num w:numId=\"" + std::to_string(n + 1) + "\"><w:abstractNumId w:val=\"" + std::to_string(nums_[n]) +
             "\"/>";
        // Each list counts from 1, not on from the last one of its definition.
        for (int l = 0; l < 9; ++l)
            s += "<w:lvlOverride w:ilvl=\"" + std::to_string(l) + "\"><w:startOverride w:val=\"1\"/></w:lvlOverride>";
        s += "</w:num>";
    }
    s += "</w:numbering>";
    return s;
}

// There are 20 twips to a point. Rounding to the nearest, not cutting, makes 419.53 points 8391
// twips and not 8390.
int DocxGenerator::twips(double points) { return int(std::lround(points * 20)); }
// Automatic line spacing is counted in 240ths of a line, so a line height of 1.5 becomes 360.
int DocxGenerator::lineSpacing(double lineHeight) { return int(std::lround(lineHeight * 240)); }

// Keeps the proportions at the fixed height: 600 by 100 pixels gives 600 * 274320 / 100 = 1645920.
// An unknown size, or a height of 0 that cannot be divided by, gives 1097280, four times the
// height. The product is taken as a double because a 32-bit one would wrap for a wide picture.
std::int64_t DocxGenerator::pictureWidthEmu(const std::optional<std::pair<quint32, quint32>>& size) {
    if (!size || size->second < 1) return 1097280;
    return std::llround(double(size->first) * kPictureHeightEmu / double(size->second));
}

// Takes a whole grapheme, so a letter with a combining accent stays together in the drop cap. An
// empty text gives an empty result. _writeDelta() erases as many bytes as the result is long.
std::string DocxGenerator::firstGrapheme(std::string_view text) {
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (s.isEmpty()) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    const qsizetype end = finder.toNextBoundary();
    return s.left(end > 0 ? end : s.size()).toStdString();
}

// Without xml:space="preserve" a reader may drop spaces at the edges of a w:t. Runs are often cut
// at a space, so the words on either side of the cut would then run together.
std::string DocxGenerator::_t(std::string_view text) {
    const bool preserve = !text.empty() && (text.front() == ' ' || text.back() == ' ');
    std::string s = preserve ? "<w:t xml:space=\"preserve\">" : "<w:t>";
    xml::appendEscaped(s, text, xml::kEscapeMarkup);
    s += "</w:t>";
    return s;
}

// Font and size go on each run instead of being left to the style. st.hp is in half points and is
// written twice because szCs is the size for complex scripts such as Arabic.
std::string DocxGenerator::_run(std::string_view text, std::string_view font, const RunStyle& st) {
    const std::string f = attr(font);
    std::string s = "<w:r><w:rPr><w:rFonts w:ascii=\"" + f + "\" w:hAnsi=\"" + f + "\" w:cs=\"" + f + "\"/>";
    if (st.bold) s += "<w:b/>";
    if (st.italic) s += "<w:i/>";
    if (st.strike) s += "<w:strike/>";
    if (st.smallCaps) s += "<w:smallCaps/>";
    const std::string hp = std::to_string(st.hp);
    s += "<w:sz w:val=\"" + hp + "\"/><w:szCs w:val=\"" + hp + "\"/>";
    if (st.underline) s += "<w:u w:val=\"single\"/>";
    s += "</w:rPr>";
    s += _t(text);
    s += "</w:r>";
    return s;
}

// The line value is in 240ths of a line, before and after are in twips. With no `before` the
// attribute is left out and the style's value applies, which is not the same as writing 0.
std::string DocxGenerator::_spacing(int line, std::optional<int> before, int after) {
    std::string s = "<w:spacing w:line=\"" + std::to_string(line) + "\" w:lineRule=\"auto\"";
    if (before) s += " w:before=\"" + std::to_string(*before) + "\"";
    s += " w:after=\"" + std::to_string(after) + "\"/>";
    return s;
}

// The runs have to be finished, escaped XML. An empty string gives a paragraph with no run, which
// is how a blank line in the text is kept. Left is the default and needs no w:jc.
std::string DocxGenerator::_para(std::string_view alignment, int lineSpacing, std::string_view runs, int spaceAfter) {
    std::string s = "<w:p><w:pPr>" + _spacing(lineSpacing, std::nullopt, spaceAfter);
    if (alignment != "left") s += "<w:jc w:val=\"" + std::string(alignment) + "\"/>";
    s += "</w:pPr>";
    s += runs;
    s += "</w:p>";
    return s;
}

// The result has to begin with exactly "<w:p><w:pPr>": styledCentredPara() cuts off that many
// characters and puts its own opening with the style in their place.
std::string DocxGenerator::_centeredPara(std::string_view text, std::string_view font, const RunStyle& style,
                                         int lineSpacing, int spaceAfter, std::optional<int> spaceBefore) {
    return "<w:p><w:pPr>" + _spacing(lineSpacing, spaceBefore, spaceAfter) + "<w:jc w:val=\"center\"/></w:pPr>" +
           _run(text, font, style) + "</w:p>";
}

// The letter stands in a framed paragraph of its own that the following paragraph flows around, so
// it has to be written directly before the text it belongs to. The size allows 12 points a line: 3
// lines give 72 half points, or 36 points.
std::string DocxGenerator::_dropCapPara(std::string_view letter, std::string_view font, int lines) {
    const std::string f = attr(font);
    const std::string size = std::to_string(lines * 24);
    return "<w:p><w:pPr><w:framePr w:dropCap=\"drop\" w:lines=\"" + std::to_string(lines) +
           "\" w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"text\"/><w:spacing w:line=\"240\" w:lineRule=\"auto\"/>"
           "</w:pPr><w:r><w:rPr><w:rFonts w:ascii=\"" +
           f + "\" w:hAnsi=\"" + f + "\" w:cs=\"" + f + "\"/><w:sz w:val=\"" + size + "\"/><w:szCs w:val=\"" + size +
           "\"/></w:rPr>" + _t(letter) + "</w:r></w:p>";
}

// A complete paragraph, so it can stand only between paragraphs and not inside one.
std::string DocxGenerator::_pageBreak() { return "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>"; }

// Takes the width in EMU from pictureWidthEmu(). Each placing needs its own pictureId, as drawing
// ids have to be unique in a document, while all of them show the one image behind rId6. The 240
// twips above and below match the text break.
std::string DocxGenerator::_ornamentPara(std::int64_t cx, int lineSpacing, int pictureId) {
    const std::string w = std::to_string(cx);
    const std::string id = std::to_string(pictureId);
    const std::string cy = std::to_string(kPictureHeightEmu);
    return "<w:p><w:pPr>" + _spacing(lineSpacing, 240, 240) +
           "<w:jc w:val=\"center\"/></w:pPr><w:r><w:drawing>"
           "<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"" +
           w + "\" cy=\"" + cy +
           "\"/>"
           "<wp:docPr id=\"" +
           id +
           "\" name=\"SceneBreak\"/>"
           "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
           "<pic:nvPicPr><pic:cNvPr id=\"" +
           id +
           "\" name=\"SceneBreak\"/><pic:cNvPicPr/></pic:nvPicPr>"
           "<pic:blipFill><a:blip r:embed=\"rId6\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
           "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
           w + "\" cy=\"" + cy +
           "\"/></a:xfrm>"
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
           "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

// A PNG holds its width at byte 16 and its height at byte 20, after the 8-byte signature and the
// length and type of its first chunk. The last byte read is number 23, hence the size test.
std::optional<std::pair<quint32, quint32>> DocxGenerator::_pngSize(const QByteArray& b) {
    if (b.size() <= 23 || !b.startsWith(QByteArrayView("\x89PNG", 4))) return std::nullopt;
    auto be = [&](int at) {
        // Plain char may be signed, so each byte passes through quint8 first; a byte of 0x80 or
        // more would otherwise fill the higher bits with ones. The most significant byte comes
        // first.
        return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8) |
               quint32(quint8(b[at + 3]));
    };
    return std::pair{be(16), be(20)};
}

// Gathers segments until the walk reports the end of a line, then flush() writes them as one
// paragraph with that line's attributes. A null pointer, an empty optional, an empty text and
// unreadable ops all write nothing. The footnotes and numbering belong to the whole book, so their
// numbers run on from text to text, while the drop cap and the small caps are each used up once.
void DocxGenerator::_writeDelta(std::string& buffer, const std::optional<std::string>* deltaJson, int lineSpacing,
                                std::string_view font, std::vector<std::string>& footnotes,
                                std::optional<std::pair<std::string, int>> dropCap, int runInWords,
                                DocxNumbering* numbering) {
    if (!deltaJson || !*deltaJson || (*deltaJson)->empty()) return;
    const std::optional<Json> ops = delta::parseOps(**deltaJson);
    if (!ops) return;
    bool dropPending = dropCap.has_value();
    bool runInPending = runInWords > 0;
    std::vector<DocxSeg> segs;

    auto flush = [&](const Json* attrs) {
        std::optional<std::int64_t> header;
        if (attrs) {
            // A null header counts as an ordinary line. A value such as "2" in quotes or 1.5
            // throws before anything of this line is written, so the text ends with the line
            // before it.
            if (const auto h = attrs->find("header"); h != attrs->end() && !h->is_null()) {
                if (!h->is_number_integer()) throw ContentError{};
                header = h->get<std::int64_t>();
            }
        }
        const std::string alignment = alignmentOf(attrs);
        // A header wins over a list attribute, and without a numbering object list lines become
        // ordinary paragraphs.
        const auto list = header || !numbering ? std::nullopt : delta::listLine(attrs);
        // Any line that is no list item closes the open lists, so a list after it counts from 1
        // again.
        if (numbering && !list) numbering->end();
        if (header) {
            std::string text;
            for (const DocxSeg& s : segs) text += s.text;
            if (text.empty()) {
                buffer += _para(alignment, 240, "", 0);
            } else {
                RunStyle st;
                st.bold = true;
                // Half points again: 20 points for level 1, 16 for level 2 and 14 for all other
                // levels. Headers return before the drop cap step, so a scene that opens with a
                // heading still gets its drop cap on the first body paragraph.
                st.hp = *header == 1 ? 40 : *header == 2 ? 32 : 28;
                buffer += _para(alignment, 240, _run(text, font, st), 120);
            }
            segs.clear();
            return;
        }
        if (list) {
            // A list item: its number or bullet comes from the numbering part; it takes no drop cap.
            std::string runs;
            for (const DocxSeg& seg : segs) {
                runs += _run(seg.text, font, styleOf(seg.attrs));
                if (const std::string* note = delta::text(seg.attrs, "footnote"); note && !note->empty()) {
                    footnotes.push_back(*note);
                    runs += footnoteRef(footnotes.size());
                }
            }
            // Built by hand and not with _para() because the list properties have to come before
            // the spacing and alignment in the schema's order.
            buffer += "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(list->level) + "\"/><w:numId w:val=\"" +
                      std::to_string(numbering->item(list->kind, list->level)) + "\"/></w:numPr>" +
                      _spacing(lineSpacing, std::nullopt, 0);
            if (alignment != "left") buffer += "<w:jc w:val=\"" + alignment + "\"/>";
            buffer += "</w:pPr>" + runs + "</w:p>";
            segs.clear();
            return;
        }
        // A blank line, or one whose first segment is empty, leaves the drop cap waiting for a
        // later paragraph.
        if (dropPending && !segs.empty() && !segs.front().text.empty()) {
            dropPending = false;
            const std::string letter = firstGrapheme(segs.front().text);
            segs.front().text.erase(0, letter.size());
            buffer += _dropCapPara(letter, dropCap->first, dropCap->second);
        }
        std::string runs;
        for (std::size_t i = 0; i < segs.size(); ++i) {
            const DocxSeg& seg = segs[i];
            const RunStyle st = styleOf(seg.attrs);
            // Only the first segment of a paragraph can take the small caps. For "Once upon a
            // time" with a drop cap and 2 words, the cap has already taken "O", so "nce upon" is
            // set in small caps and " a time" in the ordinary style.
            if (i == 0 && runInPending && !delta::isBlank(seg.text)) {
                runInPending = false;
                const auto w = words(seg.text);
                // A segment with fewer words than asked for is set in small caps whole, and the
                // rest of the count is not carried on to the next one.
                const std::size_t d = std::min<std::size_t>(std::size_t(runInWords), w.size());
                RunStyle caps;
                caps.smallCaps = true;
                caps.bold = st.bold;
                caps.italic = st.italic;
                runs += _run(join(w, 0, d), font, caps);
                // The space between the two parts goes to the second run, where _t() preserves it.
                if (d < w.size()) runs += _run(" " + join(w, d, w.size()), font, st);
            } else {
                runs += _run(seg.text, font, st);
            }
            if (const std::string* note = delta::text(seg.attrs, "footnote"); note && !note->empty()) {
                footnotes.push_back(*note);
                runs += footnoteRef(footnotes.size());
            }
        }
        buffer += _para(alignment, lineSpacing, runs, 0);
        segs.clear();
    };

    // A line that cannot be read ends this text; the paragraphs before it stay.
    try {
        delta::walk(
            *ops,
            [&](std::string_view text, const Json* attrs) {
                segs.push_back({std::string(text), attrs});
            },
            [&](const Json* attrs) { flush(attrs); });
        // A text that does not end in a line break leaves segments over; they become a last
        // paragraph without line attributes.
        if (!segs.empty()) flush(nullptr);
    } catch (const ContentError&) {
    }
    // Lists never run on from one text into the next.
    if (numbering) numbering->end();
}

// Needs in.format.bodyFont to be set. A failure while zipping and an empty archive both reach the
// caller as DocxError.
QByteArray DocxGenerator::generate(const BookExportInput& in) {
    const BookFormatSettings& f = in.format;
    const std::string font(f.bodyFont->docxFontName);
    const int body = lineSpacing(f.lineHeight);
    const TrimSizeInfo& page = trimSizeInfo(f.trimSize);
    std::vector<std::string> footnotes;
    DocxNumbering numbering;

    // An ornament image Word cannot show (or no image at all) leaves the text break.
    std::optional<BookImage> ornament;
    if (f.sceneBreakStyle == SceneBreakStyle::custom && in.sceneBreakImage)
        ornament = readBookImageAsPng(*in.sceneBreakImage);
    // Counts the ornaments really placed. It supplies their ids and later decides whether the
    // image is packed: when no chapter has a second scene, a custom ornament is never placed and
    // stays out of the package.
    int pictures = 0;
    std::string textBreak;
    std::int64_t pictureWidth = 0;
    if (ornament) {
        pictureWidth = pictureWidthEmu(_pngSize(ornament->bytes));
    } else {
        textBreak = _centeredPara(f.sceneBreakText(), font, RunStyle{}, body, 240, 240);
    }
    // The text break is the same each time and is built once; the picture break is built anew
    // because its id has to change.
    auto sceneBreak = [&]() -> std::string {
        return ornament ? _ornamentPara(pictureWidth, body, ++pictures) : textBreak;
    };

    std::string doc;
    doc.reserve(1 << 20);
    {
        RunStyle title;
        title.bold = true;
        title.hp = 56;
        // 2520 twips are 126 points, or 1.75 inches, and move the title down the page. Part titles
        // use the same space.
        doc += _centeredPara(bookTitleOrDefault(in.book.title), font, title, 240, 0, 2520);
        if (in.book.subtitle && !in.book.subtitle->empty()) {
            RunStyle sub;
            sub.italic = true;
            sub.hp = 32;
            doc += _centeredPara(*in.book.subtitle, font, sub);
        }
        if (in.author && !in.author->empty()) {
            RunStyle by;
            by.hp = 28;
            doc += _centeredPara("by " + *in.author, font, by, 240, 0, 480);
        }
        doc += _pageBreak();
    }
    const BookMatterPageSections matter = splitBookMatterPages(in.frontMatterPages);
    for (const auto& p : matter.front) {
        _writeDelta(doc, &p.content, body, font, footnotes, {}, 0, &numbering);
        doc += _pageBreak();
    }
    // Holds pointers into in.parts, which stays unchanged for the whole call. If two parts share
    // an id, emplace keeps the first.
    std::unordered_map<tessarine_client::UuidValue, const tessarine_client::BookPart*> partById;
    for (const auto& p : in.parts) partById.emplace(p.id, &p);
    const auto chapters = chaptersInOrder(in.chapters);
    std::optional<tessarine_client::UuidValue> previous;
    int partCounter = 0;
    const std::string dropFont(f.dropCapFont ? f.dropCapFont->docxFontName : f.bodyFont->docxFontName);
    for (std::size_t j = 0; j < chapters.size(); ++j) {
        const auto& chapter = *chapters[j];
        // A part's page comes where the part id changes from the chapter before: chapters in parts
        // A, A and B put A's page before the first and B's before the third. `previous` starts as
        // none, so opening chapters without a part write no page.
        if (chapter.partId != previous) {
            previous = chapter.partId;
            if (chapter.partId) {
                // A chapter whose part id matches no part gets no part page, and the part counter
                // stays where it is.
                if (const auto it = partById.find(*chapter.partId); it != partById.end()) {
                    // The chapter before already ended its page: a second break would leave a blank page.
                    RunStyle pt;
                    pt.bold = true;
                    pt.hp = 52;
                    // The counter moves for parts with a title too, so an untitled second part is
                    // offered the number 2 and not 1.
                    doc += styledCentredPara(
                        "PartTitle",
                        _centeredPara(partTitleOrDefault(it->second->title, ++partCounter), font, pt, 240, 0, 2520));
                    if (it->second->subtitle && !it->second->subtitle->empty()) {
                        RunStyle ps;
                        ps.italic = true;
                        ps.hp = 30;
                        doc += _centeredPara(*it->second->subtitle, font, ps);
                    }
                    doc += _pageBreak();
                }
            }
        }
        RunStyle ct;
        ct.bold = true;
        ct.hp = 40;
        // The number comes from the place in the whole book and does not start again with a new
        // part.
        const std::string title = chapterTitleOrDefault(chapter.title, int(j + 1));
        doc += styledCentredPara(
            "Heading1", _centeredPara(f.chapterHeadingStyle == ChapterHeadingStyle::plain ? title : toUpper(title),
                                      font, ct, 240, 480));
        const auto scenes = scenesInOrder(chapter);
        for (std::size_t k = 0; k < scenes.size(); ++k) {
            // The break goes between scenes only, never before the first, and the drop cap and
            // small caps go to the first scene only.
            if (k > 0) doc += sceneBreak();
            std::optional<std::pair<std::string, int>> dropCap;
            if (k == 0 && f.dropCapEnabled) dropCap = std::pair{dropFont, f.dropCapLines};
            _writeDelta(doc, sceneContent(in.sceneContents, scenes[k]->id), body, font, footnotes, dropCap,
                        k == 0 ? f.firstLineSmallCapsWords : 0, &numbering);
        }
        // The last chapter writes no break, as what follows it, if anything, brings its own.
        if (j + 1 < chapters.size()) doc += _pageBreak();
    }
    for (const auto& p : matter.back) {
        // Back pages open with a break, where front pages close with one, so the book does not end
        // on a blank page.
        doc += _pageBreak();
        _writeDelta(doc, &p.content, body, font, footnotes, {}, 0, &numbering);
    }

    // All three are read once the body is complete and have to go unchanged to contentTypes(),
    // documentRels() and the zip.add() calls below. A part that is declared but not packed, or
    // packed but not declared, makes the package invalid.
    const bool hasNotes = !footnotes.empty();
    const bool hasPicture = pictures > 0;
    const bool hasLists = !numbering.empty();
    try {
        ZipWriter zip(exportStamp(in.book));
        zip.add("[Content_Types].xml", docxBytes(contentTypes(hasNotes, hasPicture, hasLists)));
        zip.add("_rels/.rels", docxBytes(rootRels()));
        zip.add("word/_rels/document.xml.rels", docxBytes(documentRels(hasNotes, hasPicture, hasLists)));
        zip.add("word/document.xml", docxBytes(wrapDocument(doc, twips(page.widthPt), twips(page.heightPt))));
        zip.add("word/styles.xml", docxBytes(styles(font)));
        zip.add("word/settings.xml", docxBytes(settings()));
        zip.add("word/fontTable.xml", docxBytes(fontTable(font)));
        zip.add("word/footer1.xml", docxBytes(footer()));
        if (hasNotes) zip.add("word/footnotes.xml", docxBytes(footnotesXml(footnotes, font)));
        if (hasLists) zip.add("word/numbering.xml", docxBytes(numbering.xml(font)));
        // `pictures` is only ever counted up while `ornament` holds an image, so there is one to
        // read here.
        if (hasPicture) zip.add("word/media/ornament.png", ornament->bytes);
        QByteArray bytes = zip.finish();
        if (bytes.isEmpty()) throw DocxError("Failed to encode DOCX archive.");
        return bytes;
    } catch (const ZipError&) {
        throw DocxError("Failed to encode DOCX archive.");
    }
}

}  // namespace tessarine_export
