#pragma once

// Small helpers the readers share for the Delta JSON they produce and count.

#include <QString>

#include <nlohmann/json.hpp>

namespace tessarine_studio::delta_text {

using Ops = nlohmann::ordered_json;

// One insert op: "insert" first, "attributes" only when a flag is on, keys in this order.
void appendInsert(Ops& ops, const QString& text, bool bold = false, bool italic = false, bool underline = false,
                  bool strike = false);
// Compact JSON; a lone surrogate becomes U+FFFD instead of failing.
std::string dump(const Ops& ops);
QString toQString(const std::string& utf8);

// Counts over the text inserts of a Delta JSON list, UTF-16 code units; 0 when not a list.
struct Counts {
    int words = 0;
    int chars = 0;
    QString joined;  // the inserts joined with no separator
};
// Line ends count as white space for words and not at all for characters.
Counts count(const QString& deltaJson);
// Pieces between runs of white space.
int wordsIn(QStringView text);

}  // namespace tessarine_studio::delta_text
