#pragma once

// Strict readers and writers of single JSON values, the pieces of every record's decoding.

#include "protocol/bytes.h"
#include "protocol/date_time.h"
#include "protocol/enum_codec.h"
#include "protocol/json.h"
#include "protocol/uuid_value.h"

#include <cstdint>
#include <string>

namespace tessarine_client {

// Strict readers of single JSON values. Each raises the typed error of the value form:
// TypeError for a wrong kind or a null, FormatError/RangeError from the text forms,
// TypeNotFoundError for a boolean given as anything but true, false, 0 or 1.

// A JSON integer only: 3.0 and 1e3 are real numbers and fail.
std::int64_t readInt(const Json& v);
// Any JSON number; an integer is widened.
double readDouble(const Json& v);
// true/false, or the integers 1 and 0.
bool readBool(const Json& v);
std::string readString(const Json& v);
// Text, lower-cased and validated.
UuidValue readUuid(const Json& v);
// ISO 8601 text, or an integer count of milliseconds since the epoch (UTC).
DateTime readDateTime(const Json& v);
// The "decode('…', 'base64')" text.
QByteArray readBytes(const Json& v);
// Whole milliseconds.
std::int64_t readDurationMs(const Json& v);

template <typename E>
E readEnum(const Json& v) {
    if (!v.is_string())
        throw TypeError("Expected String (a name of " + std::string(EnumTraits<E>::info.className) + ") but got " +
                        std::string(jsonKindName(v)));
    return enumFromJson<E>(v.get_ref<const std::string&>());
}

// The written forms.
inline Json writeUuid(const UuidValue& u) { return u.toString(); }
inline Json writeDateTime(const DateTime& t) { return t.toIso8601Utc(); }
inline Json writeBytes(const QByteArray& b) { return encodeByteBuffer(b); }
template <typename E>
Json writeEnum(E value) {
    return std::string(enumToJson(value));
}

// "Expected <what> but got <kind>" — the one wording of type errors.
[[noreturn]] void throwTypeError(std::string_view expected, const Json& found);

}  // namespace tessarine_client
