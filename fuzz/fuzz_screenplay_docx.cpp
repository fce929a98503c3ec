// Word files from outside, as archives and as main document parts: reading ends in a script or
// an error, and a script read writes a package that reads again.
#include "screenplay/docx_screenplay_codec.h"

#include <cstddef>
#include <cstdint>

using namespace tessarine_export;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    // The first byte chooses: the bytes as an archive, or as the XML of its main part.
    const auto doc = size > 0 && (data[0] & 1) ? DocxScreenplayCodec::decodeXml(QString::fromUtf8(bytes.mid(1)), &error)
                                               : DocxScreenplayCodec::decode(bytes, &error);
    if (!doc) {
        if (error.isEmpty()) __builtin_trap();
        return 0;
    }
    if (!DocxScreenplayCodec::decode(DocxScreenplayCodec::encode(*doc))) __builtin_trap();
    return 0;
}
