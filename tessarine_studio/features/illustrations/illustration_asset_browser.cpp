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
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessarine_studio {

using tessarine_client::IllustrationAsset;

namespace {

// Tiles are 0.78 as wide as high, two to a row.
constexpr double kTileAspect = 0.78;
constexpr int kTileGap = 10;
constexpr int kTileCaption = 44;
constexpr int kAssetRole = Qt::UserRole + 1;
const QColor kCaptionInk(0xE6, 0xE8, 0xF0);

// Paints one tile from the browser's list; the picture comes through the lookup each time, so a
// picture that finished loading shows on the next paint.
class TileDelegate : public QStyledItemDelegate {
public:
    TileDelegate(const std::vector<IllustrationAsset>* assets, const IllustrationImageLookup* lookup, const QSize* cell,
                 QObject* parent)
        : QStyledItemDelegate(parent), assets_(assets), lookup_(lookup), cell_(cell),
          // Drawn once: rendering an icon's glyph for every tile of every frame is most of a frame.
          altText_(materialIcon(QStringLiteral("accessibility_new"), 18, kCaptionInk).pixmap(18, 18)),
          remove_(materialIcon(QStringLiteral("delete_outline"), 18, kCaptionInk).pixmap(18, 18)),
          loading_(materialIcon(QStringLiteral("image"), 32, TessarineColors::softInk).pixmap(32, 32)),
          broken_(materialIcon(QStringLiteral("broken_image"), 32, TessarineColors::softInk).pixmap(32, 32)) {}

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
        painter->fillPath(shape_, TessarineColors::surface3);
        bool failed = false;
        const QImage image = *lookup_ ? (*lookup_)(asset, &failed) : QImage();
        if (!image.isNull()) {
            // Scaled to cover its area, the overflow cut off: the picture fills the tile's rounded
            // top as a texture, cheaper than clipping to a curved path.
            const QSize covered = image.size().scaled(pictureArea.size(), Qt::KeepAspectRatioByExpanding);
            const QPointF at((pictureArea.width() - covered.width()) / 2.0, (pictureArea.height() - covered.height()) / 2.0);
            QBrush texture(image);
            texture.setTransform(QTransform::fromTranslate(at.x(), at.y())
                                     .scale(double(covered.width()) / image.width(), double(covered.height()) / image.height()));
            painter->fillPath(picture_, texture);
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
        shape_.addRoundedRect(QRectF(QPointF(0, 0), size), 10, 10);
        QPainterPath top;
        top.addRect(QRectF(0, 0, size.width(), size.height() - kTileCaption));
        picture_ = shape_.intersected(top);
    }

    mutable QSize shapeSize_;
    mutable QPainterPath shape_;
    mutable QPainterPath picture_;
    QPixmap altText_;
    QPixmap remove_;
    QPixmap loading_;
    QPixmap broken_;
};

QToolButton* iconButton(const QString& icon, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(materialIcon(icon, 20, kLightInk));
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
    // A style sheet: the rail's own sheet would win over a palette. The label is not in any frame's
    // path while it is hidden.
    error_->setStyleSheet(QStringLiteral("color:#F2B8B5;"));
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
    model_ = new QStandardItemModel(list_);
    list_->setModel(model_);
    // Until the list knows its width: the rail panel's.
    cell_ = illustrationTileCell(300);
    list_->setItemDelegate(new TileDelegate(&shown_, &lookup_, &cell_, list_));
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    body_->addWidget(list_);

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
    column->addWidget(body_, 1);
    rebuild();
}

QToolButton* IllustrationAssetBrowser::headerButton(const QString& tooltip) const {
    for (auto* button : headerButtons_)
        if (button->toolTip() == tooltip) return button;
    return nullptr;
}

void IllustrationAssetBrowser::setAssets(std::vector<IllustrationAsset> assets) {
    // Newest first, whatever order they came in; equal times keep it.
    std::stable_sort(assets.begin(), assets.end(), [](const IllustrationAsset& a, const IllustrationAsset& b) {
        return a.createdAt.microsecondsSinceEpoch() > b.createdAt.microsecondsSinceEpoch();
    });
    shown_ = std::move(assets);
    rebuild();
}

void IllustrationAssetBrowser::rebuild() {
    model_->clear();
    // Inserted in one go: the list lays out once, not once a tile.
    QList<QStandardItem*> items;
    items.reserve(qsizetype(shown_.size()));
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        auto* item = new QStandardItem;
        item->setData(static_cast<int>(i), kAssetRole);
        item->setData(QString::fromStdString(shown_[i].originalFileName), Qt::AccessibleTextRole);
        item->setEditable(false);
        items.push_back(item);
    }
    model_->invisibleRootItem()->appendRows(items);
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
        button->setIcon(materialIcon(button->property("iconName").toString(), button == upload_ ? 18 : 20, kLightInk));
}

void IllustrationAssetBrowser::setErrorText(const std::optional<QString>& text) {
    error_->setText(text.value_or(QString()));
    error_->setVisible(text && !text->isEmpty());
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
