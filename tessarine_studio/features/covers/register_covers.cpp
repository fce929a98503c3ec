/*
 * Ties the design and preview commands to the prose cover flow's coroutines under the name
 * "covers", so that each runs with a widget, the provider container and a book.
 */
#include "features/covers/register_covers.h"

#include "core/registry/cover_commands.h"
#include "features/covers/prose_cover_flow.h"

namespace tessarine_studio {

void registerCovers(Registries& registries) {
    // A flow function that no longer fits this signature fails to compile here.
    registries.addCommand(commands::designProseCover, QStringLiteral("covers"),
                          std::function<QCoro::Task<void>(QWidget*, ProviderContainer&, tessarine_client::Book)>(
                              &designProseCover));
    registries.addCommand(commands::previewProseCover, QStringLiteral("covers"),
                          std::function<QCoro::Task<void>(QWidget*, ProviderContainer&, tessarine_client::Book)>(
                              &previewProseCover));
}

}  // namespace tessarine_studio
