#pragma once

// What the comic and picture book outputs decide before any window shows: which pictures to
// fetch, where a picture-book finding points, and the second line of each finding's row.

#include "cover/cover_render.h"
#include "fixed_layout/comic_book_preflight.h"
#include "fixed_layout/picture_book_pdf_generator.h"

#include "protocol/definitions/comic_book_records.h"
#include "protocol/definitions/picture_book_records.h"

#include <QString>

#include <optional>
#include <set>
#include <string>

namespace tessarine_studio {

// The pictures a book places (comic artwork, picture-book images) and its digital cover, by id
// text: the only ones an export downloads; the rest of the library is listed without bytes.
std::set<std::string> comicBookPlacedAssetIds(const tessarine_client::ComicBookDocument& document,
                                              const tessarine_client::RecordList<tessarine_client::ComicBookSpread>& spreads);
std::set<std::string> pictureBookPlacedAssetIds(
    const tessarine_client::PictureBookDocument& document,
    const tessarine_client::RecordList<tessarine_client::PictureBookSpread>& spreads);

// Where a picture-book finding points: its spread, the page at its page index (the spread's first
// page when the index lies outside the book), and its element. None for a spread index outside
// the spreads (a finding about the whole book).
struct PictureBookIssuePlace {
    tessarine_client::UuidValue spreadId;
    std::optional<tessarine_client::UuidValue> pageId;
    std::optional<tessarine_client::UuidValue> elementId;
};
std::optional<PictureBookIssuePlace> pictureBookIssuePlace(
    const tessarine_client::RecordList<tessarine_client::PictureBookSpread>& spreads,
    const tessarine_export::fixed_layout::PictureBookPreflightIssue& issue);

// "Spread 2 · Page 3"; "Document" (EPUB checks) or "Cover" (the audit) for a book-wide finding.
QString pictureBookIssueWhere(const tessarine_export::fixed_layout::PictureBookPreflightIssue& issue,
                              const QString& bookWide);
// "Page <id>"; for a finding without a page "Document" (EPUB) or "Page unknown" (print).
QString comicIssueWhere(const tessarine_export::fixed_layout::ComicBookIssue& issue, bool epub);
// "Front cover", "Back cover", "Spine", or "Document".
QString coverIssueWhere(const tessarine_export::cover::CoverCompositionIssue& issue);

// "1 description missing." / "3 descriptions missing.".
QString missingDescriptionsText(int count);

}  // namespace tessarine_studio
