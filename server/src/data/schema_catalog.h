#pragma once

// The protocol's records, enumerations and endpoint methods as the server needs them: argument
// checks, default records and the relations between records.

#include "protocol/json.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessarine_server::data {

using tessarine_client::Json;

enum class Presence { Required, Defaulted, Optional };

struct FieldDef {
    std::string name;
    std::string type;
    Presence presence = Presence::Optional;
    Json defaultValue;
};

struct RecordDef {
    std::string name;
    std::vector<FieldDef> fields;
    bool hasId = false;  // the first field is "id"

    const FieldDef* field(std::string_view fieldName) const;
};

struct ParamDef {
    std::string name;
    std::string type;
    bool nullable = false;
};

struct MethodDef {
    std::string endpoint;
    std::string name;
    std::vector<ParamDef> params;
    std::string result;
    bool authenticated = true;
    bool stream = false;

    const ParamDef* param(std::string_view paramName) const;
};

// "List<Scene>" gives "Scene"; any other word gives an empty text.
std::string listElement(std::string_view type);
// "Scene?" gives "Scene".
std::string_view stripNullable(std::string_view type);
// "PlotChapter" gives "plotChapter".
std::string lowerFirst(std::string_view name);

class SchemaCatalog {
public:
    static const SchemaCatalog& instance();

    const RecordDef* record(std::string_view name) const;
    const std::vector<std::string>* enumValues(std::string_view name) const;
    bool hasEndpoint(std::string_view endpoint) const;
    const MethodDef* method(std::string_view endpoint, std::string_view method) const;
    const std::vector<MethodDef>& methods() const { return methods_; }

    // A record of `name` with every required field filled by a plain value of its kind, every
    // defaulted field by its default, and "__className__" first.
    Json defaultRecord(std::string_view name) const;
    // Puts "__className__" first and fills missing required and defaulted fields in place.
    void completeRecord(std::string_view name, Json& record) const;
    // The plain value of a type word for a required field or result ("" for String, [] for lists).
    Json defaultValue(std::string_view type) const;

    // Checks a JSON value against a type word; raises ApiError(400) naming `what`.
    void check(const Json& value, std::string_view type, const std::string& what) const;

private:
    SchemaCatalog();
    Json materialize(const FieldDef& field) const;

    std::vector<RecordDef> records_;
    std::unordered_map<std::string, std::size_t> recordIndex_;
    std::unordered_map<std::string, std::vector<std::string>> enums_;
    std::vector<MethodDef> methods_;
    std::unordered_map<std::string, std::size_t> methodIndex_;  // "endpoint.method"
    std::unordered_map<std::string, bool> endpoints_;
};

}  // namespace tessarine_server::data
