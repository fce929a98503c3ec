// Authors' own blogs and the directory of public authors with favourites. A blog and its posts
// are their author's alone; other authors see a blog only through a public profile, and private
// authors through nothing at all.

#include "data/data_service_impl.h"

#include "protocol/date_time.h"
#include "protocol/uuid_value.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <limits>

namespace tessarine_server::data {

using tessarine_client::UuidValue;

namespace {

constexpr std::int64_t kBlogPage = 50;
constexpr qsizetype kMaxSlug = 60;
constexpr qsizetype kMaxBlogTitle = 200;
// Compared with std::string::size, so the limit is in bytes, not characters: 1,048,576 of them.
constexpr std::size_t kMaxPostBody = 1024 * 1024;

std::int64_t createdAt(const StoredRecord& r) { return microsOf(r.body, "createdAt"); }

// The address part a title suggests: lower-case letters and digits, runs of anything else one
// hyphen, at most 60 characters.
std::string slugOf(const QString& title) {
    // "Café Noir!" becomes "caf-noir-" and then "caf-noir": the accented letter and the space
    // share one hyphen, and no hyphen is added while the slug is empty.
    QString slug;
    for (const QChar c : title.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            slug += c;
        } else if (!slug.isEmpty() && !slug.endsWith(QLatin1Char('-'))) {
            slug += QLatin1Char('-');
        }
    }
    // The cut comes before the trimming because cutting at 60 can itself leave a hyphen at the
    // end. A title with no usable characters falls back to "blog".
    slug = slug.left(kMaxSlug);
    while (slug.endsWith(QLatin1Char('-'))) slug.chop(1);
    return slug.isEmpty() ? std::string("blog") : slug.toStdString();
}

// Looser than slugOf: a typed address such as "-my-blog-" passes, although slugOf would not
// produce it.
bool validSlug(const std::string& slug) {
    static const QRegularExpression allowed(QStringLiteral("^[a-z0-9-]{1,60}$"));
    return allowed.match(QString::fromStdString(slug)).hasMatch();
}

// Returns the trimmed title, and measures the length after trimming, so callers should store the
// result and not the raw text. QString counts UTF-16 units, so many emoji count as two.
std::string checkedTitle(const std::string& raw) {
    const QString title = QString::fromStdString(raw).trimmed();
    if (title.isEmpty() || title.size() > kMaxBlogTitle) throw ApiError(400, "A blog needs a title of 1 to 200 characters.");
    return title.toStdString();
}

void checkBody(const std::string& body) {
    if (body.size() > kMaxPostBody) throw ApiError(400, "A post holds at most 1 MB of text.");
}

}  // namespace

// Does not check that the profile is public; the callers decide that before they call. The viewer
// is only handed on to publicProfile.
Json DataServiceImpl::directoryProfile(const StoredRecord& profile, const Session& viewer) const {
    Json out = publicProfile(profile.body, viewer);
    auto works = store_.listByOwner("PublishedWork", profile.id);
    sortBySortOrder(works);
    Json list = Json::array();
    for (const auto& w : works) list.push_back(w.body);
    out["publishedWorks"] = std::move(list);
    // Any blog entry in the profile is removed first, so an author whose blog is private ends up
    // with none.
    out.erase("blog");
    // The blog shows only while it is public, and only what its public page shows.
    for (const auto& blog : store_.listByOwner("Blog", profile.id)) {
        if (!flagOf(blog.body, "isPublic")) continue;
        // Built field by field, so a field added to the blog record later stays out of the
        // directory until it is added here.
        Json shown = {{"__className__", "Blog"}, {"id", blog.id}, {"authorId", profile.id},
                      {"title", blog.body.value("title", std::string())}, {"slug", blog.body.value("slug", std::string())},
                      {"isPublic", true}};
        if (const Json& d = blog.body.value("description", Json()); d.is_string()) shown["description"] = d;
        out["blog"] = std::move(shown);
    }
    return out;
}

