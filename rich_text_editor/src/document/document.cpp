/*
 * Keeps a document's content as a Delta and as a node tree, and changes both in step. Loading
 * checks the Delta and builds the tree from it. Edits usually ask the rules for a change, and
 * compose then checks it, applies it to tree and Delta, logs its range and passes it to the
 * listeners and the history. The change log lets callers ask which range has changed since an
 * earlier revision.
 */
#include "document/document.h"

#include "delta/errors.h"

#include <algorithm>

namespace rich_text_editor {

namespace {

bool isVideo(const Operation& op) {
    return op.isEmbed() && op.embedData().is_object() && op.embedData().contains("video");
}

// The tree takes text or an embed object; anything else cannot be shown.
LeafValue leafValue(const Operation& op) {
    if (op.isText()) return op.text();
    if (!op.embedData().is_object()) {
        throw TypeError("A document insert must be text or an embed object: " + dumpJson(op.toJson()));
    }
    return Embeddable::fromJson(op.embedData());
}

Style styleOf(const Operation& op) { return op.hasAttributes() ? Style::fromJson(op.attributes()) : Style(); }

}  // namespace

// Leaves the content Delta unset, so whoever uses this constructor must fill delta_ and call
// loadDocument before the document is used.
Document::Document(Unloaded) : root_(std::make_unique<Root>()), rules_(&Rules::instance()) {}

Document::Document() : Document(Unloaded{}) {
    Delta empty;
    empty.insert(QStringLiteral("\n"));
    delta_ = empty;
    loadDocument(delta_);
}

Document::~Document() {
    // Released by hand so that the collection runs after the tree is gone; member destructors
    // would run only after this body.
    root_.reset();
    Node::collectGarbage();
}

std::unique_ptr<Document> Document::fromJson(const Json& list) {
    std::unique_ptr<Document> document(new Document(Unloaded{}));
    document->delta_ = transform(Delta::fromJson(list));
    document->loadDocument(document->delta_);
    return document;
}

// Takes the Delta as it is. Unlike fromJson it does not run transform, so no line breaks are added
// around videos.
std::unique_ptr<Document> Document::fromDelta(const Delta& delta) {
    std::unique_ptr<Document> document(new Document(Unloaded{}));
    document->delta_ = delta;
    document->loadDocument(document->delta_);
    return document;
}

Delta Document::transform(const Delta& delta) { return forceVideoLines(delta, nullptr); }

// Puts line breaks around videos. Without `base` the Delta is a whole document: "a", video, "\n"
// becomes "a\n", video, "\n\n". With `base` it is a change, and what follows a video may have to
// be looked up in the existing content.
Delta Document::forceVideoLines(const Delta& delta, const Delta* base) {
    bool hasVideo = false;
    for (const auto& op : delta) {
        if (isVideo(op)) {
            hasVideo = true;
            break;
        }
    }
    // Deltas are always kept merged, so without a video the result equals the input.
    if (!hasVideo) return delta;
    const std::vector<Operation> ops = delta.operations();
    Delta result;
    const QString newline = QStringLiteral("\n");
    auto startsLine = [](const Operation& op) { return op.isText() && op.text().startsWith(QLatin1Char('\n')); };
    qint64 baseOffset = 0;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const Operation& op = ops[i];
        result.push(op);
        const bool hasNext = i + 1 < ops.size();
        if (hasNext && isVideo(ops[i + 1]) && op.isText() && !op.text().isEmpty() &&
            !op.text().endsWith(QLatin1Char('\n'))) {
            result.insert(newline);
        }
        // Retains and deletes both consume existing content, so this tracks the position in
        // `base`; inserts do not move it.
        if (!op.isInsert()) baseOffset += op.length();
        if (!isVideo(op)) continue;
        bool needsNewline = false;
        if (!base) {
            // A document's last operation is its final newline, which a video keeps free.
            needsNewline = i + 1 == ops.size() - 1 || !hasNext || !startsLine(ops[i + 1]);
        } else if (hasNext && ops[i + 1].isInsert()) {
            needsNewline = !startsLine(ops[i + 1]);
        } else {
            // In a change, what follows the video is the content the change keeps or deletes up to.
            const qint64 at = baseOffset + (hasNext && ops[i + 1].isDelete() ? ops[i + 1].length() : 0);
            DeltaIterator it(*base);
            it.advance(at);
            needsNewline = !it.hasNext() || !startsLine(it.next(1));
        }
        if (needsNewline) result.insert(newline);
    }
    return result;
}

