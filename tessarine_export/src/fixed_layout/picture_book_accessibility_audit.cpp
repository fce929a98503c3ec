/*
 * Runs the whole EPUB preflight and keeps the findings with one of two alt-text codes, in the
 * order they came. The counts are worked out from that list on each call, so they follow later
 * changes to it. Codes are compared as strings: renaming one in the preflight without changing it
 * here would silently drop its findings.
 */
#include "fixed_layout/picture_book_accessibility_audit.h"

#include "fixed_layout/picture_book_epub_generator.h"

#include <algorithm>

namespace tessarine_export::fixed_layout {

int PictureBookAccessibilityAuditResult::missingAltTextCount() const {
    return int(std::count_if(findings.begin(), findings.end(), [](const auto& f) { return f.code == "missing_alt_text"; }));
}

int PictureBookAccessibilityAuditResult::missingCoverAltTextCount() const {
    return int(std::count_if(findings.begin(), findings.end(),
                             [](const auto& f) { return f.code == "missing_cover_alt_text"; }));
}

PictureBookAccessibilityAuditResult PictureBookAccessibilityAudit::run(const PictureBookAssetBytes& assetBytes,
                                                                       const PictureBookAssets& assets,
                                                                       const PictureBookDocument& document,
                                                                       const PictureBookSpreadList& spreads) {
    PictureBookAccessibilityAuditResult result;
    // The returned vector lives until the loop ends and nobody else holds it, so its issues can be
    // moved out.
    for (auto& issue : PictureBookEpubGenerator::preflight(assetBytes, assets, document, spreads))
        if (issue.code == "missing_alt_text" || issue.code == "missing_cover_alt_text")
            result.findings.push_back(std::move(issue));
    return result;
}

}  // namespace tessarine_export::fixed_layout
