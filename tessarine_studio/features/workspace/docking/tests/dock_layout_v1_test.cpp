/*
 * Checks the V1 text form of a dock layout in both directions: writeLayoutV1 on trees built by
 * hand, readLayoutV1 on good, malformed and randomly altered strings. The v1 helpers assemble
 * trees node by node, bypassing DockLayout's editing methods, and v1LayoutOf checks the shape
 * before handing a tree to a layout. Round trips are compared as text, so they prove only what the
 * text carries. Whatever the reader accepts must also satisfy shapeError.
 */
#include "features/workspace/docking/dock_layout.h"

#include <gtest/gtest.h>

#include <random>

using namespace tessarine_studio;

namespace {

// Takes ownership of the children and points each one back at the new node. The parent link is a
// raw pointer that nothing else here sets, so a tree built without it would be linked downwards
// only.
std::unique_ptr<DockNode> v1Node(DockAreaType type, std::vector<std::unique_ptr<DockNode>> children = {},
                                 std::optional<double> weight = std::nullopt, bool maximized = false) {
    auto n = std::make_unique<DockNode>();
    n->type = type;
    n->weight = weight;
    n->maximized = maximized;
    for (auto& c : children) {
        c->parent = n.get();
        n->children.push_back(std::move(c));
    }
    return n;
}

std::unique_ptr<DockNode> v1Item(const QString& id, std::optional<double> weight = std::nullopt,
                                 bool maximized = false) {
    auto n = DockLayout::makeItem(id);
    n->weight = weight;
    n->maximized = maximized;
    return n;
}

// Collects move-only nodes into a vector. A braced initialiser list would not do, since its
// elements can only be copied and a unique_ptr cannot be; the fold over the comma operator moves
// them in, left to right.
template <typename... T>
std::vector<std::unique_ptr<DockNode>> v1List(T... nodes) {
    std::vector<std::unique_ptr<DockNode>> out;
    (out.push_back(std::move(nodes)), ...);
    return out;
}

DockLayout v1LayoutOf(std::unique_ptr<DockNode> root) {
    // EXPECT and not ASSERT, because a fatal GoogleTest assertion returns without a value and
    // cannot be used in a function that returns a layout. A badly shaped tree is reported and the
    // test carries on.
    EXPECT_EQ(DockLayout::shapeError(root.get()), QString());
    DockLayout layout;
    layout.setRoot(std::move(root));
    return layout;
}

}  // namespace

TEST(DockLayoutV1Test, TheDocumentedExampleIsThreeRecords) {
    const DockLayout layout = v1LayoutOf(
        v1Node(DockAreaType::group, v1List(v1Item(QStringLiteral("scene:a")), v1Item(QStringLiteral("scene:bb")))));
    // After the version and the record count, each record is number(type;id
    // length;id;weight;maximised), with child numbers last for areas that hold others. The group
    // has no id, so its length is 0; "scene:a" has 7 characters and "scene:bb" has 8. Unset
    // weights stay empty.
    EXPECT_EQ(writeLayoutV1(layout), QStringLiteral("V1:3:1(T;0;;;F;2,3),2(I;7;scene:a;;F),3(I;8;scene:bb;;F)"));
    EXPECT_EQ(writeLayoutV1(DockLayout()), QStringLiteral("V1:0:"));
}

TEST(DockLayoutV1Test, WeightsAreShortestRoundTripDecimals) {
    struct Case {
        double weight;
        const char* text;
    };
    // Whole numbers keep a ".0", and 1/3 stops at sixteen digits, the fewest that still read back
    // as the same double. The text must contain a point with digits on both sides, since the
    // reader turns down "1." and ".5".
    const Case cases[] = {{0.5, "0.5"}, {1.0, "1.0"},  {1.0 / 3.0, "0.3333333333333333"}, {0.0, "0.0"}, {2.0, "2.0"},
                          {0.1, "0.1"}, {0.25, "0.25"}};
    for (const Case& c : cases) EXPECT_EQ(formatLayoutWeight(c.weight), QString::fromLatin1(c.text)) << c.text;
}

