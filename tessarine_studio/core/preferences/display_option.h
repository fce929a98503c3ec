#pragma once

// A display option a feature adds to the settings page: a switch or a choice among named values,
// kept on this device under its own settings key. The page shows each registered option as a
// card, by place; the features that follow it read its value through displayOptionProvider.

#include "core/state/provider.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tessarine_studio {

class PreferenceStore;

struct DisplayOptionChoice {
    QString value;  // as stored
    QString label;  // on its segment
};

struct DisplayOption {
    // The settings key it is stored under. Authors' settings files hold it: it never changes.
    QString key;
    // Names its controls: "<name>Switch" and "<name>Text" for a switch, "<name>Picker" otherwise.
    QString name;
    QString title;
    QString description;
    // Empty for a switch, whose value is kDisplayOptionOn or …Off, stored as a flag; else the segments
    // of a picker, stored by value.
    std::vector<DisplayOptionChoice> choices;
    // A switch's line beside it.
    QString onText;
    QString offText;
    // The value while nothing readable is stored under the key.
    QString fallback;
    // The value an older form of the option left in the store, read when the key holds none; may
    // be empty.
    std::function<std::optional<QString>(const PreferenceStore&)> older;
    int place = 0;  // cards are shown by place, then as added

    bool isSwitch() const { return choices.empty(); }
};

inline constexpr char kDisplayOptionOn[] = "on";
inline constexpr char kDisplayOptionOff[] = "off";

// An option's value, by its key: as stored, else its older form, else its fallback. Empty for a
// key no feature registered. Setting it takes effect at once and is stored; a failed store keeps
// it for the run.
class DisplayOptionNotifier : public Notifier<QString> {
public:
    explicit DisplayOptionNotifier(QString key) : key_(std::move(key)) {}
    QString build() override;
    void set(QString value);
    // For a switch.
    bool isOn() const { return state() == QLatin1String(kDisplayOptionOn); }

private:
    QString key_;
};
extern const NotifierProviderFamily<DisplayOptionNotifier, QString> displayOptionProvider;

}  // namespace tessarine_studio
