/*
 * Picks one UTC time per book: a usable SOURCE_DATE_EPOCH wins over the book's own times.
 */
#include "format/export_stamp.h"

#include "protocol/definitions/books_and_book_matter.h"

namespace tessarine_export {

QDateTime exportStamp(const tessarine_client::Book& book) {
    bool ok = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").trimmed().toLongLong(&ok);
    // Unset, non-numeric or negative text falls through to the book's times; 0 is accepted.
    if (ok && epoch >= 0) return QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC);
    const tessarine_client::DateTime& changed = book.updatedAt ? *book.updatedAt : book.createdAt;
    // Division truncates toward zero, so -1500 ms gives -1, then -2 after the correction.
    const std::int64_t ms = changed.millisecondsSinceEpoch();
    // Whole seconds, rounded down: the files' dates have no fractions.
    return QDateTime::fromSecsSinceEpoch(ms / 1000 - (ms % 1000 < 0 ? 1 : 0), Qt::UTC);
}

}  // namespace tessarine_export
