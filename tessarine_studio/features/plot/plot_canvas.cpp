/*
 * Shows a plot as a board of chapter and scene cards that can be panned, zoomed, dragged and
 * clicked. setData turns the incoming lists into index-matched vectors of chapters, scenes and id
 * texts, and layout_ holds where the cards sit; hit testing, painting and the scene panel all read
 * from these. A press stores what it hit, moves turn into a pan or a card drag, and a release
 * without movement becomes a click that opens the panel or runs a callback in commands_. The
 * canvas does not edit the plot data itself: card positions are the one thing it writes, delayed
 * by a timer and flushed on destruction. Whatever moves cards or resizes the view has to call
 * placeOverlay afterwards, because the panel is a child widget placed in view coordinates.
 */
#include "features/plot/plot_canvas.h"

#include "features/plot/plot_inspector.h"
#include "features/plot/plot_texts.h"
#include "core/preferences/preference_store.h"
#include "core/state/guarded.h"
#include "ui/theme/tessarine_colors.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace tessarine_studio {

using namespace plot_views;
using tessarine_client::PlotChapter;
using tessarine_client::PlotScene;

namespace {

QColor white(double opacity) { return QColor(255, 255, 255, int(opacity * 255)); }
// Replaces the colour's alpha rather than multiplying it. The colour comes in by value, so a
// shared palette colour stays unchanged.
QColor tinted(QColor c, double opacity) {
    c.setAlphaF(float(opacity));
    return c;
}

// Right-angled: across to the middle, down or up, across to the end.
QPainterPath orthogonal(const QPointF& a, const QPointF& b) {
    // From (0,0) to (100,40) the path runs through (50,0) and (50,40). It never leaves the
    // rectangle spanned by the two end points, which is what lets paintScene cull connectors by
    // that rectangle.
    const double m = (a.x() + b.x()) / 2;
    QPainterPath path(a);
    path.lineTo(m, a.y());
    path.lineTo(m, b.y());
    path.lineTo(b);
    return path;
}

// The fonts are built on first use, not at program start, because a QFont needs the application
// object. Measuring and painting share the same instance, so the widths agree.
const QFont& captionFont() {
    static const QFont f = plot_paint::font(10, QFont::Bold, 1.2);
    return f;
}
const QFont& chapterTitleFont() {
    static const QFont f = plot_paint::font(17, QFont::Bold);
    return f;
}
const QFont& sceneTitleFont() {
    static const QFont f = plot_paint::font(14, QFont::DemiBold);
    return f;
}
const QFont& buttonFont() {
    static const QFont f = plot_paint::font(13, QFont::Bold);
    return f;
}

}  // namespace

// preferences may be null: positions are then neither loaded nor saved, and the rest of the canvas
// works as usual.
PlotCanvas::PlotCanvas(PreferenceStore* preferences, QWidget* parent)
    : PanZoomCanvas(parent), preferences_(preferences), hover_(new QVariantAnimation(this)) {
    setSceneSize(QSizeF(kBoardWidth, kBoardHeight));
    setScaleLimits(kMinScale, kMaxScale);
    // Panning has no bounds.
    setBoundaryMargins(QMarginsF(1e7, 1e7, 1e7, 1e7));
    // Without tracking, Qt sends move events only while a button is held, and the hover effect
    // would never start.
    setMouseTracking(true);
    // One animation serves the whole board: hoverAmount_ runs from 0 to 1, and the paint methods
    // apply it only to the card whose id is hoveredId_.
    hover_->setDuration(140);
    hover_->setStartValue(0.0);
    hover_->setEndValue(1.0);
    connect(hover_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        hoverAmount_ = v.toDouble();
        update();
    });

    controls_ = new QFrame(this);
    controls_->setObjectName(QStringLiteral("canvasControls"));
    controls_->setStyleSheet(
        QStringLiteral("#canvasControls { background:#1A1C29; border:1px solid #262A3C; border-radius:10px; }"
                       " QToolButton { color:#9698B4; border:none; font-size:16px; font-weight:700;"
                       " min-width:34px; min-height:30px; }"
                       " QToolButton:hover { background: rgba(255,255,255,0.06); }"));
    auto* column = new QVBoxLayout(controls_);
    column->setContentsMargins(3, 3, 3, 3);
    column->setSpacing(1);
    auto button = [&](const QString& glyph, const QString& tip) {
        auto* b = new QToolButton(controls_);
        b->setText(glyph);
        b->setToolTip(tip);
        column->addWidget(b);
        return b;
    };
    zoomIn_ = button(QStringLiteral("+"), QStringLiteral("Zoom in"));
    zoomOut_ = button(QStringLiteral("\u2212"), QStringLiteral("Zoom out"));
    fit_ = button(QStringLiteral("\u2922"), QStringLiteral("Fit to screen"));
    connect(zoomIn_, &QToolButton::clicked, this,
            [this] { runGuarded(QStringLiteral("PlotCanvas"), [&] { zoomStep(true); }); });
    connect(zoomOut_, &QToolButton::clicked, this,
            [this] { runGuarded(QStringLiteral("PlotCanvas"), [&] { zoomStep(false); }); });
    connect(fit_, &QToolButton::clicked, this,
            [this] { runGuarded(QStringLiteral("PlotCanvas"), [&] { fitToScreen(); }); });

    overlay_ = new PlotSceneDetails(PlotSceneDetails::Look::overlay, this);
    overlay_->hide();
    // Clearing the id is what closes the panel; placeOverlay hides the widget once it finds the id
    // empty. The edit and delete handlers below go through this too.
    overlay_->onClose = [this] {
        overlayId_.clear();
        overlayScene_.reset();
        placeOverlay();
        update();
    };
    // The scene is copied first because onClose resets overlayScene_; reading it afterwards would
    // find nothing to edit.
    overlay_->onEdit = [this] {
        const auto scene = overlayScene_;
        overlay_->onClose();
        if (scene && commands_.editScene) commands_.editScene(*scene);
    };
    overlay_->onDelete = [this] {
        const auto scene = overlayScene_;
        overlay_->onClose();
        if (scene && commands_.deleteScene) commands_.deleteScene(*scene);
    };
    // The panel stays open on a status change. It shows new scene data when setData next runs
    // refreshOverlay.
    overlay_->onStatus = [this](QString status) {
        if (overlayScene_ && commands_.updateSceneStatus) commands_.updateSceneStatus(*overlayScene_, status);
    };
}

