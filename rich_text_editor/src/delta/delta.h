#pragma once

// The Delta: a document or a change as a list of operations, with composing, transforming and
// diffing.

#include "delta/operation.h"

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace rich_text_editor {

class DeltaIterator;

// A list of operations that describes a document (inserts only) or a change to one.
//
// Operations live in shared, immutable chunks (themselves in shared groups), so copying a Delta is
// O(1) and composing a small change into a large document rebuilds only the chunk and the group
// that the change touches.
class Delta {
public:
    class const_iterator;

    Delta() = default;
    explicit Delta(const std::vector<Operation>& operations);

    // Appends with merging: equal-attribute text inserts merge, as do equal-attribute retains and
    // deletes; an insert after a delete goes before it; operations of length 0 are dropped.
    Delta& push(const Operation& op);
    Delta& push(Operation&& op);
    Delta& insert(QString text, AttributeMap attributes = {});
    Delta& insertData(Json data, AttributeMap attributes = {});
    Delta& retain(int length, const AttributeMap& attributes = {});
    Delta& remove(int length);

    // Number of operations.
    int size() const { return rep_ ? rep_->size.ops : 0; }
    bool isEmpty() const { return size() == 0; }
    // Sum of the operations' lengths.
    qint64 length() const { return rep_ ? rep_->size.length : 0; }
    const Operation& first() const;
    const Operation& last() const;
    // The operation at `index` (walks the chunks: prefer iteration for whole passes).
    const Operation& at(int index) const;
    std::vector<Operation> operations() const;
    const_iterator begin() const;
    const_iterator end() const;

    Delta concat(const Delta& other) const;
    Delta compose(const Delta& other) const;
    // The change that reverts this change when applied to the result of applying it to `base`.
    Delta invert(const Delta& base) const;
    Delta slice(qint64 start, qint64 end = std::numeric_limits<qint64>::max()) const;
    // Where `index` ends up after this change; `priority` keeps it before an insert at `index`.
    int transformPosition(int index, bool priority = false) const;
    // Drops a final retain without attributes.
    Delta& trim();

    Json toJson() const;
    // Reads the JSON array form; errors: TypeError, InvalidArgumentError.
    static Delta fromJson(const Json& list);
    std::string toString() const { return dumpJson(toJson()); }

    bool operator==(const Delta& other) const;

private:
    friend class DeltaIterator;
    using OpVector = std::vector<Operation>;
    // Running sums over a run of operations.
    struct Sizes {
        qint64 length = 0;    // all operations
        qint64 inserted = 0;  // inserts only
        qint64 deleted = 0;   // deletes only
        int ops = 0;
        // Characters the run produces, and characters of the changed text it passes over.
        qint64 output() const { return length - deleted; }
        qint64 consumed() const { return length - inserted; }
        // `newOp`: the operation is counted as one more (not merged into the last one).
        void add(const Operation& op, int sign = 1, bool newOp = true) {
            const qint64 n = sign * static_cast<qint64>(op.length());
            length += n;
            if (op.isInsert()) inserted += n;
            else if (op.isDelete()) deleted += n;
            if (newOp) ops += sign;
        }
        void add(const Sizes& other, int sign = 1) {
            length += sign * other.length;
            inserted += sign * other.inserted;
            deleted += sign * other.deleted;
            ops += sign * other.ops;
        }
    };
    struct Chunk {
        std::shared_ptr<const OpVector> ops;
        Sizes size;
    };
    using ChunkVector = std::vector<Chunk>;
    // Chunks are grouped in turn, so that keeping most of a long Delta copies a few group
    // handles rather than one handle per chunk.
    struct Group {
        std::shared_ptr<const ChunkVector> chunks;
        Sizes size;
    };
    struct Rep {
        std::vector<Group> groups;
        Sizes size;
    };

    Rep& mutableRep();
    ChunkVector& mutableLastGroup(Rep& rep);
    OpVector& mutableLastChunk(Rep& rep);
    static const Chunk& lastChunkOf(const Rep& rep) { return rep.groups.back().chunks->back(); }
    const Chunk& lastChunk() const { return lastChunkOf(*rep_); }
    // Counts an operation added to (sign 1) or removed from (sign -1) the last chunk.
    static void grow(Rep& rep, const Operation& op, int sign = 1, bool newOp = true);
    void appendNew(Rep& rep, Operation&& op);
    // Removes the last operation (and a chunk or group left empty).
    void popOp(Rep& rep);
    // Appends a chunk as it stands, in the last group or a new one.
    void pushChunk(Rep& rep, Chunk chunk);
    // Appends the chunks [from, to) of a group of another Delta; `previous`: the chunk before
    // them in their own Delta, when known.
    void appendChunks(const ChunkVector& chunks, std::size_t from, std::size_t to, const Chunk* previous);
    // The last group, ready to take `more` chunks.
    ChunkVector& groupWithRoom(Rep& rep);
    // Splits an oversized last group.
    void splitLastGroup(Rep& rep);
    void popChunk(Rep& rep);
    // Appends a whole chunk of another Delta, sharing it unless its edge must merge.
    // `previous`: the chunk that preceded it in its own Delta, when known.
    void attach(const Chunk& chunk, const Chunk* previous = nullptr);
    // The same for a whole group.
    void attachGroup(const Group& group, const Group* previous);
    // Appends the operations [from, to) of a chunk of another Delta (whole chunks are shared).
    void appendRange(const Chunk& chunk, const Chunk* previous, std::size_t from, std::size_t to);
    // Appends everything the iterator has left.
    void appendRest(DeltaIterator& it);
    // Splits an oversized last chunk.
    void splitLast(Rep& rep);

    std::shared_ptr<Rep> rep_;
};

class Delta::const_iterator {
public:
    using value_type = Operation;
    using difference_type = std::ptrdiff_t;
    using reference = const Operation&;
    using pointer = const Operation*;
    using iterator_category = std::forward_iterator_tag;

    const_iterator() = default;
    reference operator*() const { return (*(*rep_->groups[group_].chunks)[chunk_].ops)[op_]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++();
    const_iterator operator++(int) {
        auto copy = *this;
        ++*this;
        return copy;
    }
    bool operator==(const const_iterator& other) const {
        return group_ == other.group_ && chunk_ == other.chunk_ && op_ == other.op_;
    }

private:
    friend class Delta;
    const_iterator(const Rep* rep, std::size_t group, std::size_t chunk, std::size_t op)
        : rep_(rep), group_(group), chunk_(chunk), op_(op) {}
    const Rep* rep_ = nullptr;
    std::size_t group_ = 0;
    std::size_t chunk_ = 0;
    std::size_t op_ = 0;
};

// Walks a Delta piece by piece: a piece is a part of one operation, never crossing into the next.
class DeltaIterator {
public:
    static constexpr int kUnbounded = std::numeric_limits<int>::max();

    explicit DeltaIterator(Delta delta);

    bool hasNext() const { return group_ < groupCount(); }
    // Characters left in the current operation (kUnbounded when none is left).
    int peekLength() const;
    // Type of the current operation (Retain when none is left).
    Operation::Type peekType() const;
    const Operation* peek() const;
    // The next piece of at most `length` characters (a retain of `length` when exhausted).
    Operation next(int length = kUnbounded);
    // Moves `length` characters forward and returns the last piece read (none for length <= 0
    // or when the Delta was exhausted before anything was read).
    std::optional<Operation> skip(int length);
    // Moves forward without building pieces; jumps whole chunks.
    void advance(qint64 length);

private:
    friend class Delta;
    bool atChunkStart() const { return op_ == 0 && offset_ == 0 && hasNext(); }
    bool atGroupStart() const { return chunk_ == 0 && atChunkStart(); }
    std::size_t groupCount() const { return delta_.rep_ ? delta_.rep_->groups.size() : 0; }
    const Delta::Group& group() const { return delta_.rep_->groups[group_]; }
    const Delta::Group* previousGroup() const { return group_ > 0 ? &delta_.rep_->groups[group_ - 1] : nullptr; }
    const Delta::Chunk& chunk() const { return (*group().chunks)[chunk_]; }
    const Delta::Chunk* previousChunk() const;
    void stepOp();
    void stepChunk();
    void stepGroup();

    Delta delta_;
    std::size_t group_ = 0;
    std::size_t chunk_ = 0;
    std::size_t op_ = 0;
    int offset_ = 0;
};

}  // namespace rich_text_editor
