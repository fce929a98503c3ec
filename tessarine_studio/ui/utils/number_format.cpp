#include "ui/utils/number_format.h"

namespace tessarine_studio {

QString fmt(std::int64_t n) {
    // The magnitude as unsigned: the lowest value has no positive counterpart.
    const std::uint64_t magnitude = n < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    const QString digits = QString::number(magnitude);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (n < 0) out += QLatin1Char('-');
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

}  // namespace tessarine_studio
