/*
 * Turns the development book file, one JSON object, into the input the book generators read, and
 * writes such input out as one Markdown file. The small readers at the top fetch one key, treat a
 * missing key and null alike and turn a wrong type into BookFileError; readBookFile walks the
 * object with them. bookAsMarkdown then works on that input alone: it puts matter pages, chapters
 * and scenes in order itself, so the lists may arrive in any order.
 */
#include "book/book_file.h"

#include "book/book_matter_pages.h"
#include "book/delta_convert.h"
#include "format/format_presets.h"
#include "protocol/definitions/book_format.h"

namespace tessarine_export {

namespace {

using Json = nlohmann::ordered_json;
using namespace tessarine_client;

std::string str(const Json& o, const char* key, std::string fallback = {}) {
    const auto it = o.find(key);
    if (it == o.end() || it->is_null()) return fallback;
    if (!it->is_string()) throw BookFileError(std::string("\"") + key + "\" must be text.");
    return it->get<std::string>();
}

std::optional<std::string> optStr(const Json& o, const char* key) {
    const auto it = o.find(key);
    if (it == o.end() || it->is_null()) return std::nullopt;
    return str(o, key);
}

// Fractions are refused by type, not by value: 3 passes and 3.0 throws, because the parser stores
// 3.0 as a floating-point number.
std::int64_t integer(const Json& o, const char* key, std::int64_t fallback) {
    const auto it = o.find(key);
    if (it == o.end() || it->is_null()) return fallback;
    if (!it->is_number_integer()) throw BookFileError(std::string("\"") + key + "\" must be a whole number.");
    return it->get<std::int64_t>();
}

std::optional<UuidValue> optId(const Json& o, const char* key) {
    const auto s = optStr(o, key);
    if (!s) return std::nullopt;
    try {
        return UuidValue::parse(*s);
    } catch (const std::exception&) {
        throw BookFileError(std::string("\"") + key + "\" is not a UUID: " + *s);
    }
}

// An absent id becomes a random one, so it differs from read to read, and no "sceneContents" key
// can be written in advance for such a scene.
UuidValue idOr(const Json& o) { return optId(o, "id").value_or(UuidValue::random()); }

const Json& list(const Json& o, const char* key) {
    // Static, because the function returns a reference and this list must outlive the call.
    static const Json empty = Json::array();
    const auto it = o.find(key);
    if (it == o.end() || it->is_null()) return empty;
    if (!it->is_array()) throw BookFileError(std::string("\"") + key + "\" must be a list.");
    return *it;
}

// Deeper than any Delta; writing such a value back as text would recurse once per level.
constexpr std::size_t kMaxContentDepth = 256;

// Uses its own stack rather than recursion, so deep input cannot exhaust the call stack while
// being measured. The root counts as level 1 and only lists and objects count: with limit 2, [[1]]
// passes, while [[[]]] reaches level 3 and returns true.
bool nestedDeeperThan(const Json& value, std::size_t limit) {
    std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured()) continue;
        if (depth > limit) return true;
        for (const auto& child : *node) pending.push_back({&child, depth + 1});
    }
    return false;
}

// Delta as a JSON list or as its text.
std::optional<std::string> deltaText(const Json& o, const char* key) {
    const auto it = o.find(key);
    if (it == o.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    if (nestedDeeperThan(*it, kMaxContentDepth)) {
        throw BookFileError(std::string("\"") + key + "\" is nested more than " + std::to_string(kMaxContentDepth) +
                            " levels deep.");
    }
    return it->dump();
}

template <typename E>
E enumValue(const Json& o, const char* key, E fallback) {
    const auto s = optStr(o, key);
    if (!s) return fallback;
    // The position in names is taken as the enum's numeric value, so the two must stay in the same
    // order.
    const auto& names = EnumTraits<E>::info.names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == *s) return static_cast<E>(i);
    }
    throw BookFileError(std::string("\"") + key + "\" has an unknown value: " + *s);
}

void requireObject(const Json& j, const char* what) {
    if (!j.is_object()) throw BookFileError(std::string(what) + " must be a JSON object.");
}

}  // namespace

