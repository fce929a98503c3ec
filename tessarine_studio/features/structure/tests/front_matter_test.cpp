// Book matter: the order of pages, the two sections, the types a page dialog offers, and the
// three writes with their events.
#include "core/providers/tests/studio_test_support.h"

#include "core/events/app_events.h"
#include "features/structure/front_matter.h"

using namespace tessarine_studio;
using namespace tessarine_studio::testing;
using tessarine_client::BookMatterPlacement;
using tessarine_client::DateTime;
using tessarine_client::FrontMatterPage;
using tessarine_client::FrontMatterPageType;
using tessarine_client::UuidValue;

namespace {

// The pages made below belong to this book, and the providers are asked for the same id.
const UuidValue kBook = UuidValue::parse("b0000000-0000-4000-8000-000000000001");

// The day is a day of January 2026 and becomes the creation time, which breaks ties in the order.
// No title is set, so a test that needs one has to add it; the deletion event below relies on its
// absence.
FrontMatterPage page(const char* id, BookMatterPlacement placement, std::int64_t sortOrder, int day,
                     FrontMatterPageType type = FrontMatterPageType::custom) {
    FrontMatterPage p;
    p.id = UuidValue::parse(id);
    p.bookId = kBook;
    p.placement = placement;
    p.sortOrder = sortOrder;
    p.createdAt = DateTime::utc(2026, 1, day);
    p.pageType = type;
    return p;
}

// Pages are told apart by the first two characters of their id, so the ids within one test must
// differ there.
std::vector<std::string> ids(const FrontMatterPages& pages) {
    std::vector<std::string> out;
    for (const auto& p : pages) out.push_back(p.id.toString().substr(0, 2));
    return out;
}

TEST(FrontMatterOrder, PlacementThenSortOrderThenCreationThenId) {
    using P = BookMatterPlacement;
    // The pages are chosen so that each rule decides something. b1 has the lowest sort order but
    // is back matter, so it comes last. f3 has 5 and follows those with 1. Among these, f2 was
    // created a day later, and e1 and f1 differ by id alone.
    const FrontMatterPages pages = {
        page("b1000000-0000-4000-8000-000000000000", P::back, 0, 1),
        page("f3000000-0000-4000-8000-000000000000", P::front, 5, 1),
        page("f2000000-0000-4000-8000-000000000000", P::front, 1, 2),
        page("f1000000-0000-4000-8000-000000000000", P::front, 1, 1),
        page("e1000000-0000-4000-8000-000000000000", P::front, 1, 1),
    };
    const FrontMatterPages ordered = orderBookMatterPages(pages);
    EXPECT_EQ(ids(ordered), (std::vector<std::string>{"e1", "f1", "f2", "f3", "b1"}));
    EXPECT_EQ(ids(pages).front(), "b1");  // the given list is not changed
}

// A type the book already has is not offered again, apart from blank and custom, which may repeat.
// While a page is edited its own type stays on offer, or the dialog could not show the current
// choice: with a dedication present, a new front page gets 11 types and the dedication itself gets
// 12.
TEST(FrontMatterTypes, WhatThePageDialogOffers) {
    using T = FrontMatterPageType;
    struct Case {
        const char* name;
        std::vector<T> existing;
        bool back;
        std::optional<T> edited;
        std::vector<T> offered;
    };
    const std::vector<Case> cases = {
        {"back matter", {}, true, std::nullopt, {T::epilogue, T::afterword, T::aboutAuthor, T::blank, T::custom}},
        {"front with a dedication",
         {T::dedication, T::blank, T::blank, T::custom},
         false,
         std::nullopt,
         {T::titlePage, T::copyright, T::epigraph, T::tableOfContents, T::foreword, T::preface, T::acknowledgements,
          T::introduction, T::prologue, T::blank, T::custom}},
        {"editing the dedication",
         {T::dedication},
         false,
         T::dedication,
         {T::titlePage, T::copyright, T::dedication, T::epigraph, T::tableOfContents, T::foreword, T::preface,
          T::acknowledgements, T::introduction, T::prologue, T::blank, T::custom}},
    };
    for (const Case& c : cases) EXPECT_EQ(offeredPageTypes(c.existing, c.back, c.edited), c.offered) << c.name;
    EXPECT_EQ(frontMatterPageTypeLabel(T::aboutAuthor), QStringLiteral("About the Author"));
    EXPECT_EQ(frontMatterPageTypeLabel(T::blank), QStringLiteral("Blank Page"));
}

class FrontMatterActionsTest : public StudioFixture {
protected:
    // The base set-up runs first. Events are kept as text in the order they arrive, so the tests
    // can check both their number and their wording.
    void SetUp() override {
        StudioFixture::SetUp();
        sub = appEventBus.listen([this](const AppEventPtr& e) { fired.push_back(e->toString().toStdString()); });
    }
    ZenBusSubscription<AppEventPtr> sub;
    std::vector<std::string> fired;
};

// Callers get two empty lists, not an error, while the pages are loading or after the load failed.
// To tell these states from a book without pages, the pages provider itself has to be asked, as
// the wait for hasError does.
TEST_F(FrontMatterActionsTest, SectionsAreEmptyWhileLoadingOrFailedThenSplitByPlacement) {
    server.on("frontMatter.getPagesForBook", R"({"message":"down"})", 500);
    start();
    // The provider is read anew on each call, so the same check serves for the loading state and
    // for the failed one.
    const auto empty = [&] {
        const BookMatterSections s = container().read(bookMatterSectionsProvider(kBook));
        return s.front.empty() && s.back.empty();
    };
    EXPECT_TRUE(empty());  // loading
    ASSERT_TRUE(
        tessarine_testing::waitUntil([&] { return container().read(frontMatterPagesProvider(kBook)).hasError(); }));
    EXPECT_TRUE(empty());

    using P = BookMatterPlacement;
    const FrontMatterPages pages = {page("b1000000-0000-4000-8000-000000000000", P::back, 0, 1),
                                    page("f1000000-0000-4000-8000-000000000000", P::front, 2, 1),
                                    page("f0000000-0000-4000-8000-000000000000", P::front, 1, 1)};
    server.onJson("frontMatter.getPagesForBook", jsonList(pages));
    // The failed result would otherwise stay in place, whatever the server now answers. The
    // invalidation names no book, so it is not limited to this one.
    container().invalidate(frontMatterPagesProvider);
    // The wait is for a page to appear, since empty sections look the same during the load and
    // after it.
    ASSERT_TRUE(tessarine_testing::waitUntil(
        [&] { return !container().read(bookMatterSectionsProvider(kBook)).back.empty(); }));
    const BookMatterSections sections = container().read(bookMatterSectionsProvider(kBook));
    // The server sends f1 before f0. The section puts f0 first because its sort order is 1 against
    // 2.
    EXPECT_EQ(ids(sections.front), (std::vector<std::string>{"f0", "f1"}));
    EXPECT_EQ(ids(sections.back), std::vector<std::string>{"b1"});
}

TEST_F(FrontMatterActionsTest, WritesReloadThePagesAndFireTheirEvents) {
    FrontMatterPage p =
        page("f1000000-0000-4000-8000-000000000000", BookMatterPlacement::front, 1, 1, FrontMatterPageType::titlePage);
    server.onJson("frontMatter.createPage", p.toJson());
    server.onJson("frontMatter.updatePage", p.toJson());
    server.on("frontMatter.deletePage", "false");
    server.onJson("frontMatter.getPagesForBook", Json::array());
    start();
    // The first load is awaited so that the fetch count starts from a known 1. The fetch after the
    // creation then makes it 2.
    ASSERT_TRUE(finish(container().read(frontMatterPagesProvider(kBook).future())).value);
    const auto fetches = [&] { return server.calls("frontMatter.getPagesForBook").size(); };

    ASSERT_FALSE(finish(FrontMatterActions::createPage(container(), p, QStringLiteral("Dune"))).error);
    // The pages are read again so that a list marked as out of date is fetched; the wait then
    // looks for the second request.
    container().read(frontMatterPagesProvider(kBook));
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return fetches() == 2; }));
    ASSERT_FALSE(finish(FrontMatterActions::updatePage(container(), p, QStringLiteral("Dune"))).error);
    // One event came from the creation and one from the update.
    EXPECT_EQ(fired.size(), 2u);

    // Unknown to the server: nothing changes and nothing is told.
    const auto unknown = finish(FrontMatterActions::deletePage(container(), p, QStringLiteral("Dune")));
    ASSERT_TRUE(unknown.value);
    // An answer of false is a result and not an error, so a caller has to look at the value as
    // well as at the error.
    EXPECT_FALSE(*unknown.value);
    EXPECT_EQ(fired.size(), 2u);

    // From here on the server reports that the page was deleted, and the same call now adds the
    // third event.
    server.on("frontMatter.deletePage", "true");
    const auto deleted = finish(FrontMatterActions::deletePage(container(), p, QStringLiteral("Dune")));
    ASSERT_TRUE(deleted.value && *deleted.value);
    ASSERT_EQ(fired.size(), 3u);
    // A page without a title is named by its type.
    EXPECT_NE(fired.back().find("titlePage"), std::string::npos) << fired.back();
}

// A refused write reaches the caller as an error, and no event tells the rest of the program about
// a page that was not made.
TEST_F(FrontMatterActionsTest, AFailedWriteIsPassedOn) {
    server.on("frontMatter.createPage", R"({"message":"no"})", 403);
    start();
    FrontMatterPage p = page("f1000000-0000-4000-8000-000000000000", BookMatterPlacement::front, 1, 1);
    EXPECT_TRUE(finish(FrontMatterActions::createPage(container(), p, QStringLiteral("Dune"))).error);
    EXPECT_TRUE(fired.empty());
}

}  // namespace
