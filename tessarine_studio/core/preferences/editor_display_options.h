#pragma once

// A display option of the scene editor on this device: its spelling underlines. It starts on,
// then follows the stored choice. Options of a kind's own editors are registered by their
// features (display_option.h).

#include "core/state/provider.h"

namespace tessarine_studio {

inline constexpr char kSpellUnderlinesEnabledKey[] = "spell_underlines_enabled";

class SpellUnderlinesNotifier : public Notifier<bool> {
public:
    bool build() override;
    // Takes effect at once and is stored; a failed store keeps it for the run.
    void setEnabled(bool enabled);
};
extern const NotifierProvider<SpellUnderlinesNotifier> spellUnderlinesProvider;

}  // namespace tessarine_studio
