#pragma once

// Server streams as the features see them.
//
//   OutgoingStream<std::string> incoming;
//   MethodStream<ProjectEntityUpdate> updates = client.projectUpdates.connect(incoming, projectId);
//   updates.listen(this, [](ProjectEntityUpdate u) { ... },
//                  [](std::exception_ptr e) { ... },   // one failure, then the stream has ended
//                  [] { ... });                         // the server ended the stream normally
//   incoming.send("ping");                              // goes out in order once the stream is open
//   updates.cancel(); incoming.close();                 // to stop, or before connecting again
//
// A MethodStream is returned at once, before the server has answered; events that arrive before
// `listen` wait for it. It delivers data events in frame order, then at most one error or done,
// and nothing after `cancel`. Streams never reconnect by themselves: a user that wants to stay
// connected calls `connect` again after a failure. All of it runs on the thread of the client.

#include "protocol/endpoint_proxy.h"

#include <any>
#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

class QObject;

namespace tessarine_client {

// A failure of the stream connection itself; what() is the text the stream's user receives.
class MethodStreamException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The untyped receiving end of one method stream: the connection adds to it, the user listens.
class StreamController {
public:
    using DataHandler = std::function<void(const std::any&)>;
    using ErrorHandler = std::function<void(std::exception_ptr)>;
    using DoneHandler = std::function<void()>;

    // Once; buffered events are delivered at once, in order. With a context, events stop and the
    // stream is cancelled when the context is destroyed.
    void listen(QObject* context, DataHandler onData, ErrorHandler onError, DoneHandler onDone);
    // By the user: no more events; the connection tells the server.
    void cancel();
    // Runs once the server has accepted the stream (at once if it already has), so that the user
    // can catch up on what changed before the server began pushing to it.
    void onOpened(std::function<void()> handler);

    // By the connection. Events after close() are dropped.
    void markOpened();
    void add(std::any value);
    void addError(std::exception_ptr error);
    void close();

    bool isClosed() const { return closed_; }
    bool isCancelled() const { return cancelled_; }
    bool hasListener() const { return listening_; }
    // Called once when the user cancels an open stream; set by the connection.
    std::function<void()> onCancel;

private:
    struct Done {};
    using Event = std::variant<std::any, std::exception_ptr, Done>;
    void deliver(Event event);

    bool listening_ = false;
    bool closed_ = false;
    bool cancelled_ = false;
    bool opened_ = false;
    std::function<void()> onOpened_;
    std::deque<Event> buffered_;
    DataHandler onData_;
    ErrorHandler onError_;
    DoneHandler onDone_;
    std::shared_ptr<int> contextGuard_;
};

// The untyped sending end: the user's messages, already wrapped with their class name, wait
// until the method stream is open and then go out in order.
class OutgoingChannel {
public:
    using MessageHandler = std::function<void(const Json& wrapped)>;
    using ErrorHandler = std::function<void(std::exception_ptr)>;
    using DoneHandler = std::function<void()>;

    // Wraps `value` as {"className", "data"}; a value without a class name is refused with
    // "Could not find class name for <type> in serialization.". False once the channel ended.
    bool send(const std::any& value);
    void close();
    void fail(std::exception_ptr error);
    bool isEnded() const { return ended_ || unsubscribed_; }

    // By the connection: receives what was buffered, then what follows.
    void subscribe(MessageHandler onMessage, DoneHandler onDone, ErrorHandler onError);
    // By the connection: nothing more is taken from this channel.
    void cancelSubscription();

private:
    struct End {
        std::exception_ptr error;
    };
    using Event = std::variant<Json, End>;
    void deliver(Event event);

    bool subscribed_ = false;
    bool unsubscribed_ = false;
    bool ended_ = false;
    std::deque<Event> buffered_;
    MessageHandler onMessage_;
    DoneHandler onDone_;
    ErrorHandler onError_;
};

// The typed view of a method stream pushing records of type T.
template <typename T>
class MethodStream {
public:
    MethodStream() = default;
    explicit MethodStream(std::shared_ptr<StreamController> controller) : controller_(std::move(controller)) {}

    // Listens once. A pushed value of another type than T ends the stream with a failure.
    void listen(QObject* context, std::function<void(T)> onData, std::function<void(std::exception_ptr)> onError = {},
                std::function<void()> onDone = {}) {
        std::weak_ptr<StreamController> weak = controller_;
        std::function<void(std::exception_ptr)> onMismatch = onError;
        controller_->listen(
            context,
            [weak, onData = std::move(onData), onError = std::move(onMismatch)](const std::any& value) {
                if (const T* typed = std::any_cast<T>(&value)) {
                    if (onData) onData(*typed);
                    return;
                }
                auto controller = weak.lock();
                if (controller) controller->cancel();
                if (onError)
                    onError(std::make_exception_ptr(MethodStreamException(
                        std::string("Method stream pushed a value of an unexpected type: ") + value.type().name())));
            },
            std::move(onError), std::move(onDone));
    }
    void listen(std::function<void(T)> onData, std::function<void(std::exception_ptr)> onError = {},
                std::function<void()> onDone = {}) {
        listen(nullptr, std::move(onData), std::move(onError), std::move(onDone));
    }

    void cancel() {
        if (controller_) controller_->cancel();
    }
    void onOpened(std::function<void()> handler) {
        if (controller_) controller_->onOpened(std::move(handler));
    }
    bool isClosed() const { return !controller_ || controller_->isClosed(); }
    const std::shared_ptr<StreamController>& controller() const { return controller_; }

private:
    std::shared_ptr<StreamController> controller_;
};

// The user's stream of messages to the server (`incoming` on the server's side). Copies share
// one stream.
template <typename T>
class OutgoingStream {
public:
    OutgoingStream() : channel_(std::make_shared<OutgoingChannel>()) {}

    bool send(const T& message) { return channel_->send(std::any(message)); }
    // Ends the stream normally; the server is told "done".
    void close() { channel_->close(); }
    // Ends the stream with a failure; a server exception record is passed on to the server.
    void fail(std::exception_ptr error) { channel_->fail(std::move(error)); }
    bool isEnded() const { return channel_->isEnded(); }
    const std::shared_ptr<OutgoingChannel>& channel() const { return channel_; }

private:
    std::shared_ptr<OutgoingChannel> channel_;
};

// The durations of the stream connection. Only tests change them.
struct StreamTimings {
    // The first frame must arrive this soon after the socket is ready.
    std::chrono::milliseconds connectionAttempt{5000};
    std::chrono::milliseconds pingInterval{20000};
    // The connection is closed when no frame arrived for this long.
    std::chrono::milliseconds idleTimeout{40000};
    // The time source of the idle check; empty means the steady clock.
    std::function<std::chrono::steady_clock::time_point()> clock;
};

template <typename T>
MethodStream<T> EndpointCaller::callStreamingEndpoint(std::string endpoint, Json::object_t args,
                                                      OutgoingChannels outgoing) {
    auto controller = std::make_shared<StreamController>();
    callStreamingEndpointRaw(std::move(endpoint), std::move(args), std::move(outgoing), controller);
    return MethodStream<T>(std::move(controller));
}

}  // namespace tessarine_client
