/*
 * Resolves locale codes to one of the text tables in a bundled JSON resource and serves those
 * texts to widgets. A host calls installRichLocalizations, which checks the locale, lets the
 * delegate pick a table through lookupRichLocalizations and stores the resulting object as a
 * dynamic property. Controls call loc, which walks up the parents to that property. The object
 * holds just a table name; the texts come from a process-wide cache filled on first use, so a
 * missing table or key shows up in message, not at installation.
 */
#include "l10n/rich_localizations.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <QWidget>

#include <array>

namespace rich_text_editor {

namespace {

// Codes are compared with the output of canonicalLanguage, so only lower-case current ones match:
// "he" belongs here, "iw" would not match. Keep the array size equal to the number of entries,
// since an unfilled slot is null and would compare equal to an empty language code.
constexpr std::array<const char*, 47> kLanguages = {
    "am", "ar", "bg", "bn", "bs", "ca", "cs", "da", "de", "el", "en", "es", "fa", "fi", "fr", "gu",
    "he", "hi", "hr", "hu", "id", "it", "ja", "km", "ko", "ku", "mk", "mn", "ms", "ne", "nl", "no",
    "pl", "pt", "ro", "ru", "sk", "sr", "sv", "sw", "th", "tk", "tr", "uk", "ur", "vi", "zh"};

constexpr const char* kProperty = "_rich_localizations";

// Lower-cases before the lookup because the keys are lower case: "IW" becomes "iw", then "he". A
// code with no replacement comes back in lower case.
QString canonicalLanguage(QString code) {
    code = code.toLower();
    static const QHash<QString, QString> replaced = {
        {QStringLiteral("in"), QStringLiteral("id")},  {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")},  {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},  {QStringLiteral("ind"), QStringLiteral("id")},
        {QStringLiteral("heb"), QStringLiteral("he")}, {QStringLiteral("yid"), QStringLiteral("yi")},
        {QStringLiteral("jav"), QStringLiteral("jv")}, {QStringLiteral("mol"), QStringLiteral("ro")},
    };
    return replaced.value(code, code);
}

// Upper-cases first, so "ckb" becomes "CKB", the spelling lookupRichLocalizations compares with,
// and "zr" becomes "CD".
QString canonicalCountry(QString code) {
    code = code.toUpper();
    static const QHash<QString, QString> replaced = {
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    return replaced.value(code, code);
}

// The tables of the data file: table name → key → text.
const QHash<QString, QHash<QString, QString>>& tables() {
    // Built once, on the first message lookup, and kept until the process ends. A failed read is
    // kept too: the result is then empty and message throws for every key.
    static const auto all = [] {
        QHash<QString, QHash<QString, QString>> result;
        QFile file(QStringLiteral(":/rich_text_editor/l10n/rich_localizations.json"));
        if (!file.open(QIODevice::ReadOnly)) return result;
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        for (auto table = root.begin(); table != root.end(); ++table) {
            QHash<QString, QString> texts;
            const QJsonObject object = table.value().toObject();
            for (auto entry = object.begin(); entry != object.end(); ++entry)
                texts.insert(entry.key(), entry.value().toString());
            result.insert(table.key(), std::move(texts));
        }
        return result;
    }();
    return all;
}

}  // namespace

RichLocale::RichLocale(QString language, QString country, QString script)
    : language_(canonicalLanguage(std::move(language))),
      country_(canonicalCountry(std::move(country))),
      script_(std::move(script)) {
    if (!script_.isEmpty()) script_ = script_.left(1).toUpper() + script_.mid(1).toLower();
}

RichLocale RichLocale::parse(const QString& name) {
    QString base = name;
    // Encoding and modifier are cut before the split; otherwise "de_DE.UTF-8" would give the
    // country "DE.UTF". "sr_RS@latin" becomes "sr_RS", so a script named after "@" is not kept.
    base = base.left(base.indexOf(QLatin1Char('.')) >= 0 ? base.indexOf(QLatin1Char('.')) : base.size());
    base = base.left(base.indexOf(QLatin1Char('@')) >= 0 ? base.indexOf(QLatin1Char('@')) : base.size());
    base.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QStringList parts = base.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    QString language = parts.value(0);
    QString script;
    QString country;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // A four-character part counts as the script only before a country: "zh_Hant_TW" gives
        // Hant, then TW. Once the country is set, further parts are ignored, as with POSIX in
        // "en_US_POSIX".
        if (parts[i].size() == 4 && script.isEmpty() && country.isEmpty()) {
            script = parts[i];
        } else if (country.isEmpty()) {
            country = parts[i];
        }
    }
    return RichLocale(language, country, script);
}

QString RichLocale::toString() const {
    QStringList parts{language_};
    if (!script_.isEmpty()) parts << script_;
    if (!country_.isEmpty()) parts << country_;
    return parts.join(QLatin1Char('_'));
}

RichLocalizations::RichLocalizations(QString table) : table_(std::move(table)) {}

QString RichLocalizations::className() const {
    QString name = QStringLiteral("RichLocalizations");
    for (const QString& part : table_.split(QLatin1Char('_'))) name += part.left(1).toUpper() + part.mid(1).toLower();
    return name;
}

// A table absent from the data and a key absent from the table both end in the throw below, so a
// supported locale without data fails at its first text.
QString RichLocalizations::message(std::string_view key) const {
    const auto& all = tables();
    const auto table = all.constFind(table_);
    const QString name = QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
    if (table != all.cend()) {
        const auto text = table->constFind(name);
        if (text != table->cend()) return *text;
    }
    throw std::invalid_argument("No localised text for " + std::string(key));
}

const std::vector<std::string_view>& RichLocalizations::keys() {
    static const std::vector<std::string_view> all = {
#define RICH_LOCALIZATION_NAME(key) #key,
        RICH_LOCALIZATION_KEYS(RICH_LOCALIZATION_NAME)
#undef RICH_LOCALIZATION_NAME
    };
    return all;
}

std::shared_ptr<const RichLocalizations> RichLocalizations::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // The first widget that has the property ends the walk, so a dialog with its own locale
        // overrides its window's.
        const QVariant value = w->property(kProperty);
        if (value.isValid()) return value.value<std::shared_ptr<const RichLocalizations>>();
    }
    return nullptr;
}

