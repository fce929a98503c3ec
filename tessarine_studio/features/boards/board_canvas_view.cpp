/*
 * Draws the board and turns mouse and key input into calls on the canvas model, which holds the
 * selection, the transform and the operations on the elements. Changes come back by two callbacks:
 * a model change marks the element index stale and queues a measurement of the cards, a view
 * change takes over the transform, places the overlay widgets and repaints. For a frame,
 * prepareScene has to run before paintScene, because it collects the exposed elements that
 * paintScene draws. Card pictures and tiles of connection lines are kept between frames and
 * compared with what they were made from. Dialogs, uploads and link previews run as coroutines
 * that hold a guarded pointer to the view and test it before they touch the model.
 */
#include "features/boards/board_canvas_view.h"

#include "core/state/guarded.h"
#include "ui/components/material_icon.h"
#include "ui/components/menu_text.h"

#include "material_icons.h"

#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <QTextDocument>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

namespace tessarine_studio {

namespace {

// The side of an index cell in board units. An element is listed under every cell its rectangle
// touches: one at x = 500 and 250 wide spans floor(500 / 512) = 0 to floor(750 / 512) = 1, so it
// stands in two columns.
constexpr double kCell = 512;
// Kept free on all sides of a card's content: a card 250 wide leaves 226 for its text.
constexpr double kInset = 12;
constexpr double kCardPad = 1;     // room for the border's antialiased edge
constexpr double kShadowDrop = 4;  // the shadow lies this far below the card
const QColor kBackground(0x14, 0x18, 0x38);
const QColor kHint(0x9C, 0xA0, 0xC0);

// Packs two signed cell numbers into one key, x in the upper 32 bits. The offset makes numbers
// down to -1,000,000 non-negative, so cell (0, -1) becomes the halves 1,000,000 and 999,999. The
// connection tiles use the same packing, and paintConnectionTiles takes it apart with the same
// offset, so the two places have to change together.
quint64 cellKey(int cx, int cy) {
    return (static_cast<quint64>(static_cast<quint32>(cx + 1'000'000)) << 32) | static_cast<quint32>(cy + 1'000'000);
}

// fromRgba keeps the alpha byte of 0xAARRGGBB; the QColor constructor that takes a QRgb would drop
// it and make the colour opaque.
QColor argb(std::uint32_t v) { return QColor::fromRgba(v); }

// Works on its own copy, so the caller's colour keeps its alpha.
QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// The zoom step a card body is rendered at: half powers of two, so a zoom gesture re-renders
// a body a few times, not on every frame.
double zoomStep(double scale) { return std::pow(2.0, std::ceil(std::log2(std::max(scale, 0.05)) * 2) / 2); }

// Both inner control points sit at the horizontal middle, so the curve leaves and arrives level.
// From (0, 0) to (200, 100) they are (100, 0) and (100, 100). visibleConnectionRuns builds the
// same curve for finished links; with different control points the line being pulled would change
// shape when it is dropped.
QPainterPath connectionPath(QPointF s, QPointF e) {
    QPainterPath path(s);
    const double m = s.x() + (e.x() - s.x()) / 2;
    path.cubicTo(QPointF(m, s.y()), QPointF(m, e.y()), e);
    return path;
}

// An icon glyph drawn straight from the icon font: card bodies are rendered off the UI thread,
// where QIcon's pixmaps may not be made.
void paintGlyph(QPainter* p, const QString& name, int pixelSize, const QColor& color, const QRect& box) {
    // Named, not a temporary: the string_view passed to glyphText points into these bytes.
    const QByteArray text = name.toLatin1();
    // The caller's font and pen come back at restore. layoutCard depends on it, since it derives
    // its next font from the painter's font right after drawing a glyph.
    p->save();
    p->setFont(tessarine_icons::iconFont(pixelSize));
    p->setPen(color);
    p->drawText(box, Qt::AlignCenter,
                tessarine_icons::glyphText(std::string_view(text.constData(), std::size_t(text.size()))));
    p->restore();
}

// The part of the segment from `a` to `b` inside `r`, none when it misses `r`.
std::optional<std::pair<QPointF, QPointF>> clipSegment(QPointF a, QPointF b, const QRectF& r) {
    // The kept part of the segment as a range of t, 0 at `a` and 1 at `b`. Each edge can only
    // narrow it, and once the range is empty the segment misses the rectangle.
    double t0 = 0, t1 = 1;
    const QPointF d = b - a;
    // Each edge as p * t <= q.
    const double p[] = {-d.x(), d.x(), -d.y(), d.y()};
    // Left, right, top and bottom, in the order of p. For a = (0, 5), b = (10, 5) and an x range
    // of 2 to 6, the first two edges give -2 / -10 = 0.2 and 6 / 10 = 0.6, so (2, 5) to (6, 5) is
    // kept.
    const double q[] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int k = 0; k < 4; ++k) {
        // Parallel to this edge, where the division below would be by zero: the segment is either
        // wholly outside it or not limited by it.
        if (p[k] == 0) {
            if (q[k] < 0) return std::nullopt;
            continue;
        }
        const double t = q[k] / p[k];
        // With a negative p the segment enters across this edge and the start moves up; with a
        // positive one it leaves and the end moves down.
        if (p[k] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return std::nullopt;
    }
    // An end that was not cut is returned exactly as given, not computed again:
    // visibleConnectionRuns compares the ends for equality to see whether two pieces join.
    return std::pair(t0 > 0 ? a + t0 * d : a, t1 < 1 ? a + t1 * d : b);
}

// The parts of a connection's curve that can show in `area`, as polylines flat to `tolerance`.
// Stroking the whole curve made the raster engine trace every pixel of links that cross the
// board, however little of them was in view; sub-curves whose control points lie outside the area
// are dropped unsplit.
std::vector<QPolygonF> visibleConnectionRuns(QPointF s, QPointF e, const QRectF& area, double tolerance) {
    std::vector<QPolygonF> runs;
    // True while the last run ends exactly where the next piece of the curve begins. A dropped or
    // cut piece clears it, so the next visible piece starts a run of its own.
    bool open = false;
    auto visit = [&](auto&& self, QPointF p0, QPointF p1, QPointF p2, QPointF p3, int depth) -> void {
        // A cubic curve never leaves the box around its four control points, so a box outside the
        // area proves that nothing of this piece can show.
        const double left = std::min({p0.x(), p1.x(), p2.x(), p3.x()}),
                     right = std::max({p0.x(), p1.x(), p2.x(), p3.x()});
        const double top = std::min({p0.y(), p1.y(), p2.y(), p3.y()}),
                     bottom = std::max({p0.y(), p1.y(), p2.y(), p3.y()});
        if (right < area.left() || left > area.right() || bottom < area.top() || top > area.bottom()) {
            open = false;
            return;
        }
        // Flat when both inner control points lie within the tolerance of the chord's thirds.
        const QPointF d1 = p1 - (2 * p0 + p3) / 3, d2 = p2 - (p0 + 2 * p3) / 3;
        // Control points exactly on the chord's thirds give a straight line. Squared distances are
        // compared with the squared tolerance, which spares a square root for each piece.
        const double flat = std::max(QPointF::dotProduct(d1, d1), QPointF::dotProduct(d2, d2));
        // The depth limit ends the splitting when rounding at large coordinates keeps a piece from
        // ever counting as flat.
        if (flat <= tolerance * tolerance || depth >= 24) {
            // A flat stretch can still be long (the middle of a link is nearly straight): only its
            // part in the area is kept, or the stroker walks every pixel of it.
            const auto clipped = clipSegment(p0, p3, area);
            if (!clipped) {
                open = false;
                return;
            }
            // A piece that follows on adds only its end point, so joined pieces are stroked as one
            // line. The connection pen is translucent, and separate strokes would show darker
            // spots where they overlap.
            if (!open || clipped->first != p0) {
                runs.emplace_back();
                runs.back() << clipped->first;
            }
            runs.back() << clipped->second;
            // Stays open only when the end was not cut off; otherwise the curve leaves the area
            // here and the next piece begins elsewhere.
            open = clipped->second == p3;
            return;
        }
        // Halves the curve by repeated midpoints. `mid` lies on the curve and is passed on
        // unchanged as the end of the first half and the start of the second, which lets the
        // equality test above join them.
        const QPointF a = (p0 + p1) / 2, b = (p1 + p2) / 2, c = (p2 + p3) / 2;
        const QPointF ab = (a + b) / 2, bc = (b + c) / 2, mid = (ab + bc) / 2;
        // The first half has to be visited before the second: runs grow in one direction, from `s`
        // to `e`.
        self(self, p0, a, ab, mid, depth + 1);
        self(self, mid, bc, c, p3, depth + 1);
    };
    // The same control points as in connectionPath.
    const double m = s.x() + (e.x() - s.x()) / 2;
    visit(visit, s, QPointF(m, s.y()), QPointF(m, e.y()), e, 0);
    return runs;
}

// Takes the stored size, so a connection's end follows the model's rectangle and needs no rendered
// card body.
QPointF centreOf(const CanvasElement& e) { return e.position + QPointF(e.size.width() / 2, e.size.height() / 2); }

}  // namespace

BoardCanvasView::BoardCanvasView(ResearchBoardContent& content, std::function<void(ResearchBoardContent&)> onChanged,
                                 BoardCanvasServices services, QWidget* parent)
    : PanZoomCanvas(parent),
      model_(content,
             [this](ResearchBoardContent& c) {
                 // The index is marked stale before the outside callback runs, so a hit test made
                 // from there already sees the changed elements.
                 onModelChanged();
                 if (onChanged_) onChanged_(c);
             }),
      services_(std::move(services)),
      onChanged_(std::move(onChanged)),
      images_(new PictureLoader(this)) {
    setSceneSize(QSizeF(kBoardExtent, kBoardExtent));
    setScaleLimits(kBoardMinZoom, kBoardMaxZoom);
    setBoundaryMargins(QMarginsF(1e7, 1e7, 1e7, 1e7));
    setFocusPolicy(Qt::StrongFocus);
    // Move events are needed without a pressed button too: the line of a connection being made
    // follows the pointer.
    setMouseTracking(true);
    setAcceptDrops(false);
    connect(this, &PanZoomCanvas::transformChanged, this, [this] {
        // The transform lives both here and in the model, and each side tells the other of a
        // change. syncing_ marks a transfer under way, so the echo from the receiving side is
        // ignored and the two do not call each other endlessly.
        if (syncing_) return;
        syncing_ = true;
        model_.setTransform(scale(), translation());
        syncing_ = false;
    });
    connect(images_, &PictureLoader::changed, this, [this] {
        // body() compares text, properties, width, zoom step and stored height, and none of these
        // changes when a picture arrives. The card pictures are therefore dropped here, and the
        // cards measured again because a loaded picture can change their height.
        bodies_.clear();
        scheduleMeasure();
        update();
    });

    noteEditor_ = new QPlainTextEdit(this);
    noteEditor_->hide();
    noteEditor_->setStyleSheet(
        QStringLiteral("QPlainTextEdit{background:#262A4A;color:white;border:2px solid #7C83FD;border-radius:8px;}"));
    connect(noteEditor_, &QPlainTextEdit::textChanged, this, [this] {
        // While the id is empty, the change comes from syncOverlays filling the field and is not
        // an edit by the user.
        if (!noteEditorId_) return;
        // Copied, so the preview is asked for the right note whatever the edit does to
        // noteEditorId_.
        const QString id = *noteEditorId_;
        if (auto url = model_.setNoteText(id, noteEditor_->toPlainText())) startPreview(id, *url);
    });
    titleEditor_ = new QLineEdit(this);
    titleEditor_->hide();
    titleEditor_->setAlignment(Qt::AlignCenter);
    titleEditor_->setStyleSheet(
        QStringLiteral("QLineEdit{background:#20244A;color:white;border:none;font-weight:bold;}"));
    // textEdited is sent for typing but not for setText, so filling the field in syncOverlays does
    // not write the title back to the model.
    connect(titleEditor_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The field belongs to one group and writes only that group's title.
        if (titleEditorId_) model_.setGroupTitle(*titleEditorId_, text);
        update();
    });

