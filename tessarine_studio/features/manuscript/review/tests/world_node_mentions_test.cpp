/*
 * Checks the search for world node names and aliases in scene text, and the encoding of node ids.
 * perTermSearch is a slow, simple version of the same search and serves as the reference: the
 * fixed cases test both versions against written results, and the random scenes then test them
 * against each other. Nodes with longer names choose first, and a stretch of text belongs to the
 * match that took it first; other nodes can join it only with exactly the same range.
 */
#include "features/manuscript/review/world_node_mentions.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>

namespace tessarine_studio {
namespace {

using namespace Qt::Literals::StringLiterals;

// The plain search: every term of every node, one literal search each.
std::vector<WorldNodeMentionMatch> perTermSearch(const QString& text, const std::vector<MentionNode>& nodes) {
    // A final newline is not searchable, so the limit is one less when there is one. Empty text
    // and a lone newline both end at the next line.
    int limit = int(text.size()) - (text.endsWith(u'\n') ? 1 : 0);
    if (limit < 1) return {};
    std::vector<std::size_t> order(nodes.size());
    std::iota(order.begin(), order.end(), 0);
    // Longer names go first, so "Mara Vell" takes its nine characters before a node named "Mara"
    // can. The stable sort keeps nodes with names of equal length in the given order, which also
    // fixes the order of ids in a shared match.
    std::stable_sort(order.begin(), order.end(),
                     [&](auto a, auto b) { return nodes[a].name.size() > nodes[b].name.size(); });
    // One flag per character before the limit, set once a match covers it.
    std::vector<bool> claimed(limit, false);
    std::vector<WorldNodeMentionMatch> out;
    // Maps the start and end of a match to its index in out, so a second node with the same range
    // finds the entry to join.
    std::map<std::pair<int, int>, std::size_t> ranges;
    for (std::size_t i : order) {
        // The terms come from mentionTerms and are not worked out here, so this reference checks
        // the matching; which words count as terms is settled by the written cases.
        for (const QString& term : mentionTerms(nodes[i])) {
            // Lookarounds in place of \b, since \b would need a letter next to a term such as
            // "(J.R.)". Letters are A to Z here, with digits and the underscore: "ann_x" holds no
            // Ann, but an accented letter counts as a boundary.
            const QRegularExpression re(
                u"(?<![A-Za-z0-9_])"_s + QRegularExpression::escape(term) + u"(?![A-Za-z0-9_])"_s,
                QRegularExpression::CaseInsensitiveOption);
            for (auto it = re.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                const int s = int(m.capturedStart()), e = int(m.capturedEnd());
                // A term may itself end in a newline: "Al\n" in the text "Al\n" ends at 3 with a
                // limit of 2. Skipping it also keeps the ranges below inside claimed.
                if (e > limit) continue;
                // Has to come before the overlap check, because a range found earlier is already
                // claimed and the second node would be turned away. The contains test keeps an id
                // from appearing twice when two terms, or two nodes with one id, hit the same
                // range.
                if (auto r = ranges.find({s, e}); r != ranges.end()) {
                    if (!out[r->second].nodeIds.contains(nodes[i].id)) out[r->second].nodeIds.append(nodes[i].id);
                    continue;
                }
                // A partial overlap loses as a whole: the alias "Mara" at 0 lies inside "Mara
                // Vell" and is dropped, while the one at 14 is free.
                if (std::any_of(claimed.begin() + s, claimed.begin() + e, [](bool c) { return c; })) continue;
                std::fill(claimed.begin() + s, claimed.begin() + e, true);
                ranges[{s, e}] = out.size();
                // Stores the text as written in the scene and not the term, so the node "Ann" can
                // give a match "ANN".
                out.push_back({s, e - s, {nodes[i].id}, text.mid(s, e - s)});
            }
        }
    }
    // Sorted last, because ranges holds indexes into out that would point to other matches after a
    // sort.
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.offset < b.offset; });
    return out;
}

