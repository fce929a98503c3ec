/*
 * Checks how a web page becomes a small record of title, description and image, which addresses
 * may be contacted for it, and how an uploaded board picture is stored and found again. The
 * address filter and the HTML reader are called directly with literal input, while the fetch tests
 * talk to a small HTTP server in the same process. That server answers on the test thread's event
 * loop, so the blocking fetch runs on another thread while the test keeps the loop turning. A
 * refused or failed fetch is expected to give JSON null, and the page server's request counter
 * tells whether a connection was made first.
 */
#include "data_test_support.h"
#include "link_preview.h"

#include <QTcpServer>
#include <QTcpSocket>

#include "test_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace tessarine_server::testing {
namespace {

TEST(LinkPreviewTest, AddressFilter) {
    struct Case {
        const char* address;
        bool allowed;
        bool allowedWithLoopback;
    };
    const Case cases[] = {
        {"127.0.0.1", false, true},
        {"::1", false, true},
        {"10.0.0.1", false, false},
        {"172.16.5.4", false, false},
        {"192.168.1.1", false, false},
        {"169.254.169.254", false, false},
        {"100.64.0.1", false, false},
        {"0.0.0.0", false, false},
        {"224.0.0.1", false, false},
        {"255.255.255.255", false, false},
        {"::ffff:127.0.0.1", false, false},
        {"::ffff:93.184.216.34", false, false},
        {"fe80::1", false, false},
        {"fd00::1", false, false},
        {"::", false, false},
        {"93.184.216.34", true, true},
        {"2606:4700::1111", true, true},
        {"8.8.8.8", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const QHostAddress a(QString::fromLatin1(c.address));
        // A mistyped address would parse as null, and its refusal could then pass for the filter's
        // work.
        ASSERT_FALSE(a.isNull());
        EXPECT_EQ(linkPreviewAddressAllowed(a, false), c.allowed);
        EXPECT_EQ(linkPreviewAddressAllowed(a, true), c.allowedWithLoopback);
    }
}

TEST(LinkPreviewTest, HeadMetadata) {
    const QUrl base(QStringLiteral("http://example.com/dir/page"));
    // Both title forms are present and og:title wins. Runs of spaces shrink to one, and /p.png
    // starts at the root, so the dir part of the base is dropped when it is resolved.
    const Json og = linkMetadataFromHtml(
        R"(<html><head><title>Plain</title><meta property="og:title" content="Open Graph">)"
        R"(<meta name="description" content=" Words  here "><meta property="og:image" content="/p.png"></head>)"
        R"(<body><title>Not this</title></body></html>)",
        base);
    EXPECT_EQ(og["__className__"], "LinkMetadata");
    EXPECT_EQ(og["url"], "http://example.com/dir/page");
    EXPECT_EQ(og["title"], "Open Graph");
    EXPECT_EQ(og["description"], "Words here");
    EXPECT_EQ(og["image"], "http://example.com/p.png");
    const Json plain =
        linkMetadataFromHtml("<title>Only &amp; title</title><meta property=og:image content='javascript:x'>", base);
    EXPECT_EQ(plain["title"], "Only & title");
    // A value that is not found leaves its key out of the record; it is not stored as null or as
    // an empty text.
    EXPECT_FALSE(plain.contains("description"));
    EXPECT_FALSE(plain.contains("image"));  // only http(s) pictures
    // Entities pointing outside and broken markup neither fetch nor fail.
    const Json hostile =
        linkMetadataFromHtml(R"(<!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/passwd">]><title>&e;</title)", base);
    // The account file named in the entity would bring the word root with it. The default lets the
    // title be absent altogether.
    EXPECT_EQ(hostile.value("title", std::string()).find("root"), std::string::npos);
}

// Serves canned answers by path on 127.0.0.1.
class PageServer {
public:
    PageServer() {
        // No port is given, so the system picks a free one and url reads it back.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // One newConnection signal can stand for several waiting sockets, so they are taken
            // until none is left.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray head = s->readAll();
                    // "GET /page HTTP/1.1" splits at the spaces and piece 1 is "/page". A missing
                    // piece gives an empty path, which ends in the 404.
                    const QByteArray path = head.split(' ').value(1);
                    ++requests;
                    s->write(answers.value(path, "HTTP/1.0 404 Not Found\r\n\r\n"));
                    // The canned answers have no Content-Length, so the end of the connection
                    // marks the end of the body. Bytes still queued are sent before it closes.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(QLatin1String(path));
    }
    QHash<QByteArray, QByteArray> answers;
    std::atomic<int> requests = 0;

private:
    QTcpServer server_;
};

Json fetchOffThread(const QString& url, LinkPreviewOptions options) {
    // The page server answers on this thread's event loop while the fetch blocks another.
    auto future =
        std::async(std::launch::async, [url = url.toStdString(), options] { return fetchLinkMetadata(url, options); });
    // The future is polled with a zero wait so that the event loop keeps running. Calling get at
    // once would block this thread, and the page server could not answer the fetch.
    EXPECT_TRUE(tessarine_testing::waitUntil(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return future.get();
}

TEST(LinkPreviewTest, FetchFollowsCheckedRedirectsOnly) {
    PageServer pages;
    pages.answers["/page"] =
        "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<head><title>Suspect list</title></head>";
    pages.answers["/moved"] = "HTTP/1.0 302 Found\r\nLocation: /page\r\n\r\n";
    pages.answers["/to-file"] = "HTTP/1.0 302 Found\r\nLocation: file:///etc/passwd\r\n\r\n";
    pages.answers["/loop"] = "HTTP/1.0 302 Found\r\nLocation: /loop\r\n\r\n";
    // The first hop is an allowed loopback address and the second is private, so null here
    // requires the address check to run again after a redirect.
    pages.answers["/to-private"] = "HTTP/1.0 302 Found\r\nLocation: http://10.0.0.1/\r\n\r\n";
    LinkPreviewOptions loopback;
    loopback.allowLoopback = true;
    EXPECT_EQ(fetchOffThread(pages.url("/page"), loopback)["title"], "Suspect list");
    EXPECT_EQ(fetchOffThread(pages.url("/moved"), loopback)["title"], "Suspect list");
    EXPECT_TRUE(fetchOffThread(pages.url("/to-file"), loopback).is_null());
    EXPECT_TRUE(fetchOffThread(pages.url("/to-private"), loopback).is_null());
    const int before = pages.requests;
    EXPECT_TRUE(fetchOffThread(pages.url("/loop"), loopback).is_null());
    EXPECT_EQ(pages.requests - before, 4);  // the first request and three redirects
    EXPECT_TRUE(fetchOffThread(pages.url("/missing"), loopback).is_null());
    const int beforeRefused = pages.requests;
    EXPECT_TRUE(fetchOffThread(pages.url("/page"), LinkPreviewOptions{}).is_null());  // loopback refused by default
    // An unchanged counter shows that the refusal came before any request reached the page server.
    EXPECT_EQ(pages.requests, beforeRefused);
    EXPECT_TRUE(fetchOffThread(QStringLiteral("ftp://127.0.0.1/x"), loopback).is_null());
}

using BoardFilesTest = DataServiceTest;

TEST_F(BoardFilesTest, UploadAnswersAnAddressServedUnderFiles) {
    service->publicOrigin = "http://127.0.0.1:4242";
    Json bytes = Json::array();
    for (int b : {0x89, int('P'), int('N'), int('G'), 0, 255}) bytes.push_back(b);
    const Json url = call(alice, "fileUpload", "uploadResearchBoardImage",
                          {{"fileBytes", bytes}, {"boardId", "b"}, {"imageId", "i"}, {"fileName", "../../x.png"}});
    ASSERT_TRUE(url.is_string());
    const std::string prefix = "http://127.0.0.1:4242/files/";
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    ASSERT_EQ(url.get<std::string>().rfind(prefix, 0), 0u);
    const auto stored = service->storedFile(url.get<std::string>().substr(prefix.size()));
    ASSERT_TRUE(stored);
    // The length is given because the zero byte would otherwise end the text after four bytes.
    EXPECT_EQ(*stored, QByteArray("\x89PNG\0\xff", 6));
    for (const char* bad :
         {"../secret", "", "files", "AAAAAAAA-AAAA-4AAA-8AAA-AAAAAAAAAAAA", "00000000-0000-4000-8000-000000000000"})
        EXPECT_FALSE(service->storedFile(bad)) << bad;
}

}  // namespace
}  // namespace tessarine_server::testing
