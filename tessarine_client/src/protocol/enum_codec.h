#pragma once

// Protocol enumerations read and written by name.

#include "protocol/errors.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tessarine_client {

// The names of an enumeration's values in declaration order; a value's index is its place.
// Each protocol enumeration E specialises EnumTraits with `static constexpr EnumNames<E, N> info`.
template <typename E, std::size_t N>
struct EnumNames {
    std::string_view className;
    std::array<std::string_view, N> names;
};

template <typename E>
struct EnumTraits;

// The value whose name equals the text exactly; otherwise ArgumentError
// `Value "<text>" cannot be converted to "<Enum>"`.
template <typename E>
E enumFromJson(std::string_view text) {
    const auto& info = EnumTraits<E>::info;
    for (std::size_t i = 0; i < info.names.size(); ++i)
        if (info.names[i] == text) return static_cast<E>(i);
    throw ArgumentError("Value \"" + std::string(text) + "\" cannot be converted to \"" + std::string(info.className) +
                        "\"");
}

template <typename E>
std::string_view enumToJson(E value) {
    return EnumTraits<E>::info.names.at(static_cast<std::size_t>(value));
}

// The text form: "<Enum>.<value>", e.g. "ProjectType.nonFiction".
template <typename E>
std::string enumToString(E value) {
    const auto& info = EnumTraits<E>::info;
    return std::string(info.className) + "." + std::string(enumToJson(value));
}

template <typename E>
constexpr std::size_t enumIndex(E value) {
    return static_cast<std::size_t>(value);
}

}  // namespace tessarine_client
