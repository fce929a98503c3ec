// Large Deltas, stored in many chunks and groups of chunks, checked against a plain list of
// operations: composing, slicing, iterating and concatenating must give what the list gives.
#include "delta_literals.h"
#include "delta/delta.h"

#include <gtest/gtest.h>

#include <random>

using namespace rich_text_editor;
using namespace rich_text_editor::test_support;

namespace {

using Ops = std::vector<Operation>;

// Appends with the merging rules, on a plain list.
void modelPush(Ops& ops, const Operation& op) {
    // Empty operations leave before the list is looked at, so a zero-length insert never moves a
    // delete and a zero-length retain never stands between two texts.
    if (op.length() <= 0) return;
    if (!ops.empty()) {
        Operation& last = ops.back();
        // An insert goes in front of a delete at the same place. Pushing it again with the delete
        // taken off lets it merge with the text before: "a", delete 2, then "b" gives "ab", delete
        // 2. The delete is copied first because pop_back() ends the life of what last refers to.
        if (last.isDelete() && op.isInsert()) {
            const Operation del = last;
            ops.pop_back();
            modelPush(ops, op);
            ops.push_back(del);
            return;
        }
        if (last.isDelete() && op.isDelete()) {
            last = Operation::remove(last.length() + op.length());
            return;
        }
        // Both sides must be text, so embeds stay separate even when their attributes are equal.
        if (last.attributes() == op.attributes() && last.isText() && op.isText()) {
            last = Operation::insert(last.text() + op.text(), last.attributes());
            return;
        }
        if (last.attributes() == op.attributes() && last.isRetain() && op.isRetain()) {
            last = Operation::retain(last.length() + op.length(), last.attributes());
            return;
        }
    }
    ops.push_back(op);
}

// One pop is enough for a list built by modelPush, where neighbouring plain retains are already
// one. A retain with attributes stays, since it changes formatting.
Ops modelTrim(Ops ops) {
    if (!ops.empty() && ops.back().isRetain() && !ops.back().hasAttributes()) ops.pop_back();
    return ops;
}

// Reads a list piece by piece, as a Delta iterator does.
struct ModelReader {
    // Held by reference, so the list has to outlive the reader. While the reader is not done,
    // offset stays below the length of ops[index].
    const Ops& ops;
    std::size_t index = 0;
    int offset = 0;