    // Starts empty and hidden; syncOverlays fills it for the selected element and places it.
    toolbar_ = new QFrame(this);
    toolbar_->setObjectName(QStringLiteral("boardSelectionToolbar"));
    toolbar_->setStyleSheet(
        QStringLiteral("#boardSelectionToolbar{background:rgba(0,0,0,204);border-radius:12px;}"
                       "QToolButton{border:none;padding:4px;color:white;}"));
    new QHBoxLayout(toolbar_);
    toolbar_->layout()->setContentsMargins(4, 2, 4, 2);
    toolbar_->hide();

    zoomControls_ = new QFrame(this);
    zoomControls_->setObjectName(QStringLiteral("boardZoomControls"));
    zoomControls_->setStyleSheet(
        QStringLiteral("#boardZoomControls{background:rgba(0,0,0,153);border-radius:20px;"
                       "border:0.5px solid rgba(255,255,255,31);}QToolButton{border:none;padding:8px 10px;}"));
    auto* zoomRow = new QHBoxLayout(zoomControls_);
    zoomRow->setContentsMargins(0, 0, 0, 0);
    const QColor iconColor = withAlpha(Qt::white, 178);
    // The two factors undo each other, 0.8 * 1.25 = 1, so a step out and a step in lead back to
    // the same scale as long as no zoom limit is reached.
    const std::tuple<const char*, const char*, std::function<void()>> zoomButtons[] = {
        {"remove", "Zoom out", [this] { model_.zoomBy(0.8); }},
        {"fit_screen", "Fit to view", [this] { model_.fitToView(); }},
        {"add", "Zoom in", [this] { model_.zoomBy(1.25); }}};
    for (const auto& [icon, tip, action] : zoomButtons) {
        auto* b = new QToolButton(zoomControls_);
        b->setIcon(materialIcon(QLatin1String(icon), 16, iconColor));
        b->setToolTip(QLatin1String(tip));
        b->setAccessibleName(QLatin1String(tip));
        connect(b, &QToolButton::clicked, this, action);
        zoomRow->addWidget(b);
    }
    // Sized here, because resizeEvent places the bar by its height.
    zoomControls_->adjustSize();

    // Set only now that the editors and the toolbar exist: onViewChanged leads to syncOverlays,
    // which uses them all.
    model_.onViewChanged = [this] { onViewChanged(); };
    // Frames that do not fit their members are corrected once the view exists.
    QTimer::singleShot(0, this, [this] {
        model_.settleGroupFramesOnOpen();
        scheduleMeasure();
    });
    scheduleMeasure();
}

BoardCanvasView::~BoardCanvasView() = default;

QColor BoardCanvasView::primary() const { return argb(model_.primaryColor); }

// Needs no new index, measurement or card pictures: elements that do not match are dimmed by the
// painter's opacity when they are drawn.
void BoardCanvasView::setSearchQuery(const QString& query) {
    model_.searchQuery = query;
    update();
}

// The methods that add elements go through the model and leave the index alone; the model's change
// callback marks it stale.
void BoardCanvasView::addNoteAtOrigin() { model_.addElement(ElementType::text, QPointF(0, 0)); }
void BoardCanvasView::addGroupAtOrigin() { model_.addElement(ElementType::group, QPointF(0, 0)); }
void BoardCanvasView::addImage(std::optional<QPointF> p, const QString& url) { model_.addImageElement(p, url); }
void BoardCanvasView::addShape(const QString& shape, std::optional<QPointF> p) { model_.addShapeElement(shape, p); }
void BoardCanvasView::addEntityLink(const EntityLinkTarget& t, std::optional<QPointF> p) {
    model_.addEntityLinkElement(t, p);
}

// Only marks and queues. The index is rebuilt at the next paint or hit test, so several changes in
// a row cost one rebuild, and the measurement waits for the event loop.
void BoardCanvasView::onModelChanged() {
    indexDirty_ = true;
    scheduleMeasure();
}

// The transform has to come first: syncOverlays places the editors and the toolbar with
// mapFromScene and scale(), which would still give the old positions.
void BoardCanvasView::onViewChanged() {
    syncTransformFromModel();
    syncOverlays();
    update();
    Q_EMIT modelRepainted();
}

// The model's half of the exchange described at the constructor's transformChanged handler, behind
// the same flag.
void BoardCanvasView::syncTransformFromModel() {
    if (syncing_) return;
    syncing_ = true;
    setSceneTransform(model_.scale(), model_.translation());
    syncing_ = false;
}

void BoardCanvasView::resizeEvent(QResizeEvent* event) {
    PanZoomCanvas::resizeEvent(event);
    // The model has no widget to ask, so it is told the size before the overlays are placed.
    model_.setViewSize(size());
    zoomControls_->move(16, height() - zoomControls_->height() - 16);
    syncOverlays();
}

// ---- index and measurement ----

void BoardCanvasView::rebuildIndex() {
    // Both tables hold positions in the element list, so an insertion or removal makes them wrong.
    // onModelChanged sets the flag, and this is called before each use, which makes an unchanged
    // board cost one test.
    if (!indexDirty_) return;
    indexDirty_ = false;
    cells_.clear();
    indexById_.clear();
    const auto& list = model_.content().elements;
    indexById_.reserve(qsizetype(list.size()));
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        // With two elements of the same id the first one counts.
        if (!indexById_.contains(list[i].id)) indexById_.insert(list[i].id, i);
        // Cards are listed by the rectangle they are drawn at, which can be larger than the stored
        // one.
        const QRectF r = list[i].isCard() ? cardRect(list[i]) : elementRect(list[i]);
        // floor, not a plain cast: x = -10 belongs to cell -1, while a cast rounds toward zero and
        // would put it into cell 0 with x = 10.
        const int x0 = static_cast<int>(std::floor(r.left() / kCell)),
                  x1 = static_cast<int>(std::floor(r.right() / kCell));
        const int y0 = static_cast<int>(std::floor(r.top() / kCell)),
                  y1 = static_cast<int>(std::floor(r.bottom() / kCell));
        // Elements are added in list order, so each cell's positions ascend. elementAt relies on
        // this to find the topmost element.
        for (int cx = x0; cx <= x1; ++cx)
            for (int cy = y0; cy <= y1; ++cy) cells_[cellKey(cx, cy)].push_back(i);
    }
}

// Any number of calls before the event loop runs give a single measurement.
void BoardCanvasView::scheduleMeasure() {
    if (measureQueued_) return;
    measureQueued_ = true;
    QPointer<BoardCanvasView> self(this);
    // After layout, never during paint: a measured size changes the model.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Cleared before measuring, so a size that changes the model can queue another pass. The
        // passes come to an end because the model reports only differences of more than 1.
        self->measureQueued_ = false;
        self->measureCards();
    });
}

void BoardCanvasView::measureCards() {
    // All heights are collected before the first one is applied: applying a size changes the model
    // and runs its callbacks, which should not happen while its element list is being walked.
    std::vector<std::pair<QString, double>> sizes;
    for (const auto& e : model_.content().elements)
        if (e.isCard()) sizes.emplace_back(e.id, contentHeight(e));
    // The inner column of a card with the unselected border: selection never changes it.
    for (const auto& [id, h] : sizes) model_.applyMeasuredCardSize(id, QSizeF(kCardMinWidth - 2 * kCardBorder, h));
}

// All a card can cover when painted: its shadow, its border's edge and the larger size it takes
// when selected.
QRectF BoardCanvasView::cardPaintRect(const CanvasElement& e) const {
    const QRectF r = cardRect(e);
    const double grow = 0.05 / 2 + 0.01;  // the selected card's 1.05 scale about its centre, rounded up
    // A card of 250 by 100 gets 250 * 0.035 + 2 = 10.75 on the left and right, 5.5 above and, with
    // the shadow, 9.5 below. The 1.05 scale itself moves the sides out by 6.25.
    const double dx = r.width() * grow + 2 * kCardPad, dy = r.height() * grow + 2 * kCardPad;
    return r.adjusted(-dx, -dy, dx, dy + kShadowDrop);
}

