#pragma once

// Pressed-in looks: InnerShadow lays a soft shadow over its child's edges; InnerShadowContainer
// gives a panel a background and a recessed shadow behind its child.

#include "ui/components/shadow_painting.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace tessarine_studio {

class InnerShadow : public QWidget {
public:
    InnerShadow(QWidget* child, CornerRadii radii, QColor color, double blur, QPointF offset,
                QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    void setShadow(CornerRadii radii, QColor color, double blur, QPointF offset);
    // The shadow as last painted (for checks); empty before the first paint.
    const QImage& shadowImage() const { return cache_; }

private:
    class Overlay;
    void refresh();
    const QImage& shadowFor(QSize size);

    QPointer<QWidget> child_;
    Overlay* overlay_;
    CornerRadii radii_;
    QColor color_;
    double blur_;
    QPointF offset_;
    QImage cache_;
    bool dirty_ = true;

    friend class Overlay;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class InnerShadowContainer : public QWidget {
public:
    InnerShadowContainer(QWidget* child, double radius, QColor background, QColor shadowColor, double blur,
                         double spread, QPointF offset, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    // The one value that changes in use: the panel's background (it follows the palette).
    void setBackground(const QColor& background);
    void setShadow(QColor shadowColor, double blur, double spread, QPointF offset);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> child_;
    double radius_;
    QColor background_;
    QColor shadowColor_;
    double blur_;
    double spread_;
    QPointF offset_;
    QImage cache_;
    bool dirty_ = true;
};

}  // namespace tessarine_studio
