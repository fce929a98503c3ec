#pragma once

// Failures the server sends back as records, thrown to the caller.

#include "protocol/json.h"

#include <exception>
#include <string>

namespace tessarine_client {

// A protocol record that the server sends as the failure of a call. It is thrown as it was
// decoded; what() is its text form.
class ServerException : public std::exception {
public:
    virtual std::string toString() const = 0;
    virtual Json toJson() const = 0;

    const char* what() const noexcept override {
        try {
            what_ = toString();
        } catch (...) {
            what_ = "ServerException";
        }
        return what_.c_str();
    }

protected:
    ServerException() = default;
    ServerException(const ServerException&) = default;
    ServerException& operator=(const ServerException&) = default;
    ~ServerException() override = default;

private:
    mutable std::string what_;
};

}  // namespace tessarine_client