// The handlers capture the helper lambdas by value, because the helpers are locals of this
// function and the handlers are called after it has returned.
void DataServiceImpl::registerSocial() {
    // Takes the first blog found and relies on createBlog to hold an author to one.
    auto ownBlog = [this](const Session& s) -> std::optional<StoredRecord> {
        auto blogs = store_.listByOwner("Blog", s.authorId);
        if (blogs.empty()) return std::nullopt;
        return blogs.front();
    };
    // Compares with all stored blogs, public or not. updateBlog passes its own blog's id as
    // except, so saving with an unchanged address does not clash with itself.
    auto slugTaken = [this](const std::string& slug, const std::string& except) {
        for (const auto& b : store_.listByClass("Blog"))
            if (b.id != except && b.body.value("slug", std::string()) == slug) return true;
        return false;
    };
    // A record of the class that is the caller's own: 404 when missing, 403 when another's.
    auto own = [this](const std::string& id, const char* className, const Session& s) {
        // The class check keeps a post's id from being accepted where a blog's is expected.
        // Handlers call this before they change anything.
        auto r = store_.get(id);
        if (!r || r->className != className) throw ApiError(404, "Not found");
        if (r->owner != s.authorId) throw ApiError(403, "Forbidden");
        return *r;
    };

    add("blog", "getMyBlog", [ownBlog](Call& c) -> Json {
        const auto blog = ownBlog(c.session);
        return blog ? blog->body : Json(nullptr);
    });

    add("blog", "createBlog", [this, ownBlog, slugTaken](Call& c) {
        if (ownBlog(c.session)) throw ApiError(409, "You already have a blog.");
        const std::string title = checkedTitle(c.text("title"));
        std::string slug;
        // An address the author chose is refused when taken; one derived from the title is
        // numbered until it is free.
        if (!c.isNull("slug")) {
            slug = c.text("slug");
            if (!validSlug(slug)) throw ApiError(400, "A blog address has 1 to 60 characters: a-z, 0-9 and -.");
            if (slugTaken(slug, {})) throw ApiError(409, "That address is taken.");
        } else {
            const std::string base = slugOf(QString::fromStdString(title));
            slug = base;
            // With "my-blog" taken this tries "my-blog-2", then "my-blog-3", each time from base
            // so suffixes do not pile up. A 60-character base is cut to 58 before "-2", which
            // keeps the result within kMaxSlug.
            for (int n = 2; slugTaken(slug, {}); ++n) {
                const std::string suffix = "-" + std::to_string(n);
                slug = base.substr(0, static_cast<std::size_t>(kMaxSlug) - suffix.size()) + suffix;
            }
        }
        // A new blog starts private and stays out of the directory until updateBlog sets the flag.
        Json body = {{"authorId", c.author()}, {"title", title}, {"slug", slug}, {"isPublic", false}};
        if (!c.isNull("description")) body["description"] = c.text("description");
        return create("Blog", std::move(body), c.session).body;
    });

    add("blog", "updateBlog", [this, own, slugTaken](Call& c) {
        StoredRecord blog = own(c.text("blogId"), "Blog", c.session);
        const std::string title = checkedTitle(c.text("title"));
        const std::string slug = c.text("slug");
        if (!validSlug(slug)) throw ApiError(400, "A blog address has 1 to 60 characters: a-z, 0-9 and -.");
        if (slugTaken(slug, blog.id)) throw ApiError(409, "That address is taken.");
        // Starts from the stored body so that fields the request does not carry survive the
        // update.
        Json body = blog.body;
        body["title"] = title;
        body["slug"] = slug;
        body["isPublic"] = c.flag("isPublic");
        // A null description removes the key, so null means "clear it" and not "leave it as it
        // was".
        if (c.isNull("description")) body.erase("description");
        else body["description"] = c.text("description");
        return update(blog, std::move(body), c.session).body;
    });

    add("blog", "getMyPosts", [this, own](Call& c) {
        const StoredRecord blog = own(c.text("blogId"), "Blog", c.session);
        auto posts = store_.listBy("BlogPost", "blogId", blog.id);
        // Newest first. Reversing before the stable sort settles ties: posts stored as A, B with
        // the same createdAt come out as B, A.
        std::reverse(posts.begin(), posts.end());
        std::stable_sort(posts.begin(), posts.end(),
                         [](const StoredRecord& a, const StoredRecord& b) { return createdAt(a) > createdAt(b); });
        // A negative offset counts as 0 and one past the end gives an empty list. With 120 posts,
        // offset 100 returns the last 20. The size test comes first, so offset + kBlogPage is only
        // computed for an offset inside the list and cannot overflow.
        const auto offset = std::max<std::int64_t>(0, c.integer("offset"));
        Json out = Json::array();
        for (auto i = offset; i < static_cast<std::int64_t>(posts.size()) && i < offset + kBlogPage; ++i)
            out.push_back(posts[static_cast<std::size_t>(i)].body);
        return out;
    });

    add("blog", "createPost", [this, own](Call& c) {
        // The blog must be the caller's own, and the post takes its blogId from that checked
        // record.
        const StoredRecord blog = own(c.text("blogId"), "Blog", c.session);
        checkBody(c.text("body"));
        Json body = {{"blogId", blog.id}, {"title", c.text("title")}, {"body", c.text("body")},
                     {"tags", c.arg("tags")}, {"status", "draft"}};
        if (!c.isNull("excerpt")) body["excerpt"] = c.text("excerpt");
        return create("BlogPost", std::move(body), c.session).body;
    });

    add("blog", "updatePost", [this, own](Call& c) {
        StoredRecord post = own(c.text("postId"), "BlogPost", c.session);
        checkBody(c.text("body"));
        // Status and publishedAt are left alone, so editing a published post keeps it published.
        // The tags are replaced as a whole, not merged.
        Json body = post.body;
        body["title"] = c.text("title");
        body["body"] = c.text("body");
        body["tags"] = c.arg("tags");
        if (c.isNull("excerpt")) body.erase("excerpt");
        else body["excerpt"] = c.text("excerpt");
        return update(post, std::move(body), c.session).body;
    });

    add("blog", "publishPost", [this, own](Call& c) {
        StoredRecord post = own(c.text("postId"), "BlogPost", c.session);
        Json body = post.body;
        body["status"] = "published";
        // Publishing a post that is already published moves this time forward to now.
        body["publishedAt"] = now();
        return update(post, std::move(body), c.session).body;
    });

    add("blog", "unpublishPost", [this, own](Call& c) {
        StoredRecord post = own(c.text("postId"), "BlogPost", c.session);
        Json body = post.body;
        body["status"] = "draft";
        // Goes together with the status, so a draft carries no publication time.
        body.erase("publishedAt");
        return update(post, std::move(body), c.session).body;
    });

    add("blog", "deletePost", [this, own](Call& c) -> Json {
        // own throws before removeTree starts, so a refused request deletes nothing.
        removeTree(own(c.text("postId"), "BlogPost", c.session), c.session);
        return nullptr;
    });

    // ---- the directory -----------------------------------------------------------------------------

    auto isPublicAuthor = [](const StoredRecord& p) { return p.className == "AuthorProfile" && flagOf(p.body, "isPublic"); };

    add("social", "getPublicAuthors", [this, isPublicAuthor](Call& c) {
        const QString query = QString::fromStdString(c.text("query"));
        // Null and empty both mean no filter. When query and genre are both given, an author has
        // to pass both.
        const bool byQuery = !c.isNull("query") && !query.isEmpty();
        const QString genre = QString::fromStdString(c.text("genre"));
        const bool byGenre = !c.isNull("genre") && !genre.isEmpty();
        std::vector<std::pair<QString, Json>> found;
        for (const auto& p : store_.listByClass("AuthorProfile")) {
            if (!isPublicAuthor(p)) continue;
            const QString penName = QString::fromStdString(p.body.value("penName", std::string()));
            const QString bio = QString::fromStdString(p.body.value("bio", std::string()));
            if (byQuery && !penName.contains(query, Qt::CaseInsensitive) && !bio.contains(query, Qt::CaseInsensitive))
                continue;
            // Built only after the cheap text filter, since it reads the author's works and blog
            // from the store. The genre filter needs those works and so has to come after it.
            Json profile = directoryProfile(p, c.session);
            if (byGenre) {
                bool writes = false;
                // One matching work is enough, but the whole genre must match apart from case:
                // "fantasy" finds "Fantasy", not "Dark Fantasy".
                for (const auto& w : profile.at("publishedWorks"))
                    writes = writes || QString::fromStdString(w.value("genre", std::string()))
                                               .compare(genre, Qt::CaseInsensitive) == 0;
                if (!writes) continue;
            }
            found.emplace_back(penName, std::move(profile));
        }
        // Pen names that differ only in case compare as equal and keep the order the store gave
        // them.
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
        });
        Json out = Json::array();
        for (auto& f : found) out.push_back(std::move(f.second));
        return out;
    });

    // A missing id, a record of another class and a private author all give null, so the reply
    // does not reveal that a private profile exists. Authors can still fetch their own while it is
    // private.
    add("social", "getPublicAuthorById", [this, isPublicAuthor](Call& c) -> Json {
        auto profile = store_.get(c.text("authorId"));
        if (!profile || profile->className != "AuthorProfile") return nullptr;
        if (profile->id != c.author() && !isPublicAuthor(*profile)) return nullptr;
        return directoryProfile(*profile, c.session);
    });

    // One favourite per pair; only public authors are favoured, and an author gone private drops
    // out of the list (the record stays, should they come back).
    auto favouriteOf = [this](const Call& c) -> std::optional<StoredRecord> {
        for (auto& f : store_.listByOwner("AuthorFavorite", c.author()))
            if (f.body.value("favoritedAuthorId", std::string()) == c.text("favoritedAuthorId")) return f;
        return std::nullopt;
    };
    add("social", "favoriteAuthor", [this, isPublicAuthor, favouriteOf](Call& c) -> Json {
        const auto target = store_.get(c.text("favoritedAuthorId"));
        if (!target || !isPublicAuthor(*target)) throw ApiError(404, "Not found");
        // Favouring the same author again succeeds without a second record, which is what keeps it
        // to one per pair.
        if (favouriteOf(c)) return nullptr;
        const std::string id = UuidValue::random().toString();
        // Written with put rather than create, so the id, class name, author and time are filled
        // in here. The same id serves as the record's key and inside its body.
        store_.put({id, "AuthorFavorite", c.author(), {},
                    Json{{"__className__", "AuthorFavorite"},
                         {"id", id},
                         {"authorId", c.author()},
                         {"favoritedAuthorId", target->id},
                         {"createdAt", now()}}});
        return nullptr;
    });
    add("social", "unfavoriteAuthor", [this, favouriteOf](Call& c) -> Json {
        // Does not ask whether the author is still public, so a favourite hidden from the list can
        // be removed too. With no such favourite nothing happens.
        if (const auto f = favouriteOf(c)) store_.remove(f->id);
        return nullptr;
    });
    add("social", "getMyFavorites", [this, isPublicAuthor](Call& c) {
        Json out = Json::array();
        for (const auto& f : store_.listByOwner("AuthorFavorite", c.author())) {
            const auto profile = store_.get(f.body.value("favoritedAuthorId", std::string()));
            // Checked on each read, so authors who have gone private or no longer exist are
            // skipped without touching the favourite.
            if (profile && isPublicAuthor(*profile)) out.push_back(directoryProfile(*profile, c.session));
        }
        return out;
    });
}

}  // namespace tessarine_server::data
