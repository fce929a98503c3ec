/*
 * Checks the plain functions behind the review views: hover card placement and fields, comment
 * ages, book counts and chips, and snapshot labels. Each test feeds in fixed values and compares
 * the whole result, so no widget, server or event loop is involved. Most of the inputs sit on an
 * edge, such as 59 and 60 seconds or a blank genre.
 */
#include "features/manuscript/review/review_models.h"

#include "protocol/definitions/books_and_book_matter.h"
#include "protocol/definitions/drafts_chapters_and_scenes.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using namespace Qt::Literals::StringLiterals;
namespace tc = tessarine_client;

TEST(HoverCardPlacement, Cases) {
    struct Case {
        const char* name;
        QSizeF overlay;
        QRectF anchor;
        // Left edge, top and bottom, in that order. Each row sets either top or bottom; bottom is
        // measured up from the overlay's lower edge.
        WorldNodeHoverPlacement expected;
    };
    // In a 1000 by 800 overlay the card is 300 wide and up to 520 high. Left is kept at least 12
    // from both sides: 1000 - 300 - 12 = 688. Below, the top is the anchor's lower edge less 4:
    // 118 - 4 = 114, and 114 + 520 fits into 800. With the anchor at 500, 514 + 520 doesn't fit,
    // so the card goes above with bottom 800 - 500 - 4 = 296.
    const std::vector<Case> cases = {
        {"below, pushed in from the right", {1000, 800}, QRectF(990, 100, 10, 18), {688, 114, std::nullopt}},
        {"above when below does not fit", {1000, 800}, QRectF(990, 500, 10, 18), {688, std::nullopt, 296}},
        {"narrow overlay", {200, 150}, QRectF(150, 20, 10, 18), {12, std::nullopt, 126}},
        {"left edge kept in", {1000, 800}, QRectF(2, 10, 10, 18), {12, 24, std::nullopt}},
    };
    for (const Case& c : cases) {
        const auto p =
            positionWorldNodeHoverCard(c.overlay, c.anchor, hoverCardMaxHeight(c.overlay), hoverCardWidth(c.overlay));
        EXPECT_EQ(p, c.expected) << c.name;
    }
    EXPECT_EQ(hoverCardWidth({1000, 800}), 300);
    EXPECT_EQ(hoverCardMaxHeight({1000, 800}), 520);
    // 200 less 12 on either side. The height below stops shrinking at 180, even though this
    // overlay is only 150 high.
    EXPECT_EQ(hoverCardWidth({200, 150}), 176);
    EXPECT_EQ(hoverCardMaxHeight({200, 150}), 180);
}

TEST(HoverCard, FilledInFields) {
    const std::vector<NodeTemplate> templates = {{u"t"_s,
                                                  {{u"alive"_s, u"Alive"_s, u"checkbox"_s},
                                                   {u"eyes"_s, u"Eye colour"_s, u"text"_s},
                                                   {u"armed"_s, u"Armed"_s, u"checkbox"_s}}}};
    const std::vector<std::pair<QString, QString>> fields = {{u"nick"_s, u" Red "_s},
                                                             {u"eyes"_s, u"  red  "_s},
                                                             {u"alive"_s, u"TRUE"_s},
                                                             {u"armed"_s, u"false"_s},
                                                             {u"blank"_s, u"  "_s}};
    // Fields the template knows come first, in template order and under their labels; the rest
    // follow in their own order under their keys. Values are trimmed, blank ones dropped, and
    // "TRUE" counts as checked whatever its case. The unchecked "armed" gets no label and shows up
    // among the rest.
    const std::vector<std::pair<QString, QString>> expected = {
        {u"Alive"_s, u"Yes"_s}, {u"Eye colour"_s, u"red"_s}, {u"nick"_s, u"Red"_s}, {u"armed"_s, u"false"_s}};
    EXPECT_EQ(populatedFields(fields, u"t"_s, templates), expected);
    EXPECT_TRUE(populatedFields({}, u"t"_s, templates).empty());
    // Without its template every field shows under its own name.
    EXPECT_EQ(populatedFields({{u"eyes"_s, u"red"_s}}, std::nullopt, templates),
              (std::vector<std::pair<QString, QString>>{{u"eyes"_s, u"red"_s}}));
}

