#include "core/platform/method_channel.h"

#include "core/state/guarded.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QMetaObject>
#include <QPointer>

#include <chrono>
#include <exception>

namespace tessarine_studio {

MethodResult MethodResult::success(QVariant value) {
    MethodResult result;
    result.kind_ = Kind::Success;
    result.value_ = std::move(value);
    return result;
}

MethodResult MethodResult::error(QString code, QString message, QVariant details) {
    MethodResult result;
    result.kind_ = Kind::Error;
    result.code_ = std::move(code);
    result.message_ = std::move(message);
    result.details_ = std::move(details);
    return result;
}

MethodResult MethodResult::notImplemented() { return MethodResult(); }

QString MethodResult::missingHandlerCode() { return QStringLiteral("NO_HANDLER"); }

QString MethodResult::handlerFailedCode() { return QStringLiteral("HANDLER_FAILED"); }

bool MethodResult::isMissingHandler() const { return kind_ == Kind::Error && code_ == missingHandlerCode(); }

QString MethodResult::toString() const {
    switch (kind_) {
        case Kind::Success:
            return QStringLiteral("success(%1)").arg(value_.toString());
        case Kind::Error:
            return QStringLiteral("error(%1, %2)").arg(code_, message_);
        case Kind::NotImplemented:
            break;
    }
    return QStringLiteral("notImplemented");
}

MethodChannelRegistry& MethodChannelRegistry::instance() {
    static MethodChannelRegistry registry;
    return registry;
}

void MethodChannelRegistry::setHandler(const QString& channel, MethodCallHandler handler) {
    if (handler) handlers_.insert(channel, std::move(handler));
    else handlers_.remove(channel);
}

bool MethodChannelRegistry::hasHandler(const QString& channel) const { return handlers_.contains(channel); }

MethodResult MethodChannelRegistry::send(const QString& channel, const MethodCall& call) const {
    const auto found = handlers_.constFind(channel);
    if (found == handlers_.constEnd()) {
        return MethodResult::error(MethodResult::missingHandlerCode(),
                                   QStringLiteral("No handler is attached to the channel \"%1\".").arg(channel));
    }
    // A copy, so that a handler may detach or replace itself while it runs.
    const MethodCallHandler handler = found.value();
    try {
        return handler(call);
    } catch (...) {
        const QString text = errorText(std::current_exception());
        qWarning().noquote() << QStringLiteral("MethodChannel: %1 %2 failed: %3").arg(channel, call.method, text);
        return MethodResult::error(MethodResult::handlerFailedCode(), text);
    }
}

MethodChannel::MethodChannel(QString name, MethodChannelRegistry& messenger)
    : name_(std::move(name)), messenger_(&messenger) {}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const {
    messenger_->setHandler(name_, std::move(handler));
}

MethodResult MethodChannel::invokeMethodSync(const QString& method, const QVariant& arguments) const {
    return messenger_->send(name_, MethodCall{method, arguments});
}

void MethodChannel::invokeMethod(const QString& method, const QVariant& arguments, QObject* context,
                                 std::function<void(const MethodResult&)> onResult) const {
    MethodResult result = invokeMethodSync(method, arguments);
    if (!onResult) return;
    QObject* target = context ? context : QCoreApplication::instance();
    if (!target) return;
    QMetaObject::invokeMethod(
        target,
        [result = std::move(result), onResult = std::move(onResult)] {
            runGuarded(QStringLiteral("MethodChannel"), [&] { onResult(result); });
        },
        Qt::QueuedConnection);
}

QCoro::Task<MethodResult> MethodChannel::invokeMethodAsync(QString method, QVariant arguments) const {
    // Everything that touches this channel happens before the first suspension.
    MethodResult result = invokeMethodSync(method, arguments);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return result;
}

}  // namespace tessarine_studio
