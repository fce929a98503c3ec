/*
 * Discards the answer; the gate's fallback when given no redirect.
 */
#include "shell/connectors/oauth_consent_redirect.h"

namespace tessarine_studio {

void redirectToConsentCallback(const std::string& answer) { (void)answer; }

}  // namespace tessarine_studio
