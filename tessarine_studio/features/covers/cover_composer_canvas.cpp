/*
 * Shows the cover wrap and turns pointer and key input into changes of its elements. The
 * composition lives in the controller: a gesture copies the element, alters the copy and hands it
 * to updateElement, and the controller's changed signal refits and repaints the view. Hit testing
 * and painting derive their boxes from the same geometry, so what is drawn is what can be grabbed.
 * Before a paint, prepareScene copies the loaded pictures into plain tables; paintScene then reads
 * those and keeps drawn content in a cache between paints.
 */
#include "features/covers/cover_composer_canvas.h"

#include "cover/cover_render.h"
#include "cover/cover_text_layout.h"
#include "features/covers/cover_composer_controller.h"
#include "features/export/root_bundle_font_loader.h"
#include "ui/components/picture_source.h"
#include "ui/theme/tessarine_theme.h"

#include "material_icons.h"

#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLine>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tessarine_studio {

namespace cover = tessarine_export::cover;
using cover::CoverElement;
using cover::CoverSurface;
using cover::PrintCoverRect;

namespace {

// These sizes are screen pixels. They are divided by the scale wherever they meet scene
// coordinates, so the handles and the knob look the same at any zoom.
constexpr double kHandlePx = 10;
constexpr double kKnobPx = 14;
constexpr double kKnobAbovePx = 28;
constexpr double kK = cover::kCoverDeviceUnitsPerPt;

// A press tries the handles in this order, so where they overlap on a tiny element the earlier one
// wins.
constexpr CoverResizeDirection kDirections[] = {
    CoverResizeDirection::northWest, CoverResizeDirection::north,     CoverResizeDirection::northEast,
    CoverResizeDirection::east,      CoverResizeDirection::southEast, CoverResizeDirection::south,
    CoverResizeDirection::southWest, CoverResizeDirection::west};

std::pair<int, int> sidesOf(CoverResizeDirection d) {
    switch (d) {
        case CoverResizeDirection::northWest:
            return {-1, -1};
        case CoverResizeDirection::north:
            return {0, -1};
        case CoverResizeDirection::northEast:
            return {1, -1};
        case CoverResizeDirection::east:
            return {1, 0};
        case CoverResizeDirection::southEast:
            return {1, 1};
        case CoverResizeDirection::south:
            return {0, 1};
        case CoverResizeDirection::southWest:
            return {-1, 1};
        case CoverResizeDirection::west:
            break;
    }
    return {-1, 0};
}

QRectF rectOf(const PrintCoverRect& r) { return {r.x, r.y, r.width, r.height}; }

const cover::PrintCoverCrop kWhole{};

}  // namespace

// Takes six hex digits with or without a "#"; another length, such as the short form "#abc", or a
// character that is not a hex digit gives the fallback.
QColor coverColour(const std::string& text, const QColor& fallback) {
    std::string hex = text;
    if (const auto at = hex.find('#'); at != std::string::npos) hex.erase(at, 1);
    if (hex.size() != 6) return fallback;
    bool ok = false;
    // The leading "ff" is the alpha, so "#3366CC" is read as 0xFF3366CC and is opaque.
    const uint value = QString::fromStdString("ff" + hex).toUInt(&ok, 16);
    if (!ok) return fallback;
    return QColor::fromRgba(value);
}

