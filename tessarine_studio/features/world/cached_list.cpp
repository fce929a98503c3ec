/*
 * Patches JSON arrays that the cache store keeps as text. applyChange and subtreeIds work on
 * parsed Json, while patchList, removeSubtreeFromList and purgeItemsInFolders cut the text into
 * slices with splitArray and join the kept ones again. The slices are views, so the string read
 * from the store must outlive them. Each patch builds its whole new text before a single put, so a
 * list that fails to read is never half written. Such a list is moved aside; the purge then logs
 * and gives 0, the others throw.
 */
#include "features/world/cached_list.h"

#include "core/local/cache_store.h"

#include <QDebug>

#include <unordered_map>

namespace tessarine_studio::world_cache {

// The same message is logged and thrown; where the text went is added only when moveAside gives a
// place.
void failUnreadable(CacheStore& store, const std::string& key, std::string_view label, std::string_view why) {
    const QString movedTo = store.moveAside(key);
    std::string message = "The cached " + std::string(label) + " could not be read (" + std::string(why) + ")";
    if (!movedTo.isEmpty()) message += "; it was kept in " + movedTo.toStdString();
    qWarning().noquote() << QString::fromStdString(message);
    throw UnreadableCacheError(message);
}

Json readList(CacheStore& store, const std::string& key, std::string_view label) {
    const auto text = store.get(key);
    if (!text) return Json::array();
    Json list;
    try {
        list = tessarine_client::parseJson(*text);
    } catch (const std::exception& e) {
        failUnreadable(store, key, label, e.what());
    }
    if (!list.is_array()) failUnreadable(store, key, label, "not a list");
    return list;
}

namespace {

// An element without a text id gives an empty string, just as an empty id does, so a removal keeps
// it unless the set itself holds an empty string.
std::string idText(const Json& element) {
    if (!element.is_object()) return {};
    const auto it = element.find("id");
    return it != element.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// Anything but an array is first replaced by an empty one, so adding to null gives a list of one.
// An update whose id is not in the list changes nothing.
void applyChange(Json& list, const ListChange& change) {
    if (!list.is_array()) list = Json::array();
    switch (change.kind) {
        case ListChange::Kind::add:
            list.push_back(change.record);
            return;
        case ListChange::Kind::update: {
            const std::string id = idText(change.record);
            for (Json& element : list)
                if (idText(element) == id) {
                    element = change.record;
                    return;
                }
            return;
        }
        case ListChange::Kind::removeIds: {
            Json kept = Json::array();
            // The id is checked before the element is moved out, while it still has its content;
            // the emptied old array is then replaced as a whole.
            for (Json& element : list)
                if (!change.ids.contains(idText(element))) kept.push_back(std::move(element));
            list = std::move(kept);
            return;
        }
    }
}

namespace {

std::string parentText(const Json& element, std::string_view parentKey) {
    if (!element.is_object()) return {};
    const auto parent = element.find(parentKey);
    return parent != element.end() && parent->is_string() ? parent->get<std::string>() : std::string();
}

// Each element's id with its parent's (empty: none), in list order.
using ParentLinks = std::vector<std::pair<std::string, std::string>>;

// Groups the ids by parent, then walks down from the root with a stack instead of recursion, so
// deep trees do not use up the call stack. With the links (a, none), (b, a), (c, b), (d, none) and
// the root a it gives a, b and c. The root is in the result even when no link names it.
std::set<std::string> walkSubtree(const ParentLinks& links, const std::string& rootId) {
    std::unordered_map<std::string, std::vector<std::string>> children;
    for (const auto& [id, parent] : links)
        if (!parent.empty()) children[parent].push_back(id);
    std::set<std::string> ids{rootId};
    std::vector<std::string> stack{rootId};
    while (!stack.empty()) {
        const std::string id = std::move(stack.back());
        stack.pop_back();
        const auto found = children.find(id);
        if (found == children.end()) continue;
        // insert tells whether the id is new. One already taken is not pushed again, so a under b
        // and b under a still comes to an end.
        for (const std::string& child : found->second)
            if (ids.insert(child).second) stack.push_back(child);
    }
    return ids;
}

// One stored element: its exact text and the id its record gives.
struct StoredElement {
    // Points into the text given to readElements and is valid only while that string lives
    // unchanged.
    std::string_view raw;
    std::string id;
    std::string parent;
};

// Every element of the list under the key, each decoded once as a record. A list or record that
// cannot be read is moved aside and raises UnreadableCacheError.
std::vector<StoredElement> readElements(CacheStore& store, const std::string& key, std::string_view label,
                                        const std::string& text, std::string_view parentKey, const RecordCodec& codec) {
    const auto raw = splitArray(text);
    if (!raw) {
        (void)readList(store, key, label);  // fails with the reader's own words when the text is no JSON
        failUnreadable(store, key, label, "not a list");
    }
    std::vector<StoredElement> elements;
    elements.reserve(raw->size() + 1);
    try {
        for (const std::string_view r : *raw) {
            const Json element = tessarine_client::parseJson(r);
            elements.push_back(
                {r, codec.decodeId(element), parentKey.empty() ? std::string() : parentText(element, parentKey)});
        }
    } catch (const UnreadableCacheError&) {
        // This error is a std::exception too: without its own handler it would fall into the one
        // below and be reported a second time.
        throw;
    } catch (const std::exception& e) {
        failUnreadable(store, key, label, e.what());
    }
    return elements;
}

void appendElement(std::string& out, std::string_view element) {
    // The text starts as "[", so a length above 1 means an element is already there and a comma is
    // due.
    if (out.size() > 1) out += ',';
    out.append(element);
}

}  // namespace

std::set<std::string> subtreeIds(const Json& list, const std::string& rootId, std::string_view parentKey) {
    ParentLinks links;
    if (list.is_array())
        for (const Json& element : list) links.emplace_back(idText(element), parentText(element, parentKey));
    return walkSubtree(links, rootId);
}

void patchList(CacheStore& store, const std::string& key, std::string_view label, const ListChange& change,
               const RecordCodec& codec) {
    // A key without an entry counts as an empty list, so an add stores a list of one and the other
    // changes store "[]".
    const std::string text = store.get(key).value_or(std::string("[]"));
    const auto elements = readElements(store, key, label, text, {}, codec);
    std::string changed;
    std::string changedId;
    if (change.kind != ListChange::Kind::removeIds) {
        // A change record that does not decode throws its own error from here, before the put, and
        // the stored list stays where it is.
        changed = codec.encode(change.record);
        changedId = codec.decodeId(change.record);
    }
    std::string out;
    out.reserve(text.size() + changed.size() + 2);
    out += '[';
    bool replaced = false;
    for (const StoredElement& e : elements) {
        if (change.kind == ListChange::Kind::removeIds && change.ids.contains(e.id)) continue;
        // The first match takes the new text; later elements with the same id keep theirs.
        if (change.kind == ListChange::Kind::update && !replaced && e.id == changedId) {
            appendElement(out, changed);
            replaced = true;
            continue;
        }
        // Only the elements keep their bytes. Blanks between them are dropped, so "[ 1 , 2 ]"
        // would be joined as "[1,2]".
        appendElement(out, e.raw);
    }
    if (change.kind == ListChange::Kind::add) appendElement(out, changed);
    out += ']';
    store.put(key, out);
}

std::set<std::string> removeSubtreeFromList(CacheStore& store, const std::string& key, std::string_view label,
                                            const std::string& rootId, std::string_view parentKey,
                                            const RecordCodec& codec) {
    const std::string text = store.get(key).value_or(std::string("[]"));
    const auto elements = readElements(store, key, label, text, parentKey, codec);
    ParentLinks links;
    links.reserve(elements.size());
    // The id comes from the record decoder but the parent from the element's own text, so a link
    // is followed only where both are spelled alike.
    for (const StoredElement& e : elements) links.emplace_back(e.id, e.parent);
    std::set<std::string> ids = walkSubtree(links, rootId);
    std::string out;
    out.reserve(text.size());
    out += '[';
    for (const StoredElement& e : elements)
        if (!ids.contains(e.id)) appendElement(out, e.raw);
    out += ']';
    store.put(key, out);
    return ids;
}

// Goes through the text once, counting open brackets and noting when it is inside a string, and
// cuts at the commas of depth 0. From `[ {"a":[1,2]} , 3 ]` it gives `{"a":[1,2]}` and `3`, as the
// inner comma stands at depth 2. What an element holds is not checked: `[x]` gives the slice `x`,
// which the parser must then judge.
std::optional<std::vector<std::string_view>> splitArray(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i == text.size() || text[i] != '[') return std::nullopt;
    ++i;
    std::vector<std::string_view> out;
    int depth = 0;
    bool inString = false;
    // npos means that no character of the next element has been met yet.
    std::size_t start = std::string_view::npos;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the character after a backslash, so an escaped quote does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (isBlank(c)) continue;
        if (depth == 0 && (c == ',' || c == ']')) {
            // `[]` passes without a slice, because a closing bracket with nothing before it is
            // refused only once an earlier element was cut.
            if (start != std::string_view::npos) {
                std::size_t end = i;
                while (end > start && isBlank(text[end - 1])) --end;
                out.push_back(text.substr(start, end - start));
                start = std::string_view::npos;
            } else if (c == ',' || !out.empty()) {
                return std::nullopt;  // an empty element: ",," or "[1,]"
            }
            if (c == ']') {
                // Only blanks may follow the closing bracket, so `[1] 2` is refused.
                for (++i; i < text.size(); ++i)
                    if (!isBlank(text[i])) return std::nullopt;
                return out;
            }
            continue;
        }
        if (start == std::string_view::npos) start = i;
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') ++depth;
        else if (c == ']' || c == '}') {
            // Both bracket types share one counter. A stray `}` at depth 0 is refused here, but
            // `[[}]` gives the slice `[}` and leaves the refusal to the parser.
            if (--depth < 0) return std::nullopt;
        }
    }
    return std::nullopt;
}

// Parses each element as plain JSON without decoding it as a record. Elements that are no object
// or have no text "folderId" stay in the list.
int purgeItemsInFolders(CacheStore& store, const std::string& key, const std::set<std::string>& folderIds) {
    const auto text = store.get(key);
    if (!text) return 0;
    const auto elements = splitArray(*text);
    std::string out = "[";
    int removed = 0;
    try {
        // Thrown inside the try so that a text that is no list takes the same way out as an
        // element that does not parse.
        if (!elements) throw std::runtime_error("not a list");
        bool first = true;
        for (const std::string_view raw : *elements) {
            const Json item = tessarine_client::parseJson(raw);
            if (item.is_object()) {
                const auto folder = item.find("folderId");
                if (folder != item.end() && folder->is_string() && folderIds.contains(folder->get<std::string>())) {
                    ++removed;
                    continue;
                }
            }
            if (!first) out += ',';
            out.append(raw);
            first = false;
        }
    } catch (const std::exception& e) {
        // The deletion stands; this list is fetched again rather than kept with the items.
        const QString movedTo = store.moveAside(key);
        qWarning().noquote() << "The cached list" << QString::fromStdString(key) << "could not be read (" << e.what()
                             << "); it was kept in" << movedTo;
        // Gives 0 even when some items were already counted, since the partly built text is
        // dropped and none of them was removed by a put.
        return 0;
    }
    out += ']';
    store.put(key, out);
    return removed;
}

}  // namespace tessarine_studio::world_cache
