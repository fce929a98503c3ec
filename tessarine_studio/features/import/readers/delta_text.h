#pragma once

// Small helpers the readers share for the Delta JSON they produce and count.

#include <QString>

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessarine_studio::delta_text {

using Ops = nlohmann::ordered_json;

// One insert op: "insert" first, "attributes" only when a flag is on, keys in this order.
void appendInsert(Ops& ops, const QString& text, bool bold = false, bool italic = false, bool underline = false,
                  bool strike = false);
// Compact JSON; a lone surrogate becomes U+FFFD instead of failing.
std::string dump(const Ops& ops);

// Writes the same compact Delta JSON as appendInsert and dump, straight into one text, merging
// an insert into the one before when their attributes are equal (line ends stay apart), so a
// document of many short runs costs its text and not a JSON tree per run.
class DeltaWriter {
public:
    void insert(QStringView text, bool bold = false, bool italic = false, bool underline = false,
                bool strike = false);
    // The same for text already in UTF-8 (well-formed), without a trip through UTF-16.
    void insertUtf8(std::string_view text, bool bold = false, bool italic = false, bool underline = false,
                    bool strike = false);
    // The JSON list; the writer is empty afterwards.
    QString finish();

private:
    // Starts a new insert unless this text joins the pending one.
    void join(bool lineEnd, int flags);
    void takeCarry();
    void flush();
    std::string out_ = "[";
    std::string pending_;  // UTF-8
    // A high surrogate at the end of an insert: its low half may open the next one.
    char16_t carry_ = 0;
    int pendingFlags_ = -1;
    bool pendingLineEnd_ = false;
};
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
