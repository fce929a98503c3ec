#pragma once

// Link previews: the title, description and picture of a web page that a board note names.
// Only http(s) pages on public unicast addresses are fetched (loopback too when a test asks),
// each redirect checked alike, with a time and size limit; the head is read with libxml2's HTML
// parser, which touches no network and expands no entities.

#include "protocol/json.h"

#include <QByteArray>
#include <QHostAddress>
#include <QUrl>

#include <string>

namespace tessarine_server {

struct LinkPreviewOptions {
    bool allowLoopback = false;
    int timeoutMillis = 5000;
    qint64 maxBytes = 512 * 1024;
    int maxRedirects = 3;
};

// A public unicast address: not loopback, private, link-local, multicast, unspecified, shared,
// documentation or unique-local, and never an IPv4-mapped IPv6 address. Loopback passes when allowed.
bool linkPreviewAddressAllowed(const QHostAddress& address, bool allowLoopback);

// The page's LinkMetadata JSON, or null when it cannot or may not be fetched. Blocks: run it
// off the event loop.
tessarine_client::Json fetchLinkMetadata(const std::string& url, const LinkPreviewOptions& options);

// The metadata found in a page's HTML; `base` resolves a relative picture address.
tessarine_client::Json linkMetadataFromHtml(const QByteArray& html, const QUrl& base);

}  // namespace tessarine_server
