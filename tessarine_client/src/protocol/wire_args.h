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

// File and image bytes travel as a JSON array of integers 0..255. They are held as one binary
// value, which the call body writes out as that list straight from the bytes (a JSON value per
// byte would take some sixteen times the file's size).
inline Json arg(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    return Json::binary(std::vector<std::uint8_t>(data, data + bytes.size()));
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
