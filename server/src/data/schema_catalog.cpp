/*
 * Parses the embedded schema text once into tables of records, enumerations and endpoint methods,
 * then answers look-ups, builds default values and checks JSON against type words. Everything goes
 * through a single instance, built on first use and const afterwards, so the pointers it hands out
 * stay good for as long as it lives. Filling and checking both recurse over type words:
 * completeRecord and defaultValue reach each other through required record fields, while check
 * walks down lists and records and carries the path for its error text. Looking up an unknown name
 * gives null and does not raise.
 */
#include "data/schema_catalog.h"

#include "protocol/date_time.h"
#include "protocol/uuid_value.h"
#include "server_api.h"

#include <stdexcept>

namespace tessarine_server::data {

// A const at namespace scope is private to its file by default; extern lets the linker join this
// declaration to the one definition.
extern const char kSchemaJson[];

using tessarine_client::DateTime;
using tessarine_client::UuidValue;

// The pointer leads into `fields`, so it is good only while that vector is unchanged. Names must
// match exactly, including case.
const FieldDef* RecordDef::field(std::string_view fieldName) const {
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const ParamDef* MethodDef::param(std::string_view paramName) const {
    for (const auto& p : params)
        if (p.name == paramName) return &p;
    return nullptr;
}

std::string listElement(std::string_view type) {
    // The two cuts are the 5 characters of "List<" and the final ">": "List<Scene>" has 11, so 5
    // are taken from position 5. Only the outer list is peeled, so "List<List<int>>" gives
    // "List<int>", which check peels again on its next step.
    if (type.starts_with("List<") && type.ends_with(">")) return std::string(type.substr(5, type.size() - 6));
    return {};
}

// The result is a view into the caller's text and must not outlive it. One "?" is removed at most.
std::string_view stripNullable(std::string_view type) {
    if (type.ends_with("?")) type.remove_suffix(1);
    return type;
}

std::string lowerFirst(std::string_view name) {
    std::string out(name);
    // Only the first letter changes, and only an ASCII capital: "UUID" becomes "uUID".
    if (!out.empty() && out[0] >= 'A' && out[0] <= 'Z') out[0] = static_cast<char>(out[0] - 'A' + 'a');
    return out;
}

const SchemaCatalog& SchemaCatalog::instance() {
    // A function-local static is initialised once even when threads race for it. If the
    // constructor throws, the next call tries again.
    static const SchemaCatalog catalog;
    return catalog;
}

// Keys read with at() must be in the schema, or construction throws; those read with find() or
// value() may be left out.
SchemaCatalog::SchemaCatalog() {
    const Json schema = tessarine_client::parseJson(kSchemaJson);
    for (const auto& e : schema.at("enums"))
        enums_[e.at("name").get<std::string>()] = e.at("values").get<std::vector<std::string>>();
    for (const auto& r : schema.at("records")) {
        RecordDef def;
        def.name = r.at("name").get<std::string>();
        for (const auto& f : r.at("fields")) {
            FieldDef field;
            field.name = f.at("name").get<std::string>();
            field.type = f.at("type").get<std::string>();
            const auto presence = f.at("presence").get<std::string>();
            // Any word other than "required" and "defaulted" counts as optional.
            field.presence = presence == "required"    ? Presence::Required
                             : presence == "defaulted" ? Presence::Defaulted
                                                       : Presence::Optional;
            // Without a "default" key the value stays JSON null, and materialize hands out that
            // null for a defaulted field.
            if (auto it = f.find("default"); it != f.end()) field.defaultValue = *it;
            def.fields.push_back(std::move(field));
        }
        // The position matters: a UUID field called "id" further down does not set hasId.
        def.hasId = !def.fields.empty() && def.fields.front().name == "id" && def.fields.front().type == "UUID";
        // The index is taken before the push, when the size is the position the record is about to
        // get. Positions are kept instead of pointers because a growing vector moves its elements.
        recordIndex_[def.name] = records_.size();
        records_.push_back(std::move(def));
    }
    for (const auto& e : schema.at("endpoints")) {
        const auto endpoint = e.at("name").get<std::string>();
        endpoints_[endpoint] = true;
        for (const auto& m : e.at("methods")) {
            MethodDef def;
            def.endpoint = endpoint;
            def.name = m.at("name").get<std::string>();
            def.result = m.at("result").get<std::string>();
            // A method that leaves the flags out is not a stream and is marked authenticated, so
            // one open to callers who are not signed in has to say so.
            def.stream = m.value("stream", false);
            def.authenticated = m.value("authenticated", true);
            for (const auto& p : m.at("params"))
                def.params.push_back(
                    {p.at("name").get<std::string>(), p.at("type").get<std::string>(), p.at("nullable").get<bool>()});
            methodIndex_[endpoint + "." + def.name] = methods_.size();
            methods_.push_back(std::move(def));
        }
    }
}

const RecordDef* SchemaCatalog::record(std::string_view name) const {
    auto it = recordIndex_.find(std::string(name));
    return it == recordIndex_.end() ? nullptr : &records_[it->second];
}

const std::vector<std::string>* SchemaCatalog::enumValues(std::string_view name) const {
    auto it = enums_.find(std::string(name));
    return it == enums_.end() ? nullptr : &it->second;
}

bool SchemaCatalog::hasEndpoint(std::string_view endpoint) const { return endpoints_.contains(std::string(endpoint)); }

const MethodDef* SchemaCatalog::method(std::string_view endpoint, std::string_view method) const {
    std::string key(endpoint);
    key += '.';
    key += method;
    auto it = methodIndex_.find(key);
    return it == methodIndex_.end() ? nullptr : &methods_[it->second];
}

// Fixed type words are tried first, then enumerations (their first value), then records. A
// required record field leads back here through defaultRecord, so required fields must not form a
// cycle of records or the recursion would not end. A word nothing matches gives null.
Json SchemaCatalog::defaultValue(std::string_view type) const {
    type = stripNullable(type);
    if (type == "String") return "";
    if (type == "int" || type == "Duration") return 0;
    if (type == "double") return 0.0;
    if (type == "bool") return false;
    if (type == "UUID") return UuidValue::random().toString();
    if (type == "DateTime") return DateTime::now().toIso8601Utc();
    if (type == "Bytes") return "decode('', 'base64')";
    if (type == "Pair<int,int>") return Json{{"p", Json::array({0, 0})}};
    if (type.starts_with("List<")) return Json::array();
    if (type.starts_with("Map<")) return Json::object();
    if (const auto* values = enumValues(type); values && !values->empty()) return values->front();
    if (record(type)) return defaultRecord(type);
    return nullptr;
}

Json SchemaCatalog::materialize(const FieldDef& field) const {
    if (field.defaultValue.is_string()) {
        const auto& text = field.defaultValue.get_ref<const std::string&>();
        // These two markers are worked out on each call, so two records completed in a row get
        // different ids; any other text is itself the default.
        if (text == "@random") return UuidValue::random().toString();
        if (text == "@now") return DateTime::now().toIso8601Utc();
    }
    return field.defaultValue;
}

Json SchemaCatalog::defaultRecord(std::string_view name) const {
    Json out = Json::object();
    completeRecord(name, out);
    return out;
}

// Null counts as missing. For a record with a required String, a defaulted field and an optional
// one, `{}` gains "" and the default, while the optional key stays absent. Records nested in
// values already present are kept as they are, not completed. An unknown name or a value that is
// not an object is left untouched.
void SchemaCatalog::completeRecord(std::string_view name, Json& record) const {
    const RecordDef* def = this->record(name);
    if (!def || !record.is_object()) return;
    Json out = Json::object();
    out["__className__"] = def->name;
    for (const auto& f : def->fields) {
        auto it = record.find(f.name);
        const bool missing = it == record.end() || it->is_null();
        if (!missing) {
            // Moving empties the old value, which is harmless because `record` is replaced as a
            // whole below.
            out[f.name] = std::move(*it);
        } else if (f.presence == Presence::Required) {
            out[f.name] = defaultValue(f.type);
        } else if (f.presence == Presence::Defaulted) {
            out[f.name] = materialize(f);
        }
    }
    // Keys the schema does not name are dropped: a stray value must not reach what lists it.
    record = std::move(out);
}

namespace {

[[noreturn]] void badArgument(const std::string& what, std::string_view expected, const Json& value) {
    throw ApiError(400, what + " must be " + std::string(expected) + ", not " +
                            std::string(tessarine_client::jsonKindName(value)));
}

}  // namespace

// `what` grows on the way down, so an error names the exact spot, such as "blocks[2].text". The
// first mismatch raises and ends the check.
void SchemaCatalog::check(const Json& value, std::string_view type, const std::string& what) const {
    if (type == "String") {
        if (!value.is_string()) badArgument(what, "a text", value);
    } else if (type == "int" || type == "Duration") {
        // A number written as 3.0 is refused here, while the double branch takes both 3 and 3.0.
        if (!value.is_number_integer()) badArgument(what, "an integer", value);
    } else if (type == "double") {
        if (!value.is_number()) badArgument(what, "a number", value);
    } else if (type == "bool") {
        // The integers 0 and 1 pass as booleans but are not converted, so code reading the value
        // later may still meet a number.
        if (!value.is_boolean() && !(value.is_number_integer() && (value == 0 || value == 1)))
            badArgument(what, "true or false", value);
    } else if (type == "UUID") {
        if (!value.is_string()) badArgument(what, "a UUID text", value);
        try {
            UuidValue::parse(value.get_ref<const std::string&>());
        } catch (const std::exception&) {
            throw ApiError(400, what + " is not a valid UUID");
        }
    } else if (type == "DateTime") {
        // A whole number passes as a time without a range check.
        if (value.is_number_integer()) return;
        if (!value.is_string()) badArgument(what, "a time", value);
        try {
            DateTime::parse(value.get_ref<const std::string&>());
        } catch (const std::exception&) {
            throw ApiError(400, what + " is not a valid time");
        }
    } else if (type == "Bytes") {
        if (!value.is_string()) badArgument(what, "a byte buffer text", value);
    } else if (auto element = listElement(type); !element.empty()) {
        if (!value.is_array()) badArgument(what, "a list", value);
        std::size_t i = 0;
        for (const auto& item : value) {
            const auto itemWhat = what + "[" + std::to_string(i++) + "]";
            // Null is refused before the recursion, so the error says so whatever the element type
            // is.
            if (item.is_null()) throw ApiError(400, itemWhat + " must not be null");
            check(item, element, itemWhat);
        }
    } else if (type.starts_with("Map<")) {
        if (!value.is_object()) badArgument(what, "a map", value);
        // Values must be texts whatever the type word says between its brackets.
        for (const auto& [key, item] : value.items())
            if (!item.is_string()) badArgument(what + "." + key, "a text", item);
    } else if (const auto* values = enumValues(type)) {
        if (!value.is_string()) badArgument(what, "a name of " + std::string(type), value);
        bool known = false;
        for (const auto& v : *values) known = known || v == value.get_ref<const std::string&>();
        if (!known)
            throw ApiError(
                400, "Value \"" + value.get<std::string>() + "\" cannot be converted to \"" + std::string(type) + "\"");
    } else if (const RecordDef* def = record(type)) {
        if (!value.is_object()) badArgument(what, "a " + def->name + " record", value);
        // The class name must be a text if present, but it is not compared with the expected
        // record's name.
        if (auto it = value.find("__className__"); it != value.end() && !it->is_string())
            throw ApiError(400, what + " has a class name that is not a text");
        for (const auto& f : def->fields) {
            auto it = value.find(f.name);
            const auto fieldWhat = what + "." + f.name;
            // A null or absent field is an error only when required; defaulted ones are left for
            // completeRecord to fill. Keys outside the schema are not looked at.
            if (it == value.end() || it->is_null()) {
                if (f.presence == Presence::Required) throw ApiError(400, fieldWhat + " is missing");
                continue;
            }
            check(*it, f.type, fieldWhat);
        }
    }
    // Types the schema does not describe (the sign-in module's user) are taken as they come.
}

}  // namespace tessarine_server::data