// The rectangle a card is drawn and hit at, as opposed to the stored one: at least the minimum
// width, and high enough for the content last laid out. With a stored height of 80 and a laid-out
// height of 120 it is 120 high. A card that has no body yet counts with its stored height.
QRectF BoardCanvasView::cardRect(const CanvasElement& e) const {
    const double w = std::max(e.size.width(), kCardMinWidth);
    double h = e.size.height();
    if (const auto it = bodies_.constFind(e.id); it != bodies_.constEnd()) h = std::max(h, it->height);
    return QRectF(e.position, QSizeF(w, h));
}

// Lays a card's content out; paints it when a painter is given (card coordinates). Answers the
// content's height including the insets.
static double layoutCard(const CanvasElement& e, double width, QPainter* p, PictureLoader& images,
                         const EntityLinkKinds& links) {
    // The top of the next block, and at the end the answer. Measuring and painting must agree, so
    // every step of y stands outside the tests for a painter; a step taken only while painting
    // would make the measured card too small.
    double y = 0;
    const bool hasLink = e.properties.contains("link_url");
    if (hasLink) {
        if (const auto image = e.textProperty("link_image")) {
            // A picture that is not there yet takes no room. When it arrives, the loader's signal
            // drops the bodies and the cards are measured again.
            const QImage picture = images.image(*image);
            if (!picture.isNull() && p) {
                // Scaled to cover the whole band, of which the middle is shown. At width 250 a
                // picture of 1000 by 500 becomes 250 by 125, and the band shows it from row 22 on.
                const QImage scaled =
                    picture.scaled(QSize(int(width), 80), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
                p->drawImage(QRectF(0, 0, width, 80), scaled,
                             QRectF((scaled.width() - width) / 2, (scaled.height() - 80) / 2, width, 80));
            }
            if (!picture.isNull()) y += 80;
        }
    }
    y += kInset;
    const double inner = width - 2 * kInset;
    switch (e.type) {
        case ElementType::image: {
            const auto url = e.textProperty("image_url");
            if (url) {
                const QImage picture = images.image(*url);
                if (!picture.isNull()) {
                    // As wide as stored, but never past the insets; the height follows the
                    // picture's proportions. A picture of 800 by 400 in a card 250 wide is drawn
                    // 226 by 113.
                    const double w = std::min(e.size.width(), inner);
                    const double h = w * picture.height() / std::max(1, picture.width());
                    if (p) {
                        QPainterPath clip;
                        clip.addRoundedRect(QRectF(kInset, y, w, h), 6, 6);
                        // The clip ends with restore; otherwise the link block below would be cut
                        // to the picture's shape.
                        p->save();
                        p->setClipPath(clip);
                        p->drawImage(QRectF(kInset, y, w, h), picture);
                        p->restore();
                    }
                    y += h;
                } else {
                    // A picture being loaded and a broken one both take 72, so the card keeps its
                    // height when loading fails; only the broken one shows an icon.
                    if (p && images.state(*url) == PictureLoader::State::broken)
                        paintGlyph(p, QStringLiteral("broken_image"), 24, kHint,
                                   QRect(int(kInset + 24), int(y + 24), 24, 24));
                    y += 72;
                }
            } else if (e.properties.value("placeholder", false) == true) {
                if (p) {
                    p->setPen(QPen(kHint, 1.5));
                    p->setBrush(Qt::NoBrush);
                    p->drawRoundedRect(QRectF(kInset, y, inner, 150), 6, 6);
                    paintGlyph(p, QStringLiteral("add_photo_alternate"), 28, kHint,
                               QRect(int(kInset + inner / 2 - 14), int(y + 50), 28, 28));
                    QFont f = p->font();
                    f.setPixelSize(11);
                    p->setFont(f);
                    p->drawText(QRectF(kInset, y + 82, inner, 20), Qt::AlignCenter,
                                QStringLiteral("Add reference image"));
                }
                y += 150;
            }
            break;
        }
        case ElementType::entityLink: {
            const QString title = e.textProperty("entityTitle").value_or(QStringLiteral("Untitled"));
            if (p) {
                paintGlyph(p, entityLinkIcon(links, e.textProperty("entityKind").value_or(QString())), 16, Qt::white,
                           QRect(int(kInset), int(y + 6), 16, 16));
                QFont f = p->font();
                f.setPixelSize(14);
                f.setWeight(QFont::Medium);
                p->setFont(f);
                p->setPen(Qt::white);
                // Leaves room for the icon (16), the gap after it (8), the gap before the trailing
                // icon (6) and that icon (12): 226 - 42 = 184. A long title is shortened, and the
                // trailing icon stays inside the card.
                const QString shown = QFontMetrics(f).elidedText(title, Qt::ElideRight, int(inner - 16 - 8 - 6 - 12));
                p->drawText(QRectF(kInset + 24, y + 4, inner - 24, 20), Qt::AlignLeft | Qt::AlignVCenter, shown);
                // The width of the shortened text, so the icon follows directly after what is
                // shown.
                const int textWidth = QFontMetrics(f).horizontalAdvance(shown);
                paintGlyph(p, QStringLiteral("open_in_new"), 12, kHint,
                           QRect(int(kInset + 24 + textWidth + 6), int(y + 8), 12, 12));
            }
            y += 28;
            break;
        }
        default: {
            // Built anew for each call, both to measure and to paint, so the two see the same line
            // breaks.
            QTextDocument doc;
            QFont f;
            f.setPixelSize(14);
            doc.setDefaultFont(f);
            doc.setDocumentMargin(0);
            const bool blank = e.content.trimmed().isEmpty();
            if (blank) doc.setPlainText(QStringLiteral("Empty note"));
            else doc.setMarkdown(e.content);
            // Without a width each paragraph stays on one line, and the height read below would be
            // too small for a long note.
            doc.setTextWidth(inner);
            if (p) {
                QAbstractTextDocumentLayout::PaintContext ctx;
                ctx.palette.setColor(QPalette::Text, blank ? kHint : QColor(255, 255, 255, 200));
                p->save();
                // The document layout draws from its own origin, so the painter is moved to the
                // note's place.
                p->translate(kInset, y);
                doc.documentLayout()->draw(p, ctx);
                p->restore();
            }
            y += doc.size().height();
            break;
        }
    }
    // The preview of a note's web address stands below the note's own content. It appears as soon
    // as an address is stored, with "No Title" until a title is known.
    if (hasLink) {
        y += 8;
        QFont f;
        f.setPixelSize(12);
        f.setBold(true);
        const QString title = e.textProperty("link_title").value_or(QStringLiteral("No Title"));
        const QFontMetrics fm(f);
        // Measured in a box 1000 high, enough to wrap freely, then held to two lines. The text is
        // drawn in the reduced box, and drawText cuts off what does not fit.
        const QRectF titleBox = fm.boundingRect(QRect(0, 0, int(inner), 1000), Qt::TextWordWrap, title);
        const double titleH = std::min(titleBox.height(), fm.lineSpacing() * 2.0);
        if (p) {
            p->setFont(f);
            p->setPen(Qt::white);
            p->drawText(QRectF(kInset, y, inner, titleH), Qt::TextWordWrap, title);
        }
        y += titleH + 4;
        QFont d;
        d.setPixelSize(10);
        const QString description = e.textProperty("link_description").value_or(QString());
        const QFontMetrics dm(d);
        // Held to four lines; an empty description takes no height at all.
        const double descH =
            description.isEmpty()
                ? 0
                : std::min<double>(
                      dm.boundingRect(QRect(0, 0, int(inner), 1000), Qt::TextWordWrap, description).height(),
                      dm.lineSpacing() * 4.0);
        if (p) {
            p->setFont(d);
            p->setPen(QColor(255, 255, 255, 153));
            p->drawText(QRectF(kInset, y, inner, descH), Qt::TextWordWrap, description);
        }
        y += descH;
    }
    return y + kInset;
}

// layoutCard without a painter: the same walk as for painting, which only adds up heights.
double BoardCanvasView::contentHeight(const CanvasElement& e) {
    return layoutCard(e, std::max(e.size.width(), kCardMinWidth) - 2 * kCardBorder, nullptr, *images_,
                      services_.linkKinds);
}

// A card's picture at a zoom step: its shadow, its rounded background with the resting border
// and its content, baked together. At low zoom hundreds of cards show at once, and filling two
// rounded shapes per card on every frame cost far more than drawing one small image.

static void paintCardFrame(QPainter& p, const QRectF& r, const QPen& border) {
    // The shadow comes first, so the background covers all but its lower edge. The baked picture
    // and the direct painting of very large cards both use this, which keeps them alike.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 51));
    p.drawRoundedRect(r.translated(0, kShadowDrop), 8, 8);
    p.setBrush(QColor(0x2A, 0x2E, 0x50));  // the board behind, lightened: white at 10 % over it
    p.setPen(border);
    p.drawRoundedRect(r, 8, 8);
}

static QPen restingBorder() { return QPen(QColor(255, 255, 255, 26), 1); }

// Answers the cached picture of a card, rendered again when anything it was made from has changed.
// The reference points into bodies_ and holds only until that table next changes.
const BoardCanvasView::Body& BoardCanvasView::body(const CanvasElement& e, double scale) {
    // The step is never below the scale (from 0.05 up), so pictures are shrunk rather than
    // enlarged. At scale 0.6, log2 is about -0.74, doubled -1.47, rounded up -1, which gives
    // 2^-0.5, or about 0.71; on a screen with a pixel ratio of 2 the card is rendered at 1.41.
    const double step = zoomStep(scale) * devicePixelRatioF();
    const double width = std::max(e.size.width(), kCardMinWidth);
    Body& b = bodies_[e.id];
    // Compared, not hashed: hashing the properties' JSON text on every frame cost more than the
    // painting it saved.
    if (b.step == step && b.width == width && b.storedHeight == e.size.height() && b.content == e.content &&
        b.properties == e.properties)
        return b;
    b.content = e.content;
    b.properties = e.properties;
    b.width = width;
    b.step = step;
    // Part of the comparison because the card is drawn at least as high as stored, even when its
    // content is lower.
    b.storedHeight = e.size.height();
    // Laid out twice: once to learn the height, from which the image gets its size, and once more
    // below to paint into it.
    const double h = layoutCard(e, width, nullptr, *images_, services_.linkKinds);
    b.height = h;
    const double cardHeight = std::max(e.size.height(), h);
    // Room for the edge on all sides and the shadow below: a card of 250 by 100 needs 252 by 106.
    // paintCard computes its target rectangle in the same way; if only one of them changed, the
    // picture would be drawn stretched.
    const QSizeF area(width + 2 * kCardPad, cardHeight + kShadowDrop + 2 * kCardPad);
    const QSize pixels(std::max(1, int(std::ceil(area.width() * step))),
                       std::max(1, int(std::ceil(area.height() * step))));
    // Multiplied as double, because the product of two large ints could overflow. The limit of
    // 4096 by 4096 pixels takes 64 MB at four bytes each. The null image tells paintCard to draw
    // directly, and since the compared values are already stored, the layout is not repeated on
    // the next frame.
    if (pixels.width() * double(pixels.height()) > 4096.0 * 4096.0) {
        b.image = QImage();
        return b;  // too large to cache at this zoom: painted directly
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends this painter before the image is moved into the cache; a painter
        // must not be active on a device that is moved away.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(step, step);
        // Follows the scale, so the pad counts in card units and grows with the step.
        p.translate(kCardPad, kCardPad);
        paintCardFrame(p, QRectF(0, 0, width, cardHeight), restingBorder());
        layoutCard(e, width, &p, *images_, services_.linkKinds);
    }
    b.image = std::move(image);
    return b;
}

// ---- painting ----

void BoardCanvasView::paintViewBackground(QPainter& painter, const QRect& exposed) {
    painter.fillRect(exposed, kBackground);
}

// Fills exposedElements_ for the paintScene that follows and makes sure the bodies of the exposed
// cards are rendered.
void BoardCanvasView::prepareScene(const QRectF& exposed) {
    rebuildIndex();
    // Elements the index finds in the exposed area, in board order.
    auto& found = exposedElements_;
    found.clear();
    // The same floor as in rebuildIndex, so both speak of the same cells left of and above the
    // origin.
    const int x0 = int(std::floor(exposed.left() / kCell)), x1 = int(std::floor(exposed.right() / kCell));
    const int y0 = int(std::floor(exposed.top() / kCell)), y1 = int(std::floor(exposed.bottom() / kCell));
    for (int cx = x0; cx <= x1; ++cx)
        for (int cy = y0; cy <= y1; ++cy)
            if (const auto it = cells_.constFind(cellKey(cx, cy)); it != cells_.constEnd())
                found.insert(found.end(), it->begin(), it->end());
    // An element that spans several cells is found several times. unique drops only neighbouring
    // duplicates, so the sort has to come first; it also restores board order, in which later
    // elements are painted over earlier ones.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    // A cell reaches up to a cell's width past the view: cards there are left out until they come
    // into view. Rendering the bodies of a whole new column of cells at once stalled one frame in
    // ten while panning; card by card as they enter, the work spreads over the frames.
    const auto& list = model_.content().elements;
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&](std::uint32_t i) {
                                   return i >= list.size() ||
                                          (list[i].isCard() && !cardPaintRect(list[i]).intersects(exposed));
                               }),
                found.end());
    // Card bodies are rendered here, on the UI thread: a picture not yet asked for starts loading.
    for (auto i : found)
        if (list[i].isCard()) body(list[i], scale());
}

