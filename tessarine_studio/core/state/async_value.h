#pragma once
// Asynchronous values (core state): loading, data or error.

#include "core/state/guarded.h"

#include <QString>

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

namespace tessarine_studio {

// The value of an asynchronous provider: loading, data or error. While a provider loads again
// it keeps its previous data or error, so screens can go on showing it.
//   refreshing: the provider itself was invalidated;
//   reloading: a provider it watches changed.
template <typename T>
class AsyncValue {
public:
    // Loading, with nothing before it.
    AsyncValue() = default;

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) {
        AsyncValue v;
        v.value_ = std::make_shared<const T>(std::move(value));
        v.loading_ = false;
        return v;
    }
    static AsyncValue error(std::exception_ptr error) {
        AsyncValue v;
        v.error_ = std::move(error);
        v.loading_ = false;
        return v;
    }
    // A failure that keeps the data from before it, so screens can go on showing it.
    static AsyncValue error(std::exception_ptr error, const AsyncValue& previous) {
        AsyncValue v = AsyncValue::error(std::move(error));
        v.value_ = previous.value_;
        return v;
    }

    // This value marked as loading again, keeping what it held.
    AsyncValue asLoading(bool reload) const {
        AsyncValue v = *this;
        v.loading_ = true;
        v.reload_ = reload;
        return v;
    }

    bool isLoading() const { return loading_; }
    bool hasValue() const { return value_ != nullptr; }
    bool hasError() const { return error_ != nullptr; }
    bool isRefreshing() const { return loading_ && !reload_ && (hasValue() || hasError()); }
    bool isReloading() const { return loading_ && reload_ && (hasValue() || hasError()); }

    // The data (current or kept from before), or null.
    const T* valueOrNull() const { return value_.get(); }
    T valueOr(T fallback) const { return value_ ? *value_ : std::move(fallback); }
    // The data; raises the error when there is one and no data, or a logic_error while loading.
    const T& requireValue() const {
        if (value_) return *value_;
        if (error_) std::rethrow_exception(error_);
        throw std::logic_error("AsyncValue has no value yet");
    }

    const std::exception_ptr& errorPtr() const { return error_; }
    QString errorMessage() const { return errorText(error_); }

    // Picks the branch a screen shows. Like most screens want: a provider refreshing itself
    // goes on showing what it had; one reloading because a dependency changed shows loading.
    struct WhenOptions {
        bool skipLoadingOnRefresh = true;
        bool skipLoadingOnReload = false;
    };
    template <typename OnData, typename OnError, typename OnLoading>
    auto when(OnData&& onData, OnError&& onError, OnLoading&& onLoading, WhenOptions options = {}) const {
        if (loading_) {
            const bool skip = reload_ ? options.skipLoadingOnReload : options.skipLoadingOnRefresh;
            if (!skip || (!hasValue() && !hasError())) return onLoading();
        }
        if (error_) return onError(error_);
        return onData(*value_);
    }

    // Same state, same data object and same error object.
    friend bool operator==(const AsyncValue& a, const AsyncValue& b) {
        return a.loading_ == b.loading_ && a.reload_ == b.reload_ && a.value_ == b.value_ && a.error_ == b.error_;
    }

private:
    std::shared_ptr<const T> value_;
    std::exception_ptr error_;
    bool loading_ = true;
    bool reload_ = false;
};

}  // namespace tessarine_studio
