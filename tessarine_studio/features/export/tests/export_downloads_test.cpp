// The downloads of the exports: what httpGet answers for a whole, a cut-short and a refused body,
// and which pictures a fixed-layout run keeps.

#include "features/export/export_io.h"
#include "features/export/fixed_layout_output_tools.h"

#include "test_task.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using namespace tessarine_studio;
using namespace tessarine_studio::export_screens;
using tessarine_testing::waitForTask;

// Answers each request by its path with a canned head and body, then closes when told to.
class CannedHttpServer : public QTcpServer {
public:
    // The head is stored without its closing blank line, because the server writes "\r\n\r\n"
    // between head and body itself. A head that already ended in one would push stray bytes into
    // the body.
    struct Answer {
        QByteArray head;
        QByteArray body;
        bool closeAfter = false;
    };
    std::map<QByteArray, Answer> answers;

    CannedHttpServer() { listen(QHostAddress::LocalHost); }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(serverPort()) + "/"; }

protected:
    // Takes over the raw descriptor, so no connection goes through QTcpServer's pending queue. The
    // socket is a child of the server and also deletes itself on disconnect, so it is freed
    // whichever of the two ends first.
    void incomingConnection(qintptr handle) override {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        // The buffer outlives this call because the lambda shares ownership of it. A request may
        // arrive in pieces, so bytes collect here until a blank line ends a head.
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            // One read may bring several requests on a kept-open connection, so each complete head
            // is answered in turn. Request bodies are not expected: whatever follows the blank
            // line is taken as the next request.
            while (request->contains("\r\n\r\n")) {
                const qsizetype end = request->indexOf("\r\n\r\n");
                // "GET /whole HTTP/1.1" split at spaces gives "/whole" at index 1, leading slash
                // included, so the keys of answers need that slash too. A line without a second
                // word gives an empty path.
                const QByteArray path = request->left(end).split(' ').value(1);
                request->remove(0, end + 4);
                const auto it = answers.find(path);
                const Answer answer = it != answers.end() ? it->second : Answer{"HTTP/1.1 404 Not Found\r\nContent-Length: 0", {}};
                socket->write(answer.head + "\r\n\r\n" + answer.body);
                if (answer.closeAfter) {
                    // disconnectFromHost sends what is still queued before closing, so the client
                    // receives the short body first and the end of the connection after it.
                    socket->disconnectFromHost();
                    return;
                }
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
};

// Passing a length makes the head promise that many bytes and closes the connection after the
// body. Without one, the true size is announced and the connection stays open.
CannedHttpServer::Answer ok(const QByteArray& body, qsizetype announced = -1) {
    const qsizetype length = announced < 0 ? body.size() : announced;
    return {"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(length), body,
            announced >= 0};
}

TEST(ExportDownloads, AWholeBodyIsAnsweredAndAnyOtherFails) {
    CannedHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.answers["/whole"] = ok("picture bytes");
    // The body has 14 bytes where 5000 are announced, so the transfer ends early although the
    // status is 200.
    server.answers["/cut"] = ok("the first part", 5000);
    server.answers["/gone"] = {"HTTP/1.1 410 Gone\r\nContent-Length: 4", "gone"};
    const QString base = QString::fromStdString(server.address());

    const HttpBody whole = waitForTask(httpGet(base + QStringLiteral("whole")));
    EXPECT_EQ(whole.bytes, QByteArray("picture bytes"));
    EXPECT_EQ(whole.contentType, QStringLiteral("image/png"));

    struct Case {
        const char* path;
        std::string message;  // empty: any "Exception: …" with the network's words
    };
    const Case failures[] = {{"cut", ""}, {"gone", "Exception: HTTP 410"}};
    for (const auto& c : failures) {
        try {
            waitForTask(httpGet(base + QLatin1String(c.path)));
            ADD_FAILURE() << c.path << " was answered";
        } catch (const ExportError& e) {
            // rfind with position 0 can match at the start alone, which makes this a prefix test.
            // The network's own wording after the prefix is left open.
            if (c.message.empty()) EXPECT_EQ(std::string(e.what()).rfind("Exception: ", 0), 0u) << c.path << ": " << e.what();
            else EXPECT_EQ(e.what(), c.message) << c.path;
        }
    }
}

// A cut-short picture must not fail the whole run: the task still finishes, with the broken one
// missing from the map.
TEST(ExportDownloads, APictureCutShortIsLeftOutOfTheRun) {
    CannedHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.answers["/files/a"] = ok("first picture");
    server.answers["/files/b"] = ok("second, cut", 9000);
    server.answers["/files/c"] = ok("third picture");
    std::vector<tessarine_client::IllustrationAsset> assets(4);
    const char* paths[] = {"files/a", "files/b", "files/c", "files/unused"};
    std::set<std::string> wanted;
    for (std::size_t i = 0; i < assets.size(); ++i) {
        assets[i].storagePath = paths[i];
        // The map is keyed by asset id, not by path. The fourth asset is in the list but not among
        // the wanted ids.
        if (i < 3) wanted.insert(assets[i].id.toString());
    }
    // The address ends in a slash and the storage paths start without one, so "files/a" is
    // requested as "/files/a", the key used above.
    const auto fetched = waitForTask(fetchFixedLayoutPictures(assets, wanted, server.address()));
    ASSERT_EQ(fetched.size(), 2u);
    EXPECT_EQ(fetched.at(assets[0].id.toString()), QByteArray("first picture"));
    EXPECT_EQ(fetched.at(assets[2].id.toString()), QByteArray("third picture"));
}

}  // namespace
