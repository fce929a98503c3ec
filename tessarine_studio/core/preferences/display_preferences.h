#pragma once

// The author's display preferences on this device: accent colour, palette, interface scale,
// auto-save delay and the custom colour schemes. Each is stored
// locally first; accent, palette and delay are then mirrored to the author's profile on the
// server, whose values replace the local ones each time the profile loads.

#include "core/preferences/tessarine_palette.h"
#include "core/preferences/ui_scale.h"

#include "core/state/provider.h"

#include "protocol/definitions/custom_colour_schemes.h"
#include "protocol/uuid_value.h"

#include <QColor>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace tessarine_client {
struct AuthorProfile;
}

namespace tessarine_studio {

class PreferenceStore;

namespace preference_keys {
inline constexpr const char* kAccentColor = "accent_color_value";
inline constexpr const char* kThemePaletteId = "theme_palette_id";
inline constexpr const char* kThemePaletteCustomJson = "theme_palette_custom_json";
inline constexpr const char* kAutoSaveDelaySeconds = "auto_save_delay_seconds";
inline constexpr const char* kUiScale = "ui_scale";
}  // namespace preference_keys

inline constexpr QRgb kDefaultAccentColor = 0xFF6366F1;
inline constexpr int kDefaultAutoSaveDelaySeconds = 2;

// The local preference store. The default is the studio's file in the user's config folder;
// tests override it with a store on a temporary file.
extern const Provider<PreferenceStore*> preferenceStoreProvider;

// The author endpoint calls that mirror preferences to the profile, and who is signed in. The
// bootstrap provides it over the server client and the app context; without one (the default)
// nobody counts as signed in and nothing is mirrored.
class DisplayPreferenceMirror {
public:
    virtual ~DisplayPreferenceMirror() = default;
    // The signed-in author's profile id; none when signed out.
    virtual std::optional<tessarine_client::UuidValue> signedInAuthorId() const = 0;
    virtual QCoro::Task<void> setAccentColor(tessarine_client::UuidValue authorId, qint64 colorValue) = 0;
    virtual QCoro::Task<void> setThemePalette(tessarine_client::UuidValue authorId, QString paletteId) = 0;
    virtual QCoro::Task<void> setAutoSaveDelay(tessarine_client::UuidValue authorId, int delaySeconds) = 0;
};
extern const Provider<DisplayPreferenceMirror*> displayPreferenceMirrorProvider;

class AccentColorNotifier : public Notifier<QColor> {
public:
    QColor build() override;
    // Sets and stores the colour, then mirrors it when signed in; a failed mirror is ignored.
    QCoro::Task<void> setColor(QColor color);
    // The profile's colour: set and stored, not sent back.
    void syncFromProfile(const QColor& color);
    // How many times the author has set the colour here (see syncDisplayPreferencesFromProfile).
    int localChanges() const { return localChanges_; }

private:
    int localChanges_ = 0;
};
extern const NotifierProvider<AccentColorNotifier> accentColorProvider;

class ThemePaletteNotifier : public Notifier<TessarinePalette> {
public:
    TessarinePalette build() override;
    QCoro::Task<void> setPalette(TessarinePalette palette);
    // Replaces the registered custom palettes (a later duplicate id wins) and refreshes the
    // current palette when it is a custom one that the list holds in another version.
    void registerCustomPalettes(const std::vector<TessarinePalette>& palettes);
    // The profile's palette id (none selects classic).
    void syncFromProfile(const std::optional<QString>& paletteId);

    const QHash<QString, TessarinePalette>& registeredCustomPalettes() const { return registered_; }
    int localChanges() const { return localChanges_; }

private:
    std::optional<TessarinePalette> cachedCustomPalette(const QString& id) const;
    QHash<QString, TessarinePalette> registered_;
    int localChanges_ = 0;
};
extern const NotifierProvider<ThemePaletteNotifier> themePaletteProvider;

class UiScaleNotifier : public Notifier<UiScale> {
public:
    UiScale build() override;
    void setScale(UiScale scale);
};
extern const NotifierProvider<UiScaleNotifier> uiScaleProvider;

class AutoSaveDelayNotifier : public Notifier<int> {
public:
    int build() override;
    // Clamped to 1..60 seconds.
    QCoro::Task<void> setDelay(int seconds);
    // Stored as the server has it, without clamping.
    void syncFromProfile(int seconds);
    int localChanges() const { return localChanges_; }

private:
    int localChanges_ = 0;
};
extern const NotifierProvider<AutoSaveDelayNotifier> autoSaveDelayProvider;

// The author's custom colour schemes (empty at first).
class CustomColorSchemesNotifier : public Notifier<std::vector<tessarine_client::CustomColorScheme>> {
public:
    std::vector<tessarine_client::CustomColorScheme> build() override { return {}; }
    // Takes a freshly loaded scheme list: makes it the value and registers its palettes with
    // the palette notifier.
    void setLoaded(std::vector<tessarine_client::CustomColorScheme> schemes);
    // Loads the signed-in author's schemes; nothing without one, and a failure keeps the list.
    QCoro::Task<void> load();
    // Writes through the server, then loads the list again. A server failure passes to the caller
    // and reloads nothing; without a signed-in author each fails with "Not signed in." and sends
    // nothing. Saving the scheme in use applies its stored copy.
    QCoro::Task<tessarine_client::CustomColorScheme> save(TessarinePalette palette,
                                                          std::optional<tessarine_client::UuidValue> id,
                                                          bool isPublic, QString name);
    QCoro::Task<tessarine_client::CustomColorScheme> saveCopy(tessarine_client::UuidValue sourceSchemeId);
    QCoro::Task<void> remove(tessarine_client::UuidValue schemeId);
};
extern const NotifierProvider<CustomColorSchemesNotifier> customColorSchemesProvider;

// How many times the author has set each preference in this container.
struct DisplayPreferenceChanges {
    int accent = 0;
    int palette = 0;
    int autoSaveDelay = 0;
};
DisplayPreferenceChanges displayPreferenceChanges(ProviderContainer& container);

// What a loaded author profile does to the preferences: accent (when the profile has one),
// palette (also when it has none) and auto-save delay take the server's values. With
// `readFrom`, the changes counted when the profile's read set out: a preference the author set
// since keeps its value, as the profile was read before that choice reached the server.
void syncDisplayPreferencesFromProfile(ProviderContainer& container, const tessarine_client::AuthorProfile& profile,
                                       std::optional<DisplayPreferenceChanges> readFrom = std::nullopt);

}  // namespace tessarine_studio
