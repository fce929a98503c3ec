// The narrow-window switch, uploaded image addresses, capitalisation and grouped numbers.
#include "ui/utils/image_url.h"
#include "ui/utils/number_format.h"
#include "ui/utils/responsive.h"
#include "ui/utils/string_extension.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tessarine_studio;

TEST(Responsive, NarrowBelowSixHundredLogicalPixels) {
    struct Case {
        double width;
        bool mobile;
    };
    // The limit itself counts as wide: 599.5 is still narrow, 600 no longer is. NaN compares false
    // with every number, so an unknown width gets the wide layout.
    const Case cases[] = {{0, true},    {599, true},   {599.5, true},
                          {600, false}, {1440, false}, {std::numeric_limits<double>::quiet_NaN(), false}};
    for (const auto& c : cases) EXPECT_EQ(isMobileScreen(c.width), c.mobile) << c.width;
}

TEST(CoverImageUrl, FileNamesGoToTheImageServerAndAddressesStay) {
    struct Case {
        std::optional<QString> name;
        std::optional<QString> url;
    };
    const QString base = QString::fromLatin1(kImageServerBase);
    // A missing name and an empty one both give no address, rather than the bare folder on the
    // server.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("cover-12.png"), base + QStringLiteral("cover-12.png")},
        {QStringLiteral("https://cdn.example.org/c.png"), QStringLiteral("https://cdn.example.org/c.png")},
        {QStringLiteral("http://127.0.0.1/c.png"), QStringLiteral("http://127.0.0.1/c.png")},
        // The test is case-sensitive: this is a file name.
        {QStringLiteral("HTTP.png"), base + QStringLiteral("HTTP.png")},
    };
    // An empty base brings back the built-in one, so the table holds whatever base was set earlier
    // in the process.
    setImageServerBase(QString());
    for (const auto& c : cases)
        EXPECT_EQ(coverImageUrl(c.name), c.url) << c.name.value_or(QStringLiteral("<none>")).toStdString();
    EXPECT_TRUE(base.endsWith(QStringLiteral(":8082/images/uploads/covers/")));

    // Start-up names the server that stores the uploads; web addresses stay as they are.
    setImageServerBase(QStringLiteral("http://127.0.0.1:4711"));
    // The base is given without a closing slash and reads back with one, so that a name can be
    // appended directly.
    EXPECT_EQ(imageServerBase(), QStringLiteral("http://127.0.0.1:4711/"));
    EXPECT_EQ(coverImageUrl(QStringLiteral("files/7c9e")), QStringLiteral("http://127.0.0.1:4711/files/7c9e"));
    EXPECT_EQ(coverImageUrl(QStringLiteral("https://cdn.example.org/c.png")),
              QStringLiteral("https://cdn.example.org/c.png"));
    // The base outlives this test, so it is put back for whatever runs next in the same process.
    setImageServerBase(QString());
    EXPECT_EQ(imageServerBase(), base);
}

TEST(Capitalize, FirstUnitUpperRestLower) {
    struct Case {
        QString in;
        QString out;
    };
    // É shows that the change is not limited to ASCII. A digit has no upper case, so 1ST keeps its
    // 1 and still has the rest lower-cased.
    const Case cases[] = {
        {QStringLiteral("hELLO wORLD"), QStringLiteral("Hello world")},
        {QString(), QString()},
        {QStringLiteral("a"), QStringLiteral("A")},
        {QStringLiteral("ÉCOLE"), QStringLiteral("École")},
        {QStringLiteral("1ST"), QStringLiteral("1st")},
    };
    for (const auto& c : cases) EXPECT_EQ(capitalize(c.in), c.out) << c.in.toStdString();
}

TEST(NumberFormat, CommasBetweenGroupsOfThreeWhateverTheLocale) {
    struct Case {
        std::int64_t n;
        const char* text;
    };
    // The smallest 64-bit value has no positive counterpart, so a formatter that negates first
    // would overflow on it. 999 and 1,000 stand on either side of the first comma.
    const Case cases[] = {
        {0, "0"},
        {500, "500"},
        {999, "999"},
        {1000, "1,000"},
        {80000, "80,000"},
        {1234567, "1,234,567"},
        {std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807"},
        {-1234, "-1,234"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases) EXPECT_EQ(fmt(c.n), QString::fromLatin1(c.text)) << c.n;
}