PlotCanvas::~PlotCanvas() {
    // A drag in the last moments before closing is written, not dropped.
    runGuarded(QStringLiteral("PlotCanvas"), [&] { flushPositions(); });
}

// data.lists must not be null. After the loop, index i means the same chapter in chapters_,
// sortedScenes_, chapterIds_ and sceneIds_, and sceneIds_[i][j] is the id of sortedScenes_[i][j].
// paintScene indexes across these vectors, so they have to be rebuilt together and in one order.
void PlotCanvas::setData(const PlotViewData& data) {
    data_ = data;
    chapters_ = data_.lists->allChapters();
    sortedScenes_.clear();
    sceneIds_.clear();
    chapterIds_.clear();
    for (const PlotChapter& chapter : chapters_) {
        sortedScenes_.push_back(scenesInOrder(chapter));
        chapterIds_.push_back(idText(chapter.id));
        sceneIds_.emplace_back();
        for (const PlotScene& s : sortedScenes_.back()) sceneIds_.back().push_back(idText(s.id));
    }
    // A chapter that no book lists gets no entry here, and paintChapter then draws no book chip
    // for it.
    bookChips_.clear();
    for (const auto& book : data_.lists->books)
        for (const PlotChapter& chapter : data_.lists->chaptersForBook(book.id))
            bookChips_.insert(idText(chapter.id),
                              QStringLiteral("Book %1: %2").arg(book.bookNumber).arg(text(book.title)));
    // Only the first data runs layoutAll. The stored positions are read one event loop turn later
    // and laid over that result, so the board can already show the computed layout; the weak
    // pointer keeps the callback from touching a canvas that is gone.
    if (!laidOut_) {
        laidOut_ = true;
        layout_ = layoutAll(chapters_);
        const std::weak_ptr<int> alive = alive_;
        QTimer::singleShot(0, this, [this, alive] {
            if (!alive.expired()) runGuarded(QStringLiteral("PlotCanvas"), [&] { loadPositions(); });
        });
    } else {
        // Later data starts from the layout in hand, so a refresh does not throw away positions
        // the user has dragged cards to. The open panel has to be refreshed as well, since its
        // scene may have changed or vanished.
        insertNewNodes(chapters_, layout_);
        refreshOverlay();
    }
    placeOverlay();
    update();
}

// The panel is placed again at the end because the card it belongs to may have moved.
void PlotCanvas::loadPositions() {
    if (!preferences_) return;
    const auto stored = preferences_->getString(positionsKey(data_.plotId));
    if (!stored) return;
    // Unreadable text leaves the layout as it is; what was applied before it stays.
    applyStoredPositions(*stored, layout_);
    placeOverlay();
    update();
}

// With no plot id there is no plot to file the positions under, so nothing is written.
void PlotCanvas::savePositions() {
    if (preferences_ && !data_.plotId.isEmpty())
        preferences_->setString(positionsKey(data_.plotId), storedPositions(layout_.positions));
}

// Writes only when a save is pending, so closing an untouched board leaves the preferences alone.
// The timer is stopped first so that the same change is not saved a second time.
void PlotCanvas::flushPositions() {
    if (!saveTimer_->isActive()) return;
    saveTimer_->stop();
    savePositions();
}

