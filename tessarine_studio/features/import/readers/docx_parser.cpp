#include "features/import/readers/docx_parser.h"

#include "common/archive_reader.h"
#include "common/xml_reader.h"
#include "features/import/readers/delta_text.h"

#include "features/import/readers/xml_scanner.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <vector>

using tessarine_export::ArchiveReader;
using tessarine_export::ReadError;
using tessarine_export::RefusedInput;
using tessarine_export::XmlDocument;
using tessarine_export::XmlNode;

namespace tessarine_studio {

namespace {

enum RunFlag { bold = 1, italic = 2, underline = 4, strike = 8 };

// The list a paragraph belongs to, on its line end.
struct ListMark {
    bool ordered = false;
    int indent = 0;
};

// A paragraph's text as read: the runs' UTF-8 in one string and where each stretch of equal
// attributes ends, so a paragraph of a million short runs costs its text and a few bytes a
// stretch. Line ends (a break) stay stretches of their own.
struct RunText {
    struct Stretch {
        std::size_t end = 0;
        int flags = 0;
        bool lineEnd = false;
    };
    std::string utf8;
    std::vector<Stretch> stretches;

    bool empty() const { return stretches.empty(); }
    // Appends a run's text.
    void add(std::string_view text, int flags) {
        const std::size_t from = utf8.size();
        utf8 += text;
        ended(from, flags);
    }
    // The text from `from` to the end was appended as one run: it joins the stretch before when
    // their attributes are equal and neither is a line end.
    void ended(std::size_t from, int flags) {
        if (utf8.size() == from) return;
        const bool lineEnd = utf8.size() - from == 1 && utf8.back() == '\n';
        if (!stretches.empty() && !lineEnd && !stretches.back().lineEnd && stretches.back().flags == flags)
            stretches.back().end = utf8.size();
        else
            stretches.push_back({utf8.size(), flags, lineEnd});
    }
    std::string_view text(std::size_t i) const {
        const std::size_t from = i == 0 ? 0 : stretches[i - 1].end;
        return std::string_view(utf8).substr(from, stretches[i].end - from);
    }
    void clear() {
        // A huge paragraph's memory goes with it; an ordinary one's is used again.
        if (utf8.capacity() > (1 << 20)) std::string().swap(utf8);
        else utf8.clear();
        stretches.clear();
    }
};

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// "^[Hh]eading(\d)$" on a style id.
std::optional<int> headingDigitOfId(const QString& id) {
    if (id.size() == 8 && (id[0] == u'H' || id[0] == u'h') && QStringView(id).mid(1, 6) == u"eading" &&
        isAsciiDigit(id[7]))
        return id[7].unicode() - u'0';
    return std::nullopt;
}

// The first "heading\s*(\d)" in a style name, letter case ignored.
std::optional<int> headingDigitOfName(const QString& name) {
    static const QString word = QStringLiteral("heading");
    for (qsizetype from = 0;;) {
        const qsizetype at = name.indexOf(word, from, Qt::CaseInsensitive);
        if (at < 0) return std::nullopt;
        qsizetype i = at + word.size();
        while (i < name.size() && name[i].isSpace()) ++i;
        if (i < name.size() && isAsciiDigit(name[i])) return name[i].unicode() - u'0';
        from = at + 1;
    }
}

// The title a section without a heading takes from its text: only as much of the text as the
// title can show is decoded, so a section of millions of characters costs its first words.
class TitleFromText {
public:
    void add(std::string_view rest) {
        while (!rest.empty() && !full_) {
            // A piece of whole characters: no cut before a continuation byte.
            std::size_t cut = std::min<std::size_t>(rest.size(), 256);
            while (cut < rest.size() && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) ++cut;
            const qsizetype from = text_.size();
            text_ += QString::fromUtf8(rest.data(), qsizetype(cut));
            rest.remove_prefix(cut);
            for (qsizetype i = from; i < text_.size() && !full_; ++i) {
                if (text_[i].isSpace()) continue;
                if (lead_ < 0) lead_ = i;
                full_ = i - lead_ >= 60;  // the title is cut whatever follows
            }
        }
    }
    QString title() const {
        QString text = text_;
        text.replace(u'\n', u' ');
        return DocxParser::titleFromText(text.trimmed());
    }
    void clear() { *this = TitleFromText(); }

private:
    QString text_;
    qsizetype lead_ = -1;  // the first character that is not white space
    bool full_ = false;
};

// Gathers paragraphs into sections: a heading paragraph closes the section before it and titles
// the next one. A section's text goes into its Delta as its paragraphs end.
class SectionWalker {
public:
    void paragraph(const RunText& runs, std::optional<int> level, const QString& headingText,
                   std::optional<ListMark> list) {
        if (level && *level >= 1) {
            flush();
            title_ = headingText.trimmed();
            level_ = std::min(*level, 3);
            return;
        }
        if (runs.empty()) return;
        // Adjacent runs with the same attributes become one insert as they are written.
        for (std::size_t i = 0; i < runs.stretches.size(); ++i) {
            const std::string_view text = runs.text(i);
            const int f = runs.stretches[i].flags;
            writer_.insertUtf8(text, f & bold, f & italic, f & underline, f & strike);
            if (!title_) titleText_.add(text);
        }
        if (list) writer_.listLineEnd(list->ordered, list->indent);
        else writer_.insertUtf8("\n");
        if (!title_) titleText_.add("\n");
        hasText_ = true;
    }

