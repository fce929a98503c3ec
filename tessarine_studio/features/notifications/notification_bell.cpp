/*
 * Draws the notification bell with its unread count and opens a panel with the list below it. Bell
 * and panel each watch notificationsProvider through their own binding, so neither passes data to
 * the other. A click on the bell builds a layer over the window with the panel as its child;
 * dismissing deletes the layer and the panel with it. In the panel, the list view turns mouse
 * releases into row or delete signals, which launch NotificationActions, with a confirmation
 * dialog before deletions. The delegate paints the × in the same rectangle that the view tests for
 * clicks, so both must keep using deleteRect().
 */
#include "features/notifications/notification_bell.h"

#include "core/preferences/ui_scale.h"
#include "core/providers/live_stream_connection.h"
#include "core/registry/registries.h"
#include "core/state/guarded.h"
#include "core/state/widget_binding.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::UuidValue;

namespace {

const QString kPanelOwner = QStringLiteral("NotificationPanel");

// Used by the delegate's drawing and by deleteRect(), so a change here moves the picture and the
// click area together.
constexpr int kRowPadding = 12;
constexpr int kIconSide = 32;
constexpr int kDeleteSide = 24;

// Rounds to the nearest pixel: 34 at a factor of 1.25 is 42.5 and becomes 43. The bell uses it;
// the panel's sizes are plain pixels.
int scaled(double v) { return static_cast<int>(std::lround(v * globalUiScaleFactor())); }

// One row: the component's square, the text column and the × while hovered.
class NotificationDelegate final : public QStyledItemDelegate {
public:
    NotificationDelegate(const Registries& registries, NotificationListView* view)
        : QStyledItemDelegate(view), registries_(registries), view_(view) {}

    // With a title line of 16 and a small line of 13, a row without body is 24 + 16 + 4 + 13 = 57
    // high, and a body adds 15. The floor of 56 keeps the icon square and its padding inside the
    // row. Lines added in paint() need their height added here too.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QFontMetrics title(titleFont(option.font, false));
        const QFontMetrics small(smallFont(option.font));
        int h = kRowPadding * 2 + title.height() + 4 + small.height();
        if (!index.data(NotificationListModel::BodyRole).toString().isEmpty()) h += small.height() + 2;
        return {NotificationPanel::kWidth, std::max(h, kIconSide + kRowPadding * 2)};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The view hands the same painter to row after row, so pen, brush, font and hints must be
        // put back by restore().
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        const bool read = index.data(NotificationListModel::ReadRole).toBool();
        const bool hovered = view_->hoveredRow() == index.row();
        // Hover wins over the unread tint; the two are not mixed.
        if (hovered) p->fillRect(r, QColor(0, 0, 0, 14));
        else if (!read) p->fillRect(r, withAlpha(TessarineColors::info, 0.07));

        const auto component =
            static_cast<tessarine_client::EventComponent>(index.data(NotificationListModel::ComponentRole).toInt());
        const auto look = componentLook(registries_, component);
        const QRect square(r.left() + kRowPadding, r.top() + kRowPadding, kIconSide, kIconSide);
        QPainterPath rounded;
        rounded.addRoundedRect(square, 8, 8);
        p->fillPath(rounded, withAlpha(look.colour, read ? 0.10 : 0.20));
        // Seven pixels off each side of the 32 pixel square leave 18, the icon's size.
        materialIcon(look.icon, 18, look.colour).paint(p, square.adjusted(7, 7, -7, -7));

