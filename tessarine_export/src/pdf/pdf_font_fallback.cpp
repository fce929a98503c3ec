/*
 * Finds an installed Noto font face for a character that the text's own fonts cannot draw. faceFor
 * turns the character's Unicode script into an ordered list of groups, firstWith walks that list,
 * and group opens the file behind a group on first use and remembers the outcome, also when it
 * failed. Chains are shared between threads, so a mutex guards the slots that fill up behind the
 * const methods. The pointers handed out belong to the chain and last as long as it does.
 */
#include "pdf/pdf_font_fallback.h"

#include <QChar>
#include <QFile>
#include <QFont>

#include <cstdio>
#include <map>

namespace tessarine_export::pdf {

namespace {

// File names per group: serif regular, serif bold, sans regular, sans bold (italic Latin apart).
struct GroupFiles {
    // Regular comes first and bold second, because group() picks with `bold_ ? 1 : 0`.
    const char* serif[2];
    const char* sans[2];
    // Only the two CJK rows set this: they name the same collection files and differ in the family
    // taken from them.
    const char* familySuffix = "";
};

// Indexed by the Group enum, so the rows must keep its order: cjkJapanese is 6 and finds the
// seventh row. Where both weights name one file, a bold request still gets a face.
constexpr GroupFiles kFiles[] = {
    /* latin */ {{"NotoSerif-Regular.ttf", "NotoSerif-Bold.ttf"}, {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf"}},
    /* arabic */
    {{"NotoNaskhArabic-Regular.ttf", "NotoNaskhArabic-Bold.ttf"},
     {"NotoSansArabic-Regular.ttf", "NotoSansArabic-Bold.ttf"}},
    /* hebrew */
    {{"NotoSerifHebrew-Regular.ttf", "NotoSerifHebrew-Bold.ttf"},
     {"NotoSansHebrew-Regular.ttf", "NotoSansHebrew-Bold.ttf"}},
    /* devanagari */
    {{"NotoSerifDevanagari-Regular.ttf", "NotoSerifDevanagari-Bold.ttf"},
     {"NotoSansDevanagari-Regular.ttf", "NotoSansDevanagari-Bold.ttf"}},
    /* thai */
    {{"NotoSerifThai-Regular.ttf", "NotoSerifThai-Bold.ttf"}, {"NotoSansThai-Regular.ttf", "NotoSansThai-Bold.ttf"}},
    /* cjk */
    {{"NotoSerifCJK-Regular.ttc", "NotoSerifCJK-Bold.ttc"}, {"NotoSansCJK-Regular.ttc", "NotoSansCJK-Bold.ttc"}, " SC"},
    /* cjkJapanese */
    {{"NotoSerifCJK-Regular.ttc", "NotoSerifCJK-Bold.ttc"}, {"NotoSansCJK-Regular.ttc", "NotoSansCJK-Bold.ttc"}, " JP"},
    /* symbols2 */
    {{"NotoSansSymbols2-Regular.ttf", "NotoSansSymbols2-Regular.ttf"},
     {"NotoSansSymbols2-Regular.ttf", "NotoSansSymbols2-Regular.ttf"}},
    /* symbols */
    {{"NotoSansSymbols-Regular.ttf", "NotoSansSymbols-Bold.ttf"},
     {"NotoSansSymbols-Regular.ttf", "NotoSansSymbols-Bold.ttf"}},
    /* math */
    {{"NotoSansMath-Regular.ttf", "NotoSansMath-Regular.ttf"},
     {"NotoSansMath-Regular.ttf", "NotoSansMath-Regular.ttf"}},
    /* emoji */ {{"NotoColorEmoji.ttf", "NotoColorEmoji.ttf"}, {"NotoColorEmoji.ttf", "NotoColorEmoji.ttf"}},
};

// Pictographs that are drawn as emoji by default (and their modifiers and flags).
bool isEmoji(char32_t c) { return c >= 0x1F000 && c <= 0x1FAFF; }

}  // namespace

FontFallback::FontFallback(bool serif, bool bold, bool italic, QStringList folders)
    : serif_(serif), bold_(bold), italic_(italic), folders_(std::move(folders)) {}

QStringList FontFallback::installedFolders() {
    return {QStringLiteral("/usr/share/fonts/truetype/noto"), QStringLiteral("/usr/share/fonts/opentype/noto")};
}

// The three flags form the key, so serif bold upright is 4 + 2 = 6 and there are at most eight
// chains. The lock may cover the construction because the constructor opens no font.
std::shared_ptr<const FontFallback> FontFallback::standard(bool serif, bool bold, bool italic) {
    static std::mutex m;
    static std::map<int, std::shared_ptr<const FontFallback>> chains;
    const std::lock_guard lock(m);
    auto& chain = chains[(serif ? 4 : 0) | (bold ? 2 : 0) | (italic ? 1 : 0)];
    if (!chain) chain = std::make_shared<FontFallback>(serif, bold, italic);
    return chain;
}

// The lock is held through the load, so a second thread asking for the same group waits for the
// result instead of seeing the slot marked as tried but still empty.
const PdfFace* FontFallback::group(Group g) const {
    const std::lock_guard lock(mutex_);
    if (tried_[g]) return faces_[g].get();
    // Marked before the search, so a missing font is looked for and reported once per chain, not
    // once per character.
    tried_[g] = true;
    const GroupFiles& files = kFiles[g];
    QString name = QLatin1String((serif_ ? files.serif : files.sans)[bold_ ? 1 : 0]);
    // Only the Latin group has italic files; the other groups stay upright in an italic chain.
    if (g == latin && italic_)
        name = QLatin1String(serif_ ? (bold_ ? "NotoSerif-BoldItalic.ttf" : "NotoSerif-Italic.ttf")
                                    : (bold_ ? "NotoSans-BoldItalic.ttf" : "NotoSans-Italic.ttf"));
    for (const QString& folder : folders_) {
        const QString path = folder + QLatin1Char('/') + name;
        if (!QFile::exists(path)) continue;
        faces_[g] = loadInstalledPdfFace(path, bold_ ? QFont::Bold : QFont::Normal, QLatin1String(files.familySuffix));
        // A file that exists but yields no face does not end the search; the next folder gets its
        // turn.
        if (faces_[g]) break;
    }
    if (!faces_[g])
        std::fprintf(stderr, "FontFallback: %s is not installed; its characters print as missing glyphs\n",
                     qPrintable(name));
    return faces_[g].get();
}

// Groups behind the first match are not opened, so the order in the list decides both the look and
// which files get loaded.
const PdfFace* FontFallback::firstWith(std::initializer_list<Group> groups, char32_t c) const {
    for (const Group g : groups) {
        const PdfFace* face = group(g);
        if (face && rawFontOf(*face).supportsCharacter(c)) return face;
    }
    return nullptr;
}

const PdfFace* FontFallback::faceFor(char32_t c, bool japanese) const {
    const Group han = japanese ? cjkJapanese : cjk;
    const PdfFace* byScript = nullptr;
    // Covers scripts with a group of their own. A character of another script, or one its group's
    // face lacks, goes on to the general lists below.
    switch (QChar::script(c)) {
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
            byScript = firstWith({latin}, c);
            break;
        case QChar::Script_Arabic:
            byScript = firstWith({arabic}, c);
            break;
        case QChar::Script_Hebrew:
            byScript = firstWith({hebrew}, c);
            break;
        case QChar::Script_Devanagari:
            byScript = firstWith({devanagari}, c);
            break;
        case QChar::Script_Thai:
            byScript = firstWith({thai}, c);
            break;
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Hangul:
        case QChar::Script_Bopomofo:
            byScript = firstWith({han}, c);
            break;
        default:
            break;
    }
    if (byScript) return byScript;
    // U+1F600 lies in the emoji range and tries the colour font first; U+2764, a heart outside it,
    // reaches that font only after the text and symbol faces.
    if (isEmoji(c)) return firstWith({emoji, symbols2, symbols, latin, han}, c);
    // Punctuation, symbols and whatever else: the text faces first, the pictures last.
    return firstWith({latin, symbols2, symbols, math, han, arabic, hebrew, emoji}, c);
}

}  // namespace tessarine_export::pdf
