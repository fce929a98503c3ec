#pragma once

// Scene Tags: the tags linked to the rail's scene (each removable), a field that creates a tag
// and links it, and the project's other tags to link with one click. A failed write says so and
// gives the name back to the field.

#include "features/writing_rail/rail_panel.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tessarine_studio {

class WidgetBinding;

class TagsPanel final : public RailPanel {
    Q_OBJECT
public:
    TagsPanel(const RailPanelContext& context, QWidget* parent = nullptr);
    void setScene(const std::optional<tessarine_client::UuidValue>& sceneId,
                  const std::optional<RailChapter>& chapter) override;

    QLineEdit* nameField() const { return field_; }
    // The last failure's text, empty when none.
    QString errorText() const;
    void submit();
    void link(const tessarine_client::UuidValue& tagId);
    void unlink(const tessarine_client::UuidValue& tagId, const QString& name);

private:
    void render();
    void showError(const QString& text);

    RailPanelContext context_;
    QWidget* scenePart_;
    QLabel* noScene_;
    QVBoxLayout* linked_;
    QVBoxLayout* others_;
    QWidget* othersSection_;
    QLineEdit* field_;
    QLabel* error_;
    WidgetBinding* binding_;
};

}  // namespace tessarine_studio
