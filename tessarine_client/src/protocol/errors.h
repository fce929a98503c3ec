#pragma once

// The errors of decoding protocol values.

#include <stdexcept>
#include <string>

namespace tessarine_client {

// Base of every decoding failure; what() is the message that callers show or print.
class ProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The JSON value has another kind than the request needs, or is null where a value is required.
class TypeError : public ProtocolError {
public:
    using ProtocolError::ProtocolError;
};

// A text that does not parse: time, UUID, Base64, URI, big integer, or an unknown class name.
class FormatError : public ProtocolError {
public:
    using ProtocolError::ProtocolError;
};

// An enumeration name that the enumeration does not have.
class ArgumentError : public ProtocolError {
public:
    using ProtocolError::ProtocolError;
};

// A time beyond the representable range, a byte-buffer text too short, a short pair.
class RangeError : public ProtocolError {
public:
    using ProtocolError::ProtocolError;
};

// No decoder for the requested type; also a boolean given as an integer other than 0 and 1.
class TypeNotFoundError : public ProtocolError {
public:
    using ProtocolError::ProtocolError;
};

}  // namespace tessarine_client