        // QRect::right() is left + width - 1: in a row starting at 0 the square covers 12 to 43
        // and the text begins at 55.
        int x = square.right() + 12;
        // Room for the × is kept free even when it is hidden, so the text does not jump or shorten
        // on hover.
        const int right = r.right() - kRowPadding - kDeleteSide - 4;
        int y = r.top() + kRowPadding;
        const QFont tFont = titleFont(option.font, !read);
        const QFontMetrics tm(tFont);
        // The unread dot pushes the title alone 12 pixels to the right; `x` is set back for the
        // lines below.
        if (!read) {
            p->setPen(Qt::NoPen);
            p->setBrush(TessarineColors::info);
            p->drawEllipse(QPointF(x + 3, y + tm.height() / 2.0), 3, 3);
            x += 12;
        }
        p->setFont(tFont);
        p->setPen(read ? TessarineColors::softInk : TessarineColors::ink);
        const QString title = index.data(NotificationListModel::TitleRole).toString();
        p->drawText(QRect(x, y, right - x, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    tm.elidedText(title, Qt::ElideRight, right - x));
        y += tm.height() + 2;
        x = square.right() + 12;
        const QFont sFont = smallFont(option.font);
        const QFontMetrics sm(sFont);
        p->setFont(sFont);
        const QString body = index.data(NotificationListModel::BodyRole).toString();
        // Without a body the time moves up into its place, matching the smaller height from
        // sizeHint().
        if (!body.isEmpty()) {
            p->setPen(TessarineColors::softInk);
            p->drawText(QRect(x, y, right - x, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        sm.elidedText(body, Qt::ElideRight, right - x));
            y += sm.height() + 2;
        }
        p->setPen(QColor(0xFF9698B4));
        p->drawText(QRect(x, y, right - x, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(NotificationListModel::TimeRole).toString());

        // The 24 pixel click area less 4 on each side gives the 16 pixel icon.
        if (hovered)
            materialIcon(QStringLiteral("close"), 16, TessarineColors::softInk)
                .paint(p, view_->deleteRect(index.row()).adjusted(4, 4, -4, -4));
        p->setPen(QColor(0, 0, 0, 20));
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->restore();
    }

private:
    // Takes the colour by value, so the shared theme colour keeps its own alpha.
    static QColor withAlpha(QColor c, double alpha) {
        c.setAlphaF(static_cast<float>(alpha));
        return c;
    }
    static QFont titleFont(QFont f, bool bold) {
        f.setPixelSize(13);
        f.setWeight(bold ? QFont::DemiBold : QFont::Normal);
        return f;
    }
    static QFont smallFont(QFont f) {
        f.setPixelSize(11);
        return f;
    }

    // Held by reference: the registries must outlive the delegate. The view is the delegate's
    // parent and so outlives it by ownership.
    const Registries& registries_;
    NotificationListView* view_;
};

// Covers the window under the panel: a click on it closes the panel. Follows the window's size.
class ClickOutsideLayer final : public QWidget {
public:
    ClickOutsideLayer(QWidget* window, std::function<void()> dismiss)
        : QWidget(window), dismiss_(std::move(dismiss)) {
        setObjectName(QStringLiteral("notificationOverlay"));
        setGeometry(window->rect());
        // A child widget is not told of its parent's resize, so the layer listens to the window's
        // events. Qt drops the filter when the layer is destroyed.
        window->installEventFilter(this);
    }
    // Set after construction, because the panel it moves needs this layer as its parent first.
    std::function<void()> relayout;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Accepting the press keeps it from travelling on to the window below.
        event->accept();
        if (dismiss_) dismiss_();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            if (relayout) relayout();
        }
        // False lets the window handle its own events as usual; the layer just looks on.
        return false;
    }

private:
    std::function<void()> dismiss_;
};

// The window's look behind the panel, softened once per show.
QPixmap blurredBackdrop(QWidget* window, const QRect& area) {
    // Nothing to grab when the panel's place lies wholly outside the window; the panel then paints
    // its glass without a backdrop. The lower bound of 1 used below keeps a strip under 12 pixels
    // from shrinking to nothing.
    if (area.isEmpty()) return {};
    const QPixmap shot = window->grab(area);
    if (shot.isNull()) return {};
    // Down and up again: a cheap, even blur.
    const QImage small = shot.toImage().scaled(std::max(1, area.width() / 12), std::max(1, area.height() / 12),
                                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // An area of 360 by 480 has been reduced to 30 by 40; stretching it back smoothly spreads each
    // small pixel over about 12 by 12.
    return QPixmap::fromImage(small.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

std::int64_t clockNow(ProviderContainer& container) {
    return container.read(liveUpdateClockProvider)->nowMicros();
}

}  // namespace

// Gives an empty text for zero or less, which hides the badge; 99 stays "99" and 100 becomes
// "99+", so the badge's width is bounded.
QString notificationBadgeText(int unread) {
    if (unread <= 0) return {};
    return unread >= 100 ? QStringLiteral("99+") : QString::number(unread);
}

// ---- the bell -----------------------------------------------------------------------------------

NotificationBell::NotificationBell(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("notificationBell"));
    setToolTip(QStringLiteral("Notifications"));
    setAccessibleName(QStringLiteral("Notifications"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(scaled(34), scaled(34));
    // Watching inside the callback ties the bell to the provider: when the list changes, the
    // callback runs again and recounts.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) {
        const auto value = ref.watch(notificationsProvider);
        // A failed list counts nothing; a reloading one keeps its count.
        unread_ = value.hasError() || !value.hasValue() ? 0 : unreadCount(value.requireValue());
        setAccessibleDescription(badgeText());
    });
}

NotificationBell::~NotificationBell() {
    // The layer is a child of the window, not of the bell, so it would stay on screen after the
    // bell is gone.
    if (overlay_) overlay_->deleteLater();
}

NotificationPanel* NotificationBell::panel() const {
    return overlay_ ? overlay_->findChild<NotificationPanel*>() : nullptr;
}

// The returned point is not an x, y pair: x() holds the distance from the window's top, y() the
// distance of the bell's right edge from the window's right edge. For a bell of 34 by 34 at (900,
// 10) in a window 1000 wide it is {50, 66}. Callers compute the panel's left as 1000 - 66 - width,
// which lines up the right edges at 934.
QPoint NotificationBell::panelPosition() const {
    QWidget* w = window();
    if (!w || !isVisible()) return {0, 0};
    const QPoint topLeft = mapTo(w, QPoint(0, 0));
    const int top = topLeft.y() + height() + 6;
    const int right = w->width() - topLeft.x() - width();
    return {top, right};
}

void NotificationBell::toggle() {
    if (overlay_) {
        dismiss();
        return;
    }
    QWidget* w = window();
    if (!w) return;
    const QPoint pos = panelPosition();
    // The same place the panel is moved to below, so the picture behind it fits what it covers.
    const QRect area(w->width() - pos.y() - NotificationPanel::kWidth, pos.x(), NotificationPanel::kWidth,
                     NotificationPanel::kMaxHeight);
    // Grabbed before the layer exists, so neither the layer nor the panel is in the picture.
    QPixmap backdrop = blurredBackdrop(w, area.intersected(w->rect()));
    // The layer's callbacks can outlive the bell, since the layer is deleted later; the guarded
    // pointer turns them into no-ops.
    QPointer<NotificationBell> self(this);
    auto* layer = new ClickOutsideLayer(w, [self] {
        if (self) self->dismiss();
    });
    auto* panel = new NotificationPanel(container_, std::move(backdrop), layer);
    layer->relayout = [self, panel] {
        if (!self) return;
        const QPoint p = self->panelPosition();
        panel->move(self->window()->width() - p.y() - NotificationPanel::kWidth, p.x());
    };
    // The first placement takes the same path as a window resize, so the two cannot differ.
    layer->relayout();
    overlay_ = layer;
    layer->show();
    layer->raise();
    panel->show();
}

void NotificationBell::dismiss() {
    if (!overlay_) return;
    QWidget* layer = overlay_;
    // Cleared before the deletion takes place, so a toggle() right afterwards opens a new panel
    // rather than finding the old one.
    overlay_ = nullptr;
    layer->hide();
    // A click on the layer arrives here from its own mouse handler; deleting it at once would
    // destroy the object whose code is still running.
    layer->deleteLater();
}

void NotificationBell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = scaled(20);
    const QRect icon((width() - side) / 2, (height() - side) / 2, side, side);
    QColor ink(0xFFF7F7FC);
    if (unread_ == 0) ink.setAlphaF(0.6f);
    materialIcon(unread_ > 0 ? QStringLiteral("notifications") : QStringLiteral("notifications_none"), side, ink)
        .paint(&p, icon);
    const QString badge = badgeText();
    if (badge.isEmpty()) return;
    QFont f = font();
    f.setPixelSize(scaled(9));
    f.setBold(true);
    p.setFont(f);
    const int h = scaled(15);
    // At least as wide as high, so one digit sits in a circle. At a factor of 1, a text 16 wide
    // gives 22 and the badge becomes a pill.
    const int w = std::max(h, QFontMetrics(f).horizontalAdvance(badge) + scaled(6));
    // Half the badge's width lies to each side of the icon's right edge.
    const QRect dot(icon.right() - w / 2, icon.top() - scaled(4), w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFFE5484D));
    p.drawRoundedRect(dot, h / 2.0, h / 2.0);
    p.setPen(Qt::white);
    p.drawText(dot, Qt::AlignCenter, badge);
}

