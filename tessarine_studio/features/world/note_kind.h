#pragma once

// Notes as a record kind.

#include "core/registry/kind_registration.h"

namespace tessarine_studio {

KindSpec noteKind();

// A note made from a title and a rich-text delta, saved as any new note is; answers it as a record
// to open. Throws when it could not be made.
QCoro::Task<KindLinkTarget> makeOutlineNote(ProviderContainer& container, tessarine_client::UuidValue projectId,
                                            QString title, std::string delta);

}  // namespace tessarine_studio
