// The published works of the edit-profile dialog: how a year is read, what a row's second line
// and the genre list show, and which calls a save makes, also again after one failed part-way.

#include "shell/profile/published_works.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_client::PublishedWork;
using tessarine_client::UuidValue;
using Kind = WorksSaveStep::Kind;

PublishedWork work(const char* title, std::optional<std::string> genre = std::nullopt,
                   std::optional<std::int64_t> year = std::nullopt) {
    PublishedWork w;
    w.title = title;
    w.genre = std::move(genre);
    w.year = year;
    return w;
}

TEST(PublishedWorks, YearIsAWholeNumberOrNothing) {
    const struct {
        const char* input;
        std::optional<std::int64_t> year;
    } cases[] = {
        {"2021", 2021}, {"  1999 ", 1999}, {"", std::nullopt}, {"   ", std::nullopt},
        {"20a1", std::nullopt}, {"2021.5", std::nullopt}, {"MMXXI", std::nullopt}, {"-50", -50},
    };
    for (const auto& c : cases) EXPECT_EQ(parseWorkYear(QString::fromUtf8(c.input)), c.year) << c.input;
}

TEST(PublishedWorks, SecondLineJoinsGenreAndYearPresent) {
    EXPECT_EQ(workSecondLine(work("A", "Fantasy", 2020)), QStringLiteral("Fantasy · 2020"));
    EXPECT_EQ(workSecondLine(work("A", "Fantasy")), QStringLiteral("Fantasy"));
    EXPECT_EQ(workSecondLine(work("A", std::nullopt, 2020)), QStringLiteral("2020"));
    EXPECT_EQ(workSecondLine(work("A")), QString());
    // A year that did not read leaves the genre alone.
    EXPECT_EQ(workSecondLine(work("A", "Horror", parseWorkYear(QStringLiteral("19x9")))), QStringLiteral("Horror"));
}

TEST(PublishedWorks, TheListShowsOnlyItsOwnGenres) {
    ASSERT_EQ(publishedWorkGenres().size(), 20);
    EXPECT_EQ(publishedWorkGenres().first(), QStringLiteral("Fantasy"));
    EXPECT_EQ(publishedWorkGenres().last(), QStringLiteral("Other"));
    EXPECT_EQ(shownGenre(QStringLiteral("Biography / Memoir")), QStringLiteral("Biography / Memoir"));
    EXPECT_EQ(shownGenre(QStringLiteral("Solarpunk")), std::nullopt);
    EXPECT_EQ(shownGenre(QStringLiteral("fantasy")), std::nullopt);
    EXPECT_EQ(shownGenre(std::nullopt), std::nullopt);
}

std::vector<std::pair<Kind, std::string>> steps(const std::vector<WorksSaveStep>& plan,
                                                const std::vector<PublishedWork>& known) {
    std::vector<std::pair<Kind, std::string>> out;
    for (const auto& s : plan) {
        std::string title;
        for (const auto& w : known)
            if (w.id == s.work.id) title = w.title;
        out.emplace_back(s.kind, title);
    }
    return out;
}

TEST(PublishedWorks, ASaveDeletesThenAddsThenUpdatesEveryKeptWork) {
    const auto a = work("A"), b = work("B"), c = work("C");
    const ServerWorks server({a, b, c});
    const auto d = work("D"), e = work("E");
    const std::vector<PublishedWork> edited{c, d, a, e};
    EXPECT_EQ(steps(server.plan(edited), {a, b, c, d, e}),
              (std::vector<std::pair<Kind, std::string>>{
                  {Kind::remove, "B"}, {Kind::add, "D"}, {Kind::add, "E"}, {Kind::update, "C"}, {Kind::update, "A"}}));
    // Unchanged: one update per work.
    EXPECT_EQ(server.plan({a, b, c}).size(), 3u);
    // Added and deleted again before saving: no call for it.
    EXPECT_TRUE(ServerWorks({}).plan({}).empty());
}

TEST(PublishedWorks, AfterAPartialFailureTheNextSaveMakesEachCallOnce) {
    const auto a = work("A"), b = work("B");
    ServerWorks server({a, b});
    const auto c = work("C"), d = work("D");
    const std::vector<PublishedWork> edited{a, c, d};
    const auto first = server.plan(edited);
    // The deletion of B and the addition of C went through; the server went away at D.
    ASSERT_EQ(first.size(), 4u);
    server.done(first[0]);
    server.done(first[1]);
    EXPECT_EQ(steps(server.plan(edited), {a, b, c, d}),
              (std::vector<std::pair<Kind, std::string>>{{Kind::add, "D"}, {Kind::update, "A"}, {Kind::update, "C"}}));
    EXPECT_FALSE(server.holds(b.id));
    EXPECT_TRUE(server.holds(c.id));
}

}  // namespace
}  // namespace tessarine_studio
