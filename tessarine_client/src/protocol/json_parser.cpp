// The JSON reader behind parseJson: the same values, kinds and key order as the library's own
// parser, at about twice its speed (texts are copied in runs, not character by character), and
// without recursion. Nesting is still capped: copying or writing a value recurses once per level,
// so a hostile text nested a hundred thousand deep would exhaust the stack later on.
#include "protocol/json.h"

#include "protocol/errors.h"
#include "protocol/json_scan.h"

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessarine_client {

namespace {

constexpr std::size_t kMaxNesting = 512;

class Reader {
public:
    Reader(const char* begin, const char* end) : begin_(begin), p_(begin), end_(end) {}

    Json read() {
        // A UTF-8 byte order mark is skipped.
        if (end_ - p_ >= 3 && static_cast<unsigned char>(p_[0]) == 0xEF && static_cast<unsigned char>(p_[1]) == 0xBB &&
            static_cast<unsigned char>(p_[2]) == 0xBF)
            p_ += 3;
        Json root;
        std::vector<Json*> open;  // containers whose closing bracket is still to come
        Json* slot = &root;
        for (;;) {
            skipSpace();
            bool done = readValue(slot, open);
            while (done) {
                if (open.empty()) {
                    skipSpace();
                    if (p_ != end_) fail("unexpected text after the value");
                    return root;
                }
                Json* top = open.back();
                skipSpace();
                if (p_ == end_) fail("unexpected end of text");
                const char c = *p_++;
                if (top->is_object()) {
                    if (c == '}') {
                        leave(open);
                        continue;
                    }
                    if (c != ',') fail("expected ',' or '}'");
                    slot = member(*top);
                } else {
                    if (c == ']') {
                        leave(open);
                        continue;
                    }
                    if (c != ',') fail("expected ',' or ']'");
                    slot = &top->get_ref<Json::array_t&>().emplace_back();
                }
                done = false;
            }
        }
    }

private:
    [[noreturn]] void fail(const char* what) const {
        throw FormatError(std::string("Invalid JSON: ") + what + " at byte " + std::to_string(p_ - begin_));
    }

    void enter(std::vector<Json*>& open, Json* container) {
        if (open.size() >= kMaxNesting) fail("nested deeper than 512 levels");
        open.push_back(container);
        keys_.emplace_back();
    }

    void leave(std::vector<Json*>& open) {
        open.pop_back();
        keys_.pop_back();
    }

    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // Reads one value into `slot`. Returns false when it opened a container whose first element
    // or member is now to be read into `slot` (which then points into it).
    bool readValue(Json*& slot, std::vector<Json*>& open) {
        if (p_ == end_) fail("unexpected end of text");
        switch (*p_) {
            case '{': {
                ++p_;
                *slot = Json(Json::value_t::object);
                skipSpace();
                if (p_ != end_ && *p_ == '}') {
                    ++p_;
                    return true;
                }
                enter(open, slot);
                slot = member(*slot);
                return false;
            }
            case '[': {
                ++p_;
                *slot = Json(Json::value_t::array);
                skipSpace();
                if (p_ != end_ && *p_ == ']') {
                    ++p_;
                    return true;
                }
                enter(open, slot);
                slot = &slot->get_ref<Json::array_t&>().emplace_back();
                return false;
            }
            case '"': {
                std::string s;
                readString(s);
                *slot = std::move(s);
                return true;
            }
            case 't':
                literal("true");
                *slot = true;
                return true;
            case 'f':
                literal("false");
                *slot = false;
                return true;
            case 'n':
                literal("null");
                *slot = nullptr;
                return true;
            default:
                readNumber(*slot);
                return true;
        }
    }

    // Reads `"key" :` and gives the slot of that member; a repeated key keeps its first place
    // and takes the last value, as the library does.
    Json* member(Json& object) {
        skipSpace();
        if (p_ == end_ || *p_ != '"') fail("expected a key");
        std::string key;
        readString(key);
        skipSpace();
        if (p_ == end_ || *p_ != ':') fail("expected ':'");
        ++p_;
        auto& members = object.get_ref<Json::object_t&>();
        // Small objects are searched in place; a large one gets an index, so that many keys take
        // linear time instead of comparing each with every earlier one.
        std::unique_ptr<std::unordered_map<std::string, std::size_t>>& index = keys_.back();
        if (!index && members.size() >= kIndexFrom) {
            index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            for (std::size_t i = 0; i < members.size(); ++i) index->emplace((members.begin() + static_cast<std::ptrdiff_t>(i))->first, i);
        }
        if (index) {
            auto [at, added] = index->emplace(key, members.size());
            if (!added) {
                Json& value = (members.begin() + static_cast<std::ptrdiff_t>(at->second))->second;
                value = nullptr;
                return &value;
            }
        } else {
            for (auto& m : members) {
                if (m.first == key) {
                    m.second = nullptr;
                    return &m.second;
                }
            }
        }
        return &members.emplace_back(std::move(key), nullptr).second;
    }

    void literal(const char* word) {
        const std::size_t n = std::strlen(word);
        if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) fail("invalid literal");
        p_ += n;
    }

    void readNumber(Json& out) {
        json_scan::Number n;
        if (const auto fault = json_scan::scanNumber(p_, end_, n); fault != json_scan::Fault::none)
            fail(json_scan::text(fault));
        std::visit([&](auto v) { out = v; }, n);
    }

    void readString(std::string& s) {
        if (const auto fault = json_scan::scanString(p_, end_, &s); fault != json_scan::Fault::none)
            fail(json_scan::text(fault));
    }

    static constexpr std::size_t kIndexFrom = 32;

    const char* begin_;
    const char* p_;
    const char* end_;
    // For each open container, the index of its keys once it has many (objects only).
    std::vector<std::unique_ptr<std::unordered_map<std::string, std::size_t>>> keys_;
};

}  // namespace

Json parseJson(std::string_view text) { return Reader(text.data(), text.data() + text.size()).read(); }

}  // namespace tessarine_client
