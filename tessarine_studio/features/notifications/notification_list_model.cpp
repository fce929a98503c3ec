/*
 * Turns a NotificationList into the rows and role values a Qt view asks for, and picks the icon
 * and colour of a component. setList swaps the held list and announces what changed; rowCount, at
 * and data then read that same list, so row numbers and contents agree. Texts are built on each
 * request and not cached.
 */
#include "features/notifications/notification_list_model.h"

#include "core/registry/kind_events.h"
#include "ui/theme/tessarine_colors.h"

namespace tessarine_studio {

using tessarine_client::EventComponent;

NotificationListModel::NotificationListModel(std::function<std::int64_t()> now, QObject* parent)
    : QAbstractListModel(parent), now_(std::move(now)) {}

// Announces the narrowest change that holds. With 5 rows shown and a list that has 3 more on the
// same storage, added is 3, so rows 0 to 2 are inserted and persistent indexes of the old rows
// move down by 3. Other storage, a shorter list or a start from zero rows resets.
void NotificationListModel::setList(const NotificationList& list) {
    const auto added = list.addedOnTopOf(list_);
    if (added && *added == 0) return;  // the very rows shown
    if (added && !list_.empty()) {
        beginInsertRows({}, 0, static_cast<int>(*added) - 1);
        // The swap has to sit between begin and end: views count on the old rows before it and the
        // new ones after.
        list_ = list;
        endInsertRows();
        return;
    }
    beginResetModel();
    list_ = list;
    endResetModel();
}

// The pointer leads into the list's shared storage, so use it before the next setList, which may
// release that storage.
const tessarine_client::AppNotification* NotificationListModel::at(int row) const {
    if (row < 0 || row >= static_cast<int>(list_.size())) return nullptr;
    return &list_[static_cast<std::size_t>(row)];
}

int NotificationListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(list_.size());
}

QVariant NotificationListModel::data(const QModelIndex& index, int role) const {
    // An invalid index has row -1, so at answers null and the value stays empty.
    const auto* n = at(index.row());
    if (!n) return {};
    switch (role) {
        case Qt::DisplayRole:
        case TitleRole: return QString::fromStdString(n->title);
        case Qt::ToolTipRole: {
            // Titles may quote what other authors wrote: never read as markup.
            QString tip = QString::fromStdString(n->title).toHtmlEscaped();
            if (n->body && !n->body->empty()) tip += QStringLiteral("<br>") + QString::fromStdString(*n->body).toHtmlEscaped();
            return tip;
        }
        case BodyRole: return n->body ? QString::fromStdString(*n->body) : QString();
        // The clock is read on each request, so the text ages when a row is asked for again. now_
        // must hold a callable, since an empty std::function throws.
        case TimeRole: return formatNotificationTime(n->createdAt, now_());
        case ReadRole: return n->isRead;
        case ComponentRole: return static_cast<int>(n->component);
        case IdRole: return QString::fromStdString(n->id.toString());
        default: return {};
    }
}

ComponentLook componentLook(const Registries& registries, EventComponent component) {
    if (const KindEvent* event = kindEvent(registries, component)) return {event->notice.icon, event->notice.colour};
    const QColor indigo(0xFF6366F1);
    const QColor grey(0xFF9698B4);
    const QColor green(0xFF5C8A64);
    switch (component) {
        case EventComponent::project: return {QStringLiteral("folder_open"), indigo};
        case EventComponent::book: return {QStringLiteral("book"), indigo};
        case EventComponent::draft: return {QStringLiteral("history"), grey};
        case EventComponent::chapter: return {QStringLiteral("menu_book"), TessarineColors::info};
        case EventComponent::scene: return {QStringLiteral("article"), TessarineColors::info};
        case EventComponent::collaboration: return {QStringLiteral("people"), green};
        case EventComponent::task: return {QStringLiteral("check_circle"), QColor(0xFFB88A3B)};
        case EventComponent::backup: return {QStringLiteral("cloud_upload"), TessarineColors::info};
        case EventComponent::server: return {QStringLiteral("cloud"), grey};
        default: break;  // a kind's whose feature is not in this build
    }
    return {QStringLiteral("notifications"), grey};
}

}  // namespace tessarine_studio
