#pragma once

// Accepted proposal pages to new spreads of a comic or picture book: one spread of layout
// "single" per page, with the geometry, style and payload texts the studios' readers take, each
// element keeping a "sourceRef" to the beat it came from.

#include "features/story_assist/layout_proposal.h"

#include "protocol/definitions/comic_book_records.h"
#include "protocol/definitions/picture_book_records.h"
#include "protocol/json.h"

#include <vector>

namespace tessarine_studio {

struct StoryAssistAccept {
    // Spread i has sortOrder i: placing them after the book's spreads is the studio's step. One
    // creation time for every record of the call; new random ids.
    static tessarine_client::RecordList<tessarine_client::ComicBookSpread> comicSpreads(
        const tessarine_client::ComicBookDocument& document, const std::vector<ProposalPage>& pages);
    static tessarine_client::RecordList<tessarine_client::PictureBookSpread> pictureBookSpreads(
        const tessarine_client::PictureBookDocument& document, const std::vector<ProposalPage>& pages);
    // {"beatKind","body","page"?,"panel"?}.
    static tessarine_client::Json sourceRefJson(const ProposalSourceRef& ref);
};

}  // namespace tessarine_studio
