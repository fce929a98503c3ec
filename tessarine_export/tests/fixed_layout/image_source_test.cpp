#include "fixed_layout/image_source.h"

#include "fixed_layout_fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <zlib.h>

using namespace fixed_layout_test;

namespace {

QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(TESSARINE_TEST_DATA "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void chunk(QByteArray& png, const char* type, const QByteArray& data) {
    char len[4];
    qToBigEndian<quint32>(quint32(data.size()), len);
    png.append(len, 4);
    const QByteArray body = QByteArray(type, 4) + data;
    png.append(body);
    char crc[4];
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc);
    png.append(crc, 4);
}

// A grey PNG of any size, written row by row without holding its pixels.
QByteArray largeGreyPng(int w, int h) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr(13, 0);
    qToBigEndian<quint32>(quint32(w), ihdr.data());
    qToBigEndian<quint32>(quint32(h), ihdr.data() + 4);
    ihdr[8] = 8;  // bit depth
    ihdr[9] = 0;  // greyscale
    chunk(png, "IHDR", ihdr);
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_RLE);
    std::vector<unsigned char> row(size_t(w) + 1, 0x80);
    row[0] = 0;
    QByteArray idat;
    std::vector<unsigned char> out(1 << 16);
    for (int y = 0; y <= h; ++y) {
        z.next_in = y < h ? row.data() : nullptr;
        z.avail_in = y < h ? uInt(row.size()) : 0;
        const int flush = y < h ? Z_NO_FLUSH : Z_FINISH;
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            idat.append(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk(png, "IDAT", idat);
    chunk(png, "IEND", {});
    return png;
}

// Noise, so that the coded data is dense and holds many stuffed bytes.
QByteArray noiseJpeg(int w, int h, bool progressive) {
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, 0xFF000000u | (rng.generate() & 0xFFFFFF));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(70);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

}  // namespace

TEST(ImageSourceTest, FormatAndSizeFromTheBytes) {
    const QByteArray png = imageBytes(30, 20, "PNG");
    struct Case {
        const char* name;
        QByteArray bytes;
        ImageFormat format;
        QSize size;
        bool readable;
    };
    const Case cases[] = {
        {"png", png, ImageFormat::png, QSize(30, 20), true},
        {"jpeg", imageBytes(30, 20, "JPEG"), ImageFormat::jpeg, QSize(30, 20), true},
        {"webp", imageBytes(30, 20, "WEBP"), ImageFormat::other, QSize(30, 20), true},
        {"gif", QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00"
                           "\x01\x00\x00\x02\x02\x44\x01\x00;", 35),
         ImageFormat::other, QSize(1, 1), true},
        {"cmyk jpeg", fixture("cover_cmyk_60x90.jpg"), ImageFormat::jpeg, QSize(60, 90), true},
        {"truncated png", png.left(png.size() - 30), ImageFormat::png, QSize(30, 20), false},
        {"garbage", QByteArray("certainly not a picture"), ImageFormat::unknown, QSize(), false},
        {"empty", QByteArray(), ImageFormat::unknown, QSize(), false},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.name == std::string("cmyk jpeg") && c.bytes.isEmpty()) << "fixture missing";
        const ImageSource source(c.bytes);
        EXPECT_EQ(source.format(), c.format) << c.name;
        EXPECT_EQ(source.size(), c.size) << c.name;
        EXPECT_EQ(source.readable(), c.readable) << c.name;
    }
}

TEST(ImageSourceTest, DecodesCropsAndScalesDown) {
    for (const char* format : {"PNG", "JPEG", "WEBP"}) {
        const QByteArray bytes = imageBytes(400, 200, format);
        const ImageSource source(bytes);
        EXPECT_EQ(source.decode().size(), QSize(400, 200)) << format;
        EXPECT_EQ(source.decode(QRect(100, 50, 200, 100)).size(), QSize(200, 100)) << format;
        EXPECT_EQ(source.decode({}, QSize(100, 100)).size(), QSize(100, 50)) << format;
        // Never scaled up; a crop outside the picture is cut to it.
        EXPECT_EQ(source.decode(QRect(350, 150, 500, 500), QSize(1000, 1000)).size(), QSize(50, 50)) << format;
    }
    // The colour of the crop's own pixels, not of the whole picture.
    const QImage red = ImageSource(imageBytes(100, 100, "PNG", QColor(255, 0, 0))).decode(QRect(60, 10, 20, 20));
    EXPECT_EQ(QColor(red.pixel(10, 10)), QColor(255, 0, 0));
}

