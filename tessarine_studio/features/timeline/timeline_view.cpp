/*
 * Lays a timeline out, paints it on the pan-and-zoom canvas and turns mouse, keyboard and
 * screen-reader input into the callbacks for lane taps, event taps and moves. A new timeline, a
 * resize, a change of scale and a change of the main-row preference lead to rebuild, which
 * replaces layout_. Painting, hit tests and accessibility read that one layout, so they agree on
 * where an event is. Pointers into it last until the next rebuild, which is why a drag holds a
 * copy of its event and looks it up again by id. The mouse handlers and the long-press timer share
 * press_, which decides whether a press ends as a tap, a pan or a drag.
 */
#include "features/timeline/timeline_view.h"

#include "features/timeline/timeline_colors.h"
#include "features/timeline/timeline_provider.h"

#include "ui/theme/tessarine_colors.h"
#include "ui/theme/tessarine_theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

using tessarine_client::Timeline;
using tessarine_client::TimelineEvent;
namespace g = timeline_geometry;

namespace {

// One event as an accessible button; made when a screen reader first asks for it.
class TimelineEventAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TimelineEventAccessible(TimelineView* view, int index) : view_(view), index_(index) {}
    // The QPointer turns null when the view is destroyed, and the index is checked against the
    // current layout, so a screen reader that still holds this object gets empty answers instead
    // of reading a dead view.
    bool isValid() const override { return view_ && index_ < view_->accessibleEventCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return view_ ? QAccessible::queryAccessibleInterface(view_) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Description)) return {};
        return view_->accessibleEventLabel(index_);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        // The event's rectangle comes in view coordinates, while Qt expects screen coordinates
        // here. The zoom is already in the rectangle, so the corner is mapped and the size is
        // kept.
        const QRectF r = view_->accessibleEventRect(index_);
        return QRect(view_->mapToGlobal(r.topLeft().toPoint()), r.size().toSize());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override { return {}; }
    // Qt finds doAction through this cast. The class has two bases, so the pointer must be
    // converted to the action base before it becomes a void*; a plain this would point at the
    // wrong part of the object.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid()) view_->activateAccessibleEvent(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<TimelineView> view_;
    int index_;
};

// The canvas as a screen reader sees it: its children are the events, by the same running index as
// accessibleEvent, in place of the child widgets that QAccessibleWidget would list.
class TimelineViewAccessible final : public QAccessibleWidget {
public:
    explicit TimelineViewAccessible(TimelineView* view) : QAccessibleWidget(view, QAccessible::Graphic) {}
    TimelineView* view() const { return static_cast<TimelineView*>(widget()); }
    int childCount() const override { return view()->accessibleEventCount(); }
    QAccessibleInterface* child(int index) const override { return view()->accessibleEventChild(index); }
    // Comparing pointers works because accessibleEventChild returns the same registered object for
    // an index until the next rebuild. The search also creates the children it passes that were
    // not yet made.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i)
            if (view()->accessibleEventChild(i) == child) return i;
        return -1;
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? QStringLiteral("Timeline") : QAccessibleWidget::text(t);
    }
};

// Qt offers class names to each installed factory; null lets the next one try. The cast rests on
// the name match, so the text must stay equal to the class's full name with its namespace.
QAccessibleInterface* timelineAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("tessarine_studio::TimelineView") && object && object->isWidgetType())
        return new TimelineViewAccessible(static_cast<TimelineView*>(object));
    return nullptr;
}

QToolButton* zoomButton(QWidget* parent, const QString& glyph, const QString& tip, std::function<void()> run) {
    auto* b = new QToolButton(parent);
    b->setText(glyph);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    // Without focus of its own, a clicked button leaves the keyboard focus on the canvas, where
    // the Ctrl shortcuts are handled.
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; font-size: 16px; padding: 4px 8px; }"));
    QObject::connect(b, &QToolButton::clicked, parent, [run = std::move(run)] { run(); });
    return b;
}

}  // namespace

