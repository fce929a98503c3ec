#pragma once
// Fetch with cache (core local): a server read that falls back to, and refreshes, its cached copy.

#include "core/local/cache_store.h"
#include "protocol/errors.h"
#include "protocol/json.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessarine_studio {

// Waits the given time; the default uses a timer on the event loop, tests pass a fake.
using RetryDelay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
RetryDelay timerRetryDelay();

// How a read falls back to the copy this device keeps when the server does not answer it.
struct FetchPolicy {
    // Tries of the server before the copy is served, 300 ms apart and then twice as long each time.
    int attempts = 3;
    // Prints "<function>[<label>] failed after <attempts> attempts, serving cache: <error>".
    bool logServingCache = true;
    // A copy that cannot be decoded fails the read and is left as it is; false: it counts as none.
    bool damagedCopyFails = true;
    // With no copy to serve the server's failure is passed on; false: the empty value answers.
    bool failWithoutCopy = false;
};

namespace fetch_detail {

void logServingCache(const char* function, const std::string& label, int attempts, const std::exception_ptr& error);

// The fetched value, or nothing once every attempt has failed; `failure` then holds the last error.
template <typename T>
QCoro::Task<std::optional<T>> attempt(std::function<QCoro::Task<T>()> fetch, std::function<void(const T&)> store,
                                      const char* function, std::string label, RetryDelay delay, FetchPolicy policy,
                                      std::exception_ptr& failure) {
    const int attempts = policy.attempts < 1 ? 1 : policy.attempts;
    for (int n = 0; n < attempts; ++n) {
        try {
            T value = co_await fetch();
            store(value);
            co_return std::optional<T>(std::move(value));
        } catch (...) {
            failure = std::current_exception();
        }
        if (n + 1 < attempts) co_await delay(std::chrono::milliseconds(300 << n));
    }
    if (policy.logServingCache) logServingCache(function, label, attempts, failure);
    co_return std::nullopt;
}

// The cached copy decoded by `decode`; none when absent, or damaged and the policy lets it count as none.
template <typename T, typename Decode>
std::optional<T> cachedCopy(CacheStore& store, const std::string& key, const FetchPolicy& policy, Decode decode) {
    const auto cached = store.get(key);
    if (!cached) return std::nullopt;
    try {
        return std::optional<T>(decode(*cached));
    } catch (...) {
        if (policy.damagedCopyFails) throw;
    }
    return std::nullopt;
}

}  // namespace fetch_detail

// A list of records from the server, kept in the cache as a JSON array; once the server has failed,
// the cached list (or an empty one).
template <typename T>
QCoro::Task<std::vector<T>> fetchListWithCache(CacheStore& store, std::string key,
                                               std::function<QCoro::Task<std::vector<T>>()> fetch, std::string label,
                                               std::function<T(const tessarine_client::Json&)> read,
                                               std::function<tessarine_client::Json(const T&)> write,
                                               RetryDelay delay = timerRetryDelay(), FetchPolicy policy = {}) {
    std::exception_ptr failure;
    auto fetched = co_await fetch_detail::attempt<std::vector<T>>(
        std::move(fetch),
        [&](const std::vector<T>& list) {
            auto array = tessarine_client::Json::array();
            for (const T& item : list) array.push_back(write(item));
            store.put(key, tessarine_client::dumpJson(array));
        },
        "fetchListWithCache", label, std::move(delay), policy, failure);
    if (fetched) co_return std::move(*fetched);

    auto cached = fetch_detail::cachedCopy<std::vector<T>>(store, key, policy, [&](const std::string& text) {
        const auto array = tessarine_client::parseJson(text);
        if (!array.is_array()) throw tessarine_client::TypeError("Cached " + label + " is not a JSON array");
        std::vector<T> out;
        out.reserve(array.size());
        for (const auto& element : array) out.push_back(read(element));
        return out;
    });
    if (cached) co_return std::move(*cached);
    if (policy.failWithoutCopy) std::rethrow_exception(failure);
    co_return std::vector<T>();
}

// One record or nothing; the cache keeps the last record the server gave.
template <typename T>
QCoro::Task<std::optional<T>> fetchWithCache(CacheStore& store, std::string key,
                                             std::function<QCoro::Task<std::optional<T>>()> fetch, std::string label,
                                             std::function<T(const tessarine_client::Json&)> read,
                                             std::function<tessarine_client::Json(const T&)> write,
                                             RetryDelay delay = timerRetryDelay(), FetchPolicy policy = {}) {
    std::exception_ptr failure;
    auto fetched = co_await fetch_detail::attempt<std::optional<T>>(
        std::move(fetch),
        [&](const std::optional<T>& record) {
            if (record) store.put(key, tessarine_client::dumpJson(write(*record)));
        },
        "fetchWithCache", label, std::move(delay), policy, failure);
    if (fetched) co_return std::move(*fetched);

    auto cached = fetch_detail::cachedCopy<T>(
        store, key, policy, [&](const std::string& text) { return read(tessarine_client::parseJson(text)); });
    if (cached) co_return cached;
    if (policy.failWithoutCopy) std::rethrow_exception(failure);
    co_return std::nullopt;
}

// A text (scene content) or nothing, cached exactly as the server gave it.
QCoro::Task<std::optional<std::string>> fetchStringWithCache(
    CacheStore& store, std::string key, std::function<QCoro::Task<std::optional<std::string>>()> fetch,
    std::string label, RetryDelay delay = timerRetryDelay(), FetchPolicy policy = {});

}  // namespace tessarine_studio
