#pragma once

// The errors a reader of outside files throws: unreadable or refused as hostile.

#include <QString>

#include <stdexcept>

namespace tessarine_export {

// A file that cannot be read, with a reason an author can act on. Readers of outside files
// (archives, XML parts, manuscripts) throw it; the dialogs show message() as it stands.
class ReadError : public std::runtime_error {
public:
    explicit ReadError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Input refused as hostile rather than merely damaged: a document type declaration, nesting past
// a limit, an archive entry name leaving the archive, an entry inflating past its limits. A reader
// that forgives damaged input (an unreadable optional part) still lets this one through.
class RefusedInput : public ReadError {
public:
    using ReadError::ReadError;
};

}  // namespace tessarine_export