// Looks the open scene up again by id in the new data. When it is gone, only the state is cleared
// here; the widget itself is hidden by the placeOverlay call that setData makes afterwards.
void PlotCanvas::refreshOverlay() {
    if (overlayId_.isEmpty()) return;
    const auto scene = findScene(chapters_, overlayId_);
    if (!scene) {
        overlayId_.clear();
        overlayScene_.reset();
    } else {
        overlayScene_ = scene;
        overlay_->setScene(*scene, data_.accent);
    }
}

// Brings the panel in line with the card position, the view transform and the widget size. It can
// be called at any time, with or without an open scene.
void PlotCanvas::placeOverlay() {
    if (overlayId_.isEmpty() || !overlayScene_) {
        overlay_->hide();
        return;
    }
    const auto rect =
        overlayPlacement(layout_.positions.at(overlayId_), ViewTransform{scale(), translation()}, QSizeF(size()));
    // No room for the panel hides it but keeps overlayId_, so a later call can show it again.
    if (!rect) {
        overlay_->hide();
        return;
    }
    const int wanted = overlay_->sizeHint().height();
    QRect r = rect->toRect();
    // The height follows the content, at least 120 but never more than the given rectangle. With
    // 400 available, a hint of 80 gives 120, 250 gives 250 and 600 gives 400.
    r.setHeight(std::min(r.height(), std::max(120, wanted)));
    overlay_->setGeometry(r);
    overlay_->show();
    overlay_->raise();
    // Raised after the panel, so the zoom buttons stay reachable where the two overlap.
    controls_->raise();
}

// An id without a position yields a card at the board's origin. A caller that must tell the
// difference checks the layout first, as viewRectOf does.
QRectF PlotCanvas::cardRect(const QString& id, bool chapter) const {
    const QPointF p = layout_.positions.at(id).value_or(QPointF(0, 0));
    return QRectF(p, chapter ? QSizeF(kChapterWidth, kChapterHeight) : QSizeF(kSceneWidth, kSceneHeight));
}

// Gives the card's rectangle in view coordinates, or an empty one for an id without a position. An
// id that matches no chapter is measured as a scene card.
QRectF PlotCanvas::viewRectOf(const QString& nodeId) const {
    if (!layout_.positions.contains(nodeId)) return {};
    bool chapter = false;
    for (const PlotChapter& c : chapters_)
        if (idText(c.id) == nodeId) chapter = true;
    return sceneTransform().mapRect(cardRect(nodeId, chapter));
}

// Four 22-wide buttons, 24 apart, laid out from the right edge. For a card ending at x = 300 they
// start at 190, 214, 238 and 262. The index is the contract: the switch in runButton and the
// glyphs in paintChapter rely on add scene, rename, act label, delete in that order.
std::vector<QRectF> PlotCanvas::chapterButtons(const QRectF& card) const {
    std::vector<QRectF> out;
    for (int i = 0; i < 4; ++i) out.emplace_back(card.right() - 14 - 24 * (4 - i), card.top() + 10, 22, 22);
    return out;
}

// Index 0 edits and index 1 deletes; runButton and paintSceneCard depend on that order.
std::vector<QRectF> PlotCanvas::sceneButtons(const QRectF& card) const {
    return {QRectF(card.right() - 60, card.top() + 8, 22, 22), QRectF(card.right() - 34, card.top() + 8, 22, 22)};
}

// A 14-wide circle centred on the card's right edge, 90 below its top (83 + 7). The chain
// connectors in paintScene start at that same height.
QRectF PlotCanvas::outputPort(const QRectF& card) const { return QRectF(card.right() - 7, card.top() + 83, 14, 14); }

// Walks the cards in the reverse of paintScene's order, so the first match is the topmost one on
// screen. A change to the paint order needs the same change here.
PlotCanvas::Hit PlotCanvas::hitAt(const QPointF& viewPoint) const {
    const QPointF p = mapToScene(viewPoint);
    // Scene cards lie above chapter cards; later cards above earlier ones.
    for (auto c = sortedScenes_.rbegin(); c != sortedScenes_.rend(); ++c) {
        const auto& scenes = *c;
        for (auto s = scenes.rbegin(); s != scenes.rend(); ++s) {
            const QString id = idText(s->id);
            const QRectF r = cardRect(id, false);
            if (!r.contains(p)) continue;
            const auto buttons = sceneButtons(r);
            for (std::size_t i = 0; i < buttons.size(); ++i)
                if (buttons[i].contains(p)) return {Hit::Kind::button, id, int(i), true};
            return {Hit::Kind::scene, id, -1, true};
        }
    }
    for (auto c = chapters_.rbegin(); c != chapters_.rend(); ++c) {
        const QString id = idText(c->id);
        const QRectF r = cardRect(id, true);
        // Tested before the card's own rectangle because half of the port lies outside it. The
        // extra 3 on each side makes a 20 by 20 target out of the 14-wide circle.
        if (outputPort(r).adjusted(-3, -3, 3, 3).contains(p)) return {Hit::Kind::outputPort, id};
        if (!r.contains(p)) continue;
        const auto buttons = chapterButtons(r);
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].contains(p)) return {Hit::Kind::button, id, int(i), false};
        return {Hit::Kind::chapter, id};
    }
    return {};
}

