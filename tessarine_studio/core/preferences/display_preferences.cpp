/*
 * Keeps the display preferences in step between memory, the device's store and the author's
 * profile. A setter called by the author changes the state, writes the store and, except for the
 * scale, sends the value through the mirror; a sync from the profile does the first two only. The
 * setters that mirror also count their calls, and syncDisplayPreferencesFromProfile compares those
 * counts so that an older profile does not undo a newer choice. Custom palettes arrive through the
 * scheme list, which registers them with the palette notifier.
 */
#include "core/preferences/display_preferences.h"

#include "core/preferences/color_scheme_conversion.h"
#include "core/preferences/palette_json.h"
#include "core/preferences/preference_store.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/json.h"

#include <QtDebug>

#include <algorithm>
#include <climits>

namespace tessarine_studio {

namespace keys = preference_keys;

namespace {

QString key(const char* k) { return QString::fromLatin1(k); }

// Dereferenced without a check, so an override of the provider must never yield null.
template <typename N>
PreferenceStore& store(const N& notifier) {
    return *notifier.ref().read(preferenceStoreProvider);
}

// The signed-in author and the mirror, read before any waiting.
template <typename N>
std::pair<DisplayPreferenceMirror*, std::optional<tessarine_client::UuidValue>> mirrorOf(const N& notifier) {
    DisplayPreferenceMirror* mirror = notifier.ref().read(displayPreferenceMirrorProvider);
    // Callers leave without sending when either half is missing.
    if (!mirror) return {nullptr, std::nullopt};
    return {mirror, mirror->signedInAuthorId()};
}

}  // namespace

// The store is created on first read and shared by all containers that do not override this
// provider.
const Provider<PreferenceStore*> preferenceStoreProvider{
    "preferenceStoreProvider", [](Ref) {
        static PreferenceStore store;  // the user's preferences, for the whole run
        return &store;
    }};

const Provider<DisplayPreferenceMirror*> displayPreferenceMirrorProvider{
    "displayPreferenceMirrorProvider", [](Ref) -> DisplayPreferenceMirror* { return nullptr; }};

// ---- accent colour ----

QColor AccentColorNotifier::build() {
    // Keeps the low 32 bits of the stored number: the default accent, 0xFF6366F1, reads back from
    // 4284704497.
    if (const auto stored = store(*this).getInt(key(keys::kAccentColor)))
        return colorFromArgb(static_cast<QRgb>(static_cast<quint32>(*stored)));
    return colorFromArgb(kDefaultAccentColor);
}

QCoro::Task<void> AccentColorNotifier::setColor(QColor color) {
    // Counted before the first wait. A QCoro task starts running when called, so the count, the
    // state and the store are up to date by the time the caller gets the task back.
    ++localChanges_;
    setState(color);
    store(*this).setInt(key(keys::kAccentColor), static_cast<qint64>(argbOf(color)));
    // The id is copied here, so signing out during the wait does not change whose profile is
    // written.
    const auto [mirror, authorId] = mirrorOf(*this);
    if (!mirror || !authorId) co_return;
    try {
        co_await mirror->setAccentColor(*authorId, static_cast<qint64>(argbOf(color)));
    } catch (...) {
        // The device keeps the choice; the next profile load brings the server's value back.
    }
}

// Leaves localChanges_ alone: a value from the server is not a choice of the author's and must not
// hold off the next sync.
void AccentColorNotifier::syncFromProfile(const QColor& color) {
    setState(color);
    store(*this).setInt(key(keys::kAccentColor), static_cast<qint64>(argbOf(color)));
}

const NotifierProvider<AccentColorNotifier> accentColorProvider{"accentColorProvider"};

// ---- palette ----

std::optional<TessarinePalette> ThemePaletteNotifier::cachedCustomPalette(const QString& id) const {
    // The cache holds a single palette, and syncFromProfile can store another id without rewriting
    // it, so the id inside is compared before the palette is used.
    const auto text = store(*this).getString(key(keys::kThemePaletteCustomJson));
    if (!text) return std::nullopt;
    try {
        TessarinePalette palette = paletteFromJson(tessarine_client::parseJson(text->toStdString()));
        if (palette.id() == id) return palette;
    } catch (const std::exception&) {
        // A damaged cache counts as no cached palette.
    }
    return std::nullopt;
}

// Registered palettes are not consulted, since none are loaded at this point; a custom palette
// comes from the cache alone. If that fails, classic is shown and the stored id is left as it was.
TessarinePalette ThemePaletteNotifier::build() {
    const auto id = store(*this).getString(key(keys::kThemePaletteId));
    if (!id) return TessarinePalette::classic();
    if (TessarinePalette::isBuiltInId(id)) return TessarinePalette::byId(id);
    if (auto cached = cachedCustomPalette(*id)) return *cached;
    return TessarinePalette::classic();
}

QCoro::Task<void> ThemePaletteNotifier::setPalette(TessarinePalette palette) {
    ++localChanges_;
    setState(palette);
    PreferenceStore& prefs = store(*this);
    prefs.setString(key(keys::kThemePaletteId), palette.id());
    if (TessarinePalette::isBuiltInId(palette.id())) {
        // A built-in palette is found by its id, so the cached custom one is no longer needed.
        prefs.remove(key(keys::kThemePaletteCustomJson));
    } else {
        // Registered at once so that a profile sync finds this palette before the scheme list is
        // loaded again. The whole palette is cached as well, which lets the next start show it
        // without the server.
        registered_.insert(palette.id(), palette);
        prefs.setString(key(keys::kThemePaletteCustomJson),
                        QString::fromStdString(tessarine_client::dumpJson(paletteToJson(palette))));
    }
    const auto [mirror, authorId] = mirrorOf(*this);
    if (!mirror || !authorId) co_return;
    try {
        co_await mirror->setThemePalette(*authorId, palette.id());
    } catch (...) {
        // Ignored: the local choice stands until the next profile load.
    }
}

void ThemePaletteNotifier::registerCustomPalettes(const std::vector<TessarinePalette>& palettes) {
    // Built afresh rather than merged, so schemes deleted on the server disappear from the
    // registered ones.
    QHash<QString, TessarinePalette> next;
    for (const auto& p : palettes) next.insert(p.id(), p);  // a later duplicate wins
    registered_ = std::move(next);
    const TessarinePalette current = state();
    if (TessarinePalette::isBuiltInId(current.id())) return;
    const auto it = registered_.constFind(current.id());
    // Updates the state only when the list holds a different object under the current id. The
    // store is not touched, so the cached JSON keeps its earlier version.
    if (it != registered_.constEnd() && !it->isSameObject(current)) setState(*it);
}

// A custom id is stored even when its palette is unknown here; the palette showing then stays.
// Registered palettes are asked before the cache because they come from the latest loaded list.
void ThemePaletteNotifier::syncFromProfile(const std::optional<QString>& paletteId) {
    PreferenceStore& prefs = store(*this);
    if (paletteId && !TessarinePalette::isBuiltInId(paletteId)) {
        prefs.setString(key(keys::kThemePaletteId), *paletteId);
        if (const auto it = registered_.constFind(*paletteId); it != registered_.constEnd()) setState(*it);
        else if (auto cached = cachedCustomPalette(*paletteId)) setState(*cached);
        return;
    }
    // Reached with no id or a built-in one. The id of the palette found is stored, so a profile
    // without a palette leaves classic's id behind. The cached custom JSON is kept.
    const TessarinePalette& palette = TessarinePalette::byId(paletteId);
    setState(palette);
    prefs.setString(key(keys::kThemePaletteId), palette.id());
}

const NotifierProvider<ThemePaletteNotifier> themePaletteProvider{"themePaletteProvider"};

// ---- UI scale ----

UiScale UiScaleNotifier::build() {
    if (const auto stored = store(*this).getString(key(keys::kUiScale))) return uiScaleById(*stored);
    return UiScale::normal;
}

// The scale stays on this device: it is neither mirrored nor counted as a local change.
void UiScaleNotifier::setScale(UiScale scale) {
    setState(scale);
    store(*this).setString(key(keys::kUiScale), uiScaleName(scale));
}

const NotifierProvider<UiScaleNotifier> uiScaleProvider{"uiScaleProvider"};

// ---- auto-save delay ----

int AutoSaveDelayNotifier::build() {
    // Limits the number to what an int holds before narrowing, so 5000000000 becomes INT_MAX
    // instead of wrapping. The 1 to 60 range is not applied here, as a synced delay is stored
    // unclamped.
    if (const auto stored = store(*this).getInt(key(keys::kAutoSaveDelaySeconds)))
        return static_cast<int>(std::clamp<qint64>(*stored, INT_MIN, INT_MAX));
    return kDefaultAutoSaveDelaySeconds;
}

QCoro::Task<void> AutoSaveDelayNotifier::setDelay(int seconds) {
    ++localChanges_;
    // 0 becomes 1 and 90 becomes 60. The clamped value is used for the state, the store and the
    // mirror, so the three agree.
    const int clamped = std::clamp(seconds, 1, 60);
    setState(clamped);
    store(*this).setInt(key(keys::kAutoSaveDelaySeconds), clamped);
    const auto [mirror, authorId] = mirrorOf(*this);
    if (!mirror || !authorId) co_return;
    try {
        co_await mirror->setAutoSaveDelay(*authorId, clamped);
    } catch (...) {
        // Ignored: the local choice stands until the next profile load.
    }
}

void AutoSaveDelayNotifier::syncFromProfile(int seconds) {
    setState(seconds);
    store(*this).setInt(key(keys::kAutoSaveDelaySeconds), seconds);
}

const NotifierProvider<AutoSaveDelayNotifier> autoSaveDelayProvider{"autoSaveDelayProvider"};

// ---- custom colour schemes ----

void CustomColorSchemesNotifier::setLoaded(std::vector<tessarine_client::CustomColorScheme> schemes) {
    // The palettes are built before the list is moved into the state, which leaves schemes without
    // usable contents.
    std::vector<TessarinePalette> palettes;
    palettes.reserve(schemes.size());
    for (const auto& s : schemes) palettes.push_back(paletteFromCustom(s));
    setState(std::move(schemes));
    // Comes after the new list is in place, so whoever reacts to a refreshed palette already sees
    // the matching schemes.
    ref().read(themePaletteProvider.notifier()).registerCustomPalettes(palettes);
}

const NotifierProvider<CustomColorSchemesNotifier> customColorSchemesProvider{"customColorSchemesProvider"};

// ---- profile ----

DisplayPreferenceChanges displayPreferenceChanges(ProviderContainer& container) {
    // The values fill the struct by position and are all ints, so their order must follow its
    // fields: accent, palette, delay.
    return {container.read(accentColorProvider.notifier()).localChanges(),
            container.read(themePaletteProvider.notifier()).localChanges(),
            container.read(autoSaveDelayProvider.notifier()).localChanges()};
}

void syncDisplayPreferencesFromProfile(ProviderContainer& container, const tessarine_client::AuthorProfile& profile,
                                       std::optional<DisplayPreferenceChanges> readFrom) {
    const DisplayPreferenceChanges now = displayPreferenceChanges(container);
    // True when the author has set this preference since the read began. With a count of 2 then
    // and 3 now the local value stays; with 2 and 2 the server's is taken. Without readFrom
    // nothing is held back.
    const auto keeps = [&](int DisplayPreferenceChanges::*field) { return readFrom && now.*field > (*readFrom).*field; };
    // A profile without an accent colour leaves the local one as it is.
    if (profile.accentColor && !keeps(&DisplayPreferenceChanges::accent))
        container.read(accentColorProvider.notifier())
            .syncFromProfile(colorFromArgb(static_cast<QRgb>(static_cast<quint32>(*profile.accentColor))));
    if (!keeps(&DisplayPreferenceChanges::palette)) {
        // Stays empty when the profile names no palette, and is passed on all the same, since that
        // selects classic.
        std::optional<QString> paletteId;
        if (profile.themePalette) paletteId = QString::fromStdString(*profile.themePalette);
        container.read(themePaletteProvider.notifier()).syncFromProfile(paletteId);
    }
    // The profile's 64-bit delay is limited to the range of an int before the cast, not to 1 to
    // 60.
    if (!keeps(&DisplayPreferenceChanges::autoSaveDelay))
        container.read(autoSaveDelayProvider.notifier())
            .syncFromProfile(static_cast<int>(std::clamp<std::int64_t>(profile.autoSaveDelaySeconds, INT_MIN, INT_MAX)));
}

}  // namespace tessarine_studio
