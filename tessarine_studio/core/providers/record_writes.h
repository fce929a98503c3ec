#pragma once

// One write of a record the author changed. Online it is the server call; offline the cached copy
// is patched and the write queued for replay. Either way the providers that show the record reload
// afterwards, so every open screen sees the change.

#include "core/local/operation_queue.h"
#include "core/providers/record_write_services.h"
#include "core/state/container_lifetime.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tessarine_studio {

class ProviderContainer;

// What an offline write leaves: the record as this device now shows it, and the write to queue.
template <typename R>
struct OfflineWrite {
    R local;
    OperationEntry entry;
};

struct RecordWritePolicy {
    // When not empty, a failed call prints "Error <printFailureAs>: <what>" before it reaches the
    // caller.
    std::string printFailureAs;
    // Whether a failed call still reloads: it may have changed part of the record on the server.
    bool reloadAfterFailure = true;
    // Runs just before each server call (the self-save mark of the record the server will announce).
    std::function<void()> beforeCall;
};

class RecordWrites {
public:
    // `reload` invalidates the providers that show the record.
    RecordWrites(ProviderContainer& scope, std::function<void()> reload, RecordWritePolicy policy = {});

    // Online: `call()` (a task giving what the server answered), then the reload; a failure reaches
    // the caller and queues nothing. Offline: `offline()` patches the cache and gives an
    // OfflineWrite<R> (for void, the OperationEntry alone); its entry is queued, then the reload.
    // A patch that throws queues nothing. `call` and `offline` are kept until the write ends.
    template <typename R, typename Call, typename Offline>
    QCoro::Task<R> write(Call call, Offline offline);

    static bool online(ProviderContainer& scope);

private:
    void queue(OperationEntry entry);
    void failed(const std::exception_ptr& failure);

    ProviderContainer& scope_;
    std::function<void()> reload_;
    RecordWritePolicy policy_;
};

template <typename R, typename Call, typename Offline>
QCoro::Task<R> RecordWrites::write(Call call, Offline offline) {
    if (!online(scope_)) {
        if constexpr (std::is_void_v<R>) {
            queue(offline());
            reload_();
            co_return;
        } else {
            OfflineWrite<R> done = offline();
            queue(std::move(done.entry));
            reload_();
            co_return std::move(done.local);
        }
    }
    if (policy_.beforeCall) policy_.beforeCall();
    const std::weak_ptr<const void> lifetime = containerLifetime(scope_);
    std::exception_ptr failure;
    std::conditional_t<std::is_void_v<R>, std::monostate, R> result{};
    try {
        if constexpr (std::is_void_v<R>) co_await call();
        else result = co_await call();
    } catch (...) {
        failure = std::current_exception();
    }
    // Answered after the studio closed: its container is gone, nothing is left to reload.
    if (lifetime.expired()) {
        if (failure) std::rethrow_exception(failure);
        if constexpr (!std::is_void_v<R>) co_return result;
        else co_return;
    }
    if (failure) {
        failed(failure);
        std::rethrow_exception(failure);
    }
    reload_();
    if constexpr (!std::is_void_v<R>) co_return result;
}

}  // namespace tessarine_studio
