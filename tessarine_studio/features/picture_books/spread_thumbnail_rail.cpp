/*
 * Shows a book's spreads as a scrolling list of cards, each with a miniature of its pages, a title
 * and a page count, and passes clicks on through callbacks. setSpreads compares the incoming
 * spreads with the model's copies and replaces what differs; the delegate then paints straight
 * from the model. The model also holds three caches that spare work while scrolling: finished card
 * images by row, pictures scaled to a drawn size, and one reduced copy of each picture. The
 * delegate's paint methods are const, yet they fill these caches through the model pointer.
 */
#include "features/picture_books/spread_thumbnail_rail.h"

#include "ui/theme/tessarine_colors.h"

#include "protocol/errors.h"

#include <QAbstractListModel>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

using tessarine_client::PictureBookPage;
using tessarine_client::PictureBookSpread;

namespace {

constexpr int kMiniWidth = 82;
constexpr int kMiniHeight = 58;
constexpr int kCardPadding = 10;
constexpr int kCardGap = 10;

QColor railColour(std::uint32_t value) { return QColor::fromRgb(value | 0xFF000000u); }

// Whether two copies of a spread show the same card: everything the card is drawn from.
bool sameCard(const PictureBookSpread& a, const PictureBookSpread& b) {
    // setSpreads keeps its old copy and the old card when this returns true, so a field that the
    // card starts to draw must be compared here too.
    if (a.id != b.id || a.sortOrder != b.sortOrder || a.layout != b.layout || a.pages.has_value() != b.pages.has_value())
        return false;
    if (!a.pages) return true;
    if (a.pages->size() != b.pages->size()) return false;
    for (std::size_t p = 0; p < a.pages->size(); ++p) {
        // Compared by list position, as paintMiniature takes the pages in list order. Elements
        // that only changed places in their list also count as a change, which costs one redraw.
        const PictureBookPage& x = (*a.pages)[p];
        const PictureBookPage& y = (*b.pages)[p];
        if (x.id != y.id || x.sortOrder != y.sortOrder || x.backgroundColor != y.backgroundColor ||
            x.elements.has_value() != y.elements.has_value())
            return false;
        if (!x.elements) continue;
        if (x.elements->size() != y.elements->size()) return false;
        for (std::size_t e = 0; e < x.elements->size(); ++e) {
            const auto& m = (*x.elements)[e];
            const auto& n = (*y.elements)[e];
            if (m.id != n.id || m.type != n.type || m.sortOrder != n.sortOrder || m.geometryJson != n.geometryJson ||
                m.payloadJson != n.payloadJson)
                return false;
        }
    }
    return true;
}

}  // namespace

// A spread whose page list is absent is counted by its layout, 2 for "facing" and 1 for the rest.
// A list that is present but empty counts as 0.
int spreadRailPageCount(const PictureBookSpread& spread) {
    if (spread.pages) return static_cast<int>(spread.pages->size());
    return spread.layout == "facing" ? 2 : 1;
}

QString spreadRailCountText(int pages) {
    return QString::number(pages) + (pages == 1 ? QStringLiteral(" page") : QStringLiteral(" pages"));
}

