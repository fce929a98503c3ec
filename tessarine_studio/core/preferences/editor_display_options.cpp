/*
 * Keeps the spelling-underline switch as provider state backed by the preference store. The first
 * value comes from the stored flag; a change goes into the state first and then to the store.
 */
#include "core/preferences/editor_display_options.h"

#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/state/guarded.h"

namespace tessarine_studio {

namespace {

// A missing store, an absent key and a value that is neither true nor false all read as on.
bool storedFlag(const Ref& ref, const char* key) {
    PreferenceStore* store = ref.read(preferenceStoreProvider);
    if (!store) return true;
    return store->getBool(QString::fromLatin1(key)).value_or(true);
}

// Without a store nothing is written, and the choice lives only in the notifier's state.
void storeFlag(const Ref& ref, const char* owner, const char* key, bool value) {
    runGuarded(QString::fromLatin1(owner), [&] {
        if (PreferenceStore* store = ref.read(preferenceStoreProvider)) store->setBool(QString::fromLatin1(key), value);
    });
}

}  // namespace

bool SpellUnderlinesNotifier::build() { return storedFlag(ref(), kSpellUnderlinesEnabledKey); }

void SpellUnderlinesNotifier::setEnabled(bool enabled) {
    setState(enabled);
    storeFlag(ref(), "SpellUnderlinesNotifier", kSpellUnderlinesEnabledKey, enabled);
}

const NotifierProvider<SpellUnderlinesNotifier> spellUnderlinesProvider{"spellUnderlinesProvider"};

}  // namespace tessarine_studio