TimelineView::TimelineView(ProviderContainer& container, QWidget* parent)
    : PanZoomCanvas(parent), container_(container) {
    // The static initialiser runs once per process, with the first view, so later views do not
    // install the factory again.
    static const bool factory = [] {
        QAccessible::installFactory(timelineAccessibleFactory);
        return true;
    }();
    (void)factory;
    setObjectName(QStringLiteral("timeline-viewport"));
    // With the width formula in rebuild, these limits let the canvas range from 0.5 * 1080 + 120 =
    // 660 (or the view's width, if larger) to 10 * 1080 + 120 = 10920.
    setScaleLimits(0.5, 10.0);
    setBoundaryMargins(QMarginsF(80, 50, 80, 50));
    // Without tracking, Qt sends moves only while a button is down, and the hover mark would not
    // follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Timeline"));

    longPress_.setSingleShot(true);
    connect(&longPress_, &QTimer::timeout, this, [this] {
        // The timer decides only a press that is still undecided; once the pointer has moved far
        // enough to pan, or was released, its firing must change nothing.
        if (press_ != Press::pressed) return;
        press_ = Press::dragging;
        handleLongPressStart(pressPoint_);
        if (!dragEvent_) press_ = Press::panning;  // nothing under the finger: the press pans
    });

    controls_ = new QWidget(this);
    controls_->setObjectName(QStringLiteral("timeline-zoom-controls"));
    controls_->setAttribute(Qt::WA_StyledBackground);
    controls_->setStyleSheet(
        QStringLiteral("#timeline-zoom-controls { background: rgba(0,0,0,173); border-radius: 16px; }"));
    auto* row = new QHBoxLayout(controls_);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(0);
    row->addWidget(zoomButton(this, QStringLiteral("\u2212"), QStringLiteral("Zoom out"), [this] { zoomOut(); }));
    row->addWidget(zoomButton(this, QStringLiteral("\u2922"), QStringLiteral("Fit to view"), [this] { fitToView(); }));
    row->addWidget(zoomButton(this, QStringLiteral("+"), QStringLiteral("Zoom in"), [this] { zoomIn(); }));
    controls_->adjustSize();

    connect(this, &PanZoomCanvas::transformChanged, this, &TimelineView::handleTransform);
    // The preference is read before listening, so the first rebuild already has it. The callback
    // skips an equal value because a rebuild resolves the whole layout again.
    showMainRow_ = container_.read(timelineShowMainRowProvider);
    mainRowSubscription_ = container_.listen(timelineShowMainRowProvider, [this](const bool*, const bool& value) {
        if (value == showMainRow_) return;
        showMainRow_ = value;
        rebuild();
    });
}

// The event interfaces have no QObject behind them, so Qt cannot tie their life to the view; they
// must be deleted here by their ids.
TimelineView::~TimelineView() { dropAccessibleChildren(); }

void TimelineView::setTimeline(std::shared_ptr<const Timeline> timeline) {
    timeline_ = std::move(timeline);
    rebuild();
}

// Each callback may be empty: it is tested before the call, and the gesture then reports nothing.
void TimelineView::setCallbacks(LaneTap onLaneTap, EventTap onEventTap, EventMoved onEventMoved) {
    onLaneTap_ = std::move(onLaneTap);
    onEventTap_ = std::move(onEventTap);
    onEventMoved_ = std::move(onEventMoved);
}

QSize TimelineView::sizeHint() const { return QSize(1200, int(std::ceil(sceneSize().height()))); }

// The accessible children go first, since they stand for indexes in the layout that is about to be
// replaced. Without a timeline there is nothing to resolve, and the scene stays as it is.
void TimelineView::rebuild() {
    dropAccessibleChildren();
    if (!timeline_) return;
    const double offered = width() > 0 ? width() : 1200;
    // The canvas fills the view but does not shrink below the zoomed width. In a view 900 wide,
    // zoom 1 gives max(900, 1200) = 1200 and zoom 2 gives 2280; a view 1500 wide at zoom 1 gives
    // 1500, with an axis of 1380.
    const double canvasWidth = std::max(offered, zoom_ * 1080 + 120);
    try {
        // The old layout is passed in as well, and it stays alive during the call because layout_
        // is assigned only after resolve returns.
        layout_ = TimelineResolvedLayout::resolve(
            timeline_, timelineScaleFor(*timeline_), showMainRow_, canvasWidth - 120,
            timelineColorHex(currentTheme().colorScheme.primary),
            [this](const QString& t) { return metrics_.axisLabelWidth(t); },
            [this](const QString& t) { return metrics_.eventLabelSize(t); }, layout_.get());
        problem_.clear();
    } catch (const std::exception& e) {
        // The editor checks the record first; this only keeps a bad record from reaching paint.
        layout_.reset();
        // From here a null layout_ makes hit tests, gestures and accessibility answer with
        // nothing, and paintScene draws this message instead.
        problem_ = QString::fromUtf8(e.what());
    }
    const double canvasHeight = layout_ ? layout_->contentHeight() + 142 : 142;
    setSceneSize(QSizeF(canvasWidth, canvasHeight));
    // Rebuild also runs inside resizeEvent. Calling updateGeometry without a changed height would
    // ask the parent for a new layout pass on each resize.
    if (minimumHeight() != int(std::ceil(canvasHeight))) {
        setMinimumHeight(int(std::ceil(canvasHeight)));
        updateGeometry();
    }
    update();
}

