// The run's story-assist state: generate, re-runs that recognise an unchanged source, revisions,
// errors kept and cleared, and the two state errors.

#include "features/story_assist/story_assist_provider.h"

#include "core/state/provider_container.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

// Generate is called with this one size, so the size kept in the state can be compared by value.
const PageSizeMetrics kPage{576, 720, 36};
// Two page markers, one line of dialogue and one of narration: a proposal made from it holds 2
// pages.
const QString kScript = QStringLiteral("[PAGE 1]\nHero: Hi\n[PAGE 2]\nRain falls.");

// GoogleTest builds a new fixture for each test, so each one gets its own container and no
// proposal or error carries over.
class StoryAssistProviderTest : public ::testing::Test {
protected:
    // The notifier comes back by reference and is read again at each call, while state() returns a
    // copy. A stored copy is a snapshot: after another generate or rerun, call state() again to
    // see the change.
    StoryAssistProvider& notifier() { return container_.read(storyAssistProvider.notifier()); }
    StoryAssistState state() { return container_.read(storyAssistProvider); }
    ProviderContainer container_;
};

TEST_F(StoryAssistProviderTest, StartsEmpty) {
    const auto s = state();
    EXPECT_EQ(s.source, std::nullopt);
    EXPECT_EQ(s.proposal, std::nullopt);
    EXPECT_EQ(s.bookKind, u"");
    EXPECT_EQ(s.pageSize, std::nullopt);
    EXPECT_EQ(s.readingDirection, u"leftToRight");
    EXPECT_EQ(s.error, std::nullopt);
}

TEST_F(StoryAssistProviderTest, GenerateRecordsSourceAndFirstRevision) {
    const LayoutProposal p = notifier().generate(QStringLiteral("comic"), kPage, kScript, QStringLiteral("Storm"),
                                                 QStringLiteral("rightToLeft"));
    EXPECT_EQ(p.revision, 1);
    EXPECT_EQ(p.sourceDigest, StorySourceModel::computeContentDigest(kScript));
    EXPECT_EQ(p.pages.size(), 2u);
    const auto s = state();
    EXPECT_EQ(s.proposal, p);
    // The stored source holds the script exactly as given, with the digest of that same text. A
    // later rerun can then tell whether the text changed.
    EXPECT_EQ(s.source, (StorySourceModel{QStringLiteral("Storm"), QStringLiteral("comic"), kScript,
                                          StorySourceModel::computeContentDigest(kScript)}));
    EXPECT_EQ(s.bookKind, u"comic");
    EXPECT_EQ(s.pageSize, kPage);
    EXPECT_EQ(s.readingDirection, u"rightToLeft");
}

TEST_F(StoryAssistProviderTest, RerunCountsRevisionsOnlyWhenTheTextChanges) {
    notifier().generate(QStringLiteral("comic"), kPage, kScript, std::nullopt);
    // A rerun takes the text alone. Kind and page size come from what generate recorded, so
    // generate must have succeeded first.
    const auto same = notifier().rerun(kScript);
    EXPECT_EQ(same.status, StoryAssistRerunStatus::unchanged);
    EXPECT_EQ(same.message, QString::fromUtf16(u"Source unchanged \u2014 the layout is still up to date."));
    EXPECT_EQ(same.proposal, std::nullopt);
    EXPECT_EQ(state().proposal->revision, 1);

    // One space at the end makes the text a new one, although the parser trims it from its line.
    // The comparison is on the raw script, not on the beats it gives.
    const auto spaced = notifier().rerun(kScript + u' ');
    EXPECT_EQ(spaced.status, StoryAssistRerunStatus::replaced);
    ASSERT_TRUE(spaced.proposal);
    EXPECT_EQ(spaced.proposal->revision, 2);
    // The new source keeps the added space, and the kind is carried over from the earlier one.
    EXPECT_EQ(spaced.source->text, kScript + u' ');
    EXPECT_EQ(spaced.source->kind, u"comic");
    EXPECT_EQ(spaced.message, std::nullopt);
    EXPECT_EQ(state().proposal, spaced.proposal);

    // Going back to the first text is a change again, since only the latest source is compared:
    // the revision goes from 2 to 3, not back to 1. The same text once more is then unchanged.
    EXPECT_EQ(notifier().rerun(kScript).proposal->revision, 3);
    EXPECT_EQ(notifier().rerun(kScript).status, StoryAssistRerunStatus::unchanged);
}

