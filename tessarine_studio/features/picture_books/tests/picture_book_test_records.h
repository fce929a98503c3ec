/*
 * Builds picture book records in memory from small numbers, from the innermost part outwards:
 * elements go into a page, pages into a spread. The enclosing helper stamps its own id on the
 * children it receives, so a test gets matching parent links without setting them. Children arrive
 * by value, so the stamping leaves the caller's records alone.
 */
#pragma once

// Small picture books for the tests: ids are fixed texts so that failures read plainly.

#include "features/picture_books/picture_book_layout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessarine_studio::test_records {

// Pads the number to twelve digits, so uuid(21) ends in 000000000021. Equal numbers give equal
// ids, which is how a test finds a record again.
inline tessarine_client::UuidValue uuid(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return tessarine_client::UuidValue::parse(text);
}

inline tessarine_client::PictureBookPageElement textElement(int id, std::int64_t sortOrder,
                                                            const std::string& color = "#000000") {
    tessarine_client::PictureBookPageElement e;
    e.id = uuid(id);
    e.type = "text";
    e.sortOrder = sortOrder;
    e.geometryJson = R"({"x":0.1,"y":0.1,"width":0.5,"height":0.2,"rotationDegrees":0.0})";
    // The delta is JSON text held as a string inside JSON, hence the doubled escapes. The colour
    // is pasted in unescaped, so it must hold no quotes or backslashes.
    e.payloadJson = R"({"delta":"[{\"insert\":\"Hello\\n\"}]","style":{"fontSize":24},"color":")" + color +
                    R"(","alignment":"center"})";
    return e;
}

inline tessarine_client::PictureBookPageElement imageElement(int id, std::int64_t sortOrder, int assetId) {
    tessarine_client::PictureBookPageElement e;
    e.id = uuid(id);
    e.type = "image";
    e.sortOrder = sortOrder;
    e.geometryJson = R"({"x":0.1,"y":0.1,"width":0.8,"height":0.8,"rotationDegrees":0.0})";
    e.payloadJson = R"({"assetId":")" + uuid(assetId).toString() + R"(","crop":{"x":0.0,"y":0.0,"width":1.0,"height":1.0}})";
    return e;
}

inline tessarine_client::PictureBookPage page(int id, std::int64_t sortOrder,
                                              std::vector<tessarine_client::PictureBookPageElement> elements = {}) {
    tessarine_client::PictureBookPage p;
    p.id = uuid(id);
    p.sortOrder = sortOrder;
    // Engages the optional even when no elements are passed, so callers may dereference it.
    p.elements.emplace();
    for (auto& e : elements) {
        e.pageId = p.id;
        p.elements->push_back(e);
    }
    return p;
}

inline tessarine_client::PictureBookSpread spread(int id, std::int64_t sortOrder, std::vector<tessarine_client::PictureBookPage> pages,
                                                  const std::string& layout = "single") {
    tessarine_client::PictureBookSpread s;
    s.id = uuid(id);
    s.sortOrder = sortOrder;
    s.layout = layout;
    // Here too an empty list counts as present; a test that wants the pages absent must reset
    // them.
    s.pages.emplace();
    for (auto& p : pages) {
        p.spreadId = s.id;
        s.pages->push_back(p);
    }
    return s;
}

}  // namespace tessarine_studio::test_records
