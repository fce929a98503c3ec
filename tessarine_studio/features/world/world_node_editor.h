#pragma once

// The editor of one world node in a workspace tab: type and name, template and its fields, tags,
// the scenes that mention it and its notes. It saves by itself after the autosave delay, on
// "Save", when the workspace flushes it and when the author leaves the workspace with changes.

#include "features/world/world_node_editor_state.h"

#include "core/registry/tab_content.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

namespace tessarine_studio {

class DialogActionButton;
class WorldNodeTagEditor;
class WrapLayout;

class WorldNodeEditor : public QWidget {
    Q_OBJECT
public:
    WorldNodeEditor(ProviderContainer& container, tessarine_client::UuidValue nodeId, QString tabId,
                    std::unique_ptr<WorldNodeEditorState> state = {}, QWidget* parent = nullptr);
    ~WorldNodeEditor() override;

    WorldNodeEditorState& state() { return *state_; }
    QLineEdit* nameField() const { return name_; }
    QComboBox* templateChoice() const { return templateChoice_; }
    DialogActionButton* saveButton() const { return save_; }
    WorldNodeTagEditor* tagEditor() const { return tags_; }
    QWidget* fieldsSection() const { return fieldsSection_; }
    QWidget* notesEditor() const { return notesEditor_; }
    QWidget* manageTemplatesButton() const { return manage_; }

private:
    void showNode();
    void showTemplates();
    void showFields();
    void showScenes();
    void showSaveButton();
    QCoro::Task<void> openTemplateManager();

    ProviderContainer& container_;
    std::unique_ptr<WorldNodeEditorState> state_;
    QStackedLayout* stack_ = nullptr;
    QWidget* detail_ = nullptr;
    QLabel* typeIcon_ = nullptr;
    QLabel* typeLabel_ = nullptr;
    QLineEdit* name_ = nullptr;
    QWidget* manage_ = nullptr;
    QWidget* templateBox_ = nullptr;
    QComboBox* templateChoice_ = nullptr;
    DialogActionButton* save_ = nullptr;
    QLabel* folderHint_ = nullptr;
    QWidget* sections_ = nullptr;
    QWidget* fieldsSection_ = nullptr;
    QLabel* fieldsTitle_ = nullptr;
    QVBoxLayout* fieldsLayout_ = nullptr;
    WorldNodeTagEditor* tags_ = nullptr;
    QWidget* scenesBox_ = nullptr;
    WrapLayout* scenesLayout_ = nullptr;
    QWidget* notesEditor_ = nullptr;
};

// The content of a "worldNode" tab ("worldNode:<node id>").
TabContent buildWorldNodeTab(ProviderContainer& container, const TabContentRequest& request);

}  // namespace tessarine_studio
