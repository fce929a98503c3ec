#pragma once

// The appearance controls of the settings page and the setup wizard: accent colour, theme
// palette, display scale, auto-save delay and world-node links. Each shows the value it is given
// and calls the preference's setter; none keeps a value of its own.

#include "core/preferences/display_preferences.h"
#include "ui/components/controls/segmented_control.h"

#include "protocol/definitions/custom_colour_schemes.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;

namespace tessarine_studio {

class ProviderContainer;

struct AccentColorOption {
    QString name;
    QRgb colour;
};
const std::vector<AccentColorOption>& accentColorOptions();
inline constexpr int kAutoSaveDelayChoices[] = {1, 2, 3, 5, 10, 30};

// The preset of the colour (as 32-bit ARGB), if any.
std::optional<int> accentPresetIndex(const QColor& colour);

class AccentColorPicker : public QWidget {
    Q_OBJECT
public:
    AccentColorPicker(ProviderContainer& container, QWidget* parent = nullptr);
    void setColor(const QColor& colour);
    // The swatches: the presets in order, then the custom one.
    QAbstractButton* swatch(int index) const { return swatches_.at(std::size_t(index)); }
    int swatchCount() const { return int(swatches_.size()); }
    // Which swatch is drawn selected (the custom swatch is the last).
    std::optional<int> selectedSwatch() const { return selected_; }

private:
    void openCustomDialog();
    ProviderContainer& container_;
    std::vector<QAbstractButton*> swatches_;
    std::optional<int> selected_;
    QColor colour_;
};

class ThemePicker : public QWidget {
    Q_OBJECT
public:
    ThemePicker(ProviderContainer& container, QWidget* parent = nullptr);
    // The palette in use and the author's schemes: the cards are built again when they change.
    void setState(const TessarinePalette& current, const std::vector<tessarine_client::CustomColorScheme>& schemes);
    // The palette ids of the cards in order ("" for "Create custom"), and the selected one.
    std::vector<QString> cardIds() const;
    std::optional<QString> selectedId() const { return selectedId_; }
    QWidget* card(const QString& paletteId) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    ProviderContainer& container_;
    std::vector<std::pair<QString, QWidget*>> cards_;
    std::optional<QString> selectedId_;
    std::vector<QString> shownKey_;
};

// A segmented choice over values of one kind, the current one selected (none when absent).
class UiScalePicker : public SegmentedControl {
    Q_OBJECT
public:
    UiScalePicker(ProviderContainer& container, QWidget* parent = nullptr);
    void setScale(UiScale scale);
};

class AutoSaveDelayPicker : public SegmentedControl {
    Q_OBJECT
public:
    // Without onChanged the picker is shown disabled.
    AutoSaveDelayPicker(std::function<void(int)> onChanged, QWidget* parent = nullptr);
    void setDelay(int seconds);
};

}  // namespace tessarine_studio
