#pragma once

// The bell of the top bars with its unread badge, and the floating panel it opens under itself:
// the list, "Mark all read", "Delete all", a click that marks a row read and a × that deletes it.
// Both only show the list; every change goes through NotificationActions.

#include "features/notifications/notification_list_model.h"

#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace tessarine_studio {

class ProviderContainer;
class WidgetBinding;
class NotificationPanel;

// "99+" from 100 on, the number otherwise; empty for none.
QString notificationBadgeText(int unread);

class NotificationBell final : public QWidget {
    Q_OBJECT
public:
    NotificationBell(ProviderContainer& container, QWidget* parent = nullptr);
    ~NotificationBell() override;

    int unread() const { return unread_; }
    QString badgeText() const { return notificationBadgeText(unread_); }
    // Shows the panel when hidden, hides it when shown.
    void toggle();
    void dismiss();
    NotificationPanel* panel() const;
    // Where the panel goes in the window: its top and its distance from the right edge.
    QPoint panelPosition() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    ProviderContainer& container_;
    WidgetBinding* binding_ = nullptr;
    QPointer<QWidget> overlay_;
    int unread_ = 0;
};

class NotificationListView final : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;
    int hoveredRow() const { return hovered_; }
    // The × area of a row, in viewport coordinates.
    QRect deleteRect(int row) const;

Q_SIGNALS:
    void rowClicked(int row);
    void deleteClicked(int row);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int hovered_ = -1;
};

class NotificationPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kMaxHeight = 520;

    NotificationPanel(ProviderContainer& container, QPixmap backdrop, QWidget* parent = nullptr);

    NotificationListModel* model() const { return model_; }
    NotificationListView* listView() const { return list_; }
    QPushButton* markAllButton() const { return markAll_; }
    QToolButton* deleteAllButton() const { return deleteAll_; }
    // "list", "empty", "error" or "loading".
    QString shownState() const;
    // The text of the state shown when it is not the list.
    QString stateText() const;
    // Fits the height to the content, at most kMaxHeight.
    void fitHeight();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render(const AsyncValue<NotificationList>& value);

    ProviderContainer& container_;
    QPixmap backdrop_;
    NotificationListModel* model_;
    NotificationListView* list_;
    QPushButton* markAll_;
    QToolButton* deleteAll_;
    QStackedLayout* content_;
    QLabel* error_;
    QWidget* empty_;
    QWidget* loading_;
    WidgetBinding* binding_ = nullptr;
};

}  // namespace tessarine_studio
