#pragma once

// Faces for the characters a book's own fonts lack (Arabic, Hebrew, Chinese, Japanese, emoji and
// the like), from the Noto fonts Debian installs. A face is opened the first time a character
// needs it, so a book in one script pays nothing for the others.

#include "pdf/pdf_font_cache.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <unordered_map>

namespace tessarine_export::pdf {

class FontFallback {
public:
    // `serif` picks the serif designs where Noto has them; `bold` and `italic` the faces.
    // `folders` are searched in order for each file.
    FontFallback(bool serif, bool bold, bool italic, QStringList folders = installedFolders());

    // The shared chain for a style; lives for the whole process.
    static std::shared_ptr<const FontFallback> standard(bool serif, bool bold, bool italic);
    // Where Debian puts the Noto fonts.
    static QStringList installedFolders();

    // The face that draws `c`, or none. `japanese` chooses the Japanese forms of the shared
    // Chinese characters (the text around them has kana).
    const PdfFace* faceFor(char32_t c, bool japanese = false) const;

private:
    enum Group {
        latin,
        arabic,
        hebrew,
        devanagari,
        thai,
        cjk,
        cjkJapanese,
        symbols2,
        symbols,
        math,
        emoji,
        groupCount
    };
    const PdfFace* group(Group g) const;
    const PdfFace* firstWith(std::initializer_list<Group> groups, char32_t c) const;

    bool serif_, bold_, italic_;
    QStringList folders_;
    mutable std::mutex mutex_;
    mutable bool tried_[groupCount] = {};
    mutable PdfFacePtr faces_[groupCount];
};

}  // namespace tessarine_export::pdf
