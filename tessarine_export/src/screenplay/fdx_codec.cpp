#include "screenplay/fdx_codec.h"

#include "screenplay/script_xml.h"

#include "common/xml_reader.h"

#include <QSet>
#include <QXmlStreamWriter>

#include <vector>

namespace tessarine_export {

using T = ScriptElementType;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Paragraph {
    QString style;
    QString number;  // empty when the paragraph has none
    QString text;
    nlohmann::ordered_json attributes = nlohmann::ordered_json::object();
};

// Every Paragraph element in document order (an outer one before those nested in it). A
// paragraph's text is that of its own Text elements: a nested paragraph (dual dialogue) is a
// block of its own and is not repeated in the outer one.
std::vector<Paragraph> readParagraphs(const XmlDocument& xml) {
    std::vector<Paragraph> paragraphs;
    // Each entry: a node still to visit, and the paragraph its Text elements belong to.
    std::vector<std::pair<const XmlNode*, std::ptrdiff_t>> pending{{xml.root(), -1}};
    while (!pending.empty()) {
        auto [node, owner] = pending.back();
        pending.pop_back();
        if (node->isText) continue;
        if (node->localName == u"Paragraph") {
            Paragraph p;
            p.style = u"Action"_s;
            for (const XmlAttribute& a : node->attributes) {
                if (a.localName == u"Type") {
                    p.style = a.value;
                } else if (a.localName == u"Number") {
                    p.number = a.value;
                } else if (a.name != u"xmlns" && !a.name.startsWith(u"xmlns:")) {
                    p.attributes[a.localName.toStdString()] = a.value.toStdString();
                }
            }
            owner = static_cast<std::ptrdiff_t>(paragraphs.size());
            paragraphs.push_back(std::move(p));
        } else if (node->localName == u"Text" && owner >= 0) {
            node->appendDeepText(paragraphs[static_cast<std::size_t>(owner)].text);
            // A paragraph nested in the Text element still counts as one of its own.
            owner = -1;
        }
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) pending.push_back({*it, owner});
    }
    return paragraphs;
}

// Ids the import dialog can key choices by: each one unique in the document.
class BlockIds {
public:
    explicit BlockIds(const std::vector<Paragraph>& paragraphs) {
        for (const auto& p : paragraphs) {
            if (!p.number.isEmpty()) given_.insert(p.number);
        }
    }

    QString take(const QString& number) {
        QString id;
        if (number.isEmpty()) {
            do id = QString::number(++counter_);
            while (given_.contains(id) || used_.contains(id));
        } else if (!used_.contains(number)) {
            id = number;
        } else {
            int n = 1;
            do id = number + u'-' + QString::number(++n);
            while (given_.contains(id) || used_.contains(id));
        }
        used_.insert(id);
        return id;
    }

private:
    QSet<QString> given_;
    QSet<QString> used_;
    int counter_ = 0;
};

QString profileColumn(T type, ScriptFormatProfile profile) {
    if (profile == ScriptFormatProfile::stage) {
        switch (type) {
            case T::character:
                return u"Character"_s;
            case T::dialogue:
                return u"Dialogue"_s;
            case T::transition:
                return u"Transition"_s;
            case T::act:
                return u"Act"_s;
            case T::scene:
                return u"Scene Heading"_s;
            case T::stageDirection:
                return u"Stage Direction"_s;
            case T::songLyric:
                return u"Song"_s;
            default:
                return {};
        }
    }
    switch (type) {
        case T::sceneHeading:
            return u"Scene Heading"_s;
        case T::action:
            return u"Action"_s;
        case T::character:
            return u"Character"_s;
        case T::dialogue:
            return u"Dialogue"_s;
        case T::parenthetical:
            return u"Parenthetical"_s;
        case T::transition:
            return u"Transition"_s;
        case T::shot:
            return u"Shot"_s;
        case T::centeredText:
            return u"Centered"_s;
        default:
            return {};
    }
}

