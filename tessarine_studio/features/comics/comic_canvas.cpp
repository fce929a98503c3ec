/*
 * Lays out the pages of the selected spread in scene points, paints them, and turns mouse gestures
 * into edits of the shared ComicStudioState. An edit goes to the state, whose stateChanged signal
 * runs rebuild(); that replaces layout_, so pointers into the layout must not be kept across a
 * change of state. Before painting, prepareScene() gathers pictures, their smaller copies and the
 * kept element drawings, and the paint methods read what it left. While something is dragged, the
 * same walk over pages, panels and elements is run per layer, so what lies below and above the
 * dragged thing can be kept between frames.
 */
#include "features/comics/comic_canvas.h"

#include "features/comics/comic_studio_state.h"

#include "core/state/guarded.h"
#include "ui/components/picture_source.h"
#include "ui/theme/tessarine_theme.h"

#include "protocol/json.h"

#include <QFont>
#include <QFutureWatcher>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace tessarine_studio {

using tessarine_client::ComicBookPage;
using tessarine_client::ComicPanel;
using tessarine_client::Json;

namespace {

// The gap and the pan margin are divided by baseScale_, not by the current scale. They are
// therefore view pixels at zoom 1 and grow with the zoom: the gap of 20 shows as 40 at zoom 2.
constexpr double kPageGapPx = 20;
constexpr double kPanMarginPx = 240;
// The three handle and button sizes go through pixels() both where they are painted and where a
// press is tested, so changing one here keeps the two in step.
constexpr double kElementHandlePx = 12;
constexpr double kElementDeletePx = 28;
constexpr double kPanelHandlePx = 22;
constexpr double kLargestArtworkSide = 2048;

// Read anew on each call and never kept, so a paint after a change of theme has the new colour.
QColor primary() { return currentTheme().colorScheme.primary; }

// The path lies in the box's own coordinates with the origin at its top left; the caller sets the
// transform that places and turns it.
QPainterPath roundedBox(const QSizeF& size, double radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    return path;
}



}  // namespace

// The state is kept by reference and must outlive the canvas.
ComicCanvas::ComicCanvas(ComicStudioState& state, QWidget* parent)
    : PanZoomCanvas(parent),
      state_(state),
      pictures_(new PictureLoader(this, QSize(int(kLargestArtworkSide), int(kLargestArtworkSide)))) {
    setObjectName(QStringLiteral("comicCanvas"));
    // paintViewBackground() keeps this promise by filling the whole exposed rectangle with an
    // opaque colour.
    setOpaqueViewBackground(true);
    // Moves arrive only while a button is held, which is all the gestures need.
    setMouseTracking(false);
    connect(&state_, &ComicStudioState::stateChanged, this, &ComicCanvas::rebuild);
    connect(pictures_, &PictureLoader::changed, this, [this] { update(); });
    // The author's own zoom or pan stays until another spread is chosen.
    connect(this, &PanZoomCanvas::transformChanged, this, [this] {
        // placeSpread() raises placing_ around its own change of the transform. A change that
        // comes with the flag down counts as the author's and ends the automatic fit.
        if (!placing_) followsSpread_ = false;
    });
    // This fills the layout from the state as it stands; placing it in the view waits for
    // fitScale(), which a resize calls, because the scale depends on the height.
    rebuild();
}

// Maps asset ids to the addresses their pictures load from. The layout does not depend on it, so a
// repaint is enough: prepareScene() looks the addresses up again.
void ComicCanvas::setAssetAddresses(QHash<QString, QString> addresses) {
    addresses_ = std::move(addresses);
    update();
}

// Layout items point at the state's own records, so the layout has to be made again whenever the
// state changes. Without a selected spread it is built from no pages.
void ComicCanvas::rebuild() {
    std::vector<const ComicBookPage*> pages;
    const auto spread = state_.spreadIndex();
    if (spread)
        for (std::size_t i = 0; i < state_.spreads().pageCount(*spread); ++i)
            pages.push_back(&state_.spreads().page(*spread, i));
    // The gap is wanted in page points: at a baseScale_ of 0.5, 20 pixels become 40 points.
    layout_ = ComicCanvasLayout::build(state_.document(), pages, kPageGapPx / baseScale_);
    setSceneSize(layout_.sceneSize);
    const double margin = kPanMarginPx / baseScale_;
    setBoundaryMargins(QMarginsF(margin, margin, margin, margin));
    // Another spread, or pages added or taken away, is placed anew in the view: a row placed for
    // the spread shown before would run off the right edge.
    std::optional<tessarine_client::UuidValue> shown;
    // Left empty when no spread is selected, so going from a spread to none also counts as another
    // spread.
    if (spread) shown = state_.spreads().spread(*spread).id;
    const bool otherSpread = shown != shownSpread_;
    // An edit that keeps the spread and its page count leaves the view where it is. Another spread
    // takes up the automatic fit again, while a new page count alone moves the row but respects a
    // zoom the author has chosen.
    if (fitted_ && (otherSpread || pages.size() != shownPages_)) {
        if (otherSpread) followsSpread_ = true;
        shownSpread_ = shown;
        shownPages_ = pages.size();
        placeSpread(zoom());
    }
    update();
}