// Runs the command behind a finished click; a hit on a plain card does nothing here. The record is
// looked up by id in the current data, and a command that was not set is skipped.
void PlotCanvas::runButton(const Hit& hit) {
    if (hit.kind == Hit::Kind::outputPort) {
        if (commands_.createChapter) commands_.createChapter(std::nullopt);
        return;
    }
    if (hit.kind != Hit::Kind::button) return;
    if (hit.sceneCard) {
        const auto scene = findScene(chapters_, hit.id);
        if (!scene) return;
        if (hit.button == 0 && commands_.editScene) commands_.editScene(*scene);
        if (hit.button == 1 && commands_.deleteScene) commands_.deleteScene(*scene);
        return;
    }
    for (const PlotChapter& chapter : chapters_) {
        if (idText(chapter.id) != hit.id) continue;
        switch (hit.button) {
            case 0:
                if (commands_.createScene) commands_.createScene(chapter);
                break;
            case 1:
                if (commands_.renameChapter) commands_.renameChapter(chapter);
                break;
            case 2:
                if (commands_.setChapterActLabel) commands_.setChapterActLabel(chapter);
                break;
            case 3:
                if (commands_.deleteChapter) commands_.deleteChapter(chapter);
                break;
            default:
                break;
        }
        // Leaving at once matters: if the command leads to setData, chapters_ has been replaced
        // and the loop must not go on over it.
        return;
    }
}

// Called for every mouse move of a drag, so the positions are written by the delayed timer instead
// of on each call. What is still waiting at the end is written by flushPositions.
void PlotCanvas::moveNode(const QString& nodeId, const QPointF& screenDelta) {
    layout_.positions.set(nodeId, dragged(layout_.positions.at(nodeId), screenDelta, scale()));
    placeOverlay();
    update();
    saveTimer_->start(kPositionsSaveDelay,
                      [this] { runGuarded(QStringLiteral("PlotCanvas"), [&] { savePositions(); }); });
}

void PlotCanvas::zoomStep(bool zoomIn) {
    // The namespace has to be spelled out: inside the class the bare name finds this method, not
    // the free function.
    const ViewTransform next = plot_views::zoomStep(ViewTransform{scale(), translation()}, zoomIn);
    setSceneTransform(next.scale, next.translation);
}

void PlotCanvas::fitToScreen() {
    // When no fitting transform is given, the view stays where it is.
    if (const auto t = plot_views::fitToScreen(layout_.positions, QSizeF(size())))
        setSceneTransform(t->scale, t->translation);
}

void PlotCanvas::mousePressEvent(QMouseEvent* event) {
    runGuarded(QStringLiteral("PlotCanvas"), [&] {
        if (event->button() != Qt::LeftButton) return PanZoomCanvas::mousePressEvent(event);
        // What lies under the pointer is decided once per gesture, so a dragged card stays the
        // dragged one even when the pointer passes over others. A press on empty board starts a
        // pan.
        pressed_ = hitAt(event->position());
        pressPos_ = lastPos_ = event->position();
        moved_ = false;
        panning_ = pressed_.kind == Hit::Kind::none;
        if (panning_) setCursor(Qt::ClosedHandCursor);
    });
}

void PlotCanvas::mouseMoveEvent(QMouseEvent* event) {
    runGuarded(QStringLiteral("PlotCanvas"), [&] {
        const QPointF pos = event->position();
        if (event->buttons() & Qt::LeftButton) {
            const QPointF delta = pos - lastPos_;
            lastPos_ = pos;
            // More than 3 pixels from the press point, horizontal and vertical added, makes it a
            // drag: 2 right and 2 down is enough. The flag stays set until the next press, so
            // going back to the start does not turn the drag into a click. Panning does not wait
            // for this threshold.
            if ((pos - pressPos_).manhattanLength() > 3) moved_ = true;
            if (panning_) {
                setSceneTransform(scale(), translation() + delta);
            } else if (moved_ && (pressed_.kind == Hit::Kind::chapter || pressed_.kind == Hit::Kind::scene)) {
                moveNode(pressed_.id, delta);
            }
            return;
        }
        if (event->buttons() != Qt::NoButton) return PanZoomCanvas::mouseMoveEvent(event);
        const Hit hit = hitAt(pos);
        const QString id = hit.kind == Hit::Kind::none ? QString() : hit.id;
        const QString port = hit.kind == Hit::Kind::outputPort ? hit.id : QString();
        setCursor(hit.kind == Hit::Kind::none                                          ? Qt::ArrowCursor
                  : hit.kind == Hit::Kind::outputPort || hit.kind == Hit::Kind::button ? Qt::PointingHandCursor
                                                                                       : Qt::OpenHandCursor);
        // A card's buttons and port carry the card's id, so moving between them does not restart
        // the fade. The port is compared separately because its own highlight needs a repaint even
        // when the card stays the same.
        if (id != hoveredId_ || port != hoveredPort_) {
            const bool newCard = id != hoveredId_;
            hoveredId_ = id;
            hoveredPort_ = port;
            if (newCard && !id.isEmpty()) {
                hover_->stop();
                hover_->start();
            }
            update();
        }
    });
}