TEST(WorldNodeMentions, Cases) {
    struct Case {
        const char* name;
        QString text;
        std::vector<MentionNode> nodes;
        std::vector<WorldNodeMentionMatch> expected;
    };
    // A match holds offset, length, ids and text. A name counts only as a whole: "Mara" matches
    // for "Mara Vell" only when it is given as an alias, and "the" gives no term even as one. In
    // the case with Kit, the mention at 18 lists x, which has Kit as an alias, before z, which is
    // named so, because the longer name Mira is handled first.
    const std::vector<Case> cases = {
        {"full name, then a first name declared as an alias",
         u"Mara Vell met Mara.\n"_s,
         {{u"m1"_s, u"Mara Vell"_s, {u"Mara"_s}}},
         {{0, 9, {u"m1"_s}, u"Mara Vell"_s}, {14, 4, {u"m1"_s}, u"Mara"_s}}},
        {"a first name alone is not the person",
         u"Mara Vell met Mara.\n"_s,
         {{u"m1"_s, u"Mara Vell"_s, {}}},
         {{0, 9, {u"m1"_s}, u"Mara Vell"_s}}},
        {"the words of a place's name are not the place",
         u"A gull on a rock by Gull Rock Lighthouse; Rocky gulls.\n"_s,
         {{u"g"_s, u"Gull Rock Lighthouse"_s, {}}},
         {{20, 20, {u"g"_s}, u"Gull Rock Lighthouse"_s}}},
        {"whole words in any case",
         u"ann ANN Anne Joanna ann_x Ann, (Ann)"_s,
         {{u"a"_s, u"Ann"_s, {}}},
         {{0, 3, {u"a"_s}, u"ann"_s},
          {4, 3, {u"a"_s}, u"ANN"_s},
          {26, 3, {u"a"_s}, u"Ann"_s},
          {32, 3, {u"a"_s}, u"Ann"_s}}},
        {"two nodes of one name share a mention",
         u"Mira came."_s,
         {{u"x"_s, u"Mira"_s, {}}, {u"y"_s, u"Mira"_s, {}}},
         {{0, 4, {u"x"_s, u"y"_s}, u"Mira"_s}}},
        {"no term from the",
         u"The Order met the order"_s,
         {{u"o"_s, u"The Order"_s, {u"the"_s}}},
         {{0, 9, {u"o"_s}, u"The Order"_s}, {14, 9, {u"o"_s}, u"the order"_s}}},
        {"a word of the name alone is no mention",
         u"The Order; Order"_s,
         {{u"o"_s, u"The Order"_s, {}}},
         {{0, 9, {u"o"_s}, u"The Order"_s}}},
        {"a tag of punctuation",
         u"Meet (J.R.) now"_s,
         {{u"j"_s, u"John Ray"_s, {u"(J.R.)"_s}}},
         {{5, 6, {u"j"_s}, u"(J.R.)"_s}}},
        {"every mention of a shared name lists its own nodes",
         u"Mira met mira and Kit."_s,
         {{u"x"_s, u"Mira"_s, {u"Kit"_s}}, {u"y"_s, u"Mira"_s, {}}, {u"z"_s, u"Kit"_s, {}}},
         {{0, 4, {u"x"_s, u"y"_s}, u"Mira"_s},
          {9, 4, {u"x"_s, u"y"_s}, u"mira"_s},
          {18, 3, {u"x"_s, u"z"_s}, u"Kit"_s}}},
        {"a node found by two of its terms is named once",
         u"Mira came."_s,
         {{u"m"_s, u"Mira"_s, {u"MIRA"_s}}},
         {{0, 4, {u"m"_s}, u"Mira"_s}}},
        {"one id on two nodes is named once",
         u"Mira came."_s,
         {{u"x"_s, u"Mira"_s, {}}, {u"y"_s, u"Mira"_s, {}}, {u"x"_s, u"Mira"_s, {}}},
         {{0, 4, {u"x"_s, u"y"_s}, u"Mira"_s}}},
        {"only the final newline", u"\n"_s, {{u"n"_s, u"N"_s, {}}}, {}},
        {"not past the final newline", u"Al\n"_s, {{u"a"_s, u"Al\n"_s, {}}}, {}},
        {"short words of a long name are not terms",
         u"Al Bo Cyrus al"_s,
         {{u"c"_s, u"Al Bo Cyrus"_s, {}}},
         {{0, 11, {u"c"_s}, u"Al Bo Cyrus"_s}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findWorldNodeMentionMatches(c.text, c.nodes), c.expected) << c.name;
        // Holding the reference to the same results guards against both searches sharing a mistake
        // that the random comparison could not show.
        EXPECT_EQ(perTermSearch(c.text, c.nodes), c.expected) << c.name << " (oracle)";
    }
}

TEST(WorldNodeMentions, EqualsThePerTermSearchOnRandomScenes) {
    std::mt19937 random(7);
    // The words are picked to collide: "Kit" is a whole word inside "Kit-Kat", "Ann" is not one
    // inside "Anne", "stone_2" hides "Stone" behind an underscore, and "Ré" ends in a letter
    // outside the ASCII set.
    const QStringList words = {u"Mara"_s, u"Vell"_s,    u"mara"_s, u"the"_s,   u"Order"_s,   u"Ann"_s, u"Anne"_s,
                               u"Kit"_s,  u"Kit-Kat"_s, u"of"_s,   u"Stone"_s, u"stone_2"_s, u"Ré"_s};
    const QStringList seps = {u" "_s, u", "_s, u".\n"_s, u"-"_s, u"'"_s, u"  "_s};
    for (int round = 0; round < 200; ++round) {
        QString text;
        for (int i = int(random() % 60); i > 0; --i) {
            // The word before its separator, in that order under every compiler.
            text += words[random() % words.size()];
            text += seps[random() % seps.size()];
        }
        std::vector<MentionNode> nodes;
        // Up to five nodes, with names of one or two words from the same list, so shared names,
        // names within names and repeated terms come up often. About one in three gets an
        // upper-case alias, which tests matching without regard to case.
        for (int n = int(random() % 6); n > 0; --n) {
            QString name = words[random() % words.size()];
            if (random() % 2) name += u" "_s + words[random() % words.size()];
            QStringList tags;
            if (random() % 3 == 0) tags.append(words[random() % words.size()].toUpper());
            nodes.push_back({QString::number(n), name, tags});
        }
        ASSERT_EQ(findWorldNodeMentionMatches(text, nodes), perTermSearch(text, nodes)) << text.toStdString();
    }
}

TEST(WorldNodeMentions, IdsEncodeAndDecode) {
    // A single id is written bare and several as a JSON array, so a reader has to accept both
    // forms.
    EXPECT_EQ(encodeWorldNodeIds({u"a1"_s}), u"a1"_s);
    EXPECT_EQ(encodeWorldNodeIds({u"a1"_s, u"b2"_s}), uR"(["a1","b2"])"_s);
    // Decoding trims and lower-cases the ids and skips array entries that are not strings, like
    // the 3. A broken array, an empty one and blank text each give an empty list and no error.
    const std::vector<std::pair<QString, QStringList>> decoded = {
        {u"  ABC  "_s, {u"abc"_s}},
        {uR"(["A1", 3, "b2"])"_s, {u"a1"_s, u"b2"_s}},
        {u"[broken"_s, {}},
        {uR"([])"_s, {}},
        {u"   "_s, {}},
    };
    for (const auto& [value, ids] : decoded) EXPECT_EQ(decodeWorldNodeIds(value), ids) << value.toStdString();
}

}  // namespace
}  // namespace tessarine_studio
