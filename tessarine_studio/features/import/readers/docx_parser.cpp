#include "features/import/readers/docx_parser.h"

#include "common/archive_reader.h"
#include "common/xml_reader.h"
#include "features/import/readers/delta_text.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

using tessarine_export::ArchiveReader;
using tessarine_export::ReadError;
using tessarine_export::RefusedInput;
using tessarine_export::XmlDocument;
using tessarine_export::XmlNode;

namespace tessarine_studio {

namespace {

// The list a paragraph belongs to, on its line end.
struct ListMark {
    bool ordered = false;
    int indent = 0;
};

struct Op {
    QString text;
    bool bold = false, italic = false, underline = false, strike = false;
    std::optional<ListMark> list;  // line ends of list items only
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

QString titleFromOps(const Ops& ops) {
    QString text;
    for (const Op& op : ops) text += op.text;
    text.replace(u'\n', u' ');
    return DocxParser::titleFromText(text.trimmed());
}

QString opsJson(const Ops& ops) {
    delta_text::DeltaWriter writer;
    for (const Op& op : ops) {
        if (op.list) writer.listLineEnd(op.list->ordered, op.list->indent);
        else writer.insert(op.text, op.bold, op.italic, op.underline, op.strike);
    }
    return writer.finish();
}

// Gathers paragraphs into sections: a heading paragraph closes the section before it and titles
// the next one.
class SectionWalker {
public:
    void paragraph(Ops ops, std::optional<int> level, const QString& headingText, std::optional<ListMark> list) {
        if (level && *level >= 1) {
            flush();
            title_ = headingText.trimmed();
            level_ = std::min(*level, 3);
            return;
        }
        if (ops.empty()) return;
        // Adjacent runs with the same attributes become one as they are read.
        for (Op& op : ops) {
            if (!ops_.empty() && op.text != u"\n" && ops_.back().text != u"\n" && sameAttributes(ops_.back(), op)) {
                ops_.back().text += op.text;
            } else {
                ops_.push_back(std::move(op));
            }
        }
        Op lineEnd{QStringLiteral("\n")};
        lineEnd.list = list;
        ops_.push_back(std::move(lineEnd));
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
        if (ops_.empty() || ops_.back().text != u"\n") ops_.push_back({QStringLiteral("\n")});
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

}  // namespace

QString DocxParser::titleFromText(const QString& text) {
    if (text.size() <= 60) return text;
    return text.left(57) + QChar(0x2026);
}

DocxParser::StyleLevels DocxParser::parseHeadingStyles(const QByteArray& stylesXml) {
    StyleLevels levels;
    // A damaged styles part only costs the style names; headings still come from ids and outline levels.
    const std::optional<XmlDocument> doc = readPart(stylesXml);
    if (!doc) return levels;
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

QHash<QString, DocxParser::NumberingRef> DocxParser::parseStyleNumbering(const QByteArray& stylesXml) {
    QHash<QString, NumberingRef> numbering;
    const std::optional<XmlDocument> doc = readPart(stylesXml);
    if (!doc) return numbering;
    for (const XmlNode* style : doc->findAll(u"w:style")) {
        const XmlNode* properties = style->firstChild(u"pPr");
        const XmlNode* numPr = properties ? properties->firstChild(u"numPr") : nullptr;
        const XmlNode* numId = numPr ? numPr->firstChild(u"numId") : nullptr;
        if (!numId) continue;
        NumberingRef ref{numId->attributeOr(u"w:val"), std::nullopt};
        if (const XmlNode* level = numPr->firstChild(u"ilvl")) {
            bool ok = false;
            const int value = level->attributeOr(u"w:val").toInt(&ok);
            if (ok) ref.level = value;
        }
        numbering.insert(style->attributeOr(u"w:styleId"), ref);
    }
    return numbering;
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

QStringView localName(QStringView qualified) {
    const qsizetype colon = qualified.indexOf(u':');
    return colon < 0 ? qualified : qualified.sliced(colon + 1);
}

QStringView attributeValue(const QXmlStreamAttributes& attributes, QStringView qualified) {
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.qualifiedName() == qualified) return a.value();
    }
    return {};
}

bool toggleOn(const QXmlStreamAttributes& attributes) {
    const QStringView value = attributeValue(attributes, u"w:val");
    return value != u"0" && value != u"false" && value != u"off";
}

// Reads the main part as a stream: memory follows the text kept, not the document's elements
// (a paragraph of a million runs costs its text, not a tree of its runs). The same elements
// count as in the tree walk: runs of a body paragraph (directly or in a hyperlink or an
// insertion), their t, br and tab; table cells' paragraphs as content.
class StreamWalker {
public:
    StreamWalker(const QByteArray& bytes, const DocxParser::StyleLevels& styles, const DocxParser::Lists& lists)
        : xml_(bytes), styles_(styles), lists_(lists) {
        xml_.setNamespaceProcessing(false);
    }

