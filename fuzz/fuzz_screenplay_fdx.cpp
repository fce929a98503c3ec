// Final Draft files from outside: reading ends in a script or an error, block ids are unique,
// and a script read writes a file that reads again.
#include "screenplay/fdx_codec.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

using namespace tessarine_export;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString xml = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const auto review = FdxCodec::decodeWithReview(xml, &error);
    if (!review) {
        if (error.isEmpty()) __builtin_trap();
        return 0;
    }
    QSet<QString> ids;
    for (const auto& b : review->document.blocks()) ids.insert(b.id());
    if (ids.size() != review->document.blocks().size()) __builtin_trap();
    if (!FdxCodec::decodeWithReview(FdxCodec::encodeWithWarnings(review->document).xml)) __builtin_trap();
    return 0;
}