BookExportInput readBookFile(const Json& root) {
    requireObject(root, "The book file");
    BookExportInput in;
    in.author = optStr(root, "author");
    const auto bookIt = root.find("book");
    if (bookIt == root.end()) throw BookFileError("The book file has no \"book\".");
    const Json& b = *bookIt;
    requireObject(b, "\"book\"");
    in.book.id = idOr(b);
    in.book.title = str(b, "title");
    in.book.subtitle = optStr(b, "subtitle");
    in.book.description = optStr(b, "description");
    in.book.genre = optStr(b, "genre");
    in.book.isbn = optStr(b, "isbn");
    // Checked first so that a missing year leaves the field untouched rather than set to 0.
    if (b.contains("yearPublished") && !b["yearPublished"].is_null())
        in.book.yearPublished = integer(b, "yearPublished", 0);

    for (const Json& p : list(root, "parts")) {
        requireObject(p, "A part");
        BookPart part;
        part.id = idOr(p);
        part.title = str(p, "title");
        part.subtitle = optStr(p, "subtitle");
        part.sortOrder = integer(p, "sortOrder", 0);
        in.parts.push_back(part);
    }
    std::int64_t chapterOrder = 0;
    for (const Json& c : list(root, "chapters")) {
        requireObject(c, "A chapter");
        Chapter chapter;
        chapter.id = idOr(c);
        chapter.title = str(c, "title");
        // The counter advances for every chapter, with or without its own sortOrder, so the
        // default is the position in the list: a chapter third in the list gets 2.
        chapter.sortOrder = integer(c, "sortOrder", chapterOrder++);
        chapter.partId = optId(c, "partId");
        chapter.scenes = RecordList<Scene>{};
        std::int64_t sceneOrder = 0;
        for (const Json& s : list(c, "scenes")) {
            requireObject(s, "A scene");
            Scene scene;
            scene.id = idOr(s);
            scene.title = str(s, "title");
            scene.sortOrder = integer(s, "sortOrder", sceneOrder++);
            if (const auto content = deltaText(s, "content")) in.sceneContents[scene.id] = content;
            chapter.scenes->push_back(scene);
        }
        in.chapters.push_back(std::move(chapter));
    }
    // Runs after the chapters, so an entry here replaces a scene's inline content, and a null
    // entry clears it.
    if (const auto it = root.find("sceneContents"); it != root.end() && !it->is_null()) {
        requireObject(*it, "\"sceneContents\"");
        for (const auto& [key, value] : it->items()) {
            UuidValue id;
            try {
                id = UuidValue::parse(key);
            } catch (const std::exception&) {
                throw BookFileError("\"sceneContents\" has a key that is not a UUID: " + key);
            }
            in.sceneContents[id] =
                value.is_null()
                    ? std::nullopt
                    : std::optional<std::string>(value.is_string() ? value.get<std::string>() : value.dump());
        }
    }
    std::int64_t pageOrder = 0;
    for (const Json& p : list(root, "frontMatterPages")) {
        requireObject(p, "A matter page");
        FrontMatterPage page;
        page.id = idOr(p);
        page.placement = enumValue(p, "placement", BookMatterPlacement::front);
        page.pageType = enumValue(p, "pageType", FrontMatterPageType::custom);
        page.title = optStr(p, "title");
        page.content = deltaText(p, "content");
        page.sortOrder = integer(p, "sortOrder", pageOrder++);
        // Only an explicit false disables a page; a missing or non-boolean value leaves it on. A
        // disabled page is dropped but has already used up its default sortOrder.
        page.isEnabled = !p.contains("isEnabled") || !p["isEnabled"].is_boolean() || p["isEnabled"].get<bool>();
        if (page.isEnabled) in.frontMatterPages.push_back(page);
    }
    // The preset is only the starting value: a "format" object replaces it whole, with no merging
    // of single settings.
    in.format = FormatPresets::byKey(str(root, "preset", "classicFiction")).format;
    if (const auto it = root.find("format"); it != root.end() && !it->is_null()) {
        requireObject(*it, "\"format\"");
        // A copy, because the input is const. The two fields are filled in only when absent; a
        // null stays null.
        Json f = *it;
        if (!f.contains("authorId")) f["authorId"] = UuidValue::random().toString();
        if (!f.contains("name")) f["name"] = "Format";
        try {
            in.format = BookFormatSettings::fromBookFormat(BookFormat::fromJson(f));
        } catch (const std::exception& e) {
            throw BookFileError(std::string("\"format\" is not a book format: ") + e.what());
        }
    }
    return in;
}

std::string bookAsMarkdown(const BookExportInput& in) {
    // dump() writes the title as a quoted JSON string, so a colon or a quotation mark in it cannot
    // break the metadata block.
    std::string s = "---\ntitle: " + Json(DeltaConvert::markdownText(bookTitleOrDefault(in.book.title))).dump() + "\n";
    if (in.author) s += "author: " + Json(*in.author).dump() + "\n";
    s += "lang: en\n---\n\n";
    const BookMatterPageSections matter = splitBookMatterPages(in.frontMatterPages);
    // Gives empty text for a null pointer, for an empty optional and for a Delta that raises
    // DeltaTypeError, so one such scene does not stop the whole book.
    auto md = [](const std::optional<std::string>* text) -> std::string {
        if (!text || !*text) return {};
        try {
            return DeltaConvert::toMarkdown(**text);
        } catch (const DeltaTypeError&) {
            return {};
        }
    };
    for (const auto& p : matter.front) s += md(&p.content) + "\n\n";
    int k = 0;
    for (const auto* chapter : chaptersInOrder(in.chapters)) {
        // k counts titled chapters too: after "Prologue", a blank second title becomes "Chapter
        // 2".
        s += "# " + DeltaConvert::markdownText(chapterTitleOrDefault(chapter->title, ++k)) + "\n\n";
        const auto scenes = scenesInOrder(*chapter);
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            // Depends on position, not on text: three scenes give two breaks even when the middle
            // one is empty.
            if (i) s += "* * *\n\n";
            const std::string text = md(sceneContent(in.sceneContents, scenes[i]->id));
            if (!text.empty()) s += text + "\n\n";
        }
    }
    for (const auto& p : matter.back) s += md(&p.content) + "\n\n";
    return s;
}

}  // namespace tessarine_export
