/*
 * Tests the way of a picture from an address, clipboard or file to a decoded image, including the
 * input that must be refused. Pictures are built in memory by png(), and pngClaiming() forges a
 * header whose checksum still holds, so that a refusal comes from the claimed size and not from a
 * damaged chunk. The loader test starts two decodes and then waits for their signals, because
 * results arrive after decode() has returned.
 */
#include "ui/components/picture_source.h"

#include "test_wait.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <stdexcept>

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

QByteArray png(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    // The colour varies with the position and each channel wraps at 256: red at x = 7 is 259 & 255
    // = 3.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgba((x * 37) & 255, (y * 91) & 255, (x ^ y) & 255, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The bitwise CRC-32 that PNG chunks carry: it starts from all ones, works from the lowest bit up
// and is inverted at the end.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and flip the upper 24 bits too.
        crc ^= static_cast<quint8>(c);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A valid PNG header that claims the given size, with a tiny body.
QByteArray pngClaiming(quint32 w, quint32 h) {
    QByteArray bytes = png(4, 4);
    // Offset 12 skips the 8 byte signature and the 4 byte chunk length. In this slice the width
    // starts at 4 and the height at 8.
    QByteArray ihdr = bytes.mid(12, 17);  // "IHDR" and its 13 bytes
    for (int i = 0; i < 4; ++i) {
        // PNG stores numbers with the highest byte first: 40000 is 0x9C40 and becomes 00 00 9C 40.
        ihdr[4 + i] = char((w >> (24 - 8 * i)) & 0xFF);
        ihdr[8 + i] = char((h >> (24 - 8 * i)) & 0xFF);
    }
    // The checksum covers the chunk type and its data but not the length, and must be taken after
    // the new size is written.
    const quint32 crc = crc32(ihdr);
    bytes.replace(12, 17, ihdr);
    // The stored checksum follows the slice, at 12 + 17 = 29.
    for (int i = 0; i < 4; ++i) bytes[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

TEST(PictureSource, LoaderRules) {
    struct Address {
        const char* url;
        bool allowed;
    };
    for (const Address& a : {Address{"https://example.com/a.png", true}, Address{"http://127.0.0.1:5/files/x", true},
                             Address{"file:///etc/passwd", false}, Address{"data:image/png;base64,AAAA", false},
                             Address{"ftp://example.com/a.png", false}, Address{"http:///nohost", false}}) {
        SCOPED_TRACE(a.url);
        EXPECT_EQ(pictureAddressAllowed(QUrl(QString::fromLatin1(a.url))), a.allowed);
    }
    const QByteArray whole = png(64, 64);
    struct Bytes {
        const char* name;
        QByteArray bytes;
        bool decodes;
    };
    // A truncated picture must give a null image, not its upper half. The 40000 square one would
    // need 6.4 GB at four bytes a pixel, though its data is tiny.
    const Bytes cases[] = {
        {"png", whole, true},
        {"truncated png", whole.left(whole.size() / 2), false},
        {"40000 square png", pngClaiming(40000, 40000), false},
        {"svg", R"(<svg xmlns="http://www.w3.org/2000/svg"><image href="http://127.0.0.1/x"/></svg>)", false},
        {"text", "hello", false},
        {"empty", QByteArray(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!decodePicture(c.bytes).isNull(), c.decodes);
    }
    EXPECT_EQ(sniffPictureFormat(QByteArray("GIF89a....")), QByteArray("gif"));
    // "WEBP" stands at offset 8, after "RIFF" and four length bytes. Neither sample is a whole
    // picture, so the signature alone decides.
    EXPECT_EQ(sniffPictureFormat(QByteArray("RIFF....WEBPVP8 ")), QByteArray("webp"));
}

TEST(PictureSource, ClipboardPrefersPngAndDropsTakePicturesOnly) {
    QMimeData both;
    // JPEG is added first, so picking PNG cannot come from the order of insertion. The bytes are
    // no real picture and must come back unchanged.
    both.setData(QStringLiteral("image/jpeg"), "jpeg bytes");
    both.setData(QStringLiteral("image/png"), "png bytes");
    const auto picked = imageFromMimeData(&both);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->name, QStringLiteral("clipboard_image.png"));
    EXPECT_EQ(picked->bytes, QByteArray("png bytes"));
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    EXPECT_FALSE(imageFromMimeData(&text));
    EXPECT_TRUE(isPictureFileName(QStringLiteral("Photo.JPG")));
    EXPECT_FALSE(isPictureFileName(QStringLiteral("notes.txt")));
    EXPECT_FALSE(isPictureFileName(QStringLiteral("drawing.svg")));

    QTemporaryDir dir;
    QFile big(dir.filePath(QStringLiteral("big.png")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(kPictureMaxBytes + 1));  // sparse: nothing is read to refuse it
    big.close();
    EXPECT_THROW(readPictureFile(big.fileName()), std::runtime_error);
}

TEST(PictureSource, ABoundDecodesLargePicturesScaledDown) {
    const QByteArray wide = png(400, 100);
    struct Case {
        const char* name;
        QSize bound;
        QSize expected;
    };
    // The smaller of the two ratios wins, which keeps the 4:1 shape. For the bound 1000 x 20 that
    // is min(2.5, 0.2) = 0.2, giving 80 x 20. A larger bound never enlarges the picture.
    const Case cases[] = {
        {"no bound", QSize(), QSize(400, 100)},
        {"bound larger than the picture", QSize(800, 800), QSize(400, 100)},
        {"width limits", QSize(200, 200), QSize(200, 50)},
        {"height limits", QSize(1000, 20), QSize(80, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodePicture(wide, c.bound).size(), c.expected);
    }
}

TEST(PictureSource, TheLoaderDecodesOffTheUiThreadAndKeepsBrokenPictures) {
    PictureLoader loader(nullptr, QSize(100, 100));
    QStringList told;
    QObject::connect(&loader, &PictureLoader::changed, [&](const QString& url) { told << url; });
    loader.decode(QStringLiteral("https://example.com/a.png"), png(300, 150));
    loader.decode(QStringLiteral("https://example.com/b.png"), QByteArray("not a picture"));
    EXPECT_EQ(loader.state(QStringLiteral("https://example.com/a.png")), PictureLoader::State::loading);
    // The signal comes for the failed decode as well as the good one, so two are expected.
    ASSERT_TRUE(tessarine_testing::waitUntil([&] { return told.size() == 2; }));
    EXPECT_EQ(loader.state(QStringLiteral("https://example.com/a.png")), PictureLoader::State::ready);
    // 300 x 150 within 100 x 100 is scaled by a third.
    EXPECT_EQ(loader.image(QStringLiteral("https://example.com/a.png")).size(), QSize(100, 50));
    EXPECT_EQ(loader.state(QStringLiteral("https://example.com/b.png")), PictureLoader::State::broken);
    EXPECT_TRUE(loader.image(QStringLiteral("https://example.com/b.png")).isNull());
    // An address it may not load is broken at once, without a request.
    EXPECT_TRUE(loader.image(QStringLiteral("file:///etc/passwd")).isNull());
    EXPECT_EQ(loader.state(QStringLiteral("file:///etc/passwd")), PictureLoader::State::broken);
}

}  // namespace
}  // namespace tessarine_studio
