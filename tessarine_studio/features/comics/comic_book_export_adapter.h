#pragma once

// The comic as the fixed-layout writers read it: a pure function from the document, its spreads,
// the project's illustrations and the image bytes that could be fetched.

#include "fixed_layout/comic_book_models.h"

#include "protocol/definitions/comic_book_records.h"
#include "protocol/definitions/illustration_assets_and_generation_history.h"

#include <QByteArray>

#include <string>
#include <unordered_map>

namespace tessarine_studio {

// Pages run spread after spread by sort order, each spread's pages by sort order. Fails with the
// JSON reader's error when a geometry or style text is not JSON, and with a type error when a
// text entry holds another kind of value; everything else takes its default.
tessarine_export::fixed_layout::ComicBookExportDocument buildComicBookExportDocument(
    const std::unordered_map<std::string, QByteArray>& assetBytes,
    const tessarine_client::RecordList<tessarine_client::IllustrationAsset>& assets,
    const tessarine_client::ComicBookDocument& document,
    const tessarine_client::RecordList<tessarine_client::ComicBookSpread>& spreads);

// The plain text of Delta JSON: its text inserts joined, trailing whitespace removed; a text that
// is not a JSON list comes back unchanged.
std::string comicPlainDelta(const std::string& deltaJson);

}  // namespace tessarine_studio
