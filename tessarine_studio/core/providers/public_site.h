#pragma once

// The public web site where authors' blogs are published: the configured site when it is an
// https address, else the https address of the server's host. Start-up hands the configuration
// over; without it the site follows the client's server.

#include "core/state/provider.h"

#include <QString>

#include <optional>

namespace tessarine_studio {

// "https://host[:port][/path]" without a trailing "/".
QString publicSiteBase(const std::optional<QString>& webUrl, const QString& apiUrl);

extern const Provider<QString> publicSiteBaseProvider;

// The public address of a blog: the site, "/blog/" and the slug.
QString publicBlogAddress(const QString& siteBase, const QString& slug);

}  // namespace tessarine_studio