CoverComposerCanvas::CoverComposerCanvas(CoverComposerController& controller, double trimWidthPt, double trimHeightPt,
                                         int pageCount, cover::PrintCoverReadingDirection direction,
                                         std::vector<tessarine_client::IllustrationAsset> assets,
                                         PictureLoader* pictures, std::function<QString(const std::string&)> address,
                                         QWidget* parent)
    : PanZoomCanvas(parent),
      controller_(controller),
      trimWidthPt_(trimWidthPt),
      trimHeightPt_(trimHeightPt),
      pageCount_(pageCount),
      direction_(direction),
      assets_(std::move(assets)),
      pictures_(pictures),
      address_(std::move(address)) {
    setObjectName(QStringLiteral("coverComposerCanvas"));
    setAccessibleName(QStringLiteral("Cover composer canvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The colours are copied here, and the painting code uses these members instead of asking for
    // the theme.
    accent_ = currentTheme().colorScheme.primary;
    surfaceColour_ = currentTheme().colorScheme.surface;
    onAccent_ = currentTheme().colorScheme.onPrimary;
    brokenInk_ = withOpacity(currentTheme().colorScheme.onSurface, 0.45);
    setScaleLimits(0.01, 20);
    // A change of the composition can alter the size of the wrap, so the view is fitted again
    // before it is repainted.
    connect(&controller_, &CoverComposerController::changed, this, [this] {
        fit();
        update();
    });
    // The loader may be null. The canvas then works without pictures, and prepareScene leaves both
    // tables empty.
    if (pictures_) connect(pictures_, &PictureLoader::changed, this, [this] { update(); });
    fit();
}

// Computed anew on each call, so it follows the composition without having to be invalidated. The
// result is a temporary, and a reference from surfaceRect must not outlast it.
cover::PrintCoverGeometry CoverComposerCanvas::geometry() const {
    return cover_canvas::visualGeometry(controller_.composition(), pageCount_, direction_, trimWidthPt_, trimHeightPt_);
}

void CoverComposerCanvas::fit() {
    const auto g = geometry();
    setSceneSize(QSizeF(g.totalWidthPt, g.totalHeightPt));
    const double scale = cover_canvas::scaleFor(QSizeF(width(), height()), g);
    // Centres the wrap. A wrap of 800 by 400 points in a widget of 1000 by 600 gets scale 1.25 and
    // offset (0, 50).
    const QPointF offset((width() - g.totalWidthPt * scale) / 2, (height() - g.totalHeightPt * scale) / 2);
    setSceneTransform(scale, offset);
}

void CoverComposerCanvas::resizeEvent(QResizeEvent* event) {
    PanZoomCanvas::resizeEvent(event);
    fit();
}

const tessarine_client::IllustrationAsset* CoverComposerCanvas::asset(const std::string& id) const {
    for (const auto& a : assets_)
        if (a.id.toString() == id) return &a;
    return nullptr;
}

QRectF CoverComposerCanvas::elementBox(const CoverElement& e) const {
    // rectOf copies the rectangle before the temporary geometry ends with this statement.
    const QRectF s = rectOf(cover_canvas::surfaceRect(geometry(), e.surface));
    return {s.x() + e.x * s.width(), s.y() + e.y * s.height(), e.width * s.width(), e.height * s.height()};
}

QTransform CoverComposerCanvas::boxTransform(const CoverElement& e) const {
    // At a quarter turn the stored frame already encloses the turned content, so frame and handles
    // stay upright; paintElement swaps the sides of the content instead.
    if (cover::isQuarterTurn(e.rotationDegrees)) return {};
    const QPointF c = elementBox(e).center();
    QTransform t;
    // Qt applies the last of these calls first: the centre moves to the origin, the turn happens
    // there, and the centre moves back.
    t.translate(c.x(), c.y());
    t.rotate(e.rotationDegrees);
    t.translate(-c.x(), -c.y());
    return t;
}

QPointF CoverComposerCanvas::handleCentre(const CoverElement& e, CoverResizeDirection d) const {
    const QRectF b = elementBox(e);
    const auto [sx, sy] = sidesOf(d);
    return boxTransform(e).map(QPointF(b.center().x() + sx * b.width() / 2, b.center().y() + sy * b.height() / 2));
}

QPointF CoverComposerCanvas::knobCentre(const CoverElement& e) const {
    const QRectF b = elementBox(e);
    const double s = scale();
    // The knob's centre lies 28 - 7 = 21 pixels above the frame, so its top reaches 28. It goes
    // through the box transform and so turns with the element.
    return boxTransform(e).map(QPointF(b.center().x(), b.top() - (kKnobAbovePx - kKnobPx / 2) / s));
}

std::optional<std::string> CoverComposerCanvas::elementAt(const QPointF& scene) const {
    const auto& elements = controller_.composition().elements;
    // Elements are painted in list order, so searching from the back finds the topmost one under
    // the pointer.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        // Mapping the point back into the unturned frame allows a plain rectangle test for a
        // turned element.
        const QPointF local = boxTransform(*it).inverted().map(scene);
        if (elementBox(*it).contains(local)) return it->id;
    }
    return std::nullopt;
}

// Expresses a movement along the element's own axes, which a resize needs because its handles sit
// on the turned frame. At 45 degrees, a movement of (10, 0) becomes about (7.07, -7.07).
QPointF CoverComposerCanvas::unturned(const CoverElement& e, const QPointF& delta) const {
    if (cover::isQuarterTurn(e.rotationDegrees)) return delta;
    QTransform back;
    back.rotate(-e.rotationDegrees);
    return back.map(delta);
}

void CoverComposerCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return PanZoomCanvas::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const QPointF scene = mapToScene(event->position());
    last_ = event->position();
    // The reach is converted to points: 5 pixels at scale 0.5 are 10 points.
    const double grab = (kHandlePx / 2) / scale();
    // The knob and the handles are tried before the elements, because they stick out of the frame
    // and may lie over another element. A locked element shows neither, so it offers none here.
    if (const CoverElement* selected = controller_.selectedElement(); selected && !selected->locked) {
        if (QLineF(scene, knobCentre(*selected)).length() <= (kKnobPx / 2) / scale()) {
            drag_ = Drag::rotate;
            dragId_ = selected->id;
            return event->accept();
        }
        for (CoverResizeDirection d : kDirections) {
            const QPointF c = handleCentre(*selected, d);
            if (std::abs(scene.x() - c.x()) <= grab && std::abs(scene.y() - c.y()) <= grab) {
                drag_ = Drag::resize;
                handle_ = d;
                dragId_ = selected->id;
                return event->accept();
            }
        }
    }
    const std::optional<std::string> hit = elementAt(scene);
    // An empty hit is passed on as well. A locked element can be selected but starts no drag.
    controller_.selectElement(hit);
    if (hit && !controller_.element(hit)->locked) {
        drag_ = Drag::move;
        dragId_ = *hit;
    }
    event->accept();
}

void CoverComposerCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (drag_ == Drag::none) return PanZoomCanvas::mouseMoveEvent(event);
    const QPointF delta = event->position() - last_;
    // Each event adds only the distance since the one before to the element's current frame, so
    // the last position has to advance even when the event changes nothing.
    last_ = event->position();
    // Looked up by id on each event instead of keeping a pointer, since the element may be
    // replaced or removed while the button is down.
    const CoverElement* e = controller_.element(dragId_);
    if (!e || e->locked) return;
    const bool alt = event->modifiers() & Qt::AltModifier;
    // The geometry is held in a local because the surface below is a reference into it.
    const auto g = geometry();
    const PrintCoverRect& surface = cover_canvas::surfaceRect(g, e->surface);
    const QPointF d = unturned(*e, delta);
    CoverElement next = *e;
    if (drag_ == Drag::move) {
        next = cover_canvas::dragged(*e, d.x(), d.y(), surface, controller_.composition().safeMarginPt, scale(), alt);
    } else if (drag_ == Drag::resize) {
        const auto [sx, sy] = sidesOf(handle_);
        next = cover_canvas::resized(*e, sx, sy, d.x(), d.y(), surface, scale());
    } else {
        // The turn uses the movement as seen on screen, not the unturned one, so right and up mean
        // the same at whatever angle the element stands.
        next.rotationDegrees = cover_canvas::knobAngle(e->rotationDegrees, delta.x(), delta.y(), alt);
    }
    // The moves of a drag pass false here, and endGesture calls commitGesture once for the whole
    // drag. An arrow key leaves this argument at its default and makes no such call.
    controller_.updateElement(next, false);
    event->accept();
}

// Both a release and a loss of focus come here. The drag is cleared before the commit, so a second
// call, or one made during the commit, returns at once.
void CoverComposerCanvas::endGesture() {
    if (drag_ == Drag::none) return;
    drag_ = Drag::none;
    controller_.commitGesture();
}

void CoverComposerCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (drag_ == Drag::none) return PanZoomCanvas::mouseReleaseEvent(event);
    endGesture();
    event->accept();
}

