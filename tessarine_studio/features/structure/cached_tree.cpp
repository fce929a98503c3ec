/*
 * Changes a project tree that the local cache holds as JSON text, so that an edit shows there
 * while its write is still queued. The tree functions search a decoded tree by "id" and edit it in
 * place; the cache functions look up the current author's text, apply a change and put the result
 * back under the same key. A single field takes a shorter way: one scan splices the new value into
 * the text, and whenever the scan gives up, the tree is decoded and edited instead. Both ways must
 * give the same tree, so a change to one needs the same change in the other.
 */
#include "features/structure/cached_tree.h"

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/providers/write_queue_provider.h"
#include "core/state/provider.h"

#include "protocol/json_scan.h"

#include <QtDebug>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace tessarine_studio {

namespace {

// The type is tested before get_ref, which throws on a mismatch. A numeric id 7 therefore does not
// match the text "7".
bool hasId(const Json& node, const std::string& id) {
    if (!node.is_object()) return false;
    const auto it = node.find("id");
    return it != node.end() && it->is_string() && it->get_ref<const std::string&>() == id;
}

// Walks JSON text as parseJson reads it, accepting and refusing the same texts, without building
// any value. In each object it notes where the "id" and `field` members stand; an object whose
// "id" is the wanted text gets an edit of its `field` member. Decoding a 5 MB tree to change one
// title costs several times the scan.
class FieldPatcher {
public:
    // The text is only viewed, and id and field are held as references, so all three must outlive
    // the patcher. The value text goes into the output as it is and must already be valid JSON.
    // Scanning moves p_ and gathers edits, so one patcher serves one run.
    FieldPatcher(std::string_view text, const std::string& id, const std::string& field, std::string valueText)
        : begin_(text.data()),
          p_(text.data()),
          end_(text.data() + text.size()),
          text_(text),
          id_(id),
          field_(field),
          valueText_(std::move(valueText)) {}

    // A loop with its own stack of frames, not recursion. Each round reads one value; if that
    // value is complete, the inner loop handles what follows it, and each closing bracket
    // completes the value of the container around it. In {"a":[1]} the 1 ends, ']' ends the array,
    // '}' ends the root, and the empty stack leads to the result. No result means the text was
    // refused or is left to the full parse.
    std::optional<std::string> run() {
        // 0xEF is the first byte of a UTF-8 byte order mark; such a text is left to the full
        // parse.
        if (text_.size() >= 3 && static_cast<unsigned char>(text_[0]) == 0xEF) return std::nullopt;
        skipSpace();
        if (p_ == end_ || *p_ != '{') return std::nullopt;
        for (;;) {
            skipSpace();
            if (!value()) return std::nullopt;
            // A container just opened still has its first value to read, so the inner loop is
            // skipped.
            bool done = !opened_;
            while (done) {
                // The root has ended: only white space may follow, and anything else refuses the
                // text.
                if (frames_.empty()) {
                    skipSpace();
                    if (p_ != end_) return std::nullopt;
                    return result();
                }
                Frame& top = frames_.back();
                // This must run before the white space is skipped, because p_ still stands right
                // at the end of the value. Otherwise an edit would also replace the spaces after
                // it.
                if (top.object && !noteMember(top)) return std::nullopt;
                skipSpace();
                if (p_ == end_) return std::nullopt;
                const char c = *p_++;
                if (c == (top.object ? '}' : ']')) {
                    // p_ is already past the brace, so one less is the brace's own offset. The
                    // frame is used before pop_back, which ends the reference to it.
                    if (top.object) close(top, static_cast<std::size_t>(p_ - 1 - begin_));
                    frames_.pop_back();
                    continue;
                }
                if (c != ',') return std::nullopt;
                // After a comma a key must follow, so {"a":1,} is refused here.
                if (top.object && !key(top)) return std::nullopt;
                done = false;
            }
        }
    }

private:
    enum class Key { other, id, field };
    // One open container; the offsets count from the start of the text. idSeen is kept apart from
    // idMatches so that a second "id" is noticed even when the first was a different one.
    struct Frame {
        bool object = false;
        Key key = Key::other;  // the member whose value is being read
        std::size_t valueBegin = 0;
        bool idSeen = false;
        bool idMatches = false;
        bool fieldSeen = false;
        std::size_t fieldBegin = 0;
        std::size_t fieldEnd = 0;
    };
    // Replaces the range from begin up to but not including end; with both equal it only inserts.
    struct Edit {
        std::size_t begin;
        std::size_t end;
        std::string text;
    };

