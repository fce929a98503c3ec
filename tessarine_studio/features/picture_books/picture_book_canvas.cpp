/*
 * Draws one spread of a picture book in a pan and zoom view and turns mouse presses and drags into
 * callbacks. setBook takes the spread and selection, and rebuild reads its elements into a flat
 * list that painting walks forwards and hit testing walks backwards. A drag does not alter that
 * list: it reports a changed record through elementChanged and relies on a later setBook to show
 * it. prepareScene must run before paintScene, because it fills the scaled pictures, the broken
 * set and the drag state that painting reads. While an element is dragged, painting goes through
 * layers_, so that what stands still can be reused.
 */
#include "features/picture_books/picture_book_canvas.h"

#include "features/picture_books/picture_book_canvas_geometry.h"

#include "ui/theme/tessarine_colors.h"

#include "protocol/errors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

using tessarine_client::PictureBookPageElement;
using tessarine_client::UuidValue;

namespace {

// Forces the alpha byte to 0xFF, so 0x00FFEEDD and 0x80FFEEDD give the same opaque colour.
QColor canvasColour(std::uint32_t value) { return QColor::fromRgb(value | 0xFF000000u); }

QColor primary() { return TessarineColors::interfaceBlue; }

// Shown in place of an element whose stored JSON cannot be read. It keeps the record's id and sort
// order, so the element can still be pressed and selected, and uses a fixed frame because the
// stored geometry may be the unreadable part.
PictureBookElementData invalidElement(const PictureBookPageElement& record) {
    PictureBookElementData data;
    data.id = record.id.toString();
    data.type = "text";
    data.sortOrder = record.sortOrder;
    data.frame = {0, 0, 0.25, 0.1};
    data.delta = pictureBookPlainDelta("Invalid element");
    return data;
}

// An unknown or empty name falls back to left.
Qt::Alignment alignmentOf(const std::string& alignment) {
    if (alignment == "center") return Qt::AlignHCenter;
    if (alignment == "right") return Qt::AlignRight;
    if (alignment == "justify") return Qt::AlignJustify;
    return Qt::AlignLeft;
}

}  // namespace

PictureBookCanvas::PictureBookCanvas(Callbacks callbacks, QWidget* parent)
    : PanZoomCanvas(parent), callbacks_(std::move(callbacks)) {
    // The lower limit is also the smallest zoom fitSpread will choose, and it must stay at or
    // below 1.0 for the clamp there to be valid.
    setScaleLimits(0.25, 4.0);
    setOpaqueViewBackground(true);
    setBoundaryMargins(QMarginsF(160, 160, 160, 160));
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    // The author's own zoom or pan stays until another spread is chosen.
    connect(this, &PanZoomCanvas::transformChanged, this, [this] {
        // placing_ tells fitSpread's own change from the user's. Without the check the first
        // automatic fit would switch following off, and later resizes would no longer fit the
        // spread.
        if (!placing_) followsSpread_ = false;
    });
}

// Stops automatic fitting, so a resize leaves the current view alone until setBook is given
// another spread.
void PictureBookCanvas::keepView() { followsSpread_ = false; }

void PictureBookCanvas::fitSpread() {
    if (!followsSpread_ || width() <= 0 || height() <= 0) return;
    // At its natural size when the whole spread fits; else zoomed out until it does (down to
    // the smallest zoom), so that no page of a wide spread starts out cut off at the right.
    const QSizeF scene = sceneSize();
    // A 900 by 600 view of a 1200 by 500 scene gives min(0.75, 1.2), so 0.75. A 400 by 300 scene
    // would give 2.0 and is held at 1.0.
    const double fits = std::min(width() / scene.width(), height() / scene.height());
    // The flag has to be up during the call, since transformChanged is handled by a lambda that
    // reads it.
    placing_ = true;
    setSceneTransform(std::clamp(fits, minimumScale(), 1.0), QPointF());
    placing_ = false;
}

void PictureBookCanvas::resizeEvent(QResizeEvent* event) {
    PanZoomCanvas::resizeEvent(event);
    fitSpread();
}

