// Avatars: the initials of a pen name, which addresses are loaded at all, and pictures that are
// too large, not pictures, or too slow leaving the circle empty, against a small HTTP peer.

#include "ui/components/avatar_circle.h"
#include "ui/components/picture_source.h"

#include "test_wait.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

using tessarine_testing::waitUntil;

QByteArray pngBytes(QColor colour) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Answers GET /<name> with what was put under that name; "/slow" never answers.
class PicturePeer {
public:
    // No port is given, so the system picks a free one and test runs can't collide; address() asks
    // the server which it was.
    PicturePeer() {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // One readyRead is taken as one whole request. "GET /ok.png HTTP/1.1" split at
                    // the spaces has "/ok.png" at index 1; a line without a second part gives an
                    // empty path.
                    const QByteArray head = socket->readAll();
                    const QByteArray path = head.split(' ').value(1);
                    // Counted before the "/slow" return, so a request left unanswered counts too.
                    ++requests;
                    if (path == "/slow") return;
                    // A path nobody registered still gets status 200, with a body of zero bytes.
                    const QByteArray body = bodies.value(path);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                                  "\r\nConnection: close\r\n\r\n");
                    socket->write(body);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString address(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(QLatin1String(path));
    }
    QTcpServer server;
    QHash<QByteArray, QByteArray> bodies;
    int requests = 0;
};

TEST(AvatarCircle, InitialsTakeTheFirstGraphemeOfTheFirstTwoWords) {
    struct Case {
        std::optional<QString> name;
        const char* initials;
    };
    // Words are split at runs of white space, so the double space in "Ada  Mara Quill" makes no
    // empty word, and the third word is dropped: "AM". A name with no word in it gives "?", the
    // same as no name.
    const Case cases[] = {
        {std::nullopt, "?"},
        {QString(), "?"},
        {QStringLiteral("   \t "), "?"},
        {QStringLiteral("ada"), "A"},
        {QStringLiteral("  ada quill  "), "AQ"},
        {QStringLiteral("Ada  Mara Quill"), "AM"},
        {QStringLiteral("élan vital"), "ÉV"},
        // A decomposed letter keeps its accent; a flag or a family emoji stays whole.
        {QStringLiteral("e\u0301mile zola"), "E\u0301Z"},
        {QStringLiteral("\U0001F1EB\U0001F1F7 Paris"), "\U0001F1EB\U0001F1F7P"},
        {QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 clan"), "\U0001F468\u200D\U0001F469\u200D\U0001F467C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(avatarInitials(c.name), QString::fromUtf8(c.initials));
    }
}

TEST(AvatarCircle, OnlyWebAddressesAndStoredNamesAreLoaded) {
    struct Case {
        std::optional<QString> url;
        bool loads;
    };
    // An address with a scheme must be http or https. "files/1234" has no scheme and counts as a
    // stored name, while a blank string counts as no address. Only whether an address comes back
    // is checked here, not what it looks like.
    const Case cases[] = {
        {std::nullopt, false},
        {QStringLiteral("  "), false},
        {QStringLiteral("https://example.org/a.png"), true},
        {QStringLiteral("http://127.0.0.1:9/files/x"), true},
        {QStringLiteral("files/1234"), true},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("data:image/png;base64,AAAA"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("ftp://example.org/a.png"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(avatarAddress(c.url).has_value(), c.loads);
    }
    // The limits are pinned as numbers because the tests below build their data from the constants
    // and would pass with other values too.
    EXPECT_EQ(kAvatarMaxBytes, 2 * 1024 * 1024);
    EXPECT_EQ(kAvatarTimeoutMs, 10000);
}

TEST(AvatarCircle, APictureThatCannotBeHadLeavesTheCircleEmpty) {
    PicturePeer peer;
    peer.bodies["/ok.png"] = pngBytes(Qt::red);
    // Starts as a valid PNG and is then padded, so the total is over the limit by exactly the size
    // of the PNG. The size is what must get it refused, since the picture at the front could be
    // decoded.
    peer.bodies["/huge.png"] = pngBytes(Qt::blue) + QByteArray(kAvatarMaxBytes, '\0');
    peer.bodies["/page"] = "<html><img src=x></html>";

    AvatarCircle ok(QStringLiteral("Ada Quill"), peer.address("/ok.png"), 40);
    AvatarCircle huge(QStringLiteral("Ada Quill"), peer.address("/huge.png"), 40);
    AvatarCircle page(QStringLiteral("Ada Quill"), peer.address("/page"), 40);
    AvatarCircle local(QStringLiteral("Ada Quill"), QStringLiteral("file:///etc/hostname"), 40);
    AvatarCircle none(QStringLiteral("Ada Quill"), std::nullopt, 40);
    for (AvatarCircle* a : {&ok, &huge, &page, &local, &none}) a->grab();  // starts the loads
    auto state = [](const QString& address) { return avatarPictures(40, 1).state(address); };
    // All three loads must have ended first: an avatar still loading shows no picture either, so
    // the checks for the broken ones would prove nothing.
    ASSERT_TRUE(waitUntil([&] {
        return state(peer.address("/ok.png")) != PictureLoader::State::loading &&
               state(peer.address("/huge.png")) != PictureLoader::State::loading &&
               state(peer.address("/page")) != PictureLoader::State::loading;
    }));
    EXPECT_TRUE(ok.showsPicture());
    for (AvatarCircle* a : {&huge, &page, &local, &none}) EXPECT_FALSE(a->showsPicture());
    EXPECT_EQ(state(peer.address("/huge.png")), PictureLoader::State::broken);
    EXPECT_EQ(state(peer.address("/page")), PictureLoader::State::broken);

    // The picture shows red inside the circle; a broken one leaves the pale tint without initials.
    const QImage drawn = ok.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(20, 20), QColor(Qt::red));
    const QImage empty = huge.grab().toImage();
    const QImage initials = none.grab().toImage();
    // Initials belong to an avatar without an address. Once an address is given, even one that is
    // never loaded such as file:, a failure leaves the circle empty, so the three failed avatars
    // must look alike.
    EXPECT_NE(empty, initials) << "an empty circle, not the initials";
    EXPECT_EQ(empty, page.grab().toImage());
    EXPECT_EQ(empty, local.grab().toImage());

    // Each address and size is fetched once, however many avatars show it.
    const int before = peer.requests;
    // The name differs but the address and size are the same, so the picture is there right after
    // the first grab, with no wait and no new request.
    AvatarCircle again(QStringLiteral("Ada"), peer.address("/ok.png"), 40);
    again.grab();
    EXPECT_TRUE(again.showsPicture());
    EXPECT_EQ(peer.requests, before);
}

TEST(AvatarCircle, ASlowPictureGivesUpAfterItsTime) {
    PicturePeer peer;
    // A loader of its own with a limit of 300 ms, so the test need not sit through the 10 seconds
    // the avatars allow.
    PictureLoader loader(nullptr, QSize(64, 64), PictureLoader::Limits{kAvatarMaxBytes, 300});
    // The first call for an address starts the load and returns a null image at once; the outcome
    // has to be read from state() afterwards.
    EXPECT_TRUE(loader.image(peer.address("/slow")).isNull());
    ASSERT_TRUE(waitUntil([&] { return loader.state(peer.address("/slow")) != PictureLoader::State::loading; }));
    EXPECT_EQ(loader.state(peer.address("/slow")), PictureLoader::State::broken);
}

}  // namespace
}  // namespace tessarine_studio
