/*
 * Converts board content to and from JSON and builds the pieces that starter layouts are made of.
 * Reading goes through small helpers that check presence and type and report through fail, so a
 * malformed entry surfaces as BoardFormatError. deserialize reads both lists into a local board
 * and returns it only when every entry has been accepted. Keys that the readers do not know are
 * dropped on the next save, except those inside an element's properties, which are kept whole.
 */
#include "features/boards/board_model.h"

#include "protocol/uuid_value.h"

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

using tessarine_client::Json;

namespace {

[[noreturn]] void fail(const std::string& what) { throw BoardFormatError(what); }

// The reference points into the given JSON, which must outlive it. A key holding null counts as
// present and is left for the caller's type check.
const Json& field(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end()) fail(std::string("missing \"") + key + "\"");
    return *it;
}

QString text(const Json& json, const char* key) {
    const Json& v = field(json, key);
    if (!v.is_string()) fail(std::string("\"") + key + "\" is not text");
    return QString::fromStdString(v.get<std::string>());
}

// The fallback replaces only a number that is not finite; a missing key or another type still
// fails.
double number(const Json& json, const char* key, double fallback) {
    const Json& v = field(json, key);
    if (!v.is_number()) fail(std::string("\"") + key + "\" is not a number");
    const double d = v.get<double>();
    return std::isfinite(d) ? d : fallback;
}

// Absent and null both mean no colour. The mask keeps the low 32 bits, so a colour stored as the
// signed number -16777216 reads as 0xFF000000.
BoardColor readColor(const Json& json) {
    const auto it = json.find("color");
    if (it == json.end() || it->is_null()) return std::nullopt;
    if (!it->is_number_integer()) fail("\"color\" is not an integer");
    return static_cast<std::uint32_t>(it->get<std::int64_t>() & 0xFFFFFFFFLL);
}

// Widened before writing, so the stored number is never negative: 0xFF000000 is written as
// 4278190080.
Json writeColor(const BoardColor& color) { return color ? Json(static_cast<std::int64_t>(*color)) : Json(nullptr); }

std::string utf8(const QString& s) { return s.toStdString(); }

}  // namespace

// Properties that are not a JSON object are replaced by an empty one. Inside the initialisers the
// names mean the parameters, so the check looks at the argument before it is moved.
CanvasElement::CanvasElement(QString id, ElementType type, QPointF position, QSizeF size, QString content,
                             std::optional<QString> groupId, BoardColor color, Json properties)
    : id(std::move(id)),
      type(type),
      position(position),
      size(size),
      content(std::move(content)),
      groupId(std::move(groupId)),
      color(color),
      properties(properties.is_object() ? std::move(properties) : Json::object()) {}

Json CanvasElement::toJson() const {
    Json j = Json::object();
    j["id"] = utf8(id);
    j["type"] = static_cast<int>(type);
    j["x"] = position.x();
    j["y"] = position.y();
    j["width"] = size.width();
    j["height"] = size.height();
    j["content"] = utf8(content);
    j["groupId"] = groupId ? Json(utf8(*groupId)) : Json(nullptr);
    j["color"] = writeColor(color);
    // Checked again because properties is a public field that may have been reassigned since
    // construction.
    j["properties"] = properties.is_object() ? properties : Json::object();
    return j;
}

CanvasElement CanvasElement::fromJson(const Json& json) {
    if (!json.is_object()) fail("an element is not an object");
    CanvasElement e;
    e.id = text(json, "id");
    const Json& type = field(json, "type");
    if (!type.is_number_integer()) fail("\"type\" is not an integer");
    const auto index = type.get<std::int64_t>();
    // The bounds follow the stored indices of ElementType; a new kind added at the end needs the
    // upper bound raised, or boards using it will not load.
    if (index < 0 || index > 4) fail("unknown element type " + std::to_string(index));
    e.type = static_cast<ElementType>(index);
    const double x = number(json, "x", 0), y = number(json, "y", 0);
    // Sizes are forced into range rather than refused: a width of 0 becomes 1 and 50000 becomes
    // 40000. Positions are not limited.
    const double w = std::clamp(number(json, "width", 200), 1.0, kBoardExtent);
    const double h = std::clamp(number(json, "height", 100), 1.0, kBoardExtent);
    e.position = QPointF(x, y);
    e.size = QSizeF(w, h);
    e.content = text(json, "content");
    // Absent and null both leave the element ungrouped, which matches the null that toJson writes.
    // Whether the group exists is not checked here.
    if (const auto it = json.find("groupId"); it != json.end() && !it->is_null()) {
        if (!it->is_string()) fail("\"groupId\" is not text");
        e.groupId = QString::fromStdString(it->get<std::string>());
    }
    e.color = readColor(json);
    if (const auto it = json.find("properties"); it != json.end() && !it->is_null()) {
        if (!it->is_object()) fail("\"properties\" is not an object");
        e.properties = *it;
    }
    return e;
}

