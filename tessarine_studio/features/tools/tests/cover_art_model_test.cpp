// The cover art generator without widgets: names, shapes, history lines, restoring an entry, and
// the server's pictures read as untrusted bytes.
#include "features/tools/cover_art_model.h"

#include "protocol/errors.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>

using namespace tessarine_studio::cover_art;

namespace {

// `bytes` is declared before the buffer because the buffer writes through a pointer to it. The
// format must be one that Qt has a writer for, since the result of save() is not looked at here.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The CRC of a PNG chunk (its type and data), so that an edited header still reads as whole.
quint32 pngCrc(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char b : bytes) {
        // The cast keeps the byte unsigned. Where char is signed, 0x89 would otherwise widen to
        // 0xFFFFFF89 and disturb the upper 24 bits of the sum.
        crc ^= quint8(b);
        // `0u - (crc & 1u)` is all ones when the low bit is set and zero when it is not, so the
        // polynomial is mixed in only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A new QImage of a given size holds uninitialised pixels, so the fill is what makes the picture,
// and the bytes encoded from it, the same on each run.
QImage colour(QSize size, QRgb rgb) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(rgb);
    return image;
}

// Leaves mainSubject, bookTitle and penName unset, so a test begins with the absent case and adds
// only the optional values it is about.
CoverArtGeneratorHistory entry() {
    CoverArtGeneratorHistory e;
    e.genre = "Mystery";
    e.mood = "Dark";
    e.artStyle = "Watercolor";
    e.colorPalette = "Cool & Blue";
    e.imageSize = "Landscape";
    e.prompt = "p";
    e.imageBase64 = "";
    return e;
}

TEST(CoverArtModel, NamesAndShapes) {
    // Names are put in lower case and each space turns into its own underscore. The double space
    // in the last row therefore gives two underscores and is not collapsed.
    const std::pair<const char*, const char*> downloads[] = {
        {"Historical Fiction", "cover_art_historical_fiction.png"},
        {"Science Fiction", "cover_art_science_fiction.png"},
        {"Mystery", "cover_art_mystery.png"},
        {"Literary  Fiction", "cover_art_literary__fiction.png"},
    };
    for (const auto& [genre, name] : downloads) EXPECT_EQ(downloadName(QString::fromUtf8(genre)), QString::fromUtf8(name));
    EXPECT_EQ(uploadName(false, 1733000000123), QStringLiteral("ai_cover_1733000000123.png"));
    EXPECT_EQ(uploadName(true, 5), QStringLiteral("ai_back_cover_5.png"));
    // Ratios are width over height. The format is matched with its exact case, so "portrait" falls
    // back to the square 1.0, as the empty text does.
    const std::pair<const char*, double> ratios[] = {
        {"Landscape", 1.5}, {"Portrait", 2.0 / 3.0}, {"Square", 1.0}, {"portrait", 1.0}, {"", 1.0}};
    for (const auto& [format, ratio] : ratios) EXPECT_DOUBLE_EQ(aspectRatio(QString::fromUtf8(format)), ratio) << format;
    EXPECT_EQ(genres().size(), 14);
    EXPECT_EQ(moods().size(), 10);
    EXPECT_EQ(artStyles().size(), 8);
    EXPECT_EQ(palettes().size(), 7);
    // The order counts here as well as the names, unlike the four lists above, where only the
    // length is pinned.
    EXPECT_EQ(imageFormats(), (QStringList{QStringLiteral("Portrait"), QStringLiteral("Square"), QStringLiteral("Landscape")}));
}

TEST(CoverArtModel, HistoryLinesAndDates) {
    CoverArtGeneratorHistory e = entry();
    EXPECT_EQ(historyTitleLine(e), QStringLiteral("Watercolor \u00b7 Mystery \u00b7 Dark"));
    // An empty subject must read the same as an absent one: no separator may be left hanging at
    // the end of the line.
    e.mainSubject = "";
    EXPECT_EQ(historyTitleLine(e), QStringLiteral("Watercolor \u00b7 Mystery \u00b7 Dark"));
    e.mainSubject = "lighthouse";
    EXPECT_EQ(historyTitleLine(e), QStringLiteral("Watercolor \u00b7 Mystery \u00b7 Dark \u00b7 lighthouse"));
    EXPECT_EQ(historyBookLine(e), std::nullopt);
    e.bookTitle = "";
    EXPECT_EQ(historyBookLine(e), std::nullopt);
    e.bookTitle = "Ember";
    e.penName = "";
    EXPECT_EQ(historyBookLine(e), QStringLiteral("Ember"));
    e.penName = "A. Vale";
    EXPECT_EQ(historyBookLine(e), QStringLiteral("Ember by A. Vale"));
    EXPECT_EQ(historyDetailLine(e), QStringLiteral("Cool & Blue \u00b7 Landscape"));

    EXPECT_EQ(historyDate(std::nullopt), QString());
    // Local time, English names, a 12-hour clock.
    const QDateTime local(QDate(2025, 3, 5), QTime(15, 7), Qt::LocalTime);
    // The local time goes in as UTC and has to come out as local time again. Building it from the
    // machine's own zone lets the expected text hold wherever the test runs.
    EXPECT_EQ(historyDate(tessarine_client::DateTime::fromQDateTime(local.toUTC())),
              QStringLiteral("Mar 5, 2025 \u00b7 3:07 PM"));
    const QDateTime morning(QDate(2024, 12, 31), QTime(0, 5), Qt::LocalTime);
    EXPECT_EQ(historyDate(tessarine_client::DateTime::fromQDateTime(morning.toUTC())),
              QStringLiteral("Dec 31, 2024 \u00b7 12:05 AM"));
}

TEST(CoverArtModel, RestoringTakesTheEntrysValuesAndItsBookByTitle) {
    // Two books share the title "Ember", and the first case expects the id of the one that comes
    // earlier in the list passed to restoredControls().
    Book ember, ash, secondEmber;
    ember.title = "Ember";
    ash.title = "Ash";
    secondEmber.title = "Ember";
    struct Case {
        const char* name;
        std::optional<std::string> title;
        std::optional<std::string> subject;
        bool back;
        std::optional<UuidValue> book;
    };
    const Case cases[] = {
        {"the first book of that title", "Ember", "lighthouse", false, ember.id},
        {"no such book", "Cinder", std::nullopt, true, std::nullopt},
        {"no book title", std::nullopt, "storm", false, std::nullopt},
        {"titles match exactly", "ember", std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoverArtGeneratorHistory e = entry();
        e.bookTitle = c.title;
        e.mainSubject = c.subject;
        e.isBackCover = c.back;
        const Controls restored = restoredControls(e, {ember, ash, secondEmber});
        Controls expected;
        expected.genre = QStringLiteral("Mystery");
        expected.mood = QStringLiteral("Dark");
        expected.artStyle = QStringLiteral("Watercolor");
        expected.palette = QStringLiteral("Cool & Blue");
        expected.imageFormat = QStringLiteral("Landscape");
        expected.subject = QString::fromStdString(c.subject.value_or(""));
        expected.book = c.book;
        expected.backCoverWanted = c.back;
        // The whole struct is compared, so a field of Controls that restoring should leave alone
        // must still have its default value.
        EXPECT_EQ(restored, expected);
    }
}

TEST(CoverArtModel, AnswersMustBeAnObjectOfTwoTexts) {
    const Answer ok = decodeAnswer(R"({"imageBase64":"AAAA","prompt":"Dark cover"})");
    EXPECT_EQ(ok.imageBase64, QStringLiteral("AAAA"));
    EXPECT_EQ(ok.prompt, QStringLiteral("Dark cover"));
    // These fail at different depths: text that does not parse, an array, an absent key, a number
    // and a null. All must surface as the same ProtocolError, so a caller has one type to catch.
    for (const char* bad : {"not json", "[]", R"({"prompt":"x"})", R"({"imageBase64":1,"prompt":"x"})",
                            R"({"imageBase64":"A","prompt":null})"})
        EXPECT_THROW(decodeAnswer(bad), tessarine_client::ProtocolError) << bad;
}

TEST(CoverArtModel, PicturesAreCheckedAndKeptAsPng) {
    const QImage blue = colour(QSize(40, 60), 0xFF3A6EA5);
    const QByteArray png = encoded(blue, "PNG");
    const auto kept = readCoverImage(QString::fromLatin1(png.toBase64()));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->png, png);  // a PNG passes unchanged
    EXPECT_EQ(kept->image.size(), QSize(40, 60));

    // Another format is encoded again as PNG.
    const auto jpeg = readCoverImage(QString::fromLatin1(encoded(blue, "JPEG").toBase64()));
    ASSERT_TRUE(jpeg);
    EXPECT_TRUE(jpeg->png.startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(jpeg->png, "PNG").size(), QSize(40, 60));

    // A picture header that claims 30,000 x 30,000 pixels.
    QByteArray huge = png;
    // The width and height are the first two fields of the header's data, four bytes each with the
    // high byte first. Adding 4 steps over the chunk type to reach them.
    const qsizetype ihdr = huge.indexOf("IHDR") + 4;
    for (int i = 0; i < 2; ++i) {
        huge[ihdr + i * 4 + 0] = 0;
        huge[ihdr + i * 4 + 1] = 0;
        // 0x75 followed by 0x30 is 0x7530, which is 30,000. The loop writes it at offset 0 for the
        // width and at offset 4 for the height.
        huge[ihdr + i * 4 + 2] = char(0x75);
        huge[ihdr + i * 4 + 3] = char(0x30);
    }
    // The sum covers the 4 type bytes and the 13 data bytes and is stored right behind them, high
    // byte first. With a stale sum the picture could be refused for its damaged header, and the
    // size check would go untested.
    const quint32 crc = pngCrc(huge.mid(ihdr - 4, 4 + 13));
    for (int i = 0; i < 4; ++i) huge[ihdr + 13 + i] = char((crc >> (24 - 8 * i)) & 0xff);
    struct Case {
        const char* name;
        QString base64;
    };
    // The last text is valid base64: its 52,428,800 characters would decode to 39,321,600 bytes,
    // so only its size or its content can rule it out.
    const Case refused[] = {
        {"not base64", QStringLiteral("not*base64!")},
        {"base64 of no picture", QString::fromLatin1(QByteArray("just some text").toBase64())},
        {"an empty answer", QString()},
        {"30,000 x 30,000", QString::fromLatin1(huge.toBase64())},
        {"a truncated picture", QString::fromLatin1(png.left(png.size() / 2).toBase64())},
        {"50 MB", QString(50 * 1024 * 1024, QLatin1Char('A'))},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Both readers get the same input but report refusal differently: an empty optional for
        // the cover, a null image for the thumbnail.
        EXPECT_FALSE(readCoverImage(c.base64).has_value());
        EXPECT_TRUE(readThumbnail(c.base64.toLatin1(), QSize(80, 120)).isNull());
    }
    EXPECT_STREQ(UnreadableImage().what(), "Exception: The image could not be read.");

    // Thumbnails come decoded to the size asked for, aspect kept.
    const QImage tall = colour(QSize(1024, 1536), 0xFF7A5C3E);
    const QImage thumb = readThumbnail(encoded(tall, "PNG").toBase64(), QSize(160, 240));
    EXPECT_EQ(thumb.size(), QSize(160, 240));
    // The width is the tighter limit here: 600 shrinks to 160, and 200 * 160 / 600 = 53.3 gives a
    // height of 53. The picture above is 2:3 like its box and fills it.
    const QImage wide = readThumbnail(encoded(colour(QSize(600, 200), 0xFF000000), "PNG").toBase64(), QSize(160, 240));
    EXPECT_EQ(wide.size(), QSize(160, 53));
}

}  // namespace