// Replaces all that is shown. The document and pages are copied, but only the pointer to the asset
// index is kept, so the index must outlive its use here. A null spread leaves no pages, and the
// canvas then shows its hint text.
void PictureBookCanvas::setBook(const tessarine_client::PictureBookDocument& document,
                                const tessarine_client::PictureBookSpread* spread, const PictureBookAssetIndex* assets,
                                const std::optional<UuidValue>& selectedPageId,
                                const std::optional<UuidValue>& selectedElementId, bool showGuides) {
    document_ = document;
    assets_ = assets;
    selectedPage_ = selectedPageId;
    selectedElement_ = selectedElementId;
    guides_ = showGuides;
    pages_.clear();
    std::optional<UuidValue> shown;
    if (spread) shown = spread->id;
    // Spreads are compared by id, so an edit to the spread already on show does not count as
    // another one and keeps the user's zoom and pan.
    const bool otherSpread = shown != shownSpread_;
    shownSpread_ = shown;
    if (otherSpread) followsSpread_ = true;
    if (spread && spread->pages) {
        for (const auto& page : *spread->pages) pages_.push_back(page);
        // Pages with equal sort orders keep the order of the stored list.
        std::stable_sort(pages_.begin(), pages_.end(), [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; });
    }
    // Measured before rebuild, which sets the new scene size; an added page or a changed trim size
    // is noticed by the difference.
    const QSizeF before = sceneSize();
    rebuild();
    if (otherSpread || sceneSize() != before) fitSpread();
}

// Flattens the pages into elements_, page by page and in sorted order within each page. That order
// is the stacking order, on which both paintLayer and elementAt depend.
void PictureBookCanvas::rebuild() {
    pageSize_ = pictureBookPageSize(document_.trimWidthPt, document_.trimHeightPt);
    setSceneSize(pictureBookSceneSize(pageSize_, static_cast<int>(pages_.size())));
    // Mid-drag the element being dragged keeps its place in the list. An element whose stored
    // fields are those read before keeps what was read from them: a drag changes one element a
    // move, and reading every element's JSON again on each would cost the frame.
    std::vector<ShownElement> before = std::move(elements_);
    elements_.clear();
    std::size_t next = 0;  // where the same element stood before, when the order is unchanged
    // Returns the earlier reading of this record, or null when it is new or one of the compared
    // fields differs. The pointer leads into the local list before, so its data is copied out at
    // once.
    const auto readBefore = [&](const PictureBookPageElement& record) -> const ShownElement* {
        const auto same = [&](const ShownElement& e) {
            return e.record.id == record.id && e.record.type == record.type && e.record.sortOrder == record.sortOrder &&
                   e.record.geometryJson == record.geometryJson && e.record.payloadJson == record.payloadJson;
        };
        // Quick path for an unchanged order. If A, B, C becomes A, C, then A matches at 0 and next
        // becomes 1; C does not match B there and is found by the search below, while next stays
        // at 1.
        if (next < before.size() && before[next].record.id == record.id) {
            const ShownElement& e = before[next++];
            // The id matches but a field may not: null makes the caller read the JSON again.
            return same(e) ? &e : nullptr;
        }
        for (const auto& e : before)
            if (e.record.id == record.id) return same(e) ? &e : nullptr;
        return nullptr;
    };
    for (int p = 0; p < static_cast<int>(pages_.size()); ++p) {
        if (!pages_[p].elements) continue;
        for (const auto& record : sortedPictureBookElements(*pages_[p].elements)) {
            ShownElement shown{record, {}, false, p};
            if (const ShownElement* read = readBefore(record)) {
                shown.data = read->data;
                shown.invalid = read->invalid;
            } else {
                // One unreadable element must not keep the rest of the spread from showing. Only
                // FormatError is caught; any other exception leaves rebuild.
                try {
                    shown.data = PictureBookElementData::fromRecord(record);
                } catch (const tessarine_client::FormatError&) {
                    shown.data = invalidElement(record);
                    shown.invalid = true;
                }
            }
            elements_.push_back(std::move(shown));
        }
    }
    update();
}

// The box in scene coordinates before rotation. Callers apply the turn themselves, around the
// box's centre.
QRectF PictureBookCanvas::boxOf(const ShownElement& element) const {
    return pictureBookElementBox(element.data.frame, pictureBookPageRect(pageSize_, element.page));
}

