/*
 * Reads a text from the server with retries and falls back to the cached copy. The attempt helper
 * runs the fetch, stores a received text and waits through the given delay between tries; the
 * cache is read only when it comes back empty-handed.
 */
#include "core/local/fetch_with_cache.h"

#include "core/state/guarded.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QTimer>

namespace tessarine_studio {

RetryDelay timerRetryDelay() {
    return [](std::chrono::milliseconds wait) -> QCoro::Task<void> {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(wait);
        co_await timer;
    };
}

namespace fetch_detail {

void logServingCache(const char* function, const std::string& label, int attempts, const std::exception_ptr& error) {
    qWarning().noquote() << QStringLiteral("%1[%2] failed after %3 attempts, serving cache: %4")
                                .arg(QLatin1String(function), QString::fromStdString(label), QString::number(attempts),
                                     errorText(error));
}

}  // namespace fetch_detail

QCoro::Task<std::optional<std::string>> fetchStringWithCache(
    CacheStore& store, std::string key, std::function<QCoro::Task<std::optional<std::string>>()> fetch,
    std::string label, RetryDelay delay, FetchPolicy policy) {
    std::exception_ptr failure;
    auto fetched = co_await fetch_detail::attempt<std::optional<std::string>>(
        std::move(fetch),
        [&](const std::optional<std::string>& text) {
            // A fetched null is a success too: it leaves an older cached text in place and is
            // returned below without reading the cache.
            if (text) store.put(key, *text);
        },
        "fetchStringWithCache", label, std::move(delay), policy, failure);
    if (fetched) co_return std::move(*fetched);
    if (auto cached = store.get(key)) co_return cached;
    // At least one try has run and failed by now, so failure holds an exception.
    if (policy.failWithoutCopy) std::rethrow_exception(failure);
    co_return std::nullopt;
}

}  // namespace tessarine_studio