TEST(DockLayoutV1Test, RoundTripsKeepShapeWeightsFlagsAndIds) {
    // The cases hold functions and not finished trees: a unique_ptr cannot be copied out of an
    // initialiser list, while a std::function can.
    std::vector<std::pair<const char*, std::function<std::unique_ptr<DockNode>()>>> cases = {
        {"lone item", [] { return v1Item(QStringLiteral("scene:x")); }},
        {"maximised lone item", [] { return v1Item(QStringLiteral("scene:x"), std::nullopt, true); }},
        {"nesting with weights 0.5, 1.0 and 1/3",
         [] {
             // Records are numbered in pre-order, so the first group is 2, its items 3 and 4, the
             // column 5. The column's weights add up to 2, as do those of the inner row, so
             // shapeError does not require shares to total 1.
             return v1Node(
                 DockAreaType::row,
                 v1List(v1Node(DockAreaType::group,
                               v1List(v1Item(QStringLiteral("scene:1")), v1Item(QStringLiteral("chapter:2"))), 0.5),
                        v1Node(DockAreaType::column,
                               v1List(v1Node(DockAreaType::group, v1List(v1Item(QStringLiteral("ledger:3"))), 1.0 / 3.0,
                                             true),
                                      v1Item(QStringLiteral("memo:4"), 2.0 / 3.0),
                                      v1Node(DockAreaType::row,
                                             v1List(v1Item(QStringLiteral("book:5"), 1.0),
                                                    v1Item(QStringLiteral("book:6"), 1.0)),
                                             1.0)),
                               0.5)));
         }},
        {"odd ids",
         [] {
             // These ids contain the format's own separators, and one even looks like the start of
             // a record. Only the length in front of the id tells the reader where it ends. The
             // emoji takes two UTF-16 units in a QString, so writer and reader must count length
             // in the same way.
             return v1Node(
                 DockAreaType::group,
                 v1List(v1Item(QStringLiteral("memo:a;b,c(d)e:f")), v1Item(QStringLiteral("x)(,;:")),
                        v1Item(QStringLiteral("t\u00e9:\U0001F600\u4e2d")), v1Item(QStringLiteral("12(I;3;"))));
         }},
        {"maximised item in a group",
         [] {
             // The maximised flag may sit on an item inside a group as well as on a group or a
             // lone item, but on one area at most in the whole layout.
             return v1Node(
                 DockAreaType::column,
                 v1List(v1Node(DockAreaType::group,
                               v1List(v1Item(QStringLiteral("a:1")), v1Item(QStringLiteral("a:2"), std::nullopt, true)),
                               0.25),
                        v1Node(DockAreaType::group, v1List(v1Item(QStringLiteral("a:3"))), 0.75)));
         }},
    };
    for (auto& [name, make] : cases) {
        const DockLayout layout = v1LayoutOf(make());
        const QString text = writeLayoutV1(layout);
        QString error;
        const auto back = readLayoutV1(text, &error);
        ASSERT_TRUE(back) << name << ": " << error.toStdString() << " in " << text.toStdString();
        // Comparing the texts covers types, ids, weights, flags and order at once. The selected
        // tab is not part of the text, so a difference there would go unseen.
        EXPECT_EQ(writeLayoutV1(*back), text) << name;
        EXPECT_EQ(DockLayout::shapeError(back->root()), QString()) << name;
    }
}

TEST(DockLayoutV1Test, ReadingRebuildsTheTreeWithFirstTabsShown) {
    const auto layout =
        readLayoutV1(u"V1:5:1(R;0;;;2,5),2(T;0;;0.5;F;3,4),3(I;3;a:1;;F),4(I;3;a:2;;T),5(I;3;a:3;0.5;F)");
    ASSERT_TRUE(layout);
    const DockNode* root = layout->root();
    ASSERT_EQ(root->type, DockAreaType::row);
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0]->type, DockAreaType::group);
    // Nothing in the text says which tab was selected, so a group that has been read starts at its
    // first.
    EXPECT_EQ(root->children[0]->selected, 0);
    EXPECT_EQ(root->children[0]->weight, 0.5);
    EXPECT_TRUE(root->children[0]->children[1]->maximized);
    EXPECT_EQ(root->children[1]->id, QStringLiteral("a:3"));
    // The reader has to set the parent links itself, as v1Node does for trees built by hand.
    EXPECT_EQ(root->children[1]->parent, root);
    std::vector<QString> ids;
    for (DockNode* n : layout->items()) ids.push_back(n->id);
    EXPECT_EQ(ids, (std::vector<QString>{QStringLiteral("a:1"), QStringLiteral("a:2"), QStringLiteral("a:3")}));
    const auto empty = readLayoutV1(u"V1:0:");
    // An empty layout is a successful read with no root. It must stay distinct from a failed read,
    // which returns no layout at all.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

