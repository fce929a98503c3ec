#pragma once

// The device's local key-value preferences: an INI file in the XDG config folder. Values are
// read and written synchronously; every write reaches the file before the call returns (QSettings
// replaces the file atomically).

#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace tessarine_studio {

class PreferenceStore {
public:
    // The studio's preferences in the user's config folder.
    PreferenceStore();
    // Preferences in the given INI file (tests, other profiles).
    explicit PreferenceStore(const QString& iniFile);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    bool contains(const QString& key) const;
    // None when the key is absent or does not hold a value of that kind.
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;

    void setInt(const QString& key, qint64 value);
    void setString(const QString& key, const QString& value);
    void setBool(const QString& key, bool value);
    void remove(const QString& key);

    QString fileName() const;

private:
    void flush();
    std::unique_ptr<QSettings> settings_;
};

}  // namespace tessarine_studio
