/*
 * Edits and reads plots held as JSON in the local cache. A plot may be cached twice, inside its
 * project's list and under its own key, and mutatePlot runs one change on both copies. The
 * functions that return a PlotChange only capture their arguments; nothing happens until
 * mutatePlot calls the result. Chapters can sit directly under the plot or inside its books, so
 * the chapter and scene functions look in both places, the plot's own list first. The lookups at
 * the end read a plot already in memory and touch no store.
 */
#include "features/plot/plot_cache.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"

#include <algorithm>

namespace tessarine_studio::plot_cache {

namespace {

// Exact string comparison. A record that is no object, or whose id is missing or not a string,
// matches nothing.
bool hasId(const Json& record, const std::string& id) {
    if (!record.is_object()) return false;
    const auto it = record.find("id");
    return it != record.end() && it->is_string() && it->get_ref<const std::string&>() == id;
}

// Gives an empty string when there is no usable id, so callers need no separate check for a
// malformed record.
std::string idOf(const Json& record) {
    const auto it = record.is_object() ? record.find("id") : record.end();
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The list under the key; made an empty array when absent or null.
Json& listAt(Json& owner, const char* key) {
    // The lookup inserts the key when it is absent, so the owner must be an object. Any value that
    // is not an array is replaced, not just null.
    Json& list = owner[key];
    if (!list.is_array()) list = Json::array();
    return list;
}

// The read-only counterpart of listAt: a missing list counts as empty and is not created.
bool listHolds(const Json& owner, const char* key, const std::string& id) {
    const auto it = owner.find(key);
    if (it == owner.end() || !it->is_array()) return false;
    return std::any_of(it->begin(), it->end(), [&](const Json& r) { return hasId(r, id); });
}

// The chapter lists of a plot: its own, then each book's.
template <typename F>
void forEachChapterList(Json& plot, F&& visit) {
    // Hands out lists that can be edited in place and visits them all; a visitor that wants just
    // one has to keep its own flag. The checks come first so that looking does not insert keys.
    if (plot.contains("chapters") && plot["chapters"].is_array()) visit(plot["chapters"]);
    if (!plot.contains("books") || !plot["books"].is_array()) return;
    for (Json& book : plot["books"])
        if (book.is_object() && book.contains("chapters") && book["chapters"].is_array()) visit(book["chapters"]);
}

// Walks the plot's own chapters, then each book's, and stops as soon as the visitor returns true.
// The contains checks are required: indexing a constant JSON object by a missing key is undefined.
template <typename F>
void forEachChapter(const Json& plot, F&& visit) {
    auto walk = [&](const Json& list) {
        if (!list.is_array()) return false;
        for (const Json& chapter : list)
            if (visit(chapter)) return true;
        return false;
    };
    if (plot.contains("chapters") && walk(plot["chapters"])) return;
    if (!plot.contains("books") || !plot["books"].is_array()) return;
    for (const Json& book : plot["books"])
        if (book.is_object() && book.contains("chapters") && walk(book["chapters"])) return;
}

// Reads a cached JSON text; nothing when absent or unreadable.
std::optional<Json> readJson(CacheStore& store, const std::string& key) {
    const auto text = store.get(key);
    if (!text) return std::nullopt;
    try {
        return tessarine_client::parseJson(*text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// Returns whether a record was added, replaced or removed. An add does not look for a duplicate
// id, and an update replaces the whole first match, so its record must be complete.
bool applyListChange(Json& list, const ListChange& change) {
    if (!list.is_array()) list = Json::array();
    switch (change.kind) {
        case ListChange::Kind::add:
            list.push_back(change.record);
            return true;
        case ListChange::Kind::update: {
            const std::string id = idOf(change.record);
            for (Json& element : list)
                if (hasId(element, id)) {
                    element = change.record;
                    return true;
                }
            return false;
        }
        case ListChange::Kind::removeId: {
            // Removes every record with the id and keeps the order of the others; the size tells
            // whether one was there.
            const auto before = list.size();
            Json kept = Json::array();
            for (Json& element : list)
                if (!hasId(element, change.id)) kept.push_back(std::move(element));
            list = std::move(kept);
            return list.size() != before;
        }
    }
    return false;
}

// An absent list starts empty and is then written, so an add creates a list of one record.
void patchPlotList(CacheStore& store, const std::string& projectId, const ListChange& change) {
    const std::string key = CK::plots(projectId);
    Json list = Json::array();
    // Asks the store directly because readJson gives the same empty answer for an absent text and
    // an unreadable one, and the two are treated differently here.
    if (store.get(key)) {
        auto read = readJson(store, key);
        if (!read || !read->is_array()) return;  // unreadable: kept for the author, not replaced
        list = std::move(*read);
    }
    applyListChange(list, change);
    store.put(key, tessarine_client::dumpJson(list));
}

// Patches each copy from its own content, and writes just the copies that exist; none is created.
// The change may run twice, so it must not use up what it captured. It is always handed a JSON
// object, which the list helpers rely on.
void mutatePlot(CacheStore& store, const std::string& projectId, const std::string& plotId, const PlotChange& change) {
    const std::string listKey = CK::plots(projectId);
    if (auto list = readJson(store, listKey); list && list->is_array()) {
        for (Json& plot : *list) {
            if (!hasId(plot, plotId)) continue;
            change(plot);
            store.put(listKey, tessarine_client::dumpJson(*list));
            break;
        }
    }
    const std::string plotKey = CK::plot(plotId);
    if (auto plot = readJson(store, plotKey); plot && plot->is_object()) {
        change(*plot);
        store.put(plotKey, tessarine_client::dumpJson(*plot));
    }
}

// With a book id the change goes to that book's chapters alone. Without one, an add goes to the
// plot's own list, while an update or removal looks for the list that holds the chapter.
PlotChange chapterChange(ListChange change, std::optional<std::string> plotBookId) {
    return [change = std::move(change), plotBookId = std::move(plotBookId)](Json& plot) {
        if (plotBookId) {
            for (Json& book : listAt(plot, "books"))
                if (hasId(book, *plotBookId)) applyListChange(listAt(book, "chapters"), change);
            return;
        }
        if (change.kind == ListChange::Kind::add) {
            applyListChange(listAt(plot, "chapters"), change);
            return;
        }
        const std::string id = change.kind == ListChange::Kind::update ? idOf(change.record) : change.id;
        bool done = false;
        forEachChapterList(plot, [&](Json& list) {
            // Only the first list holding the id is changed. For a chapter in the second book, the
            // plot's own list and the first book are passed over, the second book is edited, and
            // the flag skips the rest.
            if (done || !std::any_of(list.begin(), list.end(), [&](const Json& c) { return hasId(c, id); })) return;
            applyListChange(list, change);
            done = true;
        });
    };
}

// Finds the chapter by id alone, so the caller need not know whether it belongs to a book. A
// chapter without a scene list gets one.
PlotChange sceneChange(std::string chapterId, ListChange change) {
    return [chapterId = std::move(chapterId), change = std::move(change)](Json& plot) {
        // Own chapters first; the books only when no own chapter has the id.
        const bool own = listHolds(plot, "chapters", chapterId);
        auto patch = [&](Json& list) {
            for (Json& chapter : list)
                if (hasId(chapter, chapterId)) applyListChange(listAt(chapter, "scenes"), change);
        };
        if (own) {
            patch(plot["chapters"]);
            return;
        }
        // Checked before indexing, which would otherwise add an empty books key to the plot.
        if (!plot.contains("books") || !plot["books"].is_array()) return;
        for (Json& book : plot["books"])
            if (book.is_object() && listHolds(book, "chapters", chapterId)) patch(book["chapters"]);
    };
}

// An update swaps the entire book record, so the record must carry the book's chapters or they
// leave the cache.
PlotChange bookListChange(ListChange change) {
    return [change = std::move(change)](Json& plot) { applyListChange(listAt(plot, "books"), change); };
}

PlotChange partListChange(ListChange change) {
    return [change = std::move(change)](Json& plot) { applyListChange(listAt(plot, "parts"), change); };
}

// Erases the key from the matching chapters, in books too, and leaves the part record itself;
// removing that is partListChange's work.
PlotChange clearPartFromChapters(std::string partId) {
    return [partId = std::move(partId)](Json& plot) {
        forEachChapterList(plot, [&](Json& list) {
            for (Json& chapter : list) {
                if (!chapter.is_object()) continue;
                const auto it = chapter.find("plotPartId");
                if (it != chapter.end() && it->is_string() && it->get_ref<const std::string&>() == partId)
                    chapter.erase(it);
            }
        });
    };
}

// Without a part the key is erased, not set to null. The part id is stored without looking it up
// in the plot's parts.
PlotChange setChapterPart(std::string chapterId, std::optional<std::string> partId) {
    return [chapterId = std::move(chapterId), partId = std::move(partId)](Json& plot) {
        forEachChapterList(plot, [&](Json& list) {
            for (Json& chapter : list) {
                if (!hasId(chapter, chapterId)) continue;
                if (partId) chapter["plotPartId"] = *partId;
                else chapter.erase("plotPartId");
            }
        });
    };
}

// Takes plain fields from the record but books, parts and chapters from the cached plot. A record
// with title B and no chapters, applied to a plot with title A, chapter c1 and book b1, gives
// title B with c1 and b1 kept. Other fields missing from the record are dropped.
PlotChange plotFieldsChange(Json record) {
    return [record = std::move(record)](Json& plot) {
        static constexpr const char* kTree[] = {"books", "parts", "chapters"};
        const auto isTree = [](const std::string& key) {
            return std::any_of(std::begin(kTree), std::end(kTree), [&](const char* t) { return key == t; });
        };
        Json next = Json::object();
        for (const auto& [key, value] : record.items()) {
            if (!isTree(key)) {
                next[key] = value;
                continue;
            }
            // A tree key the cached plot lacks is left out, even when the record has a value for
            // it.
            if (const auto kept = plot.is_object() ? plot.find(key) : plot.end(); kept != plot.end()) next[key] = *kept;
        }
        if (plot.is_object())
            for (const char* key : kTree)
                if (!next.contains(key) && plot.contains(key)) next[key] = plot[key];
        // Assigned last, because the steps above still read the old plot.
        plot = std::move(next);
    };
}

// The book's chapters lie inside its record and go with it; its parts are in a list of the plot
// and need their own pass.
PlotChange removeBook(std::string bookId) {
    return [bookId = std::move(bookId)](Json& plot) {
        applyListChange(listAt(plot, "books"), ListChange::remove(bookId));
        // The server deletes the book's parts with it; the cache follows.
        Json& parts = listAt(plot, "parts");
        Json kept = Json::array();
        for (Json& part : parts) {
            // A part without a string book id belongs to no book and stays.
            const auto it = part.is_object() ? part.find("plotBookId") : part.end();
            if (it != part.end() && it->is_string() && it->get_ref<const std::string&>() == bookId) continue;
            kept.push_back(std::move(part));
        }
        parts = std::move(kept);
    };
}

// Empty when the chapter is not found or has no title key, so the two cases look alike to the
// caller.
std::string chapterTitle(const Json& plot, const std::string& chapterId) {
    std::string title;
    forEachChapter(plot, [&](const Json& chapter) {
        if (!hasId(chapter, chapterId)) return false;
        title = chapter.value("title", std::string());
        return true;
    });
    return title;
}

// Returning false moves the walk on to the next chapter; the first scene with the id ends it.
std::string sceneTitle(const Json& plot, const std::string& sceneId) {
    std::string title;
    forEachChapter(plot, [&](const Json& chapter) {
        const auto scenes = chapter.find("scenes");
        if (scenes == chapter.end() || !scenes->is_array()) return false;
        for (const Json& scene : *scenes)
            if (hasId(scene, sceneId)) {
                title = scene.value("title", std::string());
                return true;
            }
        return false;
    });
    return title;
}

// Without a book id this counts the plot's own chapters and leaves out those in books: with 2 of
// its own and 5 in a book, it gives 2, and 5 for that book's id. An unknown book gives 0.
std::int64_t chapterCount(const Json& plot, const std::optional<std::string>& plotBookId) {
    if (!plot.is_object()) return 0;
    auto sizeOf = [](const Json& owner) -> std::int64_t {
        const auto it = owner.find("chapters");
        return it != owner.end() && it->is_array() ? static_cast<std::int64_t>(it->size()) : 0;
    };
    if (!plotBookId) return sizeOf(plot);
    const auto books = plot.find("books");
    if (books == plot.end() || !books->is_array()) return 0;
    for (const Json& book : *books)
        if (hasId(book, *plotBookId)) return sizeOf(book);
    return 0;
}

// Zero stands both for an unknown chapter and for one without scenes.
std::int64_t sceneCount(const Json& plot, const std::string& chapterId) {
    std::int64_t count = 0;
    if (!plot.is_object()) return count;
    forEachChapter(plot, [&](const Json& chapter) {
        if (!hasId(chapter, chapterId)) return false;
        const auto scenes = chapter.find("scenes");
        if (scenes != chapter.end() && scenes->is_array()) count = static_cast<std::int64_t>(scenes->size());
        return true;
    });
    return count;
}

// Gives none when no chapter holds the scene.
std::optional<std::string> chapterOfScene(const Json& plot, const std::string& sceneId) {
    std::optional<std::string> found;
    forEachChapter(plot, [&](const Json& chapter) {
        if (!listHolds(chapter, "scenes", sceneId)) return false;
        found = idOf(chapter);
        return true;
    });
    return found;
}

}  // namespace tessarine_studio::plot_cache
