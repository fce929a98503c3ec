#include "pdf/pdf_font_cache.h"

#include "pdf/font_bytes_loader.h"

#include <QFontDatabase>
#include <QHash>
#include <QRawFont>

#include <mutex>
#include <stdexcept>

namespace tessarine_export::pdf {

QFont PdfFace::font(double sizePt) const {
    QFont f(family);
    f.setStyleName(styleName);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setStyle(style);
    f.setPointSizeF(sizePt);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

namespace {

std::mutex& cacheMutex() {
    static std::mutex m;
    return m;
}

QHash<QString, PdfFacePtr>& cache() {
    static QHash<QString, PdfFacePtr> c;
    return c;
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

    const std::lock_guard lock(cacheMutex());
    if (const auto it = cache().constFind(fileName); it != cache().constEnd()) return *it;
    if (QFontDatabase::addApplicationFontFromData(bytes) < 0)
        throw std::runtime_error("The font " + fileName.toStdString() + " cannot be read.");
    cache().insert(fileName, face);
    return face;
}

}  // namespace tessarine_export::pdf
