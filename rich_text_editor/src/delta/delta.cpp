/*
 * Stores a list of operations as groups of chunks with running sizes at each level, and edits it
 * at its end by copy-on-write. push settles how an operation joins the last one; the append
 * helpers share whole groups and chunks of another Delta where the seam allows it, and fall back
 * to push where it does not. compose, slice and concat read their sources through DeltaIterator,
 * which steps by group, chunk, operation or part of one, and feed those helpers. The mutable
 * accessors must be taken from the top down, Rep before group before chunk, since copying an outer
 * level makes the inner ones shared.
 */
#include "delta/delta.h"

#include "delta/errors.h"

#include <algorithm>

namespace rich_text_editor {

namespace {

// Chunks hold up to 2 * kChunk operations, groups up to 2 * kGroup chunks; both stay small enough
// that rebuilding the one a change touches is cheap.
constexpr std::size_t kChunk = 32;
constexpr std::size_t kGroup = 32;

// Also true for an insert after a delete, which does not merge but must still go through push to
// be placed before the delete.
bool mergesInto(const Operation& last, const Operation& op) {
    if (last.isDelete()) return op.isDelete() || op.isInsert();
    if (!(last.attributes() == op.attributes())) return false;
    return (last.isText() && op.isText()) || (last.isRetain() && op.isRetain());
}

const Operation& noOperation() {
    static const Operation none = Operation::retain(0);
    return none;
}

// A copy of a shared vector that the caller may change, with room to grow.
template <typename V>
std::shared_ptr<V> unshare(const std::shared_ptr<const V>& shared, std::size_t room) {
    // Room is reserved beyond the present size so that the next appends need not reallocate.
    auto copy = std::make_shared<V>();
    copy->reserve(std::max(shared->size() + 1, room));
    copy->insert(copy->end(), shared->begin(), shared->end());
    return copy;
}

}  // namespace

Delta::Delta(const std::vector<Operation>& operations) {
    for (const auto& op : operations) push(op);
}

// Copying a Rep copies just its group handles. The groups then have two owners, which is what
// makes mutableLastGroup copy the last one before a change.
Delta::Rep& Delta::mutableRep() {
    if (!rep_) rep_ = std::make_shared<Rep>();
    else if (rep_.use_count() > 1) rep_ = std::make_shared<Rep>(*rep_);
    return *rep_;
}

Delta::ChunkVector& Delta::mutableLastGroup(Rep& rep) {
    Group& g = rep.groups.back();
    if (g.chunks.use_count() > 1) g.chunks = unshare(g.chunks, kGroup);
    // The group was created mutable and nobody else holds it.
    return const_cast<ChunkVector&>(*g.chunks);
}

Delta::OpVector& Delta::mutableLastChunk(Rep& rep) {
    Chunk& c = mutableLastGroup(rep).back();
    // The group has to be unshared first: while two Deltas share a group, its chunk's use count
    // can still be 1, and a check made then would let the change show in both. Copying the group
    // copies the chunk handles and raises that count.
    if (c.ops.use_count() > 1) c.ops = unshare(c.ops, kChunk);
    return const_cast<OpVector&>(*c.ops);
}

// Keeps the sizes of chunk, group and Rep in step. With newOp false only the lengths change, as
// when text is merged into the last operation.
void Delta::grow(Rep& rep, const Operation& op, int sign, bool newOp) {
    // The last group and chunk were made mutable by the change being counted.
    const_cast<ChunkVector&>(*rep.groups.back().chunks).back().size.add(op, sign, newOp);
    rep.groups.back().size.add(op, sign, newOp);
    rep.size.add(op, sign, newOp);
}

Delta::ChunkVector& Delta::groupWithRoom(Rep& rep) {
    // A full group, or a big one that is shared, is left as it is: copying it would cost more
    // than a new group.
    if (rep.groups.empty() || rep.groups.back().chunks->size() >= 2 * kGroup ||
        (rep.groups.back().chunks->size() >= kGroup && rep.groups.back().chunks.use_count() > 1)) {
        auto chunks = std::make_shared<ChunkVector>();
        chunks->reserve(2 * kGroup);
        // The new group starts with zero sizes; whoever adds chunks to it also adds their sizes to
        // the group and the Rep.
        rep.groups.push_back(Group{std::move(chunks), {}});
    }
    return mutableLastGroup(rep);
}

void Delta::pushChunk(Rep& rep, Chunk chunk) {
    ChunkVector& chunks = groupWithRoom(rep);
    // The sizes are read before the chunk is moved away.
    rep.groups.back().size.add(chunk.size);
    rep.size.add(chunk.size);
    chunks.push_back(std::move(chunk));
}

// Cuts a group of more than 64 chunks into pieces of at least 32. For n = 100 there are 3 pieces,
// with bounds 0, 33, 66 and 100. The chunks themselves stay shared; just their handles are copied.
void Delta::splitLastGroup(Rep& rep) {
    const std::size_t n = rep.groups.back().chunks->size();
    if (n <= 2 * kGroup) return;
    // This copy keeps the chunk list alive after its group is popped.
    const Group whole = rep.groups.back();
    rep.groups.pop_back();
    rep.size.add(whole.size, -1);
    const std::size_t pieces = n / kGroup;
    for (std::size_t p = 0; p < pieces; ++p) {
        auto part =
            std::make_shared<ChunkVector>(whole.chunks->begin() + static_cast<std::ptrdiff_t>(n * p / pieces),
                                          whole.chunks->begin() + static_cast<std::ptrdiff_t>(n * (p + 1) / pieces));
        Group g{nullptr, {}};
        for (const auto& c : *part) g.size.add(c.size);
        g.chunks = std::move(part);
        rep.size.add(g.size);
        rep.groups.push_back(std::move(g));
    }
}

// The seam needs no check when the last chunk here is the very object that preceded these chunks
// in their own Delta, because that seam was settled there.
void Delta::appendChunks(const ChunkVector& chunks, std::size_t from, std::size_t to, const Chunk* previous) {
    if (from >= to) return;
    Rep& rep = mutableRep();
    if (rep.size.ops > 0 && !(previous && lastChunkOf(rep).ops == previous->ops)) {
        // The first chunk goes through the seam checks; after it every seam is as it was.
        attach(chunks[from], previous);
        ++from;
    }
    if (from >= to) return;
    // Fetched after attach, which may have started another group or replaced the last one.
    ChunkVector& group = groupWithRoom(rep);
    Sizes added;
    for (std::size_t i = from; i < to; ++i) {
        group.push_back(chunks[i]);
        added.add(chunks[i].size);
    }
    rep.groups.back().size.add(added);
    rep.size.add(added);
    splitLastGroup(rep);
}

void Delta::popChunk(Rep& rep) {
    ChunkVector& chunks = mutableLastGroup(rep);
    // Saved before pop_back, since the Rep and the group still have to be reduced by it.
    const Sizes size = chunks.back().size;
    chunks.pop_back();
    rep.size.add(size, -1);
    if (chunks.empty()) rep.groups.pop_back();
    else rep.groups.back().size.add(size, -1);
}

// Appends without looking for a merge, so the caller must have ruled one out. A chunk that already
// has 32 operations is left alone and a new one started.
void Delta::appendNew(Rep& rep, Operation&& op) {
    if (rep.groups.empty() || lastChunkOf(rep).ops->size() >= kChunk) {
        auto ops = std::make_shared<OpVector>();
        ops->reserve(kChunk);
        pushChunk(rep, Chunk{std::move(ops), {}});
    }
    OpVector& ops = mutableLastChunk(rep);
    ops.push_back(std::move(op));
    // Counts the stored operation, because op has been moved from.
    grow(rep, ops.back());
}

void Delta::popOp(Rep& rep) {
    OpVector& ops = mutableLastChunk(rep);
    // Must come before pop_back, while the operation and its chunk still exist to be counted down.
    grow(rep, ops.back(), -1);
    ops.pop_back();
    if (ops.empty()) popChunk(rep);
}

Delta& Delta::push(const Operation& op) {
    // Tested here as well, so that an operation that would be dropped is not copied first.
    if (op.length() <= 0) return *this;
    return push(Operation(op));
}

// Compares op with the last operation and then appends it, merges it or puts it before a final
// delete. Nothing is appended for a length of zero or less.
Delta& Delta::push(Operation&& op) {
    if (op.length() <= 0) return *this;
    Rep& rep = mutableRep();
    if (rep.size.ops == 0) {
        appendNew(rep, std::move(op));
        return *this;
    }
    const Operation& lastOp = lastChunkOf(rep).ops->back();
    if (!mergesInto(lastOp, op)) {
        appendNew(rep, std::move(op));
        return *this;
    }
    // With [insert "a", delete 3] and a new insert "b" of equal attributes, the delete is taken
    // off, the inner push merges the texts to "ab", and the delete goes back on: [insert "ab",
    // delete 3].
    if (lastOp.isDelete() && op.isInsert()) {
        // An insert never follows a delete: it goes before it (merging with what precedes, which
        // cannot be another delete).
        Operation del = lastOp;
        // The delete was copied because popOp destroys the operation that lastOp refers to.
        popOp(rep);
        push(std::move(op));
        appendNew(rep, std::move(del));
        return *this;
    }
    // The last operation is fetched anew, since lastOp may lie in a chunk that another Delta
    // shares and that must not change.
    OpVector& ops = mutableLastChunk(rep);
    Operation& last = ops.back();
    if (last.isText()) last.text_ += op.text_;
    last.length_ += op.length_;
    // The sizes grow by op's length, but the number of operations stays the same.
    grow(rep, op, 1, false);
    return *this;
}

Delta& Delta::insert(QString text, AttributeMap attributes) {
    return push(Operation::insert(std::move(text), std::move(attributes)));
}

Delta& Delta::insertData(Json data, AttributeMap attributes) {
    return push(Operation::insertData(std::move(data), std::move(attributes)));
}

Delta& Delta::retain(int length, const AttributeMap& attributes) { return push(Operation::retain(length, attributes)); }

Delta& Delta::remove(int length) { return push(Operation::remove(length)); }

void Delta::attach(const Chunk& chunk, const Chunk* previous) { appendRange(chunk, previous, 0, chunk.ops->size()); }

void Delta::attachGroup(const Group& group, const Group* previous) {
    Rep& rep = mutableRep();
    const ChunkVector& chunks = *group.chunks;
    // Right after its own predecessor the group fits as it stands: its edges were merged when it
    // was built. Elsewhere it is shared when its first operation starts a new one and the last
    // group and chunk are big enough to stand alone.
    bool fits = rep.size.ops == 0 || (previous && rep.groups.back().chunks == previous->chunks);
    if (!fits) {
        const Chunk& last = lastChunkOf(rep);
        // The size limits, 16 chunks and 16 operations, keep small groups and chunks from piling
        // up in front of shared ones.
        fits = rep.groups.back().chunks->size() >= kGroup / 2 && last.ops->size() >= kChunk / 2 &&
               !mergesInto(last.ops->back(), chunks.front().ops->front());
    }
    if (fits) {
        rep.groups.push_back(group);
        rep.size.add(group.size);
        return;
    }
    // A group that does not fit is added chunk by chunk, so its chunks can still be shared.
    appendChunks(chunks, 0, chunks.size(), previous ? &previous->chunks->back() : nullptr);
}

// Tries to share the chunk when the range covers all of it; otherwise copies the operations into
// the last chunk, which is split if it grows too large.
void Delta::appendRange(const Chunk& chunk, const Chunk* previous, std::size_t from, std::size_t to) {
    const OpVector& source = *chunk.ops;
    if (from >= to) return;
    Rep& rep = mutableRep();
    if (from == 0 && to == source.size()) {
        // As for groups: a whole chunk is shared where it fits.
        bool fits = rep.size.ops == 0 || (previous && lastChunkOf(rep).ops == previous->ops);
        if (!fits) {
            const OpVector& last = *lastChunkOf(rep).ops;
            fits = last.size() >= kChunk / 2 && !mergesInto(last.back(), source.front());
        }
        if (fits) {
            pushChunk(rep, chunk);
            return;
        }
    }
    // Operations that merge at the seam go through push; once one does not, the rest follow as
    // they stand (they were merged with each other when their own Delta was built).
    std::size_t i = from;
    // The first operation is pushed in any case; the later ones only while they would still join
    // the end. If this Delta ends in a delete and the source starts with two inserts, both are
    // pushed and land before the delete.
    while (i < to && (rep.size.ops == 0 || i == from || mergesInto(lastChunkOf(rep).ops->back(), source[i]))) {
        push(source[i++]);
    }
    if (i == to) return;
    // Taken after the pushes, which may have opened a new chunk.
    OpVector& ops = mutableLastChunk(rep);
    ops.insert(ops.end(), source.begin() + static_cast<std::ptrdiff_t>(i),
               source.begin() + static_cast<std::ptrdiff_t>(to));
    for (; i < to; ++i) grow(rep, source[i]);
    // The bulk insert ignores the limit of kChunk that appendNew respects, so the chunk can now
    // exceed 64 operations.
    splitLast(rep);
}

void Delta::splitLast(Rep& rep) {
    const std::size_t n = lastChunkOf(rep).ops->size();
    if (n <= 2 * kChunk) return;
    // Pieces of kChunk to 2 * kChunk operations each.
    const Chunk whole = lastChunkOf(rep);
    popChunk(rep);
    // For n = 130 this gives 4 pieces, with bounds 0, 32, 65, 97 and 130.
    const std::size_t pieces = n / kChunk;
    for (std::size_t p = 0; p < pieces; ++p) {
        const auto begin = whole.ops->begin() + static_cast<std::ptrdiff_t>(n * p / pieces);
        const auto end = whole.ops->begin() + static_cast<std::ptrdiff_t>(n * (p + 1) / pieces);
        auto part = std::make_shared<OpVector>();
        part->reserve(kChunk * 2);
        part->insert(part->end(), begin, end);
        Chunk c{nullptr, {}};
        for (const auto& op : *part) c.size.add(op);
        c.ops = std::move(part);
        pushChunk(rep, std::move(c));
    }
}

// Works outward from the iterator's position: the rest of a cut operation, of its chunk, of its
// group, then whole groups. Each step leaves the iterator at the start of the next larger unit,
// which the following step relies on.
void Delta::appendRest(DeltaIterator& it) {
    if (it.hasNext() && it.offset_ > 0) push(it.next());
    if (it.hasNext() && it.op_ > 0) {
        appendRange(it.chunk(), it.previousChunk(), it.op_, it.chunk().ops->size());
        it.stepChunk();
    }
    if (it.hasNext() && it.chunk_ > 0) {
        appendChunks(*it.group().chunks, it.chunk_, it.group().chunks->size(), it.previousChunk());
        it.stepGroup();
    }
    for (; it.hasNext(); it.stepGroup()) attachGroup(it.group(), it.previousGroup());
}

const Operation& Delta::first() const {
    if (isEmpty()) return noOperation();
    return rep_->groups.front().chunks->front().ops->front();
}

const Operation& Delta::last() const {
    if (isEmpty()) return noOperation();
    return lastChunk().ops->back();
}

// Skips whole groups by their operation count, then whole chunks, reducing index to a position
// inside the chunk that holds it. Throws std::out_of_range for a negative index or one past the
// end.
const Operation& Delta::at(int index) const {
    if (index < 0 || index >= size()) throw std::out_of_range("Delta operation index out of range");
    for (const auto& g : rep_->groups) {
        if (index >= g.size.ops) {
            index -= g.size.ops;
            continue;
        }
        for (const auto& c : *g.chunks) {
            if (static_cast<std::size_t>(index) < c.ops->size()) return (*c.ops)[index];
            index -= static_cast<int>(c.ops->size());
        }
    }
    return noOperation();
}

std::vector<Operation> Delta::operations() const {
    std::vector<Operation> out;
    out.reserve(size());
    for (const auto& op : *this) out.push_back(op);
    return out;
}

Delta::const_iterator Delta::begin() const {
    if (isEmpty()) return {};
    // The iterator keeps a plain pointer to the Rep, so the Delta must outlive it and stay
    // unchanged meanwhile.
    return const_iterator(rep_.get(), 0, 0, 0);
}

Delta::const_iterator Delta::end() const {
    if (isEmpty()) return {};
    // This is the position operator++ reaches after the last operation: one past the last group,
    // with chunk and operation back at 0.
    return const_iterator(rep_.get(), rep_->groups.size(), 0, 0);
}

Delta::const_iterator& Delta::const_iterator::operator++() {
    const ChunkVector& chunks = *rep_->groups[group_].chunks;
    if (++op_ >= chunks[chunk_].ops->size()) {
        op_ = 0;
        if (++chunk_ >= chunks.size()) {
            chunk_ = 0;
            ++group_;
        }
    }
    return *this;
}

Delta Delta::concat(const Delta& other) const {
    // The copy shares the Rep until the first append, which gives result its own and leaves this
    // Delta as it was.
    Delta result = *this;
    DeltaIterator it(other);
    result.appendRest(it);
    return result;
}

// Walks both changes side by side, matching what this one produces with what the other consumes.
// For insert "Hello" composed with retain 2, delete 3, the piece "He" is kept and "llo" meets the
// delete and vanishes, leaving insert "He".
Delta Delta::compose(const Delta& other) const {
    DeltaIterator a(*this);
    DeltaIterator b(other);
    Delta result;
    result.mutableRep().groups.reserve(std::max(a.groupCount(), b.groupCount()) + 2);

    // Where one side is a plain retain, the other side's operations under it pass through
    // unchanged: whole groups and chunks are shared and runs of operations copied without
    // cutting pieces. `from` walks the side that passes through, `over` the plain retain of
    // `limit` characters; `output`: measure `from` by what it produces (this Delta) rather than
    // by what it consumes (the other one).
    auto passThrough = [&result](DeltaIterator& from, DeltaIterator& over, qint64 limit, bool output) {
        auto measure = [output](const Sizes& size) { return output ? size.output() : size.consumed(); };
        qint64 taken = 0;
        bool moved = false;
        // The largest units are tried first. A group is taken only if it fits whole within the
        // limit.
        while (from.atGroupStart() && taken + measure(from.group().size) <= limit) {
            taken += measure(from.group().size);
            result.attachGroup(from.group(), from.previousGroup());
            from.stepGroup();
            moved = true;
        }
        if (from.atChunkStart()) {
            const ChunkVector& chunks = *from.group().chunks;
            std::size_t end = from.chunk_;
            while (end < chunks.size() && taken + measure(chunks[end].size) <= limit)
                taken += measure(chunks[end++].size);
            if (end > from.chunk_) {
                result.appendChunks(chunks, from.chunk_, end, from.previousChunk());
                if (end == chunks.size()) from.stepGroup();
                else from.chunk_ = end;
                moved = true;
            }
        }
        // Single operations are tried only when no group or chunk moved; otherwise the main loop
        // calls again from the new position.
        if (!moved && from.hasNext() && from.offset_ == 0) {
            const OpVector& ops = *from.chunk().ops;
            std::size_t end = from.op_;
            while (end < ops.size()) {
                const Operation& op = ops[end];
                // A delete produces nothing and an insert consumes nothing, so on their respective
                // sides they take up none of the limit.
                const qint64 n = (output ? op.isDelete() : op.isInsert()) ? 0 : op.length();
                if (taken + n > limit) break;
                taken += n;
                ++end;
            }
            if (end > from.op_) {
                result.appendRange(from.chunk(), from.previousChunk(), from.op_, end);
                if (end == ops.size()) from.stepChunk();
                else from.op_ = end;
                moved = true;
            }
        }
        // taken never exceeds the characters left in the plain retain, so this stays within that
        // operation or ends exactly behind it. It may be 0, yet the walk still goes forward
        // because `from` has moved.
        if (moved) over.advance(taken);
        return moved;
    };

    while (true) {
        if (!b.hasNext()) {
            // Nothing more changes: the rest of this Delta passes through as it is.
            result.appendRest(a);
            break;
        }
        if (!a.hasNext()) {
            // Beyond this Delta the other one applies as it stands.
            result.appendRest(b);
            break;
        }
        const Operation* bop = b.peek();
        // The other change's inserts consume nothing here, so they are emitted before anything is
        // matched.
        if (bop->isInsert()) {
            result.push(b.next());
            continue;
        }
        const Operation* aop = a.peek();
        // Text this change deletes is not seen by the other one, so b stays where it is.
        if (aop->isDelete()) {
            result.push(a.next());
            continue;
        }
        if (bop->isRetain() && !bop->hasAttributes() && passThrough(a, b, b.peekLength(), true)) continue;
        if (aop->isRetain() && !aop->hasAttributes() && passThrough(b, a, a.peekLength(), false)) continue;
        // Reached when neither side could pass through whole, for example because the next
        // operation is longer than the plain retain. The shorter remainder sets the size of both
        // pieces.
        const int length = std::min(a.peekLength(), b.peekLength());
        const Operation thisOp = a.next(length);
        const Operation otherOp = b.next(length);
        if (otherOp.isRetain()) {
            if (thisOp.isRetain()) {
                // Nulls are kept on a retain because they must still remove the attribute from the
                // text it is later applied to; on an insert, below, there is nothing left to
                // remove.
                result.push(
                    Operation::retain(length, AttributeMap::compose(thisOp.attributes(), otherOp.attributes(), true)));
            } else {
                result.push(
                    thisOp.withAttributes(AttributeMap::compose(thisOp.attributes(), otherOp.attributes(), false)));
            }
        } else if (otherOp.isDelete() && thisOp.isRetain()) {
            result.push(otherOp);
        }
        // An insert that the other change deletes vanishes.
    }
    result.trim();
    return result;
}

// For base "Hello" and the change retain 2, delete 3, the result is retain 2, insert "llo". An
// insert becomes a delete and leaves the base iterator in place, because the base does not contain
// that text.
Delta Delta::invert(const Delta& base) const {
    Delta inverted;
    DeltaIterator baseIt(base);
    for (const auto& op : *this) {
        if (op.isInsert()) {
            inverted.remove(op.length());
        } else if (op.isRetain() && !op.hasAttributes()) {
            inverted.retain(op.length());
            baseIt.advance(op.length());
        } else {
            int remaining = op.length();
            // The test for remaining > 0 also matters to next, which takes 0 as unlimited. If the
            // base ends early, the rest of the operation adds nothing.
            while (remaining > 0 && baseIt.hasNext()) {
                const Operation baseOp = baseIt.next(remaining);
                remaining -= baseOp.length();
                if (op.isDelete()) {
                    inverted.push(baseOp);
                } else {
                    inverted.retain(baseOp.length(), AttributeMap::invert(op.attributes(), baseOp.attributes()));
                }
            }
        }
    }
    inverted.trim();
    return inverted;
}

// Offsets count the lengths of all operations, deletes included. A negative start counts as 0, and
// an end at or before start gives an empty Delta.
Delta Delta::slice(qint64 start, qint64 end) const {
    Delta result;
    if (start < 0) start = 0;
    if (end <= start) return result;
    DeltaIterator it(*this);
    it.advance(start);
    qint64 index = start;
    while (index < end && it.hasNext()) {
        if (it.atGroupStart() && it.group().size.length <= end - index) {
            // No predecessor is passed, so once result has content the seam is always checked.
            result.attachGroup(it.group(), nullptr);
            index += it.group().size.length;
            it.stepGroup();
            continue;
        }
        if (it.atChunkStart() && it.chunk().size.length <= end - index) {
            result.attach(it.chunk());
            index += it.chunk().size.length;
            it.stepChunk();
            continue;
        }
        // The distance to end can exceed an int, as with the default end, so it is capped before
        // the cast.
        const Operation op = it.next(static_cast<int>(std::min<qint64>(end - index, DeltaIterator::kUnbounded)));
        index += op.length();
        result.push(op);
    }
    return result;
}

// Index 5 under retain 2, insert "abc" becomes 8. Under retain 2, delete 10 it becomes 2, since
// just the 3 characters before it are subtracted.
int Delta::transformPosition(int index, bool priority) const {
    qint64 offset = 0;
    qint64 position = index;
    for (const auto& op : *this) {
        // Equality goes on, so that an insert exactly at the position is still seen; there
        // priority decides whether the position moves.
        if (offset > position) break;
        const int length = op.length();
        if (op.isDelete()) {
            position -= std::min<qint64>(length, position - offset);
            // offset counts in the changed text, where deleted characters take no room, so it does
            // not advance.
            continue;
        }
        if (op.isInsert() && (offset < position || !priority)) position += length;
        offset += length;
    }
    return static_cast<int>(position);
}

Delta& Delta::trim() {
    if (isEmpty()) return *this;
    const Operation& lastOp = last();
    if (!lastOp.isRetain() || lastOp.hasAttributes()) return *this;
    // One removal is enough because push merges neighbouring plain retains. The Rep is made
    // mutable only here, so a Delta with nothing to trim stays shared.
    popOp(mutableRep());
    return *this;
}

Json Delta::toJson() const {
    Json list = Json::array();
    for (const auto& op : *this) list.push_back(op.toJson());
    return list;
}

Delta Delta::fromJson(const Json& list) {
    if (!list.is_array()) throw TypeError("A Delta must be a JSON list of operations: " + dumpJson(list));
    Delta delta;
    // Going through push means the result can have fewer operations than the list, as neighbours
    // merge and empty ones are dropped.
    for (const auto& item : list) delta.push(Operation::fromJson(item));
    return delta;
}

// Compares operation by operation because equal Deltas may be cut into chunks differently. The
// equal counts checked first let the loop test one end only.
bool Delta::operator==(const Delta& other) const {
    if (rep_ == other.rep_) return true;
    if (size() != other.size() || length() != other.length()) return false;
    auto a = begin();
    auto b = other.begin();
    for (; a != end(); ++a, ++b) {
        if (!(*a == *b)) return false;
    }
    return true;
}

// ---- DeltaIterator ----

DeltaIterator::DeltaIterator(Delta delta) : delta_(std::move(delta)) {}

// At the start of a group the predecessor is the last chunk of the group before. The append
// helpers compare its operations pointer with their own last chunk to recognise an unbroken run.
const Delta::Chunk* DeltaIterator::previousChunk() const {
    if (chunk_ > 0) return &(*group().chunks)[chunk_ - 1];
    if (group_ > 0) return &delta_.rep_->groups[group_ - 1].chunks->back();
    return nullptr;
}

const Operation* DeltaIterator::peek() const {
    if (!hasNext()) return nullptr;
    return &(*chunk().ops)[op_];
}

int DeltaIterator::peekLength() const {
    const Operation* op = peek();
    return op ? op->length() - offset_ : kUnbounded;
}

Operation::Type DeltaIterator::peekType() const {
    const Operation* op = peek();
    return op ? op->type() : Operation::Type::Retain;
}

void DeltaIterator::stepGroup() {
    offset_ = 0;
    op_ = 0;
    chunk_ = 0;
    ++group_;
}

// Leaves the iterator at the start of a chunk, or one past the last group, which is how hasNext
// sees the end.
void DeltaIterator::stepChunk() {
    offset_ = 0;
    op_ = 0;
    if (++chunk_ >= group().chunks->size()) {
        chunk_ = 0;
        ++group_;
    }
}

void DeltaIterator::stepOp() {
    offset_ = 0;
    if (++op_ >= chunk().ops->size()) stepChunk();
}

// Returns at most the rest of the current operation, so a caller that wants more must loop. An
// exhausted iterator acts as an endless retain.
Operation DeltaIterator::next(int length) {
    const Operation* op = peek();
    if (!op) return Operation::retain(length);
    // Zero or a negative length means the whole rest of the operation.
    if (length <= 0) length = kUnbounded;
    const int available = op->length() - offset_;
    // An uncut operation is copied as it is, without building a piece.
    if (offset_ == 0 && available <= length) {
        Operation whole = *op;
        stepOp();
        return whole;
    }
    const int take = std::min(available, length);
    Operation part = op->piece(offset_, take);
    offset_ += take;
    if (offset_ >= op->length()) stepOp();
    return part;
}

std::optional<Operation> DeltaIterator::skip(int length) {
    if (length <= 0) return std::nullopt;
    std::optional<Operation> last;
    int remaining = length;
    // Whole groups and chunks are passed over when the last piece read still lies beyond them.
    while (remaining > 0 && hasNext()) {
        // The strict comparison and the need for a following group ensure that some piece is still
        // read after the jump; otherwise there would be no last piece to return.
        if (atGroupStart() && group().size.length < remaining && group_ + 1 < groupCount()) {
            remaining -= static_cast<int>(group().size.length);
            stepGroup();
            continue;
        }
        if (atChunkStart() && chunk().size.length < remaining &&
            (chunk_ + 1 < group().chunks->size() || group_ + 1 < groupCount())) {
            remaining -= static_cast<int>(chunk().size.length);
            stepChunk();
            continue;
        }
        last = next(remaining);
        remaining -= last->length();
    }
    return last;
}

// Unlike skip it returns no piece, so it can also jump a group or chunk that ends exactly at the
// target. Stops quietly at the end of the Delta.
void DeltaIterator::advance(qint64 length) {
    while (length > 0 && hasNext()) {
        if (atGroupStart() && group().size.length <= length) {
            length -= group().size.length;
            stepGroup();
            continue;
        }
        if (atChunkStart() && chunk().size.length <= length) {
            length -= chunk().size.length;
            stepChunk();
            continue;
        }
        const int available = peekLength();
        if (available <= length) {
            length -= available;
            stepOp();
        } else {
            // The target lies inside this operation, so only the offset moves; the next piece
            // starts there.
            offset_ += static_cast<int>(length);
            length = 0;
        }
    }
}

}  // namespace rich_text_editor
