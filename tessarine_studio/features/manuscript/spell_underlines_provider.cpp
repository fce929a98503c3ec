/*
 * Holds the on/off state of the spelling underlines, reading it from the preference store when
 * built and writing it back on each change.
 */
#include "features/manuscript/spell_underlines_provider.h"

#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"

namespace tessarine_studio {

bool SpellUnderlinesNotifier::build() {
    PreferenceStore* store = ref().read(preferenceStoreProvider);
    if (!store) return true;
    // On when nothing has been stored yet.
    return store->getBool(QString::fromLatin1(kSpellUnderlinesEnabledKey)).value_or(true);
}

// The state changes even without a store; it is then simply not saved.
void SpellUnderlinesNotifier::setEnabled(bool enabled) {
    setState(enabled);
    if (PreferenceStore* store = ref().read(preferenceStoreProvider))
        store->setBool(QString::fromLatin1(kSpellUnderlinesEnabledKey), enabled);
}

const NotifierProvider<SpellUnderlinesNotifier> spellUnderlinesProvider{"spellUnderlinesProvider"};

}  // namespace tessarine_studio
