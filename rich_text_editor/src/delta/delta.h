#pragma once

#include "delta/operation.h"

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace rich_text_editor {

class DeltaIterator;

// A list of operations that describes a document (inserts only) or a change to one.
//
// Operations live in shared, immutable chunks, so copying a Delta is O(1) and composing a
// small change into a large document rebuilds only the chunk that the change touches.
class Delta {
public:
    class const_iterator;

    Delta() = default;
    explicit Delta(const std::vector<Operation>& operations);

    // Appends with merging: equal-attribute text inserts merge, as do equal-attribute retains and
    // deletes; an insert after a delete goes before it; operations of length 0 are dropped.
    Delta& push(const Operation& op);
    Delta& insert(const QString& text, const AttributeMap& attributes = {});
    Delta& insertData(const Json& data, const AttributeMap& attributes = {});
    Delta& retain(int length, const AttributeMap& attributes = {});
    Delta& remove(int length);

    // Number of operations.
    int size() const { return rep_ ? rep_->count : 0; }
    bool isEmpty() const { return size() == 0; }
    // Sum of the operations' lengths.
    qint64 length() const { return rep_ ? rep_->length : 0; }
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
    struct Chunk {
        std::shared_ptr<const OpVector> ops;
        qint64 length = 0;
    };
    struct Rep {
        std::vector<Chunk> chunks;
        int count = 0;
        qint64 length = 0;
    };

    Rep& mutableRep();
    OpVector& mutableLastChunk(Rep& rep);
    void appendNew(Rep& rep, const Operation& op);
    // Appends a whole chunk of another Delta, sharing it unless its edge must merge.
    // `previous`: the chunk that preceded it in its own Delta, when known.
    void attach(const Chunk& chunk, const Chunk* previous = nullptr);
    // Appends everything the iterator has left.
    void appendRest(DeltaIterator& it);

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
    reference operator*() const { return (*rep_->chunks[chunk_].ops)[op_]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++();
    const_iterator operator++(int) { auto copy = *this; ++*this; return copy; }
    bool operator==(const const_iterator& other) const { return chunk_ == other.chunk_ && op_ == other.op_; }

private:
    friend class Delta;
    const_iterator(const Rep* rep, std::size_t chunk, std::size_t op) : rep_(rep), chunk_(chunk), op_(op) {}
    const Rep* rep_ = nullptr;
    std::size_t chunk_ = 0;
    std::size_t op_ = 0;
};

// Walks a Delta piece by piece: a piece is a part of one operation, never crossing into the next.
class DeltaIterator {
public:
    static constexpr int kUnbounded = std::numeric_limits<int>::max();

    explicit DeltaIterator(Delta delta);

    bool hasNext() const;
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
    bool atChunkStart() const { return op_ == 0 && offset_ == 0 && chunk_ < chunkCount(); }
    std::size_t chunkCount() const { return delta_.rep_ ? delta_.rep_->chunks.size() : 0; }
    const Delta::Chunk& chunk() const { return delta_.rep_->chunks[chunk_]; }
    void stepOp();

    Delta delta_;
    std::size_t chunk_ = 0;
    std::size_t op_ = 0;
    int offset_ = 0;
};

}  // namespace rich_text_editor
