#pragma once

// For screens that name failures of their own: the sentence errorText gives a failed call.

#include <QString>

#include <exception>
#include <optional>

namespace tessarine_studio {

// errorText's sentence for a failure of the call path (a refused or failed call, a time-out, an
// unusable address, a refusal the server named); none for any other failure.
std::optional<QString> callFailureText(const std::exception_ptr& error);

}  // namespace tessarine_studio
