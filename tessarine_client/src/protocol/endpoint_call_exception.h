#pragma once

// The failures that the call machinery itself raises. A server exception record (decoded from
// the body of a refused call) is raised as that record instead; see server_exception.h.

#include <any>
#include <exception>
#include <string>
#include <typeinfo>

namespace tessarine_client {

// A refused call whose body was not a server exception, or a network failure (status -1).
class EndpointCallException : public std::exception {
public:
    enum class Kind { BadRequest, Unauthorized, Forbidden, NotFound, InternalServerError, General };

    EndpointCallException(std::string message, int statusCode);

    // The failure for an answer with `status` other than 200 and the given body text.
    static EndpointCallException forStatus(int status, const std::string& body);

    const std::string& message() const { return message_; }
    int statusCode() const { return statusCode_; }
    Kind kind() const;
    // True for the five kinds with a status of their own; false for the general kind.
    bool isNamedKind() const { return kind() != Kind::General; }

    // "EndpointCallException: <message trimmed>, statusCode = <status>"
    std::string toString() const;
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string message_;
    int statusCode_;
    std::string text_;
};

// No response status arrived within the call time-out after the request was sent.
class CallTimeoutException : public std::exception {
public:
    explicit CallTimeoutException(int seconds);
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// A transport failure that is not a plain network failure: a TLS failure, an HTTP protocol error.
class TransportException : public std::exception {
public:
    explicit TransportException(std::string message) : text_(std::move(message)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// The server address cannot be used: malformed, or plain http to a host that is not loopback.
class ServerAddressException : public std::exception {
public:
    explicit ServerAddressException(std::string message) : text_(std::move(message)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// Server exception records travel as std::any out of the registry; each exception type
// registers how to throw itself as its own C++ type, so that callers can catch it by type.
using ServerExceptionThrower = void (*)(const std::any& value);
void registerServerExceptionThrower(const std::type_info& type, ServerExceptionThrower thrower);
// Throws `value` as its server exception type; returns when it is not a server exception.
void throwIfServerException(const std::any& value);

template <typename T>
void registerServerException() {
    registerServerExceptionThrower(typeid(T), [](const std::any& v) { throw std::any_cast<const T&>(v); });
}

}  // namespace tessarine_client
