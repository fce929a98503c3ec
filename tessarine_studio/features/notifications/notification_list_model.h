#pragma once

// The panel's rows as a list model: one row per notification in the list's order. A list that
// only gained rows at its top (pushed notifications) inserts them there, at a cost that does not
// grow with the list; any other change resets.

#include "features/notifications/notification_providers.h"

#include <QAbstractListModel>
#include <QColor>

#include <cstdint>
#include <functional>

namespace tessarine_studio {

class Registries;

class NotificationListModel final : public QAbstractListModel {
public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        BodyRole,
        TimeRole,
        ReadRole,
        ComponentRole,
        IdRole,
    };
    // `now`: microseconds since the epoch, for the time texts.
    explicit NotificationListModel(std::function<std::int64_t()> now, QObject* parent = nullptr);

    void setList(const NotificationList& list);
    const NotificationList& list() const { return list_; }
    const tessarine_client::AppNotification* at(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    NotificationList list_;
    std::function<std::int64_t()> now_;
};

// The icon name and colour of a component's square; `info` stands for the theme's info colour.
struct ComponentLook {
    QString icon;
    QColor colour;
};
// The registered kind that answers to the component gives it; the others are the list's own.
ComponentLook componentLook(const Registries& registries, tessarine_client::EventComponent component);

}  // namespace tessarine_studio