void NotificationBell::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to the base class, which ignores them, so they pass on to the parent
    // widget.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    event->accept();
    toggle();
}

// ---- the list view ------------------------------------------------------------------------------

QRect NotificationListView::deleteRect(int row) const {
    const QRect r = visualRect(model()->index(row, 0));
    return {r.right() - kRowPadding - kDeleteSide, r.top() + kRowPadding, kDeleteSide, kDeleteSide};
}

void NotificationListView::mouseMoveEvent(QMouseEvent* event) {
    // Off the rows the index is invalid and its row is -1, the same value that stands for no
    // hover. Repainting is limited to a change of row, not done on each pixel of movement.
    const int row = indexAt(event->position().toPoint()).row();
    if (row != hovered_) {
        hovered_ = row;
        viewport()->update();
    }
    QListView::mouseMoveEvent(event);
}

void NotificationListView::leaveEvent(QEvent* event) {
    // No move event follows once the pointer has left, so the hover must be cleared here or the ×
    // would stay.
    hovered_ = -1;
    viewport()->update();
    QListView::leaveEvent(event);
}

void NotificationListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    const int row = indexAt(at).row();
    // A release below the last row does nothing. A hit on the × sends the delete signal instead of
    // the row signal, so asking to delete does not also mark the row as read.
    if (row < 0) return;
    // The × shows only under the pointer; elsewhere its place is empty.
    if (deleteRect(row).contains(at)) Q_EMIT deleteClicked(row);
    else Q_EMIT rowClicked(row);
}

