/*
 * Each reader looks its key up through field(), which turns a missing key and a JSON null into the
 * same null pointer. Required readers then throw through mistyped(), while optional ones return
 * nullopt or an empty list. Id readers lower-case the text before UuidValue::parse sees it.
 */
#include "core/local/operation_payload.h"

#include "protocol/errors.h"

#include <cctype>

namespace tessarine_studio::payload {

using namespace tessarine_client;

const Json* field(const Json& payload, const char* key) {
    const auto it = payload.find(key);
    // The pointer leads into payload itself, so it holds only while payload lives unchanged.
    return it == payload.end() || it->is_null() ? nullptr : &*it;
}

void mistyped(const char* key, const char* kind) {
    throw TypeError(std::string("Payload key \"") + key + "\" must be " + kind);
}

std::string text(const Json& payload, const char* key) {
    const Json* v = field(payload, key);
    // mistyped() never returns, so v is not null below.
    if (!v || !v->is_string()) mistyped(key, "a text");
    return v->get<std::string>();
}

std::optional<std::string> optionalText(const Json& payload, const char* key) {
    const Json* v = field(payload, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) mistyped(key, "a text or none");
    return v->get<std::string>();
}

namespace {
UuidValue uuidOf(const std::string& value) {
    std::string lower = value;
    // std::tolower is undefined for negative values, which a plain char may hold for non-ASCII
    // bytes.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return UuidValue::parse(lower);
}
}  // namespace

UuidValue id(const Json& payload, const char* key) { return uuidOf(text(payload, key)); }

std::optional<UuidValue> optionalId(const Json& payload, const char* key) {
    const auto value = optionalText(payload, key);
    return value ? std::optional(uuidOf(*value)) : std::nullopt;
}

std::int64_t integer(const Json& payload, const char* key) {
    const Json* v = field(payload, key);
    // A number stored as floating point is refused, not rounded: 3 passes, 3.0 throws.
    if (!v || !v->is_number_integer()) mistyped(key, "an integer");
    return v->get<std::int64_t>();
}

std::optional<bool> optionalBool(const Json& payload, const char* key) {
    const Json* v = field(payload, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) mistyped(key, "a boolean or none");
    return v->get<bool>();
}

std::vector<UuidValue> idList(const Json& payload, const char* key) {
    std::vector<UuidValue> out;
    const Json* v = field(payload, key);
    if (!v) return out;
    if (!v->is_array()) mistyped(key, "a list of id texts");
    for (const Json& element : *v) {
        // A null element throws too; one bad element loses the whole list.
        if (!element.is_string()) mistyped(key, "a list of id texts");
        out.push_back(uuidOf(element.get<std::string>()));
    }
    return out;
}

Json recordJson(const Json& payload, const char* key) {
    Json json = parseJson(text(payload, key));
    // The text "[1]" parses but is refused here.
    if (!json.is_object()) mistyped(key, "the JSON text of a record");
    return json;
}

std::optional<std::string> temporaryId(const OperationEntry& entry) {
    // Unlike optionalText(), a value of another kind gives nullopt instead of throwing.
    if (const Json* temp = field(entry.payload, "tempId"); temp && temp->is_string()) return temp->get<std::string>();
    return std::nullopt;
}

}  // namespace tessarine_studio::payload
