#include "features/illustrations/illustration_asset_browser.h"

#include "core/preferences/ui_scale.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QAbstractListModel>
#include <QHash>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tessarine_studio {

using tessarine_client::IllustrationAsset;

namespace {

// Tiles are 0.78 as wide as high, two to a row.
constexpr double kTileAspect = 0.78;
constexpr int kTileGap = 10;
constexpr int kTileCaption = 44;
constexpr int kTileRadius = 10;
const QColor kCaptionInk(0xE6, 0xE8, 0xF0);

// Icons drawn once per process for each name, size and colour: drawing a glyph costs more than
// everything else a library needs to show its header.
// Kept for the process and never destroyed, so no pixmap is freed after the application object.
template <typename Drawn>
Drawn shared(const QString& name, int size, const QColor& colour, Drawn (*draw)(const QString&, int, const QColor&)) {
    static auto* drawn = new QHash<QString, Drawn>;
    const QString key = name + QLatin1Char('/') + QString::number(size) + QLatin1Char('/') + QString::number(colour.rgba());
    auto found = drawn->constFind(key);
    if (found == drawn->constEnd()) found = drawn->insert(key, draw(name, size, colour));
    return *found;
}
QIcon sharedIcon(const QString& name, int size, const QColor& colour) { return shared<QIcon>(name, size, colour, materialIcon); }
QPixmap sharedPixmap(const QString& name, int size, const QColor& colour) {
    return shared<QPixmap>(name, size, colour, [](const QString& n, int s, const QColor& c) {
        return materialIcon(n, s, c).pixmap(s, s);
    });
}

// The tiles as rows of the browser's list, read when the view asks: nothing is built per tile.
class TileModel final : public QAbstractListModel {
public:
    TileModel(const std::vector<IllustrationAsset>* assets, QObject* parent) : QAbstractListModel(parent), assets_(assets) {}
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(assets_->size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= static_cast<int>(assets_->size())) return {};
        const IllustrationAsset& asset = (*assets_)[static_cast<std::size_t>(index.row())];
        if (role == Qt::AccessibleTextRole) return QString::fromStdString(asset.originalFileName);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    void reset(const std::function<void()>& change) {
        beginResetModel();
        change();
        endResetModel();
    }

private:
    const std::vector<IllustrationAsset>* assets_;
};

// Paints one tile from the browser's list; the picture comes through the lookup each time, so a
// picture that finished loading shows on the next paint.
class TileDelegate : public QStyledItemDelegate {
public:
    TileDelegate(const std::vector<IllustrationAsset>* assets, const IllustrationImageLookup* lookup, const QSize* cell,
                 QObject* parent)
        : QStyledItemDelegate(parent), assets_(assets), lookup_(lookup), cell_(cell),
          // Drawn once: rendering an icon's glyph for every tile of every frame is most of a frame.
          altText_(sharedPixmap(QStringLiteral("accessibility_new"), 18, kCaptionInk)),
          remove_(sharedPixmap(QStringLiteral("delete_outline"), 18, kCaptionInk)),
          loading_(sharedPixmap(QStringLiteral("image"), 32, TessarineColors::softInk)),
          broken_(sharedPixmap(QStringLiteral("broken_image"), 32, TessarineColors::softInk)) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return *cell_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int row = index.row();
        if (row < 0 || row >= static_cast<int>(assets_->size())) return;
        const IllustrationAsset& asset = (*assets_)[static_cast<std::size_t>(row)];
        const QRect tile = option.rect.adjusted(0, 0, -kTileGap, -kTileGap);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect pictureArea(tile.left(), tile.top(), tile.width(), tile.height() - kTileCaption);
        const QPoint origin = tile.topLeft();
        shapeFor(tile.size());
        painter->translate(origin);
        bool failed = false;
        const QImage image = *lookup_ ? (*lookup_)(asset, &failed) : QImage();
        if (image.isNull()) {
            painter->fillPath(shape_, TessarineColors::surface3);
        } else {
            // Scaled to cover its area, the overflow cut off. Below the rounded corners the picture
            // is a plain scaled copy; only the strip with the corners is filled as a curved shape,
            // since filling a curved shape with a scaled picture costs many times a copy.
            const QSizeF covered = QSizeF(image.size()).scaled(QSizeF(pictureArea.size()), Qt::KeepAspectRatioByExpanding);
            const QPointF at((pictureArea.width() - covered.width()) / 2.0, (pictureArea.height() - covered.height()) / 2.0);
            const double sx = image.width() / covered.width();
            const double sy = image.height() / covered.height();
            const QRectF below(0, kTileRadius, pictureArea.width(), pictureArea.height() - kTileRadius);
            painter->drawImage(below, image,
                               QRectF((below.left() - at.x()) * sx, (below.top() - at.y()) * sy, below.width() * sx,
                                      below.height() * sy));
            QBrush texture(image);
            texture.setTransform(QTransform::fromTranslate(at.x(), at.y()).scale(1.0 / sx, 1.0 / sy));
            painter->fillPath(corners_, texture);
            painter->fillPath(caption_, TessarineColors::surface3);
        }
        painter->translate(-origin);
        if (image.isNull()) painter->drawPixmap(pictureArea.center() - QPoint(16, 16), failed ? broken_ : loading_);
        const QRect caption(tile.left() + 8, pictureArea.bottom() + 4, tile.width() - 8 - 52, kTileCaption - 8);
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        // Light text on the dark tile, whatever the panel's own colours.
        painter->setPen(kCaptionInk);
        const QString name = QFontMetrics(bold).elidedText(QString::fromStdString(asset.originalFileName),
                                                           Qt::ElideRight, caption.width());
        painter->drawText(caption.adjusted(0, 0, 0, -caption.height() / 2), Qt::AlignLeft | Qt::AlignVCenter, name);
        painter->setFont(option.font);
        painter->setPen(QColor(0xA6, 0xAD, 0xC8));
        painter->drawText(caption.adjusted(0, caption.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          QStringLiteral("%1 \u00D7 %2").arg(asset.pixelWidth).arg(asset.pixelHeight));
        const QPoint inset(2, 2);  // the 18-pixel icon centred in its 22-pixel button
        using Button = IllustrationAssetBrowser::TileButton;
        painter->drawPixmap(IllustrationAssetBrowser::tileButtonRect(tile, Button::altText).topLeft() + inset, altText_);
        painter->drawPixmap(IllustrationAssetBrowser::tileButtonRect(tile, Button::remove).topLeft() + inset, remove_);
        painter->restore();
    }

private:
    const std::vector<IllustrationAsset>* assets_;
    const IllustrationImageLookup* lookup_;
    const QSize* cell_;
    // The tile's rounded shape and its picture part, at the tile's origin, kept while tiles keep
    // their size.
    void shapeFor(QSize size) const {
        if (size == shapeSize_) return;
        shapeSize_ = size;
        shape_ = QPainterPath();
        shape_.addRoundedRect(QRectF(QPointF(0, 0), size), kTileRadius, kTileRadius);
        QPainterPath strip;
        strip.addRect(QRectF(0, 0, size.width(), kTileRadius));
        corners_ = shape_.intersected(strip);
        QPainterPath caption;
        caption.addRect(QRectF(0, size.height() - kTileCaption, size.width(), kTileCaption));
        caption_ = shape_.intersected(caption);
    }