    QList<DocxSection> run() {
        bool sawBody = false;
        while (!xml_.atEnd()) {
            switch (xml_.readNext()) {
                case QXmlStreamReader::DTD:
                    throw refused(QStringLiteral("it has a document type declaration, which is not accepted."));
                case QXmlStreamReader::EntityReference:
                    throw refused(QStringLiteral("it refers to an entity, which is not accepted."));
                case QXmlStreamReader::StartElement:
                    if (stack_.size() >= kMaxDepth)
                        throw refused(QStringLiteral("elements are nested deeper than %1.").arg(kMaxDepth));
                    start(sawBody);
                    break;
                case QXmlStreamReader::EndElement:
                    end();
                    break;
                case QXmlStreamReader::Characters:
                    if (inText_) text_ += xml_.text();
                    if (headingTextDepth_ >= 0) headingText_ += xml_.text();
                    break;
                default:
                    break;
            }
        }
        if (xml_.hasError()) {
            throw ReadError(QStringLiteral("The Word document is damaged: word/document.xml: The XML is refused at "
                                           "line %1: %2")
                                .arg(xml_.lineNumber())
                                .arg(xml_.errorString()));
        }
        if (!sawBody) throw ReadError(QStringLiteral("The file is not a Word document: word/document.xml has no body."));
        return walker_.finish();
    }

private:
    static constexpr std::size_t kMaxDepth = 512;

    RefusedInput refused(const QString& why) const {
        return RefusedInput(QStringLiteral("The Word document is refused: word/document.xml: The XML is refused at "
                                           "line %1: %2")
                                .arg(xml_.lineNumber())
                                .arg(why));
    }

    QStringView parentName(std::size_t up = 1) const {
        return stack_.size() >= up ? QStringView(stack_[stack_.size() - up]) : QStringView();
    }

    void start(bool& sawBody) {
        const QString name = localName(xml_.qualifiedName()).toString();
        const std::size_t depth = stack_.size();  // the new element's depth
        if (name == u"body" && bodyDepth_ < 0 && xml_.qualifiedName() == u"w:body") {
            bodyDepth_ = int(depth);
            sawBody = true;
        } else if (bodyDepth_ >= 0 && paragraphDepth_ < 0 && name == u"p" &&
                   (int(depth) == bodyDepth_ + 1 || tableDepth_ >= 0)) {
            paragraphDepth_ = int(depth);
            ops_.clear();
            headingText_.clear();
            styleId_.clear();
            outline_.reset();
            numId_.reset();
            numLevel_.reset();
            inTable_ = tableDepth_ >= 0;
        } else if (bodyDepth_ >= 0 && tableDepth_ < 0 && paragraphDepth_ < 0 && name == u"tbl" &&
                   int(depth) == bodyDepth_ + 1) {
            tableDepth_ = int(depth);
        } else if (paragraphDepth_ >= 0) {
            paragraphChild(name, depth);
        }
        stack_.push_back(name);
    }

