#pragma once

// What other screens reach of the comic book studio without including it.

#include "core/registry/registries.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace tessarine_client {
class UuidValue;
}  // namespace tessarine_client

namespace tessarine_studio::commands {

// The command palette's "New Comic Book": the new comic book dialog for the project; the palette
// does nothing with the result. The comics feature provides it.
inline constexpr Command<QCoro::Task<void>(QWidget* context, ProviderContainer&, tessarine_client::UuidValue projectId)>
    showNewComicBook{"comics.showNewComicBook"};

}  // namespace tessarine_studio::commands
