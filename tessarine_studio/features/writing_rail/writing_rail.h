#pragma once

// The writing rail beside the manuscript editor: a thin collapse toggle, a side panel showing
// one tool at a time, and a column of tool buttons with count badges. It remembers its tool,
// panel and collapsed state for the run and in the preferences, and answers its host's
// requests (open a tool, collapse or expand, show a world node).

#include "features/writing_rail/rail_model.h"
#include "features/writing_rail/rail_panel.h"

#include "features/manuscript/rich_spell_checker.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>

class QLabel;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

namespace tessarine_studio {

class WidgetBinding;

class WritingRightToolbar : public QWidget {
    Q_OBJECT
public:
    WritingRightToolbar(ProviderContainer& container, RailConfig config, DocumentEditorRef editor,
                        RailServices services = {}, QWidget* parent = nullptr);
    ~WritingRightToolbar() override;

    // The host moved the rail to another scene (a chapter tab follows the focused scene).
    void setScene(const std::optional<tessarine_client::UuidValue>& sceneId, const std::optional<RailChapter>& chapter);
    const std::optional<tessarine_client::UuidValue>& sceneId() const { return context_.sceneId; }

    // Requests of the host.
    void requestTool(WritingTool tool);
    void requestWorldNode(const QString& worldNodeId);
    void toggleCollapsed();
    // The buttons and the close control.
    void tapTool(WritingTool tool);
    void closePanel();

    const RailModel& model() const { return model_; }
    RailPanel* currentPanel() const { return panel_; }
    QToolButton* toolButton(WritingTool tool) const;
    QToolButton* collapseToggle() const { return toggle_; }
    // The badge's text, empty when none is shown.
    QString badgeText(WritingTool tool) const;
    // Widths the rail is animating to.
    int panelTargetWidth() const;
    int railTargetWidth() const;
    bool preferencesRead() const { return preferencesRead_; }

Q_SIGNALS:
    void stateChanged();

private:
    void readPreferences();
    void save();
    void apply(bool animate = true);
    void showPanel();
    void dropPanel();
    void updateButtons();
    void subscribeTrackChanges();
    void subscribeSpellChecker();
    void followSpellChecker();
    void updateSpellCount();
    void updateTrackCount();
    void setBadge(WritingTool tool, int count);
    void animateWidth(QWidget* target, QVariantAnimation*& animation, int width, bool animate);

    ProviderContainer& container_;
    RailModel model_;
    RailPanelContext context_;
    bool aiEnabled_ = false;
    bool questsEnabled_ = true;
    bool preferencesRead_ = false;

    QWidget* toggleStrip_ = nullptr;
    QToolButton* toggle_ = nullptr;
    QWidget* panelHost_ = nullptr;
    QLabel* panelTitle_ = nullptr;
    QVBoxLayout* panelBody_ = nullptr;
    QWidget* railColumn_ = nullptr;
    QVariantAnimation* panelAnimation_ = nullptr;
    QVariantAnimation* railAnimation_ = nullptr;
    std::map<WritingTool, QToolButton*> buttons_;
    std::map<WritingTool, QLabel*> badges_;
    QPointer<RailPanel> panel_;
    std::optional<WritingTool> panelTool_;
    WidgetBinding* binding_ = nullptr;
    WidgetBinding* commentsBinding_ = nullptr;

    QPointer<DocumentEditorState> trackSource_;
    QPointer<DocumentEditorState> spellSource_;
    QPointer<RichSpellChecker> spellChecker_;
    QMetaObject::Connection trackConnection_;
    QMetaObject::Connection spellSourceConnection_;
    QMetaObject::Connection spellConnection_;
    int trackCount_ = 0;
    int spellCount_ = 0;
};

}  // namespace tessarine_studio