TEST(DockLayoutV1Test, Rejections) {
    // Strings that must not read, from broken syntax through bad numbering to trees of forbidden
    // shape. In "1(I;4;a:1;;F)" the length 4 takes in the id and the semicolon after it, so the
    // fields that follow no longer line up. Child lists must name later records, each one once and
    // in pre-order, and must leave no record but the first without a parent.
    const char16_t* cases[] = {
        u"",
        u"V2:1:1(I;3;a:1;;F)",
        u"V1:1:",
        u"V1:2:1(I;3;a:1;;F)",                // fewer records than the count
        u"V1:1:1(I;3;a:1;;F),2(I;3;a:2;;F)",  // more than the count
        u"V1:1:2(I;3;a:1;;F)",                // numbering
        u"V1:01:1(I;3;a:1;;F)",               // leading zero
        u"V1:-1:1(I;3;a:1;;F)",
        u"V1:99999999999:1(I;3;a:1;;F)",                      // absurd count
        u"V1:1:1(I;4;a:1;;F)",                                // id length past the id
        u"V1:1:1(I;99;a:1;;F)",                               // id length past the end
        u"V1:1:1(I;0;;;F)",                                   // item without id
        u"V1:3:1(T;1;x;;F;2,3),2(I;3;a:1;;F),3(I;3;a:2;;F)",  // id on a group
        u"V1:1:1(I;3;a:1;;X)",                                // flag
        u"V1:1:1(I;3;a:1;;)",
        u"V1:1:1(I;3;a:1;-0.5;F)",  // weight
        u"V1:1:1(I;3;a:1;1e5;F)",
        u"V1:1:1(I;3;a:1;nan;F)",
        u"V1:1:1(I;3;a:1;.5;F)",
        u"V1:1:1(I;3;a:1;1.;F)",
        u"V1:1:1(Q;3;a:1;;F)",                                                        // type
        u"V1:1:1(T;0;;;F;)",                                                          // group without children
        u"V1:2:1(T;0;;;F;3),2(I;3;a:1;;F)",                                           // child out of range
        u"V1:2:1(T;0;;;F;1),2(I;3;a:1;;F)",                                           // child refers to itself
        u"V1:3:1(T;0;;;F;2,2),2(I;3;a:1;;F),3(I;3;a:2;;F)",                           // one child twice
        u"V1:3:1(T;0;;;F;3,2),2(I;3;a:1;;F),3(I;3;a:2;;F)",                           // not pre-order
        u"V1:3:1(T;0;;;F;2),2(I;3;a:1;;F),3(I;3;a:2;;F)",                             // unreferenced area
        u"V1:3:1(R;0;;;2),2(I;3;a:1;;F),3(I;3;a:2;;F)",                               // unreferenced, and a row of one
        u"V1:2:1(R;0;;;2),2(I;3;a:1;;F)",                                             // row with one child
        u"V1:5:1(R;0;;;2,3),2(I;3;a:1;;F),3(R;0;;;4,5),4(I;3;a:2;;F),5(I;3;a:3;;F)",  // row in row
        u"V1:4:1(T;0;;;F;2),2(T;0;;;F;3,4),3(I;3;a:2;;F),4(I;3;a:3;;F)",              // group in group
        u"V1:3:1(T;0;;;F;2,3),2(I;3;a:1;;T),3(I;3;a:2;;T)",                           // two maximised
        u"V1:2:1(I;3;a:1;;F;2),2(I;3;a:2;;F)",                                        // item with children
        u"V1:1:1(I;3;a:1;;F) ",                                                       // trailing text
        u"V1:1:1(I;3;a:1;;F",                                                         // truncated
        u"V1:0:1(I;3;a:1;;F)",
    };
    for (const char16_t* text : cases) {
        QString error;
        EXPECT_FALSE(readLayoutV1(QStringView(text), &error)) << QString::fromUtf16(text).toStdString();
        // Failure has to come with a message too, so a new way of rejecting text must also fill in
        // the error.
        EXPECT_FALSE(error.isEmpty()) << QString::fromUtf16(text).toStdString();
    }
}