// Sets the scale that zoom 1 stands for from the height of the view. If comicPageHeight() gives
// 700 pixels and the trim height is 1000 points, baseScale_ is 0.7, and zoom 2 means a scale of
// 1.4.
void ComicCanvas::fitScale() {
    // The floor of one point keeps a missing or zero trim height from dividing by zero.
    const double trimHeight = std::max(1.0, state_.document().trimHeightPt);
    // Taken before baseScale_ changes, so it is the zoom the author saw before the resize.
    const double previousZoom = fitted_ ? zoom() : 1.0;
    baseScale_ = comicPageHeight(height()) / trimHeight;
    // The zoom limits are relative to baseScale_, so they have to be set again with it.
    setScaleLimits(baseScale_ * kMinZoom, baseScale_ * kMaxZoom);
    const bool first = !fitted_;
    fitted_ = true;
    // No spread can have this page count, so rebuild() sees a change even when no spread is
    // selected and records what is shown from the start.
    if (first) {
        // The first layout is made at the right scale before it is placed.
        shownPages_ = std::size_t(-1);
        shownSpread_.reset();
    }
    rebuild();
    // rebuild() skips placing when the spread and page count are unchanged, yet the scale is new,
    // so the row is placed here in any case, at the zoom held before.
    placeSpread(previousZoom);
}

// Chooses zoom and position together; the zoom passed in is overridden while followsSpread_ holds.
// With baseScale_ 0.5 the gap is 40 points. A row of 1960 points then needs (1960 + 40) * 0.5 =
// 1000 pixels, so a view 800 wide gives zoom 0.8, if kMinZoom allows it. The view then spans 2000
// points, and x comes out as (2000 - 1960 + 40) / 2 = 40, exactly the gap.
void ComicCanvas::placeSpread(double zoom) {
    const double gap = kPageGapPx / baseScale_;
    const double sceneWidth = layout_.sceneSize.width();
    // Until the author zooms or pans, the whole row is in sight: zoomed out as far as it takes
    // (never in), down to the smallest zoom.
    if (followsSpread_ && sceneWidth > 0)
        zoom = std::clamp(width() / ((sceneWidth + gap) * baseScale_), kMinZoom, 1.0);
    // The spread in the middle when it fits; else its first page in reading order in sight.
    const double scaleNow = baseScale_ * zoom;
    const double viewWidth = width() / scaleNow;
    // Three cases: a row that fits is centred, a left-to-right row too wide for the view starts
    // one gap in from the left, and a right-to-left one ends at the right edge, which makes x
    // smaller than the gap and usually negative.
    double x = gap;
    if (sceneWidth + gap <= viewWidth) x = (viewWidth - sceneWidth + gap) / 2;
    else if (state_.document().readingDirection == "rightToLeft") x = viewWidth - sceneWidth;
    placing_ = true;
    // The translation is in view pixels, the row's place in page points.
    setSceneTransform(scaleNow, QPointF(x, gap) * scaleNow);
    placing_ = false;
}

// The base class takes the new size first, so that the fit made from it has the last word on the
// transform.
void ComicCanvas::resizeEvent(QResizeEvent* event) {
    PanZoomCanvas::resizeEvent(event);
    fitScale();
}

// zoomBy() takes a factor on the current scale, hence the division: with baseScale_ 0.5 and a
// scale of 0.5, zoom 1.5 gives 0.75 / 0.5 = 1.5. As placing_ is down here, the change of transform
// counts as the author's own.
void ComicCanvas::setZoom(double zoom) {
    zoomBy(std::clamp(zoom, kMinZoom, kMaxZoom) * baseScale_ / scale());
    rebuild();
}

// The point is given in the element's own unturned box; toScene carries it through any parent
// panel straight to the scene.
QPointF ComicCanvas::viewPointOf(const ComicCanvasElement& element, const QPointF& inBox) const {
    return mapFromScene(element.toScene.map(inBox));
}

// Empty when the page is not on the spread shown. Two corners are enough because the view scales
// and shifts the scene but does not turn it.
QRectF ComicCanvas::viewRectOfPage(const tessarine_client::UuidValue& pageId) const {
    const ComicCanvasPage* page = layout_.page(pageId);
    if (!page) return {};
    return QRectF(mapFromScene(page->rect.topLeft()), mapFromScene(page->rect.bottomRight()));
}

// Null when nothing is selected and also when the selected element is not on the pages laid out.
// The pointer leads into layout_ and holds until the next rebuild().
const ComicCanvasElement* ComicCanvas::selectedElement() const {
    const auto& id = state_.selectedElementId();
    if (!id) return nullptr;
    for (const auto& page : layout_.pages) {
        for (const auto& e : page.elements)
            if (e.record->id == *id) return &e;
        for (const auto& panel : page.panels)
            for (const auto& e : panel.elements)
                if (e.record->id == *id) return &e;
    }
    return nullptr;
}

// Returns the item inside layout_ itself, not a copy: mouseMoveEvent() finds the panel's page by
// comparing addresses.
const ComicCanvasPanel* ComicCanvas::selectedPanel() const {
    const auto& id = state_.selectedPanelId();
    if (!id) return nullptr;
    for (const auto& page : layout_.pages)
        for (const auto& panel : page.panels)
            if (panel.record->id == *id) return &panel;
    return nullptr;
}

// ---- painting ------------------------------------------------------------------------------------------

