/*
 * Builds comic elements, panels and a book for tests from small numbers and ready JSON texts, with
 * ids that come out the same on every run. Geometry and payload strings go into the records as
 * given, without being parsed here.
 */
#pragma once

// Small comic records for the tests: ids from a number, geometry and payload texts given.

#include "protocol/definitions/comic_book_records.h"
#include "protocol/json.h"

#include <cstdio>
#include <optional>
#include <string>

namespace tessarine_studio::comic_test {

// The kind fills the first group in hex and n the last in decimal, so uuid(7) gives
// 0000000e-0000-4000-8000-000000000007. That is 36 characters plus the terminator, within the 40
// bytes. Keep n non-negative, as a minus sign would land inside the last group.
inline std::string uuid(int n, int kind = 0xe) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012d", kind, n);
    return text;
}

inline tessarine_client::UuidValue uuidValue(int n, int kind = 0xe) { return tessarine_client::UuidValue::parse(uuid(n, kind)); }

inline tessarine_client::ComicElement element(const std::string& id, const std::string& type, std::int64_t sortOrder,
                                              std::int64_t readingOrder, std::string payload = "{}",
                                              std::optional<tessarine_client::UuidValue> panelId = std::nullopt,
                                              std::string geometry = R"({"x":0,"y":0,"width":1,"height":1,"rotationDegrees":0})") {
    tessarine_client::ComicElement e;
    e.id = tessarine_client::UuidValue::parse(id);
    e.type = type;
    e.sortOrder = sortOrder;
    e.readingOrder = readingOrder;
    e.payloadJson = std::move(payload);
    e.geometryJson = std::move(geometry);
    e.panelId = panelId;
    return e;
}

inline tessarine_client::ComicPanel panel(int n, std::string geometry, std::int64_t sortOrder = 0,
                                          std::int64_t readingOrder = 0) {
    tessarine_client::ComicPanel p;
    // Kind 0xb keeps panel 1 distinct from an element made with uuid(1), which uses 0xe.
    p.id = uuidValue(n, 0xb);
    p.sortOrder = sortOrder;
    p.readingOrder = readingOrder;
    p.geometryJson = std::move(geometry);
    p.styleJson = "{}";
    return p;
}

// A book with a print size and its stamps, nothing laid out.
inline tessarine_client::ComicBookDocument stormBook() {
    tessarine_client::ComicBookDocument d;
    d.title = "Storm";
    d.trimWidthPt = 477;
    d.trimHeightPt = 738;
    // A fixed instant instead of the clock, so the stamps are equal between runs.
    d.createdAt = tessarine_client::DateTime::fromMicrosecondsSinceEpoch(1'700'000'000'000'000LL);
    d.updatedAt = d.createdAt;
    return d;
}

}  // namespace tessarine_studio::comic_test
