/*
 * Converts a mind map between its in-memory values and the JSON text a record stores, and
 * translates node colours between names, paint values and older ARGB numbers. Reading starts in
 * deserialize and passes down through the content to each node and link; writing takes the same
 * path in reverse from serialize. A missing required field or a value of the wrong type throws
 * through `fail`, so a caller gets a whole map or an exception. Structure is not checked:
 * duplicate ids and links to absent nodes are read as they stand.
 */
#include "features/mind_map/mind_map_model.h"

#include "ui/theme/tessarine_colors.h"

#include <limits>

namespace tessarine_studio {

using tessarine_client::Json;

namespace {

[[noreturn]] void fail(const std::string& what) { throw MindMapFormatError(what); }

// The reference points into `json`, so it must not outlive it. A null value counts as present here
// and is refused by the type check of the calling reader.
const Json& field(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end()) fail(std::string("missing \"") + key + "\"");
    return *it;
}

QString textField(const Json& json, const char* key) {
    const Json& v = field(json, key);
    if (!v.is_string()) fail(std::string("\"") + key + "\" is not text");
    return QString::fromStdString(v.get<std::string>());
}

double number(const Json& json, const char* key) {
    const Json& v = field(json, key);
    if (!v.is_number()) fail(std::string("\"") + key + "\" is not a number");
    return v.get<double>();
}

// An absent key and a null both give no value, but an empty string is kept as a value, which
// matters to code that tests only whether the optional is set.
std::optional<QString> optionalText(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) fail(std::string("\"") + key + "\" is not text");
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

// These names are the stored form of a colour. Renaming one makes maps already saved with it read
// back as primary. The switch has no default label, so a compiler that checks enum switches can
// report a colour added without a name.
const char* mindMapNodeColorName(MindMapNodeColor color) {
    switch (color) {
        case MindMapNodeColor::primary:
            return "primary";
        case MindMapNodeColor::sage:
            return "sage";
        case MindMapNodeColor::gold:
            return "gold";
        case MindMapNodeColor::teal:
            return "teal";
        case MindMapNodeColor::red:
            return "red";
        case MindMapNodeColor::grey:
            return "grey";
    }
    return "primary";
}

// The literals are ARGB with an alpha of FF, hence opaque: 0xFF6F8A7A is red 111, green 138, blue
// 122. These values also decide which colour an older stored number maps to, so changing one moves
// that mapping too.
QColor mindMapNodeColorValue(MindMapNodeColor color) {
    switch (color) {
        case MindMapNodeColor::primary:
            return TessarineColors::interfaceBlue;
        case MindMapNodeColor::sage:
            return QColor::fromRgba(0xFF6F8A7A);
        case MindMapNodeColor::gold:
            return QColor::fromRgba(0xFFC89D4A);
        case MindMapNodeColor::teal:
            return TessarineColors::info;
        case MindMapNodeColor::red:
            return QColor::fromRgba(0xFF8A4A4A);
        case MindMapNodeColor::grey:
            return QColor::fromRgba(0xFF9698B4);
    }
    return TessarineColors::interfaceBlue;
}

// The match is case-sensitive, so "Sage" gives primary. An unknown name is not an error, but it is
// lost: the next save writes "primary" in its place.
MindMapNodeColor mindMapNodeColorFromName(std::string_view name) {
    for (MindMapNodeColor c : kMindMapNodeColors)
        if (name == mindMapNodeColorName(c)) return c;
    return MindMapNodeColor::primary;
}

// Compares squared distances in RGB on a 0 to 255 scale. For 0xFFC89D4C, which is 200, 157, 76,
// only blue differs from gold's 74, so gold scores about 4.
MindMapNodeColor mindMapNodeColorFromLegacyArgb(std::uint32_t argb) {
    const double r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    MindMapNodeColor best = MindMapNodeColor::primary;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (MindMapNodeColor c : kMindMapNodeColors) {
        const QColor value = mindMapNodeColorValue(c);
        const double dr = value.redF() * 255 - r, dg = value.greenF() * 255 - g, db = value.blueF() * 255 - b;
        const double distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = c;
            bestDistance = distance;
        }
    }
    return best;
}

// Optional fields are left out when unset, which optionalText reads back as unset. The colour is
// written by name only, so a node read from an older "color" number is saved with "colorKey"
// instead.
Json MindMapNode::toJson() const {
    Json j = Json::object();
    j["id"] = id.toStdString();
    j["text"] = text.toStdString();
    j["x"] = position.x();
    j["y"] = position.y();
    j["colorKey"] = mindMapNodeColorName(color);
    j["collapsed"] = collapsed;
    if (entityKind) j["entityKind"] = entityKind->toStdString();
    if (entityId) j["entityId"] = entityId->toStdString();
    if (entityTitle) j["entityTitle"] = entityTitle->toStdString();
    if (worldNodeType) j["worldNodeType"] = worldNodeType->toStdString();
    return j;
}