bool RichLocalizationsDelegate::isSupported(const RichLocale& locale) const {
    for (const char* code : kLanguages) {
        if (locale.languageCode() == QLatin1String(code)) return true;
    }
    return false;
}

std::shared_ptr<const RichLocalizations> RichLocalizationsDelegate::load(const RichLocale& locale) const {
    return lookupRichLocalizations(locale);
}

const RichLocalizationsDelegate& richLocalizationsDelegate() {
    static const RichLocalizationsDelegate delegate;
    return delegate;
}

std::shared_ptr<const RichLocalizations> lookupRichLocalizations(const RichLocale& locale) {
    const QString& l = locale.languageCode();
    const QString& c = locale.countryCode();
    const auto is = [](const QString& a, const char* b) { return a == QLatin1String(b); };
    QString table;
    // Country tables are tested before the plain language: "pt_BR" gets its own table, while
    // "pt_PT" falls through to "pt". The script plays no part, so "zh_Hant" without a country
    // gives "zh".
    if (is(l, "en") && is(c, "US")) table = QStringLiteral("en_US");
    else if (is(l, "ku") && is(c, "CKB")) table = QStringLiteral("ku_CKB");
    else if (is(l, "pt") && is(c, "BR")) table = QStringLiteral("pt_BR");
    else if (is(l, "ro") && is(c, "RO")) table = QStringLiteral("ro_RO");
    else if (is(l, "zh") && (is(c, "CN") || is(c, "HK") || is(c, "TW"))) table = l + QLatin1Char('_') + c;
    else if (richLocalizationsDelegate().isSupported(locale)) table = l;
    if (table.isEmpty()) {
        throw RichLocalizationsLoadError(
            "RichLocalizations.delegate failed to load unsupported locale \"" + locale.toString().toStdString() +
            "\". This is likely an issue with the localizations generation tool. Please file an issue on "
            "the project's tracker with a reproducible sample app and the localization generator's "
            "configuration that was used.");
    }
    return std::make_shared<const RichLocalizations>(table);
}

MissingRichLocalizationException::MissingRichLocalizationException()
    : std::logic_error("UnimplementedError: " + message().toStdString()) {}

QString MissingRichLocalizationException::message() {
    return QStringLiteral(
        "RichLocalizations instance is required and could not found.\n"
        "To fix it, install RichLocalizations.delegate on the application's top-level window "
        "(installRichLocalizations).\n"
        "If the issue continues, consider reporting a bug.\n"
        "Adding or correcting a translation: see rich_text_editor/src/l10n/README.md");
}

bool installRichLocalizations(QWidget* widget, const RichLocale& locale) {
    const RichLocalizationsDelegate& delegate = richLocalizationsDelegate();
    // Testing support first keeps load from throwing RichLocalizationsLoadError. On a refusal the
    // property is left alone, so an earlier installation stays in force.
    if (!widget || !delegate.isSupported(locale)) return false;
    widget->setProperty(kProperty, QVariant::fromValue(delegate.load(locale)));
    return true;
}

const RichLocalizations& loc(const QWidget* widget) {
    // The shared pointer found here ends with the call, so installing another locale on the owning
    // widget can end the returned reference; fetch it again after such a change.
    const auto found = RichLocalizations::of(widget);
    if (!found) throw MissingRichLocalizationException();
    // The object lives as long as the widget's property holds it.
    return *found;
}

}  // namespace rich_text_editor
