#pragma once

// The JSON form of one call argument, by its C++ type. Records only need to be declared: they
// are written through their value operations.

#include "protocol/record_support.h"
#include "protocol/value_codec.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessarine_client::wire {

inline Json arg(const std::string& v) { return v; }
inline Json arg(std::int64_t v) { return v; }
inline Json arg(double v) { return v; }
inline Json arg(bool v) { return v; }
inline Json arg(const UuidValue& v) { return writeUuid(v); }
inline Json arg(const DateTime& v) { return writeDateTime(v); }
inline Json arg(const std::vector<std::string>& v) { return Json(v); }
inline Json arg(const std::vector<UuidValue>& v) { return codec::encodeUuidList(v); }
inline Json arg(const StringMap& v) { return codec::encodeStringMap(v); }

// File and image bytes travel as a JSON array of integers 0..255, not as a byte buffer.
inline Json arg(const QByteArray& bytes) {
    Json out(Json::value_t::array);
    auto& a = out.get_ref<Json::array_t&>();
    a.reserve(static_cast<std::size_t>(bytes.size()));
    for (char c : bytes) a.emplace_back(static_cast<std::int64_t>(static_cast<unsigned char>(c)));
    return out;
}

template <typename E>
requires std::is_enum_v<E> Json arg(E v) { return writeEnum(v); }

template <typename E>
requires std::is_enum_v<E> Json arg(const std::vector<E>& v) { return codec::encodeEnumList(v); }

template <typename T>
Json arg(const RecordList<T>& v) {
    return v.toJson();
}

// A record, complete or only declared.
template <typename T>
requires(std::is_class_v<T>&& requires { detail::valueOps<T>(); }) Json arg(const T& record) {
    return detail::valueOps<T>()->encode(&record);
}

// An absent value is sent as JSON null, never left out.
template <typename T>
Json arg(const std::optional<T>& v) {
    if (!v) return Json();
    return arg(*v);
}

}  // namespace tessarine_client::wire
