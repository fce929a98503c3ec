#pragma once

// The registry's table entry for one generated record or enumeration. The generator writes one
// array of these per schema file; the registry reads them all once.

#include "protocol/json.h"

#include <any>
#include <cstddef>
#include <string_view>
#include <typeinfo>

namespace tessarine_client::detail {

struct ClassEntry {
    std::string_view name;
    const std::type_info* type;
    bool isEnum;
    // Lists of this class the registry serves: 0 none, 1 required only, 2 required and nullable.
    int listRequests;
    // fromJson of the record, or the enumeration value of a JSON text.
    std::any (*decode)(const Json&);
    // A JSON array decoded as a RecordList of the record (a std::vector of the enumeration).
    std::any (*decodeList)(const Json&);
    // toJson of a record, or the name of an enumeration value, held in the any.
    Json (*encode)(const std::any&);
};

struct ClassTable {
    const ClassEntry* entries;
    std::size_t count;
};

// Every schema file's table, in schema order (generated).
const ClassTable* classTables(std::size_t& count);

}  // namespace tessarine_client::detail
