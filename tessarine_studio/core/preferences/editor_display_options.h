#pragma once

// Display options of the editors on this device: the scene editor's spelling underlines and the
// script editor's element labels. Both start on, then follow the stored choice.

#include "core/state/provider.h"

namespace tessarine_studio {

inline constexpr char kSpellUnderlinesEnabledKey[] = "spell_underlines_enabled";
inline constexpr char kShowScreenplayElementLabelsKey[] = "show_screenplay_element_labels";

class SpellUnderlinesNotifier : public Notifier<bool> {
public:
    bool build() override;
    // Takes effect at once and is stored; a failed store keeps it for the run.
    void setEnabled(bool enabled);
};
extern const NotifierProvider<SpellUnderlinesNotifier> spellUnderlinesProvider;

class ScreenplayElementLabelsNotifier : public Notifier<bool> {
public:
    bool build() override;
    void setEnabled(bool enabled);
};
extern const NotifierProvider<ScreenplayElementLabelsNotifier> showScreenplayElementLabelsProvider;

}  // namespace tessarine_studio
