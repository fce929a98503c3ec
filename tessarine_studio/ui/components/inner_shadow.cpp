/*
 * Draws inset shadows for two widgets that each fill themselves with one child. InnerShadow paints
 * over the child through a separate overlay widget, while InnerShadowContainer paints in its own
 * paint event and so stays behind the child. Both keep the rendered image and a dirty flag:
 * setters only mark the image stale and request a repaint, and the next paint rebuilds it if the
 * flag is set or the size has changed.
 */
#include "ui/components/inner_shadow.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace {

// Adding the child to the layout also makes the owner its parent. A null child leaves the layout
// empty.
QVBoxLayout* flushLayout(QWidget* owner, QWidget* child) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child) layout->addWidget(child);
    return layout;
}

}  // namespace

// Sits above the child and paints the shadow over it; never takes mouse input.
class InnerShadow::Overlay : public QWidget {
public:
    // The overlay is a child of the owner but not in its layout, so InnerShadow::resizeEvent has
    // to size it.
    explicit Overlay(InnerShadow* owner) : QWidget(owner), owner_(owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Without a background of its own, the overlay leaves the child visible wherever the
        // shadow is transparent.
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // A fully transparent colour skips building the image, so the cache keeps whatever it held
        // before.
        if (owner_->color_.alpha() == 0) return;
        QPainter p(this);
        p.drawImage(0, 0, owner_->shadowFor(size()));
    }

private:
    InnerShadow* owner_;
};

InnerShadow::InnerShadow(QWidget* child, CornerRadii radii, QColor color, double blur, QPointF offset, QWidget* parent)
    : QWidget(parent), child_(child), overlay_(nullptr), radii_(radii), color_(color), blur_(blur), offset_(offset) {
    flushLayout(this, child);
    // Created after the child joins the layout, so that it stacks above it.
    overlay_ = new Overlay(this);
    overlay_->raise();
}

void InnerShadow::setShadow(CornerRadii radii, QColor color, double blur, QPointF offset) {
    if (radii == radii_ && color == color_ && blur == blur_ && offset == offset_) return;
    radii_ = radii;
    color_ = color;
    blur_ = blur;
    offset_ = offset;
    refresh();
}

void InnerShadow::refresh() {
    // The size check in shadowFor can't notice a new colour, blur or offset, so the flag has to
    // report it.
    dirty_ = true;
    overlay_->update();
}

// Runs during painting, so several setter calls between two paints cost one rebuild. The reference
// points at the cache and its content changes with the next rebuild.
const QImage& InnerShadow::shadowFor(QSize size) {
    if (dirty_ || cache_.size() != size) {
        cache_ = paintInnerShadow(size, radii_, color_, blur_, offset_);
        dirty_ = false;
    }
    return cache_;
}

void InnerShadow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    overlay_->setGeometry(rect());
    // Raised again in case another child widget has been added on top since the last resize.
    overlay_->raise();
}

InnerShadowContainer::InnerShadowContainer(QWidget* child, double radius, QColor background, QColor shadowColor,
                                           double blur, double spread, QPointF offset, QWidget* parent)
    : QWidget(parent),
      child_(child),
      radius_(radius),
      background_(background),
      shadowColor_(shadowColor),
      blur_(blur),
      spread_(spread),
      offset_(offset) {
    flushLayout(this, child);
}

void InnerShadowContainer::setBackground(const QColor& background) {
    // Setting the same colour again costs neither a rebuild nor a repaint.
    if (background == background_) return;
    background_ = background;
    dirty_ = true;
    update();
}

void InnerShadowContainer::setShadow(QColor shadowColor, double blur, double spread, QPointF offset) {
    if (shadowColor == shadowColor_ && blur == blur_ && spread == spread_ && offset == offset_) return;
    shadowColor_ = shadowColor;
    blur_ = blur;
    spread_ = spread;
    offset_ = offset;
    dirty_ = true;
    update();
}

void InnerShadowContainer::paintEvent(QPaintEvent*) {
    if (dirty_ || cache_.size() != size()) {
        cache_ = paintRecessedPanel(size(), radius_, background_, shadowColor_, blur_, spread_, offset_);
        dirty_ = false;
    }
    QPainter p(this);
    p.drawImage(0, 0, cache_);
}

// The mask depends only on the size and on the radius, which is fixed at construction, so a resize
// is the only time it needs rebuilding.
void InnerShadowContainer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Children are clipped to the rounded panel; a square panel needs no mask.
    if (radius_ > 0)
        setMask(QRegion(roundedRectPath(QRectF(rect()), CornerRadii::all(radius_)).toFillPolygon().toPolygon()));
    else clearMask();
}

}  // namespace tessarine_studio
