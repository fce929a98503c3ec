#pragma once

#include "ui/components/tests/widget_events.h"

// Small fakes for the shell's widget tests: hooks built per test, a connectivity source driven
// by hand, a preference file in a temporary folder and a click helper.

#include "core/providers/connectivity_provider.h"
#include "core/state/consumer.h"
#include "core/registry/registries.h"
#include "shell/main_screen/shell_hooks.h"
#include "core/state/tests/test_async.h"
#include "core/preferences/display_preferences.h"
#include "core/preferences/preference_store.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace tessarine_studio::testing {

class FakeConnectivity final : public ConnectivitySource {
public:
    explicit FakeConnectivity(QStringList kinds = {QStringLiteral("wifi")}) : kinds_(std::move(kinds)) {}
    QStringList kinds() const override { return kinds_; }
    void setOnline(bool online) {
        kinds_ = online ? QStringList{QStringLiteral("wifi")} : QStringList{QStringLiteral("none")};
        Q_EMIT kindsChanged(kinds_);
    }

private:
    QStringList kinds_;
};

// A value a test changes by hand; hooks watch it.
template <typename T>
class TestValueNotifier : public Notifier<T> {
public:
    T build() override { return T{}; }
    void set(T value) { this->setState(std::move(value)); }
};

struct ShellTestEnv {
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> prefs = std::make_unique<PreferenceStore>(dir.filePath(QStringLiteral("prefs.ini")));
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    std::shared_ptr<ShellHooks> hooks = std::make_shared<ShellHooks>();
    // What features would register; empty unless a test adds to it.
    std::shared_ptr<Registries> registries = std::make_shared<Registries>();

    std::vector<Override> overrides() {
        return {preferenceStoreProvider.overrideWithValue(prefs.get()),
                connectivitySourceProvider.overrideWithValue(connectivity),
                shellHooksProvider.overrideWithValue(std::shared_ptr<const ShellHooks>(hooks)),
                registriesProvider.overrideWithValue(std::shared_ptr<const Registries>(registries))};
    }
};

// Types the text into the widget, one key press per character.
inline void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        const int key = c.unicode() < 128 ? int(QChar(c).toUpper().unicode()) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

inline void keyClick(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

template <typename T>
QList<T*> childrenOfType(QObject* root) {
    QList<T*> found;
    for (QObject* o : root->findChildren<QObject*>())
        if (auto* t = dynamic_cast<T*>(o)) found.append(t);
    return found;
}

}  // namespace tessarine_studio::testing