void CoverComposerCanvas::focusOutEvent(QFocusEvent* event) {
    // Without this, a drag whose release never reaches the canvas would go on with the next
    // movement.
    endGesture();
    PanZoomCanvas::focusOutEvent(event);
}

void CoverComposerCanvas::keyPressEvent(QKeyEvent* event) {
    const CoverElement* e = controller_.selectedElement();
    int dx = 0, dy = 0;
    switch (event->key()) {
        case Qt::Key_Left:
            dx = -1;
            break;
        case Qt::Key_Right:
            dx = 1;
            break;
        case Qt::Key_Up:
            dy = -1;
            break;
        case Qt::Key_Down:
            dy = 1;
            break;
        default:
            break;
    }
    // An ignored key event travels on to the parent widget, so keys the canvas has no use for
    // still work there.
    if (!e || e->locked || (dx == 0 && dy == 0)) return event->ignore();
    const auto g = geometry();
    controller_.updateElement(
        cover_canvas::nudged(*e, dx, dy, event->modifiers() & Qt::ShiftModifier, cover_canvas::surfaceRect(g, e->surface)));
    event->accept();
}

// ---- painting ------------------------------------------------------------------------------------

void CoverComposerCanvas::prepareScene(const QRectF&) {
    // The worker reads pictures from a plain table; the loader is touched only here.
    ready_.clear();
    // Both tables are rebuilt for each paint. An asset found in neither is still loading and draws
    // nothing yet.
    broken_.clear();
    if (!pictures_) return;
    const auto& c = controller_.composition();
    for (const std::string& id : c.assetIds()) {
        const auto* a = asset(id);
        // An id without an asset is skipped; paintContent marks such an element as missing
        // artwork.
        if (!a) continue;
        const QString url = address_(a->storagePath);
        const QImage image = pictures_->image(url);
        if (!image.isNull()) ready_.insert(QString::fromStdString(id), image);
        else if (pictures_->state(url) == PictureLoader::State::broken) broken_.insert(QString::fromStdString(id));
    }
}

// The key changes whenever the picture's state does: 0 while loading, since a null image has cache
// key 0, -1 once broken, and the image's own key when ready. The cache compares it to know when to
// draw again.
qint64 CoverComposerCanvas::pictureKey(const std::string& assetId) const {
    const QString id = QString::fromStdString(assetId);
    return broken_.contains(id) ? -1 : ready_.value(id).cacheKey();
}

void CoverComposerCanvas::paintBrokenPicture(QPainter& p, const QRectF& box) const {
    p.fillRect(box, QColor::fromRgba(0xFFE4E1DD));
    // The glyph straight from the icon font: this runs on the painting worker, where icons'
    // pixmaps may not be made. About 24 pixels on screen, smaller in a smaller box.
    const double size = std::min({24 / scale(), box.width() * 0.6, box.height() * 0.6});
    // Written as a negation so that a size that is not a number returns as well.
    if (!(size >= 1)) return;
    p.save();
    p.setFont(tessarine_icons::iconFont(std::max(1, int(std::round(size)))));
    p.setPen(brokenInk_);
    p.drawText(box, Qt::AlignCenter, tessarine_icons::glyphText("broken_image"));
    p.restore();
}

void CoverComposerCanvas::paintPicture(QPainter& p, const std::string& assetId, const cover::PrintCoverCrop& crop,
                                       const QRectF& box, bool fitCover) const {
    if (box.isEmpty()) return;
    if (broken_.contains(QString::fromStdString(assetId))) return paintBrokenPicture(p, box);
    const QImage image = ready_.value(QString::fromStdString(assetId));
    if (image.isNull()) return;  // still loading
    p.save();
    // Intersecting keeps the clip to the wrap that is already set on the painter.
    p.setClipRect(box, Qt::IntersectClip);
    if (fitCover) {
        // A crop being typed (a width of 0) draws nothing until it is usable again.
        if (!(crop.width > 0 && crop.height > 0) || !std::isfinite(crop.width) || !std::isfinite(crop.height)) {
            p.restore();
            return;
        }
        // The whole image is scaled so that its cropped part fills the box, and the clip hides the
        // rest. For a crop of width 0.5 at x 0.25 in a box 200 wide, the image is 400 wide and
        // starts 100 left of the box.
        const double w = box.width() / crop.width;
        const double h = box.height() / crop.height;
        p.drawImage(QRectF(box.left() - crop.x * w, box.top() - crop.y * h, w, h), image);
    } else {
        // The whole picture is fitted and centred: 400 by 200 in a box of 100 by 100 becomes 100
        // by 50, 25 below the top.
        const QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), image);
    }
    p.restore();
}

