/*
 * Reads and replaces the author profile that the app context holds.
 */
#include "core/providers/current_author.h"

#include "core/session/app_session.h"

#include "protocol/definitions/author_profile.h"

namespace tessarine_studio {

// The pointer is borrowed: the context's shared_ptr owns the profile, so a later setCurrentAuthor
// can free it.
const tessarine_client::AuthorProfile* currentAuthor() {
    const AppContext* context = appContext();
    return context ? context->currentAuthor.get() : nullptr;
}

void setCurrentAuthor(const tessarine_client::AuthorProfile& profile) {
    if (AppContext* context = appContext())
        context->currentAuthor = std::make_shared<const tessarine_client::AuthorProfile>(profile);
}

}  // namespace tessarine_studio
