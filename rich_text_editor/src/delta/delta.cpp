#include "delta/delta.h"

#include "delta/errors.h"

#include <algorithm>

namespace rich_text_editor {

namespace {

// Chunks hold kChunk to 2 * kChunk operations; a rebuilt chunk stays small enough to copy.
constexpr std::size_t kChunk = 128;

bool mergesInto(const Operation& last, const Operation& op) {
    if (last.isDelete()) return op.isDelete() || op.isInsert();
    if (!(last.attributes() == op.attributes())) return false;
    return (last.isText() && op.isText()) || (last.isRetain() && op.isRetain());
}

const Operation& noOperation() {
    static const Operation none = Operation::retain(0);
    return none;
}

}  // namespace

Delta::Delta(const std::vector<Operation>& operations) {
    for (const auto& op : operations) push(op);
}

Delta::Rep& Delta::mutableRep() {
    if (!rep_) rep_ = std::make_shared<Rep>();
    else if (rep_.use_count() > 1) rep_ = std::make_shared<Rep>(*rep_);
    return *rep_;
}

Delta::OpVector& Delta::mutableLastChunk(Rep& rep) {
    Chunk& c = rep.chunks.back();
    if (c.ops.use_count() > 1) c.ops = std::make_shared<OpVector>(*c.ops);
    // The chunk was created mutable and nobody else holds it.
    return const_cast<OpVector&>(*c.ops);
}

void Delta::appendNew(Rep& rep, const Operation& op) {
    if (rep.chunks.empty() || rep.chunks.back().ops->size() >= kChunk) {
        auto ops = std::make_shared<OpVector>();
        ops->reserve(kChunk);
        rep.chunks.push_back(Chunk{std::move(ops), 0});
    }
    mutableLastChunk(rep).push_back(op);
    rep.chunks.back().length += op.length();
    rep.count += 1;
    rep.length += op.length();
}

Delta& Delta::push(const Operation& op) {
    if (op.length() <= 0) return *this;
    Rep& rep = mutableRep();
    if (rep.count == 0) {
        appendNew(rep, op);
        return *this;
    }
    const Operation& lastOp = rep.chunks.back().ops->back();
    if (!mergesInto(lastOp, op)) {
        appendNew(rep, op);
        return *this;
    }
    if (lastOp.isDelete() && op.isInsert()) {
        // An insert never follows a delete: it goes before it (merging with what precedes).
        if (rep.chunks.back().ops->size() < 2 && rep.chunks.size() > 1) {
            // Bring the previous chunk in so that the two last operations sit together.
            Chunk tail = rep.chunks.back();
            rep.chunks.pop_back();
            OpVector& prev = mutableLastChunk(rep);
            prev.insert(prev.end(), tail.ops->begin(), tail.ops->end());
            rep.chunks.back().length += tail.length;
        }
        OpVector& ops = mutableLastChunk(rep);
        Operation del = ops.back();
        ops.pop_back();
        if (!ops.empty() && ops.back().isText() && op.isText() && ops.back().attributes() == op.attributes()) {
            ops.back().text_ += op.text_;
            ops.back().length_ += op.length_;
        } else {
            ops.push_back(op);
            rep.count += 1;
        }
        ops.push_back(std::move(del));
        rep.chunks.back().length += op.length();
        rep.length += op.length();
        return *this;
    }
    OpVector& ops = mutableLastChunk(rep);
    Operation& last = ops.back();
    if (last.isText()) last.text_ += op.text_;
    last.length_ += op.length_;
    rep.chunks.back().length += op.length();
    rep.length += op.length();
    return *this;
}

Delta& Delta::insert(const QString& text, const AttributeMap& attributes) {
    return push(Operation::insert(text, attributes));
}

Delta& Delta::insertData(const Json& data, const AttributeMap& attributes) {
    return push(Operation::insertData(data, attributes));
}

Delta& Delta::retain(int length, const AttributeMap& attributes) {
    return push(Operation::retain(length, attributes));
}

Delta& Delta::remove(int length) { return push(Operation::remove(length)); }

void Delta::attach(const Chunk& chunk, const Chunk* previous) {
    if (chunk.ops->empty()) return;
    Rep& rep = mutableRep();
    if (rep.count == 0 || (previous && rep.chunks.back().ops == previous->ops)) {
        // Right after its own predecessor the chunk fits as it stands: its edges were merged
        // when it was built.
        rep.chunks.push_back(chunk);
        rep.count += static_cast<int>(chunk.ops->size());
        rep.length += chunk.length;
        return;
    }
    const bool merge = mergesInto(rep.chunks.back().ops->back(), chunk.ops->front());
    const bool small = rep.chunks.back().ops->size() < kChunk / 2;
    if (!merge && !small) {
        rep.chunks.push_back(chunk);
        rep.count += static_cast<int>(chunk.ops->size());
        rep.length += chunk.length;
        return;
    }
    // The seam must merge, or the last chunk is too small to stand alone: copy this chunk onto it
    // (straight into the last chunk, so that a run of small chunks never cascades into copies).
    std::size_t start = 0;
    if (merge) {
        push(chunk.ops->front());
        start = 1;
    }
    OpVector& ops = mutableLastChunk(rep);
    for (std::size_t i = start; i < chunk.ops->size(); ++i) {
        const Operation& op = (*chunk.ops)[i];
        ops.push_back(op);
        rep.chunks.back().length += op.length();
        rep.count += 1;
        rep.length += op.length();
    }
    if (ops.size() > 2 * kChunk) {
        // Split an oversized chunk in two halves.
        auto tail = std::make_shared<OpVector>(ops.begin() + static_cast<std::ptrdiff_t>(ops.size() / 2), ops.end());
        qint64 tailLength = 0;
        for (const auto& op : *tail) tailLength += op.length();
        ops.erase(ops.begin() + static_cast<std::ptrdiff_t>(ops.size() / 2), ops.end());
        rep.chunks.back().length -= tailLength;
        rep.chunks.push_back(Chunk{std::move(tail), tailLength});
    }
}

void Delta::appendRest(DeltaIterator& it) {
    if (it.hasNext() && it.offset_ > 0) push(it.next());
    while (it.hasNext() && !it.atChunkStart()) {
        push(*it.peek());
        it.stepOp();
    }
    while (it.chunk_ < it.chunkCount()) {
        attach(it.chunk(), it.chunk_ > 0 ? &it.delta_.rep_->chunks[it.chunk_ - 1] : nullptr);
        ++it.chunk_;
    }
}

const Operation& Delta::first() const {
    if (isEmpty()) return noOperation();
    return rep_->chunks.front().ops->front();
}

const Operation& Delta::last() const {
    if (isEmpty()) return noOperation();
    return rep_->chunks.back().ops->back();
}

const Operation& Delta::at(int index) const {
    if (index < 0 || index >= size()) throw std::out_of_range("Delta operation index out of range");
    for (const auto& c : rep_->chunks) {
        if (static_cast<std::size_t>(index) < c.ops->size()) return (*c.ops)[index];
        index -= static_cast<int>(c.ops->size());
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
    return const_iterator(rep_.get(), 0, 0);
}

Delta::const_iterator Delta::end() const {
    if (isEmpty()) return {};
    return const_iterator(rep_.get(), rep_->chunks.size(), 0);
}

Delta::const_iterator& Delta::const_iterator::operator++() {
    if (++op_ >= rep_->chunks[chunk_].ops->size()) {
        op_ = 0;
        ++chunk_;
    }
    return *this;
}

Delta Delta::concat(const Delta& other) const {
    Delta result = *this;
    DeltaIterator it(other);
    result.appendRest(it);
    return result;
}

Delta Delta::compose(const Delta& other) const {
    DeltaIterator a(*this);
    DeltaIterator b(other);
    Delta result;
    if (rep_) result.mutableRep().chunks.reserve(rep_->chunks.size() + 2);
    while (a.hasNext() || b.hasNext()) {
        if (!b.hasNext()) {
            // Nothing more changes: the rest of this Delta passes through as it is.
            result.appendRest(a);
            break;
        }
        if (b.peekType() == Operation::Type::Insert) {
            result.push(b.next());
            continue;
        }
        if (a.peekType() == Operation::Type::Delete) {
            result.push(a.next());
            continue;
        }
        const Operation* bop = b.peek();
        if (bop->isRetain() && !bop->hasAttributes() && a.atChunkStart() && b.peekLength() >= a.chunk().length) {
            // A plain retain over a whole chunk keeps it: share it instead of copying.
            const Chunk& c = a.chunk();
            result.attach(c, a.chunk_ > 0 ? &a.delta_.rep_->chunks[a.chunk_ - 1] : nullptr);
            b.next(static_cast<int>(c.length));
            ++a.chunk_;
            continue;
        }
        if (bop->isRetain() && !bop->hasAttributes() && a.offset_ == 0 && a.peekLength() <= b.peekLength()) {
            // A whole operation kept as it is: no piece to cut, no attributes to compose.
            const int length = a.peekLength();
            result.push(*a.peek());
            a.stepOp();
            b.next(length);
            continue;
        }
        const int length = std::min(a.peekLength(), b.peekLength());
        const Operation thisOp = a.next(length);
        const Operation otherOp = b.next(length);
        if (otherOp.isRetain()) {
            if (thisOp.isRetain()) {
                result.push(Operation::retain(length, AttributeMap::compose(thisOp.attributes(), otherOp.attributes(), true)));
            } else {
                result.push(thisOp.withAttributes(AttributeMap::compose(thisOp.attributes(), otherOp.attributes(), false)));
            }
        } else if (otherOp.isDelete() && thisOp.isRetain()) {
            result.push(otherOp);
        }
        // An insert that the other change deletes vanishes.
    }
    result.trim();
    return result;
}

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

Delta Delta::slice(qint64 start, qint64 end) const {
    Delta result;
    if (start < 0) start = 0;
    if (end <= start) return result;
    DeltaIterator it(*this);
    it.advance(start);
    qint64 index = start;
    while (index < end && it.hasNext()) {
        if (it.atChunkStart() && it.chunk().length <= end - index) {
            result.attach(it.chunk());
            index += it.chunk().length;
            ++it.chunk_;
            continue;
        }
        const Operation op = it.next(static_cast<int>(std::min<qint64>(end - index, DeltaIterator::kUnbounded)));
        index += op.length();
        result.push(op);
    }
    return result;
}

int Delta::transformPosition(int index, bool priority) const {
    qint64 offset = 0;
    qint64 position = index;
    for (const auto& op : *this) {
        if (offset > position) break;
        const int length = op.length();
        if (op.isDelete()) {
            position -= std::min<qint64>(length, position - offset);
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
    Rep& rep = mutableRep();
    OpVector& ops = mutableLastChunk(rep);
    const int length = ops.back().length();
    ops.pop_back();
    rep.count -= 1;
    rep.length -= length;
    rep.chunks.back().length -= length;
    if (ops.empty()) rep.chunks.pop_back();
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
    for (const auto& item : list) delta.push(Operation::fromJson(item));
    return delta;
}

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

bool DeltaIterator::hasNext() const { return chunk_ < chunkCount(); }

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

void DeltaIterator::stepOp() {
    offset_ = 0;
    if (++op_ >= chunk().ops->size()) {
        op_ = 0;
        ++chunk_;
    }
}

Operation DeltaIterator::next(int length) {
    const Operation* op = peek();
    if (!op) return Operation::retain(length);
    if (length <= 0) length = kUnbounded;
    const int available = op->length() - offset_;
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
    // Whole chunks are passed over when the last piece read still lies beyond them.
    while (remaining > 0 && hasNext()) {
        if (atChunkStart() && chunk().length < remaining && chunk_ + 1 < chunkCount()) {
            remaining -= static_cast<int>(chunk().length);
            ++chunk_;
            continue;
        }
        last = next(remaining);
        remaining -= last->length();
    }
    return last;
}

void DeltaIterator::advance(qint64 length) {
    while (length > 0 && hasNext()) {
        if (atChunkStart() && chunk().length <= length) {
            length -= chunk().length;
            ++chunk_;
            continue;
        }
        const int available = peekLength();
        if (available <= length) {
            length -= available;
            stepOp();
        } else {
            offset_ += static_cast<int>(length);
            length = 0;
        }
    }
}

}  // namespace rich_text_editor