namespace {

// Both sides must be large enough. Asking for twice the shown size tells whether a copy of half
// the size would still do.
bool covers(const QImage& image, const QSizeF& shown, double times) {
    return image.width() >= shown.width() * times && image.height() >= shown.height() * times;
}

// Whether a copy half as large as `last` would still be as large as the picture is shown.
bool halvesFurther(const QImage& last, const QSizeF& shown) {
    // The floor of 2 pixels keeps a halved side from reaching zero.
    return covers(last, shown, 2) && last.width() >= 2 && last.height() >= 2;
}

// The copies after `last`, each half the one before, down to the smallest still `shown` large.
std::vector<QImage> halvingsOf(QImage last, const QSizeF& shown) {
    // A 2048 x 1536 picture shown at 300 x 225 gives 1024 x 768 and 512 x 384, then stops, since
    // 512 is less than twice 300. The picture passed in is not part of the result.
    std::vector<QImage> out;
    while (halvesFurther(last, shown)) {
        last = last.scaled(last.width() / 2, last.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        out.push_back(last);
    }
    return out;
}

// The smallest of the copies made so far that is at least `shown` large; the first is the
// picture itself in a format the painter draws directly.
QImage halvedFor(std::vector<QImage>& halvings, const QImage& image, const QSizeF& shown) {
    // The copies run from largest to smallest, and the search below relies on that order: it
    // starts at the back, so the first copy that covers the size is the smallest one.
    if (halvings.empty())
        halvings.push_back(image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                         : QImage::Format_RGB32));
    for (auto it = halvings.rbegin(); it != halvings.rend(); ++it)
        if (covers(*it, shown, 1)) return *it;
    // Reached when the picture is shown larger than it is; the full-size copy is then the best
    // there is.
    return halvings.front();
}

}  // namespace

// The steps depend on their order: artwork_ and moving_ must be set before layerSignature() reads
// them, and halvings_ must hold the kept copies before the loop that starts new ones.
void ComicCanvas::prepareScene(const QRectF&) {
    // Artwork is loaded on the UI thread; painting reads what is ready.
    artwork_.clear();
    // Copies still in use are moved from halvings_ into this table; whatever stays behind is
    // dropped when the table replaces it.
    QHash<qint64, Halvings> kept;
    const double pixels = scale() * devicePixelRatioF();
    for (const auto& page : layout_.pages) {
        auto take = [&](const ComicCanvasElement& e) {
            if (!e.data || !e.data->assetId) return;
            const QString id = QString::fromStdString(*e.data->assetId);
            const auto address = addresses_.constFind(id);
            if (address == addresses_.constEnd()) {
                // An asset without a known address is marked broken at once, whereas a picture
                // that has simply not arrived is stored as a null image without the mark.
                artwork_.insert(id, ComicArtwork{QImage(), true});
                return;
            }
            const QImage image = pictures_->image(*address);
            const bool broken = pictures_->state(*address) == PictureLoader::State::broken;
            if (image.isNull()) {
                artwork_.insert(id, ComicArtwork{image, broken});
                return;
            }
            // Drawn whole to the box over the crop: that size in device pixels, the largest
            // wherever the picture is used.
            const NormalizedCrop crop = e.data->crop.value_or(NormalizedCrop{}).clamp();
            // An element 200 points wide showing half the picture's width, at 1.5 device pixels
            // per point, needs the whole picture at 200 / 0.5 * 1.5 = 600 pixels.
            QSizeF shown(e.size.width() / crop.width * pixels, e.size.height() / crop.height * pixels);
            if (const auto before = artwork_.constFind(id); before != artwork_.constEnd() && !before->image.isNull())
                shown = shown.expandedTo(before->shownPixels);
            // The cache key stands for the image's content, so two assets that yield the same
            // image share one set of copies. The first to come takes the set out of halvings_;
            // later ones find it filled.
            const qint64 key = image.cacheKey();
            auto& halvings = kept[key];
            if (halvings.copies.empty()) halvings = halvings_.take(key);
            ComicArtwork artwork{halvedFor(halvings.copies, image, shown), broken};
            artwork.shownPixels = shown;
            artwork_.insert(id, artwork);
        };
        for (const auto& e : page.elements) take(e);
        for (const auto& panel : page.panels)
            for (const auto& e : panel.elements) take(e);
    }
    // Only the pictures on the pages shown keep their halvings.
    halvings_ = std::move(kept);
    keepDrawings();
    // A smaller copy still to be made is made on a worker; until it is there the next larger one
    // is drawn, and the canvas paints again with it.
    for (auto it = artwork_.cbegin(); it != artwork_.cend(); ++it) {
        // A job is started only if the copy drawn is the smallest one made, half of it would still
        // do, and no job runs for that picture. The key is already in halvings_, so makeHalvings()
        // adds no entry while this loop walks the table.
        if (it->image.isNull()) continue;
        for (auto h = halvings_.begin(); h != halvings_.end(); ++h)
            if (!h->copies.empty() && !h->making && it->image.cacheKey() == h->copies.back().cacheKey() &&
                halvesFurther(h->copies.back(), it->shownPixels))
                makeHalvings(h.key(), it->shownPixels);
    }

    // A press alone does not count as moving: moved_ is set on the first move, so a click never
    // sets up drag layers.
    moving_.reset();
    if (moved_ && (gesture_ == Gesture::moveElement || gesture_ == Gesture::resizeElement))
        moving_ = state_.selectedElementId();
    else if (moved_ && (gesture_ == Gesture::movePanel || gesture_ == Gesture::resizePanel))
        moving_ = state_.selectedPanelId();
    if (moving_) {
        layers_.signature = layerSignature();
    } else {
        // Outside a drag nothing is kept.
        layers_.clear();
    }
}

