/*
 * Refuses empty or oversized data before handing it to Qt, then accepts it only when the detected
 * format is listed and the image reports a readable size.
 */
#include "book/avatar_picture.h"

#include <QBuffer>
#include <QImageReader>

namespace tessarine_export {

bool isAcceptableAvatar(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > kMaxAvatarBytes) return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    return (format == "png" || format == "jpeg" || format == "webp") && reader.size().isValid();
}

}  // namespace tessarine_export