    mutable QSize shapeSize_;
    mutable QPainterPath shape_;    // the whole tile
    mutable QPainterPath corners_;  // the top strip with the rounded corners
    mutable QPainterPath caption_;  // under the picture, with the bottom corners
    QPixmap altText_;
    QPixmap remove_;
    QPixmap loading_;
    QPixmap broken_;
};

QToolButton* iconButton(const QString& icon, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(sharedIcon(icon, 20, kLightInk));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

QSize illustrationTileBound(qreal devicePixelRatio) {
    // A 4:3 picture fitted in a square of this side still covers a tile's picture area at the
    // rail's width, which follows the interface scale.
    const qreal scale = std::max<qreal>(devicePixelRatio, 1.0) * std::max(globalUiScaleFactor(), 1.0);
    const int side = int(std::ceil(192 * scale));
    return {side, side};
}

QSize illustrationTileCell(int width) {
    // Two columns whatever the width; the tiles widen or narrow to fill the row.
    const int cellWidth = std::max(width, 2 * (kTileGap + 1)) / 2;
    const int tileWidth = cellWidth - kTileGap;
    return {cellWidth, int(std::lround(tileWidth / kTileAspect)) + kTileGap};
}

QRect IllustrationAssetBrowser::tileButtonRect(const QRect& tile, TileButton which) {
    const int size = 22;
    const int top = tile.bottom() - kTileCaption + (kTileCaption - size) / 2 + 2;
    const int left = tile.right() - (which == TileButton::remove ? size + 4 : 2 * size + 8);
    return {left, top, size, size};
}

IllustrationAssetBrowser::IllustrationAssetBrowser(Actions actions, IllustrationImageLookup lookup, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), lookup_(std::move(lookup)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("ILLUSTRATIONS"));
    // Fonts and palettes rather than style sheets: a style sheet's style is costly to build and
    // slows every paint of the widget it sits on.
    QFont heading = title->font();
    heading.setPixelSize(11);
    heading.setWeight(QFont::Bold);
    heading.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    title->setFont(heading);
    header->addWidget(title);
    header->addStretch();
    auto addHeader = [&](const std::function<void()>& run, const QString& icon, const QString& tooltip) {
        if (!run) return;
        auto* button = iconButton(icon, tooltip, this);
        button->setProperty("iconName", icon);
        connect(button, &QToolButton::clicked, this, [run] { run(); });
        header->addWidget(button);
        headerButtons_.push_back(button);
    };
    addHeader(actions_.generate, QStringLiteral("auto_awesome"), QStringLiteral("Generate with AI"));
    addHeader(actions_.illustrateThisPage, QStringLiteral("insert_drive_file"), QStringLiteral("Illustrate this page"));
    addHeader(actions_.generateAllPages, QStringLiteral("view_agenda"), QStringLiteral("Generate all pages"));
    upload_ = iconButton(QStringLiteral("upload"), QStringLiteral("Upload illustration"), this);
    upload_->setProperty("iconName", QStringLiteral("upload"));
    upload_->setAutoRaise(false);
    connect(upload_, &QToolButton::clicked, this, [this] {
        if (actions_.upload) actions_.upload();
    });
    header->addWidget(upload_);
    headerButtons_.push_back(upload_);
    column->addLayout(header);

    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("libraryError"));
    error_->setWordWrap(true);
    error_->hide();
    column->addWidget(error_);