// Callers set delta_ first and pass it in here. The checks read the parameter, but the missing
// newline is added to delta_ and the tree is built from delta_.
void Document::loadDocument(const Delta& delta) {
    if (delta.isEmpty()) throw InvalidArgumentError("Document Delta cannot be empty.", delta.toJson());
    // Check everything before building, so that bad input never leaves half a tree behind.
    for (const auto& op : delta) {
        if (!op.isInsert()) {
            throw InvalidArgumentError(
                "Document can only contain insert operations but " + std::string(op.key()) + " found.", delta.toJson());
        }
        // Called only for its exception: the result is thrown away, and an embed that is not an
        // object stops the load before the tree is touched.
        if (op.isEmbed()) leafValue(op);
    }
    // Every line ends with a newline: content that lacks the final one gets it, in the Delta
    // and in the tree alike, so that both always describe the same text.
    const Operation& last = delta.last();
    if (!last.isText() || !last.text().endsWith(QLatin1Char('\n'))) delta_.insert(QStringLiteral("\n"));

    int offset = 0;
    for (const auto& op : delta_) {
        root_->insert(offset, leafValue(op), styleOf(op));
        offset += op.length();
    }
    // The final newline leaves an empty line behind it.
    Node* tail = root_->last();
    // Only an unstyled, empty last line is removed, and never the only child, so a document
    // holding just "\n" keeps its one line.
    if (tail && tail->isLine() && tail->style().isEmpty() && root_->childCount() > 1 &&
        static_cast<Line*>(tail)->isEmpty()) {
        tail->unlink();
        Node::dispose(tail);
    }
    Node::collectGarbage();
    plainText_.reset();
}

// Empty text returns an empty Delta without asking the rules. The returned change is the one the
// rules made; compose trims its own copy and may add newlines around videos, so what is logged and
// sent to listeners can differ from it.
Delta Document::insert(int index, const LeafValue& data, int replaceLength) {
    RuleData ruleData;
    if (const auto* text = std::get_if<QString>(&data)) {
        if (text->isEmpty()) return {};
        ruleData = *text;
    } else {
        ruleData = std::get<Embeddable>(data).toJson();
    }
    Delta change = rules_->apply(RuleType::Insert, *this, index, replaceLength, ruleData);
    compose(change, ChangeSource::Local);
    return change;
}

Delta Document::remove(int index, int length) {
    Delta change = rules_->apply(RuleType::Delete, *this, index, length);
    if (!change.isEmpty()) compose(change, ChangeSource::Local);
    return change;
}

// Builds the change directly and does not consult the edit rules. Zero counts are skipped, so
// replacing at index 0 starts without a retain.
Delta Document::replace(int index, int length, const Delta& data) {
    Delta change;
    if (index > 0) change.retain(index);
    if (length > 0) change.remove(length);
    for (const auto& op : data) change.push(op);
    compose(change, ChangeSource::Local);
    return change;
}

// Runs as up to two separate changes, each with its own revision and event; only the returned
// Delta joins them. Empty text skips the insert and leaves just the removal.
Delta Document::replace(int index, int length, const LeafValue& data) {
    Delta result;
    const auto* text = std::get_if<QString>(&data);
    if (!text || !text->isEmpty()) result = insert(index, data, length);
    if (length > 0) result = result.compose(remove(index, length));
    return result;
}

Delta Document::format(int index, int length, const Attribute& attribute) {
    Delta change = rules_->apply(RuleType::Format, *this, index, length, {}, &attribute);
    // An empty answer from the rules ends here, so it makes no new revision and sends no event.
    if (change.isEmpty()) return change;
    compose(change, ChangeSource::Local);
    return change;
}

