/*
 * Writes JSON values as compact text, names their kinds for error messages and holds the one
 * compiled copy of the JSON type's members.
 */
#include "protocol/json.h"

#include "protocol/errors.h"

// Pairs with the extern declaration in json.h; without it, code relying on that declaration could
// fail to link.
template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace tessarine_client {

// parseJson is in json_parser.cpp.

std::string dumpJson(const Json& value) {
    // Replace invalid UTF-8 rather than throw: a stored text must always be writable.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string_view jsonKindName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "bool";
        // The parser stores 3 as unsigned and -3 as signed, so both must share one name.
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "int";
        case Json::value_t::number_float:
            return "double";
        case Json::value_t::string:
            return "String";
        case Json::value_t::array:
            return "List";
        case Json::value_t::object:
            return "Map";
        case Json::value_t::binary:
            return "Binary";
        case Json::value_t::discarded:
            break;
    }
    return "discarded";
}

}  // namespace tessarine_client
