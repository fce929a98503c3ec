/*
 * Converts proposal pages into spread, page, panel and element records, with geometry, style and
 * payload stored as JSON text. spreadsOf drives both book types: it creates a spread with one
 * page, gives both their ids, then calls the fill function for that type to add the children. The
 * payload helpers append to one string and leave its object open until endPayload closes it. A
 * GeometryTexts cache and one creation time are shared across a call. Ids run from parent to
 * child, so a parent's id has to be set before its children are built.
 */
#include "features/story_assist/story_assist_accept.h"

#include "protocol/date_time.h"
#include "protocol/uuid_value.h"

#include <array>
#include <bit>
#include <string_view>
#include <unordered_map>

namespace tessarine_studio {

using tessarine_client::ComicBookPage;
using tessarine_client::ComicBookSpread;
using tessarine_client::ComicElement;
using tessarine_client::ComicPanel;
using tessarine_client::DateTime;
using tessarine_client::Json;
using tessarine_client::PictureBookPage;
using tessarine_client::PictureBookPageElement;
using tessarine_client::PictureBookSpread;
using tessarine_client::RecordList;
using tessarine_client::UuidValue;

namespace {

// The stored texts are written straight out: building a JSON value per element only to dump it
// again was most of an accept's time. The output is byte for byte what dumpJson writes.

// One byte of a JSON string: the escapes the writer uses, anything else as it is.
void appendEscaped(std::string& out, char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += kHex[(c >> 4) & 0xf];
                out += kHex[c & 0xf];
            } else {
                out += c;
            }
    }
}

// Runs of bytes that need no escape are copied whole.
void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    // Start of the bytes not yet written. For a"b, the quote at 1 flushes "a", writes the escape
    // and sets run to 2; the append after the loop then adds "b".
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // This test must stop at each byte that appendEscaped would change. An escape added there
        // for another byte has no effect until it is excluded here as well.
        if (static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text, run, i - run);
        appendEscaped(out, c);
        run = i + 1;
    }
    out.append(text, run, text.size() - run);
    out += '"';
}

// QString's UTF-8 is always well formed, so no byte needs the replacement dumpJson would make.
void appendJsonString(std::string& out, const QString& text) {
    // The view below points into this array, so it has to stay alive for the call.
    const QByteArray utf8 = text.toUtf8();
    appendJsonString(out, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

// The text form of StoryAssistAccept::sourceRefJson; a key changed in one has to change in the
// other. Page and panel are left out when unset, not written as null.
void appendSourceRef(std::string& out, const ProposalSourceRef& ref) {
    out += R"({"beatKind":)";
    appendJsonString(out, ref.beatKind);
    out += R"(,"body":)";
    appendJsonString(out, ref.body);
    if (ref.page) {
        out += R"(,"page":)";
        out += std::to_string(*ref.page);
    }
    if (ref.panel) {
        out += R"(,"panel":)";
        out += std::to_string(*ref.panel);
    }
    out += '}';
}

// Closes a payload: "sourceRef" last.
void endPayload(std::string& out, const ProposalElement& element) {
    // The text starts with a comma, so the caller must already have opened the object and written
    // at least one member.
    if (element.source) {
        out += R"(,"sourceRef":)";
        appendSourceRef(out, *element.source);
    }
    out += '}';
}

// Frames repeat from panel to panel (a few templates, three lettering rows), so each distinct
// frame's text is made once per call. Keyed by the exact bits, so -0.0 keeps its own text.
class GeometryTexts {
public:
    // The returned reference stays valid while the cache lives, since an unordered_map does not
    // move its elements when it grows. Callers copy the text into their record.
    const std::string& of(const NormalizedRect& frame) {
        const Key key{std::bit_cast<std::uint64_t>(frame.x), std::bit_cast<std::uint64_t>(frame.y),
                      std::bit_cast<std::uint64_t>(frame.width), std::bit_cast<std::uint64_t>(frame.height)};
        auto it = texts_.find(key);
        if (it == texts_.end()) {
            Json geometry = frame.toJson();
            geometry["rotationDegrees"] = 0.0;
            it = texts_.emplace(key, tessarine_client::dumpJson(geometry)).first;
        }
        return it->second;
    }

private:
    using Key = std::array<std::uint64_t, 4>;
    // std::array has no standard hash. The multiplication after each part makes the order of the
    // four numbers count; equal hashes cost only time, as the map still compares whole keys.
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::size_t h = 0;
            for (const std::uint64_t part : k) h = (h ^ std::hash<std::uint64_t>{}(part)) * 0x100000001b3ULL;
            return h;
        }
    };
    std::unordered_map<Key, std::string, KeyHash> texts_;
};

