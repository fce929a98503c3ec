#pragma once

// The tool rail at the right edge of a screenplay tab: one button per panel, the panel area
// between the editor and the rail, and a thin strip that collapses both. Also the panels that
// belong to no other file: the Document panel, the goals panel and the statistics bar.

#include "ui/components/creative_progress_card.h"

#include "screenplay/script_document.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QLabel;
class QPropertyAnimation;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tessarine_studio {

enum class ScreenplayToolbarPanel { inspector, goals, outline, beats, series, bible, review, document };
inline constexpr ScreenplayToolbarPanel kScreenplayToolbarPanels[] = {
    ScreenplayToolbarPanel::inspector, ScreenplayToolbarPanel::goals,   ScreenplayToolbarPanel::outline,
    ScreenplayToolbarPanel::beats,     ScreenplayToolbarPanel::series,  ScreenplayToolbarPanel::bible,
    ScreenplayToolbarPanel::review,    ScreenplayToolbarPanel::document};

QString screenplayToolbarPanelName(ScreenplayToolbarPanel panel);   // "inspector"
QString screenplayToolbarPanelLabel(ScreenplayToolbarPanel panel);  // "Inspector"

class ScreenplayRightToolbar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int panelWidth READ panelWidth WRITE setPanelWidth)
    Q_PROPERTY(int railWidth READ railWidth WRITE setRailWidth)
public:
    static constexpr int kPanelWidth = 320;
    static constexpr int kRailWidth = 50;
    static constexpr int kButtonSize = 42;
    static constexpr int kStripWidth = 14;
    static constexpr int kAnimationMs = 220;
    static constexpr int kFadeMs = 180;

    // The panels in rail order; the toolbar takes the views.
    ScreenplayRightToolbar(std::vector<std::pair<ScreenplayToolbarPanel, QWidget*>> panels,
                           ScreenplayToolbarPanel initialPanel, QWidget* parent = nullptr);

    ScreenplayToolbarPanel activePanel() const { return active_; }
    bool panelOpen() const { return panelOpen_; }
    bool collapsed() const { return collapsed_; }

    void select(ScreenplayToolbarPanel panel);  // a rail button's tap
    void closePanel();                          // the panel's close button
    void toggleCollapsed();                     // the strip

    QToolButton* railButton(ScreenplayToolbarPanel panel) const;
    bool isButtonSelected(ScreenplayToolbarPanel panel) const;
    QWidget* panelView(ScreenplayToolbarPanel panel) const;
    QLabel* panelTitle() const { return title_; }
    QToolButton* toggle() const { return toggle_; }

    // The widths the animations head for (scaled).
    int targetPanelWidth() const;
    int targetRailWidth() const;
    int panelWidth() const;
    void setPanelWidth(int width);
    int railWidth() const;
    void setRailWidth(int width);

    // Called after the active panel or its visibility changed.
    std::function<void()> onPanelShown;

private:
    void apply(bool animate);
    void updateButtons();

    std::vector<std::pair<ScreenplayToolbarPanel, QWidget*>> panels_;
    std::map<ScreenplayToolbarPanel, QToolButton*> buttons_;
    std::map<ScreenplayToolbarPanel, QWidget*> shadows_;
    ScreenplayToolbarPanel active_;
    bool panelOpen_ = true;
    bool collapsed_ = false;
    QWidget* panelArea_ = nullptr;
    QWidget* rail_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* toggle_ = nullptr;
    QPropertyAnimation* panelAnimation_ = nullptr;
    QPropertyAnimation* railAnimation_ = nullptr;
};

// The Document panel: save status and the document's commands.
class ScreenplayDocumentPanel : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> saveNow, titlePage, episodeDetails, exportScript, importFdx, importFountain,
            importMarkdown, importDocx;
    };
    ScreenplayDocumentPanel(Actions actions, QWidget* parent = nullptr);
    void setSaveStatusLabel(const QString& label);
    // Shows "Episode details" only with an action for it.
    void setEpisodeDetails(std::function<void()> action);
    // The entry with this title; null when not shown.
    QWidget* entry(const QString& title) const;
    QStringList entryTitles() const;

private:
    Actions actions_;
    QLabel* status_ = nullptr;
    QWidget* episodeEntry_ = nullptr;
    std::map<QString, QWidget*> entries_;
};

// Five figures of the script in a wrapping row: scenes, characters, dialogue, pages, words.
class ScreenplayStatisticsBar : public QWidget {
    Q_OBJECT
public:
    explicit ScreenplayStatisticsBar(QWidget* parent = nullptr);
    void setDocument(const tessarine_export::ScriptDocument& document);
    QStringList metricTexts() const;  // "12 Scenes", …

private:
    std::vector<QLabel*> metrics_;
};

// The goals panel: the creative progress card once the snapshot has loaded, and the statistics
// bar.
class ScreenplayGoalsPanel : public QWidget {
    Q_OBJECT
public:
    explicit ScreenplayGoalsPanel(QWidget* parent = nullptr);
    void setDocument(const tessarine_export::ScriptDocument& document);
    // None while the snapshot loads or failed: the card is left out.
    void setProgress(const std::optional<tessarine_client::CreativeProgressSnapshot>& progress,
                     CreativeProgressCard::SaveTargets onEditTargets);
    ScreenplayStatisticsBar* statistics() const { return statistics_; }
    CreativeProgressCard* progressCard() const { return card_; }

private:
    QWidget* holder_ = nullptr;
    CreativeProgressCard* card_ = nullptr;
    ScreenplayStatisticsBar* statistics_ = nullptr;
};

}  // namespace tessarine_studio