// Groups lie lowest, then shapes, connections and cards. Connections run from centre to centre,
// and the cards drawn after them hide the parts inside. elementAt prefers the kinds in the reverse
// order, so a click meets what is seen on top.
void BoardCanvasView::paintScene(QPainter& p, const QRectF& exposed) {
    const double s = scale();
    paintGrid(p, exposed);
    p.setRenderHint(QPainter::Antialiasing);

    const auto& list = model_.content().elements;
    const auto& found = exposedElements_;

    for (auto i : found)
        if (i < list.size() && list[i].isGroup()) paintGroup(p, list[i]);
    for (auto i : found)
        if (i < list.size() && list[i].type == ElementType::shape) paintShape(p, list[i]);
    paintConnections(p, exposed);
    for (auto i : found)
        if (i < list.size() && list[i].isCard()) paintCard(p, list[i], s);

    if (!model_.guides().empty()) {
        // A pen of width 0 is one device pixel wide at any zoom.
        p.setPen(QPen(QColor::fromRgba(0x88E91E63), 0));
        for (const auto& g : model_.guides()) {
            if (g.isVertical) p.drawLine(QPointF(g.position, exposed.top()), QPointF(g.position, exposed.bottom()));
            else p.drawLine(QPointF(exposed.left(), g.position), QPointF(exposed.right(), g.position));
        }
    }
    if (const auto r = model_.marqueeRect()) {
        p.fillRect(*r, QColor::fromRgba(0x334FC3F7));
        // Divided by the scale, the outline stays 1.5 pixels wide on the view: at scale 0.5 it is
        // 3 board units.
        p.setPen(QPen(QColor::fromRgba(0xFF4FC3F7), 1.5 / s));
        p.drawRect(*r);
    }
}

void BoardCanvasView::paintEvent(QPaintEvent* event) {
    // Marks the paint as a view frame for the connection tiles; reset even if the paint throws.
    struct Frame {
        // A reference to the view's own flag. A paint of the scene that does not come through
        // paintEvent finds it false, strokes the connections directly and leaves the tiles alone.
        bool& flag;
        explicit Frame(bool& f) : flag(f) { flag = true; }
        ~Frame() { flag = false; }
    } frame(viewFrame_);
    PanZoomCanvas::paintEvent(event);
}

// The painter's mapping to device pixels when it only scales uniformly and moves; none otherwise.
static std::optional<QTransform> uniformDeviceTransform(const QPainter& p) {
    const QTransform d = p.deviceTransform();
    // Qt orders the transform types by complexity, so anything above TxScale rotates, shears or
    // projects. Different factors for x and y and mirrored axes are refused as well, which lets
    // callers treat m11 as the one positive scale.
    if (d.type() > QTransform::TxScale || d.m11() != d.m22() || d.m11() <= 0) return std::nullopt;
    return d;
}

void BoardCanvasView::paintGrid(QPainter& p, const QRectF& exposed) {
    const double s = scale();
    if (s * 50 < 4) return;  // lines closer than 4 pixels would only grey the board
    const QColor colour(255, 255, 255, 13);
    // The first line at or before the exposed edge, but none before the board's own edge: an
    // exposed left of 130 starts at 100, one of -70 at 0.
    const double gx0 = std::max(0.0, std::floor(exposed.left() / 50) * 50),
                 gy0 = std::max(0.0, std::floor(exposed.top() / 50) * 50);
    const auto device = uniformDeviceTransform(p);
    if (!device) {
        // For a painter that rotates or scales unevenly, where lines do not fall on whole rows or
        // columns of pixels.
        p.setPen(QPen(colour, 0));
        for (double x = gx0; x <= exposed.right() && x < kBoardExtent; x += 50)
            p.drawLine(QPointF(x, exposed.top()), QPointF(x, exposed.bottom()));
        for (double y = gy0; y <= exposed.bottom() && y < kBoardExtent; y += 50)
            p.drawLine(QPointF(exposed.left(), y), QPointF(exposed.right(), y));
        return;
    }
    // One device pixel wide, on whole pixels: filling aligned rectangles costs a fraction of
    // tracing hundreds of antialiased hairlines across the view on every frame.
    const double S = device->m11(), dx = device->dx(), dy = device->dy();
    const QRect span = device->mapRect(exposed).toAlignedRect();
    p.save();
    // Multiplying by the inverse of the full mapping cancels whatever else lies between the
    // painter and the device, such as the pixel ratio, so coordinates from here on are device
    // pixels.
    p.setWorldTransform(p.deviceTransform().inverted() * p.worldTransform());  // now in device pixels
    p.setRenderHint(QPainter::Antialiasing, false);
    // With S = 1.5 and dx = 10.3 the line at 100 falls on 160.3 and fills column 160. Rounding
    // each line by itself keeps errors from adding up across the view.
    for (double x = gx0; x <= exposed.right() && x < kBoardExtent; x += 50)
        p.fillRect(QRect(int(std::floor(x * S + dx)), span.top(), 1, span.height()), colour);
    for (double y = gy0; y <= exposed.bottom() && y < kBoardExtent; y += 50)
        p.fillRect(QRect(span.left(), int(std::floor(y * S + dy)), span.width(), 1), colour);
    p.restore();
}

// Strokes the connections found this frame that cross `area` (scene units), flat to a quarter of
// a device pixel. Answers whether any crossed it.
bool BoardCanvasView::strokeConnections(QPainter& p, const QRectF& area, double deviceScale) const {
    // Reads the ends that paintConnections collected and writes no member, which it must keep to:
    // several threads run it at once for different blocks.
    p.setPen(QPen(withAlpha(primary(), 102), 2));
    p.setBrush(Qt::NoBrush);
    // Beyond the edges by the pen's width, at least two device pixels: a hairline at low zoom
    // still spreads its antialiased edge onto the next pixel.
    const double margin = std::max(2.0, 2.0 / deviceScale);
    // Curves are cut at this larger rectangle, so the cut ends and their caps lie outside the area
    // that is seen.
    const QRectF reach = area.adjusted(-margin, -margin, margin, margin);
    const double tolerance = 0.25 / deviceScale;
    bool any = false;
    for (const auto& [s, e] : linkEnds_) {
        // The curve stays within the box of its two ends, so this test alone dismisses most
        // distant links on a large board. The margin matters for level and upright links too:
        // their box has no height or width, and QRectF never finds an empty rectangle to
        // intersect.
        if (!QRectF(s, e).normalized().adjusted(-margin, -margin, margin, margin).intersects(area)) continue;
        for (const QPolygonF& run : visibleConnectionRuns(s, e, reach, tolerance)) {
            p.drawPolyline(run);
            any = true;
        }
    }
    return any;
}