    void paragraphChild(const QString& name, std::size_t depth) {
        const int relative = int(depth) - paragraphDepth_;
        const QStringView parent = parentName();
        if (relative == 2 && parent == u"pPr") {
            if (name == u"pStyle") styleId_ = attributeValue(xml_.attributes(), u"w:val").toString();
            if (name == u"outlineLvl") {
                bool ok = false;
                const int value = attributeValue(xml_.attributes(), u"w:val").toInt(&ok);
                if (ok && value < 9) outline_ = value;
            }
            return;
        }
        if (relative == 3 && parent == u"numPr" && parentName(2) == u"pPr") {
            if (name == u"numId") numId_ = attributeValue(xml_.attributes(), u"w:val").toString();
            if (name == u"ilvl") {
                bool ok = false;
                const int value = attributeValue(xml_.attributes(), u"w:val").toInt(&ok);
                if (ok) numLevel_ = value;
            }
            return;
        }
        const bool runHere = name == u"r" &&
                             (relative == 1 || (relative == 2 && (parent == u"hyperlink" || parent == u"ins")));
        if (runHere) {
            runDepth_ = int(depth);
            run_ = Op{};
            return;
        }
        if (runDepth_ >= 0 && int(depth) == runDepth_ + 2 && parent == u"rPr") {
            const QXmlStreamAttributes attributes = xml_.attributes();
            if (name == u"b") run_.bold = toggleOn(attributes);
            if (name == u"i") run_.italic = toggleOn(attributes);
            if (name == u"strike") run_.strike = toggleOn(attributes);
            if (name == u"u") {
                const QStringView value = attributeValue(attributes, u"w:val");
                run_.underline = value != u"none" && value != u"0";
            }
            return;
        }
        if (runDepth_ >= 0 && int(depth) == runDepth_ + 1) {
            if (name == u"t") {
                inText_ = true;
                text_.clear();
            } else if (name == u"br") {
                push({QStringLiteral("\n")});
            } else if (name == u"tab") {
                Op tab = run_;
                tab.text = QStringLiteral("\t");
                push(std::move(tab));
            }
        }
        // Heading titles take every w:t of the paragraph, nested ones too.
        if (xml_.qualifiedName() == u"w:t") headingTextDepth_ = int(depth);
    }

    void push(Op op) {
        if (op.text.isEmpty()) return;
        if (!ops_.empty() && op.text != u"\n" && ops_.back().text != u"\n" && ops_.back().bold == op.bold &&
            ops_.back().italic == op.italic && ops_.back().underline == op.underline &&
            ops_.back().strike == op.strike) {
            ops_.back().text += op.text;
        } else {
            ops_.push_back(std::move(op));
        }
    }

    void end() {
        if (stack_.empty()) return;
        const int depth = int(stack_.size()) - 1;
        stack_.pop_back();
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
            walker_.paragraph(std::move(ops_), level, headingText_, level && *level >= 1 ? std::nullopt : listOf());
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

    QXmlStreamReader xml_;
    const DocxParser::StyleLevels& styles_;
    const DocxParser::Lists& lists_;
    std::vector<QString> stack_;
    int bodyDepth_ = -1;
    int tableDepth_ = -1;
    int paragraphDepth_ = -1;
    int runDepth_ = -1;
    int headingTextDepth_ = -1;
    bool inTable_ = false;
    bool inText_ = false;
    QString text_;
    QString headingText_;
    QString styleId_;
    std::optional<int> outline_;
    std::optional<QString> numId_;
    std::optional<int> numLevel_;
    Op run_;
    Ops ops_;
    SectionWalker walker_;
};

}  // namespace

QList<DocxSection> DocxParser::parseDocument(const QByteArray& documentXml, const StyleLevels& styles,
                                             const Lists& lists) {
    return StreamWalker(documentXml, styles, lists).run();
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
            const QByteArray bytes = archive->read(styles);
            levels = parseHeadingStyles(bytes);
            lists.styles = parseStyleNumbering(bytes);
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