const std::string& panelStyleJson() {
    static const std::string style =
        R"({"borderColor":"#000000","borderWidth":2,"cornerRadius":0,"gutter":8,"clipContent":true,"backgroundColor":"#FFFFFF"})";
    return style;
}

const std::string& fullCropJson() {
    static const std::string crop = tessarine_client::dumpJson(NormalizedCrop{}.clamp().toJson());
    return crop;
}

// Writes the members shared by comic artwork and picture-book images, and leaves the object open
// for endPayload. The asset id is written even when the element has none.
void appendPlaceholder(std::string& out, const ProposalElement& element) {
    out += R"({"assetId":)";
    appendJsonString(out, element.assetId.value_or(QString()));
    out += R"(,"crop":)";
    out += fullCropJson();
    if (const auto* note = proposalMetadataText(element, "note")) {
        out += R"(,"note":)";
        appendJsonString(out, *note);
    }
}

// Balloon and caption have their own shapes; any other kind is stored as a placeholder.
// pictureBookPayload falls back the other way, to text.
std::string comicPayload(const ProposalElement& element) {
    std::string out;
    if (element.kind == u"balloon") {
        out += R"({"shape":"speech","text":)";
        appendJsonString(out, element.text.value_or(QString()));
        out += R"(,"tail":{"x":0.5,"y":1.0},"style":{"fontSize":13})";
        if (const auto* speaker = proposalMetadataText(element, "speaker")) {
            out += R"(,"speaker":)";
            appendJsonString(out, *speaker);
        }
    } else if (element.kind == u"caption") {
        out += R"({"text":)";
        appendJsonString(out, element.text.value_or(QString()));
        out += R"(,"style":{"fontWeight":"bold"})";
    } else {
        appendPlaceholder(out, element);
    }
    endPayload(out, element);
    return out;
}

std::string pictureBookPayload(const ProposalElement& element) {
    std::string out;
    if (element.kind == u"image") {
        appendPlaceholder(out, element);
    } else {
        out += R"({"delta":)";
        // The delta is JSON text stored as a string inside the payload, so its own quotes are
        // escaped. Without a delta, a list with one empty insert takes its place.
        if (element.delta) appendJsonString(out, *element.delta);
        else appendJsonString(out, std::string_view(R"([{"insert":""}])"));
        out += R"(,"style":{"fontSize":22},"color":"#000000","alignment":"left")";
    }
    endPayload(out, element);
    return out;
}

// A record made from nothing draws an id of its own that is replaced at once: the records here
// are copies of one blank record, each then given its new id.
template <typename Record>
Record blank() {
    // One blank is kept per record type and returned as a copy. A caller that did not assign an id
    // would give all its records the same one.
    static const Record record;
    return record;
}

// Spread i of the pages: layout "single", one page of the book's background that `fill` fills
// from the proposal page. One creation time for the whole call.
template <typename Spread, typename Page, typename Document, typename Fill>
RecordList<Spread> spreadsOf(const Document& document, const std::vector<ProposalPage>& pages, Fill fill) {
    const DateTime createdAt = DateTime::now().toUtc();
    // Local to the call, so the cache is shared by its pages and needs no locking.
    GeometryTexts geometry;
    RecordList<Spread> spreads;
    spreads.reserve(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        Spread spread = blank<Spread>();
        spread.id = UuidValue::random();
        spread.documentId = document.id;
        // Counts the pages passed in, not their proposal numbers: accepting pages 2 and 5 gives
        // orders 0 and 1.
        spread.sortOrder = static_cast<std::int64_t>(i);
        spread.layout = "single";
        spread.createdAt = createdAt;
        Page page = blank<Page>();
        page.id = UuidValue::random();
        page.spreadId = spread.id;
        page.sortOrder = 0;
        page.backgroundColor = document.defaultBackground;
        page.createdAt = createdAt;
        // The page already has its id here, because the fill functions copy it into each panel and
        // element.
        fill(page, pages[i], createdAt, geometry);
        spread.pages.emplace();
        spread.pages->push_back(std::move(page));
        spreads.push_back(std::move(spread));
    }
    return spreads;
}

