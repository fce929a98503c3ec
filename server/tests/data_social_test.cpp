// Blogs are their authors' own (one each, addresses checked and unique, posts newest first and
// published or not), and the directory lists public authors only, filtered and sorted, with their
// works and, while public, their blog; favourites are one per pair and of public authors only.

#include "data/data_service_impl.h"
#include "data_test_support.h"

namespace tessarine_server::testing {
namespace {

// Each helper acts as the session it is given, so a test can play several authors against each
// other. A new blog is private and a new post is a draft, so the tests make them public by
// separate calls. Where a reply can't show enough, such as a refused write that must change
// nothing or a duplicate record, the tests look into the store itself.
class SocialTest : public DataServiceTest {
protected:
    void SetUp() override {
        DataServiceTest::SetUp();
        carol = signIn("33333333-3333-4333-8333-333333333333", "carol@example.org");
    }
    // The slug is sent as null, so the server has to derive the address from the title.
    Json blog(const Session& s, const std::string& title, Json description = nullptr) {
        return call(s, "blog", "createBlog",
                    {{"authorId", s.authorId}, {"title", title}, {"description", std::move(description)}, {"slug", nullptr}});
    }
    // Sends a null description, so a successful update also removes the one stored. Leaving out
    // isPublic makes the blog private, even if it was public before.
    int updateBlog(const Session& s, const Json& b, const std::string& slug, bool isPublic = false) {
        return status(s, "blog", "updateBlog",
                      {{"authorId", s.authorId}, {"blogId", b.at("id")}, {"title", b.at("title")},
                       {"description", nullptr}, {"slug", slug}, {"isPublic", isPublic}});
    }
    Json post(const Session& s, const Json& b, const std::string& title, const std::string& body = "[]") {
        return call(s, "blog", "createPost",
                    {{"blogId", b.at("id")}, {"title", title}, {"body", body}, {"tags", Json::array()}, {"excerpt", nullptr}});
    }
    // With isPublic false the same call hides the author again while the pen name and bio stay
    // filled in.
    void makePublic(const Session& s, const std::string& penName, const std::string& bio, bool isPublic = true) {
        call(s, "author", "updateProfile",
             {{"authorId", s.authorId}, {"penName", penName}, {"avatarUrl", nullptr}, {"bio", bio},
              {"websiteUrl", nullptr}, {"isPublic", isPublic}});
    }
    void work(const Session& s, const std::string& title, Json genre) {
        Json w = {{"__className__", "PublishedWork"}, {"authorId", s.authorId}, {"title", title}, {"genre", std::move(genre)}};
        call(s, "social", "addPublishedWork", {{"authorId", s.authorId}, {"work", w}});
    }
    // Gives the pen names in the order the server listed them, so comparing the result checks the
    // sorting along with the filter.
    std::vector<std::string> directory(const Session& s, Json query, Json genre) {
        const Json list = call(s, "social", "getPublicAuthors", {{"query", std::move(query)}, {"genre", std::move(genre)}});
        expectDecodes(list, "List<AuthorProfile>");
        std::vector<std::string> out;
        for (const auto& p : list) out.push_back(p.at("penName").get<std::string>());
        return out;
    }
    Session carol;
};

TEST_F(SocialTest, EachAuthorKeepsOneBlogWithAnAddressOfTheirOwn) {
    // Having no blog yet is answered with null, not with an error.
    EXPECT_TRUE(call(alice, "blog", "getMyBlog", {{"authorId", alice.authorId}}).is_null());
    const Json mine = blog(alice, "Notes from the Desk!", "  ");
    expectDecodes(mine, "Blog");
    // The title is put in lower case, its spaces become hyphens and the exclamation mark is
    // dropped.
    EXPECT_EQ(mine.at("slug"), "notes-from-the-desk");
    EXPECT_EQ(mine.at("isPublic"), false);
    EXPECT_EQ(call(alice, "blog", "getMyBlog", {{"authorId", alice.authorId}}).at("id"), mine.at("id"));
    // The message is checked along with the status, so the exception is caught here; FAIL is
    // reached only if a second blog was accepted.
    try {
        blog(alice, "Another");
        FAIL();
    } catch (const ApiError& e) {
        EXPECT_EQ(e.status(), 409);
        EXPECT_STREQ(e.what(), "You already have a blog.");
    }
    // The same title elsewhere gets an address of its own.
    const Json bobs = blog(bob, "Notes from the desk");
    // This title differs in case and punctuation but leads to the same address, so "-2" is added.
    EXPECT_EQ(bobs.at("slug"), "notes-from-the-desk-2");
    EXPECT_EQ(status(carol, "blog", "createBlog",
                     {{"authorId", carol.authorId}, {"title", "  "}, {"description", nullptr}, {"slug", nullptr}}),
              400);

    struct Case {
        std::string slug;
        int answer;
    };
    // The limit is 60 characters: 60 pass and 61 don't. The 409 row asks for bob's address. The
    // last row sets "desk-notes" again after the row of 60, and shows that an address the blog
    // gave up can be taken back.
    for (const Case& c : std::vector<Case>{{"desk-notes", 200},
                                           {"", 400},
                                           {"desk notes", 400},
                                           {"Desk-Notes", 400},
                                           {std::string(61, 'a'), 400},
                                           {std::string(60, 'a'), 200},
                                           {"notes-from-the-desk-2", 409},
                                           {"desk-notes", 200}}) {
        // Taken anew for each row, because accepted rows change the store. A refused update must
        // leave all of it as it was, not just the blog.
        const std::string before = storeSnapshot();
        EXPECT_EQ(updateBlog(alice, mine, c.slug, true), c.answer) << c.slug;
        if (c.answer != 200) {
            EXPECT_EQ(storeSnapshot(), before) << c.slug;
        }
    }
    const Json stored = call(alice, "blog", "getMyBlog", {{"authorId", alice.authorId}});
    EXPECT_EQ(stored.at("slug"), "desk-notes");
    EXPECT_EQ(stored.at("isPublic"), true);
    EXPECT_FALSE(stored.contains("description"));
    try {
        call(alice, "blog", "updateBlog",
             {{"authorId", alice.authorId}, {"blogId", mine.at("id")}, {"title", "T"}, {"description", nullptr},
              {"slug", "notes-from-the-desk-2"}, {"isPublic", false}});
        FAIL();
    } catch (const ApiError& e) {
        EXPECT_STREQ(e.what(), "That address is taken.");
    }
    // Nobody touches another's blog, public or not.
    EXPECT_EQ(updateBlog(bob, mine, "mine"), 403);
    EXPECT_EQ(status(bob, "blog", "getMyPosts", {{"blogId", mine.at("id")}, {"offset", 0}}), 403);
    EXPECT_EQ(status(bob, "blog", "createPost",
                     {{"blogId", mine.at("id")}, {"title", "T"}, {"body", ""}, {"tags", Json::array()}, {"excerpt", nullptr}}),
              403);
}

TEST_F(SocialTest, PostsAreNewestFirstPublishedOrNotAndTheirAuthorsAlone) {
    const Json mine = blog(alice, "Desk");
    // Posts 0 to 51 with 50 to a page: the first page runs from 51 down to 2, and offset 50 leaves
    // posts 1 and 0.
    for (int i = 0; i < 52; ++i) post(alice, mine, "Post " + std::to_string(i));
    auto page = [&](int offset) { return call(alice, "blog", "getMyPosts", {{"blogId", mine.at("id")}, {"offset", offset}}); };
    expectDecodes(page(0), "List<BlogPost>");
    EXPECT_EQ(page(0).size(), 50u);
    EXPECT_EQ(page(0).at(0).at("title"), "Post 51");
    EXPECT_EQ(page(50).size(), 2u);
    EXPECT_EQ(page(50).at(1).at("title"), "Post 0");

    const Json p = post(alice, mine, "Fresh", R"([{"insert":"Hi\n"}])");
    EXPECT_EQ(p.at("status"), "draft");
    const Json published = call(alice, "blog", "publishPost", {{"postId", p.at("id")}});
    expectDecodes(published, "BlogPost");
    EXPECT_EQ(published.at("status"), "published");
    EXPECT_TRUE(published.at("publishedAt").is_string());
    const Json back = call(alice, "blog", "unpublishPost", {{"postId", p.at("id")}});
    EXPECT_EQ(back.at("status"), "draft");
    // Unpublishing removes the date as well, so a draft never carries an old publishing time here.
    EXPECT_FALSE(back.contains("publishedAt"));

    // Bodies up to 1 MB.
    auto update = [&](const Session& s, const std::string& body) {
        return status(s, "blog", "updatePost",
                      {{"postId", p.at("id")}, {"title", "Fresh"}, {"body", body}, {"tags", Json::array({"a"})},
                       {"excerpt", "Short"}});
    };
    // The limit is inclusive: 1,048,576 characters pass and one more is refused. The other fields
    // stay the same, so length alone decides.
    EXPECT_EQ(update(alice, std::string(1024 * 1024, 'x')), 200);
    EXPECT_EQ(update(alice, std::string(1024 * 1024 + 1, 'x')), 400);
    // The post still exists at this point, so 403 tells of its owner. Once alice has deleted it,
    // even she gets 404.
    for (const char* method : {"publishPost", "unpublishPost", "deletePost"})
        EXPECT_EQ(status(bob, "blog", method, {{"postId", p.at("id")}}), 403) << method;
    EXPECT_EQ(update(bob, "[]"), 403);
    call(alice, "blog", "deletePost", {{"postId", p.at("id")}});
    EXPECT_EQ(status(alice, "blog", "publishPost", {{"postId", p.at("id")}}), 404);
}

TEST_F(SocialTest, TheDirectoryListsPublicAuthorsFilteredAndSortedWithWorksAndPublicBlogs) {
    makePublic(alice, "Zora Quill", "Writes about the sea");
    makePublic(bob, "bo marlow", "Horror at night");
    // Carol has a pen name, a bio and, below, a work in a searched genre, so only her privacy can
    // keep her out of the results.
    makePublic(carol, "Cara Vell", "Quiet mysteries", false);
    work(alice, "Tide", "Fantasy");
    work(bob, "Cellar", "Horror");
    work(bob, "Untitled", nullptr);
    work(carol, "Hidden", "Horror");
    const Json bobsBlog = blog(bob, "Night Notes");
    struct Case {
        Json query;
        Json genre;
        std::vector<std::string> listed;
    };
    // Sorting ignores case: by character code "Zora" would come before "bo". The query also
    // ignores case and looks in both pen name and bio. Both filters must match, so "zora" with
    // "Horror" finds nobody, as her work is Fantasy. Carol does the asking and still isn't listed.
    for (const Case& c : std::vector<Case>{
             {nullptr, nullptr, {"bo marlow", "Zora Quill"}},
             {"MARLOW", nullptr, {"bo marlow"}},
             {"the sea", nullptr, {"Zora Quill"}},
             {nullptr, "horror", {"bo marlow"}},
             {"zora", "Horror", {}},
             {"Cara", nullptr, {}},
         })
        EXPECT_EQ(directory(carol, c.query, c.genre), c.listed) << c.query << " " << c.genre;

    Json bo = call(alice, "social", "getPublicAuthorById", {{"authorId", bob.authorId}});
    expectDecodes(bo, "AuthorProfile?");
    // The work without a genre is shown too; it is only a genre filter that it can't match.
    EXPECT_EQ(bo.at("publishedWorks").size(), 2u);
    EXPECT_FALSE(bo.contains("blog")) << "a private blog is not shown";
    EXPECT_EQ(bo.at("authUserId"), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(updateBlog(bob, bobsBlog, "night-notes", true), 200);
    bo = call(alice, "social", "getPublicAuthorById", {{"authorId", bob.authorId}});
    EXPECT_EQ(bo.at("blog").at("slug"), "night-notes");
    EXPECT_EQ(bo.at("blog").at("isPublic"), true);
    // A private author is null to others, yet can still fetch the same profile as their own.
    EXPECT_TRUE(call(alice, "social", "getPublicAuthorById", {{"authorId", carol.authorId}}).is_null());
    EXPECT_FALSE(call(carol, "social", "getPublicAuthorById", {{"authorId", carol.authorId}}).is_null());
}

TEST_F(SocialTest, FavouritesAreOnePerPairOfPublicAuthorsOnly) {
    makePublic(bob, "Bo", "");
    makePublic(carol, "Cara", "", false);
    auto favour = [&](const char* method, const Session& whom) {
        return status(alice, "social", method, {{"authorId", alice.authorId}, {"favoritedAuthorId", whom.authorId}});
    };
    auto favourites = [&] {
        std::vector<std::string> out;
        const Json list = call(alice, "social", "getMyFavorites", {{"authorId", alice.authorId}});
        expectDecodes(list, "List<AuthorProfile>");
        for (const auto& p : list) out.push_back(p.at("penName").get<std::string>());
        return out;
    };
    EXPECT_EQ(favour("favoriteAuthor", bob), 200);
    // Favouring twice is accepted and changes nothing, so a repeated request does no harm.
    EXPECT_EQ(favour("favoriteAuthor", bob), 200);
    EXPECT_EQ(favourites(), std::vector<std::string>{"Bo"});
    // A listing could hide a duplicate, so the records are counted in the store, which is reached
    // through the implementation class.
    auto* impl = dynamic_cast<data::DataServiceImpl*>(service.get());
    EXPECT_EQ(impl->store().listByOwner("AuthorFavorite", alice.authorId).size(), 1u);
    // A private author gets the same answer as the id below that belongs to nobody.
    EXPECT_EQ(favour("favoriteAuthor", carol), 404);
    EXPECT_EQ(status(alice, "social", "favoriteAuthor",
                     {{"authorId", alice.authorId}, {"favoritedAuthorId", "00000000-0000-4000-8000-000000000009"}}),
              404);
    EXPECT_EQ(status(bob, "social", "getMyFavorites", {{"authorId", alice.authorId}}), 403);
    // An author who goes private leaves the list.
    makePublic(bob, "Bo", "", false);
    EXPECT_TRUE(favourites().empty());
    makePublic(bob, "Bo", "", true);
    // Bob is back without being favoured again: going private hid the favourite but didn't delete
    // it.
    EXPECT_EQ(favourites(), std::vector<std::string>{"Bo"});
    EXPECT_EQ(favour("unfavoriteAuthor", bob), 200);
    // Removing a favourite that is already gone succeeds as well.
    EXPECT_EQ(favour("unfavoriteAuthor", bob), 200);
    EXPECT_TRUE(favourites().empty());
}

}  // namespace
}  // namespace tessarine_server::testing
