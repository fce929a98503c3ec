#include "features/import/readers/delta_text.h"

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

std::string dump(const Ops& ops) { return ops.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

void DeltaWriter::insert(QStringView text, bool bold, bool italic, bool underline, bool strike) {
    if (text.isEmpty()) return;
    const int flags = (bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0) | (strike ? 8 : 0);
    // Line ends stay inserts of their own, as the readers have always written them.
    const bool lineEnd = text == u"\n";
    if (flags != pendingFlags_ || lineEnd || pendingLineEnd_) flush();
    pendingLineEnd_ = lineEnd;
    pendingFlags_ = flags;
    pending_ += text;
}

void DeltaWriter::flush() {
    if (pendingFlags_ < 0) return;
    if (out_.size() > 1) out_ += ',';
    // The escapes nlohmann's dump writes, so both forms are the same bytes.
    out_ += "{\"insert\":\"";
    const QByteArray utf8 = pending_.toUtf8();
    out_.reserve(out_.size() + std::size_t(utf8.size()) + 64);
    const char* p = utf8.constData();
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
    out_ += '"';
    if (pendingFlags_) {
        out_ += ",\"attributes\":{";
        bool first = true;
        for (const auto& [bit, name] : {std::pair{1, "bold"}, {2, "italic"}, {4, "underline"}, {8, "strike"}}) {
            if (!(pendingFlags_ & bit)) continue;
            if (!first) out_ += ',';
            out_ += '"';
            out_ += name;
            out_ += "\":true";
            first = false;
        }
        out_ += '}';
    }
    out_ += '}';
    pending_.clear();
    pendingFlags_ = -1;
    pendingLineEnd_ = false;
}

QString DeltaWriter::finish() {
    flush();
    out_ += ']';
    QString result = toQString(out_);
    out_ = "[";
    return result;
}

QString toQString(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

int wordsIn(QStringView text) {
    int words = 0;
    bool inWord = false;
    for (QChar c : text) {
        if (c.isSpace()) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

namespace {

// Collects the text inserts while the JSON is read, without building its tree: a Delta of a
// million ops costs its text, not a million objects.
class InsertCollector : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit InsertCollector(Counts& out) : out_(out) {}

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool string(string_t& text) override {
        if (depth_ == 2 && inOp_ && key_ == "insert") {
            const QString t = toQString(text);
            out_.chars += int(t.size() - t.count(u'\n'));
            out_.joined += t;
        }
        return value();
    }
    bool start_object(std::size_t) override {
        ++depth_;
        inOp_ = depth_ == 2 && inList_;
        key_.clear();
        return true;
    }
    bool end_object() override {
        --depth_;
        key_.clear();
        return true;
    }
    bool start_array(std::size_t) override {
        if (++depth_ == 1) inList_ = true;
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool key(string_t& name) override {
        if (depth_ == 2) key_ = name;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool value() {
        if (depth_ == 2) key_.clear();
        return true;
    }

    Counts& out_;
    int depth_ = 0;
    bool inList_ = false;
    bool inOp_ = false;
    std::string key_;
};

}  // namespace

Counts count(const QString& deltaJson) {
    Counts out;
    const QByteArray utf8 = deltaJson.toUtf8();
    // Only a JSON list counts; anything else (or a broken text) counts nothing.
    qsizetype first = 0;
    while (first < utf8.size() && QChar::isSpace(uchar(utf8[first]))) ++first;
    if (first >= utf8.size() || utf8[first] != '[') return out;
    Counts collected;
    InsertCollector collector(collected);
    if (!nlohmann::json::sax_parse(utf8.constBegin(), utf8.constEnd(), &collector)) return out;
    collected.words = wordsIn(collected.joined);
    return collected;
}

}  // namespace tessarine_studio::delta_text
