#include "ui/utils/image_url.h"

namespace tessarine_studio {

std::optional<QString> coverImageUrl(const std::optional<QString>& name) {
    if (!name || name->isEmpty()) return std::nullopt;
    if (name->startsWith(QLatin1String("http"), Qt::CaseSensitive)) return *name;
    return QString::fromLatin1(kImageServerBase) + *name;
}

}  // namespace tessarine_studio