// All checks come before the first tree edit, so a refused change leaves the tree, the Delta and
// the revision as they were. The order of the steps after that matters too: the new state is in
// place before the change is announced.
void Document::compose(const Delta& delta, ChangeSource source) {
    // Refused before anything changes: a closed document takes no more changes.
    if (changes_.isClosed()) throw StateError("Cannot add new events after calling close");
    Delta change = delta;
    change.trim();
    change = forceVideoLines(change, &delta_);

    // A change must fit the content and insert only what the tree can hold; checking first
    // keeps the tree and the content Delta from ever disagreeing.
    qint64 consumed = 0;
    for (const auto& op : change) {
        if (op.isInsert()) {
            if (op.isEmbed()) leafValue(op);
        } else {
            consumed += op.length();
        }
    }
    // Retains and deletes may not reach past the content: "abc\n" has length 4, so a change that
    // retains 5 is refused. Inserts consume nothing and are not counted.
    if (consumed > delta_.length()) throw StateError("_delta compose failed");
    // The result must still be a document: inserts only, ending with a newline.
    const Delta before = delta_;
    Delta composed = before.compose(change);
    const Operation& last = composed.last();
    if (composed.isEmpty() || !last.isText() || !last.text().endsWith(QLatin1Char('\n'))) {
        throw StateError("_delta compose failed");
    }

    int offset = 0;
    for (const auto& op : change) {
        switch (op.type()) {
            case Operation::Type::Insert:
                root_->insert(offset, leafValue(op), styleOf(op));
                break;
            case Operation::Type::Delete:
                root_->deleteAt(offset, op.length());
                break;
            case Operation::Type::Retain:
                if (op.hasAttributes()) {
                    const Style style = styleOf(op);
                    root_->retain(offset, op.length(), &style);
                }
                break;
        }
        // Offsets refer to the partly edited tree. In "abcd\n", retain 1, delete 2, then a bold
        // retain of 1: the delete leaves "ad\n" and the offset at 1, so the bold falls on "d".
        // Advancing past a delete would skip that text.
        if (!op.isDelete()) offset += op.length();
    }
    Node::collectGarbage();
    delta_ = std::move(composed);
    plainText_.reset();
    ++revision_;
    changeLog_.push_back(ChangeRange::of(change));
    // Keeps the last 64 ranges, which limits how far back changedSince can answer.
    if (changeLog_.size() > 64) changeLog_.pop_front();
    DocChange docChange{before, change, source};
    // This only queues the change, so listeners run after compose has returned, whereas the
    // history is called at once.
    changes_.add(docChange);
    history_.handleDocChange(docChange);
}

HistoryChanged Document::undo() {
    plainText_.reset();
    return history_.undo(*this);
}

HistoryChanged Document::redo() {
    plainText_.reset();
    return history_.redo(*this);
}

bool Document::isEmpty() const {
    if (root_->childCount() != 1) return false;
    const Node* only = root_->first();
    // The root's single child is either a line or a block, and a block counts as empty only if it
    // holds one empty line. The casts rely on a block's children being lines.
    const Line* line = only->isBlock() ? static_cast<const Line*>(static_cast<const Block*>(only)->first())
                                       : static_cast<const Line*>(only);
    if (only->isBlock() && static_cast<const Block*>(only)->childCount() != 1) return false;
    return line && line->isEmpty();
}

void Document::close() {
    changes_.close();
    history_.clear();
}

}  // namespace rich_text_editor

namespace rich_text_editor {

// Walks the change with one position in the new text and one in the old. Plain retains move both
// but mark nothing. Retain 2, delete 3, insert "xy" gives start 2, oldEnd 5, newEnd 4.
ChangeRange ChangeRange::of(const Delta& change) {
    int pos = 0;
    int old = 0;
    ChangeRange range{-1, 0, 0};
    for (const auto& op : change) {
        if (op.isRetain() && !op.hasAttributes()) {
            pos += op.length();
            old += op.length();
            continue;
        }
        if (range.start < 0) range.start = pos;
        if (op.isInsert()) {
            pos += op.length();
        } else if (op.isDelete()) {
            old += op.length();
        } else {
            pos += op.length();
            old += op.length();
        }
        range.newEnd = pos;
        range.oldEnd = old;
    }
    // Nothing was touched, so the result is an empty range at the end of the retained text.
    if (range.start < 0) return ChangeRange{pos, pos, pos};
    return range;
}

// Joins two successive ranges through the text between them, where this range's newEnd and the
// next one's oldEnd share coordinates. Start 2, oldEnd 5, newEnd 4 followed by 0, 1, 3 gives
// midEnd 4, and so start 0, oldEnd 5, newEnd 6.
ChangeRange ChangeRange::then(const ChangeRange& next) const {
    const int midEnd = std::max(newEnd, next.oldEnd);
    return ChangeRange{std::min(start, next.start), midEnd - (newEnd - oldEnd), midEnd + (next.newEnd - next.oldEnd)};
}

std::optional<ChangeRange> Document::changedSince(quint64 revision) const {
    // Checked first because the subtraction below is unsigned and would wrap to a huge count.
    if (revision > revision_) return std::nullopt;
    const quint64 count = revision_ - revision;
    if (count > changeLog_.size()) return std::nullopt;
    if (count == 0) return ChangeRange{0, 0, 0};
    // The log ends with the newest change. At revision 10, asking since 7 folds the last three
    // entries, oldest first, as then() requires.
    auto it = changeLog_.end() - static_cast<std::ptrdiff_t>(count);
    ChangeRange folded = *it;
    for (++it; it != changeLog_.end(); ++it) folded = folded.then(*it);
    return folded;
}

}  // namespace rich_text_editor
