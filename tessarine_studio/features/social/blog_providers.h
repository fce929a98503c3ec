#pragma once

// The author's blog: the blog itself, the first page of its posts, and the one write facade.
// Online only: nothing is cached or queued, and each write reads again the value it changed.
// Failures of the writes reach the caller, who says what the author is told.

#include "core/state/provider.h"

#include "protocol/definitions/blog_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rich_text_editor {
class Document;
}

namespace tessarine_studio {

using BlogPostList = std::vector<tessarine_client::BlogPost>;

// The signed-in author's blog; none when they have none. Follows the author's profile.
extern const FutureProvider<std::optional<tessarine_client::Blog>> myBlogProvider;
// The first page of a blog's posts, in the server's order.
extern const FutureProviderFamily<BlogPostList, tessarine_client::UuidValue> myBlogPostsProvider;

class BlogActions {
public:
    explicit BlogActions(ProviderContainer& container) : container_(container) {}

    QCoro::Task<tessarine_client::Blog> createBlog(tessarine_client::UuidValue authorId, QString title,
                                                   std::optional<QString> description);
    QCoro::Task<tessarine_client::Blog> updateBlog(tessarine_client::UuidValue authorId, tessarine_client::UuidValue blogId,
                                                   QString title, std::optional<QString> description, QString slug,
                                                   bool isPublic);
    // A draft titled "Untitled Post" with an empty body.
    QCoro::Task<tessarine_client::BlogPost> createPost(tessarine_client::UuidValue blogId, std::vector<std::string> tags);
    QCoro::Task<tessarine_client::BlogPost> updatePost(tessarine_client::UuidValue blogId, tessarine_client::UuidValue postId,
                                                       QString title, std::string body, std::vector<std::string> tags,
                                                       std::optional<QString> excerpt);
    QCoro::Task<tessarine_client::BlogPost> publishPost(tessarine_client::UuidValue blogId,
                                                        tessarine_client::UuidValue postId);
    QCoro::Task<tessarine_client::BlogPost> unpublishPost(tessarine_client::UuidValue blogId,
                                                          tessarine_client::UuidValue postId);
    QCoro::Task<void> deletePost(tessarine_client::UuidValue blogId, tessarine_client::UuidValue postId);

private:
    ProviderContainer& container_;
};

// The trimmed text, or none when nothing is left (descriptions and excerpts).
std::optional<QString> textOrNone(const QString& text);

// The post's date as the author reads it: the local calendar date, yyyy-MM-dd.
QString formatPostDate(const tessarine_client::DateTime& time);

// A post's stored body as a document: Delta JSON, else its text as the only paragraph (never
// fails); the empty text is an empty document.
std::unique_ptr<rich_text_editor::Document> postBodyDocument(const std::string& body);

// Whether a published post counts as published: its status, whatever its time.
inline bool isPublished(const tessarine_client::BlogPost& post) {
    return post.status == tessarine_client::BlogPostStatus::published;
}

}  // namespace tessarine_studio
