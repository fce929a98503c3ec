/*
 * Keeps a book's spreads as a list of shared nodes and turns server records into that form and
 * back. Records enter through makeSpread and sharePage, which split the pages from their spread;
 * toRecords and toJson join them again. Edits inside a spread go through writable, which puts a
 * fresh node in the list first, while adding, removing or moving a spread changes the list alone.
 */
#include "features/comics/comic_book_spreads.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tessarine_studio {

using tessarine_client::ComicBookPage;
using tessarine_client::ComicBookSpread;
using tessarine_client::Json;
using tessarine_client::RecordList;

namespace {

// Fills in missing panels and elements lists before the page becomes const, so readers of a stored
// page can dereference both without a check.
ComicBookSpreads::SharedPage sharePage(ComicBookPage page) {
    if (!page.panels) page.panels.emplace();
    if (!page.elements) page.elements.emplace();
    return std::make_shared<const ComicBookPage>(std::move(page));
}

}  // namespace

std::shared_ptr<const ComicBookSpreads::Spread> ComicBookSpreads::makeSpread(ComicBookSpread spread) {
    auto node = std::make_shared<Spread>();
    if (spread.pages) {
        node->pages.reserve(spread.pages->size());
        for (auto& page : *spread.pages) node->pages.push_back(sharePage(std::move(page)));
    }
    // The pages now live in the node, and the header must not keep the list of moved-out records.
    spread.pages.reset();
    node->header = std::move(spread);
    return node;
}

ComicBookSpreads ComicBookSpreads::fromRecords(RecordList<ComicBookSpread> spreads) {
    ComicBookSpreads out;
    out.spreads_.reserve(spreads.size());
    for (auto& spread : spreads) out.spreads_.push_back(makeSpread(std::move(spread)));
    return out;
}

RecordList<ComicBookSpread> ComicBookSpreads::toRecords() const {
    RecordList<ComicBookSpread> out;
    out.reserve(spreads_.size());
    for (const auto& node : spreads_) {
        ComicBookSpread spread = node->header;
        // A spread that came without a pages list goes out with an empty one.
        spread.pages.emplace();
        spread.pages->reserve(node->pages.size());
        for (const auto& page : node->pages) spread.pages->push_back(*page);
        out.push_back(std::move(spread));
    }
    return out;
}

Json ComicBookSpreads::toJson() const {
    Json out = Json::array();
    for (const auto& node : spreads_) {
        Json spread = node->header.toJson();
        Json pages = Json::array();
        for (const auto& page : node->pages) pages.push_back(page->toJson());
        spread["pages"] = std::move(pages);
        out.push_back(std::move(spread));
    }
    return out;
}

// The reference is good for the edit at hand only: the next call for this index puts another node
// in its place.
ComicBookSpreads::Spread& ComicBookSpreads::writable(std::size_t index) {
    // Copy on write: the old node may be held by a snapshot.
    auto copy = std::make_shared<Spread>(*spreads_.at(index));
    // Taken before the move, which leaves copy null.
    Spread& ref = *copy;
    spreads_[index] = std::move(copy);
    return ref;
}

void ComicBookSpreads::replacePage(std::size_t spread, std::size_t index, ComicBookPage page) {
    Spread& node = writable(spread);
    node.pages.at(index) = sharePage(std::move(page));
}

void ComicBookSpreads::insertPage(std::size_t spread, std::size_t index, ComicBookPage page) {
    Spread& node = writable(spread);
    // An index past the end appends: with 2 pages, index 9 inserts at 2.
    node.pages.insert(node.pages.begin() + static_cast<std::ptrdiff_t>(std::min(index, node.pages.size())),
                      sharePage(std::move(page)));
}

void ComicBookSpreads::removePage(std::size_t spread, std::size_t index) {
    // Checked before writable, so a refused call copies nothing, and erase never gets an iterator
    // past the last page.
    if (index >= pageCount(spread)) throw std::out_of_range("no such comic page");
    Spread& node = writable(spread);
    node.pages.erase(node.pages.begin() + static_cast<std::ptrdiff_t>(index));
}

void ComicBookSpreads::insertSpread(std::size_t index, ComicBookSpread spread) {
    spreads_.insert(spreads_.begin() + static_cast<std::ptrdiff_t>(std::min(index, spreads_.size())),
                    makeSpread(std::move(spread)));
}

void ComicBookSpreads::removeSpread(std::size_t index) {
    if (index >= spreads_.size()) throw std::out_of_range("no such comic spread");
    spreads_.erase(spreads_.begin() + static_cast<std::ptrdiff_t>(index));
}

void ComicBookSpreads::replaceSpreadHeader(std::size_t index, ComicBookSpread header) {
    Spread& node = writable(index);
    header.pages.reset();
    node.header = std::move(header);
}

void ComicBookSpreads::moveSpread(std::size_t from, std::size_t to) {
    if (from >= spreads_.size() || to >= spreads_.size() || from == to) return;
    auto node = spreads_[from];
    spreads_.erase(spreads_.begin() + static_cast<std::ptrdiff_t>(from));
    // The target counts after the removal: moving 0 to 2 in A B C D gives B C D, then B C A D, so
    // the spread ends up at index 2.
    spreads_.insert(spreads_.begin() + static_cast<std::ptrdiff_t>(to), std::move(node));
}

}  // namespace tessarine_studio
