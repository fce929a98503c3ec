#include "features/social/register_social.h"

#include "features/social/blog_post_editor.h"
#include "features/social/social_section.h"

#include "core/registry/registries.h"

namespace tessarine_studio {

void registerSocial(Registries& registries) {
    registries.addSection(TessarineSection::social, QStringLiteral("social"),
                          [](ProviderContainer& c, QWidget* parent) -> QWidget* { return new SocialSection(c, parent); });
    // A post of the author's blog, written in its own workspace tab.
    KindSpec post;
    post.storedName = QStringLiteral("blogPost");
    post.label = QStringLiteral("Blog post");
    post.icon = QStringLiteral("rss_feed_outlined");
    post.links.icon = QStringLiteral("feed");  // a board's card linking to a post
    post.tab = buildBlogPostTab;
    registries.addKind(std::move(post), QStringLiteral("social"));
}

}  // namespace tessarine_studio
