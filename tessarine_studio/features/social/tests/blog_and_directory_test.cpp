// What the blog and the directory make of their records: the genres under a name, empty texts
// sent as none, a body that is no Delta JSON, which links may be opened, the post's local date,
// the public site, and what the directory and favourites send.

#include "features/social/author_directory_providers.h"
#include "features/social/blog_providers.h"

#include "core/providers/core_providers.h"
#include "core/providers/public_site.h"
#include "core/providers/tests/studio_test_support.h"

#include "document/document.h"
#include "time_zone_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace tessarine_studio::blog_directory_test {

using namespace tessarine_studio::testing;
using tessarine_client::AuthorProfile;
using tessarine_client::DateTime;
using tessarine_client::PublishedWork;
using tessarine_client::RecordList;
using tessarine_client::UuidValue;
using tessarine_testing::drainEvents;
using tessarine_testing::waitUntil;

// In the longest case the second "Fantasy" and the missing genre are skipped, "Romance" takes the
// third place and "Mystery" falls off the end. The comparison is by exact text, so "fantasy" and
// "Fantasy" count as two genres.
TEST(BlogAndDirectory, GenresAreTheFirstThreeDistinctInTheWorksOrder) {
    // The result always holds a list, even an empty one. An author with no list at all is a case
    // of its own and is written as std::nullopt in the table.
    auto works = [](std::vector<std::optional<std::string>> genres) {
        RecordList<PublishedWork> list;
        for (auto& g : genres) {
            PublishedWork w;
            w.title = "Work";
            w.genre = g;
            list.push_back(w);
        }
        return std::optional<RecordList<PublishedWork>>(list);
    };
    struct Case {
        const char* name;
        std::optional<RecordList<PublishedWork>> works;
        QStringList genres;
    };
    const Case cases[] = {
        {"no works at all", std::nullopt, {}},
        {"none", works({}), {}},
        {"Fantasy, Horror, Fantasy, none, Romance, Mystery",
         works({"Fantasy", "Horror", "Fantasy", std::nullopt, "Romance", "Mystery"}),
         {QStringLiteral("Fantasy"), QStringLiteral("Horror"), QStringLiteral("Romance")}},
        {"exact texts", works({"fantasy", "Fantasy"}), {QStringLiteral("fantasy"), QStringLiteral("Fantasy")}},
        {"without genres", works({std::nullopt, std::nullopt}), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(uniqueGenres(c.works), c.genres) << c.name;
}

// The text is trimmed first and judged afterwards, so spaces, tabs and newlines alone come out as
// none, while "  A desk  " keeps its inner space and loses the outer ones.
TEST(BlogAndDirectory, EmptyDescriptionsAndExcerptsAreNone) {
    EXPECT_EQ(textOrNone(QString()), std::nullopt);
    EXPECT_EQ(textOrNone(QStringLiteral("  \n\t ")), std::nullopt);
    EXPECT_EQ(textOrNone(QStringLiteral("  A desk  ")), std::optional<QString>(QStringLiteral("A desk")));
}

// Only a JSON array of inserts is read as Delta here. Valid JSON of another shape, such as the
// single object, is kept letter for letter as text, and so is markup. Text taken this way gains a
// closing newline, and an empty body becomes one empty paragraph.
TEST(BlogAndDirectory, ABodyThatIsNoDeltaIsItsOwnParagraph) {
    struct Case {
        const char* name;
        std::string body;
        const char* text;
    };
    const Case cases[] = {
        {"empty", "", "\n"},
        {"plain words", "Hello", "Hello\n"},
        {"a JSON object", R"({"insert":"x"})", "{\"insert\":\"x\"}\n"},
        {"Delta", R"([{"insert":"Bold","attributes":{"bold":true}},{"insert":" plain\n"}])", "Bold plain\n"},
        {"markup stays text", "<b>hi</b>", "<b>hi</b>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = postBodyDocument(c.body);
        // Stops this test before a missing document would be dereferenced on the next line.
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->toPlainText(), QString::fromUtf8(c.text));
    }
    // Plain text can't show whether formatting survived, so the document is turned back into Delta
    // and searched for the attribute.
    const auto bold = postBodyDocument(R"([{"insert":"Bold","attributes":{"bold":true}},{"insert":"\n"}])");
    EXPECT_NE(tessarine_client::dumpJson(bold->toDelta().toJson()).find("\"bold\":true"), std::string::npos);
    // A megabyte of text is read as it is.
    EXPECT_EQ(postBodyDocument(std::string(1024 * 1024, 'x'))->toPlainText().size(), 1024 * 1024 + 1);
}

TEST(BlogAndDirectory, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* text;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.org/me", true},  {"http://127.0.0.1:5/x", true}, {"  https://example.org  ", true},
        {"javascript:alert(1)", false},    {"file:///etc/passwd", false},  {"example.org", false},
        {"mailto:a@b.c", false},           {"", false},                    {"https://", false},
        {"data:text/html,<b>x</b>", false},
    };
    for (const Case& c : cases) EXPECT_EQ(openableLink(QString::fromUtf8(c.text)).has_value(), c.opens) << c.text;
}

TEST(BlogAndDirectory, ThePublicSiteIsHttpsAndBlogsLieUnderIt) {
    struct Case {
        std::optional<QString> web;
        const char* api;
        const char* base;
    };
    const Case cases[] = {
        {QStringLiteral("https://tessarine.example/"), "http://127.0.0.1:4000/", "https://tessarine.example"},
        {QStringLiteral("http://tessarine.example"), "https://api.example.org/", "https://api.example.org"},
        {QStringLiteral("javascript:alert(1)"), "http://127.0.0.1:4000/", "https://127.0.0.1"},
        {std::nullopt, "http://127.0.0.1:4000/", "https://127.0.0.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(publicSiteBase(c.web, QString::fromLatin1(c.api)), QString::fromLatin1(c.base)) << c.api;
    EXPECT_EQ(publicBlogAddress(QStringLiteral("https://t.example"), QStringLiteral("desk-notes")),
              QStringLiteral("https://t.example/blog/desk-notes"));
}

using LocalDate = tessarine_testing::TimeZoneTest;

// 03:30 UTC on 5 March is 19:30 on 4 March in Los Angeles, eight hours behind, but still 5 March
// in Tokyo at 12:30 and in Kiritimati at 17:30. Of these zones only Los Angeles shows another
// date.
TEST_F(LocalDate, APostsDateIsTheAuthorsCalendarDate) {
    const DateTime at = DateTime::utc(2024, 3, 5, 3, 30);
    struct Case {
        const char* zone;
        const char* date;
    };
    for (const Case& c : {Case{"UTC", "2024-03-05"}, Case{"America/Los_Angeles", "2024-03-04"},
                          Case{"Asia/Tokyo", "2024-03-05"}, Case{"Pacific/Kiritimati", "2024-03-05"}}) {
        // The zone has to be set before the date is formatted, because the text depends on the
        // zone in force at that moment.
        inZone(c.zone);
        EXPECT_EQ(formatPostDate(at), QString::fromLatin1(c.date)) << c.zone;
    }
    inZone("Asia/Tokyo");
    // The shift in the other direction: 16:00 UTC is already 01:00 of the next day in Tokyo, nine
    // hours ahead.
    EXPECT_EQ(formatPostDate(DateTime::utc(2024, 3, 5, 16, 0)), QStringLiteral("2024-03-06"));
}

// ---- what the directory sends ----

const UuidValue kMe = UuidValue::parse("aa000000-0000-4000-8000-0000000000f1");

// Every author made here has the same authUserId, so only the profile id tells them apart.
AuthorProfile author(const char* id, const char* penName) {
    AuthorProfile p;
    p.id = UuidValue::parse(id);
    p.authUserId = kUserId;
    p.penName = std::string(penName);
    return p;
}

class DirectoryProvidersTest : public StudioFixture {
protected:
    // Bo is a favourite from the start, so a toggle can be tried in both directions. The id given
    // to "Me" must stay equal to kMe, which the toggle test expects as the sender.
    void begin() {
        server.onJson("social.getPublicAuthors", Json::array());
        server.onJson("social.getMyFavorites",
                      jsonList(std::vector<AuthorProfile>{author("bb000000-0000-4000-8000-0000000000f2", "Bo")}));
        server.on("social.favoriteAuthor", "null");
        server.on("social.unfavoriteAuthor", "null");
        start(true, true, {authorProfileProvider.overrideWithValue(author("aa000000-0000-4000-8000-0000000000f1", "Me"))});
    }
    std::size_t calls(const std::string& route) { return server.calls(route).size(); }
    Json lastArgs(const std::string& route) { return tessarine_client::parseJson(server.calls(route).back().body); }
};

TEST_F(DirectoryProvidersTest, SearchesSendEmptyTextsAsNoneAndKeepTheLastOne) {
    begin();
    // The subscription is kept in a variable so that the provider stays watched until the test
    // ends. Listening also starts the first load, which is awaited on the next line.
    auto watching = container().listen(publicAuthorsProvider, [](const auto*, const auto&) {});
    ASSERT_TRUE(waitUntil([&] { return calls("social.getPublicAuthors") == 1; }));
    EXPECT_TRUE(lastArgs("social.getPublicAuthors").at("query").is_null());
    EXPECT_TRUE(lastArgs("social.getPublicAuthors").at("genre").is_null());
    auto& authors = container().read(publicAuthorsProvider.notifier());
    struct Case {
        QString query;
        std::optional<QString> genre;
        Json sentQuery;
        Json sentGenre;
    };
    // Only an empty text turns into null. Two spaces are sent as they are, so a search isn't
    // trimmed the way textOrNone() trims a description. An empty genre and a missing one are sent
    // alike.
    const Case cases[] = {
        {QStringLiteral("  "), std::nullopt, "  ", nullptr},
        {QStringLiteral("bo"), QStringLiteral("Horror"), "bo", "Horror"},
        {QString(), QString(), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Taken before the search, so that the wait can't be satisfied by a request from an
        // earlier case.
        const std::size_t before = calls("social.getPublicAuthors");
        authors.search(c.query, c.genre);
        ASSERT_TRUE(waitUntil([&] { return calls("social.getPublicAuthors") > before; }));
        EXPECT_EQ(lastArgs("social.getPublicAuthors").at("query"), c.sentQuery);
        EXPECT_EQ(lastArgs("social.getPublicAuthors").at("genre"), c.sentGenre);
    }
}

TEST_F(DirectoryProvidersTest, AToggleFollowsTheLastFavouritesAndReadsThemAgain) {
    begin();
    auto watching = container().listen(myFavoritesProvider, [](const auto*, const auto&) {});
    // The toggle chooses its route by the favourites already loaded, so the list must have arrived
    // first: Bo is in it and gets removed, Cara is not and gets added.
    ASSERT_TRUE(waitUntil([&] {
        const auto state = container().read(myFavoritesProvider);
        return state.valueOrNull() != nullptr && !state.isLoading();
    }));
    auto& favorites = container().read(myFavoritesProvider.notifier());
    const UuidValue bo = UuidValue::parse("bb000000-0000-4000-8000-0000000000f2");
    const UuidValue cara = UuidValue::random();
    // A failed toggle reads nothing again. Checked first, while no read of an earlier toggle can
    // still be on its way.
    server.on("social.favoriteAuthor", "down", 500);
    const std::size_t settled = calls("social.getMyFavorites");
    EXPECT_TRUE(finishVoid(favorites.toggle(cara)).error);
    drainEvents();
    EXPECT_EQ(calls("social.getMyFavorites"), settled);

    server.on("social.favoriteAuthor", "null");
    const std::size_t reads = calls("social.getMyFavorites");
    ASSERT_FALSE(finishVoid(favorites.toggle(bo)).error);
    EXPECT_EQ(calls("social.unfavoriteAuthor"), 1u);
    ASSERT_FALSE(finishVoid(favorites.toggle(cara)).error);
    // The attempt answered with 500 reached the server too, so this count holds one failed and one
    // successful request.
    EXPECT_EQ(calls("social.favoriteAuthor"), 2u);
    EXPECT_EQ(lastArgs("social.favoriteAuthor").at("favoritedAuthorId"), cara.toString());
    EXPECT_EQ(lastArgs("social.favoriteAuthor").at("authorId"), kMe.toString());
    ASSERT_TRUE(waitUntil([&] { return calls("social.getMyFavorites") > reads; }));
}

}  // namespace tessarine_studio::blog_directory_test
