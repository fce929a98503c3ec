/*
 * Checks palettes as plain values, without a store or providers: the built-in table, lookup by id,
 * copying, the field table, and the conversions to JSON and to the server's scheme record. Colours
 * are 32-bit ARGB numbers, and much of the checking is about keeping the alpha byte and the
 * unsigned range intact. The round trips compare with sameColorsAs, which ignores id and name, so
 * those two are checked separately.
 */
#include "core/preferences/color_scheme_conversion.h"
#include "core/preferences/palette_color_fields.h"
#include "core/preferences/palette_json.h"
#include "core/preferences/tessarine_palette.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarine_studio {
namespace {

using tessarine_client::Json;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Plain strings let the matchers compare with literals and print readable failures.
std::vector<std::string> idsOf(const std::vector<TessarinePalette>& palettes) {
    std::vector<std::string> ids;
    for (const auto& p : palettes) ids.push_back(p.id().toStdString());
    return ids;
}

TEST(TessarinePalette, BuiltInsInPickerOrderWithNames) {
    const auto& all = TessarinePalette::builtIns();
    // ElementsAre fixes the number and the order, so adding or moving a built-in means changing
    // both lists here.
    EXPECT_THAT(idsOf(all), ElementsAre("classic", "warmGraphite", "sepiaStudy", "forestInk", "plumDusk"));
    std::vector<std::string> names;
    for (const auto& p : all) names.push_back(p.name().toStdString());
    EXPECT_THAT(names, ElementsAre("Classic", "Warm Graphite", "Sepia Study", "Forest Ink", "Plum Dusk"));
}

// One role of each palette from the table, plus the translucent gunmetal everywhere.
TEST(TessarinePalette, BuiltInColoursMatchTheTable) {
    struct Case {
        const char* id;
        PaletteRole role;
        QRgb argb;
    } cases[] = {
        {"classic", PaletteRole::inkBlack, 0xFF0A0B12},      {"classic", PaletteRole::info, 0xFF3B82F6},
        {"classic", PaletteRole::gunmetal, 0x22262A3C},      {"warmGraphite", PaletteRole::mist, 0xFFB0ABA2},
        {"warmGraphite", PaletteRole::gunmetal, 0x22303032}, {"sepiaStudy", PaletteRole::editorAlt, 0xFF221D16},
        {"sepiaStudy", PaletteRole::gunmetal, 0x22302A22},   {"forestInk", PaletteRole::midnight, 0xFF10231A},
        {"forestInk", PaletteRole::gunmetal, 0x22283022},    {"plumDusk", PaletteRole::storm, 0xFF33203E},
        {"plumDusk", PaletteRole::deepInk, 0xFF0A080D},      {"plumDusk", PaletteRole::gunmetal, 0x22302C39},
    };
    for (const auto& c : cases) {
        const auto& p = TessarinePalette::byId(QString::fromLatin1(c.id));
        EXPECT_EQ(p.argb(c.role), c.argb) << c.id << " " << paletteRoleName(c.role);
        // The top byte is the alpha: 0x22262A3C >> 24 is 0x22, or 34. This checks that the QColor
        // form keeps it as well as the raw number.
        EXPECT_EQ(p.color(c.role).alpha(), int(c.argb >> 24)) << c.id;
    }
    for (const auto& p : TessarinePalette::builtIns()) {
        for (PaletteRole role : paletteRoles()) {
            // Gunmetal is the one translucent role; the other roles must be fully opaque in each
            // built-in.
            if (role == PaletteRole::gunmetal) continue;
            EXPECT_EQ(p.color(role).alpha(), 255) << p.id().toStdString();
        }
    }
}

TEST(TessarinePalette, ByIdFallsBackToClassic) {
    // No id, a null string, a display name instead of an id, a custom palette's UUID and an id in
    // the wrong case. Matching is exact, so "plumdusk" does not find plumDusk.
    const std::optional<QString> cases[] = {std::nullopt, QString(), QStringLiteral("Classic"),
                                            QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301"),
                                            QStringLiteral("plumdusk")};
    for (const auto& id : cases) {
        EXPECT_TRUE(TessarinePalette::byId(id).isSameObject(TessarinePalette::classic()))
            << (id ? id->toStdString() : "<none>");
        // The fallback to classic is silent, so byId() alone cannot tell an unknown id from
        // "classic"; isBuiltInId() can.
        EXPECT_FALSE(TessarinePalette::isBuiltInId(id));
    }
    EXPECT_TRUE(TessarinePalette::isBuiltInId(QStringLiteral("forestInk")));
    EXPECT_EQ(TessarinePalette::byId(QStringLiteral("forestInk")).name(), QStringLiteral("Forest Ink"));
}

TEST(TessarinePalette, CopyWithKeepsWhatIsNotGiven) {
    const auto& classic = TessarinePalette::classic();
    const auto copy = classic.copyWith(
        {.id = QStringLiteral("mine"), .name = QStringLiteral("Mine"), .mist = QColor::fromRgba(0x80112233)});
    EXPECT_EQ(copy.id(), QStringLiteral("mine"));
    EXPECT_EQ(copy.name(), QStringLiteral("Mine"));
    EXPECT_EQ(copy.argb(PaletteRole::mist), 0x80112233u);
    EXPECT_EQ(copy.argb(PaletteRole::ink), classic.argb(PaletteRole::ink));
    EXPECT_FALSE(copy.isSameObject(classic));
    EXPECT_EQ(classic.argb(PaletteRole::mist), 0xFF9CA0C0u);  // the original is untouched
}

TEST(TessarinePalette, SameColorsAsIgnoresIdAndName) {
    const auto& classic = TessarinePalette::classic();
    const auto renamed = classic.copyWith({.id = QStringLiteral("x"), .name = QStringLiteral("X")});
    EXPECT_TRUE(classic.sameColorsAs(renamed));
    // Differs from classic's 0x22262A3C by a single step of alpha, so transparency counts as part
    // of the colour.
    const auto gunmetal = renamed.copyWith({.gunmetal = QColor::fromRgba(0x23262A3C)});
    EXPECT_FALSE(classic.sameColorsAs(gunmetal));
    EXPECT_FALSE(classic.sameColorsAs(TessarinePalette::byId(QStringLiteral("warmGraphite"))));
}

TEST(PaletteColorFields, TableOrderGroupsAndReadWrite) {
    const auto& fields = paletteColorFields();
    ASSERT_EQ(fields.size(), 17u);
    std::vector<std::string> labels;
    std::vector<std::string> groups;
    for (const auto& f : fields) {
        labels.push_back(f.label.toStdString());
        // A group is noted when it differs from the one before. Fields of a group must therefore
        // stay together: Text, Accent, Text would give three entries and fail the check below.
        if (groups.empty() || groups.back() != f.group.toStdString()) groups.push_back(f.group.toStdString());
    }
    EXPECT_THAT(labels,
                ElementsAre("Base", "Deep base", "Editor background", "Editor alternate", "Surface 1", "Surface 2",
                            "Surface 3", "Midnight", "Interface", "Interface secondary", "Gunmetal overlay", "Storm",
                            "Deep slate", "Ink", "Mist (text)", "Soft ink (muted text)", "Info"));
    EXPECT_THAT(groups, ElementsAre("Backgrounds", "Surfaces", "Structure", "Text", "Accent"));

    // Every field writes exactly its own role.
    const auto& classic = TessarinePalette::classic();
    std::vector<PaletteRole> seen;
    for (const auto& f : fields) {
        // The alpha 0x12 occurs in no classic colour, where gunmetal has 0x22 and the rest 0xFF.
        // The marker thus differs from whichever colour it replaces, and the count of differing
        // roles cannot miss it.
        const QColor marker = QColor::fromRgba(0x12345678);
        const auto changed = f.write(classic, marker);
        EXPECT_EQ(f.read(changed), marker) << f.label.toStdString();
        int differing = 0;
        // Each comparison adds 0 or 1. A field wired to a second role would give 2.
        for (PaletteRole role : paletteRoles()) differing += changed.argb(role) != classic.argb(role);
        EXPECT_EQ(differing, 1) << f.label.toStdString();
        seen.push_back(f.role);
    }
    // The table is in display order, so the roles are sorted before comparing. Equality then means
    // that each role has exactly one field, and it relies on paletteRoles() being in ascending
    // order.
    std::sort(seen.begin(), seen.end());
    EXPECT_THAT(seen, ElementsAreArray(paletteRoles()));
}

TEST(PaletteJson, ClassicHasNineteenKeysInOrderAndRoundTrips) {
    const auto& classic = TessarinePalette::classic();
    const Json json = paletteToJson(classic);
    std::vector<std::string> keys;
    // The expected order is not alphabetical, so the Json type has to keep the order of insertion.
    // The 19 keys are id, name and the 17 colours.
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    EXPECT_THAT(keys, ElementsAre("id", "name", "inkBlack", "deepInk", "surface1", "surface2", "surface3",
                                  "editorBackground", "editorAlt", "midnight", "interfaceBlue", "interfaceSecondary",
                                  "storm", "deepSlate", "mist", "ink", "softInk", "info", "gunmetal"));
    // 0xFF0A0B12 as an unsigned number: 4278190080 for the alpha plus 658194. A signed 32-bit
    // reading would be negative.
    EXPECT_EQ(json["inkBlack"].get<std::uint64_t>(), 4278848274u);
    EXPECT_EQ(tessarine_client::dumpJson(json).find("\"inkBlack\":4278848274") != std::string::npos, true);

    const auto back = paletteFromJson(tessarine_client::parseJson(tessarine_client::dumpJson(json)));
    EXPECT_TRUE(back.sameColorsAs(classic));
    EXPECT_EQ(back.id(), classic.id());
    EXPECT_EQ(back.name(), classic.name());
}

TEST(PaletteJson, MalformedInputRaises) {
    // Each object case below changes one thing in a copy of this valid palette, so a throw can be
    // put down to that one change.
    const Json good = paletteToJson(TessarinePalette::classic());
    struct Case {
        const char* what;
        Json json;
    };
    std::vector<Case> cases;
    {
        Json j = good;
        j.erase("gunmetal");
        cases.push_back({"missing gunmetal", j});
    }
    {
        Json j = good;
        j.erase("id");
        cases.push_back({"missing id", j});
    }
    {
        Json j = good;
        j["name"] = 3;
        cases.push_back({"name not a string", j});
    }
    {
        Json j = good;
        j["mist"] = "0xFF9CA0C0";
        cases.push_back({"colour as text", j});
    }
    {
        Json j = good;
        // A whole number in the right range, but stored as floating point; it is refused for its
        // type, not its value.
        j["mist"] = 4278848274.0;
        cases.push_back({"colour as a real number", j});
    }
    {
        Json j = good;
        j["ink"] = -1;
        cases.push_back({"negative colour", j});
    }
    {
        Json j = good;
        // One more than 0xFFFFFFFF. Cut down to 32 bits it would silently become 0, fully
        // transparent black.
        j["ink"] = 0x100000000ull;
        cases.push_back({"colour beyond 32 bits", j});
    }
    cases.push_back({"not an object", Json::array()});
    for (const auto& c : cases) EXPECT_THROW(paletteFromJson(c.json), PaletteFormatError) << c.what;
}

TEST(ColorSchemeConversion, TranslucentColoursSurviveJsonAndServerRecord) {
    // Info is given alpha 0x7F and gunmetal 0x22, so a conversion that forces colours opaque would
    // be caught on either.
    const auto custom =
        TessarinePalette::classic().copyWith({.id = QStringLiteral("9b2f1c1e-7d1a-4d0e-a4f1-3c2b1a0f9e8d"),
                                              .name = QStringLiteral("Night desk"),
                                              .info = QColor::fromRgba(0x7F00FF00),
                                              .gunmetal = QColor::fromRgba(0x22ABCDEF)});

    const auto viaJson = paletteFromJson(paletteToJson(custom));
    EXPECT_EQ(viaJson.argb(PaletteRole::gunmetal), 0x22ABCDEFu);
    EXPECT_TRUE(viaJson.sameColorsAs(custom));

    const auto author = tessarine_client::UuidValue::random();
    const auto schemeId = tessarine_client::UuidValue::parse("9b2f1c1e-7d1a-4d0e-a4f1-3c2b1a0f9e8d");
    const auto scheme = customFromPalette(custom, author, schemeId, true, QStringLiteral("Desk"));
    EXPECT_EQ(scheme.id, schemeId);
    EXPECT_EQ(scheme.authorId, author);
    EXPECT_TRUE(scheme.isPublic);
    EXPECT_EQ(scheme.name, "Desk");  // the given name, not the palette's
    EXPECT_EQ(scheme.gunmetal, 0x22ABCDEF);
    EXPECT_EQ(scheme.inkBlack, 4278848274);  // unsigned, never a negative 32-bit value
    // A freshly converted scheme names its author by id alone; the author record, the timestamps
    // and the usage count start out empty or zero.
    EXPECT_FALSE(scheme.author);
    EXPECT_EQ(scheme.usageCount, 0);
    EXPECT_FALSE(scheme.createdAt);
    EXPECT_FALSE(scheme.updatedAt);

    // The record's JSON keeps the values too.
    const auto decoded = tessarine_client::CustomColorScheme::fromJson(scheme.toJson());
    const auto back = paletteFromCustom(decoded);
    EXPECT_TRUE(back.sameColorsAs(custom));
    // The palette id is the scheme's UUID as text, in lower case and without braces. It equals the
    // original id here because the same UUID was passed in; the name "Night desk" does not survive
    // the trip.
    EXPECT_EQ(back.id(), QStringLiteral("9b2f1c1e-7d1a-4d0e-a4f1-3c2b1a0f9e8d"));
    EXPECT_EQ(back.name(), QStringLiteral("Desk"));
}

TEST(ColorSchemeConversion, NewSchemeGetsARandomId) {
    const auto author = tessarine_client::UuidValue::random();
    // Without a given id a new one is made for each call. The palette's own id cannot serve, as
    // "classic" is no UUID.
    const auto a = customFromPalette(TessarinePalette::classic(), author, std::nullopt, false, QStringLiteral("A"));
    const auto b = customFromPalette(TessarinePalette::classic(), author, std::nullopt, false, QStringLiteral("B"));
    EXPECT_FALSE(a.id.isNil());
    EXPECT_NE(a.id, b.id);
    // Beyond being different, the id must be marked as a random (version 4) UUID.
    EXPECT_EQ(a.id.toQUuid().version(), QUuid::Random);
}

}  // namespace
}  // namespace tessarine_studio
