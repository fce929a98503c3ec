#include "core/state/guarded.h"

#include <QDebug>

namespace tessarine_studio {

QString errorText(const std::exception_ptr& error) {
    if (!error) return QString();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void reportError(const QString& owner, const std::exception_ptr& error) {
    qWarning().noquote() << owner + QStringLiteral(": ") + errorText(error);
}

bool runGuarded(const QString& owner, const std::function<void()>& body,
                const std::function<void(const QString&)>& onError) {
    try {
        body();
        return true;
    } catch (...) {
        const auto error = std::current_exception();
        reportError(owner, error);
        if (onError) {
            // The error callback is UI code too; it must not take the program down either.
            try {
                onError(errorText(error));
            } catch (...) {
                reportError(owner, std::current_exception());
            }
        }
        return false;
    }
}

namespace {

QCoro::Task<void> guard(QString owner, QCoro::Task<void> task, std::function<void(const QString&)> onError) {
    std::exception_ptr error;
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) co_return;
    reportError(owner, error);
    if (onError) {
        try {
            onError(errorText(error));
        } catch (...) {
            reportError(owner, std::current_exception());
        }
    }
}

}  // namespace

void launch(const QString& owner, QCoro::Task<void>&& task, std::function<void(const QString&)> onError) {
    // The guard coroutine owns the task; dropping its Task handle lets it run to the end.
    (void)guard(owner, std::move(task), std::move(onError));
}

}  // namespace tessarine_studio
