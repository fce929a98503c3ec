#pragma once

// Fonts registered once for the PDF writers and shared across their threads.

#include <QByteArray>
#include <QFont>
#include <QString>

#include <memory>

class QRawFont;

namespace tessarine_export {
class FontBytesLoader;
}

namespace tessarine_export::pdf {

// One font file registered with the font database. Plain data, so it can be shared across the
// worker threads that write PDFs (a QRawFont may only live on the thread that made it).
struct PdfFace {
    QString fileName;
    QByteArray bytes;  // empty for a face read from its file on disk (`path`)
    QString path;
    QString family;
    QString styleName;
    int weight = QFont::Normal;
    QFont::Style style = QFont::StyleNormal;
    // Colour bitmaps instead of outlines (emoji): drawn as images, as a PDF font cannot hold them.
    bool colour = false;

    // The face as a QFont at `sizePt` on a 72-dpi device: the weight and slant its own file has, so
    // nothing is synthesised, and no font of the machine is merged in for missing characters.
    QFont font(double sizePt) const;
};
using PdfFacePtr = std::shared_ptr<const PdfFace>;

// The process-wide cache of parsed faces by file name; never emptied. A failed load caches
// nothing and throws std::runtime_error naming the file.
PdfFacePtr loadPdfFace(const QString& fileName, const FontBytesLoader& loader);

// A face of a font file installed on the machine, registered by its path so the file is mapped
// rather than read (the CJK collections are tens of megabytes). In a collection the family that
// ends with `familySuffix` is taken (" SC", " JP"), else the first. Cached by path and suffix;
// none when the file is missing or is no font.
// The face's outlines and character map for this thread (a QRawFont may only live on the thread
// that made it).
const QRawFont& rawFontOf(const PdfFace& face);

PdfFacePtr loadInstalledPdfFace(const QString& path, int weight, const QString& familySuffix = {});

}  // namespace tessarine_export::pdf