// Gives each element that is not artwork its prepared drawing. rebuild() makes new layout items,
// so drawings are kept by element id and attached again here, and a new one is made only when
// size, data or font would draw differently.
void ComicCanvas::keepDrawings() {
    // The font a painter on an image starts from, as on the painting worker.
    const QFont base;
    QHash<QString, std::shared_ptr<const ComicElementDrawing>> kept;
    const auto keep = [&](ComicCanvasElement& e) {
        e.drawing.reset();
        if (!e.data || e.data->type == ComicElementType::artwork) return;
        const QString id = QString::fromStdString(e.record->id.toString());
        std::shared_ptr<const ComicElementDrawing> drawing = drawings_.value(id);
        if (!drawing || !drawing->drawsAlike(e.size, *e.data, base)) drawing = ComicElementDrawing::make(e.size, *e.data, base);
        e.drawing = drawing;
        kept.insert(id, std::move(drawing));
    };
    for (auto& page : layout_.pages) {
        for (auto& e : page.elements) keep(e);
        for (auto& panel : page.panels)
            for (auto& e : panel.elements) keep(e);
    }
    // Only the elements on the pages shown keep theirs.
    drawings_ = std::move(kept);
    // Zero means there is no lettering on the pages. Otherwise it is the smallest letter size, 12
    // for letters of 12 and 18, and paintsInBands() decides by that one value.
    smallestLetters_ = 0;
    // Letters large enough to be filled as outlines are, from outlines kept with the drawing.
    const double pixels = scale() * devicePixelRatioF();
    const QTransform device = QTransform::fromScale(pixels, pixels);
    for (const auto& drawing : drawings_)
        if (const int letters = drawing->letterPixels(); letters > 0) {
            smallestLetters_ = smallestLetters_ == 0 ? letters : std::min(smallestLetters_, letters);
            // Outlines are made now, before painting starts, because a frame may afterwards be
            // painted by several painters at once.
            if (comicLetteringOutlined(letters, device)) drawing->outlineLettering();
        }
}

// Hands the smallest copy to a worker and takes the results back on the UI thread, the only one
// that touches halvings_. The key must be present with at least one copy, as back() is read.
void ComicCanvas::makeHalvings(qint64 key, const QSizeF& shown) {
    Halvings& halvings = halvings_[key];
    // Keeps prepareScene() from starting a second job for this picture while frames go on being
    // painted.
    halvings.making = true;
    // A QImage shares its pixels when copied, so this is cheap and stays valid for the worker even
    // if the table drops its entry.
    const QImage last = halvings.copies.back();
    // QPromise can be moved but not copied; behind a shared pointer it leaves the job handed to
    // the pool copyable.
    auto promise = std::make_shared<QPromise<std::vector<QImage>>>();
    auto* watcher = new QFutureWatcher<std::vector<QImage>>(this);
    ++making_;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, key, from = last.cacheKey()] {
        watcher->deleteLater();
        --making_;
        const auto made = watcher->future();
        // Kept only while the picture is still shown and its copies still end where these start.
        if (auto it = halvings_.find(key); it != halvings_.end()) {
            it->making = false;
            // The result count is checked first, since a future that ended without a result has
            // nothing to read.
            if (made.resultCount() > 0 && !it->copies.empty() && it->copies.back().cacheKey() == from)
                for (const QImage& copy : made.result()) it->copies.push_back(copy);
        }
        update();
    });
    // Set after the connection is made, so that a job finishing early cannot go unnoticed.
    watcher->setFuture(promise->future());
    // The job captures no member of the canvas and only fills the promise, so it can finish even
    // after the canvas is gone.
    QThreadPool::globalInstance()->start([promise, last, shown] {
        promise->start();
        promise->addResult(halvingsOf(last, shown));
        promise->finish();
    });
}

QColor ComicCanvas::backgroundColour() { return currentTheme().colorScheme.surface.darker(104); }

void ComicCanvas::paintViewBackground(QPainter& painter, const QRect& exposed) {
    painter.fillRect(exposed, backgroundColour());
}

bool ComicCanvas::isMoving(const ComicCanvasElement& e) const { return moving_ && e.record->id == *moving_; }

bool ComicCanvas::isMoving(const ComicCanvasPanel& panel) const { return moving_ && panel.record->id == *moving_; }

// Panels and pages that hold the dragged thing must be walked even in a layer that paints nothing
// of them, because the walk changes layers when it reaches that thing.
bool ComicCanvas::holdsMoving(const ComicCanvasPanel& panel) const {
    if (!moving_) return false;
    if (isMoving(panel)) return true;
    return std::any_of(panel.elements.begin(), panel.elements.end(), [&](const auto& e) { return isMoving(e); });
}

bool ComicCanvas::holdsMoving(const ComicCanvasPage& page) const {
    if (!moving_) return false;
    return std::any_of(page.panels.begin(), page.panels.end(), [&](const auto& p) { return holdsMoving(p); }) ||
           std::any_of(page.elements.begin(), page.elements.end(), [&](const auto& e) { return isMoving(e); });
}

