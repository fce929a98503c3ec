#pragma once

// The protocol's JSON type, parsed and written the one way every record uses.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

// The JSON type's members are compiled once, in json.cpp, instead of in every file that uses it.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace tessarine_client {

// Every stored, sent or compared JSON value: keeps key order and tells 3 from 3.0.
using Json = nlohmann::ordered_json;

// Parses JSON text; malformed text raises FormatError (never a crash, never a partial value).
Json parseJson(std::string_view text);

// Compact JSON text. Real numbers come out in shortest round-trip form, whole ones with ".0".
std::string dumpJson(const Json& value);

// The kind of a JSON value in the words the error messages use: null, bool, int, double,
// String, List, Map.
std::string_view jsonKindName(const Json& value);

}  // namespace tessarine_client
