#pragma once

// A picture book as a fixed-layout EPUB 3 and its preview: the book is converted into the comic
// export model (pictures as artwork, text blocks as page text, every element on its page) and
// written by the comic EPUB writer. Its checks are the print checks plus the book's own: a title,
// a page, and a readable, described digital cover. Pure work on its arguments: it may run on a
// worker thread.

#include "fixed_layout/comic_book_models.h"
#include "fixed_layout/picture_book_pdf_generator.h"

namespace tessarine_export::fixed_layout {

struct PictureBookEpubGenerator {
    static std::vector<PictureBookPreflightIssue> preflight(const PictureBookAssetBytes& assetBytes,
                                                            const PictureBookAssets& assets,
                                                            const tessarine_client::PictureBookDocument& document,
                                                            const PictureBookSpreadList& spreads);

    // Fails with FixedLayoutStateError "Picture-book EPUB export has blocking preflight issues."
    // on a blocking finding; when the comic writer refuses the converted book (a language that is
    // no language tag), with its message followed by each refusing finding on a line of its own.
    // `fonts` defaults to the application's bundled fonts. The EPUB checks' findings go to
    // `findings` when given, also when they stop the export. `checked`: the findings of
    // `preflight` on this very input, which a caller that ran it hands in instead of a second run.
    static QByteArray generate(const PictureBookAssetBytes& assetBytes, const PictureBookAssets& assets,
                               const tessarine_client::PictureBookDocument& document,
                               const PictureBookSpreadList& spreads, const FontBytesLoader* fonts = nullptr,
                               std::vector<PictureBookPreflightIssue>* findings = nullptr,
                               const std::vector<PictureBookPreflightIssue>* checked = nullptr);
    // One HTML page of the cover and every page with the pictures inlined; the same refusals with
    // "preview" for "export".
    static std::string previewHtml(const PictureBookAssetBytes& assetBytes, const PictureBookAssets& assets,
                                   const tessarine_client::PictureBookDocument& document,
                                   const PictureBookSpreadList& spreads);

    // The conversion. Elements other than pictures and text blocks are left out; each page's
    // elements are read in order 0, 1, 2, ... by layer. Fails with tessarine_client::TypeError
    // naming the element when "assetId", "delta", "alignment" or "color" is there but no text.
    static ComicBookExportDocument _toExportDocument(const PictureBookAssetBytes& assetBytes,
                                                     const PictureBookAssets& assets,
                                                     const tessarine_client::PictureBookDocument& document,
                                                     const PictureBookSpreadList& spreads);
    // The text of a Delta as the EPUB shows it: the text inserts joined, trailing white space
    // removed; text that is not a JSON list comes back as it stands.
    static std::string _plainDelta(const std::string& deltaJson);
};

}  // namespace tessarine_export::fixed_layout