// For the dragged element, paintsNow() has to be asked between reach() and pass(), where the
// answer concerns the dragged layer. Both calls come before the early return, so the walk moves on
// even in a layer that leaves the element out.
void ComicCanvas::paintElement(QPainter& painter, const ComicCanvasElement& e, bool selected,
                               const std::optional<QRectF>& seen) {
    const bool moving = isMoving(e);
    if (moving) layers_.reach();
    const bool paints = layers_.paintsNow();
    if (moving) layers_.pass();
    if (!paints) return;
    painter.save();
    // toScene leads from the element's box straight to the scene, so the painter must be in scene
    // coordinates on entry, also for an element inside a panel.
    painter.setWorldTransform(e.toScene * painter.worldTransform());
    const QRectF box(QPointF(0, 0), e.size);
    if (e.data) {
        ComicArtwork artwork;
        if (e.data->assetId) artwork = artwork_.value(QString::fromStdString(*e.data->assetId));
        paintComicElement(painter, box, *e.data, artwork, seen, e.drawing.get());
    } else {
        // An element whose data cannot be read is still shown, so that it can be selected and
        // deleted.
        paintInvalidComicElement(painter, box);
    }
    if (selected) {
        QPen outline(primary(), 2);
        // A cosmetic pen keeps its width in device pixels at any zoom.
        outline.setCosmetic(true);
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
        // This square and the delete button's box are worked out again in mousePressEvent(); the
        // two places must agree, or a press would miss what is seen.
        const double handle = pixels(kElementHandlePx);
        painter.setPen(Qt::NoPen);
        painter.setBrush(primary());
        painter.drawRoundedRect(QRectF(box.bottomRight() - QPointF(handle, handle), QSizeF(handle, handle)),
                                pixels(3), pixels(3));
        const double button = pixels(kElementDeletePx);
        const QRectF remove(QPointF(box.right() - button, box.top()), QSizeF(button, button));
        painter.setBrush(QColor(0xF9, 0xDE, 0xDC));
        painter.drawRoundedRect(remove, button / 2, button / 2);
        QPen cross(QColor(0x41, 0x0E, 0x0B), 2);
        cross.setCosmetic(true);
        painter.setPen(cross);
        // With a button of 28 the inset is 9.52 on each side, which leaves a cross about 9 wide.
        const QRectF mark = remove.adjusted(button * 0.34, button * 0.34, -button * 0.34, -button * 0.34);
        painter.drawLine(mark.topLeft(), mark.bottomRight());
        painter.drawLine(mark.topRight(), mark.bottomLeft());
    }
    painter.restore();
}

void ComicCanvas::paintPanel(QPainter& painter, const ComicCanvasPanel& panel, const std::optional<QRectF>& seen) {
    // A panel wholly on one side of the dragged thing is painted in one layer only.
    if (!layers_.paintsNow() && !holdsMoving(panel)) return;
    // A panel that clips what it holds and lies out of sight draws nothing (zoomed in, most do).
    if (panel.clipContent && seen &&
        !(panel.toScene * painter.deviceTransform())
             .mapRect(QRectF(QPointF(0, 0), panel.size).adjusted(-2, -2, 2, 2))
             .intersects(*seen)) {
        // Even out of sight, the dragged thing has to be reported to the walk; otherwise what
        // follows would still count as lying below it.
        if (holdsMoving(panel)) {
            layers_.reach();
            layers_.pass();
        }
        return;
    }
    const bool moving = isMoving(panel);
    // When the panel itself is dragged, reach() here and pass() at the end put its background,
    // contents and border into the dragged layer. When just one of its elements is dragged, the
    // background falls into the layer below and the border into the one above.
    if (moving) layers_.reach();
    const bool selected = state_.selectedPanelId() && panel.record->id == *state_.selectedPanelId();
    painter.save();
    painter.setWorldTransform(panel.toScene * painter.worldTransform());
    const double radius = std::max(0.0, comicStyleNumber(panel.style, "cornerRadius", 0));
    const QPainterPath box = roundedBox(panel.size, radius);
    if (panel.style.contains("backgroundColor") && layers_.paintsNow())
        painter.fillPath(box, comicColor(comicStyleText(panel.style, "backgroundColor", "#FFFFFF"), Qt::white));
    // This inner save lets the clip end with the contents, so the border and the handle are drawn
    // unclipped.
    painter.save();
    // Set while the panel's own transform is in force, so the clip follows the turned box and
    // stays there once that transform is undone. Intersecting keeps a clip the painter already
    // had.
    if (panel.clipContent) painter.setClipPath(box, Qt::IntersectClip);
    // The panel's own box is the parent of its elements: draw them in the scene again.
    painter.setWorldTransform(panel.toScene.inverted() * painter.worldTransform());
    for (const auto& e : panel.elements)
        paintElement(painter, e, state_.selectedElementId() && e.record->id == *state_.selectedElementId(), seen);
    painter.restore();
    if (layers_.paintsNow()) {
        const double width = std::max(0.0, comicStyleNumber(panel.style, "borderWidth", 2));
        QPen pen(selected ? primary() : comicColor(comicStyleText(panel.style, "borderColor", "#000000")),
                 selected ? std::max(width, pixels(2)) : width);
        pen.setJoinStyle(Qt::MiterJoin);
        // Qt draws a pen of width 0 as a thin line, so a panel without a border needs no pen at
        // all; a selected one is outlined regardless.
        painter.setPen(width > 0 || selected ? pen : QPen(Qt::NoPen));
        painter.setBrush(Qt::NoBrush);
        // Drawing half a pen width inside keeps the stroke within the panel: a border of 4 on a
        // 100 x 80 panel is drawn along a 96 x 76 box starting at (2, 2) and reaches exactly to
        // the edges.
        const double inset = pen.widthF() / 2;
        painter.drawRoundedRect(QRectF(QPointF(inset, inset), panel.size - QSizeF(2 * inset, 2 * inset)), radius,
                                radius);
        if (selected) {
            const double handle = pixels(kPanelHandlePx);
            QPen edge(currentTheme().colorScheme.onPrimary, 2);
            edge.setCosmetic(true);
            painter.setPen(edge);
            painter.setBrush(primary());
            painter.drawRoundedRect(QRectF(QPointF(panel.size.width() - handle, panel.size.height() - handle),
                                           QSizeF(handle, handle)),
                                    pixels(4), pixels(4));
        }
    }
    painter.restore();
    if (moving) layers_.pass();
}

