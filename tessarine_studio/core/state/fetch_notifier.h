#pragma once

// A notifier whose state is one server read: loading, the data, or the failure. Each build
// (the first read, every invalidation) fetches again on the same notifier object, so fields a
// subclass keeps (a filter, a search text) live through reloads. While it fetches, the previous
// data stays in the state; a failure keeps it too but is shown as the failure. The answer of a
// fetch that a later build replaced is dropped.

#include "core/state/async_value.h"
#include "core/state/guarded.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTimer>
#include <QString>

#include <chrono>
#include <memory>

namespace tessarine_studio {

template <typename T>
class FetchNotifier : public Notifier<AsyncValue<T>> {
public:
    AsyncValue<T> build() override {
        launch(owner(), run(this->ref()));
        last_ = last_.asLoading(false);
        return last_;
    }

protected:
    // Expires with the notifier: an operation that waited on the server checks it before it
    // touches the notifier or its container again.
    std::weak_ptr<int> lifetime() const { return alive_; }

    // The read itself; runs after build() returned. A subclass checks ref.mounted() after each
    // of its own waits before touching its fields.
    virtual QCoro::Task<T> fetch(Ref ref) = 0;
    // Names the notifier in printed failures.
    virtual QString owner() const = 0;

private:
    QCoro::Task<void> run(Ref ref) {
        // The state cannot be set from inside build().
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!ref.mounted()) co_return;
        AsyncValue<T> next;
        try {
            T value = co_await fetch(ref);
            if (!ref.mounted()) co_return;  // a later build took over
            next = AsyncValue<T>::data(std::move(value));
        } catch (...) {
            if (!ref.mounted()) co_return;
            next = AsyncValue<T>::error(std::current_exception(), last_);
        }
        last_ = next;
        this->setState(std::move(next));
    }

    AsyncValue<T> last_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tessarine_studio