// The rows of the list and the drawing caches behind them. The fields are public: setSpreads
// writes the spreads, the delegate reads them and fills the caches.
class SpreadRailModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // In row order, which is sort order: row 0 is titled "Spread 1".
    PictureBookSpreads spreads;
    std::optional<tessarine_client::UuidValue> selected;
    // Borrowed, not copied: paintPage looks assets up in it, so the index has to stay alive until
    // noteAssets is given another one or null.
    const PictureBookAssetIndex* assets = nullptr;
    PictureBookCanvas::ImageLookup images;
    // Keys look like "id@40x58". The map is emptied when it has grown past 512 entries.
    QHash<QString, QImage> miniatures;     // by asset id and drawn size
    // At most 256 pixels on the longer side; the source from which the scaled miniatures are made.
    QHash<QString, QImage> smallPictures;  // by asset id

    // Each card's miniature as last drawn, by row: a scrolled card is copied, not drawn again.
    // Dropped when its spread changes; kept only when every picture in it had loaded.
    struct Miniature {
        // In device pixels, with a margin of 2 logical pixels round the miniature's box.
        QImage image;
        // The page borders are drawn in another colour when selected, so an image made for the
        // other state cannot be used.
        bool selected = false;
    };
    // Parallel to `spreads`: one entry per row, in the same order. Code that changes the number of
    // spreads must resize both.
    std::vector<Miniature> cards;
    // The assets the kept miniatures were drawn with (id and stored name).
    QHash<QString, std::string> drawnAssets;

    void reset() {
        beginResetModel();
        endResetModel();
    }
    // Forgets every kept miniature when the assets differ from those they were drawn with.
    void noteAssets(const PictureBookAssetIndex* index) {
        // Compared by value, because an index changed in place keeps its address and a comparison
        // of pointers alone would miss it.
        QHash<QString, std::string> now;
        if (index)
            for (auto it = index->cbegin(); it != index->cend(); ++it) now.insert(it.key(), it->storagePath);
        // The address has to match as well: an index with equal contents at a new address must
        // still replace the stored pointer.
        if (now == drawnAssets && index == assets) return;
        drawnAssets = std::move(now);
        assets = index;
        for (auto& card : cards) card = {};
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : static_cast<int>(spreads.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= static_cast<int>(spreads.size())) return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return QStringLiteral("Spread %1").arg(index.row() + 1);
        // The count text that the rail's rowCount(int) reads; the delegate builds the same text
        // itself from the spread.
        if (role == Qt::UserRole) return spreadRailCountText(spreadRailPageCount(spreads[static_cast<std::size_t>(index.row())]));
        return {};
    }
};

