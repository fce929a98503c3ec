#include "features/notifications/notification_list.h"

#include <stdexcept>

namespace tessarine_studio {

using tessarine_client::AppNotification;
using tessarine_client::UuidValue;

// Only ever appended to: a list holding the first n rows sees the same rows whatever is added.
// A deque keeps its elements in place as it grows, so handed-out references stay valid.
struct NotificationList::Rows {
    std::deque<AppNotification> oldestFirst;
    // The first position of each id.
    std::unordered_map<UuidValue, std::size_t> firstAt;
    // unreadBefore[k]: how many of the first k rows are unread.
    std::vector<int> unreadBefore{0};

    void append(AppNotification n) {
        firstAt.emplace(n.id, oldestFirst.size());
        unreadBefore.push_back(unreadBefore.back() + (n.isRead ? 0 : 1));
        oldestFirst.push_back(std::move(n));
    }
};

NotificationList::NotificationList(std::initializer_list<AppNotification> newestFirst) {
    fill(std::vector<AppNotification>(newestFirst));
}

void NotificationList::fill(std::vector<AppNotification> newestFirst) {
    rows_ = std::make_shared<Rows>();
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) rows_->append(std::move(*it));
    size_ = newestFirst.size();
}

const AppNotification& NotificationList::operator[](std::size_t index) const {
    if (index >= size_) throw std::out_of_range("NotificationList index");
    return rows_->oldestFirst[size_ - 1 - index];
}

bool NotificationList::contains(const UuidValue& id) const {
    if (!rows_) return false;
    const auto it = rows_->firstAt.find(id);
    return it != rows_->firstAt.end() && it->second < size_;
}

int NotificationList::unread() const { return rows_ ? rows_->unreadBefore[size_] : 0; }

NotificationList NotificationList::withFront(AppNotification notification) const {
    NotificationList out;
    if (rows_ && rows_->oldestFirst.size() == size_) {
        out.rows_ = rows_;  // this list holds every row: the new one goes after them
    } else {
        out.rows_ = std::make_shared<Rows>();
        for (std::size_t i = 0; i < size_; ++i) out.rows_->append(rows_->oldestFirst[i]);
    }
    out.rows_->append(std::move(notification));
    out.size_ = size_ + 1;
    return out;
}

std::optional<std::size_t> NotificationList::addedOnTopOf(const NotificationList& older) const {
    if (!rows_ || rows_ != older.rows_ || older.size_ > size_) return std::nullopt;
    return size_ - older.size_;
}

}  // namespace tessarine_studio
