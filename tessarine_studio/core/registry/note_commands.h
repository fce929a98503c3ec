#pragma once

// What other screens reach of the world's notes without including them. The world feature
// provides it.

#include "core/registry/kind_links.h"
#include "core/registry/registries.h"

#include <QCoro/QCoroTask>

#include <string>

namespace tessarine_studio::commands {

// Makes a note of the project from a mind map's converted branch: its title and its content as a
// rich-text delta. Answers the record made, to open; throws when it could not be made.
inline constexpr Command<QCoro::Task<KindLinkTarget>(ProviderContainer&, tessarine_client::UuidValue projectId,
                                                     QString title, std::string delta)>
    makeOutlineNote{"world.makeOutlineNote"};

}  // namespace tessarine_studio::commands
