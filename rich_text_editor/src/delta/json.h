#pragma once

// The JSON type of Deltas and documents, and its compact text form.

#include <nlohmann/json.hpp>

namespace rich_text_editor {

// Delta JSON keeps key order and tells 3 from 3.0, as every stored value of the studio does.
using Json = nlohmann::ordered_json;

// Compact JSON text; invalid UTF-8 is replaced rather than thrown on.
std::string dumpJson(const Json& value);

}  // namespace rich_text_editor