    body_ = new QStackedWidget;
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("illustrationTiles"));
    list_->setViewMode(QListView::IconMode);
    list_->setResizeMode(QListView::Adjust);
    list_->setMovement(QListView::Static);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFrameShape(QFrame::NoFrame);
    // The tiles sit on the panel's own background.
    QPalette clear = list_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    list_->setPalette(clear);
    list_->viewport()->setAutoFillBackground(false);
    list_->setMouseTracking(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model_ = new TileModel(&shown_, list_);
    list_->setModel(model_);
    // Until the list knows its width: the rail panel's.
    cell_ = illustrationTileCell(300);
    list_->setItemDelegate(new TileDelegate(&shown_, &lookup_, &cell_, list_));
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    body_->addWidget(list_);

    column->addWidget(body_, 1);
}

void IllustrationAssetBrowser::buildEmptyState() {
    empty_ = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch();
    auto* icon = new QLabel;
    icon->setPixmap(materialIcon(QStringLiteral("collections"), 38, TessarineColors::softInk).pixmap(38, 38));
    icon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(icon);
    auto* emptyText = new QLabel(QStringLiteral("Your illustration library is empty."));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText);
    emptyUpload_ = new QPushButton(materialIcon(QStringLiteral("upload"), 18, TessarineColors::ink),
                                   QStringLiteral("Upload your first illustration"));
    connect(emptyUpload_, &QPushButton::clicked, this, [this] {
        if (actions_.upload) actions_.upload();
    });
    emptyColumn->addWidget(emptyUpload_, 0, Qt::AlignHCenter);
    emptyColumn->addStretch();
    body_->addWidget(empty_);
}

QPushButton* IllustrationAssetBrowser::emptyUploadButton() {
    if (!empty_) buildEmptyState();
    return emptyUpload_;
}

