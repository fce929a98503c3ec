#include "protocol/bytes.h"

#include "protocol/call_body.h"
#include "protocol/errors.h"

#include <cstring>

namespace tessarine_client {

std::string encodeByteBuffer(const QByteArray& bytes) {
    const QByteArray b64 = bytes.toBase64();
    std::string out;
    out.reserve(static_cast<std::size_t>(b64.size()) + 20);
    out += "decode('";
    out.append(b64.constData(), static_cast<std::size_t>(b64.size()));
    out += "', 'base64')";
    return out;
}

QByteArray decodeByteBuffer(std::string_view text) {
    if (text.size() < 20)
        throw RangeError("Byte buffer text is too short (" + std::to_string(text.size()) +
                         " characters, at least 20 expected).");
    const std::string_view middle = text.substr(8, text.size() - 20);
    auto result = QByteArray::fromBase64Encoding(QByteArray(middle.data(), static_cast<qsizetype>(middle.size())),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!result) throw FormatError("Invalid Base64 in byte buffer.");
    return *result;
}

}  // namespace tessarine_client

namespace tessarine_client {

namespace {

// "0," … "255," with their lengths, so a byte is one copy of at most four characters.
struct ByteDigits {
    char text[256][4];
    std::uint8_t length[256];
    constexpr ByteDigits() : text{}, length{} {
        for (int b = 0; b < 256; ++b) {
            int n = 0;
            if (b >= 100) text[b][n++] = static_cast<char>('0' + b / 100);
            if (b >= 10) text[b][n++] = static_cast<char>('0' + b / 10 % 10);
            text[b][n++] = static_cast<char>('0' + b % 10);
            text[b][n++] = ',';
            length[b] = static_cast<std::uint8_t>(n);
        }
    }
};
constexpr ByteDigits kDigits;

}  // namespace

void appendByteList(QByteArray& out, const std::uint8_t* data, std::size_t size) {
    // Measured first, so the body takes no more room than its text.
    std::size_t length = 2;
    for (std::size_t i = 0; i < size; ++i) length += kDigits.length[data[i]];
    if (size > 0) --length;
    const qsizetype start = out.size();
    out.resize(start + static_cast<qsizetype>(length));
    char* at = out.data() + start;
    *at++ = '[';
    // Four characters copied for every byte but the last: a shorter one's spare characters are
    // overwritten by the next, and never reach past the last byte's room.
    for (std::size_t i = 0; i + 1 < size; ++i) {
        const std::uint8_t b = data[i];
        std::memcpy(at, kDigits.text[b], 4);
        at += kDigits.length[b];
    }
    if (size > 0) {
        const std::uint8_t b = data[size - 1];
        std::memcpy(at, kDigits.text[b], kDigits.length[b] - 1u);
        at += kDigits.length[b] - 1;
    }
    *at = ']';
}

}  // namespace tessarine_client
