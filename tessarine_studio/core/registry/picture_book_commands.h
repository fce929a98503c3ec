#pragma once

// What the command palette reaches of the picture book studio without including it.

#include "core/registry/registries.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace tessarine_client {
class UuidValue;
}  // namespace tessarine_client

namespace tessarine_studio::commands {

// The command palette's "New Picture Book": the new picture book dialog for the project; the
// created book opens in a tab. The picture books feature provides it.
inline constexpr Command<QCoro::Task<void>(QWidget* context, ProviderContainer&, tessarine_client::UuidValue projectId)>
    showNewPictureBook{"pictureBooks.showNewPictureBook"};

}  // namespace tessarine_studio::commands
