/*
 * Shows a page's panels and elements as two lists and turns a dragged row into a changed copy of
 * the page. rebuild() computes the rows, fills the two models and swaps an empty list for its
 * note; OrderRowDelegate paints each row from its title and subtitle role. ComicOrderListView
 * follows the mouse and reports a drop through onMoved, which the panel answers by running the
 * reorder function on page_ and handing the result to onChanged_. After construction page_ changes
 * only in setPage, so the lists show a drop once the owner passes the new page back.
 */
#include "features/comics/comic_reading_order_panel.h"

#include "features/comics/comic_reading_order.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_theme.h"

#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <optional>

namespace tessarine_studio {

namespace {

constexpr int kRowHeight = 44;

// A dense row: the position badge, the title (and subtitle), the drag handle at the end.
class OrderRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), kRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto& theme = currentTheme();
        const QRect r = option.rect;
        // save() and the restore() at the end keep the pen, brush and font set here from reaching
        // the next row, since the view paints its rows with one painter.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_Selected)
            painter->fillRect(r, withOpacity(theme.colorScheme.primary, 0.08));
        // Badge with the position counted from 1.
        const QRectF badge(r.left() + 8, r.center().y() - 12 + 1, 24, 24);
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme.colorScheme.primary);
        painter->drawEllipse(badge);
        QFont small = option.font;
        small.setPixelSize(11);
        small.setBold(true);
        painter->setFont(small);
        painter->setPen(theme.colorScheme.onPrimary);
        painter->drawText(badge, Qt::AlignCenter, QString::number(index.row() + 1));
        // Title and subtitle.
        const QString subtitle = index.data(ComicReadingOrderPanel::kSubtitleRole).toString();
        // The text starts 42 pixels in, past the badge that ends at 32, and stops 36 pixels before
        // the right edge to leave room for the handle; a row 300 wide leaves 222 for it.
        const QRect text(r.left() + 42, r.top(), r.width() - 42 - 36, r.height());
        QFont title = option.font;
        title.setPixelSize(13);
        painter->setFont(title);
        painter->setPen(theme.colorScheme.onSurface);
        const QString name = index.data(Qt::DisplayRole).toString();
        if (subtitle.isEmpty()) {
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                              QFontMetrics(title).elidedText(name, Qt::ElideRight, text.width()));
        } else {
            // With a subtitle the title sits at the foot of the upper half and the subtitle at the
            // head of the lower: in a 44-pixel row the title's box runs from 4 to 24 and the
            // subtitle's starts at 22.
            painter->drawText(text.adjusted(0, 4, 0, -r.height() / 2 + 2), Qt::AlignBottom | Qt::AlignLeft,
                              QFontMetrics(title).elidedText(name, Qt::ElideRight, text.width()));
            QFont sub = option.font;
            sub.setPixelSize(11);
            painter->setFont(sub);
            painter->setPen(withOpacity(theme.colorScheme.onSurface, 0.6));
            painter->drawText(text.adjusted(0, r.height() / 2, 0, 0), Qt::AlignTop | Qt::AlignLeft, subtitle);
        }
        // Drag handle.
        const QIcon handle = materialIcon(QStringLiteral("drag_handle"), 20, withOpacity(theme.colorScheme.onSurface, 0.5));
        handle.paint(painter, QRect(r.right() - 30, r.center().y() - 10, 20, 20));
        painter->restore();
    }
};

}  // namespace

// A list whose rows move by dragging: a press anywhere on a row takes it at once, the pointer
// shows where it will land, the release reports the move. The model is not touched here: the
// owner rebuilds the list from the page data the move produces.
class ComicOrderListView : public QListView {
public:
    // Called with the row taken and the row it lands on, both counted from 0 in the list as shown;
    // not called when they are equal.
    std::function<void(int from, int to)> onMoved;

    explicit ComicOrderListView(QWidget* parent) : QListView(parent) {
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setUniformItemSizes(true);
        setMouseTracking(false);
        setFrameShape(QFrame::NoFrame);
        setItemDelegate(new OrderRowDelegate(this));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QListView::mousePressEvent(event);
        const QModelIndex index = indexAt(event->position().toPoint());
        // A press below the last row takes nothing, so dragged_ stays empty and the moves that
        // follow go to QListView.
        if (!index.isValid()) return;
        dragged_ = index.row();
        target_ = index.row();
        viewport()->setCursor(Qt::ClosedHandCursor);
        viewport()->update();
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!dragged_) return QListView::mouseMoveEvent(event);
        const int target = targetAt(event->position().toPoint());
        if (target != target_) {
            target_ = target;
            viewport()->update();
        }
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!dragged_ || event->button() != Qt::LeftButton) return QListView::mouseReleaseEvent(event);
        const int from = *dragged_;
        const int to = targetAt(event->position().toPoint());
        // The drag is over before onMoved runs: the handler may lead the owner to refill the list
        // at once, and a paint after that must not use the old row numbers.
        dragged_.reset();
        viewport()->unsetCursor();
        viewport()->update();
        event->accept();
        if (from != to && onMoved) onMoved(from, to);
    }

    void paintEvent(QPaintEvent* event) override {
        QListView::paintEvent(event);
        if (!dragged_ || !model()) return;
        QPainter painter(viewport());
        const auto& theme = currentTheme();
        // The dragged row stays lit; a line shows where it lands.
        painter.fillRect(visualRect(model()->index(*dragged_, 0)), withOpacity(theme.colorScheme.primary, 0.12));
        const QRect at = visualRect(model()->index(target_, 0));
        // Moving down, the row lands after the target; moving up, before it. Dragging row 1 onto
        // row 3 draws the line under row 3, and dragging row 3 onto row 1 draws it above row 1.
        const int y = target_ > *dragged_ ? at.bottom() : at.top();
        painter.fillRect(QRect(at.left() + 4, y - 1, at.width() - 8, 3), theme.colorScheme.primary);
    }

