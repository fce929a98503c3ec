#include "protocol/endpoint_call_exception.h"

#include <utility>
#include <vector>

namespace tessarine_client {

namespace {

std::string trimmed(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    const auto first = s.find_first_not_of(ws);
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(ws);
    return s.substr(first, last - first + 1);
}

struct ThrowerEntry {
    const std::type_info* type;
    ServerExceptionThrower thrower;
};

std::vector<ThrowerEntry>& throwers() {
    static std::vector<ThrowerEntry> list;
    return list;
}

}  // namespace

EndpointCallException::EndpointCallException(std::string message, int statusCode)
    : message_(std::move(message)), statusCode_(statusCode) {
    text_ = toString();
}

EndpointCallException EndpointCallException::forStatus(int status, const std::string& body) {
    switch (status) {
        case 400:
            return {body.empty() ? std::string("Bad request") : "Bad request: " + body, 400};
        case 401:
            return {"Unauthorized", 401};
        case 403:
            return {"Forbidden", 403};
        case 404:
            return {"Not found", 404};
        case 413: {
            // The server says what was too large (a file, a request); an HTML page from a proxy does not.
            const std::string said = trimmed(body);
            const bool plain = !said.empty() && said.size() <= 200 && said.find_first_of("<{") == std::string::npos;
            return {plain ? said : std::string("The request is too large for the server."), 413};
        }
        case 500:
            return {"Internal server error", 500};
        case 503:
            return {"The server is busy. Try again in a moment.", 503};
        default:
            return {"Unknown error, data: " + body, status};
    }
}

EndpointCallException::Kind EndpointCallException::kind() const {
    switch (statusCode_) {
        case 400:
            return Kind::BadRequest;
        case 401:
            return Kind::Unauthorized;
        case 403:
            return Kind::Forbidden;
        case 404:
            return Kind::NotFound;
        case 500:
            return Kind::InternalServerError;
        default:
            return Kind::General;
    }
}

std::string EndpointCallException::toString() const {
    return "EndpointCallException: " + trimmed(message_) + ", statusCode = " + std::to_string(statusCode_);
}

CallTimeoutException::CallTimeoutException(int seconds)
    : text_("TimeoutException: the server did not answer within " + std::to_string(seconds) + " seconds") {}

void registerServerExceptionThrower(const std::type_info& type, ServerExceptionThrower thrower) {
    for (auto& e : throwers()) {
        if (*e.type == type) {
            e.thrower = thrower;
            return;
        }
    }
    throwers().push_back({&type, thrower});
}

void throwIfServerException(const std::any& value) {
    if (!value.has_value()) return;
    for (const auto& e : throwers()) {
        if (*e.type == value.type()) e.thrower(value);
    }
}

}  // namespace tessarine_client
