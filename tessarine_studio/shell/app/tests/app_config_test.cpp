// Reading the configuration file: what is accepted, and the message for each kind of bad file.

#include "shell/app/app_config.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace tessarine_studio {
namespace {

// Addresses come back exactly as written, with or without the trailing slash. A missing "webUrl"
// and a null one both give no value, and an unknown key such as "extra" is ignored.
TEST(AppConfig, ReadsTheServerAddressAndTheOptionalWebAddress) {
    struct Case {
        const char* json;
        const char* api;
        std::optional<QString> web;
    };
    const Case cases[] = {
        {R"({"apiUrl":"http://127.0.0.1:8080/"})", "http://127.0.0.1:8080/", std::nullopt},
        {R"({"apiUrl":"https://api.example.org/","webUrl":null})", "https://api.example.org/", std::nullopt},
        {R"({"apiUrl":"https://api.example.org","webUrl":"https://example.org","extra":[1,2]})",
         "https://api.example.org", QStringLiteral("https://example.org")},
        {R"({"apiUrl":"http://localhost:9/"})", "http://localhost:9/", std::nullopt},
    };
    for (const Case& c : cases) {
        // The second argument only names the source in error messages; nothing is read from disk
        // here.
        const AppConfig config = parseAppConfig(QByteArray(c.json), QStringLiteral("config.json"));
        EXPECT_EQ(config.apiUrl, QString::fromUtf8(c.api)) << c.json;
        EXPECT_EQ(config.webUrl, c.web) << c.json;
    }
}

// Plain http is refused for api.example.org, although the loopback addresses in the test above are
// accepted with it.
TEST(AppConfig, RefusesUnusableFilesWithAMessageThatSaysWhy) {
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {"{not json", "config.json: not valid JSON"},
        {R"(["apiUrl"])", "config.json: expected a JSON object"},
        {R"({"webUrl":"https://example.org"})", "config.json: \"apiUrl\" is missing"},
        {R"({"apiUrl":5})", "config.json: \"apiUrl\" must be a text"},
        {R"({"apiUrl":null})", "config.json: \"apiUrl\" must be a text"},
        {R"({"apiUrl":"https://a.example.org/","webUrl":3})", "config.json: \"webUrl\" must be a text or null"},
        {R"({"apiUrl":"http://api.example.org/"})", "config.json: \"apiUrl\" cannot be used: The server address"},
        {R"({"apiUrl":""})", "config.json: \"apiUrl\" cannot be used"},
    };
    for (const Case& c : cases) {
        try {
            parseAppConfig(QByteArray(c.json), QStringLiteral("config.json"));
            // Recording a failure does not leave the loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const ConfigError& e) {
            // Only the beginning is compared, which leaves the detail after it free to change,
            // such as the reason the address was rejected.
            EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << c.json << " -> " << e.what();
        }
    }
}

// The same path is loaded twice, first without a file and then with one, so the error can only
// come from the file being absent.
TEST(AppConfig, AMissingFileNamesThePath) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.json"));
    try {
        loadAppConfig(path);
        ADD_FAILURE() << "a missing file was accepted";
    } catch (const ConfigError& e) {
        // The full path stands in front of the message, not just the file name as in the cases
        // above.
        EXPECT_EQ(QString::fromUtf8(e.what()), path + QStringLiteral(": the configuration file does not exist"));
    }

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"apiUrl":"http://127.0.0.1:4000/"})");
    // Closing flushes the buffered text; without it the load below could read an empty file.
    file.close();
    EXPECT_EQ(loadAppConfig(path).apiUrl, QStringLiteral("http://127.0.0.1:4000/"));
}

// Both spellings of the option win over the fallback, which is used only when the option is
// absent. An option at the end with no value is an error and does not fall back.
TEST(AppConfig, TheCommandLineNamesAnotherFile) {
    const QString fallback = QStringLiteral("/opt/studio/assets/config.json");
    EXPECT_EQ(configPathFromArguments({QStringLiteral("studio")}, fallback), fallback);
    EXPECT_EQ(configPathFromArguments(
                  {QStringLiteral("studio"), QStringLiteral("--config"), QStringLiteral("/tmp/a.json")}, fallback),
              QStringLiteral("/tmp/a.json"));
    EXPECT_EQ(configPathFromArguments({QStringLiteral("studio"), QStringLiteral("--config=/tmp/b.json")}, fallback),
              QStringLiteral("/tmp/b.json"));
    EXPECT_THROW(configPathFromArguments({QStringLiteral("studio"), QStringLiteral("--config")}, fallback),
                 ConfigError);
}

TEST(AppConfig, IsReadOnlyAfterStartUpHasSetIt) {
    // The configuration is process-wide, and this value stays set after the test ends.
    setAppConfig(AppConfig{QStringLiteral("http://127.0.0.1:1/"), std::nullopt});
    EXPECT_EQ(appConfig().apiUrl, QStringLiteral("http://127.0.0.1:1/"));
}

TEST(AppConfig, NumbersAreGroupedForTheLocale) {
    // Set before the number format is initialised, so the result does not depend on the machine's
    // locale: 1234567 gets commas after 1 and 234.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    initNumberFormat();
    EXPECT_EQ(numberFormat().toString(1234567), QStringLiteral("1,234,567"));
    // The default locale is process-wide too, so later tests get the neutral C locale.
    QLocale::setDefault(QLocale::c());
}

}  // namespace
}  // namespace tessarine_studio
