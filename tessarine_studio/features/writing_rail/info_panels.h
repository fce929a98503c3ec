/*
 * Declares four rail panels that keep their own copy of the context and a binding that redraws
 * them from providers. The world and timeline panels override setScene to follow the open scene,
 * and the world panel also follows a highlighted node. The quest and settings panels override
 * neither, since what they show does not depend on the scene.
 */
#pragma once

// The read-mostly panels: the world nodes mentioned in the scene (one possibly highlighted), the
// timeline events linked to it, the author's open quests, and the "Show scene names" switch.

#include "features/writing_rail/rail_panel.h"

#include <QPointer>

#include <map>

class QCheckBox;
class QScrollArea;
class QVBoxLayout;

namespace tessarine_studio {

class WidgetBinding;

class WorldNodesPanel final : public RailPanel {
    Q_OBJECT
public:
    WorldNodesPanel(const RailPanelContext& context, QWidget* parent = nullptr);
    void setScene(const std::optional<tessarine_client::UuidValue>& sceneId,
                  const std::optional<RailChapter>& chapter) override;
    void setWorldNode(const std::optional<QString>& worldNodeId) override;
    // The cards shown, by node id.
    const std::map<QString, QPointer<QWidget>>& cards() const { return cards_; }
    // The id asked for, even if the current scene has no card for it.
    std::optional<QString> highlighted() const { return highlighted_; }

private:
    // Needs cards that are already laid out, so setWorldNode calls it through a zero timer.
    void scrollToHighlighted();

    RailPanelContext context_;
    std::optional<QString> highlighted_;
    // Refilled on each run of the builder. The QPointers turn null when their card is deleted.
    std::map<QString, QPointer<QWidget>> cards_;
    QScrollArea* scroll_;
    // The layout inside the scroll area, emptied and refilled by the builder.
    QVBoxLayout* body_;
    WidgetBinding* binding_;
};

class TimelinePanel final : public RailPanel {
    Q_OBJECT
public:
    TimelinePanel(const RailPanelContext& context, QWidget* parent = nullptr);
    void setScene(const std::optional<tessarine_client::UuidValue>& sceneId,
                  const std::optional<RailChapter>& chapter) override;

private:
    RailPanelContext context_;
    QVBoxLayout* body_;
    WidgetBinding* binding_;
};

class QuestTrackerPanel final : public RailPanel {
    Q_OBJECT
public:
    QuestTrackerPanel(const RailPanelContext& context, QWidget* parent = nullptr);

private:
    RailPanelContext context_;
    QVBoxLayout* body_;
    WidgetBinding* binding_;
};

class SettingsPanel final : public RailPanel {
    Q_OBJECT
public:
    SettingsPanel(const RailPanelContext& context, QWidget* parent = nullptr);
    QCheckBox* sceneNamesSwitch() const { return switch_; }

private:
    RailPanelContext context_;
    // Set by the constructor before the binding, whose builder uses it.
    QCheckBox* switch_;
    WidgetBinding* binding_;
};

}  // namespace tessarine_studio
