#pragma once

// The serialization registry: decodes JSON by requested type and by class name, and names values
// and types. One shared, stateless instance; the record classes themselves are generated from the
// schema and entered into its tables at build time.

#include "protocol/record_support.h"

#include <QUrl>

#include <any>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace tessarine_client {

// An integer of any size, travelling as its decimal digits.
struct BigInt {
    std::string decimal;
};

// A requested type, named as the registry names it: a class name ("Project"), "List<Project>",
// "Map<String,String>", "Pair<int,int>", a value kind ("int", "double", "String", "bool",
// "DateTime", "ByteData", "Duration", "UuidValue", "Uri", "BigInt") or a sign-in module's type.
struct RequestedType {
    std::string name;
    bool nullable = false;
    // For a sign-in module's type: the C++ type of its values, so that a value decoded by class
    // name can be checked against the request.
    const std::type_info* moduleType = nullptr;

    // "Project", "Project?" for the nullable form.
    std::string toString() const { return nullable ? name + "?" : name; }
    // Parses the text form: a trailing "?" makes the request nullable.
    static RequestedType parse(std::string_view text);
};

// The registry of a sign-in module, which the shared registry consults for types it does not know.
class ProtocolModule {
public:
    virtual ~ProtocolModule() = default;
    // The module's own name; its class names travel as "<name>.<class name>".
    virtual std::string_view name() const = 0;
    // Decodes `value` as `type`; a type that the module does not know raises TypeNotFoundError.
    virtual std::any deserialize(const Json& value, const RequestedType& type) const = 0;
    // The module's class name of a value (without its own prefix), or none.
    virtual std::optional<std::string> getClassNameForObject(const std::any& value) const = 0;
    // Decodes a wrapped value whose "className" holds one of the module's names, prefix removed.
    virtual std::any deserializeByClassName(Json& wrapped) const = 0;
};

class Protocol {
public:
    // The shared registry, made on first use.
    static Protocol& instance();

    // ---- decoding by requested type -----------------------------------------------------------

    // The requested type is T: a record, an enumeration, std::optional of either, RecordList of a
    // record, std::vector of std::string / UuidValue / std::int64_t, StringMap,
    // std::pair<std::int64_t, std::int64_t>, or a value kind (std::int64_t, double, bool,
    // std::string, DateTime, QByteArray, std::chrono::milliseconds, UuidValue, QUrl, BigInt).
    // Any other T is asked of the sign-in modules.
    template <typename T>
    T deserialize(const Json& value) const;

    // The same by a type named at run time. The result holds the C++ type listed above for the
    // request (RecordList<T> for a list of records, std::int64_t for "int"); a nullable request
    // that meets null gives an empty value.
    std::any deserialize(const Json& value, const RequestedType& type) const;
    std::any deserialize(const Json& value, std::string_view typeName) const {
        return deserialize(value, RequestedType::parse(typeName));
    }

    // ---- class names ---------------------------------------------------------------------------

    // A wrapped value {"className": N, "data": V}: decoded by N; an empty value for "null".
    // A module-prefixed name is handed to that module with the prefix removed from `wrapped`.
    std::any deserializeByClassName(Json& wrapped) const;

    // The text of a JSON object's "__className__" entry, or none; a non-text entry is a type error.
    std::optional<std::string> getClassNameFromObjectJson(const Json& value) const;

    // The own class name of a required record or enumeration request, else none.
    std::optional<std::string> getClassNameForType(const RequestedType& type) const;
    template <typename T>
    std::optional<std::string> getClassNameForType() const;

    // The class name of a value, or none (lists, maps without a text "__className__").
    std::optional<std::string> getClassNameForObject(const Json& value) const;
    std::optional<std::string> getClassNameForObject(const std::any& value) const;
    template <typename T>
    std::optional<std::string> getClassNameForObject(const T& value) const;

    // The JSON form of a record, an enumeration value or a value kind held in `value`.
    Json encode(const std::any& value) const;

    // ---- sign-in modules -----------------------------------------------------------------------

    // The modules, in the order in which they are asked.
    void setModules(std::vector<std::shared_ptr<const ProtocolModule>> modules);
    const std::vector<std::shared_ptr<const ProtocolModule>>& modules() const { return modules_; }

    // Every own class name the registry knows, in schema order.
    std::vector<std::string_view> knownClassNames() const;

private:
    Protocol();
    Protocol(const Protocol&) = delete;
    Protocol& operator=(const Protocol&) = delete;

    friend std::any codec::decodeNamedOtherClass(const Json&, const std::string&, const std::type_info&,
                                                 std::string_view);