void CoverComposerCanvas::paintContent(QPainter& p, const CoverElement& e, const QRectF& local) const {
    if (e.type == cover::CoverElementType::image) {
        if (!asset(e.assetId)) {
            p.fillRect(local, QColor(0xFF, 0xDA, 0xD6));
            QFont f = p.font();
            // 11 pixels on screen, but at least 1 because a font's pixel size must be above zero.
            f.setPixelSize(std::max(1, int(11 / scale())));
            p.setFont(f);
            p.setPen(QColor(0x41, 0x0E, 0x0B));
            p.drawText(local, Qt::AlignCenter, QStringLiteral("Missing artwork"));
        } else {
            paintPicture(p, e.assetId, e.crop, local, e.fit == cover::CoverImageFit::cover);
        }
        return;
    }
    // Set in the face it prints in, laid out as the PDF writer lays it out.
    try {
        // Built on first use and shared by later calls; C++ guarantees that this happens once even
        // when threads arrive together.
        static const RootBundleFontLoader fonts;
        CoverElement shown = e;
        // Very small text is enlarged to 4 pixels on screen: at scale 0.1, 12 points are laid out
        // as 40. Only the copy changes, not the element.
        shown.fontSizePt = std::max(e.fontSizePt, 4 / scale());
        const auto face = cover::coverFace(shown, fonts);
        const QRectF device(local.left() * kK, local.top() * kK, local.width() * kK, local.height() * kK);
        const cover::CoverTextBlock block = cover::layoutCoverText(shown, *face, local.width());
        // Saved only after the font and the layout have succeeded, so an exception from either
        // leaves the painter's stack balanced.
        p.save();
        // The layout is in device units, kK to a point, so the painter is scaled down to match the
        // enlarged box.
        p.scale(1 / kK, 1 / kK);
        p.setPen(coverColour(e.color, Qt::black));
        const double top = device.top() + (device.height() - block.height) / 2;
        for (const auto& layout : block.paragraphs)
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                // Each line sits in the middle of its step: a step of 20 and a height of 16 push
                // it down by 2. Drawing adds the line's own position, so all paragraphs start from
                // the same top.
                line.draw(&p, QPointF(device.left(), top + (block.lineStep - line.height()) / 2));
            }
        p.restore();
    } catch (const std::exception&) {
        // A font the library lacks draws nothing; the checks and the inspector name it.
    }
}

