#pragma once

// The time an export writes into its files, the same for the same book.

#include <QDateTime>

namespace tessarine_client {
struct Book;
}

namespace tessarine_export {

// The time an export writes into its files (creation and modification dates, ZIP entry times), in
// UTC and whole seconds: SOURCE_DATE_EPOCH when a reproducible build sets it, else the book's last
// change (its creation when it never changed). So the same book gives the same bytes whenever it
// is exported.
QDateTime exportStamp(const tessarine_client::Book& book);

}  // namespace tessarine_export