// ---- the panel ----------------------------------------------------------------------------------

NotificationPanel::NotificationPanel(ProviderContainer& container, QPixmap backdrop, QWidget* parent)
    : QWidget(parent), container_(container), backdrop_(std::move(backdrop)) {
    setObjectName(QStringLiteral("notificationPanel"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 8, 10);
    auto* title = new QLabel(QStringLiteral("Notifications"), header);
    QFont tf = title->font();
    tf.setPixelSize(15);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(TessarineColors::ink.name()));
    row->addWidget(title, 1);
    markAll_ = new QPushButton(QStringLiteral("Mark all read"), header);
    markAll_->setFlat(true);
    markAll_->setCursor(Qt::PointingHandCursor);
    markAll_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 4px 8px; }"
                                           " QPushButton:hover { text-decoration: underline; }")
                                .arg(TessarineColors::info.name()));
    row->addWidget(markAll_);
    deleteAll_ = new QToolButton(header);
    deleteAll_->setToolTip(QStringLiteral("Delete all"));
    deleteAll_->setAccessibleName(QStringLiteral("Delete all"));
    deleteAll_->setAutoRaise(true);
    deleteAll_->setCursor(Qt::PointingHandCursor);
    deleteAll_->setIcon(materialIcon(QStringLiteral("cleaning_services"), 18, TessarineColors::softInk));
    row->addWidget(deleteAll_);
    column->addWidget(header);
    auto* rule = new QWidget(this);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: rgba(0,0,0,24);"));
    column->addWidget(rule);

    auto* body = new QWidget(this);
    content_ = new QStackedLayout(body);
    loading_ = new QWidget(body);
    {
        auto* l = new QVBoxLayout(loading_);
        auto* spinner = new QProgressBar(loading_);
        // An empty range turns the bar into a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setFixedSize(60, 4);
        spinner->setTextVisible(false);
        l->addWidget(spinner, 0, Qt::AlignCenter);
    }
    error_ = new QLabel(QStringLiteral("Could not load notifications."), body);
    error_->setAlignment(Qt::AlignCenter);
    error_->setStyleSheet(QStringLiteral("color: %1; padding: 24px;").arg(TessarineColors::softInk.name()));
    empty_ = new QWidget(body);
    {
        auto* l = new QVBoxLayout(empty_);
        l->setContentsMargins(16, 28, 16, 28);
        auto* icon = new QLabel(empty_);
        icon->setPixmap(materialIcon(QStringLiteral("notifications_none"), 36, TessarineColors::softInk).pixmap(36, 36));
        icon->setAlignment(Qt::AlignCenter);
        auto* text = new QLabel(QStringLiteral("No notifications yet"), empty_);
        text->setObjectName(QStringLiteral("emptyText"));
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: %1;").arg(TessarineColors::softInk.name()));
        l->addWidget(icon);
        l->addWidget(text);
    }
    // A plain pointer to the container is captured so that the actions do not reach it through the
    // panel, which may close while they run; the container must outlive them.
    ProviderContainer* scope = &container_;
    // The model gets a function rather than a time, so it can ask for the current time whenever it
    // needs it.
    model_ = new NotificationListModel([scope] { return clockNow(*scope); }, this);
    list_ = new NotificationListView(body);
    list_->setObjectName(QStringLiteral("notificationList"));
    list_->setModel(model_);
    list_->setItemDelegate(new NotificationDelegate(registries(container_), list_));
    // Without tracking, move events arrive only while a button is held and the hover would not
    // work.
    list_->setMouseTracking(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows with a body are taller than rows without, so one measured height cannot stand for the
    // rest.
    list_->setUniformItemSizes(false);
    // Rows are laid out a batch per turn of the event loop, the top ones first: a burst of pushes
    // never makes one frame measure the whole list.
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(40);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Together with the transparent style, this lets the panel's glass show through behind the
    // rows.
    list_->viewport()->setAutoFillBackground(false);
    for (QWidget* page : {loading_, static_cast<QWidget*>(error_), empty_, static_cast<QWidget*>(list_)})
        content_->addWidget(page);
    column->addWidget(body, 1);

    QPointer<NotificationPanel> self(this);
    connect(markAll_, &QPushButton::clicked, this,
            [scope] { launch(kPanelOwner, NotificationActions(*scope).markAllAsRead()); });
    connect(deleteAll_, &QToolButton::clicked, this, [self, scope] {
        // The panel and container are passed as parameters, not captured: parameters are copied
        // into the coroutine's frame, while captures live in this temporary lambda, which is gone
        // once the statement ends.
        launch(kPanelOwner, [](QPointer<NotificationPanel> self, ProviderContainer* scope) -> QCoro::Task<void> {
            if (!self) co_return;
            auto remove = [scope]() -> QCoro::Task<void> { co_await NotificationActions(*scope).deleteAll(); };
            co_await ConfirmDeleteDialog::run(self, std::move(remove), QStringLiteral("Delete all notifications?"),
                                              QStringLiteral("This cannot be undone."), QStringLiteral("Delete all"));
        }(self, scope));
    });
    connect(list_, &NotificationListView::rowClicked, this, [this, scope](int row) {
        const auto* n = model_->at(row);
        if (!n || n->isRead) return;  // a read row does nothing
        launch(kPanelOwner, NotificationActions(*scope).markAsRead(n->id));
    });
    connect(list_, &NotificationListView::deleteClicked, this, [this, self, scope](int row) {
        const auto* n = model_->at(row);
        if (!n) return;
        // The id is copied now, because the list may be replaced while the dialog is open, and
        // neither the row number nor the pointer would then be sure to mean this notification.
        const UuidValue id = n->id;
        launch(kPanelOwner, [](QPointer<NotificationPanel> self, ProviderContainer* scope, UuidValue id) -> QCoro::Task<void> {
            if (!self) co_return;
            auto remove = [scope, id]() -> QCoro::Task<void> {
                co_await NotificationActions(*scope).deleteNotification(id);
            };
            co_await ConfirmDeleteDialog::run(self, std::move(remove), QStringLiteral("Delete notification?"),
                                              QStringLiteral("This notification will be permanently removed."));
        }(self, scope, id));
    });

    // Made last, since render() uses the pages, the model and the list built above.
    binding_ = new WidgetBinding(this, container_, [this](ConsumerRef& ref) { render(ref.watch(notificationsProvider)); });
}

