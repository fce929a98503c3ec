// The settings page's rules that need no window: sizes, columns, accent presets, the keys card's
// status lines and model list, and colour texts.

#include "features/settings/api_keys_card.h"
#include "features/settings/appearance_pickers.h"
#include "features/settings/color_scheme_dialogs.h"
#include "features/settings/settings_theme.h"

#include "core/preferences/tessarine_palette.h"

#include <gtest/gtest.h>

namespace tessarine_studio {
namespace {

TEST(SettingsFormatSize, BytesKilobytesAndMegabytesAtTheirEdges) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0 B"},          {512, "512 B"},           {1023, "1023 B"},          {1024, "1.0 KB"},
        {1536, "1.5 KB"},    {1048575, "1024.0 KB"},   {1048576, "1.0 MB"},       {5 * 1048576 + 104858, "5.1 MB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(formatSize(bytes), QString::fromLatin1(text)) << bytes;
}

TEST(SettingsLayout, TwoColumnsFrom760PointsOneBelow) {
    EXPECT_EQ(SettingsResponsiveLayout::columnsFor(759), 1);
    EXPECT_EQ(SettingsResponsiveLayout::columnsFor(760), 2);
    EXPECT_EQ(SettingsResponsiveLayout::columnsFor(1280), 2);
    EXPECT_EQ(SettingsResponsiveLayout::columnsFor(0), 1);
}

TEST(SettingsAccent, PresetsMatchByTheirWholeArgbValue) {
    EXPECT_EQ(accentColorOptions().size(), 10u);
    EXPECT_EQ(accentPresetIndex(QColor::fromRgba(0xFF6366F1)), 0);
    EXPECT_EQ(accentPresetIndex(QColor::fromRgba(0xFFADB5BD)), 9);
    EXPECT_EQ(accentPresetIndex(QColor::fromRgba(0xFF123456)), std::nullopt);
    EXPECT_EQ(accentPresetIndex(QColor::fromRgba(0x806366F1)), std::nullopt);  // same colour, other opacity
    // Text on the accent: white on dark accents, black on light ones.
    EXPECT_EQ(onAccentColour(QColor::fromRgba(0xFF6366F1)), QColor(Qt::white));
    EXPECT_EQ(onAccentColour(QColor::fromRgba(0xFFADB5BD)), QColor(Qt::black));
    EXPECT_TRUE(settingsAccentStyleSheet(QColor::fromRgba(0xFFE09673)).contains(QStringLiteral("#e09673")));
}

TEST(SettingsSchemes, ColoursShowAsEightHexDigitsWithTheirOpacity) {
    EXPECT_EQ(argbHexText(TessarinePalette::classic().color(PaletteRole::gunmetal)), QStringLiteral("#22262A3C"));
    EXPECT_EQ(argbHexText(QColor::fromRgba(0xFF0A0B12)), QStringLiteral("#FF0A0B12"));
    EXPECT_EQ(argbHexText(QColor::fromRgba(0x00000000)), QStringLiteral("#00000000"));
}

ApiKeyStatus status(AiPlatform platform, bool enabled, std::optional<bool> valid, std::optional<std::string> hint,
                    std::optional<std::string> error = std::nullopt, std::optional<std::string> model = std::nullopt) {
    ApiKeyStatus s = standByStatus(platform);
    s.isConfigured = true;
    s.isEnabled = enabled;
    s.isValid = valid;
    s.keyHint = std::move(hint);
    s.lastError = std::move(error);
    s.model = std::move(model);
    return s;
}

TEST(SettingsKeys, TheKeyRowsStatusLine) {
    struct Case {
        ApiKeyStatus status;
        const char* text;
        QColor colour;
    };
    const AiPlatform p = AiPlatform::anthropic;
    const Case cases[] = {
        {standByStatus(p), "Not added", kKeyGrey},
        {status(p, true, std::nullopt, "abcd"), "Not verified  ·  ••••abcd", kKeyGrey},
        {status(p, true, true, "abcd"), "Verified  ·  ••••abcd", kKeyGreen},
        {status(p, true, false, "abcd", "quota"), "Invalid — quota  ·  ••••abcd", kKeyRed},
        {status(p, true, false, "abcd", ""), "Invalid key  ·  ••••abcd", kKeyRed},
        {status(p, false, false, "abcd", "quota"), "Disabled  ·  ••••abcd", kKeyGrey},
        {status(p, true, true, std::nullopt), "Verified  ·  ••••", kKeyGreen},
    };
    for (const auto& c : cases) {
        const auto line = keyStatusLine(c.status);
        EXPECT_EQ(line.text, QString::fromUtf8(c.text));
        EXPECT_EQ(line.colour, c.colour) << c.text;
    }
    EXPECT_TRUE(keyStatusLine(standByStatus(p)).icon.isEmpty());
    EXPECT_FALSE(keyStatusLine(status(p, true, true, "abcd")).icon.isEmpty());
}

TEST(SettingsKeys, TheConnectionRowsStatusLine) {
    const AiPlatform p = AiPlatform::ollama;
    const std::pair<ApiKeyStatus, const char*> cases[] = {
        {standByStatus(p), "Not connected"},
        {status(p, true, std::nullopt, std::nullopt, std::nullopt, "llama3"), "Not checked  ·  llama3"},
        {status(p, true, true, std::nullopt, std::nullopt, "llama3"), "Connected  ·  llama3"},
        {status(p, true, false, std::nullopt, "HTTP 500", "llama3"), "Unreachable — HTTP 500  ·  llama3"},
        {status(p, true, false, std::nullopt, std::nullopt, std::nullopt), "Unreachable  ·  no model"},
        {status(p, false, true, std::nullopt, std::nullopt, "llama3"), "Disabled  ·  llama3"},
    };
    for (const auto& [s, text] : cases) EXPECT_EQ(connectionStatusLine(s).text, QString::fromUtf8(text));
}

TEST(SettingsKeys, StandByStatusAndDefaultAddresses) {
    const auto s = standByStatus(AiPlatform::lmStudio);
    EXPECT_EQ(s.platform, AiPlatform::lmStudio);
    EXPECT_FALSE(s.isConfigured);
    EXPECT_FALSE(s.isEnabled);
    EXPECT_FALSE(s.serverReachable);
    EXPECT_FALSE(s.isValid || s.keyHint || s.baseUrl || s.model || s.lastError || s.lastVerifiedAt);
    EXPECT_EQ(defaultLocalAddress(AiPlatform::ollama), QStringLiteral("http://localhost:11434"));
    EXPECT_EQ(defaultLocalAddress(AiPlatform::lmStudio), QStringLiteral("http://localhost:1234"));
}

TEST(SettingsKeys, ModelItemsKeepTheListedOnesThenTheSelectedOne) {
    using L = QStringList;
    EXPECT_EQ(modelItems({}, {}), L{});
    EXPECT_EQ(modelItems({}, QStringLiteral("old")), L{QStringLiteral("old")});
    EXPECT_EQ(modelItems({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("b")),
              (L{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(modelItems({QStringLiteral("a"), QStringLiteral("a")}, QStringLiteral("gone")),
              (L{QStringLiteral("a"), QStringLiteral("gone")}));
}

}  // namespace
}  // namespace tessarine_studio