    std::any deserializeImpl(const Json& value, const RequestedType& type, bool byClassNameFirst) const;
    std::any decodeByName(const std::string& name, const Json& data, bool& unknown) const;
    std::any decodeValueKind(const Json& value, const RequestedType& type, bool& served) const;

    struct Tables;
    std::unique_ptr<Tables> tables_;
    std::vector<std::shared_ptr<const ProtocolModule>> modules_;
};

// ---- template definitions ----------------------------------------------------------------------

namespace detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsRecordList : std::false_type {};
template <typename T>
struct IsRecordList<RecordList<T>> : std::true_type {};

template <typename E>
concept ProtocolEnum = std::is_enum_v<E> && requires {
    EnumTraits<E>::info;
};

// The registry's name of a value-kind request, or an empty view for other types.
template <typename T>
constexpr std::string_view valueKindName() {
    if constexpr (std::is_same_v<T, bool>) return "bool";
    else if constexpr (std::is_same_v<T, std::int64_t>) return "int";
    else if constexpr (std::is_same_v<T, double>) return "double";
    else if constexpr (std::is_same_v<T, std::string>) return "String";
    else if constexpr (std::is_same_v<T, DateTime>) return "DateTime";
    else if constexpr (std::is_same_v<T, QByteArray>) return "ByteData";
    else if constexpr (std::is_same_v<T, std::chrono::milliseconds>) return "Duration";
    else if constexpr (std::is_same_v<T, UuidValue>) return "UuidValue";
    else if constexpr (std::is_same_v<T, QUrl>) return "Uri";
    else if constexpr (std::is_same_v<T, BigInt>) return "BigInt";
    else return {};
}

std::pair<std::int64_t, std::int64_t> decodeIntPair(const Json& v);

}  // namespace detail

template <typename T>
T Protocol::deserialize(const Json& value) const {
    if constexpr (ProtocolRecord<T>) {
        return codec::decodeRecord<T>(value);
    } else if constexpr (detail::IsOptional<T>::value) {
        using U = typename T::value_type;
        if constexpr (detail::IsRecordList<U>::value)
            static_assert(U::value_type::kListRequests == 2, "no nullable list request for this type");
        if (value.is_null()) return std::nullopt;
        return deserialize<U>(value);
    } else if constexpr (detail::IsRecordList<T>::value) {
        static_assert(T::value_type::kListRequests >= 1, "no list request for this type");
        return T::decode(value);
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        return codec::decodeStringList(value);
    } else if constexpr (std::is_same_v<T, std::vector<UuidValue>>) {
        return codec::decodeUuidList(value);
    } else if constexpr (std::is_same_v<T, std::vector<std::int64_t>>) {
        return codec::decodeIntList(value);
    } else if constexpr (std::is_same_v<T, StringMap>) {
        return codec::decodeStringMap(value);
    } else if constexpr (std::is_same_v<T, std::pair<std::int64_t, std::int64_t>>) {
        return detail::decodeIntPair(value);
    } else if constexpr (detail::ProtocolEnum<T>) {
        if (!value.is_object()) return readEnum<T>(value);
        return std::any_cast<T>(deserialize(value, RequestedType{std::string(EnumTraits<T>::info.className)}));
    } else if constexpr (!detail::valueKindName<T>().empty()) {
        return std::any_cast<T>(deserialize(value, RequestedType{std::string(detail::valueKindName<T>())}));
    } else {
        // A sign-in module's type.
        RequestedType type{typeid(T).name(), false, &typeid(T)};
        return std::any_cast<T>(deserialize(value, type));
    }
}

template <typename T>
std::optional<std::string> Protocol::getClassNameForType() const {
    if constexpr (ProtocolRecord<T>) return std::string(T::kClassName);
    else if constexpr (detail::ProtocolEnum<T>) return std::string(EnumTraits<T>::info.className);
    else return std::nullopt;
}

template <typename T>
std::optional<std::string> Protocol::getClassNameForObject(const T& value) const {
    if constexpr (ProtocolRecord<T>) {
        return std::string(T::kClassName);
    } else if constexpr (detail::ProtocolEnum<T>) {
        return std::string(EnumTraits<T>::info.className);
    } else if constexpr (detail::IsOptional<T>::value) {
        if (!value) return std::string("null");
        return getClassNameForObject(*value);
    } else if constexpr (std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, std::nullopt_t>) {
        return std::string("null");
    } else if constexpr (std::is_same_v<T, bool>) {
        return std::string("bool");
    } else if constexpr (std::is_integral_v<T>) {
        return std::string("int");
    } else if constexpr (std::is_floating_point_v<T>) {
        return std::string("double");
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string("String");
    } else if constexpr (std::is_copy_constructible_v<T>) {
        return getClassNameForObject(std::any(value));
    } else {
        return std::nullopt;
    }
}

}  // namespace tessarine_client
