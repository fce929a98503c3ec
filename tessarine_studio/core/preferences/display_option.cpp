/*
 * Resolves and stores the value of a display option identified by its key. The notifier looks the
 * option up in the registries each time, then reads the store, the option's older form and its
 * fallback, in that order. Stored values are checked against the option, so a leftover choice does
 * not reach the features.
 */
#include "core/preferences/display_option.h"

#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"
#include "core/registry/registries.h"
#include "core/state/guarded.h"

namespace tessarine_studio {

namespace {

// Null both when there are no registries and when no option has this key; callers treat the two
// alike.
const DisplayOption* optionOf(const Ref& ref, const QString& key) {
    const auto registries = ref.read(registriesProvider);
    return registries ? registries->displayOption(key) : nullptr;
}

// No value means "look further", which differs from a switch stored as off: that returns "off" and
// ends the search.
std::optional<QString> storedValue(const DisplayOption& option, const PreferenceStore& store) {
    if (option.isSwitch()) {
        const auto flag = store.getBool(option.key);
        if (!flag) return std::nullopt;
        return QString::fromLatin1(*flag ? kDisplayOptionOn : kDisplayOptionOff);
    }
    const auto text = store.getString(option.key);
    if (!text) return std::nullopt;
    for (const DisplayOptionChoice& choice : option.choices)
        if (choice.value == *text) return text;
    return std::nullopt;  // a value this studio does not offer
}

}  // namespace

QString DisplayOptionNotifier::build() {
    const DisplayOption* option = optionOf(ref(), key_);
    if (!option) return {};
    if (const PreferenceStore* store = ref().read(preferenceStoreProvider)) {
        if (auto value = storedValue(*option, *store)) return *value;
        // What the older form yields is taken as it is, without a check against the choices.
        if (option->older)
            if (auto value = option->older(*store)) return *value;
    }
    return option->fallback;
}

void DisplayOptionNotifier::set(QString value) {
    const DisplayOption* option = optionOf(ref(), key_);
    if (!option) return;
    // The state comes first, so the new value holds for this run even when storing it fails.
    setState(value);
    runGuarded(QStringLiteral("DisplayOptionNotifier"), [&] {
        PreferenceStore* store = ref().read(preferenceStoreProvider);
        if (!store) return;
        // A switch is stored as a flag, and any text other than "on" is stored as false.
        if (option->isSwitch())
            store->setBool(option->key, value == QLatin1String(kDisplayOptionOn));
        else
            store->setString(option->key, value);
    });
}

const NotifierProviderFamily<DisplayOptionNotifier, QString> displayOptionProvider{"displayOptionProvider"};

}  // namespace tessarine_studio
