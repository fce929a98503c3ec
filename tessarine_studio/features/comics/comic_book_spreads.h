#pragma once

// The comic studio's working copy of a book's spreads, and the value its undo history stores.
// Pages are immutable and shared: a copy of the whole book copies one pointer per spread, and a
// change replaces the changed page (and its spread's list of pages) with new ones. So a
// checkpoint costs next to nothing, fifty of them hold little beyond the pages they changed, and
// no snapshot can see a later change of the working copy: nothing it holds is ever changed.

#include "protocol/definitions/comic_book_records.h"
#include "protocol/json.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace tessarine_studio {

class ComicBookSpreads {
public:
    using SharedPage = std::shared_ptr<const tessarine_client::ComicBookPage>;

    ComicBookSpreads() = default;
    // Takes the records over; missing lists count as empty.
    static ComicBookSpreads fromRecords(tessarine_client::RecordList<tessarine_client::ComicBookSpread> spreads);

    // The records as one deep copy that shares nothing with this value.
    tessarine_client::RecordList<tessarine_client::ComicBookSpread> toRecords() const;
    // The spreads as they are saved.
    tessarine_client::Json toJson() const;

    std::size_t spreadCount() const { return spreads_.size(); }
    // The spread record without its pages.
    const tessarine_client::ComicBookSpread& spread(std::size_t index) const { return spreads_.at(index)->header; }
    std::size_t pageCount(std::size_t spread) const { return spreads_.at(spread)->pages.size(); }
    const tessarine_client::ComicBookPage& page(std::size_t spread, std::size_t page) const {
        return *spreads_.at(spread)->pages.at(page);
    }
    const SharedPage& sharedPage(std::size_t spread, std::size_t page) const { return spreads_.at(spread)->pages.at(page); }

    void replacePage(std::size_t spread, std::size_t index, tessarine_client::ComicBookPage page);
    void insertPage(std::size_t spread, std::size_t index, tessarine_client::ComicBookPage page);
    void removePage(std::size_t spread, std::size_t index);
    // A spread record; its own pages list, if any, is taken as the spread's pages.
    void insertSpread(std::size_t index, tessarine_client::ComicBookSpread spread);
    void removeSpread(std::size_t index);
    // Moves a spread to another place in the list (pages shared, nothing copied).
    void moveSpread(std::size_t from, std::size_t to);
    // Replaces the spread's fields other than its pages.
    void replaceSpreadHeader(std::size_t index, tessarine_client::ComicBookSpread header);

private:
    struct Spread {
        tessarine_client::ComicBookSpread header;  // pages left empty
        std::vector<SharedPage> pages;
    };
    static std::shared_ptr<const Spread> makeSpread(tessarine_client::ComicBookSpread spread);
    Spread& writable(std::size_t index);

    std::vector<std::shared_ptr<const Spread>> spreads_;
};

}  // namespace tessarine_studio
