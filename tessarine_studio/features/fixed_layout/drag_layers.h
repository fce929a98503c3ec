#pragma once

// While the author drags one thing on a layout canvas, what lies beneath it and what lies above
// it do not change. Both are kept as images of the whole view; a frame copies the one beneath,
// paints the dragged thing and blends the one above. They are painted again when the view's
// transform or size, or anything else on the spread (its signature), changes.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QTransform>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QPainter;

namespace tessarine_studio {

enum class DragLayer { all, below, moving, above };

class DragLayers {
public:
    using PaintLayer = std::function<void(QPainter& painter, DragLayer layer)>;

    // Where the painted area's top left lies in the view, when the painter paints the view
    // through `sceneToView` offset by whole pixels; none otherwise (an image of the scene).
    static std::optional<QPointF> originIn(const QPainter& painter, const QTransform& sceneToView);

    // Paints a frame of the drag: `paintLayer` paints the scene's below, moving or above part
    // in scene coordinates. `view` is the widget's size.
    void paint(QPainter& painter, const QPointF& origin, const QSize& view, const QTransform& sceneToView,
               const QColor& background, const PaintLayer& paintLayer);
    // Outside a drag nothing is kept.
    void clear() {
        below_ = above_ = QImage();
        aboveUsed_ = QRect();
        painted_.clear();
        signature.clear();
    }

    // The walk over the scene: which layer is painted, and where the walk stands against the
    // dragged thing (below it until it is reached, above it after).
    void begin(DragLayer layer) {
        layer_ = layer;
        phase_ = DragLayer::below;
    }
    void end() { layer_ = DragLayer::all; }
    void reach() { phase_ = DragLayer::moving; }
    void pass() { phase_ = DragLayer::above; }
    bool paintsNow() const { return layer_ == DragLayer::all || layer_ == phase_; }

    // All that the layers are painted from, set on the UI thread before each paint.
    QByteArray signature;
    // Set by the canvas's paint event: the layers are for the view, not for an image of the scene.
    bool inPaintEvent = false;

private:
    QImage below_;      // the background and everything painted before the dragged thing
    QImage above_;      // everything painted after it, on transparency
    QRect aboveUsed_;   // the part of `above_` that holds anything, in its pixels
    QTransform transform_;
    QByteArray painted_;  // the signature the layers were painted from
    DragLayer layer_ = DragLayer::all;
    DragLayer phase_ = DragLayer::below;
};

// The text that everything but the dragged thing is painted from, field after field.
class LayerSignature {
public:
    LayerSignature() { bytes_.reserve(16384); }
    void add(std::string_view text) {
        bytes_.append(text.data(), qsizetype(text.size()));
        bytes_.append('\0');
    }
    void add(double number) { add(std::to_string(number)); }
    template <typename Id>
    void addId(const std::optional<Id>& id) {
        add(id ? id->toString() : std::string());
    }
    QByteArray take() { return std::move(bytes_); }

private:
    QByteArray bytes_;
};

}  // namespace tessarine_studio
