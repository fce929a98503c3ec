#pragma once

// The book fonts packaged with the studio, read by file name for the generators that embed them.

#include "pdf/font_bytes_loader.h"

namespace tessarine_studio {

class RootBundleFontLoader final : public tessarine_export::FontBytesLoader {
public:
    // Exactly the bytes of the asset "fonts/<fileName>"; throws std::runtime_error naming the
    // file when it is not packaged or cannot be read. Keeps no cache.
    QByteArray load(const QString& fileName) const override;
};

}  // namespace tessarine_studio