namespace {
constexpr int kLinkTile = 128;       // device pixels a side: a new strip costs little
constexpr int kLinkTilesKept = 256;  // 16 MB; beyond that only the visible ones are kept
constexpr int kLinkChunkTiles = 3;   // the longest run of tiles stroked as one chunk
constexpr int kLinkHelpers = 3;      // pool workers that may stroke chunks beside the painting one

// Runs work(0) ... work(n - 1), on up to kLinkHelpers free workers of the global pool beside the
// calling thread, and waits for all. Chunks are taken in turn, so a helper that starts late finds
// little left; when no worker is free the caller runs them all. The first exception reaches the
// caller once every chunk has finished.
void spreadOverPool(std::size_t n, const std::function<void(std::size_t)>& work) {
    // Each fetch hands out one index, so no chunk is done twice. A thread that gets n or more
    // stops; with n = 3 the values 0, 1 and 2 are work and every later one ends a loop.
    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    auto drain = [&] {
        for (std::size_t k; (k = next.fetch_add(1)) < n;) {
            try {
                work(k);
            } catch (...) {
                // Nothing may be thrown out of a pool worker, so the exception is kept here. Later
                // ones are dropped, and the remaining chunks still run.
                const std::lock_guard lock(failureLock);
                if (!failure) failure = std::current_exception();
            }
        }
    };
    // Each helper releases once after its last chunk; the caller waits for as many releases as
    // helpers were started.
    QSemaphore done;
    int helpers = 0;
    QThreadPool* pool = QThreadPool::globalInstance();
    // tryStart refuses instead of queueing when no thread is free, so the caller never waits for a
    // task stuck behind other work. The second condition counts the caller as one of the workers:
    // two chunks start at most one helper, a single chunk none.
    while (helpers < kLinkHelpers && std::size_t(helpers) + 1 < n && pool->tryStart([&] {
        drain();
        done.release();
    }))
        ++helpers;
    drain();
    // The helpers use this function's locals by reference, so it must not return or throw before
    // all of them are done. After this wait `failure` can be read without the lock.
    done.acquire(helpers);
    if (failure) std::rethrow_exception(failure);
}

// Division rounded down, where C++ rounds toward zero. With b = 128, -1 and -128 give -1 and -129
// gives -2; plain division would put pixels -1 and 1 into the same tile 0.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
quint64 tileKey(int i, int j) { return cellKey(i, j); }
}  // namespace

// Strokes the connections crossing one block of tiles into `scratch`, from its top left. Answers
// whether any crossed it.
bool BoardCanvasView::strokeConnectionBlock(const LinkBlock& b, QImage& scratch, double S, QPointF phase) const {
    const int width = (b.i1 - b.i0 + 1) * kLinkTile, height = (b.j1 - b.j0 + 1) * kLinkTile;
    // Kept between frames: a fresh image per block spent as long in the kernel handing out its
    // pages as in stroking.
    if (scratch.width() < width || scratch.height() < height)
        scratch = QImage(std::max(width, scratch.width()), std::max(height, scratch.height()),
                         QImage::Format_ARGB32_Premultiplied);
    // A view of the scratch image's upper left part, without pixels of its own, and with the
    // scratch's row length because the scratch may be wider. It must not outlive the scratch image
    // or its next reallocation.
    QImage block(scratch.bits(), width, height, scratch.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
    // The memory still holds the strokes of an earlier block.
    block.fill(Qt::transparent);
    QPainter bp(&block);
    bp.setRenderHint(QPainter::Antialiasing);
    // Maps board units to the block's own pixels. With S = 2, a phase of 0.25 and i0 = 3, board x
    // = 200 falls on 400.25 - 384 = 16.25.
    bp.setTransform(QTransform(S, 0, 0, S, phase.x() - b.i0 * kLinkTile, phase.y() - b.j0 * kLinkTile));
    // The reverse of that mapping: the block's rectangle in board units, by which the connections
    // are chosen. For the same numbers its left edge is (384 - 0.25) / 2 = 191.875.
    const QRectF area((b.i0 * kLinkTile - phase.x()) / S, (b.j0 * kLinkTile - phase.y()) / S, width / S, height / S);
    return strokeConnections(bp, area, S);
}

void BoardCanvasView::renderConnectionBlocks(const std::vector<LinkBlock>& blocks, double S, QPointF phase) {
    // Grown before the workers start; a later resize would move the images they are drawing into.
    if (linkScratch_.size() < blocks.size()) linkScratch_.resize(blocks.size());
    // char, not bool: vector<bool> packs its flags into shared words, and workers writing
    // neighbouring flags would disturb each other.
    std::vector<char> any(blocks.size());
    spreadOverPool(blocks.size(),
                   [&](std::size_t k) { any[k] = strokeConnectionBlock(blocks[k], linkScratch_[k], S, phase); });
    // Cutting into tiles happens back on the calling thread, after all blocks are done, because
    // the tile table and the spare tiles have no lock.
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const LinkBlock& b = blocks[k];
        const QImage& block = linkScratch_[k];
        for (int j = b.j0; j <= b.j1; ++j)
            for (int i = b.i0; i <= b.i1; ++i) {
                QImage tile;
                // x is an offset in bytes, at four bytes a pixel: the third tile of a row starts
                // at 2 * 128 * 4 = 1024. y0 counts rows.
                const int x = (i - b.i0) * kLinkTile * 4, y0 = (j - b.j0) * kLinkTile;
                // In premultiplied ARGB a pixel of value 0 is fully transparent. A block that no
                // connection crossed skips the scan, and the first pixel with ink ends it.
                bool blank = true;
                for (int y = y0; any[k] && blank && y < y0 + kLinkTile; ++y) {
                    const auto* row = reinterpret_cast<const quint32*>(block.constScanLine(y) + x);
                    blank = std::all_of(row, row + kLinkTile, [](quint32 px) { return px == 0; });
                }
                if (!blank) {  // an empty tile stays a null image: known to hold nothing
                    // A spare still shows its old strokes, but the copy below overwrites every row
                    // in full, so it needs no clearing.
                    if (!spareLinkTiles_.empty()) {
                        tile = std::move(spareLinkTiles_.back());
                        spareLinkTiles_.pop_back();
                    } else {
                        tile = QImage(kLinkTile, kLinkTile, QImage::Format_ARGB32_Premultiplied);
                    }
                    // Row by row, since a row of the block is longer in memory than a row of the
                    // tile.
                    for (int y = 0; y < kLinkTile; ++y)
                        std::memcpy(tile.scanLine(y), block.constScanLine(y0 + y) + x, kLinkTile * 4);
                }
                linkTiles_.insert(tileKey(i, j), std::move(tile));
            }
    }
    // Only strips come often; the large chunks of a whole view are not worth keeping.
    for (QImage& scratch : linkScratch_)
        if (qint64(scratch.width()) * scratch.height() > 3 * kLinkChunkTiles * kLinkTile * kLinkTile)
            scratch = QImage();
}

// Keeps a dropped tile's pixels for the next new tile, up to a strip's worth or two.
void BoardCanvasView::retireLinkTile(QImage&& tile) {
    // A tile takes 128 * 128 * 4 bytes, or 64 KB, so 32 spares hold at most 2 MB.
    if (!tile.isNull() && spareLinkTiles_.size() < 32) spareLinkTiles_.push_back(std::move(tile));
}

// Expects what paintConnections has checked: a painter that scales uniformly, linkEnds_ filled for
// this frame, and tiles that belong to the current key. The mapping is used without a further
// test.
void BoardCanvasView::paintConnectionTiles(QPainter& p, const QRectF& exposed) {
    const auto device = uniformDeviceTransform(p);
    const double S = device->m11();
    // floor keeps the phase from 0 up to but not including 1 for negative translations as well:
    // -37.25 splits into -38 and 0.75.
    const QPointF whole(std::floor(device->dx()), std::floor(device->dy()));
    const QPointF phase = QPointF(device->dx(), device->dy()) - whole;
    // Tile (i, j) holds the layer's pixels [i * T, (i + 1) * T); a layer pixel is a device pixel
    // moved by the translation's whole part, so panning by whole pixels keeps every tile.
    const QRect layer = device->mapRect(exposed).translated(-whole).toAlignedRect();
    // QRect::right() is the last pixel inside, not the one after it. A layer from 0 to 255
    // therefore needs tiles 0 and 1 and no third.
    const int i0 = floorDiv(layer.left(), kLinkTile), i1 = floorDiv(layer.right(), kLinkTile);
    const int j0 = floorDiv(layer.top(), kLinkTile), j1 = floorDiv(layer.bottom(), kLinkTile);
    // Missing tiles are stroked in blocks cut into tiles: flattening each curve once per block,
    // not once per tile, keeps a strip of new tiles cheap. Blocks are the greedy rectangles of the
    // missing tiles, so a new column and a new row make two strips, not the whole view.
    const int columns = i1 - i0 + 1, rows = j1 - j0 + 1;
    // One flag for each tile in view, row by row. They are cleared as blocks claim their tiles, so
    // none is stroked twice.
    std::vector<char> missing(std::size_t(columns) * std::size_t(rows));
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i)
            missing[std::size_t((j - j0) * columns + (i - i0))] = !linkTiles_.contains(tileKey(i, j));
    auto isMissing = [&](int i, int j) { return missing[std::size_t((j - j0) * columns + (i - i0))] != 0; };
    std::vector<LinkBlock> blocks;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            if (!isMissing(i, j)) continue;
            // Grows to the right as far as tiles are missing, then down while the whole width is
            // missing in the next row. On a view of 8 by 5 tiles with a new top row and a new left
            // column, this gives one strip of 8 and below it one of 4.
            int bi1 = i, bj1 = j;
            while (bi1 < i1 && isMissing(bi1 + 1, j)) ++bi1;
            auto rowMissing = [&](int row) {
                for (int x = i; x <= bi1; ++x)
                    if (!isMissing(x, row)) return false;
                return true;
            };
            while (bj1 < j1 && rowMissing(bj1 + 1)) ++bj1;
            // Cut into chunks of a few tiles along the block's length, stroked side by side.
            if (bi1 - i >= bj1 - j) {
                // A strip of 8 tiles becomes chunks of 3, 3 and 2, which the pool can share.
                for (int a = i; a <= bi1; a += kLinkChunkTiles)
                    blocks.push_back({a, j, std::min(bi1, a + kLinkChunkTiles - 1), bj1});
            } else {
                for (int a = j; a <= bj1; a += kLinkChunkTiles)
                    blocks.push_back({i, a, bi1, std::min(bj1, a + kLinkChunkTiles - 1)});
            }
            // The whole block is claimed, not each chunk: together the chunks cover exactly this
            // rectangle.
            for (int y = j; y <= bj1; ++y)
                for (int x = i; x <= bi1; ++x) missing[std::size_t((y - j0) * columns + (x - i0))] = 0;
        }
    // From here on every tile in view has an entry, if only a null image for an empty one.
    renderConnectionBlocks(blocks, S, phase);
    p.save();
    // In device pixels a tile is drawn pixel for pixel at a whole position, so nothing is
    // resampled or blurred.
    p.setWorldTransform(p.deviceTransform().inverted() * p.worldTransform());  // now in device pixels
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i)
            if (const QImage& tile = linkTiles_.value(tileKey(i, j)); !tile.isNull())
                p.drawImage(QPointF(i * kLinkTile + whole.x(), j * kLinkTile + whole.y()), tile);
    p.restore();
    if (linkTiles_.size() > kLinkTilesKept)
        for (auto it = linkTiles_.begin(); it != linkTiles_.end();) {
            // Undoes tileKey: the upper half 999,998 is column -2.
            const int i = int(std::int64_t(it.key() >> 32) - 1'000'000),
                      j = int(std::int64_t(it.key() & 0xFFFFFFFFu) - 1'000'000);
            if (i < i0 || i > i1 || j < j0 || j > j1) {
                // Moved out before the erase, which destroys the entry along with its image.
                retireLinkTile(std::move(*it));
                it = linkTiles_.erase(it);
            } else {
                ++it;
            }
        }
}

