/*
 * Turns stored scene text into an editor document and counts its words and characters.
 * parseRichDocument tries Delta JSON first, then the joined text of its inserts, and treats
 * anything that is not a JSON array as plain text. The counts and the test for blank content share
 * one notion of whitespace.
 */
#include "features/structure/parse_rich_document.h"

#include "delta/delta.h"
#include "delta/json.h"
#include "document/document.h"

namespace tessarine_studio {

namespace rte = rich_text_editor;

namespace {

// The whitespace a split at "\s+" breaks on: the Unicode spaces and the byte-order mark.
bool isBreakingSpace(QChar c) { return c.isSpace() || c == QChar(0xFEFF); }

// The result points into the caller's text, which must outlive it. Text that is all whitespace
// gives an empty view.
QStringView trimmedView(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBreakingSpace(text[begin])) ++begin;
    while (end > begin && isBreakingSpace(text[end - 1])) --end;
    return text.sliced(begin, end - begin);
}

std::unique_ptr<rte::Document> plainDocument(QString text) {
    if (text.isEmpty()) return std::make_unique<rte::Document>();
    // A Delta document ends with a newline, so "abc" is inserted as "abc\n".
    if (!text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    rte::Delta delta;
    delta.insert(std::move(text));
    return rte::Document::fromDelta(delta);
}

bool endsWithNewlineInsert(const rte::Json& op) {
    if (!op.is_object()) return false;
    const auto it = op.find("insert");
    if (it == op.end() || !it->is_string()) return false;
    const std::string& s = it->get_ref<const std::string&>();
    return !s.empty() && s.back() == '\n';
}

}  // namespace

std::unique_ptr<rte::Document> parseRichDocument(const QString& text) {
    if (trimmedView(text).isEmpty()) return std::make_unique<rte::Document>();
    const rte::Json decoded = rte::Json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
    // Prose fails to parse and is discarded; a scene reading just 42 is valid JSON but no array.
    // Both are shown as typed.
    if (decoded.is_discarded() || !decoded.is_array()) return plainDocument(text);
    if (!decoded.empty()) {
        rte::Json ops = decoded;
        // The closing newline is added as an insert of its own, so the attributes of the last one
        // do not spread to it.
        if (!endsWithNewlineInsert(ops.back())) ops.push_back(rte::Json{{"insert", "\n"}});
        try {
            return rte::Document::fromJson(ops);
        } catch (...) {
            // Shown as the text of its inserts below.
        }
    }
    QString joined;
    for (const rte::Json& op : decoded) {
        // Embeds and malformed entries are dropped, and an empty array ends as an empty document.
        if (!op.is_object()) continue;
        const auto it = op.find("insert");
        if (it != op.end() && it->is_string()) joined += QString::fromStdString(it->get<std::string>());
    }
    return plainDocument(std::move(joined));
}

// A word is counted at its first character, so "a  b\n" gives 2 and trailing space adds nothing.
int countWords(QStringView text) {
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        if (isBreakingSpace(c)) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

// Counts UTF-16 units: " a b\n" gives 2, while a character outside the basic plane counts twice.
int countCharacters(QStringView text) {
    const QStringView trimmed = trimmedView(text);
    int count = 0;
    for (const QChar c : trimmed)
        if (c != QLatin1Char(' ')) ++count;
    return count;
}

}  // namespace tessarine_studio
