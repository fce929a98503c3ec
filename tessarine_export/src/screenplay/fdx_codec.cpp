/*
 * Turns Final Draft XML into script blocks and writes blocks back as XML. Reading takes two
 * passes: the XML tree is first flattened into paragraph records in document order, then each
 * record gets a unique id, an element type and metadata and becomes a block. The passes are
 * separate because a generated id must avoid ids that appear further down the script. Writing goes
 * over the blocks once, streams the elements and collects warnings on the way. Unknown paragraph
 * types and extra attributes have no place in a block itself and are kept in its metadata.
 */
#include "screenplay/fdx_codec.h"

#include "screenplay/fountain_codec.h"
#include "screenplay/script_emphasis.h"
#include "screenplay/script_text.h"
#include "screenplay/script_xml.h"

#include "common/xml_reader.h"

#include <QSet>
#include <QXmlStreamWriter>

#include <vector>

namespace tessarine_export {

using T = ScriptElementType;
using namespace Qt::Literals::StringLiterals;

namespace {

// One paragraph as read, before it has a final id or an element type. The style is the raw Type
// value, and number holds the wished-for id: TessarineId when present, else Number. The runs are
// character offsets into text, so text must not change without them.
struct Paragraph {
    QString style;
    QString number;  // empty when the paragraph has none
    QString text;
    EmphasisRuns runs;
    bool dual = false;  // the second cue of a dual-dialogue pair
    // What is left after Type, Number, the id and namespace declarations are taken out, in file
    // order. decodeWithReview stores it as "fdxAttributes", which the encoder reads again.
    nlohmann::ordered_json attributes = nlohmann::ordered_json::object();
};

struct ReadParagraphs {
    std::vector<Paragraph> paragraphs;
    ScriptTitleFields titlePage;
};

// Our own attributes: the block's id, and the title page field a paragraph holds. Final Draft
// keeps "Number" for scene numbers, so ids never go there.
constexpr QStringView kIdAttribute = u"TessarineId";
constexpr QStringView kTitleFieldAttribute = u"TessarineTitleField";

// One entry of the walk's stack. The last three fields are context inherited from the ancestors.
// Each entry has its own copy, so a change made at one node reaches its descendants but not its
// siblings.
struct Visit {
    const XmlNode* node;
    std::ptrdiff_t owner;  // the paragraph Text elements belong to, -1 when none
    bool titlePage;
    int dual;  // inside a DualDialogue: its index in the counts of cues seen, -1 outside
};

// Adds one title page paragraph to the fields. Neighbouring paragraphs of the same field are
// joined with line ends: Notes written by the encoder as two paragraphs, "one" and "two", come
// back as a single field whose value has two lines.
void readTitleParagraph(const XmlNode& node, ScriptTitleFields& fields) {
    QString key;
    for (const XmlAttribute& a : node.attributes) {
        if (a.localName == kTitleFieldAttribute) key = a.value.trimmed();
    }
    QString text;
    node.appendDeepText(text);
    text = trimmedText(text);
    // A paragraph that carries a field name skips the blank test below. The encoder writes a blank
    // line inside a value as an empty paragraph, and dropping it here would lose that line.
    if (key.isEmpty()) {
        // Another program's title page: its first line is the title, the rest notes.
        if (text.isEmpty()) return;
        key = fields.isEmpty() ? u"Title"_s : u"Notes"_s;
    }
    // Only the last field is compared, so a key that returns after a different one starts a new
    // entry.
    if (!fields.isEmpty() && fields.back().key == key) {
        fields.back().value += u'\n' + text;
    } else {
        fields.append({key, text});
    }
}

// Every Paragraph element of the script in document order (an outer one before those nested in
// it); the title page's paragraphs become its fields. A paragraph's text is that of its own
// Text elements: a nested paragraph (dual dialogue) is a block of its own and is not repeated
// in the outer one, and the outer paragraph that only holds the DualDialogue is no block.
ReadParagraphs readParagraphs(const XmlDocument& xml) {
    ReadParagraphs result;
    auto& paragraphs = result.paragraphs;
    // One counter per DualDialogue, indexed by Visit::dual. The count has to live outside the
    // stack entries, because the cues are separate paragraphs with separate copies of the context
    // and still must see each other.
    std::vector<int> dualCues;
    // An explicit stack takes the place of recursion, so deep nesting uses heap memory and not the
    // call stack.
    std::vector<Visit> pending{{xml.root(), -1, false, -1}};
    while (!pending.empty()) {
        // Copied out before pop_back destroys the entry. The local copies are then adjusted and
        // handed to the children.
        auto [node, owner, titlePage, dual] = pending.back();
        pending.pop_back();
        if (node->isText) continue;
        if (node->localName == u"TitlePage") titlePage = true;
        if (node->localName == u"DualDialogue") {
            dual = static_cast<int>(dualCues.size());
            dualCues.push_back(0);
        }
        // A title page paragraph is consumed whole. The continue leaves its children unvisited, so
        // nothing inside it can become a script block.
        if (node->localName == u"Paragraph" && titlePage) {
            readTitleParagraph(*node, result.titlePage);
            continue;
        }
        // The paragraph that only holds a DualDialogue is a frame, not an element.
        if (node->localName == u"Paragraph" && (!node->firstChild(u"DualDialogue") || node->firstChild(u"Text"))) {
            Paragraph p;
            // Stays in force when the paragraph has no Type attribute.
            p.style = u"Action"_s;
            QString tessarineId;
            for (const XmlAttribute& a : node->attributes) {
                if (a.localName == u"Type") {
                    p.style = a.value;
                } else if (a.localName == u"Number") {
                    p.number = a.value;
                } else if (a.localName == kIdAttribute) {
                    tessarineId = a.value;
                } else if (a.name != u"xmlns" && !a.name.startsWith(u"xmlns:")) {
                    p.attributes[a.localName.toStdString()] = a.value.toStdString();
                }
            }
            // Done after the loop so that TessarineId wins over Number whichever of them comes
            // first in the element.
            if (!tessarineId.isEmpty()) p.number = tessarineId;
            // The count is compared before it is raised: the first cue sees 0 and stays false, the
            // next sees 1 and becomes the dual one. Other paragraph types neither count nor get
            // the flag.
            if (dual >= 0 && p.style == u"Character") p.dual = dualCues[static_cast<std::size_t>(dual)]++ > 0;
            // An index and not a pointer, since a later push_back may move the vector's elements.
            owner = static_cast<std::ptrdiff_t>(paragraphs.size());
            paragraphs.push_back(std::move(p));
        } else if (node->localName == u"Text" && owner >= 0) {
            Paragraph& p = paragraphs[static_cast<std::size_t>(owner)];
            // Run offsets are relative to the whole paragraph, not to one Text element. With "Stay
            // " already read, a styled "here" gives the run 5 to 9.
            const qsizetype start = p.text.size();
            node->appendDeepText(p.text);
            if (const QString* style = node->attribute(u"Style")) {
                appendEmphasis(p.runs, start, p.text.size(), emphasisFlagsFromStyle(*style));
            }
            // A paragraph nested in the Text element still counts as one of its own.
            owner = -1;
        }
        // Pushed last to first, so the first child is popped next and the walk keeps document
        // order. Block order, the dual counts and the title fields depend on it.
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
            pending.push_back({*it, owner, titlePage, dual});
        }
    }
    return result;
}

// Ids the import dialog can key choices by: each one unique in the document.
class BlockIds {
public:
    // All numbers must be known before the first take(), or a generated id could claim one that a
    // later paragraph brings along.
    explicit BlockIds(const std::vector<Paragraph>& paragraphs) {
        for (const auto& p : paragraphs) {
            if (!p.number.isEmpty()) given_.insert(p.number);
        }
    }

