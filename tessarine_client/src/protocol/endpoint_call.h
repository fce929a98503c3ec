#pragma once

// The decoding half of a call: included by the generated proxy sources only.

#include "protocol/endpoint_proxy.h"
#include "protocol/protocol.h"

#include <qcoro/qcorotask.h>

#include <string_view>
#include <type_traits>

namespace tessarine_client {

template <typename T>
QCoro::Task<T> EndpointCaller::callEndpoint(std::string endpoint, std::string method, Json::object_t args,
                                            bool authenticated) {
    QByteArray body = co_await callEndpointRaw(std::move(endpoint), std::move(method), std::move(args), authenticated);
    if constexpr (std::is_void_v<T>) {
        co_return;
    } else {
        const Json json = parseJson(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
        co_return Protocol::instance().deserialize<T>(json);
    }
}

}  // namespace tessarine_client
