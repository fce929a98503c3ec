#pragma once

// A picture book as a print PDF, read straight from the server's records: one page per book page
// in spread order, each the trim plus the bleed on every side, pictures that touch a trim edge
// carried on into the bleed, text cut at the trim, crop marks on request. Its checks come first
// and are also the first half of the EPUB's checks. Pure work on its arguments: it may run on a
// worker thread.

#include "protocol/definitions/illustration_assets_and_generation_history.h"
#include "protocol/definitions/picture_book_records.h"

#include <QByteArray>
#include <QDateTime>
#include <QRectF>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessarine_export {
class FontBytesLoader;
}

namespace tessarine_export::fixed_layout {

// The image bytes fetched for each asset, by the asset's id text; an asset whose download
// failed has no entry.
using PictureBookAssetBytes = std::unordered_map<std::string, QByteArray>;
// The project's asset records, looked up by id text (a later record of one id wins).
using PictureBookAssets = tessarine_client::RecordList<tessarine_client::IllustrationAsset>;
using PictureBookSpreadList = tessarine_client::RecordList<tessarine_client::PictureBookSpread>;

struct PictureBookPreflightIssue {
    std::string code;
    std::string message;
    // Spreads by sort order and pages counted through the whole book, from 0; -1 for a finding
    // about the whole document or its digital cover.
    int spreadIndex = -1;
    int pageIndex = -1;
    bool blocking = false;
    std::optional<std::string> elementId;

    friend bool operator==(const PictureBookPreflightIssue&, const PictureBookPreflightIssue&) = default;
};

bool hasBlockingIssue(const std::vector<PictureBookPreflightIssue>& issues);

struct PictureBookPdfGenerator {
    // The print findings in page and element order. Each placed picture is decoded once per call,
    // however often it is placed.
    static std::vector<PictureBookPreflightIssue> preflight(const PictureBookAssetBytes& assetBytes,
                                                            const PictureBookAssets& assets,
                                                            const tessarine_client::PictureBookDocument& document,
                                                            const PictureBookSpreadList& spreads);

    // Fails with FixedLayoutStateError "Picture-book export has unavailable illustrations." when
    // the checks find a blocking problem, and with the loader's error for a missing font. Crop
    // marks only with `cropMarks` and a bleed above 2 pt. `fonts` defaults to the application's
    // bundled fonts; `created` fixes the file's creation date (the wall clock when none). The
    // checks' findings go to `findings` when given, also when they stop the export, so a caller
    // that shows them need not decode every picture a second time. A caller that has run
    // `preflight` on this very input already hands its findings in as `checked`: they are not
    // run again, and their blocking ones refuse as the writer's own would.
    static QByteArray generate(const PictureBookAssetBytes& assetBytes, const PictureBookAssets& assets,
                               const tessarine_client::PictureBookDocument& document, bool cropMarks,
                               const PictureBookSpreadList& spreads, const FontBytesLoader* fonts = nullptr,
                               const std::optional<QDateTime>& created = std::nullopt,
                               std::vector<PictureBookPreflightIssue>* findings = nullptr,
                               const std::vector<PictureBookPreflightIssue>* checked = nullptr);

    // An element's box on the page in points from the page's top-left (bleed included): the frame
    // bounded to the trim, a picture's touched edges carried on by the bleed.
    static QRectF _elementBox(double x, double y, double width, double height, bool image, double trimWidthPt,
                              double trimHeightPt, double bleedPt);

    // The text of a Delta as the print page sets it: its text inserts joined, the final line
    // break kept; text that is not a JSON list comes back as it stands.
    static std::string _plainDelta(const std::string& deltaJson);
};

}  // namespace tessarine_export::fixed_layout