TEST_F(StoryAssistProviderTest, PictureBookReplacesTheComicProposal) {
    notifier().generate(QStringLiteral("comic"), kPage, kScript, std::nullopt, QStringLiteral("rightToLeft"));
    // No direction is passed here, so the default applies; the earlier right-to-left choice is not
    // inherited.
    notifier().generate(QStringLiteral("picture-book"), kPage, QStringLiteral("Once."), QStringLiteral("Fox"));
    const auto s = state();
    EXPECT_EQ(s.bookKind, u"picture-book");
    EXPECT_EQ(s.proposal->pages.at(0).kind, u"picture-book");
    EXPECT_EQ(s.readingDirection, u"leftToRight");
}

TEST_F(StoryAssistProviderTest, FailedGenerateKeepsTheProposalAndRecordsTheErrorUntilTheNextSuccess) {
    const LayoutProposal first = notifier().generate(QStringLiteral("comic"), kPage, kScript, std::nullopt);
    // The 20-digit number is beyond the largest 64-bit integer, 9223372036854775807, so the marker
    // is refused and generate throws to its caller as well as recording the message.
    EXPECT_THROW(notifier().generate(QStringLiteral("comic"), kPage, QStringLiteral("[PAGE 99999999999999999999]"),
                                     std::nullopt),
                 std::exception);
    auto s = state();
    EXPECT_EQ(s.proposal, first);
    EXPECT_EQ(s.source->text, kScript);
    ASSERT_TRUE(s.error);
    EXPECT_EQ(*s.error, u"Page number is too large: 99999999999999999999");
    notifier().generate(QStringLiteral("comic"), kPage, QStringLiteral("x"), std::nullopt);
    EXPECT_EQ(state().error, std::nullopt);
}

TEST_F(StoryAssistProviderTest, FailedRerunLeavesTheStateAsItWas) {
    notifier().generate(QStringLiteral("comic"), kPage, kScript, std::nullopt);
    // Unlike a failed generate, a failed rerun reports by exception alone and leaves the error
    // member unset.
    EXPECT_THROW(notifier().rerun(QStringLiteral("[PANEL 99999999999999999999]")), std::exception);
    const auto s = state();
    EXPECT_EQ(s.proposal->revision, 1);
    EXPECT_EQ(s.source->text, kScript);
    EXPECT_EQ(s.error, std::nullopt);
}

TEST_F(StoryAssistProviderTest, RerunStateErrors) {
    try {
        notifier().rerun(kScript);
        // Reached only when nothing was thrown; without it, a missing exception would let the test
        // pass.
        ADD_FAILURE();
    } catch (const StoryAssistStateError& e) {
        EXPECT_STREQ(e.what(), "No proposal to re-run. Call generate() first.");
    }
    // A state with a proposal but no page size can only come from outside generate.
    StoryAssistState partial;
    // Default values are enough here: a proposal that is present gets the rerun past its first
    // check and on to the page size.
    partial.proposal = LayoutProposal{};
    partial.source = StorySourceModel{};
    notifier().setState(partial);
    try {
        notifier().rerun(kScript);
        ADD_FAILURE();
    } catch (const StoryAssistStateError& e) {
        EXPECT_STREQ(e.what(), "No page size recorded for the pending proposal.");
    }
    EXPECT_EQ(state().proposal, LayoutProposal{});
}

}  // namespace
}  // namespace tessarine_studio
