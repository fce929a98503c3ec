/*
 * Turns a web address into a small JSON record by fetching the page and reading its head.
 * fetchLinkMetadata drives the work hop by hop: it checks the URL, has checkedAddress resolve and
 * test the host, lets fetchOnce make one request to that very address, then follows a redirect or
 * hands the body to linkMetadataFromHtml. One deadline spans the connecting and reading of all
 * hops. Nothing is kept between calls, and a hop that fails ends the fetch with a null record.
 */
#include "link_preview.h"

#include <QDeadlineTimer>
#include <QHostInfo>
#include <QSslSocket>
#include <QTcpSocket>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <memory>
#include <optional>

namespace tessarine_server {

using tessarine_client::Json;

bool linkPreviewAddressAllowed(const QHostAddress& input, bool allowLoopback) {
    if (input.isNull()) return false;
    const QHostAddress& address = input;
    // IPv4-mapped IPv6 addresses are refused outright: they reach IPv4 hosts by a side door.
    if (input.protocol() == QAbstractSocket::IPv6Protocol) {
        bool mapped = false;
        input.toIPv4Address(&mapped);
        if (mapped) return false;
    }
    if (address.isLoopback()) return allowLoopback;
    if (address.isLinkLocal() || address.isMulticast() || address.isBroadcast()) return false;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 a = address.toIPv4Address();
        auto in = [a](quint32 net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
        return !(in(0x00000000, 8) || in(0x0A000000, 8) || in(0x64400000, 10) || in(0xA9FE0000, 16) ||
                 in(0xAC100000, 12) || in(0xC0000000, 24) || in(0xC0000200, 24) || in(0xC0A80000, 16) ||
                 in(0xC6120000, 15) || in(0xC6336400, 24) || in(0xCB007100, 24) || in(0xE0000000, 3));
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol) return false;
    const Q_IPV6ADDR b = address.toIPv6Address();
    if (address.isEqual(QHostAddress::AnyIPv6)) return false;
    if ((b[0] & 0xFE) == 0xFC) return false;                                         // unique local fc00::/7
    if (b[0] == 0xFE && (b[1] & 0xC0) == 0xC0) return false;                         // site local fec0::/10
    if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0D && b[3] == 0xB8) return false;  // documentation
    if (b[0] == 0x00 && b[1] == 0x64 && b[2] == 0xFF && b[3] == 0x9B) return false;  // NAT64 embeds IPv4
    if (b[0] == 0x20 && b[1] == 0x02) return false;                                  // 6to4 embeds IPv4
    bool zeroPrefix = true;  // ::/96 (IPv4-compatible) and the like
    // Ten zero bytes are enough to refuse, so the whole of ::/80 goes, not just ::/96.
    for (int i = 0; i < 10; ++i) zeroPrefix = zeroPrefix && b[i] == 0;
    return !zeroPrefix;
}

namespace {

// One answer as fetchOnce read it. `location` stays empty when no such header came, and `body` is
// cut at maxBytes, so it may end in the middle of a tag.
struct Page {
    int status = 0;
    QByteArray location;
    QByteArray body;
};

// Gives the address to connect to, or none. The caller must connect to this address and not to the
// name, since a second lookup could answer differently from the one tested here.
std::optional<QHostAddress> checkedAddress(const QString& host, bool allowLoopback) {
    QHostAddress literal;
    // A host written as an address is tested as it stands, without a lookup.
    if (literal.setAddress(host)) {
        if (!linkPreviewAddressAllowed(literal, allowLoopback)) return std::nullopt;
        return literal;
    }
    const QHostInfo info = QHostInfo::fromName(host);
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) return std::nullopt;
    // Every address the name resolves to must pass, so a name cannot mix a public and a
    // private answer and have us connect to the latter.
    for (const QHostAddress& a : info.addresses())
        if (!linkPreviewAddressAllowed(a, allowLoopback)) return std::nullopt;
    return info.addresses().first();
}

// Makes one GET request and splits the answer into status, location and body. It judges neither
// the status nor the address; the caller does both. No answer comes back when connecting fails or
// the head is incomplete.
std::optional<Page> fetchOnce(const QUrl& url, const QHostAddress& address, const LinkPreviewOptions& options,
                              const QDeadlineTimer& deadline) {
    const bool tls = url.scheme() == QLatin1String("https");
    std::unique_ptr<QTcpSocket> socket;
    const quint16 port = static_cast<quint16>(url.port(tls ? 443 : 80));
    if (tls) {
        auto ssl = std::make_unique<QSslSocket>();
        // The connection goes to a numeric address, so the certificate check and the name sent in
        // the handshake must be given the URL's host explicitly.
        ssl->setPeerVerifyName(url.host());
        ssl->connectToHostEncrypted(address.toString(), port, url.host());
        if (!ssl->waitForEncrypted(static_cast<int>(deadline.remainingTime()))) return std::nullopt;
        socket = std::move(ssl);
    } else {
        socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(address, port);
        if (!socket->waitForConnected(static_cast<int>(deadline.remainingTime()))) return std::nullopt;
    }
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray hostHeader = url.host(QUrl::FullyEncoded).toLatin1();
    if (url.port() != -1) hostHeader += ':' + QByteArray::number(url.port());
    // HTTP/1.0 keeps the answer unchunked and closes the connection at its end.
    socket->write("GET " + target + " HTTP/1.0\r\nHost: " + hostHeader +
                  "\r\nAccept: text/html\r\nUser-Agent: TessarineLinkPreview\r\nConnection: close\r\n\r\n");
    QByteArray data;
    // With the default of 512 KiB this is 589,824 bytes. A head that uses less than its 64 KiB
    // leaves surplus body bytes, which the final cut to maxBytes drops.
    const qint64 limit = options.maxBytes + 64 * 1024;  // the body's limit plus room for the head
    // Ends at the limit, at the deadline or when the peer closes. Whatever has arrived by then is
    // still used, provided the head is complete.
    while (data.size() < limit && !deadline.hasExpired()) {
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        data += socket->read(limit - data.size());
    }
    socket->abort();
    const qsizetype headEnd = data.indexOf("\r\n\r\n");
    if (headEnd < 0) return std::nullopt;
    const QList<QByteArray> lines = data.left(headEnd).split('\n');
    // "HTTP/1.1 200 OK" gives three pieces, the second being the status. Trimming removes the
    // carriage return left by splitting on the line feed alone. A status that is no number becomes
    // 0, which the caller refuses.
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    if (statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/")) return std::nullopt;
    Page page;
    page.status = statusLine[1].toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "location")
            page.location = line.mid(colon + 1).trimmed();
    }
    page.body = data.mid(headEnd + 4, options.maxBytes);
    return page;
}

