/*
 * Builds, cuts, compares and serializes the single steps of a Delta. The factory functions set an
 * operation's kind and length together, so the length follows the text it holds, or is 1 for an
 * embed. JSON input enters through fromJson, which checks counts and attributes and then calls the
 * same factories. Copies of an embed share one const JSON value instead of duplicating it.
 */
#include "delta/operation.h"

#include "delta/errors.h"

#include <limits>

namespace rich_text_editor {

namespace {

// Counts beyond this cannot describe any document; refusing them keeps sums inside int.
constexpr std::int64_t kMaxCount = std::numeric_limits<int>::max() / 4;

// A float with a whole value is accepted, so 3.0 reads as 3, while 3.5 is a TypeError. Sign and
// range errors depend on the JSON kind: -2 throws InvalidArgumentError, but -2.0 falls through to
// the TypeError.
int readCount(const Json& object, const char* key) {
    const Json& value = object.at(key);
    if (!value.is_number_integer()) {
        if (value.is_number_float() &&
            value.get<double>() == static_cast<double>(static_cast<std::int64_t>(value.get<double>()))) {
            const auto whole = static_cast<std::int64_t>(value.get<double>());
            if (whole >= 0 && whole <= kMaxCount) return static_cast<int>(whole);
        }
        throw TypeError(std::string("The \"") + key +
                        "\" count of a Delta operation must be an integer: " + dumpJson(object));
    }
    const auto count = value.get<std::int64_t>();
    if (count < 0 || count > kMaxCount) {
        throw InvalidArgumentError("Invalid data for Delta operation.", object);
    }
    return static_cast<int>(count);
}

// A missing "attributes" key and an explicit null both mean no attributes; any other value that is
// not an object is refused.
AttributeMap readAttributes(const Json& object) {
    auto it = object.find("attributes");
    if (it == object.end() || it->is_null()) return {};
    if (!it->is_object()) {
        throw TypeError("The attributes of a Delta operation must be an object: " + dumpJson(object));
    }
    return AttributeMap(*it);
}

}  // namespace

Operation Operation::insert(QString text, AttributeMap attributes) {
    Operation op(Type::Insert, static_cast<int>(text.size()));
    op.text_ = std::move(text);
    op.attributes_ = std::move(attributes);
    return op;
}

Operation Operation::insertData(Json data, AttributeMap attributes) {
    // A JSON string must become a text insert. Stored as an embed it would count as length 1 and
    // shift every offset behind it.
    if (data.is_string()) return insert(QString::fromStdString(data.get<std::string>()), std::move(attributes));
    Operation op(Type::Insert, 1);
    op.data_ = std::make_shared<const Json>(std::move(data));
    op.attributes_ = std::move(attributes);
    return op;
}

Operation Operation::retain(int length, AttributeMap attributes) {
    Operation op(Type::Retain, length);
    op.attributes_ = std::move(attributes);
    return op;
}

Operation Operation::remove(int length) { return Operation(Type::Delete, length); }

std::string_view Operation::key() const {
    switch (type_) {
        case Type::Insert:
            return "insert";
        case Type::Retain:
            return "retain";
        case Type::Delete:
            return "delete";
    }
    return "insert";
}

// Returns a reference, so operations without an embed share one static null value instead of
// returning a temporary.
const Json& Operation::embedData() const {
    static const Json none;
    return data_ ? *data_ : none;
}

Json Operation::data() const {
    if (type_ != Type::Insert) return nullptr;
    if (data_) return *data_;
    return text_.toStdString();
}

Operation Operation::withAttributes(AttributeMap attributes) const {
    Operation copy = *this;
    copy.attributes_ = std::move(attributes);
    return copy;
}

// For text the new length is taken from the cut string, because mid() stops at the end of the
// text: piece(2, 3) of "abcdef" gives "cde", and piece(4, 9) gives "ef" with length 2. A retain or
// delete ignores `from` and takes `length` as it is. An embed cannot be split and is copied whole.
Operation Operation::piece(int from, int length) const {
    Operation copy = *this;
    if (type_ == Type::Insert && !data_) {
        if (from != 0 || length != length_) copy.text_ = text_.mid(from, length);
        copy.length_ = static_cast<int>(copy.text_.size());
    } else if (type_ != Type::Insert) {
        copy.length_ = length;
    }
    return copy;
}

Json Operation::toJson() const {
    Json json = Json::object();
    switch (type_) {
        case Type::Insert:
            json["insert"] = data();
            break;
        case Type::Retain:
            json["retain"] = length_;
            break;
        case Type::Delete:
            json["delete"] = length_;
            break;
    }
    if (!attributes_.isEmpty()) json["attributes"] = attributes_.json();
    return json;
}

// Keys are tried in the order insert, delete, retain, and the first one found decides the kind.
// Attributes on a delete are not read at all, so even malformed ones raise no error there.
Operation Operation::fromJson(const Json& object) {
    if (!object.is_object()) {
        throw TypeError("A Delta operation must be an object: " + dumpJson(object));
    }
    if (object.contains("insert")) {
        const Json& data = object.at("insert");
        if (data.is_null()) throw TypeError("The insert of a Delta operation must not be null: " + dumpJson(object));
        return insertData(data, readAttributes(object));
    }
    if (object.contains("delete")) return remove(readCount(object, "delete"));
    if (object.contains("retain")) return retain(readCount(object, "retain"), readAttributes(object));
    throw InvalidArgumentError("Invalid data for Delta operation.", object);
}

// Embeds are compared by JSON value, so two operations holding separate but equal objects are
// equal. The check before it ensures that both pointers are set when either is dereferenced.
bool Operation::operator==(const Operation& other) const {
    if (type_ != other.type_ || length_ != other.length_) return false;
    if (!(attributes_ == other.attributes_)) return false;
    if (type_ != Type::Insert) return true;
    if (static_cast<bool>(data_) != static_cast<bool>(other.data_)) return false;
    return data_ ? *data_ == *other.data_ : text_ == other.text_;
}

}  // namespace rich_text_editor