QString jsonValueText(const nlohmann::ordered_json& value) {
    if (value.is_string()) return QString::fromStdString(value.get_ref<const std::string&>());
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace

QString FdxCodec::paragraphTypeFor(ScriptElementType type, ScriptFormatProfile profile) {
    return profileColumn(type, profile);
}

std::optional<ScriptElementType> FdxCodec::elementTypeFor(QStringView paragraphType) {
    static const std::pair<QStringView, T> table[] = {
        {u"Scene Heading", T::sceneHeading},
        {u"Action", T::action},
        {u"Character", T::character},
        {u"Dialogue", T::dialogue},
        {u"Parenthetical", T::parenthetical},
        {u"Transition", T::transition},
        {u"Shot", T::shot},
        {u"Centered", T::centeredText},
        {u"Act", T::act},
        {u"Stage Direction", T::stageDirection},
        {u"Song", T::songLyric},
    };
    for (const auto& [name, type] : table) {
        if (name == paragraphType) return type;
    }
    return std::nullopt;
}

std::optional<FdxImportReview> FdxCodec::decodeWithReview(const QString& xml, QString* error) {
    std::optional<std::vector<Paragraph>> paragraphs;
    try {
        paragraphs = readParagraphs(XmlDocument::parse(xml));
    } catch (const ReadError& e) {
        if (error) *error = e.message();
        return std::nullopt;
    }
    BlockIds ids(*paragraphs);
    ScriptBlocks blocks;
    blocks.reserve(static_cast<qsizetype>(paragraphs->size()));
    QList<FdxUnresolvedParagraph> unresolved;
    bool stage = false;
    for (auto& p : *paragraphs) {
        QString id = ids.take(p.number);
        nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
        const auto type = elementTypeFor(p.style);
        if (!type) metadata["fdxStyle"] = p.style.toStdString();
        if (!p.attributes.empty()) metadata["fdxAttributes"] = std::move(p.attributes);
        ScriptMetadata shared = metadata.empty() ? emptyScriptMetadata() : makeScriptMetadata(std::move(metadata));
        if (type) {
            stage = stage || *type == T::act || *type == T::stageDirection || *type == T::songLyric;
            blocks.append(ScriptBlock(std::move(id), *type, std::move(p.text), std::move(shared)));
        } else {
            unresolved.append({p.style, p.text, id});
            blocks.append(ScriptBlock(std::move(id), T::action, std::move(p.text), std::move(shared)));
        }
    }
    return FdxImportReview{
        ScriptDocument(stage ? ScriptFormatProfile::stage : ScriptFormatProfile::screen, std::move(blocks)),
        std::move(unresolved)};
}

FdxExportResult FdxCodec::encodeWithWarnings(const ScriptDocument& document, const QString& title) {
    FdxExportResult result;
    const ScriptFormatProfile profile = document.profile();
    QString& out = result.xml;
    out.reserve(256 + document.blocks().size() * 96);
    out += u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"_s;  // the writer puts the line end
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartElement(u"FinalDraft"_s);
    w.writeAttribute(u"DocumentType"_s, u"Script"_s);
    w.writeAttribute(u"Template"_s, u"No"_s);
    w.writeAttribute(u"Version"_s, u"1.0"_s);

    w.writeStartElement(u"TitlePage"_s);
    w.writeStartElement(u"Content"_s);
    w.writeStartElement(u"Paragraph"_s);
    w.writeAttribute(u"Type"_s, u"Title"_s);
    w.writeTextElement(u"Text"_s, xmlSafeText(title));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();

    w.writeStartElement(u"Content"_s);
    for (const ScriptBlock& b : document.blocks()) {
        const QString written = profileColumn(b.type(), profile);
        w.writeStartElement(u"Paragraph"_s);
        w.writeAttribute(u"Type"_s, written.isEmpty() ? u"General"_s : written);
        w.writeAttribute(u"Number"_s, xmlSafeText(b.id()));
        const auto& metadata = b.metadata();
        if (const auto it = metadata.find("fdxAttributes"); it != metadata.end() && it->is_object()) {
            for (const auto& [key, value] : it->items()) {
                const QString name = QString::fromStdString(key);
                // Only names an attribute can have: anything else would make the file unreadable.
                if (value.is_null() || name == u"Type" || name == u"Number" || !isXmlAttributeName(name)) continue;
                w.writeAttribute(name, xmlSafeText(jsonValueText(value)));
            }
        }
        w.writeTextElement(u"Text"_s, xmlSafeText(b.text()));
        w.writeEndElement();

        if (written.isEmpty()) {
            result.warnings.append({scriptElementTypeName(b.type()) +
                                    u" has no direct Final Draft paragraph in the "_s +
                                    scriptFormatProfileName(profile) + u" profile and is exported as General text."_s});
        } else if (b.type() == T::songLyric) {
            result.warnings.append(
                {u"song/lyric formatting cannot be represented losslessly in Final Draft; the text is "
                 u"retained as a Song paragraph."_s});
        }
    }
    w.writeEndElement();
    w.writeEndElement();
    out += u'\n';
    return result;
}

}  // namespace tessarine_export