namespace {

class SpreadCardDelegate : public QStyledItemDelegate {
public:
    explicit SpreadCardDelegate(SpreadRailModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // 58 + 2 * 10 + 10 = 88 pixels a row. The gap belongs to the row, and paint takes half of
        // it off above and below the card.
        return {option.rect.width(), kMiniHeight + 2 * kCardPadding + kCardGap};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto& spread = model_->spreads[static_cast<std::size_t>(index.row())];
        const bool selected = model_->selected && spread.id == *model_->selected;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(option.rect).adjusted(8, kCardGap / 2.0, -8, -kCardGap / 2.0);
        QPainterPath shape;
        shape.addRoundedRect(card, 10, 10);
        // From the list's own palette, so that the cards read in the light and the dark theme.
        QColor fill = selected ? option.palette.color(QPalette::Highlight) : option.palette.color(QPalette::Text);
        fill.setAlphaF(selected ? 0.22 : 0.05);
        painter->fillPath(shape, fill);
        const QRectF mini(card.left() + kCardPadding, card.top() + kCardPadding, kMiniWidth, kMiniHeight);
        drawMiniature(*painter, index.row(), spread, mini, selected);
        const QRectF text(mini.right() + 10, card.top(), card.right() - mini.right() - 10, card.height());
        QFont title = option.font;
        title.setBold(true);
        painter->setFont(title);
        painter->setPen(option.palette.color(QPalette::Text));
        // Title and count meet at the card's middle: in a card 78 high the title sits on the
        // bottom of the upper 39 pixels, and the count begins at 41.
        painter->drawText(text.adjusted(0, 0, 0, -card.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
                          QStringLiteral("Spread %1").arg(index.row() + 1));
        QFont small = option.font;
        // A font has its size in points or in pixels, and the unused one reads as -1, so the one
        // that is set gets scaled: 12 pixels become 10.
        if (option.font.pointSizeF() > 0) small.setPointSizeF(option.font.pointSizeF() * 0.85);
        else if (option.font.pixelSize() > 0) small.setPixelSize(std::max(1, option.font.pixelSize() * 85 / 100));
        painter->setFont(small);
        QColor muted = option.palette.color(QPalette::Text);
        muted.setAlphaF(0.65);
        painter->setPen(muted);
        painter->drawText(text.adjusted(0, card.height() / 2 + 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                          spreadRailCountText(spreadRailPageCount(spread)));
        painter->restore();
    }

private:
    // The card's miniature, copied from the one kept for its row where that still shows it.
    void drawMiniature(QPainter& painter, int row, const PictureBookSpread& spread, const QRectF& box,
                       bool selected) const {
        const QTransform& world = painter.worldTransform();
        // A kept image can be copied one to one only under a shift by whole pixels: an offset of
        // 12 passes, 12.5 or a scaled painter does not. Otherwise the card is painted directly and
        // nothing is kept.
        const bool wholePixels = world.type() <= QTransform::TxTranslate && world.dx() == std::round(world.dx()) &&
                                 world.dy() == std::round(world.dy());
        auto* card = row >= 0 && row < static_cast<int>(model_->cards.size()) && wholePixels
                         ? &model_->cards[static_cast<std::size_t>(row)]
                         : nullptr;
        bool complete = true;
        if (!card) {
            paintMiniature(painter, spread, box, selected, complete);
            return;
        }
        const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // With the border's stroke, which reaches past the box.
        const QRect area = box.toAlignedRect().adjusted(-2, -2, 2, 2);
        // Drawn anew when the row has no image yet, when its selection changed, or when the list
        // is painted on a device with another pixel ratio.
        if (card->image.isNull() || card->selected != selected || card->image.devicePixelRatio() != ratio) {
            // A box of 82 by 58 gives an area of 86 by 62, and at a ratio of 2 an image of 172 by
            // 124.
            QImage image(QSize(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio))),
                         QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            {
                // The inner block ends this painter before the image is drawn from and moved into
                // the cache.
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                // The miniature is painted in the list's coordinates. Moving the area's corner to
                // the image's origin makes the result independent of the scroll position, so it
                // can be copied wherever the row stands later.
                p.translate(-area.topLeft());
                paintMiniature(p, spread, box, selected, complete);
            }
            if (!complete) {
                // A picture still loading: drawn again once it is there.
                painter.drawImage(area.topLeft(), image);
                return;
            }
            *card = {std::move(image), selected};
        }
        painter.drawImage(area.topLeft(), card->image);
    }

    // Draws up to three pages side by side. `complete` is only ever turned false on the way down,
    // so the caller has to set it to true first.
    void paintMiniature(QPainter& painter, const PictureBookSpread& spread, const QRectF& box, bool selected,
                        bool& complete) const {
        std::vector<const PictureBookPage*> pages;
        if (spread.pages)
            for (const auto& page : *spread.pages) {
                if (pages.size() == 3) break;
                pages.push_back(&page);
            }
        // Without pages to draw, blank slots stand in for them: two for a "facing" spread whose
        // list is absent, and one for an empty list, whose count of 0 is raised to 1.
        const int slots = pages.empty() ? std::clamp(spreadRailPageCount(spread), 1, 3) : static_cast<int>(pages.size());
        // Gaps of 3 pixels between the slots: in a box 82 wide, two pages get 39.5 each and three
        // get about 25.3.
        const double width = (box.width() - 3.0 * (slots - 1)) / slots;
        for (int k = 0; k < slots; ++k) {
            const QRectF slot(box.left() + k * (width + 3), box.top(), width, box.height());
            paintPage(painter, k < static_cast<int>(pages.size()) ? pages[static_cast<std::size_t>(k)] : nullptr, slot,
                      selected, complete);
        }
    }

    // A null page draws an empty slot: background, page sign and border.
    void paintPage(QPainter& painter, const PictureBookPage* page, const QRectF& slot, bool selected,
                   bool& complete) const {
        QPainterPath shape;
        shape.addRoundedRect(slot, 3, 3);
        const auto background = pictureBookThumbnailColor(page ? std::optional(page->backgroundColor) : std::nullopt);
        painter.fillPath(shape, background ? railColour(*background) : TessarineColors::surface3);
        painter.save();
        // Cuts elements off at the page's rounded corners.
        painter.setClipPath(shape);
        bool any = false;
        if (page && page->elements) {
            // Later elements in this order are painted over earlier ones.
            for (const auto& record : sortedPictureBookElements(*page->elements)) {
                PictureBookElementData data;
                try {
                    data = PictureBookElementData::fromRecord(record);
                } catch (const tessarine_client::FormatError&) {
                    continue;  // left out of the miniature
                }
                // Set only after the record was read, so a page whose records were all rejected
                // still gets the sign of an empty page below.
                any = true;
                // The frame is in fractions of the page: x = 0.25 in a slot 39.5 wide starts about
                // 9.9 pixels from its left edge.
                const NormalizedRect f = data.frame.clamp();
                const QRectF rect(slot.left() + f.x * slot.width(), slot.top() + f.y * slot.height(),
                                  f.width * slot.width(), f.height * slot.height());
                if (data.type == "image") {
                    const auto asset = model_->assets ? model_->assets->constFind(QString::fromStdString(*data.assetId))
                                                      : PictureBookAssetIndex::const_iterator();
                    if (!model_->assets || asset == model_->assets->cend()) {
                        // An asset that the index does not hold gets a flat patch. This does not
                        // count as incomplete, so the card is kept, and noteAssets drops it once
                        // the assets change.
                        painter.fillRect(rect, QColor(0xFF, 0xDA, 0xD6));
                        continue;
                    }
                    bool failed = false;
                    const NormalizedCrop c = data.crop.value_or(NormalizedCrop{}).clamp();
                    // The size of the whole picture at which its cropped part just fills the
                    // frame: a crop 0.5 wide in a frame of 20 pixels makes the picture 40 wide.
                    const double w = rect.width() / c.width;
                    const double h = rect.height() / c.height;
                    // Miniatures are drawn from copies scaled to their size, not from the picture.
                    const QSize target(std::max(1, int(std::ceil(w))), std::max(1, int(std::ceil(h))));
                    const QString key = QString::fromStdString(*data.assetId) + QLatin1Char('@') +
                                        QString::number(target.width()) + QLatin1Char('x') +
                                        QString::number(target.height());
                    auto cached = model_->miniatures.constFind(key);
                    if (cached == model_->miniatures.cend()) {
                        // One small copy per picture, scaled from the whole once; the miniatures
                        // of every size come from it.
                        const QString id = QString::fromStdString(*data.assetId);
                        auto small = model_->smallPictures.constFind(id);
                        if (small == model_->smallPictures.cend()) {
                            const QImage picture = model_->images ? model_->images(*asset, &failed) : QImage();
                            if (picture.isNull()) {
                                // Any null picture, or no lookup at all, keeps the card out of the
                                // cache, so the lookup is asked again at the next paint. The other
                                // elements are still drawn.
                                complete = false;
                                continue;
                            }
                            // Reduced to fit 256 by 256 in its own proportions, so 1024 by 512
                            // becomes 256 by 128. A picture that already fits is kept at its size,
                            // never enlarged.
                            small = model_->smallPictures.insert(
                                id, picture.width() > 256 || picture.height() > 256
                                        ? picture.scaled(QSize(256, 256), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                        : picture);
                        }
                        // Emptied before the insert, since clearing afterwards would leave
                        // `cached` pointing at a removed entry. `small` belongs to the other map
                        // and stays valid.
                        if (model_->miniatures.size() > 512) model_->miniatures.clear();
                        // The proportions are ignored because the target already has the width and
                        // height the picture is drawn with.
                        cached = model_->miniatures.insert(
                            key, small->scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
                    }
                    const QImage* image = &*cached;
                    painter.save();
                    // Intersecting keeps the rounded page clip in force; setClipRect would
                    // otherwise replace it.
                    painter.setClipRect(rect, Qt::IntersectClip);
                    // Moved left and up by the cropped-off part: with w = 40 and c.x = 0.25 the
                    // picture starts 10 pixels left of the frame, and the clip hides the rest.
                    painter.drawImage(QRectF(rect.left() - c.x * w, rect.top() - c.y * h, w, h), *image);
                    painter.restore();
                } else {
                    // Every element that is not an image becomes a plain block in its colour,
                    // without its text, or nearly black when no colour results.
                    const auto colour = pictureBookThumbnailColor(data.color);
                    painter.fillRect(rect, colour ? railColour(*colour) : QColor(0, 0, 0, 222));
                }
            }
        }
        // Ends the page clip before the border is drawn; the stroke runs along the same outline,
        // and its outer half would be cut off.
        painter.restore();
        // A small outlined sheet, 8 by 10, in the middle marks a page on which nothing could be
        // shown.
        if (!any) {
            QColor icon = TessarineColors::ink;
            icon.setAlphaF(0.35);
            painter.setPen(QPen(icon, 1));
            painter.drawRect(QRectF(slot.center() - QPointF(4, 5), QSizeF(8, 10)));
        }
        QColor border = selected ? TessarineColors::interfaceBlue : TessarineColors::ink;
        if (!selected) border.setAlphaF(0.42);
        painter.setPen(QPen(border, 1.25));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }

    SpreadRailModel* model_;
};

}  // namespace

SpreadThumbnailRail::SpreadThumbnailRail(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), callbacks_(std::move(callbacks)) {
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 12);
    auto* heading = new QLabel(QStringLiteral("PAGES"));
    heading->setStyleSheet(QStringLiteral("font-size:11px;font-weight:700;letter-spacing:1.4px;color:#5C5F73;"));
    heading->setContentsMargins(16, 0, 0, 4);
    column->addWidget(heading);
    model_ = new SpreadRailModel(this);
    list_ = new QListView(this);
    list_->setModel(model_);
    list_->setItemDelegate(new SpreadCardDelegate(model_, list_));
    list_->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row for all, which holds as long as sizeHint does not depend on
    // the row.
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view keeps no selection of its own. A click only calls the callback, and the highlight
    // moves when setSpreads is next given the selected id.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setAccessibleName(QStringLiteral("Spreads"));
    column->addWidget(list_, 1);
    add_ = new QPushButton(QStringLiteral("Add spread"));
    column->addWidget(add_);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid() || !callbacks_.select) return;
        callbacks_.select(model_->spreads[static_cast<std::size_t>(index.row())].id);
    });
    connect(add_, &QPushButton::clicked, this, [this] {
        if (callbacks_.add) callbacks_.add();
    });
}

