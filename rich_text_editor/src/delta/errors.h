#pragma once

// The exceptions the document model throws for values it cannot take.

#include "delta/json.h"

#include <stdexcept>
#include <string>

namespace rich_text_editor {

// A value handed to the document model is not acceptable. Carries the offending value.
class InvalidArgumentError : public std::invalid_argument {
public:
    InvalidArgumentError(const std::string& message, Json value = nullptr)
        : std::invalid_argument(message), value_(std::move(value)) {}
    const Json& value() const { return value_; }

private:
    Json value_;
};

// A value of the wrong kind where the Delta format wants a specific one.
class TypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An operation that the current state does not allow.
class StateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A request that no edit rule could answer.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace rich_text_editor
