/*
 * Fixes the behaviour of the two lowest layers of the export, XML text escaping and the ZIP
 * writer. The escaping tests compare exact results and then check that bytes of every value still
 * give permitted characters. The ZIP tests read the raw header bytes directly, then let python3
 * read a whole archive, and finally try the names and call orders the writer must refuse.
 */
#include "common/xml_text.h"
#include "common/zip_writer.h"

#include "book_test_support.h"

#include <gtest/gtest.h>

using namespace tessarine_export;

TEST(XmlTextTest, EscapesWhatIsAskedAndDropsWhatXmlForbids) {
    struct Row {
        std::string in;
        unsigned escapes;
        std::string out;
    };
    // Two rules apart from the escapes: a character XML forbids is dropped, as U+FFFE is, while
    // bytes that are not valid UTF-8 each become one U+FFFD, so a three-byte encoded surrogate
    // gives three. The NUL row needs an explicit length because a plain literal would stop at the
    // zero, and it is split after \x07 because the following "e" would be read as another hex
    // digit.
    const Row rows[] = {
        {"plain text", xml::kEscapeMarkup, "plain text"},
        {"a < b & c > d", xml::kEscapeMarkup, "a &lt; b &amp; c &gt; d"},
        {"\"q\" 'a'", xml::kEscapeMarkup, "\"q\" 'a'"},
        {"\"q\" 'a'", xml::kEscapeMarkup | xml::kEscapeQuote, "&quot;q&quot; 'a'"},
        {"'a'", xml::kEscapeApos, "&apos;a&apos;"},
        {"tab\tlf\ncr\r", xml::kEscapeMarkup, "tab\tlf\ncr\r"},
        {std::string("nul\0bell\x07"
                     "esc\x1b",
                     12),
         xml::kEscapeMarkup, "nulbellesc"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF!", xml::kEscapeMarkup, "!"},                          // U+FFFE, U+FFFF
        {"\xED\xA0\x80x", xml::kEscapeMarkup, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"},  // encoded lone surrogate
        {"bad \xFF byte", xml::kEscapeNone, "bad \xEF\xBF\xBD byte"},
        {"cut \xE2\x80", xml::kEscapeNone, "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xE2\x80\xAE"
         "RTL \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D e\xCC\x81 \xF0\x9F\x93\x9A",
         xml::kEscapeMarkup,
         "\xE2\x80\xAE"
         "RTL \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D e\xCC\x81 \xF0\x9F\x93\x9A"},
        {"\xEF\xBF\xBD kept", xml::kEscapeNone, "\xEF\xBF\xBD kept"},
        {"", xml::kEscapeMarkup, ""},
    };
    for (const Row& r : rows) EXPECT_EQ(xml::escaped(r.in, r.escapes), r.out) << r.in;
}

TEST(XmlTextTest, EveryOutputCharacterIsAllowed) {
    std::string all;
    // Every byte value once, NUL included; most of those from 0x80 up do not form valid UTF-8
    // here.
    for (int b = 0; b < 256; ++b) all += char(b);
    all += "\xF4\x90\x80\x80";  // above U+10FFFF
    all += "\xC0\xAF";          // overlong
    const std::string out = xml::escaped(all, xml::kEscapeMarkup | xml::kEscapeQuote);
    std::size_t i = 0;
    while (i < out.size()) {
        // decodeUtf8 moves i forward itself, which is what ends the loop.
        const char32_t c = xml::decodeUtf8(out, i);
        EXPECT_TRUE(xml::isXmlChar(c)) << std::hex << unsigned(c);
    }
}

namespace {

// char may be signed, so both bytes go through quint8 first; otherwise a byte of 0x80 or more
// would fill the upper bits with ones. The low byte comes first: 34 12 reads as 0x1234.
quint16 le16(const QByteArray& b, qsizetype at) { return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8)); }

}  // namespace

