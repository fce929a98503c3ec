#pragma once

// The start-up configuration: which server the studio talks to. Read once from the configuration
// file beside the executable (or the one named with --config) and never changed.

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace tessarine_studio {

struct AppConfig {
    QString apiUrl;
    std::optional<QString> webUrl;
};

// A configuration that cannot be used; what() says which file and why.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decodes the configuration text: a JSON object with a text "apiUrl" and an optional "webUrl"
// (text or null); other keys are ignored. The server address must be usable: https, or plain
// http to a loopback host only. `source` names the file in messages.
AppConfig parseAppConfig(const QByteArray& text, const QString& source);

// Reads and decodes the configuration file.
AppConfig loadAppConfig(const QString& path);

// The configuration file the command line names with "--config FILE" or "--config=FILE", else
// the default. Raises ConfigError when --config has no file after it.
QString configPathFromArguments(const QStringList& arguments, const QString& defaultPath);

// The configuration of the run; set once before the bootstrap runs. Reading it before it is set
// raises std::logic_error.
const AppConfig& appConfig();
void setAppConfig(AppConfig config);

// The decimal number format of the current locale (with digit grouping) that screens print
// counts with.
const QLocale& numberFormat();
void initNumberFormat();

}  // namespace tessarine_studio