    QList<DocxSection> finish() {
        flush();
        return std::move(result_);
    }

private:
    void flush() {
        if (!title_ && !hasText_) return;
        QString title = title_ ? *title_ : titleText_.title();
        if (title.isEmpty() && !hasText_) {
            reset();
            return;
        }
        // Every paragraph ends its text with a line end; a section of a heading alone has one.
        if (!hasText_) writer_.insertUtf8("\n");
        DocxSection section;
        section.id = QString::number(counter_++);
        section.title = title.isEmpty() ? QStringLiteral("Untitled") : title;
        section.deltaJson = writer_.finish();
        section.kind = level_ == 1 ? SectionKind::chapter : SectionKind::scene;
        result_.push_back(std::move(section));
        reset();
    }
    void reset() {
        title_.reset();
        level_ = 0;
        hasText_ = false;
        titleText_.clear();
    }

    std::optional<QString> title_;
    int level_ = 0;
    delta_text::DeltaWriter writer_;
    bool hasText_ = false;
    TitleFromText titleText_;
    int counter_ = 0;
    QList<DocxSection> result_;
};

}  // namespace

int DocxSection::wordCount() const { return delta_text::count(deltaJson).words; }
int DocxSection::charCount() const { return delta_text::count(deltaJson).chars; }
delta_text::Counts DocxSection::counts() const { return delta_text::count(deltaJson); }

namespace {

// A side part (styles, numbering) as XML; none when it is damaged, which costs only what it
// describes. Hostile XML is still refused.
std::optional<XmlDocument> readPart(const QByteArray& bytes) {
    try {
        return XmlDocument::parse(QString::fromUtf8(bytes));
    } catch (const RefusedInput&) {
        throw;
    } catch (const ReadError&) {
        return std::nullopt;
    }
}

DocxParser::StyleLevels headingStylesOf(const XmlDocument& doc) {
    DocxParser::StyleLevels levels;
    for (const XmlNode* style : doc.findAll(u"w:style")) {
        const QString id = style->attributeOr(u"w:styleId");
        const XmlNode* nameNode = style->firstChild(u"name");
        const QString name = nameNode ? nameNode->attributeOr(u"w:val") : QString();
        std::optional<int> level = headingDigitOfName(name);
        if (!level) level = headingDigitOfId(id);
        if (level) levels.insert(id, *level);
    }
    return levels;
}

QHash<QString, DocxParser::NumberingRef> styleNumberingOf(const XmlDocument& doc) {
    QHash<QString, DocxParser::NumberingRef> numbering;
    for (const XmlNode* style : doc.findAll(u"w:style")) {
        const XmlNode* properties = style->firstChild(u"pPr");
        const XmlNode* numPr = properties ? properties->firstChild(u"numPr") : nullptr;
        const XmlNode* numId = numPr ? numPr->firstChild(u"numId") : nullptr;
        if (!numId) continue;
        DocxParser::NumberingRef ref{numId->attributeOr(u"w:val"), std::nullopt};
        if (const XmlNode* level = numPr->firstChild(u"ilvl")) {
            bool ok = false;
            const int value = level->attributeOr(u"w:val").toInt(&ok);
            if (ok) ref.level = value;
        }
        numbering.insert(style->attributeOr(u"w:styleId"), ref);
    }
    return numbering;
}

}  // namespace

QString DocxParser::titleFromText(const QString& text) {
    if (text.size() <= 60) return text;
    return text.left(57) + QChar(0x2026);
}

DocxParser::StyleLevels DocxParser::parseHeadingStyles(const QByteArray& stylesXml) {
    // A damaged styles part only costs the style names; headings still come from ids and outline levels.
    const std::optional<XmlDocument> doc = readPart(stylesXml);
    return doc ? headingStylesOf(*doc) : StyleLevels();
}

QHash<QString, DocxParser::NumberingRef> DocxParser::parseStyleNumbering(const QByteArray& stylesXml) {
    const std::optional<XmlDocument> doc = readPart(stylesXml);
    return doc ? styleNumberingOf(*doc) : QHash<QString, NumberingRef>();
}

QHash<QString, QHash<int, QString>> DocxParser::parseNumbering(const QByteArray& numberingXml) {
    QHash<QString, QHash<int, QString>> formats;
    // Lists of a damaged numbering part are read as bullets.
    const std::optional<XmlDocument> doc = readPart(numberingXml);
    if (!doc) return formats;
    auto levelFormats = [](const XmlNode& parent, QHash<int, QString>& into) {
        for (const XmlNode* child : parent.children) {
            if (child->isText || child->localName != u"lvl") continue;
            bool ok = false;
            const int level = child->attributeOr(u"w:ilvl").toInt(&ok);
            const XmlNode* format = child->firstChild(u"numFmt");
            if (ok && format) into.insert(level, format->attributeOr(u"w:val"));
        }
    };
    QHash<QString, QHash<int, QString>> abstracts;
    for (const XmlNode* abstract : doc->findAll(u"w:abstractNum"))
        levelFormats(*abstract, abstracts[abstract->attributeOr(u"w:abstractNumId")]);
    for (const XmlNode* num : doc->findAll(u"w:num")) {
        const XmlNode* abstract = num->firstChild(u"abstractNumId");
        QHash<int, QString> levels = abstract ? abstracts.value(abstract->attributeOr(u"w:val")) : QHash<int, QString>();
        // A level override may bring a format of its own.
        for (const XmlNode* child : num->children) {
            if (child->isText || child->localName != u"lvlOverride") continue;
            QHash<int, QString> own;
            levelFormats(*child, own);
            for (auto it = own.constBegin(); it != own.constEnd(); ++it) levels.insert(it.key(), it.value());
        }
        formats.insert(num->attributeOr(u"w:numId"), levels);
    }
    return formats;
}

std::optional<int> DocxParser::getLevel(const XmlNode& paragraph, const StyleLevels& styles) {
    const XmlNode* properties = paragraph.firstChild(u"pPr");
    if (!properties) return std::nullopt;
    if (const XmlNode* style = properties->firstChild(u"pStyle")) {
        const QString id = style->attributeOr(u"w:val");
        if (auto it = styles.constFind(id); it != styles.constEnd()) return *it;
        if (auto digit = headingDigitOfId(id)) return digit;
    }
    const XmlNode* outline = properties->firstChild(u"outlineLvl");
    if (!outline) return std::nullopt;
    const QString* value = outline->attribute(u"w:val");
    if (!value) return std::nullopt;
    bool ok = false;
    const int parsed = value->toInt(&ok);
    if (!ok || parsed >= 9) return std::nullopt;
    return parsed + 1;
}

namespace {

std::string_view localName(std::string_view qualified) {
    const std::size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// The local names the walker acts on, told once per element: a document of short runs is
// millions of them.
enum class El : unsigned char {
    other, body, p, tbl, r, t, br, tab, rPr, pPr, b, i, u, strike, hyperlink, ins, pStyle, outlineLvl, numPr, numId, ilvl
};

El elementOf(std::string_view name) {
    const auto is = [&](const char* text, El element) {
        return std::memcmp(name.data(), text, name.size()) == 0 ? element : El::other;
    };
    switch (name.size()) {
        case 1:
            switch (name[0]) {
                case 'p': return El::p;
                case 'r': return El::r;
                case 't': return El::t;
                case 'b': return El::b;
                case 'i': return El::i;
                case 'u': return El::u;
                default: return El::other;
            }
        case 2: return is("br", El::br);
        case 3:
            switch (name[0]) {
                case 'r': return is("rPr", El::rPr);
                case 'p': return is("pPr", El::pPr);
                case 't': return name[1] == 'a' ? is("tab", El::tab) : is("tbl", El::tbl);
                case 'i': return is("ins", El::ins);
                default: return El::other;
            }
        case 4: return name[0] == 'b' ? is("body", El::body) : is("ilvl", El::ilvl);
        case 5: return name[3] == 'P' ? is("numPr", El::numPr) : is("numId", El::numId);
        case 6: return name[0] == 's' ? is("strike", El::strike) : is("pStyle", El::pStyle);
        case 9: return is("hyperlink", El::hyperlink);
        case 10: return is("outlineLvl", El::outlineLvl);
        default: return El::other;
    }
}

bool toggleOn(const XmlScanner& xml) {
    const std::string value = xml.attribute("w:val");
    return value != "0" && value != "false" && value != "off";
}

// The part as UTF-8: Word writes UTF-8, but a part may declare (or mark) another encoding.
QByteArray asUtf8(const QByteArray& bytes) {
    std::optional<QStringConverter::Encoding> encoding;
    if (bytes.startsWith("\xFE\xFF")) encoding = QStringConverter::Utf16BE;
    else if (bytes.startsWith("\xFF\xFE")) encoding = QStringConverter::Utf16LE;
    if (!encoding && bytes.startsWith("<?xml")) {
        const QByteArray declaration = bytes.left(std::max<qsizetype>(bytes.indexOf("?>"), 0));
        const qsizetype at = declaration.indexOf("encoding");
        if (at >= 0) {
            const qsizetype open = declaration.indexOf('=', at);
            QByteArray name = declaration.mid(open + 1).trimmed();
            if (!name.isEmpty() && (name[0] == '"' || name[0] == '\'')) name = name.mid(1, name.indexOf(name[0], 1) - 1);
            const QByteArray lower = name.toLower();
            if (lower != "utf-8" && lower != "utf8") {
                encoding = QStringConverter::encodingForName(name.constData());
                if (!encoding)
                    throw ReadError(QStringLiteral("The Word document is damaged: word/document.xml is in the "
                                                   "%1 encoding, which cannot be read.")
                                        .arg(QString::fromLatin1(name.left(40))));
            }
        }
    }
    if (!encoding) return bytes;
    QStringDecoder decode(*encoding);
    QString text = decode(bytes);
    if (decode.hasError())
        throw ReadError(QStringLiteral("The Word document is damaged: word/document.xml is not in the encoding it "
                                       "declares."));
    // Said once more as UTF-8, the declaration no longer names the old encoding.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    if (text.startsWith(u"<?xml")) text.remove(0, text.indexOf(u"?>") + 2);
    return text.toUtf8();
}

// A heading's title: the text of every w:t of its paragraph, nested ones too. Most of it is run
// text, which the paragraph holds already: that is kept as stretches of it, not copied.
class HeadingText {
public:
    void range(std::size_t from, std::size_t to) {
        if (from == to) return;
        if (!pieces_.empty() && !pieces_.back().own && pieces_.back().to == from) pieces_.back().to = to;
        else pieces_.push_back({from, to, false, {}});
    }
    void own(std::string_view t) {
        if (t.empty()) return;
        if (pieces_.empty() || !pieces_.back().own) pieces_.push_back({0, 0, true, {}});
        pieces_.back().text += t;
    }
    QString text(const std::string& runs) const {
        std::string utf8;
        for (const Piece& p : pieces_) utf8 += p.own ? std::string_view(p.text) : std::string_view(runs).substr(p.from, p.to - p.from);
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }
    void clear() { pieces_.clear(); }

private:
    struct Piece {
        std::size_t from, to;  // in the paragraph's run text
        bool own;
        std::string text;  // when own
    };
    std::vector<Piece> pieces_;
};

// Reads the main part as a stream: memory follows the text kept, not the document's elements
// (a paragraph of a million runs costs its text, not a tree of its runs). The same elements
// count as in the tree walk: runs of a body paragraph (directly or in a hyperlink or an
// insertion), their t, br and tab; table cells' paragraphs as content.
class StreamWalker {
public:
    StreamWalker(const QByteArray& utf8, const DocxParser::StyleLevels& styles, const DocxParser::Lists& lists)
        : xml_(std::string_view(utf8.constData(), std::size_t(utf8.size())), kMaxDepth), styles_(styles),
          lists_(lists) {}

    QList<DocxSection> run() {
        bool sawBody = false;
        try {
            for (;;) {
                const XmlScanner::Token token = xml_.next();
                if (token == XmlScanner::Token::end) break;
                switch (token) {
                    case XmlScanner::Token::startElement:
                        start(sawBody);
                        break;
                    case XmlScanner::Token::endElement:
                        end();
                        break;
                    case XmlScanner::Token::text:
                        text(xml_.text());
                        break;
                    case XmlScanner::Token::end:
                        break;
                }
            }
        } catch (const XmlScanError& e) {
            const QString message = QStringLiteral(": word/document.xml: The XML is refused at line %1: %2")
                                        .arg(e.line)
                                        .arg(e.reason);
            if (e.refused) throw RefusedInput(QStringLiteral("The Word document is refused") + message);
            throw ReadError(QStringLiteral("The Word document is damaged") + message);
        }
        if (!sawBody) throw ReadError(QStringLiteral("The file is not a Word document: word/document.xml has no body."));
        return walker_.finish();
    }

private:
    static constexpr std::size_t kMaxDepth = 512;

    // The element's depth counted from 0 at the root; the scanner counts it in.
    int depthOfStarted() const { return int(xml_.depth()) - 1; }

    El parent() const { return parents_.size() >= 2 ? parents_[parents_.size() - 2] : El::other; }
    El grandparent() const { return parents_.size() >= 3 ? parents_[parents_.size() - 3] : El::other; }

    void start(bool& sawBody) {
        const std::string_view qualified = xml_.name();
        const El name = elementOf(localName(qualified));
        parents_.push_back(name);
        const int depth = depthOfStarted();
        if (name == El::body && bodyDepth_ < 0 && qualified == "w:body") {
            bodyDepth_ = depth;
            sawBody = true;
        } else if (bodyDepth_ >= 0 && paragraphDepth_ < 0 && name == El::p &&
                   (depth == bodyDepth_ + 1 || tableDepth_ >= 0)) {
            paragraphDepth_ = depth;
            runs_.clear();
            heading_.clear();
            styleId_.clear();
            outline_.reset();
            numId_.reset();
            numLevel_.reset();
            inTable_ = tableDepth_ >= 0;
        } else if (bodyDepth_ >= 0 && tableDepth_ < 0 && paragraphDepth_ < 0 && name == El::tbl &&
                   depth == bodyDepth_ + 1) {
            tableDepth_ = depth;
        } else if (paragraphDepth_ >= 0) {
            paragraphChild(name, qualified, depth);
        }
    }

    void paragraphChild(El name, std::string_view qualified, int depth) {
        const int relative = depth - paragraphDepth_;
        const El parent = this->parent();
        if (relative == 2 && parent == El::pPr) {
            if (name == El::pStyle) styleId_ = QString::fromStdString(xml_.attribute("w:val"));
            if (name == El::outlineLvl) {
                bool ok = false;
                const int value = QByteArray::fromStdString(xml_.attribute("w:val")).toInt(&ok);
                if (ok && value < 9) outline_ = value;
            }
            return;
        }
        if (relative == 3 && parent == El::numPr && grandparent() == El::pPr) {
            if (name == El::numId) numId_ = QString::fromStdString(xml_.attribute("w:val"));
            if (name == El::ilvl) {
                bool ok = false;
                const int value = QByteArray::fromStdString(xml_.attribute("w:val")).toInt(&ok);
                if (ok) numLevel_ = value;
            }
            return;
        }
        const bool runHere =
            name == El::r && (relative == 1 || (relative == 2 && (parent == El::hyperlink || parent == El::ins)));
        if (runHere) {
            runDepth_ = depth;
            runFlags_ = 0;
            return;
        }
        if (runDepth_ >= 0 && depth == runDepth_ + 2 && parent == El::rPr) {
            const auto set = [&](int flag, bool on) { runFlags_ = on ? runFlags_ | flag : runFlags_ & ~flag; };
            if (name == El::b) set(bold, toggleOn(xml_));
            if (name == El::i) set(italic, toggleOn(xml_));
            if (name == El::strike) set(strike, toggleOn(xml_));
            if (name == El::u) {
                const std::string value = xml_.attribute("w:val");
                set(underline, value != "none" && value != "0");
            }
            return;
        }
        if (runDepth_ >= 0 && depth == runDepth_ + 1) {
            if (name == El::t) {
                inText_ = true;
                textFrom_ = runs_.utf8.size();
            } else if (name == El::br) {
                runs_.add("\n", 0);
            } else if (name == El::tab) {
                runs_.add("\t", runFlags_);
            }
        }
        // Heading titles take every w:t of the paragraph, nested ones too.
        if (qualified == "w:t") headingTextDepth_ = depth;
    }

    // A run's text goes straight into the paragraph's; a heading's title refers to it there.
    void text(std::string_view t) {
        const std::size_t at = runs_.utf8.size();
        if (inText_) runs_.utf8 += t;
        if (headingTextDepth_ >= 0) {
            if (inText_) heading_.range(at, runs_.utf8.size());
            else heading_.own(t);
        }
    }

    void end() {
        // The scanner has closed the element: its depth is the one left open.
        const int depth = int(xml_.depth());
        if (!parents_.empty()) parents_.pop_back();
        if (inText_ && runDepth_ >= 0 && depth == runDepth_ + 1) {
            inText_ = false;
            runs_.ended(textFrom_, runFlags_);
        }
        if (depth == headingTextDepth_) headingTextDepth_ = -1;
        if (depth == runDepth_) runDepth_ = -1;
        if (depth == paragraphDepth_) {
            paragraphDepth_ = -1;
            std::optional<int> level;
            if (!inTable_) level = levelOf();
            const bool heading = level && *level >= 1;
            walker_.paragraph(runs_, level, level ? heading_.text(runs_.utf8) : QString(),
                              heading ? std::nullopt : listOf());
            runs_.clear();
            heading_.clear();
        }
        if (depth == tableDepth_) tableDepth_ = -1;
        if (depth == bodyDepth_) bodyDepth_ = -2;  // only the first body counts
    }

    std::optional<int> levelOf() const {
        if (!styleId_.isEmpty()) {
            if (auto it = styles_.constFind(styleId_); it != styles_.constEnd()) return *it;
            if (auto digit = headingDigitOfId(styleId_)) return digit;
        }
        if (outline_) return *outline_ + 1;
        return std::nullopt;
    }

    // The paragraph's own numbering, else its style's; numbering id 0 and the format "none"
    // take the paragraph out of any list.
    std::optional<ListMark> listOf() const {
        std::optional<QString> numId = numId_;
        std::optional<int> level = numLevel_;
        if (!numId && !styleId_.isEmpty()) {
            if (auto it = lists_.styles.constFind(styleId_); it != lists_.styles.constEnd()) {
                numId = it->numId;
                if (!level) level = it->level;
            }
        }
        if (!numId || numId->isEmpty() || *numId == u"0") return std::nullopt;
        const int indent = std::clamp(level.value_or(0), 0, 8);
        const QString format = lists_.formats.value(*numId).value(level.value_or(0));
        if (format == u"none") return std::nullopt;
        return ListMark{!format.isEmpty() && format != u"bullet", indent};
    }

    XmlScanner xml_;
    const DocxParser::StyleLevels& styles_;
    const DocxParser::Lists& lists_;
    std::vector<El> parents_;  // the open elements by local name
    int bodyDepth_ = -1;
    int tableDepth_ = -1;
    int paragraphDepth_ = -1;
    int runDepth_ = -1;
    int headingTextDepth_ = -1;
    bool inTable_ = false;
    bool inText_ = false;
    std::size_t textFrom_ = 0;  // where the open w:t's text starts in runs_
    HeadingText heading_;
    QString styleId_;
    std::optional<int> outline_;
    std::optional<QString> numId_;
    std::optional<int> numLevel_;
    int runFlags_ = 0;
    RunText runs_;
    SectionWalker walker_;
};

}  // namespace

QList<DocxSection> DocxParser::parseDocument(const QByteArray& documentXml, const StyleLevels& styles,
                                             const Lists& lists) {
    const QByteArray utf8 = asUtf8(documentXml);
    return StreamWalker(utf8, styles, lists).run();
}

QList<DocxSection> DocxParser::parse(const QByteArray& bytes) {
    std::optional<ArchiveReader> archive;
    try {
        archive.emplace(bytes);
    } catch (const RefusedInput&) {
        throw;
    } catch (const ReadError&) {
        throw ReadError(QStringLiteral("The file is not a Word document: it is not a ZIP archive, or it is damaged."));
    }
    const int document = archive->indexOf(QStringLiteral("word/document.xml"));
    if (document < 0) throw ReadError(QStringLiteral("The file is not a Word document: it has no word/document.xml."));
    const int styles = archive->indexOf(QStringLiteral("word/styles.xml"));
    StyleLevels levels;
    Lists lists;
    if (styles >= 0) {
        try {
            // One tree of the styles part for both the heading levels and the styles' numbering.
            if (const std::optional<XmlDocument> doc = readPart(archive->read(styles))) {
                levels = headingStylesOf(*doc);
                lists.styles = styleNumberingOf(*doc);
            }
        } catch (const RefusedInput& e) {
            throw RefusedInput(QStringLiteral("The Word document is refused: word/styles.xml: %1").arg(e.message()));
        }
    }
    if (const int numbering = archive->indexOf(QStringLiteral("word/numbering.xml")); numbering >= 0) {
        try {
            lists.formats = parseNumbering(archive->read(numbering));
        } catch (const RefusedInput& e) {
            throw RefusedInput(QStringLiteral("The Word document is refused: word/numbering.xml: %1").arg(e.message()));
        }
    }
    return parseDocument(archive->read(document), levels, lists);
}

}  // namespace tessarine_studio
