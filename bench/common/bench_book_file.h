/*
 * Turns a book export input held in memory into JSON and saves it: bookFileJson walks the parts,
 * chapters, scenes and front matter, asking contentOf for each scene's content, and write puts the
 * finished tree on disk. Unset optional fields are mostly left out, while a scene without content
 * keeps its key with a null. The ordered JSON type keeps keys in the order they are inserted.
 */
#pragma once

// A generated book written as the book file that tessarine-book-export reads, so a benchmark can
// time the command-line program on the very book it times in memory.

#include "book/book_input.h"
#include "protocol/enum_codec.h"

#include <QFile>
#include <QString>

#include <nlohmann/json.hpp>

namespace bench_book_file {

inline nlohmann::ordered_json contentOf(const tessarine_export::SceneContents& contents,
                                        const tessarine_client::UuidValue& id) {
    const auto it = contents.find(id);
    // An id absent from the map and an entry with an empty pointer both give JSON null.
    if (it == contents.end() || !it->second) return nullptr;
    return *it->second;
}

// `format` is a book format record, or null for `preset`.
inline nlohmann::ordered_json bookFileJson(const tessarine_export::BookExportInput& in, const char* preset,
                                           nlohmann::ordered_json format = nullptr) {
    using Json = nlohmann::ordered_json;
    Json root;
    if (in.author) root["author"] = *in.author;
    root["book"] = {{"id", in.book.id.toString()}, {"title", in.book.title}};
    if (in.book.subtitle) root["book"]["subtitle"] = *in.book.subtitle;
    // Starts as an array, so that a book without parts writes [] and not null.
    Json parts = Json::array();
    for (const auto& p : in.parts) parts.push_back({{"id", p.id.toString()}, {"title", p.title}});
    root["parts"] = parts;
    Json chapters = Json::array();
    for (const auto& c : in.chapters) {
        Json scenes = Json::array();
        // A chapter whose scenes are unset is written like one with none, as an empty array.
        for (const auto& s : c.scenes.value_or(tessarine_client::RecordList<tessarine_client::Scene>{}))
            scenes.push_back(
                {{"id", s.id.toString()}, {"sortOrder", s.sortOrder}, {"content", contentOf(in.sceneContents, s.id)}});
        Json chapter = {{"id", c.id.toString()}, {"title", c.title}, {"sortOrder", c.sortOrder}, {"scenes", scenes}};
        if (c.partId) chapter["partId"] = c.partId->toString();
        chapters.push_back(std::move(chapter));
    }
    root["chapters"] = chapters;
    Json pages = Json::array();
    for (const auto& p : in.frontMatterPages) {
        Json page = {{"placement", tessarine_client::enumToJson(p.placement)},
                     {"pageType", tessarine_client::enumToJson(p.pageType)}};
        if (p.content) page["content"] = *p.content;
        pages.push_back(std::move(page));
    }
    root["frontMatterPages"] = pages;
    root["preset"] = preset;
    // A given format is added beside preset, which is written either way and must not be null.
    if (!format.is_null()) root["format"] = std::move(format);
    return root;
}

// Replaces an existing file. False means that it did not open or took fewer bytes than the JSON
// has.
inline bool write(const QString& path, const nlohmann::ordered_json& root) {
    QFile f(path);
    const QByteArray bytes = QByteArray::fromStdString(root.dump());
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace bench_book_file
