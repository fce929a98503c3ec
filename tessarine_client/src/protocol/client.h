#pragma once

// The one server client of the run: the server address, the call machinery and one proxy per
// server endpoint (client.projects.saveSceneContent(...)).

#include "protocol/auth_key_source.h"
#include "protocol/client_endpoints.h"
#include "protocol/endpoint_proxy.h"
#include "protocol/exchange_log.h"
#include "protocol/core_module_endpoints.h"
#include "protocol/stream.h"

#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

class QNetworkAccessManager;
class QObject;

namespace tessarine_client {

class Client;
class Protocol;
class StreamConnection;

// The caller of one sign-in module: its calls go through the client unchanged.
class ModuleCaller : public EndpointCaller {
public:
    ModuleCaller(Client& client, std::string name) : client_(client), name_(std::move(name)) {}
    virtual ~ModuleCaller() = default;
    ModuleCaller(const ModuleCaller&) = delete;
    ModuleCaller& operator=(const ModuleCaller&) = delete;

    const std::string& name() const { return name_; }
    Client& client() override { return client_; }
    QCoro::Task<QByteArray> callEndpointRaw(std::string endpoint, std::string method, Json::object_t args,
                                            bool authenticated) override;
    void callStreamingEndpointRaw(std::string endpoint, Json::object_t args, OutgoingChannels outgoing,
                                  std::shared_ptr<StreamController> controller) override;
    // The module's own proxies, by server name ("authCore.status").
    virtual std::vector<std::pair<std::string, EndpointProxy*>> endpointRefLookup() { return {}; }

private:
    Client& client_;
    std::string name_;
};

// The sign-in core module's caller: sessions and tokens.
class CoreModuleCaller : public ModuleCaller, public CoreModuleEndpoints {
public:
    explicit CoreModuleCaller(Client& client);
    std::vector<std::pair<std::string, EndpointProxy*>> endpointRefLookup() override;
};

// The callers of the three sign-in modules, each named by its module's name.
struct Modules {
    explicit Modules(Client& client);
    ModuleCaller authIdp;
    ModuleCaller authLegacy;
    CoreModuleCaller authCore;
};

// An endpoint lookup: endpoint names with their proxies, in the client's fixed order.
using EndpointRefLookup = std::vector<std::pair<std::string, EndpointProxy*>>;

class EndpointLookupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Client : public EndpointCaller, public ClientEndpoints {
public:
    // `serverAddress` gains a trailing "/" when it has none. It is not checked here: a malformed
    // or insecure address fails each call before anything is sent.
    explicit Client(const std::string& serverAddress);
    ~Client() override;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    const std::string& serverAddress() const { return serverAddress_; }
    Protocol& protocol() const;
    QNetworkAccessManager& http() const { return *http_; }

    static constexpr std::chrono::seconds kDefaultCallTimeout{120};
    static constexpr std::chrono::seconds kStreamConnectionTimeout{5};
    std::chrono::milliseconds callTimeout() const { return callTimeout_; }
    // Only tests shorten it.
    void setCallTimeout(std::chrono::milliseconds timeout) { callTimeout_ = timeout; }

    // The source of the `authorization` value; absent until the session is bound.
    void setAuthKeySource(std::shared_ptr<AuthKeySource> source) { authKeySource_ = std::move(source); }
    AuthKeySource* authKeySource() const { return authKeySource_.get(); }

    // Accepted and kept; a change of connectivity changes nothing here.
    void setConnectivityMonitor(std::shared_ptr<QObject> monitor) { connectivityMonitor_ = std::move(monitor); }

    // Whether the socket the streams share is open now.
    bool isStreamSocketOpen() const;

    // Told how each call and stream connection ended; one observer, a later one replaces it.
    void setExchangeObserver(ExchangeLog::Observer observer) { exchanges_->setObserver(std::move(observer)); }

    Modules& modules() { return *modules_; }
    // The sign-in module callers by module name, in lookup order.
    std::vector<std::pair<std::string, ModuleCaller*>> moduleLookup();

    // Every endpoint proxy by its name, a new list on each call.
    EndpointRefLookup endpointRefLookup() { return ClientEndpoints::endpointRefLookup(); }

    // The one proxy that is of type T.
    template <typename T>
    T& endpointOfType(std::string_view typeName);

    Client& client() override { return *this; }
    QCoro::Task<QByteArray> callEndpointRaw(std::string endpoint, std::string method, Json::object_t args,
                                            bool authenticated) override;

    // Streams share one WebSocket at the server's "/v1/websocket"; see stream.h.
    void callStreamingEndpointRaw(std::string endpoint, Json::object_t args, OutgoingChannels outgoing,
                                  std::shared_ptr<StreamController> controller) override;
    // Only tests change the stream connection's durations and clock.
    void setStreamTimings(StreamTimings timings);

private:
    struct Answer;
    QCoro::Task<Answer> send(const std::string& endpoint, const std::string& method, const Json::object_t& args,
                             bool authenticated);
    [[noreturn]] static void raiseFailure(const Answer& answer);
    [[noreturn]] static void raiseLookupFailure(std::string_view typeName, const std::vector<EndpointProxy*>& found);

    std::string serverAddress_;
    std::unique_ptr<QNetworkAccessManager> http_;
    std::chrono::milliseconds callTimeout_{kDefaultCallTimeout};
    std::shared_ptr<AuthKeySource> authKeySource_;
    std::shared_ptr<QObject> connectivityMonitor_;
    std::shared_ptr<ExchangeLog> exchanges_ = std::make_shared<ExchangeLog>();
    std::unique_ptr<Modules> modules_;
    StreamTimings streamTimings_;
    std::unique_ptr<StreamConnection> streams_;
};

// Whether a server address may be used: https, wss, or http/ws to a loopback host only.
// Answers the reason when it may not, or an empty text.
std::string checkServerAddress(const std::string& address);

template <typename T>
T& Client::endpointOfType(std::string_view typeName) {
    std::vector<EndpointProxy*> found;
    for (auto& [name, proxy] : endpointRefLookup()) {
        if (dynamic_cast<T*>(proxy)) found.push_back(proxy);
    }
    if (found.size() != 1) raiseLookupFailure(typeName, found);
    return *dynamic_cast<T*>(found.front());
}

}  // namespace tessarine_client