void TimelineView::handleTransform() {
    // Panning changes the transform but not the scale, so it needs no new layout. zoom_ is set
    // before rebuild, which reads it; a further signal at the same scale then stops at this test.
    if (scale() != zoom_) {
        zoom_ = scale();
        rebuild();
    }
}

// The buttons are placed in view coordinates, 12 pixels from the left and bottom edges, so they
// stay put while the scene pans and zooms beneath them.
void TimelineView::layoutZoomControls() {
    controls_->adjustSize();
    controls_->move(12, height() - 12 - controls_->height());
    controls_->raise();
}

void TimelineView::resizeEvent(QResizeEvent* event) {
    PanZoomCanvas::resizeEvent(event);
    layoutZoomControls();
    // The view's width is part of the canvas width, so a resize needs a new layout and not just a
    // repaint.
    rebuild();
}

void TimelineView::showEvent(QShowEvent* event) {
    PanZoomCanvas::showEvent(event);
    layoutZoomControls();
    // Focus is taken on the first show alone; when the view is hidden and shown again, the focus
    // stays where the user left it.
    if (!focusedOnce_) {
        focusedOnce_ = true;
        setFocus(Qt::OtherFocusReason);
    }
}

void TimelineView::paintViewBackground(QPainter& painter, const QRect& exposed) {
    painter.fillRect(exposed, Qt::white);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 13), 1));
    // The half-pixel inset puts the one-pixel border on pixel centres, so its straight sides stay
    // sharp under antialiasing. Save and restore keep the pen and the hint from leaking into later
    // painting.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.restore();
}

void TimelineView::paintScene(QPainter& painter, const QRectF& exposed) {
    if (!layout_) {
        if (!problem_.isEmpty()) {
            painter.setPen(TessarineColors::inkBlack);
            painter.drawText(QRectF(QPointF(0, 0), sceneSize()), Qt::AlignCenter | Qt::TextWordWrap, problem_);
        }
        return;
    }
    // The layout does not change during a drag; the dragged event's id and its provisional range
    // go to the painter beside it.
    TimelinePaintState state{layout_, currentTheme().colorScheme.primary, hover_,
                             dragEvent_ ? std::optional(dragEvent_->id) : std::nullopt, dragRange_};
    paintTimeline(painter, state, sceneSize(), exposed, metrics_);
}

QImage TimelineView::renderCanvas(double pixelRatio) { return renderScene(pixelRatio, Qt::white); }

// ---- hit tests ----

const TimelineResolvedLane* TimelineView::laneAt(const QPointF& p) const {
    if (!layout_) return nullptr;
    if (p.x() < g::kAxisInset || p.x() > g::kAxisInset + layout_->axisWidth()) return nullptr;
    // Lane tops count from below the axis band, so the band is taken off first. Both edges of a
    // lane count as inside, and where two lanes touch the upper entry in the list wins.
    const double y = p.y() - g::kAxisBand;
    for (const auto& lane : layout_->lanes())
        if (y >= lane.top && y <= lane.top + lane.height) return &lane;
    return nullptr;
}

// Searches from the last lane and event back, so where hit rectangles overlap the later one wins.
// QRectF::contains includes the edges; the extra tests leave out the right and bottom ones. With
// rectangles spanning 100 to 150 and 150 to 200, x = 150 belongs to the second.
const TimelineResolvedEvent* TimelineView::eventAt(const QPointF& p) const {
    if (!layout_) return nullptr;
    const auto& lanes = layout_->lanes();
    for (auto lane = lanes.rbegin(); lane != lanes.rend(); ++lane)
        for (auto e = lane->events.rbegin(); e != lane->events.rend(); ++e)
            if (e->hitRect.contains(p) && p.x() < e->hitRect.right() && p.y() < e->hitRect.bottom()) return &*e;
    return nullptr;
}

