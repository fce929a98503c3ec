#pragma once

// The author's notifications, newest first, as one immutable value that copies share.
//
// Pushes arrive by the thousand on a busy stream and each one publishes a new list to every view,
// so a copy must not cost the list's length. The rows live oldest first in storage that copies
// share; a list is that storage and how many of its rows it holds. Putting a notification in front
// of the list that holds every row appends to the storage, which older copies never see past
// their own length. Only a push onto an older copy (rare: a state put back) copies the rows.

#include "protocol/definitions/notification_and_activity_records.h"
#include "protocol/uuid_value.h"

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tessarine_studio {

class NotificationList {
    struct Rows;

public:
    NotificationList() = default;
    // Newest first, as the server lists them.
    NotificationList(std::initializer_list<tessarine_client::AppNotification> newestFirst);
    template <typename It>
    NotificationList(It first, It last) {
        std::vector<tessarine_client::AppNotification> items(first, last);
        fill(std::move(items));
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // 0 is the newest. The reference lives as long as any list sharing these rows.
    const tessarine_client::AppNotification& operator[](std::size_t index) const;
    const tessarine_client::AppNotification& front() const { return (*this)[0]; }
    bool contains(const tessarine_client::UuidValue& id) const;
    int unread() const;

    // This list with `notification` in front. O(1) unless this is an older copy.
    NotificationList withFront(tessarine_client::AppNotification notification) const;
    // How many rows this list has on top of `older` when `older` is exactly this list without its
    // newest rows (shared rows, nothing else changed); none otherwise.
    std::optional<std::size_t> addedOnTopOf(const NotificationList& older) const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = tessarine_client::AppNotification;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;
        const_iterator() = default;
        const_iterator(const NotificationList* list, std::size_t index) : list_(list), index_(index) {}
        reference operator*() const { return (*list_)[index_]; }
        pointer operator->() const { return &(*list_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            auto before = *this;
            ++index_;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }

    private:
        const NotificationList* list_ = nullptr;
        std::size_t index_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

private:
    void fill(std::vector<tessarine_client::AppNotification> newestFirst);

    std::shared_ptr<Rows> rows_;
    std::size_t size_ = 0;
};

}  // namespace tessarine_studio