void PlotCanvas::mouseReleaseEvent(QMouseEvent* event) {
    runGuarded(QStringLiteral("PlotCanvas"), [&] {
        if (event->button() != Qt::LeftButton) return PanZoomCanvas::mouseReleaseEvent(event);
        // The press is cleared up front, so none of the returns below leaves an old one behind.
        const Hit pressed = pressed_;
        pressed_ = {};
        if (panning_) {
            panning_ = false;
            setCursor(Qt::ArrowCursor);
            return;
        }
        if (moved_) return;
        const Hit hit = hitAt(event->position());
        // A click counts only when press and release meet the same target. Pressing a scene's edit
        // button and letting go over its delete button does nothing.
        if (hit.kind != pressed.kind || hit.id != pressed.id || hit.button != pressed.button) return;
        if (hit.kind == Hit::Kind::scene) {
            // A tap opens the panel beside the card (a second tap keeps it open).
            overlayId_ = hit.id;
            // The panel gets its scene before it is placed, because placeOverlay reads the size
            // hint that follows from the content.
            overlayScene_ = findScene(chapters_, hit.id);
            if (overlayScene_) overlay_->setScene(*overlayScene_, data_.accent);
            placeOverlay();
            update();
            return;
        }
        runButton(hit);
    });
}

void PlotCanvas::wheelEvent(QWheelEvent* event) {
    runGuarded(QStringLiteral("PlotCanvas"), [&] {
        const QPoint steps = event->angleDelta();
        // One wheel notch is 120 in Qt's units and zooms by 1.1. Two notches give 1.21, a notch
        // back gives 1/1.1, and a fine step of 30 gives about 1.024, so equal turns up and down
        // cancel out.
        if (steps.y() != 0) zoomAbout(event->position(), std::pow(1.1, steps.y() / 120.0));
        event->accept();
    });
}

// QWidget has no handler of its own for native gestures, so the pinch is picked up here. Its value
// is the change since the last event: 0.05 zooms by 1.05.
bool PlotCanvas::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            runGuarded(QStringLiteral("PlotCanvas"), [&] { zoomAbout(gesture->position(), 1.0 + gesture->value()); });
            return true;
        }
    }
    return PanZoomCanvas::event(event);
}

// No move event follows once the pointer has left, so without this the last card would stay
// highlighted.
void PlotCanvas::leaveEvent(QEvent*) {
    runGuarded(QStringLiteral("PlotCanvas"), [&] {
        hoveredId_.clear();
        hoveredPort_.clear();
        update();
    });
}

void PlotCanvas::resizeEvent(QResizeEvent* event) {
    PanZoomCanvas::resizeEvent(event);
    runGuarded(QStringLiteral("PlotCanvas"), [&] {
        const QSize hint = controls_->sizeHint();
        // Keeps the controls 20 pixels from the right and bottom edges. At a width of 800 and a
        // hint of 40 they start at x = 740.
        controls_->setGeometry(width() - 20 - hint.width(), height() - 20 - hint.height(), hint.width(), hint.height());
        placeOverlay();
    });
}

void PlotCanvas::prepareScene(const QRectF& exposed) {
    // Text is laid out here, on the UI thread, once per card; the paint only reads it.
    for (const PlotChapter& chapter : chapters_) {
        const QString id = idText(chapter.id);
        // The culling margins, fonts, widths and line limits must match those in paintScene and
        // the card methods, which ask titles_ for the same text under the same id. The margin of 8
        // covers the ports, which stick out by 7.
        if (cardRect(id, true).adjusted(-8, -8, 8, 8).intersects(exposed))
            titles_.staticLines(id, text(chapter.title), chapterTitleFont(), kChapterWidth - 32, 2);
        if (chapter.scenes)
            for (const PlotScene& s : *chapter.scenes) {
                const QString sid = idText(s.id);
                if (cardRect(sid, false).intersects(exposed))
                    titles_.staticLines(sid, text(s.title), sceneTitleFont(), kSceneWidth - 28, 2);
            }
    }
}

