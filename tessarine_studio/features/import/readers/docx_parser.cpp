#include "features/import/readers/docx_parser.h"

#include "common/archive_reader.h"
#include "common/xml_reader.h"
#include "features/import/readers/delta_text.h"

#include "features/import/readers/xml_scanner.h"

#include <QStringDecoder>

#include <vector>

using tessarine_export::ArchiveReader;
using tessarine_export::ReadError;
using tessarine_export::RefusedInput;
using tessarine_export::XmlDocument;
using tessarine_export::XmlNode;

namespace tessarine_studio {

namespace {

struct Op {
    std::string text;  // UTF-8
    bool bold = false, italic = false, underline = false, strike = false;
};
using Ops = std::vector<Op>;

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
QString titleFromOps(const Ops& ops) {
    QString text;
    qsizetype lead = -1;  // the first character that is not white space
    bool longer = false;  // the title is cut whatever follows
    for (const Op& op : ops) {
        std::string_view rest(op.text);
        while (!rest.empty() && !longer) {
            // A piece of whole characters: no cut before a continuation byte.
            std::size_t cut = std::min<std::size_t>(rest.size(), 256);
            while (cut < rest.size() && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) ++cut;
            const qsizetype from = text.size();
            text += QString::fromUtf8(rest.data(), qsizetype(cut));
            rest.remove_prefix(cut);
            for (qsizetype i = from; i < text.size() && !longer; ++i) {
                if (text[i].isSpace()) continue;
                if (lead < 0) lead = i;
                longer = i - lead >= 60;
            }
        }
        if (longer) break;
    }
    text.replace(u'\n', u' ');
    return DocxParser::titleFromText(text.trimmed());
}

QString opsJson(const Ops& ops) {
    delta_text::DeltaWriter writer;
    for (const Op& op : ops) writer.insertUtf8(op.text, op.bold, op.italic, op.underline, op.strike);
    return writer.finish();
}

// Gathers paragraphs into sections: a heading paragraph closes the section before it and titles
// the next one.
class SectionWalker {
public:
    void paragraph(Ops ops, std::optional<int> level, const std::string& headingText) {
        if (level && *level >= 1) {
            flush();
            title_ = QString::fromUtf8(headingText.data(), qsizetype(headingText.size())).trimmed();
            level_ = std::min(*level, 3);
            return;
        }
        if (ops.empty()) return;
        // Adjacent runs with the same attributes become one as they are read.
        for (Op& op : ops) {
            if (!ops_.empty() && op.text != "\n" && ops_.back().text != "\n" && sameAttributes(ops_.back(), op)) {
                ops_.back().text += op.text;
            } else {
                ops_.push_back(std::move(op));
            }
        }
        ops_.push_back({"\n"});
    }

    QList<DocxSection> finish() {
        flush();
        return std::move(result_);
    }

private:
    static bool sameAttributes(const Op& a, const Op& b) {
        return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && a.strike == b.strike;
    }

    void flush() {
        if (!title_ && ops_.empty()) return;
        QString title = title_ ? *title_ : titleFromOps(ops_);
        if (title.isEmpty() && ops_.empty()) {
            title_.reset();
            level_ = 0;
            return;
        }
        if (ops_.empty() || ops_.back().text != "\n") ops_.push_back({"\n"});
        DocxSection section;
        section.id = QString::number(counter_++);
        section.title = title.isEmpty() ? QStringLiteral("Untitled") : title;
        section.deltaJson = opsJson(ops_);
        section.kind = level_ == 1 ? SectionKind::chapter : SectionKind::scene;
        result_.push_back(std::move(section));
        title_.reset();
        level_ = 0;
        ops_.clear();
    }

