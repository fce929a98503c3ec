#pragma once

// The print package of a book: its interior and cover PDFs, checked and packed together.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <stdexcept>

namespace tessarine_export {

// An argument that failed its check: names the argument and the value that failed. what() reads
// "Invalid argument (<name>): <message>: <value>".
class InvalidArgumentError : public std::invalid_argument {
public:
    InvalidArgumentError(QString name, QString message, qint64 invalidValue);
    const QString& name() const { return name_; }
    const QString& message() const { return message_; }
    qint64 invalidValue() const { return value_; }

private:
    QString name_;
    QString message_;
    qint64 value_;
};

// Packs a prose book's interior PDF, its cover PDF and the preflight report into one ZIP.
// The same inputs always give the same bytes. Fails with InvalidArgumentError for an input that
// is not a PDF, and with std::logic_error "Unable to encode the prose print package." when the
// archive cannot be written.
class ProsePrintPackageGenerator {
public:
    static QByteArray generate(const QByteArray& interiorPdf, const QByteArray& coverPdf, const QString& preflightJson,
                               const QString& title);

    static void _requirePdf(const QByteArray& bytes, const QString& name);
    static QString _sanitizeTitle(const QString& title);
    // 1980-01-01 00:00:00 UTC: the time of every entry.
    static const QDateTime& _fixedModified();
};

}  // namespace tessarine_export
