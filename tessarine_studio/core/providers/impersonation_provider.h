#pragma once
// Impersonation (core): an administrator viewing the studio as another author.

#include "core/state/provider.h"

#include "protocol/definitions/author_profile.h"

#include <optional>

namespace tessarine_studio {

// The profile an administrator currently views the studio as; none while no impersonation runs.
class ImpersonationController : public Notifier<std::optional<tessarine_client::AuthorProfile>> {
public:
    std::optional<tessarine_client::AuthorProfile> build() override { return std::nullopt; }
    void start(tessarine_client::AuthorProfile profile) { setState(std::move(profile)); }
    void stop() { setState(std::nullopt); }
};
extern const NotifierProvider<ImpersonationController> impersonatedProfileProvider;

}  // namespace tessarine_studio