    bool done() const { return index >= ops.size(); }
    const Operation* peek() const { return done() ? nullptr : &ops[index]; }
    // The huge length of a finished side makes std::min in modelCompose choose the length of the
    // other side.
    int peekLength() const { return done() ? INT32_MAX : ops[index].length() - offset; }
    Operation next(int length = INT32_MAX) {
        // Past the end the list reads as an endless plain retain, so a change shorter than its
        // base leaves the rest as it is.
        if (done()) return Operation::retain(length);
        const Operation& op = ops[index];
        const int take = std::min(length, op.length() - offset);
        Operation piece = op.piece(offset, take);
        offset += take;
        // Moving on as soon as an operation is used up keeps peek() from returning one with
        // nothing left to read.
        if (offset == op.length()) {
            ++index;
            offset = 0;
        }
        return piece;
    }
};

// Walks both lists in step, b being applied to the result of a. For "abc" and retain 1, insert
// "X": "a" meets the retain, "X" is taken alone, then b is finished and "bc" meets an endless
// retain, giving "aXbc".
Ops modelCompose(const Ops& a, const Ops& b) {
    ModelReader ra{a};
    ModelReader rb{b};
    Ops out;
    while (!ra.done() || !rb.done()) {
        // An insert of b uses up nothing of a, so a is not advanced here.
        if (rb.peek() && rb.peek()->isInsert()) {
            modelPush(out, rb.next());
        } else if (ra.peek() && ra.peek()->isDelete()) {
            // What a deletes is already gone when b applies, so the delete passes through without
            // using up any of b.
            modelPush(out, ra.next());
        } else {
            // The loop condition leaves at least one side unfinished, so this length is that of a
            // real piece and both readers advance by the same amount.
            const int length = std::min(ra.peekLength(), rb.peekLength());
            const Operation thisOp = ra.next(length);
            const Operation otherOp = rb.next(length);
            if (otherOp.isRetain()) {
                // The last argument tells whether null attributes are kept. Over a retain they
                // must stay, because the removal has yet to reach a document; over an insert they
                // take the attribute away and vanish.
                modelPush(out, thisOp.isRetain()
                                   ? Operation::retain(
                                         length, AttributeMap::compose(thisOp.attributes(), otherOp.attributes(), true))
                                   : thisOp.withAttributes(
                                         AttributeMap::compose(thisOp.attributes(), otherOp.attributes(), false)));
            } else if (otherOp.isDelete() && thisOp.isRetain()) {
                // A delete that meets an insert of a pushes nothing: the text was added and
                // removed again, so both disappear.
                modelPush(out, otherOp);
            }
        }
    }
    return modelTrim(out);
}

Ops modelSlice(const Ops& ops, qint64 start, qint64 end) {
    ModelReader r{ops};
    Ops out;
    qint64 index = 0;
    while (index < end && !r.done()) {
        // Before start, pieces are cut to end exactly there, so none straddles it. Slicing "abcde"
        // from 2 to 4 reads "ab" and drops it, then reads "cd" and keeps it.
        const qint64 limit = index < start ? start - index : end - index;
        Operation piece = r.next(static_cast<int>(std::min<qint64>(limit, INT32_MAX)));
        if (index >= start) modelPush(out, piece);
        index += piece.length();
    }
    return out;
}

Ops toModel(const Delta& delta) { return delta.operations(); }

// The Delta holds exactly the model's operations, and its counts agree with them.
::testing::AssertionResult matches(const Delta& delta, const Ops& model) {
    // The three counts are checked separately: size() here, the operations met by iterating, and
    // length() against the sum of their lengths.
    if (delta.size() != static_cast<int>(model.size())) {
        return ::testing::AssertionFailure() << "size " << delta.size() << " != " << model.size();
    }
    qint64 length = 0;
    std::size_t i = 0;
    for (const auto& op : delta) {
        // The bound comes first because iteration might yield more operations than size() reports,
        // and model[i] would then be out of range.
        if (i >= model.size() || !(op == model[i])) {
            return ::testing::AssertionFailure() << "operation " << i << " differs: " << dumpJson(op.toJson());
        }
        length += op.length();
        ++i;
    }
    if (i != model.size() || length != delta.length()) {
        return ::testing::AssertionFailure() << "length " << delta.length() << " != " << length;
    }
    return ::testing::AssertionSuccess();
}

// Both tables hold four entries, matching the 0 to 3 draws that index them. Nulls, which remove an
// attribute, occur only in the sets for retains.
const char* const kAttributeSets[] = {R"({"bold":true})", R"({"italic":true})", R"({"bold":true,"italic":true})",
                                      R"({"link":"https://example.org"})"};
const char* const kRetainSets[] = {R"({"bold":true})", R"({"bold":null})", R"({"italic":true,"bold":null})",
                                   R"({"header":2})"};

QString randomModelText(std::mt19937& rng, int maxLength) {
    std::uniform_int_distribution<int> length(1, maxLength);
    std::uniform_int_distribution<int> letter(0, 3);
    QString text;
    for (int n = length(rng); n > 0; --n) text += QChar(u"ab \n"[letter(rng)]);
    return text;
}

// A document of about `ops` insert operations: text with and without attributes, now and then
// an embed.
Delta randomModelDocument(std::mt19937& rng, int ops) {
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> set(0, 3);
    Delta doc;
    for (int i = 0; i < ops; ++i) {
        // Out of ten draws one gives an embed, four give styled text and five give plain text.
        // Neighbours with equal attributes merge, so the document ends up with fewer operations
        // than were drawn.
        const int k = kind(rng);
        if (k == 0) {
            doc.insertData(Json{{"image", "cover.png"}});
        } else if (k < 5) {
            // Text, then attributes: two draws in one call's arguments come in the compiler's order.
            const QString text = randomModelText(rng, 8);
            doc.insert(text, attrs(kAttributeSets[set(rng)]));
        } else {
            doc.insert(randomModelText(rng, 8));
        }
    }
    doc.insert(u"\n"_qs);
    return doc;
}

// A change over the whole of a base of `baseLength`: `ops` operations spread over it.
Delta randomModelChange(std::mt19937& rng, qint64 baseLength, int ops) {
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<int> set(0, 3);
    // A base of 1000 with 20 operations gives a stride of 50 and spans of 1 to 50. The inner max
    // avoids a division by zero, the outer one keeps the range of span valid.
    const int stride = static_cast<int>(std::max<qint64>(2, baseLength / std::max(1, ops)));
    std::uniform_int_distribution<int> span(1, stride);
    Delta change;
    // Counts characters of the base, so only deletes and retains move it; inserts leave it where
    // it is.
    qint64 position = 0;
    while (position < baseLength) {
        const int n = static_cast<int>(std::min<qint64>(span(rng), baseLength - position));
        switch (kind(rng)) {
            case 0: {
                const QString text = randomModelText(rng, 3);
                change.insert(text, attrs(kAttributeSets[set(rng)]));
                break;
            }
            case 1:
                change.insert(randomModelText(rng, 3));
                break;
            case 2:
                // Deletes take at most 3 characters, so a wide change does not eat up the document
                // over many rounds.
                change.remove(std::min(n, 3));
                position += std::min(n, 3);
                break;
            case 3:
                change.retain(n, attrs(kRetainSets[set(rng)]));
                position += n;
                break;
            default:
                change.retain(n);
                position += n;
                break;
        }
    }
    return change;
}

// One keystroke-sized change at a random place.
Delta smallChange(std::mt19937& rng, qint64 baseLength) {
    // Starting no later than baseLength - 3, a change of 2 characters ends before the last one, so
    // the closing newline survives. The max keeps the range valid for very short bases.
    std::uniform_int_distribution<qint64> at(0, std::max<qint64>(0, baseLength - 3));
    std::uniform_int_distribution<int> kind(0, 3);
    Delta change;
    change.retain(static_cast<int>(at(rng)));
    switch (kind(rng)) {
        case 0:
            change.insert(u"x"_qs);
            break;
        case 1:
            change.insert(u"y"_qs, attrs(R"({"bold":true})"));
            break;
        case 2:
            change.remove(2);
            break;
        default:
            change.retain(2, attrs(R"({"italic":true})"));
            break;
    }
    return change;
}

TEST(DeltaStructure, ComposeMatchesThePlainListOnLargeDocuments) {
    std::mt19937 rng(21);
    Delta doc = randomModelDocument(rng, 8000);
    Ops model = toModel(doc);
    ASSERT_TRUE(matches(doc, model));
    for (int round = 0; round < 60; ++round) {
        // Every third round uses a wide change, growing from 1 to 1141 requested operations; the
        // others touch one small place.
        const Delta change =
            round % 3 == 0 ? randomModelChange(rng, doc.length(), 1 + round * 20) : smallChange(rng, doc.length());
        const Delta before = doc;
        const Ops beforeModel = model;
        doc = doc.compose(change);
        // The model is computed from the previous model, not from doc, so a wrong compose cannot
        // hide by feeding both sides.
        model = modelCompose(model, toModel(change));
        ASSERT_TRUE(matches(doc, model)) << "round " << round;
        // The base it was composed from is untouched.
        ASSERT_TRUE(matches(before, beforeModel)) << "round " << round;
    }
}

TEST(DeltaStructure, ChangesComposeIntoAGrowingChangeLikeTheList) {
    // The undo history composes each new change with the step it joins, in both orders of size.
    std::mt19937 rng(5);
    const Delta doc = randomModelDocument(rng, 3000);
    Delta step;
    Ops stepModel;
    Delta forward;
    Ops forwardModel;
    Delta content = doc;
    for (int round = 0; round < 1500; ++round) {
        const Delta change = smallChange(rng, content.length());
        // The inverse reads deleted text and old attributes from the content, so it must be made
        // before the next line applies the change.
        const Delta undo = change.invert(content);
        content = content.compose(change);
        // The latest undo has to run first, so it is the left side and the long step the right
        // one. In forward the long change is on the left.
        step = undo.compose(step);
        stepModel = modelCompose(toModel(undo), stepModel);
        forward = forward.compose(change);
        forwardModel = modelCompose(forwardModel, toModel(change));
        if (round % 150 == 0) {
            ASSERT_TRUE(matches(step, stepModel)) << "round " << round;
            ASSERT_TRUE(matches(forward, forwardModel)) << "round " << round;
        }
    }
    ASSERT_TRUE(matches(step, stepModel));
    ASSERT_TRUE(matches(forward, forwardModel));
    // The whole step undoes every change, and the composed changes redo them.
    EXPECT_EQ(content.compose(step), doc);
    EXPECT_EQ(doc.compose(forward), content);
    // Two long changes compose like their lists too.
    EXPECT_TRUE(matches(forward.compose(step), modelCompose(forwardModel, stepModel)));
    // This order is valid too: step leads from content back to doc, and forward starts at doc.
    EXPECT_TRUE(matches(step.compose(forward), modelCompose(stepModel, forwardModel)));
}

TEST(DeltaStructure, SlicesIteratorsAndConcatCrossChunkBoundaries) {
    std::mt19937 rng(8);
    Delta doc = randomModelDocument(rng, 6000);
    // Composing leaves chunks of uneven sizes behind.
    for (int i = 0; i < 300; ++i) doc = doc.compose(smallChange(rng, doc.length()));
    const Ops model = toModel(doc);
    ASSERT_TRUE(matches(doc, model));
    // Both ends are included, so empty slices and slices reaching the very end can occur.
    std::uniform_int_distribution<qint64> at(0, doc.length());
    for (int round = 0; round < 200; ++round) {
        qint64 start = at(rng);
        qint64 end = at(rng);
        if (end < start) std::swap(start, end);
        ASSERT_TRUE(matches(doc.slice(start, end), modelSlice(model, start, end))) << start << ".." << end;

        DeltaIterator it(doc);
        it.advance(start);
        ModelReader reader{model};
        // Reads up to start piece by piece, subtracting what each call gave, since next() stops at
        // the end of an operation.
        for (qint64 n = start; n > 0;) n -= reader.next(static_cast<int>(std::min<qint64>(n, INT32_MAX))).length();
        ASSERT_EQ(it.peekLength(), reader.peekLength()) << start;
        if (!reader.done()) {
            ASSERT_EQ(it.next(3), reader.next(3)) << start;
        }

        // A skip of 0 reads no piece and would return nothing.
        if (start > 0) {
            DeltaIterator skipper(doc);
            const std::optional<Operation> last = skipper.skip(static_cast<int>(start));
            ASSERT_TRUE(last.has_value());
            const Ops head = modelSlice(model, 0, start);
            EXPECT_GT(last->length(), 0);
            // The last piece read ends where the skip stopped and belongs to the last operation.
            EXPECT_EQ(last->type(), head.back().type()) << start;
            EXPECT_EQ(last->attributes(), head.back().attributes()) << start;
        }

        // The remainder brings the drawn position into the range of operation indexes.
        const int index = static_cast<int>(at(rng) % model.size());
        ASSERT_EQ(doc.at(index), model[index]);
    }

    // The cut may fall inside an operation, and concat must then join the two halves for the
    // result to equal the model.
    const Delta head = doc.slice(0, doc.length() / 2);
    const Delta tail = doc.slice(doc.length() / 2);
    EXPECT_TRUE(matches(head.concat(tail), model));
    Ops twice = model;
    // Pushing through the merging rules matters at the seam, where the closing newline may join
    // the first text of the second copy.
    for (const auto& op : model) modelPush(twice, op);
    EXPECT_TRUE(matches(doc.concat(doc), twice));
}

// In the first case retain 3 uses 3 of the 10 characters b keeps, the delete uses none, and 7
// remain, so "X" follows a retain of 7. Counting the delete would leave 6 and put "X" one place
// too early.
TEST(DeltaStructure, ComposeCountsOnlyWhatEachSideConsumes) {
    // A kept run that holds a delete passes over fewer characters than its length.
    const struct {
        const char* a;
        const char* b;
    } cases[] = {
        {R"([{"retain":3},{"delete":1}])", R"([{"retain":10},{"insert":"X"}])"},
        {R"([{"retain":3},{"insert":"ab"},{"delete":1}])", R"([{"retain":6},{"insert":"X"}])"},
        {R"([{"insert":"ab"},{"retain":2}])", R"([{"retain":1},{"delete":2},{"retain":4},{"insert":"Y"}])"},
        {R"([{"delete":4},{"retain":2,"attributes":{"bold":true}}])", R"([{"retain":3},{"insert":"Z"}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " then " + c.b);
        const Delta a = Delta::fromJson(Json::parse(c.a));
        const Delta b = Delta::fromJson(Json::parse(c.b));
        EXPECT_TRUE(matches(a.compose(b), modelCompose(toModel(a), toModel(b))));
    }
}

}  // namespace
