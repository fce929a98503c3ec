#include "protocol/bytes.h"

#include "protocol/errors.h"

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