TEST(ZipWriterTest, MimetypeFirstStoredWithoutExtraFields) {
    // An even second, because the format cannot store an odd one.
    ZipWriter zip(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 10), Qt::UTC));
    zip.add("mimetype", QByteArrayView("application/epub+zip"), ZipMethod::stored);
    zip.add("META-INF/container.xml", QByteArrayView("<x/>"));
    const QByteArray bytes = zip.finish();
    // The first local header: signature, stored, no data descriptor bit, no extra field, the
    // name and then the text at byte 38 as readers of the format require.
    EXPECT_EQ(bytes.left(4), QByteArray("PK\x03\x04", 4));
    EXPECT_EQ(le16(bytes, 6) & 0x0008, 0);
    EXPECT_EQ(le16(bytes, 8), 0);
    EXPECT_EQ(le16(bytes, 28), 0);
    EXPECT_EQ(bytes.mid(30, 8), "mimetype");
    // The fixed header is 30 bytes and the name 8, so the text starts at 38 only while the extra
    // field is empty.
    EXPECT_EQ(bytes.mid(38, 20), "application/epub+zip");
    // Time 07:08:10 and date 2024-05-06 in DOS form.
    EXPECT_EQ(le16(bytes, 10), (7 << 11) | (8 << 5) | 5);
    // The year counts from 1980: 44 << 9 is 22528, plus 160 for May and 6 for the day, 22694.
    EXPECT_EQ(le16(bytes, 12), ((2024 - 1980) << 9) | (5 << 5) | 6);
}

TEST(ZipWriterTest, PythonReadsEntriesInOrderWithMode0644AndUtf8Names) {
    ZipWriter zip;
    // A run of one letter shrinks to almost nothing, so the size check below fails if the entry is
    // merely stored.
    QByteArray big(200000, 'a');
    zip.add("mimetype", QByteArrayView("application/epub+zip"), ZipMethod::stored);
    zip.add("Project/Books/01 - Caf\xC3\xA9 \xE2\x80\xAE.md", QByteArrayView("# Caf\xC3\xA9\n"));
    zip.add("Project/big.txt", big);
    zip.add("empty.txt", QByteArrayView(""));
    // DOS dates begin in 1980. The earlier date must not stop the entry from being written; it is
    // the fifth line expected.
    zip.add("old.txt", QByteArrayView("x"), ZipMethod::deflate, QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
    const QByteArray bytes = zip.finish();
    EXPECT_LT(bytes.size(), 10000) << "deflate compresses";
    std::string error;
    const std::string listing = book_test::zipListing(bytes, &error);
    if (error == "python3 absent") GTEST_SKIP() << "python3 is not installed";
    ASSERT_TRUE(error.empty()) << error;
    const std::vector<std::string> lines = book_test::splitLines(listing);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "mimetype\t0\t20\t0\t2048");
    // rfind with position 0 matches only at the start, so this tests a prefix and leaves the later
    // columns open.
    EXPECT_EQ(lines[1].rfind("Project/Books/01 - Caf\xC3\xA9 \xE2\x80\xAE.md\t8\t", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("Project/big.txt\t8\t200000\t0", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("empty.txt\t8\t0\t0", 0), 0u) << lines[3];
}

TEST(ZipWriterTest, RefusesNamesThatWouldEscapeOrRepeat) {
    for (const char* bad : {"", "/abs", "a/../b", "..", "./x", "dir/", "a//b", "back\\slash"}) {
        // A new writer for each name, so that one refusal cannot influence the next.
        ZipWriter zip;
        EXPECT_THROW(zip.add(bad, QByteArrayView("x")), ZipError) << bad;
    }
    ZipWriter zip;
    zip.add("a.txt", QByteArrayView("x"));
    EXPECT_TRUE(zip.contains("a.txt"));
    EXPECT_THROW(zip.add("a.txt", QByteArrayView("y")), ZipError);
    // Names are compared exactly here; keeping apart names that differ only by case is left to the
    // code that chooses them.
    EXPECT_NO_THROW(zip.add("A.txt", QByteArrayView("y")));
    // Only a whole segment of one or two dots is refused, not a name that begins with dots.
    EXPECT_NO_THROW(zip.add("... dots", QByteArrayView("y")));
    zip.finish();
    EXPECT_THROW(zip.finish(), ZipError);
}
