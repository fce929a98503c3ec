/*
 * Checks the kind of a JSON value first and converts it second, so a wrong kind ends in an
 * exception and not in a silent conversion. Text forms are passed on to the parsers of the value
 * types, whose own errors reach the caller unchanged. A wrong kind ends in throwTypeError, except
 * in readBool, which raises TypeNotFoundError.
 */
#include "protocol/value_codec.h"

#include <limits>

namespace tessarine_client {

void throwTypeError(std::string_view expected, const Json& found) {
    std::string message = "Expected ";
    message += expected;
    message += " but got ";
    message += jsonKindName(found);
    // Only numbers and booleans are quoted by value; text is named by its kind alone, so its
    // content stays out of the message.
    if (found.is_number() || found.is_boolean()) message += " (" + dumpJson(found) + ")";
    throw TypeError(message);
}

std::int64_t readInt(const Json& v) {
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        // Counts above the signed maximum fail: 9223372036854775808 would otherwise turn into a
        // negative number.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
    }
    throwTypeError("int", v);
}

double readDouble(const Json& v) {
    if (v.is_number()) return v.get<double>();
    throwTypeError("double", v);
}

bool readBool(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) {
        // Only integers get here; 1.0 is a real number and falls through to the last throw.
        if (v == 0) return false;
        if (v == 1) return true;
        throw TypeNotFoundError("Expected int to be 0 or 1, but got " + dumpJson(v));
    }
    throw TypeNotFoundError("Expected bool or int but got " + std::string(jsonKindName(v)));
}

std::string readString(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    throwTypeError("String", v);
}

UuidValue readUuid(const Json& v) {
    if (v.is_string()) return UuidValue::parse(v.get_ref<const std::string&>());
    throwTypeError("String (a UUID)", v);
}

DateTime readDateTime(const Json& v) {
    if (v.is_string()) return DateTime::parse(v.get_ref<const std::string&>()).toUtc();
    // Going through readInt applies its range check to the milliseconds too.
    if (v.is_number_integer()) return DateTime::fromMillisecondsSinceEpoch(readInt(v), true);
    throwTypeError("String or int (a date-time)", v);
}

QByteArray readBytes(const Json& v) {
    if (v.is_string()) return decodeByteBuffer(v.get_ref<const std::string&>());
    throwTypeError("String (a byte buffer)", v);
}

std::int64_t readDurationMs(const Json& v) { return readInt(v); }

}  // namespace tessarine_client