std::optional<QString> CanvasElement::textProperty(const char* key) const {
    const auto it = properties.find(key);
    if (it == properties.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

Json CanvasConnection::toJson() const {
    Json j = Json::object();
    j["id"] = utf8(id);
    j["fromId"] = utf8(fromId);
    j["toId"] = utf8(toId);
    j["label"] = utf8(label);
    j["color"] = writeColor(color);
    return j;
}

// Both end ids are required, but they are not compared with the board's elements, so a connection
// may name an element that is not there.
CanvasConnection CanvasConnection::fromJson(const Json& json) {
    if (!json.is_object()) fail("a connection is not an object");
    CanvasConnection c;
    c.id = text(json, "id");
    c.fromId = text(json, "fromId");
    c.toId = text(json, "toId");
    if (const auto it = json.find("label"); it != json.end() && !it->is_null()) {
        if (!it->is_string()) fail("\"label\" is not text");
        c.label = QString::fromStdString(it->get<std::string>());
    }
    c.color = readColor(json);
    return c;
}

std::string ResearchBoardContent::serialize() const {
    Json elementList = Json::array();
    for (const auto& e : elements) elementList.push_back(e.toJson());
    Json connectionList = Json::array();
    for (const auto& c : connections) connectionList.push_back(c.toJson());
    Json board = Json::object();
    board["elements"] = std::move(elementList);
    board["connections"] = std::move(connectionList);
    return tessarine_client::dumpJson(board);
}

ResearchBoardContent ResearchBoardContent::deserialize(std::string_view source) {
    // Only empty text stands for an empty board; an object without both lists, such as {}, fails
    // below.
    if (source.empty()) return {};
    Json json;
    // Parser errors are turned into BoardFormatError, so callers have one type to catch for
    // unreadable content.
    try {
        json = tessarine_client::parseJson(source);
    } catch (const std::exception& e) {
        fail(std::string("not JSON: ") + e.what());
    }
    if (!json.is_object()) fail("the board is not a JSON object");
    const Json& elementList = field(json, "elements");
    const Json& connectionList = field(json, "connections");
    if (!elementList.is_array()) fail("\"elements\" is not a list");
    if (!connectionList.is_array()) fail("\"connections\" is not a list");
    ResearchBoardContent out;
    out.elements.reserve(elementList.size());
    for (const Json& e : elementList) out.elements.push_back(CanvasElement::fromJson(e));
    out.connections.reserve(connectionList.size());
    for (const Json& c : connectionList) out.connections.push_back(CanvasConnection::fromJson(c));
    return out;
}

// The pointer leads into the elements vector, so adding or removing elements can invalidate it.
CanvasElement* ResearchBoardContent::find(const QString& id) {
    for (auto& e : elements)
        if (e.id == id) return &e;
    return nullptr;
}

const CanvasElement* ResearchBoardContent::find(const QString& id) const {
    for (const auto& e : elements)
        if (e.id == id) return &e;
    return nullptr;
}

QString newBoardId() { return QString::fromStdString(tessarine_client::UuidValue::random().toString()); }

CanvasElement boardTemplateNote(int column, int row, const QString& content) {
    // Notes are 250x100 with gaps of 24, which gives steps of 274 and 124 from (80, 80). Column 2,
    // row 1 lands at (628, 204).
    return CanvasElement(newBoardId(), ElementType::text, QPointF(column * 274.0 + 80, row * 124.0 + 80),
                         QSizeF(250, 100), content);
}

CanvasElement boardTemplateLine() {
    // The position equals column 1, row 1 of the note grid, so a change to the grid steps must be
    // repeated here.
    return CanvasElement(newBoardId(), ElementType::shape, QPointF(354, 204), QSizeF(250, 24), {}, std::nullopt,
                         std::nullopt, Json{{"shape", "line"}});
}

CanvasElement boardTemplateImagePlaceholder() {
    // Sits at column 3, row 0 of the note grid, to the right of the three columns the starter
    // layouts fill with notes.
    return CanvasElement(newBoardId(), ElementType::image, QPointF(902, 80), QSizeF(250, 160), {}, std::nullopt,
                         std::nullopt, Json{{"placeholder", true}});
}

CanvasConnection boardTemplateConnection(const QString& fromId, const QString& toId, const QString& label) {
    return CanvasConnection{newBoardId(), fromId, toId, label, std::nullopt};
}

}  // namespace tessarine_studio