// A finished error wins over an old value. While a retry after an error is loading, the old list
// shows if there is one, otherwise the spinner. The height is fitted in each case, because the
// pages differ in size.
void NotificationPanel::render(const AsyncValue<NotificationList>& value) {
    // The first load spins; a reload keeps the list shown before.
    if (value.isLoading() && !value.hasValue() && !value.hasError()) content_->setCurrentWidget(loading_);
    else if (value.hasError() && !value.isLoading()) content_->setCurrentWidget(error_);
    else if (value.hasValue()) {
        // The model is filled before fitHeight(), which measures its rows.
        model_->setList(value.requireValue());
        content_->setCurrentWidget(value.requireValue().empty() ? empty_ : static_cast<QWidget*>(list_));
    } else content_->setCurrentWidget(loading_);
    fitHeight();
}

void NotificationPanel::fitHeight() {
    int contentHeight = content_->currentWidget()->sizeHint().height();
    // The list's own size hint does not follow its row count, so the rows are added up. The sum
    // stops at the maximum: with rows of 72 and a limit of 480 it ends after seven, however long
    // the list is.
    if (content_->currentWidget() == list_) {
        contentHeight = 0;
        for (int row = 0; row < model_->rowCount() && contentHeight < kMaxHeight; ++row)
            contentHeight += list_->sizeHintForRow(row);
    }
    // The extra pixel is the rule under the header.
    const int headerHeight = layout()->itemAt(0)->sizeHint().height() + 1;
    setFixedHeight(std::min(kMaxHeight, headerHeight + contentHeight + 2));
}

