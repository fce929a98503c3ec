#pragma once
// Current author (core): whose studio this is right now.

#include "protocol/records_fwd.h"

namespace tessarine_studio {

// The current author as the app context holds it (the signed-in author's profile, or the
// impersonated one's); null before the bootstrap made the context or before the profile loaded.
const tessarine_client::AuthorProfile* currentAuthor();
// Records the profile as the current author; does nothing while there is no app context.
void setCurrentAuthor(const tessarine_client::AuthorProfile& profile);

}  // namespace tessarine_studio
