/*
 * Checks that the font files named by the library can be embedded as TrueType. inspect() reads a
 * file's table directory into FontFacts without judging it, and the tests decide what is
 * acceptable.
 */
#include "format/font_library.h"

#include <QFile>

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace tessarine_export;

namespace {

// The defaults mean "not found"; fsType is -1 because 0 is a valid value in a font.
struct FontFacts {
    bool readable = false;
    bool glyf = false;
    bool cff = false;
    int fsType = -1;
};

// Callers check the length first. The cast to quint8 keeps bytes from 0x80 up from turning
// negative before the shift.
quint32 be32(const QByteArray& b, qsizetype at) {
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8) |
           quint32(quint8(b[at + 3]));
}

quint16 be16(const QByteArray& b, qsizetype at) { return quint16((quint8(b[at]) << 8) | quint8(b[at + 1])); }

// Reads the table directory of a TrueType file: which outlines it has and its embedding rights.
FontFacts inspect(const QString& path) {
    FontFacts facts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return facts;
    const QByteArray b = file.readAll();
    if (b.size() < 12 || be32(b, 0) != 0x00010000) return facts;
    const int tables = be16(b, 4);
    // The header has 12 bytes and each table record 16, so 10 tables need 172 bytes. This keeps
    // the loop's reads of records in bounds.
    if (b.size() < 12 + tables * 16) return facts;
    facts.readable = true;
    for (int i = 0; i < tables; ++i) {
        const qsizetype rec = 12 + i * 16;
        const QByteArray tag = b.mid(rec, 4);
        const quint32 offset = be32(b, rec + 8);
        if (tag == "glyf") facts.glyf = true;
        if (tag == "CFF ") facts.cff = true;
        // fsType takes bytes 8 and 9 of the table, hence the 10.
        if (tag == "OS/2" && qsizetype(offset) + 10 <= b.size()) facts.fsType = be16(b, offset + 8);
    }
    return facts;
}

}  // namespace

TEST(BookFontFilesTest, EveryNamedFileIsAnEmbeddableTrueTypeFont) {
    std::set<std::string> files;
    for (const BookFont& font : FontLibrary::all) {
        for (std::string_view f : {font.regularFile, font.boldFile, font.italicFile, font.boldItalicFile})
            files.emplace(f);
    }
    files.emplace(kSymbolFontFile);
    for (const char* extra : {"NotoSerif-Regular.ttf", "DroidSansFallback-Ornaments.ttf", "RobotoMono-Regular.ttf",
                              "Nunito-Regular.ttf", "Pacifico-Regular.ttf"})
        files.emplace(extra);
    // The set counts shared files once; adding a new font file changes this number.
    EXPECT_EQ(files.size(), 66u) << "distinct book, symbol and view fonts";
    for (const std::string& name : files) {
        const FontFacts facts = inspect(QStringLiteral(BOOK_FONTS_DIR "/") + QString::fromStdString(name));
        EXPECT_TRUE(facts.readable) << name;
        EXPECT_TRUE(facts.glyf) << name << " has no glyf outlines";
        EXPECT_FALSE(facts.cff) << name;
        // Must precede the mask: -1 & 0x000F is 15, which would pass as embeddable.
        ASSERT_GE(facts.fsType, 0) << name;
        // Bit 1 alone means restricted: such a font may not be embedded.
        EXPECT_FALSE((facts.fsType & 0x000F) == 0x0002) << name << " forbids embedding";
    }
}

TEST(BookFontFilesTest, AFontThatIsNotTrueTypeIsReported) {
    const FontFacts facts = inspect(QStringLiteral(BOOK_FONTS_DIR "/README.md"));
    EXPECT_FALSE(facts.readable);
}
