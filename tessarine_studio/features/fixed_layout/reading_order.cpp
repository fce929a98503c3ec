#include "features/fixed_layout/reading_order.h"

#include <cmath>
#include <utility>

namespace tessarine_studio {

ReadingDirection readingDirectionFromText(std::string_view text) {
    return text == "rightToLeft" ? ReadingDirection::rightToLeft : ReadingDirection::leftToRight;
}

bool readsBefore(const ReadingOrderItem& a, const ReadingOrderItem& b, ReadingDirection direction) {
    if (std::abs(a.y - b.y) > 0.02) return a.y < b.y;
    if (a.x != b.x) return direction == ReadingDirection::leftToRight ? a.x < b.x : a.x > b.x;
    return a.id < b.id;
}

std::vector<ReadingOrderItem> sortReadingOrder(std::vector<ReadingOrderItem> items, ReadingDirection direction) {
    // Each item goes in front of the first placed item that it reads before, else last; items the
    // rule cannot tell apart keep their given order.
    std::vector<ReadingOrderItem> out;
    out.reserve(items.size());
    for (auto& item : items) {
        auto at = out.begin();
        while (at != out.end() && !readsBefore(item, *at, direction)) ++at;
        out.insert(at, std::move(item));
    }
    return out;
}

}  // namespace tessarine_studio
