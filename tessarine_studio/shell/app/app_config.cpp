/*
 * Reads the JSON configuration, finds its path on the command line, and keeps the process-wide
 * configuration and number format. Parsing problems leave as a ConfigError that names the source,
 * and parsing never touches the stored configuration: the caller passes the result to
 * setAppConfig(), which must happen before appConfig() is read.
 */
#include "shell/app/app_config.h"

#include "protocol/client.h"
#include "protocol/json.h"

#include <QFile>

namespace tessarine_studio {

namespace {

std::optional<AppConfig>& configSlot() {
    static std::optional<AppConfig> config;
    return config;
}

QLocale& numberFormatSlot() {
    static QLocale locale;
    return locale;
}

[[noreturn]] void fail(const QString& source, const QString& reason) {
    throw ConfigError((source + QStringLiteral(": ") + reason).toStdString());
}

}  // namespace

// Checks run in order and the first problem throws, so a caller gets either a complete
// configuration or none. "apiUrl" is required; "webUrl" may be absent or null, which leaves the
// field at its default.
AppConfig parseAppConfig(const QByteArray& text, const QString& source) {
    tessarine_client::Json json;
    try {
        json = tessarine_client::parseJson(text.toStdString());
    } catch (const std::exception& e) {
        fail(source, QStringLiteral("not valid JSON (%1)").arg(QString::fromUtf8(e.what())));
    }
    if (!json.is_object()) fail(source, QStringLiteral("expected a JSON object"));

    AppConfig config;
    const auto api = json.find("apiUrl");
    if (api == json.end()) fail(source, QStringLiteral("\"apiUrl\" is missing"));
    if (!api->is_string()) fail(source, QStringLiteral("\"apiUrl\" must be a text"));
    config.apiUrl = QString::fromStdString(api->get<std::string>());

    const auto web = json.find("webUrl");
    if (web != json.end() && !web->is_null()) {
        if (!web->is_string()) fail(source, QStringLiteral("\"webUrl\" must be a text or null"));
        config.webUrl = QString::fromStdString(web->get<std::string>());
    }

    // Plain http would send the author's password and tokens readable on the way; only a server
    // on this machine may be reached that way.
    const std::string problem = tessarine_client::checkServerAddress(config.apiUrl.toStdString());
    if (!problem.empty())
        fail(source, QStringLiteral("\"apiUrl\" cannot be used: %1").arg(QString::fromStdString(problem)));
    return config;
}

AppConfig loadAppConfig(const QString& path) {
    QFile file(path);
    if (!file.exists()) fail(path, QStringLiteral("the configuration file does not exist"));
    if (!file.open(QIODevice::ReadOnly)) fail(path, QStringLiteral("cannot be read (%1)").arg(file.errorString()));
    return parseAppConfig(file.readAll(), path);
}

// Starts at 1 to skip the program name. The last option wins: "--config a.json --config=b.json"
// gives b.json. Other arguments are ignored.
QString configPathFromArguments(const QStringList& arguments, const QString& defaultPath) {
    QString path = defaultPath;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QStringLiteral("--config")) {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty())
                throw ConfigError("--config needs the path of a configuration file");
            path = arguments[++i];
        } else if (arg.startsWith(QStringLiteral("--config="))) {
            // "--config=" is 9 characters long, so "--config=a.json" leaves "a.json".
            path = arg.mid(9);
            if (path.isEmpty()) throw ConfigError("--config needs the path of a configuration file");
        }
    }
    return path;
}

// The reference points into the slot, so a later setAppConfig() changes what its holders see.
const AppConfig& appConfig() {
    const auto& config = configSlot();
    if (!config) throw std::logic_error("appConfig is read before start-up has set it");
    return *config;
}

void setAppConfig(AppConfig config) { configSlot() = std::move(config); }

const QLocale& numberFormat() { return numberFormatSlot(); }

// Takes a copy of the default locale, so a later change of that default has no effect until this
// runs again. Clearing the omit flag turns digit grouping on: 4200 reads "4,200" in US English.
void initNumberFormat() {
    QLocale locale;  // the default locale of the process
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    numberFormatSlot() = locale;
}

}  // namespace tessarine_studio
