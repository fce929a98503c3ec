#include "features/illustrations/illustration_asset_browser.h"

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

// Tiles are at most this wide (their pictures are kept decoded for it) and 0.78 as wide as high.
constexpr int kTileWidth = 140;
constexpr double kTileAspect = 0.78;
constexpr int kTileGap = 10;
constexpr int kTileCaption = 44;
constexpr int kAssetRole = Qt::UserRole + 1;

// Paints one tile from the browser's list; the picture comes through the lookup each time, so a
// picture that finished loading shows on the next paint.
class TileDelegate : public QStyledItemDelegate {
public:
    TileDelegate(const std::vector<IllustrationAsset>* assets, const IllustrationImageLookup* lookup, const QSize* cell,
                 QObject* parent)
        : QStyledItemDelegate(parent), assets_(assets), lookup_(lookup), cell_(cell) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return *cell_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int row = index.row();
        if (row < 0 || row >= static_cast<int>(assets_->size())) return;
        const IllustrationAsset& asset = (*assets_)[static_cast<std::size_t>(row)];
        const QRect tile = option.rect.adjusted(0, 0, -kTileGap, -kTileGap);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(tile, 10, 10);
        painter->fillPath(shape, TessarineColors::surface3);
        const QRect pictureArea(tile.left(), tile.top(), tile.width(), tile.height() - kTileCaption);
        bool failed = false;
        const QImage image = *lookup_ ? (*lookup_)(asset, &failed) : QImage();
        painter->setClipPath(shape);
        if (!image.isNull()) {
            // Scaled to cover its area, the overflow cut off.
            const QSize covered = image.size().scaled(pictureArea.size(), Qt::KeepAspectRatioByExpanding);
            const QRect target(pictureArea.center().x() - covered.width() / 2 + 1,
                               pictureArea.center().y() - covered.height() / 2 + 1, covered.width(), covered.height());
            painter->save();
            painter->setClipRect(pictureArea, Qt::IntersectClip);
            painter->drawImage(target, image);
            painter->restore();
        } else {
            const QString icon = failed ? QStringLiteral("broken_image") : QStringLiteral("image");
            const QRect iconRect(pictureArea.center() - QPoint(16, 16), QSize(32, 32));
            materialIcon(icon, 32, TessarineColors::softInk).paint(painter, iconRect);
        }
        painter->setClipping(false);
        const QRect caption(tile.left() + 8, pictureArea.bottom() + 4, tile.width() - 8 - 52, kTileCaption - 8);
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        // Light text on the dark tile, whatever the panel's own colours.
        const QColor text(0xE6, 0xE8, 0xF0);
        painter->setPen(text);
        const QString name = QFontMetrics(bold).elidedText(QString::fromStdString(asset.originalFileName),
                                                           Qt::ElideRight, caption.width());
        painter->drawText(caption.adjusted(0, 0, 0, -caption.height() / 2), Qt::AlignLeft | Qt::AlignVCenter, name);
        painter->setFont(option.font);
        painter->setPen(QColor(0xA6, 0xAD, 0xC8));
        painter->drawText(caption.adjusted(0, caption.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          QStringLiteral("%1 \u00D7 %2").arg(asset.pixelWidth).arg(asset.pixelHeight));
        materialIcon(QStringLiteral("accessibility_new"), 18, text)
            .paint(painter, IllustrationAssetBrowser::tileButtonRect(tile, IllustrationAssetBrowser::TileButton::altText));
        materialIcon(QStringLiteral("delete_outline"), 18, text)
            .paint(painter, IllustrationAssetBrowser::tileButtonRect(tile, IllustrationAssetBrowser::TileButton::remove));
        painter->restore();
    }

private:
    const std::vector<IllustrationAsset>* assets_;
    const IllustrationImageLookup* lookup_;
    const QSize* cell_;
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
    // A 4:3 picture fitted in a square of this side still covers the 140 x 136 picture area.
    const int side = int(std::ceil(192 * std::max<qreal>(devicePixelRatio, 1.0)));
    return {side, side};
}

QSize illustrationTileCell(int width) {
    // As many columns as fit with tiles no wider than their pictures are kept, never fewer than
    // two; the tiles then widen or narrow to fill the row.
    const int usable = std::max(width, 2 * (kTileGap + 1));
    const int columns = std::max(2, (usable + kTileWidth + kTileGap - 1) / (kTileWidth + kTileGap));
    const int cellWidth = usable / columns;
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
    title->setStyleSheet(QStringLiteral("font-size:11px;font-weight:700;letter-spacing:1.5px;"));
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
    list_->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    list_->viewport()->setAutoFillBackground(false);
    list_->setMouseTracking(true);
    model_ = new QStandardItemModel(list_);
    list_->setModel(model_);
    cell_ = illustrationTileCell(2 * (kTileWidth + kTileGap));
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
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        auto* item = new QStandardItem;
        item->setData(static_cast<int>(i), kAssetRole);
        item->setData(QString::fromStdString(shown_[i].originalFileName), Qt::AccessibleTextRole);
        item->setEditable(false);
        model_->appendRow(item);
    }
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
    // a scroll bar coming or going never changes how many tiles a row holds.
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
