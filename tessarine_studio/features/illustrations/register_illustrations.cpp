/*
 * Registers one live entry for each of three record kinds under the owner "illustrations": when a
 * change to a character sheet, style bible or illustration comes in, the entry built by `follow`
 * invalidates the provider of that kind's list.
 */
#include "features/illustrations/register_illustrations.h"

#include "features/illustrations/illustration_provider.h"

#include "core/registry/registries.h"
#include "core/state/provider_container.h"

namespace tessarine_studio {

namespace {

// An update names the changed record, not its project, so every project's list is read anew.
KindLive follow(const char* label, std::function<void(ProviderContainer&)> drop) {
    KindLive live;
    live.label = QString::fromLatin1(label);
    // The callable moves into the closure, so it lives as long as the entry does; the id parameter
    // goes unnamed because nothing reads it.
    live.invalidate = [drop = std::move(drop)](ProviderContainer& container, const tessarine_client::UuidValue&) {
        drop(container);
    };
    return live;
}

}  // namespace

void registerIllustrations(Registries& registries) {
    const QString owner = QStringLiteral("illustrations");
    registries.addLive(QStringLiteral("characterSheet"), owner,
                       follow("Character sheet", [](ProviderContainer& c) { c.invalidate(characterSheetsProvider); }));
    registries.addLive(QStringLiteral("styleBible"), owner,
                       follow("Style bible", [](ProviderContainer& c) { c.invalidate(styleBiblesProvider); }));
    registries.addLive(QStringLiteral("illustrationAsset"), owner,
                       follow("Illustration", [](ProviderContainer& c) { c.invalidate(illustrationDraftsProvider); }));
}

}  // namespace tessarine_studio
