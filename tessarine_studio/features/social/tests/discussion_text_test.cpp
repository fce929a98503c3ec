// What the discussion screens write: relative ages at their boundaries, the tags of the new-post
// dialog, the feed filter, the author's vote by target, writer names and the cut bodies.

#include "features/social/discussion_text.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/discussion_and_favourite_records.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::DateTime;
using tessarine_client::UuidValue;

// Both instants are built by hand, so the clock plays no part. Counts round down: 29 days are 4
// whole weeks, 30 days become a month of 30 days, 364 days are still 12 such months, and 729 days
// stay at one year because 730 make two.
TEST(DiscussionText, TimeAgoAtItsBoundaries) {
    const DateTime now = DateTime::utc(2026, 5, 1, 12, 0, 0);
    constexpr std::int64_t s = 1'000'000;
    constexpr std::int64_t m = 60 * s;
    constexpr std::int64_t h = 60 * m;
    constexpr std::int64_t d = 24 * h;
    struct Case {
        std::int64_t age;
        const char* text;
    };
    const Case cases[] = {
        {59 * s, "just now"}, {60 * s, "1m ago"},    {59 * m, "59m ago"},  {60 * m, "1h ago"},   {23 * h, "23h ago"},
        {24 * h, "1d ago"},   {6 * d, "6d ago"},     {7 * d, "1w ago"},    {29 * d, "4w ago"},   {30 * d, "1mo ago"},
        {364 * d, "12mo ago"}, {365 * d, "1y ago"},  {729 * d, "1y ago"},  {730 * d, "2y ago"},  {-5 * m, "just now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A negative age puts the instant five minutes after now, which reads as just now rather
        // than as a negative count.
        const auto at = DateTime::fromMicrosecondsSinceEpoch(now.microsecondsSinceEpoch() - c.age);
        EXPECT_EQ(timeAgo(at, now), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(timeAgo(std::nullopt, now), QString());
}

TEST(DiscussionText, TagsAreSplitAtCommasAndBlanksLowerCasedWithoutHashes) {
    struct Case {
        const char* text;
        std::vector<std::string> tags;
    };
    // Tabs and line breaks split like blanks, so "world building" becomes two tags while the
    // hyphen keeps writing-tips whole. Pieces left empty are dropped, a lone hash included, and
    // repeats stay: "a, A, #a" gives a three times.
    const Case cases[] = {
        {" #Fantasy,  world building , #Writing-Tips ", {"fantasy", "world", "building", "writing-tips"}},
        {" #Fantasy, world building", {"fantasy", "world", "building"}},
        {"a, A, #a", {"a", "a", "a"}},
        {"", {}},
        {"  ,, # ,", {}},
        {"one\ttwo\nthree", {"one", "two", "three"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parsePostTags(QString::fromUtf8(c.text)), c.tags);
    }
}

TEST(DiscussionText, TheFilterSendsEmptyTextsAsNoneAndBlanksAsTyped) {
    struct Case {
        QString search;
        std::optional<QString> tag;
        DiscussionFilter sent;
    };
    // The expected filter lists the tag first and the search second, the reverse of the call's
    // arguments. An empty tag is sent as none just like a missing one, but "Dragon " keeps its
    // capital and its trailing blank.
    const Case cases[] = {
        {QString(), std::nullopt, {}},
        {QString(), QString(), {}},
        {QStringLiteral("   "), std::nullopt, {std::nullopt, std::string("   ")}},
        {QStringLiteral("Dragon "), QStringLiteral("fantasy"), {std::string("fantasy"), std::string("Dragon ")}},
        {QString(), QStringLiteral("fantasy"), {std::string("fantasy"), std::nullopt}},
    };
    for (const Case& c : cases) EXPECT_EQ(discussionFilter(c.search, c.tag), c.sent) << c.search.toStdString();
}

TEST(DiscussionText, TheVoteOnATargetIsTheFirstWithItsIdWhateverItsKind) {
    const UuidValue post = UuidValue::random();
    const UuidValue comment = UuidValue::random();
    auto vote = [](UuidValue target, const char* type, std::int64_t value) {
        tessarine_client::DiscussionVote v;
        v.targetId = target;
        v.targetType = type;
        v.value = value;
        return v;
    };
    // The post has two votes, and the one marked as a comment's stands first. Expecting 1 and not
    // -1 for the post shows that the id alone decides and that the first match wins.
    const std::vector<tessarine_client::DiscussionVote> votes = {vote(comment, "comment", -1), vote(post, "comment", 1),
                                                                 vote(post, "post", -1)};
    EXPECT_EQ(voteFor(votes, post), 1);
    EXPECT_EQ(voteFor(votes, comment), -1);
    EXPECT_EQ(voteFor(votes, UuidValue::random()), std::nullopt);
    EXPECT_EQ(voteFor({}, post), std::nullopt);
}

TEST(DiscussionText, BodiesAreCutAfterThreeHundredCharactersAndWritersNamed) {
    const QString three = QString(300, QLatin1Char('a'));
    EXPECT_EQ(cutText(three, 300), three);
    // The mark comes on top of the limit: 301 characters become 300 plus the ellipsis, while a
    // text of exactly 300 stays unmarked.
    EXPECT_EQ(cutText(three + QStringLiteral("b"), 300), three + QChar(0x2026));
    // A character outside the basic plane is one character, never split.
    QString emoji;
    // Each of these takes two UTF-16 units in a QString, so the text is 602 units long. A cut
    // counted in units would keep only 150 of them.
    for (int i = 0; i < 301; ++i) emoji += QStringLiteral("\U0001F600");
    const QString cut = cutText(emoji, 300);
    EXPECT_EQ(cut.toUcs4().size(), 301);
    EXPECT_EQ(cut.back(), QChar(0x2026));

    tessarine_client::AuthorProfile named;
    named.penName = std::string("Ada Quill");
    // A name of blanks, a profile without a name and no profile at all lead to the same fallback.
    tessarine_client::AuthorProfile blank;
    blank.penName = std::string("  ");
    tessarine_client::AuthorProfile none;
    EXPECT_EQ(writerName(&named), QStringLiteral("Ada Quill"));
    EXPECT_EQ(writerName(&blank), QStringLiteral("Anonymous"));
    EXPECT_EQ(writerName(&none), QStringLiteral("Anonymous"));
    EXPECT_EQ(writerName(nullptr), QStringLiteral("Anonymous"));
}

}  // namespace
}  // namespace tessarine_studio
