/*
 * Checks a book's two PDFs and packs them with the preflight report into one ZIP. generate is the
 * way in: it checks both PDFs before any packing, builds two entry names from the cleaned title,
 * then writes three entries under one fixed time. A failed check leaves as InvalidArgumentError,
 * while a ZipError is turned into std::logic_error.
 */
#include "prose_pdf/prose_print_package_generator.h"

#include "common/zip_writer.h"

#include <QDateTime>

namespace tessarine_export {

// The base class is built first, so name and message are still whole when the text is made; the
// members take them over afterwards.
InvalidArgumentError::InvalidArgumentError(QString name, QString message, qint64 invalidValue)
    : std::invalid_argument(QStringLiteral("Invalid argument (%1): %2: %3")
                                .arg(name, message, QString::number(invalidValue))
                                .toStdString()),
      name_(std::move(name)),
      message_(std::move(message)),
      value_(invalidValue) {}

void ProsePrintPackageGenerator::_requirePdf(const QByteArray& bytes, const QString& name) {
    // Only the signature is tested, not the rest of the file. The error carries the byte count: a
    // 3-byte cover gives "Invalid argument (coverPdf): Invalid PDF.: 3".
    if (bytes.size() < 5 || !bytes.startsWith("%PDF-"))
        throw InvalidArgumentError(name, QStringLiteral("Invalid PDF."), bytes.size());
}

const QDateTime& ProsePrintPackageGenerator::_fixedModified() {
    static const QDateTime t(QDate(1980, 1, 1), QTime(0, 0, 0), Qt::UTC);
    return t;
}

QByteArray ProsePrintPackageGenerator::generate(const QByteArray& interiorPdf, const QByteArray& coverPdf,
                                                const QString& preflightJson, const QString& title) {
    _requirePdf(interiorPdf, QStringLiteral("interiorPdf"));
    _requirePdf(coverPdf, QStringLiteral("coverPdf"));
    const std::string stem = _sanitizeTitle(title).toStdString();
    const QByteArray preflight = preflightJson.toUtf8();
    QByteArray zip;
    try {
        ZipWriter writer(_fixedModified());
        writer.add(stem + "-interior.pdf", interiorPdf, ZipMethod::deflate, _fixedModified());
        writer.add(stem + "-cover.pdf", coverPdf, ZipMethod::deflate, _fixedModified());
        writer.add("preflight.json", preflight, ZipMethod::deflate, _fixedModified());
        zip = writer.finish();
    } catch (const ZipError&) {
        zip.clear();
    }
    if (zip.isEmpty()) throw std::logic_error("Unable to encode the prose print package.");
    return zip;
}

QString ProsePrintPackageGenerator::_sanitizeTitle(const QString& title) {
    QString s = title;
    for (QChar& c : s) {
        const char16_t u = c.unicode();
        if (u < 32 || u == u'\\' || u == u'/' || u == u':' || u == u'*' || u == u'?' || u == u'"' || u == u'<' ||
            u == u'>' || u == u'|')
            c = QLatin1Char(' ');
    }
    s = s.simplified();
    qsizetype start = 0, end = s.size();
    while (start < end && s.at(start) == QLatin1Char('.')) ++start;
    while (end > start && s.at(end - 1) == QLatin1Char('.')) --end;
    // Dropping the dots can bare a blank, hence this second trim: "../Notes: 1.." becomes "..
    // Notes 1..", then " Notes 1", then "Notes 1". A title of dots alone ends empty and becomes
    // "Book".
    s = s.mid(start, end - start).trimmed();
    return s.isEmpty() ? QStringLiteral("Book") : s;
}

}  // namespace tessarine_export
