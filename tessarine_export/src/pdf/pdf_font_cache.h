#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>

#include <memory>

namespace tessarine_export {
class FontBytesLoader;
}

namespace tessarine_export::pdf {

// One font file registered with the font database. Plain data, so it can be shared across the
// worker threads that write PDFs (a QRawFont may only live on the thread that made it).
struct PdfFace {
    QString fileName;
    QByteArray bytes;
    QString family;
    QString styleName;
    int weight = QFont::Normal;
    QFont::Style style = QFont::StyleNormal;

    // The face as a QFont at `sizePt` on a 72-dpi device: the weight and slant its own file has, so
    // nothing is synthesised, and no font of the machine is merged in for missing characters.
    QFont font(double sizePt) const;
};
using PdfFacePtr = std::shared_ptr<const PdfFace>;

// The process-wide cache of parsed faces by file name; never emptied. A failed load caches
// nothing and throws std::runtime_error naming the file.
PdfFacePtr loadPdfFace(const QString& fileName, const FontBytesLoader& loader);

}  // namespace tessarine_export::pdf