void CoverComposerCanvas::paintElement(QPainter& p, const CoverElement& e) {
    const QRectF box = elementBox(e);
    const bool quarter = cover::isQuarterTurn(e.rotationDegrees);
    // The content is laid out around the origin and turned afterwards. At a quarter turn a frame
    // of 200 by 100 needs content of 100 by 200 to fill it once turned.
    const QRectF local = quarter ? QRectF(-box.height() / 2, -box.width() / 2, box.height(), box.width())
                                 : QRectF(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    p.save();
    p.setOpacity(std::clamp(e.opacity, 0.0, 1.0));
    p.translate(box.center());
    p.rotate(e.rotationDegrees);
    DrawnContent want;
    want.element = e;
    // Position, opacity, lock and order do not affect the cached picture, so they are levelled out
    // here. Otherwise each step of a drag would count as new content and be drawn again.
    want.element.x = want.element.y = 0;
    want.element.opacity = 1;
    want.element.locked = false;
    want.element.sortOrder = 0;
    want.local = local;
    if (e.type == cover::CoverElementType::image) want.picture = pictureKey(e.assetId);
    drawThroughCache(p, "element:" + e.id, std::move(want), [&](QPainter& q) { paintContent(q, e, local); });
    p.restore();
}

void CoverComposerCanvas::drawThroughCache(QPainter& p, const std::string& key, DrawnContent want,
                                           const std::function<void(QPainter&)>& paint) {
    // Far into a zoom the content is drawn as it is rather than kept as a large picture.
    constexpr double kMostPixels = 4.0 * 1024 * 1024;
    const QTransform device = p.deviceTransform();
    // The translation is left out, so moving an element or panning reuses the picture, while a new
    // scale or angle draws it again.
    want.linear = QTransform(device.m11(), device.m12(), device.m21(), device.m22(), 0, 0);
    const QRect pixels = want.linear.mapRect(want.local).toAlignedRect();
    // The limit is 4,194,304 pixels, or 16 MiB at four bytes each; a picture of 2048 by 2048 just
    // fits.
    if (pixels.isEmpty() || double(pixels.width()) * pixels.height() > kMostPixels) return paint(p);
    DrawnContent& entry = drawn_[key];
    // An entry just created by the lookup has paint 0, which no real paint has because the counter
    // is raised before anything is drawn.
    if (entry.paint == 0 || !(entry.element == want.element) || entry.surface != want.surface || entry.local != want.local ||
        entry.linear != want.linear || entry.picture != want.picture) {
        want.image = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        want.image.fill(Qt::transparent);
        QPainter q(&want.image);
        q.setRenderHints(p.renderHints());
        // The content is scaled and turned first, then shifted so that its top-left pixel lands at
        // (0, 0). The shift is kept in origin and added back when the picture is placed.
        q.setTransform(want.linear * QTransform::fromTranslate(-pixels.left(), -pixels.top()));
        paint(q);
        q.end();
        want.origin = pixels.topLeft();
        entry = std::move(want);
    }
    entry.paint = paints_;
    // On whole device pixels, so that it lands as drawn, without resampling.
    const QPointF at = device.map(QPointF(0, 0)) + QPointF(entry.origin);
    // The position and the picture are in device pixels, while the painter's transform counts
    // logical ones. Scaling by 1 / ratio makes one picture pixel cover one device pixel.
    const double ratio = p.device()->devicePixelRatioF();
    p.save();
    p.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    p.drawImage(QPointF(std::round(at.x()), std::round(at.y())), entry.image);
    p.restore();
}

void CoverComposerCanvas::paintScene(QPainter& p, const QRectF&) {
    // Raised before painting so that each entry used below carries the number of this paint.
    ++paints_;
    paintWrap(p);
    // Drops pictures not used lately, such as those of deleted elements. One last used in paint 5
    // survives paints 6 and 7 and goes at the end of paint 8.
    std::erase_if(drawn_, [this](const auto& entry) { return entry.second.paint + 2 < paints_; });
}

void CoverComposerCanvas::paintWrap(QPainter& p) {
    const auto& c = controller_.composition();
    const auto g = geometry();
    const double s = scale();
    const QRectF wrap(0, 0, g.totalWidthPt, g.totalHeightPt);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.save();
    // Elements that reach over the edge are cut off at the wrap. The selection is drawn after this
    // clip has been restored, so its handles and knob may stand outside.
    p.setClipRect(wrap);
    p.fillRect(wrap, QColor::fromRgba(0xFFD9D7D2));

    const std::pair<CoverSurface, const char*> surfaces[] = {
        {CoverSurface::front, "FRONT"}, {CoverSurface::back, "BACK"}, {CoverSurface::spine, "SPINE"}};
    for (const auto& [which, label] : surfaces) {
        const QRectF r = rectOf(cover_canvas::surfaceRect(g, which));
        const auto& style = c.surface(which);
        p.fillRect(r, coverColour(style.background, Qt::white));
        if (style.assetId && asset(*style.assetId)) {
            DrawnContent want;
            want.surface = style;
            want.local = r;
            want.picture = pictureKey(*style.assetId);
            // The prefix keeps a surface apart from an element whose id happens to be the same
            // word.
            drawThroughCache(p, std::string("surface:") + label, std::move(want),
                             [&](QPainter& q) { paintPicture(q, *style.assetId, style.crop, r, true); });
        }
        // The surface's name in a chip at its corner; along the spine it reads bottom to top.
        p.save();
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(std::max(1, int(std::round(9 / s))));
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8 / s);
        p.setFont(f);
        const QSizeF text(QFontMetricsF(f).horizontalAdvance(QString::fromLatin1(label)) + 8 / s, 14 / s);
        p.translate(r.topLeft() + QPointF(6 / s, 6 / s));
        if (which == CoverSurface::spine) {
            // Text turned by -90 degrees runs upwards from its start, so the start first moves
            // down by the chip's length. In a spine too short for that it stays near the lower
            // end.
            p.translate(0, std::min(r.height() - 12 / s, text.width()));
            p.rotate(-90);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(surfaceColour_, 0.82));
        p.drawRoundedRect(QRectF(QPointF(0, 0), text), 3 / s, 3 / s);
        p.setPen(QColor(0x44, 0x44, 0x44));
        p.drawText(QRectF(QPointF(0, 0), text), Qt::AlignCenter, QString::fromLatin1(label));
        p.restore();
    }

    // Guides: the folds stronger than the safe areas and the barcode box.
    p.setBrush(Qt::NoBrush);
    // A width of 1 / s is one pixel on screen at any scale.
    QPen pen(withOpacity(accent_, 0.48), 1 / s);
    p.setPen(pen);
    p.drawLine(QPointF(g.spineX, 0), QPointF(g.spineX, g.totalHeightPt));
    p.drawLine(QPointF(g.spineX + g.spineWidthPt, 0), QPointF(g.spineX + g.spineWidthPt, g.totalHeightPt));
    pen.setColor(withOpacity(accent_, 0.34));
    p.setPen(pen);
    const double m = c.safeMarginPt;
    // A margin of more than half a side would give a negative size, so that is held at 0.
    for (const PrintCoverRect& r : {g.frontRect, g.backRect})
        p.drawRect(QRectF(r.x + m, r.y + m, std::max(0.0, r.width - 2 * m), std::max(0.0, r.height - 2 * m)));
    if (c.showBarcodeGuide) p.drawRect(rectOf(g.barcodeRect));

    for (const CoverElement& e : c.elements) paintElement(p, e);
    p.restore();

    // The selection over everything, so that a covered element still shows its frame.
    const CoverElement* selected = controller_.selectedElement();
    if (!selected) return;
    p.save();
    // Kept for the handles and the knob, whose centres have already been through the box
    // transform; under the turned painter they would be turned twice.
    const QTransform base = p.transform();
    p.setOpacity(std::clamp(selected->opacity, 0.0, 1.0));
    // True combines the turn with the current transform; replacing it would lose the view's scale
    // and offset.
    p.setTransform(boxTransform(*selected), true);
    const QRectF box = elementBox(*selected);
    p.setPen(QPen(accent_, 2 / s));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    if (selected->locked) {
        // A padlock at the top-right corner.
        const QRectF lock(box.right() - 20 / s, box.top() + 4 / s, 16 / s, 16 / s);
        p.setPen(QPen(accent_, 2 / s));
        // Qt counts arc angles in sixteenths of a degree, so this is the upper half circle, the
        // shackle.
        p.drawArc(QRectF(lock.left() + 4 / s, lock.top() + 1 / s, 8 / s, 9 / s), 0, 180 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(accent_);
        p.drawRoundedRect(QRectF(lock.left() + 2 / s, lock.top() + 6 / s, 12 / s, 9 / s), 2 / s, 2 / s);
    } else {
        p.setTransform(base);
        for (CoverResizeDirection d : kDirections) {
            const QPointF c = handleCentre(*selected, d);
            p.setPen(QPen(accent_, 2 / s));
            p.setBrush(surfaceColour_);
            // The square is 10 pixels wide and the knob below has a radius of 7, matching
            // kHandlePx and half of kKnobPx used by the press. Change them together, or the area
            // that reacts will differ from the one drawn.
            p.drawRoundedRect(QRectF(c.x() - 5 / s, c.y() - 5 / s, 10 / s, 10 / s), 2 / s, 2 / s);
        }
        const QPointF k = knobCentre(*selected);
        p.setPen(QPen(onAccent_, 2 / s));
        p.setBrush(accent_);
        p.drawEllipse(k, 7 / s, 7 / s);
    }
    p.restore();
}

}  // namespace tessarine_studio
