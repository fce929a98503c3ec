/*
 * Wraps QSettings so that an absent or unparsable value comes back as an empty optional and every
 * change ends in flush. Numbers and flags are parsed from text, because values loaded from an INI
 * file are strings, while one set during this run may still have its own type.
 */
#include "core/preferences/preference_store.h"

#include <QSettings>
#include <QtDebug>

namespace tessarine_studio {

PreferenceStore::PreferenceStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tessarine"),
                                            QStringLiteral("tessarine_studio"))) {}

PreferenceStore::PreferenceStore(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

// Defaulted here because unique_ptr needs the complete QSettings type to delete it, and the header
// only declares that class.
PreferenceStore::~PreferenceStore() = default;

bool PreferenceStore::contains(const QString& key) const { return settings_->contains(key); }

// Both the text "42" and a number 42 give 42; "4.5" or an empty text fails the parse and gives
// none.
std::optional<qint64> PreferenceStore::getInt(const QString& key) const {
    const QVariant v = settings_->value(key);
    if (!v.isValid()) return std::nullopt;
    bool ok = false;
    const qint64 n = v.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<QString> PreferenceStore::getString(const QString& key) const {
    const QVariant v = settings_->value(key);
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

// Only these exact lower-case words count, so "1" or "True" gives none and the caller's own
// default applies.
std::optional<bool> PreferenceStore::getBool(const QString& key) const {
    const QVariant v = settings_->value(key);
    if (!v.isValid()) return std::nullopt;
    const QString text = v.toString();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    return std::nullopt;
}

void PreferenceStore::setInt(const QString& key, qint64 value) {
    settings_->setValue(key, value);
    flush();
}

void PreferenceStore::setString(const QString& key, const QString& value) {
    settings_->setValue(key, value);
    flush();
}

void PreferenceStore::setBool(const QString& key, bool value) {
    settings_->setValue(key, value);
    flush();
}

void PreferenceStore::remove(const QString& key) {
    settings_->remove(key);
    flush();
}

QString PreferenceStore::fileName() const { return settings_->fileName(); }

// A failed write is only logged; the setters return normally, so callers get no sign of it.
void PreferenceStore::flush() {
    settings_->sync();
    if (settings_->status() != QSettings::NoError)
        qWarning().noquote() << QStringLiteral("PreferenceStore: cannot write %1").arg(fileName());
}

}  // namespace tessarine_studio
