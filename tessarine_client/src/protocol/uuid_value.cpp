#include "protocol/uuid_value.h"

#include "protocol/errors.h"

#include <algorithm>
#include <array>

#if defined(__linux__)
#include <pthread.h>
#include <sys/random.h>

#include <atomic>
#include <cerrno>
#endif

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

UuidValue UuidValue::random() {
#if defined(__linux__)
    // Every record made from nothing draws an id, and code that builds one from stored values
    // replaces it at once: so each draw must cost next to nothing. QUuid asks the processor's
    // random instruction for each id, which on some machines takes microseconds; the kernel's
    // generator hands out a few thousand bytes for about the price of one such call.
    struct Batch {
        std::array<unsigned char, 16 * 256> bytes{};
        std::size_t at = 0;
        std::size_t filled = 0;
        unsigned forks = 0;
    };
    thread_local Batch batch;
    // A forked child must not hand out the ids its parent has still to hand out.
    static std::atomic<unsigned> forks{0};
    static const bool watched = [] { return pthread_atfork(nullptr, nullptr, [] { ++forks; }) == 0; }();
    (void)watched;
    if (const unsigned now = forks.load(std::memory_order_relaxed); batch.forks != now) {
        batch.forks = now;
        batch.at = batch.filled = 0;
    }
    if (batch.at == batch.filled) {
        std::size_t got = 0;
        while (got < batch.bytes.size()) {
            const ssize_t n = getrandom(batch.bytes.data() + got, batch.bytes.size() - got, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        batch.filled = got - got % 16;
        batch.at = 0;
    }
    if (batch.at < batch.filled) {
        unsigned char* b = batch.bytes.data() + batch.at;
        batch.at += 16;
        b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
        b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // variant 10xx
        const UuidValue id(QUuid::fromRfc4122(QByteArrayView(b, 16)));
        std::fill(b, b + 16, 0);  // handed out once
        return id;
    }
#endif
    return UuidValue(QUuid::createUuid());
}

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
