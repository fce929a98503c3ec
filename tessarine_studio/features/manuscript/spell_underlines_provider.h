#pragma once

// Whether the scene editor draws spelling underlines; starts on, then follows the stored choice.

#include "core/state/provider.h"

namespace tessarine_studio {

inline constexpr char kSpellUnderlinesEnabledKey[] = "spell_underlines_enabled";

class SpellUnderlinesNotifier : public Notifier<bool> {
public:
    bool build() override;
    // Takes effect at once and is stored.
    void setEnabled(bool enabled);
};

extern const NotifierProvider<SpellUnderlinesNotifier> spellUnderlinesProvider;

}  // namespace tessarine_studio