private:
    // The row under the pointer; above the first row the first, below the last the last.
    int targetAt(QPoint point) const {
        const int rows = model() ? model()->rowCount() : 0;
        if (rows == 0) return 0;
        // Only the pointer's height counts: the row is looked up at the middle of the viewport, so
        // a pointer that strays sideways out of the list keeps its target.
        const QModelIndex index = indexAt(QPoint(viewport()->width() / 2, point.y()));
        if (index.isValid()) return index.row();
        return point.y() < visualRect(model()->index(0, 0)).top() ? 0 : rows - 1;
    }

    // The row taken by the press, empty when no drag runs; target_ has a meaning only while this
    // is set.
    std::optional<int> dragged_;
    int target_ = 0;
};

namespace {

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = currentTheme().titleMedium.font();
    // Two pixels below the theme's title size, but at least 12. A font sized in points reports a
    // pixel size of -1 and so gets 12 as well.
    font.setPixelSize(std::max(12, font.pixelSize() - 2));
    font.setBold(true);
    label->setFont(font);
    label->setContentsMargins(12, 8, 12, 4);
    return label;
}

QLabel* emptyNote(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, withOpacity(currentTheme().colorScheme.onSurface, 0.6));
    label->setPalette(p);
    return label;
}

void fill(QStandardItemModel* model, const std::vector<ComicReadingOrderRow>& rows) {
    model->clear();
    for (const auto& row : rows) {
        auto* item = new QStandardItem(QString::fromStdString(row.title));
        item->setData(QString::fromStdString(row.key), ComicReadingOrderPanel::kKeyRole);
        item->setData(QString::fromStdString(row.subtitle), ComicReadingOrderPanel::kSubtitleRole);
        // Enabled is the only flag, so Qt itself neither selects, edits nor drags the item; moving
        // is left to the view's mouse handling.
        item->setFlags(Qt::ItemIsEnabled);
        model->appendRow(item);
    }
}

}  // namespace

ComicReadingOrderPanel::ComicReadingOrderPanel(ComicPageData page, ChangeCallback onChanged, QWidget* parent)
    : QWidget(parent), page_(std::move(page)), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("comicReadingOrderPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    panelModel_ = new QStandardItemModel(this);
    elementModel_ = new QStandardItemModel(this);
    panelView_ = new ComicOrderListView(this);
    panelView_->setObjectName(QStringLiteral("comicOrderPanels"));
    panelView_->setModel(panelModel_);
    elementView_ = new ComicOrderListView(this);
    elementView_->setObjectName(QStringLiteral("comicOrderElements"));
    elementView_->setModel(elementModel_);
    noPanels_ = emptyNote(QStringLiteral("No panels on this page."), this);
    noElements_ = emptyNote(QStringLiteral("No readable elements on this page."), this);

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, withOpacity(currentTheme().colorScheme.onSurface, 0.12));
    divider->setPalette(line);

    // Both lists take equal shares of the height.
    layout->addWidget(heading(QStringLiteral("Panels"), this));
    layout->addWidget(panelView_, 1);
    layout->addWidget(noPanels_, 1);
    layout->addWidget(divider);
    layout->addWidget(heading(QStringLiteral("Elements"), this));
    layout->addWidget(elementView_, 1);
    layout->addWidget(noElements_, 1);

    // page_ is the page the rows were made from, so the row numbers of a drop fit its reading
    // order.
    panelView_->onMoved = [this](int from, int to) {
        if (onChanged_)
            onChanged_(reorderComicPanels(page_, static_cast<std::size_t>(from), static_cast<std::size_t>(to)));
    };
    elementView_->onMoved = [this](int from, int to) {
        if (onChanged_)
            onChanged_(reorderComicElements(page_, static_cast<std::size_t>(from), static_cast<std::size_t>(to)));
    };
    // Called last, for it uses the models, views and notes made above. shown_ is still empty, so
    // this first call fills the lists.
    rebuild();
}

void ComicReadingOrderPanel::setPage(ComicPageData page) {
    // page_ is taken over even when rebuild() then leaves the lists alone, so the next drop
    // reorders the newest data, with its moved or resized frames.
    page_ = std::move(page);
    rebuild();
}

QListView* ComicReadingOrderPanel::panelList() const { return panelView_; }
QListView* ComicReadingOrderPanel::elementList() const { return elementView_; }

void ComicReadingOrderPanel::rebuild() {
    auto rows = std::pair(comicOrderPanelRows(page_), comicOrderElementRows(page_));
    // A move or a resize changes no row: the lists (and a drag in them) stay as they are.
    if (shown_ && *shown_ == rows) return;
    fill(panelModel_, rows.first);
    fill(elementModel_, rows.second);
    shown_ = std::move(rows);
    // A list and its note have the same stretch and only one of the two is visible, so the section
    // keeps its share of the height when the last row goes or the first one comes.
    panelView_->setVisible(panelModel_->rowCount() > 0);
    noPanels_->setVisible(panelModel_->rowCount() == 0);
    elementView_->setVisible(elementModel_->rowCount() > 0);
    noElements_->setVisible(elementModel_->rowCount() == 0);
}

}  // namespace tessarine_studio