void PlotCanvas::paintViewBackground(QPainter& painter, const QRect& exposed) {
    painter.fillRect(exposed, QColor(0x10, 0x12, 0x22));
}

// Paints from back to front: grid, connectors, chapter cards, scene cards. Errors are caught and
// reported here, so none gets out of the paint call.
void PlotCanvas::paintScene(QPainter& p, const QRectF& exposed) {
    try {
        // Grid lines inside the exposed part only.
        const double gridPen = 1 / std::max(scale(), 0.5);
        // Starts at the last grid line at or before the exposed edge, so lines keep their place on
        // the board however small the repainted part is. With a grid of 40, an edge at 95 would
        // start at 80.
        const double left = std::floor(std::max(0.0, exposed.left()) / kGrid) * kGrid;
        const double top = std::floor(std::max(0.0, exposed.top()) / kGrid) * kGrid;
        const double x0 = std::max(0.0, exposed.left()), x1 = std::min(kBoardWidth, exposed.right());
        const double y0 = std::max(0.0, exposed.top()), y1 = std::min(kBoardHeight, exposed.bottom());
        const QTransform device = p.deviceTransform();
        // The pixel path needs a transform made of shift and equal positive scaling only. Anything
        // else, such as a rotation, falls to the drawn lines below.
        if (device.type() <= QTransform::TxScale && device.m11() == device.m22() && device.m11() > 0) {
            // As filled one-pixel rectangles on whole device pixels, the colour thinned by the
            // pen's width when that is under a pixel: the same ink as the antialiased hairlines,
            // for a fraction of the cost of tracing them across the view on every frame.
            const double S = device.m11();
            QColor colour = tinted(TessarineColors::surface2, 0.08);
            // At scale 1 on a plain screen the pen is one pixel and the alpha stays 0.08. At scale
            // 0.25 the pen is 2 board units, half a pixel, so the alpha drops to 0.04.
            colour.setAlphaF(colour.alphaF() * std::min(1.0, gridPen * S));
            const QRect span = device.mapRect(QRectF(QPointF(x0, y0), QPointF(x1, y1))).toAlignedRect();
            p.save();
            // The device transform is the world transform followed by whatever else applies, such
            // as the screen's pixel ratio. Putting its inverse in front cancels all of it;
            // resetting the world transform alone would leave the rest in place.
            p.setWorldTransform(device.inverted() * p.worldTransform());  // now in device pixels
            p.setRenderHint(QPainter::Antialiasing, false);
            for (double x = left; x <= x1; x += kGrid)
                p.fillRect(QRect(int(std::floor(x * S + device.dx())), span.top(), 1, span.height()), colour);
            for (double y = top; y <= y1; y += kGrid)
                p.fillRect(QRect(span.left(), int(std::floor(y * S + device.dy())), span.width(), 1), colour);
            p.restore();
        } else {
            p.setPen(QPen(tinted(TessarineColors::surface2, 0.08), gridPen));
            for (double x = left; x <= x1; x += kGrid) p.drawLine(QPointF(x, y0), QPointF(x, y1));
            for (double y = top; y <= y1; y += kGrid) p.drawLine(QPointF(x0, y), QPointF(x1, y));
        }

        // Connectors, each culled by its bounds.
        p.setBrush(Qt::NoBrush);
        QPen chain(tinted(data_.accent, 0.75), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        QPen branch(tinted(data_.accent, 0.25), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        // Ids as text are kept per node: a frame converts none.
        for (std::size_t i = 0; i + 1 < chapters_.size(); ++i) {
            const auto a = layout_.positions.at(chapterIds_[i]);
            const auto b = layout_.positions.at(chapterIds_[i + 1]);
            if (!a || !b) continue;
            // The height of 90 is the centre of the ports, so the line runs from the output of one
            // card to the input of the next.
            const QPointF from = *a + QPointF(kChapterWidth, 90), to = *b + QPointF(0, 90);
            // Normalised because the next card may lie to the left or above, where the margin
            // would otherwise shrink the rectangle. The margin also gives a level line some
            // height; a rectangle without any intersects nothing.
            if (!QRectF(from, to).normalized().adjusted(-2, -2, 2, 2).intersects(exposed)) continue;
            p.setPen(chain);
            p.drawPath(orthogonal(from, to));
        }
        for (std::size_t i = 0; i < chapters_.size() && i < sceneIds_.size(); ++i) {
            const auto c = layout_.positions.at(chapterIds_[i]);
            if (!c) continue;
            // From the middle of the chapter's bottom edge to the middle of the scene's top edge.
            const QPointF from = *c + QPointF(kChapterWidth / 2, kChapterHeight);
            for (const QString& sceneId : sceneIds_[i]) {
                const auto sp = layout_.positions.at(sceneId);
                if (!sp) continue;
                const QPointF to = *sp + QPointF(kSceneWidth / 2, 0);
                if (!QRectF(from, to).normalized().adjusted(-2, -2, 2, 2).intersects(exposed)) continue;
                p.setPen(branch);
                p.drawPath(orthogonal(from, to));
            }
        }
        // Cards: chapters in chain order, then scenes chapter by chapter.
        for (std::size_t i = 0; i < chapters_.size(); ++i)
            if (cardRect(chapterIds_[i], true).adjusted(-8, -8, 8, 8).intersects(exposed))
                paintChapter(p, chapters_[i], i == 0);
        for (std::size_t c = 0; c < sortedScenes_.size(); ++c)
            for (std::size_t j = 0; j < sortedScenes_[c].size(); ++j)
                if (cardRect(sceneIds_[c][j], false).intersects(exposed)) paintSceneCard(p, sortedScenes_[c][j]);
    } catch (...) {
        reportError(QStringLiteral("PlotCanvas"), std::current_exception());
    }
}

void PlotCanvas::paintChapter(QPainter& p, const PlotChapter& chapter, bool first) const {
    const QString id = idText(chapter.id);
    const QRectF r = cardRect(id, true);
    const double hover = id == hoveredId_ ? hoverAmount_ : 0.0;
    // The hover amount blends the frame: border alpha goes from 0.12 through 0.20 halfway to 0.28,
    // and its width from 1 to 1.5.
    p.setPen(QPen(white(0.12 + 0.16 * hover), 1 + 0.5 * hover));
    p.setBrush(white(0.07 + 0.04 * hover));
    p.drawRoundedRect(r, 8, 8);
    const double x = r.left() + 16;
    p.setFont(captionFont());
    p.setPen(data_.accent.lighter(150));
    const QString number = QStringLiteral("#%1").arg(chapter.chapterNumber);
    p.drawText(QRectF(x, r.top() + 10, 40, 22), Qt::AlignVCenter | Qt::AlignLeft, number);
    const auto chip = bookChips_.constFind(id);
    if (chip != bookChips_.constEnd()) {
        const QFont f = plot_paint::font(9, QFont::Bold);
        const QString t = QFontMetricsF(f).elidedText(*chip, Qt::ElideRight, 120);
        // Placed after the measured width of the number, so a longer number such as #120 pushes
        // the chip along instead of running under it.
        plot_paint::drawChip(p, QPointF(x + QFontMetricsF(captionFont()).horizontalAdvance(number) + 8, r.top() + 12),
                             t, white(0.7), 0.12, f, 4, 18);
    }
    // Below half scale the small print is unreadable: cards keep their frame, title and ports.
    const bool detailed = scale() >= 0.5;
    const auto buttons = chapterButtons(r);
    const QString glyphs[] = {QStringLiteral("+"), QStringLiteral("\u270e"), QStringLiteral("\u25c8"),
                              QStringLiteral("\u2715")};
    p.setFont(buttonFont());
    for (std::size_t i = 0; detailed && i < buttons.size(); ++i) {
        p.setPen(i == 3 ? tinted(plot_paint::kDanger.lighter(160), 0.7) : white(0.4));
        p.drawText(buttons[i], Qt::AlignCenter, glyphs[i]);
    }
    p.setFont(chapterTitleFont());
    p.setPen(Qt::white);
    double y = r.top() + 40;
    // drawLines returns the y below the title, so the act label sits right under it whether the
    // title takes one line or two.
    y = plot_paint::drawLines(p, QPointF(x, y),
                              titles_.staticLines(id, text(chapter.title), chapterTitleFont(), kChapterWidth - 32, 2),
                              chapterTitleFont(), 22);
    if (detailed && chapter.actLabel && !chapter.actLabel->empty())
        plot_paint::drawChip(p, QPointF(x, y + 6), text(chapter.actLabel).toUpper(), data_.accent.lighter(150), 0.2,
                             plot_paint::font(9, QFont::Black), 4, 18);
    p.setPen(QPen(white(0.1), 1));
    p.drawLine(QPointF(r.left() + 12, r.bottom() - 34), QPointF(r.right() - 12, r.bottom() - 34));
    const int n = chapter.scenes ? int(chapter.scenes->size()) : 0;
    p.setFont(captionFont());
    p.setPen(white(0.5));
    p.drawText(QRectF(x, r.bottom() - 30, 200, 24), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("%1 SCENE%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("S")));
    // Ports: the input on the left (not on the first card), the output on the right.
    auto ring = [&](const QRectF& port, bool hot) {
        p.setPen(QPen(data_.accent, 2));
        p.setBrush(hot ? QColor(Qt::white) : QColor(0x10, 0x12, 0x22));
        p.drawEllipse(port);
        if (hot) {
            p.setPen(QPen(data_.accent, 1.5));
            p.drawLine(QPointF(port.center().x() - 3, port.center().y()),
                       QPointF(port.center().x() + 3, port.center().y()));
            p.drawLine(QPointF(port.center().x(), port.center().y() - 3),
                       QPointF(port.center().x(), port.center().y() + 3));
        }
    };
    // The mirror of outputPort on the left edge, at the same height, so incoming connectors end in
    // its centre.
    if (!first) ring(QRectF(r.left() - 7, r.top() + 83, 14, 14), false);
    ring(outputPort(r), hoveredPort_ == id);
}

// The selected look takes the place of the hover look, so the card whose panel is open does not
// change under the pointer.
void PlotCanvas::paintSceneCard(QPainter& p, const PlotScene& s) const {
    const QString id = idText(s.id);
    const QRectF r = cardRect(id, false);
    const bool selected = id == overlayId_;
    const double hover = id == hoveredId_ ? hoverAmount_ : 0.0;
    if (selected) {
        p.setPen(QPen(tinted(data_.accent, 0.6), 2));
        p.setBrush(tinted(data_.accent, 0.15));
    } else {
        p.setPen(QPen(white(0.10 + 0.14 * hover), 1));
        p.setBrush(white(0.06 + 0.04 * hover));
    }
    p.drawRoundedRect(r, 8, 8);
    const double x = r.left() + 14;
    plot_paint::drawDot(p, QPointF(x + 3, r.top() + 19), 6, QColor::fromRgba(plot_texts::statusColor(text(s.status))));
    if (scale() < 0.5) {
        // Below half scale: the frame, the status and the title.
        p.setPen(Qt::white);
        plot_paint::drawLines(p, QPointF(x, r.top() + 36),
                              titles_.staticLines(id, text(s.title), sceneTitleFont(), kSceneWidth - 28, 2),
                              sceneTitleFont(), 20);
        return;
    }
    p.setFont(captionFont());
    p.setPen(white(0.5));
    const QString head = QStringLiteral("SCENE %1").arg(s.sceneNumber);
    p.drawText(QRectF(x + 12, r.top() + 8, 90, 22), Qt::AlignVCenter | Qt::AlignLeft, head);
    if (s.beatTag)
        plot_paint::drawChip(
            p, QPointF(x + 20 + QFontMetricsF(captionFont()).horizontalAdvance(head), r.top() + 10),
            QFontMetricsF(plot_paint::font(9, QFont::Black)).elidedText(text(s.beatTag).toUpper(), Qt::ElideRight, 70),
            data_.accent.lighter(150), 0.15, plot_paint::font(9, QFont::Black), 4, 18);
    const auto buttons = sceneButtons(r);
    p.setFont(buttonFont());
    p.setPen(white(0.4));
    p.drawText(buttons[0], Qt::AlignCenter, QStringLiteral("\u270e"));
    p.setPen(plot_paint::kDanger.lighter(160));
    p.drawText(buttons[1], Qt::AlignCenter, QStringLiteral("\u2715"));
    p.setFont(sceneTitleFont());
    p.setPen(Qt::white);
    double y = r.top() + 36;
    plot_paint::drawLines(p, QPointF(x, y),
                          titles_.staticLines(id, text(s.title), sceneTitleFont(), kSceneWidth - 28, 2),
                          sceneTitleFont(), 20);
    p.setPen(QPen(white(0.1), 1));
    p.drawLine(QPointF(r.left() + 12, r.bottom() - 30), QPointF(r.right() - 12, r.bottom() - 30));
    p.setFont(captionFont());
    p.setPen(white(0.5));
    p.drawText(
        QRectF(x, r.bottom() - 28, 120, 24), Qt::AlignVCenter | Qt::AlignLeft,
        s.targetWordCount ? formatWords(*s.targetWordCount) + QStringLiteral(" WORDS") : QStringLiteral("\u2014"));
    if (s.povCharacter) {
        const QFont f = plot_paint::font(11);
        p.setFont(f);
        const QString pov = QFontMetricsF(f).elidedText(text(s.povCharacter), Qt::ElideRight, 100);
        // Measured after shortening, because the icon is placed from this width. For a name 60
        // wide the text starts 74 from the right edge and the icon spans 90 to 78, leaving a gap
        // of 4.
        const double w = QFontMetricsF(f).horizontalAdvance(pov);
        p.setPen(white(0.7));
        p.drawText(QRectF(r.right() - 14 - w, r.bottom() - 28, w, 24), Qt::AlignVCenter | Qt::AlignRight, pov);
        plot_paint::drawPerson(p, QRectF(r.right() - 30 - w, r.bottom() - 22, 12, 12), white(0.6));
    }
}

}  // namespace tessarine_studio
