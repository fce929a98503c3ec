// The Delta operations: JSON, merging on push, iteration, slicing, positions, compose and invert.
#include "delta_literals.h"
#include "delta/delta.h"
#include "delta/errors.h"

#include <gmock/gmock.h>

#include <random>

using namespace rich_text_editor;
using namespace rich_text_editor::test_support;

namespace {

TEST(DeltaJson, RoundTripsOperationsKeyOrderAndNumbers) {
    const char* cases[] = {
        R"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}}])",
        R"([{"insert":{"image":"pic.png"},"attributes":{"width":"9"}},{"insert":"\n"}])",
        R"([{"retain":3},{"retain":2,"attributes":{"bold":null,"size":1.5}},{"insert":"x"},{"delete":4}])",
        R"([{"insert":"😀é\n","attributes":{"zeta":1,"alpha":2.0}}])",
        R"([])",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // Both sides go through the same writer, so spacing cancels out while key order and the
        // difference between 2 and 2.0 still count. No two neighbours in the cases could merge, so
        // the operations must come back one for one.
        EXPECT_EQ(dumpJson(delta(text).toJson()), dumpJson(parse(text)));
    }
}

TEST(DeltaJson, LengthsCountUtf16CodeUnits) {
    Delta d = delta(R"([{"insert":"a😀"},{"insert":{"image":"x"}},{"insert":"\n"}])");
    EXPECT_EQ(d.size(), 3);
    // The emoji is a surrogate pair, so "a" and the emoji give 1 + 2 = 3. The embed and the
    // newline count 1 each, which makes 5 in all.
    EXPECT_EQ(d.first().length(), 3);
    EXPECT_EQ(d.length(), 5);
}

TEST(DeltaJson, RejectsInvalidOperations) {
    struct Case {
        const char* json;
        // True for an object that names no operation or has a negative length, which gives
        // InvalidArgumentError. False where a JSON value has the wrong type, which gives
        // TypeError.
        bool invalidArgument;
    } cases[] = {
        {R"([{"attributes":{"bold":true}}])", true},
        {R"([{}])", true},
        {R"([{"retain":-1}])", true},
        {R"([5])", false},
        {R"([{"insert":null}])", false},
        {R"([{"retain":"x"}])", false},
        {R"([{"insert":"a","attributes":3}])", false},
        {R"({"insert":"a"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        if (c.invalidArgument) {
            // Caught by hand because the message and the value carried by the error are checked as
            // well as its type.
            try {
                delta(c.json);
                // Reached only when nothing was thrown; without it an accepted operation would
                // pass the test.
                ADD_FAILURE() << "accepted";
            } catch (const InvalidArgumentError& e) {
                EXPECT_STREQ(e.what(), "Invalid data for Delta operation.");
                EXPECT_TRUE(e.value().is_object());
            }
        } else {
            EXPECT_THROW(delta(c.json), TypeError);
        }
    }
}

TEST(DeltaJson, WritesNoAttributesKeyForEmptyMaps) {
    // An empty map must read like no attributes at all, otherwise equal documents could be written
    // in two ways.
    EXPECT_EQ(dumpJson(delta(R"([{"insert":"a","attributes":{}}])").toJson()), R"([{"insert":"a"}])");
}

TEST(DeltaPush, MergesAsTheFormatRequires) {
    struct Case {
        const char* name;
        // Pushed in this order, one at a time. Each push looks at what the earlier ones left, so
        // the order is part of the case.
        std::vector<Operation> pushed;
        // Compared as text, so it must be written compactly and with its keys in the order they
        // are kept: in the merged pair of bold and italic, that of the first insert.
        const char* expected;
    } cases[] = {
        {"equal text inserts merge", {Operation::insert(u"a"_qs), Operation::insert(u"b"_qs)}, R"([{"insert":"ab"}])"},
        {"different attributes stay apart",
         {Operation::insert(u"a"_qs), Operation::insert(u"b"_qs, attrs(R"({"bold":true})"))},
         R"([{"insert":"a"},{"insert":"b","attributes":{"bold":true}}])"},
        {"attribute order does not matter",
         {Operation::insert(u"a"_qs, attrs(R"({"bold":true,"italic":true})")),
          Operation::insert(u"b"_qs, attrs(R"({"italic":true,"bold":true})"))},
         R"([{"insert":"ab","attributes":{"bold":true,"italic":true}}])"},
        {"embeds never merge",
         {Operation::insertData(parse(R"({"image":"a"})")), Operation::insertData(parse(R"({"image":"a"})"))},
         R"([{"insert":{"image":"a"}},{"insert":{"image":"a"}}])"},
        {"retains merge", {Operation::retain(2), Operation::retain(3)}, R"([{"retain":5}])"},
        {"styled retains merge only when equal",
         {Operation::retain(2, attrs(R"({"bold":true})")), Operation::retain(3)},
         R"([{"retain":2,"attributes":{"bold":true}},{"retain":3}])"},
        {"deletes merge", {Operation::remove(2), Operation::remove(1)}, R"([{"delete":3}])"},
        {"insert goes before a delete",
         {Operation::remove(2), Operation::insert(u"x"_qs)},
         R"([{"insert":"x"},{"delete":2}])"},
        {"insert before a delete merges with the insert before it",
         {Operation::insert(u"a"_qs), Operation::remove(2), Operation::insert(u"b"_qs)},
         R"([{"insert":"ab"},{"delete":2}])"},
        {"zero lengths are dropped",
         {Operation::insert(QString()), Operation::retain(0), Operation::remove(0)},
         R"([])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Delta d;
        for (const auto& op : c.pushed) d.push(op);
        EXPECT_EQ(dumpJson(d.toJson()), c.expected);
    }
}

TEST(DeltaIterator, WalksPiecesWithinOperations) {
    DeltaIterator it(
        delta(R"([{"insert":"abc","attributes":{"bold":true}},{"insert":{"image":"x"}},{"retain":4},{"delete":2}])"));
    EXPECT_EQ(it.peekLength(), 3);
    // Takes 2 of the 3 characters and leaves the iterator inside the operation, so the next
    // peekLength() is 1 and an unbounded next() gives just "c".
    Operation a = it.next(2);
    EXPECT_EQ(a.text(), u"ab"_qs);
    EXPECT_TRUE(a.attributes().contains("bold"));
    EXPECT_EQ(it.peekLength(), 1);
    EXPECT_EQ(it.next().text(), u"c"_qs);
    // An embed has length 1 and cannot be cut. Asking for 5 returns the embed alone, and the 4
    // left over are not taken from the retain behind it.
    EXPECT_TRUE(it.next(5).isEmbed());
    EXPECT_EQ(it.peekType(), Operation::Type::Retain);
    // The retain of 4 is read as 1 and then 3; lengths are split just as text is.
    EXPECT_EQ(it.next(1).length(), 1);
    EXPECT_EQ(it.next().length(), 3);
    EXPECT_EQ(it.peekType(), Operation::Type::Delete);
    EXPECT_EQ(it.next().length(), 2);
    EXPECT_FALSE(it.hasNext());
    EXPECT_EQ(it.peekLength(), DeltaIterator::kUnbounded);
    // Reading past the end yields a plain retain instead of failing, which lets compose treat a
    // finished side as unchanged text.
    EXPECT_TRUE(it.next(7).isRetain());
}

TEST(DeltaIterator, SkipReturnsTheLastPieceRead) {
    const Delta d = delta(R"([{"insert":"ab"},{"insert":"cd\n","attributes":{"bold":true}}])");
    struct Case {
        int skip;
        // The part of the last operation that was read, or nothing for a skip of 0. Skipping 4
        // reads "ab" and then 2 of the 3 characters of "cd\n", so the piece is "cd" and 1
        // character is left.
        std::optional<QString> piece;
        // Length left in the operation where the skip stopped. Skipping 9 runs past the 5
        // characters there are: the piece is still the real "cd\n", and the rest is unbounded.
        int peekAfter;
    } cases[] = {{0, std::nullopt, 2},
                 {1, u"a"_qs, 1},
                 {2, u"ab"_qs, 3},
                 {4, u"cd"_qs, 1},
                 {9, u"cd\n"_qs, DeltaIterator::kUnbounded}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skip);
        // Each case needs its own iterator, because skip() moves it.
        DeltaIterator it(d);
        auto piece = it.skip(c.skip);
        ASSERT_EQ(piece.has_value(), c.piece.has_value());
        if (piece) {
            EXPECT_EQ(piece->text(), *c.piece);
        }
        EXPECT_EQ(it.peekLength(), c.peekAfter);
    }
}

TEST(DeltaSlice, CutsOperationsAtTheBounds) {
    const Delta d =
        delta(R"([{"insert":"abc"},{"insert":{"image":"x"}},{"insert":"de\n","attributes":{"bold":true}}])");
    struct Case {
        // The start is included and the end is not. From 2 to 5 covers "c" at 2, the embed at 3
        // and "d" at 4. An end of 100 stops at the document's 7 characters, and equal bounds give
        // an empty Delta.
        qint64 start, end;
        const char* expected;
    } cases[] = {
        {0, 2, R"([{"insert":"ab"}])"},
        {2, 5, R"([{"insert":"c"},{"insert":{"image":"x"}},{"insert":"d","attributes":{"bold":true}}])"},
        {4, 100, R"([{"insert":"de\n","attributes":{"bold":true}}])"},
        {3, 3, R"([])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(dumpJson(d.slice(c.start, c.end).toJson()), c.expected);
    }
}

TEST(DeltaTransformPosition, MovesPositionsPastChanges) {
    struct Case {
        const char* change;
        int index;
        // Decides the tie when text is inserted exactly at the position: without priority the
        // position moves behind the new text, with it the position stays. After retain 2 and
        // insert "x", position 2 becomes 3 or stays 2.
        bool priority;
        int expected;
    } cases[] = {
        {R"([{"insert":"ab"}])", 0, false, 2},
        {R"([{"insert":"ab"}])", 0, true, 0},
        {R"([{"retain":2},{"insert":"x"}])", 2, false, 3},
        {R"([{"retain":2},{"insert":"x"}])", 2, true, 2},
        {R"([{"retain":2},{"insert":"x"}])", 1, false, 1},
        {R"([{"retain":2},{"insert":"x"}])", 5, false, 6},
        {R"([{"delete":3}])", 5, false, 2},
        {R"([{"retain":1},{"delete":3}])", 2, false, 1},
        {R"([{"retain":1},{"delete":3}])", 10, false, 7},
        {R"([{"retain":5,"attributes":{"bold":true}}])", 3, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.change) + " @" + std::to_string(c.index));
        // A position inside deleted text falls back to where the delete starts: with retain 1,
        // delete 3, position 2 becomes 1. Position 10 lies behind the whole delete and becomes 7.
        EXPECT_EQ(delta(c.change).transformPosition(c.index, c.priority), c.expected);
    }
}

TEST(DeltaCompose, AppliesChangesToDocuments) {
    struct Case {
        // May itself be a change, not only a document. That is where nulls differ: removing bold
        // from a document's text drops the key, while over a retain the null stays in the result.
        const char* base;
        const char* change;
        const char* expected;
    } cases[] = {
        {R"([{"insert":"abc\n"}])", R"([{"retain":1},{"insert":"X"}])", R"([{"insert":"aXbc\n"}])"},
        {R"([{"insert":"abc\n"}])", R"([{"retain":1},{"delete":2}])", R"([{"insert":"a\n"}])"},
        {R"([{"insert":"abc\n"}])", R"([{"retain":1},{"retain":1,"attributes":{"bold":true}}])",
         R"([{"insert":"a"},{"insert":"b","attributes":{"bold":true}},{"insert":"c\n"}])"},
        {R"([{"insert":"ab","attributes":{"bold":true,"italic":true}},{"insert":"\n"}])",
         R"([{"retain":2,"attributes":{"bold":null,"color":"#FF000000"}}])",
         R"([{"insert":"ab","attributes":{"italic":true,"color":"#FF000000"}},{"insert":"\n"}])"},
        {R"([{"retain":2,"attributes":{"bold":true}}])", R"([{"retain":2,"attributes":{"bold":null}}])",
         R"([{"retain":2,"attributes":{"bold":null}}])"},
        {R"([{"insert":"ab"}])", R"([{"delete":1},{"insert":"Z"}])", R"([{"insert":"Zb"}])"},
        {R"([{"delete":2}])", R"([{"insert":"q"}])", R"([{"insert":"q"},{"delete":2}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        EXPECT_EQ(dumpJson(delta(c.base).compose(delta(c.change)).toJson()), c.expected);
    }
}

TEST(DeltaInvert, RestoresTextAndAttributes) {
    const Delta base = delta(R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"cd\n"}])");
    struct Case {
        // Applied to the base, which is also what the inverse is computed from.
        const char* change;
        // The third case needs two retains: "ab" was bold and gets it back, "cd\n" never was, so
        // there only the added italic is removed.
        const char* inverse;
    } cases[] = {
        {R"([{"retain":1},{"insert":"X"}])", R"([{"retain":1},{"delete":1}])"},
        {R"([{"retain":1},{"delete":2}])",
         R"([{"retain":1},{"insert":"b","attributes":{"bold":true}},{"insert":"c"}])"},
        {R"([{"retain":4,"attributes":{"bold":null,"italic":true}}])",
         R"([{"retain":2,"attributes":{"bold":true,"italic":null}},{"retain":2,"attributes":{"italic":null}}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const Delta change = delta(c.change);
        const Delta inverse = change.invert(base);
        EXPECT_EQ(dumpJson(inverse.toJson()), c.inverse);
        // The expected JSON alone would not show that the inverse fits the changed document, so it
        // is also applied there.
        EXPECT_EQ(base.compose(change).compose(inverse), base);
    }
}

// ---- random property: compose then compose the inverse gives the base back ----

QString randomText(std::mt19937& rng, int maxLength) {
    // Ten characters, one for each value of pick. The newline stands twice and so comes up twice
    // as often as any other.
    static const char16_t alphabet[] = u"abc de\n\nfg";
    std::uniform_int_distribution<int> len(1, maxLength);
    std::uniform_int_distribution<int> pick(0, 9);
    QString text;
    const int n = len(rng);
    for (int i = 0; i < n; ++i) {
        // About one character in ten is a surrogate pair, so the text can be longer than maxLength
        // in code units. Spans in randomChange count code units and may fall between the two
        // halves.
        if (pick(rng) == 0) text += QString::fromUtf16(u"😀");
        else text += QChar(alphabet[pick(rng)]);
    }
    return text;
}

AttributeMap randomAttributes(std::mt19937& rng, bool allowNull) {
    static const char* keys[] = {"bold", "italic", "color", "header"};
    std::uniform_int_distribution<int> count(0, 2), key(0, 3), value(0, 3);
    Json map = Json::object();
    for (int i = count(rng); i > 0; --i) {
        const int v = value(rng);
        // Null means removal and makes sense only on a retain, so inserts pass allowNull as false
        // and get the number 0 here instead. Two draws may hit the same key, in which case the
        // later value wins.
        if (v == 0 && allowNull) map[keys[key(rng)]] = nullptr;
        else map[keys[key(rng)]] = v == 1 ? Json(true) : Json(v);
    }
    return AttributeMap(map);
}

Delta randomDocument(std::mt19937& rng, int ops) {
    Delta d;
    std::uniform_int_distribution<int> kind(0, 5);
    for (int i = 0; i < ops; ++i) {
        if (kind(rng) == 0) {
            d.insertData(Json{{"image", "x"}}, randomAttributes(rng, false));
        } else {
            // The text before its attributes: as two arguments their order is the compiler's.
            const QString text = randomText(rng, 6);
            d.insert(text, randomAttributes(rng, false));
        }
    }
    d.insert(u"\n"_qs);
    return d;
}

Delta randomChange(std::mt19937& rng, qint64 baseLength) {
    Delta change;
    qint64 position = 0;
    std::uniform_int_distribution<int> kind(0, 9);
    while (position < baseLength) {
        const int remaining = static_cast<int>(baseLength - position);
        // Built anew each time because the rest of the base shrinks. The loop condition keeps
        // remaining at 1 or more, so the range is valid, and no span runs past the base.
        std::uniform_int_distribution<int> span(1, std::min(remaining, 40));
        // Of ten draws two insert, one deletes, one retains with attributes and six retain
        // plainly. Inserts leave position alone, since they use up nothing of the base.
        switch (kind(rng)) {
            case 0:
            case 1: {
                const QString text = randomText(rng, 4);
                change.insert(text, randomAttributes(rng, false));
                break;
            }
            case 2: {
                const int n = span(rng);
                change.remove(n);
                position += n;
                break;
            }
            case 3: {
                const int n = span(rng);
                change.retain(n, randomAttributes(rng, true));
                position += n;
                break;
            }
            default: {
                const int n = span(rng);
                change.retain(n);
                position += n;
                break;
            }
        }
        // One time in ten the change stops early, which covers changes that say nothing about the
        // end of the base.
        if (kind(rng) == 0) break;
    }
    return change;
}

// The plain, chunk-free composition, to check the shared-chunk fast paths against.
Delta referenceCompose(const Delta& a, const Delta& b) {
    std::vector<Operation> ops = a.operations();
    std::vector<Operation> changes = b.operations();
    // The result is built with push(), so the merging rules are shared with the code under test;
    // only the walk over the two lists is independent of it.
    Delta result;
    std::size_t ia = 0, ib = 0;
    int offA = 0, offB = 0;
    auto peekA = [&]() -> const Operation* { return ia < ops.size() ? &ops[ia] : nullptr; };
    auto peekB = [&]() -> const Operation* { return ib < changes.size() ? &changes[ib] : nullptr; };
    // Cuts up to n characters from the current operation and steps to the next one when it is used
    // up. There must be a current operation, so callers peek first.
    auto take = [](std::vector<Operation>& v, std::size_t& i, int& off, int n) {
        const Operation& op = v[i];
        const int len = std::min(n, op.length() - off);
        Operation piece = op.piece(off, len);
        off += len;
        if (off == op.length()) {
            ++i;
            off = 0;
        }
        return piece;
    };
    while (peekA() || peekB()) {
        // Inserts of the change come before anything is read from the base, since they match no
        // characters there.
        if (peekB() && peekB()->isInsert()) {
            result.push(take(changes, ib, offB, INT32_MAX));
            continue;
        }
        // A delete already in a matches nothing in b, so it is copied and b stays where it is.
        if (peekA() && peekA()->isDelete()) {
            result.push(take(ops, ia, offA, INT32_MAX));
            continue;
        }
        // With the change used up, what is left of the base is copied unchanged.
        if (!peekB()) {
            result.push(take(ops, ia, offA, INT32_MAX));
            continue;
        }
        // The change is cut to what is left of the base operation, then the base to the piece just
        // taken, so both have equal length. With 5 left in the base, a retain of 8 gives pieces of
        // 5 and a retain of 3 gives pieces of 3. When the base has ended, a plain retain takes its
        // place.
        const Operation otherOp =
            !peekA() ? take(changes, ib, offB, INT32_MAX) : take(changes, ib, offB, peekA()->length() - offA);
        const Operation thisOp = peekA() ? take(ops, ia, offA, otherOp.length()) : Operation::retain(otherOp.length());
        if (otherOp.isRetain()) {
            result.push(
                thisOp.isRetain()
                    ? Operation::retain(otherOp.length(),
                                        AttributeMap::compose(thisOp.attributes(), otherOp.attributes(), true))
                    : thisOp.withAttributes(AttributeMap::compose(thisOp.attributes(), otherOp.attributes(), false)));
        } else if (thisOp.isRetain()) {
            // Only a delete over a retain is passed on. Over an insert both are dropped, as the
            // text never reaches the result.
            result.push(otherOp);
        }
    }
    return result.trim();
}

TEST(DeltaProperty, ComposeThenInverseRestoresTheBase) {
    std::mt19937 rng(9);
    for (int round = 0; round < 2000; ++round) {
        // Every 25th round takes a base of about 300 operations, the others 1 to 30, so many small
        // shapes are tried along with some larger ones.
        const Delta base = randomDocument(rng, round % 25 == 0 ? 300 : 1 + round % 30);
        const Delta change = randomChange(rng, base.length());
        const Delta changed = base.compose(change);
        ASSERT_EQ(changed, referenceCompose(base, change)) << round;
        const Delta inverse = change.invert(base);
        // On failure the round and the change are printed, enough to see which change was not
        // undone.
        ASSERT_EQ(changed.compose(inverse), base) << "round " << round << "\n" << change.toString();
        // Composing the two changes first gives the same document.
        ASSERT_EQ(base.compose(change.compose(inverse)), base) << round;
        // Copies are independent of later pushes.
        Delta copy = changed;
        // The new text may merge into the last operation, so a copy that shared it with changed
        // would make changed longer too, and the difference of 4 would not hold.
        copy.insert(u"tail"_qs);
        ASSERT_EQ(changed.length() + 4, copy.length());
    }
}

TEST(DeltaProperty, LargeDocumentsShareUntouchedChunks) {
    std::mt19937 rng(4);
    Delta doc = randomDocument(rng, 2000);
    // Starts equal to doc but is advanced only by referenceCompose, so a fault in compose adds up
    // over the rounds instead of reaching both sides.
    Delta reference = doc;
    for (int i = 0; i < 150; ++i) {
        // The last place is length - 1, so a delete always has a character to take. At most 50 of
        // the 150 changes delete, one character each, so the document cannot run empty.
        std::uniform_int_distribution<int> at(0, static_cast<int>(doc.length()) - 1);
        Delta change;
        change.retain(at(rng));
        // One round in three deletes; the rest insert "Z", bold in odd rounds and plain in even
        // ones, so inserts both merge with their surroundings and split them.
        if (i % 3 == 0) change.remove(1);
        else change.insert(u"Z"_qs, i % 2 ? attrs(R"({"bold":true})") : AttributeMap());
        doc = doc.compose(change);
        reference = referenceCompose(reference, change);
    }
    EXPECT_EQ(doc, reference);
    // Checks the stored operation count on its own, after 150 changes have each replaced a small
    // part of the document.
    EXPECT_EQ(doc.size(), reference.size());
}

}  // namespace
