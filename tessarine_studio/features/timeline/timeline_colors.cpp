/*
 * Turns lane colour texts into QColor values and back and measures how bright a colour is; text
 * that does not parse gives the caller's fallback, not an error.
 */
#include "features/timeline/timeline_colors.h"

#include <cmath>

namespace tessarine_studio {

QColor parseTimelineColor(const QString& text, const QColor& fallback) {
    QString hex = text.trimmed();
    if (hex.startsWith(QLatin1Char('#'))) hex.remove(0, 1);
    if (hex.size() == 6) hex.prepend(QStringLiteral("FF"));
    if (hex.size() != 8) return fallback;
    // Checked by hand because toUInt in base 16 would also take a sign or a 0x prefix, as in the
    // eight characters 0x12AB34.
    for (QChar c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 0x7f) return fallback;
    bool ok = false;
    const uint argb = hex.toUInt(&ok, 16);
    return ok ? QColor::fromRgba(argb) : fallback;
}

QColor parseTimelineLaneColor(const QString& text) {
    return parseTimelineColor(text, QColor::fromRgba(kTimelineDefaultLaneColor));
}

QString timelineColorHex(const QColor& color) {
    // number() drops leading zeros, so 0x0A102030 comes out as a102030 and is padded back to
    // 0a102030.
    return QLatin1Char('#') + QString::number(color.rgba(), 16).rightJustified(8, QLatin1Char('0'));
}

double timelineRelativeLuminance(const QColor& color) {
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

}  // namespace tessarine_studio
