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

namespace fetch_detail {

void logServingCache(const char* function, const std::string& label, const std::string& error);

// Three attempts, 300 ms and 600 ms apart. Gives the fetched value, or nothing after the
// third failure, once the console line naming `function` and `label` has been printed.
template <typename T>
QCoro::Task<std::optional<T>> attempt(std::function<QCoro::Task<T>()> fetch, std::function<void(const T&)> store,
                                      const char* function, std::string label, RetryDelay delay) {
    std::string lastError;
    for (int n = 0; n < 3; ++n) {
        try {
            T value = co_await fetch();
            store(value);
            co_return std::optional<T>(std::move(value));
        } catch (const std::exception& e) {
            lastError = e.what();
        } catch (...) {
            lastError = "unknown error";
        }
        if (n < 2) co_await delay(std::chrono::milliseconds(300 << n));
    }
    logServingCache(function, label, lastError);
    co_return std::nullopt;
}

}  // namespace fetch_detail

// A list of records from the server, kept in the cache as a JSON array; after three failed
// attempts the cached list (or an empty one). A cached copy that does not decode fails the call.
template <typename T>
QCoro::Task<std::vector<T>> fetchListWithCache(CacheStore& store, std::string key,
                                               std::function<QCoro::Task<std::vector<T>>()> fetch, std::string label,
                                               std::function<T(const tessarine_client::Json&)> read,
                                               std::function<tessarine_client::Json(const T&)> write,
                                               RetryDelay delay = timerRetryDelay()) {
    auto fetched = co_await fetch_detail::attempt<std::vector<T>>(
        std::move(fetch),
        [&](const std::vector<T>& list) {
            auto array = tessarine_client::Json::array();
            for (const T& item : list) array.push_back(write(item));
            store.put(key, tessarine_client::dumpJson(array));
        },
        "fetchListWithCache", label, std::move(delay));
    if (fetched) co_return std::move(*fetched);

    const auto cached = store.get(key);
    std::vector<T> out;
    if (!cached) co_return out;
    const auto array = tessarine_client::parseJson(*cached);
    if (!array.is_array()) throw tessarine_client::TypeError("Cached " + label + " is not a JSON array");
    out.reserve(array.size());
    for (const auto& element : array) out.push_back(read(element));
    co_return out;
}

// One record or nothing; the cache keeps the last record the server gave.
template <typename T>
QCoro::Task<std::optional<T>> fetchWithCache(CacheStore& store, std::string key,
                                             std::function<QCoro::Task<std::optional<T>>()> fetch, std::string label,
                                             std::function<T(const tessarine_client::Json&)> read,
                                             std::function<tessarine_client::Json(const T&)> write,
                                             RetryDelay delay = timerRetryDelay()) {
    auto fetched = co_await fetch_detail::attempt<std::optional<T>>(
        std::move(fetch),
        [&](const std::optional<T>& record) {
            if (record) store.put(key, tessarine_client::dumpJson(write(*record)));
        },
        "fetchWithCache", label, std::move(delay));
    if (fetched) co_return std::move(*fetched);

    const auto cached = store.get(key);
    if (!cached) co_return std::nullopt;
    co_return std::optional<T>(read(tessarine_client::parseJson(*cached)));
}

// A text (scene content) or nothing, cached exactly as the server gave it.
QCoro::Task<std::optional<std::string>> fetchStringWithCache(
    CacheStore& store, std::string key, std::function<QCoro::Task<std::optional<std::string>>()> fetch,
    std::string label, RetryDelay delay = timerRetryDelay());

}  // namespace tessarine_studio
