#pragma once

// A comic as a print PDF: one page per comic page at the trim size, or grown by the bleed on every
// side with crop marks in it. Pure work on its arguments: it may run on a worker thread.

#include "fixed_layout/comic_book_models.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace tessarine_export {
class FontBytesLoader;
}

namespace tessarine_export::fixed_layout {

struct ComicBookPdfGenerator {
    // Fails with FixedLayoutStateError "Comic export has blocking preflight issues." when the print
    // checks find an error, and with the loader's error for a missing font. `created` fixes the
    // file's creation date (the wall clock when none).
    static QByteArray generate(const ComicBookExportDocument& document, const FontBytesLoader& fonts, bool bleed,
                               const std::optional<QDateTime>& created = std::nullopt);
};

}  // namespace tessarine_export::fixed_layout
