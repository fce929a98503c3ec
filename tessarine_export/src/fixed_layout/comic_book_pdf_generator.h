#pragma once

// A comic as a print PDF: one page per comic page at the trim size, or grown by the bleed on every
// side with crop marks in it. Pure work on its arguments: it may run on a worker thread.

#include "fixed_layout/comic_book_models.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>
#include <vector>

namespace tessarine_export {
class FontBytesLoader;
}

namespace tessarine_export::fixed_layout {

struct ComicBookIssue;

struct ComicBookPdfGenerator {
    // Fails with FixedLayoutStateError "Comic export has blocking preflight issues." when the print
    // checks find an error, and with the loader's error for a missing font. `created` fixes the
    // file's creation date (the wall clock when none). The checks' findings go to `findings` when
    // given, also when they stop the export, so a caller that shows them need not decode every
    // picture a second time. A caller that has run ComicBookPreflight on this very document hands
    // its findings in as `checked`: they are not run again, and their errors refuse as the
    // writer's own would.
    static QByteArray generate(const ComicBookExportDocument& document, const FontBytesLoader& fonts, bool bleed,
                               const std::optional<QDateTime>& created = std::nullopt,
                               std::vector<ComicBookIssue>* findings = nullptr,
                               const std::vector<ComicBookIssue>* checked = nullptr);
};

}  // namespace tessarine_export::fixed_layout