    static constexpr std::size_t kMaxNesting = 512;  // as parseJson

    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // One value; a container with members is opened (opened_ set, its first key read).
    bool value() {
        opened_ = false;
        if (p_ == end_) return false;
        switch (*p_) {
            case '{':
            case '[': {
                const bool object = *p_++ == '{';
                skipSpace();
                // An empty container counts as a finished value, like a number. Were it pushed,
                // run() would go on to look for a first member.
                if (p_ != end_ && *p_ == (object ? '}' : ']')) {
                    ++p_;
                    return true;
                }
                // Tested before the push: 512 open containers are accepted and one more is
                // refused. Empty ones have returned above and take no frame.
                if (frames_.size() >= kMaxNesting) return false;
                frames_.push_back(Frame{});
                frames_.back().object = object;
                opened_ = true;
                if (!object) return true;
                return key(frames_.back());
            }
            case '"':
                return string(nullptr);
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            default:
                return number();
        }
    }

    // `"key" :` and the start of its value.
    bool key(Frame& frame) {
        skipSpace();
        if (p_ == end_ || *p_ != '"') return false;
        std::string name;
        if (!string(&name)) return false;
        skipSpace();
        if (p_ == end_ || *p_ != ':') return false;
        ++p_;
        skipSpace();
        // The decoded name is compared, so a key written with escapes still counts. When the field
        // is itself "id", the first test wins, and noteMember allows for that.
        frame.key = name == "id" ? Key::id : name == field_ ? Key::field : Key::other;
        frame.valueBegin = static_cast<std::size_t>(p_ - begin_);
        return true;
    }

    // The member whose value ended at p_. A repeated "id" or field is left to the full parse,
    // which keeps the first place and the last value.
    bool noteMember(Frame& frame) {
        const auto end = static_cast<std::size_t>(p_ - begin_);
        if (frame.key == Key::id) {
            if (frame.idSeen) return false;
            frame.idSeen = true;
            // The id was only checked during the scan, so it is read again here, now decoded, and
            // p_ is put back afterwards. The second reading needs no check, as the same text has
            // just passed. An id that is not a string leaves idMatches false, in line with hasId.
            if (text_[frame.valueBegin] == '"') {
                const char* saved = p_;
                p_ = begin_ + frame.valueBegin;
                std::string decoded;
                string(&decoded);
                p_ = saved;
                frame.idMatches = decoded == id_;
            }
        }
        // "id" may itself be the field: both notes apply, as node[field] = value would.
        if (frame.key == Key::field || (frame.key == Key::id && field_ == "id")) {
            if (frame.fieldSeen) return false;
            frame.fieldSeen = true;
            frame.fieldBegin = frame.valueBegin;
            frame.fieldEnd = end;
        }
        frame.key = Key::other;
        return true;
    }

    // An edit can be decided only at the closing brace, as the id may come after the field:
    // {"title":"A","id":"x"}.
    void close(const Frame& frame, std::size_t closing) {
        if (!frame.idMatches) return;
        // A field that is present has its value replaced; otherwise a new member goes in before
        // the brace. Its leading comma is right because a matching object holds at least its id:
        // {"id":"a"} closes at offset 9 and becomes {"id":"a","title":"B"}.
        if (frame.fieldSeen) edits_.push_back({frame.fieldBegin, frame.fieldEnd, valueText_});
        else edits_.push_back({closing, closing, "," + tessarine_client::dumpJson(Json(field_)) + ":" + valueText_});
    }