SpreadThumbnailRail::~SpreadThumbnailRail() = default;

void SpreadThumbnailRail::setSpreads(const PictureBookSpreads& spreads,
                                     const std::optional<tessarine_client::UuidValue>& selected,
                                     const PictureBookAssetIndex* assets) {
    // By sort order, as the cards stand; only the spreads that changed are copied.
    std::vector<const PictureBookSpread*> order;
    order.reserve(spreads.size());
    for (const auto& spread : spreads) order.push_back(&spread);
    // Only pointers are sorted, so no spread is copied for it. Stable, so spreads with equal
    // orders keep their list order from one call to the next.
    std::stable_sort(order.begin(), order.end(),
                     [](const PictureBookSpread* a, const PictureBookSpread* b) { return a->sortOrder < b->sortOrder; });
    model_->selected = selected;
    // Before the comparison below, so that changed assets clear the cards of spreads that stayed
    // the same too.
    model_->noteAssets(assets);
    // Another number of spreads replaces everything: all copies, all kept cards and the view's
    // rows.
    if (order.size() != model_->spreads.size()) {
        model_->spreads.clear();
        model_->spreads.reserve(order.size());
        for (const auto* spread : order) model_->spreads.push_back(*spread);
        model_->cards.assign(order.size(), {});
        model_->reset();
    } else {
        // With an equal count, rows are compared one by one. If rows 1 and 3 trade places, both
        // are copied and lose their cards, and the signal covers 1 to 3; row 2 is repainted from
        // its kept image.
        int first = -1, last = -1;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (sameCard(*order[i], model_->spreads[i])) continue;
            model_->spreads[i] = *order[i];
            model_->cards[i] = {};
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
        }
        if (first >= 0) Q_EMIT model_->dataChanged(model_->index(first), model_->index(last));
    }
    // A change of selection or assets alone sends no model signal, so without this the old borders
    // and pictures would stay on screen.
    list_->viewport()->update();
}

void SpreadThumbnailRail::setImageLookup(PictureBookCanvas::ImageLookup lookup) {
    model_->images = std::move(lookup);
    // Drops what was drawn through the earlier lookup; each card is drawn anew when the list next
    // paints it.
    for (auto& card : model_->cards) card = {};
}

int SpreadThumbnailRail::rowCount() const { return model_->rowCount({}); }

// A row outside the list gives an invalid index, for which data returns nothing, so the text is
// empty.
QString SpreadThumbnailRail::rowTitle(int row) const { return model_->data(model_->index(row), Qt::DisplayRole).toString(); }

// The page count text of one row, such as "2 pages", unlike the overload without a row, which
// returns the number of spreads.
QString SpreadThumbnailRail::rowCount(int row) const { return model_->data(model_->index(row), Qt::UserRole).toString(); }

}  // namespace tessarine_studio