// Needs a layout: the callers here test layout_ first. The clamp maps a point left or right of the
// axis to its start or end; on an axis 1080 wide, 270 past the inset gives the fraction 0.25.
TimelineCoordinate TimelineView::coordinateAt(double x) const {
    const double fraction = std::clamp((x - g::kAxisInset) / layout_->axisWidth(), 0.0, 1.0);
    return layout_->scale().coordinateForFraction(fraction);
}

// Building a range can throw. Null then means the event cannot be dragged, and no exception
// escapes into Qt's event handling.
std::optional<TimelineRange> TimelineView::rangeFor(const TimelineResolvedEvent& e) const {
    try {
        return TimelineRange(e.start, e.end);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// ---- gestures ----

void TimelineView::handleTap(const QPointF& viewPoint) {
    if (!layout_) return;
    const QPointF p = mapToScene(viewPoint);
    // Events lie inside lanes, so they are tested first; otherwise a click on an event would count
    // as a click on its lane.
    if (const auto* e = eventAt(p)) {
        if (onEventTap_) onEventTap_(*e->event);
        return;
    }
    if (const auto* lane = laneAt(p))
        if (onLaneTap_) onLaneTap_(coordinateAt(p.x()), lane->id);
}

void TimelineView::handleHover(const QPointF& viewPoint) {
    if (dragEvent_ || !layout_) return;
    const QPointF p = mapToScene(viewPoint);
    const auto* lane = laneAt(p);
    if (lane && !eventAt(p)) {
        // The mark follows the pointer sideways but snaps vertically: to the first row's centre,
        // or to 8 above the bottom of a lane without rows. The axis band is added to turn a lane
        // offset into a canvas position.
        const double y = lane->rowCount > 0 ? lane->top + g::kAxisBand + g::kLaneHeader + g::kRowCentre
                                            : lane->top + g::kAxisBand + lane->height - 8;
        hover_ = QPointF(p.x(), y);
        update();
    } else if (hover_) {
        hover_.reset();
        update();
    }
}

void TimelineView::handleLongPressStart(const QPointF& viewPoint) {
    if (!layout_) return;
    const auto* e = eventAt(mapToScene(viewPoint));
    if (!e) return;
    const auto range = rangeFor(*e);
    if (!range) return;
    // A copy, not the pointer: a rebuild during the drag replaces the layout that e points into.
    dragEvent_ = *e->event;
    dragRange_ = range;
    update();
}

void TimelineView::handleLongPressMove(const QPointF& viewPoint) {
    if (!dragEvent_ || !layout_) return;
    const auto* resolved = layout_->findEvent(dragEvent_->id);
    if (!resolved) return;  // the timeline changed under the drag
    // Each move starts from the event's laid-out range, not from the last dragRange_, so the
    // result depends on the pointer's present position alone and steps do not add up.
    const auto range = rangeFor(*resolved);
    if (!range) return;
    try {
        dragRange_ = layout_->scale().moveRangePreservingDuration(*range, coordinateAt(mapToScene(viewPoint).x()));
    } catch (const std::exception&) {
        // An event longer than the whole timeline cannot move; it stays where it is.
    }
    update();
}

// The drag state is cleared before the callback runs, so isDragging is already false if the
// callback sets a new timeline. The explicit resets are needed because a moved-from optional still
// counts as holding a value.
void TimelineView::handleLongPressEnd() {
    auto event = std::move(dragEvent_);
    auto range = std::move(dragRange_);
    dragEvent_.reset();
    dragRange_.reset();
    update();
    if (!event || !range || !layout_) return;
    const auto* resolved = layout_->findEvent(event->id);
    // An event that is gone from the layout, or whose start did not change, reports no move; a
    // long press released in place therefore edits nothing.
    if (!resolved || range->start() == resolved->start) return;
    if (onEventMoved_) onEventMoved_(*event, range->start());
}

void TimelineView::keyPressEvent(QKeyEvent* event) {
    // The mask drops the keypad flag, so Ctrl with the keypad's minus or 0 works too. Ctrl
    // together with Shift, Alt or Meta does not match and goes to the base class.
    const auto mods =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::ControlModifier) {
        switch (event->key()) {
            case Qt::Key_Equal:
                zoomIn();
                event->accept();
                return;
            case Qt::Key_Minus:
                zoomOut();
                event->accept();
                return;
            case Qt::Key_0:
                fitToView();
                event->accept();
                return;
            default:
                break;
        }
    }
    PanZoomCanvas::keyPressEvent(event);
}

void TimelineView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        PanZoomCanvas::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // The press is still undecided: moving far enough makes it a pan, holding still makes it a
    // drag, and an early release makes it a tap.
    press_ = Press::pressed;
    pressPoint_ = lastPoint_ = event->position();
    longPress_.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    event->accept();
}

