/*
 * Loads an import file into memory within a size limit, then decodes its bytes as text. Failures
 * are thrown as runtime errors whose text names the file.
 */
#include "features/import/import_worker.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace tessarine_studio {

QByteArray readImportFile(const QString& path, qint64 maxBytes) {
    const QFileInfo info(path);
    if (!info.exists()) throw std::runtime_error(QStringLiteral("%1 does not exist").arg(path).toStdString());
    // Refuses by the reported size, before any memory is taken for the content.
    if (info.size() > maxBytes)
        throw std::runtime_error(QStringLiteral("%1 is larger than %2 MiB")
                                     .arg(info.fileName(), QString::number(maxBytes / (1024 * 1024)))
                                     .toStdString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(info.fileName(), file.errorString()).toStdString());
    // Read at most one byte past the limit: a file that grew meanwhile is still refused.
    QByteArray bytes = file.read(maxBytes + 1);
    // A file of exactly maxBytes passes; the one extra byte asked for is what reveals a longer
    // one.
    if (bytes.size() > maxBytes)
        throw std::runtime_error(QStringLiteral("%1 is larger than %2 MiB")
                                     .arg(info.fileName(), QString::number(maxBytes / (1024 * 1024)))
                                     .toStdString());
    // A read that fails midway can still return bytes, so the error state decides whether they are
    // the whole file.
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(QStringLiteral("%1: %2").arg(info.fileName(), file.errorString()).toStdString());
    return bytes;
}

QString decodeUtf8Strictly(const QByteArray& bytes, const QString& name) {
    QStringDecoder decoder(QStringConverter::Utf8);
    QString text = decoder.decode(bytes);
    // Asked after the conversion to QString, since the decoder records errors while it converts.
    if (decoder.hasError())
        throw std::runtime_error(QStringLiteral("%1 is not valid UTF-8 text").arg(name).toStdString());
    return text;
}

// Without a slash lastIndexOf gives -1, so mid(0) returns the whole text; "a/b.docx" gives
// "b.docx".
QString lastPathSegment(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

}  // namespace tessarine_studio
