#pragma once

// Each AI platform's brand colour and icon, and its badge: a rounded square in a tint of the
// colour with the icon in the colour.

#include "features/tools/ai_platforms.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace tessarine_studio {

struct AiPlatformBranding {
    QColor colour;
    QString icon;  // a Material icon name
};
AiPlatformBranding aiPlatformBranding(AiPlatform platform);

// The badge `size` logical pixels wide and high, drawn for the device pixel ratio.
QPixmap aiPlatformBadgePixmap(AiPlatform platform, int size, qreal devicePixelRatio = 1.0);

class AiPlatformBadge : public QWidget {
    Q_OBJECT
public:
    AiPlatformBadge(AiPlatform platform, int size, QWidget* parent = nullptr);
    AiPlatform platform() const { return platform_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AiPlatform platform_;
    int size_;
};

}  // namespace tessarine_studio
