#include "protocol/stream.h"

#include "protocol/protocol.h"

#include <QObject>

namespace tessarine_client {

// ---- StreamController ----------------------------------------------------------------------------

void StreamController::listen(QObject* context, DataHandler onData, ErrorHandler onError, DoneHandler onDone) {
    if (listening_) throw std::logic_error("A method stream can be listened to only once.");
    listening_ = true;
    onData_ = std::move(onData);
    onError_ = std::move(onError);
    onDone_ = std::move(onDone);
    if (context) {
        // The guard dies with the controller, so a late destroyed() cannot reach a dead controller.
        contextGuard_ = std::make_shared<int>(0);
        std::weak_ptr<int> alive = contextGuard_;
        QObject::connect(context, &QObject::destroyed, [this, alive] {
            if (!alive.expired()) cancel();
        });
    }
    while (!buffered_.empty() && !cancelled_) {
        Event event = std::move(buffered_.front());
        buffered_.pop_front();
        deliver(std::move(event));
    }
    buffered_.clear();
}

void StreamController::cancel() {
    if (cancelled_) return;
    cancelled_ = true;
    const bool wasOpen = !closed_;
    closed_ = true;
    buffered_.clear();
    onData_ = nullptr;
    onError_ = nullptr;
    onDone_ = nullptr;
    onOpened_ = nullptr;
    if (wasOpen && onCancel) {
        auto hook = std::move(onCancel);
        onCancel = nullptr;
        hook();
    }
}

void StreamController::onOpened(std::function<void()> handler) {
    if (cancelled_ || !handler) return;
    if (opened_) {
        handler();
        return;
    }
    onOpened_ = std::move(handler);
}

void StreamController::markOpened() {
    if (opened_ || closed_) return;
    opened_ = true;
    if (auto handler = std::move(onOpened_)) {
        onOpened_ = nullptr;
        handler();
    }
}

void StreamController::add(std::any value) {
    if (closed_) return;
    if (!listening_) {
        buffered_.emplace_back(std::move(value));
        return;
    }
    deliver(std::move(value));
}

void StreamController::addError(std::exception_ptr error) {
    if (closed_) return;
    if (!listening_) {
        buffered_.emplace_back(std::move(error));
        return;
    }
    deliver(std::move(error));
}

void StreamController::close() {
    if (closed_) return;
    closed_ = true;
    onCancel = nullptr;
    if (!listening_) {
        buffered_.emplace_back(Done{});
        return;
    }
    deliver(Done{});
}

void StreamController::deliver(Event event) {
    if (cancelled_) return;
    if (auto* value = std::get_if<std::any>(&event)) {
        if (onData_) onData_(*value);
    } else if (auto* error = std::get_if<std::exception_ptr>(&event)) {
        if (onError_) onError_(*error);
    } else {
        // The end: the handlers are let go, with whatever they hold.
        DoneHandler done = std::move(onDone_);
        onData_ = nullptr;
        onError_ = nullptr;
        onDone_ = nullptr;
        if (done) done();
    }
}

// ---- OutgoingChannel -----------------------------------------------------------------------------

bool OutgoingChannel::send(const std::any& value) {
    if (isEnded()) return false;
    const Protocol& protocol = Protocol::instance();
    std::optional<std::string> className = protocol.getClassNameForObject(value);
    if (!className)
        throw MethodStreamException(std::string("Could not find class name for ") + value.type().name() +
                                    " in serialization.");
    Json wrapped(Json::value_t::object);
    wrapped["className"] = *className;
    wrapped["data"] = protocol.encode(value);
    deliver(std::move(wrapped));
    return true;
}

void OutgoingChannel::close() {
    if (isEnded()) return;
    ended_ = true;
    deliver(End{});
}

void OutgoingChannel::fail(std::exception_ptr error) {
    if (isEnded()) return;
    ended_ = true;
    deliver(End{std::move(error)});
}

void OutgoingChannel::subscribe(MessageHandler onMessage, DoneHandler onDone, ErrorHandler onError) {
    if (subscribed_ || unsubscribed_) return;
    subscribed_ = true;
    onMessage_ = std::move(onMessage);
    onDone_ = std::move(onDone);
    onError_ = std::move(onError);
    while (!buffered_.empty() && !unsubscribed_) {
        Event event = std::move(buffered_.front());
        buffered_.pop_front();
        deliver(std::move(event));
    }
    buffered_.clear();
}

void OutgoingChannel::cancelSubscription() {
    unsubscribed_ = true;
    buffered_.clear();
    onMessage_ = nullptr;
    onDone_ = nullptr;
    onError_ = nullptr;
}

void OutgoingChannel::deliver(Event event) {
    if (unsubscribed_) return;
    if (!subscribed_) {
        buffered_.push_back(std::move(event));
        return;
    }
    if (auto* message = std::get_if<Json>(&event)) {
        if (onMessage_) onMessage_(*message);
        return;
    }
    // The end goes to the connection once; the channel takes nothing more.
    auto& end = std::get<End>(event);
    DoneHandler done = std::move(onDone_);
    ErrorHandler failed = std::move(onError_);
    cancelSubscription();
    if (end.error) {
        if (failed) failed(end.error);
    } else if (done) {
        done();
    }
}

}  // namespace tessarine_client
