/*
 * Maps each platform to a colour and an icon and paints both as a badge. The widget and the pixmap
 * function share paintBadge(), so the two look the same at equal size; all measures scale with the
 * size except the one-pixel border.
 */
#include "features/tools/ai_platform_badge.h"

#include "ui/components/material_icon.h"

#include <QPainter>

namespace tessarine_studio {

AiPlatformBranding aiPlatformBranding(AiPlatform platform) {
    switch (platform) {
        case AiPlatform::anthropic:
            return {QColor(0xC1, 0x5F, 0x3C), QStringLiteral("psychology_outlined")};
        case AiPlatform::openAi:
            return {QColor(0x10, 0xA3, 0x7F), QStringLiteral("hub_outlined")};
        case AiPlatform::googleGemini:
            return {QColor(0x42, 0x85, 0xF4), QStringLiteral("auto_awesome")};
        case AiPlatform::lmStudio:
            return {QColor(0x6C, 0x5C, 0xE7), QStringLiteral("developer_board")};
        case AiPlatform::ollama:
            // Shares the return below the switch, which also serves as the fallback for a value
            // outside the enum.
            break;
    }
    return {QColor(0x4B, 0x55, 0x63), QStringLiteral("computer")};
}

namespace {

void paintBadge(QPainter& p, AiPlatform platform, int size) {
    const auto brand = aiPlatformBranding(platform);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = brand.colour;
    fill.setAlphaF(0.12);
    QColor border = brand.colour;
    border.setAlphaF(0.25);
    // Inset by half a pixel so the one-pixel border falls on whole pixels: at size 24 the box runs
    // from 0.5 to 23.5 and its stroke from 0 to 24.
    const QRectF box(0.5, 0.5, size - 1.0, size - 1.0);
    const qreal radius = 0.28 * size;
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
    const int glyph = qRound(0.55 * size);
    const QPixmap icon = materialIcon(brand.icon, glyph, brand.colour).pixmap(glyph, glyph);
    p.drawPixmap(QRectF((size - glyph) / 2.0, (size - glyph) / 2.0, glyph, glyph), icon, QRectF(icon.rect()));
}

}  // namespace

QPixmap aiPlatformBadgePixmap(AiPlatform platform, int size, qreal devicePixelRatio) {
    // Size 24 at ratio 2 allocates 48 device pixels; with the ratio set before painting,
    // paintBadge() still draws in 24 logical units.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paintBadge(p, platform, size);
    return pixmap;
}

AiPlatformBadge::AiPlatformBadge(AiPlatform platform, int size, QWidget* parent)
    : QWidget(parent), platform_(platform), size_(size) {
    setFixedSize(size, size);
    setObjectName(QStringLiteral("aiPlatformBadge"));
}

void AiPlatformBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintBadge(p, platform_, size_);
}

}  // namespace tessarine_studio
