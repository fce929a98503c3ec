#pragma once

// What the book generators read: one draft of a book with its matter pages and scene texts.

#include "format/book_format_settings.h"
#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessarine_export {

// Scene id -> Delta JSON text (none or missing: an empty scene).
using SceneContents = std::unordered_map<tessarine_client::UuidValue, std::optional<std::string>>;

struct BookExportInput {
    std::optional<std::string> author;
    tessarine_client::Book book;
    std::vector<tessarine_client::Chapter> chapters;  // any order; each with its scenes
    std::vector<tessarine_client::BookPart> parts;
    std::vector<tessarine_client::FrontMatterPage> frontMatterPages;  // front and back together
    SceneContents sceneContents;
    BookFormatSettings format;
    std::optional<QByteArray> sceneBreakImage;
};

// The chapters sorted by sortOrder (stable), as pointers into `chapters`.
std::vector<const tessarine_client::Chapter*> chaptersInOrder(const std::vector<tessarine_client::Chapter>& chapters);
std::vector<const tessarine_client::Scene*> scenesInOrder(const tessarine_client::Chapter& chapter);

// The scene's Delta JSON, or none.
const std::optional<std::string>* sceneContent(const SceneContents& contents, const tessarine_client::UuidValue& id);

// Titles where a document needs text: "Untitled", "Part N", "Chapter N" for blank ones.
std::string bookTitleOrDefault(const std::string& title);
std::string partTitleOrDefault(const std::string& title, int number);
std::string chapterTitleOrDefault(const std::string& title, int number);

}  // namespace tessarine_export
