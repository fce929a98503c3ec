#pragma once

// A comic (or a converted picture book) as a fixed-layout EPUB 3, and the same pages as one HTML
// document for the studio's preview. Pure work on its arguments: it may run on a worker thread.

#include "fixed_layout/comic_book_models.h"

#include <QByteArray>

#include <stdexcept>
#include <string>
#include <vector>

namespace tessarine_export {
class FontBytesLoader;
}

namespace tessarine_export::fixed_layout {

struct ComicBookIssue;

// A writer refused the book ("... has blocking preflight issues.") or could not encode it.
class FixedLayoutStateError : public std::runtime_error {
public:
    explicit FixedLayoutStateError(const std::string& message, std::vector<std::string> reasons = {})
        : std::runtime_error(message), reasons_(std::move(reasons)) {}
    // The messages of the blocking findings behind a refusal, in their order.
    const std::vector<std::string>& reasons() const { return reasons_; }

private:
    std::vector<std::string> reasons_;
};

struct ComicBookEpubGenerator {
    // The archive. Fails with FixedLayoutStateError "Comic EPUB export has blocking preflight
    // issues." when the EPUB checks find an error, and with the loader's error for a missing font.
    // The EPUB checks' findings go to `findings` when given, also when they stop the export.
    // `checked`: the findings of ComicBookEpubPreflight on this very document, which a caller that
    // ran it hands in instead of a second run.
    static QByteArray generate(const ComicBookExportDocument& document, const FontBytesLoader& fonts,
                               std::vector<ComicBookIssue>* findings = nullptr,
                               const std::vector<ComicBookIssue>* checked = nullptr);
    // Cover and pages with images inlined; "Comic EPUB preview has blocking preflight issues."
    static std::string previewHtml(const ComicBookExportDocument& document);

    // Formatting shared by every document of the book.
    static std::string _number(double v);
    static std::string _xml(std::string_view s);
    static std::string _safeId(std::string_view s, std::string_view fallback);
    static std::string _attribute(std::string_view s);
    static std::string _cssColor(const std::string& s, std::string_view fallback);
    // The balloon's shape as SVG on a 100 x 100 drawing.
    static std::string _balloonSvg(const ComicBookExportElement& element);
};

}  // namespace tessarine_export::fixed_layout
