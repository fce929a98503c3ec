/*
 * Turns stored image names into addresses, using one process-wide base that starts as the built-in
 * default and can be replaced.
 */
#include "ui/utils/image_url.h"

namespace tessarine_studio {

namespace {

QString& baseSlot() {
    static QString base = QString::fromLatin1(kImageServerBase);
    return base;
}

}  // namespace

void setImageServerBase(const QString& base) {
    QString next = base.isEmpty() ? QString::fromLatin1(kImageServerBase) : base;
    // Names are appended directly, so the base must end in a slash.
    if (!next.endsWith(QLatin1Char('/'))) next += QLatin1Char('/');
    baseSlot() = next;
}

QString imageServerBase() { return baseSlot(); }

std::optional<QString> coverImageUrl(const std::optional<QString>& name) {
    if (!name || name->isEmpty()) return std::nullopt;
    if (name->startsWith(QLatin1String("http"), Qt::CaseSensitive)) return *name;
    return baseSlot() + *name;
}

}  // namespace tessarine_studio
