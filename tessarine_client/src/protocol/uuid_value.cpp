#include "protocol/uuid_value.h"

#include "protocol/errors.h"

#include <array>

namespace tessarine_client {
namespace {

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

UuidValue UuidValue::parse(std::string_view text) {
    static constexpr std::string_view kInvalid = "The provided UUID is invalid.";
    if (text.size() != 36) throw FormatError(std::string(kInvalid));
    std::array<char, 36> s{};
    for (std::size_t i = 0; i < 36; ++i) s[i] = lower(text[i]);
    const std::string_view t(s.data(), s.size());

    if (t == "00000000-0000-0000-0000-000000000000") return UuidValue();
    if (t == "ffffffff-ffff-ffff-ffff-ffffffffffff")
        return UuidValue(QUuid::fromString(QAnyStringView(QLatin1StringView(t.data(), 36))));

    for (std::size_t i = 0; i < 36; ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? t[i] != '-' : !isHex(t[i])) throw FormatError(std::string(kInvalid));
    }
    // Version 0 to 8 (the first digit of the third group).
    if (t[14] > '8') throw FormatError(std::string(kInvalid));
    // Variant 10xx (the first digit of the fourth group).
    const char variant = t[19];
    if (variant != '8' && variant != '9' && variant != 'a' && variant != 'b')
        throw FormatError("The provided UUID is not RFC 4122 compliant: its variant digit is '" +
                          std::string(1, variant) + "'.");
    return UuidValue(QUuid::fromString(QAnyStringView(QLatin1StringView(t.data(), 36))));
}

UuidValue UuidValue::random() { return UuidValue(QUuid::createUuid()); }

std::string UuidValue::toString() const {
    // Hand-formatted: ids are written for every record, so this sits on the encoding hot path.
    static constexpr char kDigits[] = "0123456789abcdef";
    const QByteArray bytes = uuid_.toRfc4122();
    std::string out(36, '-');
    std::size_t o = 0;
    for (int i = 0; i < 16; ++i) {
        if (o == 8 || o == 13 || o == 18 || o == 23) ++o;
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[o++] = kDigits[b >> 4];
        out[o++] = kDigits[b & 0xf];
    }
    return out;
}

}  // namespace tessarine_client