// 16000 x 12000 is past Qt's own 128 MB limit: the header still gives its size, and the
// readability check reads every row without holding the picture.
TEST(ImageSourceTest, VeryLargeImages) {
    const QByteArray png = largeGreyPng(16000, 12000);
    const ImageSource source(png);
    EXPECT_EQ(source.format(), ImageFormat::png);
    EXPECT_EQ(source.size(), QSize(16000, 12000));
    EXPECT_TRUE(source.readable());
    const QImage small = source.decode({}, QSize(400, 400));
    EXPECT_EQ(small.size(), QSize(400, 300));
    EXPECT_EQ(qGray(small.pixel(200, 150)), 0x80);
    // Cut short, the same picture no longer reads.
    EXPECT_FALSE(ImageSource(png.left(png.size() - 200)).readable());
}

TEST(ImageSourceTest, EachImageIsCheckedOnceByKey) {
    const QByteArray good = imageBytes(20, 20, "JPEG");
    const QByteArray bad("nope");
    const auto results = readableImages({{"a", &good}, {"b", &bad}, {"a", &good}, {"c", nullptr}});
    EXPECT_EQ(results.size(), 3u);
    EXPECT_TRUE(results.at("a"));
    EXPECT_FALSE(results.at("b"));
    EXPECT_FALSE(results.at("c"));
}

// Damaged JPEGs get the verdict a decode of the whole picture gives, whichever way they are judged.
TEST(ImageSourceTest, AJpegIsReadableExactlyWhenItDecodesWhole) {
    for (const bool progressive : {false, true}) {
        const QByteArray good = noiseJpeg(320, 240, progressive);
        ASSERT_GT(good.size(), 20000);
        std::vector<std::pair<std::string, QByteArray>> cases{{"intact", good}, {"bytes after its end", good + "trailer"}};
        for (const qsizetype cut : {qsizetype(4), qsizetype(60), qsizetype(300), qsizetype(700), good.size() / 2, good.size() - 2})
            cases.emplace_back("cut at " + std::to_string(cut), good.left(cut));
        // Markers where the coded data runs: a frame, a start, tables, an early end, restarts.
        const qsizetype mid = good.size() / 2;
        for (const char* marker : {"\xFF\xC0", "\xFF\xD8", "\xFF\xC4", "\xFF\xD9", "\xFF\xD0", "\xFF\xD3", "\xFF\xDA"}) {
            QByteArray b = good;
            b.replace(mid, 2, QByteArray(marker, 2));
            cases.emplace_back("marker " + QByteArray(marker, 2).toHex().toStdString() + " inside", b);
        }
        // A restart interval the coded data does not keep, with and without a restart in it.
        QByteArray restarting = good;
        restarting.insert(2, QByteArray("\xFF\xDD\x00\x04\x00\x10", 6));
        cases.emplace_back("restart interval", restarting);
        restarting.replace(restarting.size() / 2, 2, QByteArray("\xFF\xD0", 2));
        cases.emplace_back("restart interval and a restart", restarting);
        QRandomGenerator rng(17);
        for (int i = 0; i < 150; ++i) {
            QByteArray b = good;
            const int changes = 1 + int(rng.bounded(40));
            // A third of them in the head, where the tables are.
            const int span = i % 3 == 0 ? 700 : int(b.size());
            for (int k = 0; k < changes; ++k) b[rng.bounded(span)] = char(rng.bounded(256));
            cases.emplace_back("damage " + std::to_string(i), b);
        }
        int unreadable = 0;
        for (const auto& [name, bytes] : cases) {
            const bool whole = !QImage::fromData(bytes, "JPEG").isNull();
            unreadable += !whole;
            EXPECT_EQ(ImageSource(bytes).readable(), whole) << name << (progressive ? ", progressive" : ", baseline");
        }
        // Both verdicts occur, or the table would show nothing.
        EXPECT_GT(unreadable, 5) << progressive;
        EXPECT_LT(unreadable, int(cases.size()) - 5) << progressive;
    }
}