void BoardCanvasView::paintConnections(QPainter& p, const QRectF& exposed) {
    const auto& c = model_.content();
    // Collected afresh for each frame; the fingerprint, the tiles and the direct strokes all work
    // from this one list.
    linkEnds_.clear();
    // Ends are found through the index's table, built when the board changes, not per frame.
    auto find = [&](const QString& id) -> const CanvasElement* {
        // The position is checked against the list's length, so an entry that points past the end
        // counts as an element that is gone.
        const auto it = indexById_.constFind(id);
        return it == indexById_.constEnd() || *it >= c.elements.size() ? nullptr : &c.elements[*it];
    };
    for (const auto& conn : c.connections) {
        const auto* a = find(conn.fromId);
        const auto* b = find(conn.toId);
        if (a && b) linkEnds_.emplace_back(centreOf(*a), centreOf(*b));  // an end that is gone draws nothing
    }
    const auto device = uniformDeviceTransform(p);
    bool tiled = false;
    if (viewFrame_ && device && !linkEnds_.empty()) {
        // Whatever moves an end, or the colour, changes the fingerprint: no edit path can leave
        // a stale tile behind. A frame whose key changed is stroked directly, so a drag or a zoom
        // gesture never pays for tiles it would throw away on the next frame.
        const QRgb colour = primary().rgba();
        // Hashes the raw bytes of all ends, four doubles for each connection. Moving, adding,
        // removing or reordering connections changes them, so no edit has to announce itself here.
        std::size_t fingerprint = qHashBits(linkEnds_.data(), linkEnds_.size() * sizeof(linkEnds_[0]));
        fingerprint = qHashMulti(fingerprint, colour);
        const QPointF whole(std::floor(device->dx()), std::floor(device->dy()));
        // Only the fractional part of the translation is in the key. Moving from 10.5 to 13.5
        // keeps it and with it all tiles; moving to 13.75 puts the strokes elsewhere within their
        // pixels and needs new ones.
        const LinkLayerKey key{device->m11(), QPointF(device->dx(), device->dy()) - whole, fingerprint};
        // Compared before the new key is stored. The first frame after a change is therefore
        // stroked directly, and tiles are built only when the next frame has the same key.
        tiled = linkKey_ == key;
        if (!tiled) {
            // The tiles are handed over as spares before the table is cleared, so their memory
            // serves the next set.
            for (auto& tile : linkTiles_) retireLinkTile(std::move(tile));
            linkTiles_.clear();
            linkKey_ = key;
        }
    }
    if (tiled) paintConnectionTiles(p, exposed);
    else if (!linkEnds_.empty()) strokeConnections(p, exposed, device ? device->m11() : std::max(scale(), 1e-6));
    if (model_.connectingFromId() && model_.hoverScenePos())
        if (const auto* a = find(*model_.connectingFromId())) {
            // Drawn before the cards, like the finished connections, so the line comes out from
            // under the card it starts at.
            p.setPen(QPen(QColor(0x21, 0x96, 0xF3, 128), 2));
            p.drawPath(connectionPath(centreOf(*a), *model_.hoverScenePos()));
        }
}

void BoardCanvasView::paintGroup(QPainter& p, const CanvasElement& e) {
    const QColor c = e.color ? argb(*e.color) : primary();
    const bool selected = model_.isSelected(e.id);
    p.save();
    // The search hides nothing: a group that does not match is shown at a quarter of its strength.
    if (!model_.matchesSearch(e)) p.setOpacity(0.25);
    p.setBrush(withAlpha(c, 26));  // plain translucent fill: no backdrop blur in these widgets
    p.setPen(selected ? QPen(c, 2) : QPen(withAlpha(c, 51), 1));
    p.drawRoundedRect(QRectF(e.position, e.size), 16, 16);
    // While the title field lies over this group, the field shows the text; drawing it here too
    // would double it.
    if (titleEditorId_ != e.id) {
        QFont f = p.font();
        f.setPixelSize(12);
        f.setBold(true);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
        p.setFont(f);
        p.setPen(withAlpha(c, 204));
        p.drawText(QRectF(e.position.x(), e.position.y() + 8, e.size.width(), 18), Qt::AlignHCenter | Qt::AlignTop,
                   e.content);
    }
    p.restore();
}

void BoardCanvasView::paintShape(QPainter& p, const CanvasElement& e) {
    const QColor c = e.color ? argb(*e.color) : primary();
    p.save();
    // The factors multiply: an unselected shape that does not match the search is drawn at 0.9 *
    // 0.25 = 0.225.
    double opacity = model_.isSelected(e.id) ? 1.0 : 0.9;
    if (!model_.matchesSearch(e)) opacity *= 0.25;
    p.setOpacity(opacity);
    p.setPen(QPen(c, 2));
    p.setBrush(Qt::NoBrush);
    p.translate(e.position);
    const double w = e.size.width(), h = e.size.height();
    // A shape without a stored kind, or with an unknown one, is drawn as a rectangle by the last
    // branch.
    const QString shape = e.textProperty("shape").value_or(QStringLiteral("rectangle"));
    if (shape == QLatin1String("ellipse")) {
        p.drawEllipse(QRectF(0, 0, w, h));
    } else if (shape == QLatin1String("line") || shape == QLatin1String("arrow")) {
        p.drawLine(QPointF(0, 12), QPointF(w, 12));  // lines are drawn 24 high whatever is stored
        if (shape == QLatin1String("arrow")) {
            p.drawLine(QPointF(w, 12), QPointF(w - 10, 6));
            p.drawLine(QPointF(w, 12), QPointF(w - 10, 18));
        }
    } else {
        p.drawRoundedRect(QRectF(0, 0, w, h), 6, 6);
    }
    p.restore();
}

void BoardCanvasView::paintCard(QPainter& p, const CanvasElement& e, double s) {
    // prepareScene has already rendered this at the same scale, so as a rule this is only the
    // comparison.
    const Body& b = body(e, s);
    // The same width and height as the picture was baked for.
    const QRectF r(e.position, QSizeF(std::max(e.size.width(), kCardMinWidth), std::max(e.size.height(), b.height)));
    const bool selected = model_.isSelected(e.id);
    const bool source = model_.connectingFromId() == e.id;
    p.save();
    if (!model_.matchesSearch(e)) p.setOpacity(0.25);
    if (selected) {
        // Enlarged about its centre, so a selected card does not seem to move. cardPaintRect
        // allows for this growth.
        p.translate(r.center());
        p.scale(1.05, 1.05);
        p.translate(-r.center());
    }
    if (!b.image.isNull()) {
        // Must match the area in body(): the pad on all sides and the shadow below.
        const QRectF area(r.topLeft() - QPointF(kCardPad, kCardPad),
                          QSizeF(r.width() + 2 * kCardPad, r.height() + kShadowDrop + 2 * kCardPad));
        p.drawImage(area, b.image, QRectF(b.image.rect()));
        if (selected || source) {  // the state's border over the resting one
            p.setBrush(Qt::NoBrush);
            p.setPen(source ? QPen(QColor(0x21, 0x96, 0xF3), 2) : QPen(primary(), 2));
            p.drawRoundedRect(r, 8, 8);
        }
    } else {
        // The connection's source takes precedence over the selection, as in the branch above.
        paintCardFrame(p, r,
                       source     ? QPen(QColor(0x21, 0x96, 0xF3), 2)
                       : selected ? QPen(primary(), 2)
                                  : restingBorder());
        p.translate(r.topLeft());
        layoutCard(e, r.width(), &p, *images_, services_.linkKinds);
    }
    p.restore();
}

// ---- overlays ----

