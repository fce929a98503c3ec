#pragma once

// Which pictures of a picture book, and whether its digital cover, still lack a description:
// the alt-text findings of the EPUB checks, nothing checked of its own.

#include "fixed_layout/picture_book_pdf_generator.h"

namespace tessarine_export::fixed_layout {

struct PictureBookAccessibilityAuditResult {
    // "missing_alt_text" (one per placement) and "missing_cover_alt_text", in the checks' order.
    std::vector<PictureBookPreflightIssue> findings;

    int missingAltTextCount() const;
    int missingCoverAltTextCount() const;
};

struct PictureBookAccessibilityAudit {
    // A picture that is unavailable or unreadable is not audited: the checks report it as such.
    static PictureBookAccessibilityAuditResult run(const PictureBookAssetBytes& assetBytes,
                                                   const PictureBookAssets& assets,
                                                   const tessarine_client::PictureBookDocument& document,
                                                   const PictureBookSpreadList& spreads);
};

}  // namespace tessarine_export::fixed_layout
