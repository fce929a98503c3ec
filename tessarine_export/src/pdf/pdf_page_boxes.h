#pragma once

// Exact page sizes, trim and bleed boxes written into a PDF after Qt has made it.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace tessarine_export::pdf {

// The boxes of one page. Qt writes each page's MediaBox in whole points with the drawing at its
// top-left corner; the exact size is cut from that corner.
struct PageBox {
    QSizeF sizePt;
    // Printed past the trim on every side: the TrimBox is inset by it and the BleedBox is the whole
    // page. Pages without bleed are trimmed at their edges.
    double bleedPt = 0;
};

struct FinishedPdf {
    QByteArray bytes;
    int pageCount = 0;
};

// Sets every page's MediaBox to its exact size, its TrimBox (and BleedBox) as its bleed says, and
// the document's author, leaving
// the content streams as they are; `created`, when given, replaces the creation date Qt took from
// the wall clock. Embedded fonts are named as the subsets they are. The same input gives the
// same bytes. Throws std::runtime_error when the PDF cannot be read or the number of pages
// differs from the boxes given.
FinishedPdf setPageBoxes(const QByteArray& pdf, const QList<PageBox>& boxes, const QString& author,
                         const std::optional<QDateTime>& created = std::nullopt);

// A PDF date: D:YYYYMMDDHHmmSSZ in UTC.
QString pdfDate(const QDateTime& time);

}  // namespace tessarine_export::pdf