    // Inner objects close before outer ones, so the edits are not in text order until sorted. The
    // output is then the untouched stretches with the edits between them.
    std::optional<std::string> result() {
        // An edit inside a member that another edit replaces is gone with it, as in the tree.
        std::sort(edits_.begin(), edits_.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
        std::string out;
        out.reserve(text_.size() + 64);
        std::size_t at = 0;
        for (const Edit& e : edits_) {
            // at is the end of the last replaced range, so an edit that starts before it lies
            // inside that range. One that starts exactly there is kept.
            if (e.begin < at) continue;
            out.append(text_.substr(at, e.begin - at));
            out += e.text;
            at = e.end;
        }
        out.append(text_.substr(at));
        return out;
    }

    // The length is tested first so that the comparison cannot read past the end. What follows the
    // word is not looked at here: "truex" passes, and run() then refuses the x.
    bool literal(const char* word) {
        const std::size_t n = std::strlen(word);
        if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }

    bool number() {
        tessarine_client::json_scan::Number n;
        return tessarine_client::json_scan::scanNumber(p_, end_, n) == tessarine_client::json_scan::Fault::none;
    }

    // A string at p_, checked as parseJson checks it; decoded into `out` when one is given.
    bool string(std::string* out) {
        return tessarine_client::json_scan::scanString(p_, end_, out) == tessarine_client::json_scan::Fault::none;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    std::string_view text_;
    const std::string& id_;
    const std::string& field_;
    std::string valueText_;
    std::vector<Frame> frames_;
    std::vector<Edit> edits_;
    bool opened_ = false;
};

}  // namespace

// Searches depth first and stops at the first node with the parent's id, so the child is added at
// most once. False means no such parent was found and the tree is unchanged.
bool insertIntoTree(Json& node, const std::string& parentId, const std::string& listName, const Json& child) {
    if (node.is_object()) {
        if (hasId(node, parentId)) {
            // Indexing creates the member as null if it is missing; the next line turns that, or
            // any other value that is not an array, into an empty list.
            Json& list = node[listName];
            if (!list.is_array()) list = Json::array();
            list.push_back(child);
            return true;
        }
        for (Json& value : node) {
            if (insertIntoTree(value, parentId, listName, child)) return true;
        }
    } else if (node.is_array()) {
        for (Json& item : node)
            if (insertIntoTree(item, parentId, listName, child)) return true;
    }
    return false;
}

// Takes nodes out of arrays that are members of an object. The root and an object held directly as
// a member stay even if their id matches. There is no early return, so repeated ids are removed
// throughout.
void removeFromTree(Json& node, const std::string& id) {
    if (node.is_object()) {
        for (Json& value : node) {
            if (value.is_array()) {
                Json kept = Json::array();
                // The id is tested before the item is moved out; the emptied array is then
                // replaced by the kept one.
                for (Json& item : value)
                    if (!hasId(item, id)) kept.push_back(std::move(item));
                value = std::move(kept);
                // Runs after the replacement, so only the kept items are searched.
                for (Json& item : value) removeFromTree(item, id);
            } else {
                removeFromTree(value, id);
            }
        }
    } else if (node.is_array()) {
        for (Json& item : node) removeFromTree(item, id);
    }
}

// Unlike the insertion, this goes on after a match and changes each node with the id, wherever it
// lies.
void patchFieldInTree(Json& node, const std::string& id, const std::string& field, const Json& value) {
    if (node.is_object()) {
        // Done before the loop, because adding a member during the iteration could invalidate its
        // iterator.
        if (hasId(node, id)) node[field] = value;
        for (Json& child : node) {
            patchFieldInTree(child, id, field, value);
        }
    } else if (node.is_array()) {
        for (Json& item : node) patchFieldInTree(item, id, field, value);
    }
}

// Works on the first object whose "parts" array holds at least one of the given ids, then stops.
// With parts a, b, c and the order c, x, a, the list becomes c with sortOrder 1, a with 3, then b
// as it was; the unknown x is skipped but still uses up number 2.
bool reorderPartsInTree(Json& node, const std::vector<std::string>& orderedIds) {
    const auto named = [&](const Json& item) {
        if (!item.is_object()) return false;
        const auto it = item.find("id");
        if (it == item.end() || !it->is_string()) return false;
        return std::find(orderedIds.begin(), orderedIds.end(), it->get_ref<const std::string&>()) != orderedIds.end();
    };
    if (node.is_object()) {
        const auto parts = node.find("parts");
        if (parts != node.end() && parts->is_array() && std::any_of(parts->begin(), parts->end(), named)) {
            // Holds copies, as the old array is read again below for the parts not named. If an id
            // occurs twice in it, the later part is the one kept.
            std::unordered_map<std::string, Json> byId;
            for (const Json& item : *parts)
                if (item.is_object() && item.contains("id") && item["id"].is_string())
                    byId[item["id"].get<std::string>()] = item;
            Json next = Json::array();
            for (std::size_t k = 0; k < orderedIds.size(); ++k) {
                const auto found = byId.find(orderedIds[k]);
                if (found == byId.end()) continue;
                Json part = found->second;
                part["sortOrder"] = static_cast<std::int64_t>(k + 1);
                next.push_back(std::move(part));
            }
            // Objects that were not named follow in their old order and keep their sortOrder;
            // items that are not objects are not carried over.
            for (const Json& item : *parts)
                if (item.is_object() && !named(item)) next.push_back(item);
            *parts = std::move(next);
            return true;
        }
        for (Json& value : node) {
            if (reorderPartsInTree(value, orderedIds)) return true;
        }
    } else if (node.is_array()) {
        for (Json& item : node)
            if (reorderPartsInTree(item, orderedIds)) return true;
    }
    return false;
}

// Moves a scene within its own list only, back for negative steps and forward for positive ones.
// True means the scene was found, even if it was already at the end and stayed there.
bool moveSceneInTree(Json& node, const std::string& sceneId, int steps) {
    if (node.is_object()) {
        const auto scenes = node.find("scenes");
        if (scenes != node.end() && scenes->is_array()) {
            auto& list = *scenes;
            const auto at = std::find_if(list.begin(), list.end(), [&](const Json& item) {
                if (!item.is_object()) return false;
                const auto id = item.find("id");
                return id != item.end() && id->is_string() && id->get_ref<const std::string&>() == sceneId;
            });
            if (at != list.end()) {
                const auto from = static_cast<std::ptrdiff_t>(at - list.begin());
                // The scene was found, so the list is not empty and the upper bound is at least 0,
                // as clamp requires. In a list of 3, index 2 with -5 steps lands on 0.
                const auto to = std::clamp<std::ptrdiff_t>(from + steps, 0, std::ptrdiff_t(list.size()) - 1);
                Json moved = std::move(list[std::size_t(from)]);
                // The target is an index into the list without the scene: moving a by 1 in a, b, c
                // leaves b, c and inserts at 1, giving b, a, c. begin() is taken afresh for the
                // insertion, since erasing may invalidate iterators.
                list.erase(list.begin() + from);
                list.insert(list.begin() + to, std::move(moved));
                std::int64_t position = 0;
                // The whole list is renumbered, as a move shifts its neighbours too. sortOrder
                // counts from 0 and sceneNumber from 1; items that are not objects keep their
                // place but take no number.
                for (Json& item : list) {
                    if (!item.is_object()) continue;
                    item["sortOrder"] = position;
                    item["sceneNumber"] = position + 1;
                    ++position;
                }
                return true;
            }
        }
        for (Json& value : node)
            if (moveSceneInTree(value, sceneId, steps)) return true;
    } else if (node.is_array()) {
        for (Json& item : node)
            if (moveSceneInTree(item, sceneId, steps)) return true;
    }
    return false;
}

namespace {

// The author's cached tree: its store, key and text; nothing without an author or a tree.
struct CachedTreeText {
    std::shared_ptr<CacheStore> store;
    std::string key;
    std::string text;
};

std::optional<CachedTreeText> cachedTreeText(ProviderContainer& scope) {
    const WriteQueueServices services = scope.read(writeQueueServicesProvider);
    // authorId may be an empty function, which would throw if called, so it is tested first.
    const auto author = services.authorId ? services.authorId() : std::nullopt;
    if (!author) return std::nullopt;
    auto store = scope.read(cacheStoreProvider);
    std::string key = CK::currentProject(*author);
    auto text = store->get(key);
    if (!text) return std::nullopt;
    return CachedTreeText{std::move(store), std::move(key), std::move(*text)};
}

// The store is written only after parsing, the change and the dump have all succeeded. An
// exception from any of them, the change included, is logged and not passed on, so callers get no
// sign of it.
void patchDecoded(const CachedTreeText& cached, const std::function<void(Json&)>& change) {
    try {
        Json tree = tessarine_client::parseJson(cached.text);
        // A root that is not an object is left alone, without a warning.
        if (!tree.is_object()) return;
        change(tree);
        cached.store->put(cached.key, tessarine_client::dumpJson(tree));
    } catch (const std::exception& e) {
        // The queued write still brings the server up to date; the tree is left as it was.
        qWarning().noquote() << QStringLiteral("Cached project tree not patched: ") + QString::fromUtf8(e.what());
    }
}

}  // namespace

std::optional<std::string> patchFieldInText(std::string_view text, const std::string& id, const std::string& field,
                                            const Json& value) {
    // An object or array could itself hold a node with the same id, which the decoded walk would
    // enter and patch as well. The scan never looks inside the new value, so such values go the
    // long way.
    if (value.is_structured() || value.is_binary()) return std::nullopt;
    return FieldPatcher(text, id, field, tessarine_client::dumpJson(value)).run();
}

// The change can be anything, so this way always decodes the tree.
void patchCachedTree(ProviderContainer& scope, const std::function<void(Json&)>& change) {
    if (const auto cached = cachedTreeText(scope)) patchDecoded(*cached, change);
}

void patchFieldInCachedTree(ProviderContainer& scope, const std::string& id, const std::string& field,
                            const Json& value) {
    const auto cached = cachedTreeText(scope);
    if (!cached) return;
    // A result, even one equal to the old text, settles the matter. Only an empty one leads on to
    // the full decode below.
    if (const auto patched = patchFieldInText(cached->text, id, field, value)) {
        // Equal text means the id was not found or the value was already there, and the write is
        // spared.
        if (*patched != cached->text) cached->store->put(cached->key, *patched);
        return;
    }
    // The lambda holds references to the arguments, which is enough because patchDecoded calls it
    // before returning.
    patchDecoded(*cached, [&](Json& tree) { patchFieldInTree(tree, id, field, value); });
}

}  // namespace tessarine_studio
