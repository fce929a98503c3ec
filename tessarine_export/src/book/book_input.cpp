/*
 * Gives the generators the chapters and scenes in order, the text of a scene, and titles in place
 * of blank ones. The ordered lists hold pointers into the caller's data, so they are valid only
 * while that data stays alive and unchanged.
 */
#include "book/book_input.h"

#include "book/delta_walk.h"

#include <algorithm>

namespace tessarine_export {

std::vector<const tessarine_client::Chapter*> chaptersInOrder(const std::vector<tessarine_client::Chapter>& chapters) {
    std::vector<const tessarine_client::Chapter*> out;
    out.reserve(chapters.size());
    for (const auto& c : chapters) out.push_back(&c);
    std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

std::vector<const tessarine_client::Scene*> scenesInOrder(const tessarine_client::Chapter& chapter) {
    std::vector<const tessarine_client::Scene*> out;
    // A chapter whose scene list was never set counts as having none.
    if (!chapter.scenes) return out;
    out.reserve(chapter.scenes->size());
    for (const auto& s : *chapter.scenes) out.push_back(&s);
    std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

const std::optional<std::string>* sceneContent(const SceneContents& contents, const tessarine_client::UuidValue& id) {
    const auto it = contents.find(id);
    // Null means the id has no entry; a pointer to an empty optional means it has one without
    // text, so callers must test both.
    return it == contents.end() ? nullptr : &it->second;
}

std::string bookTitleOrDefault(const std::string& title) {
    return delta::isBlank(title) ? std::string("Untitled") : title;
}

std::string partTitleOrDefault(const std::string& title, int number) {
    return delta::isBlank(title) ? "Part " + std::to_string(number) : title;
}

std::string chapterTitleOrDefault(const std::string& title, int number) {
    return delta::isBlank(title) ? "Chapter " + std::to_string(number) : title;
}

}  // namespace tessarine_export
