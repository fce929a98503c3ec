#pragma once

// Named method channels between the application library and the native services of the host.
// A channel carries a method name and one argument value; the answer is a success value, an
// error with a code, a message and details, or "not implemented". Arguments and answers are
// plain values that each side owns only for the duration of the call.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

class QObject;

namespace tessarine_studio {

struct MethodCall {
    QString method;
    QVariant arguments;
};

class MethodResult {
public:
    enum class Kind { Success, Error, NotImplemented };

    static MethodResult success(QVariant value = {});
    static MethodResult error(QString code, QString message = {}, QVariant details = {});
    static MethodResult notImplemented();

    Kind kind() const { return kind_; }
    bool isSuccess() const { return kind_ == Kind::Success; }
    bool isError() const { return kind_ == Kind::Error; }
    bool isNotImplemented() const { return kind_ == Kind::NotImplemented; }
    // The answer the channel gives when nothing is attached to it. Callers treat it like a
    // method that is not implemented: the native service is not there.
    bool isMissingHandler() const;

    // The success value (invalid for errors and for "not implemented").
    const QVariant& value() const { return value_; }
    const QString& errorCode() const { return code_; }
    const QString& errorMessage() const { return message_; }
    const QVariant& errorDetails() const { return details_; }

    // "success(<value>)", "error(<code>, <message>)" or "notImplemented", for diagnostics and
    // test failure messages.
    QString toString() const;

    // Codes of the answers that the channel itself makes.
    static QString missingHandlerCode();  // no handler attached to the channel
    static QString handlerFailedCode();   // the handler raised an exception

private:
    Kind kind_ = Kind::NotImplemented;
    QVariant value_;
    QString code_;
    QString message_;
    QVariant details_;
};

// A handler answers every call synchronously, exactly once, on the UI thread.
using MethodCallHandler = std::function<MethodResult(const MethodCall&)>;

// The handlers of the process's channels by channel name (the messenger of the channels).
class MethodChannelRegistry {
public:
    // The one registry of the running studio; tests make registries of their own.
    static MethodChannelRegistry& instance();

    // Attaches the handler to the channel, replacing the one it had; an empty handler detaches.
    void setHandler(const QString& channel, MethodCallHandler handler);
    bool hasHandler(const QString& channel) const;

    // Runs the call through the channel's handler. A channel without a handler answers the
    // missing-handler error; an exception from the handler becomes an error answer.
    MethodResult send(const QString& channel, const MethodCall& call) const;

private:
    QHash<QString, MethodCallHandler> handlers_;
};

// One named channel on a registry: the host attaches the handler, the application calls it.
class MethodChannel {
public:
    explicit MethodChannel(QString name, MethodChannelRegistry& messenger = MethodChannelRegistry::instance());

    const QString& name() const { return name_; }
    MethodChannelRegistry& messenger() const { return *messenger_; }

    void setMethodCallHandler(MethodCallHandler handler) const;

    // Answers at once.
    MethodResult invokeMethodSync(const QString& method, const QVariant& arguments = {}) const;

    // The call runs now; its answer reaches onResult on a later turn of the event loop, and
    // only while context (the application when null) exists.
    void invokeMethod(const QString& method, const QVariant& arguments, QObject* context,
                      std::function<void(const MethodResult&)> onResult) const;

    // The same as a coroutine: the call runs before the first suspension, the answer arrives
    // on a later turn of the event loop.
    QCoro::Task<MethodResult> invokeMethodAsync(QString method, QVariant arguments = {}) const;

private:
    QString name_;
    MethodChannelRegistry* messenger_;
};

}  // namespace tessarine_studio
