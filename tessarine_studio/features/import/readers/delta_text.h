#pragma once

// Small helpers the readers share for the Delta JSON they produce and count.

#include <QString>

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessarine_studio::delta_text {

using Ops = nlohmann::ordered_json;

// One insert op: "insert" first, "attributes" only when a flag is on, keys in this order.
void appendInsert(Ops& ops, const QString& text, bool bold = false, bool italic = false, bool underline = false,
                  bool strike = false);
// The line end of a list item: "list" is "ordered" or "bullet", "indent" its depth when nested.
void appendListLineEnd(Ops& ops, bool ordered, int indent);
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
    // The line end of a list item, as appendListLineEnd writes it; it never joins another insert.
    void listLineEnd(bool ordered, int indent);
    // The JSON list; the writer is empty afterwards.
    QString finish();

private:
    // Starts a new insert unless this text joins the open one.
    void join(bool lineEnd, int flags);
    void takeCarry();
    // Ends the open insert with its attributes.
    void close();
    // The text goes into the open insert as it comes, escaped: it is held once, as JSON.
    void append(std::string_view utf8);
    std::string out_ = "[";
    // A high surrogate at the end of an insert: its low half may open the next one.
    char16_t carry_ = 0;
    int openFlags_ = -1;  // -1: no insert is open
    bool openLineEnd_ = false;
};
QString toQString(const std::string& utf8);

// Counts over the text inserts of a Delta JSON list, UTF-16 code units; 0 when not a list.
struct Counts {
    int words = 0;
    int chars = 0;
};
// Line ends count as white space for words and not at all for characters. The text is counted
// as it is read, never gathered.
Counts count(const QString& deltaJson);
// The inserts' text joined with no separator; none when the text is not a Delta JSON list.
std::optional<QString> joinedText(const QString& deltaJson);
// Pieces between runs of white space. Characters for which `transparent` holds neither end a
// word nor make one (as if they were not there).
int wordsIn(QStringView text, bool (*transparent)(QChar) = nullptr);

}  // namespace tessarine_studio::delta_text