void TimelineView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    switch (press_) {
        case Press::pressed:
            // Small jitter must not cancel a tap or a long press. lastPoint_ advances during the
            // jitter as well, so the pan begins with the latest step: pressed at x = 100, moved to
            // 104, then to 112 with a threshold of 10, it pans by 8, not 12.
            if ((pos - pressPoint_).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance()) {
                longPress_.stop();
                press_ = Press::panning;
                panBy(pos - lastPoint_);
            }
            break;
        case Press::panning:
            panBy(pos - lastPoint_);
            break;
        case Press::dragging:
            handleLongPressMove(pos);
            break;
        case Press::none:
            handleHover(pos);
            PanZoomCanvas::mouseMoveEvent(event);
            break;
    }
    lastPoint_ = pos;
}

void TimelineView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        PanZoomCanvas::mouseReleaseEvent(event);
        return;
    }
    longPress_.stop();
    const Press was = press_;
    // Reset before the handlers run, because a callback may open a dialog with its own event loop,
    // and mouse events arriving then must not find an old press. A finished pan reports nothing.
    press_ = Press::none;
    if (was == Press::pressed) handleTap(event->position());
    else if (was == Press::dragging) handleLongPressEnd();
    event->accept();
}

void TimelineView::leaveEvent(QEvent* event) {
    if (hover_) {
        hover_.reset();
        update();
    }
    PanZoomCanvas::leaveEvent(event);
}

// ---- accessibility ----

const TimelineResolvedEvent* TimelineView::accessibleEvent(int index, const TimelineResolvedLane** laneOut) const {
    // Finds an event by its running index over all lanes, taking off each lane's count in turn.
    // With lanes of 3, 0 and 2 events, index 4 becomes 1 at the third lane, its second event. On
    // failure laneOut is left untouched.
    if (!layout_ || index < 0) return nullptr;
    for (const auto& lane : layout_->lanes()) {
        if (index < int(lane.events.size())) {
            if (laneOut) *laneOut = &lane;
            return &lane.events[std::size_t(index)];
        }
        index -= int(lane.events.size());
    }
    return nullptr;
}

int TimelineView::accessibleEventCount() const {
    if (!layout_) return 0;
    int n = 0;
    for (const auto& lane : layout_->lanes()) n += int(lane.events.size());
    return n;
}

QString TimelineView::accessibleEventLabel(int index) const {
    const TimelineResolvedLane* lane = nullptr;
    const auto* e = accessibleEvent(index, &lane);
    return e ? timelineAccessibilityLabel(*layout_, *lane, *e) : QString();
}

std::vector<QString> TimelineView::accessibleEventLabels() const {
    std::vector<QString> out;
    for (int i = 0, n = accessibleEventCount(); i < n; ++i) out.push_back(accessibleEventLabel(i));
    return out;
}

QRectF TimelineView::accessibleEventRect(int index) const {
    const auto* e = accessibleEvent(index);
    return e ? sceneTransform().mapRect(e->hitRect) : QRectF();
}

void TimelineView::activateAccessibleEvent(int index) {
    if (const auto* e = accessibleEvent(index))
        if (onEventTap_) onEventTap_(*e->event);
}

QAccessibleInterface* TimelineView::accessibleEventChild(int index) {
    if (index < 0 || index >= accessibleEventCount()) return nullptr;
    // After a rebuild the list is empty and is refilled with zeros, one per event. Zero means not
    // made yet, as Qt does not hand out 0 as an id.
    if (accessibleChildren_.size() != std::size_t(accessibleEventCount()))
        accessibleChildren_.assign(std::size_t(accessibleEventCount()), 0);
    unsigned& id = accessibleChildren_[std::size_t(index)];
    // Registering hands the object to Qt's cache; it lives until dropAccessibleChildren deletes it
    // by its id.
    if (id == 0) id = QAccessible::registerAccessibleInterface(new TimelineEventAccessible(this, index));
    return QAccessible::accessibleInterface(id);
}

void TimelineView::dropAccessibleChildren() {
    for (unsigned id : accessibleChildren_)
        if (id != 0) QAccessible::deleteAccessibleInterface(id);
    accessibleChildren_.clear();
}

}  // namespace tessarine_studio
