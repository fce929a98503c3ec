/*
 * Turns font files into shared PdfFace records, registers them with Qt's font database and caches
 * them for the whole process. loadPdfFace gets bytes from a loader and throws when they can't be
 * used, while loadInstalledPdfFace takes a path and returns null instead. Both share one cache and
 * one mutex. PdfFace::font asks for the font by family and style, which relies on the earlier
 * registration.
 */
#include "pdf/pdf_font_cache.h"

#include "pdf/font_bytes_loader.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QtEndian>

#include <mutex>
#include <stdexcept>

namespace tessarine_export::pdf {

QFont PdfFace::font(double sizePt) const {
    QFont f(family);
    f.setStyleName(styleName);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setStyle(style);
    f.setPointSizeF(sizePt);
    // Without NoFontMerging, Qt would silently draw characters the face lacks with some other
    // font.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    // Hinting fits outlines to a pixel grid, which would distort shapes and widths meant to scale
    // freely.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

namespace {

std::mutex& cacheMutex() {
    static std::mutex m;
    return m;
}

// Hold cacheMutex() for every use, since QHash has no locking of its own. Values can be null:
// loadInstalledPdfFace stores its failures here.
QHash<QString, PdfFacePtr>& cache() {
    static QHash<QString, PdfFacePtr> c;
    return c;
}

// Whether the font's table directory (the first font of a collection) lists colour bitmaps.
bool hasColourBitmaps(QByteArrayView head) {
    // Font files store numbers in big-endian order. Neither helper checks bounds, so the size
    // tests must come before each call.
    const auto be32 = [&](qsizetype at) { return qFromBigEndian<quint32>(head.data() + at); };
    const auto be16 = [&](qsizetype at) { return qFromBigEndian<quint16>(head.data() + at); };
    qsizetype dir = 0;
    // A collection starts with "ttcf" and keeps the offset of its first font at byte 12, so 16
    // bytes are needed to read it.
    if (head.size() >= 16 && head.first(4) == QByteArrayView("ttcf")) dir = qsizetype(be32(12));
    if (dir < 0 || dir + 12 > head.size()) return false;
    const int tables = be16(dir + 4);
    // Records of 16 bytes follow the 12-byte directory header: with dir 0, the first spans bytes
    // 12 to 27. The size test stops at the end of the data, because a caller may pass only the
    // start of a file.
    for (int i = 0; i < tables && dir + 12 + 16 * (i + 1) <= head.size(); ++i) {
        const QByteArrayView tag = head.sliced(dir + 12 + 16 * i, 4);
        if (tag == QByteArrayView("CBDT") || tag == QByteArrayView("sbix")) return true;
    }
    return false;
}

}  // namespace

PdfFacePtr loadPdfFace(const QString& fileName, const FontBytesLoader& loader) {
    {
        const std::lock_guard lock(cacheMutex());
        if (const auto it = cache().constFind(fileName); it != cache().constEnd()) return *it;
    }
    // Loading happens outside the lock: two threads may both read a file the first time; the
    // first to finish wins and both get the same face.
    const QByteArray bytes = loader.load(fileName);
    // The size 12 has no influence here, as only validity, names, weight and style are read.
    const QRawFont raw(bytes, 12);
    if (!raw.isValid() || bytes.isEmpty())
        throw std::runtime_error("The font " + fileName.toStdString() + " cannot be read.");
    auto face = std::make_shared<PdfFace>();
    face->fileName = fileName;
    face->bytes = bytes;
    face->family = raw.familyName();
    face->styleName = raw.styleName();
    face->weight = raw.weight();
    face->style = raw.style();
    face->colour = hasColourBitmaps(bytes);

    const std::lock_guard lock(cacheMutex());
    // Checked again because another thread may have stored the face meanwhile. Otherwise the font
    // would be registered twice and the stored face replaced, which could free an address that
    // rawFontOf uses as a key.
    if (const auto it = cache().constFind(fileName); it != cache().constEnd()) return *it;
    if (QFontDatabase::addApplicationFontFromData(bytes) < 0)
        throw std::runtime_error("The font " + fileName.toStdString() + " cannot be read.");
    cache().insert(fileName, face);
    return face;
}

const QRawFont& rawFontOf(const PdfFace& face) {
    // Faces are never freed, so their addresses are keys for the whole process.
    thread_local QHash<const PdfFace*, QRawFont> fonts;
    // The hash is per thread because a QRawFont belongs to the thread that created it. Use the
    // returned reference before asking for another face, since an insert can move the entries.
    auto it = fonts.find(&face);
    if (it == fonts.end())
        it = fonts.insert(&face, face.bytes.isEmpty() ? QRawFont::fromFont(face.font(12)) : QRawFont(face.bytes, 12));
    return *it;
}

PdfFacePtr loadInstalledPdfFace(const QString& path, int weight, const QString& familySuffix) {
    // The suffix is part of the key because one file can hold several families, and each suffix
    // may select a different one.
    const QString key = path + QLatin1Char('#') + familySuffix;
    // Held through the file access too, so two threads can't register the same path and suffix at
    // once.
    const std::lock_guard lock(cacheMutex());
    if (const auto it = cache().constFind(key); it != cache().constEnd()) return *it;
    PdfFacePtr result;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // Only the table directory is wanted, so the start of the file is enough and a large font
        // isn't read whole.
        const QByteArray head = file.read(8192);
        file.close();
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) {
            auto face = std::make_shared<PdfFace>();
            face->fileName = QFileInfo(path).fileName();
            // The face keeps the path and leaves bytes unset; rawFontOf sees the empty bytes and
            // goes through the font database instead.
            face->path = path;
            face->family = families.first();
            // The first family is the default. The loop doesn't stop at a match, so the last
            // family that ends with the suffix wins.
            for (const QString& f : families)
                if (!familySuffix.isEmpty() && f.endsWith(familySuffix)) face->family = f;
            face->weight = weight;
            face->colour = hasColourBitmaps(head);
            result = face;
        }
    }
    // A missing file is remembered too: it is asked for once per character otherwise.
    cache().insert(key, result);
    return result;
}

}  // namespace tessarine_export::pdf
