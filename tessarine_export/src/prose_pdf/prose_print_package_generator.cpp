#include "prose_pdf/prose_print_package_generator.h"

#include <QRegularExpression>

namespace tessarine_export {

InvalidArgumentError::InvalidArgumentError(QString name, QString message, qint64 invalidValue)
    : std::invalid_argument(QStringLiteral("Invalid argument (%1): %2: %3")
                                .arg(name, message, QString::number(invalidValue))
                                .toStdString()),
      name_(std::move(name)),
      message_(std::move(message)),
      value_(invalidValue) {}

void ProsePrintPackageGenerator::_requirePdf(const QByteArray& bytes, const QString& name) {
    if (bytes.size() < 5 || !bytes.startsWith("%PDF-"))
        throw InvalidArgumentError(name, QStringLiteral("Invalid PDF."), bytes.size());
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
    s = s.mid(start, end - start).trimmed();
    return s.isEmpty() ? QStringLiteral("Book") : s;
}

}  // namespace tessarine_export
