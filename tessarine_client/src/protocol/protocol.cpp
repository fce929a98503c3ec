/*
 * Turns JSON into typed C++ values held in std::any and back, choosing the decoder from a
 * requested type name or from the class name the JSON itself carries. A singleton indexes the
 * class entries by name and by C++ type on first use; the sign-in modules are set separately and
 * asked in their given order. Requests enter through deserialize and wrapped objects through
 * deserializeByClassName, and both paths meet in decodeByName. An unknown class name inside an
 * object falls back to the requested type, whereas an unknown name on a wrapped object is a
 * FormatError. The codec helpers decode lists, maps and module records, and go back to the same
 * singleton when a value names a class.
 */
#include "protocol/protocol.h"

#include "protocol/class_entry.h"

#include <typeindex>
#include <unordered_map>

namespace tessarine_client {

namespace {

// Type names are compared as exact text, so these spellings, without spaces, are the ones that
// match.
constexpr std::string_view kListPrefix = "List<";
constexpr std::string_view kStringMapName = "Map<String,String>";
constexpr std::string_view kPairName = "Pair<int,int>";

// Class names of the value kinds that decoding by class name serves (the vector kinds are
// reserved: no value of the system has one, so they end in "no deserialization found").
constexpr std::string_view kBaseNames[] = {"int",      "double",     "String",       "bool", "DateTime",
                                           "ByteData", "Duration",   "UuidValue",    "Uri",  "BigInt",
                                           "Vector",   "HalfVector", "SparseVector", "Bit"};

bool isBaseName(std::string_view name) {
    for (std::string_view b : kBaseNames)
        if (b == name) return true;
    return false;
}

// The element kinds of list requests that are not records.
bool isValueListElement(std::string_view name) {
    // Both spellings of the UUID element lead to the same list decoder.
    return name == "int" || name == "String" || name == "UuidValue" || name == "UUID";
}

// Checks the form only and keeps the number as decimal text, so its size has no limit here.
BigInt readBigInt(const Json& v) {
    if (!v.is_string()) throwTypeError("String (a big integer)", v);
    const std::string& text = v.get_ref<const std::string&>();
    std::size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    // False for an empty text and for a sign with no digits after it, which the loop below would
    // otherwise let through.
    bool digits = i < text.size();
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') digits = false;
    if (!digits) throw FormatError("Could not parse BigInt: \"" + text + "\"");
    // A plus sign is dropped and a minus kept, so "+12" is stored as "12" and "-5" as it stands.
    // Leading zeros stay.
    return BigInt{text[0] == '+' ? text.substr(1) : text};
}

QUrl readUri(const Json& v) {
    if (!v.is_string()) throwTypeError("String (a URI)", v);
    // Strict mode makes a malformed text invalid instead of having Qt repair it. An empty text
    // counts as invalid too.
    const QUrl url(QString::fromStdString(v.get<std::string>()), QUrl::StrictMode);
    if (!url.isValid())
        throw FormatError("Invalid URI: \"" + v.get<std::string>() + "\": " + url.errorString().toStdString());
    return url;
}

}  // namespace

// Splits off one trailing question mark: "int?" gives the name "int" with nullable set, and "int"
// gives the same name as a required type. The name is not checked here; an unserved one fails only
// when decoding is tried.
RequestedType RequestedType::parse(std::string_view text) {
    RequestedType t;
    if (!text.empty() && text.back() == '?') {
        t.nullable = true;
        text.remove_suffix(1);
    }
    t.name = std::string(text);
    return t;
}

// The indexes hold pointers to the class entries and views of their names, not copies, so the
// class tables must outlive the singleton.
struct Protocol::Tables {
    std::vector<const detail::ClassEntry*> ordered;
    std::unordered_map<std::string_view, const detail::ClassEntry*> byName;
    std::unordered_map<std::type_index, const detail::ClassEntry*> byType;

