#pragma once

// The error of a value that breaks a cover rule.

#include <stdexcept>
#include <string>

namespace tessarine_export::cover {

// A value that broke a rule of the cover records. what() reads
// "Invalid argument (<name>): <message>: <value>", leaving out the parts that are empty.
class CoverArgumentError : public std::invalid_argument {
public:
    CoverArgumentError(std::string name, std::string message, std::string value);
    const std::string& name() const { return name_; }
    const std::string& message() const { return message_; }
    const std::string& value() const { return value_; }

private:
    std::string name_;
    std::string message_;
    std::string value_;
};

// A state the cover cannot be written in; what() reads "Bad state: <message>".
class CoverStateError : public std::logic_error {
public:
    explicit CoverStateError(const std::string& message);
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

}  // namespace tessarine_export::cover
