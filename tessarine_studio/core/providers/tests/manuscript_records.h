// Small manuscript records for tests: a scene, a chapter of scenes, a project of one book and
// draft holding chapters, each with a fresh id.
#pragma once

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/project_record.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tessarine_studio::testing {

// Builds the nested records bottom-up: scenes go into a chapter, and chapters go into projectWith,
// which wraps them in one draft inside one book. Scene and chapter ids are random, so a test that
// needs one reads it from the record it built.
inline tessarine_client::Scene scene(const std::string& title, std::int64_t sortOrder, std::int64_t words = 0,
                                     std::string status = "") {
    tessarine_client::Scene s;
    s.id = tessarine_client::UuidValue::random();
    s.title = title;
    s.sortOrder = sortOrder;
    s.wordCount = words;
    s.status = std::move(status);
    return s;
}

inline tessarine_client::Chapter chapter(const std::string& title, std::int64_t sortOrder,
                                         const std::vector<tessarine_client::Scene>& scenes) {
    tessarine_client::Chapter c;
    c.id = tessarine_client::UuidValue::random();
    c.title = title;
    c.sortOrder = sortOrder;
    tessarine_client::RecordList<tessarine_client::Scene> list;
    for (const auto& s : scenes) list.push_back(s);
    // Assigned even when no scenes were passed, so such a chapter holds an empty list rather than
    // none.
    c.scenes = list;
    return c;
}

// Chapters keep the order they are passed in; sortOrder is not consulted, so a caller wanting
// sorted chapters passes them sorted.
inline tessarine_client::Project projectWith(const std::vector<tessarine_client::Chapter>& chapters) {
    tessarine_client::Draft draft;
    tessarine_client::RecordList<tessarine_client::Chapter> list;
    for (const auto& c : chapters) list.push_back(c);
    draft.chapters = list;
    tessarine_client::Book book;
    book.drafts = tessarine_client::RecordList<tessarine_client::Draft>{draft};
    tessarine_client::Project project;
    project.name = "Saga";
    project.books = tessarine_client::RecordList<tessarine_client::Book>{book};
    return project;
}

}  // namespace tessarine_studio::testing