QString NotificationPanel::shownState() const {
    QWidget* shown = content_->currentWidget();
    if (shown == list_) return QStringLiteral("list");
    if (shown == empty_) return QStringLiteral("empty");
    if (shown == error_) return QStringLiteral("error");
    return QStringLiteral("loading");
}

QString NotificationPanel::stateText() const {
    QWidget* shown = content_->currentWidget();
    if (shown == error_) return error_->text();
    // Looked up by the object name given in the constructor; the two names must match, as the
    // result is used directly.
    if (shown == empty_) return empty_->findChild<QLabel*>(QStringLiteral("emptyText"))->text();
    return {};
}

void NotificationPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half pixel inset puts the one pixel outline on pixel centres, which keeps its straight
    // sides sharp.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    // Keeps the square backdrop picture from showing at the rounded corners.
    p.setClipPath(shape);
    if (!backdrop_.isNull()) p.drawPixmap(0, 0, backdrop_);
    // Light frosted glass: the rows' ink reads on it whatever lies behind.
    const QColor glass(255, 255, 255, 232);
    p.fillPath(shape, glass);
    // Clipping ends before the outline is drawn, or the half of the line outside the shape would
    // be cut away.
    p.setClipping(false);
    p.setPen(QColor(0, 0, 0, 30));
    p.drawPath(shape);
}

}  // namespace tessarine_studio
