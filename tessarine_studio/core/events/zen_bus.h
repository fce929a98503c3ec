#pragma once
// Event bus (core): an in-process channel of typed events, such as the application events.

#include "core/state/guarded.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tessarine_studio {

template <typename T>
class ZenBus;

namespace bus_detail {
template <typename T>
struct Listener {
    ZenBus<T>* bus = nullptr;
    bool alive = true;
    std::function<void(const T&)> callback;
};
}  // namespace bus_detail

// One listen() on a bus. cancel() (or destroying the subscription) stops delivery at once.
template <typename T>
class [[nodiscard]] ZenBusSubscription {
public:
    ZenBusSubscription() = default;
    explicit ZenBusSubscription(std::weak_ptr<bus_detail::Listener<T>> listener) : listener_(std::move(listener)) {}
    ZenBusSubscription(ZenBusSubscription&&) noexcept = default;
    ZenBusSubscription& operator=(ZenBusSubscription&& other) noexcept {
        if (this != &other) {
            cancel();
            listener_ = std::move(other.listener_);
        }
        return *this;
    }
    ~ZenBusSubscription() { cancel(); }

    void cancel();
    bool isActive() const {
        auto l = listener_.lock();
        return l && l->alive;
    }

private:
    std::weak_ptr<bus_detail::Listener<T>> listener_;
};

// A synchronous event bus: fire() calls every current listener, in subscription order, before it
// returns. Nothing is queued or replayed: a listener hears only what is fired after it subscribed.
template <typename T>
class ZenBus {
public:
    ZenBus() = default;
    ZenBus(const ZenBus&) = delete;
    ZenBus& operator=(const ZenBus&) = delete;
    ~ZenBus() {
        for (auto& l : listeners_) l->bus = nullptr;
    }

    void fire(const T& event) {
        ++sequence_;
        const auto listeners = listeners_;  // listeners may subscribe or cancel meanwhile
        for (const auto& l : listeners) {
            if (!l->alive) continue;
            // A failing listener must neither stop the others nor fail the write that fired.
            runGuarded(QStringLiteral("ZenBus"), [&] { l->callback(event); });
        }
    }

    ZenBusSubscription<T> listen(std::function<void(const T&)> callback) {
        auto l = std::make_shared<bus_detail::Listener<T>>();
        l->bus = this;
        l->callback = std::move(callback);
        listeners_.push_back(l);
        return ZenBusSubscription<T>(l);
    }

    // Number of events fired so far; the n-th event fired is number n.
    std::uint64_t sequence() const { return sequence_; }
    std::size_t listenerCount() const { return listeners_.size(); }

private:
    friend class ZenBusSubscription<T>;
    void remove(bus_detail::Listener<T>* listener) {
        std::erase_if(listeners_, [&](const auto& l) { return l.get() == listener; });
    }

    std::vector<std::shared_ptr<bus_detail::Listener<T>>> listeners_;
    std::uint64_t sequence_ = 0;
};

template <typename T>
void ZenBusSubscription<T>::cancel() {
    auto l = listener_.lock();
    listener_.reset();
    if (!l || !l->alive) return;
    l->alive = false;
    if (l->bus) l->bus->remove(l.get());
}

}  // namespace tessarine_studio
