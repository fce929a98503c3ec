#pragma once

// The geometric reading order of frames: rows top to bottom, each row by the book's direction.

#include <string>
#include <string_view>
#include <vector>

namespace tessarine_studio {

enum class ReadingDirection { leftToRight, rightToLeft };

// "rightToLeft" reads right to left; any other text left to right.
ReadingDirection readingDirectionFromText(std::string_view text);

struct ReadingOrderItem {
    std::string id;
    double x = 0;  // left edge of the frame
    double y = 0;  // top edge of the frame
};

// Whether `a` reads before `b`: tops more than 0.02 apart read top first; otherwise one row, read
// in the direction; equal x by id.
bool readsBefore(const ReadingOrderItem& a, const ReadingOrderItem& b, ReadingDirection direction);

// The items in reading order. The rule is pairwise and not transitive (tops stepping down by less
// than 0.02 each chain across rows), so it drives a stable insertion, which stays defined
// with any rule; the lists are a page's frames, a handful long.
std::vector<ReadingOrderItem> sortReadingOrder(std::vector<ReadingOrderItem> items, ReadingDirection direction);

}  // namespace tessarine_studio
