/*
 * Answers questions about a book's records and its findings without keeping any state. Both
 * asset-id functions run the same walk and differ only in the element type they pass. A
 * picture-book finding is resolved by putting spreads and pages into reading order first, because
 * its indexes count in that order; the remaining functions turn a finding or a count into display
 * text.
 */
#include "features/fixed_layout/fixed_layout_outputs.h"

#include "fixed_layout/comic_book_models.h"

#include <algorithm>
#include <vector>

namespace tessarine_studio {

using tessarine_export::fixed_layout::decodeElementPayload;

namespace {

// The asset id a placed picture shows, read as the writers read it.
void addPlaced(std::set<std::string>& out, const std::string& payloadJson) {
    const auto payload = decodeElementPayload(payloadJson);
    const auto it = payload.find("assetId");
    // A payload with no assetId, or one that is not a string, adds nothing.
    if (it != payload.end() && it->is_string()) out.insert(it->get<std::string>());
}

// Every element of `type` over the book's pages, and the digital cover.
template <typename Document, typename Spreads>
std::set<std::string> placedAndCover(const Document& d, const Spreads& spreads, const char* type) {
    // A set, so a picture placed on three pages is listed once.
    std::set<std::string> out;
    // Pages and elements are optional in the records, and an absent list is passed over like an
    // empty one.
    for (const auto& s : spreads)
        if (s.pages)
            for (const auto& p : *s.pages)
                if (p.elements)
                    for (const auto& e : *p.elements)
                        if (e.type == type) addPlaced(out, e.payloadJson);
    if (d.coverAssetId) out.insert(d.coverAssetId->toString());
    return out;
}

}  // namespace

std::set<std::string> comicBookPlacedAssetIds(const tessarine_client::ComicBookDocument& document,
                                              const tessarine_client::RecordList<tessarine_client::ComicBookSpread>& spreads) {
    return placedAndCover(document, spreads, "artwork");
}

std::set<std::string> pictureBookPlacedAssetIds(
    const tessarine_client::PictureBookDocument& document,
    const tessarine_client::RecordList<tessarine_client::PictureBookSpread>& spreads) {
    return placedAndCover(document, spreads, "image");
}

std::optional<PictureBookIssuePlace> pictureBookIssuePlace(
    const tessarine_client::RecordList<tessarine_client::PictureBookSpread>& spreads,
    const tessarine_export::fixed_layout::PictureBookPreflightIssue& issue) {
    // Pointers into the caller's list: sorting them leaves the records uncopied and in place.
    std::vector<const tessarine_client::PictureBookSpread*> sorted;
    for (const auto& s : spreads) sorted.push_back(&s);
    // Stable, so spreads with an equal sortOrder keep their order in the list.
    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    if (issue.spreadIndex < 0 || std::size_t(issue.spreadIndex) >= sorted.size()) return std::nullopt;
    // The page index runs through the whole book, not within a spread: with two pages in each
    // spread, page index 3 is the second page of spread index 1.
    std::vector<const tessarine_client::PictureBookPage*> pages;
    for (const auto* s : sorted) {
        // Such a spread still counts for the spread index but moves no page index.
        if (!s->pages) continue;
        std::vector<const tessarine_client::PictureBookPage*> own;
        for (const auto& p : *s->pages) own.push_back(&p);
        std::stable_sort(own.begin(), own.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
        pages.insert(pages.end(), own.begin(), own.end());
    }
    const auto& spread = *sorted[std::size_t(issue.spreadIndex)];
    PictureBookIssuePlace place{spread.id, std::nullopt, std::nullopt};
    if (issue.pageIndex >= 0 && std::size_t(issue.pageIndex) < pages.size()) place.pageId = pages[std::size_t(issue.pageIndex)]->id;
    else if (spread.pages && !spread.pages->empty()) place.pageId = spread.pages->front().id;
    if (issue.elementId) {
        try {
            place.elementId = tessarine_client::UuidValue::parse(*issue.elementId);
        } catch (const std::exception&) {
            // An id that is no UUID names no element of the studio.
        }
    }
    return place;
}

QString pictureBookIssueWhere(const tessarine_export::fixed_layout::PictureBookPreflightIssue& issue,
                              const QString& bookWide) {
    if (issue.spreadIndex < 0) return bookWide;
    // Indexes count from zero and the text from one, so spread index 1 with page index 2 reads as
    // spread 2, page 3.
    return QStringLiteral("Spread %1 \u00B7 Page %2").arg(issue.spreadIndex + 1).arg(issue.pageIndex + 1);
}

QString comicIssueWhere(const tessarine_export::fixed_layout::ComicBookIssue& issue, bool epub) {
    // A page id wins whatever the output; epub only chooses the wording when there is none.
    if (issue.pageId) return QStringLiteral("Page ") + QString::fromStdString(*issue.pageId);
    return epub ? QStringLiteral("Document") : QStringLiteral("Page unknown");
}

QString coverIssueWhere(const tessarine_export::cover::CoverCompositionIssue& issue) {
    using tessarine_export::cover::CoverSurface;
    if (!issue.surface) return QStringLiteral("Document");
    switch (*issue.surface) {
        case CoverSurface::front: return QStringLiteral("Front cover");
        case CoverSurface::back: return QStringLiteral("Back cover");
        case CoverSurface::spine: return QStringLiteral("Spine");
    }
    // Reached only by a value that is none of the cases above.
    return QStringLiteral("Document");
}

QString missingDescriptionsText(int count) {
    // Only a count of exactly 1 drops the "s", so zero reads "0 descriptions missing."
    return QStringLiteral("%1 description%2 missing.").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace tessarine_studio