// Panels and elements go into two flat lists on the page, tied together by panelId rather than
// nested.
void fillComicPage(ComicBookPage& page, const ProposalPage& proposal, const DateTime& createdAt,
                   GeometryTexts& geometry) {
    RecordList<ComicPanel> panels;
    RecordList<ComicElement> elements;
    panels.reserve(proposal.panels.size());
    // Elements are counted over all panels first so that the flat list is allocated once.
    std::size_t elementCount = 0;
    for (const ProposalPanel& proposed : proposal.panels) elementCount += proposed.elements.size();
    elements.reserve(elementCount);
    // Runs on across panels: if the first panel has three elements, the second panel's start at 3.
    // Panel order is counted separately by j.
    std::int64_t k = 0;
    for (std::size_t j = 0; j < proposal.panels.size(); ++j) {
        const ProposalPanel& proposed = proposal.panels[j];
        // The same clamped frame is stored for the panel and used to convert its elements, so
        // their relative positions refer to the rectangle that is actually saved. Proposal
        // elements come in page coordinates.
        const NormalizedRect panelFrame = proposed.frame.clamp();
        ComicPanel panel = blank<ComicPanel>();
        panel.id = UuidValue::random();
        panel.pageId = page.id;
        panel.sortOrder = static_cast<std::int64_t>(j);
        panel.readingOrder = static_cast<std::int64_t>(j);
        panel.geometryJson = geometry.of(panelFrame);
        panel.styleJson = panelStyleJson();
        panel.createdAt = createdAt;
        for (const ProposalElement& proposedElement : proposed.elements) {
            ComicElement element = blank<ComicElement>();
            element.id = UuidValue::random();
            element.pageId = page.id;
            element.panelId = panel.id;
            element.type = proposedElement.kind.toStdString();
            element.sortOrder = k;
            element.readingOrder = k;
            // Elements of a panel keep their frames inside it.
            element.geometryJson = geometry.of(proposedElement.frame.clamp().fromParent(panelFrame));
            element.payloadJson = comicPayload(proposedElement);
            element.createdAt = createdAt;
            elements.push_back(std::move(element));
            ++k;
        }
        panels.push_back(std::move(panel));
    }
    page.panels = std::move(panels);
    page.elements = std::move(elements);
}

// There are no panels here, so element frames are stored in page coordinates without conversion.
void fillPictureBookPage(PictureBookPage& page, const ProposalPage& proposal, const DateTime& createdAt,
                         GeometryTexts& geometry) {
    RecordList<PictureBookPageElement> elements;
    elements.reserve(proposal.elements.size());
    for (std::size_t j = 0; j < proposal.elements.size(); ++j) {
        const ProposalElement& proposed = proposal.elements[j];
        PictureBookPageElement element = blank<PictureBookPageElement>();
        element.id = UuidValue::random();
        element.pageId = page.id;
        // Two types are stored: any kind other than "image" becomes "text", matching the choice
        // made in pictureBookPayload.
        element.type = proposed.kind == u"image" ? "image" : "text";
        element.sortOrder = static_cast<std::int64_t>(j);
        element.geometryJson = geometry.of(proposed.frame.clamp());
        element.payloadJson = pictureBookPayload(proposed);
        element.createdAt = createdAt;
        elements.push_back(std::move(element));
    }
    page.elements = std::move(elements);
}

}  // namespace

Json StoryAssistAccept::sourceRefJson(const ProposalSourceRef& ref) {
    Json out = Json::object();
    out["beatKind"] = ref.beatKind.toStdString();
    out["body"] = ref.body.toStdString();
    if (ref.page) out["page"] = *ref.page;
    if (ref.panel) out["panel"] = *ref.panel;
    return out;
}

RecordList<ComicBookSpread> StoryAssistAccept::comicSpreads(const tessarine_client::ComicBookDocument& document,
                                                            const std::vector<ProposalPage>& pages) {
    // Spread and page types are named because they cannot be deduced from the arguments; the
    // document and fill types are.
    return spreadsOf<ComicBookSpread, ComicBookPage>(document, pages, fillComicPage);
}

RecordList<PictureBookSpread> StoryAssistAccept::pictureBookSpreads(
    const tessarine_client::PictureBookDocument& document, const std::vector<ProposalPage>& pages) {
    return spreadsOf<PictureBookSpread, PictureBookPage>(document, pages, fillPictureBookPage);
}

}  // namespace tessarine_studio