QString attribute(xmlNode* node, const char* name) {
    // libxml2 returns an allocated copy here, which has to be released with xmlFree once it is
    // converted.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return {};
    const QString out = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
}

QString textOf(xmlNode* node) {
    xmlChar* value = xmlNodeGetContent(node);
    if (!value) return {};
    const QString out = QString::fromUtf8(reinterpret_cast<const char*>(value)).simplified();
    xmlFree(value);
    return out;
}

}  // namespace

// Always answers a record holding at least the address; title, description and image are added
// only when found. Empty or unparsable HTML therefore gives the bare address, not null.
Json linkMetadataFromHtml(const QByteArray& html, const QUrl& base) {
    Json out = Json::object();
    out["__className__"] = "LinkMetadata";
    out["url"] = base.toString().toStdString();
    if (html.isEmpty()) return out;
    const int flags =
        HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER | HTML_PARSE_NOBLANKS;
    // The deleter frees the whole tree on every return, so node pointers must not outlive `doc`.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        htmlReadMemory(html.constData(), static_cast<int>(html.size()), nullptr, nullptr, flags), xmlFreeDoc);
    if (!doc) return out;
    QString title, ogTitle, description, ogDescription, ogImage;
    // An explicit stack replaces recursion, so deeply nested markup does not use up the call
    // stack. Each entry is the first of a row of siblings, and the inner loop walks that row; a
    // null root simply ends it.
    std::vector<xmlNode*> stack{xmlDocGetRootElement(doc.get())};
    while (!stack.empty()) {
        xmlNode* node = stack.back();
        stack.pop_back();
        for (; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE) continue;
            const QByteArray name = QByteArray(reinterpret_cast<const char*>(node->name)).toLower();
            if (name == "body") continue;  // previews come from the head
            if (name == "title" && title.isEmpty()) title = textOf(node);
            if (name == "meta") {
                // A missing attribute reads as empty, so an element with just one of the two
                // yields that one as the key.
                const QString key = (attribute(node, "property") + attribute(node, "name")).toLower();
                const QString content = attribute(node, "content").simplified();
                if (key == QLatin1String("og:title") && ogTitle.isEmpty()) ogTitle = content;
                else if (key == QLatin1String("og:description") && ogDescription.isEmpty()) ogDescription = content;
                else if (key == QLatin1String("description") && description.isEmpty()) description = content;
                else if (key == QLatin1String("og:image") && ogImage.isEmpty()) ogImage = content;
            }
            if (node->children) stack.push_back(node->children);
        }
    }
    // The og: values win over the plain ones whatever their order in the page. Within each kind
    // the first non-empty value met is kept.
    const QString t = ogTitle.isEmpty() ? title : ogTitle;
    const QString d = ogDescription.isEmpty() ? description : ogDescription;
    if (!t.isEmpty()) out["title"] = t.left(300).toStdString();
    if (!d.isEmpty()) out["description"] = d.left(1000).toStdString();
    if (!ogImage.isEmpty()) {
        const QUrl image = base.resolved(QUrl(ogImage));
        if (image.isValid() && (image.scheme() == QLatin1String("http") || image.scheme() == QLatin1String("https")))
            out["image"] = image.toString().toStdString();
    }
    return out;
}

Json fetchLinkMetadata(const std::string& text, const LinkPreviewOptions& options) {
    QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    const QDeadlineTimer deadline(options.timeoutMillis);
    // With maxRedirects at 3 up to four requests are made, and a fourth redirect ends in null. The
    // time is shared: if the first hop's connection and reading take 3 of 5 seconds, 2 remain for
    // the others.
    for (int hop = 0; hop <= options.maxRedirects; ++hop) {
        // These checks stand inside the loop because a redirect may name another scheme or host,
        // or carry a user name.
        if (!url.isValid() || url.host().isEmpty() ||
            (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
            !url.userInfo().isEmpty())
            return nullptr;
        const auto address = checkedAddress(url.host(), options.allowLoopback);
        if (!address) return nullptr;
        const auto page = fetchOnce(url, *address, options, deadline);
        if (!page) return nullptr;
        if (page->status >= 300 && page->status < 400 && !page->location.isEmpty()) {
            // Resolving against the current URL lets a redirect be relative. From here on the new
            // URL is the base, so the record names the page finally reached.
            url = url.resolved(QUrl::fromEncoded(page->location));
            continue;
        }
        if (page->status != 200) return nullptr;
        return linkMetadataFromHtml(page->body, url);
    }
    return nullptr;
}

}  // namespace tessarine_server
