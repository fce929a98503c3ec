#include "l10n/rich_localizations.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace rich_text_editor;

namespace {

QString classFor(const QString& locale) { return lookupRichLocalizations(RichLocale::parse(locale))->className(); }

}  // namespace

TEST(RichLocalizationsTest, LocalesPickTheirClass) {
    struct Case {
        const char* locale;
        const char* className;
    };
    const Case cases[] = {
        {"en_US", "RichLocalizationsEnUs"},
        {"en-US", "RichLocalizationsEnUs"},
        {"en_US.UTF-8", "RichLocalizationsEnUs"},
        {"en", "RichLocalizationsEn"},
        {"en_GB", "RichLocalizationsEn"},
        {"en_AU", "RichLocalizationsEn"},
        {"zh", "RichLocalizationsZh"},
        {"zh_CN", "RichLocalizationsZhCn"},
        {"zh_HK", "RichLocalizationsZhHk"},
        {"zh_TW", "RichLocalizationsZhTw"},
        {"zh_SG", "RichLocalizationsZh"},
        {"zh_Hant", "RichLocalizationsZh"},
        {"pt_PT", "RichLocalizationsPt"},
        {"pt_BR", "RichLocalizationsPtBr"},
        {"ro_RO", "RichLocalizationsRoRo"},
        {"ro_MD", "RichLocalizationsRo"},
        {"ku_CKB", "RichLocalizationsKuCkb"},
        {"ku_IQ", "RichLocalizationsKu"},
        {"iw", "RichLocalizationsHe"},
        {"in", "RichLocalizationsId"},
        {"mo", "RichLocalizationsRo"},
        {"ji_US", nullptr},
        {"de_DD", "RichLocalizationsDe"},
        {"de_DE.UTF-8", "RichLocalizationsDe"},
        {"fy", nullptr},
        {"et", nullptr},
    };
    for (const Case& c : cases) {
        const RichLocale locale = RichLocale::parse(QString::fromLatin1(c.locale));
        EXPECT_EQ(richLocalizationsDelegate().isSupported(locale), c.className != nullptr) << c.locale;
        if (c.className) {
            EXPECT_EQ(classFor(QString::fromLatin1(c.locale)), QString::fromLatin1(c.className)) << c.locale;
        }
    }
}

TEST(RichLocalizationsTest, DeprecatedCodesAreCanonical) {
    EXPECT_EQ(RichLocale::parse(QStringLiteral("iw_IL")).toString(), QStringLiteral("he_IL"));
    EXPECT_EQ(RichLocale::parse(QStringLiteral("jw")).toString(), QStringLiteral("jv"));
    EXPECT_EQ(RichLocale::parse(QStringLiteral("my_BU")).toString(), QStringLiteral("my_MM"));
    EXPECT_EQ(RichLocale::parse(QStringLiteral("fr_FX")).toString(), QStringLiteral("fr_FR"));
    EXPECT_EQ(RichLocale::parse(QStringLiteral("pt_TP")).toString(), QStringLiteral("pt_TL"));
    EXPECT_EQ(RichLocale::parse(QStringLiteral("ar_YD")).toString(), QStringLiteral("ar_YE"));
    EXPECT_EQ(RichLocale::parse(QStringLiteral("fr_ZR")).toString(), QStringLiteral("fr_CD"));
    EXPECT_EQ(RichLocale::parse(QStringLiteral("ku_ckb")).toString(), QStringLiteral("ku_CKB"));
    EXPECT_EQ(RichLocale::parse(QStringLiteral("zh-hant-tw")).toString(), QStringLiteral("zh_Hant_TW"));
}

TEST(RichLocalizationsTest, EnglishTextsAndTheUnitedStatesJustify) {
    const auto us = lookupRichLocalizations(RichLocale(QStringLiteral("en"), QStringLiteral("US")));
    const auto gb = lookupRichLocalizations(RichLocale(QStringLiteral("en"), QStringLiteral("GB")));
    EXPECT_EQ(us->alignJustify(), QStringLiteral("Justify text"));
    EXPECT_EQ(gb->alignJustify(), QStringLiteral("Align justify"));
    EXPECT_EQ(us->ok(), QStringLiteral("Ok"));
    EXPECT_EQ(us->selectColor(), QStringLiteral("Select Color"));
    EXPECT_EQ(us->pleaseEnterTheLinkURL(),
              QStringLiteral("Please enter the link URL (e.g., 'https://www.example.com')"));
    int differing = 0;
    for (std::string_view key : RichLocalizations::keys()) differing += us->message(key) != gb->message(key);
    EXPECT_EQ(differing, 1);
}