// Walks from the last element to the first, because later elements are painted on top and the
// topmost one under the pointer should win. Returns an index into elements_, or -1.
int PictureBookCanvas::elementAt(const QPointF& scene) const {
    for (int i = static_cast<int>(elements_.size()) - 1; i >= 0; --i) {
        const QRectF box = boxOf(elements_[i]);
        // Turns the point back into the box's own upright coordinates, with the origin at its top
        // left, so a rotated element is hit by its real outline and not by its upright box.
        const QPointF local = pictureBookToBox(scene, box, elements_[i].data.rotationDegrees);
        if (local.x() >= 0 && local.y() >= 0 && local.x() <= box.width() && local.y() <= box.height()) {
            // Only within its page: the page clips what lies outside it.
            if (pictureBookPageRect(pageSize_, elements_[i].page).contains(scene)) return i;
        }
    }
    return -1;
}

int PictureBookCanvas::pageAt(const QPointF& scene) const {
    for (int p = 0; p < static_cast<int>(pages_.size()); ++p)
        if (pictureBookPageRect(pageSize_, p).contains(scene)) return p;
    return -1;
}

// Rotation turns around the centre, so the centre of the upright box is right for a rotated
// element too. An unknown id gives no point.
std::optional<QPointF> PictureBookCanvas::elementCentreInView(const UuidValue& elementId) const {
    for (const auto& element : elements_)
        if (element.record.id == elementId) return mapFromScene(boxOf(element).center());
    return std::nullopt;
}

std::optional<QPointF> PictureBookCanvas::pageCentreInView(int index) const {
    if (index < 0 || index >= static_cast<int>(pages_.size())) return std::nullopt;
    return mapFromScene(pictureBookPageRect(pageSize_, index).center());
}

// ---- painting ----------------------------------------------------------------------------------

