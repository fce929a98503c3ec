#include "features/import/readers/delta_text.h"

#include "features/import/readers/utf8.h"

#include <QByteArray>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace tessarine_studio::delta_text {

void appendInsert(Ops& ops, const QString& text, bool bold, bool italic, bool underline, bool strike) {
    Ops op = Ops::object();
    op["insert"] = text.toStdString();
    if (bold || italic || underline || strike) {
        Ops attributes = Ops::object();
        if (bold) attributes["bold"] = true;
        if (italic) attributes["italic"] = true;
        if (underline) attributes["underline"] = true;
        if (strike) attributes["strike"] = true;
        op["attributes"] = std::move(attributes);
    }
    ops.push_back(std::move(op));
}

void appendListLineEnd(Ops& ops, bool ordered, int indent) {
    Ops attributes = Ops::object();
    attributes["list"] = ordered ? "ordered" : "bullet";
    if (indent > 0) attributes["indent"] = indent;
    ops.push_back(Ops{{"insert", "\n"}, {"attributes", std::move(attributes)}});
}

std::string dump(const Ops& ops) { return ops.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

namespace {
int flagsOf(bool bold, bool italic, bool underline, bool strike) {
    return (bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0) | (strike ? 8 : 0);
}
}  // namespace

void DeltaWriter::join(bool lineEnd, int flags) {
    // Line ends stay inserts of their own, as the readers have always written them.
    if (flags == openFlags_ && !lineEnd && !openLineEnd_) return;
    close();
    if (out_.size() > 1) out_ += ',';
    out_ += "{\"insert\":\"";
    openLineEnd_ = lineEnd;
    openFlags_ = flags;
}

void DeltaWriter::takeCarry() {
    if (!carry_) return;
    // Alone it is what the conversion makes of a lone surrogate.
    append(QStringView(&carry_, 1).toUtf8().toStdString());
    carry_ = 0;
}

void DeltaWriter::insert(QStringView text, bool bold, bool italic, bool underline, bool strike) {
    if (text.isEmpty()) return;
    join(text == u"\n", flagsOf(bold, italic, underline, strike));
    if (carry_) {
        if (QChar::isLowSurrogate(text.front().unicode())) {
            const char16_t pair[2] = {carry_, text.front().unicode()};
            append(QStringView(pair, 2).toUtf8().toStdString());
            carry_ = 0;
            text = text.sliced(1);
        } else {
            takeCarry();
        }
    }
    if (!text.isEmpty() && QChar::isHighSurrogate(text.back().unicode())) {
        carry_ = text.back().unicode();
        text.chop(1);
    }
    const QByteArray utf8 = text.toUtf8();
    append(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

void DeltaWriter::insertUtf8(std::string_view text, bool bold, bool italic, bool underline, bool strike) {
    if (text.empty()) return;
    join(text == "\n", flagsOf(bold, italic, underline, strike));
    takeCarry();
    append(text);
}

void DeltaWriter::append(std::string_view utf8) {
    // The escapes nlohmann's dump writes, so both forms are the same bytes.
    const char* p = utf8.data();
    const char* const e = p + utf8.size();
    while (p < e) {
        // Copy the stretch that needs no escape in one go.
        const char* q = p;
        while (q < e && static_cast<unsigned char>(*q) >= 0x20 && *q != '"' && *q != '\\') ++q;
        out_.append(p, std::size_t(q - p));
        if (q >= e) break;
        const auto c = static_cast<unsigned char>(*q);
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\b': out_ += "\\b"; break;
            case '\f': out_ += "\\f"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default: {
                static const char hex[] = "0123456789abcdef";
                out_ += "\\u00";
                out_ += hex[c >> 4];
                out_ += hex[c & 15];
            }
        }
        p = q + 1;
    }
}

void DeltaWriter::close() {
    if (openFlags_ < 0) return;
    takeCarry();
    out_ += '"';
    if (openFlags_) {
        out_ += ",\"attributes\":{";
        bool first = true;
        for (const auto& [bit, name] : {std::pair{1, "bold"}, {2, "italic"}, {4, "underline"}, {8, "strike"}}) {
            if (!(openFlags_ & bit)) continue;
            if (!first) out_ += ',';
            out_ += '"';
            out_ += name;
            out_ += "\":true";
            first = false;
        }
        out_ += '}';
    }
    out_ += '}';
    openFlags_ = -1;
    openLineEnd_ = false;
}

void DeltaWriter::listLineEnd(bool ordered, int indent) {
    close();
    if (out_.size() > 1) out_ += ',';
    out_ += ordered ? R"({"insert":"\n","attributes":{"list":"ordered")" : R"({"insert":"\n","attributes":{"list":"bullet")";
    if (indent > 0) out_ += ",\"indent\":" + std::to_string(indent);
    out_ += "}}";
}

QString DeltaWriter::finish() {
    close();
    out_ += ']';
    QString result = toQString(out_);
    std::string("[").swap(out_);  // the text's memory goes with it
    return result;
}

QString toQString(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

namespace {
// Most text is ASCII: its white space is decided here, the rest by the character tables.
bool isSpace(char32_t c) { return c < 0x80 ? (c == U' ' || (c >= 0x09 && c <= 0x0D)) : QChar::isSpace(c); }
}  // namespace

int wordsIn(QStringView text, bool (*transparent)(QChar)) {
    int words = 0;
    bool inWord = false;
    const char16_t* const end = text.utf16() + text.size();
    for (const char16_t* p = text.utf16(); p < end; ++p) {
        const char16_t c = *p;
        if (transparent && transparent(QChar(c))) continue;
        if (isSpace(c)) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

namespace {

// Where the scanner puts the inserts' text: stretches of ASCII, whole UTF-8 sequences of the
// input, and characters decoded from escapes.
class Joiner {
public:
    void ascii(const char* p, std::size_t n) { text_.append(p, qsizetype(n)); }
    void sequence(const char* p, std::size_t n, char32_t) { text_.append(p, qsizetype(n)); }
    void character(char32_t c) { appendUtf8(text_, c); }
    QByteArray& text() { return text_; }

private:
    QByteArray text_;
};

class Counter {
public:
    void ascii(const char* p, std::size_t n) {
        for (const char* const e = p + n; p < e; ++p) character(char32_t(static_cast<unsigned char>(*p)));
    }
    void sequence(const char*, std::size_t, char32_t c) { character(c); }
    void character(char32_t c) {
        if (c != U'\n') counts_.chars += c >= 0x10000 ? 2 : 1;
        if (isSpace(c)) {
            inWord_ = false;
        } else if (!inWord_) {
            inWord_ = true;
            ++counts_.words;
        }
    }
    Counts counts() const { return counts_; }

private:
    Counts counts_;
    bool inWord_ = false;
};

// Reads a Delta JSON list in one pass over its bytes, handing only the text of the inserts (the
// "insert" strings of the list's objects) to the sink. It checks the whole text as JSON, as a full
// parser would, so a broken text counts nothing; it builds no tree and copies no string, so a
// 50 MB paragraph costs its text and a million ops no objects.
template <class Sink>
class InsertScanner {
public:
    InsertScanner(const char* begin, const char* end, Sink& sink) : p_(begin), end_(end), sink_(sink) {}

    // False when the text is not JSON or not a list (the sink may have had some of it).
    bool run() {
        skipSpace();
        if (p_ >= end_ || *p_ != '[') return false;
        if (!value()) return false;
        skipSpace();
        // A NUL ends the text, as it ends a C string.
        return p_ == end_ || *p_ == '\0';
    }

private:
    void skipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }

    // The whole value at p_ (the list is depth 1, its ops 2). Containers nest through an explicit
    // stack, so deep input cannot exhaust the call stack.
    bool value() {
        std::vector<char> open;  // '[' or '{' of each container entered from here
        bool insertKey = false;
        for (;;) {
            skipSpace();
            if (p_ >= end_) return false;
            const bool isInsert = open.size() == 2 && open.back() == '{' && insertKey;
            switch (*p_) {
                case '[':
                case '{': {
                    const char c = *p_++;
                    open.push_back(c);
                    skipSpace();
                    const char close = c == '[' ? ']' : '}';
                    if (p_ < end_ && *p_ == close) {
                        ++p_;
                        open.pop_back();
                        break;
                    }
                    if (c == '{' && !key(int(open.size()), insertKey)) return false;
                    continue;
                }
                case '"':
                    if (!string(isInsert ? &sink_ : nullptr)) return false;
                    break;
                case 't':
                    if (!literal("true")) return false;
                    break;
                case 'f':
                    if (!literal("false")) return false;
                    break;
                case 'n':
                    if (!literal("null")) return false;
                    break;
                default:
                    if (!number()) return false;
            }
            // After a value: the container's next item, or its end (perhaps several ends).
            for (;;) {
                if (open.empty()) return true;
                skipSpace();
                if (p_ >= end_) return false;
                const char close = open.back() == '[' ? ']' : '}';
                if (*p_ == close) {
                    ++p_;
                    open.pop_back();
                    continue;
                }
                if (*p_ != ',') return false;
                ++p_;
                if (open.back() == '{' && !key(int(open.size()), insertKey)) return false;
                break;
            }
        }
    }

    // A member's name and its colon; `insertKey` tells whether it is "insert".
    bool key(int objectDepth, bool& insertKey) {
        skipSpace();
        if (p_ >= end_ || *p_ != '"') return false;
        // The plain spelling is told without decoding; an escaped one is decoded.
        insertKey = objectDepth == 2 && std::size_t(end_ - p_) > 8 && std::memcmp(p_, "\"insert\"", 8) == 0;
        if (insertKey) {
            p_ += 8;
        } else {
            const bool escaped = objectDepth == 2 && std::memchr(p_ + 1, '\\', std::min<std::size_t>(std::size_t(end_ - p_ - 1), 64));
            if (!escaped) {
                if (!string(nullptr)) return false;
            } else {
                Joiner name;
                if (!InsertScanner<Joiner>(p_, end_, name).stringAt(p_)) return false;
                insertKey = name.text() == "insert";
            }
        }
        skipSpace();
        if (p_ >= end_ || *p_ != ':') return false;
        ++p_;
        return true;
    }

    bool literal(const char* word) {
        const std::size_t n = std::strlen(word);
        if (std::size_t(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }

    bool number() {
        auto digits = [this] {
            const char* from = p_;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
            return p_ > from;
        };
        if (p_ < end_ && *p_ == '-') ++p_;
        if (p_ < end_ && *p_ == '0') {
            ++p_;
        } else if (!digits()) {
            return false;
        }
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            if (!digits()) return false;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!digits()) return false;
        }
        return true;
    }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    std::optional<char32_t> hex4() {
        if (end_ - p_ < 4) return std::nullopt;
        char32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexValue(p_[i]);
            if (h < 0) return std::nullopt;
            v = v * 16 + char32_t(h);
        }
        p_ += 4;
        return v;
    }

    // The length of a well-formed UTF-8 sequence at p_ (lead byte of 0x80 and above), or 0.
    std::size_t utf8Sequence() const {
        const auto* u = reinterpret_cast<const unsigned char*>(p_);
        const std::size_t left = std::size_t(end_ - p_);
        auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
            return i < left && u[i] >= lo && u[i] <= hi;
        };
        const unsigned char b = u[0];
        if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
        if (b == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
        if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return cont(1) && cont(2) ? 3 : 0;
        if (b == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
        if (b == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
        if (b >= 0xF1 && b <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
        if (b == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
        return 0;
    }

public:
    // Reads the string that `at` opens into the sink; `at` moves past it.
    bool stringAt(const char*& at) {
        p_ = at;
        const bool ok = string(&sink_);
        at = p_;
        return ok;
    }

private:
    // A string at p_ (on its opening quote); its text goes to `out` when given.
    bool string(Sink* out) {
        ++p_;
        for (;;) {
            // The stretch that needs no decoding is handed over in one go.
            const char* from = p_;
            while (p_ < end_ && static_cast<unsigned char>(*p_) >= 0x20 && static_cast<unsigned char>(*p_) < 0x80 &&
                   *p_ != '"' && *p_ != '\\')
                ++p_;
            if (out && p_ > from) out->ascii(from, std::size_t(p_ - from));
            if (p_ >= end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                const std::size_t n = utf8Sequence();
                if (n == 0) return false;
                if (out) out->sequence(p_, n, decodedSequence(n));
                p_ += n;
                continue;
            }
            // A backslash.
            ++p_;
            if (p_ >= end_) return false;
            const char e = *p_++;
            char32_t decoded = 0;
            switch (e) {
                case '"': decoded = '"'; break;
                case '\\': decoded = '\\'; break;
                case '/': decoded = '/'; break;
                case 'b': decoded = '\b'; break;
                case 'f': decoded = '\f'; break;
                case 'n': decoded = '\n'; break;
                case 'r': decoded = '\r'; break;
                case 't': decoded = '\t'; break;
                case 'u': {
                    const auto unit = hex4();
                    if (!unit) return false;
                    decoded = *unit;
                    if (decoded >= 0xDC00 && decoded <= 0xDFFF) return false;
                    if (decoded >= 0xD800 && decoded <= 0xDBFF) {
                        // A high surrogate stands only before a low one.
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                        p_ += 2;
                        const auto low = hex4();
                        if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
                        decoded = 0x10000 + ((decoded - 0xD800) << 10) + (*low - 0xDC00);
                    }
                    break;
                }
                default:
                    return false;
            }
            if (out) out->character(decoded);
        }
    }

    // The character of the well-formed sequence of `n` bytes at p_.
    char32_t decodedSequence(std::size_t n) const {
        const auto* u = reinterpret_cast<const unsigned char*>(p_);
        char32_t c = u[0] & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
        for (std::size_t i = 1; i < n; ++i) c = (c << 6) | (u[i] & 0x3F);
        return c;
    }

    const char* p_;
    const char* const end_;
    Sink& sink_;
};

}  // namespace

Counts count(const QString& deltaJson) {
    const QByteArray utf8 = deltaJson.toUtf8();
    Counter counter;
    // Only a JSON list counts; anything else (or a broken text) counts nothing.
    if (!InsertScanner<Counter>(utf8.constBegin(), utf8.constEnd(), counter).run()) return {};
    return counter.counts();
}

std::optional<QString> joinedText(const QString& deltaJson) {
    const QByteArray utf8 = deltaJson.toUtf8();
    Joiner joiner;
    if (!InsertScanner<Joiner>(utf8.constBegin(), utf8.constEnd(), joiner).run()) return std::nullopt;
    return QString::fromUtf8(joiner.text());
}

}  // namespace tessarine_studio::delta_text
