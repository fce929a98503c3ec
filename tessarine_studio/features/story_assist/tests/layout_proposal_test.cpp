// Value equality and hashing of the proposal records: what a regenerated proposal is compared by.

#include "features/story_assist/layout_proposal.h"
#include "features/story_assist/story_source_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tessarine_studio {
namespace {

using tessarine_client::Json;

// The metadata nests an object and an array on purpose, so that the cases on key order and number
// form below have something deeper than a flat map to compare.
ProposalElement balloon() {
    ProposalElement e;
    e.id = QStringLiteral("balloon-1-0-0");
    e.kind = QStringLiteral("balloon");
    e.frame = {0.1, 0.2, 0.3, 0.4};
    e.source = ProposalSourceRef{QStringLiteral("dialogue"), QStringLiteral("Hi"), 1, 2};
    e.text = QStringLiteral("Hi");
    e.metadata = Json::parse(R"({"speaker":"Hero","extra":{"a":1,"b":[1,2]}})");
    return e;
}

// Leaves the page's own warnings empty, which is what lets the PageWarningsOnly case differ from
// it by adding one.
ProposalPage page() {
    ProposalPage p;
    p.number = 1;
    p.kind = QStringLiteral("comic");
    p.panels.push_back(ProposalPanel{QStringLiteral("panel-1-0"), 0, {0.03, 0.03, 0.94, 0.94}, {balloon()}});
    return p;
}

// Builds a new value on each call, so a change applied in one case cannot leak into the next.
LayoutProposal proposal() {
    LayoutProposal p;
    p.pages = {page()};
    p.revision = 1;
    p.sourceDigest = QStringLiteral("abc");
    p.warnings = {QStringLiteral("w")};
    return p;
}

// Equality and hash are expected separately because a field may count in one and not in the other.
// An entry with equal true must have sameHash true as well; the reverse does not hold.
struct Change {
    const char* name;
    std::function<void(LayoutProposal&)> apply;
    bool equal;
    bool sameHash;
};

TEST(LayoutProposalValues, EqualityAndHash) {
    // PageWarningsOnly is the one entry whose hash stays the same while the values differ: page
    // warnings are compared but not hashed. Where a different hash is expected, that holds for
    // these particular values; a hash in general may collide.
    const std::vector<Change> changes{
        {"Nothing", [](LayoutProposal&) {}, true, true},
        {"Revision", [](LayoutProposal& p) { p.revision = 2; }, false, false},
        {"Digest", [](LayoutProposal& p) { p.sourceDigest.reset(); }, false, false},
        {"ProposalWarnings", [](LayoutProposal& p) { p.warnings.clear(); }, false, false},
        {"PageWarningsOnly", [](LayoutProposal& p) { p.pages[0].warnings = {QStringLiteral("x")}; }, false, true},
        {"PageNumber", [](LayoutProposal& p) { p.pages[0].number = 2; }, false, false},
        {"PanelIndex", [](LayoutProposal& p) { p.pages[0].panels[0].index = 1; }, false, false},
        {"PanelFrame", [](LayoutProposal& p) { p.pages[0].panels[0].frame.width = 0.5; }, false, false},
        {"ElementFrame", [](LayoutProposal& p) { p.pages[0].panels[0].elements[0].frame.y = 0.25; }, false, false},
        {"MetadataInAnotherOrder",
         [](LayoutProposal& p) {
             // The same object with its keys swapped at both levels and 1.0 in place of 1. It must
             // stay equal, so the hash may depend neither on the order of the keys in the text nor
             // on whether a number was written as integer or floating point.
             p.pages[0].panels[0].elements[0].metadata =
                 Json::parse(R"({"extra":{"b":[1,2],"a":1.0},"speaker":"Hero"})");
         },
         true, true},
        {"MetadataValue",
         [](LayoutProposal& p) { p.pages[0].panels[0].elements[0].metadata["speaker"] = "Villain"; }, false, false},
        {"MetadataExtraKey", [](LayoutProposal& p) { p.pages[0].panels[0].elements[0].metadata["note"] = ""; }, false,
         false},
        {"SourceRemoved", [](LayoutProposal& p) { p.pages[0].panels[0].elements[0].source.reset(); }, false, false},
        {"SourcePanel", [](LayoutProposal& p) { p.pages[0].panels[0].elements[0].source->panel.reset(); }, false,
         false},
        {"Placeholder", [](LayoutProposal& p) { p.pages[0].panels[0].elements[0].isPlaceholder = true; }, false,
         false},
        {"ExtraPage", [](LayoutProposal& p) { p.pages.push_back(page()); }, false, false},
        {"ElementMovedToThePage",
         [](LayoutProposal& p) {
             // Copy first, clear second: after the clear there would be no element left to copy.
             // The element itself is unchanged, so the case shows that its place in the tree
             // counts.
             p.pages[0].elements.push_back(p.pages[0].panels[0].elements[0]);
             p.pages[0].panels[0].elements.clear();
         },
         false, false},
    };
    const LayoutProposal base = proposal();
    for (const auto& c : changes) {
        LayoutProposal changed = proposal();
        c.apply(changed);
        EXPECT_EQ(changed == base, c.equal) << c.name;
        EXPECT_EQ(changed.hash() == base.hash(), c.sameHash) << c.name;
    }
}

TEST(LayoutProposalValues, NaNIsNeverEqual) {
    LayoutProposal a = proposal();
    // Set before b is copied from a, so both hold the same NaN in the same field and nothing else
    // can make them differ.
    a.pages[0].panels[0].frame.x = std::nan("");
    const LayoutProposal b = a;
    EXPECT_FALSE(a == b);
    PageSizeMetrics m{std::nan(""), 720, 36};
    // An object compared with itself: equality must go field by field, since a shortcut on the
    // address would answer true here.
    EXPECT_FALSE(m == m);
    EXPECT_EQ((PageSizeMetrics{576, 720, 36}), (PageSizeMetrics{576, 720, 36}));
    EXPECT_EQ((PageSizeMetrics{576, 720, 36}).hash(), (PageSizeMetrics{576, 720, 36}).hash());
}

// 0.0 and -0.0 compare equal but have different bits, so a hash taken over the raw bytes would
// break the rule that equal values hash alike.
TEST(LayoutProposalValues, NegativeZeroEqualsZeroAndHashesAlike) {
    ProposalElement a = balloon();
    ProposalElement b = balloon();
    a.frame.x = 0.0;
    b.frame.x = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
}

TEST(LayoutProposalValues, ElementsWithoutSourceAreEqual) {
    ProposalElement a = balloon();
    a.source.reset();
    ProposalElement b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    // Gives a source to one side alone, so an absent source is told from a present one.
    b.source = balloon().source;
    EXPECT_NE(a, b);
}

TEST(LayoutProposalValues, SourceRecords) {
    EXPECT_EQ(SourceSpan{}, SourceSpan{});
    EXPECT_EQ(SourceSpan{}.hash(), SourceSpan{}.hash());
    // The same number sits in page on one side and in panel on the other, so the two members must
    // not be interchangeable.
    EXPECT_NE(SourceSpan({1, std::nullopt}), SourceSpan({std::nullopt, 1}));
    // The digest "d" is not computed from the text "x": equality compares the stored fields and
    // recomputes nothing.
    StorySourceModel s{QStringLiteral("T"), QStringLiteral("comic"), QStringLiteral("x"), QStringLiteral("d")};
    StorySourceModel t = s;
    EXPECT_EQ(s, t);
    EXPECT_EQ(s.hash(), t.hash());
    t.title.reset();
    EXPECT_NE(s, t);
    StoryBeatInput beat{QStringLiteral("dialogue"), QStringLiteral("A"), QStringLiteral("hi"), {1, 2}};
    StoryBeatInput same = beat;
    EXPECT_EQ(beat, same);
    EXPECT_EQ(beat.hash(), same.hash());
    same.span.panel = 3;
    EXPECT_NE(beat, same);
}

}  // namespace
}  // namespace tessarine_studio