TEST(DockLayoutV1Test, RejectsNestingDeeperThanAnyScreenHolds) {
    // Alternating rows and columns, each with an item beside the next level.
    const int levels = 200;
    QString records;
    const int count = levels * 2 + 1;
    int number = 1;
    for (int i = 0; i < levels; ++i) {
        records += QStringLiteral("%1(%2;0;;;%3,%4),")
                       .arg(number)
                       .arg(QChar(i % 2 ? u'C' : u'R'))
                       .arg(number + 1)
                       .arg(number + 2);
        // i % 10 keeps the id at three characters, to match the fixed length 3 in the record.
        records += QStringLiteral("%1(I;3;a:%2;;F),").arg(number + 1).arg(i % 10);
        number += 2;
    }
    records += QStringLiteral("%1(I;3;a:x;;F)").arg(number);
    const QString text = QStringLiteral("V1:%1:").arg(count) + records;
    QString error;
    EXPECT_FALSE(readLayoutV1(text, &error));
    // Looking for "deep" in the message makes sure that the nesting limit, and no other rule,
    // turned the text down.
    EXPECT_TRUE(error.contains(QStringLiteral("deep"))) << error.toStdString();
}

TEST(DockLayoutV1Test, RandomMutationsNeverCrashAndWhatReadsWritesBackTheSame) {
    const QString seeds[] = {
        QStringLiteral("V1:5:1(R;0;;;2,5),2(T;0;;0.5;F;3,4),3(I;3;a:1;;F),4(I;3;a:2;;T),5(I;3;a:3;0.5;F)"),
        QStringLiteral("V1:3:1(T;0;;;F;2,3),2(I;7;scene:a;;F),3(I;8;scene:bb;;F)"),
        QStringLiteral("V1:1:1(I;3;a:1;;F)"),
    };
    // Separators, digits and type letters produce near misses of the grammar; the lone high
    // surrogate and the null character test text that is not well-formed or that would end a C
    // string early.
    const QChar pieces[] = {u'(', u')', u';', u',', u':', u'0', u'1', u'2',          u'9',    u'.',
                            u'T', u'F', u'R', u'C', u'I', u'V', u'-', QChar(0xD800), QChar(0)};
    // The fixed seed makes std::mt19937 yield the same sequence on each run, so a failing round
    // can be repeated. Adding or removing a call to random() changes all the rounds after it.
    std::mt19937 random(20261216);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        QString text = seeds[random() % std::size(seeds)];
        const int steps = 1 + int(random() % 4);
        for (int s = 0; s < steps; ++s) {
            // The position may equal the length, which is valid for an insert but not for removing
            // or replacing a character, hence the checks in those two cases.
            const qsizetype at = qsizetype(random() % std::uint32_t(text.size() + 1));
            switch (random() % 4) {
                case 0:
                    text.insert(at, pieces[random() % std::size(pieces)]);
                    break;
                case 1:
                    if (at < text.size()) text.remove(at, 1 + qsizetype(random() % 3));
                    break;
                case 2:
                    if (at < text.size()) text[at] = pieces[random() % std::size(pieces)];
                    break;
                default:
                    // Repeats up to five characters of the text somewhere else. The modulus cannot
                    // be zero: the shortest seed has 18 characters, and four steps remove at most
                    // 3 each, which leaves at least 6.
                    text.insert(at, text.mid(qsizetype(random() % std::uint32_t(text.size())), 5));
                    break;
            }
        }
        const auto layout = readLayoutV1(text);
        // A rejected mutation is a normal outcome; only accepted texts go on to the checks below.
        if (!layout) continue;
        ++accepted;
        ASSERT_EQ(DockLayout::shapeError(layout->root()), QString()) << text.toStdString();
        const QString written = writeLayoutV1(*layout);
        const auto again = readLayoutV1(written);
        ASSERT_TRUE(again) << written.toStdString();
        // The second text is compared with the first written one and not with the mutated input,
        // so the reader may accept a spelling that the writer would not produce.
        EXPECT_EQ(writeLayoutV1(*again), written);
    }
    // Without this, a reader that refused everything would pass, since each round would stop at
    // the continue.
    EXPECT_GT(accepted, 0);  // the mutations also reach the accepting paths
}