// Shadow and paper come first, then the panels, then the page's own elements above them, and the
// guides and the drawing preview last.
void ComicCanvas::paintPage(QPainter& painter, const ComicCanvasPage& page, const std::optional<QRectF>& seen) {
    if (!layers_.paintsNow() && !holdsMoving(page)) return;
    if (layers_.paintsNow()) {
        const bool selectedPage = state_.selectedPageId() && page.record->id == *state_.selectedPageId();
        // Shadow, paper, border. The shadow only where the paper leaves it in sight: zoomed in,
        // the page fills the view, and blending all of it only for the paper to cover it costs.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 40));
        // The second rectangle lies within the first, and the odd-even rule leaves it as a hole.
        // What remains is a strip 4 wide at either side and one 10 high below the page.
        QPainterPath shadow;
        shadow.setFillRule(Qt::OddEvenFill);
        shadow.addRect(page.rect.translated(0, pixels(6)).adjusted(-pixels(4), 0, pixels(4), pixels(4)));
        shadow.addRect(page.rect.adjusted(0, pixels(6), 0, 0));
        painter.drawPath(shadow);
        painter.setBrush(comicColor(page.record->backgroundColor, Qt::white));
        painter.drawRect(page.rect);
        QPen border(selectedPage ? primary() : QColor(0xC4, 0xC7, 0xC5), selectedPage ? 2 : 1);
        border.setCosmetic(true);
        painter.setPen(border);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(page.rect);
    }

    for (const auto& panel : page.panels) paintPanel(painter, panel, seen);
    for (const auto& e : page.elements)
        paintElement(painter, e, state_.selectedElementId() && e.record->id == *state_.selectedElementId(), seen);
    // Asked again because the walk may have passed the dragged thing since the paper was drawn;
    // the guides then belong to the layer above it.
    if (!layers_.paintsNow()) return;

    const auto& document = state_.document();
    if (state_.showGuides() && document.safeMarginPt > 0) {
        QColor guide = primary();
        guide.setAlphaF(0.45);
        QPen pen(guide, 1);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The margin is in points, like the page: 36 on a page of 500 x 700 leaves a guide box of
        // 428 x 628.
        const double m = document.safeMarginPt;
        painter.drawRect(page.rect.adjusted(m, m, -m, -m));
    }
    if (gesture_ == Gesture::draw && gesturePage_ && page.record->id == *gesturePage_) {
        QColor fill = primary();
        fill.setAlphaF(0.14);
        QPen pen(primary(), 2);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(fill);
        // Both corners are kept relative to the page, hence the shift; normalized() allows for a
        // drag up or to the left.
        painter.drawRect(QRectF(drawStart_, drawNow_).normalized().translated(page.rect.topLeft()));
    }
}

void ComicCanvas::paintPages(QPainter& painter, DragLayer layer) {
    // What lies wholly outside the image painted, or outside the band of it this painter is
    // clipped to, is left out.
    std::optional<QRectF> seen;
    if (const QPaintDevice* device = painter.device()) {
        seen = QRectF(0, 0, device->width(), device->height());
        // The clip is in the painter's own coordinates and is brought to device pixels to match
        // seen; the extra pixel spares edges that fall between two pixels.
        if (painter.hasClipping())
            seen = seen->intersected(painter.deviceTransform().mapRect(painter.clipBoundingRect()).adjusted(-1, -1, 1, 1));
    }
    // A frame of no drag may be painted in bands at once: then the walk is only read.
    const bool walks = layer != DragLayer::all;
    if (walks) layers_.begin(layer);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& page : layout_.pages) paintPage(painter, page, seen);
    if (walks) layers_.end();
}

// Stands for what the kept layers show, apart from the dragged thing. Whatever else gets painted
// into those layers has to be added here too, or a change to it could go unseen during a drag.
QByteArray ComicCanvas::layerSignature() const {
    LayerSignature s;
    const auto& d = state_.document();
    // baseScale_ belongs here because the gap between the pages depends on it.
    for (double n : {d.trimWidthPt, d.trimHeightPt, d.safeMarginPt, baseScale_}) s.add(n);
    s.add(d.readingDirection);
    s.add(state_.showGuides() ? "guides" : "");
    s.addId(state_.selectedPageId());
    s.addId(state_.selectedPanelId());
    s.addId(state_.selectedElementId());
    const auto& scheme = currentTheme().colorScheme;
    for (const QColor& c : {scheme.primary, scheme.onPrimary, scheme.surface}) s.add(double(c.rgba()));
    auto addElement = [&](const ComicCanvasElement& e) {
        // The dragged element changes with each move; counted in, it would give a new signature
        // every time and nothing kept could be used again.
        if (isMoving(e)) return;
        const auto& r = *e.record;
        s.addId(std::optional(r.id));
        s.addId(r.panelId);
        s.add(r.type);
        s.add(double(r.sortOrder));
        s.add(double(r.readingOrder));
        s.add(r.geometryJson);
        s.add(r.payloadJson);
    };
    for (const auto& page : layout_.pages) {
        s.addId(std::optional(page.record->id));
        s.add(page.record->backgroundColor);
        for (double n : {page.rect.x(), page.rect.y(), page.rect.width(), page.rect.height()}) s.add(n);
        for (const auto& panel : page.panels) {
            // A dragged panel's elements move with it.
            if (isMoving(panel)) continue;
            s.addId(std::optional(panel.record->id));
            s.add(panel.record->geometryJson);
            s.add(panel.record->styleJson);
            for (const auto& e : panel.elements) addElement(e);
        }
        for (const auto& e : page.elements) addElement(e);
    }
    for (auto it = artwork_.cbegin(); it != artwork_.cend(); ++it) {
        s.add(it.key().toStdString());
        // The key changes when a smaller copy replaces the one drawn, so the layers are told apart
        // then as well.
        s.add(double(it->image.cacheKey()));
        s.add(it->broken ? "broken" : "");
    }
    return s.take();
}