    // Call once per paragraph, in document order, so that the first holder of a number keeps it.
    // For the numbers "1", none, "1" the ids are "1", "2" and "1-2": the generated 1 is skipped
    // because the file gives it, and the repeat gets a suffix. If the file also gave "1-2", the
    // repeat would become "1-3".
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

// An empty result means the profile has no paragraph for the type; the encoder then writes General
// and adds a warning. The names are not one to one: "Scene Heading" stands for scene in the stage
// profile and sceneHeading otherwise, while elementTypeFor reads it as sceneHeading.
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

// Strings are used bare, since dump() would put quotes around them. Other values take their
// compact JSON form, such as 12 or true. The replace handler substitutes invalid UTF-8 where
// dump() would otherwise throw.
QString jsonValueText(const nlohmann::ordered_json& value) {
    if (value.is_string()) return QString::fromStdString(value.get_ref<const std::string&>());
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace

QString FdxCodec::paragraphTypeFor(ScriptElementType type, ScriptFormatProfile profile) {
    return profileColumn(type, profile);
}

// Compares exactly, including case. "General" is not in the table, so a paragraph exported under
// that name comes back as unresolved.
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
    std::optional<ReadParagraphs> read;
    try {
        // Only ReadError becomes an empty result with a message; other exceptions go on to the
        // caller.
        read = readParagraphs(XmlDocument::parse(xml));
    } catch (const ReadError& e) {
        if (error) *error = e.message();
        return std::nullopt;
    }
    std::vector<Paragraph>* paragraphs = &read->paragraphs;
    BlockIds ids(*paragraphs);
    ScriptBlocks blocks;
    blocks.reserve(static_cast<qsizetype>(paragraphs->size()));
    QList<FdxUnresolvedParagraph> unresolved;
    bool stage = false;
    for (auto& p : *paragraphs) {
        QString id = ids.take(p.number);
        nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
        const auto type = elementTypeFor(p.style);
        // The block becomes an action below, so the type it had in the file is remembered here.
        if (!type) metadata["fdxStyle"] = p.style.toStdString();
        if (!p.attributes.empty()) metadata["fdxAttributes"] = std::move(p.attributes);
        if (p.dual) metadata[FountainCodec::kDualDialogueKey] = true;
        ScriptMetadata shared = withEmphasis(metadata, p.runs);
        if (type) {
            // The file's profile is inferred: a single act, stage direction or song makes the
            // whole document a stage script. Without one it is a screen script.
            stage = stage || *type == T::act || *type == T::stageDirection || *type == T::songLyric;
            blocks.append(ScriptBlock(std::move(id), *type, std::move(p.text), std::move(shared)));
        } else {
            // Must come before the next statement, which moves the id and text away. The entry and
            // the block share the id, which lets a choice be matched to its block.
            unresolved.append({p.style, p.text, id});
            blocks.append(ScriptBlock(std::move(id), T::action, std::move(p.text), std::move(shared)));
        }
    }
    return FdxImportReview{
        ScriptDocument(stage ? ScriptFormatProfile::stage : ScriptFormatProfile::screen, std::move(blocks)),
        std::move(unresolved), std::move(read->titlePage)};
}

FdxExportResult FdxCodec::encodeWithWarnings(const ScriptDocument& document, const QString& title) {
    return encodeWithWarnings(document, titleFieldsWithTitle({}, title));
}

namespace {

// The type check comes before get<bool>(), which throws on a value that is not a boolean. A flag
// of another type counts as not set.
bool isDualCue(const ScriptBlock& b) {
    if (b.type() != T::character) return false;
    const auto& m = b.metadata();
    const auto it = m.find(FountainCodec::kDualDialogueKey);
    return it != m.end() && it->is_boolean() && it->get<bool>();
}

// One Text element per stretch of equal emphasis.
void writeTexts(QXmlStreamWriter& w, const ScriptBlock& b) {
    const QString& text = b.text();
    const EmphasisRuns runs = emphasisOf(b);
    if (runs.empty()) {
        w.writeTextElement(u"Text"_s, xmlSafeText(text));
        return;
    }
    qsizetype at = 0;
    const auto plain = [&](qsizetype to) {
        if (to > at) w.writeTextElement(u"Text"_s, xmlSafeText(text.sliced(at, to - at)));
        at = to;
    };
    for (const EmphasisRun& r : runs) {
        plain(r.start);
        w.writeStartElement(u"Text"_s);
        w.writeAttribute(u"Style"_s, emphasisStyleName(r.flags));
        w.writeCharacters(xmlSafeText(text.sliced(r.start, r.end - r.start)));
        w.writeEndElement();
        at = r.end;
    }
    plain(text.size());
}

}  // namespace

FdxExportResult FdxCodec::encodeWithWarnings(const ScriptDocument& document, const ScriptTitleFields& titlePage) {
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

    // The title page as centred lines, each marked with the field it belongs to; no paragraph
    // type, so no reader takes it for a script element.
    w.writeStartElement(u"TitlePage"_s);
    w.writeStartElement(u"Content"_s);
    for (const auto& field : titlePage) {
        const QString key = trimmedText(field.key);
        // A field without a name or a value would give paragraphs that tell the reader nothing.
        if (key.isEmpty() || isBlankText(field.value)) continue;
        for (const QStringView line : trimmedView(field.value).split(u'\n')) {
            w.writeStartElement(u"Paragraph"_s);
            w.writeAttribute(u"Alignment"_s, key == u"Contact" || key == u"Draft date" ? u"Left"_s : u"Center"_s);
            w.writeAttribute(kTitleFieldAttribute.toString(), xmlSafeText(key));
            w.writeTextElement(u"Text"_s, xmlSafeText(trimmedView(line).toString()));
            w.writeEndElement();
        }
    }
    w.writeEndElement();
    w.writeEndElement();

    w.writeStartElement(u"Content"_s);
    const auto& blocks = document.blocks();
    // True while the outer Paragraph and its DualDialogue are open. For cue, dialogue, marked cue,
    // dialogue, the pair opens before the first block. The end of the first speech does not close
    // it, as secondStarted is still false; the marked cue sets that, and the last dialogue closes
    // both elements.
    bool inDual = false;
    bool secondStarted = false;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const ScriptBlock& b = blocks[i];
        if (b.type() == T::character && !inDual) {
            // A speech followed by a dual cue's speech: both go into one DualDialogue.
            qsizetype next = i + 1;
            while (next < blocks.size() && (blocks[next].type() == T::dialogue || blocks[next].type() == T::parenthetical)) ++next;
            // A marked cue cannot open a pair itself. Without a plain speech directly before it,
            // it is written as an ordinary paragraph.
            if (next < blocks.size() && isDualCue(blocks[next]) && !isDualCue(b)) {
                w.writeStartElement(u"Paragraph"_s);
                w.writeStartElement(u"DualDialogue"_s);
                inDual = true;
            }
        }
        const QString written = profileColumn(b.type(), profile);
        w.writeStartElement(u"Paragraph"_s);
        w.writeAttribute(u"Type"_s, written.isEmpty() ? u"General"_s : written);
        w.writeAttribute(kIdAttribute.toString(), xmlSafeText(b.id()));
        const auto& metadata = b.metadata();
        // Puts back the attributes an import kept. Type and the id are already written above, and
        // repeating an attribute on one element is not well-formed XML.
        if (const auto it = metadata.find("fdxAttributes"); it != metadata.end() && it->is_object()) {
            for (const auto& [key, value] : it->items()) {
                const QString name = QString::fromStdString(key);
                // Only names an attribute can have: anything else would make the file unreadable.
                if (value.is_null() || name == u"Type" || name == u"Number" || name == kIdAttribute ||
                    !isXmlAttributeName(name)) {
                    continue;
                }
                w.writeAttribute(name, xmlSafeText(jsonValueText(value)));
            }
        }
        writeTexts(w, b);
        w.writeEndElement();
        if (inDual) {
            // A speech ends at the last block or before anything that is neither dialogue nor
            // parenthetical. A second cue with no speech thus closes the pair at once.
            const bool speechEnds = i + 1 >= blocks.size() ||
                                    (blocks[i + 1].type() != T::dialogue && blocks[i + 1].type() != T::parenthetical);
            if (isDualCue(b)) secondStarted = true;
            if (speechEnds && secondStarted) {
                w.writeEndElement();
                w.writeEndElement();
                inDual = secondStarted = false;
            }
        }

        // The branches exclude each other, which keeps it to one warning per block. A lyric takes
        // the first one in the screen profile and the second in the stage profile, where it has a
        // Song paragraph.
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
    if (inDual) {
        w.writeEndElement();
        w.writeEndElement();
    }
    // Closes the script's Content, then FinalDraft.
    w.writeEndElement();
    w.writeEndElement();
    out += u'\n';
    return result;
}

}  // namespace tessarine_export