void PictureBookCanvas::prepareScene(const QRectF& exposed) {
    (void)exposed;
    // All three tables are built anew on each call, so a picture that has loaded since the last
    // paint no longer counts as broken or absent.
    brokenPictures_.clear();
    shownKeys_.clear();
    QHash<QString, QImage> shown;
    if (images_ && assets_) {
        // Device pixels per scene unit: the zoom times the screen's pixel ratio.
        const double ratio = scale() * devicePixelRatioF();
        for (const auto& element : elements_) {
            if (element.data.type != "image" || !element.data.assetId) continue;
            const QString id = QString::fromStdString(*element.data.assetId);
            const auto asset = assets_->constFind(id);
            // An asset missing from the index is skipped here; paintElement draws the missing
            // notice for it.
            if (asset == assets_->cend()) continue;
            bool failed = false;
            QImage image = images_(*asset, &failed);
            // Noted before the null check, since a failed load may bring no image and paintElement
            // still has to name the file.
            if (failed) brokenPictures_.insert(id);
            if (image.isNull()) continue;
            // Scaled once to the size it is shown at: a large picture redrawn scaled on every
            // frame of a drag would cost the frame.
            const NormalizedCrop crop = element.data.crop.value_or(NormalizedCrop{}).clamp();
            const QRectF box = boxOf(element);
            // The size of the whole picture at which its cropped part fills the box. With a box
            // 200 wide, a crop width of 0.5 and a ratio of 2, the target is 200 / 0.5 * 2 = 800
            // pixels wide. The floor of 1 keeps a tiny box from asking for an empty image.
            const QSize target(std::max(1, int(std::ceil(box.width() / crop.width * ratio))),
                               std::max(1, int(std::ceil(box.height() / crop.height * ratio))));
            // The size is part of the key, so one picture placed at two sizes has two entries, and
            // a new zoom level leads to a new scaling.
            const QString key = id + QLatin1Char('@') + QString::number(target.width()) + QLatin1Char('x') +
                                QString::number(target.height());
            auto cached = pictures_.constFind(key);
            if (cached != pictures_.cend()) {
                shown.insert(key, *cached);
            } else if (target.width() < image.width() && target.height() < image.height()) {
                // Only shrinks, and only when both sides get smaller; otherwise the image stays as
                // loaded and is stretched when drawn.
                shown.insert(key, image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            } else {
                shown.insert(key, std::move(image));
            }
            // Lets paintElement find the picture by element id without working out the target size
            // again.
            shownKeys_.insert(QString::fromStdString(element.record.id.toString()), key);
        }
    }
    pictures_ = std::move(shown);  // only what this paint shows stays

    // A press alone does not count as moving; the drag must have passed the threshold in
    // mouseMoveEvent.
    moving_.reset();
    if (drag_.started) moving_ = drag_.id;
    if (moving_) {
        // Computed last because the signature reads moving_, pictures_, shownKeys_ and
        // brokenPictures_, which are settled only by now.
        layers_.signature = layerSignature();
    } else {
        // Outside a drag nothing is kept.
        layers_.clear();
    }
}

void PictureBookCanvas::paintViewBackground(QPainter& painter, const QRect& exposed) {
    painter.fillRect(exposed, TessarineColors::surface2);
}

void PictureBookCanvas::paintEvent(QPaintEvent* event) {
    // Marks the time in which paintScene may use the layers; a call from elsewhere paints
    // everything directly.
    layers_.inPaintEvent = true;
    PanZoomCanvas::paintEvent(event);
    layers_.inPaintEvent = false;
}

void PictureBookCanvas::paintScene(QPainter& painter, const QRectF& exposed) {
    (void)exposed;
    if (moving_ && layers_.inPaintEvent && !pages_.empty()) {
        // Without an origin for this painter the layers cannot be used, and the code falls through
        // to plain painting.
        if (const auto origin = DragLayers::originIn(painter, sceneTransform())) {
            layers_.paint(painter, *origin, size(), sceneTransform(), TessarineColors::surface2,
                          [this](QPainter& p, DragLayer layer) { paintLayer(p, layer); });
            return;
        }
    }
    paintLayer(painter, DragLayer::all);
}

// Gathers what the parts around the dragged element are drawn from. Anything newly painted in
// paintLayer or paintElement that can change during a drag has to be added here too, or a kept
// layer could show its old state.
QByteArray PictureBookCanvas::layerSignature() const {
    LayerSignature s;
    for (double n : {document_.trimWidthPt, document_.trimHeightPt, document_.safeMarginPt}) s.add(n);
    s.add(guides_ ? "guides" : "");
    s.addId(selectedPage_);
    s.addId(selectedElement_);
    for (const auto& page : pages_) {
        s.addId(std::optional(page.id));
        s.add(page.backgroundColor);
    }
    for (const auto& element : elements_) {
        // The dragged element changes on each move. Left out, its new geometry does not alter the
        // signature.
        if (moving_ && element.record.id == *moving_) continue;
        const auto& r = element.record;
        s.addId(std::optional(r.id));
        s.add(r.type);
        s.add(double(r.sortOrder));
        s.add(double(element.page));
        s.add(r.geometryJson);
        s.add(r.payloadJson);
        const QString id = QString::fromStdString(element.data.assetId.value_or(std::string()));
        const QString key = shownKeys_.value(QString::fromStdString(r.id.toString()));
        s.add(key.toStdString());
        // An absent picture gives a null image with key 0, so its arrival changes the signature.
        s.add(double(pictures_.value(key).cacheKey()));
        s.add(brokenPictures_.contains(id) ? "broken" : "");
        // The file name counts because the load failure text shows it.
        s.add(assets_ && assets_->contains(id) ? assets_->value(id).originalFileName : std::string("missing"));
    }
    return s.take();
}

// Each layer takes the same walk over pages, elements and guides. paintsNow() decides whether a
// part is drawn, while reach() and pass() mark where the dragged element stands in the stacking
// order. begin() must be matched by end() on each way out, the early return included.
void PictureBookCanvas::paintLayer(QPainter& painter, DragLayer layer) {
    layers_.begin(layer);
    painter.setRenderHint(QPainter::Antialiasing);
    if (pages_.empty()) {
        painter.setPen(TessarineColors::softInk);
        painter.drawText(QRectF(QPointF(), sceneSize()), Qt::AlignCenter,
                         QStringLiteral("Add a page to begin laying out this spread."));
        layers_.end();
        return;
    }
    if (layers_.paintsNow()) {
        for (int p = 0; p < static_cast<int>(pages_.size()); ++p) {
            // The shadow is six nested fills, the largest reaching 12 units past the page and the
            // smallest 2. They overlap, so it grows denser towards the page, whose own fill then
            // covers the middle.
            const QRectF rect = pictureBookPageRect(pageSize_, p);
            // A soft shadow under the page.
            for (int i = 6; i >= 1; --i)
                painter.fillRect(rect.translated(0, 10).adjusted(-i * 2, -i * 2, i * 2, i * 2), QColor(0, 0, 0, 4));
            painter.fillRect(rect, canvasColour(pictureBookParseColor(pages_[p].backgroundColor)));
            // The fold strip goes at the right edge of each page but the last.
            if (p + 1 < static_cast<int>(pages_.size()))
                painter.fillRect(QRectF(rect.right(), rect.top(), kPictureBookFoldWidth, rect.height()),
                                 QColor(0, 0, 0, 56));
        }
    }
    for (const auto& element : elements_) {
        const bool moving = moving_ && element.record.id == *moving_;
        // Called whether or not this layer paints, as is pass() below, because the walk has to
        // know its position even while it draws nothing.
        if (moving) layers_.reach();
        if (layers_.paintsNow()) {
            // paintElement moves and turns the painter without undoing it. The clip is set first,
            // while coordinates are still those of the scene.
            painter.save();
            painter.setClipRect(pictureBookPageRect(pageSize_, element.page));
            paintElement(painter, element);
            painter.restore();
        }
        if (moving) layers_.pass();
    }
    // Guides and the page frame come after the elements, so no picture can hide them.
    if (layers_.paintsNow()) {
        for (int p = 0; p < static_cast<int>(pages_.size()); ++p) {
            const QRectF rect = pictureBookPageRect(pageSize_, p);
            if (guides_) {
                const QPointF inset =
                    pictureBookSafeInset(document_.safeMarginPt, document_.trimWidthPt, document_.trimHeightPt);
                // A zero inset would draw the guide on the page edge itself, so it is left out.
                if (!inset.isNull()) {
                    QColor guide = TessarineColors::interfaceSecondary;
                    guide.setAlphaF(0.65);
                    painter.setPen(QPen(guide, 1));
                    painter.setBrush(Qt::NoBrush);
                    // The inset is a fraction of the page: 0.05 on a page 800 wide moves the line
                    // in by 40.
                    painter.drawRect(rect.adjusted(inset.x() * rect.width(), inset.y() * rect.height(),
                                                   -inset.x() * rect.width(), -inset.y() * rect.height()));
                }
            }
            if (selectedPage_ && pages_[p].id == *selectedPage_) {
                painter.setPen(QPen(primary(), 3));
                painter.setBrush(Qt::NoBrush);
                // Half the pen's width outwards, so the 3 unit line begins at the page edge and
                // covers nothing of the page.
                painter.drawRect(rect.adjusted(-1.5, -1.5, 1.5, 1.5));
            }
        }
    }
    layers_.end();
}

// Draws in coordinates whose origin is the box's centre, turned with the element: a 200 by 100 box
// runs from (-100, -50) to (100, 50). The painter is left changed, so the caller must save and
// restore it.
void PictureBookCanvas::paintElement(QPainter& painter, const ShownElement& element) const {
    const QRectF box = boxOf(element);
    const auto& data = element.data;
    painter.translate(box.center());
    painter.rotate(data.rotationDegrees);
    const QRectF local(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    QFont small = painter.font();
    small.setPixelSize(11);
    if (data.type == "image") {
        const std::string id = data.assetId.value_or(std::string());
        const auto asset = assets_ ? assets_->constFind(QString::fromStdString(id)) : PictureBookAssetIndex::const_iterator();
        // assets_ is tested first because without an index the iterator is only a default one and
        // must not be compared or read.
        if (!assets_ || asset == assets_->cend()) {
            painter.fillRect(local, QColor(0xFF, 0xDA, 0xD6));
            painter.setPen(QColor(0x41, 0x00, 0x02));
            painter.setFont(small);
            painter.drawText(local.adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                             QStringLiteral("Missing illustration\n") + QString::fromStdString(id));
        } else {
            const QString key = QString::fromStdString(id);
            const auto found = pictures_.constFind(shownKeys_.value(QString::fromStdString(element.record.id.toString())));
            const QImage* image = found != pictures_.cend() ? &*found : nullptr;
            const bool failed = brokenPictures_.contains(key);
            if (image && !image->isNull()) {
                const NormalizedCrop crop = data.crop.value_or(NormalizedCrop{}).clamp();
                // Size and offset place the whole picture so that the crop lands on the box. With
                // a box 200 wide, crop x 0.25 and crop width 0.5, w is 400 and the left edge is
                // -100 - 100 = -200, so the box shows the part from 0.25 to 0.75.
                const double w = local.width() / crop.width;
                const double h = local.height() / crop.height;
                painter.save();
                // Intersecting keeps the page clip from paintLayer; replacing it would let a
                // picture spill over the page edge.
                painter.setClipRect(local, Qt::IntersectClip);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(QRectF(local.left() - crop.x * w, local.top() - crop.y * h, w, h), *image);
                painter.restore();
            } else {
                // With no image and no failure the box stays plain, as the picture may still
                // arrive; the text appears only after a failed load.
                painter.fillRect(local, TessarineColors::surface3);
                painter.setPen(TessarineColors::softInk);
                painter.setFont(small);
                painter.drawText(local.adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                                 failed ? QStringLiteral("Could not load ") + QString::fromStdString(asset->originalFileName)
                                        : QString());
            }
        }
    } else {
        QFont font = painter.font();
        // A missing size reads as 18, and the result is held between 4 and 200 points.
        const double points = std::clamp(fixed_layout_readers::number(data.style.value("fontSize", tessarine_client::Json()), 18), 4.0, 200.0);
        // Sizes are points on the trim page, as the PDF prints them.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * pictureBookPixelsPerPoint(document_.trimHeightPt)))));
        // Only a stored true counts, so a missing value means not bold; italic works alike.
        font.setBold(data.style.value("bold", tessarine_client::Json()) == true);
        font.setItalic(data.style.value("italic", tessarine_client::Json()) == true);
        painter.setFont(font);
        painter.setPen(element.invalid ? QColor(0xB3, 0x26, 0x1E) : canvasColour(pictureBookParseColor(data.color)));
        if (element.invalid) painter.fillRect(local, QColor(0xFF, 0xF0, 0xEE));
        QTextOption option(alignmentOf(data.alignment));
        option.setWrapMode(QTextOption::WordWrap);
        painter.drawText(local.adjusted(8, 8, -8, -8),
                         QString::fromStdString(pictureBookPlainText(data.delta.value_or(std::string()))), option);
    }
    // Drawn in the turned coordinates, so the outline and handles follow the element's rotation.
    if (selectedElement_ && element.record.id == *selectedElement_) {
        painter.setPen(QPen(primary(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(local.adjusted(1, 1, -1, -1));
        // The rotation handle at the top centre and the resize handle at the bottom-right corner.
        painter.setBrush(primary());
        painter.setPen(QPen(Qt::white, 2));
        // The handle lies wholly inside the box, touching its top edge. elementAt only finds
        // points within the box, so a handle outside it could not be pressed.
        painter.drawEllipse(QPointF(0, local.top() + 11), 11, 11);
        painter.setPen(QPen(Qt::white, 1.5));
        // Qt counts arc angles in sixteenths of a degree: this is three quarters of a circle,
        // starting at 30 degrees.
        painter.drawArc(QRectF(-5, local.top() + 6, 10, 10), 30 * 16, 270 * 16);
        QPainterPath corner;
        const QRectF handle(local.right() - 20, local.bottom() - 20, 20, 20);
        corner.addRoundedRect(handle, 6, 6);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawPath(corner);
        painter.drawLine(handle.center() - QPointF(4, 4), handle.center() + QPointF(4, 4));
    }
}

// ---- pointer -----------------------------------------------------------------------------------

void PictureBookCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return PanZoomCanvas::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const QPointF scene = mapToScene(event->position());
    // Drops what an earlier press left, so a press beside all elements starts with no drag.
    drag_ = Drag{};
    const int hit = elementAt(scene);
    if (hit >= 0) {
        // A copy, since pageSelected may lead to setBook, which replaces elements_ while the
        // element is still needed for the next callback.
        const ShownElement element = elements_[static_cast<std::size_t>(hit)];
        // Read before the callbacks change the selection. pictureBookDragAt is told of it, as the
        // handles are drawn only on a selected element.
        const bool wasSelected = selectedElement_ && *selectedElement_ == element.record.id;
        const QRectF box = boxOf(element);
        const QPointF local = pictureBookToBox(scene, box, element.data.rotationDegrees);
        drag_.element = hit;
        drag_.kind = static_cast<int>(pictureBookDragAt(local, box.size(), wasSelected));
        drag_.startScene = scene;
        drag_.startView = event->position();
        // Frame and rotation as they were at the press; each move is worked out from these and not
        // from the previous move.
        drag_.frame = element.data.frame;
        drag_.rotation = element.data.rotationDegrees;
        drag_.id = element.record.id;
        if (callbacks_.pageSelected) callbacks_.pageSelected(pages_[static_cast<std::size_t>(element.page)].id);
        if (callbacks_.elementSelected) callbacks_.elementSelected(element.record.id);
        event->accept();
        return;
    }
    const int page = pageAt(scene);
    if (page >= 0) {
        if (callbacks_.pageSelected) callbacks_.pageSelected(pages_[static_cast<std::size_t>(page)].id);
        // A press on bare page clears the element selection; one outside the pages leaves both
        // selections as they are.
        if (callbacks_.elementSelected) callbacks_.elementSelected(std::nullopt);
    }
    event->accept();
}

void PictureBookCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (drag_.element < 0 || !(event->buttons() & Qt::LeftButton)) return PanZoomCanvas::mouseMoveEvent(event);
    const QPointF scene = mapToScene(event->position());
    // Measured from the press, so small rounding differences do not add up over a long drag.
    const QPointF delta = scene - drag_.startScene;
    if (!drag_.started) {
        // Below 3 view pixels, counted as across plus down, the press is still a click: (1, 1)
        // makes 2 and does nothing, (2, 1) makes 3 and starts the drag.
        if ((event->position() - drag_.startView).manhattanLength() < 3) return;
        drag_.started = true;
        // Sent once per drag and before the first elementChanged, so the receiver can tell where
        // the run of changes begins.
        if (callbacks_.gestureStarted) callbacks_.gestureStarted();
    }
    // Find the element again by id: the studio hands back a new layout after every change.
    const UuidValue id = elements_.size() > static_cast<std::size_t>(drag_.element)
                             ? elements_[static_cast<std::size_t>(drag_.element)].record.id
                             : UuidValue();
    const ShownElement* element = nullptr;
    for (const auto& e : elements_)
        if (e.record.id == id) element = &e;
    if (!element) return;
    const PictureBookFrameChange start{drag_.frame, drag_.rotation};
    PictureBookFrameChange changed;
    switch (static_cast<PictureBookDrag>(drag_.kind)) {
    case PictureBookDrag::rotate:
        // Uses the sideways distance in the view and not in the scene, so the turning speed is the
        // same at any zoom.
        changed = pictureBookRotated(start, event->position().x() - drag_.startView.x());
        break;
    case PictureBookDrag::resize: {
        QTransform turn;
        // Turns the movement back onto the element's own axes. For an element rotated by 90
        // degrees, a pull straight down of (0, 40) becomes (40, 0) and so acts along its width.
        turn.rotate(-drag_.rotation);
        changed = pictureBookResized(start, turn.map(delta), pageSize_);
        break;
    }
    case PictureBookDrag::move:
        changed = pictureBookMoved(start, delta, pageSize_);
        break;
    }
    // element points into elements_, which the callback may cause to be rebuilt, so it must not be
    // used after this call.
    if (callbacks_.elementChanged)
        callbacks_.elementChanged(PictureBookEditing::setFrame(element->record, changed.frame, changed.rotationDegrees));
    event->accept();
}

void PictureBookCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return PanZoomCanvas::mouseReleaseEvent(event);
    const bool started = drag_.started;
    // Cleared before gestureEnded, so a repaint or new layout caused by the callback no longer
    // sees a drag.
    drag_ = Drag{};
    // A plain click never sent gestureStarted, so it sends no end either.
    if (started && callbacks_.gestureEnded) callbacks_.gestureEnded();
    event->accept();
}

}  // namespace tessarine_studio
