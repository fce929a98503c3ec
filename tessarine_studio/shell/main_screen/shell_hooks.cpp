/*
 * Hands out the hooks held by shellHooksProvider, with a set of empty hooks in place of a null
 * pointer, so callers only test the single hook they need.
 */
#include "shell/main_screen/shell_hooks.h"

#include "shell/main_screen/studio_shell_hooks.h"

namespace tessarine_studio {

const Provider<std::shared_ptr<const ShellHooks>> shellHooksProvider{
    "shellHooksProvider", [](Ref) { return studioShellHooks(); }};

const ShellHooks& shellHooks(ProviderContainer& container) {
    const std::shared_ptr<const ShellHooks>& hooks = container.read(shellHooksProvider);
    // Static because the returned reference must outlive this call.
    static const ShellHooks empty;
    return hooks ? *hooks : empty;
}

std::shared_ptr<const ShellHooks> shellHooksPtr(ProviderContainer& container) {
    auto hooks = container.read(shellHooksProvider);
    return hooks ? hooks : std::make_shared<const ShellHooks>();
}

}  // namespace tessarine_studio
