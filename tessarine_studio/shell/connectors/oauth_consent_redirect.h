#pragma once

// Where the server's answer to a consent decision goes: nowhere on the desktop, where the author
// returns to the connector by hand.

#include <string>

namespace tessarine_studio {

void redirectToConsentCallback(const std::string& answer);

}  // namespace tessarine_studio