bool IllustrationAssetBrowser::event(QEvent* event) {
    // A library shown before any pictures were given shows its empty state; one given its
    // pictures first never builds it.
    if (event->type() == QEvent::Polish) rebuild();
    return QWidget::event(event);
}

QToolButton* IllustrationAssetBrowser::headerButton(const QString& tooltip) const {
    for (auto* button : headerButtons_)
        if (button->toolTip() == tooltip) return button;
    return nullptr;
}

void IllustrationAssetBrowser::setAssets(std::vector<IllustrationAsset> assets) {
    // Newest first, whatever order they came in; equal times keep it. The order is found on the
    // times alone and the records moved once: sorting the records themselves moves each many times.
    std::vector<std::int64_t> times(assets.size());
    for (std::size_t i = 0; i < assets.size(); ++i) times[i] = assets[i].createdAt.microsecondsSinceEpoch();
    std::vector<std::size_t> order(assets.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&times](std::size_t a, std::size_t b) { return times[a] > times[b]; });
    static_cast<TileModel*>(model_)->reset([&] {
        shown_.clear();
        shown_.reserve(assets.size());
        for (const std::size_t i : order) shown_.push_back(std::move(assets[i]));
    });
    rebuild();
}

void IllustrationAssetBrowser::rebuild() {
    if (shown_.empty() && !empty_) buildEmptyState();
    body_->setCurrentWidget(shown_.empty() ? empty_ : list_);
}

void IllustrationAssetBrowser::setUploading(bool uploading) {
    upload_->setEnabled(!uploading);
    // A running upload shows as an hourglass in place of the upload icon.
    upload_->setProperty("iconName", uploading ? QStringLiteral("hourglass_top") : QStringLiteral("upload"));
    recolourHeader();
}

void IllustrationAssetBrowser::recolourHeader() {
    // The library sits on the studios' dark rail whatever the theme, like its tiles.
    for (auto* button : headerButtons_)
        button->setIcon(sharedIcon(button->property("iconName").toString(), button == upload_ ? 18 : 20, kLightInk));
}

void IllustrationAssetBrowser::setErrorText(const std::optional<QString>& text) {
    const bool shown = text && !text->isEmpty();
    // A style sheet, since the rail's own sheet would win over a palette; set once there is
    // something to say, as building a sheet's style is costly for a library that opens.
    if (shown && error_->styleSheet().isEmpty()) error_->setStyleSheet(QStringLiteral("color:#F2B8B5;"));
    error_->setText(text.value_or(QString()));
    error_->setVisible(shown);
}

void IllustrationAssetBrowser::imagesChanged() { list_->viewport()->update(); }

void IllustrationAssetBrowser::fitTiles() {
    // The width the list lays its rows out in: its viewport with room kept for the scroll bar, so
    // a scroll bar coming never pushes a row's second tile onto a row of its own.
    int width = list_->maximumViewportSize().width();
    if (list_->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded)
        width -= list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_->verticalScrollBar());
    // A pixel spare: the list starts a new row when a tile would reach its last one.
    const QSize cell = illustrationTileCell(width - 1);
    if (cell == cell_ && list_->gridSize() == cell) return;
    cell_ = cell;
    list_->setGridSize(cell);
}

bool IllustrationAssetBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::Resize) fitTiles();
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        if (mouse->button() == Qt::LeftButton) {
            if (const QModelIndex index = list_->indexAt(at); index.isValid()) activate(index, at);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void IllustrationAssetBrowser::activate(const QModelIndex& index, const QPoint& at) {
    const int row = index.row();
    if (row < 0 || row >= static_cast<int>(shown_.size())) return;
    const IllustrationAsset asset = shown_[static_cast<std::size_t>(row)];
    const QRect tile = list_->visualRect(index).adjusted(0, 0, -kTileGap, -kTileGap);
    if (tileButtonRect(tile, TileButton::altText).contains(at)) {
        if (actions_.editAltText) actions_.editAltText(asset);
    } else if (tileButtonRect(tile, TileButton::remove).contains(at)) {
        if (actions_.remove) actions_.remove(asset);
    } else if (actions_.insert) {
        actions_.insert(asset);
    }
}

}  // namespace tessarine_studio
