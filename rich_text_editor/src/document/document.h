#pragma once

// The rich-text document: its tree of lines and blocks kept in step with its Delta, with history
// and change notifications.

#include "delta/delta.h"
#include "document/change_stream.h"
#include "document/history.h"
#include "document/nodes/block.h"
#include "document/nodes/leaf.h"
#include "document/nodes/line.h"
#include "document/offset_value.h"
#include "rules/rules.h"

#include <deque>
#include <memory>
#include <optional>

namespace rich_text_editor {

// Where one change touched the content: [start, oldEnd) before it became [start, newEnd).
// Views relay out only what lies in such a range; nodes outside it keep their content.
struct ChangeRange {
    int start = 0;
    int oldEnd = 0;
    int newEnd = 0;
    // `next`, made after this one, folded in: one range in this one's coordinates before.
    ChangeRange then(const ChangeRange& next) const;
    static ChangeRange of(const Delta& change);
};

// A line and a leaf found by position; both absent when nothing was found.
struct SegmentLeafNode {
    Line* line = nullptr;
    Leaf* leaf = nullptr;
};

// The rich-text model of one editor: the content Delta (what is stored) and the node tree
// (what is laid out and queried), always changed together by compose().
class Document {
public:
    // The empty document: one empty line.
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Loads decoded Delta JSON; videos get the newlines they need around them.
    static std::unique_ptr<Document> fromJson(const Json& list);
    // Loads the Delta as it is.
    static std::unique_ptr<Document> fromDelta(const Delta& delta);
    // Forces newlines around video embeds.
    static Delta transform(const Delta& delta);
    // The same for a whole document (no base) or for a change to `base`, where what follows a
    // video may be the base's content rather than the next operation.
    static Delta forceVideoLines(const Delta& delta, const Delta* base);

    const Root& root() const { return *root_; }
    int length() const { return root_->length(); }
    // The content Delta (a cheap copy).
    Delta toDelta() const { return delta_; }

    Delta insert(int index, const LeafValue& data, int replaceLength = 0);
    Delta remove(int index, int length);
    Delta replace(int index, int length, const LeafValue& data);
    Delta replace(int index, int length, const Delta& data);
    Delta format(int index, int length, const Attribute& attribute);
    void compose(const Delta& delta, ChangeSource source);

    HistoryChanged undo();
    HistoryChanged redo();
    bool hasUndo() const { return history_.hasUndo(); }
    bool hasRedo() const { return history_.hasRedo(); }
    History& history() { return history_; }

    ChildQuery queryChild(int offset) const;
    SegmentLeafNode querySegmentLeafNode(int offset) const;
    Style collectStyle(int index, int length) const;
    std::vector<Style> collectAllStyles(int index, int length) const;
    std::vector<OffsetValue> collectAllIndividualStyleAndEmbed(int index, int length) const;
    std::vector<OffsetValue> collectAllStylesWithOffset(int index, int length) const;
    QString getPlainText(int index, int length) const;
    const QString& toPlainText() const;
    std::vector<int> search(const QString& text, bool caseSensitive, bool wholeWord) const;

    bool isEmpty() const;
    ChangeStream& changes() { return changes_; }
    // Counts the changes composed so far.
    quint64 revision() const { return revision_; }
    // The ranges touched since `revision`, folded into one; none when the log no longer reaches
    // that far back (the caller then treats everything as changed).
    std::optional<ChangeRange> changedSince(quint64 revision) const;
    // Ends the document: no more changes, no history.
    void close();

    // The rule list this document asks (shared by default).
    void setRules(const Rules* rules) { rules_ = rules; }

private:
    struct Unloaded {};
    explicit Document(Unloaded);
    void loadDocument(const Delta& delta);

    std::unique_ptr<Root> root_;
    Delta delta_;
    const Rules* rules_;
    ChangeStream changes_;
    History history_;
    mutable std::optional<QString> plainText_;
    quint64 revision_ = 0;
    std::deque<ChangeRange> changeLog_;  // the last ranges, newest last
};

}  // namespace rich_text_editor
