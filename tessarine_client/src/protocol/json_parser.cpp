// The JSON reader behind parseJson: the same values, kinds and key order as the library's own
// parser, at about twice its speed (texts are copied in runs, not character by character), and
// without recursion. Nesting is still capped: copying or writing a value recurses once per level,
// so a hostile text nested a hundred thousand deep would exhaust the stack later on.
#include "protocol/json.h"

#include "protocol/errors.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace tessarine_client {

namespace {

constexpr std::size_t kMaxNesting = 512;

class Reader {
public:
    Reader(const char* begin, const char* end) : begin_(begin), p_(begin), end_(end) {}

    Json read() {
        // A UTF-8 byte order mark is skipped.
        if (end_ - p_ >= 3 && static_cast<unsigned char>(p_[0]) == 0xEF &&
            static_cast<unsigned char>(p_[1]) == 0xBB && static_cast<unsigned char>(p_[2]) == 0xBF)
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
                        open.pop_back();
                        continue;
                    }
                    if (c != ',') fail("expected ',' or '}'");
                    slot = member(*top);
                } else {
                    if (c == ']') {
                        open.pop_back();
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
        case 't': literal("true"); *slot = true; return true;
        case 'f': literal("false"); *slot = false; return true;
        case 'n': literal("null"); *slot = nullptr; return true;
        default: readNumber(*slot); return true;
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
        for (auto& m : members) {
            if (m.first == key) {
                m.second = nullptr;
                return &m.second;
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
        const char* start = p_;
        bool negative = false;
        if (p_ != end_ && *p_ == '-') {
            negative = true;
            ++p_;
        }
        if (p_ == end_ || *p_ < '0' || *p_ > '9') fail("invalid value");
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        }
        bool real = false;
        if (p_ != end_ && *p_ == '.') {
            real = true;
            ++p_;
            if (p_ == end_ || *p_ < '0' || *p_ > '9') fail("invalid number");
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            real = true;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || *p_ < '0' || *p_ > '9') fail("invalid number");
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        }
        if (!real) {
            if (negative) {
                std::int64_t v = 0;
                if (std::from_chars(start, p_, v).ec == std::errc()) {
                    out = v;
                    return;
                }
            } else {
                std::uint64_t v = 0;
                if (std::from_chars(start, p_, v).ec == std::errc()) {
                    out = v;
                    return;
                }
            }
            // Too large for 64 bits: a real number, as the library reads it.
        }
        double d = 0;
        const auto r = std::from_chars(start, p_, d);
        if (r.ec != std::errc()) {
            const std::string text(start, p_);
            d = std::strtod(text.c_str(), nullptr);
        }
        if (!std::isfinite(d)) fail("number overflow");
        out = d;
    }

    static void appendUtf8(std::string& s, std::uint32_t cp) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::uint32_t hex4() {
        if (end_ - p_ < 4) fail("invalid \\u escape");
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<std::uint32_t>(c - 'A' + 10);
            else fail("invalid \\u escape");
        }
        return v;
    }

    // Checks one multi-byte UTF-8 sequence starting at p_ and returns its length.
    std::size_t utf8Length() const {
        const auto* u = reinterpret_cast<const unsigned char*>(p_);
        const std::size_t left = static_cast<std::size_t>(end_ - p_);
        auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
            return i < left && u[i] >= lo && u[i] <= hi;
        };
        const unsigned char c = u[0];
        if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
        if (c == 0xE0) return cont(1, 0xA0, 0xBF) && cont(2) ? 3 : 0;
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
        if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
        if (c == 0xF0) return cont(1, 0x90, 0xBF) && cont(2) && cont(3) ? 4 : 0;
        if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
        if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
        return 0;
    }

    void readString(std::string& s) {
        ++p_;  // the opening quote
        for (;;) {
            // A run of plain characters is copied at once.
            const char* run = p_;
            while (p_ != end_) {
                const auto c = static_cast<unsigned char>(*p_);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++p_;
            }
            s.append(run, p_);
            if (p_ == end_) fail("unterminated text");
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return;
            }
            if (c < 0x20) fail("control character in text");
            if (c >= 0x80) {
                const std::size_t n = utf8Length();
                if (n == 0) fail("invalid UTF-8 in text");
                s.append(p_, n);
                p_ += n;
                continue;
            }
            // An escape.
            ++p_;
            if (p_ == end_) fail("unterminated text");
            switch (*p_++) {
            case '"': s += '"'; break;
            case '\\': s += '\\'; break;
            case '/': s += '/'; break;
            case 'b': s += '\b'; break;
            case 'f': s += '\f'; break;
            case 'n': s += '\n'; break;
            case 'r': s += '\r'; break;
            case 't': s += '\t'; break;
            case 'u': {
                std::uint32_t cp = hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u') fail("lone surrogate in text");
                    p_ += 2;
                    const std::uint32_t low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF) fail("lone surrogate in text");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    fail("lone surrogate in text");
                }
                appendUtf8(s, cp);
                break;
            }
            default: fail("invalid escape in text");
            }
        }
    }

    const char* begin_;
    const char* p_;
    const char* end_;
};

}  // namespace

Json parseJson(std::string_view text) {
    return Reader(text.data(), text.data() + text.size()).read();
}

}  // namespace tessarine_client