    const detail::ClassEntry* find(std::string_view name) const {
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : it->second;
    }
    const detail::ClassEntry* find(const std::type_info& type) const {
        auto it = byType.find(std::type_index(type));
        return it == byType.end() ? nullptr : it->second;
    }
};

// Walks every class table once. If two entries share a name or a type, emplace keeps the first in
// that index, while `ordered` lists both.
Protocol::Protocol() : tables_(std::make_unique<Tables>()) {
    std::size_t count = 0;
    const detail::ClassTable* tables = detail::classTables(count);
    for (std::size_t t = 0; t < count; ++t) {
        for (std::size_t i = 0; i < tables[t].count; ++i) {
            const detail::ClassEntry* e = &tables[t].entries[i];
            tables_->ordered.push_back(e);
            tables_->byName.emplace(e->name, e);
            tables_->byType.emplace(std::type_index(*e->type), e);
        }
    }
}

Protocol& Protocol::instance() {
    // Built on the first call, and C++ guarantees that concurrent first calls construct it only
    // once.
    static Protocol protocol;
    return protocol;
}

// Replaces the whole list. Its order matters: decoding takes the first module that serves a type
// or whose name prefixes the class name.
void Protocol::setModules(std::vector<std::shared_ptr<const ProtocolModule>> modules) { modules_ = std::move(modules); }

// Follows the order of the class tables. The views point into the entries rather than into the
// returned vector.
std::vector<std::string_view> Protocol::knownClassNames() const {
    std::vector<std::string_view> names;
    names.reserve(tables_->ordered.size());
    for (const auto* e : tables_->ordered) names.push_back(e->name);
    return names;
}

// ---- decoding by requested type ----------------------------------------------------------------

std::any Protocol::deserialize(const Json& value, const RequestedType& type) const {
    return deserializeImpl(value, type, true);
}

// The C++ type that a request gives, where the registry itself serves it; nullptr otherwise.
static const std::type_info* resultTypeOf(const RequestedType& t, const detail::ClassEntry* entry) {
    // std::any compares exact types, so this list must agree with what the decoders really return;
    // a kind that decodeValueKind returned as another integer type, say, would be refused with a
    // TypeError. Lists and names known only to modules give nullptr.
    if (entry) return entry->type;
    if (t.moduleType) return t.moduleType;
    const std::string& n = t.name;
    if (n == "int") return &typeid(std::int64_t);
    if (n == "double") return &typeid(double);
    if (n == "String") return &typeid(std::string);
    if (n == "bool") return &typeid(bool);
    if (n == "DateTime") return &typeid(DateTime);
    if (n == "ByteData") return &typeid(QByteArray);
    if (n == "Duration") return &typeid(std::chrono::milliseconds);
    if (n == "UuidValue") return &typeid(UuidValue);
    if (n == "Uri") return &typeid(QUrl);
    if (n == "BigInt") return &typeid(BigInt);
    if (n == kStringMapName) return &typeid(StringMap);
    if (n == kPairName) return &typeid(std::pair<std::int64_t, std::int64_t>);
    return nullptr;
}

std::any Protocol::deserializeImpl(const Json& value, const RequestedType& type, bool byClassNameFirst) const {
    // A request that carries a module's type skips the registry, so a registry class of the same
    // name cannot answer it.
    const detail::ClassEntry* entry = type.moduleType ? nullptr : tables_->find(type.name);

    // 1. A JSON object that names another class than the request's own is decoded by that name,
    //    then checked against the request. An unknown name is set aside.
    if (byClassNameFirst && value.is_object()) {
        if (const std::string* name = codec::classNameEntry(value)) {
            // An object naming the very class that was requested goes straight to its decoder
            // below. A nullable request takes the longer way through decodeByName, which asks
            // again with a required type; that second round finds its own name here, which ends
            // the recursion.
            const bool ownName = entry && !type.nullable && *name == entry->name;
            if (!ownName) {
                // A format error on this path (an unknown name among them) is set aside: the
                // object is then read as the requested type.
                bool unknown = false;
                std::any result;
                try {
                    // Only format errors are set aside. A type, range or enumeration error inside
                    // the named class reaches the caller, because the name was known and its
                    // content was wrong.
                    result = decodeByName(*name, value, unknown);
                } catch (const FormatError&) {
                    unknown = true;
                }
                if (!unknown) {
                    // The name "null" is known but gives an empty value, which only a nullable
                    // request accepts; a required one falls through to the TypeError below.
                    if (!result.has_value()) {
                        if (type.nullable) return result;
                    } else if (const std::type_info* wanted = resultTypeOf(type, entry)) {
                        // An object naming class B in answer to a request for class A decodes well
                        // but has another type, so it ends in the TypeError. List requests have no
                        // wanted type and end there as well.
                        if (result.type() == *wanted) return result;
                    } else if (!type.name.starts_with(kListPrefix)) {
                        // A sign-in module's type asked for by name: its module's answer is
                        // the only check there is.
                        return result;
                    }
                    throw TypeError("Expected " + type.toString() + " but got " + *name);
                }
            }
        }
    }

    // 2-3. Records and enumerations, required or nullable.
    if (entry) {
        // A null for a required type is not caught here but passed to the entry's own decoder.
        if (type.nullable && value.is_null()) return {};
        return entry->decode(value);
    }

    // 4. Lists of the kinds the registry serves.
    const std::string& n = type.name;
    // The length test demands at least one character between the brackets, so "List<>" is not
    // taken as a list. For "List<int>" the element starts at 5 and has 9 - 5 - 1 = 3 characters.
    if (n.size() > kListPrefix.size() + 1 && n.starts_with(kListPrefix) && n.back() == '>') {
        const std::string_view element(n.data() + kListPrefix.size(), n.size() - kListPrefix.size() - 1);
        const detail::ClassEntry* e = tables_->find(element);
        // An entry with listRequests 2 serves required and nullable lists, and one with 1 only
        // required lists. A list not served here is still offered to the modules.
        const bool served =
            e ? (e->listRequests == 2 || (e->listRequests == 1 && !type.nullable)) : isValueListElement(element);
        if (served) {
            if (type.nullable && value.is_null()) return {};
            if (e) return e->decodeList(value);
            if (element == "int") return codec::decodeIntList(value);
            if (element == "String") return codec::decodeStringList(value);
            return codec::decodeUuidList(value);
        }
    }

    // 5. Map of text to text.
    if (n == kStringMapName) {
        if (type.nullable && value.is_null()) return {};
        if (!value.is_object()) throwTypeError("Map<String,String>", value);
        StringMap out;
        // When an unknown class name was set aside in step 1, its __className__ entry is read here
        // like any other pair and stays in the map.
        for (const auto& [k, v] : value.items()) out[k] = readString(v);
        return out;
    }

    // 6. The pair of integers (required only).
    if (n == kPairName && !type.nullable) return detail::decodeIntPair(value);

    // 7. The sign-in modules, in order.
    for (const auto& module : modules_) {
        try {
            // TypeNotFoundError means that this module does not serve the type, so the next one is
            // asked. Any other error ends the decoding, and so does any result, even an empty one.
            return module->deserialize(value, type);
        } catch (const TypeNotFoundError&) {
            continue;
        }
    }

    // 8. The value kinds.
    bool served = false;
    // `served` tells an empty result for a nullable null from a kind that is not handled at all;
    // the std::any alone could not.
    std::any result = decodeValueKind(value, type, served);
    if (served) return result;
    throw TypeNotFoundError("No deserialization found for type " + type.toString());
}

std::any Protocol::decodeValueKind(const Json& value, const RequestedType& type, bool& served) const {
    static const std::string_view kinds[] = {"int",      "double",   "String",    "bool", "DateTime",
                                             "ByteData", "Duration", "UuidValue", "Uri",  "BigInt"};
    served = false;
    // This list guards the chain of tests below, whose last line takes whatever is left as a big
    // integer. A new kind needs a place here, a branch before that line and its type in
    // resultTypeOf.
    for (std::string_view k : kinds)
        if (k == type.name) served = true;
    if (!served) return {};
    if (value.is_null()) {
        if (type.nullable) return {};
        throwTypeError(type.name, value);
    }
    const std::string& n = type.name;
    if (n == "int") return readInt(value);
    if (n == "double") return readDouble(value);
    if (n == "String") return readString(value);
    if (n == "bool") return readBool(value);
    if (n == "DateTime") return readDateTime(value);
    if (n == "ByteData") return readBytes(value);
    // Wrapped in milliseconds because resultTypeOf, encode and getClassNameForObject recognise a
    // duration by that type; a bare count would pass for an int.
    if (n == "Duration") return std::chrono::milliseconds(readDurationMs(value));
    if (n == "UuidValue") return readUuid(value);
    if (n == "Uri") return readUri(value);
    return readBigInt(value);
}

// Steps 2 and 4 of decoding by class name (the module prefixes need the wrapped object and are
// handled by deserializeByClassName). `unknown` is set when no family knows the name.
std::any Protocol::decodeByName(const std::string& name, const Json& data, bool& unknown) const {
    unknown = false;
    // Asks for the class as a required type, still going by class name first. If the data is
    // itself an object that names a different known class, the inner name is decoded and then
    // refused as the wrong type.
    if (tables_->find(name)) return deserializeImpl(data, RequestedType{name}, true);
    for (const auto& module : modules_) {
        const std::string_view prefix = module->name();
        // The dot must follow the whole module name, so a module called "auth" takes "auth.User"
        // but not "authority.User". At least the dot must be present before it is read, hence the
        // length test.
        if (name.size() > prefix.size() && name.starts_with(prefix) && name[prefix.size()] == '.') {
            // A new object is built because deserializeByClassName changes the one it receives.
            // The full name goes in, and the prefix is cut there.
            Json wrapped(Json::value_t::object);
            wrapped["className"] = name;
            wrapped["data"] = data;
            return deserializeByClassName(wrapped);
        }
    }
    // A known name whose value is empty: `unknown` stays false, so callers do not fall back to the
    // requested type.
    if (name == "null") return {};
    // The reserved vector kinds pass this test as well. Unless a module serves them they end in
    // TypeNotFoundError, which is not set aside as an unknown name would be.
    if (isBaseName(name)) {
        // The data of a base kind is decoded as that kind directly: going by its class name
        // again would loop on an object that names a base kind.
        return deserializeImpl(data, RequestedType{name}, false);
    }
    unknown = true;
    return {};
}

// Takes an object with "className" and "data". The argument is not const because a module's prefix
// is cut off inside it, so the caller's object is changed on that path. Missing data is decoded as
// null.
std::any Protocol::deserializeByClassName(Json& wrapped) const {
    const Json* name = nullptr;
    const Json* data = &codec::nullJson();
    if (wrapped.is_object()) {
        if (auto it = wrapped.find("className"); it != wrapped.end()) name = &*it;
        if (auto it = wrapped.find("data"); it != wrapped.end()) data = &*it;
    }
    // Covers a value that is not an object, a missing name and a name that is not text; the last
    // is shown as JSON in the message.
    if (!name || !name->is_string())
        throw FormatError("No deserialization found for type named " + (name ? dumpJson(*name) : std::string("null")));

    // A copy is needed: `name` points into `wrapped`, whose entry is overwritten below.
    const std::string n = name->get<std::string>();
    for (const auto& module : modules_) {
        const std::string_view prefix = module->name();
        if (n.size() > prefix.size() && n.starts_with(prefix) && n[prefix.size()] == '.') {
            // For a module "auth", "auth.User" becomes "User" before the module sees it. The first
            // module that matches decides, and its errors go straight to the caller.
            wrapped["className"] = n.substr(prefix.size() + 1);
            return module->deserializeByClassName(wrapped);
        }
    }
    bool unknown = false;
    std::any result = decodeByName(n, *data, unknown);
    if (unknown) throw FormatError("No deserialization found for type named " + n);
    return result;
}

// ---- class names -------------------------------------------------------------------------------

std::optional<std::string> Protocol::getClassNameFromObjectJson(const Json& value) const {
    // Gives the name as written, with no namespace removed. An entry that is not text is an error
    // here, whereas getClassNameForObject answers it with no name.
    if (const std::string* name = codec::classNameEntry(value)) return *name;
    return std::nullopt;
}

std::optional<std::string> Protocol::getClassNameForType(const RequestedType& type) const {
    // Only a plain registry class has a name to give; nullable requests and module types give
    // none.
    if (type.nullable || type.moduleType) return std::nullopt;
    if (const auto* e = tables_->find(type.name)) return std::string(e->name);
    return std::nullopt;
}

std::optional<std::string> Protocol::getClassNameForObject(const Json& value) const {
    switch (value.type()) {
        case Json::value_t::null:
            return std::string("null");
        case Json::value_t::boolean:
            return std::string("bool");
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return std::string("int");
        case Json::value_t::number_float:
            return std::string("double");
        case Json::value_t::string:
            return std::string("String");
        case Json::value_t::object: {
            auto it = value.find("__className__");
            // Unlike a null value, which has the name "null", an object without a usable entry has
            // no name at all.
            if (it == value.end() || !it->is_string()) return std::nullopt;
            std::string name = it->get<std::string>();
            // Names of the server's own namespace lose that namespace once.
            if (const auto pos = name.find("tessarine."); pos != std::string::npos)
                name.erase(pos, std::string_view("tessarine.").size());
            return name;
        }
        // Arrays carry no class name of their own.
        default:
            return std::nullopt;
    }
}

// Compares exact C++ types, so a text held as const char* is not recognised as a String. A plain
// int is accepted beside int64_t, although decoding is expected to give the latter.
std::optional<std::string> Protocol::getClassNameForObject(const std::any& value) const {
    if (!value.has_value()) return std::string("null");
    const std::type_info& t = value.type();
    if (t == typeid(bool)) return std::string("bool");
    if (t == typeid(std::int64_t) || t == typeid(int)) return std::string("int");
    if (t == typeid(double)) return std::string("double");
    if (t == typeid(std::string)) return std::string("String");
    if (t == typeid(DateTime)) return std::string("DateTime");
    if (t == typeid(QByteArray)) return std::string("ByteData");
    if (t == typeid(std::chrono::milliseconds)) return std::string("Duration");
    if (t == typeid(UuidValue)) return std::string("UuidValue");
    if (t == typeid(QUrl)) return std::string("Uri");
    if (t == typeid(BigInt)) return std::string("BigInt");
    // A value still held as JSON is named by its JSON kind or its class entry, through the other
    // overload.
    if (t == typeid(Json)) return getClassNameForObject(*std::any_cast<Json>(&value));
    if (const auto* e = tables_->find(t)) return std::string(e->name);
    if (t == typeid(ModuleRecord)) {
        const auto& m = *std::any_cast<ModuleRecord>(&value);
        // The decoded value is preferred, and a module can then add its prefix to the name below.
        // The JSON is consulted only when nothing was decoded.
        if (m.value.has_value()) return getClassNameForObject(m.value);
        return getClassNameForObject(m.json);
    }
    for (const auto& module : modules_) {
        // Modules answer with the bare name. Adding the module name and a dot gives the form that
        // deserializeByClassName takes apart again.
        if (auto name = module->getClassNameForObject(value)) return std::string(module->name()) + "." + *name;
    }
    return std::nullopt;
}

// An empty value becomes JSON null. The registry is asked first, then the value kinds by exact
// type; a type that neither knows ends in ArgumentError.
Json Protocol::encode(const std::any& value) const {
    if (!value.has_value()) return Json();
    const std::type_info& t = value.type();
    if (const auto* e = tables_->find(t)) return e->encode(value);
    if (t == typeid(bool)) return *std::any_cast<bool>(&value);
    if (t == typeid(std::int64_t)) return *std::any_cast<std::int64_t>(&value);
    if (t == typeid(int)) return *std::any_cast<int>(&value);
    if (t == typeid(double)) return *std::any_cast<double>(&value);
    if (t == typeid(std::string)) return *std::any_cast<std::string>(&value);
    if (t == typeid(DateTime)) return writeDateTime(*std::any_cast<DateTime>(&value));
    if (t == typeid(QByteArray)) return writeBytes(*std::any_cast<QByteArray>(&value));
    if (t == typeid(std::chrono::milliseconds))
        return static_cast<std::int64_t>(std::any_cast<std::chrono::milliseconds>(&value)->count());
    if (t == typeid(UuidValue)) return writeUuid(*std::any_cast<UuidValue>(&value));
    // URIs and big integers are written as text, the form that readUri and readBigInt demand.
    if (t == typeid(QUrl)) return std::any_cast<QUrl>(&value)->toString().toStdString();
    if (t == typeid(BigInt)) return std::any_cast<BigInt>(&value)->decimal;
    if (t == typeid(Json)) return *std::any_cast<Json>(&value);
    // The JSON kept at decoding is written back unchanged, so fields that the decoded value does
    // not hold are not lost.
    if (t == typeid(ModuleRecord)) return std::any_cast<ModuleRecord>(&value)->json;
    throw ArgumentError(std::string("Cannot encode a value of type ") + t.name());
}

// ---- helpers of the generated records ----------------------------------------------------------

namespace detail {

// The pair travels as an object with a list under "p": {"p":[3,4]} gives 3 and 4. Elements after
// the second are ignored.
std::pair<std::int64_t, std::int64_t> decodeIntPair(const Json& v) {
    if (!v.is_object()) throwTypeError("Map (a pair of integers)", v);
    auto it = v.find("p");
    if (it == v.end() || !it->is_array())
        throwTypeError("List (a pair of integers)", it == v.end() ? codec::nullJson() : *it);
    // Must come before the indexing below, since reading past the end of a constant JSON array is
    // undefined.
    if (it->size() < 2) throw RangeError("Expected a pair of 2 integers but got " + std::to_string(it->size()));
    return {readInt((*it)[0]), readInt((*it)[1])};
}

}  // namespace detail

namespace codec {

// One null that lives as long as the program, so that callers can point or refer to a missing
// entry without owning a value for it.
const Json& nullJson() {
    static const Json null;
    return null;
}

void requireObject(const Json& v, std::string_view className) {
    if (!v.is_object()) throwTypeError("Map (a " + std::string(className) + ")", v);
}

void requireArray(const Json& v, std::string_view elementName) {
    // Without this check a null would pass as an empty list, because the JSON library lets null be
    // iterated as if it had no elements.
    if (!v.is_array()) throwTypeError("List<" + std::string(elementName) + ">", v);
}

// The result points into `v` and is valid only while that object lives unchanged. A missing entry
// gives nullptr, but an entry that is not text is an error.
const std::string* classNameEntry(const Json& v) {
    if (!v.is_object()) return nullptr;
    // The entry is normally the first key; a plain scan beats hashing for these small objects.
    for (const auto& [key, value] : v.get_ref<const Json::object_t&>()) {
        if (key == "__className__") {
            if (!value.is_string()) throwTypeError("String (a class name)", value);
            return &value.get_ref<const std::string&>();
        }
    }
    return nullptr;
}

// For a decoder that meets an object naming some other class. An empty result means that the name
// was set aside and the caller should read the object as its own type; a full one has exactly the
// requested type. Everything else is a TypeError, including the name "null", which decodes to
// nothing.
std::any decodeNamedOtherClass(const Json& v, const std::string& className, const std::type_info& requested,
                               std::string_view requestedName) {
    const Protocol& p = Protocol::instance();
    bool unknown = false;
    std::any result;
    // A module-prefixed name goes through the wrapped form, which the module expects.
    bool moduleName = false;
    for (const auto& module : p.modules()) {
        const std::string_view prefix = module->name();
        if (className.size() > prefix.size() && className.starts_with(prefix) && className[prefix.size()] == '.')
            moduleName = true;
    }
    try {
        if (moduleName) {
            // The wrapper holds its own copy of the object, so cutting the module prefix from the
            // name does not touch `v`.
            Json wrapped(Json::value_t::object);
            wrapped["className"] = className;
            wrapped["data"] = v;
            result = p.deserializeByClassName(wrapped);
        } else {
            result = p.decodeByName(className, v, unknown);
        }
    } catch (const FormatError&) {
        // Set aside, as an unknown name is: the caller reads the object as the requested type.
        unknown = true;
    }
    if (unknown) return {};
    if (result.has_value() && result.type() == requested) return result;
    throw TypeError("Expected " + std::string(requestedName) + " but got " + className);
}

std::vector<std::string> decodeStringList(const Json& v) {
    requireArray(v, "String");
    std::vector<std::string> out;
    out.reserve(v.size());
    // One bad element fails the whole list; no partial result is returned. An empty array gives an
    // empty vector.
    for (const Json& e : v) out.push_back(readString(e));
    return out;
}

std::vector<UuidValue> decodeUuidList(const Json& v) {
    requireArray(v, "UuidValue");
    std::vector<UuidValue> out;
    out.reserve(v.size());
    for (const Json& e : v) out.push_back(readUuid(e));
    return out;
}

std::vector<std::int64_t> decodeIntList(const Json& v) {
    requireArray(v, "int");
    std::vector<std::int64_t> out;
    out.reserve(v.size());
    for (const Json& e : v) out.push_back(readInt(e));
    return out;
}

// Plain objects are read directly and keep their key order. The cast in the other path cannot meet
// a different type, because a required map request either gives a StringMap or throws.
StringMap decodeStringMap(const Json& v) {
    // An object that names a class goes the registry's whole way (by class name first).
    if (classNameEntry(v))
        return std::any_cast<StringMap>(
            Protocol::instance().deserialize(v, RequestedType{std::string(kStringMapName)}));
    if (!v.is_object()) throwTypeError("Map<String,String>", v);
    StringMap out;
    out.reserve(v.size());
    // Appending needs no search for an earlier key, since parseJson keeps one member per key.
    for (const auto& [k, value] : v.get_ref<const Json::object_t&>()) out.emplace_back(k, readString(value));
    return out;
}

// Keeps the decoded value together with its source JSON, which encode later writes back. If no
// module serves the type, the TypeNotFoundError goes to the caller.
ModuleRecord decodeModuleRecord(const Json& v, std::string_view typeName) {
    return ModuleRecord{Protocol::instance().deserialize(v, RequestedType{std::string(typeName)}), v};
}

Json encodeUuidList(const std::vector<UuidValue>& list) {
    // Created as an array from the start, so an empty list is written as [] and not as null.
    Json out(Json::value_t::array);
    auto& arr = out.get_ref<Json::array_t&>();
    arr.reserve(list.size());
    for (const UuidValue& u : list) arr.push_back(u.toString());
    return out;
}

}  // namespace codec
}  // namespace tessarine_client
