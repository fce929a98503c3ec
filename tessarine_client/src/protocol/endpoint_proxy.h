#pragma once

// The base of every endpoint proxy, and the caller interface that its methods go through.

#include "protocol/json.h"

#include <QByteArray>
#include <qcoro/qcorofwd.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarine_client {

class Client;
class OutgoingChannel;
class StreamController;
template <typename T>
class MethodStream;

// The user's outgoing streams of one method stream, by name ("incoming").
using OutgoingChannels = std::vector<std::pair<std::string, std::shared_ptr<OutgoingChannel>>>;

// Makes server calls: the client itself, or a sign-in module's caller that forwards to it.
class EndpointCaller {
public:
    virtual ~EndpointCaller() = default;
    virtual Client& client() = 0;

    // One call: the body of the 200 answer, or one of the call failures. `args` holds the
    // arguments in parameter order; "method" is added last.
    virtual QCoro::Task<QByteArray> callEndpointRaw(std::string endpoint, std::string method, Json::object_t args,
                                                    bool authenticated) = 0;

    // The same, decoded as T (nothing for void); defined in endpoint_call.h.
    template <typename T>
    QCoro::Task<T> callEndpoint(std::string endpoint, std::string method, Json::object_t args,
                                bool authenticated = true);

    // Opens the method stream "connect" of `endpoint` in the background; what the server pushes
    // and every failure go to `controller`.
    virtual void callStreamingEndpointRaw(std::string endpoint, Json::object_t args, OutgoingChannels outgoing,
                                          std::shared_ptr<StreamController> controller) = 0;

    // The same, returning the stream of pushed records of type T; defined in stream.h.
    template <typename T>
    MethodStream<T> callStreamingEndpoint(std::string endpoint, Json::object_t args, OutgoingChannels outgoing);
};

// One generated method of a proxy, as data: its name, how many parameters it sends and its
// result type word.
struct EndpointMethodInfo {
    std::string_view name;
    std::size_t paramCount;
    std::string_view result;
};

class EndpointProxy {
public:
    explicit EndpointProxy(EndpointCaller& caller) : caller_(caller) {}
    virtual ~EndpointProxy() = default;
    EndpointProxy(const EndpointProxy&) = delete;
    EndpointProxy& operator=(const EndpointProxy&) = delete;

    // The endpoint's server name, sent with every call of its methods.
    virtual std::string_view name() const = 0;
    // The unary methods that the proxy carries, in declaration order.
    virtual std::pair<const EndpointMethodInfo*, std::size_t> methods() const = 0;

    EndpointCaller& caller() const { return caller_; }
    Client& client() const { return caller_.client(); }

private:
    EndpointCaller& caller_;
};

// Endpoint types of the sign-in modules, by which the sign-in code finds its proxies.
class EmailSignInEndpoint {
public:
    virtual ~EmailSignInEndpoint() = default;
};
class TokenRefreshEndpoint {
public:
    virtual ~TokenRefreshEndpoint() = default;
};

}  // namespace tessarine_client