TEST(CommentAge, Cases) {
    const QDateTime now(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);
    // Ages are rounded down, so 59 minutes 59 seconds is still "59m ago". The negative entry is a
    // time 300 seconds after now, which reads as "just now".
    const std::vector<std::pair<qint64, QString>> cases = {
        {0, u"just now"_s},    {59, u"just now"_s},          {-300, u"just now"_s},
        {60, u"1m ago"_s},     {59 * 60 + 59, u"59m ago"_s}, {3600, u"1h ago"_s},
        {86399, u"23h ago"_s}, {86400, u"1d ago"_s},         {3 * 86400 + 5, u"3d ago"_s}};
    for (const auto& [secondsAgo, text] : cases)
        EXPECT_EQ(formatAge(now.addSecs(-secondsAgo), now), text) << secondsAgo;
}

// With 0 the chapter still gets a scene list, only an empty one.
tc::Chapter chapterWith(int scenes) {
    tc::Chapter chapter;
    tc::RecordList<tc::Scene> list;
    for (int i = 0; i < scenes; ++i) list.push_back(tc::Scene{});
    chapter.scenes = list;
    return chapter;
}

TEST(BookDetails, Counts) {
    tc::Book book;
    EXPECT_EQ(bookCounts(book), (BookCounts{0, 0, 0}));
    tc::Draft first, second, partsOnly;
    tc::RecordList<tc::Chapter> ten, twelve;
    // Only the first of the ten chapters has scenes, three of them, so a count that takes one
    // scene per chapter would fail.
    for (int i = 0; i < 10; ++i) ten.push_back(chapterWith(i == 0 ? 3 : 0));
    for (int i = 0; i < 12; ++i) twelve.push_back(chapterWith(1));
    first.chapters = ten;
    second.chapters = twelve;
    partsOnly.parts = tc::RecordList<tc::BookPart>{tc::BookPart{}};
    book.drafts = tc::RecordList<tc::Draft>{first, second, partsOnly};
    // Three drafts, 10 + 12 chapters and 3 + 12 scenes. The draft that has only parts counts as a
    // draft and adds nothing else.
    EXPECT_EQ(bookCounts(book), (BookCounts{3, 22, 15}));
}

TEST(BookDetails, Chips) {
    tc::Book book;
    book.status = "draft";
    book.genre = "   ";
    // A genre of blanks gives no chip, and neither do the unset fields.
    EXPECT_EQ(bookDetailChips(book), (std::vector<DetailChip>{{u"flag"_s, u"draft"_s}}));
    book.genre = "Fantasy";
    book.yearPublished = 2024;
    book.isbn = " 978-3 ";
    book.targetWordCount = 80000;
    EXPECT_EQ(bookDetailChips(book), (std::vector<DetailChip>{{u"category"_s, u"Fantasy"_s},
                                                              {u"flag"_s, u"draft"_s},
                                                              {u"calendar_today"_s, u"2024"_s},
                                                              {u"qr_code"_s, u"ISBN 978-3"_s},
                                                              {u"text_fields"_s, u"Target 80,000 words"_s}}));
    book.status.clear();
    // Unlike a blank genre, an empty status keeps its chip, with empty text, in second place after
    // the genre.
    EXPECT_EQ(bookDetailChips(book)[1], (DetailChip{u"flag"_s, QString()}));
}

TEST(Snapshots, Labels) {
    EXPECT_EQ(snapshotCountLabel(0), u"0 snapshots"_s);
    EXPECT_EQ(snapshotCountLabel(1), u"1 snapshot"_s);
    EXPECT_EQ(snapshotCountLabel(3), u"3 snapshots"_s);
    EXPECT_EQ(snapshotTime(QDateTime(QDate(2026, 3, 5), QTime(15, 7))), u"Mar 5, 2026 · 3:07 PM"_s);
    EXPECT_EQ(snapshotWordCount(std::nullopt), 0);
    // Any run of white space, line breaks included, separates words, and leading or trailing
    // blanks add none.
    EXPECT_EQ(snapshotWordCount(u"  one two\nthree  "_s), 3);
}

}  // namespace
}  // namespace tessarine_studio
