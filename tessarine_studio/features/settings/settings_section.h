#pragma once

// The settings section: one scrolling page of cards for the theme, accent, display scale,
// quests, auto-save delay, editor display options, AI and the offline cache, then the backups and
// the AI keys. Every value shown belongs to a provider; the page watches them and calls their
// setters. While an administrator views the studio as another author, the backups and keys cards
// say so in place of their content, which is the administrator's own.

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace tessarine_studio {

class AccentColorPicker;
class AutoSaveDelayPicker;
class ProviderContainer;
class SectionCard;
class SettingsResponsiveLayout;
class ThemePicker;
class ToggleSwitch;
class UiScalePicker;
class SegmentedControl;
class WidgetBinding;
struct DisplayOption;

class SettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSection(ProviderContainer& container, QWidget* parent = nullptr);

    std::optional<std::int64_t> cacheSizeBytes() const { return cacheSizeBytes_; }
    SettingsResponsiveLayout* cardLayout() const { return layout_; }
    QWidget* page() const { return page_; }
    // The page's inset at the sides: 16 in a narrow window, 40 otherwise; follows the window.
    int sideMargin() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateSideMargins();
    void render();
    void loadCacheSize();
    void setQuestsEnabled(bool enabled);
    void setAiEnabled(bool enabled);
    void setAutoSaveDelay(int seconds);
    void clearCache();
    void openNotificationSettings();

    ProviderContainer& container_;
    QWidget* page_;
    SettingsResponsiveLayout* layout_;
    ThemePicker* themePicker_;
    AccentColorPicker* accentPicker_;
    UiScalePicker* scalePicker_;
    AutoSaveDelayPicker* delayPicker_;
    QWidget* delayBusy_;
    ToggleSwitch* questsSwitch_;
    QWidget* questsBusy_;
    QLabel* questsText_;
    ToggleSwitch* spellSwitch_;
    QLabel* spellText_;
    // The display options the features registered: a switch with its line, or a picker.
    struct OptionRow {
        const DisplayOption* option;
        ToggleSwitch* toggle = nullptr;
        QLabel* text = nullptr;
        SegmentedControl* picker = nullptr;
    };
    std::vector<OptionRow> optionRows_;
    ToggleSwitch* aiSwitch_;
    QWidget* aiBusy_;
    QLabel* aiText_;
    QLabel* cacheText_;
    QPushButton* clearCache_;
    SectionCard* backupsCard_;
    SectionCard* keysCard_;
    WidgetBinding* binding_;
    QColor themedAccent_;

    std::optional<std::int64_t> cacheSizeBytes_;
    bool clearingCache_ = false;
    bool savingQuests_ = false;
    bool savingAi_ = false;
    bool savingAutoSaveDelay_ = false;
};

}  // namespace tessarine_studio