    std::optional<QString> title_;
    int level_ = 0;
    Ops ops_;
    int counter_ = 0;
    QList<DocxSection> result_;
};

}  // namespace

int DocxSection::wordCount() const { return delta_text::count(deltaJson).words; }
int DocxSection::charCount() const { return delta_text::count(deltaJson).chars; }
delta_text::Counts DocxSection::counts() const { return delta_text::count(deltaJson); }

QString DocxParser::titleFromText(const QString& text) {
    if (text.size() <= 60) return text;
    return text.left(57) + QChar(0x2026);
}

DocxParser::StyleLevels DocxParser::parseHeadingStyles(const QByteArray& stylesXml) {
    StyleLevels levels;
    std::optional<XmlDocument> doc;
    try {
        doc.emplace(XmlDocument::parse(QString::fromUtf8(stylesXml)));
    } catch (const RefusedInput&) {
        throw;
    } catch (const ReadError&) {
        // A damaged styles part only costs the style names; headings still come from ids and outline levels.
        return levels;
    }
    for (const XmlNode* style : doc->findAll(u"w:style")) {
        const QString id = style->attributeOr(u"w:styleId");
        const XmlNode* nameNode = style->firstChild(u"name");
        const QString name = nameNode ? nameNode->attributeOr(u"w:val") : QString();
        std::optional<int> level = headingDigitOfName(name);
        if (!level) level = headingDigitOfId(id);
        if (level) levels.insert(id, *level);
    }
    return levels;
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

// Reads the main part as a stream: memory follows the text kept, not the document's elements
// (a paragraph of a million runs costs its text, not a tree of its runs). The same elements
// count as in the tree walk: runs of a body paragraph (directly or in a hyperlink or an
// insertion), their t, br and tab; table cells' paragraphs as content.
class StreamWalker {
public:
    StreamWalker(const QByteArray& utf8, const DocxParser::StyleLevels& styles)
        : xml_(std::string_view(utf8.constData(), std::size_t(utf8.size())), kMaxDepth), styles_(styles) {}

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
                        if (inText_) text_ += xml_.text();
                        if (headingTextDepth_ >= 0) headingText_ += xml_.text();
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

    std::string_view parentName() const { return parents_.size() >= 2 ? parents_[parents_.size() - 2] : std::string_view(); }

    void start(bool& sawBody) {
        const std::string_view qualified = xml_.name();
        const std::string_view name = localName(qualified);
        parents_.push_back(name);
        const int depth = depthOfStarted();
        if (name == "body" && bodyDepth_ < 0 && qualified == "w:body") {
            bodyDepth_ = depth;
            sawBody = true;
        } else if (bodyDepth_ >= 0 && paragraphDepth_ < 0 && name == "p" &&
                   (depth == bodyDepth_ + 1 || tableDepth_ >= 0)) {
            paragraphDepth_ = depth;
            ops_.clear();
            headingText_.clear();
            styleId_.clear();
            outline_.reset();
            inTable_ = tableDepth_ >= 0;
        } else if (bodyDepth_ >= 0 && tableDepth_ < 0 && paragraphDepth_ < 0 && name == "tbl" &&
                   depth == bodyDepth_ + 1) {
            tableDepth_ = depth;
        } else if (paragraphDepth_ >= 0) {
            paragraphChild(name, qualified, depth);
        }
    }

    void paragraphChild(std::string_view name, std::string_view qualified, int depth) {
        const int relative = depth - paragraphDepth_;
        const std::string_view parent = parentName();
        if (relative == 2 && parent == "pPr") {
            if (name == "pStyle") styleId_ = QString::fromStdString(xml_.attribute("w:val"));
            if (name == "outlineLvl") {
                bool ok = false;
                const int value = QByteArray::fromStdString(xml_.attribute("w:val")).toInt(&ok);
                if (ok && value < 9) outline_ = value;
            }
            return;
        }
        const bool runHere = name == "r" && (relative == 1 || (relative == 2 && (parent == "hyperlink" || parent == "ins")));
        if (runHere) {
            runDepth_ = depth;
            run_ = Op{};
            return;
        }
        if (runDepth_ >= 0 && depth == runDepth_ + 2 && parent == "rPr") {
            if (name == "b") run_.bold = toggleOn(xml_);
            if (name == "i") run_.italic = toggleOn(xml_);
            if (name == "strike") run_.strike = toggleOn(xml_);
            if (name == "u") {
                const std::string value = xml_.attribute("w:val");
                run_.underline = value != "none" && value != "0";
            }
            return;
        }
        if (runDepth_ >= 0 && depth == runDepth_ + 1) {
            if (name == "t") {
                inText_ = true;
                text_.clear();
            } else if (name == "br") {
                push({"\n"});
            } else if (name == "tab") {
                Op tab = run_;
                tab.text = "\t";
                push(std::move(tab));
            }
        }
        // Heading titles take every w:t of the paragraph, nested ones too.
        if (qualified == "w:t") headingTextDepth_ = depth;
    }

    void push(Op op) {
        if (op.text.empty()) return;
        if (!ops_.empty() && op.text != "\n" && ops_.back().text != "\n" && ops_.back().bold == op.bold &&
            ops_.back().italic == op.italic && ops_.back().underline == op.underline &&
            ops_.back().strike == op.strike) {
            ops_.back().text += op.text;
        } else {
            ops_.push_back(std::move(op));
        }
    }

    void end() {
        // The scanner has closed the element: its depth is the one left open.
        const int depth = int(xml_.depth());
        if (!parents_.empty()) parents_.pop_back();
        if (inText_ && runDepth_ >= 0 && depth == runDepth_ + 1) {
            inText_ = false;
            Op op = run_;
            op.text = std::move(text_);
            text_.clear();
            push(std::move(op));
        }
        if (depth == headingTextDepth_) headingTextDepth_ = -1;
        if (depth == runDepth_) runDepth_ = -1;
        if (depth == paragraphDepth_) {
            paragraphDepth_ = -1;
            std::optional<int> level;
            if (!inTable_) level = levelOf();
            walker_.paragraph(std::move(ops_), level, headingText_);
            ops_.clear();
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

    XmlScanner xml_;
    const DocxParser::StyleLevels& styles_;
    std::vector<std::string_view> parents_;  // local names of the open elements
    int bodyDepth_ = -1;
    int tableDepth_ = -1;
    int paragraphDepth_ = -1;
    int runDepth_ = -1;
    int headingTextDepth_ = -1;
    bool inTable_ = false;
    bool inText_ = false;
    std::string text_;
    std::string headingText_;
    QString styleId_;
    std::optional<int> outline_;
    Op run_;
    Ops ops_;
    SectionWalker walker_;
};

}  // namespace

QList<DocxSection> DocxParser::parseDocument(const QByteArray& documentXml, const StyleLevels& styles) {
    const QByteArray utf8 = asUtf8(documentXml);
    return StreamWalker(utf8, styles).run();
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
    if (styles >= 0) {
        try {
            levels = parseHeadingStyles(archive->read(styles));
        } catch (const RefusedInput& e) {
            throw RefusedInput(QStringLiteral("The Word document is refused: word/styles.xml: %1").arg(e.message()));
        }
    }
    return parseDocument(archive->read(document), levels);
}

}  // namespace tessarine_studio