void BoardCanvasView::syncOverlays() {
    // The note being edited.
    const auto editing = model_.editingId();
    // Looked up by id each time, because the note may have been deleted since the last call; the
    // editor is then closed below.
    const CanvasElement* note = editing ? model_.content().find(*editing) : nullptr;
    if (note && note->type == ElementType::text) {
        // The position goes through the view's transform and the size is multiplied by the scale.
        // A new note 250 wide gets an editor of at least 500 by 120 pixels at scale 2.
        const QRectF r =
            QRectF(mapFromScene(note->position),
                   QSizeF(std::max(note->size.width(), kCardMinWidth), std::max(note->size.height(), 60.0)) * scale());
        // Filled only when another note is opened. This runs on every view change, and setting the
        // text each time would throw the cursor back while the user types.
        if (noteEditorId_ != note->id) {
            // setPlainText sends textChanged. With the id empty the handler ignores it; with the
            // old id still in place the new note's text would be stored in the old note.
            noteEditorId_.reset();
            noteEditor_->setPlainText(note->content);
            noteEditorId_ = note->id;
            noteEditor_->show();
            noteEditor_->setFocus();
        }
        QFont f = noteEditor_->font();
        // The text grows with the board but stays at 6 pixels or more: at scale 0.3, 14 * 0.3
        // gives 4, so 6 is used.
        f.setPixelSize(std::max(6, int(14 * scale())));
        noteEditor_->setFont(f);
        noteEditor_->setGeometry(r.toAlignedRect());
    } else if (noteEditorId_) {
        noteEditorId_.reset();
        noteEditor_->hide();
        // Hands the keyboard back to the canvas, where Delete, Escape and the zoom keys are
        // handled.
        setFocus();
    }
    // The title field of the selected group.
    const auto selected = model_.selectedId();
    const CanvasElement* group = selected ? model_.content().find(*selected) : nullptr;
    if (group && group->isGroup()) {
        // As with the note, the text is set only when another group is selected, so typing is not
        // disturbed.
        if (titleEditorId_ != group->id) {
            titleEditorId_ = group->id;
            titleEditor_->setText(group->content);
            titleEditor_->show();
        }
        const QPointF top = mapFromScene(group->position + QPointF(group->size.width() / 2, 4));
        // The field grows with its text and stays centred over the group, since its left edge is
        // placed from the middle.
        const int w = std::max(80, titleEditor_->fontMetrics().horizontalAdvance(titleEditor_->text()) + 24);
        titleEditor_->setGeometry(int(top.x() - w / 2.0), int(top.y()), w, 24);
    } else if (titleEditorId_) {
        titleEditorId_.reset();
        titleEditor_->hide();
    }
    // The selection toolbar above the primary selection.
    const CanvasElement* primaryEl = selected ? model_.content().find(*selected) : nullptr;
    // The key is cleared too, so selecting the same element again builds the buttons anew.
    if (!primaryEl) {
        toolbar_->hide();
        toolbarId_.reset();
        return;
    }
    // Covers what can change the buttons while the element stays the same: the number selected,
    // for the delete text, and whether it is in a group. The id "n1" with three selected inside a
    // group gives "n13g". While the key stays the same, the buttons are kept and the bar only
    // moves.
    const QString key = primaryEl->id + QString::number(model_.selectedIds().size()) +
                        (primaryEl->groupId ? QStringLiteral("g") : QString());
    if (toolbarId_ != key) {
        toolbarId_ = key;
        auto* row = toolbar_->layout();
        // takeAt gives up the layout's ownership, so the item and its widget both have to be
        // deleted here.
        while (auto* item = row->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // The buttons outlive this call, while the element pointer may dangle after the next
        // change to the board. Their handlers therefore keep a copy of the id.
        const QString id = primaryEl->id;
        const ElementType type = primaryEl->type;
        auto button = [&](const QString& icon, const QString& tip, QColor color) {
            auto* b = new QToolButton(toolbar_);
            b->setIcon(materialIcon(icon, 20, color));
            b->setToolTip(tip);
            b->setAccessibleName(tip);
            row->addWidget(b);
            return b;
        };
        if (type == ElementType::group || type == ElementType::shape) {
            auto* palette = button(QStringLiteral("palette"), QStringLiteral("Color"), Qt::white);
            // Owned by its button, so it goes when the bar is rebuilt.
            auto* menu = new QMenu(palette);
            for (std::uint32_t c : model_.groupColors()) {
                QPixmap swatch(16, 16);
                swatch.fill(Qt::transparent);
                QPainter sp(&swatch);
                sp.setRenderHint(QPainter::Antialiasing);
                sp.setBrush(argb(c));
                sp.setPen(Qt::NoPen);
                sp.drawEllipse(0, 0, 16, 16);
                // The painter has to be finished before the pixmap is copied into the icon.
                sp.end();
                menu->addAction(QIcon(swatch), QString(), this, [this, id, c] { model_.setColor(id, c); });
            }
            palette->setMenu(menu);
            palette->setPopupMode(QToolButton::InstantPopup);
        }
        if (primaryEl->isCard()) {
            auto* connectButton =
                button(QStringLiteral("link"), QStringLiteral("Connect to another element"), Qt::white);
            connect(connectButton, &QToolButton::clicked, this, [this, id] { model_.startConnecting(id); });
        }
        if (type != ElementType::shape) {
            const QString tip = primaryEl->groupId           ? QStringLiteral("Change or remove group")
                                : type == ElementType::group ? QStringLiteral("Group/Add Note")
                                                             : QStringLiteral("Add to group");
            auto* g = button(primaryEl->groupId ? QStringLiteral("folder_off") : QStringLiteral("create_new_folder"),
                             tip, Qt::white);
            // Opens on the press, below the button's lower left corner.
            connect(g, &QToolButton::pressed, this,
                    [this, id, g] { showGroupMenu(id, g->mapToGlobal(QPoint(0, g->height()))); });
        }
        const auto n = model_.selectedIds().size();
        // A multiple selection comes before the element's type, because the button then deletes
        // all of it.
        QString deleteTip = QStringLiteral("Delete Note");
        if (n >= 2) deleteTip = QStringLiteral("Delete Selected (%1)").arg(n);
        else if (type == ElementType::group) deleteTip = QStringLiteral("Delete Group");
        else if (type == ElementType::shape) deleteTip = QStringLiteral("Delete Shape");
        else if (type == ElementType::image) deleteTip = QStringLiteral("Delete Image");
        auto* del = button(QStringLiteral("delete"), deleteTip, QColor(0x8A, 0x4A, 0x4A));
        connect(del, &QToolButton::clicked, this, [this] { requestDelete(); });
        // Buttons added to an already polished bar get their style sheet's padding only when
        // polished themselves; measured before that, the bar came out too small.
        for (auto* b : toolbar_->findChildren<QToolButton*>()) b->ensurePolished();
        toolbar_->layout()->activate();
        toolbar_->adjustSize();
    }
    // The distance is 52 board units, so it shrinks with the zoom: 26 pixels at scale 0.5.
    const QPointF at = mapFromScene(primaryEl->position + QPointF(0, -52));
    toolbar_->move(at.toPoint());
    toolbar_->show();
    // Brought above the note editor and the title field, which may overlap it.
    toolbar_->raise();
    // Measured again once shown and laid out, so the first show is as large as the later ones.
    QTimer::singleShot(0, toolbar_, [bar = toolbar_] {
        // The timer belongs to the bar, so it does not fire once the bar is destroyed. By then the
        // bar may also be hidden again, which is why that is tested.
        if (bar->isVisible() && bar->size() != bar->sizeHint()) bar->resize(bar->sizeHint());
    });
}

void BoardCanvasView::showGroupMenu(const QString& elementId, QPoint global) {
    QMenu menu(this);
    for (const auto& entry : model_.groupMenuEntries(elementId)) {
        QAction* a = nullptr;
        if (entry.value == QLatin1String("add_note")) {
            a = menu.addAction(materialIcon(QStringLiteral("add_box"), 18, Qt::black), entry.label);
        } else if (entry.value == QLatin1String("remove")) {
            a = menu.addAction(materialIcon(QStringLiteral("folder_off"), 18, QColor(0x8A, 0x4A, 0x4A)), entry.label);
        } else {
            a = menu.addAction(
                materialIcon(QStringLiteral("grid_view"), 18, entry.color ? argb(*entry.color) : primary()),
                entry.current ? menuText(entry.label) + QStringLiteral("  ✓") : menuText(entry.label));
            if (entry.current) {
                QFont f = a->font();
                f.setBold(true);
                a->setFont(f);
            }
        }
        // The value, not the label, identifies the choice: groups may share a title, and the label
        // can carry a check mark.
        a->setData(entry.value);
        if (entry.value == QLatin1String("add_note")) menu.addSeparator();
    }
    // exec runs an event loop of its own, in which the view can be destroyed. The pointer is then
    // null and the model is not touched.
    QPointer<BoardCanvasView> self(this);
    QAction* chosen = menu.exec(global);
    // A menu closed without a choice answers null.
    if (!self || !chosen) return;
    model_.groupMenuChoice(elementId, chosen->data().toString());
}

// The board position is taken at the click and carried along, so the new element lands there
// however long the menu or a later dialog stays open.
void BoardCanvasView::showContextMenu(QPoint global, QPointF scenePos) {
    QMenu menu(this);
    const QColor ink(0x26, 0x2A, 0x3C);
    menu.addAction(materialIcon(QStringLiteral("add_box"), 18, ink), QStringLiteral("New Note"))
        ->setData(QStringLiteral("text"));
    menu.addAction(materialIcon(QStringLiteral("grid_view"), 18, ink), QStringLiteral("New Group"))
        ->setData(QStringLiteral("group"));
    menu.addAction(materialIcon(QStringLiteral("image"), 18, ink), QStringLiteral("Add Image"))
        ->setData(QStringLiteral("image"));
    auto* shapes = menu.addMenu(materialIcon(QStringLiteral("category"), 18, ink), QStringLiteral("Add Shape"));
    const std::pair<const char*, const char*> shapeItems[] = {
        {"Rectangle", "rectangle"}, {"Ellipse", "ellipse"}, {"Arrow", "arrow"}, {"Line", "line"}};
    // The prefix tells contextAction that the rest names a shape, as in "shape:ellipse".
    for (const auto& [label, value] : shapeItems)
        shapes->addAction(QLatin1String(label))->setData(QStringLiteral("shape:") + QLatin1String(value));
    menu.addAction(materialIcon(QStringLiteral("link"), 18, ink), QStringLiteral("Link to Entity"))
        ->setData(QStringLiteral("link"));
    QPointer<BoardCanvasView> self(this);
    QAction* chosen = menu.exec(global);
    if (!self || !chosen) return;
    launch(QStringLiteral("BoardCanvasView"), contextAction(chosen->data().toString(), scenePos));
}

// Takes its arguments by value: it can be suspended long after the caller has returned, and
// references would dangle. A choice whose service was not supplied does nothing.
QCoro::Task<void> BoardCanvasView::contextAction(QString value, QPointF p) {
    QPointer<BoardCanvasView> self(this);
    if (value == QLatin1String("text")) {
        model_.addElement(ElementType::text, p);
    } else if (value == QLatin1String("group")) {
        model_.addElement(ElementType::group, p);
    } else if (value.startsWith(QLatin1String("shape:"))) {
        // Drops the six characters of "shape:", leaving for example "arrow".
        model_.addShapeElement(value.mid(6), p);
    } else if (value == QLatin1String("image") && services_.pickAndUploadImage) {
        try {
            const auto url = co_await services_.pickAndUploadImage();
            // The view may have gone while the upload ran, so the pointer is tested before any
            // member is used. Without an address nothing is added.
            if (self && url) model_.addImageElement(p, *url);
        } catch (...) {
            // The services are a member too, so the message can be shown only while the view
            // exists.
            if (self && services_.showMessage)
                services_.showMessage(
                    QStringLiteral("Failed to upload image: %1").arg(errorText(std::current_exception())));
        }
    } else if (value == QLatin1String("link") && services_.pickEntity) {
        const auto target = co_await services_.pickEntity();
        if (self && target) model_.addEntityLinkElement(*target, p);
    }
}

void BoardCanvasView::requestDelete() {
    const auto question = model_.deleteQuestion();
    // Nothing is selected, so there is nothing to ask about.
    if (!question) return;
    // Without a service for the question the selection is deleted at once.
    if (!services_.confirmDelete) {
        model_.deleteSelection();
        return;
    }
    // The coroutine below captures nothing and gets everything as parameters. Parameters are
    // copied into its frame, while captures would belong to the lambda object, which is gone after
    // this statement.
    QPointer<BoardCanvasView> self(this);
    launch(
        QStringLiteral("BoardCanvasView"),
        [](QPointer<BoardCanvasView> self, BoardCanvasServices services, BoardDeleteQuestion q) -> QCoro::Task<void> {
            const bool confirmed = co_await services.confirmDelete(q);
            if (confirmed && self) self->model_.deleteSelection();
        }(self, services_, *question));
}

// Called for each edit that yields an address, so several requests can be under way for one note.
// Each answer is passed on with the address it was asked for, by which the model can tell whether
// it still applies.
void BoardCanvasView::startPreview(const QString& elementId, const QString& url) {
    if (!services_.fetchPreview) return;
    QPointer<BoardCanvasView> self(this);
    auto task = [](QPointer<BoardCanvasView> self, BoardCanvasServices services, QString id,
                   QString url) -> QCoro::Task<void> {
        try {
            const auto answer = co_await services.fetchPreview(url);
            if (self) self->model_.applyLinkPreview(id, url, answer);
        } catch (...) {
            // A failed request is reported to the model instead of being thrown out of the task.
            if (self) self->model_.applyLinkPreviewFailure(id, url);
        }
    }(self, services_, elementId, url);
    launch(QStringLiteral("BoardCanvasView"), std::move(task));
}

// ---- input ----

std::optional<QString> BoardCanvasView::elementAt(QPointF viewPoint) const {
    // The index is brought up to date on demand, even for a const question: a click can arrive
    // after a change and before the next paint.
    const_cast<BoardCanvasView*>(this)->rebuildIndex();
    const QPointF p = mapToScene(viewPoint);
    // One cell is enough, since an element is listed under every cell it touches.
    const auto it = cells_.constFind(cellKey(int(std::floor(p.x() / kCell)), int(std::floor(p.y() / kCell))));
    if (it == cells_.constEnd()) return std::nullopt;
    const auto& list = model_.content().elements;
    // The cell's positions ascend, so a later match replaces an earlier one, and each variable
    // ends up with the topmost element of its kind. Of two overlapping cards at positions 4 and 9,
    // the second is found.
    std::optional<std::uint32_t> card, shape, group;
    for (auto i : *it) {
        if (i >= list.size()) continue;
        const auto& e = list[i];
        const QRectF r = e.isCard() ? cardRect(e)
                         : e.type == ElementType::shape && e.size.height() < 24
                             ? QRectF(e.position, QSizeF(e.size.width(), 24))
                             : elementRect(e);
        if (!r.contains(p)) continue;
        if (e.isCard()) card = i;
        else if (e.type == ElementType::shape) shape = i;
        else group = i;
    }
    // The painting order from the top: a card inside a group is hit before the group, even when
    // the group comes later in the list.
    if (const auto i = card ? card : shape ? shape : group) return list[*i].id;
    return std::nullopt;
}

void BoardCanvasView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const QPointF pos = event->position();
    if (event->button() == Qt::RightButton) {
        // The right button starts no press, so a later move does not count as a drag.
        showContextMenu(event->globalPosition().toPoint(), mapToScene(pos));
        return;
    }
    if (event->button() != Qt::LeftButton) return PanZoomCanvas::mousePressEvent(event);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    model_.setShiftHeld(shift);
    // pressPos_ stays put and decides when a drag begins; lastPos_ follows the pointer and gives
    // the steps between moves.
    pressPos_ = lastPos_ = pos;
    dragging_ = false;
    pressedId_ = elementAt(pos);
    press_ = pressedId_ ? Press::element : Press::board;
    // With shift held a marquee starts even on top of an element, and the element is not dragged.
    marquee_ = shift;
    if (shift) model_.marqueePress(mapToScene(pos));
}

