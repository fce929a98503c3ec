// The author's picture as the studio and the server take it: judged by the bytes, not the name,
// and by its size.

#include "book/avatar_picture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <string>
#include <vector>

namespace tessarine_export {
namespace {

QByteArray encoded(const char* format) {
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// A PNG grown to the given size with bytes after its end, which readers skip.
QByteArray pngOfSize(qint64 size) {
    QByteArray bytes = encoded("PNG");
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

TEST(AvatarPicture, KnownPicturesOfAtMostEightMegabytesAreTakenWhateverElse) {
    struct Case {
        std::string name;
        QByteArray bytes;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"png", encoded("PNG"), true},
        {"jpeg", encoded("JPEG"), true},
        {"webp", encoded("WEBP"), true},
        {"bmp, a picture of another kind", encoded("BMP"), false},
        {"a png header alone", QByteArray("\x89PNG\r\n\x1a\n", 8), false},
        {"text", QByteArray("These are notes, not a picture.\n"), false},
        {"nothing", QByteArray(), false},
        {"exactly 8 MiB", pngOfSize(kMaxAvatarBytes), true},
        {"one byte more", pngOfSize(kMaxAvatarBytes + 1), false},
    };
    for (const Case& c : cases) EXPECT_EQ(isAcceptableAvatar(c.bytes), c.taken) << c.name;
}

}  // namespace
}  // namespace tessarine_export
