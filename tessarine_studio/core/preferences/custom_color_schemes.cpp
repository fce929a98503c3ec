// The writes of the author's custom colour schemes: each goes to the server, then the whole list
// is loaded again, so the list never holds a guessed record.

#include "core/preferences/color_scheme_conversion.h"
#include "core/preferences/display_preferences.h"
#include "core/providers/client_provider.h"
#include "core/providers/current_author.h"

#include "protocol/client.h"
#include "protocol/definitions/author_profile.h"

#include <stdexcept>

namespace tessarine_studio {

using tessarine_client::CustomColorScheme;
using tessarine_client::UuidValue;

namespace {

// The writes call this before anything else, so without an author they fail with nothing sent. The
// id is returned by value and does not depend on the profile pointer staying valid.
UuidValue schemesAuthor() {
    const auto* profile = currentAuthor();
    if (!profile) throw std::runtime_error("Not signed in.");
    return profile->id;
}

}  // namespace

QCoro::Task<void> CustomColorSchemesNotifier::load() {
    const auto* profile = currentAuthor();
    if (!profile) co_return;
    const auto authorId = profile->id;
    // A local copy, so that after a wait the mounted check does not go through this notifier,
    // which may be gone by then.
    const Ref ref = this->ref();
    try {
        auto client = ref.read(clientProvider);
        auto schemes = co_await client->colorScheme.listMySchemes(authorId);
        if (!ref.mounted()) co_return;
        setLoaded(std::vector<CustomColorScheme>(schemes.begin(), schemes.end()));
    } catch (...) {
        // The theme picker keeps the cards it has.
    }
}

QCoro::Task<CustomColorScheme> CustomColorSchemesNotifier::save(TessarinePalette palette, std::optional<UuidValue> id,
                                                                bool isPublic, QString name) {
    const auto authorId = schemesAuthor();
    const Ref ref = this->ref();
    auto client = ref.read(clientProvider);
    const CustomColorScheme scheme = customFromPalette(palette, authorId, id, isPublic, name);
    auto stored = co_await client->colorScheme.saveScheme(authorId, scheme);
    // The server already holds the write, so the caller gets the stored record even when the
    // notifier is gone.
    if (!ref.mounted()) co_return stored;
    // load() swallows its own failures, so a failed reload does not make a successful save look
    // failed.
    co_await load();
    // Checked again because load() waits as well.
    if (!ref.mounted()) co_return stored;
    auto& palettes = ref.read(themePaletteProvider.notifier());
    // The reload may already have refreshed the palette in memory, but only setPalette also
    // rewrites the copy cached on the device and mirrors the id.
    if (ref.read(themePaletteProvider).id() == QString::fromStdString(stored.id.toString()))
        co_await palettes.setPalette(paletteFromCustom(stored));
    co_return stored;
}

QCoro::Task<CustomColorScheme> CustomColorSchemesNotifier::saveCopy(UuidValue sourceSchemeId) {
    const auto authorId = schemesAuthor();
    const Ref ref = this->ref();
    auto client = ref.read(clientProvider);
    auto copy = co_await client->colorScheme.saveCopy(authorId, sourceSchemeId);
    if (ref.mounted()) co_await load();
    co_return copy;
}

QCoro::Task<void> CustomColorSchemesNotifier::remove(UuidValue schemeId) {
    const auto authorId = schemesAuthor();
    const Ref ref = this->ref();
    auto client = ref.read(clientProvider);
    // When the deleted scheme is the one in use, the reload finds no match for its id and leaves
    // the current palette showing.
    co_await client->colorScheme.deleteScheme(authorId, schemeId);
    if (ref.mounted()) co_await load();
}

}  // namespace tessarine_studio