void BoardCanvasView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (press_ == Press::none) {
        if (model_.connectingFromId()) model_.hover(mapToScene(pos));
        return PanZoomCanvas::mouseMoveEvent(event);
    }
    const QPointF delta = pos - lastPos_;
    lastPos_ = pos;
    // Movement of less than 4 pixels, across and down added together, still counts as a click, so
    // an unsteady hand does not shift a card.
    if (!dragging_ && (pos - pressPos_).manhattanLength() < 4) return;
    // The first step is taken from the press, because lastPos_ has already moved on during the
    // ignored part. Pressed at 100 and moved to 102 and then 105, the element moves by 5 and not
    // by 3, so it stays under the pointer.
    const bool first = !dragging_;
    dragging_ = true;
    if (marquee_) {
        model_.marqueeMove(mapToScene(pos));
        return;
    }
    if (press_ == Press::element) {
        if (first) {
            model_.startElementDrag(*pressedId_);
            // The model counts in board units: 10 pixels at scale 2 are 5 units.
            model_.updateElementPosition(*pressedId_, (pos - pressPos_) / scale());
        } else {
            model_.updateElementPosition(*pressedId_, delta / scale());
        }
    } else {
        // Panning works in view pixels, so here nothing is divided by the scale.
        panBy(first ? pos - pressPos_ : delta);
    }
}

void BoardCanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || press_ == Press::none) return PanZoomCanvas::mouseReleaseEvent(event);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // The press is copied and cleared before the model or a service is called, so an event that
    // arrives during those calls finds no press under way.
    const auto pressed = pressedId_;
    const bool dragged = dragging_;
    const Press press = press_;
    press_ = Press::none;
    pressedId_.reset();
    dragging_ = false;
    if (marquee_) {
        marquee_ = false;
        model_.marqueeRelease();
        // A shift click without movement ends the marquee and then goes on as a tap.
        if (dragged) return;
    }
    if (dragged) {
        if (press == Press::element) model_.endElementDrag();
        return;
    }
    if (press == Press::board) {
        model_.tapBoard();
        return;
    }
    // Read before the tap, since the tap can complete the connection and end this state.
    const bool connecting = model_.connectingFromId().has_value();
    model_.tapElement(*pressed, shift || marquee_);
    // Looked up again by id, because the tap went through the model and a pointer from before
    // might no longer hold.
    const CanvasElement* e = model_.content().find(*pressed);
    // A plain click on a note opens its editor. A click that served a connection or had shift held
    // does not, and the same rule keeps an entity link from opening its tab.
    if (e && e->type == ElementType::text && !connecting && !shift) model_.startEditing(e->id);
    else if (e && e->type == ElementType::entityLink && !connecting && !shift) {
        if (const auto request = entityTabRequest(services_.linkKinds, *e); request && services_.openTab)
            services_.openTab(*request);
    }
}

void BoardCanvasView::keyPressEvent(QKeyEvent* event) {
    model_.setShiftHeld(event->modifiers() & Qt::ShiftModifier);
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Repeats of a held key are left out, so holding Delete does not ask again and again.
    if (!event->isAutoRepeat() && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        // With nothing selected the key goes on to the base class.
        if (model_.selectedId() || !model_.selectedIds().empty()) {
            requestDelete();
            return;
        }
    }
    if (event->key() == Qt::Key_Escape) {
        model_.escape();
        return;
    }
    // Both keys count, because on many keyboards the plus is the shifted equals key.
    if (ctrl && (event->key() == Qt::Key_Equal || event->key() == Qt::Key_Plus)) return model_.zoomBy(1.25);
    if (ctrl && event->key() == Qt::Key_Minus) return model_.zoomBy(0.8);
    if (ctrl && event->key() == Qt::Key_0) return model_.fitToView();
    PanZoomCanvas::keyPressEvent(event);
}

void BoardCanvasView::keyReleaseEvent(QKeyEvent* event) {
    model_.setShiftHeld(event->modifiers() & Qt::ShiftModifier);
    PanZoomCanvas::keyReleaseEvent(event);
}

void BoardCanvasView::focusOutEvent(QFocusEvent* event) {
    // When shift is released while another widget has the focus, no key event arrives here, and
    // the model would go on treating it as held.
    model_.setShiftHeld(false);
    PanZoomCanvas::focusOutEvent(event);
}

}  // namespace tessarine_studio
