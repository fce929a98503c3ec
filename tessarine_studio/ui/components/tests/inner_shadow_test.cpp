/*
 * Renders the shadow widgets into images and compares single pixels, since the shading shows only
 * in what is painted. InnerShadow is tested for shading painted over its child,
 * InnerShadowContainer for a filled panel with shading behind the child. The offset moves the
 * shadow's shape, so the edge it moves away from is the darker one. The repaint test compares
 * image cache keys instead of pixels.
 */
#include "ui/components/inner_shadow.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>

#include <memory>

namespace tessarine_studio {
namespace {

QWidget* plainChild(const QColor& color) {
    auto* child = new QWidget();
    // A child widget does not paint its palette's window colour unless this is on.
    child->setAutoFillBackground(true);
    QPalette p = child->palette();
    p.setColor(QPalette::Window, color);
    child->setPalette(p);
    return child;
}

QImage render(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before anything is blended onto
    // it.
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

TEST(InnerShadowWidget, DrawsOverItsChildAlongTheEdgesTheOffsetLeaves) {
    auto* child = plainChild(Qt::white);
    InnerShadow shadow(child, CornerRadii::all(4), QColor(0, 0, 0, 160), 3, QPointF(4, 0));
    shadow.resize(60, 40);
    shadow.show();
    EXPECT_EQ(child->geometry(), shadow.rect());  // no padding around the child

    const QImage image = render(shadow);
    // The centre is 30 pixels from the left edge, well beyond the blur of 3 plus the offset of 4,
    // so it stays pure white.
    EXPECT_EQ(image.pixelColor(30, 20), QColor(Qt::white));
    // The offset (4, 0) moves right and leaves the left edge dark. Both samples lie one pixel
    // inside a 60 pixel width, at mid height and away from the rounded corners.
    EXPECT_LT(image.pixelColor(1, 20).lightness(), image.pixelColor(58, 20).lightness());
    EXPECT_LT(image.pixelColor(1, 20).lightness(), 230);
}

TEST(InnerShadowWidget, TransparentShadowLeavesTheChildAsItIs) {
    auto* child = plainChild(QColor(200, 120, 40));
    InnerShadow shadow(child, CornerRadii::all(4), QColor(0, 0, 0, 0), 3, QPointF(4, 0));
    shadow.resize(30, 20);
    shadow.show();
    const QImage image = render(shadow);
    // The scan includes the corners, so the radius of 4 must not cut anything off the child.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixelColor(x, y), QColor(200, 120, 40)) << x << "," << y;
}

TEST(InnerShadowWidget, RepaintsOnlyForChangedValues) {
    InnerShadow shadow(plainChild(Qt::white), CornerRadii{}, QColor(0, 0, 0, 160), 3, QPointF(0, 0));
    shadow.resize(40, 40);
    shadow.show();
    (void)render(shadow);
    // A cache key changes when an image is replaced or modified, so an equal key after another
    // render means the shadow was not drawn again.
    const qint64 first = shadow.shadowImage().cacheKey();
    shadow.setShadow(CornerRadii{}, QColor(0, 0, 0, 160), 3, QPointF(0, 0));
    (void)render(shadow);
    EXPECT_EQ(shadow.shadowImage().cacheKey(), first);
    shadow.setShadow(CornerRadii{}, QColor(0, 0, 0, 160), 3, QPointF(0, 3));
    (void)render(shadow);
    EXPECT_NE(shadow.shadowImage().cacheKey(), first);
}

TEST(InnerShadowContainerWidget, PanelBackgroundWithRecessedEdgesBehindTheChild) {
    auto* child = new QWidget();  // transparent: the panel shows through
    const QColor rail = QColor::fromRgba(0xFF0E1022);
    InnerShadowContainer panel(child, 0, rail, QColor::fromRgba(0x77000000), 8, 2, QPointF(-6, 2));
    panel.resize(72, 400);
    panel.show();
    EXPECT_EQ(child->geometry(), panel.rect());

    QImage image = render(panel);
    EXPECT_EQ(image.pixelColor(36, 200), rail);
    // The offset (-6, 2) moves left and down, which darkens the right edge here and the top edge
    // in the next check.
    EXPECT_LT(image.pixelColor(71, 200).lightness(), image.pixelColor(0, 200).lightness());
    EXPECT_LT(image.pixelColor(36, 0).lightness(), image.pixelColor(36, 399).lightness());

    const QColor plum = QColor::fromRgba(0xFF1C1226);
    panel.setBackground(plum);
    image = render(panel);
    EXPECT_EQ(image.pixelColor(36, 200), plum);
}

}  // namespace
}  // namespace tessarine_studio
