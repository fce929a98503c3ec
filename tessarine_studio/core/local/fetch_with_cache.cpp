#include "core/local/fetch_with_cache.h"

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

void logServingCache(const char* function, const std::string& label, const std::string& error) {
    qWarning().noquote() << QStringLiteral("%1[%2] failed after 3 attempts, serving cache: %3")
                                .arg(QLatin1String(function), QString::fromStdString(label),
                                     QString::fromStdString(error));
}

}  // namespace fetch_detail

QCoro::Task<std::optional<std::string>> fetchStringWithCache(
    CacheStore& store, std::string key, std::function<QCoro::Task<std::optional<std::string>>()> fetch,
    std::string label, RetryDelay delay) {
    auto fetched = co_await fetch_detail::attempt<std::optional<std::string>>(
        std::move(fetch),
        [&](const std::optional<std::string>& text) {
            if (text) store.put(key, *text);
        },
        "fetchStringWithCache", label, std::move(delay));
    if (fetched) co_return std::move(*fetched);
    co_return store.get(key);
}

}  // namespace tessarine_studio