// Reads moving_ and smallestLetters_, both set by prepareScene(), so the answer holds for the
// frame prepared last.
bool ComicCanvas::paintsInBands() const {
    // A drag's frame is mostly copied from its kept layers, whose walk is written while painting.
    // Small letters are drawn through fonts that only one painter at a time may use.
    const double pixels = scale() * devicePixelRatioF();
    return !moving_ &&
           (smallestLetters_ == 0 || comicLetteringOutlined(smallestLetters_, QTransform::fromScale(pixels, pixels)));
}

// The flag lets paintScene() use the kept layers only for painting that comes from here; any other
// call of it paints the pages whole.
void ComicCanvas::paintEvent(QPaintEvent* event) {
    layers_.inPaintEvent = true;
    PanZoomCanvas::paintEvent(event);
    layers_.inPaintEvent = false;
}

void ComicCanvas::paintScene(QPainter& painter, const QRectF&) {
    if (moving_ && layers_.inPaintEvent) {
        // Without an origin for this painter the layers cannot be used, and the frame is painted
        // whole below.
        if (const auto origin = DragLayers::originIn(painter, sceneTransform())) {
            layers_.paint(painter, *origin, size(), sceneTransform(), backgroundColour(),
                          [this](QPainter& p, DragLayer layer) { paintPages(p, layer); });
            return;
        }
    }
    paintPages(painter, DragLayer::all);
}

// ---- gestures ------------------------------------------------------------------------------------------

void ComicCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return PanZoomCanvas::mousePressEvent(event);
    runGuarded(QStringLiteral("ComicCanvas"), [&] {
        const QPointF scene = mapToScene(event->position());
        last_ = scene;
        // Panning is measured in view pixels: the scene itself shifts under the pointer, so a
        // scene point would not serve as a fixed reference.
        viewLast_ = event->position();
        gesture_ = Gesture::none;
        moved_ = false;
        // Drawing mode takes the whole press: nothing gets selected, and a press beside the pages
        // starts no gesture.
        if (state_.drawingMode()) {
            const auto hit = layout_.hitTest(scene);
            if (!hit.page) return;
            gesture_ = Gesture::draw;
            gesturePage_ = hit.page->record->id;
            drawStart_ = drawNow_ = scene - hit.page->rect.topLeft();
            return;
        }
        // The selected element's delete button and handle lie above everything.
        if (const ComicCanvasElement* e = selectedElement()) {
            // Taken back into the element's own box, the press can be tested against upright
            // squares even when the element is turned.
            const QPointF in = mapIntoBox(e->toScene, scene);
            const double button = pixels(kElementDeletePx);
            // For an element 200 wide and a button of 28, this covers x from 172 to 200 and y from
            // 0 to 28.
            if (QRectF(QPointF(e->size.width() - button, 0), QSizeF(button, button)).contains(in)) {
                launch(QStringLiteral("ComicCanvas"), state_.removeElement());
                return;
            }
            const double handle = pixels(kElementHandlePx);
            // Resizing needs readable data; an element without it offers just the delete button.
            if (e->data && QRectF(QPointF(e->size.width() - handle, e->size.height() - handle), QSizeF(handle, handle))
                               .contains(in)) {
                gesture_ = Gesture::resizeElement;
                frame_ = e->data->frame;
                return;
            }
        }
        // Tested before the general hit test, so an element lying over the panel's corner does not
        // take the press from the handle.
        if (const ComicCanvasPanel* p = selectedPanel()) {
            const QPointF in = mapIntoBox(p->toScene, scene);
            const double handle = pixels(kPanelHandlePx);
            if (QRectF(QPointF(p->size.width() - handle, p->size.height() - handle), QSizeF(handle, handle)).contains(in)) {
                gesture_ = Gesture::resizePanel;
                frame_ = p->frame;
                return;
            }
        }
        const auto hit = layout_.hitTest(scene);
        if (hit.element) {
            // Id and data are taken out first, because selecting can replace the layout that hit
            // points into.
            const auto id = hit.element->record->id;
            const auto data = hit.element->data;
            state_.selectElement(id);
            if (!data) return;  // unreadable: select to delete, never move
            gesture_ = Gesture::moveElement;
            frame_ = data->frame;
            return;
        }
        if (hit.panel) {
            // Read before the selection changes. With an element selected, the first press on a
            // panel merely selects the panel; a second press can move it.
            const bool mayMove = !state_.selectedElementId();
            const auto frame = hit.panel->frame;
            // Selecting another page lays the canvas out anew: the hit's items are gone after it.
            const UuidValue pageId = hit.page->record->id;
            const UuidValue panelId = hit.panel->record->id;
            if (!state_.selectedPageId() || *state_.selectedPageId() != pageId) state_.selectPage(pageId);
            state_.selectPanel(panelId);
            if (mayMove) {
                gesture_ = Gesture::movePanel;
                frame_ = frame;
            }
            return;
        }
        // Bare paper selects its page and leaves the gesture at none, so the moves that follow go
        // to the base class.
        if (hit.page) {
            state_.selectPage(hit.page->record->id);
            return;
        }
        // Beside the pages, a drag pans only when no panel or element is selected.
        if (!state_.selectedPanelId() && !state_.selectedElementId()) gesture_ = Gesture::pan;
    });
}

