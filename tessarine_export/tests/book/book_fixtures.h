/*
 * Builds small in-memory books and pictures for tests of the book generators. The helpers make one
 * record each, and richBook combines them into a book that holds many awkward cases at once. Scene
 * text is kept apart from the scene records, in the input's sceneContents map under the scene's
 * id, so a scene should be added through addScene, which fills both.
 */
#pragma once

// Small books that show the generators' hard cases.

#include "book/book_input.h"

#include <QBuffer>
#include <QImage>

#include <string>

namespace book_test {

using namespace tessarine_client;
using tessarine_export::BookExportInput;

// Draws a picture in one flat colour and encodes it in memory; format is a Qt format name such as
// "PNG".
inline QByteArray imageBytes(int w, int h, const char* format) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Gives a one-paragraph delta: "Hi" becomes [{"insert":"Hi\n"}], the newline being what ends the
// paragraph. The JSON library escapes the text, so hostile characters can be passed in.
inline std::string para(const std::string& text) {
    return nlohmann::ordered_json::array({{{"insert", text + "\n"}}}).dump();
}

// The scene list starts empty rather than absent, because addScene asks for its size straight
// away.
inline Chapter chapter(const std::string& title, std::int64_t order, std::optional<UuidValue> part = {}) {
    Chapter c;
    c.title = title;
    c.sortOrder = order;
    c.partId = part;
    c.scenes = RecordList<Scene>{};
    return c;
}

// Numbers the scene from the list's size before it is added: the first gets sortOrder 0 and the
// title "Scene 1". An absent delta still gets an entry in sceneContents.
inline Scene& addScene(BookExportInput& in, Chapter& c, std::optional<std::string> delta) {
    Scene s;
    s.sortOrder = std::int64_t(c.scenes->size());
    s.title = "Scene " + std::to_string(c.scenes->size() + 1);
    in.sceneContents[s.id] = std::move(delta);
    c.scenes->push_back(s);
    return c.scenes->back();
}

// Title and content are passed on as given, so an absent text and an empty one stay distinct
// cases.
inline FrontMatterPage matter(BookMatterPlacement placement, FrontMatterPageType type, std::int64_t order,
                              std::optional<std::string> title, std::optional<std::string> content) {
    FrontMatterPage p;
    p.placement = placement;
    p.pageType = type;
    p.sortOrder = order;
    p.title = std::move(title);
    p.content = std::move(content);
    return p;
}

inline BookExportInput emptyBook() {
    BookExportInput in;
    in.book.title = "Empty";
    return in;
}

// Markup characters, both quotes, two control characters, a right-to-left override, Hebrew
// letters, an e with two combining accents, U+FFFF and a character beyond the 16-bit range.
inline const char* kHostile =
    "A & B < C > D \"q\" 'a' \x01\x02 \xE2\x80\xAE"
    "RTL \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D "
    "e\xCC\x81\xCC\x81 \xEF\xBF\xBF \xF0\x9F\x93\x9A";

// Parts split by an unparted chapter, footnotes in matter pages and scenes, blank titles, hostile text.
inline BookExportInput richBook() {
    BookExportInput in;
    in.author = std::string("Ann ") + kHostile;
    in.book.title = std::string("The Book ") + kHostile;
    in.book.subtitle = "A <subtitle>";
    in.book.description = "Described & described";
    in.book.genre = "Fantasy";
    // Hyphens and a space are mixed as separators.
    in.book.isbn = "978-3-16 148410-0";
    in.book.yearPublished = 2024;
    BookPart p1;
    p1.title = "Part One & <Two>";
    p1.subtitle = "Beginnings";
    BookPart p2;
    p2.title = "";  // blank: "Part N" where text is needed
    in.parts = {p1, p2};

    // Each chapter is filled completely before the chapter list is assigned below, since that list
    // takes copies.
    Chapter c1 = chapter("Chapter & One", 1, p1.id);
    addScene(
        in, c1,
        R"([{"insert":"Once upon a time there "},{"insert":"was","attributes":{"bold":true,"italic":true,"footnote":"A note & more"}},{"insert":" a tale.\nSecond "},{"insert":"line","attributes":{"footnote":"Second <note>"}},{"insert":"\n","attributes":{"align":"center"}}])");
    addScene(in, c1, R"([{"insert":"Scene two"},{"insert":"x","attributes":{"footnote":"third"}},{"insert":"\n"}])");
    // A scene with no content at all, next to two that carry the chapter's three footnotes.
    addScene(in, c1, std::nullopt);
    Chapter c2 = chapter("", 2, p1.id);  // blank title
    addScene(in, c2,
             R"([{"insert":"Heading"},{"insert":"\n","attributes":{"header":2}},{"insert":"After the heading.\n"}])");
    Chapter c3 = chapter("Interlude", 3);  // no part: splits part one
    // The first text is not JSON; the next is valid JSON but an object where the other scenes have
    // an array.
    addScene(in, c3, "not json at all");
    addScene(in, c3, R"({"insert":"an object"})");
    Chapter c4 = chapter("Back in part one", 4, p1.id);
    // Ten thousand letters without a place to break a line.
    addScene(in, c4, para(std::string(10000, 'w')));
    Chapter c5 = chapter(std::string(kHostile) + " five", 5, p2.id);
    addScene(in, c5, para(kHostile));
    // The header level is a string instead of a number, and one insert is an image object instead
    // of text.
    addScene(in, c5, R"([{"insert":"\n","attributes":{"header":"2"}},{"insert":{"image":"x.png"}},{"insert":"\n"}])");
    // A fresh random id, so it matches neither part in the list.
    Chapter orphan = chapter("Orphan part", 6, UuidValue::random());
    addScene(in, orphan, para("Its part is not in the list."));
    // Given out of order on purpose.
    in.chapters = {c3, c1, orphan, c5, c2, c4};

    // The pages are out of order as well: a back page comes first, and front page 2 stands before
    // front page 1. Titles are absent, empty and filled, and the last page has no content.
    in.frontMatterPages = {
        matter(BookMatterPlacement::back, FrontMatterPageType::aboutAuthor, 1, std::nullopt, para("About me.")),
        matter(BookMatterPlacement::front, FrontMatterPageType::dedication, 2, std::string(""),
               R"([{"insert":"For you"},{"insert":"*","attributes":{"footnote":"a matter note"}},{"insert":"\n"}])"),
        matter(BookMatterPlacement::front, FrontMatterPageType::copyright, 1, std::string("Copyright & Co"),
               para("All rights reserved.")),
        matter(BookMatterPlacement::back, FrontMatterPageType::custom, 2, std::string("Notes"), std::nullopt),
    };
    return in;
}

}  // namespace book_test