MindMapNode MindMapNode::fromJson(const Json& json) {
    if (!json.is_object()) fail("a node is not an object");
    MindMapNode n;
    n.id = textField(json, "id");
    n.text = textField(json, "text");
    const double x = number(json, "x");
    n.position = QPointF(x, number(json, "y"));
    // "colorKey" wins over the older "color"; an absent or null "colorKey" falls through to it,
    // and with neither the node stays primary.
    if (const auto key = json.find("colorKey"); key != json.end() && !key->is_null()) {
        if (!key->is_string()) fail("\"colorKey\" is not text");
        n.color = mindMapNodeColorFromName(key->get<std::string>());
    } else if (const auto legacy = json.find("color"); legacy != json.end() && !legacy->is_null()) {
        if (!legacy->is_number_integer()) fail("\"color\" is not an integer");
        // The mask keeps the low 32 bits, so a colour stored as a negative signed number still
        // works: -1 becomes 0xFFFFFFFF.
        n.color =
            mindMapNodeColorFromLegacyArgb(static_cast<std::uint32_t>(legacy->get<std::int64_t>() & 0xFFFFFFFFLL));
    }
    if (const auto collapsed = json.find("collapsed"); collapsed != json.end() && !collapsed->is_null()) {
        if (!collapsed->is_boolean()) fail("\"collapsed\" is not a boolean");
        n.collapsed = collapsed->get<bool>();
    }
    n.entityKind = optionalText(json, "entityKind");
    n.entityId = optionalText(json, "entityId");
    n.entityTitle = optionalText(json, "entityTitle");
    n.worldNodeType = optionalText(json, "worldNodeType");
    return n;
}

Json MindMapLink::toJson() const {
    Json j = Json::object();
    j["id"] = id.toStdString();
    j["fromNodeId"] = fromNodeId.toStdString();
    j["toNodeId"] = toNodeId.toStdString();
    return j;
}

MindMapLink MindMapLink::fromJson(const Json& json) {
    if (!json.is_object()) fail("a link is not an object");
    MindMapLink l;
    l.id = textField(json, "id");
    l.fromNodeId = textField(json, "fromNodeId");
    l.toNodeId = textField(json, "toNodeId");
    return l;
}

Json MindMapContent::toJson() const {
    Json nodesJson = Json::array();
    for (const MindMapNode& n : nodes) nodesJson.push_back(n.toJson());
    Json linksJson = Json::array();
    for (const MindMapLink& l : links) linksJson.push_back(l.toJson());
    Json j = Json::object();
    j["nodes"] = std::move(nodesJson);
    j["links"] = std::move(linksJson);
    return j;
}

// Both lists must be present, even when empty: an empty object is refused, although an empty text
// is a valid empty map.
MindMapContent MindMapContent::fromJson(const Json& json) {
    if (!json.is_object()) fail("the content is not an object");
    const Json& nodesJson = field(json, "nodes");
    const Json& linksJson = field(json, "links");
    if (!nodesJson.is_array()) fail("\"nodes\" is not a list");
    if (!linksJson.is_array()) fail("\"links\" is not a list");
    MindMapContent content;
    content.nodes.reserve(nodesJson.size());
    for (const Json& n : nodesJson) content.nodes.push_back(MindMapNode::fromJson(n));
    content.links.reserve(linksJson.size());
    for (const Json& l : linksJson) content.links.push_back(MindMapLink::fromJson(l));
    return content;
}

std::string MindMapContent::serialize() const { return tessarine_client::dumpJson(toJson()); }

MindMapContent MindMapContent::deserialize(std::string_view text) {
    // Tested before parsing, because an empty string is not valid JSON and would otherwise be
    // reported as an error.
    if (text.empty()) return {};
    Json json;
    try {
        json = tessarine_client::parseJson(text);
    } catch (const std::exception& e) {
        // Rethrown as MindMapFormatError, so callers have one exception type to handle for bad
        // syntax and bad structure alike.
        fail(std::string("not JSON: ") + e.what());
    }
    return fromJson(json);
}

// A linear scan in which the first of several equal ids wins. The pointer refers into `nodes`, so
// adding or removing nodes can leave it dangling.
const MindMapNode* MindMapContent::node(const QString& id) const {
    for (const MindMapNode& n : nodes)
        if (n.id == id) return &n;
    return nullptr;
}

MindMapNode* MindMapContent::node(const QString& id) {
    for (MindMapNode& n : nodes)
        if (n.id == id) return &n;
    return nullptr;
}

}  // namespace tessarine_studio
