// The writes of the author's colour schemes, and the editors' display options on this device.

#include "core/providers/tests/studio_test_support.h"

#include "core/preferences/color_scheme_conversion.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/editor_display_options.h"
#include "core/providers/current_author.h"

#include "protocol/definitions/author_profile.h"

#include <gtest/gtest.h>

namespace {

using namespace tessarine_studio;
using namespace tessarine_studio::testing;
using tessarine_client::CustomColorScheme;
using tessarine_client::UuidValue;

// Fixed ids let the prepared replies and the calls under test name the same author and scheme.
const UuidValue kAuthor = UuidValue::parse("a0000000-0000-4000-8000-0000000000bb");
const UuidValue kScheme = UuidValue::parse("c0000000-0000-4000-8000-0000000000cc");

class CustomColorSchemesTest : public StudioFixture {
protected:
    CustomColorSchemesNotifier& notifier() { return container().read(customColorSchemesProvider.notifier()); }
    // Writes need a current author, so a test that expects them to succeed calls this after start.
    void signIn() {
        tessarine_client::AuthorProfile profile;
        profile.id = kAuthor;
        setCurrentAuthor(profile);
    }
    // Classic with only inkBlack replaced, under a fixed scheme id: two results with different
    // bases stand for two states of one scheme.
    static CustomColorScheme night(QRgb base) {
        const TessarinePalette palette =
            TessarinePalette::classic().withColor(PaletteRole::inkBlack, QColor::fromRgba(base));
        return customFromPalette(palette, kAuthor, kScheme, true, QStringLiteral("Night"));
    }
};

TEST_F(CustomColorSchemesTest, WritesWithoutAnAuthorFailAndSendNothing) {
    start();
    EXPECT_EQ(finish(notifier().save(TessarinePalette::classic(), std::nullopt, false, QStringLiteral("x"))).message(),
              "Not signed in.");
    EXPECT_EQ(finish(notifier().saveCopy(kScheme)).message(), "Not signed in.");
    EXPECT_EQ(finishVoid(notifier().remove(kScheme)).message(), "Not signed in.");
    // Shows that the refusal happens before anything is sent, rather than coming back from the
    // server.
    EXPECT_TRUE(server.peer.requests().empty());
}

TEST_F(CustomColorSchemesTest, SavingTheSchemeInUseRecoloursTheStudio) {
    start();
    signIn();
    // Both replies are set before the call: one for the save itself, one for the list as it stands
    // afterwards.
    server.onJson("colorScheme.saveScheme", night(0xFF101010).toJson());
    server.onJson("colorScheme.listMySchemes", jsonList(std::vector<CustomColorScheme>{night(0xFF101010)}));
    const auto created = finish(notifier().save(TessarinePalette::classic(), std::nullopt, true, QStringLiteral("Night")));
    // ASSERT ends the test here, since the later steps build on this save.
    ASSERT_FALSE(created.error) << created.message();
    ASSERT_EQ(container().read(customColorSchemesProvider).size(), 1u);
    // Not in use: the studio keeps its palette.
    EXPECT_EQ(container().read(themePaletteProvider).id(), QStringLiteral("classic"));

    // Puts the scheme in use. Without this step the next save would again concern a scheme not in
    // use, and the studio would keep its palette.
    finishVoid(container().read(themePaletteProvider.notifier()).setPalette(paletteFromCustom(night(0xFF101010))));
    server.onJson("colorScheme.saveScheme", night(0xFF202020).toJson());
    server.onJson("colorScheme.listMySchemes", jsonList(std::vector<CustomColorScheme>{night(0xFF202020)}));
    const auto edited = finish(notifier().save(paletteFromCustom(night(0xFF202020)), kScheme, true, QStringLiteral("Night")));
    ASSERT_FALSE(edited.error) << edited.message();
    // The palette set above had 0xFF101010, so 0xFF202020 can only have come from the edit.
    EXPECT_EQ(container().read(themePaletteProvider).color(PaletteRole::inkBlack), QColor::fromRgba(0xFF202020));

    // A failed delete passes to the caller and keeps the list.
    server.on("colorScheme.deleteScheme", R"({"message":"boom"})", 500);
    EXPECT_TRUE(finishVoid(notifier().remove(kScheme)).error);
    EXPECT_EQ(container().read(customColorSchemesProvider).size(), 1u);
    // The same delete now succeeds and the list reply is empty, so the list shrinks only after the
    // server has agreed.
    server.onJson("colorScheme.deleteScheme", nullptr);
    server.onJson("colorScheme.listMySchemes", Json::array());
    EXPECT_FALSE(finishVoid(notifier().remove(kScheme)).error);
    EXPECT_TRUE(container().read(customColorSchemesProvider).empty());
}

TEST_F(CustomColorSchemesTest, SpellUnderlinesStartOnAndFollowTheStoredChoice) {
    start();
    EXPECT_TRUE(container().read(spellUnderlinesProvider));
    container().read(spellUnderlinesProvider.notifier()).setEnabled(false);
    EXPECT_FALSE(container().read(spellUnderlinesProvider));
    // Reads the preference directly, past the notifier. An absent key would give an empty
    // optional, which does not equal false, so this also fails when nothing was stored.
    EXPECT_EQ(prefs.getBool(QString::fromLatin1(kSpellUnderlinesEnabledKey)), false);
}

}  // namespace
