#include "features/import/readers/docx_parser.h"

#include "common/archive_reader.h"
#include "common/xml_reader.h"
#include "features/import/readers/delta_text.h"

#include <vector>

using tessarine_export::ArchiveReader;
using tessarine_export::ReadError;
using tessarine_export::RefusedInput;
using tessarine_export::XmlDocument;
using tessarine_export::XmlNode;

namespace tessarine_studio {

namespace {

struct Op {
    QString text;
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

// OOXML toggles: "0", "false" and "off" are off; absent, "1", "true", "on" and the rest are on.
bool isOn(const XmlNode* properties, QStringView name) {
    if (!properties) return false;
    const XmlNode* flag = properties->firstChild(name);
    if (!flag) return false;
    const QString value = flag->attributeOr(u"w:val");
    return value != u"0" && value != u"false" && value != u"off";
}

bool hasUnderline(const XmlNode* properties) {
    if (!properties) return false;
    const XmlNode* u = properties->firstChild(u"u");
    if (!u) return false;
    const QString value = u->attributeOr(u"w:val", QStringLiteral("single"));
    return value != u"none" && value != u"0";
}

void runOps(const XmlNode& run, Ops& ops) {
    const XmlNode* properties = run.firstChild(u"rPr");
    const bool bold = isOn(properties, u"b");
    const bool italic = isOn(properties, u"i");
    const bool underline = hasUnderline(properties);
    const bool strike = isOn(properties, u"strike");
    for (const XmlNode* child : run.children) {
        if (child->isText) continue;
        if (child->localName == u"t") {
            QString text = child->ownText();
            if (!text.isEmpty()) ops.push_back({std::move(text), bold, italic, underline, strike});
        } else if (child->localName == u"br") {
            ops.push_back({QStringLiteral("\n")});
        } else if (child->localName == u"tab") {
            // Kept as a tab: dropping it would glue the words on either side together.
            ops.push_back({QStringLiteral("\t"), bold, italic, underline, strike});
        }
    }
}

Ops paragraphOps(const XmlNode& paragraph) {
    Ops ops;
    for (const XmlNode* child : paragraph.children) {
        if (child->isText) continue;
        if (child->localName == u"r") {
            runOps(*child, ops);
        } else if (child->localName == u"hyperlink" || child->localName == u"ins") {
            for (const XmlNode* run : child->children)
                if (!run->isText && run->localName == u"r") runOps(*run, ops);
        }
    }
    return ops;
}

QString headingText(const XmlNode& paragraph) {
    QString out;
    std::vector<const XmlNode*> stack{&paragraph};
    // Pre-order, children pushed in reverse so they come out in document order.
    while (!stack.empty()) {
        const XmlNode* node = stack.back();
        stack.pop_back();
        if (node->isText) continue;
        if (node->name == u"w:t") {
            out += node->ownText();
            continue;
        }
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(*it);
    }
    return out.trimmed();
}

QString titleFromOps(const Ops& ops) {
    QString text;
    for (const Op& op : ops) text += op.text;
    text.replace(u'\n', u' ');
    return DocxParser::titleFromText(text.trimmed());
}

std::string opsJson(const Ops& ops) {
    delta_text::Ops json = delta_text::Ops::array();
    for (const Op& op : ops) delta_text::appendInsert(json, op.text, op.bold, op.italic, op.underline, op.strike);
    return delta_text::dump(json);
}

class DocumentWalker {
public:
    explicit DocumentWalker(const DocxParser::StyleLevels& styles) : styles_(styles) {}

    void bodyChild(const XmlNode& child) {
        if (child.localName == u"p") {
            const std::optional<int> level = DocxParser::getLevel(child, styles_);
            if (!level || *level < 1) {
                contentParagraph(child);
            } else {
                flush();
                title_ = headingText(child);
                level_ = std::min(*level, 3);
            }
        } else if (child.localName == u"tbl") {
            table(child);
        }
    }

    QList<DocxSection> finish() {
        flush();
        return std::move(result_);
    }

private:
    void contentParagraph(const XmlNode& paragraph) {
        Ops ops = paragraphOps(paragraph);
        if (ops.empty()) return;
        for (Op& op : ops) ops_.push_back(std::move(op));
        ops_.push_back({QStringLiteral("\n")});
    }

    // Cell paragraphs are read as content in document order, row by row, nested tables included;
    // the depth is bounded by the XML reader.
    void table(const XmlNode& node) {
        for (const XmlNode* child : node.children) {
            if (child->isText) continue;
            if (child->localName == u"p") {
                contentParagraph(*child);
            } else if (child->localName == u"tr" || child->localName == u"tc" || child->localName == u"tbl") {
                table(*child);
            }
        }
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
        section.deltaJson = delta_text::toQString(opsJson(ops_));
        section.kind = level_ == 1 ? SectionKind::chapter : SectionKind::scene;
        result_.push_back(std::move(section));
        title_.reset();
        level_ = 0;
        ops_.clear();
    }

    const DocxParser::StyleLevels& styles_;
    std::optional<QString> title_;
    int level_ = 0;
    Ops ops_;
    int counter_ = 0;
    QList<DocxSection> result_;
};

}  // namespace

int DocxSection::wordCount() const { return delta_text::count(deltaJson).words; }
int DocxSection::charCount() const { return delta_text::count(deltaJson).chars; }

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

QList<DocxSection> DocxParser::parseDocument(const QByteArray& documentXml, const StyleLevels& styles) {
    XmlDocument doc = [&] {
        try {
            return XmlDocument::parse(QString::fromUtf8(documentXml));
        } catch (const RefusedInput& e) {
            throw RefusedInput(QStringLiteral("The Word document is refused: word/document.xml: %1").arg(e.message()));
        } catch (const ReadError& e) {
            throw ReadError(QStringLiteral("The Word document is damaged: word/document.xml: %1").arg(e.message()));
        }
    }();
    const XmlNode* body = doc.findFirst(u"w:body");
    if (!body) throw ReadError(QStringLiteral("The file is not a Word document: word/document.xml has no body."));
    DocumentWalker walker(styles);
    for (const XmlNode* child : body->children)
        if (!child->isText) walker.bodyChild(*child);
    return walker.finish();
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