TEST(RichLocalizationsTest, EveryTableAnswersEveryKey) {
    ASSERT_EQ(RichLocalizations::keys().size(), 61u);
    const char* tables[] = {"am", "ar", "bg", "bn",    "bs",     "ca",    "cs",    "da",    "de",    "el",   "en",
                            "es", "fa", "fi", "fr",    "gu",     "he",    "hi",    "hr",    "hu",    "id",   "it",
                            "ja", "km", "ko", "ku",    "mk",     "mn",    "ms",    "ne",    "nl",    "no",   "pl",
                            "pt", "ro", "ru", "sk",    "sr",     "sv",    "sw",    "th",    "tk",    "tr",   "uk",
                            "ur", "vi", "zh", "en_US", "ku_CKB", "pt_BR", "ro_RO", "zh_CN", "zh_HK", "zh_TW"};
    ASSERT_EQ(std::size(tables), 54u);
    for (const char* table : tables) {
        const auto texts = lookupRichLocalizations(RichLocale::parse(QString::fromLatin1(table)));
        for (std::string_view key : RichLocalizations::keys()) {
            EXPECT_FALSE(texts->message(key).isEmpty()) << table << " " << key;
        }
    }
    EXPECT_THROW(lookupRichLocalizations(RichLocale(QStringLiteral("en")))->message("noSuchKey"),
                 std::invalid_argument);
}

TEST(RichLocalizationsTest, RegionalTablesShareTheirLanguagesTexts) {
    const auto texts = [](const char* locale) {
        return lookupRichLocalizations(RichLocale::parse(QString::fromLatin1(locale)));
    };
    for (auto [a, b] : {std::pair{"zh_HK", "zh_TW"}, {"ku_CKB", "ku"}, {"ro_RO", "ro"}, {"zh_CN", "zh"}}) {
        for (std::string_view key : RichLocalizations::keys())
            EXPECT_EQ(texts(a)->message(key), texts(b)->message(key)) << a << b << key;
    }
}

TEST(RichLocalizationsTest, LoadMakesANewObjectAndRefusesAtOnce) {
    const RichLocalizationsDelegate& delegate = richLocalizationsDelegate();
    const auto a = delegate.load(RichLocale(QStringLiteral("de")));
    const auto b = delegate.load(RichLocale(QStringLiteral("de")));
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->bold(), b->bold());
    EXPECT_FALSE(delegate.shouldReload(delegate));
    try {
        delegate.load(RichLocale(QStringLiteral("fy"), QStringLiteral("NL")));
        FAIL() << "fy_NL loaded";
    } catch (const RichLocalizationsLoadError& e) {
        EXPECT_NE(std::string(e.what()).find("RichLocalizations.delegate failed to load unsupported locale \"fy_NL\"."),
                  std::string::npos)
            << e.what();
    }
}

TEST(RichLocalizationsTest, ControlsFindTheNearestInstalledLocalisation) {
    QWidget window;
    QWidget panel(&window);
    QWidget control(&panel);
    EXPECT_EQ(RichLocalizations::of(&control), nullptr);
    try {
        loc(&control);
        FAIL() << "no localisation, yet loc() answered";
    } catch (const MissingRichLocalizationException& e) {
        const QStringList lines = MissingRichLocalizationException::message().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines[0], QStringLiteral("RichLocalizations instance is required and could not found."));
        EXPECT_EQ(lines[2], QStringLiteral("If the issue continues, consider reporting a bug."));
        EXPECT_TRUE(std::string(e.what()).starts_with("UnimplementedError: RichLocalizations instance"));
    }
    EXPECT_TRUE(installRichLocalizations(&window, RichLocale(QStringLiteral("en"), QStringLiteral("US"))));
    EXPECT_EQ(loc(&control).alignJustify(), QStringLiteral("Justify text"));
    EXPECT_TRUE(installRichLocalizations(&panel, RichLocale(QStringLiteral("en"), QStringLiteral("GB"))));
    EXPECT_EQ(loc(&control).alignJustify(), QStringLiteral("Align justify"));
    // A refused locale installs nothing: the nearer widget keeps asking further up.
    QWidget other;
    EXPECT_FALSE(installRichLocalizations(&other, RichLocale(QStringLiteral("et"))));
    EXPECT_THROW(loc(&other), MissingRichLocalizationException);
}