// Must run before the first update of a drag, so that the undo step holds the state from before
// it. Later calls find moved_ set and do nothing.
void ComicCanvas::startMoving() {
    // A click selects without an undo step; the step is taken when the pointer first moves.
    if (std::exchange(moved_, true)) return;
    state_.checkpoint();
}

void ComicCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (gesture_ == Gesture::none) return PanZoomCanvas::mouseMoveEvent(event);
    runGuarded(QStringLiteral("ComicCanvas"), [&] {
        const QPointF scene = mapToScene(event->position());
        // The steps add up from move to move: each covers the way from the previous pointer
        // position, and frame_ carries the result on.
        const QPointF from = last_;
        last_ = scene;
        switch (gesture_) {
        case Gesture::pan:
            panBy(event->position() - viewLast_);
            viewLast_ = event->position();
            return;
        case Gesture::draw:
            if (const ComicCanvasPage* page = gesturePage_ ? layout_.page(*gesturePage_) : nullptr)
                drawNow_ = scene - page->rect.topLeft();
            update();
            return;
        case Gesture::moveElement:
        case Gesture::resizeElement: {
            // Looked up again on each move, because the update made by the previous one replaces
            // the layout. If the element is gone, the move does nothing.
            const ComicCanvasElement* e = selectedElement();
            if (!e || !e->data) return;
            startMoving();
            frame_ = gesture_ == Gesture::moveElement ? movedFrame(frame_, e->parentToScene, e->parentSize, from, scene)
                                                       : resizedFrame(frame_, e->parentToScene, e->parentSize, from, scene);
            ComicElementData moved = *e->data;
            moved.frame = frame_;
            state_.updateElement(moved);
            return;
        }
        case Gesture::movePanel:
        case Gesture::resizePanel: {
            const ComicCanvasPanel* p = selectedPanel();
            const ComicCanvasPage* page = nullptr;
            for (const auto& candidate : layout_.pages)
                for (const auto& panel : candidate.panels)
                    if (&panel == p) page = &candidate;
            if (!p || !page) return;
            startMoving();
            if (gesture_ == Gesture::movePanel) {
                frame_ = movedFrame(frame_, QTransform::fromTranslate(page->rect.left(), page->rect.top()),
                                    page->rect.size(), from, scene);
            } else {
                // The panel's own box, turned with it: its width grows along its own x.
                const QPointF d = mapIntoBox(p->toScene, scene) - mapIntoBox(p->toScene, from);
                // The frame is in fractions of the page: 25 points on a page 500 wide add 0.05 to
                // the width.
                frame_.width += d.x() / page->rect.width();
                frame_.height += d.y() / page->rect.height();
                frame_ = frame_.clamp();
            }
            ComicPanel changed = *p->record;
            // The geometry is written whole, so the rotation, which frame_ does not carry, is
            // passed along from the panel.
            changed.geometryJson = tessarine_client::dumpJson(comicGeometryJson(frame_, p->rotationDegrees));
            state_.updatePanel(changed);
            return;
        }
        case Gesture::none:
            return;
        }
    });
}

void ComicCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (gesture_ == Gesture::none) return PanZoomCanvas::mouseReleaseEvent(event);
    const Gesture ended = gesture_;
    // Cleared first, so whatever the release sets off already sees the drag as ended.
    gesture_ = Gesture::none;
    runGuarded(QStringLiteral("ComicCanvas"), [&] {
        switch (ended) {
        case Gesture::moveElement:
        case Gesture::resizeElement:
        case Gesture::movePanel:
        case Gesture::resizePanel:
            // A press and release without a move changes nothing, so the state is not told of a
            // change.
            if (std::exchange(moved_, false)) state_.changed();
            return;
        case Gesture::draw: {
            // The page may have left the spread since the press; then the drawing is dropped.
            const ComicCanvasPage* page = gesturePage_ ? layout_.page(*gesturePage_) : nullptr;
            gesturePage_.reset();
            update();
            if (!page) return;
            const auto geometry = drawnPanelGeometry(drawStart_, drawNow_, page->rect.size(), pixels(12));
            // Without a geometry, no panel is made.
            if (!geometry) return;
            ComicPanel panel;
            panel.pageId = page->record->id;
            // The new panel goes last: on a page with three panels it gets 3, and on one without a
            // list of panels 0.
            const auto count = static_cast<std::int64_t>(page->record->panels ? page->record->panels->size() : 0);
            panel.sortOrder = panel.readingOrder = count;
            panel.geometryJson = *geometry;
            panel.styleJson =
                R"({"borderColor":"#000000","borderWidth":2,"cornerRadius":0,"gutter":8,"clipContent":true})";
            panel.createdAt = tessarine_client::DateTime::now();
            // Taken out of the layout before the call, since adding a panel can replace what page
            // points to.
            const auto pageId = page->record->id;
            state_.createPanel(pageId, std::move(panel));
            return;
        }
        case Gesture::pan:
        case Gesture::none:
            return;
        }
    });
}

}  // namespace tessarine_studio
