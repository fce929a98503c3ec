/*
 * Reads and writes the author's blog through the protocol client. The two providers load the blog
 * and its posts; each BlogActions method sends one client call and then invalidates the provider
 * whose value that call changed, so that its watchers load it again. The write methods never edit
 * a loaded value in place. A failed call throws out of the method before the invalidation, so the
 * loaded values stay as they are.
 */
#include "features/social/blog_providers.h"

#include "core/providers/client_provider.h"
#include "core/providers/core_providers.h"
#include "core/session/auth_invalidation.h"
#include "features/social/discussion_providers.h"
#include "features/structure/parse_rich_document.h"

#include "document/document.h"

#include "protocol/client.h"

namespace tessarine_studio {

using tessarine_client::Blog;
using tessarine_client::BlogPost;
using tessarine_client::UuidValue;

namespace {

// None stays none, while an engaged but empty text stays an engaged empty string. A caller that
// wants blank input sent as none passes it through textOrNone first.
std::optional<std::string> stdText(const std::optional<QString>& text) {
    return text ? std::optional<std::string>(text->toStdString()) : std::nullopt;
}

}  // namespace

const FutureProvider<std::optional<Blog>> myBlogProvider{
    "myBlogProvider",
    [](Ref ref) -> QCoro::Task<std::optional<Blog>> {
        // Watching the profile makes this run again when the author changes; the client is only
        // read, so it is no dependency.
        const auto author = co_await ref.watch(authorProfileProvider.future());
        auto client = ref.read(clientProvider);
        co_return co_await client->blog.getMyBlog(author.id);
    },
    {kUserDataTag}};

const FutureProviderFamily<BlogPostList, UuidValue> myBlogPostsProvider{
    "myBlogPostsProvider",
    [](Ref ref, UuidValue blogId) -> QCoro::Task<BlogPostList> {
        auto client = ref.read(clientProvider);
        const auto posts = co_await client->blog.getMyPosts(blogId, 0);
        co_return BlogPostList(posts.begin(), posts.end());
    },
    {kUserDataTag}};

QCoro::Task<Blog> BlogActions::createBlog(UuidValue authorId, QString title, std::optional<QString> description) {
    // A BlogActions object may be a temporary that is destroyed while the call is still waiting,
    // as when a caller passes the returned task on. The container reference is therefore copied
    // into the coroutine frame before the first co_await, and container_ must not be used after
    // it. The other methods do the same.
    ProviderContainer& container = container_;
    const auto alive = socialLifetime(container);
    auto client = container.read(clientProvider);
    Blog made = co_await client->blog.createBlog(authorId, title.toStdString(), stdText(description), std::nullopt);
    // The container may be gone when the reply arrives, which the token taken before the wait
    // tells. The new blog is returned either way, since the call has succeeded.
    if (!alive.expired()) container.invalidate(myBlogProvider);
    co_return made;
}

QCoro::Task<Blog> BlogActions::updateBlog(UuidValue authorId, UuidValue blogId, QString title,
                                          std::optional<QString> description, QString slug, bool isPublic) {
    ProviderContainer& container = container_;
    const auto alive = socialLifetime(container);
    auto client = container.read(clientProvider);
    Blog updated = co_await client->blog.updateBlog(authorId, blogId, title.toStdString(), stdText(description),
                                                    slug.toStdString(), isPublic);
    if (!alive.expired()) container.invalidate(myBlogProvider);
    co_return updated;
}

QCoro::Task<BlogPost> BlogActions::createPost(UuidValue blogId, std::vector<std::string> tags) {
    ProviderContainer& container = container_;
    const auto alive = socialLifetime(container);
    auto client = container.read(clientProvider);
    BlogPost made = co_await client->blog.createPost(blogId, "Untitled Post", "", tags, std::nullopt);
    // Only the list kept for this blogId is invalidated, not those of other blogs in the family.
    if (!alive.expired()) container.invalidate(myBlogPostsProvider(blogId));
    co_return made;
}

QCoro::Task<BlogPost> BlogActions::updatePost(UuidValue blogId, UuidValue postId, QString title, std::string body,
                                              std::vector<std::string> tags, std::optional<QString> excerpt) {
    ProviderContainer& container = container_;
    const auto alive = socialLifetime(container);
    auto client = container.read(clientProvider);
    BlogPost updated = co_await client->blog.updatePost(postId, title.toStdString(), body, tags, stdText(excerpt));
    if (!alive.expired()) container.invalidate(myBlogPostsProvider(blogId));
    co_return updated;
}

QCoro::Task<BlogPost> BlogActions::publishPost(UuidValue blogId, UuidValue postId) {
    ProviderContainer& container = container_;
    const auto alive = socialLifetime(container);
    auto client = container.read(clientProvider);
    BlogPost updated = co_await client->blog.publishPost(postId);
    if (!alive.expired()) container.invalidate(myBlogPostsProvider(blogId));
    co_return updated;
}

QCoro::Task<BlogPost> BlogActions::unpublishPost(UuidValue blogId, UuidValue postId) {
    ProviderContainer& container = container_;
    const auto alive = socialLifetime(container);
    auto client = container.read(clientProvider);
    BlogPost updated = co_await client->blog.unpublishPost(postId);
    if (!alive.expired()) container.invalidate(myBlogPostsProvider(blogId));
    co_return updated;
}

QCoro::Task<void> BlogActions::deletePost(UuidValue blogId, UuidValue postId) {
    ProviderContainer& container = container_;
    const auto alive = socialLifetime(container);
    auto client = container.read(clientProvider);
    co_await client->blog.deletePost(postId);
    if (!alive.expired()) container.invalidate(myBlogPostsProvider(blogId));
}

std::optional<QString> textOrNone(const QString& text) {
    // "  tips  " gives "tips" and three blanks give none; blanks and line breaks inside the text
    // stay.
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QString formatPostDate(const tessarine_client::DateTime& time) {
    // The conversion to local time comes before the date is taken: 23:30 UTC on the 4th is 01:30
    // on the 5th two hours east, so the 5th is shown.
    return time.toQDateTime().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

std::unique_ptr<rich_text_editor::Document> postBodyDocument(const std::string& body) {
    // An empty body never reaches the parser.
    if (body.empty()) return std::make_unique<rich_text_editor::Document>();
    return parseRichDocument(QString::fromStdString(body));
}

}  // namespace tessarine_studio
