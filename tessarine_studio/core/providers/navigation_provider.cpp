#include "core/providers/navigation_provider.h"

#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"

namespace tessarine_studio {

bool DistractionFreeModeNotifier::toggle() {
    setState(!state());
    return state();
}

bool DistractionFreeModeNotifier::disable() {
    setState(false);
    return false;
}

bool StoredFlagNotifier::build() {
    try {
        if (PreferenceStore* store = ref().read(preferenceStoreProvider))
            return store->getBool(QString::fromLatin1(key_)).value_or(fallback_);
    } catch (...) {
        // An unreadable store leaves the default.
    }
    return fallback_;
}

bool StoredFlagNotifier::toggle() {
    const bool next = !state();
    set(next);
    return next;
}

void StoredFlagNotifier::set(bool value) {
    setState(value);
    try {
        if (PreferenceStore* store = ref().read(preferenceStoreProvider))
            store->setBool(QString::fromLatin1(key_), value);
    } catch (...) {
        // The value holds for this run even when it cannot be kept.
    }
}

bool WorldBuildingGuardNotifier::build() {
    save_ = nullptr;
    return false;
}

void WorldBuildingGuardNotifier::markDirty(SaveHook save) {
    save_ = std::move(save);
    setState(true);
}

void WorldBuildingGuardNotifier::markClean() {
    save_ = nullptr;
    setState(false);
}

QCoro::Task<void> WorldBuildingGuardNotifier::saveAndClear() {
    const Ref scope = ref();
    if (SaveHook save = save_) co_await save();
    if (scope.mounted()) markClean();
}

const NotifierProvider<DistractionFreeModeNotifier> distractionFreeModeProvider{"distractionFreeModeProvider"};
const NotifierProvider<TreeCollapsedNotifier> treeCollapsedProvider{"treeCollapsedProvider"};
const NotifierProvider<ShowSceneNamesNotifier> showSceneNamesProvider{"showSceneNamesProvider"};
const NotifierProvider<RequestedRecordNotifier> requestedRecordProvider{"requestedRecordProvider"};
const NotifierProvider<SocialSubSectionNotifier> socialSubSectionProvider{"socialSubSectionProvider"};
const NotifierProvider<ActiveSharedCollaborationNotifier> activeSharedCollaborationProvider{
    "activeSharedCollaborationProvider"};
const NotifierProvider<WorldBuildingGuardNotifier> worldBuildingGuardProvider{"worldBuildingGuardProvider"};

}  // namespace tessarine_studio
