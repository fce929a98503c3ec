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

}  // namespace

int spreadRailPageCount(const PictureBookSpread& spread) {
    if (spread.pages) return static_cast<int>(spread.pages->size());
    return spread.layout == "facing" ? 2 : 1;
}

QString spreadRailCountText(int pages) {
    return QString::number(pages) + (pages == 1 ? QStringLiteral(" page") : QStringLiteral(" pages"));
}

class SpreadRailModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    PictureBookSpreads spreads;
    std::optional<tessarine_client::UuidValue> selected;
    const PictureBookAssetIndex* assets = nullptr;
    PictureBookCanvas::ImageLookup images;
    QHash<QString, QImage> miniatures;     // by asset id and drawn size
    QHash<QString, QImage> smallPictures;  // by asset id

    void reset() {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : static_cast<int>(spreads.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= static_cast<int>(spreads.size())) return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return QStringLiteral("Spread %1").arg(index.row() + 1);
        if (role == Qt::UserRole) return spreadRailCountText(spreadRailPageCount(spreads[static_cast<std::size_t>(index.row())]));
        return {};
    }
};

namespace {

class SpreadCardDelegate : public QStyledItemDelegate {
public:
    explicit SpreadCardDelegate(SpreadRailModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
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
        paintMiniature(*painter, spread, mini, selected);
        const QRectF text(mini.right() + 10, card.top(), card.right() - mini.right() - 10, card.height());
        QFont title = option.font;
        title.setBold(true);
        painter->setFont(title);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(text.adjusted(0, 0, 0, -card.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
                          QStringLiteral("Spread %1").arg(index.row() + 1));
        QFont small = option.font;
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
    void paintMiniature(QPainter& painter, const PictureBookSpread& spread, const QRectF& box, bool selected) const {
        std::vector<const PictureBookPage*> pages;
        if (spread.pages)
            for (const auto& page : *spread.pages) {
                if (pages.size() == 3) break;
                pages.push_back(&page);
            }
        const int slots = pages.empty() ? std::clamp(spreadRailPageCount(spread), 1, 3) : static_cast<int>(pages.size());
        const double width = (box.width() - 3.0 * (slots - 1)) / slots;
        for (int k = 0; k < slots; ++k) {
            const QRectF slot(box.left() + k * (width + 3), box.top(), width, box.height());
            paintPage(painter, k < static_cast<int>(pages.size()) ? pages[static_cast<std::size_t>(k)] : nullptr, slot,
                      selected);
        }
    }

    void paintPage(QPainter& painter, const PictureBookPage* page, const QRectF& slot, bool selected) const {
        QPainterPath shape;
        shape.addRoundedRect(slot, 3, 3);
        const auto background = pictureBookThumbnailColor(page ? std::optional(page->backgroundColor) : std::nullopt);
        painter.fillPath(shape, background ? railColour(*background) : TessarineColors::surface3);
        painter.save();
        painter.setClipPath(shape);
        bool any = false;
        if (page && page->elements) {
            for (const auto& record : sortedPictureBookElements(*page->elements)) {
                PictureBookElementData data;
                try {
                    data = PictureBookElementData::fromRecord(record);
                } catch (const tessarine_client::FormatError&) {
                    continue;  // left out of the miniature
                }
                any = true;
                const NormalizedRect f = data.frame.clamp();
                const QRectF rect(slot.left() + f.x * slot.width(), slot.top() + f.y * slot.height(),
                                  f.width * slot.width(), f.height * slot.height());
                if (data.type == "image") {
                    const auto asset = model_->assets ? model_->assets->constFind(QString::fromStdString(*data.assetId))
                                                      : PictureBookAssetIndex::const_iterator();
                    if (!model_->assets || asset == model_->assets->cend()) {
                        painter.fillRect(rect, QColor(0xFF, 0xDA, 0xD6));
                        continue;
                    }
                    bool failed = false;
                    const NormalizedCrop c = data.crop.value_or(NormalizedCrop{}).clamp();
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
                            if (picture.isNull()) continue;
                            small = model_->smallPictures.insert(
                                id, picture.width() > 256 || picture.height() > 256
                                        ? picture.scaled(QSize(256, 256), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                        : picture);
                        }
                        if (model_->miniatures.size() > 512) model_->miniatures.clear();
                        cached = model_->miniatures.insert(
                            key, small->scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
                    }
                    const QImage* image = &*cached;
                    painter.save();
                    painter.setClipRect(rect, Qt::IntersectClip);
                    painter.drawImage(QRectF(rect.left() - c.x * w, rect.top() - c.y * h, w, h), *image);
                    painter.restore();
                } else {
                    const auto colour = pictureBookThumbnailColor(data.color);
                    painter.fillRect(rect, colour ? railColour(*colour) : QColor(0, 0, 0, 222));
                }
            }
        }
        painter.restore();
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
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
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
    const bool sameCount = static_cast<int>(spreads.size()) == model_->rowCount({});
    model_->spreads = sortedPictureBookSpreads(spreads);
    model_->selected = selected;
    model_->assets = assets;
    if (sameCount) {
        if (!model_->spreads.empty())
            Q_EMIT model_->dataChanged(model_->index(0), model_->index(static_cast<int>(model_->spreads.size()) - 1));
    } else {
        model_->reset();
    }
    list_->viewport()->update();
}

void SpreadThumbnailRail::setImageLookup(PictureBookCanvas::ImageLookup lookup) { model_->images = std::move(lookup); }

int SpreadThumbnailRail::rowCount() const { return model_->rowCount({}); }

QString SpreadThumbnailRail::rowTitle(int row) const { return model_->data(model_->index(row), Qt::DisplayRole).toString(); }

QString SpreadThumbnailRail::rowCount(int row) const { return model_->data(model_->index(row), Qt::UserRole).toString(); }

}  // namespace tessarine_studio
